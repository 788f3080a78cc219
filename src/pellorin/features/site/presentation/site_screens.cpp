#include "features/site/presentation/site_screens.h"
#include "shared/kit/text_labels.h"

#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/domain/project_status.h"
#include "shared/kit/buttons.h"

#include "core/theme/metrics.h"
#include <QHash>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// The screen factories are keyed by the enum's integer value. An empty factory counts as not
// registered, for the hub and the picker too.
struct SiteScreenRegistry {
    QHash<int, SiteScreenFactory> screens;
    SiteHubFactory hub;
    SiteProjectPickerFactory picker;
};

// A function-local static is created on first use, so a registration made during static
// initialisation of another source file still finds a constructed registry.
SiteScreenRegistry &siteScreenRegistry() {
    static SiteScreenRegistry instance;
    return instance;
}

QWidget *scrolling(QWidget *inner) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

void registerSiteScreen(site::SiteScreen screen, SiteScreenFactory factory) {
    // insert() replaces an earlier factory for the same screen, so the last registration wins.
    siteScreenRegistry().screens.insert(int(screen), std::move(factory));
}

void registerSiteProjectHub(SiteHubFactory factory) { siteScreenRegistry().hub = std::move(factory); }

void registerSiteProjectPicker(SiteProjectPickerFactory factory) { siteScreenRegistry().picker = std::move(factory); }

QWidget *buildSiteScreen(site::SiteScreen screen, const SiteScreenContext &context) {
    if (const auto factory = siteScreenRegistry().screens.value(int(screen))) {
        return factory(context);
    }
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("siteScreenStandIn"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(space::groups, space::groups, space::groups, space::page);
    column->setSpacing(space::groups);
    auto *back = textButton(QStringLiteral("Back to project"), QStringLiteral("arrow_back"));
    QObject::connect(back, &QPushButton::clicked, inner, [onBack = context.onBack] {
        if (onBack) {
            onBack();
        }
    });
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(new MobileFeatureEmptyState(site::siteScreenSymbol(screen), site::siteScreenLabel(screen),
                                                  QStringLiteral("This screen is not available in this version.")));
    column->addStretch();
    return scrolling(inner);
}

QWidget *buildSiteProjectHub(const SiteHubContext &context) {
    if (siteScreenRegistry().hub) {
        return siteScreenRegistry().hub(context);
    }
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("siteHubStandIn"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(space::groups, space::groups, space::groups, space::page);
    column->setSpacing(space::items);
    column->addWidget(sizedLabel(context.project.projectName, 24, QFont::Black, QStringLiteral("primary")));
    // No address adds no label, so no empty row is left under the name.
    if (context.project.siteAddress) {
        column->addWidget(sizedLabel(*context.project.siteAddress, 14, QFont::Normal, QStringLiteral("primary")));
    }
    for (const site::SiteScreen screen : site::siteScreens) {
        // The hub is the screen being built, so a button for it would lead back to itself.
        if (screen == site::SiteScreen::projectHub) {
            continue;
        }
        auto *open = siteActionButton(
            site::siteScreenLabel(screen), site::siteScreenSymbol(screen),
            [onOpen = context.onOpen, screen] {
                if (onOpen) {
                    onOpen(screen);
                }
            },
            true, QColor::fromRgba(siteRole::accent), true);
        // The name is made from the label, so rewording a label also changes the object name that
        // lookups and style rules may use.
        open->setObjectName(QStringLiteral("siteHubOpen-") + site::siteScreenLabel(screen));
        column->addWidget(open);
    }
    auto *change = textButton(QStringLiteral("Change project"), QStringLiteral("arrow_back"));
    change->setObjectName(QStringLiteral("siteHubChangeProject"));
    QObject::connect(change, &QPushButton::clicked, inner, [onChange = context.onChangeProject] {
        if (onChange) {
            onChange();
        }
    });
    column->addWidget(change, 0, Qt::AlignLeft);
    column->addStretch();
    return scrolling(inner);
}

QWidget *buildSiteProjectPicker(const QList<Project> &projects, std::function<void(const Project &)> onSelected) {
    if (siteScreenRegistry().picker) {
        // Moving is fine here because this branch returns; the rows below copy `onSelected`
        // instead, one copy for each.
        return siteScreenRegistry().picker(projects, std::move(onSelected));
    }
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("siteProjectPickerStandIn"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(space::items, space::related, space::items, space::sections);
    column->setSpacing(space::related);
    column->addWidget(mobileSectionLabel(QStringLiteral("Projects")));
    for (const Project &project : site::siteNavigationProjects(projects, std::nullopt)) {
        // Each row keeps its own copy of the project, so a later click does not depend on the list
        // passed in.
        auto *row = siteActionButton(
            project.projectName, QStringLiteral("apartment"),
            [onSelected, project] {
                if (onSelected) {
                    onSelected(project);
                }
            },
            true, projectstatus::color(project.status), true);
        // Named by id rather than by project name, which two projects may share.
        row->setObjectName(QStringLiteral("mobile-project-") + project.id);
        column->addWidget(row);
    }
    column->addStretch();
    return scrolling(inner);
}

} // namespace pellorin::site
