/*
 * Turns loaded groups into the action log's page in two stages. prepareActionLog does the work
 * that no filter affects: it indexes the rows, sorts the groups and stores each row's search text,
 * discipline, closing and flags. layoutActionLog then only walks that result, testing rows against
 * the filters and the current time, and copies what passes into a view. Because preparation fixes
 * the order, layout never sorts. A prepared log holds copies, so it has to be rebuilt when the
 * loaded groups change, but not when a filter or the time does.
 */
#include "features/action_log/domain/action_log_view.h"

#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace pellorin::action_log {

namespace {

// The match is exact, including case. Only open rows are affected: closed rows of such a group
// still go through the closure window.
bool phaseHidesOpenRows(const QString &phase) {
    return phase == QLatin1String("Completed") || phase == QLatin1String("Lost / withdrawn");
}

} // namespace

QStringList log_view::disciplines() { return {preconstruction, design, operations, commercial}; }

ActionLogIndexes::RowKind ActionLogIndexes::kindOf(const QString &rowId) const {
    if (leads.contains(rowId)) {
        return RowKind::lead;
    }
    if (actions.contains(rowId)) {
        return RowKind::projectRecord;
    }
    // Design is the fallback, not a lookup: an id found in neither index counts as a design row,
    // even when no loaded group holds it.
    return RowKind::design;
}

