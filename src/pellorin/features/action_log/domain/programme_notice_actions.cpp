/*
 * Derives action log rows from two JSON documents. Programme rows are first read into tasks that
 * share one working-day cache; the late ones are then grouped by trade and merged with whatever
 * was stored under the same id. Delay events become notice rows whose ids carry a fixed prefix,
 * and the patch function relies on that prefix to find the event again when a row is edited. No
 * results are kept between calls, so the repeatable ids are what tie one gathering to the next.
 */
#include "features/action_log/domain/programme_notice_actions.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/ids.h"
#include "core/values/json_number.h"
#include "core/values/row_reader.h"
#include "features/action_log/domain/meeting_actions.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <memory>

namespace pellorin::action_log {

namespace {

std::optional<QString> mapText(const QJsonObject &map, const char *key) {
    return rows::textForm(map.value(QLatin1String(key)));
}

std::optional<Instant> instantAt(const QJsonObject &map, const char *key) {
    const auto text = mapText(map, key);
    // A missing text gives nullopt without parsing, so callers can chain a second key or a default
    // behind it.
    return text ? Instant::parse(text->trimmed()) : std::nullopt;
}

bool isLate(const ProgrammeTask &task, const QDateTime &now) {
    // Summary and section rows are left out whatever their progress, and the type is compared in
    // lower case.
    const QString type = task.taskType.toLower();
    if (type == QLatin1String("summary") || type == QLatin1String("section")) {
        return false;
    }
    // Both dates must be present before the planned progress is asked for, and the sort in
    // programmeMeetingActions relies on that too. The comparison is strict: 40 actual against 55
    // planned is late, 55 against 55 is not.
    return task.progressPercentage < 100 && task.startDate && task.endDate &&
           task.progressPercentage < task.plannedProgressAsOf(now);
}

} // namespace

QList<ProgrammeTask> programmeMeetingTasksFromState(const QString &projectId, const QJsonObject &state) {
    const ProgrammeStateDocument document(state);
    const auto calendar = std::make_shared<ProgrammeWorkingCalendar>(document.calendar());
    // Every task of the plan asks about the same few hundred days, each several times.
    auto known = std::make_shared<QHash<qint64, bool>>();
    // The lambda is copied into every task and outlives this function, so it owns the calendar and
    // the cache through shared pointers. The cache is a plain hash without a lock, so the tasks of
    // one call must not be evaluated on several threads at once.
    const ProgrammeWorkingDayTest workingDay = [calendar, known](const QDate &date) {
        const qint64 day = date.toJulianDay();
        const auto found = known->constFind(day);
        return found != known->cend() ? *found : *known->insert(day, calendar->isWorkingDate(date));
    };

    // A plan's dates repeat from task to task; each text is read once.
    QHash<QString, std::optional<QDate>> dates;
    // The parse result is kept even when it is nullopt, so a missing or unreadable date is also
    // parsed once per distinct text.
    const auto dateAt = [&dates](const ProgrammeStateValue &value) {
        const QString text = value.text().value_or(QString());
        auto found = dates.constFind(text);
        if (found == dates.cend()) {
            found = dates.insert(text, parseDateOnly(text));
        }
        return *found;
    };
    QList<ProgrammeTask> tasks;
    for (const ProgrammeStateRow &row : document.rows()) {
        const auto id = row.id().text();
        // The id is the one field without a fallback: a row without it is dropped, while a missing
        // name, type or progress gets a default.
        if (!id) {
            continue;
        }
        ProgrammeTask task;
        task.id = *id;
        task.projectId = projectId;
        task.taskName = row.name().text().value_or(QStringLiteral("Programme item"));
        task.taskType = row.type().text().value_or(QStringLiteral("task"));
        task.progressPercentage = row.actual().truncatedWholeNumber().value_or(0);
        // The status is worked out from the progress alone: 99 is in progress, 100 and above is
        // complete.
        task.status = task.progressPercentage >= 100 ? QStringLiteral("complete") : QStringLiteral("in_progress");
        // The core rule's override: a fraction overrides nothing.
        task.plannedProgressPercentage = row.plannedOverride().exactWholeNumber();
        task.workingCalendar = workingDay;
        task.trade = row.trade().text();
        task.startDate = dateAt(row.startDate());
        task.endDate = dateAt(row.endDate());
        tasks << task;
    }
    return tasks;
}

QString programmeActionId(const QString &projectId, const QString &tradeKey) {
    // Both parts go into the name, so the same trade in two projects gets two ids. The caller
    // passes the key in lower case; another spelling of the key would give another id and lose the
    // link to the stored action.
    return uuidV5Url(QStringLiteral("pellorin:programme-review:") + projectId + QLatin1Char(':') + tradeKey);
}

bool isProgrammeMeetingAction(const ProjectActionItem &record) {
    return record.tags.contains(meeting_actions::programmeReviewTag);
}

QList<ProjectActionItem> programmeMeetingActions(const Project &project, const QList<ProgrammeTask> &tasks,
                                                 const QList<ProjectActionItem> &existing, const QDateTime &now) {
    // The tasks are held as pointers into the caller's list, which must stay unchanged until the
    // actions are built.
    struct TradeGroup {
        QString label;
        QList<const ProgrammeTask *> tasks;
    };
    QList<TradeGroup> groups;
    // Maps the lower-cased trade to its position in groups. A position stays valid while the list
    // grows, which a pointer to a group would not.
    QHash<QString, qsizetype> byKey;
    for (const ProgrammeTask &task : tasks) {
        if (!isLate(task, now)) {
            continue;
        }
        QString label = task.trade.value_or(QString()).trimmed();
        // Late tasks with a missing or blank trade share one group, which a trade literally
        // spelled that way would join as well.
        if (label.isEmpty()) {
            label = QStringLiteral("Unallocated trade");
        }
        const QString key = label.toLower();
        auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            // The size is read before the append, so it is the index the new group is about to
            // get. With trades "Electrical", "Joinery", " electrical" the keys map to 0, 1 and 0,
            // and the first group keeps the label "Electrical".
            found = byKey.insert(key, groups.size());
            groups << TradeGroup{label, {}};
        }
        groups[*found].tasks << &task;
    }

