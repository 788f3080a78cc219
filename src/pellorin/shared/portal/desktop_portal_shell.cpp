/*
 * Assembles a desktop page from an optional project sidebar, a top bar and the page's body, and
 * turns their signals into navigation. The constructor builds the sidebar before the top bar,
 * because the bar shows a logo only when there is no sidebar. The body sits in a host widget,
 * either a scroll area or the plain body itself, and the host's resize events keep its padding in
 * step with its width. Back clicks are resolved when they happen, from the live location, the
 * page's own callback and the route rules, in that order.
 */
#include "shared/portal/desktop_portal_shell.h"

#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/portal/portal_sidebar.h"
#include "shared/portal/portal_theme.h"
#include "shared/portal/portal_top_bar.h"
#include "shared/sync/background_sync.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

DesktopPortalShell::DesktopPortalShell(Options options, QWidget *child, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_child(child) {
    // Comes before any part is built, since the page background and the help button's look are
    // worked out from this widget during construction.
    if (m_options.forceDarkTheme) {
        PellorinTheme::applyTo(this, PellorinTheme::dark());
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *content = new QWidget;
    m_background = new PellorinAmbientBackground(content, PortalTheme::pageBackground(this), false);
    outer->addWidget(m_background);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::none);
    // Needs a project id as well as the flag; otherwise m_sidebar stays null, which the accessors
    // below answer with empty values.
    if (m_options.showProjectSidebar && m_options.projectId) {
        m_sidebar = new PortalSidebar(m_options.currentRoute, *m_options.projectId, m_options.projectName, this);
        connect(m_sidebar, &PortalSidebar::homeRequested, this, [this] {
            if (auto *nav = navigation()) {
                nav->go(QStringLiteral("/dashboard"));
            }
        });
        connect(m_sidebar, &PortalSidebar::entryChosen, this, [this](const QString &route) {
            if (auto *nav = navigation()) {
                nav->replace(route); // replaces the location; no history entry
            }
        });
        row->addWidget(m_sidebar);
    }
    auto *column = new QVBoxLayout;
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    // Must follow the sidebar block: buildTopBar() reads m_sidebar to decide on the logo.
    column->addWidget(buildTopBar());
    if (m_options.scrollable) {
        m_scroll = new QScrollArea;
        m_scroll->setObjectName(QStringLiteral("portalScroll"));
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A permanent bar keeps the viewport's width the same whether or not the body overflows,
        // so content does not reflow when it grows past the window.
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setStyleRole(m_scroll, "surface", QStringLiteral("clear"));
        // The body waits inside the scroll area and becomes its widget once the frame is styled
        // where it stays (see event()): a scroll area measures its widget, which styles the whole
        // body, whenever it is moved or restyled, and every later move of the page on its way to
        // the window would style the body once more.
        m_bodyInner = new QWidget(m_scroll->viewport());
        m_bodyInner->setAttribute(Qt::WA_TranslucentBackground);
        auto *inner = new QVBoxLayout(m_bodyInner);
        if (child) {
            inner->addWidget(child);
        }
        // Takes up spare height so that a short page stays at the top. The branch without
        // scrolling has no stretch, so its child can fill the height.
        inner->addStretch();
        m_bodyHost = m_scroll;
    } else {
        m_bodyInner = new QWidget;
        auto *inner = new QVBoxLayout(m_bodyInner);
        if (child) {
            inner->addWidget(child);
        }
        m_bodyHost = m_bodyInner;
    }
    column->addWidget(m_bodyHost, 1);
    row->addLayout(column, 1);
    // The padding depends on the width the body gets, which is known only once it is laid out.
    m_bodyHost->installEventFilter(this);
    applyPadding();
}

bool DesktopPortalShell::event(QEvent *event) {
    // The widget() check limits this to one hand-over. Until then the body belongs to the viewport
    // it was created in, so it is freed with the frame even if no Polish event arrives.
    if (event->type() == QEvent::Polish && m_scroll && !m_scroll->widget()) {
        m_scroll->setWidget(m_bodyInner);
    }
    return QWidget::event(event);
}

// Only observes: the event goes on to the base class and still reaches the host.
bool DesktopPortalShell::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == m_bodyHost) {
        applyPadding();
    }
    return QWidget::eventFilter(watched, event);
}

