/*
 * Reads and changes team members, project assignments and invitations through one accounts
 * backend, turning JSON rows into records on the way out and drafts into rows on the way in. Plain
 * reads build a query, await the select and pass the rows to the members helpers or to a fromJson.
 * Most writes go straight to a table, but the login change and the invitation call a server
 * function first and go on to the tables only when its reply shows no failure. Removing, revoking
 * and cancelling mark a row and keep it. Nothing is cached, so each read asks the backend afresh.
 */
#include "features/permissions/data/permissions_repository.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace pellorin {

namespace {

Q_LOGGING_CATEGORY(lcPermissions, "pellorin.permissions")

const QString membersTable = QStringLiteral("workspace_members");
const QString assignmentsTable = QStringLiteral("project_assignments");
const QString invitationsTable = QStringLiteral("workspace_invitations");

// The client's clock in UTC as ISO text with milliseconds, so stamps written from different time
// zones stay comparable.
QString nowUtcText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Keeps the order of the rows. An element that is not an object is not skipped: toObject turns it
// into an empty object, and fromJson then meets a row without its required fields.
QList<ProjectAssignment> assignmentsOf(const QJsonArray &rows) {
    QList<ProjectAssignment> result;
    for (const QJsonValue &row : rows) {
        result.append(ProjectAssignment::fromJson(row.toObject()));
    }
    return result;
}

// Gives an explicit JSON null for missing text. The key therefore stays in the update and clears
// the old column value, where leaving the key out would keep it.
QJsonValue orNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

PermissionsRepository::PermissionsRepository(std::shared_ptr<AccountsBackend> backend, QString inviteRedirectSetting,
                                             QUrl baseAddress, std::chrono::milliseconds limit)
    : m_backend(std::move(backend)), m_inviteRedirectSetting(std::move(inviteRedirectSetting)),
      m_baseAddress(std::move(baseAddress)), m_limit(limit) {}

QCoro::Task<std::optional<WorkspaceMember>> PermissionsRepository::currentMember(QString workspaceId) {
    QString message = QStringLiteral("Loading your team membership timed out.");
    // The read is a coroutine of its own so that one limit spans the whole lookup, not just a
    // single backend call. This is the one read here that uses m_limit.
    auto read = readCurrentMember(workspaceId);
    co_return co_await async::withTimeout(std::move(read), m_limit, message);
}

QCoro::Task<std::optional<WorkspaceMember>> PermissionsRepository::readCurrentMember(QString workspaceId) {
    const auto user = m_backend->currentUser();
    // Being signed out is not an error here: the caller gets an empty optional and no query is
    // sent.
    if (!user) {
        co_return std::nullopt;
    }
    RowQuery query;
    query.table = membersTable;
    query.filters = {eqFilter("workspace_id", workspaceId), eqFilter("user_id", user->id)};
    query.orderBy = QStringLiteral("created_at");
    // A user can have several rows in one workspace, so up to 20 are fetched and pickCurrentMember
    // chooses among them.
    query.limit = 20;
    const QJsonArray rows = co_await m_backend->select(query);
    co_return members::pickCurrentMember(rows);
}

// Maps profile id to its row. An id without a profile is simply absent from the map, so callers
// must cope with gaps as well as with an empty result.
QCoro::Task<QHash<QString, QJsonObject>> PermissionsRepository::profilesForMembers(QStringList userIds) {
    QHash<QString, QJsonObject> profiles;
    // Without ids there is nothing to match, so the request is saved.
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
            // Going through QVariant accepts a numeric id as well as text. A null or missing id
            // becomes an empty string and the row is passed over.
            const QString id = row.value(QLatin1String("id")).toVariant().toString();
            if (!id.isEmpty()) {
                profiles.insert(id, row);
            }
        }
    } catch (const std::exception &error) {
        // The list is still useful without profile names.
        qCDebug(lcPermissions) << "profile lookup failed:" << error.what();
        // A failure part way through the rows must not leave some names filled in, so the caller
        // gets every usable row or none.
        profiles.clear();
    }
    co_return profiles;
}

QCoro::Task<QList<WorkspaceMember>> PermissionsRepository::listWorkspaceMembers(QString workspaceId) {
    RowQuery query;
    query.table = membersTable;
    query.filters = {eqFilter("workspace_id", workspaceId)};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    // The rows are narrowed before the ids are collected, so no profile is requested for a row
    // that liveMemberRows dropped. The same narrowed list is then joined with the profiles, which
    // may be empty after a failed lookup.
    const QList<QJsonObject> live = members::liveMemberRows(rows);
    const QStringList userIds = members::distinctUserIds(live);
    const auto profiles = co_await profilesForMembers(userIds);
    co_return members::membersWithProfiles(live, profiles);
}

QCoro::Task<QList<ProjectAssignment>> PermissionsRepository::listWorkspaceProjectAssignments(QString workspaceId) {
    RowQuery query;
    query.table = assignmentsTable;
    // A revoked assignment, or one whose can_view is not true, is left out by the query itself.
    // listProjectAssignments below tests only for revocation, so it can return assignments that
    // this list hides.
    query.filters = {eqFilter("workspace_id", workspaceId), eqFilter("can_view", true), isNullFilter("revoked_at")};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    co_return assignmentsOf(rows);
}

