/*
 * Computes the week's next list of rows for each edit on the team sheet, working on a copy so the
 * caller's list stays as it was. Most edits find their row by project and person through
 * teamSheetRowIndex, then change, add or remove it. Training days and weekly notes share one row
 * under the training project, so each of those edits must respect what the other stored. Moving a
 * site manager takes several results: teamSheetManagerMove works out the cover,
 * teamSheetSourceManagerAfterMove reads its source cover, and teamSheetManagerRowsMoved carries
 * the row across. The pool settings hold the proposed days and shift in the form teamSheetPlaced
 * takes.
 */
#include "features/team_plan/domain/team_sheet_edits.h"

#include "model/programme/domain/site_manager_cover.h"

#include <algorithm>

namespace pellorin::team_plan {

namespace {

using team_plan::assignmentUnavailableDays;

// Names are compared through this key, so " Ann Lee" and "ann lee" are one person.
QString editPersonKey(const QString &name) { return name.trimmed().toLower(); }

// Fills in only who, where and when; days, shift and texts keep the type's defaults until the
// caller sets them.
TeamSheetAssignment memberRow(const WorkspaceMember &member, const QString &projectId, const QDate &weekStart) {
    TeamSheetAssignment row;
    row.weekStart = weekStart;
    row.projectId = projectId;
    row.operativeId = member.id;
    row.operativeName = member.displayName();
    row.jobDescription = team_plan::teamSheetJobDescription(member);
    return row;
}

TeamSheetAssignment trainingRow(const WorkspaceMember &member, const QDate &weekStart) {
    TeamSheetAssignment row = memberRow(member, QString::fromLatin1(team_plan::trainingProjectId), weekStart);
    row.shift = QStringLiteral("training");
    return row;
}

// Hands back a reference into the row, so assigning to the result edits the row itself; it must
// not outlive the row or a change to the list holding it.
QString &textOf(TeamSheetAssignment &row, TeamSheetRowText field) {
    return field == TeamSheetRowText::workingHours ? row.workingHours : row.comments;
}

} // namespace

// Gives the first match only. The position holds for the list searched and is stale once a row
// before it is removed.
qsizetype teamSheetRowIndex(const QList<TeamSheetAssignment> &rows, const QString &projectId,
                            const QString &operativeId) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).projectId == projectId && rows.at(i).operativeId == operativeId) {
            return i;
        }
    }
    return -1;
}

QList<TeamSheetAssignment> teamSheetWithoutLeaveDays(const QList<TeamSheetAssignment> &rows,
                                                     const QList<ResourceLeavePeriod> &leave, const QDate &weekStart) {
    QList<TeamSheetAssignment> kept;
    kept.reserve(rows.size());
    for (const TeamSheetAssignment &row : rows) {
        const TeamSheetDaySet away = assignmentUnavailableDays(row, leave, weekStart);
        // A row with no days away passes through untouched, even when it has no days or comment;
        // the removal test below applies only to rows that leave has touched.
        if (away.isEmpty()) {
            kept << row;
            continue;
        }
        TeamSheetAssignment reduced = row;
        reduced.days = row.days.subtracted(away);
        // Nights are cut back to the days that remain: days 1, 2, 3 with nights 2, 3 and day 3
        // away become days 1, 2 with night 2.
        reduced.nightDays = row.nightDays.intersected(reduced.days);
        // A comment of spaces alone does not hold a row, nor do working hours.
        if (!reduced.days.isEmpty() || !reduced.comments.trimmed().isEmpty()) {
            kept << reduced;
        }
    }
    return kept;
}

std::optional<QList<TeamSheetAssignment>> teamSheetPlaced(const QList<TeamSheetAssignment> &rows,
                                                          const WorkspaceMember &member, const QString &projectId,
                                                          const TeamSheetDaySet &proposedDays, const QString &shift,
                                                          const QList<ResourceLeavePeriod> &leave,
                                                          const QDate &weekStart) {
    const TeamSheetDaySet away = team_plan::operativeUnavailableDays(member, leave, weekStart);
    const TeamSheetDaySet placed = proposedDays.subtracted(away);
    if (placed.isEmpty()) {
        return std::nullopt;
    }
    const bool night = shift == QLatin1String("night");
    QList<TeamSheetAssignment> next = rows;
    const qsizetype index = teamSheetRowIndex(next, projectId, member.id);
    if (index < 0) {
        TeamSheetAssignment row = memberRow(member, projectId, weekStart);
        row.days = placed;
        row.shift = shift;
        row.nightDays = night ? placed : TeamSheetDaySet();
        next << row;
        return next;
    }
    TeamSheetAssignment &row = next[index];
    row.days = row.days.united(placed);
    // The shift becomes the latest one placed for the whole row, while nights on other days stay
    // in nightDays. It later decides how teamSheetDayCycled switches on a new day.
    row.shift = shift;
    // Only the placed days change kind. With days 1, 2 and night 2, placing 2 and 3 on the day
    // shift gives days 1, 2, 3 and no nights; on the night shift it gives nights 2, 3.
    row.nightDays = night ? row.nightDays.united(placed) : row.nightDays.subtracted(placed);
    return next;
}

