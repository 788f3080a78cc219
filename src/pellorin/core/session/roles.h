#pragma once

#include <QString>

#include <optional>

namespace pellorin {

// A member's standing in the company. Read tolerantly (normalised text and synonyms); written in
// the `databaseValue` form.
enum class CompanyRole { companyAdmin, manager, user };

// A member's job role. Read strictly: only the exact written form is recognised.
enum class AccessRole {
    director,
    seniorManager,
    accountManager,
    contractsManager,
    projectManager,
    siteManager,
    qs,
    commercialManager,
    siteOperative,
    subcontractor,
    client,
};

// The kind of a project assignment. Read strictly, like AccessRole.
enum class ProjectAssignmentScope { primaryManager, sharedManager, assignedUser, clientViewer };

namespace roles {

// Trimmed, lower-cased, "-" turned into "_" and runs of white space into one "_".
QString normalise(const QString &text);

CompanyRole companyRoleFromDatabase(const std::optional<QString> &text);
QString databaseValue(CompanyRole role);
QString label(CompanyRole role);
QString toString(CompanyRole role);

AccessRole accessRoleFromDatabase(const std::optional<QString> &text);
QString databaseValue(AccessRole role);
QString label(AccessRole role);
QString toString(AccessRole role);

ProjectAssignmentScope assignmentScopeFromDatabase(const std::optional<QString> &text);
QString databaseValue(ProjectAssignmentScope scope);
QString label(ProjectAssignmentScope scope);
QString toString(ProjectAssignmentScope scope);

} // namespace roles
} // namespace pellorin
