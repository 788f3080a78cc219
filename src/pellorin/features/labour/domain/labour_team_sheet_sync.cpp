/*
 * Books team-sheet assignments as actual entries with no hours yet, and can be run again without
 * booking one twice. It first gathers the source keys already in the model and each role's
 * normalised trade, then passes over the assignments once, filtering before it appends. The source
 * key ties the runs together: it is stored on the entry and checked against both the entries and
 * the excluded keys.
 */
#include "features/labour/domain/labour_team_sheet_sync.h"

#include <QHash>
#include <QSet>

namespace pellorin::labour {

QString labourTeamSheetSourceKey(const QString &statementId, const TeamSheetAssignment &assignment) {
    return statementId + u':' + teamSheetWeekKey(assignment.weekStart) + u':' + assignment.projectId + u':' +
           assignment.operativeId;
}

bool syncTeamSheetToLabourActualsThroughWeek(const QList<TeamSheetAssignment> &assignments, const QDate &throughWeek,
                                             ProjectLabourModel &model, const QList<TeamSheetOperative> &operatives,
                                             const QString &projectId, const QString &statementId) {
    // Both sides of the comparison are Mondays, so an assignment dated Friday still counts when
    // `throughWeek` is the Tuesday before it.
    const QDate throughMonday = labourMondayOf(throughWeek);
    QHash<QString, TeamSheetOperative> operativesById;
    for (const TeamSheetOperative &operative : operatives) {
        operativesById.insert(operative.id, operative); // a later one replaces an earlier one
    }
    // Entries of every statement are read, but the key starts with the statement's id, so a
    // booking under another statement does not block this one.
    QSet<QString> known;
    for (const LabourActualEntry &entry : model.actualEntries) {
        if (entry.teamSheetSourceKey) {
            known.insert(*entry.teamSheetSourceKey);
        }
    }
    // Role trade keys, worked out once.
    QList<QString> roleTrades;
    // Index for index with model.roles, which the loop below relies on and leaves unchanged.
    roleTrades.reserve(model.roles.size());
    for (const LabourRolePlan &role : model.roles) {
        roleTrades.append(normaliseLabourTrade(role.name));
    }

    bool added = false;
    for (const TeamSheetAssignment &assignment : assignments) {
        if (assignment.projectId != projectId || !assignment.weekStart.isValid() ||
            labourMondayOf(assignment.weekStart) > throughMonday || assignment.days.isEmpty()) {
            continue;
        }
        const QString key = labourTeamSheetSourceKey(statementId, assignment);
        if (known.contains(key) || model.excludedTeamSheetSourceKeys.contains(key)) {
            continue;
        }
        const QString described = assignment.jobDescription.trimmed();
        // A blank description is booked as "Labour", so it needs a role of that trade or it is
        // skipped below.
        const QString trade = normaliseLabourTrade(described.isEmpty() ? QStringLiteral("Labour") : described);
        const qsizetype roleIndex = roleTrades.indexOf(trade);
        if (roleIndex < 0) {
            continue;
        }
        const auto operative = operativesById.constFind(assignment.operativeId);
        // An operative missing from the list is not taken for agency labour: the entry is made,
        // with an empty agency name.
        const bool knownOperative = operative != operativesById.cend();
        if (knownOperative && operative->isAgencyLabour()) {
            continue;
        }
        const LabourRolePlan &role = model.roles.at(roleIndex);
        LabourActualEntry entry;
        entry.id = newLabourEntryId();
        entry.statementId = statementId;
        // The entry moves to its Monday while the key keeps the date as stored, so the two can
        // differ.
        entry.weekStart = labourMondayOf(assignment.weekStart);
        entry.tradeName = role.name;
        entry.operativeName = assignment.operativeName;
        entry.hours = 0;
        entry.hourlyRate = role.costing(statementId).hourlyRate;
        entry.sourceRoleId = role.id;
        entry.isAgency = false;
        entry.agencyName = knownOperative ? operative->agencyName.value_or(QString()) : QString();
        entry.notes = assignment.comments;
        entry.teamSheetSourceKey = key;
        model.actualEntries.append(entry);
        // Stops a second assignment with the same key in this same run.
        known.insert(key);
        added = true;
    }
    return added;
}

} // namespace pellorin::labour