// Looked up at each use, so the application's navigation may be set after the frame is built. Can
// be null, and callers check for that.
AppNavigation *DesktopPortalShell::navigation() const {
    return m_options.navigation ? m_options.navigation : AppNavigation::current();
}

// Both must match exactly; a current route with a query, such as "/dashboard?x=1", does not count.
bool DesktopPortalShell::dashboardMode() const {
    return m_options.currentRoute == QLatin1String("/dashboard") && m_options.title == QLatin1String("Dashboard");
}

// Reads the live location, not the currentRoute option: for "/projects/7?from=notifications" the
// mark is at 11 and the query after it gives "notifications".
bool DesktopPortalShell::openedFromNotifications() const {
    const auto *nav = navigation();
    if (!nav) {
        return false;
    }
    const QString location = nav->location();
    const auto mark = location.indexOf(QLatin1Char('?'));
    if (mark < 0) {
        return false;
    }
    return QUrlQuery(location.mid(mark + 1)).queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded) ==
           QLatin1String("notifications");
}

// The page's own backRoute wins, then the route decides. With project id "7", "/projects/7" leads
// to "/projects" and "/projects/7/snag-list" to "/projects/7". The slash in the prefix test keeps
// "/projects/70" from matching; it falls through to "/dashboard".
std::optional<QString> DesktopPortalShell::backRouteFor(const Options &options) {
    if (options.backRoute) {
        return options.backRoute;
    }
    const QString route = options.currentRoute;
    if (route == QLatin1String("/dashboard")) {
        return std::nullopt;
    }
    if (options.projectId) {
        const QString project = QStringLiteral("/projects/") + *options.projectId;
        if (route == project) {
            return QStringLiteral("/projects");
        }
        if (route.startsWith(project + QLatin1Char('/'))) {
            return project;
        }
    }
    return QStringLiteral("/dashboard");
}

// Follows the same route cases as backRouteFor() but does not consult backRoute, so a page with
// its own target gets matching words only through backTooltip.
QString DesktopPortalShell::backTooltipFor(const Options &options) {
    if (options.backTooltip) {
        return *options.backTooltip;
    }
    const QString route = options.currentRoute;
    if (options.projectId) {
        const QString project = QStringLiteral("/projects/") + *options.projectId;
        if (route == project) {
            return QStringLiteral("Back to project register");
        }
        if (route.startsWith(project + QLatin1Char('/'))) {
            return QStringLiteral("Back to project overview");
        }
    }
    if (route == QLatin1String("/projects")) {
        return QStringLiteral("Back to dashboard");
    }
    return QStringLiteral("Back");
}

bool DesktopPortalShell::isEntryActive(const QString &entryRoute, const QString &currentRoute) {
    return PortalSidebar::isEntryActive(entryRoute, currentRoute);
}

// Only the sides vary: 899 gives 18, 900 and 1399 give 24, 1400 gives 30.
QMargins DesktopPortalShell::responsivePadding(int bodyWidth) {
    const int side = bodyWidth < 900 ? 18 : bodyWidth < 1400 ? 24 : 30;
    return QMargins(side, 24, side, 32);
}

QMargins DesktopPortalShell::bodyPadding() const { return m_bodyInner->layout()->contentsMargins(); }

// A padding given in the options wins at every width. Margins are set only when they differ,
// because setting them triggers a new layout and this runs on each resize.
void DesktopPortalShell::applyPadding() {
    const int width = m_bodyHost->width();
    const QMargins padding = m_options.padding.value_or(responsivePadding(width));
    if (m_bodyInner->layout()->contentsMargins() != padding) {
        m_bodyInner->layout()->setContentsMargins(padding);
    }
}

// Without a sidebar the answer is dropped, not kept for later.
void DesktopPortalShell::setActionLogAccess(std::optional<bool> access) {
    if (m_sidebar) {
        m_sidebar->setActionLogAccess(access);
    }
}

