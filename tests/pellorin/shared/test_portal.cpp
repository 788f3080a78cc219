/*
 * Checks how a DesktopPortalShell turns its Options into a back button, top bar, sidebar and body
 * padding, and how a PortalPanel holds its child and paints its frame. Most shell tests fill the
 * Options through options(), pass a plain label as the body, then read the shell's accessors or
 * click its buttons. Clicks that navigate end in a FakeNavigation, whose log keeps them as text
 * such as "go /dashboard", while its at and poppable fields set the situation the shell finds.
 * Layout tests show the shell first, because positions and widths are only settled then. The
 * painting tests draw into images and compare pixels, with no window involved.
 */
#include "core/navigation/app_navigation.h"
#include "fake_navigation.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_panel_frame.h"
#include "shared/portal/portal_theme.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;

namespace {

using pellorin::testing::FakeNavigation;

// An empty projectId leaves o.projectId unset instead of storing an empty string, so the shell
// sees a page outside any project.
DesktopPortalShell::Options options(const QString &route, const QString &projectId = {}) {
    DesktopPortalShell::Options o;
    o.title = "Page";
    o.subtitle = "Sub";
    o.currentRoute = route;
    if (!projectId.isEmpty()) {
        o.projectId = projectId;
    }
    return o;
}

} // namespace

