/*
 * Routes saves, deletions and additions of action log rows to the store that owns them. The
 * indexes tell which kind a row id belongs to: leads and project records leave through the writer,
 * and design rows fall out of the switch to the design repository. The returned store names where
 * the row belongs, even when a save found nothing to write. Arguments are taken by value because
 * these coroutines go on using them after they suspend.
 */
#include "features/action_log/data/action_log_edit_flows.h"

#include "core/errors/app_error.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "model/records/data/design_repository.h"

#include <QCborValue>
#include <QJsonArray>

namespace pellorin::action_log {

namespace {

QCoro::Task<ActionLogStore> saveOperationalRow(ActionLogEditContext context, ProjectActionItem record, DesignRecord row,
                                               QJsonObject edits) {
    // Notices are handed over before the version check and the patch below, which apply to the
    // other project records.
    if (isFormalNoticeAction(record)) {
        co_await context.writer->patchNotice(record, edits);
        co_return ActionLogStore::notice;
    }
    // The row carries the version it was built from. If the indexed record has another update
    // time, the edits were made against different content, so the save stops before anything is
    // written.
    if (record.updatedAt.utcMicroseconds() != row.version) {
        throw AppError(log_writer::actionChanged);
    }
    const QJsonObject changes = meetingActionPatch(record, edits, context.clock(), context.userId, context.actor);
    // An empty patch means no write at all, which leaves the stored record and its update time
    // alone.
    if (changes.isEmpty()) {
        co_return ActionLogStore::projectRecord;
    }
    if (!record.tags.contains(meeting_actions::programmeReviewUnsavedTag)) {
        co_await context.writer->updateRecord(record, changes);
        co_return ActionLogStore::projectRecord;
    }
    // A behind-programme action the log made up and never stored: its first edit stores it.
    QJsonObject inserted = QCborValue(record.toDatabaseJson()).toJsonValue().toObject();
    inserted.insert(QStringLiteral("id"), record.id);
    // Changes go in after the full record, so a changed field replaces the record's own value.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        inserted.insert(it.key(), it.value());
    }
    QJsonArray tags;
    // The marker tag is left out of the stored copy; with it, the next edit would take the insert
    // path again instead of updating.
    for (const auto list = inserted.value(QStringLiteral("tags")).toArray(); const QJsonValue &tag : list) {
        if (tag.toString() != meeting_actions::programmeReviewUnsavedTag) {
            tags << tag;
        }
    }
    inserted.insert(QStringLiteral("tags"), tags);
    co_await context.writer->insertRecord(inserted);
    co_return ActionLogStore::projectRecord;
}

} // namespace

QCoro::Task<ActionLogStore> saveActionRow(ActionLogEditContext context, ActionLogIndexes indexes, DesignRecord row,
                                          QJsonObject edits) {
    switch (indexes.kindOf(row.id)) {
    case ActionLogIndexes::RowKind::lead: {
        const LeadFollowUpWrite write = leadFollowUpWrite(indexes.leads.value(row.id), edits, context.clock());
        co_await context.writer->saveLeadFollowUp(write);
        co_return ActionLogStore::lead;
    }
    case ActionLogIndexes::RowKind::projectRecord: {
        const ProjectActionItem record = indexes.actions.value(row.id);
        auto saving = saveOperationalRow(context, record, row, edits);
        co_return co_await std::move(saving);
    }
    case ActionLogIndexes::RowKind::design: break;
    }
    QJsonObject json = row.toJson();
    // The version goes in before the edits are laid over the JSON, and the record is then rebuilt
    // from the result, so validation sees the row as it would be saved.
    json.insert(QStringLiteral("version"), row.version);
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    const DesignRecord edited = DesignRecord::fromJson(json);
    if (const std::optional<QString> problem = edited.validate()) {
        throw AppError(*problem);
    }
    co_await context.design->save(edited);
    co_return ActionLogStore::design;
}

QCoro::Task<ActionLogStore> deleteActionRow(ActionLogEditContext context, ActionLogIndexes indexes, DesignRecord row) {
    switch (indexes.kindOf(row.id)) {
    case ActionLogIndexes::RowKind::lead: {
        // Removal of a lead action is an ordinary follow-up write that sets the removed flag,
        // blanks the update text and nulls the due date.
        const QJsonObject removed{{QStringLiteral("removed"), true},
                                  {QStringLiteral("current_update"), QString()},
                                  {QStringLiteral("due_date"), QJsonValue()}};
        const LeadFollowUpWrite write = leadFollowUpWrite(indexes.leads.value(row.id), removed, context.clock());
        co_await context.writer->saveLeadFollowUp(write);
        co_return ActionLogStore::lead;
    }
    case ActionLogIndexes::RowKind::projectRecord: {
        const ProjectActionItem record = indexes.actions.value(row.id);
        co_await context.writer->deleteRecord(record);
        co_return ActionLogStore::projectRecord;
    }
    case ActionLogIndexes::RowKind::design: break;
    }
    co_await context.design->deleteRecord(row);
    co_return ActionLogStore::design;
}

// The group decides first: a lead's action is written to the lead and the id goes unused, whatever
// the area says. Otherwise the area "Design" makes a design record, and the remaining areas make a
// project record under the given id.
QCoro::Task<ActionLogStore> addLogAction(ActionLogEditContext context, QString id, NewLogAction action) {
    if (action.group.leadAction) {
        const QJsonObject edits = newLeadActionEdits(action);
        const LeadFollowUpWrite write = leadFollowUpWrite(*action.group.leadAction, edits, context.clock());
        co_await context.writer->saveLeadFollowUp(write);
        co_return ActionLogStore::lead;
    }
    if (action.area == QLatin1String("Design")) {
        const DesignRecord record = newLogDesignRecord(id, action);
        co_await context.design->save(record);
        co_return ActionLogStore::design;
    }
    const ProjectActionItem record = newLogActionRecord(id, action, context.clock(), context.userId, context.actor);
    QJsonObject row = QCborValue(record.toDatabaseJson()).toJsonValue().toObject();
    row.insert(QStringLiteral("id"), id);
    co_await context.writer->insertRecord(row);
    co_return ActionLogStore::projectRecord;
}

} // namespace pellorin::action_log
