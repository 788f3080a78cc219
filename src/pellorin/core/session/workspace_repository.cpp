/*
 * Loads the workspace the user is to work in, and answers whether they administer the platform. A
 * support workspace id is honoured only after the administrator check; otherwise the choice is
 * made from the user's own memberships, with a project query only when there are several. The
 * coroutines hold the repository through shared_from_this while they wait, so it must be owned by
 * a shared_ptr. Errors and time-outs of the workspace reads reach the caller, while those of the
 * administrator check become false.
 */
#include "core/session/workspace_repository.h"
#include <QCoreApplication>
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "async/timeout.h"

#include <QLoggingCategory>

namespace pellorin {

namespace {

Q_LOGGING_CATEGORY(lcSession, "pellorin.session")

const QString workspaceColumns = QStringLiteral("id, name, created_by, created_at");

} // namespace

WorkspaceRepository::WorkspaceRepository(std::shared_ptr<AccountsBackend> backend, std::chrono::milliseconds limit)
    : m_backend(std::move(backend)), m_limit(limit) { }

QCoro::Task<std::optional<Workspace>> WorkspaceRepository::activeWorkspace() {
    auto self = shared_from_this();
    QString message = QStringLiteral("Loading the active workspace timed out.");
    // One limit spans the whole choice, its queries included; the read in workspaceRow also has a
    // limit of its own inside it.
    auto choice = chooseActiveWorkspace();
    co_return co_await async::withTimeout(std::move(choice), m_limit, message);
}

QCoro::Task<std::optional<Workspace>> WorkspaceRepository::chooseActiveWorkspace() {
    // A time-out can end the caller first.
    auto self = shared_from_this();
    const auto user = m_backend->currentUser();
    if (!user) {
        co_return std::nullopt;
    }
    RowQuery memberships;
    memberships.table = QStringLiteral("workspace_members");
    memberships.columns = QStringLiteral("workspace_id, status, workspaces(id, name, created_by, created_at)");
    memberships.filters = {eqFilter("user_id", user->id)};
    memberships.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(memberships);

    const QStringList candidates = workspaces::membershipCandidates(rows);
    if (candidates.isEmpty()) {
        co_return std::nullopt;
    }
    QString chosen = candidates.first();
    // With one candidate the projects cannot change the result, so the second query is saved. A
    // repeated id counts twice here and does cause the query.
    if (candidates.size() > 1) {
        RowQuery projects;
        projects.table = QStringLiteral("projects");
        projects.columns = QStringLiteral("workspace_id");
        // The filter leaves out archived projects at the backend; the rows carry only
        // `workspace_id`, which liveProjectWorkspaceIds accepts as live.
        projects.filters = {isNullFilter("archived_at")};
        const QJsonArray projectRows = co_await m_backend->select(projects);
        chosen = workspaces::chooseCandidate(candidates, workspaces::liveProjectWorkspaceIds(projectRows));
    }

    std::optional<Workspace> workspace;
    // The membership query already asked for the workspace's columns, so a separate read is needed
    // only when no matching object came with the row.
    if (const auto embedded = workspaces::embeddedWorkspaceRow(rows, chosen)) {
        workspace = Workspace::fromJson(*embedded);
    } else {
        QString columns = workspaceColumns;
        workspace = co_await workspaceRow(chosen, columns);
    }
    // Left running on purpose: its outcome changes nothing here.
    async::detach(ensureSelfServeCompanyAdminAccess(chosen), QCoreApplication::instance(), lcApp);
    co_return workspace;
}

// Takes no hold on the repository itself; both callers keep one until this has finished.
QCoro::Task<Workspace> WorkspaceRepository::workspaceRow(QString id, QString columns) {
    RowQuery query;
    query.table = QStringLiteral("workspaces");
    query.columns = columns;
    query.filters = {eqFilter("id", id)};
    QString message = QStringLiteral("Loading the workspace timed out.");
    auto read = m_backend->selectSingle(query);
    const QJsonObject row = co_await async::withTimeout(std::move(read), m_limit, message);
    co_return Workspace::fromJson(row);
}

QCoro::Task<Workspace> WorkspaceRepository::workspaceById(QString id) {
    auto self = shared_from_this();
    QString columns = QStringLiteral("*");
    co_return co_await workspaceRow(id, columns);
}

QCoro::Task<> WorkspaceRepository::ensureSelfServeCompanyAdminAccess(QString workspaceId) {
    // Runs detached: holds the repository itself.
    auto self = shared_from_this();
    // Nobody waits for this result, so a failure is only logged and the chosen workspace stands.
    try {
        QString name = QStringLiteral("ensure_self_serve_company_admin_access");
        QJsonObject params{{QStringLiteral("p_workspace_id"), workspaceId}};
        co_await m_backend->rpc(name, params);
    } catch (const std::exception &error) {
        qCDebug(lcSession) << "administrator repair failed:" << error.what();
    }
}

QCoro::Task<bool> WorkspaceRepository::isPlatformAdmin() {
    auto self = shared_from_this();
    if (!m_backend->currentUser()) {
        co_return false;
    }
    try {
        QString name = QStringLiteral("is_platform_admin");
        QJsonObject params;
        QString message = QStringLiteral("The platform administrator check timed out.");
        auto call = m_backend->rpc(name, params);
        const QJsonValue reply = co_await async::withTimeout(std::move(call), m_limit, message);
        // Only the JSON boolean true grants access; null, the number 1 or the text "true" all give
        // false.
        co_return reply == QJsonValue(true);
    } catch (const std::exception &error) {
        qCDebug(lcSession) << "platform administrator check failed:" << error.what();
        co_return false;
    }
}

QCoro::Task<std::optional<Workspace>>
WorkspaceRepository::resolveActiveWorkspace(std::optional<QString> supportWorkspaceId) {
    auto self = shared_from_this();
    // A blank id counts as none. A user who is not an administrator, or whose check fails, gets
    // their own active workspace instead of an error. The support path returns directly, so it
    // skips the membership choice and the administrator repair started there.
    if (supportWorkspaceId && !supportWorkspaceId->trimmed().isEmpty()) {
        const bool admin = co_await isPlatformAdmin();
        if (admin) {
            QString id = *supportWorkspaceId;
            co_return co_await workspaceById(id);
        }
    }
    co_return co_await activeWorkspace();
}

} // namespace pellorin