QStringList DesktopPortalShell::activeEntries() const { return m_sidebar ? m_sidebar->activeEntries() : QStringList(); }

QStringList DesktopPortalShell::sidebarEntries() const { return m_sidebar ? m_sidebar->entries() : QStringList(); }

QString DesktopPortalShell::projectCardName() const { return m_sidebar ? m_sidebar->projectCardName() : QString(); }

QWidget *DesktopPortalShell::topBar() const { return m_topBar; }

// This and the other top bar accessors rely on the constructor having set m_topBar.
bool DesktopPortalShell::backButtonShown() const { return m_topBar->backButtonShown(); }

QString DesktopPortalShell::backButtonTooltip() const { return m_topBar->backButtonTooltip(); }

bool DesktopPortalShell::subtitleShown() const { return m_topBar->subtitleShown(); }

bool DesktopPortalShell::actionsWrapped() const { return m_topBar->actionsWrapped(); }

QWidget *DesktopPortalShell::buildTopBar() {
    const bool dashboard = dashboardMode();
    const bool compact = m_options.compactHeader;
    const bool fromNotifications = openedFromNotifications();
    // Coming from notifications is enough for a back button, even on the dashboard, which has no
    // back route of its own.
    const bool hasBack = backRouteFor(m_options).has_value() || m_options.onBack || fromNotifications;
    PortalTopBar::Setup setup;
    setup.title = m_options.title;
    setup.subtitle = m_options.subtitle;
    setup.dashboard = dashboard;
    setup.compact = compact;
    setup.showLogo = !m_sidebar;
    setup.logoLeadsHome = m_options.homeRoute.has_value();
    if (m_options.showBackButton && hasBack) {
        // The notifications wording goes before the page's own backTooltip, and is fixed when the
        // bar is built.
        setup.backTooltip = fromNotifications ? QStringLiteral("Back to Notifications") : backTooltipFor(m_options);
    }
    setup.actions = m_options.actions;
    setup.actionsWidthFactor = m_options.actionsWidthFactor;
    setup.actionsWrapWidth = m_options.actionsWrapWidth;
    m_topBar = new PortalTopBar(std::move(setup), this);
    connect(m_topBar, &PortalTopBar::logoClicked, this, [this] {
        if (m_options.homeRoute) {
            if (auto *nav = navigation()) {
                nav->go(*m_options.homeRoute);
            }
        }
    });
    connect(m_topBar, &PortalTopBar::backClicked, this, &DesktopPortalShell::onBackClicked);
    connect(m_topBar, &PortalTopBar::refreshClicked, this, [this] { requestAppDataRefresh(this); });
    // The help button comes from the container the frame is placed in, which it may not be in yet.
    const HelpButtonLook look{compact, !PortalTheme::isDark(this), dashboard};
    // The callback may run after the bar is gone, hence the guarded pointer; the route and look
    // are copied for the same reason.
    const QPointer<PortalTopBar> bar(m_topBar);
    attachToProviderScope(this, [bar, look, route = m_options.currentRoute](state::ProviderContainer &container) {
        const HelpButtonFactory factory = container.read(helpButtonFactoryPort);
        if (bar && factory) {
            bar->addHelpButton(factory(route, look));
        }
    });
    return m_topBar;
}

void DesktopPortalShell::onBackClicked() {
    auto *nav = navigation();
    // Popping goes before onBack, so a page opened from notifications returns there even if it
    // supplies its own callback. With nothing to pop, onBack and then the route rules take over.
    if (openedFromNotifications() && nav && nav->canPop()) {
        nav->pop();
        return;
    }
    if (m_options.onBack) {
        m_options.onBack();
        return;
    }
    const auto target = backRouteFor(m_options);
    if (nav) {
        // Opened from notifications where nothing can be popped: home is the safe way back.
        nav->go(target.value_or(m_options.homeRoute.value_or(QStringLiteral("/dashboard"))));
    }
}

void DesktopPortalShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The bar's actions are placed again for the new width.
    m_topBar->placeActions();
    applyPadding();
}

} // namespace pellorin