std::optional<QList<TeamSheetAssignment>> teamSheetMoved(const QList<TeamSheetAssignment> &rows,
                                                         const TeamSheetAssignment &moved,
                                                         const QString &targetProjectId, const QDate &weekStart) {
    if (moved.projectId == targetProjectId) {
        return std::nullopt;
    }
    // The old row goes before the target is looked up, since removing it afterwards could shift
    // the index found.
    QList<TeamSheetAssignment> next = teamSheetRemoved(rows, moved);
    const qsizetype index = teamSheetRowIndex(next, targetProjectId, moved.operativeId);
    if (index < 0) {
        // The new row is a copy of the one passed in, so name, job, days, hours and comments
        // travel with it.
        TeamSheetAssignment row = moved;
        row.weekStart = weekStart;
        row.projectId = targetProjectId;
        next << row;
        return next;
    }
    TeamSheetAssignment &row = next[index];
    row.days = row.days.united(moved.days);
    // A night on either side wins: if the target works day 2 as a day and the moved row has it as
    // a night, the merged row has it as a night.
    row.nightDays = row.nightDays.united(moved.nightDays);
    row.shift = moved.shift;
    if (!moved.workingHours.isEmpty()) {
        row.workingHours = moved.workingHours;
    }
    if (!moved.comments.isEmpty()) {
        row.comments = moved.comments;
    }
    return next;
}

QList<TeamSheetAssignment> teamSheetRemoved(const QList<TeamSheetAssignment> &rows, const TeamSheetAssignment &row) {
    QList<TeamSheetAssignment> next = rows;
    // Removes every row with this project and person, where teamSheetRowIndex would find just the
    // first.
    next.removeIf([&row](const TeamSheetAssignment &candidate) {
        return candidate.projectId == row.projectId && candidate.operativeId == row.operativeId;
    });
    return next;
}

std::optional<QList<TeamSheetAssignment>> teamSheetDayCycled(const QList<TeamSheetAssignment> &rows,
                                                             const TeamSheetAssignment &row, int day) {
    QList<TeamSheetAssignment> next = rows;
    // The row passed in serves only as a key; the state that is cycled is the one in the list.
    const qsizetype index = teamSheetRowIndex(next, row.projectId, row.operativeId);
    if (index < 0) {
        return std::nullopt;
    }
    TeamSheetAssignment &target = next[index];
    if (target.days.contains(day)) {
        // Days count as nights only through nightDays, so a day in both sets is at the end of its
        // cycle and must leave both, or a night would remain outside the days.
        if (target.nightDays.contains(day)) {
            target.days.remove(day);
            target.nightDays.remove(day);
        } else {
            target.nightDays.insert(day);
        }
    } else {
        target.days.insert(day);
        // On a night-shift row the day goes straight to night, so the next call takes it off with
        // no day step between.
        if (target.shift == QLatin1String("night")) {
            target.nightDays.insert(day);
        }
    }
    // Hours and comments go with the row. The reference to it is dead after the removal and must
    // not be used below this point.
    if (target.days.isEmpty()) {
        next.removeAt(index);
    }
    return next;
}

std::optional<QList<TeamSheetAssignment>> teamSheetRowTextSet(const QList<TeamSheetAssignment> &rows,
                                                              const TeamSheetAssignment &row, TeamSheetRowText field,
                                                              const QString &text) {
    QList<TeamSheetAssignment> next = rows;
    const qsizetype index = teamSheetRowIndex(next, row.projectId, row.operativeId);
    if (index < 0) {
        return std::nullopt;
    }
    const QString trimmed = text.trimmed();
    QString &value = textOf(next[index], field);
    // The comparison uses the trimmed text, so adding spaces around the stored value saves
    // nothing. Text of spaces alone becomes empty and clears the field.
    if (value == trimmed) {
        return std::nullopt;
    }
    value = trimmed;
    return next;
}

