/*
 * Turns JSON rows for members, project assignments and invitations into typed records, and answers
 * what a member is and may do. Each fromJson reads its columns through the rows helpers, fills in
 * defaults for absent values and converts role texts through the roles helpers. The member's
 * permission checks then combine three sources: the company and access roles, the separate
 * permission flags and words found in the job title. They work on the record's fields alone, so
 * they can be called in any order once it is filled.
 */
#include "core/session/access_records.h"

#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/session/access_tables.h"

#include <QRegularExpression>

namespace pellorin {

namespace {

// The flat column when it holds something, else the nested profile's key.
std::optional<QString> profileValue(const QJsonObject &row, const char *flatKey, const char *profileKey) {
    // A flat value wins even when the nested profile holds a different one.
    if (auto flat = trimmedJsonText(row.value(QLatin1String(flatKey)))) {
        return flat;
    }
    QJsonValue nested = row.value(QLatin1String("profile"));
    // "profiles" is tried only when the "profile" key is absent. A "profile" that is present but
    // null is not undefined, so the lookup ends there with no value.
    if (nested.isUndefined()) {
        nested = row.value(QLatin1String("profiles"));
    }
    // An array or a plain value under the key counts as no profile.
    if (nested.isObject()) {
        return trimmedJsonText(nested.toObject().value(QLatin1String(profileKey)));
    }
    return std::nullopt;
}

// Looks for the needles anywhere in the title, so a normalised title "senior_estimator" matches
// "estimator". The needles must be written in the form roles::normalise produces. A missing title
// is treated as empty and matches none of them.
bool normalisedTitleContains(const std::optional<QString> &jobTitle, std::initializer_list<const char *> needles) {
    const QString title = roles::normalise(jobTitle.value_or(QString()));
    for (const char *needle : needles) {
        if (title.contains(QLatin1String(needle))) {
            return true;
        }
    }
    return false;
}

// Text of spaces alone counts as absent, which lets the name lookups below fall through to their
// next candidate.
bool hasText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

} // namespace

// Ignores case and surrounding spaces, so " Removed " counts; null, a missing value or a number
// does not.
bool isRemovedStatus(const QJsonValue &status) {
    return status.isString() && status.toString().trimmed().toLower() == QLatin1String("removed");
}

WorkspaceMember WorkspaceMember::fromJson(const QJsonObject &row) {
    WorkspaceMember m;
    m.id = rows::requiredText(row, "id", accessTables::members);
    m.workspaceId = rows::requiredText(row, "workspace_id", accessTables::members);
    m.userId = rows::requiredText(row, "user_id", accessTables::members);
    // An absent role reads as a plain member, which isCompanyAdmin does not accept as an
    // administrator.
    m.role = rows::optionalText(row, "role", accessTables::members).value_or(QStringLiteral("member"));
    // The optional is handed over without a default, so the conversion decides what an absent role
    // means. The access role below works the same way.
    m.companyRole = roles::companyRoleFromDatabase(rows::optionalText(row, "company_role", accessTables::members));
    // A row without a status counts as active, so isActive holds for it.
    m.status = rows::optionalText(row, "status", accessTables::members).value_or(QStringLiteral("active"));
    m.accessRole = roles::accessRoleFromDatabase(rows::optionalText(row, "access_role", accessTables::members));
    m.jobTitle = rows::optionalText(row, "job_title", accessTables::members);
    m.contactPhone = rows::optionalText(row, "contact_phone", accessTables::members);
    m.homeLocation = rows::optionalText(row, "home_location", accessTables::members);
    m.managerMemberId = rows::optionalText(row, "manager_member_id", accessTables::members);
    m.invitedEmail = rows::optionalText(row, "invited_email", accessTables::members);
    m.storedDisplayName = rows::optionalText(row, "display_name", accessTables::members);
    m.profileFullName = profileValue(row, "profile_full_name", "full_name");
    m.profileBusinessName = profileValue(row, "profile_business_name", "business_name");
    // Permission flags default to false: an absent column grants nothing.
    m.canViewCommercial = rows::optionalBool(row, "can_view_commercial", accessTables::members).value_or(false);
    m.canManageProgramme = rows::optionalBool(row, "can_manage_programme", accessTables::members).value_or(false);
    m.canManageVariations = rows::optionalBool(row, "can_manage_variations", accessTables::members).value_or(false);
    m.canManageDelays = rows::optionalBool(row, "can_manage_delays", accessTables::members).value_or(false);
    m.canApproveReports = rows::optionalBool(row, "can_approve_reports", accessTables::members).value_or(false);
    m.canManageUsers = rows::optionalBool(row, "can_manage_users", accessTables::members).value_or(false);
    m.canAssignProjects = rows::optionalBool(row, "can_assign_projects", accessTables::members).value_or(false);
    m.lastSeenAt = rows::lenientDateTime(row.value(QLatin1String("last_seen_at")));
    return m;
}

// Either source is enough: the typed company role, or one of the listed words in the older
// free-text role. A member whose company role is lower is therefore still an administrator when
// the role text says "owner".
bool WorkspaceMember::isCompanyAdmin() const {
    if (companyRole == CompanyRole::companyAdmin) {
        return true;
    }
    const QString legacy = roles::normalise(role);
    return legacy == QLatin1String("owner") || legacy == QLatin1String("admin") ||
           legacy == QLatin1String("company_admin") || legacy == QLatin1String("administrator") ||
           legacy == QLatin1String("director");
}

// Administrators count as managers too, so callers need not test for both.
bool WorkspaceMember::isManager() const { return companyRole == CompanyRole::manager || isCompanyAdmin(); }

bool WorkspaceMember::isActive() const { return roles::normalise(status) == QLatin1String("active"); }

// The member's status plays no part in this answer; isActive answers that separately.
bool WorkspaceMember::canAllocateCompanyProjects() const {
    return isCompanyAdmin() || canAssignProjects || canManageUsers;
}

// Wider than canAllocateCompanyProjects: whoever may allocate projects also sees the portfolio,
// and four senior access roles see it without being able to allocate through that role alone.
bool WorkspaceMember::canSeeCompanyPortfolio() const {
    return isCompanyAdmin() || canManageUsers || canAssignProjects || accessRole == AccessRole::director ||
           accessRole == AccessRole::seniorManager || accessRole == AccessRole::accountManager ||
           accessRole == AccessRole::contractsManager;
}

bool WorkspaceMember::isEstimator() const {
    return normalisedTitleContains(jobTitle, {"estimator", "estimating_manager", "head_of_estimating"});
}

// Either the access role or the job title is enough, so the two need not agree.
bool WorkspaceMember::isProjectManager() const {
    return accessRole == AccessRole::projectManager || normalisedTitleContains(jobTitle, {"project_manager"});
}

// Decided by the job title alone; the accountManager access role counts in canSeeCompanyPortfolio
// instead.
bool WorkspaceMember::isAccountManager() const {
    return normalisedTitleContains(jobTitle,
                                   {"account_manager", "client_account_manager", "business_development_manager"});
}

bool WorkspaceMember::isPreconstruction() const {
    // Matched against the title as stored, not the normalised one, so the pattern itself allows
    // for spaces, underscores and hyphens: "Preconstruction Lead", "pre-construction" and "Pre
    // Construction" all match. Being static, it is built once.
    static const QRegularExpression pattern(QStringLiteral("pre[\\s_-]*construction"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(jobTitle.value_or(QString())).hasMatch();
}

bool WorkspaceMember::canManagePreconstruction() const {
    // Being active is required whatever else holds; after that one of the roles or job titles is
    // enough.
    return isActive() &&
           (companyRole == CompanyRole::manager || isCompanyAdmin() || isPreconstruction() || isEstimator());
}

QString WorkspaceMember::displayName() const {
    // The order is the preference: the name stored on the member, the profile's full name, the
    // invited email, the business name, then the job title. The first with visible text is
    // returned trimmed. The list holds pointers, so no text is copied while searching.
    for (const auto *candidate :
         {&storedDisplayName, &profileFullName, &invitedEmail, &profileBusinessName, &jobTitle}) {
        if (hasText(*candidate)) {
            return (*candidate)->trimmed();
        }
    }
    // With no name at all the user id stands in. Up to 8 characters it is returned whole; a longer
    // one such as "abcd1234efgh" becomes "User abcd1234".
    if (userId.size() <= 8) {
        return userId;
    }
    return QStringLiteral("User ") + userId.left(8);
}

ProjectAssignment ProjectAssignment::fromJson(const QJsonObject &row) {
    ProjectAssignment a;
    a.id = rows::requiredText(row, "id", accessTables::assignments);
    a.projectId = rows::requiredText(row, "project_id", accessTables::assignments);
    // The workspace id is read but not kept in the record.
    rows::requiredText(row, "workspace_id", accessTables::assignments);
    a.memberId = rows::optionalText(row, "member_id", accessTables::assignments);
    a.userId = rows::optionalText(row, "user_id", accessTables::assignments);
    a.assignmentRole =
        roles::accessRoleFromDatabase(rows::optionalText(row, "assignment_role", accessTables::assignments));
    rows::optionalText(row, "assignment_company_role", accessTables::assignments);
    a.assignmentScope =
        roles::assignmentScopeFromDatabase(rows::optionalText(row, "assignment_scope", accessTables::assignments));
    // Viewing is the one permission that defaults to true: an assignment without the column still
    // lets its member see the project, while the commercial view has to be granted.
    a.canView = rows::optionalBool(row, "can_view", accessTables::assignments).value_or(true);
    a.canViewCommercial = rows::optionalBool(row, "can_view_commercial", accessTables::assignments).value_or(false);
    // These columns go through the same reader as the others, but their values are not kept, so a
    // caller cannot learn them from the record.
    for (const char *flag : {"can_edit", "can_update_programme", "can_manage_variations", "can_manage_delays",
                             "can_assign_users", "can_generate_reports", "can_send_client_links"}) {
        rows::optionalBool(row, flag, accessTables::assignments);
    }
    rows::optionalText(row, "assigned_by_member_id", accessTables::assignments);
    a.revokedAt = rows::lenientDateTime(row.value(QLatin1String("revoked_at")));
    a.notes = rows::optionalText(row, "notes", accessTables::assignments);
    return a;
}

// Goes by the scope alone; the assignment role is not consulted, and neither is revokedAt, so a
// revoked assignment can still answer true.
bool ProjectAssignment::isManagerAssignment() const {
    return assignmentScope == ProjectAssignmentScope::primaryManager ||
           assignmentScope == ProjectAssignmentScope::sharedManager;
}

WorkspaceInvitation WorkspaceInvitation::fromJson(const QJsonObject &row) {
    WorkspaceInvitation inv;
    inv.id = rows::requiredText(row, "id", accessTables::invitations);
    rows::requiredText(row, "workspace_id", accessTables::invitations);
    rows::optionalText(row, "invited_by_member_id", accessTables::invitations);
    // An absent email becomes empty text, so displayLabel has a string to fall back on.
    inv.invitedEmail = rows::optionalText(row, "invited_email", accessTables::invitations).value_or(QString());
    inv.companyRole =
        roles::companyRoleFromDatabase(rows::optionalText(row, "company_role", accessTables::invitations));
    inv.accessRole = roles::accessRoleFromDatabase(rows::optionalText(row, "access_role", accessTables::invitations));
    // An invitation without a status counts as pending, where a member without one counts as
    // active.
    inv.status = rows::optionalText(row, "status", accessTables::invitations).value_or(QStringLiteral("pending"));
    inv.displayName = rows::optionalText(row, "display_name", accessTables::invitations);
    inv.jobTitle = rows::optionalText(row, "job_title", accessTables::invitations);
    inv.contactPhone = rows::optionalText(row, "contact_phone", accessTables::invitations);
    inv.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    return inv;
}

// Prefers the display name, trimmed, and otherwise gives the email as stored. The label is empty
// when the invitation has neither.
QString WorkspaceInvitation::displayLabel() const {
    if (hasText(displayName)) {
        return displayName->trimmed();
    }
    return invitedEmail;
}

} // namespace pellorin
