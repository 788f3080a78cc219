// The site procurement view: the trades the programme plans on a day, the load's fallbacks to the
// device's copies, and the view over fake sources (figures, filters, search, package details, the
// empty texts, a failed refresh beside older data, overlapping refreshes).

#include "features/site/data/site_procurement_loader.h"
#include "features/site/domain/site_procurement.h"
#include "features/site/presentation/mobile_programme_procurement.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "state/provider_scope.h"

#include "event_turns.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

namespace {
namespace procurementtest {

using namespace pellorin;
using namespace pellorin::site;
using pellorin::testing::runQueuedWork;

// Tests the site procurement view at three depths: the function that picks a day's trades out of
// programme JSON, the loader called directly, and the widget driven through its methods and
// buttons. A shared FakeProcurement holds the answers, pcSources wraps it in the callables the
// loader takes, and ProcurementFixture puts those behind the provider the widget reads. The fake
// is read when a source is called, so a field changed after open() counts from the next load. Fill
// the fake first and then call open(), which waits for the first load. The clock stands at 08:00
// on this date, so expected dates don't move.
const QDate pcToday(2026, 5, 6);

// Returned as text because plannedProcurementTradesOnDate() and the programme source both deal in
// the raw document, which also lets a test pass text that doesn't parse.
QString pcProgramme(const QJsonArray &tasks) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

// Writes the camelCase keys. Tests that need the snake_case spelling build their object by hand.
QJsonObject pcTask(const QString &trade, const QString &start, const QString &end, const QString &type = "task") {
    return QJsonObject{{"type", type}, {"trade", trade}, {"startDate", start}, {"endDate", end}};
}

// The contact is the same for every package, which is why a search for "rae" in searchAndFilter()
// finds all of them. The order number's key is written even when the argument is left out.
QJsonObject pcPackage(const QString &id, const QString &trade, const QString &company, const QString &status,
                      const QString &orderNumber = {}) {
    return QJsonObject{{"id", id},
                       {"trade", trade},
                       {"company_name", company},
                       {"contact_name", "Rae"},
                       {"status", status},
                       {"order_number", orderNumber}};
}

// What the fake sources answer, and how often the schedule was asked.
struct FakeProcurement {
    // Unset means a read that succeeds and finds nothing; a read that breaks is scheduleFails,
    // which throws instead. The two lead to different texts in the view.
    std::optional<QJsonObject> schedule;
    bool scheduleFails = false;
    std::optional<QString> programme;
    bool programmeFails = false;
    // The device's copies, unset when none was kept. They are set by the tests alone: what the
    // loader hands to keepSchedule goes to the kept list and never comes back through here.
    std::optional<QString> cachedProgramme;
    std::optional<QString> cachedSchedule;
    QStringList kept;
    // Goes up as a read begins, so failed and delayed reads count too.
    int scheduleReads = 0;
    std::chrono::milliseconds scheduleDelay{0};
    QList<QUrl> opened;
    // False plays a device that has no app for the address.
    bool openAnswer = true;
};

// Takes the pointer by value so that the coroutine's frame shares ownership of the fake while it
// is suspended in the delay. A reference could dangle if the fixture went first.
QCoro::Task<std::optional<QJsonObject>> pcReadSchedule(std::shared_ptr<FakeProcurement> fake, QString) {
    ++fake->scheduleReads;
    // Without a delay the coroutine never suspends, and the read is over by the time the call
    // returns.
    if (fake->scheduleDelay.count() > 0) {
        co_await async::delay(fake->scheduleDelay);
    }
    // Looked at after the delay, so the flag's value at the end of the wait decides the outcome.
    if (fake->scheduleFails) {
        throw std::runtime_error("offline");
    }
    // Hands out a copy, which leaves the fake able to give the same answer to the next load.
    co_return std::optional<QJsonObject>(fake->schedule);
}
QCoro::Task<std::optional<QString>> pcReadProgramme(std::shared_ptr<FakeProcurement> fake, QString) {
    if (fake->programmeFails) {
        throw std::runtime_error("offline");
    }
    co_return std::optional<QString>(fake->programme);
}
QCoro::Task<> pcKeep(std::shared_ptr<FakeProcurement> fake, QString, QString answer) {
    fake->kept.append(answer);
    co_return;
}
QCoro::Task<bool> pcOpen(std::shared_ptr<FakeProcurement> fake, QUrl url) {
    fake->opened.append(url);
    co_return bool(fake->openAnswer);
}

// Each call makes a new set of sources over the same fake, and every callable that uses the fake
// holds a share of it. The fake holds nothing of the sources, so there is no ownership cycle.
std::shared_ptr<const MobileProcurementSources> pcSources(const std::shared_ptr<FakeProcurement> &fake) {
    auto sources = std::make_shared<MobileProcurementSources>();
    sources->schedule = std::bind_front(pcReadSchedule, fake);
    sources->programme = std::bind_front(pcReadProgramme, fake);
    sources->cachedProgramme = [fake](QString) { return fake->cachedProgramme; };
    sources->cachedSchedule = [fake](QString) { return fake->cachedSchedule; };
    sources->keepSchedule = std::bind_front(pcKeep, fake);
    sources->now = [] { return QDateTime(pcToday, QTime(8, 0)); };
    return sources;
}

// Member order matters: members are destroyed in reverse, so the window and the view inside it go
// while the container they read from is still alive. The view pointer doesn't own; the window does
// once open() has added the view to its layout.
struct ProcurementFixture {
    std::shared_ptr<FakeProcurement> fake = std::make_shared<FakeProcurement>();
    state::ProviderContainer container;
    QWidget window;
    MobileProcurementSchedule *view = nullptr;

