// The daily diary screen and its entry editor offscreen, with the records port, the pickers and
// the diary PDF replaced by recording fakes.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "shared/kit/transient_message.h"
#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"

#include <algorithm>

#include <QCborMap>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"

namespace {
namespace diaryscreenstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::sitefixtures;

// No message on show gives a null string, which compares equal to an empty one, so a test can
// check for silence by expecting QString().
QString diaryMessage(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// Answers without suspending, so a print that reaches the preview carries on at once and leaves no
// window to be closed.
QCoro::Task<std::optional<bool>> diaryPreviewClosed() { co_return false; }

// The two URLs differ, so a count of two photos does not depend on how repeated pictures are
// treated. The arguments are ignored.
QCoro::Task<QStringList> twoPhotos(QWidget *, bool) {
    co_return QStringList{QStringLiteral("data:image/jpeg;base64,AA=="), QStringLiteral("data:image/jpeg;base64,AQ==")};
}

// An hour is far beyond the 50 ms save limit the fixture sets, so a save waiting on this task can
// end only through its own timeout.
QCoro::Task<> neverAnswers() { co_await async::delay(std::chrono::hours(1)); }

// Shared between a test and the fakes in both directions: the test sets failure and rangeAnswer
// before it prints, and the fakes fill in the rest while the screen runs.
struct DiaryPdfCalls {
    QStringList titles;
    // Record ids handed to the PDF fake, one list for each title at the same index.
    QList<QStringList> entries;
    // Left empty, the PDF succeeds; other text is thrown as the message of an AppError.
    QString failure;
    // Without a value the picker counts as closed with nothing chosen.
    std::optional<DateRange> rangeAnswer;
    QList<QDate> rangeAsked; // first, last, initial start, initial end
    QString rangeHelp;
    QString rangeConfirm;
};

// The parameters are taken by value because the coroutine then keeps its own copies in its frame,
// while references could dangle once the caller has moved on. The call is recorded before the
// failure is checked, so a print that fails still leaves its title in the list.
QCoro::Task<QByteArray> fakeDiaryPdf(std::shared_ptr<DiaryPdfCalls> calls, QList<ProjectActionItem> entries,
                                     QString title) {
    calls->titles << title;
    calls->entries << recordIdsOf(entries);
    if (!calls->failure.isEmpty()) {
        // Thrown inside a coroutine, the error is held by the task and rethrown where the task is
        // awaited.
        throw AppError(calls->failure);
    }
    co_return QByteArray("%PDF-1.4 diary");
}

QCoro::Task<std::optional<DateRange>> fakeRange(std::shared_ptr<DiaryPdfCalls> calls, QDate first, QDate last,
                                                std::optional<DateRange> initial, DateRangePickerOptions options) {
    // A missing initial range is written as two null dates, so the list keeps its four positions
    // and can be compared as a whole.
    calls->rangeAsked = {first, last, initial ? initial->start : QDate(), initial ? initial->end : QDate()};
    calls->rangeHelp = options.helpText.value_or(QString());
    calls->rangeConfirm = options.confirmText.value_or(QString());
    co_return calls->rangeAnswer;
}

// Builds one diary entry whose title and answers sit in a journal map of type
// daily-site-diary-meta. The reference starts as DSD-001 for each record, so a test that depends
// on the reference overwrites it.
ProjectActionItem diaryRecord(const QString &id, const QString &raised, const QString &title,
                              const QCborMap &answers = {}) {
    ProjectActionItem entry = tagged(siteRecord(id, QStringLiteral("Daily site diary"), raised, raised),
                                     {QStringLiteral("daily-site-diary")});
    entry.reference = QStringLiteral("DSD-001");
    QCborMap meta{{QStringLiteral("type"), QStringLiteral("daily-site-diary-meta")}};
    // An empty title leaves the key out instead of storing an empty text, which gives tests a
    // record with no report title.
    if (!title.isEmpty()) {
        meta.insert(QStringLiteral("report_title"), title);
    }
    meta.insert(QStringLiteral("answers"), answers);
    // Replaces whatever journal the base record had, so this map is both its first and its last
    // entry.
    entry.clientJournal = {meta};
    return entry;
}

// The window is declared first and so destroyed last, along with the screens and editors its
// layout adopted. By then the fixture has dropped its own pointers to the state, port and calls,
// and the service closures rely on the shared pointers they captured.
struct DiaryFixture {
    QWidget window;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SiteNotesPort> port = fakeSiteNotesPort(state);
    std::shared_ptr<DiaryPdfCalls> calls = std::make_shared<DiaryPdfCalls>();
    // Counts how often a screen asked to be left through the back callback of its context.
    int backs = 0;

    DiaryFixture() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(900, 760);
        // A layout shows a child added to a visible window through a queued call, so the window is
        // shown first and the helpers below run queued work before they hand a widget out.
        window.show();
    }
    SiteCaptureServices services() const {
        SiteCaptureServices services;
        // The closures capture this copy and not the fixture, so they stay valid however long a
        // screen keeps them.
        const std::shared_ptr<DiaryPdfCalls> shared = calls;
        services.pickPhotos = twoPhotos;
        // An ordinary lambda that calls a free coroutine: the shared pointer travels as an
        // argument and lives in the coroutine's frame, so the task does not depend on the closure
        // surviving.
        services.diaryPdf = [shared](QList<ProjectActionItem> entries, Project, QString title) {
            return fakeDiaryPdf(shared, std::move(entries), std::move(title));
        };
        services.pickRange = [shared](QWidget *, QDate first, QDate last, std::optional<DateRange> initial,
                                      DateRangePickerOptions options) {
            return fakeRange(shared, first, last, initial, std::move(options));
        };
        // Keeps the timeout row short, since that save has to wait out the whole limit.
        services.saveLimit = std::chrono::milliseconds(50);
        return services;
    }
    Project project() const {
        Project project = siteNotesProject();
        // PDF file names begin with this name, written as oak-court.
        project.projectName = QStringLiteral("Oak Court");
        return project;
    }
    // The records are delivered once the screen is in the window, as a later state change would
    // be. The window owns the result, and a second screen would share its layout with the first.
    MobileDailyDiaryScreen *screen(const QList<ProjectActionItem> &records) {
        SiteScreenContext context{project(), [this] { ++backs; }, std::nullopt, [](QString) {}, [] {}};
        auto *screen = new MobileDailyDiaryScreen(context, services(), port);
        window.layout()->addWidget(screen);
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        return screen;
    }
    // Without an existing entry the editor starts a new one for 31 January 2025; with one it opens
    // on the stored answers and can delete the entry.
    MobileDailyDiaryEditorSheet *editor(std::optional<ProjectActionItem> existing = std::nullopt) {
        auto *editor = new MobileDailyDiaryEditorSheet(services(), port, project(), {},
                                                       {QStringLiteral("Daily Site Diary"), QDate(2025, 1, 31)},
                                                       std::move(existing));
        window.layout()->addWidget(editor);
        runQueuedWork();
        return editor;
    }
};

// The top bar on show: a replaced view stays (hidden) until its deferred deletion.
MobileItemsTopBar *topBarOf(QWidget *screen) {
    // Visibility is asked relative to the screen, so the window's own state does not matter. Null
    // is a normal answer while views are being swapped, which is why tests poll with QTRY_VERIFY
    // before they use the bar.
    for (MobileItemsTopBar *bar : screen->findChildren<MobileItemsTopBar *>(QStringLiteral("dailyDiaryTopBar"))) {
        if (bar->isVisibleTo(screen)) {
            return bar;
        }
    }
    return nullptr;
}

int shownDiaryCards(QWidget *screen) {
    int shown = 0;
    // Cards of a replaced list can still be children of the screen, so counting the objects found
    // could give too many.
    for (MobileTapRow *card : screen->findChildren<MobileTapRow *>(QStringLiteral("dailyDiaryReportCard"))) {
        shown += card->isVisibleTo(screen) ? 1 : 0;
    }
    return shown;
}

// Qt Test runs the private slots as tests. The init and cleanup slots surround each test and each
// data row, and a slot ending in _data supplies the rows for its namesake.
class TestSiteDiaryScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Registered under this object, the same key that cleanup uses to remove it.
        PdfOutput::registerPreview(this, [](PdfPreviewRequest) { return diaryPreviewClosed(); });
    }
    void cleanup() {
        PdfOutput::unregisterPreview(this);
        // Runs what the finished test left in the queue, so that it does not run in the middle of
        // the next one.
        runQueuedWork();
    }

    // Walks from the list into a report and out again: the first step back clears the selection,
    // and the second, taken from the list, leaves the screen.
    void listSelectAndBack() {
        DiaryFixture fixture;
        auto *empty = fixture.screen({});
        QCOMPARE(empty->findChild<QLabel *>(QStringLiteral("dailyDiaryReportCount"))->text(),
                 QStringLiteral("Diary Reports (0)"));
        QVERIFY(empty->findChild<QWidget *>(QStringLiteral("dailyDiaryEmpty")));
        QTRY_VERIFY(topBarOf(empty));
        QVERIFY(!topBarOf(empty)->actionButton()); // no PDF without reports
        delete empty;

        // One answer has text and one holds a single space. The blank one gets no answer widget
        // and is not counted, hence the 1 in the entry line checked below.
        const ProjectActionItem jan31 = diaryRecord(QStringLiteral("jan31"), QStringLiteral("2025-01-31T09:00:00Z"),
                                                    QStringLiteral("Daily Site Diary"),
                                                    QCborMap{{QStringLiteral("areas"), QStringLiteral("Flat 2")},
                                                             {QStringLiteral("weather"), QStringLiteral(" ")}});
        const ProjectActionItem jan30 =
            diaryRecord(QStringLiteral("jan30"), QStringLiteral("2025-01-30T09:00:00Z"), {});
        // The older record is passed first, yet the first card has to be 31 January, so the list
        // must put the newest day on top.
        auto *screen = fixture.screen({jan30, jan31});
        QTRY_VERIFY(topBarOf(screen));
        QVERIFY(topBarOf(screen)->actionButton());
        const QList<MobileTapRow *> cards =
            screen->findChildren<MobileTapRow *>(QStringLiteral("dailyDiaryReportCard"));
        QCOMPARE(cards.size(), 2);
        // The key joins the title, in lower case with dashes, and the day: Daily Site Diary on 31
        // January 2025 gives daily-site-diary-2025-01-31.
        QCOMPARE(cards.first()->property("reportKey").toString(), QStringLiteral("daily-site-diary-2025-01-31"));
        cards.first()->click();
        QCOMPARE(screen->selectedKey().value_or(QString()), QStringLiteral("daily-site-diary-2025-01-31"));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("dailyDiaryAnswer-areas")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("dailyDiaryAnswer-weather")));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("dailyDiaryEntryLine"))->text(),
                 QStringLiteral("DSD-001 \u00b7 1 sections recorded\n0 photos"));

        // A refresh keeps the selection; a key that no longer matches shows the list.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({jan30, jan31}));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("dailyDiaryAnswer-areas")));
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({jan30}));
        QTRY_COMPARE(shownDiaryCards(screen), 1);

        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({jan30, jan31}));
        screen->select(QStringLiteral("daily-site-diary-2025-01-31"));
        QTRY_VERIFY(topBarOf(screen));
        topBarOf(screen)->backButton()->click();
        QVERIFY(!screen->selectedKey());
        QCOMPARE(fixture.backs, 0);
        QTRY_VERIFY(topBarOf(screen));
        topBarOf(screen)->backButton()->click();
        QCOMPARE(fixture.backs, 1);
    }

    void addOnADayWithAReportSelectsIt() {
        DiaryFixture fixture;
        // Nine in the morning local time, written in UTC like the other fixture timestamps, so the
        // moment itself falls on today's local date.
        const QString today = QDateTime(QDate::currentDate(), QTime(9, 0)).toUTC().toString(Qt::ISODate);
        const ProjectActionItem entry = diaryRecord(QStringLiteral("today"), today, QStringLiteral("Week 5 diary"));
        auto *screen = fixture.screen({entry});
        // Arranged before the wait, because waitForTask does not return until addReport has
        // finished, and that needs the start dialog answered.
        answerDialogLater(QStringLiteral("dailyDiaryStart"), QStringLiteral("Continue"));
        async::waitForTask(screen->addReport());
        // The end of the key is left unchecked, as it changes with the day the test runs.
        QVERIFY(screen->selectedKey().value_or(QString()).startsWith(QStringLiteral("week-5-diary-")));
        QVERIFY(!openDialog(QStringLiteral("dailyDiaryEditorSheet")));
    }

    // An empty title means no PDF is expected. One day puts a single date in the title, and a
    // longer period both ends: 1 to 31 January becomes 01.01.25 to 31.01.25.
    void rangePrint_data() {
        QTest::addColumn<QDate>("start"); // invalid: the picker was closed
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("the one day") << QDate(2025, 1, 31) << QDate(2025, 1, 31) << "Daily Site Diary - 31.01.25"
                                     << QString();
        QTest::newRow("january") << QDate(2025, 1, 1) << QDate(2025, 1, 31) << "Daily Site Diary - 01.01.25 to 31.01.25"
                                 << QString();
        // A period without entries is told to the user, whereas closing the picker, the next row,
        // is a plain cancel and stays silent.
        QTest::newRow("nothing inside") << QDate(2025, 2, 1) << QDate(2025, 2, 9) << QString()
                                        << "No diary entries exist in that period.";
        QTest::newRow("closed") << QDate() << QDate() << QString() << QString();
    }
    void rangePrint() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, title);
        QFETCH(QString, message);
        DiaryFixture fixture;
        if (start.isValid()) {
            fixture.calls->rangeAnswer = DateRange{start, end};
        }
        // The report is called Week 5 but the expected titles say Daily Site Diary: a print by
        // period does not take its title from a report inside it.
        auto *screen = fixture.screen(
            {diaryRecord(QStringLiteral("d"), QStringLiteral("2025-01-31T10:00:00Z"), QStringLiteral("Week 5"))});
        async::waitForTask(screen->print());
        // With one entry, both the picker's bounds and the period it opens with shrink to that
        // single day.
        QCOMPARE(fixture.calls->rangeAsked,
                 (QList<QDate>{QDate(2025, 1, 31), QDate(2025, 1, 31), QDate(2025, 1, 31), QDate(2025, 1, 31)}));
        QCOMPARE(fixture.calls->rangeHelp, QStringLiteral("Select diary dates to print"));
        QCOMPARE(fixture.calls->rangeConfirm, QStringLiteral("Create PDF"));
        QCOMPARE(fixture.calls->titles, title.isEmpty() ? QStringList() : QStringList{title});
        QCOMPARE(diaryMessage(screen), message);
        if (!title.isEmpty()) {
            // The log line is the file name followed by the title three times, joined by bars. The
            // expected name comes from capturePdfFileName itself, so its exact spelling is pinned
            // in the next test.
            QCOMPARE(fixture.state->logEntries.last(),
                     QStringList({site::capturePdfFileName(QStringLiteral("Oak Court"), title), title, title, title})
                         .join(QStringLiteral(" | ")));
        }
    }

    void selectedReportPrintsAndAFailedPdfIsSaid() {
        DiaryFixture fixture;
        auto *screen = fixture.screen({diaryRecord(QStringLiteral("d"), QStringLiteral("2025-01-31T10:00:00Z"),
                                                   QStringLiteral("Daily Site Diary"))});
        // A selected report prints without a question about dates. No rangeAnswer is set here, so
        // a visit to the picker would have ended without a PDF.
        screen->select(QStringLiteral("daily-site-diary-2025-01-31"));
        async::waitForTask(screen->print());
        QCOMPARE(fixture.calls->titles, QStringList{"Daily Site Diary - 31.01.25"});
        QCOMPARE(fixture.state->logEntries.last().section(QStringLiteral(" | "), 0, 0),
                 QStringLiteral("oak-court-daily-site-diary-31-01-25.pdf"));

        // Set after one successful print, so the log count of 1 below shows that the failed print
        // was not logged.
        fixture.calls->failure = QString::fromUtf8(mediaStillLoadingMessage);
        async::waitForTask(screen->print());
        QCOMPARE(diaryMessage(screen), QString::fromUtf8(mediaStillLoadingMessage));
        QCOMPARE(fixture.state->logged, 1);
        // A failed PDF has to release the report's controls, or the user could not go on to edit
        // it.
        QVERIFY(screen->findChild<PellorinButton *>(QStringLiteral("dailyDiaryEdit"))->isEnabled());
    }

    void editorSavesPhotosOnlyAndRefusesNothing() {
        DiaryFixture fixture;
        auto *editor = fixture.editor();
        // Spaces alone do not count as an answer, so the save is refused before the port receives
        // a call.
        editor->answerField(QStringLiteral("areas"))->setText(QStringLiteral("   "));
        async::waitForTask(editor->save());
        QCOMPARE(diaryMessage(editor), QStringLiteral("Answer at least one prompt or add evidence."));
        QVERIFY(fixture.state->calls.isEmpty());

        // Watching begins after the refused save, so the one signal expected belongs to the second
        // attempt.
        QSignalSpy finished(editor, &MobileDailyDiaryEditorSheet::finished);
        async::waitForTask(editor->pickPhotos());
        QCOMPARE(editor->photos().size(), 2);
        async::waitForTask(editor->save());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(fixture.state->created.size(), 1);
        const ProjectActionItem saved = fixture.state->created.first();
        QCOMPARE(saved.photoUrls.size(), 2);
        // With photos alone there is no text to store: details stays unset and the answers map is
        // empty, without the spaces typed earlier.
        QVERIFY(!saved.details);
        QCOMPARE(saved.clientJournal.last().value(QStringLiteral("answers")).toMap(), QCborMap());
        QCOMPARE(saved.reference.value_or(QString()), QStringLiteral("DSD-001"));
        QCOMPARE(fixture.state->refreshes, 1);
    }

    void editorSaveFailures_data() {
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("past the limit") << true;
        QTest::newRow("refused") << false;
    }
    void editorSaveFailures() {
        QFETCH(bool, timesOut);
        DiaryFixture fixture;
        if (timesOut) {
            // This create does not finish within the test, while the other row's create fails
            // outright. Both have to end in the same message.
            fixture.port->createWithoutResponse = [](ProjectActionItem) { return neverAnswers(); };
        } else {
            fixture.state->failCreate = true;
        }
        auto *editor = fixture.editor();
        editor->answerField(QStringLiteral("work_carried_out"))->setText(QStringLiteral("Brickwork"));
        QSignalSpy finished(editor, &MobileDailyDiaryEditorSheet::finished);
        async::waitForTask(editor->save());
        QCOMPARE(diaryMessage(editor), QStringLiteral("The diary entry could not be saved. Try again."));
        // After a failure the editor stays open with the typed text and an enabled button, so the
        // user can try again. Nothing was stored, so neither a finished signal nor a refresh may
        // follow.
        QVERIFY(!editor->saving());
        QVERIFY(editor->saveButton()->isEnabled());
        QCOMPARE(editor->answerField(QStringLiteral("work_carried_out"))->text(), QStringLiteral("Brickwork"));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(fixture.state->refreshes, 0);
    }

    void editorDeletion_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("offline") << true;
    }
    void editorDeletion() {
        QFETCH(bool, fails);
        DiaryFixture fixture;
        fixture.state->failDelete = fails;
        ProjectActionItem entry = diaryRecord(QStringLiteral("stored"), QStringLiteral("2025-01-31T10:00:00Z"),
                                              QStringLiteral("Daily Site Diary"),
                                              QCborMap{{QStringLiteral("progress"), QStringLiteral("Roof")}});
        // Differs from the DSD-001 set by diaryRecord, so the dialog text has to come from this
        // record.
        entry.reference = QStringLiteral("DSD-004");
        auto *editor = fixture.editor(entry);
        QCOMPARE(editor->answerField(QStringLiteral("progress"))->text(), QStringLiteral("Roof"));
        QSignalSpy finished(editor, &MobileDailyDiaryEditorSheet::finished);
        // Started without waiting, because the task suspends on the confirm dialog and the test
        // has to go on to press its button. Waiting here would block.
        auto deleting = editor->deleteEntry();
        QTRY_VERIFY(openDialog(QStringLiteral("dailyDiaryDeleteConfirm")));
        QVERIFY(openDialog(QStringLiteral("dailyDiaryDeleteConfirm"))
                    ->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .contains(QStringLiteral("This removes DSD-004 from the report.")));
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("dailyDiaryDeleteConfirm")), QStringLiteral("Delete")));
        async::waitForTask(std::move(deleting));
        QCOMPARE(finished.size(), fails ? 0 : 1);
        QCOMPARE(diaryMessage(editor),
                 fails ? QStringLiteral("The diary entry could not be deleted. Check your connection and try again.")
                       : QString());
        // The button has to be released after success as well as after failure.
        QVERIFY(editor->deleteButton()->isEnabled());
        QCOMPARE(fixture.state->deleted, fails ? QStringList() : QStringList{"stored"});
    }
};

} // namespace diaryscreenstest

using diaryscreenstest::TestSiteDiaryScreens;

} // namespace

// The Q_OBJECT class is declared in this source file and not in a header, so the generated moc
// code has to be included after it.
PELLORIN_TEST_MAIN(TestSiteDiaryScreens)
#include "test_site_diary_screens.moc"
