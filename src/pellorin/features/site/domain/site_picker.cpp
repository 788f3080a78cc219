/*
 * Supplies the rules behind a project picker: which projects it lists, how it counts, ranks and
 * searches them, what a card says, and who may add one. The functions keep no state and leave the
 * lists they are given untouched. siteProjectCounts and pickerMatches do not drop projects on hold
 * by themselves; a list from pickerSiteProjects has already lost them. pickerCategoryAfterTyping
 * can supply the category without which pickerMatches returns nothing.
 */
#include "features/site/domain/site_picker.h"

#include "core/values/en_gb_format.h"
#include "model/projects/domain/project_status.h"

#include <algorithm>

namespace pellorin::site {

// Without a default case, a compiler that warns about switches can point at a newly added status.
// Until it gets a case, such a status ranks 5 and sorts last.
int pickerStatusRank(ProjectStatus status) {
    switch (status) {
    case ProjectStatus::active: return 0;
    case ProjectStatus::defectsPeriod: return 1;
    case ProjectStatus::planned: return 2;
    case ProjectStatus::onHold: return 3;
    case ProjectStatus::completed: return 4;
    }
    return 5;
}

QList<Project> pickerSiteProjects(const QList<Project> &projects) {
    QList<Project> kept;
    for (const Project &project : projects) {
        if (project.status != ProjectStatus::onHold) {
            kept.append(project);
        }
    }
    return kept;
}

SiteProjectCounts siteProjectCounts(const QList<Project> &siteProjects) {
    SiteProjectCounts counts;
    for (const Project &project : siteProjects) {
        // A project adds to one figure at most, and completed ones to none, so the three may sum
        // to less than the list's length.
        counts.active += project.status == ProjectStatus::active ? 1 : 0;
        counts.defects += project.status == ProjectStatus::defectsPeriod ? 1 : 0;
        counts.planned += project.status == ProjectStatus::planned ? 1 : 0;
    }
    return counts;
}

namespace {

// Absent fields add no part, so "Mill" with only the address "1 High Street" gives "mill 1 high
// street". A search may span two fields: "mill 1" matches here.
QString pickerSearchText(const Project &project) {
    QStringList parts{project.projectName};
    for (const std::optional<QString> *field : {&project.jobNumber, &project.clientName, &project.siteAddress}) {
        if (*field) {
            parts.append(**field);
        }
    }
    return parts.join(QLatin1Char(' ')).toLower();
}

} // namespace

QList<Project> pickerMatches(const QList<Project> &siteProjects, std::optional<SiteProjectFilter> category,
                             const QString &search) {
    if (!category) {
        return {};
    }
    const QString query = search.trimmed().toLower();
    QList<Project> matches;
    for (const Project &project : siteProjects) {
        // The category is tested first, and a blank query ends the test before any search text is
        // built.
        if (passesSiteFilter(project, *category) && (query.isEmpty() || pickerSearchText(project).contains(query))) {
            matches.append(project);
        }
    }
    // Within a rank, upper-case letters sort before lower-case ones, so "Zeta" precedes "alpha".
    // Projects equal in both rank and name keep their incoming order.
    std::stable_sort(matches.begin(), matches.end(), [](const Project &a, const Project &b) {
        const int rankA = pickerStatusRank(a.status);
        const int rankB = pickerStatusRank(b.status);
        if (rankA != rankB) {
            return rankA < rankB;
        }
        return QString::compare(a.projectName, b.projectName, Qt::CaseSensitive) < 0;
    });
    return matches;
}

std::optional<SiteProjectFilter> pickerCategoryAfterTyping(std::optional<SiteProjectFilter> category,
                                                           const QString &search) {
    // Spaces alone choose nothing, and a category already chosen survives when the search is
    // cleared.
    if (!category && !search.trimmed().isEmpty()) {
        return SiteProjectFilter::all;
    }
    return category;
}

std::optional<QString> pickerCardDetailLine(const Project &project) {
    QStringList parts;
    const QString job = project.jobNumber.value_or(QString()).trimmed();
    const QString address = project.siteAddress.value_or(QString()).trimmed();
    if (!job.isEmpty()) {
        parts.append(QStringLiteral("Job no. ") + job);
    }
    if (!address.isEmpty()) {
        parts.append(address);
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral("  \u00B7  "));
}

std::optional<QString> pickerCardDatePill(const Project &project) {
    const bool defects = project.status == ProjectStatus::defectsPeriod;
    // The status alone picks the date: in the defects period a missing end date means no pill,
    // even if a start date is set.
    const std::optional<QDate> &date = defects ? project.defectsEndDate : project.projectStartDate;
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return (defects ? QStringLiteral("Release ") : QStringLiteral("Starts ")) + formatDatePattern(*date, u"dd MMM yy");
}

bool mayOfferSiteProjectCreation(const std::optional<WorkspaceMember> &member) { return member && member->isManager(); }

bool mayCreateSiteProject(const std::optional<WorkspaceMember> &member) {
    // The offer check comes first because it also proves that a member is present before `->`
    // reads its status.
    return mayOfferSiteProjectCreation(member) && member->status == QLatin1String("active");
}

std::optional<ProjectStatus> initialStatusForStage(const QString &stage) {
    for (const ProjectStatus status : allProjectStatuses) {
        if (projectstatus::label(status) == stage) {
            return status;
        }
    }
    return std::nullopt;
}

} // namespace pellorin::site