QList<TeamSheetAssignment> teamSheetTrainingSet(const QList<TeamSheetAssignment> &rows, const WorkspaceMember &member,
                                                const TeamSheetDaySet &days, const QDate &weekStart) {
    QList<TeamSheetAssignment> next = rows;
    const qsizetype index = teamSheetRowIndex(next, QString::fromLatin1(team_plan::trainingProjectId), member.id);
    if (days.isEmpty()) {
        // The row also holds the weekly notes, so it may be removed only when there are none;
        // otherwise clearing the training days would lose them.
        if (index >= 0 && !next.at(index).comments.isEmpty()) {
            next[index].days = {};
            next[index].nightDays = {};
            next[index].shift = QStringLiteral("training");
        } else if (index >= 0) {
            next.removeAt(index);
        }
        return next;
    }
    if (index >= 0) {
        next[index].days = days;
        // Nights survive only on days still chosen: nights 2, 4 with a new choice of 1, 2 leave
        // night 2. The days are replaced, not united with the old ones.
        next[index].nightDays = next.at(index).nightDays.intersected(days);
        next[index].shift = QStringLiteral("training");
        return next;
    }
    TeamSheetAssignment row = trainingRow(member, weekStart);
    row.days = days;
    next << row;
    return next;
}

std::optional<QList<TeamSheetAssignment>> teamSheetWeeklyNotesSet(const QList<TeamSheetAssignment> &rows,
                                                                  const WorkspaceMember &member, const QString &text,
                                                                  const QDate &weekStart) {
    const QString notes = text.trimmed();
    QList<TeamSheetAssignment> next = rows;
    const qsizetype index = teamSheetRowIndex(next, QString::fromLatin1(team_plan::trainingProjectId), member.id);
    if (index < 0) {
        // Clearing notes that were never stored must not create an empty training row.
        if (notes.isEmpty()) {
            return std::nullopt;
        }
        TeamSheetAssignment row = trainingRow(member, weekStart);
        row.comments = notes;
        next << row;
        return next;
    }
    if (next.at(index).comments == notes) {
        return std::nullopt;
    }
    // The mirror of teamSheetTrainingSet: training days hold the row when the notes are cleared.
    // With day 2 set, the row stays with an empty comment; with no days, it goes.
    if (!next.at(index).days.isEmpty() || !notes.isEmpty()) {
        next[index].comments = notes;
    } else {
        next.removeAt(index);
    }
    return next;
}

std::optional<QList<TeamSheetAssignment>>
teamSheetManagerRowChanged(const QList<TeamSheetAssignment> &rows, const SiteManagerDisplay &line,
                           const QString &projectId, const TeamSheetManagerChange &change, const QDate &weekStart) {
    if (line.name == QLatin1String("Not assigned")) {
        return std::nullopt;
    }
    QList<TeamSheetAssignment> next = rows;
    // The id is worked out from the project and the manager's name, as manager lines have no
    // member record here. teamSheetManagerRowsMoved builds it the same way, so both find the same
    // row.
    const QString operativeId = siteManagerScheduleId(projectId, line.name);
    const qsizetype index = teamSheetRowIndex(next, projectId, operativeId);
    TeamSheetAssignment row;
    if (index >= 0) {
        row = next.at(index);
    } else {
        row.weekStart = weekStart;
        row.projectId = projectId;
        row.operativeId = operativeId;
        row.operativeName = line.label;
        row.jobDescription = QStringLiteral("Site Manager");
        // The starting week is set before the change is applied. A first change of day 3 therefore
        // stores days 1 to 5 with day 3 as a night, and a first change of day 6 stores days 1 to
        // 6.
        row.days = TeamSheetDaySet::weekdays();
    }
    // A day takes precedence when both a day and a field are given; the text is then ignored.
    if (change.day) {
        const int day = *change.day;
        // Nights are tested first because they are also in days. Unlike teamSheetDayCycled, the
        // row's shift plays no part and a row without days is kept: removing it would bring the
        // line back to its Monday to Friday start.
        if (row.nightDays.contains(day)) {
            row.nightDays.remove(day);
            row.days.remove(day);
        } else if (row.days.contains(day)) {
            row.nightDays.insert(day);
        } else {
            row.days.insert(day);
        }
    } else if (change.field) {
        const QString trimmed = change.text.trimmed();
        QString &value = textOf(row, *change.field);
        // Returning here also means that a line without a stored row does not gain one from a text
        // that changes nothing.
        if (value == trimmed) {
            return std::nullopt;
        }
        value = trimmed;
    } else {
        return std::nullopt;
    }
    if (index >= 0) {
        next[index] = row;
    } else {
        next << row;
    }
    return next;
}

