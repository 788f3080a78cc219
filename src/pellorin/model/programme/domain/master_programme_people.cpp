/*
 * Decides who fills which role on a project, who may be offered for it, and how people are
 * filtered and ordered. Member records pass through title and access-role tests to become
 * available names or picker candidates. Programme rows are scanned to build person filters, and
 * each filter can then be matched against the rows again. Both directions read a row's people in
 * the same way and share the "Unassigned" text for an empty role, so a change to one must be made
 * to the other.
 */
#include "model/programme/domain/master_programme_people.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace pellorin {

namespace {

// resourcePersonNameComparator recognises these two texts by their lower-cased spelling, so a
// change here needs the same change there or they lose their fixed places.
const QString unassignedName = QStringLiteral("Unassigned");
const QString placeholderName = QStringLiteral("TBC");

QString optionalTrimmed(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// The project's (or row's) person of a role; empty when none.
QString rolePerson(const MasterProgrammeProjectRow &row, ResourceRole role) {
    switch (role) {
    case ResourceRole::allocatedManager: return optionalTrimmed(row.allocatedManager);
    case ResourceRole::projectManager: return optionalTrimmed(row.project.projectManagerName);
    case ResourceRole::quantitySurveyor: return optionalTrimmed(row.project.quantitySurveyorName);
    case ResourceRole::siteManager: return optionalTrimmed(row.project.siteManagerName);
    }
    return {};
}

// Gives titles one spelling before they are tested: "QS & Estimator" becomes "qs and estimator".
QString staffTitle(const WorkspaceMember &member) {
    return member.jobTitle.value_or(QString()).trimmed().toLower().replace(QLatin1Char('&'), QLatin1String("and"));
}

} // namespace

QString projectStaffRoleLabel(ProjectStaffRole role) {
    switch (role) {
    case ProjectStaffRole::projectManager: return QStringLiteral("Project Manager");
    case ProjectStaffRole::quantitySurveyor: return QStringLiteral("Quantity Surveyor");
    case ProjectStaffRole::siteManager: return QStringLiteral("Site Manager");
    }
    return {};
}

QString resourceRoleName(ResourceRole role) {
    switch (role) {
    case ResourceRole::allocatedManager: return QStringLiteral("allocatedManager");
    case ResourceRole::projectManager: return QStringLiteral("projectManager");
    case ResourceRole::quantitySurveyor: return QStringLiteral("quantitySurveyor");
    case ResourceRole::siteManager: return QStringLiteral("siteManager");
    }
    return {};
}

// The allocated manager has no project staff role. resourceAvailableNames takes the empty result
// as the sign to use the senior manager test instead.
std::optional<ProjectStaffRole> staffRoleOf(ResourceRole role) {
    switch (role) {
    case ResourceRole::allocatedManager: return std::nullopt;
    case ResourceRole::projectManager: return ProjectStaffRole::projectManager;
    case ResourceRole::quantitySurveyor: return ProjectStaffRole::quantitySurveyor;
    case ResourceRole::siteManager: return ProjectStaffRole::siteManager;
    }
    return std::nullopt;
}

// The texts from purchaseOrderStatusLabel read back to the same state: "PO Received" matches after
// lower-casing, and "Awaiting PO" arrives through the final fallback, as does a missing value.
PurchaseOrderStatus purchaseOrderStatusFromStored(const std::optional<QString> &stored) {
    const QString text = stored.value_or(QString()).trimmed().toLower();
    if (text == QLatin1String("loi received") || text == QLatin1String("loi recieved")) {
        return PurchaseOrderStatus::loiReceived;
    }
    if (text == QLatin1String("po received") || text == QLatin1String("po recieved") || text == QLatin1String("yes")) {
        return PurchaseOrderStatus::poReceived;
    }
    return PurchaseOrderStatus::awaitingPo;
}

QString purchaseOrderStatusLabel(PurchaseOrderStatus status) {
    switch (status) {
    case PurchaseOrderStatus::awaitingPo: return QStringLiteral("Awaiting PO");
    case PurchaseOrderStatus::loiReceived: return QStringLiteral("LOI Received");
    case PurchaseOrderStatus::poReceived: return QStringLiteral("PO Received");
    }
    return {};
}

int resourcePersonNameComparator(const QString &a, const QString &b) {
    const QString x = a.trimmed().toLower();
    const QString y = b.trimmed().toLower();
    // Equality must be settled first: otherwise "TBC" against "tbc" would give -1 both ways round,
    // which is not a valid order for sorting.
    if (x == y) {
        return 0;
    }
    if (x == QLatin1String("tbc")) {
        return -1;
    }
    if (y == QLatin1String("tbc")) {
        return 1;
    }
    if (x == QLatin1String("unassigned")) {
        return 1;
    }
    if (y == QLatin1String("unassigned")) {
        return -1;
    }
    return x < y ? -1 : 1;
}

// A site-manager filter looks at the cover periods as well as the project's own site manager, so a
// row with Ann as cover and Bob on the project matches both. The other roles have one person per
// row. Apart from the site-manager case with nobody named, the filter's name is compared
// untrimmed, so it should be stored trimmed, as masterProgrammeTeamFilters does.
bool ResourcePersonFilter::matches(const MasterProgrammeProjectRow &row) const {
    if (role == ResourceRole::siteManager) {
        QStringList candidates;
        for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
            candidates.append(period.managerName.trimmed());
        }
        candidates.append(optionalTrimmed(row.project.siteManagerName));
        // Blank names go first, so a row whose cover periods name nobody and whose project has no
        // site manager counts as unassigned.
        candidates.removeAll(QString());
        if (candidates.isEmpty()) {
            return name.trimmed().compare(unassignedName, Qt::CaseInsensitive) == 0;
        }
        return std::any_of(candidates.cbegin(), candidates.cend(), [this](const QString &candidate) {
            return candidate.compare(name, Qt::CaseInsensitive) == 0;
        });
    }
    QString person = rolePerson(row, role);
    if (person.isEmpty()) {
        person = unassignedName;
    }
    return person.compare(name, Qt::CaseInsensitive) == 0;
}

