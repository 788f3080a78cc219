#pragma once

#include "core/session/access_records.h"
#include "features/site/domain/site_projects.h"
#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pellorin::site {

// Where a status sorts in the project picker: active, defects period, planned,
// on hold, completed.
int pickerStatusRank(ProjectStatus status);

// The picker's site projects: the list without the projects on hold, in the
// given order.
QList<Project> pickerSiteProjects(const QList<Project> &projects);

// The header's figures.
struct SiteProjectCounts {
    int active = 0;
    int defects = 0;
    int planned = 0;
    bool operator==(const SiteProjectCounts &) const = default;
};
SiteProjectCounts siteProjectCounts(const QList<Project> &siteProjects);

// The site projects of the chosen category (none chosen: none) whose name, job
// number, client name and site address, joined with single spaces, contain the
// trimmed, lower-cased search text; by status rank, then by name in plain
// character order.
QList<Project> pickerMatches(const QList<Project> &siteProjects, std::optional<SiteProjectFilter> category,
                             const QString &search);

// The category after the search text changed: typing before a category is
// chosen chooses All.
std::optional<SiteProjectFilter> pickerCategoryAfterTyping(std::optional<SiteProjectFilter> category,
                                                           const QString &search);

// The card's line under the name: "Job no. 42  ·  1 High Street", or either
// half; none when both are blank.
std::optional<QString> pickerCardDetailLine(const Project &project);
// The card's date pill: "Release 05 Mar 26" in the defects period, else "Starts
// 05 Mar 26"; none without that date.
std::optional<QString> pickerCardDatePill(const Project &project);

// Whether the member may add projects from the site app's header
// (administrators and managers).
bool mayOfferSiteProjectCreation(const std::optional<WorkspaceMember> &member);
// Whether the creation goes on: an administrator or manager whose stored status
// is exactly "active".
bool mayCreateSiteProject(const std::optional<WorkspaceMember> &member);

// The stages offered when adding a project, in order.
inline constexpr std::array<const char *, 8> siteProjectStages{
    "Lead", "Tendering", "Tender Submitted", "Pre-start", "Active", "Defects Period", "On-Hold", "Completed"};
// The first status whose display label is exactly the stage text; none for the
// pipeline stages.
std::optional<ProjectStatus> initialStatusForStage(const QString &stage);

} // namespace pellorin::site
