// The Programme & Resources screen offscreen over a programme kept in memory: its load states,
// groups and cards, the autosave, the save on back and on leaving any other way, the date changes
// and the refresh guards.

#include "features/site/presentation/mobile_programme_screen.h"
#include "features/site/presentation/programme_date_sheet.h"
#include "features/site/presentation/programme_row_views.h"
#include "features/site/presentation/site_items_views.h"
#include "shared/kit/buttons.h"
#include "programme_screen_fakes.h"

#include "async/wait_for.h"
#include "core/values/instant.h"
#include "core/theme/site_palette.h"
#include "shared/kit/transient_message.h"

#include "event_turns.h"
#include "scoped_time_zone.h"

#include <QAbstractButton>
#include <QCborArray>
#include <QCborMap>
#include <QBuffer>
#include <QImage>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

namespace {
namespace programmescreentest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using site::MobileProgrammeDateAdjustment;

// Groundworks (two rows, one started) and Roof (four rows, three done), and a row of no section.
const char *threeGroups = R"({"tasks":[
  {"id":"g","type":"section","name":"Groundworks"},
  {"id":"r","type":"section","name":"Roof"},
  {"id":"1","name":"Dig","sectionId":"g","startDate":"2026-03-02","endDate":"2026-03-06","actual":40},
  {"id":"2","name":"Pour","sectionId":"g","startDate":"2026-03-09","endDate":"2026-03-13","actual":0,
   "dependencies":[{"predecessorId":"1"}]},
  {"id":"3","name":"Trusses","sectionId":"r","actual":100},
  {"id":"4","name":"Felt","sectionId":"r","actual":100},
  {"id":"5","name":"Tiles","sectionId":"r","actual":100},
  {"id":"6","name":"Ridge","sectionId":"r","actual":90},
  {"id":"7","name":"Skip hire","actual":0}]})";

// Six sections of ten rows in progress: far more cards than a phone screen shows.
QByteArray longProgramme() {
    QJsonArray tasks;
    for (int section = 0; section < 6; ++section) {
        // Sections are s0 to s5 and rows t0-0 to t5-9, so the sixth row of the fourth section is
        // t3-5. The rows point to their section by this id.
        const QString sectionId = QStringLiteral("s%1").arg(section);
        tasks.append(
            QJsonObject{{"id", sectionId}, {"type", "section"}, {"name", QStringLiteral("Phase %1").arg(section)}});
        for (int row = 0; row < 10; ++row) {
            // Progress of 40 keeps all six sections in progress, so they start open. At 0 or 100
            // they would start folded and have no cards to scroll through.
            tasks.append(QJsonObject{{"id", QStringLiteral("t%1-%2").arg(section).arg(row)},
                                     {"name", QStringLiteral("Activity %1").arg(row)},
                                     {"sectionId", sectionId},
                                     {"startDate", "2026-03-02"},
                                     {"endDate", "2026-03-06"},
                                     {"actual", 40}});
        }
    }
    return QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact);
}

// Holds the window, the fake backend and the answers that the screen's dialogs will give. The
// service callbacks read these fields when they are called, so a test can change an answer after
// open() and the next click uses it.
struct ScreenHost {
    QWidget window;
    std::shared_ptr<ProgrammeBackend> backend = std::make_shared<ProgrammeBackend>();
    std::shared_ptr<HandTimerState> timer = std::make_shared<HandTimerState>();
    // Becomes null when the screen is deleted, whether by a test or through onBack, so its end can
    // be noticed without a dangling pointer.
    QPointer<MobileProgrammeScreen> screen;
    int closed = 0;
    bool typing = false;
    // The answer of the date sheet. Left empty, it stands for a sheet that was closed without a
    // change.
    std::optional<MobileProgrammeDateAdjustment> nextAdjustment;
    QStringList nextPhotos;
    // Filled in step with statesAtPrint: the entries at one index are the percentages handed to a
    // print and the programme as stored at that moment.
    QList<QMap<QString, int>> printed;
    QStringList statesAtPrint;
    bool failPrint = false;

