#pragma once

#include "model/projects/domain/project.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pellorin::site {

// The screens of one project in the site app, in the order the navigation lists
// them.
enum class SiteScreen {
    projectHub,
    programme,
    dailyDiary,
    siteNotes,
    photoLog,
    siteSurvey,
    snagList,
    variations,
    reports
};

inline constexpr std::array<SiteScreen, 9> siteScreens{
    SiteScreen::projectHub, SiteScreen::programme, SiteScreen::dailyDiary, SiteScreen::siteNotes, SiteScreen::photoLog,
    SiteScreen::siteSurvey, SiteScreen::snagList,  SiteScreen::variations, SiteScreen::reports};

// The navigation's label ("Project overview", "Change Control", ...) and
// material symbol.
QString siteScreenLabel(SiteScreen screen);
QString siteScreenSymbol(SiteScreen screen);

// The status filter of the project lists.
enum class SiteProjectFilter { all, active, defects, planned };
// "all", "active", "defects", "planned": the filter buttons' keys end with it.
QString siteFilterName(SiteProjectFilter filter);
QString siteFilterLabel(SiteProjectFilter filter);
QColor siteFilterColour(SiteProjectFilter filter);
bool passesSiteFilter(const Project &project, SiteProjectFilter filter);

// Delivery projects, then tender projects, one entry per id: a later project
// with an id seen before replaces that record in its place.
QList<Project> joinSiteProjects(const QList<Project> &delivery, const QList<Project> &tender);

// The per-user copy of the site app's project list in the app settings.
QString siteProjectCopyKey(const QString &userId);
// The copy's text: a JSON array of the projects' cache forms, in list order.
QString encodeSiteProjectCopy(const QList<Project> &projects);
// The projects of a stored copy without the archived ones; none when the text
// is blank, not a JSON array, or holds a project that cannot be read (the whole
// copy is then unusable).
std::optional<QList<Project>> decodeSiteProjectCopy(const QString &text);

// The project with `selectedId` in the list; none when there is no selection or
// no such project.
std::optional<Project> selectedSiteProject(const QList<Project> &projects, const std::optional<QString> &selectedId);

// The navigation pane's projects: active, pre-start, defects and completed
// ones, plus the selected project whatever its status, by name in
// character-code order.
QList<Project> siteNavigationProjects(const QList<Project> &projects, const std::optional<QString> &selectedId);
// Those that pass the filter and whose name, job number, client and site
// address contain the query (trimmed, letter case ignored).
QList<Project> matchingSiteProjects(const QList<Project> &navigation, SiteProjectFilter filter, const QString &query);
// "3 projects found", "1 project", "0 projects found".
QString projectCountLine(int count, bool searching);

// The offline banner: "Syncing 2 saved items…" while sending, else "1 saved
// update awaiting sync".
QString offlineBannerText(int count, bool syncing);
// The toggle of a capture form's optional part: "Add evidence, impact or
// photos", or "Added 2 photos / impact" and the like.
QString optionalDetailsText(int photoCount, bool evidenceEntered, bool impactEntered);
// "No photos attached", "1 photo attached", "3 photos attached".
QString photoSummary(int count);

} // namespace pellorin::site