    const Instant nowInstant = Instant::fromDateTime(now);
    const Instant today = Instant::fromDateTime(now.toLocalTime().date().startOfDay());
    QList<ProjectActionItem> actions;
    for (TradeGroup &group : groups) {
        // isLate let through only tasks with an end date, so both dereferences have a value. Tasks
        // ending on the same day keep their plan order.
        std::stable_sort(group.tasks.begin(), group.tasks.end(),
                         [](const ProgrammeTask *a, const ProgrammeTask *b) { return *a->endDate < *b->endDate; });
        QStringList lines;
        for (const ProgrammeTask *task : group.tasks) {
            const QString name = task->taskName.trimmed();
            lines << (name.isEmpty() ? QStringLiteral("Programme activity") : name) + QStringLiteral(": ") +
                         QString::number(task->progressPercentage) + QStringLiteral("% complete against ") +
                         QString::number(task->plannedProgressAsOf(now)) + QStringLiteral("% planned.");
        }
        // The lower-cased label equals the grouping key, so a change in the spelling of the
        // trade's capitals still finds the stored action.
        const QString id = programmeActionId(project.id, group.label.toLower());
        const ProjectActionItem *stored = nullptr;
        for (const ProjectActionItem &record : existing) {
            if (record.id == id) {
                stored = &record;
                break;
            }
        }
        ProjectActionItem action;
        action.id = id;
        action.projectId = project.id;
        action.workspaceId = project.workspaceId;
        action.title = group.label + QStringLiteral(" \u2014 behind programme");
        action.category = QStringLiteral("Programme");
        action.status = QStringLiteral("Behind programme");
        action.priority = QStringLiteral("Red");
        action.riskAllocation = QStringLiteral("Under review");
        action.ownerType = QStringLiteral("Contractor");
        action.source = QStringLiteral("Programme review");
        action.details = lines.join(QLatin1Char('\n'));
        // A stored owner is kept as it is, even when empty; the project manager is only the
        // starting value of a new action.
        action.ownerName = stored ? stored->ownerName : project.projectManagerName;
        action.raisedAt = stored ? stored->raisedAt : nowInstant;
        action.createdAt = stored ? stored->createdAt : nowInstant;
        action.updatedAt = stored ? stored->updatedAt : nowInstant;
        // A new action is due at the start of the local day, while its other times are the exact
        // moment. The explicit optional gives both arms one type, so a stored action without a due
        // date stays without one.
        action.dueAt = stored ? stored->dueAt : std::optional<Instant>(today);
        action.clientStatus = QStringLiteral("Pending");
        QStringList tags;
        if (stored) {
            action.clientJournal = stored->clientJournal;
            // Stored tags keep their order and lose repeats before the marker tags are added.
            for (const QString &tag : stored->tags) {
                if (!tags.contains(tag)) {
                    tags << tag;
                }
            }
        }
        // isProgrammeMeetingAction recognises the action by this tag, so it is added whenever the
        // stored tags lack it.
        if (!tags.contains(meeting_actions::programmeReviewTag)) {
            tags << meeting_actions::programmeReviewTag;
        }
        if (!stored) {
            tags << meeting_actions::programmeReviewUnsavedTag;
        }
        action.tags = tags;
        actions << action;
    }
    return actions;
}