bool ResourcePersonFilter::operator==(const ResourcePersonFilter &other) const {
    return role == other.role && name.compare(other.name, Qt::CaseInsensitive) == 0;
}

// Equality ignores case, so the name is lower-cased before hashing; "Ann" and "ANN" are equal and
// must share a hash.
size_t qHash(const ResourcePersonFilter &filter, size_t seed) {
    return qHashMulti(seed, static_cast<int>(filter.role), filter.name.toLower());
}

// Either the access role or the job title is enough. Titles match on a contained phrase, so
// "Senior Site Manager" qualifies as a site manager. The abbreviation "qs" must be the whole
// title, since two letters could turn up inside unrelated words.
bool memberMatchesStaffRole(const WorkspaceMember &member, ProjectStaffRole role) {
    const QString title = staffTitle(member);
    switch (role) {
    case ProjectStaffRole::projectManager:
        return member.accessRole == AccessRole::projectManager || title.contains(QLatin1String("project manager")) ||
               title.contains(QLatin1String("contracts manager"));
    case ProjectStaffRole::quantitySurveyor:
        return member.accessRole == AccessRole::qs || member.accessRole == AccessRole::commercialManager ||
               title == QLatin1String("qs") || title.contains(QLatin1String("quantity surveyor")) ||
               title.contains(QLatin1String("commercial manager"));
    case ProjectStaffRole::siteManager:
        return member.accessRole == AccessRole::siteManager || title.contains(QLatin1String("site manager")) ||
               title.contains(QLatin1String("site lead"));
    }
    return false;
}