    ProcurementFixture() {
        // The override has to be in place before a view is created, since the view loads through
        // this provider. The lambda captures the pointer and not the fixture, so it doesn't depend
        // on the fixture's address.
        container.overrideProvider(mobileProcurementSourcesProvider,
                                   state::Provider<std::shared_ptr<const MobileProcurementSources>>(
                                       [fake = fake](state::Ref &) { return pcSources(fake); },
                                       state::Lifetime::KeepAlive, QStringLiteral("fakeProcurementSources")));
        state::attachProviderContainer(&window, &container);
        // Constructed with the window as parent, the layout installs itself there and is owned by
        // it, so nothing needs to hold the pointer.
        new QVBoxLayout(&window);
        window.resize(390, 844);
    }
    // Builds the view, shows it and returns once its first load has ended, whether that gave data
    // or an error. Call it once per fixture, after the fake is filled in.
    MobileProcurementSchedule *open() {
        MobileProcurementSchedule::Services services;
        services.openUrl = std::bind_front(pcOpen, fake);
        view = new MobileProcurementSchedule({QStringLiteral("p1"), 0}, services);
        window.layout()->addWidget(view);
        window.show();
        // A timeout fails the test here; the view is still there for the test to go on with.
        (void)waitFor([&] { return !view->refreshing(); }, "the procurement schedule to load");
        // Lets work queued by the end of the load run, so the labels are up to date before a test
        // reads them.
        runQueuedWork(10);
        return view;
    }
    // Texts of the labels with this object name, hidden ones left out. An empty list therefore
    // means either that no such label exists or that it is hidden, which is how the tests check
    // that a text is not shown.
    QStringList texts(const QString &name) const {
        runQueuedWork();
        QStringList found;
        for (const QLabel *label : view->findChildren<QLabel *>(name)) {
            // Asks about visibility only up to the view, so the answer doesn't depend on whether
            // the platform has really put the window on screen.
            if (label->isVisibleTo(view)) {
                found << label->text();
            }
        }
        return found;
    }
    // The trades in the order the view lists them, after search and filter.
    QStringList trades() const {
        QStringList found;
        for (const ProcurementScheduleRow &row : view->shownRows()) {
            found << row.trade;
        }
        return found;
    }
};

} // namespace procurementtest
} // namespace

