/*
 * Puts time limits, failure rules and change notices around the portal's backend calls. The
 * summary starts its table reads and the traffic read together, gathers them into one record and
 * stamps it with the injected clock; a failed read there shrinks to an empty result. The usage and
 * storage reads and the writes let failures reach the caller instead. A write tells its readers
 * only after the backend's answer has passed its checks, so a failed or timed-out write sends no
 * notice. Each coroutine holds a shared pointer to the repository while it is suspended.
 */
#include "features/admin/data/admin_dashboard_repository.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/domain/deletion_workflow.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

namespace pellorin::admin {

namespace {

// The columns are left at the struct's default, so a read made here fetches whole rows; a read
// that needs fewer columns is written out in full.
AdminTableRead tableRead(const char *table, const char *orderColumn, const char *keyColumn = "id") {
    return AdminTableRead{QString::fromLatin1(table), QString::fromLatin1(orderColumn), QString::fromLatin1(keyColumn)};
}

} // namespace

// A null workspace repository is allowed and makes the administrator test answer false. The remote
// and the clock are used without a check, so both must be set.
AdminDashboardRepository::AdminDashboardRepository(std::shared_ptr<AdminDashboardRemote> remote,
                                                   std::shared_ptr<WorkspaceRepository> workspaces,
                                                   std::function<QDateTime()> clock, QString inviteRedirect,
                                                   state::ChangeNotifier changes)
    : m_remote(std::move(remote)), m_workspaces(std::move(workspaces)), m_clock(std::move(clock)),
      m_inviteRedirect(std::move(inviteRedirect)), m_changes(std::move(changes)) { }

// The order is a contract with loadSummary, which picks entries by index from 0 to 6. A table
// inserted in the middle would put rows into the wrong field of the summary. The list is built
// once, on first use.
const QList<AdminTableRead> &AdminDashboardRepository::summaryTables() {
    static const QList<AdminTableRead> tables{
        tableRead("workspaces", "created_at"),
        tableRead("workspace_members", "created_at"),
        // The summary counts projects per company; their commercial columns are not for this read.
        AdminTableRead{QStringLiteral("projects"), QStringLiteral("created_at"), QStringLiteral("id"),
                       QStringLiteral("id, workspace_id, created_at")},
        tableRead("subscription_accounts", "created_at"),
        tableRead("workspace_invitations", "created_at"),
        tableRead("platform_admins", "created_at", "user_id"),
        tableRead("account_deletion_requests", "requested_at"),
    };
    return tables;
}

QCoro::Task<bool> AdminDashboardRepository::isPlatformAdmin() {
    // shared_from_this works only when a shared_ptr already owns the repository; otherwise it
    // throws std::bad_weak_ptr.
    auto self = shared_from_this();
    if (!m_workspaces) {
        co_return false;
    }
    co_return co_await m_workspaces->isPlatformAdmin();
}

// Reads pages until one comes back short. With 2300 rows it asks for 0 to 999, 1000 to 1999 and
// 2000 to 2999, and the last answer of 300 rows ends the loop. With exactly 2000 rows a third,
// empty page is needed to see the end.
QCoro::Task<QList<QJsonObject>> AdminDashboardRepository::safeRows(AdminTableRead read) {
    auto self = shared_from_this();
    QList<QJsonObject> rows;
    try {
        for (qint64 from = 0;; from += pageSize) {
            QString message = QStringLiteral("Reading %1 timed out.").arg(read.table);
            auto page = m_remote->readPage(read, from, from + pageSize - 1, requestLimit);
            // The limit applies to each page, not to the table, so a table of several pages may
            // take longer than 15 seconds in all.
            const QJsonArray answer = co_await async::withTimeout(std::move(page), requestLimit, message);
            for (const QJsonValue &row : answer) {
                // Entries that are not objects are skipped, but they still count in the page size
                // below and so cannot end the paging early.
                if (row.isObject()) {
                    rows.append(row.toObject());
                }
            }
            // This test is why pageSize must not exceed the server's row cap: with a cap of 500,
            // the first page would look like the last and the remaining rows would be left out.
            if (answer.size() < pageSize) {
                co_return rows;
            }
        }
    } catch (const std::exception &error) {
        // A missing table (one the server does not have yet) or a refused read counts as empty.
        qCInfo(lcAdmin) << "reading" << read.table << "failed; counted as empty:" << failureMessage(error);
    }
    // Rows from earlier pages are dropped too. If the third page fails, the 2000 rows already
    // gathered are not returned, so the summary never counts part of a table as the whole.
    co_return QList<QJsonObject>();
}

QCoro::Task<WebsiteAnalyticsSummary> AdminDashboardRepository::loadWebsiteAnalyticsSummary() {
    auto self = shared_from_this();
    try {
        QString message = QStringLiteral("The website activity timed out.");
        auto call = m_remote->call(QStringLiteral("get_website_analytics_summary"), QJsonObject(), requestLimit);
        const QJsonValue answer = co_await async::withTimeout(std::move(call), requestLimit, message);
        // Null, an array or a plain value falls through to the empty summary, just as a failed
        // call does.
        if (answer.isObject()) {
            co_return WebsiteAnalyticsSummary::fromJson(answer.toObject());
        }
        qCInfo(lcAdmin) << "the website activity answer is not an object";
    } catch (const std::exception &error) {
        qCInfo(lcAdmin) << "the website activity could not load:" << failureMessage(error);
    }
    co_return WebsiteAnalyticsSummary();
}

QCoro::Task<AdminDashboardSummary> AdminDashboardRepository::loadSummary() {
    auto self = shared_from_this();
    const QList<AdminTableRead> &tables = summaryTables();
    // Every read starts here, before the first is awaited: they run together.
    auto workspacesRead = safeRows(tables[0]);
    auto membersRead = safeRows(tables[1]);
    auto projectsRead = safeRows(tables[2]);
    auto accountsRead = safeRows(tables[3]);
    auto invitationsRead = safeRows(tables[4]);
    auto adminsRead = safeRows(tables[5]);
    auto deletionsRead = safeRows(tables[6]);
    auto analyticsRead = loadWebsiteAnalyticsSummary();
    // The reads are already running, so awaiting them one by one takes about as long as the
    // slowest, not the sum of all. The order of the awaits affects only when each result is
    // collected.
    AdminSummaryTables read;
    read.workspaces = co_await std::move(workspacesRead);
    read.members = co_await std::move(membersRead);
    read.projects = co_await std::move(projectsRead);
    read.accounts = co_await std::move(accountsRead);
    read.invitations = co_await std::move(invitationsRead);
    read.platformAdmins = co_await std::move(adminsRead);
    read.deletionRequests = co_await std::move(deletionsRead);
    WebsiteAnalyticsSummary analytics = co_await std::move(analyticsRead);
    // The clock is read after the last answer has arrived, so the summary's time is not taken
    // before a slow read has finished.
    co_return AdminDashboardSummary::fromTables(read, std::move(analytics), m_clock());
}

// Nothing is caught here, unlike in the summary's reads: an empty list therefore does not stand
// for a failed call.
QCoro::Task<QList<SubscriberUsageGroup>> AdminDashboardRepository::subscriberUsage(int days) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QStringLiteral("p_days"), days);
    QString message = QStringLiteral("Subscriber usage took too long to load.");
    auto call = m_remote->call(QStringLiteral("admin_subscriber_usage"), params, usageLimit);
    const QJsonValue answer = co_await async::withTimeout(std::move(call), usageLimit, message);
    co_return subscriber_usage::groupsFromRows(answer);
}

