/*
 * Reads and writes workspace members, project assignments and invitations through the accounts
 * backend. Reads build a row query and turn the rows into domain objects, with the row rules kept
 * in the members helpers. Writes run under writeLimit, and those that alter listed data call
 * m_changes only after the awaited work has succeeded, so an exception leaves listeners
 * undisturbed. Saving a member and sending an invitation take several backend calls, which a
 * private coroutine groups under a single limit.
 */
#include "model/members/data/permissions_repository.h"
#include "model/members/data/permissions_logging.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/session/access_tables.h"
#include "core/values/json_value_text.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace pellorin {

namespace {

// The UTC time spec makes Qt end the text with Z, as in 08:05:09.120Z, so the stored time carries
// its zone.
QString nowUtcText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Keeps the order of the rows, which the queries set by created_at.
QList<ProjectAssignment> assignmentsOf(const QJsonArray &rows) {
    QList<ProjectAssignment> result;
    for (const QJsonValue &row : rows) {
        result.append(ProjectAssignment::fromJson(row.toObject()));
    }
    return result;
}

} // namespace

PermissionsRepository::PermissionsRepository(std::shared_ptr<AccountsBackend> backend, QString inviteRedirectSetting,
                                             QUrl baseAddress, std::chrono::milliseconds limit,
                                             state::ChangeNotifier changes)
    : m_backend(std::move(backend)), m_inviteRedirectSetting(std::move(inviteRedirectSetting)),
      m_baseAddress(std::move(baseAddress)), m_limit(limit), m_changes(std::move(changes)) { }

QCoro::Task<std::optional<WorkspaceMember>> PermissionsRepository::currentMember(QString workspaceId) {
    // Holds the repository alive while the coroutine is suspended, here and in the other
    // coroutines. It requires an object owned by a shared_ptr; otherwise shared_from_this throws.
    auto self = shared_from_this();
    co_return co_await readCurrentMember(m_backend, std::move(workspaceId), m_limit);
}

QCoro::Task<QHash<QString, QJsonObject>> PermissionsRepository::profilesForMembers(QStringList userIds) {
    auto self = shared_from_this();
    QHash<QString, QJsonObject> profiles;
    // With no ids there is nothing to look up, so the backend is not called.
    if (userIds.isEmpty()) {
        co_return profiles;
    }
    try {
        RowQuery query;
        query.table = QStringLiteral("profiles");
        query.columns = QStringLiteral("id, full_name");
        query.filters = {RowFilter{QStringLiteral("id"), RowFilter::Op::in, QJsonArray::fromStringList(userIds)}};
        const QJsonArray rows = co_await m_backend->select(query);
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QString id = jsonScalarText(row.value(QLatin1String("id")));
            // A row without a usable id cannot be matched to a member and is skipped.
            if (!id.isEmpty()) {
                profiles.insert(id, row);
            }
        }
    } catch (const std::exception &error) {
        // The list is still useful without profile names.
        qCDebug(lcPermissions) << "profile lookup failed:" << error.what();
        // Drops entries gathered before the failure, so the caller gets either the complete lookup
        // or none of it.
        profiles.clear();
    }
    co_return profiles;
}

// Works in two steps: the member rows first, then one profile lookup for all their distinct users.
// A failed profile lookup does not fail the list, because profilesForMembers returns an empty hash
// in that case.
QCoro::Task<QList<WorkspaceMember>> PermissionsRepository::listWorkspaceMembers(QString workspaceId) {
    auto self = shared_from_this();
    RowQuery query;
    query.table = accessTables::members;
    query.filters = {eqFilter("workspace_id", workspaceId)};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    // Filtering comes before the ids are collected, so profiles are requested only for the rows
    // that will be returned.
    const QList<QJsonObject> live = members::liveMemberRows(rows);
    const QStringList userIds = members::distinctUserIds(live);
    const auto profiles = co_await profilesForMembers(userIds);
    co_return members::membersWithProfiles(live, profiles);
}

QCoro::Task<QList<ProjectAssignment>> PermissionsRepository::listWorkspaceProjectAssignments(QString workspaceId) {
    auto self = shared_from_this();
    RowQuery query;
    query.table = accessTables::assignments;
    // Revoked rows stay in the table with revoked_at set, so the null filter is what keeps them
    // out.
    query.filters = {eqFilter("workspace_id", workspaceId), eqFilter("can_view", true), isNullFilter("revoked_at")};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    co_return assignmentsOf(rows);
}

QCoro::Task<QList<ProjectAssignment>> PermissionsRepository::listProjectAssignments(QString projectId) {
    auto self = shared_from_this();
    RowQuery query;
    query.table = accessTables::assignments;
    // Unlike the workspace-wide list, this one has no can_view filter, so it also returns
    // assignments that do not grant viewing.
    query.filters = {eqFilter("project_id", projectId), isNullFilter("revoked_at")};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    co_return assignmentsOf(rows);
}