using namespace procurementtest;

class TestSiteProcurement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tradesOnADate_data() {
        QTest::addColumn<QString>("programme");
        QTest::addColumn<QStringList>("trades");
        const QString day = QStringLiteral("2026-05-06");
        // Every task here covers the day, so only its type or its trade can rule it out. The
        // hand-built one uses snake_case keys and a capitalised type, and is left out as well.
        QTest::newRow("summary, section, unallocated and blank skipped")
            << pcProgramme(
                   {pcTask("Roofing", day, day, "summary"), pcTask("Joinery", day, day, "section"),
                    pcTask("Unallocated", day, day), pcTask("  ", day, day),
                    QJsonObject{{"task_type", "Summary"}, {"trade", "Paint"}, {"start_date", day}, {"end_date", day}},
                    pcTask("Groundworks", day, day)})
            << QStringList{"Groundworks"};
        // The whole bar, 1 to 20 May, covers the 6th, but its segments run 1 to 5 and 12 to 20
        // May. The day falls in the gap, so Drylining is not planned. The second segment uses the
        // other key spelling.
        QJsonObject split = pcTask("Drylining", "2026-05-01", "2026-05-20");
        split.insert("segments", QJsonArray{QJsonObject{{"startDate", "2026-05-01"}, {"endDate", "2026-05-05"}},
                                            QJsonObject{{"start_date", "2026-05-12"}, {"end_date", "2026-05-20"}}});
        // The reverse case: the bar ends on 2 May, yet a segment covers the 6th and 7th, so
        // Plastering is planned.
        QJsonObject splitToday = pcTask("Plastering", "2026-05-01", "2026-05-02");
        splitToday.insert("segments", QJsonArray{QJsonObject{{"startDate", "2026-05-06"}, {"endDate", "2026-05-07"}}});
        QTest::newRow("a split bar is judged on its segments")
            << pcProgramme({split, splitToday}) << QStringList{"Plastering"};
        // Brickwork starts on the day and Scaffold ends on it, so both count; Windows starts one
        // day later and doesn't. Roofing's times with a zone suffix count as 6 May.
        QTest::newRow("both ends inclusive, zoned dates by their day")
            << pcProgramme({pcTask("Brickwork", "2026-05-06", "2026-05-08"), pcTask("Scaffold", "2026-05-01", day),
                            pcTask("Windows", "2026-05-07", "2026-05-09"),
                            pcTask("Roofing", "2026-05-06T00:00:00.000Z", "2026-05-06T23:00:00Z")})
            << QStringList{"Brickwork", "Roofing", "Scaffold"};
        // "&" and "and", case and spacing don't make a different trade, so two tasks give one
        // entry, in the wording of the later one: trimmed at the ends, its inner double space
        // kept. Comparing in lower case puts "brickwork" before "Carpentry"; a plain character
        // sort would put the capital first.
        QTest::newRow("one trade in the later wording, sorted lower-case")
            << pcProgramme({pcTask("Mechanical & Electrical", day, day), pcTask("brickwork", day, day),
                            pcTask(" mechanical  and electrical", day, day), pcTask("Carpentry", day, day)})
            << QStringList{"brickwork", "Carpentry", "mechanical  and electrical"};
        // Text that can't be parsed, or whose tasks are not an array, gives an empty list and no
        // exception.
        QTest::newRow("undecodable") << QStringLiteral("{tasks") << QStringList();
        QTest::newRow("no task list") << QStringLiteral(R"({"tasks": {}})") << QStringList();
        // Both dates are needed. A lone start is not taken as a one-day task.
        QTest::newRow("a task without an end")
            << pcProgramme({QJsonObject{{"trade", "Roofing"}, {"startDate", day}}}) << QStringList();
    }
    void tradesOnADate() {
        QFETCH(QString, programme);
        QFETCH(QStringList, trades);
        QCOMPARE(plannedProcurementTradesOnDate(programme, pcToday), trades);
    }

    void searchAndFilter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("outstanding");
        QTest::addColumn<QStringList>("trades");
        // The packages are stored with Roofing first, so these lists also pin the sorting by
        // trade.
        QTest::newRow("everything") << "" << false << QStringList{"Electrical", "Joinery", "Roofing"};
        // The search is trimmed and ignores case: "  po-77 " finds the package whose order number
        // is PO-77.
        QTest::newRow("order number, spaces round") << "  po-77 " << false << QStringList{"Roofing"};
        QTest::newRow("company, any case") << "SPARKS" << false << QStringList{"Electrical"};
        QTest::newRow("contact") << "rae" << false << QStringList{"Electrical", "Joinery", "Roofing"};
        // Only the package with orderPlaced drops out; one that was contacted and one with a blank
        // status both still count as outstanding.
        QTest::newRow("outstanding only") << "" << true << QStringList{"Electrical", "Joinery"};
        QTest::newRow("nothing") << "plumb" << false << QStringList();
    }
    void searchAndFilter() {
        QFETCH(QString, search);
        QFETCH(bool, outstanding);
        QFETCH(QStringList, trades);
        ProcurementFixture fixture;
        // The fake has no programme here, so no rows are added for planned trades and the figures
        // count these three packages alone.
        fixture.fake->schedule = QJsonObject{
            {"procurement_schedule",
             QJsonArray{pcPackage("a", "Roofing", "Top Roofs", "orderPlaced", "PO-77"),
                        pcPackage("b", "Joinery", "Woods", "contacted"), pcPackage("c", "Electrical", "Sparks", "")}}};
        MobileProcurementSchedule *view = fixture.open();
        view->setSearchText(search);
        view->setOrdersOutstandingOnly(outstanding);
        QCOMPARE(fixture.trades(), trades);
        // The figures count every package whatever the filters.
        QCOMPARE(fixture.texts(QStringLiteral("procurementPackages")), QStringList{"3"});
        // One of three has its order placed, which leaves two to order, the blank status among
        // them.
        QCOMPARE(fixture.texts(QStringLiteral("procurementOrdered")), QStringList{"1"});
        QCOMPARE(fixture.texts(QStringLiteral("procurementToOrder")), QStringList{"2"});
        // With rows on show the label must be absent or hidden, hence the empty list.
        QCOMPARE(fixture.texts(QStringLiteral("procurementEmpty")),
                 trades.isEmpty() ? QStringList{"No packages match these filters."} : QStringList());
    }

    // The programme's start replaces the stored site date; today's trades name their companies.
    void packagesTakeTheirSiteDatesFromTheProgramme() {
        ProcurementFixture fixture;
        QJsonObject roofing = pcPackage("a", "Roofing", "Top Roofs", "quoteReceived");
        roofing.insert("lead_time", 2);
        roofing.insert("lead_time_unit", "weeks");
        // Must lose to the programme's 20 May. If it were used, the order date checked below would
        // come out as 18 March.
        roofing.insert("programme_start_date", "2026-04-01");
        roofing.insert("contact_number", "+44 (0)161 000-111");
        // The same trade in another case is not merged: it stays a row of its own.
        QJsonObject second = pcPackage("b", "roofing", " Slate Co ", "orderPlaced");
        fixture.fake->schedule = QJsonObject{{"procurement_schedule", QJsonArray{roofing, second}}};
        fixture.fake->programme = pcProgramme(
            {pcTask("Roofing", "2026-05-20", "2026-05-29"), pcTask("Brickwork", "2026-05-06", "2026-05-06")});
        MobileProcurementSchedule *view = fixture.open();
        // Brickwork has no package, so its row is a blank one added for the programme's trade. The
        // two roofing packages follow it.
        QCOMPARE(fixture.trades(), QStringList({"Brickwork", "Roofing", "roofing"}));
        // Only Brickwork covers 6 May; Roofing doesn't start until the 20th.
        QCOMPARE(fixture.texts(QStringLiteral("procurementTodayTrade")), QStringList{"Brickwork"});
        QCOMPARE(fixture.texts(QStringLiteral("procurementTodayDate")), QStringList{"Wednesday 6 May"});
        QCOMPARE(fixture.texts(QStringLiteral("procurementSubtitle")),
                 QStringList{"QS schedule • planned site dates from the programme"});

        // Opens one package by its id. The collection below skips hidden details, so it sees those
        // of the opened package only.
        view->togglePackage(QStringLiteral("a"));
        runQueuedWork();
        QStringList details;
        for (const QWidget *detail : view->findChildren<QWidget *>(QStringLiteral("procurementDetail"))) {
            if (detail->isVisibleTo(view)) {
                details << detail->property("label").toString() + QLatin1Char('=') +
                               detail->findChild<QLabel *>(QStringLiteral("procurementDetailValue"))->text();
            }
        }
        // The order date is worked back from the programme's start: 20 May less 2 weeks is 6 May.
        QCOMPARE(details, QStringList({"Order needed by=6 May 2026", "Order reference=Not recorded",
                                       "Lead time=2 weeks", "Contact=Rae"}));
        QVERIFY(fixture.texts(QStringLiteral("procurementSiteDate")).contains(QStringLiteral("On site 20 May 2026")));
        auto *phone = view->findChild<QAbstractButton *>(QStringLiteral("procurementPhone"));
        QVERIFY(phone);
        // Set before the click, because the answer is read while the address is being opened.
        fixture.fake->openAnswer = false;
        phone->click();
        PELLORIN_WAIT_FOR([&] { return !fixture.fake->opened.isEmpty(); }, "an address to open");
        // Spaces, brackets and the hyphen are dropped from the stored number, leaving the plus and
        // the digits.
        QCOMPARE(fixture.fake->opened.first(), QUrl(QStringLiteral("tel:+440161000111")));
        runQueuedWork();
        bool told = false;
        // Looks under the whole window and not just the view, so the check holds wherever in the
        // window the notice is placed.
        for (const QLabel *label : fixture.window.findChildren<QLabel *>()) {
            told = told || label->text() == QStringLiteral("No suitable app is available to open this contact.");
        }
        QVERIFY(told);
    }

    void theDeviceCopiesStandIn() {
        {
            // The programme unread: its cached copy, and the offline line.
            ProcurementFixture fixture;
            // The schedule itself is read but empty, so any row must come from the programme's
            // copy.
            fixture.fake->schedule = QJsonObject{{"procurement_schedule", QJsonArray()}};
            fixture.fake->programmeFails = true;
            fixture.fake->cachedProgramme = pcProgramme({pcTask("Roofing", "2026-05-06", "2026-05-06")});
            MobileProcurementSchedule *view = fixture.open();
            QVERIFY(view->data() && view->data()->offline);
            QCOMPARE(fixture.texts(QStringLiteral("procurementOffline")),
                     QStringList{"Offline copy — order status may have changed."});
            QCOMPARE(fixture.trades(), QStringList{"Roofing"}); // a blank row for the programme's trade
            // The schedule's fresh answer is kept, as compact JSON, even though the programme
            // could not be read.
            QCOMPARE(fixture.fake->kept, QStringList{R"({"procurement_schedule":[]})"});
        }
        {
            // No programme at all: the stored site dates, no blank rows.
            ProcurementFixture fixture;
            QJsonObject roofing = pcPackage("a", "Roofing", "", "outstanding");
            roofing.insert("programme_start_date", "2026-06-01");
            fixture.fake->schedule = QJsonObject{{"procurement_schedule", QJsonArray{roofing}}};
            MobileProcurementSchedule *view = fixture.open();
            QCOMPARE(view->data()->rows.size(), 1);
            QCOMPARE(view->data()->rows.first().programmeStartDate, std::optional<QDate>(QDate(2026, 6, 1)));
            // A programme read that succeeds with nothing is not an offline load; only the failed
            // read in the block above sets the flag.
            QVERIFY(!view->data()->offline);
            QCOMPARE(fixture.texts(QStringLiteral("procurementTodayEmpty")),
                     QStringList{"Programme dates are not available yet."});
        }
        {
            // The schedule unread: the kept answer.
            auto fake = std::make_shared<FakeProcurement>();
            // This part calls the loader without a view, because the view turns a failure into a
            // message while the loader's task throws it.
            fake->scheduleFails = true;
            fake->cachedSchedule = R"({"procurement_schedule":[{"id":"a","trade":"Roofing"}]})";
            const MobileProcurementData data = async::waitForTask(loadMobileProcurement(pcSources(fake), "p1"));
            QVERIFY(data.offline);
            QCOMPARE(data.rows.size(), 1);
            // A copy that can't be parsed is worth no more than none at all: in both cases the
            // load fails instead of returning an empty schedule.
            fake->cachedSchedule = QStringLiteral("not json");
            QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(loadMobileProcurement(pcSources(fake), "p1")));
            fake->cachedSchedule.reset();
            QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(loadMobileProcurement(pcSources(fake), "p1")));
        }
    }

    void theEmptyTexts() {
        ProcurementFixture fixture;
        // A programme that was read but has no tasks. That is what gives "No trades are scheduled"
        // below; with no programme the text is "Programme dates are not available yet."
        fixture.fake->programme = pcProgramme({});
        fixture.open();
        QCOMPARE(fixture.texts(QStringLiteral("procurementEmpty")),
                 QStringList{"No procurement packages yet. Packages and contacts appear here when added to the "
                             "desktop schedule or programme."});
        QCOMPARE(fixture.texts(QStringLiteral("procurementTodayEmpty")),
                 QStringList{"No trades are scheduled in the programme for today."});
    }

    // A failed refresh keeps what was shown beside the error; three refreshes at once are one load.
    void refreshes() {
        ProcurementFixture fixture;
        fixture.fake->schedule =
            QJsonObject{{"procurement_schedule", QJsonArray{pcPackage("a", "Roofing", "Top Roofs", "orderPlaced")}}};
        MobileProcurementSchedule *view = fixture.open();
        // Opening the view reads the schedule exactly once, which is the base for the count
        // further down.
        QCOMPARE(fixture.fake->scheduleReads, 1);
        fixture.fake->scheduleFails = true;
        // The refresh ends normally although the read throws: the view catches the failure and
        // reports it through errorMessage().
        async::waitForTask(view->refresh());
        QCOMPARE(view->errorMessage(),
                 std::optional<QString>("Could not refresh procurement. Pull down or tap Retry."));
        QCOMPARE(fixture.texts(QStringLiteral("procurementError")),
                 QStringList{"Could not refresh procurement. Pull down or tap Retry."});
        QCOMPARE(fixture.trades(), QStringList{"Roofing"});

        fixture.fake->scheduleFails = false;
        // Holds the next load open long enough for both clicks below to land while it is still
        // running.
        fixture.fake->scheduleDelay = std::chrono::milliseconds(100);
        const int before = fixture.fake->scheduleReads;
        // A changed token starts a load within the call itself, so refreshing() is already true on
        // the next line.
        view->setRefreshToken(1);
        QVERIFY(view->refreshing());
        view->findChild<QAbstractButton *>(QStringLiteral("procurementRetry"))->click();
        view->findChild<QAbstractButton *>(QStringLiteral("procurementRefresh"))->click();
        PELLORIN_WAIT_FOR([&] { return !view->refreshing(); }, "the schedule's refresh to end");
        // Reads are counted as they begin, so a second load started by either click would show
        // here. Both joined the running one.
        QCOMPARE(fixture.fake->scheduleReads, before + 1);
        // A refresh that succeeds clears the earlier error.
        QVERIFY(!view->errorMessage());
    }
};

PELLORIN_TEST_MAIN(TestSiteProcurement)
#include "test_site_procurement.moc"
