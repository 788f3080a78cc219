/*
 * Converts the three role enums to and from their stored text, and to display labels and debug
 * names. Company roles go through normalised text and synonym sets, while access roles and
 * assignment scopes are matched exactly against constant tables. The tables serve both directions:
 * reading searches the stored texts, writing indexes by the enumerator's number. No reader reports
 * unknown text; each falls back to a fixed value, so a caller cannot tell a fallback from a real
 * match.
 */
#include "core/session/roles.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace pellorin::roles {

namespace {

// The texts of one role: `written` is the stored form, matched on reading and returned by
// databaseValue, `name` repeats the enumerator's spelling for toString, and `label` is the display
// text.
struct AccessRoleInfo {
    AccessRole value;
    const char *name;
    const char *written;
    const char *label;
};

// The rows must stand in the order of the AccessRole enumerators, because infoOf uses the
// enumerator's number as the index. For example siteManager is number 5 and its row is at index 5;
// a role inserted in only one of the two places would give the later roles the wrong texts. Labels
// are not unique, so a label cannot be turned back into a role.
constexpr std::array<AccessRoleInfo, 11> accessRoles{{
    {AccessRole::director, "director", "director", "Director"},
    {AccessRole::seniorManager, "seniorManager", "senior_manager", "Account Manager"},
    {AccessRole::accountManager, "accountManager", "account_manager", "Account Manager"},
    {AccessRole::contractsManager, "contractsManager", "contracts_manager", "Contracts Manager"},
    {AccessRole::projectManager, "projectManager", "project_manager", "Project Manager"},
    {AccessRole::siteManager, "siteManager", "site_manager", "Site Manager"},
    {AccessRole::qs, "qs", "qs", "QS"},
    {AccessRole::commercialManager, "commercialManager", "commercial_manager", "Commercial Manager"},
    {AccessRole::siteOperative, "siteOperative", "site_operative", "Site Operative"},
    {AccessRole::subcontractor, "subcontractor", "subcontractor", "Subcontractor"},
    {AccessRole::client, "client", "client", "Client"},
}};

struct ScopeInfo {
    ProjectAssignmentScope value;
    const char *name;
    const char *written;
    const char *label;
};

// Kept in the order of the ProjectAssignmentScope enumerators, for the same reason as the table
// above.
constexpr std::array<ScopeInfo, 4> scopes{{
    {ProjectAssignmentScope::primaryManager, "primaryManager", "primary_manager", "Primary Manager"},
    {ProjectAssignmentScope::sharedManager, "sharedManager", "shared_manager", "Shared Manager"},
    {ProjectAssignmentScope::assignedUser, "assignedUser", "assigned_user", "User"},
    {ProjectAssignmentScope::clientViewer, "clientViewer", "client_viewer", "Client Viewer"},
}};

// A plain index without a range check: the role must be a declared enumerator, not a number cast
// from outside.
const AccessRoleInfo &infoOf(AccessRole role) { return accessRoles[static_cast<std::size_t>(role)]; }

const ScopeInfo &infoOf(ProjectAssignmentScope scope) { return scopes[static_cast<std::size_t>(scope)]; }

} // namespace

// The hyphens are replaced first, then the white space: " Head-Of  Operations " becomes
// "head_of_operations". Only runs of white space shrink to one underscore; neighbouring
// underscores stay as they are.
QString normalise(const QString &text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString result = text.trimmed().toLower();
    result.replace(QLatin1Char('-'), QLatin1Char('_'));
    result.replace(whitespace, QStringLiteral("_"));
    return result;
}

// Absent text is treated like empty text, which is in neither set and so gives `user`, the role
// with the least standing. Synonyms must be added in normalised form, since the lookup key is
// normalised: "Project Manager" is found as "project_manager".
CompanyRole companyRoleFromDatabase(const std::optional<QString> &text) {
    static const QSet<QString> admins{QStringLiteral("company_admin"), QStringLiteral("admin"),
                                      QStringLiteral("administrator"), QStringLiteral("owner"),
                                      QStringLiteral("director")};
    static const QSet<QString> managers{QStringLiteral("manager"),
                                        QStringLiteral("project_manager"),
                                        QStringLiteral("senior_manager"),
                                        QStringLiteral("contracts_manager"),
                                        QStringLiteral("account_manager"),
                                        QStringLiteral("commercial_manager"),
                                        QStringLiteral("operations_manager"),
                                        QStringLiteral("head_of_operations"),
                                        QStringLiteral("preconstruction_manager"),
                                        QStringLiteral("preconstruction"),
                                        QStringLiteral("head_of_preconstruction"),
                                        QStringLiteral("head_of_commercial")};
    const QString key = normalise(text.value_or(QString()));
    if (admins.contains(key)) {
        return CompanyRole::companyAdmin;
    }
    if (managers.contains(key)) {
        return CompanyRole::manager;
    }
    return CompanyRole::user;
}

// Writes one form per role, so a synonym does not survive a round trip: "owner" is read as
// companyAdmin and written back as "company_admin". Each form written here is read back as the
// same role.
QString databaseValue(CompanyRole role) {
    switch (role) {
    case CompanyRole::companyAdmin: return QStringLiteral("company_admin");
    case CompanyRole::manager: return QStringLiteral("manager");
    case CompanyRole::user: break;
    }
    return QStringLiteral("user");
}

QString label(CompanyRole role) {
    switch (role) {
    case CompanyRole::companyAdmin: return QStringLiteral("Admin");
    case CompanyRole::manager: return QStringLiteral("Manager");
    case CompanyRole::user: break;
    }
    return QStringLiteral("User");
}

QString toString(CompanyRole role) {
    switch (role) {
    case CompanyRole::companyAdmin: return QStringLiteral("CompanyRole.companyAdmin");
    case CompanyRole::manager: return QStringLiteral("CompanyRole.manager");
    case CompanyRole::user: break;
    }
    return QStringLiteral("CompanyRole.user");
}

// Compares case and punctuation exactly, without normalising: "project_manager" is found, but
// "Project Manager" gives siteManager, as do absent and unknown texts.
AccessRole accessRoleFromDatabase(const std::optional<QString> &text) {
    if (text) {
        for (const auto &info : accessRoles) {
            if (*text == QLatin1String(info.written)) {
                return info.value;
            }
        }
    }
    return AccessRole::siteManager;
}

QString databaseValue(AccessRole role) { return QString::fromLatin1(infoOf(role).written); }
QString label(AccessRole role) { return QString::fromLatin1(infoOf(role).label); }
// Gives the enumerator's name, such as "AccessRole.siteManager", which accessRoleFromDatabase does
// not recognise; use databaseValue for text that must be read back.
QString toString(AccessRole role) { return QStringLiteral("AccessRole.") + QString::fromLatin1(infoOf(role).name); }

ProjectAssignmentScope assignmentScopeFromDatabase(const std::optional<QString> &text) {
    if (text) {
        for (const auto &info : scopes) {
            if (*text == QLatin1String(info.written)) {
                return info.value;
            }
        }
    }
    // Absent or unknown text counts as an ordinary user's assignment, never as a manager's.
    return ProjectAssignmentScope::assignedUser;
}

QString databaseValue(ProjectAssignmentScope scope) { return QString::fromLatin1(infoOf(scope).written); }
QString label(ProjectAssignmentScope scope) { return QString::fromLatin1(infoOf(scope).label); }
QString toString(ProjectAssignmentScope scope) {
    return QStringLiteral("ProjectAssignmentScope.") + QString::fromLatin1(infoOf(scope).name);
}

} // namespace pellorin::roles
