/*
 * Sends the log page's writes through the backend client and, once the answer is in, tells the
 * change notifier of the store that was touched. Record updates and deletes share one guard that
 * filters on the update time last read and takes an empty answer as a lost race; a notice is read,
 * patched and written back under a similar filter. Each notification follows the awaited write, so
 * a write that throws leaves the readers untold. The member list is a plain read and notifies
 * nobody.
 */
#include "features/action_log/data/action_log_writer.h"

#include "backend/backend_client.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/programme_notice_actions.h"

#include <QCborValue>
#include <QDateTime>

namespace pellorin::action_log {

namespace {

// The database refuses a follow-up whose journal moved on with a serialisation failure.
constexpr auto lostRaceCode = "40001";

// A write of one stored record, matched by id, project and the update time it was read at; none
// matched (changed since, or out of reach) fails with `lost`.
QCoro::Task<> guardedRecordWrite(backend::RestQuery query, ProjectActionItem record, QString lost) {
    // The caller has already set the update or delete on the query; these filters narrow it to the
    // version of the row that was read. Selecting the id makes the backend answer with the rows it
    // touched, so an empty list means that nothing matched.
    query.eq(QStringLiteral("id"), record.id)
        .eq(QStringLiteral("project_id"), record.projectId)
        .eq(QStringLiteral("updated_at"), record.updatedAt.toIsoUtc())
        .select(QStringLiteral("id"))
        .timeout(log_writer::recordLimit);
    auto rows = query.rows();
    if ((co_await std::move(rows)).isEmpty()) {
        throw AppError(lost);
    }
}

} // namespace

QCoro::Task<QString> ClientActionLogWriter::saveLeadFollowUp(LeadFollowUpWrite write) {
    const QJsonObject params = write.procedureParams();
    auto call = m_client.rpc(QStringLiteral("save_lead_follow_up"), params);
    try {
        auto answer = call.execute();
        const backend::RestResponse response = co_await std::move(answer);
        m_readers.leads.notifyChanged();
        co_return response.data.toString();
    } catch (const backend::PostgrestError &error) {
        // Only the serialisation failure becomes the refresh message; other backend errors are
        // rethrown unchanged.
        if (error.code() == QLatin1String(lostRaceCode)) {
            throw AppError(log_writer::leadChanged);
        }
        throw;
    }
}

QCoro::Task<QString> ClientActionLogWriter::ensureLeadHealthWorkspace(QString leadId) {
    const QJsonObject params{{QStringLiteral("p_opportunity_id"), leadId}};
    auto call = m_client.rpc(QStringLiteral("ensure_lead_health_workspace"), params);
    auto answer = call.execute();
    const backend::RestResponse response = co_await std::move(answer);
    const QString projectId = response.data.toString();
    // The answer is read only as the project's id, which does not tell a new project from an
    // existing one, so the readers are told either way.
    m_readers.projects.notifyChanged(projectId); // made by this call the first time
    co_return projectId;
}

QCoro::Task<> ClientActionLogWriter::updateRecord(ProjectActionItem record, QJsonObject changes) {
    auto query = m_client.from(QStringLiteral("project_action_items"));
    query.update(changes);
    auto writing = guardedRecordWrite(std::move(query), std::move(record), log_writer::actionGone);
    co_await std::move(writing);
    m_readers.records.notifyChanged();
}

QCoro::Task<> ClientActionLogWriter::insertRecord(QJsonObject row) {
    auto query = m_client.from(QStringLiteral("project_action_items"));
    // A new row has no earlier version to guard, so the answered ids are not examined.
    query.insert(row).select(QStringLiteral("id")).timeout(log_writer::recordLimit);
    auto rows = query.rows();
    co_await std::move(rows);
    m_readers.records.notifyChanged();
}

QCoro::Task<> ClientActionLogWriter::deleteRecord(ProjectActionItem record) {
    auto query = m_client.from(QStringLiteral("project_action_items"));
    query.remove();
    auto writing = guardedRecordWrite(std::move(query), std::move(record), log_writer::recordGone);
    co_await std::move(writing);
    m_readers.records.notifyChanged();
}

QCoro::Task<> ClientActionLogWriter::patchNotice(ProjectActionItem notice, QJsonObject edits) {
    auto read = m_client.from(QStringLiteral("delay_eot_states"));
    read.select(QStringLiteral("state_json,updated_at")).eq(QStringLiteral("project_id"), notice.projectId);
    auto single = read.single();
    const QJsonObject stored = co_await std::move(single);
    const QString storedStamp = stored.value(QStringLiteral("updated_at")).toString();
    const std::optional<Instant> storedAt = Instant::parse(storedStamp);
    // The stamps are compared as microseconds rather than as text, so another spelling of the same
    // moment is not taken for a change. A missing or unreadable stamp counts as changed.
    if (!storedAt || storedAt->utcMicroseconds() != notice.updatedAt.utcMicroseconds()) {
        throw AppError(log_writer::noticeChanged);
    }
    const QJsonObject state = actionDocumentObject(stored.value(QStringLiteral("state_json"))).value_or(QJsonObject());
    const QJsonObject patched = patchProjectNoticeState(state, notice.id, edits);
    // A second guard covers the time between the read above and this write: the filter repeats the
    // stored stamp exactly as the backend spelled it, and no match means that another write came
    // first. The fresh update time in turn makes pages that loaded the old one fail the check
    // above.
    auto write = m_client.from(QStringLiteral("delay_eot_states"));
    write
        .update(QJsonObject{{QStringLiteral("state_json"), patched},
                            {QStringLiteral("updated_at"), formatUtcIso(QDateTime::currentDateTimeUtc())}})
        .eq(QStringLiteral("project_id"), notice.projectId)
        .eq(QStringLiteral("updated_at"), storedStamp)
        .select(QStringLiteral("project_id"));
    auto rows = write.rows();
    if ((co_await std::move(rows)).isEmpty()) {
        throw AppError(log_writer::noticeChanged);
    }
    m_readers.notices.notifyChanged(notice.projectId);
}

QCoro::Task<QList<QPair<QString, QString>>> ClientActionLogWriter::workspaceMembers(QString workspaceId) {
    auto query = m_client.from(QStringLiteral("workspace_members"));
    query.select(QStringLiteral("id,display_name")).eq(QStringLiteral("workspace_id"), workspaceId);
    auto rows = query.rows();
    const QJsonArray members = co_await std::move(rows);
    QList<QPair<QString, QString>> named;
    for (const QJsonValue &value : members) {
        const QJsonObject member = value.toObject();
        // A name of spaces alone trims to nothing and is listed as unnamed too.
        const QString name = member.value(QStringLiteral("display_name")).toString().trimmed();
        named << qMakePair(member.value(QStringLiteral("id")).toString(),
                           name.isEmpty() ? QStringLiteral("Unnamed member") : name);
    }
    co_return named;
}

} // namespace pellorin::action_log
