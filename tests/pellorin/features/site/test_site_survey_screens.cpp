// The site survey screen, its start sheet and the survey item editor offscreen, with the records
// port, the pickers, the mark-up, the pin sheet and the survey PDF replaced by recording fakes.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "model/records/domain/site_survey_record.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_survey_screen.h"
#include "shared/kit/transient_message.h"
#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QCborMap>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace surveyscreenstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::sitefixtures;

// Gives an empty text when no message is up, so comparing with QString() checks that nothing was
// shown.
QString surveyMessage(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// A real 40 by 30 picture rather than made-up bytes, since saving a pinned plan cuts a snapshot
// out of the drawing's picture.
QString smallPng() { return testing::imageDataUrl(testing::pictureBytes(QSize(40, 30), Qt::gray)); }

// A free coroutine with its parameters by value: they are copied into its frame, so they do not
// depend on the lambda that calls it staying alive. The other fakes below are built the same way.
QCoro::Task<std::optional<bool>> surveyPreviewShown(std::shared_ptr<QList<PdfPreviewRequest>> shown,
                                                    PdfPreviewRequest request) {
    shown->append(request);
    co_return false;
}

// An hour is far beyond the 50 ms save limit set in the fixture, so the save must give up by
// itself.
QCoro::Task<> surveyNeverAnswers() { co_await async::delay(std::chrono::hours(1)); }

// The title is recorded before the failure is thrown, so a failed attempt is listed as well. An
// empty `failure` means success; otherwise the text reaches whoever awaits the task as an
// AppError.
QCoro::Task<QByteArray> fakeSurveyPdf(std::shared_ptr<QStringList> titles, QString failure, QString title) {
    titles->append(title);
    if (!failure.isEmpty()) {
        throw AppError(failure);
    }
    co_return QByteArray("%PDF-1.4 survey");
}

QCoro::Task<QList<ProjectActionItem>> addedDrawings(QList<ProjectActionItem> drawings) { co_return drawings; }
QCoro::Task<std::optional<QPointF>> pinnedAt(std::optional<QPointF> point) { co_return point; }

ProjectActionItem surveyDrawingRecord(const QString &id, const QString &title) {
    ProjectActionItem drawing =
        tagged(siteRecord(id, QStringLiteral("Site survey drawing")), {QStringLiteral("site-survey-drawing")});
    drawing.title = title;
    // Takes the last three characters of the id: "drw-001" gives "SSD-001". "new-001" gives the
    // same reference, so tests tell drawings apart by id or title.
    drawing.reference = QStringLiteral("SSD-") + id.right(3);
    drawing.photoUrls = {smallPng()};
    return drawing;
}

// Builds one survey item with its report's title and date in the meta. `created` differs between
// siblings in the renumbering test, while the report date stays the same, so they belong to one
// report.
ProjectActionItem surveyRecord(const QString &id, const QString &reference, const QString &created,
                               const QCborMap &extra = {}) {
    ProjectActionItem item =
        tagged(siteRecord(id, QStringLiteral("Site survey"), QStringLiteral("2024-05-03T09:00:00Z"), created),
               {QStringLiteral("site-survey")});
    item.reference = reference;
    QCborMap meta{{QStringLiteral("type"), QStringLiteral("site-survey-meta")},
                  {QStringLiteral("report_title"), QStringLiteral("Site Survey")},
                  {QStringLiteral("report_date"), QStringLiteral("2024-05-03")}};
    // Insertion replaces a key already present, so `extra` can override the defaults above as well
    // as add to them.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        meta.insert(it.key(), it.value());
    }
    // The meta is the sole journal entry here. The saving test likewise reads the meta from the
    // last entry of what was stored.
    item.clientJournal = {meta};
    return item;
}

// A widget of the view on show: a replaced view stays (hidden) until its deferred deletion.
template<typename T>
T *shownSurveyChild(QWidget *screen, const QString &name) {
    for (T *child : screen->findChildren<T *>(name)) {
        // isVisibleTo asks whether the child would show if `screen` did, so the answer depends on
        // the views inside the screen and not on the window around it.
        if (child->isVisibleTo(screen)) {
            return child;
        }
    }
    return nullptr;
}