QList<ProjectActionItem> projectNoticeActions(const QString &projectId, const QJsonObject &state,
                                              const Instant &documentUpdatedAt) {
    // The match is exact, capitals included, and a status outside this set counts as live.
    static const QSet<QString> notLive{
        QStringLiteral("Draft"),       QStringLiteral("Open"),      QStringLiteral("Potential"),
        QStringLiteral("Logged only"), QStringLiteral("Closed"),    QStringLiteral("Accepted / agreed"),
        QStringLiteral("Agreed"),      QStringLiteral("Approved"),  QStringLiteral("Rejected"),
        QStringLiteral("Withdrawn"),   QStringLiteral("Superseded")};
    QList<ProjectActionItem> actions;
    for (const auto list = state.value(QLatin1String("events")).toArray(); const QJsonValue &value : list) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject event = value.toObject();
        // An event without a status is read as a draft and so left out. One without an id is left
        // out too, because patchProjectNoticeState could not find it again.
        const QString status = mapText(event, "status").value_or(QStringLiteral("Draft"));
        const auto eventId = mapText(event, "id");
        if (notLive.contains(status) || !eventId) {
            continue;
        }
        ProjectActionItem action;
        action.id = notice_actions::noticeIdPrefix + *eventId;
        action.projectId = projectId;
        action.title = mapText(event, "title").value_or(QStringLiteral("Project notice"));
        action.category = QStringLiteral("Project notice");
        action.status = status;
        action.priority = QStringLiteral("Amber");
        action.riskAllocation = mapText(event, "riskAllocation").value_or(QStringLiteral("Under review"));
        action.ownerType = QStringLiteral("Contractor");
        // The raised date falls back from the notice date to the event date and then to the
        // document's own time.
        auto raised = instantAt(event, "noticeDate");
        if (!raised) {
            raised = instantAt(event, "eventDate");
        }
        action.raisedAt = raised.value_or(documentUpdatedAt);
        action.createdAt = documentUpdatedAt;
        action.updatedAt = documentUpdatedAt;
        action.reference = mapText(event, "reference");
        action.source = notice_actions::noticeSource;
        // There are three parts with two line breaks whatever is missing: a type "Claim" with no
        // cause and the action "Reply" gives "Claim", a blank line and "Reply".
        action.details = mapText(event, "submissionType").value_or(QStringLiteral("Project notice")) +
                         QLatin1Char('\n') + mapText(event, "cause").value_or(QString()) + QLatin1Char('\n') +
                         mapText(event, "actionRequired").value_or(QString());
        const auto assignee = mapText(event, "meetingAssignee");
        action.ownerName = assignee;
        auto due = instantAt(event, "nextReviewDate");
        if (!due) {
            due = instantAt(event, "responseDueDate");
        }
        action.dueAt = due;
        action.clientStatus = QStringLiteral("Pending");
        // The journal is rebuilt as a single entry from the event's own update text, and the entry
        // is there even when that text is empty.
        QCborMap entry;
        entry.insert(QStringLiteral("type"), meeting_actions::updateEntryType);
        entry.insert(QStringLiteral("comment"), mapText(event, "claimUpdate").value_or(QString()));
        action.clientJournal = {entry};
        // A blank assignee is still copied to the owner name but does not count as an override.
        if (assignee && !assignee->trimmed().isEmpty()) {
            action.tags = {meeting_actions::assigneeOverrideTag};
        }
        actions << action;
    }
    return actions;
}

bool isFormalNoticeAction(const ProjectActionItem &record) { return record.source == notice_actions::noticeSource; }

QJsonObject patchProjectNoticeState(const QJsonObject &state, const QString &actionId, const QJsonObject &changes) {
    // Pairs a row edit's key with the event key it is stored under. Keys of an edit that are not
    // listed, such as a status, are ignored.
    static const QList<std::pair<QString, QString>> carried{
        {QStringLiteral("current_update"), QStringLiteral("claimUpdate")},
        {QStringLiteral("due_date"), QStringLiteral("nextReviewDate")},
        {QStringLiteral("owner"), QStringLiteral("meetingAssignee")}};
    QJsonArray events;
    bool matched = false;
    for (const auto list = state.value(QLatin1String("events")).toArray(); const QJsonValue &value : list) {
        QJsonObject event = value.toObject();
        const auto id = mapText(event, "id");
        // A non-object entry converts to an empty object, so the kind is tested on the original
        // value, and such entries are copied through untouched.
        if (value.isObject() && id && notice_actions::noticeIdPrefix + *id == actionId) {
            matched = true;
            for (const auto &[from, to] : carried) {
                // A key that is present with null is written as null, which is how clearing a due
                // date reaches the event; an absent key leaves the event's value alone.
                if (changes.contains(from)) {
                    event.insert(to, changes.value(from));
                }
            }
            events.append(event);
        } else {
            events.append(value);
        }
    }
    if (!matched) {
        throw AppError(QStringLiteral("Notice no longer exists"));
    }
    QJsonObject patched = state;
    patched.insert(QStringLiteral("events"), events);
    return patched;
}

} // namespace pellorin::action_log
