#pragma once

#include "features/action_log/data/action_log_writer.h"
#include "features/action_log/domain/action_log_edits.h"
#include "features/action_log/domain/action_log_view.h"
#include "model/records/domain/design_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace pellorin {
class DesignRepository;
} // namespace pellorin

namespace pellorin::action_log {

// Who edits and with what: the log's writer, the design records' repository, the signed-in user and
// the clock.
struct ActionLogEditContext {
    std::shared_ptr<ActionLogWriter> writer;
    std::shared_ptr<DesignRepository> design;
    QString userId;
    QString actor = log_types::notRecorded; // the user's name for journal entries
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

// Which store a write went to, so that the page refreshes what depends on it.
enum class ActionLogStore { lead, notice, projectRecord, design };

// A row's edits written to the row's own store (lead, notice, project record or design record).
// Throws on a stale row, a refused edit or a backend failure; nothing is retried or queued.
QCoro::Task<ActionLogStore> saveActionRow(ActionLogEditContext context, ActionLogIndexes indexes, DesignRecord row,
                                          QJsonObject edits);
// The row removed from its store: a lead's follow-up is closed as removed (the lead stays).
QCoro::Task<ActionLogStore> deleteActionRow(ActionLogEditContext context, ActionLogIndexes indexes, DesignRecord row);
// A new action from the add dialog, under the id made when the dialog opened.
QCoro::Task<ActionLogStore> addLogAction(ActionLogEditContext context, QString id, NewLogAction action);

} // namespace pellorin::action_log