QCoro::Task<QList<ProjectAssignment>> PermissionsRepository::listProjectAssignments(QString projectId) {
    RowQuery query;
    query.table = assignmentsTable;
    query.filters = {eqFilter("project_id", projectId), isNullFilter("revoked_at")};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    co_return assignmentsOf(rows);
}

QCoro::Task<QList<ProjectAssignment>> PermissionsRepository::listVisibleProjectAssignmentsForMember(
    QString memberId, QString userId, QString workspaceId) {
    // An assignment can point at a person by member id or by user id, and the filters of one query
    // narrow each other. Two queries are therefore run and their rows merged; a row holding both
    // ids can come back from both.
    RowQuery byMember;
    byMember.table = assignmentsTable;
    byMember.filters = {eqFilter("workspace_id", workspaceId), eqFilter("member_id", memberId),
                        eqFilter("can_view", true), isNullFilter("revoked_at")};
    const QJsonArray memberRows = co_await m_backend->select(byMember);
    QJsonArray userRows;
    if (!userId.isEmpty()) {
        RowQuery byUser = byMember;
        // Index 1 is the member_id filter in the list above. The order there matters: putting
        // another filter in that place would make this line replace it and leave the member filter
        // active.
        byUser.filters[1] = eqFilter("user_id", userId);
        userRows = co_await m_backend->select(byUser);
    }
    co_return members::mergeAssignmentRows(memberRows, userRows);
}

QCoro::Task<ProjectAssignment> PermissionsRepository::saveProjectAssignment(members::AssignmentDraft draft) {
    QJsonObject row = members::assignmentRow(draft);
    QString table = assignmentsTable;
    std::optional<QString> returning = QStringLiteral("*");
    QJsonValue stored;
    // A draft with an id changes that row, and one without an id inserts a new row. Both ask for
    // all columns back, so the returned record shows what was stored and not what the draft asked
    // for.
    if (draft.id) {
        QList<RowFilter> filters{eqFilter("id", *draft.id)};
        stored = co_await m_backend->update(table, filters, row, returning);
    } else {
        stored = co_await m_backend->insert(table, row, returning);
    }
    co_return ProjectAssignment::fromJson(stored.toObject());
}

// The row stays in the table. It drops out of the lists above because they ask for rows whose
// revoked_at is null.
QCoro::Task<> PermissionsRepository::revokeProjectAssignment(QString assignmentId) {
    QString table = assignmentsTable;
    QList<RowFilter> filters{eqFilter("id", assignmentId)};
    QJsonObject values{{QStringLiteral("revoked_at"), nowUtcText()}};
    co_await m_backend->update(table, filters, values, std::nullopt);
}

// Neither saving nor revoking calls this, so whoever makes the change has to record it as a
// separate step.
QCoro::Task<> PermissionsRepository::recordProjectAssignmentAudit(members::AssignmentAudit audit) {
    QString table = QStringLiteral("project_assignment_audit");
    QJsonObject row = members::auditRow(audit);
    co_await m_backend->insert(table, row, std::nullopt);
}

// Works in a fixed order: login, member row, then the contact copies on projects. An exception
// stops the later steps but does not undo the earlier ones.
QCoro::Task<> PermissionsRepository::updateWorkspaceMember(members::MemberEdit edit) {
    QString function = QStringLiteral("update-team-member-login");
    QJsonObject body = members::memberLoginBody(edit);
    const FunctionReply reply = co_await m_backend->invoke(function, body);
    // The function can answer and still report a failure, so status and data are both checked
    // before the member row is touched.
    if (const auto failure = members::functionReplyFailure(
            reply.status, reply.data, QStringLiteral("The Pellorin login email could not be updated."))) {
        throw AppError(*failure);
    }

    QString table = membersTable;
    QList<RowFilter> filters{eqFilter("id", edit.memberId)};
    QJsonObject values = members::memberRowUpdate(edit);
    // These columns are asked for so that verifyMemberUpdate can hold the stored row against the
    // edit before the copies are made.
    std::optional<QString> returning = QStringLiteral("id, contact_phone, invited_email, display_name");
    const QJsonValue answer = co_await m_backend->update(table, filters, values, returning);
    members::verifyMemberUpdate(answer, edit);
    co_await syncProjectContactSnapshots(edit);
}

QCoro::Task<> PermissionsRepository::syncProjectContactSnapshots(members::MemberEdit edit) {
    const members::ContactCopy copy = members::contactCopyFor(edit);
    QString table = QStringLiteral("projects");
    // Projects carry their own copy of a contact, found by name and not by member id. Each name is
    // tried against each set of columns, so two names and three sets would give six updates, run
    // one after another. Without names nothing is sent.
    for (const QString &name : copy.matchNames) {
        for (const auto &columns : members::projectContactColumns()) {
            // The workspace filter keeps the copy inside the member's own company.
            QList<RowFilter> filters{eqFilter("workspace_id", edit.workspaceId), eqFilter(columns.nameColumn, name)};
            QJsonObject values{{QLatin1String(columns.nameColumn), copy.newName},
                               {QLatin1String(columns.phoneColumn), orNull(copy.phone)},
                               {QLatin1String(columns.emailColumn), orNull(copy.email)}};
            co_await m_backend->update(table, filters, values, std::nullopt);
        }
    }
}

