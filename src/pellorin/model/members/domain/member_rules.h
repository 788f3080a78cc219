#pragma once

#include "core/session/access_records.h"
#include "core/session/current_member.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pellorin::members {

// Trimmed, and none when empty.
std::optional<QString> cleanText(const std::optional<QString> &text);
bool hasText(const std::optional<QString> &text);

// Rows of the member list that count: objects whose status is not removed, in order.
QList<QJsonObject> liveMemberRows(const QJsonArray &rows);
// The distinct non-empty user ids of those rows, in first-seen order (for the profile lookup).
QStringList distinctUserIds(const QList<QJsonObject> &rows);
// Builds the members, adding profile names from `profilesById` (profile id -> row).
QList<WorkspaceMember> membersWithProfiles(const QList<QJsonObject> &rows,
                                           const QHash<QString, QJsonObject> &profilesById);

// Assignments found by member id (first) and by user id, each once, a later row of the same id
// replacing the earlier one in its first position.
QList<ProjectAssignment> mergeAssignmentRows(const QJsonArray &byMember, const QJsonArray &byUser);

// The values written by a saved project assignment.
struct AssignmentDraft {
    std::optional<QString> id;
    QString projectId;
    QString workspaceId;
    std::optional<QString> memberId;
    std::optional<QString> userId;
    AccessRole accessRole = AccessRole::siteManager;
    CompanyRole companyRole = CompanyRole::user;
    ProjectAssignmentScope scope = ProjectAssignmentScope::assignedUser;
    bool canViewCommercial = false;
    bool canUpdateProgramme = false;
    bool canManageVariations = false;
    bool canManageDelays = false;
    bool canAssignUsers = false;
    bool canSendClientLinks = false;
    QString assignedByMemberId;
    std::optional<QString> notes;
};
QJsonObject assignmentRow(const AssignmentDraft &draft);

struct AssignmentAudit {
    QString action;
    ProjectAssignmentScope scope = ProjectAssignmentScope::assignedUser;
    std::optional<QString> changedByMemberId;
    std::optional<QString> memberId;
    std::optional<QString> notes;
    std::optional<QString> assignmentId;
    std::optional<QString> projectId;
    std::optional<QString> userId;
    std::optional<QString> workspaceId;
};
QJsonObject auditRow(const AssignmentAudit &audit);

// Everything a member edit carries.
struct MemberEdit {
    AccessRole accessRole = AccessRole::siteManager;
    bool canAssignProjects = false;
    bool canManageUsers = false;
    CompanyRole companyRole = CompanyRole::user;
    std::optional<QString> email;
    std::optional<QString> contactPhone;
    std::optional<QString> displayName;
    std::optional<QString> jobTitle;
    QString memberId;
    std::optional<QString> previousDisplayName;
    QString workspaceId;
    QString legacyRole;
};
QJsonObject memberLoginBody(const MemberEdit &edit);
// Checks the row read back after the update; throws AppError with the matching message.
void verifyMemberUpdate(const QJsonValue &answer, const MemberEdit &edit);

// The contact copy onto projects: the name written and the names matched (previous and new, once).
struct ContactCopy {
    QString newName;
    QStringList matchNames;
    std::optional<QString> phone;
    std::optional<QString> email;
};
ContactCopy contactCopyFor(const MemberEdit &edit);
// The parameters of the procedure that saves an edit: the member's row values and the contact copy.
QJsonObject memberUpdateParams(const MemberEdit &edit);

// The outcome of a server-side function reply: none when it succeeded, else the message to show
// (the data's `error` text when it carries one, else `fallback`).
std::optional<QString> functionReplyFailure(std::optional<int> status, const QJsonValue &data, const QString &fallback);

struct InvitationDraft {
    AccessRole accessRole = AccessRole::siteManager;
    CompanyRole companyRole = CompanyRole::user;
    std::optional<QString> contactPhone;
    std::optional<QString> displayName;
    QString email;
    std::optional<QString> jobTitle;
    QString workspaceId;
};
QJsonObject invitationBody(const InvitationDraft &draft, const QString &redirectTo);

// The configured redirect when set, else the web origin's reset page, else the base address as text.
QString inviteRedirectUrl(const QString &configured, const QUrl &baseAddress);

// The message for a failed invitation call: a readable `error` in the details wins, a bare function
// client failure becomes the fixed retry message, anything else keeps its own text.
QString functionErrorMessage(const QString &errorText, const QJsonValue &details, bool isFunctionClientFailure);

// The `emailId` of an invitation reply, when it carries a non-blank one.
std::optional<QString> invitationEmailId(const QJsonValue &data);

} // namespace pellorin::members