class TestPortal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backRouteAndTooltip_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<QString>("backRoute");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("project sub page") << "/projects/p1/programme"
                                          << "p1"
                                          << "/projects/p1"
                                          << "Back to project overview";
        // The query plays no part in the way back: this row expects the same route and tooltip as
        // the one without it.
        QTest::newRow("project sub page with query") << "/projects/p1/reports?section=commercial"
                                                     << "p1"
                                                     << "/projects/p1"
                                                     << "Back to project overview";
        QTest::newRow("project overview") << "/projects/p1"
                                          << "p1"
                                          << "/projects"
                                          << "Back to project register";
        // "/projects/p10/cvr" starts with the text "/projects/p1" but does not lie under project
        // p1. A bare prefix test would send the user to the wrong project; the expected result is
        // the general fallback, "/dashboard" with "Back".
        QTest::newRow("other project's prefix") << "/projects/p10/cvr"
                                                << "p1"
                                                << "/dashboard"
                                                << "Back";
        QTest::newRow("register") << "/projects"
                                  << ""
                                  << "/dashboard"
                                  << "Back to dashboard";
        QTest::newRow("settings") << "/settings"
                                  << ""
                                  << "/dashboard"
                                  << "Back";
        QTest::newRow("dashboard") << "/dashboard"
                                   << ""
                                   << "<none>"
                                   << "Back";
        // The route alone does not make a project page. Without an id it falls back to the
        // dashboard, like any other page.
        QTest::newRow("project route without id") << "/projects/p1/cvr"
                                                  << ""
                                                  << "/dashboard"
                                                  << "Back";
    }
    void backRouteAndTooltip() {
        QFETCH(QString, route);
        QFETCH(QString, projectId);
        QFETCH(QString, backRoute);
        QFETCH(QString, tooltip);
        const auto o = options(route, projectId);
        QCOMPARE(DesktopPortalShell::backRouteFor(o).value_or("<none>"), backRoute);
        QCOMPARE(DesktopPortalShell::backTooltipFor(o), tooltip);
        // Repeated for every row, so an explicit route and tooltip must win over the derived ones,
        // even on the dashboard, where nothing is derived.
        auto given = o;
        given.backRoute = "/x";
        given.backTooltip = "Back to X";
        QCOMPARE(DesktopPortalShell::backRouteFor(given), std::optional<QString>("/x"));
        QCOMPARE(DesktopPortalShell::backTooltipFor(given), QString("Back to X"));
    }

    void backButtonOnDashboardAndFromNotifications() {
        FakeNavigation nav;
        auto o = options("/dashboard");
        o.title = "Dashboard";
        // The shell is given a plain pointer to nav, which is therefore declared first and
        // outlives the shells that use it.
        o.navigation = &nav;
        nav.at = "/dashboard";
        QVERIFY(!DesktopPortalShell(o, new QLabel("body")).backButtonShown());

        // Only the navigation's location changes here; o.currentRoute is still "/dashboard". The
        // button must therefore appear because of the location's from=notifications, and that also
        // sets its tooltip.
        nav.at = "/dashboard?from=notifications";
        DesktopPortalShell fromNotifications(o, new QLabel("body"));
        QVERIFY(fromNotifications.backButtonShown());
        QCOMPARE(fromNotifications.backButtonTooltip(), QString("Back to Notifications"));
        // Nothing to pop back to: home is the way back.
        fromNotifications.findChild<QToolButton *>("portalBack")->click();
        QCOMPARE(nav.log, QStringList({"go /dashboard"}));

        nav.log.clear();
        // With something to pop, the same kind of click must log "pop" and not a "go" to a route.
        // The log is cleared first so that the earlier "go /dashboard" does not count.
        nav.poppable = true;
        nav.at = "/projects/p1/actions?from=notifications";
        DesktopPortalShell pushed(options("/projects/p1/actions", "p1"), new QLabel("body"));
        // The shell reads the installed navigation when none is given.
        AppNavigation::setCurrent(&nav);
        DesktopPortalShell pushedViaApp(options("/projects/p1/actions", "p1"), new QLabel("body"));
        pushedViaApp.findChild<QToolButton *>("portalBack")->click();
        // The installed pointer is global and would outlive nav, a local. It is taken back before
        // the comparison because a failing QCOMPARE returns from the test at once and would skip
        // anything after it.
        AppNavigation::setCurrent(nullptr);
        QCOMPARE(nav.log, QStringList({"pop"}));

        int custom = 0;
        auto withOnBack = options("/dashboard");
        withOnBack.title = "Dashboard";
        // A handler of the page's own is enough to show the button on the plain dashboard, where
        // the first shell of this test had none, and a click must call it exactly once.
        withOnBack.onBack = [&] { ++custom; };
        withOnBack.navigation = &nav;
        nav.at = "/dashboard";
        DesktopPortalShell onBack(withOnBack, new QLabel("body"));
        QVERIFY(onBack.backButtonShown());
        onBack.findChild<QToolButton *>("portalBack")->click();
        QCOMPARE(custom, 1);
    }

    void actionsWrapBelowTheWrapWidth_data() {
        QTest::addColumn<int>("innerWidth");
        QTest::addColumn<bool>("wrapped");
        // The two sides of the limit: an inner width of 979 means a shell 1035 wide and wraps, 980
        // means 1036 and stays on one row.
        QTest::newRow("979") << 979 << true;
        QTest::newRow("980") << 980 << false;
        QTest::newRow("wide") << 1400 << false;
    }
    void actionsWrapBelowTheWrapWidth() {
        QFETCH(int, innerWidth);
        QFETCH(bool, wrapped);
        FakeNavigation nav;
        auto o = options("/settings");
        o.navigation = &nav;
        o.actions = {new QPushButton("Export"), new QPushButton("Invite")};
        DesktopPortalShell shell(o, new QLabel("body"));
        // No sidebar: the top bar is as wide as the shell; its inner width is 28 less on each side.
        shell.resize(innerWidth + 56, 700);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // Confirms the arithmetic above before the outcome is judged; if the margins changed, this
        // line fails and not the wrap check with a misleading width.
        QCOMPARE(shell.topBar()->width() - 56, innerWidth);
        QCOMPARE(shell.actionsWrapped(), wrapped);
    }

    void sidebarEntriesAndActiveRoutes() {
        FakeNavigation nav;
        auto o = options("/projects/p1/reports?section=commercial", "p1");
        o.navigation = &nav;
        o.projectName = "  ";
        DesktopPortalShell shell(o, new QLabel("body"));
        QVERIFY(shell.sidebarShown());
        QCOMPARE(shell.projectCardName(), QString("Selected project"));
        // Both report entries share one path, so both are active.
        QCOMPARE(shell.activeEntries(), QStringList({"Progress Report", "Reports & Evidence"}));
        QVERIFY(!shell.sidebarEntries().contains("Portfolio Review & Actions"));
        shell.setActionLogAccess(true);
        // The entry is absent until access is granted, then takes index 3, the fourth place. Were
        // it still missing, indexOf would return -1 and the comparison would fail.
        QCOMPARE(shell.sidebarEntries().indexOf("Portfolio Review & Actions"), 3);
        // Fetched after the access change, so the list holds the buttons as they are now, even if
        // the sidebar was rebuilt for the new entry.
        const auto buttons = shell.findChildren<QPushButton *>();
        for (auto *button : buttons) {
            if (button->text() == "Snag List") {
                button->click();
            }
        }
        // Sidebar entries replace the current page instead of pushing one, so moving between
        // sections adds nothing to go back through.
        QCOMPARE(nav.log, QStringList({"replace /projects/p1/snag-list"}));

        // Without a project id there is no sidebar, and the logo is then expected in the top bar.
        auto noProject = options("/settings");
        noProject.navigation = &nav;
        DesktopPortalShell withoutSidebar(noProject, new QLabel("body"));
        QVERIFY(!withoutSidebar.sidebarShown());
        QVERIFY(withoutSidebar.findChild<QToolButton *>("topBarLogo"));
    }

    // Outside the dashboard: refresh, help, then the page's actions; on it the first page action
    // leads and with no page actions neither tool shows.
    void actionOrder_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("page") << "/settings"
                              << "Settings" << 2 << QStringList({"refresh", "help", "a0", "a1"});
        QTest::newRow("dashboard") << "/dashboard"
                                   << "Dashboard" << 2 << QStringList({"a0", "refresh", "help", "a1"});
        // The expected order is empty: with no page actions on the dashboard, neither refresh nor
        // help may turn up.
        QTest::newRow("bare dashboard") << "/dashboard"
                                        << "Dashboard" << 0 << QStringList();
    }
    void actionOrder() {
        QFETCH(QString, route);
        QFETCH(QString, title);
        QFETCH(int, actions);
        QFETCH(QStringList, order);
        // The help button comes from the container the frame is placed in, here only once it shows.
        state::ProviderContainer container;
        // The factory names its button "help", which is how the search through the top bar
        // recognises it below.
        bindPort(container, helpButtonFactoryPort,
                 DesktopPortalShell::HelpButtonFactory([](const QString &, DesktopPortalShell::HelpButtonLook) {
                     auto *help = new QToolButton;
                     help->setObjectName("help");
                     return help;
                 }));
        auto o = options(route);
        o.title = title;
        for (int i = 0; i < actions; ++i) {
            auto *action = new QPushButton("a");
            action->setObjectName(QString("a%1").arg(i));
            o.actions.append(action);
        }
        DesktopPortalShell shell(o, new QLabel("body"));
        // Attached after the shell is built but before it is shown, so a shell that looked for the
        // help button only in its constructor would miss it. The container is declared before the
        // shell and so outlives it.
        state::attachProviderContainer(&shell, &container);
        shell.resize(1600, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QList<QWidget *> items;
        // findChildren returns hidden widgets too. For the bare dashboard the tools must therefore
        // be missing from the top bar altogether, not merely invisible.
        for (auto *w : shell.topBar()->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (name == "portalRefresh" || name == "help" || name.startsWith("a")) {
                items.append(w);
            }
        }
        // findChildren follows the object tree, not the screen. Mapping each widget's origin to
        // the window gives x positions that can be compared even when the widgets have different
        // parents.
        std::sort(items.begin(), items.end(), [](QWidget *a, QWidget *b) {
            return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
        });
        QStringList seen;
        for (auto *w : items) {
            seen << (w->objectName() == "portalRefresh" ? "refresh" : w->objectName());
        }
        QCOMPARE(seen, order);
    }

    void subtitleOfSpacesIsNotShown() {
        auto o = options("/settings");
        o.subtitle = "   ";
        QVERIFY(!DesktopPortalShell(o, new QLabel("body")).subtitleShown());
        // The counterpart with the subtitle "Sub", which shows that the spaces are what hides it
        // above.
        QVERIFY(DesktopPortalShell(options("/settings"), new QLabel("body")).subtitleShown());
    }

    void bodyPaddingFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        // Only the sides follow the width; top and bottom stay at 24 and 32. The first step lies
        // exactly at 900: 899 gives 18 and 900 gives 24. The second is only known to lie above 900
        // and at or below 1400.
        QTest::newRow("narrow") << 899 << 18;
        QTest::newRow("medium") << 900 << 24;
        QTest::newRow("wide") << 1400 << 30;
    }
    void bodyPaddingFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(int, side);
        QCOMPARE(DesktopPortalShell::responsivePadding(width), QMargins(side, 24, side, 32));
    }

    // A page is built away from its window and moved into place a level at a time (its frame, the
    // router, the window). Its body is styled once, where it stays, and is the scrolling content
    // once the window shows it: styled early, every move would style the whole body again.
    void bodyIsStyledOnceWhereItStays() {
        // These are created without a parent. Adding a widget to a layout already set on another
        // widget reparents it, so the window on the stack ends up owning the page and, through it,
        // the shell.
        auto *body = new QLabel("body");
        auto *shell = new DesktopPortalShell(options("/settings"), body);
        auto *page = new QWidget;
        (new QVBoxLayout(page))->addWidget(shell);
        QWidget window;
        (new QVBoxLayout(&window))->addWidget(page);
        // Qt sets this attribute once a widget has been polished, that is, styled. It must still
        // be unset after both moves, and set once the window is shown.
        QVERIFY(!body->testAttribute(Qt::WA_WState_Polished));

        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(body->testAttribute(Qt::WA_WState_Polished));
        QVERIFY(shell->scrollArea()->widget());
        QVERIFY(shell->scrollArea()->widget()->isAncestorOf(body));
        QVERIFY(body->isVisible());
        // Measured from the viewport, the body starts at the left padding, so the padding lies
        // inside the scrolled content and not around the scroll area.
        QCOMPARE(body->mapTo(shell->scrollArea()->viewport(), QPoint()).x(), shell->bodyPadding().left());
    }

    void panelHoldsItsChild() {
        auto *child = new QLabel("content");
        PortalPanel panel(child, QMargins(16, 16, 16, 16), true);
        QCOMPARE(panel.child(), child);
        QVERIFY(panel.forceLight());
        // Being the child's parent, the panel also deletes it, so the test does not.
        QCOMPARE(child->parentWidget(), &panel);
    }

    // The shadow is drawn only where the body does not cover it: the face stays the plain panel
    // colour, the band below and beside it is shaded.
    void panelShadowSurroundsItsBody() {
        PortalPanel panel(new QLabel("content"), QMargins(16, 16, 16, 16), true);
        panel.resize(300, 400);
        QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency means that any alpha above zero was painted by the
        // panel.
        image.fill(Qt::transparent);
        panel.render(&image);
        const QColor face = PortalTheme::panelBackground(&panel, true);
        // Points near the edges as well as the middle. Together with the shadow points below they
        // bracket the face of this 300 by 400 panel: its left edge lies between x = 7 and 13, its
        // right edge between 280 and 292, its bottom edge between 375 and 392.
        for (const QPoint at : {QPoint(150, 200), QPoint(13, 200), QPoint(150, 3), QPoint(280, 375), QPoint(25, 20)}) {
            QCOMPARE(image.pixelColor(at), face);
        }
        for (const QPoint at : {QPoint(150, 392), QPoint(7, 200), QPoint(292, 200)}) {
            QVERIFY2(image.pixelColor(at).alpha() > 0,
                     qPrintable(QStringLiteral("no shadow at %1,%2").arg(at.x()).arg(at.y())));
        }
    }

    // A panel's frame put together from its pieces looks as the frame painted in one pass, at
    // sizes around the pieces' own, tall and wide, light and dark, wholly and partly exposed. The
    // shadow's blend differs by rounding alone.
    void panelFrameFromPiecesLooksAsPaintedWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRect>("exposed"); // empty: the whole panel
        QTest::newRow("smaller than its corners") << QSize(60, 70) << false << QRect();
        // The rows step over the size at which the corners meet: 60 by 70 is too small for them,
        // 64 by 72 just fits them, and 65 by 73 leaves a single pixel to fill between them.
        QTest::newRow("just its corners") << QSize(64, 72) << false << QRect();
        QTest::newRow("one pixel between its corners") << QSize(65, 73) << true << QRect();
        QTest::newRow("a part tile at both ends") << QSize(301, 419) << false << QRect();
        QTest::newRow("tall, dark") << QSize(640, 3000) << true << QRect();
        QTest::newRow("tall, a strip in the middle") << QSize(640, 3000) << false << QRect(0, 1210, 640, 333);
        // The exposed area is given relative to the panel and ends exactly at its bottom right
        // corner: 2390 + 110 = 2500 and 200 + 100 = 300.
        QTest::newRow("wide, a corner exposed") << QSize(2500, 300) << false << QRect(2390, 200, 110, 100);
        QTest::newRow("an inner area only") << QSize(800, 800) << true << QRect(100, 100, 300, 300);
    }
    void panelFrameFromPiecesLooksAsPaintedWhole() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QRect, exposed);
        // An offset shows up pieces placed from the device's origin instead of from bounds. The
        // exposed area is shifted by the same amount below, so a strip starting at (0, 1210) is
        // painted and compared from (3, 1215).
        const QRect bounds(QPoint(3, 5), size); // not at the device's origin
        if (exposed.isEmpty()) {
            exposed = QRect(QPoint(), size);
        }
        exposed.translate(bounds.topLeft());
        // fromRgba keeps the alpha byte, here 0x33 or 0x0F. The QColor constructor that takes a
        // QRgb ignores it and would make the shadow colour opaque.
        const PortalPanelLook look{dark ? QColor::fromRgba(0x33000000) : QColor::fromRgba(0x0F101828), dark ? 14 : 20,
                                   dark ? QColor(30, 34, 44) : QColor(Qt::white),
                                   dark ? QColor(70, 76, 90) : QColor(226, 232, 240)};
        const auto painted = [&](bool fromPieces) {
            // The 8 extra pixels each way hold the offset of 3 and 5 and leave a margin of 5 on
            // the right and 3 at the bottom.
            QImage image(bounds.size() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(200, 120, 40)); // what the panel sits on shows through its shadow
            QPainter painter(&image);
            // Both ways of painting get the same clip, so they differ only in how the frame is
            // made.
            painter.setClipRect(exposed);
            if (fromPieces) {
                paintPortalPanelFrameFromPieces(painter, bounds, look, exposed, 1.0);
            } else {
                paintPortalPanelFrame(painter, bounds, look);
            }
            return image;
        };
        const QImage whole = painted(false);
        const QImage pieces = painted(true);
        // QRect's bottom() and right() are the last row and column inside it, hence <=. A strip
        // 333 high starting at y = 1215 ends at 1547.
        for (int y = exposed.top(); y <= exposed.bottom(); ++y) {
            for (int x = exposed.left(); x <= exposed.right(); ++x) {
                const QRgb a = whole.pixel(x, y);
                const QRgb b = pieces.pixel(x, y);
                const int apart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                            std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                // The channel that differs most decides: 200 against 202 passes as rounding, 200
                // against 203 fails. QFAIL returns from the test, so only the first such pixel is
                // reported, with both colours.
                if (apart > 2) {
                    QFAIL(qPrintable(QStringLiteral("at %1,%2: %3 painted whole, %4 from pieces")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(a).name(QColor::HexArgb), QColor(b).name(QColor::HexArgb))));
                }
            }
        }
    }
};

PELLORIN_TEST_MAIN(TestPortal)
#include "test_portal.moc"