QCoro::Task<> PermissionsRepository::revokeAssignmentsWhere(QString workspaceId, RowFilter who, QString revokedAt) {
    QString table = assignmentsTable;
    // The null test leaves assignments that were already revoked alone, so they keep their first
    // revocation time.
    QList<RowFilter> filters{eqFilter("workspace_id", workspaceId), who, isNullFilter("revoked_at")};
    QJsonObject values{{QStringLiteral("revoked_at"), revokedAt}};
    co_await m_backend->update(table, filters, values, std::nullopt);
}

QCoro::Task<> PermissionsRepository::removeWorkspaceMember(QString memberId, QString userId, QString workspaceId) {
    // One stamp is taken for both passes, so all assignments ended by this removal carry the same
    // time.
    const QString revokedAt = nowUtcText();
    RowFilter byMember = eqFilter("member_id", memberId);
    // Assignments go before the member row. If a pass throws, the member is not yet marked as
    // removed, and a repeated call skips the assignments already revoked.
    co_await revokeAssignmentsWhere(workspaceId, byMember, revokedAt);
    // The second pass catches assignments tied to the person by user id but not by this member id.
    // It is left out when there is no user id to match.
    if (!userId.isEmpty()) {
        RowFilter byUser = eqFilter("user_id", userId);
        co_await revokeAssignmentsWhere(workspaceId, byUser, revokedAt);
    }
    QString table = membersTable;
    QList<RowFilter> filters{eqFilter("id", memberId)};
    // "removed" is the text isRemovedStatus recognises. The two flags are cleared with it because
    // each of them alone opens project allocation and the company portfolio.
    QJsonObject values{{QStringLiteral("status"), QStringLiteral("removed")},
                       {QStringLiteral("can_assign_projects"), false},
                       {QStringLiteral("can_manage_users"), false}};
    co_await m_backend->update(table, filters, values, std::nullopt);
}

QCoro::Task<QList<WorkspaceInvitation>> PermissionsRepository::listWorkspaceInvitations(QString workspaceId) {
    RowQuery query;
    query.table = invitationsTable;
    // There is no filter on status, so cancelled invitations are listed too.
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
    QString table = invitationsTable;
    QList<RowFilter> filters{eqFilter("id", invitationId)};
    QJsonObject values{{QStringLiteral("status"), QStringLiteral("cancelled")},
                       {QStringLiteral("updated_at"), nowUtcText()}};
    co_await m_backend->update(table, filters, values, std::nullopt);
}

QString PermissionsRepository::inviteRedirectUrl() const {
    return members::inviteRedirectUrl(m_inviteRedirectSetting, m_baseAddress);
}

QCoro::Task<InvitationSendResult> PermissionsRepository::createWorkspaceInvitation(members::InvitationDraft draft) {
    QJsonObject body = members::invitationBody(draft, inviteRedirectUrl());
    QString function = QStringLiteral("send-user-invite");
    // Declared outside the try block because the checks and the returned email id need it
    // afterwards.
    FunctionReply reply;
    try {
        reply = co_await m_backend->invoke(function, body);
    } catch (const FunctionInvokeError &error) {
        // Only an invocation error is reworded for the user here; other exceptions pass through
        // unchanged.
        throw AppError(members::functionErrorMessage(error.text(), error.details(), error.clientFailure()));
    }
    if (const auto failure = members::functionReplyFailure(reply.status, reply.data,
                                                           QStringLiteral("The invitation email could not be sent."))) {
        throw AppError(*failure);
    }

    // Addresses are stored lower-cased, so the read-back compares by equality: an "_" or "%" in
    // an address is a character, not a wildcard.
    RowQuery readBack;
    readBack.table = invitationsTable;
    readBack.filters = {eqFilter("workspace_id", draft.workspaceId),
                        eqFilter("invited_email", draft.email.trimmed().toLower())};
    readBack.orderBy = QStringLiteral("created_at");
    readBack.limit = 1;
    const QJsonArray rows = co_await m_backend->select(readBack);
    if (rows.isEmpty()) {
        // By now the function has reported success, so this error does not mean that sending
        // failed. A caller that simply tries again asks for another email.
        throw AppError(QStringLiteral("The invitation was sent, but could not be loaded."));
    }
    // The record is dropped, but the call lets anything fromJson throws on the row surface before
    // success is reported. The email id returned below comes from the function's reply, not from
    // this row.
    WorkspaceInvitation::fromJson(rows.first().toObject());
    co_return InvitationSendResult{members::invitationEmailId(reply.data)};
}

} // namespace pellorin