// An assignment may be found by member id or by user id, so both are queried and the two results
// merged. An empty userId skips the second query, and the merge then gets an empty second array.
QCoro::Task<QList<ProjectAssignment>>
PermissionsRepository::listVisibleProjectAssignmentsForMember(QString memberId, QString userId, QString workspaceId) {
    auto self = shared_from_this();
    RowQuery byMember;
    byMember.table = accessTables::assignments;
    byMember.filters = {eqFilter("workspace_id", workspaceId), eqFilter("member_id", memberId),
                        eqFilter("can_view", true), isNullFilter("revoked_at")};
    const QJsonArray memberRows = co_await m_backend->select(byMember);
    QJsonArray userRows;
    if (!userId.isEmpty()) {
        RowQuery byUser = byMember;
        // Replaces the member filter by position: workspace, member, can_view, revoked_at becomes
        // workspace, user, can_view, revoked_at. Keep the member filter at index 1 if the list
        // above changes.
        byUser.filters[1] = eqFilter("user_id", userId);
        userRows = co_await m_backend->select(byUser);
    }
    co_return members::mergeAssignmentRows(memberRows, userRows);
}

// A draft with an id updates that row and one without inserts a new row. Both ask for all columns
// back, so the result is built from what the backend stored and not from the draft.
QCoro::Task<ProjectAssignment> PermissionsRepository::saveProjectAssignment(members::AssignmentDraft draft) {
    auto self = shared_from_this();
    QJsonObject row = members::assignmentRow(draft);
    QString table = accessTables::assignments;
    std::optional<QString> returning = QStringLiteral("*");
    // The empty fallback id is never sent, because the filters are passed only when the draft has
    // an id.
    QList<RowFilter> filters{eqFilter("id", draft.id.value_or(QString()))};
    auto write =
        draft.id ? m_backend->update(table, filters, row, returning) : m_backend->insert(table, row, returning);
    const QJsonValue stored = co_await async::withTimeout(std::move(write), writeLimit,
                                                          QStringLiteral("Saving the project assignment timed out."));
    // Stands after the await so that listeners reading again find the stored row. A failed write
    // throws past this line.
    m_changes.notifyChanged();
    co_return ProjectAssignment::fromJson(stored.toObject());
}

// Revoking stamps the row instead of deleting it. The assignment lists filter on a null
// revoked_at, so the row leaves them at the next read.
QCoro::Task<> PermissionsRepository::revokeProjectAssignment(QString assignmentId) {
    auto self = shared_from_this();
    QString table = accessTables::assignments;
    QList<RowFilter> filters{eqFilter("id", assignmentId)};
    QJsonObject values{{QStringLiteral("revoked_at"), nowUtcText()}};
    auto write = m_backend->update(table, filters, values, std::nullopt);
    co_await async::withTimeout(std::move(write), writeLimit,
                                QStringLiteral("Revoking the project assignment timed out."));
    m_changes.notifyChanged();
}

// Sends no change signal, since no list in this class reads the audit table.
QCoro::Task<> PermissionsRepository::recordProjectAssignmentAudit(members::AssignmentAudit audit) {
    auto self = shared_from_this();
    QString table = QStringLiteral("project_assignment_audit");
    QJsonObject row = members::auditRow(audit);
    auto write = m_backend->insert(table, row, std::nullopt);
    co_await async::withTimeout(std::move(write), writeLimit,
                                QStringLiteral("Recording the assignment change timed out."));
}

QCoro::Task<> PermissionsRepository::updateWorkspaceMember(members::MemberEdit edit) {
    auto self = shared_from_this();
    // The login call and the procedure call share one time limit, and listeners are told once,
    // after both.
    auto save = saveMember(std::move(edit));
    co_await async::withTimeout(std::move(save), writeLimit, QStringLiteral("Saving the team member timed out."));
    m_changes.notifyChanged();
}

// The login function runs first, and a refusal throws before the member procedure is called.
// Swapping the two would let member details change although the login email was refused.
QCoro::Task<> PermissionsRepository::saveMember(members::MemberEdit edit) {
    auto self = shared_from_this();
    QString function = QStringLiteral("update-team-member-login");
    QJsonObject body = members::memberLoginBody(edit);
    const FunctionReply reply = co_await m_backend->invoke(function, body);
    // A reply that arrives normally can still report a failure, so its status and data are checked
    // as well.
    if (const auto failure = members::functionReplyFailure(
            reply.status, reply.data, QStringLiteral("The Pellorin login email could not be updated."))) {
        throw AppError(*failure);
    }
    QString procedure = QStringLiteral("app_update_team_member");
    QJsonObject params = members::memberUpdateParams(edit);
    const QJsonValue answer = co_await m_backend->rpc(procedure, params);
    // The answer is checked against the edit, so a call that merely returns does not yet count as
    // a save. An exception here also keeps updateWorkspaceMember from signalling a change.
    members::verifyMemberUpdate(answer, edit);
}

