#include "features/action_log/domain/action_log_view.h"

#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"

#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

bool phaseHidesOpenRows(const QString &phase) {
    return phase == QLatin1String("Completed") || phase == QLatin1String("Lost / withdrawn");
}

} // namespace

QStringList actionlogview::disciplines() { return {preconstruction, design, operations, commercial}; }

ActionLogIndexes::RowKind ActionLogIndexes::kindOf(const QString &rowId) const {
    if (leads.contains(rowId)) {
        return RowKind::lead;
    }
    if (actions.contains(rowId)) {
        return RowKind::projectRecord;
    }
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
            indexes.actions.insert(actionlog::actionRowId(action.id), action);
        }
        if (group.leadAction) {
            indexes.leads.insert(actionlog::leadRowId(group.leadAction->leadId), *group.leadAction);
        }
        for (auto it = group.closings.constBegin(); it != group.closings.constEnd(); ++it) {
            indexes.closings.insert(it.key(), it.value());
        }
    }
    return indexes;
}

QString actionRowDiscipline(const DesignRecord &row, const ActionLogIndexes &indexes) {
    switch (indexes.kindOf(row.id)) {
    case ActionLogIndexes::RowKind::lead: return actionlogview::preconstruction;
    case ActionLogIndexes::RowKind::projectRecord: {
        const ProjectActionItem &record = indexes.actions[row.id];
        if (record.source == meetingactions::preconstructionSource) {
            return actionlogview::preconstruction;
        }
        return isCommercialMeetingAction(record) ? actionlogview::commercial : actionlogview::operations;
    }
    case ActionLogIndexes::RowKind::design: break;
    }
    return actionlogview::design;
}

bool actionRowVisible(const DesignRecord &row, const DesignActionGroup &group, const ActionLogIndexes &indexes,
                      const ActionLogFilters &filters, const QDateTime &now) {
    if (!filters.includeUnassigned && filters.owner != QString() && row.owner.trimmed().isEmpty()) {
        return false;
    }
    if (!closedDesignStatus(designstatus::name(row.status))) {
        if (phaseHidesOpenRows(group.phase()) || group.project.archivedAt) {
            return false;
        }
        const bool alwaysShown = alwaysShowMeetingAction(indexes.action(row.id));
        if (!alwaysShown && !meetingDateVisible(row.dueDate, filters.dueWindow, now.date(), filters.includeUndated)) {
            return false;
        }
    } else if (!filters.includeOlderCompleted) {
        const auto closing = group.closings.constFind(row.id);
        if (closing == group.closings.constEnd() || !closing->recent(now)) {
            return false;
        }
    }
    return !filters.discipline || *filters.discipline == actionRowDiscipline(row, indexes);
}

ActionLogView layoutActionLog(const QList<DesignActionGroup> &loaded, const ActionLogFilters &filters,
                              const QDateTime &now) {
    ActionLogView view;
    view.indexes = actionLogIndexes(loaded);
    const QString search = filters.search.trimmed().toLower();
    QSet<QString> owners;
    for (const DesignActionGroup &group : loaded) {
        if (!group.leadAction) {
            ++view.reviewedProjects;
        }
        const QList<DesignRecord> rows = group.allRows();
        for (const DesignRecord &row : rows) {
            owners.insert(row.owner);
        }
        if (filters.project && group.project.id != *filters.project) {
            continue;
        }
        const bool nameMatches = !search.isEmpty() && group.project.projectName.toLower().contains(search);
        DesignActionGroup shown = group;
        shown.explicitPhase = group.phase();
        shown.records.clear();
        shown.actions.clear();
        for (const DesignRecord &row :
             visibleDesignActions(rows, filters.owner, nameMatches ? QString() : search, filters.stage)) {
            if (!actionRowVisible(row, group, view.indexes, filters, now)) {
                continue;
            }
            shown.records << row;
            if (const std::optional<ProjectActionItem> action = view.indexes.action(row.id)) {
                shown.actions << *action;
            }
        }
        if (!shown.records.isEmpty()) {
            view.rowCount += static_cast<int>(shown.records.size());
            view.groups << shown;
        }
    }
    view.ownerChoices = QStringList(owners.begin(), owners.end());
    std::sort(view.ownerChoices.begin(), view.ownerChoices.end());
    std::stable_sort(view.groups.begin(), view.groups.end(), compareActionGroups);
    return view;
}

QString actionLogFilterSummary(const ActionLogFilters &filters) {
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
    std::stable_sort(choices.begin(), choices.end(), [](const DesignActionGroup &a, const DesignActionGroup &b) {
        return a.project.projectName.toLower() < b.project.projectName.toLower();
    });
    return choices;
}

} // namespace pellorin