// Set `pdfFailure`, `added` and `pin` before calling screen() or editor(): their values are copied
// into the services at that call, and later changes reach only what is built afterwards. `state`
// must stay declared before `port`, whose initializer uses it.
struct SurveyFixture {
    QWidget window;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SiteNotesPort> port = fakeSiteNotesPort(state);
    std::shared_ptr<QStringList> pdfTitles = std::make_shared<QStringList>();
    QString pdfFailure;
    QList<ProjectActionItem> added;
    std::optional<QPointF> pin;

    SurveyFixture() {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(900, 760);
        window.show();
    }
    SiteCaptureServices services() const {
        SiteCaptureServices services;
        // The members are copied into locals so the lambdas capture values and not `this`. The
        // titles are the exception: the copied pointer leads to the one shared list, so prints
        // from every screen of the fixture are recorded together.
        const std::shared_ptr<QStringList> titles = pdfTitles;
        const QString failure = pdfFailure;
        services.surveyPdf = [titles, failure](QList<ProjectActionItem>, Project, QList<ProjectActionItem>,
                                               QString title) { return fakeSurveyPdf(titles, failure, title); };
        const QList<ProjectActionItem> drawings = added;
        services.addDrawings = [drawings](QWidget *, std::shared_ptr<SiteNotesPort>, Project,
                                          QList<ProjectActionItem>) { return addedDrawings(drawings); };
        const std::optional<QPointF> point = pin;
        services.markLocation = [point](QWidget *, ProjectActionItem, std::optional<QPointF>) {
            return pinnedAt(point);
        };
        // Short enough that the timeout test waits about a twentieth of a second.
        services.saveLimit = std::chrono::milliseconds(50);
        return services;
    }
    Project project() const {
        Project project = siteNotesProject();
        // The name shows up again in the PDF's file name, as "smith-house".
        project.projectName = QStringLiteral("Smith House");
        return project;
    }
    // Each call adds another screen to the same window. Earlier ones stay there, with the services
    // they were built with, and the layout makes the window their parent, so it deletes them.
    MobileSiteSurveyScreen *screen(const QList<ProjectActionItem> &records) {
        SiteScreenContext context{project(), [] {}, std::nullopt, [](QString) {}, [] {}};
        auto *screen = new MobileSiteSurveyScreen(context, services(), port);
        window.layout()->addWidget(screen);
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        return screen;
    }
    MobileSiteSurveyEditorSheet *editor(const QList<ProjectActionItem> &records,
                                        std::optional<ProjectActionItem> existing = std::nullopt) {
        // The preset's title and date differ from those surveyRecord writes ("Site Survey", 3 May
        // 2024), so a test can tell which of the two sources the editor used.
        auto *editor = new MobileSiteSurveyEditorSheet(
            services(), port, project(), records, {QStringLiteral("Preset"), QDate(2024, 6, 1)}, std::move(existing));
        window.layout()->addWidget(editor);
        runQueuedWork();
        return editor;
    }
};

