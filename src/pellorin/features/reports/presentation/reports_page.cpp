/*
 * Builds a fixed landing page in its constructor: a header and one button inside a panel, wrapped
 * in the portal shell. It loads no data and keeps no state, so the button's click is the only
 * thing it handles after construction.
 */
#include "features/reports/presentation/reports_page.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/metrics.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pellorin::reports {

ReportsPage::ReportsPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportsPage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The content brings no margins of its own, because the panel below supplies the padding.
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(new PanelHeader(QStringLiteral("picture_as_pdf"),
                                      QStringLiteral("Reports belong to each project"),
                                      QStringLiteral("Open a project to create operational progress reports, "
                                                     "commercial records and a Project Evidence Report from the "
                                                     "latest shared project data.")));
    auto *buttons = new QHBoxLayout;
    auto *choose = primaryButton(QStringLiteral("Choose a project"), QStringLiteral("folder_open"));
    choose->setObjectName(QStringLiteral("reportsChooseProject"));
    connect(choose, &QPushButton::clicked, this, [] {
        // The navigation is looked up at click time, and the click does nothing when there is
        // none.
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->go(QStringLiteral("/dashboard"));
        }
    });
    buttons->addWidget(choose);
    // The stretch takes the spare width, so the button stays at the left.
    buttons->addStretch();
    column->addLayout(buttons);

    auto *panel = new PortalPanel(content, QMargins(space::sections, space::groups, space::sections, space::sections));
    // Caps the panel on wide windows, while narrower ones can still shrink it.
    panel->setMaximumWidth(860);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Reports");
    options.subtitle = QStringLiteral("Project reports, evidence packs and client-ready exports.");
    options.currentRoute = QStringLiteral("/reports");
    // No project has been chosen on this page, so the project sidebar stays off.
    options.showProjectSidebar = false;
    options.compactHeader = false;
    options.scrollable = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new DesktopPortalShell(options, panel));
}

} // namespace pellorin::reports
