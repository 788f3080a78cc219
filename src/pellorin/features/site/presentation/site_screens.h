#pragma once

#include "features/site/domain/site_projects.h"
#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::site {

// What the site app page hands the screen it shows for the selected project.
struct SiteScreenContext {
    Project project;
    // Back to the project's hub.
    std::function<void()> onBack;
    // The record opened on the site notes screen, and how that screen opens and
    // closes one.
    std::optional<QString> selectedItemId;
    std::function<void(QString)> onSelectItem;
    std::function<void()> onClearSelection;
};

// What the page hands the project hub: the way back to the project choice and
// the opening of each feature screen.
struct SiteHubContext {
    Project project;
    std::function<void()> onChangeProject;
    std::function<void(site::SiteScreen)> onOpen;
};

// The screens of the site app come from the features that own them; each
// registers its builder here. Until one is registered the page shows a plain
// stand-in (a list of the screens for the hub, a notice with the way back for a
// feature screen, a list of the projects for the picker).
using SiteScreenFactory = std::function<QWidget *(const SiteScreenContext &)>;
using SiteHubFactory = std::function<QWidget *(const SiteHubContext &)>;
using SiteProjectPickerFactory =
    std::function<QWidget *(const QList<Project> &projects, std::function<void(const Project &)> onSelected)>;

void registerSiteScreen(site::SiteScreen screen, SiteScreenFactory factory);
void registerSiteProjectHub(SiteHubFactory factory);
void registerSiteProjectPicker(SiteProjectPickerFactory factory);

QWidget *buildSiteScreen(site::SiteScreen screen, const SiteScreenContext &context);
QWidget *buildSiteProjectHub(const SiteHubContext &context);
QWidget *buildSiteProjectPicker(const QList<Project> &projects, std::function<void(const Project &)> onSelected);

} // namespace pellorin::site