QCoro::Task<> PermissionsRepository::removeWorkspaceMember(QString memberId, QString workspaceId) {
    auto self = shared_from_this();
    QString procedure = QStringLiteral("app_remove_team_member");
    // The procedure gets the workspace along with the member id, so the removal names both.
    QJsonObject params{{QStringLiteral("p_workspace_id"), workspaceId}, {QStringLiteral("p_member_id"), memberId}};
    auto removal = m_backend->rpc(procedure, params);
    co_await async::withTimeout(std::move(removal), writeLimit, QStringLiteral("Removing the team member timed out."));
    m_changes.notifyChanged();
}

QCoro::Task<QList<WorkspaceInvitation>> PermissionsRepository::listWorkspaceInvitations(QString workspaceId) {
    auto self = shared_from_this();
    RowQuery query;
    query.table = accessTables::invitations;
    // There is no status filter, so a cancelled invitation stays in the list with its new status.
    query.filters = {eqFilter("workspace_id", workspaceId)};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    QList<WorkspaceInvitation> result;
    for (const QJsonValue &row : rows) {
        result.append(WorkspaceInvitation::fromJson(row.toObject()));
    }
    co_return result;
}

QCoro::Task<> PermissionsRepository::cancelWorkspaceInvitation(QString invitationId) {
    auto self = shared_from_this();
    QString table = accessTables::invitations;
    QList<RowFilter> filters{eqFilter("id", invitationId)};
    QJsonObject values{{QStringLiteral("status"), QStringLiteral("cancelled")},
                       {QStringLiteral("updated_at"), nowUtcText()}};
    // The row comes back only when it was changed: an invitation the caller may not change (row-level
    // security skips it) or one already gone must not read as cancelled.
    auto write = m_backend->update(table, filters, values, QStringLiteral("id"));
    const QJsonValue changed = co_await async::withTimeout(std::move(write), writeLimit,
                                                           QStringLiteral("Cancelling the invitation timed out."));
    // Null means that no row was changed. Checking it before the signal keeps listeners from
    // reading again for nothing.
    if (changed.isNull()) {
        throw AppError(QStringLiteral("The invitation was not cancelled. It may no longer exist, or you may not have "
                                      "access to change it."));
    }
    m_changes.notifyChanged();
}

QString PermissionsRepository::inviteRedirectUrl() const {
    return members::inviteRedirectUrl(m_inviteRedirectSetting, m_baseAddress);
}

QCoro::Task<InvitationSendResult> PermissionsRepository::createWorkspaceInvitation(members::InvitationDraft draft) {
    auto self = shared_from_this();
    // The send and its read-back count against the same limit, so a slow send leaves less time for
    // the read-back.
    auto send = sendInvitation(std::move(draft));
    InvitationSendResult sent =
        co_await async::withTimeout(std::move(send), writeLimit, QStringLiteral("Sending the invitation timed out."));
    m_changes.notifyChanged();
    co_return sent;
}

// Invokes the mail function, turns either kind of failure into an AppError, then reads the
// invitation row back to confirm that it was stored.
QCoro::Task<InvitationSendResult> PermissionsRepository::sendInvitation(members::InvitationDraft draft) {
    auto self = shared_from_this();
    QJsonObject body = members::invitationBody(draft, inviteRedirectUrl());
    QString function = QStringLiteral("send-user-invite");
    FunctionReply reply;
    try {
        reply = co_await m_backend->invoke(function, body);
    } catch (const FunctionInvokeError &error) {
        // Failures raised by the function client become the same error type as failed replies, so
        // callers have one kind to handle.
        throw AppError(members::functionErrorMessage(error.text(), error.details(), error.clientFailure()));
    }
    if (const auto failure = members::functionReplyFailure(reply.status, reply.data,
                                                           QStringLiteral("The invitation email could not be sent."))) {
        throw AppError(*failure);
    }

    // Addresses are stored lower-cased, so the read-back compares by equality: an "_" or "%" in
    // an address is a character, not a wildcard.
    RowQuery readBack;
    readBack.table = accessTables::invitations;
    // The draft's address is trimmed and lower-cased to match the stored form; a capital letter or
    // stray space would otherwise make the comparison miss.
    readBack.filters = {eqFilter("workspace_id", draft.workspaceId),
                        eqFilter("invited_email", draft.email.trimmed().toLower())};
    readBack.orderBy = QStringLiteral("created_at");
    // One row is enough, because the read-back only has to show that an invitation exists.
    readBack.limit = 1;
    const QJsonArray rows = co_await m_backend->select(readBack);
    // The function has already accepted the request here, hence a message distinct from the send
    // failures: calling again would invoke the mail function a second time.
    if (rows.isEmpty()) {
        throw AppError(QStringLiteral("The invitation was sent, but could not be loaded."));
    }
    WorkspaceInvitation::fromJson(rows.first().toObject());
    // The email id comes from the function's reply, not from the row that was read back.
    co_return InvitationSendResult{members::invitationEmailId(reply.data)};
}

} // namespace pellorin