QCoro::Task<StorageUsage> AdminDashboardRepository::storageUsage() {
    auto self = shared_from_this();
    QString message = QStringLiteral("Storage usage took too long to load.");
    auto call = m_remote->call(QStringLiteral("admin_storage_usage"), QJsonObject(), storageLimit);
    const QJsonValue answer = co_await async::withTimeout(std::move(call), storageLimit, message);
    // Throwing keeps an unreadable answer from being shown as storage with no use.
    if (!answer.isObject()) {
        throw RowTypeError(QStringLiteral("The storage usage answer could not be read."));
    }
    co_return StorageUsage::fromJson(answer.toObject());
}

QCoro::Task<> AdminDashboardRepository::createSubscriberCompany(SubscriberCompanyDraft draft) {
    auto self = shared_from_this();
    // The session is tested before the parameters are built, so a signed-out caller gets a clear
    // message and no request is sent.
    if (!m_remote->signedInUserId()) {
        throw AppError(QStringLiteral("Log in before creating a subscriber company."));
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_company_name"), draft.companyName);
    params.insert(QStringLiteral("p_admin_name"), draft.adminName);
    params.insert(QStringLiteral("p_admin_email"), draft.adminEmail);
    params.insert(QStringLiteral("p_admin_title"), draft.adminTitle);
    params.insert(QStringLiteral("p_admin_phone"), draft.adminPhone);
    params.insert(QStringLiteral("p_notes"), draft.notes);
    // A time-out does not prove that nothing was written, since the server may still finish the
    // work; hence the advice to reload before trying again.
    QString message = QStringLiteral("Creating the company took too long. Reload to see whether it was made.");
    auto call = m_remote->call(QStringLiteral("admin_create_subscriber_company"), params, companyWriteLimit);
    co_await async::withTimeout(std::move(call), companyWriteLimit, message);
    // Reached only when the await did not throw. After a time-out the readers are not told, even
    // if the company was made.
    m_changes.notifyChanged();
}

// The values go out as they stand, with no trimming or check here. As with creation, a time-out
// leaves the outcome unknown.
QCoro::Task<> AdminDashboardRepository::updateSubscriberCompany(QString workspaceId, SubscriberCompanyEdit edit) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QStringLiteral("p_workspace_id"), workspaceId);
    params.insert(QStringLiteral("p_company_name"), edit.companyName);
    params.insert(QStringLiteral("p_admin_name"), edit.adminName);
    params.insert(QStringLiteral("p_admin_email"), edit.adminEmail);
    params.insert(QStringLiteral("p_admin_title"), edit.adminTitle);
    params.insert(QStringLiteral("p_billing_name"), edit.billingName);
    params.insert(QStringLiteral("p_billing_email"), edit.billingEmail);
    params.insert(QStringLiteral("p_billing_phone"), edit.billingPhone);
    params.insert(QStringLiteral("p_notes"), edit.notes);
    QString message = QStringLiteral("Saving the company took too long. Reload to see whether it was saved.");
    auto call = m_remote->call(QStringLiteral("admin_update_subscriber_company"), params, companyWriteLimit);
    co_await async::withTimeout(std::move(call), companyWriteLimit, message);
    m_changes.notifyChanged();
}

