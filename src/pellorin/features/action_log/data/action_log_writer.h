#pragma once

#include "features/action_log/domain/action_log_edits.h"
#include "model/records/domain/project_action_item.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

namespace pellorin::backend {
class BackendClient;
}

namespace pellorin::action_log {

namespace log_writer {
inline constexpr std::chrono::seconds recordLimit{15};
inline const QString leadChanged = QStringLiteral("Lead changed. Refresh first.");
inline const QString noticeChanged = QStringLiteral("Notice register changed. Refresh first.");
inline const QString actionChanged = QStringLiteral("This action has changed. Refresh first.");
inline const QString actionGone = QStringLiteral("Action changed or access removed");
inline const QString recordGone = QStringLiteral("Record changed or access removed");
} // namespace log_writer

// The writes of the log page that go straight to other features' stores, each guarded by what the
// page loaded and never queued. Each write that succeeds tells the readers of what it wrote, as
// those stores' own writes do (ActionLogWriterReaders). The app's client implements it; widget tests
// put a fake in its place. A lost race fails with AppError and one of the texts above; other
// refusals pass through.
class ActionLogWriter {
public:
    virtual ~ActionLogWriter() = default;
    // The journal entry and the lead's next action in one backend step; answers the entry's id.
    virtual QCoro::Task<QString> saveLeadFollowUp(LeadFollowUpWrite write) = 0;
    // The lead's health-check project, made on first request.
    virtual QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) = 0;
    // Column changes of a stored record, matched by id, project and the update time it was read at.
    virtual QCoro::Task<> updateRecord(ProjectActionItem record, QJsonObject changes) = 0;
    virtual QCoro::Task<> insertRecord(QJsonObject row) = 0;
    virtual QCoro::Task<> deleteRecord(ProjectActionItem record) = 0;
    // A notice's edits inside its project's delay document, under the document's update time.
    virtual QCoro::Task<> patchNotice(ProjectActionItem notice, QJsonObject edits) = 0;
    // (member id, display name) of the workspace, "Unnamed member" for a missing name.
    virtual QCoro::Task<QList<QPair<QString, QString>>> workspaceMembers(QString workspaceId) = 0;
};

// Whom the writer's writes tell: the readers of the records, of the leads (preconstruction), of
// the project rows (a lead's health-check project) and of the formal notices (the delay documents).
struct ActionLogWriterReaders {
    state::ChangeNotifier records;
    state::ChangeNotifier leads;
    state::ChangeNotifier projects;
    state::ChangeNotifier notices;
};

class ClientActionLogWriter : public ActionLogWriter {
public:
    explicit ClientActionLogWriter(backend::BackendClient &client, ActionLogWriterReaders readers = {})
        : m_client(client), m_readers(std::move(readers)) { }
    QCoro::Task<QString> saveLeadFollowUp(LeadFollowUpWrite write) override;
    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override;
    QCoro::Task<> updateRecord(ProjectActionItem record, QJsonObject changes) override;
    QCoro::Task<> insertRecord(QJsonObject row) override;
    QCoro::Task<> deleteRecord(ProjectActionItem record) override;
    QCoro::Task<> patchNotice(ProjectActionItem notice, QJsonObject edits) override;
    QCoro::Task<QList<QPair<QString, QString>>> workspaceMembers(QString workspaceId) override;

private:
    backend::BackendClient &m_client;
    ActionLogWriterReaders m_readers;
};

} // namespace pellorin::action_log
