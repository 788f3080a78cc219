/*
 * Shows a notice with the address that could not be opened and three buttons, all inside the
 * portal shell. Two of the buttons navigate at once, while the third runs the sign-out coroutine
 * and then goes to the login page. Navigation uses the current AppNavigation, and a click has no
 * effect while there is none.
 */
#include "app/router/not_found_page.h"
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "core/navigation/app_navigation.h"
#include "features/auth/presentation/auth_page_services.h"
#include "shared/kit/buttons.h"
#include "shared/kit/panel_header.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

void go(const QString &location) {
    if (auto *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

} // namespace

NotFoundPage::NotFoundPage(QString location, QWidget *parent) : QWidget(parent), m_location(std::move(location)) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    column->addWidget(new PanelHeader(QStringLiteral("info"),
                                      QStringLiteral("This page is not part of this version of Pellorin yet."),
                                      QStringLiteral("Carry on from the company settings or the team, or sign out.")));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::related);
    auto *settings = outlinedButton(QStringLiteral("Settings"), QStringLiteral("settings"));
    auto *team = outlinedButton(QStringLiteral("Team Access"), QStringLiteral("group"));
    auto *out = textButton(QStringLiteral("Sign out"), QStringLiteral("logout"));
    out->setObjectName(QStringLiteral("signOut"));
    connect(settings, &QPushButton::clicked, this, [] { go(QStringLiteral("/settings")); });
    connect(team, &QPushButton::clicked, this, [] { go(QStringLiteral("/team-access")); });
    // A slot cannot await a coroutine, so the task is handed to detach together with this page and
    // the log category.
    connect(out, &QPushButton::clicked, this, [this] { async::detach(signOut(), this, lcApp); });
    buttons->addWidget(settings);
    buttons->addWidget(team);
    buttons->addStretch();
    buttons->addWidget(out);
    column->addLayout(buttons);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Page not available");
    options.subtitle = m_location;
    options.currentRoute = m_location;
    options.showProjectSidebar = false;
    options.showBackButton = false; // its way back would be this same address
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    // Adding the shell to the layout makes it a child of this page, so Qt deletes it along with
    // the page.
    layout->addWidget(new DesktopPortalShell(
        options, new PortalPanel(content, QMargins(space::sections, space::groups, space::sections, space::sections))));
}

QCoro::Task<> NotFoundPage::signOut() {
    // Signing out can replace the router and with it this page while the call is still awaited.
    // The guard turns null in that case, where a plain this would dangle.
    QPointer<NotFoundPage> guard(this);
    co_await auth::auth_page_services::signOutQuietly(this);
    // Although go uses no member, it is skipped once the page has gone, so a late finish does not
    // pull the user away from a newer place.
    if (guard) {
        go(QStringLiteral("/login"));
    }
}

} // namespace pellorin
