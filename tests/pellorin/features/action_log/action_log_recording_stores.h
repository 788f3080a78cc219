/*
 * Replaces the log's writer and design repository with versions that store nothing and remember
 * each write, so a test can check what was asked for and in which order. Every write adds a line
 * with its kind and id to calls, and most also keep the data they were given. The coroutines have
 * nothing to wait for and finish with fixed or preset answers.
 */
#pragma once

// Stand-ins for the log's stores that record what they were asked to write; one may be told to fail.

#include "core/errors/app_error.h"
#include "features/action_log/data/action_log_writer.h"
#include "model/records/data/design_repository.h"

#include <QJsonObject>
#include <QStringList>

namespace pellorin::actionlog_testing {

// The writer's calls as "method id" lines, with what each was given.
class RecordingLogWriter : public action_log::ActionLogWriter {
public:
    QStringList calls;
    QList<action_log::LeadFollowUpWrite> leads;
    // updateRecord and patchNotice both append here, in call order. An index into calls need not
    // match: after a delete and then an update, the patch is changes[0] but its line is calls[1].
    QList<QJsonObject> changes;
    QList<QJsonObject> inserted;

    QCoro::Task<QString> saveLeadFollowUp(action_log::LeadFollowUpWrite write) override {
        calls << "lead " + write.leadId;
        leads << write;
        co_return QStringLiteral("entry");
    }
    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override {
        calls << "health " + leadId;
        co_return QStringLiteral("project");
    }
    QCoro::Task<> updateRecord(ProjectActionItem record, QJsonObject patch) override {
        calls << "update " + record.id;
        changes << patch;
        co_return;
    }
    QCoro::Task<> insertRecord(QJsonObject row) override {
        calls << "insert " + row.value("id").toString();
        inserted << row;
        co_return;
    }
    QCoro::Task<> deleteRecord(ProjectActionItem record) override {
        calls << "delete " + record.id;
        co_return;
    }
    QCoro::Task<> patchNotice(ProjectActionItem notice, QJsonObject edits) override {
        calls << "notice " + notice.id;
        changes << edits;
        co_return;
    }
    // The test fills this in beforehand; workspaceMembers returns it whichever workspace is asked
    // for.
    QList<QPair<QString, QString>> members;
    QCoro::Task<QList<QPair<QString, QString>>> workspaceMembers(QString) override {
        const QList<QPair<QString, QString>> answer = members;
        co_return answer;
    }
};

class RecordingDesignRepository : public DesignRepository {
public:
    // The base gets a null pointer because the two overrides below only record and never pass a
    // call on to it.
    RecordingDesignRepository() : DesignRepository(nullptr) { }
    QStringList calls;
    QList<DesignRecord> saved;
    bool failSaves = false;
    QCoro::Task<> save(DesignRecord record) override {
        // The exception leaves before anything is recorded, so a failed save shows in neither
        // calls nor saved. Since this is a coroutine, the caller meets the error when it awaits
        // the task. Deletes are not affected by the flag.
        if (failSaves) {
            throw AppError(QStringLiteral("Version changed"));
        }
        calls << "save " + record.id;
        saved << record;
        co_return;
    }
    QCoro::Task<> deleteRecord(DesignRecord record) override {
        calls << "delete " + record.id;
        co_return;
    }
};

} // namespace pellorin::actionlog_testing