// Work that finishes alone is run to its end with waitForTask. Work that waits for the user, as
// the start sheet and the delete question do, is kept in a variable while the test presses the
// buttons, and waited for afterwards.
class TestSiteSurveyScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        // Done here and not at the end of the printing test because a failed check returns early,
        // and the preview would then stay registered for the tests that follow. It also runs after
        // tests that registered none.
        PdfOutput::unregisterPreview(this);
        runQueuedWork();
    }

    void reportListAndOpenReport() {
        SurveyFixture fixture;
        auto *screen = fixture.screen({});
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("surveyReportTotal"))->text(), QStringLiteral("0 total"));
        // The empty view is checked first, so the end of the test can show that the screen comes
        // back to it.
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("surveyReportsEmpty")));

        const ProjectActionItem only =
            surveyRecord(QStringLiteral("a"), QStringLiteral("SS-001"), QStringLiteral("2024-05-03T09:00:00Z"));
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({only}));
        // Polled, because the list is rebuilt after the new records arrive, and looked up among
        // shown children so that a hidden, replaced view is not clicked.
        QTRY_VERIFY(shownSurveyChild<MobileTapRow>(screen, QStringLiteral("surveyReportCard")));
        shownSurveyChild<MobileTapRow>(screen, QStringLiteral("surveyReportCard"))->click();
        QTRY_VERIFY(screen->findChild<QLabel *>(QStringLiteral("surveyReportMeta")));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("surveyReportMeta"))->text(),
                 QStringLiteral("03 May 2024 \u00b7 1 item"));
        // The record names neither a drawing nor a location, so its group carries the fallback
        // title.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("surveyLocationTitle"))->text(),
                 QStringLiteral("Location not assigned"));

        // Its last item deleted: the list again.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({}));
        // A plain findChild could return the empty view from the start of the test, hidden but not
        // yet deleted; only one on show counts.
        QTRY_VERIFY(shownSurveyChild<QWidget>(screen, QStringLiteral("surveyReportsEmpty")));
    }

    void startSheetNamesABlankReport() {
        QWidget window;
        window.resize(600, 700);
        window.show();
        // The task is held, not waited for, because it ends only when the sheet is answered. It is
        // waited for after "Continue" is pressed.
        auto starting = showMobileSiteSurveyReportStartSheet(&window);
        QTRY_VERIFY(openDialog(QStringLiteral("surveyReportStartSheet")));
        QDialog *sheet = openDialog(QStringLiteral("surveyReportStartSheet"));
        QCOMPARE(sheet->findChild<TextField *>(QStringLiteral("surveyReportName"))->text(),
                 QStringLiteral("Site Survey"));
        // Only spaces: the name is emptied as the user sees it, and the preset must fall back to
        // the default title instead of carrying blanks.
        sheet->findChild<TextField *>(QStringLiteral("surveyReportName"))->setText(QStringLiteral("   "));
        sheet->findChild<PellorinButton *>(QStringLiteral("surveyReportContinue"))->click();
        const std::optional<site::MobileSiteSurveyReportPreset> preset = async::waitForTask(std::move(starting));
        QVERIFY(preset);
        QCOMPARE(preset->title, QStringLiteral("Site Survey"));
        QCOMPARE(preset->date, QDate::currentDate());
    }

    void printsTheOpenReportLandscape() {
        auto shown = std::make_shared<QList<PdfPreviewRequest>>();
        // Registered under `this`, the key cleanup() uses to take it away again.
        PdfOutput::registerPreview(
            this, [shown](PdfPreviewRequest request) { return surveyPreviewShown(shown, std::move(request)); });
        SurveyFixture fixture;
        auto *screen = fixture.screen(
            {surveyRecord(QStringLiteral("a"), QStringLiteral("SS-001"), QStringLiteral("2024-05-03T09:00:00Z"))});
        // The key carries the report date that surveyRecord puts in the meta.
        screen->open(QStringLiteral("site-survey-2024-05-03"));
        async::waitForTask(screen->printOpenReport());
        // The date is written day first with a two-digit year: 2024-05-03 becomes "03.05.24". The
        // file name checked below has the same date with dashes, and the project's name in front.
        QCOMPARE(*fixture.pdfTitles, QStringList{"Site Survey - 03.05.24"});
        QCOMPARE(shown->size(), 1);
        QCOMPARE(shown->first().name, QStringLiteral("smith-house-site-survey-03-05-24.pdf"));
        QVERIFY(shown->first().format.isLandscape());
        // Log entries are split at " | " and section counts from zero, so this is the second part
        // of the last entry.
        QCOMPARE(fixture.state->logEntries.last().section(QStringLiteral(" | "), 1, 1),
                 QStringLiteral("Site Survey - 03.05.24"));

        // Set before the second screen is built, because the services copy it then; the first
        // screen keeps its working PDF.
        fixture.pdfFailure = QString::fromUtf8(mediaStillLoadingMessage);
        auto *failing = fixture.screen(
            {surveyRecord(QStringLiteral("a"), QStringLiteral("SS-001"), QStringLiteral("2024-05-03T09:00:00Z"))});
        failing->open(QStringLiteral("site-survey-2024-05-03"));
        async::waitForTask(failing->printOpenReport());
        QCOMPARE(surveyMessage(failing), QString::fromUtf8(mediaStillLoadingMessage));
        // Still the one request from the first screen: a PDF that fails never reaches the preview.
        QCOMPARE(shown->size(), 1);
        // The screen must be usable again after the failure, not left as it was during the print.
        QVERIFY(failing->findChild<PellorinButton *>(QStringLiteral("surveyAddItem"))->isEnabled());
    }

    void editorOpeningValues_data() {
        QTest::addColumn<QString>("linked"); // a null text: no link at all
        QTest::addColumn<QString>("metaDrawing");
        QTest::addColumn<QString>("plan");
        QTest::newRow("meta drawing") << QString() << "drw-001"
                                      << "Ground floor";
        // The link names drw-002 and the meta drw-001; the plan shown is "First floor", the title
        // of drw-002, so the link decides.
        QTest::newRow("link wins") << QStringLiteral("drw-002") << "drw-001"
                                   << "First floor";
        // A link that is present but empty still decides: the meta's drw-001 is not used as a
        // fallback.
        QTest::newRow("empty link wins") << QStringLiteral("") << "drw-001"
                                         << "No plan selected";
        // No drawing in the records has this id, so the editor shows no plan rather than the bare
        // id.
        QTest::newRow("unmatched") << QString() << "drw-404"
                                   << "No plan selected";
    }
    void editorOpeningValues() {
        QFETCH(QString, linked);
        QFETCH(QString, metaDrawing);
        QFETCH(QString, plan);
        SurveyFixture fixture;
        ProjectActionItem item =
            surveyRecord(QStringLiteral("a"), QStringLiteral("SS-001"), QStringLiteral("2024-05-03T09:00:00Z"),
                         QCborMap{{QStringLiteral("drawing_id"), metaDrawing},
                                  {QStringLiteral("dimensions"), QStringLiteral("2 m")}});
        // Keeps "no link" and "an empty link" apart: a null text becomes nullopt, any other text
        // becomes a link, even an empty one. Testing with isEmpty would merge the two cases.
        item.linkedCommercialReference = linked.isNull() ? std::nullopt : std::optional<QString>(linked);
        const QList<ProjectActionItem> records{
            surveyDrawingRecord(QStringLiteral("drw-001"), QStringLiteral("Ground floor")),
            surveyDrawingRecord(QStringLiteral("drw-002"), QStringLiteral("First floor")), item};
        auto *editor = fixture.editor(records, item);
        QCOMPARE(editor->planText(), plan);
        QCOMPARE(editor->reportTitle(), QStringLiteral("Site Survey")); // the item's meta over the preset
        QCOMPARE(editor->reportDate(), QDate(2024, 5, 3));
        QCOMPARE(editor->dimensionsField()->text(), QStringLiteral("2 m"));
    }

    // Three editors are opened one after another on one fixture, and each save is read back as the
    // last record created. The first is also refused once, before it has a picture.
    void editorSavesTheRecord() {
        SurveyFixture fixture;
        fixture.added = {surveyDrawingRecord(QStringLiteral("new-001"), QStringLiteral("Roof plan")),
                         surveyDrawingRecord(QStringLiteral("new-002"), QStringLiteral("Loft plan"))};
        fixture.pin = QPointF(0.25, 0.5);
        const QList<ProjectActionItem> records{
            surveyDrawingRecord(QStringLiteral("drw-001"), QStringLiteral("Ground floor"))};
        auto *editor = fixture.editor(records);

        // With neither photo nor sketch the save stops with a message before it calls the port at
        // all.
        async::waitForTask(editor->save());
        QCOMPARE(surveyMessage(editor), QStringLiteral("Add a survey photo or sketch first."));
        QVERIFY(fixture.state->calls.isEmpty());

        // A located pin is cleared by another plan; "Add plan" chooses the first new drawing.
        editor->choosePlan(QStringLiteral("drw-001"));
        // The answer comes from the fixture's `pin`, copied in when the editor was built.
        async::waitForTask(editor->markLocation());
        QCOMPARE(editor->location(), std::optional<QPointF>(QPointF(0.25, 0.5)));
        async::waitForTask(editor->uploadDrawing());
        // Two drawings were added; the first becomes the plan and the second is merely available.
        // The choice changed, so the earlier pin no longer applies.
        QCOMPARE(editor->chosenDrawingId().value_or(QString()), QStringLiteral("new-001"));
        QVERIFY(!editor->location());

        // A drawing without a location and a sketch only.
        editor->setSketch(smallPng());
        // Created before the save, as a spy counts only the signals sent after it is attached.
        QSignalSpy finished(editor, &MobileSiteSurveyEditorSheet::finished);
        async::waitForTask(editor->save());
        QCOMPARE(finished.size(), 1);
        const ProjectActionItem saved = fixture.state->created.last();
        const QCborMap meta = saved.clientJournal.last();
        // A sketch is kept in the meta and does not count as a photo, so the photo list stays
        // empty.
        QVERIFY(saved.photoUrls.isEmpty());
        QVERIFY(meta.contains(QStringLiteral("sketch_image")));
        QCOMPARE(meta.value(QStringLiteral("drawing_id")).toString(), QStringLiteral("new-001"));
        QCOMPARE(meta.value(QStringLiteral("drawing_title")).toString(), QStringLiteral("Roof plan"));
        // Without a pin the location keys are left out, not written with empty values, and no
        // snapshot of the plan is made.
        QVERIFY(!meta.contains(QStringLiteral("location_x")));
        QVERIFY(!meta.contains(QStringLiteral("plan_image")));
        // The drawing is stored twice, in the meta and as the link. Both must name the same one,
        // since the link decides when the item is opened again.
        QCOMPARE(saved.linkedCommercialReference.value_or(QString()), QStringLiteral("new-001"));
        // No title was typed, so one is made with this opening.
        QVERIFY(saved.title.startsWith(QStringLiteral("Site survey - ")));

        // No plan: no drawing keys, no link; a pinned plan: a snapshot cut around the pin.
        auto *second = fixture.editor(records);
        second->setPhoto(smallPng());
        second->choosePlan(QStringLiteral("drw-001"));
        // Unlike the first editor, this one keeps its pin: no other plan is chosen between marking
        // and saving.
        async::waitForTask(second->markLocation());
        async::waitForTask(second->save());
        const QCborMap pinned = fixture.state->created.last().clientJournal.last();
        QVERIFY(pinned.value(QStringLiteral("plan_image")).toString().startsWith(QStringLiteral("data:image/jpeg")));
        // The coordinate is a fraction of the plan, stored as it was marked.
        QCOMPARE(pinned.value(QStringLiteral("location_x")).toDouble(), 0.25);
        QVERIFY(!pinned.contains(QStringLiteral("sketch_image")));

        auto *third = fixture.editor(records);
        third->setPhoto(smallPng());
        third->choosePlan(QStringLiteral("drw-001"));
        // A plan is chosen and then taken back, which must leave no trace in the record. Never
        // choosing one would not test the clearing.
        third->choosePlan(std::nullopt);
        async::waitForTask(third->save());
        const ProjectActionItem plain = fixture.state->created.last();
        QVERIFY(!plain.linkedCommercialReference);
        QVERIFY(!plain.clientJournal.last().contains(QStringLiteral("drawing_id")));
    }

    void editorSaveFailures_data() {
        QTest::addColumn<bool>("timesOut");
        QTest::addColumn<QString>("inlineText");
        QTest::newRow("past the limit") << true
                                        << "Saving took too long. Your note is still here. Check your connection "
                                           "before retrying.";
        // The inline text ends with the error's own words, here "refused". The timeout row has a
        // fixed text of its own.
        QTest::newRow("refused") << false << "The note could not be saved. Your entries are still here. refused";
    }
    void editorSaveFailures() {
        QFETCH(bool, timesOut);
        QFETCH(QString, inlineText);
        SurveyFixture fixture;
        if (timesOut) {
            // Fixture and editor share one port object, so replacing its function here takes
            // effect in the editor built below.
            fixture.port->createWithoutResponse = [](ProjectActionItem) { return surveyNeverAnswers(); };
        } else {
            fixture.state->failCreate = true;
        }
        auto *editor = fixture.editor({});
        editor->setPhoto(smallPng());
        editor->titleField()->setText(QStringLiteral("Boiler"));
        async::waitForTask(editor->save());
        // The failure is told twice: in detail inside the editor, and briefly as a passing
        // message.
        QCOMPARE(editor->inlineMessage(), inlineText);
        QCOMPARE(surveyMessage(editor), QStringLiteral("The survey item could not be saved. Try again."));
        // A failed save must give the editor back: not busy, its button enabled and the typed
        // title kept, so the user can try again.
        QVERIFY(!editor->busy());
        QVERIFY(editor->saveButton()->isEnabled());
        QCOMPARE(editor->titleField()->text(), QStringLiteral("Boiler"));
    }

    void deletionAndRenumbering_data() {
        QTest::addColumn<bool>("deleteFails");
        QTest::addColumn<bool>("updateFails");
        QTest::addColumn<bool>("issued");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("closing");
        // Item a is deleted, and the remaining b and c close the gap: SS-004 becomes SS-001 and
        // SS-009 becomes SS-002.
        QTest::newRow("renumbered") << false << false << false << QStringList{"b=SS-001", "c=SS-002"} << QString();
        // One answered sibling stops the renumbering of the whole report: c has no answer, yet it
        // is not written either.
        QTest::newRow("a sibling answered by the client") << false << false << true << QStringList{} << QString();
        // The item is already gone when the renumbering fails, so the editor still finishes and
        // hands this text on as its closing message.
        QTest::newRow("renumbering fails")
            << false << true << false << QStringList{}
            << "The survey item was deleted, but the report could not be renumbered. Check your connection and try "
               "again.";
        // If the deletion fails, the siblings keep their numbers and the editor stays open.
        QTest::newRow("deletion fails") << true << false << false << QStringList{} << QString();
    }
    void deletionAndRenumbering() {
        QFETCH(bool, deleteFails);
        QFETCH(bool, updateFails);
        QFETCH(bool, issued);
        QFETCH(QStringList, written);
        QFETCH(QString, closing);
        SurveyFixture fixture;
        fixture.state->failDelete = deleteFails;
        fixture.state->failUpdate = updateFails;
        const ProjectActionItem deleted =
            surveyRecord(QStringLiteral("a"), QStringLiteral("SS-001"), QStringLiteral("2024-05-03T09:00:00Z"));
        ProjectActionItem second =
            surveyRecord(QStringLiteral("b"), QStringLiteral("SS-004"), QStringLiteral("2024-05-03T10:00:00Z"));
        if (issued) {
            // Only b is marked as answered; c stays as it was.
            second.clientRespondedAt = at(QStringLiteral("2024-05-04T10:00:00Z"));
        }
        const ProjectActionItem third =
            surveyRecord(QStringLiteral("c"), QStringLiteral("SS-009"), QStringLiteral("2024-05-03T11:00:00Z"));
        // The records are passed as a, c, b, so the expected numbers cannot come from the order of
        // the list. By creation time, and by old reference too, b comes before c.
        auto *editor = fixture.editor({deleted, third, second}, deleted);
        QSignalSpy finished(editor, &MobileSiteSurveyEditorSheet::finished);
        // Held while the question is open, since the deletion goes on only after "Delete" is
        // pressed.
        auto deleting = editor->deleteItem();
        QTRY_VERIFY(openDialog(QStringLiteral("surveyItemDeleteConfirm")));
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("surveyItemDeleteConfirm")), QStringLiteral("Delete")));
        async::waitForTask(std::move(deleting));

        QStringList updates;
        for (const ProjectActionItem &record : fixture.state->updated) {
            // Each write is noted as id=reference, so one comparison covers which records were
            // written, in what order and with which number.
            updates << record.id + QLatin1Char('=') + record.reference.value_or(QString());
        }
        QCOMPARE(updates, written);
        // Finishing depends on the deletion alone: once the item is gone the editor ends exactly
        // once, whether or not the renumbering worked.
        QCOMPARE(finished.size(), deleteFails ? 0 : 1);
        QCOMPARE(editor->closingMessage(), closing);
        QVERIFY(!editor->busy());
        // The passing message is for a failed deletion only, where the editor is still there to
        // show it. A failed renumbering is told through the closing message instead.
        QCOMPARE(surveyMessage(editor),
                 deleteFails
                     ? QStringLiteral("The survey item could not be deleted. Check your connection and try again.")
                     : QString());
    }
};

} // namespace surveyscreenstest

using surveyscreenstest::TestSiteSurveyScreens;

} // namespace

PELLORIN_TEST_MAIN(TestSiteSurveyScreens)
#include "test_site_survey_screens.moc"