// Only the company's id is sent; what is removed with it is decided by the backend procedure.
QCoro::Task<> AdminDashboardRepository::deleteSubscriberCompany(QString workspaceId) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QStringLiteral("p_workspace_id"), workspaceId);
    QString message = QStringLiteral("Deleting the company took too long. Reload to see whether it was deleted.");
    auto call = m_remote->call(QStringLiteral("admin_delete_subscriber_company"), params, companyWriteLimit);
    co_await async::withTimeout(std::move(call), companyWriteLimit, message);
    m_changes.notifyChanged();
}

QCoro::Task<> AdminDashboardRepository::sendSubscriberAdminInvite(AdminSubscriberRow row) {
    auto self = shared_from_this();
    // A missing address and one made of spaces are treated alike: both end up as empty text after
    // value_or and trimmed.
    if (row.firstAdminEmail.value_or(QString()).trimmed().isEmpty()) {
        throw AppError(QStringLiteral("Add the first admin email before sending setup."));
    }
    // The reply carries the invitation's link token in some backends: it is read, never logged.
    const QJsonObject body = subscriber_company::setupInviteBody(row, m_inviteRedirect);
    QString message = QStringLiteral("The setup email took too long to send.");
    auto invoke = m_remote->invoke(QStringLiteral("send-user-invite"), body, setupEmailLimit);
    const AdminFunctionReply reply = co_await async::withTimeout(std::move(invoke), setupEmailLimit, message);
    // A refusal arrives from the remote as a reply, not as an exception. Without this check a
    // refused e-mail would pass for a sent one and the readers would be notified.
    if (const std::optional<QString> failure = subscriber_company::setupInviteFailure(reply.status, reply.data)) {
        throw AppError(*failure);
    }
    m_changes.notifyChanged();
}

QCoro::Task<> AdminDashboardRepository::updateAccountDeletionRequestStatus(QString id, QString status) {
    auto self = shared_from_this();
    // An unknown status stops here, before the update is built.
    if (!deletion_workflow::statusOf(status)) {
        throw AdminArgumentError(QStringLiteral("status"),
                                 QStringLiteral("\"%1\" is not a deletion request status.").arg(status));
    }
    // The backend stamps resolved_at and resolved_by itself from its clock and the caller.
    QJsonObject values;
    values.insert(QStringLiteral("status"), status);
    // An explicit null clears a note stored earlier; leaving the key out would keep the old note
    // beside the new status.
    values.insert(QStringLiteral("resolution_note"), QJsonValue(QJsonValue::Null));
    QString message = QStringLiteral("Updating the request took too long.");
    auto update = m_remote->updateById(QStringLiteral("account_deletion_requests"), id, values, companyWriteLimit);
    const QJsonArray changed = co_await async::withTimeout(std::move(update), companyWriteLimit, message);
    // An update that matches no row is not an error to the backend, so the empty answer has to be
    // turned into a failure here.
    if (changed.isEmpty()) {
        throw AppError(QStringLiteral("The request was not changed. It may no longer exist, or you may not have "
                                      "access to change it."));
    }
    m_changes.notifyChanged();
}

} // namespace pellorin::admin