// The contracts manager access role counts as senior here, whereas the job title "contracts
// manager" counts towards project managers in memberMatchesStaffRole. One person can pass both
// tests.
bool isSeniorManagerProgrammeMember(const WorkspaceMember &member) {
    const QString title = member.jobTitle.value_or(QString()).trimmed().toLower();
    return member.accessRole == AccessRole::seniorManager || member.accessRole == AccessRole::accountManager ||
           member.accessRole == AccessRole::contractsManager || title.contains(QLatin1String("senior manager")) ||
           title.contains(QLatin1String("account manager"));
}

QStringList resourceAvailableNames(const QList<WorkspaceMember> &members, ResourceRole role) {
    const auto staffRole = staffRoleOf(role);
    QStringList names;
    for (const WorkspaceMember &member : members) {
        const bool admitted =
            staffRole ? memberMatchesStaffRole(member, *staffRole) : isSeniorManagerProgrammeMember(member);
        if (admitted) {
            names.append(member.displayName());
        }
    }
    return names;
}

QList<StaffCandidate> staffCandidates(const QList<WorkspaceMember> &members, ProjectStaffRole role) {
    QList<StaffCandidate> candidates;
    QSet<QString> seen;
    for (const WorkspaceMember &member : members) {
        if (!memberMatchesStaffRole(member, role)) {
            continue;
        }
        const QString name = member.displayName().trimmed();
        // Members without a name are left out, and names differing in case alone count as one. The
        // list order therefore decides whose email and phone are shown.
        if (name.isEmpty() || seen.contains(name.toLower())) {
            continue;
        }
        seen.insert(name.toLower());
        // The compared role text is the one nonLoginSiteManagerMembers gives to site managers from
        // the team sheet.
        candidates.append({name, member.invitedEmail.value_or(QString()), member.contactPhone.value_or(QString()),
                           member, member.role == QLatin1String("non_login_site_resource")});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const StaffCandidate &a, const StaffCandidate &b) {
        return a.name.toLower() < b.name.toLower();
    });
    // Added after the sort so that it stays in front whatever the other names are.
    candidates.prepend({placeholderName, placeholderName, placeholderName, std::nullopt, false});
    return candidates;
}

// Names are collected per role across the rows, then sorted, then appended, so the roles keep the
// order of this loop. With one row covered by Bob and Ann and another with no site manager, the
// site-manager filters are Ann, Bob, Unassigned.
QList<ResourcePersonFilter> masterProgrammeTeamFilters(const QList<MasterProgrammeProjectRow> &rows) {
    QList<ResourcePersonFilter> filters;
    for (ResourceRole role : {ResourceRole::allocatedManager, ResourceRole::projectManager,
                              ResourceRole::quantitySurveyor, ResourceRole::siteManager}) {
        QStringList names;
        bool unassigned = false;
        const auto add = [&names](const QString &name) {
            if (!name.isEmpty() && !names.contains(name)) {
                names.append(name);
            }
        };
        for (const MasterProgrammeProjectRow &row : rows) {
            if (role == ResourceRole::siteManager) {
                bool anyCover = false;
                for (const SiteManagerCoverPeriod &period : row.siteManagerCoverPeriods) {
                    const QString name = period.managerName.trimmed();
                    anyCover = anyCover || !name.isEmpty();
                    add(name);
                }
                // A site manager is missing when neither a cover period nor the project names one,
                // the same test that ResourcePersonFilter::matches uses. The general check further
                // down skips this role because it sees the project's own name and not the cover.
                if (!anyCover && optionalTrimmed(row.project.siteManagerName).isEmpty()) {
                    unassigned = true;
                }
            }
            const QString person = rolePerson(row, role);
            if (!person.isEmpty()) {
                add(person);
            } else if (role != ResourceRole::siteManager) {
                unassigned = true;
            }
        }
        if (unassigned) {
            add(unassignedName);
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return resourcePersonNameComparator(a, b) < 0; });
        for (const QString &name : names) {
            filters.append({role, name});
        }
    }
    return filters;
}

} // namespace pellorin