    ScreenHost() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(390, 844);
    }
    MobileProgrammeScreen *open(const char *state = threeGroups, bool areas = false) {
        // Set before the screen is built, so that its first load finds the programme. fromUtf8
        // copies the text, so the pointer has to stay valid just for this call.
        backend->state = QString::fromUtf8(state);
        MobileProgrammeServices services;
        services.store = programmeBackendStore(backend);
        // The screen gets a timer object of its own, while the state behind it is shared with the
        // host. That lets a test see what is pending and let the time elapse by hand.
        services.makeTimer = [t = timer] { return std::make_unique<HandSaveTimer>(t); };
        // A fixed day inside the dates of row 1, 2 to 6 March, so the results do not change with
        // the day of the run.
        services.today = [] { return QDate(2026, 3, 4); };
        services.userIsTyping = [this] { return typing; };
        services.pickPhotos = [this](QWidget *) { return answerPhotos(nextPhotos); };
        services.adjustDates = [this](QWidget *, std::optional<MobileProgrammeDateAdjustment>,
                                      QList<site::MobileProgrammeTask>,
                                      site::MobileProgrammeTask) { return answerAdjustment(nextAdjustment); };
        services.printProgramme = [this](QWidget *, Project, QMap<QString, int> actuals) {
            return recordPrint(this, std::move(actuals));
        };
        // Without this service the screen has no view for the workforce area, so tests that need
        // one ask for it. The label's object name is how shown() finds it.
        if (areas) {
            services.workforceArea = [](QWidget *parent) {
                auto *view = new QLabel(QStringLiteral("Workforce"), parent);
                view->setObjectName(QStringLiteral("fakeWorkforce"));
                return view;
            };
        }
        SiteScreenContext context;
        context.project.id = QStringLiteral("p1");
        context.project.projectName = QStringLiteral("Unit 4 & 5");
        context.project.siteManagerName = QStringLiteral("Sam Site");
        context.onBack = [this] {
            ++closed;
            if (screen) {
                // Deletion waits for the event loop, because this callback is run by the screen:
                // deleting it here would destroy the object whose code is still on the stack.
                screen->deleteLater();
            }
        };
        // Made without a parent; adding it to the layout hands it to the window, which then owns
        // it.
        screen = new MobileProgrammeScreen(context, services);
        window.layout()->addWidget(screen);
        window.show();
        // A timeout fails the test here; the screen is still there for the test to go on with.
        (void)waitFor([this] { return screen && !screen->loading(); }, "the programme screen to load");
        // Lets work queued by the load finish, so that a test finds the list as the user would see
        // it.
        runQueuedWork();
        return screen;
    }
    // The coroutines are static functions with parameters rather than lambdas with captures.
    // Parameters are copied into the coroutine's frame, whereas captures live in the lambda object
    // and are gone once that is destroyed.
    static QCoro::Task<QStringList> answerPhotos(QStringList photos) { co_return photos; }
    static QCoro::Task<> recordPrint(ScreenHost *host, QMap<QString, int> actuals) {
        // Both records are made before the failure is thrown, so a print that fails is counted in
        // printed as well.
        host->printed << actuals;
        host->statesAtPrint << host->backend->state.value_or(QString());
        if (host->failPrint) {
            throw AppError(QStringLiteral("no printer"));
        }
        co_return;
    }
    static QCoro::Task<std::optional<MobileProgrammeDateAdjustment>>
    answerAdjustment(std::optional<MobileProgrammeDateAdjustment> change) {
        co_return change;
    }
    // Several widgets can carry the same name, for instance an old one not yet removed, so the
    // first that is not hidden within the window is returned. The result is null when there is
    // none; callers use that to check that something is absent.
    QWidget *shown(const QString &name) const {
        runQueuedWork();
        for (QWidget *widget : window.findChildren<QWidget *>(name)) {
            if (widget->isVisibleTo(&window)) {
                return widget;
            }
        }
        return nullptr;
    }
    // Titles come in the order of the widget tree, which lets a test check the order of the
    // groups. Unlike shown(), this does not filter out hidden labels.
    QStringList sectionTitles() const {
        runQueuedWork();
        QStringList titles;
        for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("programmeSectionTitle"))) {
            titles << label->text();
        }
        return titles;
    }
    // The key is the full one, prefix included: "section:r" looks for the object
    // "programmeSection-section:r". Returns null when there is no such toggle.
    MobileProgrammeSummaryToggle *toggle(const QString &key) const {
        return screen->findChild<MobileProgrammeSummaryToggle *>(QStringLiteral("programmeSection-") + key);
    }
};

// Both ends move by the same number of days, so the length stays the same: 2 to 6 March with a
// shift of 3 becomes 5 to 9 March. A test that wants an uneven move changes revisedEnd afterwards.
MobileProgrammeDateAdjustment moveOf(const QString &id, QDate oldStart, QDate oldEnd, int shift, bool linked,
                                     QStringList followers = {}) {
    MobileProgrammeDateAdjustment change;
    change.taskId = id;
    change.taskName = QStringLiteral("Row ") + id;
    change.trade = QStringLiteral("Groundworks");
    change.oldStart = oldStart;
    change.oldEnd = oldEnd;
    change.revisedStart = oldStart.addDays(shift);
    change.revisedEnd = oldEnd.addDays(shift);
    change.reason = QStringLiteral("Rain");
    change.responsibility = QStringLiteral("Weather");
    change.changedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    change.moveLinkedRows = linked;
    change.linkedRowIds = followers;
    return change;
}

