#pragma once

#include "core/session/roles.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// One row of `workspace_members`, optionally with the profile names the member list adds.
struct WorkspaceMember {
    QString id;
    QString workspaceId;
    QString userId;
    QString role = QStringLiteral("member");
    CompanyRole companyRole = CompanyRole::user;
    QString status = QStringLiteral("active");
    AccessRole accessRole = AccessRole::siteManager;
    std::optional<QString> jobTitle;
    std::optional<QString> contactPhone;
    std::optional<QString> homeLocation;
    std::optional<QString> managerMemberId;
    std::optional<QString> invitedEmail;
    std::optional<QString> storedDisplayName;
    std::optional<QString> profileFullName;
    std::optional<QString> profileBusinessName;
    bool canViewCommercial = false;
    bool canManageProgramme = false;
    bool canManageVariations = false;
    bool canManageDelays = false;
    bool canApproveReports = false;
    bool canManageUsers = false;
    bool canAssignProjects = false;
    std::optional<QDateTime> lastSeenAt;

    // Throws RowTypeError on a missing id, workspace id or user id, or a column of the wrong type.
    static WorkspaceMember fromJson(const QJsonObject &row);

    bool isCompanyAdmin() const;
    bool isManager() const;
    bool isActive() const;
    bool canAllocateCompanyProjects() const;
    bool canSeeCompanyPortfolio() const;
    bool isEstimator() const;
    bool isProjectManager() const;
    bool isAccountManager() const;
    bool isPreconstruction() const;
    bool canManagePreconstruction() const;
    QString displayName() const;
};

// One row of `project_assignments`.
struct ProjectAssignment {
    QString id;
    QString projectId;
    std::optional<QString> memberId;
    std::optional<QString> userId;
    AccessRole assignmentRole = AccessRole::siteManager;
    ProjectAssignmentScope assignmentScope = ProjectAssignmentScope::assignedUser;
    bool canView = true;
    bool canViewCommercial = false;
    std::optional<QDateTime> revokedAt;
    std::optional<QString> notes;

    static ProjectAssignment fromJson(const QJsonObject &row);

    bool isLive() const { return !revokedAt.has_value(); }
    bool isVisible() const { return isLive() && canView; }
    bool isManagerAssignment() const;
};

// One row of `workspace_invitations`: an invitation that has not yet become a membership.
struct WorkspaceInvitation {
    QString id;
    QString invitedEmail;
    CompanyRole companyRole = CompanyRole::user;
    AccessRole accessRole = AccessRole::siteManager;
    QString status = QStringLiteral("pending");
    std::optional<QString> displayName;
    std::optional<QString> jobTitle;
    std::optional<QString> contactPhone;
    std::optional<QDateTime> createdAt;

    static WorkspaceInvitation fromJson(const QJsonObject &row);

    bool isPending() const { return status == QLatin1String("pending"); }
    QString displayLabel() const;
};

// True when a membership status marks a removed member (every reader skips those rows).
bool isRemovedStatus(const QJsonValue &status);

} // namespace pellorin