std::optional<ProjectActionItem> ActionLogIndexes::action(const QString &rowId) const {
    const auto it = actions.constFind(rowId);
    if (it == actions.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

ActionLogIndexes actionLogIndexes(const QList<DesignActionGroup> &loaded) {
    ActionLogIndexes indexes;
    for (const DesignActionGroup &group : loaded) {
        for (const ProjectActionItem &action : group.actions) {
            indexes.actions.insert(log_types::actionRowId(action.id), action);
        }
        if (group.leadAction) {
            indexes.leads.insert(log_types::leadRowId(group.leadAction->leadId), *group.leadAction);
        }
        // Ids are shared across groups here, so a repeated key keeps the last group's closing. The
        // visibility tests read the row's own group instead and are not affected by that.
        for (auto it = group.closings.constBegin(); it != group.closings.constEnd(); ++it) {
            indexes.closings.insert(it.key(), it.value());
        }
    }
    return indexes;
}

QString actionRowDiscipline(const DesignRecord &row, const ActionLogIndexes &indexes) {
    switch (indexes.kindOf(row.id)) {
    case ActionLogIndexes::RowKind::lead: return log_view::preconstruction;
    case ActionLogIndexes::RowKind::projectRecord: {
        // kindOf has just found this key, so the lookup cannot fall back to a default record. On a
        // const hash the operator returns a value, which the reference keeps alive for the block.
        const ProjectActionItem &record = indexes.actions[row.id];
        if (record.source == meeting_actions::preconstructionSource) {
            return log_view::preconstruction;
        }
        return isCommercialMeetingAction(record) ? log_view::commercial : log_view::operations;
    }
    case ActionLogIndexes::RowKind::design: break;
    }
    return log_view::design;
}

// layoutActionLog applies these same rules to the flags stored on prepared rows, so a rule changed
// here has to change there too, or the two will disagree about a row.
bool actionRowVisible(const DesignRecord &row, const DesignActionGroup &group, const ActionLogIndexes &indexes,
                      const ActionLogFilters &filters, const QDateTime &now) {
    // An unset owner filter also differs from QString(), so blank owners are hidden by default.
    // Choosing the empty owner makes the comparison false and lets them through without the
    // switch. An owner of only spaces counts as blank.
    if (!filters.includeUnassigned && filters.owner != QString() && row.owner.trimmed().isEmpty()) {
        return false;
    }
    if (!closedDesignStatus(designstatus::name(row.status))) {
        if (phaseHidesOpenRows(group.phase()) || group.project.archivedAt) {
            return false;
        }
        // This exempts a row from the due date test only; a completed, lost or archived group has
        // already hidden it above.
        const bool alwaysShown = alwaysShowMeetingAction(indexes.action(row.id));
        if (!alwaysShown && !meetingDateVisible(row.dueDate, filters.dueWindow, now.date(), filters.includeUndated)) {
            return false;
        }
    } else if (!filters.includeOlderCompleted) {
        // A closed row with no known closing cannot be placed in the window, so it appears only
        // when older completed rows are included.
        const auto closing = group.closings.constFind(row.id);
        if (closing == group.closings.constEnd() || !closing->recent(now)) {
            return false;
        }
    }
    return !filters.discipline || *filters.discipline == actionRowDiscipline(row, indexes);
}

PreparedActionLog prepareActionLog(const QList<DesignActionGroup> &loaded) {
    PreparedActionLog prepared;
    prepared.indexes = actionLogIndexes(loaded);
    QList<DesignActionGroup> ordered = loaded;
    // The sort is stable, so groups that compare equal stay in the order they were loaded.
    std::stable_sort(ordered.begin(), ordered.end(), compareActionGroups);
    QSet<QString> owners;
    prepared.groups.reserve(ordered.size());
    for (const DesignActionGroup &group : std::as_const(ordered)) {
        if (!group.leadAction) {
            ++prepared.reviewedProjects;
        }
        PreparedActionLog::Group entry;
        entry.shell = group;
        // Taken from the whole group before its rows are cleared below, so the shell's phase does
        // not depend on rows it no longer has.
        entry.shell.explicitPhase = group.phase();
        entry.shell.records.clear();
        entry.shell.actions.clear();
        entry.lowerName = group.project.projectName.toLower();
        entry.hidesOpenRows = phaseHidesOpenRows(*entry.shell.explicitPhase) || group.project.archivedAt.has_value();
        // Every row in display order: any filtered subset of them keeps that order.
        const QList<DesignRecord> rows = visibleDesignActions(group.allRows());
        entry.rows.reserve(rows.size());
        for (const DesignRecord &row : rows) {
            // Collected before any filter runs, so choosing one owner does not shrink the list of
            // owners on offer.
            owners.insert(row.owner);
            PreparedActionLog::Row made;
            made.row = row;
            // The parts are joined with spaces and searched as one string, so a search can match
            // across two neighbouring fields, such as the end of the title and the start of the
            // owner.
            made.searchText =
                QStringList{row.title, row.owner, row.currentUpdate, designkind::label(row.kind), row.reference}
                    .join(QLatin1Char(' '))
                    .toLower();
            made.discipline = actionRowDiscipline(row, prepared.indexes);
            made.action = prepared.indexes.action(row.id);
            const auto closing = group.closings.constFind(row.id);
            if (closing != group.closings.constEnd()) {
                made.closing = *closing;
            }
            made.closed = closedDesignStatus(designstatus::name(row.status));
            made.alwaysShown = alwaysShowMeetingAction(made.action);
            made.ownerBlank = row.owner.trimmed().isEmpty();
            entry.rows << made;
        }
        prepared.groups << entry;
    }
    prepared.ownerChoices = QStringList(owners.begin(), owners.end());
    // A set has no dependable order, so the choices are sorted. The comparison is case-sensitive:
    // "Zoe" comes before "adam", and the empty owner comes first.
    std::sort(prepared.ownerChoices.begin(), prepared.ownerChoices.end());
    return prepared;
}

ActionLogView layoutActionLog(const PreparedActionLog &prepared, const ActionLogFilters &filters,
                              const QDateTime &now) {
    ActionLogView view;
    view.indexes = prepared.indexes;
    view.ownerChoices = prepared.ownerChoices;
    view.reviewedProjects = prepared.reviewedProjects;
    // Lower-cased to match the prepared names and search texts; a search of only spaces becomes
    // empty and filters nothing.
    const QString search = filters.search.trimmed().toLower();
    const QDate today = now.date();
    for (const PreparedActionLog::Group &group : prepared.groups) {
        if (filters.project && group.shell.project.id != *filters.project) {
            continue;
        }
        // A search on the project's (or lead's) name keeps all of its rows.
        const bool searchRows = !search.isEmpty() && !group.lowerName.contains(search);
        // The shell arrives with empty records and actions, so the copy ends up holding just the
        // rows appended below.
        DesignActionGroup shown = group.shell;
        for (const PreparedActionLog::Row &entry : group.rows) {
            const DesignRecord &row = entry.row;
            if (filters.stage && row.ribaStage != filters.stage) {
                continue;
            }
            // An exact comparison with the untrimmed owner: an owner of only spaces is blank to
            // the test below, yet does not match the empty owner choice.
            if (filters.owner && row.owner != *filters.owner) {
                continue;
            }
            if (searchRows && !entry.searchText.contains(search)) {
                continue;
            }
            if (!filters.includeUnassigned && filters.owner != QString() && entry.ownerBlank) {
                continue;
            }
            if (!entry.closed) {
                if (group.hidesOpenRows) {
                    continue;
                }
                if (!entry.alwaysShown &&
                    !meetingDateVisible(row.dueDate, filters.dueWindow, today, filters.includeUndated)) {
                    continue;
                }
            } else if (!filters.includeOlderCompleted && (!entry.closing || !entry.closing->recent(now))) {
                continue;
            }
            if (filters.discipline && *filters.discipline != entry.discipline) {
                continue;
            }
            shown.records << row;
            // Lead and design rows carry no project record, so actions can be shorter than records
            // and the two lists must not be paired by position.
            if (entry.action) {
                shown.actions << *entry.action;
            }
        }
        // A group with no row left is dropped whole, even when its name matched the search;
        // reviewedProjects still counts it.
        if (!shown.records.isEmpty()) {
            view.rowCount += static_cast<int>(shown.records.size());
            view.groups << shown;
        }
    }
    return view;
}

ActionLogView layoutActionLog(const QList<DesignActionGroup> &loaded, const ActionLogFilters &filters,
                              const QDateTime &now) {
    return layoutActionLog(prepareActionLog(loaded), filters, now);
}

QString actionLogFilterSummary(const ActionLogFilters &filters) {
    // With the default filters the line reads "Overdue + next 14 days | Closures in last 14 days".
    // The first number follows dueWindow, while the second is fixed text that has to agree with
    // the window in ActionClosure::recent.
    QString summary = filters.dueWindow ? QStringLiteral("Overdue + next %1 days").arg(*filters.dueWindow)
                                        : QStringLiteral("All dates");
    summary += QStringLiteral(" | ");
    summary +=
        filters.includeOlderCompleted ? QStringLiteral("All completed") : QStringLiteral("Closures in last 14 days");
    if (filters.includeUndated) {
        summary += QStringLiteral(" | Includes undated");
    }
    return summary;
}

QString portfolioReviewFileName(const QDateTime &localTime) {
    // Fixed-width fields with a 24-hour clock make names sort by time: 14:07:09 ends in 140709.
    // Two exports within the same second get the same name.
    return QStringLiteral("Pellorin-portfolio-review-%1.pdf")
        .arg(localTime.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QList<DesignActionGroup> addActionChoices(const QList<DesignActionGroup> &groups) {
    QList<DesignActionGroup> choices;
    for (const DesignActionGroup &group : groups) {
        if (!phaseHidesOpenRows(group.phase()) && !group.project.archivedAt) {
            choices << group;
        }
    }
    // Names that differ only in case compare equal and keep the order of the groups passed in.
    std::stable_sort(choices.begin(), choices.end(), [](const DesignActionGroup &a, const DesignActionGroup &b) {
        return a.project.projectName.toLower() < b.project.projectName.toLower();
    });
    return choices;
}

} // namespace pellorin::action_log