std::optional<TeamSheetManagerMove> teamSheetManagerMove(const MasterProgrammeProjectRow &source,
                                                         const MasterProgrammeProjectRow &target,
                                                         const QString &managerName, const QDate &weekStart) {
    const std::optional<QString> &targetWorkspace = target.project.workspaceId;
    // The target's workspace is known to be set and not empty by the time the two are compared, so
    // equality means the source has the same one.
    if (source.project.id == target.project.id || !targetWorkspace || targetWorkspace->isEmpty() ||
        source.project.workspaceId != targetWorkspace) {
        return std::nullopt;
    }
    // Both ends of a range count, so six days after the start closes a seven-day week.
    const QDate weekEnd = weekStart.addDays(6);
    TeamSheetManagerMove move;
    // The move is cut to the days the target runs. For a week from the 3rd to the 9th and a target
    // from the 5th to the 20th, it spans the 5th to the 9th; a target finished on the 1st gives an
    // end before the start and no move.
    move.start = std::max(weekStart, target.start);
    move.end = std::min(weekEnd, target.finish);
    if (!move.start.isValid() || !move.end.isValid() || move.end < move.start) {
        return std::nullopt;
    }
    // The manager leaves the source for the whole week, even when the target takes them for only
    // part of it.
    move.sourceCover =
        team_plan::removeNamedManagerRange(baseSiteManagerCoverPeriods(source), managerName, weekStart, weekEnd);
    const QList<SiteManagerCoverPeriod> targetBase = baseSiteManagerCoverPeriods(target);
    // The manager's own cover in the range is taken out before the new period is added, so moving
    // them onto dates they already cover does not list them twice.
    move.targetCover = team_plan::removeNamedManagerRange(targetBase, managerName, move.start, move.end);
    move.targetCover << SiteManagerCoverPeriod{managerName.trimmed(), move.start, move.end};
    std::stable_sort(
        move.targetCover.begin(), move.targetCover.end(),
        [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) { return a.startDate < b.startDate; });
    const QString moved = editPersonKey(managerName);
    // This looks at the cover before the move and leaves out the moved manager's own periods, so
    // only somebody else covering part of the range makes the move additional.
    move.additional = std::any_of(targetBase.begin(), targetBase.end(), [&](const SiteManagerCoverPeriod &period) {
        return period.overlaps(move.start, move.end) && editPersonKey(period.managerName) != moved;
    });
    return move;
}

std::optional<QString> teamSheetSourceManagerAfterMove(const MasterProgrammeProjectRow &source,
                                                       const QList<SiteManagerCoverPeriod> &sourceCover,
                                                       const QString &managerName, const QDate &weekStart) {
    // A source without a manager reads as an empty name, so it differs from any manager name that
    // is not blank.
    if (editPersonKey(source.project.siteManagerName.value_or(QString())) != editPersonKey(managerName)) {
        return std::nullopt;
    }
    const QDate weekEnd = weekStart.addDays(6);
    // The list must be the source cover from teamSheetManagerMove, where the moved manager is
    // already gone for the week. The loop does not compare names, so with the earlier cover it
    // could return that same manager. The first overlapping period in list order wins.
    for (const SiteManagerCoverPeriod &period : sourceCover) {
        if (period.overlaps(weekStart, weekEnd) && !period.managerName.trimmed().isEmpty()) {
            return period.managerName.trimmed();
        }
    }
    return std::nullopt;
}

QList<TeamSheetAssignment> teamSheetManagerRowsMoved(const QList<TeamSheetAssignment> &rows, const QString &managerName,
                                                     const QString &sourceId, const QString &targetId,
                                                     const QDate &weekStart) {
    QList<TeamSheetAssignment> next = rows;
    std::optional<TeamSheetAssignment> fromRow;
    // Manager ids are worked out per project, so the source and target rows are looked up under
    // separate ids. teamSheetMoved keeps the person's id and so does not fit these rows.
    const qsizetype sourceIndex = teamSheetRowIndex(next, sourceId, siteManagerScheduleId(sourceId, managerName));
    if (sourceIndex >= 0) {
        fromRow = next.takeAt(sourceIndex);
    }
    const QString targetOperative = siteManagerScheduleId(targetId, managerName);
    // Looked up only after the source row is taken out, because that shifts the rows behind it.
    const qsizetype targetIndex = teamSheetRowIndex(next, targetId, targetOperative);
    if (targetIndex >= 0) {
        // A row the manager already has on the target is replaced, not merged; its days, hours and
        // comments are dropped.
        next.removeAt(targetIndex);
    }
    TeamSheetAssignment row;
    row.weekStart = weekStart;
    row.projectId = targetId;
    row.operativeId = targetOperative;
    row.operativeName = managerName;
    row.jobDescription = QStringLiteral("Site Manager");
    // The shift is set to day even when the source row had another; its nights still come across
    // through nightDays below.
    row.shift = QStringLiteral("day");
    if (fromRow) {
        row.days = fromRow->days;
        row.nightDays = fromRow->nightDays;
        row.workingHours = fromRow->workingHours;
        row.comments = fromRow->comments;
    } else {
        row.days = TeamSheetDaySet::weekdays();
    }
    next << row;
    return next;
}

