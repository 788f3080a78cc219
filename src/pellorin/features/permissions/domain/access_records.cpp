/*
 * Builds member, assignment and invitation records from database rows and answers what a member is
 * allowed to do. Each fromJson reads its columns through the row readers, maps role text to enums
 * and fills in defaults for missing values. The permission checks then work on those fields alone,
 * without reading the row again, and the wider ones build on isCompanyAdmin. Of these checks, only
 * isActive and canManagePreconstruction take the member's status into account, so the others can
 * be true for someone who is not active.
 */
#include "features/permissions/domain/access_records.h"

#include "core/values/row_reader.h"

#include <QRegularExpression>

namespace pellorin {

namespace {

constexpr const char *membersTable = "workspace_members";
constexpr const char *assignmentsTable = "project_assignments";
constexpr const char *invitationsTable = "workspace_invitations";

// Treats blank text as missing: "  " gives no value and " Ann " gives "Ann". This lets
// profileValue move on from a blank flat column to the nested profile.
std::optional<QString> cleanString(const QJsonValue &value) {
    auto text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The flat column when it holds something, else the nested profile's key.
std::optional<QString> profileValue(const QJsonObject &row, const char *flatKey, const char *profileKey) {
    if (auto flat = cleanString(row.value(QLatin1String(flatKey)))) {
        return flat;
    }
    QJsonValue nested = row.value(QLatin1String("profile"));
    // "profiles" is tried only when the "profile" key is absent altogether. A "profile" that is
    // present but null does not fall through; it ends with no value.
    if (nested.isUndefined()) {
        nested = row.value(QLatin1String("profiles"));
    }
    if (nested.isObject()) {
        return cleanString(nested.toObject().value(QLatin1String(profileKey)));
    }
    return std::nullopt;
}

// Looks for a needle anywhere in the normalised title, so "project_manager" is also found in
// "senior_project_manager". The comparison is case-sensitive and the needles are not normalised,
// so a new one must be written in the form that roles::normalise produces. A missing title is
// searched as empty text and matches nothing.
bool normalisedTitleContains(const std::optional<QString> &jobTitle, std::initializer_list<const char *> needles) {
    const QString title = roles::normalise(jobTitle.value_or(QString()));
    for (const char *needle : needles) {
        if (title.contains(QLatin1String(needle))) {
            return true;
        }
    }
    return false;
}

// Only tests the text. The stored value keeps its outer spaces, so callers trim it themselves
// before showing it.
bool hasText(const std::optional<QString> &text) {
    return text && !text->trimmed().isEmpty();
}

} // namespace

// Takes the raw JSON value, so it can be asked before a record is built. " Removed " counts as
// removed; a null, missing or non-text status does not.
bool isRemovedStatus(const QJsonValue &status) {
    return status.isString() && status.toString().trimmed().toLower() == QLatin1String("removed");
}

WorkspaceMember WorkspaceMember::fromJson(const QJsonObject &row) {
    WorkspaceMember m;
    m.id = rows::requiredText(row, "id", membersTable);
    m.workspaceId = rows::requiredText(row, "workspace_id", membersTable);
    m.userId = rows::requiredText(row, "user_id", membersTable);
    // A row without a role is read as a plain member, and further down a row without a status is
    // read as active.
    m.role = rows::optionalText(row, "role", membersTable).value_or(QStringLiteral("member"));
    m.companyRole = roles::companyRoleFromDatabase(rows::optionalText(row, "company_role", membersTable));
    m.status = rows::optionalText(row, "status", membersTable).value_or(QStringLiteral("active"));
    m.accessRole = roles::accessRoleFromDatabase(rows::optionalText(row, "access_role", membersTable));
    m.jobTitle = rows::optionalText(row, "job_title", membersTable);
    m.contactPhone = rows::optionalText(row, "contact_phone", membersTable);
    m.homeLocation = rows::optionalText(row, "home_location", membersTable);
    m.managerMemberId = rows::optionalText(row, "manager_member_id", membersTable);
    m.invitedEmail = rows::optionalText(row, "invited_email", membersTable);
    m.storedDisplayName = rows::optionalText(row, "display_name", membersTable);
    // Joined profile data may arrive flattened into the row or nested under a profile key; the
    // flat column wins when it holds text.
    m.profileFullName = profileValue(row, "profile_full_name", "full_name");
    m.profileBusinessName = profileValue(row, "profile_business_name", "business_name");
    // A permission missing from the row is read as refused, so a query that leaves these columns
    // out grants nothing by accident.
    m.canViewCommercial = rows::optionalBool(row, "can_view_commercial", membersTable).value_or(false);
    m.canManageProgramme = rows::optionalBool(row, "can_manage_programme", membersTable).value_or(false);
    m.canManageVariations = rows::optionalBool(row, "can_manage_variations", membersTable).value_or(false);
    m.canManageDelays = rows::optionalBool(row, "can_manage_delays", membersTable).value_or(false);
    m.canApproveReports = rows::optionalBool(row, "can_approve_reports", membersTable).value_or(false);
    m.canManageUsers = rows::optionalBool(row, "can_manage_users", membersTable).value_or(false);
    m.canAssignProjects = rows::optionalBool(row, "can_assign_projects", membersTable).value_or(false);
    m.lastSeenAt = rows::lenientDateTime(row.value(QLatin1String("last_seen_at")));
    return m;
}

// Either source is enough: the company role or the older free-text role. The "director" below is
// that role text; an access role of director does not make someone an admin.
bool WorkspaceMember::isCompanyAdmin() const {
    if (companyRole == CompanyRole::companyAdmin) {
        return true;
    }
    const QString legacy = roles::normalise(role);
    return legacy == QLatin1String("owner") || legacy == QLatin1String("admin") ||
           legacy == QLatin1String("company_admin") || legacy == QLatin1String("administrator") ||
           legacy == QLatin1String("director");
}

// Admins count as managers, so callers need not test for both.
bool WorkspaceMember::isManager() const { return companyRole == CompanyRole::manager || isCompanyAdmin(); }

bool WorkspaceMember::isActive() const { return roles::normalise(status) == QLatin1String("active"); }

// Either flag is enough by itself; being allowed to manage users also allows allocating projects.
bool WorkspaceMember::canAllocateCompanyProjects() const {
    return isCompanyAdmin() || canAssignProjects || canManageUsers;
}

// Wider than canAllocateCompanyProjects: four access roles are added that may look but not
// allocate. A contracts manager without flags or an admin role sees the portfolio, yet gets false
// from the check above.
bool WorkspaceMember::canSeeCompanyPortfolio() const {
    return isCompanyAdmin() || canManageUsers || canAssignProjects || accessRole == AccessRole::director ||
           accessRole == AccessRole::seniorManager || accessRole == AccessRole::accountManager ||
           accessRole == AccessRole::contractsManager;
}

bool WorkspaceMember::isEstimator() const {
    // "estimating_manager" and "head_of_estimating" do not contain "estimator", so they need
    // entries of their own.
    return normalisedTitleContains(jobTitle, {"estimator", "estimating_manager", "head_of_estimating"});
}

// The access role or the job title alone is enough, so a title change can alter the answer while
// the access role stays the same.
bool WorkspaceMember::isProjectManager() const {
    return accessRole == AccessRole::projectManager || normalisedTitleContains(jobTitle, {"project_manager"});
}

// Decided by job title only. A member whose access role is accountManager but whose title says
// something else gets false.
bool WorkspaceMember::isAccountManager() const {
    return normalisedTitleContains(jobTitle,
                                   {"account_manager", "client_account_manager", "business_development_manager"});
}

bool WorkspaceMember::isPreconstruction() const {
    // Runs on the title as stored, not on its normalised form, so the pattern itself allows for
    // spaces, underscores and hyphens: "Preconstruction", "pre-construction" and "Pre Construction
    // Lead" all match. It is static so that it is built once.
    static const QRegularExpression pattern(QStringLiteral("pre[\\s_-]*construction"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(jobTitle.value_or(QString())).hasMatch();
}

bool WorkspaceMember::canManagePreconstruction() const {
    // Being active is required in every case, after which any one of the four grounds is enough.
    // An estimator whose status is "removed" gets false.
    return isActive() && (companyRole == CompanyRole::manager || isCompanyAdmin() || isPreconstruction() ||
                          isEstimator());
}

QString WorkspaceMember::displayName() const {
    // The order is the order of preference and the first candidate with visible text wins. A blank
    // stored name therefore gives way to the profile name, then to the invited email and so on.
    for (const auto *candidate :
         {&storedDisplayName, &profileFullName, &invitedEmail, &profileBusinessName, &jobTitle}) {
        if (hasText(*candidate)) {
            return (*candidate)->trimmed();
        }
    }
    // Last resort when no candidate has text. An id of up to eight characters is shown whole; a
    // longer one such as "a1b2c3d4e5" becomes "User a1b2c3d4".
    if (userId.size() <= 8) {
        return userId;
    }
    return QStringLiteral("User ") + userId.left(8);
}

ProjectAssignment ProjectAssignment::fromJson(const QJsonObject &row) {
    ProjectAssignment a;
    a.id = rows::requiredText(row, "id", assignmentsTable);
    a.projectId = rows::requiredText(row, "project_id", assignmentsTable);
    // Passed through the reader without keeping the result, as with the other bare calls below.
    // The record takes no value from these columns, but anything the reader throws over one still
    // stops the parse.
    rows::requiredText(row, "workspace_id", assignmentsTable);
    a.memberId = rows::optionalText(row, "member_id", assignmentsTable);
    a.userId = rows::optionalText(row, "user_id", assignmentsTable);
    a.assignmentRole = roles::accessRoleFromDatabase(rows::optionalText(row, "assignment_role", assignmentsTable));
    rows::optionalText(row, "assignment_company_role", assignmentsTable);
    a.assignmentScope =
        roles::assignmentScopeFromDatabase(rows::optionalText(row, "assignment_scope", assignmentsTable));
    // Unlike the member permissions, a missing can_view counts as allowed, so a row that leaves it
    // out stays visible.
    a.canView = rows::optionalBool(row, "can_view", assignmentsTable).value_or(true);
    for (const char *flag : {"can_edit", "can_view_commercial", "can_update_programme", "can_manage_variations",
                             "can_manage_delays", "can_assign_users", "can_generate_reports",
                             "can_send_client_links"}) {
        rows::optionalBool(row, flag, assignmentsTable);
    }
    rows::optionalText(row, "assigned_by_member_id", assignmentsTable);
    a.revokedAt = rows::lenientDateTime(row.value(QLatin1String("revoked_at")));
    a.notes = rows::optionalText(row, "notes", assignmentsTable);
    return a;
}

// Shared managers count the same as the primary one; callers that need to tell them apart must
// look at the scope.
bool ProjectAssignment::isManagerAssignment() const {
    return assignmentScope == ProjectAssignmentScope::primaryManager ||
           assignmentScope == ProjectAssignmentScope::sharedManager;
}

WorkspaceInvitation WorkspaceInvitation::fromJson(const QJsonObject &row) {
    WorkspaceInvitation inv;
    inv.id = rows::requiredText(row, "id", invitationsTable);
    rows::requiredText(row, "workspace_id", invitationsTable);
    rows::optionalText(row, "invited_by_member_id", invitationsTable);
    // A missing address becomes empty text and not an empty optional, so displayLabel can return
    // it directly.
    inv.invitedEmail = rows::optionalText(row, "invited_email", invitationsTable).value_or(QString());
    inv.companyRole = roles::companyRoleFromDatabase(rows::optionalText(row, "company_role", invitationsTable));
    inv.accessRole = roles::accessRoleFromDatabase(rows::optionalText(row, "access_role", invitationsTable));
    // An invitation without a status is taken as still waiting.
    inv.status = rows::optionalText(row, "status", invitationsTable).value_or(QStringLiteral("pending"));
    inv.displayName = rows::optionalText(row, "display_name", invitationsTable);
    inv.jobTitle = rows::optionalText(row, "job_title", invitationsTable);
    inv.contactPhone = rows::optionalText(row, "contact_phone", invitationsTable);
    inv.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    return inv;
}

// A blank name gives way to the address. The label is empty when neither was stored, so callers
// should be ready for that.
QString WorkspaceInvitation::displayLabel() const {
    if (hasText(displayName)) {
        return displayName->trimmed();
    }
    return invitedEmail;
}

} // namespace pellorin
