#pragma once

#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/action_log_types.h"
#include "model/records/domain/design_record.h"
#include "model/records/domain/project_action_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::action_log {

// What the reviewer chose on the log page. Everything here is the page's state; the laid-out view
// below is worked out from it and the loaded groups on every change and never kept.
struct ActionLogFilters {
    std::optional<QString> project;    // only this project's (or lead's) group
    std::optional<QString> owner;      // rows whose owner equals it exactly; "" stands for unassigned
    std::optional<DesignStage> stage;  // rows of this stage
    std::optional<QString> discipline; // "Preconstruction", "Design", "Operations" or "Commercial"
    std::optional<int> dueWindow = 14; // days ahead (overdue rows always); none: every date
    bool includeUndated = false;
    bool includeUnassigned = false;
    bool includeOlderCompleted = false;
    QString search;

    // The switch as shown: on by itself, or while the owner filter is "Unassigned".
    bool unassignedShown() const { return includeUnassigned || owner == QString(); }
};

namespace log_view {
inline const QString preconstruction = QStringLiteral("Preconstruction");
inline const QString design = QStringLiteral("Design");
inline const QString operations = QStringLiteral("Operations");
inline const QString commercial = QStringLiteral("Commercial");
inline const QString unassigned = QStringLiteral("Unassigned");
inline const QString noMatches = QStringLiteral("No matching actions.");
QStringList disciplines();
} // namespace log_view

// The row indexes of the loaded groups: which store each row stands for.
struct ActionLogIndexes {
    QHash<QString, ProjectActionItem> actions; // "action:" + record id
    QHash<QString, LeadMeetingAction> leads;   // "lead:" + lead id
    QHash<QString, ActionClosure> closings;    // every group's closings, a later group's winning

    enum class RowKind { design, lead, projectRecord };
    RowKind kindOf(const QString &rowId) const;
    std::optional<ProjectActionItem> action(const QString &rowId) const;
};

ActionLogIndexes actionLogIndexes(const QList<DesignActionGroup> &loaded);

// "Preconstruction" for a lead row and a record from preconstruction; "Commercial" for a commercial
// record; "Operations" for any other record; "Design" for a design record.
QString actionRowDiscipline(const DesignRecord &row, const ActionLogIndexes &indexes);

// Whether a row that passed the owner, stage and search filters is shown.
bool actionRowVisible(const DesignRecord &row, const DesignActionGroup &group, const ActionLogIndexes &indexes,
                      const ActionLogFilters &filters, const QDateTime &now);

// The loaded groups as the page shows them. A visible group keeps its loaded group's project, lead,
// closings, summary, flag and phase; its `records` are all its shown rows (design, lead and record
// rows together, in display order) and its `actions` the records whose rows are shown. Read its rows
// from `records`, not `allRows()`.
struct ActionLogView {
    ActionLogIndexes indexes;
    QStringList ownerChoices; // every loaded row's owner once, by character code ("" is "Unassigned")
    QList<DesignActionGroup> groups;
    int reviewedProjects = 0; // loaded groups that are not a lead's
    int rowCount = 0;         // rows of the visible groups
};

// The loaded groups made ready to be laid out, once per load: their indexes, every row in display
// order with its lower-cased search text, discipline and record, and the groups in display order.
// A keystroke then only filters.
struct PreparedActionLog {
    struct Row {
        DesignRecord row;
        QString searchText;                      // title, owner, update, kind and reference, lower-cased
        QString discipline;                      // see actionRowDiscipline
        std::optional<ProjectActionItem> action; // the record the row stands for
        std::optional<ActionClosure> closing;    // how the row was closed, when its group knows
        bool closed = false;
        bool alwaysShown = false;
        bool ownerBlank = false;
    };
    struct Group {
        DesignActionGroup shell; // the loaded group with its phase fixed and no rows
        QString lowerName;
        bool hidesOpenRows = false; // completed, lost or archived
        QList<Row> rows;            // by due date (undated last), lower-cased title and id
    };
    ActionLogIndexes indexes;
    QStringList ownerChoices;
    int reviewedProjects = 0;
    QList<Group> groups; // by phase, then lower-cased name
};

PreparedActionLog prepareActionLog(const QList<DesignActionGroup> &loaded);

ActionLogView layoutActionLog(const PreparedActionLog &prepared, const ActionLogFilters &filters, const QDateTime &now);
// Prepares the groups and lays them out once.
ActionLogView layoutActionLog(const QList<DesignActionGroup> &loaded, const ActionLogFilters &filters,
                              const QDateTime &now);

// The export's view line: "All dates" or "Overdue + next N days", " | ", "All completed" or
// "Closures in last 14 days", and " | Includes undated" with undated rows.
QString actionLogFilterSummary(const ActionLogFilters &filters);
// "Pellorin-portfolio-review-yyyyMMdd-HHmmss.pdf" in the local time given.
QString portfolioReviewFileName(const QDateTime &localTime);

// The groups a new action may go to: neither completed, lost nor archived, by lower-cased name.
QList<DesignActionGroup> addActionChoices(const QList<DesignActionGroup> &groups);

} // namespace pellorin::action_log