std::optional<QList<TeamSheetAssignment>> teamSheetLeaveApplied(const QList<TeamSheetAssignment> &rows,
                                                                const WorkspaceMember &member,
                                                                const QList<ResourceLeavePeriod> &periods,
                                                                const QDate &weekStart) {
    TeamSheetDaySet covered;
    for (const ResourceLeavePeriod &period : periods) {
        // Overlapping periods count once: cover of days 1, 2 and of 2, 3 unites to 1, 2, 3.
        covered = covered.united(TeamSheetDaySet::fromList(period.weekdaysCovered(weekStart)));
    }
    const QString sick = QString::fromLatin1(team_plan::sickLeaveProjectId);
    const bool hasSickRow = teamSheetRowIndex(rows, sick, member.id) >= 0;
    // A sick-leave row must go even when the new periods cover no day of this week, so its
    // presence alone is enough to carry on.
    if (covered.isEmpty() && !hasSickRow) {
        return std::nullopt;
    }
    QList<TeamSheetAssignment> next;
    for (const TeamSheetAssignment &row : rows) {
        // Rows are matched by id and across every project, so training rows lose the covered days
        // as well.
        if (row.operativeId != member.id) {
            next << row;
            continue;
        }
        if (row.projectId == sick) {
            continue;
        }
        TeamSheetAssignment reduced = row;
        reduced.days = row.days.subtracted(covered);
        // With days 2 and 3 covered, a row with days 1, 2 and night 2 keeps day 1 and no night.
        // Comments hold a row that has lost all its days, as in teamSheetWithoutLeaveDays.
        reduced.nightDays = row.nightDays.intersected(reduced.days);
        if (!reduced.days.isEmpty() || !reduced.comments.trimmed().isEmpty()) {
            next << reduced;
        }
    }
    return next;
}

QList<TeamSheetAssignment> teamSheetWithoutOperatives(const QList<TeamSheetAssignment> &rows,
                                                      const QStringList &operativeIds) {
    QList<TeamSheetAssignment> next = rows;
    next.removeIf([&operativeIds](const TeamSheetAssignment &row) { return operativeIds.contains(row.operativeId); });
    return next;
}

// Switching the block also ends split mode, so the new block is proposed whole; the shift is
// carried over.
TeamSheetPoolSettings TeamSheetPoolSettings::withWeekendAvailability(bool weekend) const {
    TeamSheetPoolSettings next = *this;
    next.weekendAvailability = weekend;
    next.splitWeek = false;
    next.proposedDays = weekend ? TeamSheetDaySet{6, 7} : TeamSheetDaySet::weekdays();
    return next;
}

TeamSheetPoolSettings TeamSheetPoolSettings::withSplitWeek(bool split) const {
    TeamSheetPoolSettings next = *this;
    next.splitWeek = split;
    if (split) {
        // Split mode starts from the block's first day, 6 or 1, so there is a proposed day from
        // the outset and the toggle can build on it.
        next.proposedDays = weekendAvailability ? TeamSheetDaySet{6} : TeamSheetDaySet{1};
    } else {
        next.proposedDays = weekendAvailability ? TeamSheetDaySet{6, 7} : TeamSheetDaySet::weekdays();
    }
    return next;
}

TeamSheetPoolSettings TeamSheetPoolSettings::withProposedDayToggled(int day) const {
    // Days 1 to 5 form the weekday block and 6 and 7 the weekend; a day outside the current block
    // is ignored, so the proposal never gains a day from the other one.
    const bool inBlock = weekendAvailability ? (day == 6 || day == 7) : (day >= 1 && day <= 5);
    if (!splitWeek || !inBlock) {
        return *this;
    }
    TeamSheetPoolSettings next = *this;
    if (!proposedDays.contains(day)) {
        // From day 1 alone, toggling 3 gives 1, 3 and toggling 1 then gives 3. Toggling 3 again
        // changes nothing, because a day is removed only while at least two are proposed.
        next.proposedDays.insert(day);
    } else if (proposedDays.size() >= 2) {
        next.proposedDays.remove(day);
    }
    return next;
}

} // namespace pellorin::team_plan
