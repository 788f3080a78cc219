// The owner portal as a user meets it, over the app's composition with a stand-in backend: the
// gate, the frame and its body, the header and company area at their widths, Refresh and Logout,
// and the website, usage and storage panels.

#include "admin_fakes.h"
#include "composed_app.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"

#include "features/admin/data/admin_providers.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/admin_storage_usage_panel.h"
#include "features/admin/presentation/admin_subscriber_usage_panel.h"
#include "features/admin/presentation/website_analytics_panel.h"
#include "features/admin/presentation/width_columns.h"

#include "core/errors/app_error.h"
#include "core/theme/admin_palette.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// Collects label texts from anywhere under the widget, leaving out those hidden by themselves or
// by a parent. Visibility is judged relative to the window, so a label counts even while the
// window itself has not been shown. Texts are a snapshot in the order Qt finds the labels, which
// is why callers that wait must call this again on each try.
QStringList shownLabels(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window())) {
            texts << label->text();
        }
    }
    return texts;
}

// Finds a button by what is written on it and returns the first match, or null when there is none.
// Tests verify the result or pass it straight to a simulated click, so a renamed button shows up
// here first.
PellorinButton *buttonNamed(const QWidget *root, const QString &text) {
    for (PellorinButton *button : root->findChildren<PellorinButton *>()) {
        if (writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// Builds one row of the usage answer. The member count is fixed at 1 and the member-days repeat
// the active days, so a value of 9 is written on screen as "9 active days · 1 member · 9
// member-days · Last used 1 Dec 2026".
QJsonObject usageReply(const QString &workspace, const QString &group, int days) {
    return QJsonObject{{"workspace_id", workspace}, {"device_group", group}, {"active_days", days},
                       {"active_members", 1},       {"member_days", days},   {"last_used_on", "2026-12-01"}};
}

// The app's composition over a stand-in backend, signed in as "u1".
struct Portal {
    // Members are destroyed from the last declared to the first, so the host goes after the fakes
    // and after the flag and list that the handlers reach through this. The destructor body runs
    // before all of them, which is why the wait for running calls sits there.
    ComposedHost host;
    // Ownership is shared with the provider container, and the test keeps its own pointer so that
    // it can change answers and delays after the app's composition exists.
    std::shared_ptr<FakeAccountsBackend> accounts = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<FakeAdminRemote> remote = std::make_shared<FakeAdminRemote>();
    FakeNavigation navigation;
    // Read when the access question is asked, not when the handler is installed, so a test may
    // still change it between building the fixture and opening the page.
    bool admin = true;
    // The periods requested, in order of the calls. Comparing the whole list shows both which
    // period was asked for and whether a figure was fetched again or reused.
    QList<int> usageAsked;

    Portal() {
        // Just the administrator question gets a real answer; other calls on the accounts backend
        // receive a JSON null. A test that replaces this handler has to answer that question
        // itself, or the gate will not open.
        accounts->answer = [this](const BackendCall &call) -> QJsonValue {
            return call.target == QLatin1String("is_platform_admin") ? QJsonValue(admin) : QJsonValue();
        };
        // The fakes go in before a page or panel is created, so the first load already runs
        // against them.
        state::ProviderContainer &container = host.container();
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        container.overrideProvider(adminDashboardRemoteProvider,
                                   state::Provider<std::shared_ptr<AdminDashboardRemote>>(
                                       [this](state::Ref &) { return std::shared_ptr<AdminDashboardRemote>(remote); }));
        // The page receives its bell through a port. A plain label with a known text is enough for
        // the gate test to see that the port's widget was really placed on the page.
        host.bind(adminDashboardPagePort, AdminDashboardPagePorts{[] { return new QLabel("bell"); }});
        // Two companies, of which only the first has members: one row without a status and one
        // suspended.
        remote->tables.insert("workspaces", QJsonArray{QJsonObject{{"id", "w1"}, {"name", "Acme Build"}},
                                                       QJsonObject{{"id", "w2"}, {"name", "Beta Homes"}}});
        remote->tables.insert("workspace_members",
                              QJsonArray{QJsonObject{{"workspace_id", "w1"}},
                                         QJsonObject{{"workspace_id", "w1"}, {"status", "suspended"}}});
        // The answer depends on the period: 90 days gives 9 active days, anything else gives 1.
        // The text on screen therefore tells which request it came from. Only the first company's
        // desktop group is ever reported.
        remote->procedures.insert("admin_subscriber_usage", [this](const QJsonObject &params) {
            usageAsked << params.value("p_days").toInt();
            return QJsonValue(QJsonArray{usageReply("w1", "desktop", params.value("p_days").toInt() == 90 ? 9 : 1)});
        });
        // One answer that covers the special cases together: a quota of 0, a file of unknown size,
        // a month with a reading and a month without one, whose average is null and not 0.
        remote->procedures.insert("admin_storage_usage", [](const QJsonObject &) {
            return QJsonValue(QJsonObject{{"stored_bytes", 1536},
                                          {"quota_bytes", 0},
                                          {"objects", 2},
                                          {"unknown_sizes", 1},
                                          {"as_of", "2026-12-05T10:00:00Z"},
                                          {"months", QJsonArray{QJsonObject{{"month", "2026-12-01"},
                                                                            {"sampled_days", 1},
                                                                            {"average_bytes", 1024},
                                                                            {"retained_upload_bytes", 1536}},
                                                                QJsonObject{{"month", "2026-11-01"},
                                                                            {"sampled_days", 0},
                                                                            {"average_bytes", QJsonValue()},
                                                                            {"retained_upload_bytes", 2048}}}}});
        });
        // Without margins a placed widget gets the full width of the window. The header and
        // company area tests rely on this, since they compare the widget's width with the window's
        // to the pixel at their breakpoints.
        auto *layout = new QVBoxLayout(host.window());
        layout->setContentsMargins(0, 0, 0, 0);
    }

    // Calls still under way answer through this fixture's handlers: they end first.
    ~Portal() {
        host.window()->hide();
        // Nothing follows: a call still running fails the test here, where it is named.
        (void)waitFor([this] { return remote->running == 0; }, "the calls under way to end", 5000);
    }

    // Puts a widget in the host window and returns it with its own type. Adding it to the layout
    // makes the window its parent, so tests do not delete it. The size is set before showing, so
    // the first layout already happens at the width under test.
    template<typename W>
    W *place(W *widget, QSize size = QSize(1280, 900)) {
        host.window()->layout()->addWidget(widget);
        host.window()->resize(size);
        host.window()->show();
        return widget;
    }
    // The page is handed the fixture's navigation, whose log a test can read afterwards to see
    // where the page went.
    AdminDashboardPage *open(QSize size = QSize(1280, 900)) {
        return place(new AdminDashboardPage(AdminDashboardPage::Options{&navigation}), size);
    }
};

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data supplies the rows for the
// slot it is named after. Tests that need the app build their own fixture, so answers, delays and
// call logs do not carry over from one row to the next.
class TestAdminDashboardPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty message marks the row in which the portal must open; the other rows hold the exact
    // text the refusal must show.
    void gate_data() {
        QTest::addColumn<QString>("answer"); // "yes", "no", or an error's text
        QTest::addColumn<QString>("message");
        QTest::newRow("a platform administrator") << "yes" << QString();
        QTest::newRow("anyone else")
            << "no"
            << "This private area is only available to approved Pellorin platform administrators.";
        // The text of an unexpected error is expected word for word on the page, hence the same
        // string in both columns.
        QTest::newRow("an unexpected failure") << "No authentication client."
                                               << "No authentication client.";
    }
    void gate() {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        Portal portal;
        portal.admin = answer == QLatin1String("yes");
        // Keeps the answer away for 150 ms, so that the checking state and its spinner can be
        // observed right after opening.
        portal.accounts->delays.insert("rpc is_platform_admin", 150);
        // The fake answers with values, so an error is produced by replacing the access provider
        // as a whole. The replacement no longer goes through the backend's delay and needs a wait
        // of its own, or the checking state could be over too soon.
        if (answer != QLatin1String("yes") && answer != QLatin1String("no")) {
            portal.host.container().overrideProvider(
                platformAdminAccessProvider, state::FutureProvider<bool>([answer](state::Ref &) -> QCoro::Task<bool> {
                    co_await async::delay(std::chrono::milliseconds(150));
                    throw AppError(answer);
                }));
        }
        AdminDashboardPage *page = portal.open();
        // Compared once, without retrying: the page has to be in this state as soon as it is
        // opened, before an answer arrives.
        QCOMPARE(page->shown(), AdminDashboardPage::Shown::checking);
        QVERIFY(page->findChild<PellorinSpinner *>());
        if (message.isEmpty()) {
            QTRY_COMPARE(page->shown(), AdminDashboardPage::Shown::portal);
            DesktopPortalShell *shell = page->shell();
            QVERIFY(!shell->sidebarShown());
            QVERIFY(PellorinTheme::of(shell).isDark);
            QVERIFY(shell->scrollArea());
            // The frame comes first and the body follows when its own summary has loaded, so the
            // content needs a second wait after the portal state is reached.
            QTRY_VERIFY(page->content());
            QTRY_VERIFY(shownLabels(page).contains("Pellorin business control centre")); // shown on a later turn
            QVERIFY(buttonNamed(page, "Refresh") && buttonNamed(page, "Logout"));
            QVERIFY(shownLabels(page).contains("bell"));
        } else {
            QTRY_COMPARE(page->shown(), AdminDashboardPage::Shown::denied);
            QCOMPARE(page->deniedMessage(), message);
            const QStringList texts = shownLabels(page);
            QVERIFY(texts.contains("Access restricted"));
            QVERIFY(texts.contains(message));
            // A refused user gets no portal frame at all, not merely an empty or hidden one.
            QVERIFY(!page->shell());
            // Its one action is the way back to the dashboard.
            const QList<PellorinButton *> actions = page->findChildren<PellorinButton *>();
            QCOMPARE(actions.size(), 1);
            QCOMPARE(actions.first()->text(), QStringLiteral("Back to dashboard"));
        }
    }

    // The body follows the summary: an unexpected failure, and a second test that answers no.
    void bodyStates_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("the summary fails") << true << "Admin dashboard could not load"
                                           << "The rows could not be read.";
        QTest::newRow("no longer an administrator")
            << false << "Platform admin access required"
            << "This area is reserved for the Pellorin business owner and platform administrators.";
    }
    void bodyStates() {
        QFETCH(bool, fails);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Portal portal;
        // Only the summary is replaced. The gate still gets its yes from the fixture, so the page
        // reaches the portal state and the outcome is shown inside the frame and not as a refusal
        // of the page.
        portal.host.container().overrideProvider(
            adminDashboardSummaryProvider,
            state::FutureProvider<AdminDashboardSummary>([fails](state::Ref &) -> QCoro::Task<AdminDashboardSummary> {
                co_await async::delay(std::chrono::milliseconds(50));
                if (fails) {
                    throw AppError(QStringLiteral("The rows could not be read."));
                }
                // A default summary lacks the admin access that other tests switch on by hand. The
                // load succeeds, yet the body must still refuse to show figures.
                co_return AdminDashboardSummary();
            }));
        AdminDashboardPage *page = portal.open();
        QTRY_COMPARE(page->shown(), AdminDashboardPage::Shown::portal);
        AdminStatePanel *state = nullptr;
        // The expression is evaluated again on each retry, so the pointer ends up holding the
        // panel once it appears. The inner parentheses make the assignment a single deliberate
        // condition.
        QTRY_VERIFY((state = page->findChild<AdminStatePanel *>()));
        QCOMPARE(state->title(), title);
        QCOMPARE(state->message(), message);
        // The state panel takes the place of the content; the two must not exist side by side.
        QVERIFY(!page->content());
    }

    // Two neighbouring widths pin the breakpoint exactly: 1000 still belongs to the wide form, and
    // one pixel less stacks the cards.
    void header_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000 wide: one row") << 1000 << 3;
        QTest::newRow("999 wide: stacked") << 999 << 1;
    }
    void header() {
        QFETCH(int, width);
        QFETCH(int, columns);
        AdminDashboardSummary summary;
        summary.hasAdminAccess = true;
        // Day, hour and minute all have a single digit, so the expected "05 Dec 09:07" also proves
        // the leading zeros.
        summary.generatedAt = QDateTime(QDate(2026, 12, 5), QTime(9, 7));
        summary.totalMembers = 12;
        summary.activeMembers = 10;
        Portal portal;
        auto *header = portal.place(new AdminDashboardHeader(summary), QSize(width, 700));
        // Layout settles after the window is shown. Waiting for the final width first ensures that
        // the column count below is judged at the intended width.
        QTRY_COMPARE(header->width(), width);
        QCOMPARE(header->updatedText(), QStringLiteral("Updated 05 Dec 09:07 · Owner access"));
        QVERIFY(shownLabels(header).contains(header->updatedText()));
        QTRY_COMPARE(header->cards()->columns(), columns);
        const QList<MetricCard *> cards = header->findChildren<MetricCard *>();
        QCOMPARE(cards.size(), 3);
        // A card without a caption has no caption widget, so this is null and must be checked
        // before its text is asked for. The next card shows the total of 12 as its value and the
        // 10 active members as its caption.
        QCOMPARE(cards[0]->captionText(), nullptr); // "Subscribers" has no caption
        QCOMPARE(cards[1]->captionText()->fullText(), QStringLiteral("10 active"));
        QCOMPARE(cards[1]->valueText()->text(), QStringLiteral("12"));
        // Checks the real positions as well as the reported column count: two cards share a top
        // edge exactly when there are three columns.
        QTRY_COMPARE(cards[0]->y() == cards[1]->y(), columns == 3);
    }

    // The company area has its own breakpoint, tested like the header's with the last pixel on
    // either side.
    void companyArea_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1120 wide") << 1120 << true;
        QTest::newRow("1119 wide") << 1119 << false;
    }
    void companyArea() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        Portal portal;
        auto *area =
            portal.place(new AdminCompanyArea(new QLabel("column"), new QLabel("subscribers")), QSize(width, 600));
        QTRY_COMPARE(area->width(), width);
        QCOMPARE(area->sideBySide(), sideBySide);
        // Side by side, the control column keeps a fixed width of 430, which at 1120 leaves 690
        // for the subscribers and any gap. Stacked, it takes the whole width, here 1119.
        QCOMPARE(area->controlColumn()->width(), sideBySide ? 430 : width);
    }

    // The access panel counts suspended users in green at 0 and red from 1.
    void accessPanel() {
        AdminDashboardSummary summary;
        summary.platformAdmins = 2;
        summary.suspendedMembers = 1;
        Portal portal;
        auto *panel = portal.place(new AdminAccessPanel(summary));
        // The figures are addressed by position: platform administrators come first and suspended
        // users third, so a change of order in the panel breaks these lines.
        const QList<SplitStat *> stats = panel->findChildren<SplitStat *>();
        QCOMPARE(stats.size(), 3);
        QCOMPARE(stats[0]->valueText()->text(), QStringLiteral("2"));
        // The colour is read from the palette's window text role, so a value coloured by other
        // means, such as a style sheet, would not be noticed here.
        QCOMPARE(stats[2]->valueText()->palette().color(QPalette::WindowText), QColor(adminpalette::red));
        QCOMPARE(panel->findChildren<RoleLine *>().size(), 3);
        QVERIFY(panel->findChildren<RoleLine *>()[2]->plainText().startsWith("Contractor User: Only sees"));
    }

    // Refresh loads every figure again and reports the outcome; the summary shown stays meanwhile.
    void refresh_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("loads") << false;
        QTest::newRow("fails") << true;
    }
    void refresh() {
        QFETCH(bool, fails);
        Portal portal;
        // The counter is held by shared pointer because the loader, kept by the container, goes on
        // using it from one load to the next.
        auto loads = std::make_shared<int>(0);
        if (fails) {
            // The first load answers; the refresh's fails.
            portal.host.container().overrideProvider(adminDashboardSummaryProvider,
                                                     state::FutureProvider<AdminDashboardSummary>(
                                                         [loads](state::Ref &) -> QCoro::Task<AdminDashboardSummary> {
                                                             co_await async::delay(std::chrono::milliseconds(100));
                                                             // Counts after the delay: the first load makes it 1
                                                             // and answers, the refresh makes it 2 and throws.
                                                             // Granting admin access in the first answer is what
                                                             // lets the content appear.
                                                             if (++*loads > 1) {
                                                                 throw AppError(
                                                                     QStringLiteral("The summary could not be read."));
                                                             }
                                                             AdminDashboardSummary summary;
                                                             summary.hasAdminAccess = true;
                                                             co_return summary;
                                                         }));
        }
        AdminDashboardPage *page = portal.open();
        QTRY_VERIFY(page->content());
        // The first usage request must have been made before the log is cleared. Otherwise it
        // could land in the emptied log and pass for a request of the refresh.
        QTRY_VERIFY(!portal.usageAsked.isEmpty());
        AdminDashboardContent *before = page->content();
        portal.remote->log.clear();
        // Slows the remote only from here on, so that the new load is still under way when the
        // content is compared 30 ms after the click.
        portal.remote->delayMs = 100;
        QTest::mouseClick(buttonNamed(page, "Refresh"), Qt::LeftButton);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(30);
        // Compares pointers: the very same content widget must still be there, not a rebuilt one
        // that looks alike.
        QCOMPARE(page->content(), before); // the previous summary stays while the new one loads
        QTRY_VERIFY(TransientMessage::current(page));
        QCOMPARE(TransientMessage::current(page)->text(), fails ? QStringLiteral("The summary could not be read.")
                                                                : QStringLiteral("Pellorin Admin refreshed."));
        // The workspace table is read only by the regular summary loader. In the failing row that
        // loader is replaced, so the entry must be missing there.
        QCOMPARE(portal.remote->log.contains("read workspaces 0-999 by created_at,id"), !fails);
        // Usage and storage are asked for again in both rows, so a summary that fails does not
        // hold the other panels back. The storage request may come after the message, hence the
        // wait.
        QTRY_VERIFY(portal.remote->log.contains("call admin_storage_usage"));
        QVERIFY(portal.remote->log.contains("call admin_subscriber_usage"));
    }

    // Logout leaves the support view before signing out, then goes to the sign-in page.
    void logout() {
        Portal portal;
        state::setState(portal.host.container(), supportWorkspaceIdProvider, std::optional<QString>("w9"));
        // Starts with a text that cannot come from the app. If sign-out is never called, the value
        // stays "unset" and the comparison with no value fails instead of passing by accident.
        std::optional<QString> supportAtSignOut = QStringLiteral("unset");
        portal.accounts->answer = [&portal, &supportAtSignOut](const BackendCall &call) -> QJsonValue {
            // Reads the support workspace at the moment of signing out. Looking at it after the
            // test would show that it was cleared, but not that this happened first.
            if (call.kind == QLatin1String("signOut")) {
                supportAtSignOut = portal.host.container().read(supportWorkspaceIdProvider);
            }
            return call.target == QLatin1String("is_platform_admin") ? QJsonValue(true) : QJsonValue();
        };
        AdminDashboardPage *page = portal.open();
        QTRY_VERIFY(page->content());
        QTest::mouseClick(buttonNamed(page, "Logout"), Qt::LeftButton);
        // The whole log is compared, so a second or different navigation fails as well.
        QTRY_COMPARE(portal.navigation.log, QStringList{"go /login"});
        QCOMPARE(supportAtSignOut, std::nullopt);
        QVERIFY(!portal.accounts->user);
    }

    void websiteWidths() {
        // The column count is worked out from the width passed in, so a panel that was never shown
        // or laid out can answer.
        QCOMPARE(WebsiteAnalyticsPanel(WebsiteAnalyticsSummary()).metrics()->columnsFor(1120), 5);
        WebsiteAnalyticsSummary analytics;
        for (int day = 1; day <= 3; ++day) {
            analytics.dailyViews.append({QDateTime(QDate(2026, 12, day), QTime(0, 0)), day == 2 ? 7 : 0});
        }
        // Seven pages and nine visits are each one more than the panel lists, so the counts of 6
        // and 8 below prove that the lists are cut.
        for (int page = 1; page <= 7; ++page) {
            analytics.topPages.append({QStringLiteral("Page %1").arg(page), 8 - page});
        }
        for (int visit = 1; visit <= 9; ++visit) {
            // A visit without a time is legal and reads "Just now" on screen.
            analytics.recentViews.append({QStringLiteral("Visit %1").arg(visit), "Direct", "desktop", std::nullopt});
        }
        Portal portal;
        auto *panel = portal.place(new WebsiteAnalyticsPanel(analytics), QSize(1100, 900));
        // The body is narrower than the panel; its own width decides.
        QTRY_VERIFY(panel->metrics()->width() > 900 && panel->metrics()->width() < 1120);
        QCOMPARE(panel->metrics()->columns(), 3);
        QCOMPARE(panel->chartRow()->columns(), 3);
        // Both sides of the two breakpoints: five columns from 1120, three from 680 to 1119, and
        // one below that.
        const QList<std::pair<int, int>> breakpoints{{1120, 5}, {1119, 3}, {680, 3}, {679, 1}};
        for (const auto &[width, columns] : breakpoints) {
            QCOMPARE(panel->metrics()->columnsFor(width), columns);
        }
        QCOMPARE(panel->chartRow()->columnsFor(979), 1);

        int pages = 0;
        int visits = 0;
        // Counts by the full text and not the drawn one, because a narrow column may cut a line
        // short. The prefixes tell page lines from visit lines.
        for (const ElidedLine *line : panel->findChildren<ElidedLine *>()) {
            pages += line->fullText().startsWith("Page ") ? 1 : 0;
            visits += line->fullText().startsWith("Visit ") ? 1 : 0;
        }
        QCOMPARE(pages, 6);
        QCOMPARE(visits, 8);
        QVERIFY(shownLabels(panel).contains("desktop · Direct · Just now"));

        WebsiteTrendChart *chart = panel->chart();
        // Bars are scaled to the busiest day. The day with 7 of 7 views gets the full 104, and the
        // days without views keep a minimum of 18 so that they remain visible and can be pointed
        // at.
        QCOMPARE(chart->targetHeights(), (QList<double>{18, 104, 18}));
        // The shown heights reach their targets only after a while, so they are awaited, whereas
        // the targets are correct at once.
        QTRY_COMPARE(chart->shownHeights(), chart->targetHeights());
        // With three bars the middle of the chart falls on the second, the day with 7 views.
        QCOMPARE(chart->hoverTextAt(chart->barAt(QPoint(chart->width() / 2, 100))), QStringLiteral("02 Dec · 7 views"));
    }

    void websiteEmpty() {
        Portal portal;
        auto *panel = portal.place(new WebsiteAnalyticsPanel(WebsiteAnalyticsSummary()));
        // The notices are compared in the order they are found, so the list checks both the
        // wording and the sequence of the sections.
        const QStringList notices = [panel] {
            QStringList texts;
            for (const NoticeBox *box : panel->findChildren<NoticeBox *>()) {
                texts << box->text();
            }
            return texts;
        }();
        QCOMPARE(notices, (QStringList{"No website activity recorded.", "Website page activity will appear here.",
                                       "Traffic sources will appear here.", "New website visits will appear here."}));
        // With no daily views the chart is not created at all; code using it has to allow for
        // null.
        QVERIFY(!panel->chart());
    }

    void usagePanel() {
        Portal portal;
        AdminSubscriberRow acme;
        acme.workspaceId = "w1";
        acme.companyName = "Acme Build";
        AdminSubscriberRow beta;
        beta.workspaceId = "w2";
        beta.companyName = "Beta Homes";
        auto *panel = portal.place(new AdminSubscriberUsagePanel({acme, beta}));
        QTRY_VERIFY(shownLabels(panel).contains("1 active day · 1 member · 1 member-day · Last used 1 Dec 2026"));
        // Acme's phones and tablets, and both of Beta's lines, have nothing recorded.
        QCOMPARE(shownLabels(panel).count("No recorded activity"), 3);
        QCOMPARE(portal.usageAsked, QList<int>{30});
        // Setting the index from code does not emit the activated signal, which Qt reserves for a
        // choice by the user. The signal is therefore sent by hand after the index has changed.
        panel->periodBox()->setCurrentIndex(1);
        Q_EMIT panel->periodBox()->activated(1); // as a user's choice
        QTRY_VERIFY(shownLabels(panel).contains("9 active days · 1 member · 9 member-days · Last used 1 Dec 2026"));
        panel->periodBox()->setCurrentIndex(0);
        Q_EMIT panel->periodBox()->activated(0);
        QTRY_COMPARE(portal.usageAsked, (QList<int>{30, 90, 30})); // the 30 days' figures were dropped meanwhile
        QTRY_VERIFY(shownLabels(panel).contains("1 active day · 1 member · 1 member-day · Last used 1 Dec 2026"));
        QCOMPARE(panel->days(), 30);
    }

    void usageRetry() {
        Portal portal;
        bool broken = true;
        // Replaces the fixture's handler and captures the flag by reference, so the same handler
        // fails first and answers later.
        portal.remote->procedures.insert("admin_subscriber_usage", [&broken](const QJsonObject &) {
            QJsonObject row = usageReply("w1", "desktop", 1);
            if (broken) {
                // A text where a number is required makes the row unreadable, and one such row
                // makes the whole load fail.
                row.insert("active_days", "one");
            }
            return QJsonValue(QJsonArray{row});
        });
        AdminSubscriberRow acme;
        acme.workspaceId = "w1";
        acme.companyName = "Acme Build";
        auto *panel = portal.place(new AdminSubscriberUsagePanel({acme}));
        PellorinButton *retry = nullptr;
        QTRY_VERIFY((retry = buttonNamed(panel, "Usage could not load. Retry")));
        // Has to change before the click, since the click starts the new request.
        broken = false;
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(shownLabels(panel).contains("1 active day · 1 member · 1 member-day · Last used 1 Dec 2026"));
        // Retrying repeats the request for the same period and does not alter the choice.
        QCOMPARE(panel->days(), 30);
    }

    void storagePanel() {
        Portal portal;
        auto *panel = portal.place(new AdminStorageUsagePanel);
        // Once this line is shown the answer has arrived, and the remaining texts are checked on
        // one snapshot. 1536 bytes divided by 1024 gives 1.5 KB, and a quota of 0 is written "0
        // GB".
        QTRY_VERIFY(shownLabels(panel).contains("1.5 KB of 0 GB stored"));
        const QStringList texts = shownLabels(panel);
        QVERIFY(texts.contains("Size unavailable for 1 files."));
        QVERIFY(texts.contains("Avg stored 1 KB · 1 day"));
        // Stands for the month whose average is null: a missing reading must not appear as an
        // average of 0.
        QVERIFY(texts.contains("No daily readings"));
        QVERIFY(texts.contains("Files still held 2 KB"));
        QVERIFY(texts.contains("Dec 2026"));
        // No quota: an empty bar in the primary colour, at 0 %.
        const StorageUsageBar *bar = panel->findChild<StorageUsageBar *>();
        QCOMPARE(bar->ratio(), 0.0);
        QCOMPARE(bar->colour(), PellorinTheme::of(panel).primary);
        QCOMPARE(bar->accessibleName(), QStringLiteral("Current file storage"));
        QCOMPARE(bar->accessibleDescription(), QStringLiteral("0 %"));
    }

    // The limits are inclusive: amber starts at exactly 0.8 and the danger colour at exactly 0.95.
    void storageBarColours_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0.79") << 0.79 << PellorinTheme::dark().primary;
        QTest::newRow("0.8") << 0.8 << QColor(adminpalette::warningAmber);
        QTest::newRow("0.95") << 0.95 << QColor(PellorinTheme::danger);
    }
    void storageBarColours() {
        QFETCH(double, ratio);
        QFETCH(QColor, colour);
        // Never shown; it only carries the dark theme from which the colour is looked up.
        QWidget dark;
        PellorinTheme::applyTo(&dark, PellorinTheme::dark());
        QCOMPARE(AdminStorageUsagePanel::barColour(ratio, &dark), colour);
    }

    void storageRetry() {
        Portal portal;
        // With its handler removed the procedure has no answer to give, and the panel must turn
        // that into a button for trying again.
        portal.remote->procedures.remove("admin_storage_usage");
        auto *panel = portal.place(new AdminStorageUsagePanel);
        QTRY_VERIFY(buttonNamed(panel, "Storage usage could not load. Retry"));
    }

    // The kit: an empty caption shows none, a long one is cut; a field of three lines takes line
    // breaks, one of one line does not.
    void kit() {
        Portal portal;
        // Sixty characters cannot fit a card in a window 240 wide. The drawn text must end in an
        // ellipsis while the full text stays available unchanged.
        auto *card = portal.place(new MetricCard("group", "Users", "3", QString(60, 'x'), QColor(adminpalette::cyan)),
                                  QSize(240, 300));
        QTRY_VERIFY(card->captionText()->text().endsWith(QChar(0x2026)));
        QCOMPARE(card->captionText()->fullText(), QString(60, 'x'));
        AdminTextField single("Company", "business");
        QVERIFY(qobject_cast<QLineEdit *>(single.field()->editor()));
        // The last argument is the number of lines. Three lines select a plain text editor, where
        // Return adds a line break; the field above, with the default, gets a line edit.
        AdminTextField several("Notes", "notes", std::nullopt, 3);
        auto *editor = qobject_cast<QPlainTextEdit *>(several.field()->editor());
        QVERIFY(editor);
        QTest::keyClicks(editor, "a");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "b");
        QCOMPARE(several.text(), QStringLiteral("a\nb"));
        QCOMPARE(emptyLine("Nothing yet")->text(), NoticeBox("Nothing yet").text());
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in a source file, so
// its generated code has to be compiled as part of this one.
PELLORIN_TEST_MAIN(TestAdminDashboardPage)
#include "test_admin_dashboard_page.moc"
