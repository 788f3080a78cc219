/*
 * Builds the blocks of the action log and puts them and their rows in order. assembleProjectGroup
 * turns one project's already read sources into a DesignActionGroup, and leadActionGroup does the
 * same for a lead through a synthetic project. A group then reports its phase, which
 * compareActionGroups turns into a position for sorting, while allRows merges its records with the
 * rows of its actions. visibleDesignActions filters and sorts a list of rows. No state is kept
 * between calls, and the current time arrives with the sources.
 */
#include "features/action_log/domain/action_groups.h"

#include "core/values/tolerant_json.h"
#include "features/action_log/domain/action_log_types.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "model/records/domain/health_check.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

#include <vector>

namespace pellorin::action_log {

namespace {

// The list order is the sort order: actionPhaseOrder returns the index here, so Leads is 0 and
// Active is 4. The texts must match those that statusPhase and the explicit phases produce, as a
// phase missing from the list gets -1 and sorts before Leads.
const QStringList phaseOrder{
    QStringLiteral("Leads"),     QStringLiteral("Tendering"), QStringLiteral("Submitted"),
    QStringLiteral("Pre-start"), QStringLiteral("Active"),    QStringLiteral("Defects"),
    QStringLiteral("On hold"),   QStringLiteral("Completed"), QStringLiteral("Lost / withdrawn")};

QString statusPhase(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::planned: return QStringLiteral("Pre-start");
    case ProjectStatus::active: return QStringLiteral("Active");
    case ProjectStatus::defectsPeriod: return QStringLiteral("Defects");
    case ProjectStatus::onHold: return QStringLiteral("On hold");
    case ProjectStatus::completed: return QStringLiteral("Completed");
    }
    // Reached by a status with no case above, which then counts as Pre-start.
    return QStringLiteral("Pre-start");
}

} // namespace

QList<DesignRecord> DesignActionGroup::allRows() const {
    QList<DesignRecord> rows = records;
    rows.reserve(records.size() + actions.size());
    // A laid-out group already lists its actions' rows among its records, in display order; an
    // action's row joins only when it is not there yet, so no row is counted twice.
    QSet<QString> listed;
    for (const DesignRecord &row : records) {
        if (row.id.startsWith(log_types::actionRowPrefix)) {
            listed.insert(row.id);
        }
    }
    for (const ProjectActionItem &action : actions) {
        // When no action row is listed, the row id need not be built for the lookup.
        if (listed.isEmpty() || !listed.contains(log_types::actionRowId(action.id))) {
            rows << meetingActionRow(action, project);
        }
    }
    return rows;
}

// An explicit phase wins, so a tender workspace known to be Submitted shows that rather than
// Tendering, and a lead shows Leads although its synthetic project is planned. The project status
// decides only when there is neither an explicit phase nor the preconstruction flag.
QString DesignActionGroup::phase() const {
    if (explicitPhase) {
        return *explicitPhase;
    }
    if (preconstruction) {
        return QStringLiteral("Tendering");
    }
    return statusPhase(project.status);
}

int actionPhaseOrder(const QString &phase) { return static_cast<int>(phaseOrder.indexOf(phase)); }

bool compareActionGroups(const DesignActionGroup &a, const DesignActionGroup &b) {
    const int left = actionPhaseOrder(a.phase());
    const int right = actionPhaseOrder(b.phase());
    if (left != right) {
        return left < right;
    }
    // Names that differ only in case compare as equal, so neither group goes before the other.
    return a.project.projectName.toLower() < b.project.projectName.toLower();
}