// The tests make their own hosts or windows, so no state passes from one to the next. A plain
// check straight after an action means that the change must be immediate; the QTRY forms are for
// results that arrive through the event loop.
class TestProgrammeScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failed load says so with a retry; the retry shows the rows, grouped in the order sections
    // first appear, the row of no section under "Programme works"; a programme without rows says
    // it is not set up.
    void theListShowsItsLoadStates() {
        ScreenHost host;
        // Has to be set before open(), since the first load happens inside it.
        host.backend->failLoad = true;
        MobileProgrammeScreen *screen = host.open();
        // The cast gives null both for a missing widget and for one of another type, so the check
        // below covers the two cases.
        auto *error = qobject_cast<QLabel *>(host.shown(QStringLiteral("programmeLoadError")));
        QVERIFY(error);
        QCOMPARE(error->text(),
                 QStringLiteral("The programme could not be loaded. Check the connection and try again."));
        QVERIFY(!host.shown(QStringLiteral("programmePositionSummary")));
        host.backend->failLoad = false;
        qobject_cast<QAbstractButton *>(host.shown(QStringLiteral("programmeRetry")))->click();
        // A load that failed again would also end with loading() false, so the error flag is
        // tested together with it.
        QTRY_VERIFY(!screen->loading() && !screen->loadError());
        QCOMPARE(host.sectionTitles(), (QStringList{QStringLiteral("Groundworks"), QStringLiteral("Roof"),
                                                    QStringLiteral("Programme works")}));
        QVERIFY(host.shown(QStringLiteral("programmePositionSummary")));

        ScreenHost empty;
        // A section is not a row: a programme holding nothing but a section counts as empty.
        empty.open(R"({"tasks":[{"id":"g","type":"section","name":"Groundworks"}]})");
        QVERIFY(empty.shown(QStringLiteral("programmeEmpty")));
        QVERIFY(!empty.shown(QStringLiteral("programmePositionSummary")));
    }

    // A section in progress starts open, one not started or finished starts folded; the last
    // incomplete row of a section set to 100 folds it, counting all its rows complete.
    void sectionsStartOpenWhileInProgressAndFoldWhenComplete() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        // Groundworks has a row at 40 and Roof one at 90, so both are open. Skip hire at 0 leaves
        // the group of unsectioned rows folded; the key of that group has no "section:" prefix.
        QCOMPARE(screen->collapsedSections(), (QSet<QString>{QStringLiteral("programme-works")}));
        QVERIFY(screen->card(QStringLiteral("1")));
        // Rows 3, 4 and 5 stand at 100 and row 6 at 90. Complete means 100, so 90 does not count.
        QCOMPARE(host.toggle(QStringLiteral("section:r"))->countText(), QStringLiteral("3 of 4 rows complete"));
        screen->card(QStringLiteral("6"))->slider()->setValue(100);
        // The section is marked folded within the slider's own signal, while its cards go in a
        // later turn of the event loop. That is why this check is direct and the next one waits.
        QVERIFY(screen->collapsedSections().contains(QStringLiteral("section:r")));
        QTRY_VERIFY(!screen->card(QStringLiteral("6")));
        QCOMPARE(host.toggle(QStringLiteral("section:r"))->countText(), QStringLiteral("4 of 4 rows complete"));
        QVERIFY(!host.toggle(QStringLiteral("section:r"))->expanded());
    }

    // The card's status and band for its planned and current progress.
    void aCardShowsItsBandAndStatus_data() {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("actual");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("band");
        // The first two rows mark the edge between the bands: 50 - 45 = 5 still counts as slightly
        // behind, and 50 - 40 = 10 does not. The status text is the same for both.
        QTest::newRow("within five behind") << 50 << 45 << "Behind Plan" << siteRole::progressSlightlyBehind;
        QTest::newRow("further behind") << 50 << 40 << "Behind Plan" << siteRole::progressBehind;
        QTest::newRow("on plan") << 50 << 50 << "In Progress" << siteRole::progressOnPlan;
        QTest::newRow("not started, none planned") << 0 << 0 << "Not Started" << siteRole::progressOnPlan;
        QTest::newRow("complete") << 50 << 100 << "Complete" << siteRole::progressOnPlan;
    }
    void aCardShowsItsBandAndStatus() {
        QFETCH(int, planned);
        QFETCH(int, actual);
        QFETCH(QString, status);
        QFETCH(QRgb, band);
        ScreenHost host;
        // The row starts at 20, which is none of the tested values, so each setValue() is a real
        // change; it also makes the section start open. The second row stays at 0 so that setting
        // the first to 100 does not complete the section and fold the card away.
        const QByteArray state = QStringLiteral(R"({"tasks":[{"id":"1","name":"Dig","actual":20,"plannedOverride":%1},)"
                                                R"({"id":"2","name":"Pour","actual":0}]})")
                                     .arg(planned)
                                     .toUtf8();
        MobileProgrammeScreen *screen = host.open(state.constData());
        QVERIFY(screen->card(QStringLiteral("1")));
        screen->card(QStringLiteral("1"))->slider()->setValue(actual);
        // Fetched again after the change, because the list may have made its cards anew and the
        // earlier pointer must not be relied on.
        MobileProgrammeRowCard *card = screen->card(QStringLiteral("1"));
        QVERIFY(card);
        QCOMPARE(card->statusText(), status);
        QCOMPARE(card->bandColour(), siteColour(band));
        QCOMPARE(card->actualText(), QString::number(actual) + QLatin1Char('%'));
    }

    // The field takes whole numbers and shows the snapped value at once; other text changes nothing.
    void theProgressFieldSnapsToFive() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        QLineEdit *input = screen->card(QStringLiteral("1"))->input();
        input->setFocus();
        // Selecting the text first makes the typed key replace the 40 in the field instead of
        // adding a digit to it.
        input->selectAll();
        QTest::keyClicks(input, QStringLiteral("8"));
        // 8 lies between 5 and 10 and is nearer to 10. The stored progress and the text in the
        // field must agree on the snapped value.
        QCOMPARE(screen->progress().value(QStringLiteral("1")), 10.0);
        QCOMPARE(input->text(), QStringLiteral("10"));
        input->selectAll();
        QTest::keyClicks(input, QStringLiteral("x"));
        // The x replaced the selected text, yet it is not a whole number, so the stored progress
        // stays at 10.
        QCOMPARE(screen->progress().value(QStringLiteral("1")), 10.0);
    }

    // Back with nothing changed closes without a write; after a slider move it writes the row and
    // closes without a record when nothing else changed and the value went back.
    void backSavesOnlyWhatChanged() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        screen->topBar()->backButton()->click();
        // Closing runs through a coroutine, so the count is waited for rather than read at once.
        QTRY_COMPARE(host.closed, 1);
        QCOMPARE(host.backend->saves.size(), 0);

        ScreenHost moved;
        screen = moved.open();
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        screen->card(QStringLiteral("1"))->slider()->setValue(40);
        // The autosave timer is not made to elapse here, so the one write counted below comes from
        // back. The row counts as touched although it ended on its old value of 40, which explains
        // a write without a record.
        screen->topBar()->backButton()->click();
        QTRY_COMPARE(moved.closed, 1);
        QCOMPARE(moved.backend->saves.size(), 1);
        QCOMPARE(moved.backend->created.size(), 0);
    }

    // The programme update filed on back freezes each row's dates in the form the programme holds
    // them: a plain date as local midnight, a local time as written, a zoned time in UTC.
    void theFiledSnapshotKeepsEachDateInItsForm() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open(R"({"tasks":[
          {"id":"1","name":"Dig","startDate":"2026-03-02","endDate":"2026-03-06T16:30:00","actual":40},
          {"id":"2","name":"Pour","startDate":"2026-03-09T07:00:00Z","endDate":"2026-03-13T18:00:00+01:00"}]})");
        // Going from 40 to 60 is what gives back something to file; the dates themselves are not
        // touched.
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        screen->topBar()->backButton()->click();
        QTRY_COMPARE(host.closed, 1);
        QCOMPARE(host.backend->created.size(), 1);
        const QCborMap entry = host.backend->created.first().clientJournal.first();
        QStringList dates;
        // Start and end are taken row by row, so the list holds the two dates of row 1 and then
        // the two of row 2.
        for (const QCborValue &row : entry.value(QStringLiteral("tasks")).toArray()) {
            dates << row.toMap().value(QStringLiteral("start_date")).toString()
                  << row.toMap().value(QStringLiteral("end_date")).toString();
        }
        // 18:00 at +01:00 is 17:00 in UTC, and the Z marks it as such. The first two have no zone
        // and get no Z: adding one would move them for a reader in another zone.
        QCOMPARE(dates, (QStringList{"2026-03-02T00:00:00.000", "2026-03-06T16:30:00.000", "2026-03-09T07:00:00.000Z",
                                     "2026-03-13T17:00:00.000Z"}));
    }

    // The update filed on a summer afternoon links today's site report created last, one raised
    // at 00:30 (stored in UTC as 23:30 the day before) included.
    void theFiledUpdateLinksTodaysReportByTheLocalDay() {
        // Must be in place before any local time is made. In June London is one hour ahead of UTC,
        // which puts 23:30 UTC on 2 June at 00:30 on 3 June.
        const testing::ScopedTimeZone london("Europe/London");
        ScreenHost host;
        host.backend->now = QDateTime(QDate(2026, 6, 3), QTime(14, 5));
        ProjectActionItem earlyToday;
        earlyToday.id = QStringLiteral("early-today");
        earlyToday.projectId = QStringLiteral("p1");
        earlyToday.category = QStringLiteral("Site meeting report");
        earlyToday.title = QStringLiteral("Site visit");
        earlyToday.raisedAt = *Instant::parse(QStringLiteral("2026-06-02T23:30:00Z"));
        // Raised first but created last, at 10:00 UTC against 08:00 for the other report. Choosing
        // by the time raised would pick the other one.
        earlyToday.createdAt = *Instant::parse(QStringLiteral("2026-06-03T10:00:00Z"));
        ProjectActionItem morning = earlyToday;
        morning.id = QStringLiteral("morning");
        morning.raisedAt = *Instant::parse(QStringLiteral("2026-06-03T08:00:00Z"));
        morning.createdAt = morning.raisedAt;
        // The expected report stands second, so simply taking the first in the list would fail the
        // checks.
        host.backend->records = {morning, earlyToday};
        MobileProgrammeScreen *screen = host.open();
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        screen->topBar()->backButton()->click();
        QTRY_COMPARE(host.closed, 1);
        QCOMPARE(host.backend->created.size(), 1);
        // The link is filed twice, as the last tag and in the journal entry, and the two must name
        // the same report.
        QCOMPARE(host.backend->created.first().tags.last(), QStringLiteral("site-report:early-today"));
        const QCborMap entry = host.backend->created.first().clientJournal.first();
        QCOMPARE(entry.value(QStringLiteral("site_report_id")).toString(), QStringLiteral("early-today"));
    }

    // Two changes write once, 700 ms after the second; a failed autosave says so and keeps the
    // figures for back, which files the record.
    void theAutosaveWritesOnceAfterTheLastChange() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        screen->card(QStringLiteral("2"))->slider()->setValue(20);
        // The timer is started again by the second change, and one wait is pending, not two.
        // Nothing has been written yet.
        QCOMPARE(host.timer->starts, 2);
        QCOMPARE(host.timer->pending, std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(700)));
        QCOMPARE(host.backend->saves.size(), 0);
        // Set before the time elapses, so that the autosave itself meets the failure.
        host.backend->failSave = true;
        host.timer->elapse();
        QTRY_VERIFY(TransientMessage::current(screen));
        QCOMPARE(TransientMessage::current(screen)->text(),
                 QStringLiteral("Autosave paused because the connection was interrupted. Your current figures remain "
                                "on screen and will be saved again when you go back."));
        // Both rows must stay marked as touched after the failure, since this is what back goes by
        // when it writes them.
        QCOMPARE(screen->touchedTaskIds(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        host.backend->failSave = false;
        host.timer->elapse(); // nothing pending any more
        // The refused save left no entry, and the second elapse found nothing waiting, so the
        // figures are still unsaved until back is pressed.
        QCOMPARE(host.backend->saves.size(), 0);
        screen->topBar()->backButton()->click();
        QTRY_COMPARE(host.closed, 1);
        const QJsonArray rows = host.backend->document().value(QStringLiteral("tasks")).toArray();
        // The two sections come first in the stored list, so row 1 is at index 2 and row 2 at
        // index 3.
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("actual")).toInt(), 60);
        QCOMPARE(rows.at(3).toObject().value(QStringLiteral("actual")).toInt(), 20);
        QCOMPARE(host.backend->created.size(), 1);
        QCOMPARE(host.backend->created.first().reference, std::optional<QString>(QStringLiteral("PROG-030326-1405")));
    }

    // A failed save keeps the screen open with its entries; the retry after a failed filing moves
    // no row twice and records no movement twice.
    void aRetriedSaveMovesNothingTwice() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        // Row 1 moves by three days, from 2 to 6 March to 5 to 9 March, and takes row 2 with it.
        // The answer has to be ready before the click that opens the sheet.
        host.nextAdjustment =
            moveOf(QStringLiteral("1"), QDate(2026, 3, 2), QDate(2026, 3, 6), 3, true, {QStringLiteral("2")});
        screen->card(QStringLiteral("1"))->adjustButton()->click();
        QTRY_COMPARE(screen->adjustments().list().size(), 1);
        // tasks() leaves out the sections, so row 2 is at index 1 here and at index 3 in the
        // stored document. Its start goes from 9 to 12 March.
        QCOMPARE(screen->tasks().at(1).startDate, std::optional<QDate>(QDate(2026, 3, 12)));
        // A count, not a switch: the first filing fails and the second succeeds with no reset in
        // between.
        host.backend->failCreates = 1;
        screen->topBar()->backButton()->click();
        QTRY_VERIFY(TransientMessage::current(screen));
        QCOMPARE(TransientMessage::current(screen)->text(),
                 QStringLiteral("The programme update could not be saved. Check the connection and try again."));
        // The save must have ended, or the second press of back would come while the first is
        // still at work.
        QVERIFY(!screen->saving());
        QCOMPARE(host.closed, 0);
        // The date change is kept for the retry. The checks on the document below show that
        // keeping it does not apply it again.
        QCOMPARE(screen->adjustments().list().size(), 1);
        screen->topBar()->backButton()->click();
        QTRY_COMPARE(host.closed, 1);
        const QJsonObject document = host.backend->document();
        const QJsonArray rows = document.value(QStringLiteral("tasks")).toArray();
        // 6 March plus three days is 9 March; a shift applied twice would give 12 March. In the
        // same way row 2 would start on 15 March instead of 12 March.
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("endDate")).toString(),
                 QStringLiteral("2026-03-09T00:00:00.000"));
        QCOMPARE(rows.at(3).toObject().value(QStringLiteral("startDate")).toString(),
                 QStringLiteral("2026-03-12T00:00:00.000"));
        // One movement for row 1 and one for the row that followed it. Recording them again on the
        // retry would make four.
        QCOMPARE(document.value(QStringLiteral("programmeMovements")).toArray().size(), 2);
        QCOMPARE(host.backend->created.size(), 1);
    }

    // A split bar moved unevenly is refused and nothing changes.
    void anUnevenSplitBarMoveIsRefused() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open(R"({"tasks":[{"id":"1","name":"Dig","actual":40,
            "startDate":"2026-03-02","endDate":"2026-03-10","segments":[
            {"startDate":"2026-03-02","endDate":"2026-03-04"},{"startDate":"2026-03-08","endDate":"2026-03-10"}]}]})");
        MobileProgrammeDateAdjustment change =
            moveOf(QStringLiteral("1"), QDate(2026, 3, 2), QDate(2026, 3, 10), 2, false);
        // The start moves by two days, from 2 to 4 March, and the finish by three, from 10 to 13
        // March. With two bars that is no longer one common shift.
        change.revisedEnd = change.revisedEnd.addDays(1);
        host.nextAdjustment = change;
        screen->card(QStringLiteral("1"))->adjustButton()->click();
        QTRY_VERIFY(TransientMessage::current(screen));
        QCOMPARE(TransientMessage::current(screen)->text(),
                 QStringLiteral("Move split bars together using the same start and finish shift. Edit individual bar "
                                "lengths on desktop."));
        QVERIFY(screen->adjustments().isEmpty());
        // A refused move must not count as a change, or leaving the screen would save a visit in
        // which nothing happened.
        QVERIFY(!screen->hasChanges());
    }

    // Leaving other than by back saves what back would, record included, after the screen has gone;
    // a failure shows over the window. Nothing runs for a visit without changes.
    void leavingWithoutBackSavesTheVisit() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        host.nextPhotos = {QStringLiteral("data:image/jpeg;base64,AAAA")};
        // The photo goes to row 2 and the new figure to row 1, so the single record has to gather
        // entries from different rows. The note below names Pour, the row of the photo.
        screen->card(QStringLiteral("2"))->photoButton()->click();
        QTRY_COMPARE(screen->photos().value(QStringLiteral("2")).size(), 1);
        screen->card(QStringLiteral("1"))->slider()->setValue(55);
        // Deleting the screen skips the back button altogether. The save has to go on without the
        // screen, so from here on the test looks at the backend.
        delete screen;
        QTRY_COMPARE(host.backend->created.size(), 1);
        const ProjectActionItem record = host.backend->created.first();
        QCOMPARE(record.photoUrls, host.nextPhotos);
        QCOMPARE(record.evidenceNote, std::optional<QString>(QStringLiteral("Photo 1: Programme update - Pour")));
        QCOMPARE(host.backend->document()
                     .value(QStringLiteral("tasks"))
                     .toArray()
                     .at(2)
                     .toObject()
                     .value(QStringLiteral("actual")),
                 QJsonValue(55));

        ScreenHost failing;
        screen = failing.open();
        screen->card(QStringLiteral("1"))->slider()->setValue(55);
        // Set after the screen has opened, so that the save made on leaving is what fails.
        failing.backend->failSave = true;
        delete screen;
        // The screen is gone, so the message is looked for on the window that held it.
        QTRY_VERIFY(TransientMessage::current(&failing.window));
        QCOMPARE(TransientMessage::current(&failing.window)->text(),
                 QStringLiteral("The programme update could not be saved. Check the connection and try again."));

        ScreenHost unchanged;
        screen = unchanged.open();
        // Counted after the opening load, so that any further load made on leaving would show as a
        // difference.
        const int loads = unchanged.backend->loads;
        delete screen;
        runQueuedWork();
        QCOMPARE(unchanged.backend->loads, loads);
        QCOMPARE(unchanged.backend->saves.size(), 0);
    }

    // The refresh pulse reloads only an idle, unchanged screen with nothing over it and no typing; a
    // silent result that arrives after an edit is dropped.
    void theRefreshSkipsABusyScreen() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        const int loads = host.backend->loads;
        // The screen asks about typing through its service when the refresh starts, so changing
        // the field is enough. The load count shows whether the refresh went ahead.
        host.typing = true;
        async::waitForTask(screen->refreshSilently());
        QCOMPARE(host.backend->loads, loads);
        host.typing = false;
        QDialog over(&host.window);
        // open() returns at once, unlike exec(), so the test can go on while the dialog lies over
        // the screen.
        over.open();
        async::waitForTask(screen->refreshSilently());
        QCOMPARE(host.backend->loads, loads);
        over.reject();
        async::waitForTask(screen->refreshSilently());
        // With the dialog closed and nobody typing, exactly one load is made. This shows that the
        // two refreshes before it were stopped by those guards.
        QCOMPARE(host.backend->loads, loads + 1);

        // The reload is in flight when the user edits: its rows are dropped.
        host.backend->state = QStringLiteral(R"({"tasks":[{"id":"1","name":"Renamed","actual":0}]})");
        host.backend->slowLoads = true;
        // A QCoro task starts running when it is called, so the load is already under way when the
        // slider moves. Awaiting it at once would leave no moment for the edit.
        QCoro::Task<> reload = screen->refreshSilently();
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        // The task cannot be copied, so it is moved into the wait, which lets the slow load finish
        // and its result be dropped.
        async::waitForTask(std::move(reload));
        QCOMPARE(screen->tasks().first().name, QStringLiteral("Dig"));
        // Now the edit comes before the refresh: the screen has unsaved changes, and the backend's
        // new name must still not replace the one shown.
        async::waitForTask(screen->refreshSilently());
        QCOMPARE(screen->tasks().first().name, QStringLiteral("Dig"));
    }

    // The PDF action writes the touched percentages (not the visit's date changes) before it prints
    // with them; a failure says so and keeps the entries.
    void theExportWritesThePercentagesThenPrints() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        screen->card(QStringLiteral("1"))->slider()->setValue(70);
        // A date change on another row than the percentage, so that the two can be told apart in
        // what was written.
        host.nextAdjustment = moveOf(QStringLiteral("2"), QDate(2026, 3, 9), QDate(2026, 3, 13), 2, false);
        screen->card(QStringLiteral("2"))->adjustButton()->click();
        QTRY_COMPARE(screen->adjustments().list().size(), 1);
        QVERIFY(screen->topBar()->actionButton());
        screen->topBar()->actionButton()->click();
        QTRY_COMPARE(host.printed.size(), 1);
        // Row 2 is missing from the map: its dates were changed, not its percentage.
        QCOMPARE(host.printed.first(), (QMap<QString, int>{{QStringLiteral("1"), 70}}));
        // The export has written the percentages itself, so no autosave may remain pending to
        // write them again.
        QVERIFY(!host.timer->pending);
        // Read from the state noted during the print, not from the present one. That proves the
        // write came before the print.
        const QJsonObject written = QJsonDocument::fromJson(host.statesAtPrint.first().toUtf8()).object();
        const QJsonArray rows = written.value(QStringLiteral("tasks")).toArray();
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("actual")).toInt(), 70);
        // Row 2 keeps the very text it was loaded with, without a time part, so its dates were not
        // written at all. The move by two days waits for the save on leaving.
        QCOMPARE(rows.at(3).toObject().value(QStringLiteral("startDate")).toString(), QStringLiteral("2026-03-09"));
        QVERIFY(!written.contains(QStringLiteral("programmeMovements")));
        // The second export may start when the first has ended, so the test waits before it clicks
        // again.
        QTRY_VERIFY(!screen->exporting());

        host.failPrint = true;
        screen->topBar()->actionButton()->click();
        QTRY_VERIFY(TransientMessage::current(screen));
        QCOMPARE(TransientMessage::current(screen)->text(),
                 QStringLiteral("The programme PDF could not be created. Your progress updates are still on screen. "
                                "Please try again."));
        QCOMPARE(screen->progress().value(QStringLiteral("1")), 70.0);
        // The row is still marked as touched after the export, so a later save on back includes
        // it.
        QCOMPARE(screen->touchedTaskIds(), QStringList{QStringLiteral("1")});
    }

    // The photo review of a row: each photo as an 82 × 82 thumbnail (the broken-image symbol when
    // it does not decode); deleting one removes it from the row, "Add more photos" adds to it.
    void thePhotoReviewShowsAndRemovesARowsPhotos() {
        ScreenHost host;
        MobileProgrammeScreen *screen = host.open();
        // Larger than the thumbnail and not square, so a size of exactly 82 × 82 cannot come from
        // using the picture as it is or from scaling it in proportion.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray jpeg;
        // The JPEG is made in memory, which spares the test a picture file. The buffer has to be
        // open for writing before save() is called.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        const QString good = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
        const QString broken = QStringLiteral("data:image/jpeg;base64,bm90IGEgcGljdHVyZQ==");
        // The broken photo comes second, which the delete step below relies on.
        host.nextPhotos = {good, broken};
        // With no photos on the row this button goes straight to the picker. Once there are some,
        // the same button opens the review sheet, as the next click shows.
        screen->card(QStringLiteral("1"))->photoButton()->click();
        QTRY_COMPARE(screen->photos().value(QStringLiteral("1")).size(), 2);
        QTRY_VERIFY(screen->card(QStringLiteral("1")));
        QCOMPARE(screen->card(QStringLiteral("1"))->photoButton()->text(), QStringLiteral("2 Photos"));
        screen->card(QStringLiteral("1"))->photoButton()->click();
        QDialog *sheet = nullptr;
        // The sheet appears some turns after the click, so it is searched for again on each try.
        QTRY_VERIFY((sheet = host.window.findChild<QDialog *>(QStringLiteral("programmePhotoSheet"))) &&
                    sheet->isVisible());
        auto *thumb = sheet->findChild<QLabel *>(QStringLiteral("programmePhotoThumb"));
        QVERIFY(thumb);
        QCOMPARE(thumb->pixmap().size(), QSize(82, 82));
        QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("programmePhotoBroken")));
        // The delete buttons follow the order of the photos, so the last one belongs to the broken
        // picture.
        sheet->findChildren<QToolButton *>(QStringLiteral("programmePhotoDelete")).last()->click();
        // The screen's own list changes at once, while the sheet redraws its rows later. Hence a
        // direct check here and a wait on the next line.
        QCOMPARE(screen->photos().value(QStringLiteral("1")), QStringList{good});
        QTRY_VERIFY(!sheet->findChild<QLabel *>(QStringLiteral("programmePhotoBroken")));
        host.nextPhotos = {broken};
        sheet->findChild<QAbstractButton *>(QStringLiteral("programmeAddMorePhotos"))->click();
        // The new photo is added after the one that was kept; it does not replace it.
        QTRY_COMPARE(screen->photos().value(QStringLiteral("1")), (QStringList{good, broken}));
        QTRY_VERIFY(sheet->findChild<QLabel *>(QStringLiteral("programmePhotoBroken")));
        // Closing the review with reject() does not undo what was done in it: photos were changed,
        // so the screen still has something to save.
        sheet->reject();
        QVERIFY(screen->hasChanges());
    }

    // The "Adjust dates" sheet: an undated row starts from today; the revised finish never falls
    // before the revised start; the switch counts the shift; without both texts it stays open.
    void theDateSheetKeepsItsDatesInOrder() {
        QWidget window;
        window.resize(390, 844);
        window.show();
        // No dates are set, so the sheet has to supply them itself. The critical mark is what the
        // first sentence of the notice reports.
        site::MobileProgrammeTask row;
        row.id = QStringLiteral("1");
        row.name = QStringLiteral("Dig");
        row.critical = true;
        site::MobileProgrammeTask follower = row;
        follower.id = QStringLiteral("2");
        // The task is kept, not awaited: it stays suspended while the test works the sheet and
        // gives its answer after Apply.
        QCoro::Task<std::optional<MobileProgrammeDateAdjustment>> asking =
            showMobileProgrammeDateAdjustmentSheet(&window, std::nullopt, {follower}, row);
        MobileProgrammeDateSheetContent *sheet = nullptr;
        QTRY_VERIFY((sheet = window.findChild<MobileProgrammeDateSheetContent *>()) && sheet->isVisible());
        QCOMPARE(sheet->values().currentStart, QDate::currentDate());
        QCOMPARE(sheet->noticeText(),
                 QStringLiteral("This row is marked as critical path. 1 linked follow-on row found."));
        // Nothing has been shifted yet, so the switch names no number of days.
        QCOMPARE(sheet->switchText(), QStringLiteral("Also review linked follow-on trades"));
        const QDate today = QDate::currentDate();
        // A finish two days ago would lie before the start of today, so the start is drawn back to
        // the same day.
        sheet->pickRevisedEnd(today.addDays(-2));
        QCOMPARE(sheet->values().revisedStart, today.addDays(-2));
        // The opposite case: a start tomorrow would lie after the finish, so the finish is pushed
        // on to tomorrow. Against the old start of today the shift is one day, which the switch
        // text then names.
        sheet->pickRevisedStart(today.addDays(1));
        QCOMPARE(sheet->values().revisedEnd, today.addDays(1));
        QCOMPARE(sheet->switchText(), QStringLiteral("Move linked follow-on trades by 1 day"));
        auto *apply = sheet->window()->findChild<QAbstractButton *>(QStringLiteral("programmeApplyDateChange"));
        QVERIFY(apply);
        // One of the two texts is filled in, so the refusal below is due to the missing reason
        // alone.
        sheet->responsibilityField()->setText(QStringLiteral("Client"));
        apply->click();
        QTRY_VERIFY(TransientMessage::current(sheet));
        QCOMPARE(TransientMessage::current(sheet)->text(),
                 QStringLiteral("Add the reason and responsibility before saving."));
        QVERIFY(sheet->isVisible());
        // Turns the follow-on switch on. The answer then carries moveLinkedRows and the id of the
        // follower.
        sheet->toggleFollowOn();
        // The blanks around the text test the trimming; the answer holds the reason without them.
        sheet->reasonField()->setText(QStringLiteral(" Late design "));
        apply->click();
        // A successful Apply ends the task, so this returns the change. Had the sheet stayed open
        // as before, the answer would not arrive.
        const std::optional<MobileProgrammeDateAdjustment> change = async::waitForTask(std::move(asking));
        QVERIFY(change);
        QCOMPARE(change->reason, QStringLiteral("Late design"));
        // The row has no trade of its own, and the answer carries the responsibility text in that
        // field.
        QCOMPARE(change->trade, QStringLiteral("Client"));
        QCOMPARE(change->oldStart, today);
        QCOMPARE(change->revisedStart, today.addDays(1));
        QVERIFY(change->moveLinkedRows);
        QCOMPARE(change->linkedRowIds, QStringList{QStringLiteral("2")});
    }

    // A long list makes its cards as they come into view: a first screenful at once, the rest as
    // the user scrolls down, through "Back to top". Made again after a date change or a folded
    // section, it keeps the user's place and the cards there.
    void aLongListMakesItsCardsAsTheyComeIntoView() {
        ScreenHost host;
        // Kept in a variable, because open() receives a bare pointer into these bytes.
        const QByteArray state = longProgramme();
        MobileProgrammeScreen *screen = host.open(state.constData());
        QVERIFY(screen->card(QStringLiteral("t0-0")));
        QVERIFY(!screen->card(QStringLiteral("t5-9")));
        QVERIFY(!host.shown(QStringLiteral("programmeBackToTop")));
        QScrollBar *bar = screen->programmeScroll()->verticalScrollBar();
        // The scroll range is known once the list has been laid out, which can take a few turns.
        QTRY_VERIFY(bar->maximum() > 0);
        // Moves down in small steps, with a turn of the event loop after each so that cards can be
        // made. The limit of 200 turns makes a list that stops growing fail the check below
        // instead of hanging the test.
        for (int turn = 0; turn < 200 && !screen->card(QStringLiteral("t3-5")); ++turn) {
            bar->setValue(bar->value() + 200);
            runQueuedWork();
        }
        QVERIFY(screen->card(QStringLiteral("t3-5")));
        // The scrolling stopped as soon as t3-5 existed, so the end of the list must still be
        // without cards.
        QVERIFY(!screen->card(QStringLiteral("t5-9")));
        // The card may have been made just below the visible part. Bringing it into view first
        // gives a place at which the later visibility check makes sense.
        screen->programmeScroll()->ensureWidgetVisible(screen->card(QStringLiteral("t3-5")));
        runQueuedWork();
        const int place = bar->value();

        host.nextAdjustment = moveOf(QStringLiteral("t3-5"), QDate(2026, 3, 2), QDate(2026, 3, 6), 2, false);
        screen->card(QStringLiteral("t3-5"))->adjustButton()->click();
        // The marker appears when the list has been made again with the new dates, so waiting for
        // it avoids checking the old cards.
        QTRY_VERIFY(host.shown(QStringLiteral("programmeRowMovement")));
        runQueuedWork();
        QCOMPARE(bar->value(), place);
        // The card is fetched anew, since the list was made again. A visible region that is not
        // empty means that it is really on the screen, not just present in the list.
        QVERIFY(!screen->card(QStringLiteral("t3-5"))->visibleRegion().isEmpty());
        QVERIFY(screen->card(QStringLiteral("t3-5"))->findChild<QWidget *>(QStringLiteral("programmeRowMovement")));

        // Folded above the place: the rows there are made again with the list.
        screen->toggleSection(QStringLiteral("section:s2"));
        // The fold is in section 2, above the user's place in section 3. The cards of section 2
        // must go, while t3-5 must still have its card.
        runQueuedWork();
        QVERIFY(!screen->card(QStringLiteral("t2-0")));
        QVERIFY(screen->card(QStringLiteral("t3-5")));

        for (int turn = 0; turn < 400 && !host.shown(QStringLiteral("programmeBackToTop")); ++turn) {
            // The maximum is read again on each turn, because new cards lengthen the list and the
            // old end is no longer the end. The loop stops when the button at the very bottom
            // shows.
            bar->setValue(bar->maximum());
            runQueuedWork();
        }
        QVERIFY(host.shown(QStringLiteral("programmeBackToTop")));
        // Six sections of ten rows make 60; the folded one takes away ten.
        QCOMPARE(screen->findChildren<MobileProgrammeRowCard *>().size(), 50); // all but the folded section's
    }

    // Each choice of Labour & Team raises its counter; back on Programme the list keeps its scroll
    // and its edits.
    void theAreasKeepTheListAndCountTheirChoices() {
        ScreenHost host;
        // Lower than the usual 844, so that this short programme does not fit and the list can be
        // scrolled.
        host.window.resize(390, 500);
        MobileProgrammeScreen *screen = host.open(threeGroups, true);
        // Roof starts open because one of its rows is at 90, so this folds it.
        screen->toggleSection(QStringLiteral("section:r"));
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        runQueuedWork();
        QScrollBar *bar = screen->programmeScroll()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Halfway down, so that both a jump back to the top and a jump to the end would be noticed
        // on return.
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        qobject_cast<QAbstractButton *>(host.shown(QStringLiteral("labour-area")))->click();
        // The area is already chosen, yet the second choice counts as well and brings the token to
        // 2.
        qobject_cast<QAbstractButton *>(host.shown(QStringLiteral("labour-area")))->click();
        QCOMPARE(screen->workforceRefreshToken(), 2);
        QVERIFY(host.shown(QStringLiteral("fakeWorkforce")));
        // The PDF action belongs to the programme, so its button is absent here; the last check of
        // the test sees it come back.
        QVERIFY(!screen->topBar()->actionButton());
        qobject_cast<QAbstractButton *>(host.shown(QStringLiteral("programme-area")))->click();
        QCOMPARE(screen->area(), MobileProgrammeScreen::Area::programme);
        // The same scroll bar is asked again after the return, so the list was kept while the
        // other area was shown.
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(screen->progress().value(QStringLiteral("1")), 60.0);
        QVERIFY(screen->topBar()->actionButton());
    }
};

} // namespace programmescreentest

using programmescreentest::TestProgrammeScreen;

} // namespace

// As the class is defined in a .cpp with Q_OBJECT, the .moc include that follows has to stay, or
// its meta-object would be missing from the build.
PELLORIN_TEST_MAIN(TestProgrammeScreen)
#include "test_programme_screen.moc"