QList<DesignRecord> visibleDesignActions(const QList<DesignRecord> &rows, const std::optional<QString> &owner,
                                         const QString &search, const std::optional<DesignStage> &stage) {
    const QString needle = search.trimmed().toLower();
    // A row matches when the needle is in one of its fields; only a needle with a space can span two
    // fields, so only then is the joined text built. The page lays the log out on every keystroke.
    const bool mayspan = needle.contains(QLatin1Char(' '));
    // The search "strategy anna" finds a row titled "Fire strategy" and owned by "Anna": no single
    // field holds it, but the joined text does. The join follows the field order, so "anna fire"
    // would not match on those two fields.
    const auto matches = [&needle, mayspan](const DesignRecord &row) {
        const QString label = designkind::label(row.kind);
        for (const QString *field : {&row.title, &row.owner, &row.currentUpdate, &label, &row.reference}) {
            if (field->contains(needle, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return mayspan && QStringList{row.title, row.owner, row.currentUpdate, label, row.reference}
                              .join(QLatin1Char(' '))
                              .toLower()
                              .contains(needle);
    };
    // Points into rows, which must stay unchanged until the kept rows are copied out at the end.
    // The sort then moves pointers and titles instead of whole records.
    struct Kept {
        const DesignRecord *row;
        QString title; // lower-cased once, for the sort
    };
    std::vector<Kept> kept;
    for (const DesignRecord &row : rows) {
        if (stage && row.ribaStage != stage) {
            continue;
        }
        if (owner && row.owner != *owner) {
            continue;
        }
        if (!needle.isEmpty() && !matches(row)) {
            continue;
        }
        kept.push_back(Kept{&row, row.title.toLower()});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
        if (a.row->dueDate != b.row->dueDate) {
            // When just one row has a date, that row goes first. Two undated rows never get here,
            // as their dates are equal and the title decides, so both dates can be dereferenced
            // below.
            if (!a.row->dueDate || !b.row->dueDate) {
                return a.row->dueDate.has_value();
            }
            return *a.row->dueDate < *b.row->dueDate;
        }
        if (a.title != b.title) {
            return a.title < b.title;
        }
        return a.row->id < b.row->id;
    });
    QList<DesignRecord> visible;
    visible.reserve(qsizetype(kept.size()));
    for (const Kept &entry : kept) {
        visible << *entry.row;
    }
    return visible;
}

std::optional<QJsonObject> actionDocumentObject(const QJsonValue &value) {
    if (value.isObject()) {
        return value.toObject();
    }
    if (value.isString()) {
        return parseJsonObject(value.toString());
    }
    return std::nullopt;
}

// Planned, active, defects-period and on-hold projects all count as live until they are archived.
bool isLiveActionProject(const Project &project, bool tenderWorkspace) {
    return !tenderWorkspace && !project.archivedAt && project.status != ProjectStatus::completed;
}

DesignActionGroup assembleProjectGroup(const ProjectGroupSources &sources, const ActionMemberNames &memberNames) {
    const bool live = isLiveActionProject(sources.project, sources.tenderWorkspace);
    QList<ProjectActionItem> actions;
    for (const ProjectActionItem &record : sources.meetingActions) {
        // Stored programme actions are not listed themselves. The full meeting list still goes to
        // programmeMeetingActions below, so for a live project they serve as its input; for any
        // other project they do not appear.
        if (isProgrammeMeetingAction(record)) {
            continue;
        }
        if (sources.tenderWorkspace && record.source != meeting_actions::preconstructionSource &&
            !isHealthCheck(record)) {
            continue;
        }
        actions << record;
    }
    if (live) {
        actions << programmeMeetingActions(sources.project, sources.programmeTasks, sources.meetingActions,
                                           sources.now);
        actions << sources.noticeActions;
    }

    QSet<QString> designIds;
    for (const DesignRecord &record : sources.designRecords) {
        designIds.insert(record.id);
    }
    // Collected after the programme and notice actions have joined, so a check raised on one of
    // those is matched too. Checks are left out of the set, so one check cannot hide another.
    QSet<QString> sourceActionIds;
    for (const ProjectActionItem &action : actions) {
        if (!isHealthCheck(action)) {
            sourceActionIds.insert(action.id);
        }
    }
    QList<ProjectActionItem> kept;
    kept.reserve(actions.size());
    for (const ProjectActionItem &action : actions) {
        if (isHealthCheck(action)) {
            const QString design = healthTag(action, QStringLiteral("source-design"));
            const QString source = healthTag(action, QStringLiteral("source-action"));
            // A check tagged with source-action "a1" is dropped when action "a1" is in the list,
            // but stays when the tender filter removed "a1". An empty tag never counts as a match.
            if ((!design.isEmpty() && designIds.contains(design)) ||
                (!source.isEmpty() && sourceActionIds.contains(source))) {
                continue;
            }
        }
        kept << action;
    }

    DesignActionGroup group;
    for (const DesignRecord &record : sources.designRecords) {
        // Design closings are keyed by the bare record id, action closings below by the prefixed
        // row id, so both kinds can share one hash. A closing whose record is not in this group is
        // not copied.
        const auto found = sources.designClosings.constFind(record.id);
        if (found != sources.designClosings.cend()) {
            group.closings.insert(record.id, *found);
        }
    }
    // Runs over the kept actions, so a dropped check leaves no closing behind.
    for (const ProjectActionItem &action : kept) {
        if (auto closure = operationalActionClosure(action, memberNames)) {
            group.closings.insert(log_types::actionRowId(action.id), *closure);
        }
    }
    group.summary = sources.summary;
    group.actions = kept;
    group.preconstruction = sources.tenderWorkspace;
    if (sources.tenderWorkspace) {
        // Set for tender workspaces alone; for another project it stays empty so that phase()
        // follows the project status.
        group.explicitPhase = sources.tenderPhase.value_or(QStringLiteral("Tendering"));
    }
    group.project = sources.project;
    group.records = sources.designRecords;
    return group;
}

DesignActionGroup leadActionGroup(const LeadMeetingAction &lead) {
    DesignActionGroup group;
    Project project;
    // The synthetic project takes the lead's row id, the same key under which the closing is
    // stored below.
    project.id = log_types::leadRowId(lead.leadId);
    project.projectName = lead.leadName;
    project.status = ProjectStatus::planned;
    project.workspaceId = lead.workspaceId;
    group.project = project;
    group.records = {lead.row()};
    group.preconstruction = true;
    group.explicitPhase = QStringLiteral("Leads");
    group.leadAction = lead;
    if (lead.closing) {
        group.closings.insert(log_types::leadRowId(lead.leadId), *lead.closing);
    }
    return group;
}

} // namespace pellorin::action_log
