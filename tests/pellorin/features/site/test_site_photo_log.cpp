// The photo log screens offscreen with the records port, picker, mark-up editor and PDF builder
// replaced: the screen's states and day panels, the add-photos flow from the visit choice to the
// written records and the result message, the capture sheet, one photo's detail sheet, the visit
// picker, and the photo log PDF the screen prints, read back.

#include "core/pdf/pdf_output.h"
#include "pdf_readback.h"
#include "model/records/domain/record_annotations.h"
#include "features/site/data/photo_log_pdf.h"
#include "model/records/domain/site_values.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_photo_log.h"
#include "async/wait_for.h"
#include "event_turns.h"
#include "shared/kit/transient_message.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include <ctime>

#include "test_registry.h"

namespace {
namespace photologtest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::sitefixtures;

// Gives the photo as the data URL text the records hold. Tests tell photos apart by comparing
// these strings, so photos that must differ need another size or colour.
QString jpegPhoto(QSize size, QColor colour = QColor(30, 120, 200)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The record's day is the first ten characters of `created`, so "2026-12-14T09:00:00Z" lands on
// 2026-12-14. The "photo-log" tag is set here and the category is "Photo evidence"; the PDF test
// changes the category to get a record that is left out.
ProjectActionItem loggedPhotoRecord(const QString &id, const QString &created, int photos = 1,
                                    const QString &reference = QString()) {
    ProjectActionItem record = siteRecord(id, QStringLiteral("Photo evidence"), created.left(10), created);
    record.title = QStringLiteral("Week 3");
    record.tags = {QStringLiteral("mobile"), QStringLiteral("photo-log")};
    for (int index = 0; index < photos; ++index) {
        // The red value grows by 20 a photo to make the strings differ. It stays within 255 up to
        // index 12, so a record can have at most 13 photos here.
        record.photoUrls << jpegPhoto(QSize(40, 30), QColor(20 * index, 100, 200));
    }
    // No reference is left unset rather than stored as empty text.
    if (!reference.isEmpty()) {
        record.reference = reference;
    }
    return record;
}

// With no message showing the result is an empty string, so a test can check that nothing was said
// by comparing with QString().
QString shownMessage(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// The counter is shared, because the picker function that holds it may be called after the test's
// own line has run on.
QCoro::Task<QStringList> pickNothing(std::shared_ptr<int> asked) {
    ++*asked;
    co_return QStringList{};
}

// Taken by value so the list lives in the coroutine's frame, not in the caller's.
QCoro::Task<QStringList> pickThese(QStringList photos) { co_return photos; }

// The co_return after the throw is not reached but makes this a coroutine: the error then travels
// in the task and comes out where it is awaited, as with a picker that fails while open.
QCoro::Task<QStringList> pickFails() {
    throw AppError(QStringLiteral("no library"));
    co_return QStringList{};
}

// An empty optional stands for leaving the editor without a result.
QCoro::Task<std::optional<QString>> markUpAnswer(std::optional<QString> answer) { co_return answer; }

// Notes the ids it was handed before it may fail, so a test can check what a refused build was
// asked to print.
QCoro::Task<QByteArray> fakePhotoPdf(std::shared_ptr<QStringList> handed, QList<ProjectActionItem> records, bool fail) {
    *handed = recordIdsOf(records);
    if (fail) {
        throw AppError(QString::fromUtf8(mediaStillLoadingMessage));
    }
    co_return QByteArray("%PDF-1.4 photo log");
}

// Answers the preview at once, so printing can run to its end without a window to close.
QCoro::Task<std::optional<bool>> previewClosed() { co_return false; }

// Members are destroyed in reverse order, so the window, and with it the screen it owns, goes
// last. What the service functions count into is therefore held by shared pointers they copy: it
// is still there while the screen is being destroyed.
struct PhotoLogFixture {
    QWidget window;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<QStringList> handed = std::make_shared<QStringList>();
    std::shared_ptr<bool> pdfFails = std::make_shared<bool>(false);
    std::shared_ptr<int> photoLogReads = std::make_shared<int>(0);
    SitePhotoLogServices services;

    // By default the picker returns no photos and the mark-up editor no result, so a test that
    // needs either must say so.
    explicit PhotoLogFixture(QSize size = QSize(390, 844), QStringList picked = {}) {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(size);
        window.show();
        services.port = fakeSiteNotesPort(state);
        services.pickPhotos = [picked](QWidget *) { return pickThese(picked); };
        services.markUp = [](QWidget *, QString) { return markUpAnswer(std::nullopt); };
        // Local copies, because naming the members inside the function would capture `this`
        // instead of the shared pointers.
        auto handedList = handed;
        auto fails = pdfFails;
        // Just the records are looked at. The title defaults, the project and the last list are
        // accepted and ignored.
        services.buildPdf = [handedList, fails](QList<ProjectActionItem> records, ProgrammeTitleDefaults, Project,
                                                QList<ProjectActionItem>) {
            return fakePhotoPdf(handedList, records, *fails);
        };
        auto reads = photoLogReads;
        // Counts requests to read the photo log again. It loads nothing, so a test that wants new
        // records must set them itself.
        services.photoLogChanged = [reads] { ++*reads; };
    }
    // Gives the screen its records straight away, so it cannot be used to look at the loading
    // state; screenStates builds its second screen by hand for that reason.
    MobilePhotoLogScreen *screen(const QList<ProjectActionItem> &records) {
        SiteScreenContext context;
        context.project = siteNotesProject();
        context.onBack = [] {};
        auto *shown = new MobilePhotoLogScreen(context, services);
        window.layout()->addWidget(shown);
        shown->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        // The views are rebuilt by queued work. Without running it here, a lookup right after this
        // call could find the old ones.
        runQueuedWork();
        return shown;
    }
};

// Exactly `count` tiles, every one of them done decoding.
bool tilesSettled(const QWidget *screen, int count) {
    // Looked up again on each call, since tiles found earlier may have been replaced by a new
    // layout.
    const QList<MobilePhotoTile *> tiles = screen->findChildren<MobilePhotoTile *>();
    // The count is needed as well: all_of is true for an empty list, so a screen without tiles
    // would otherwise pass as settled.
    return tiles.size() == count &&
           std::all_of(tiles.cbegin(), tiles.cend(), [](const MobilePhotoTile *tile) { return tile->settled(); });
}

// Gives null both when the dialog is not open yet and when it lacks the child, so it can be polled
// with QTRY_VERIFY until the sheet is there.
template<typename W>
W *inDialog(const char *dialogName, const QString &child) {
    QDialog *dialog = openDialog(QString::fromLatin1(dialogName));
    return dialog ? dialog->findChild<W *>(child) : nullptr;
}

class TestSitePhotoLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Tiles and the PDF print local times, so 09:00:00Z reads as 09:00
    // just when the zone is UTC; tzset makes the C library take up the changed variable.
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
    }

    // Runs after each test and each data row. A failed check returns early and can leave its
    // dialog open, and the next test, which finds dialogs by name, would then take the old one.
    void cleanup() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
        runQueuedWork();
    }

    void screenStates() {
        PhotoLogFixture fixture;
        auto *screen = fixture.screen({});
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("photoLogCount"))->text(), QStringLiteral("0 Photos"));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("photoLogEmpty")));
        // With no records there is nothing older to ask for, so the button is absent, not merely
        // disabled.
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("photoLogOlder")));

        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::error(
            std::make_exception_ptr(AppError(QStringLiteral("offline")))));
        runQueuedWork();
        // Records once read stay after a failed refresh.
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("photoLogEmpty")));

        // A second screen, since the first has already had records and would keep showing them.
        // This one goes from loading straight to an error and must show the error itself.
        PhotoLogFixture failing;
        SiteScreenContext context;
        context.project = siteNotesProject();
        auto *fresh = new MobilePhotoLogScreen(context, failing.services);
        failing.window.layout()->addWidget(fresh);
        runQueuedWork();
        // A screen that was given no state counts as loading, and adding photos is held back until
        // the records are there.
        QVERIFY(fresh->loading());
        QVERIFY(fresh->findChild<QWidget *>(QStringLiteral("photoLogLoading")));
        auto *add = fresh->findChild<PellorinButton *>(QStringLiteral("photoLogAdd"));
        QCOMPARE(add->text(), QStringLiteral("Loading photos…"));
        QVERIFY(!add->isEnabled());
        QVERIFY(!fresh->findChild<MobileItemsTopBar *>()->actionButton());
        fresh->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::error(
            std::make_exception_ptr(AppError(QStringLiteral("offline")))));
        runQueuedWork();
        QVERIFY(fresh->findChild<QWidget *>(QStringLiteral("photoLogError")));
        fresh->findChild<QPushButton *>(QStringLiteral("photoLogRetry"))->click();
        // Retry asks the owner for a new read through photoLogChanged; the screen does not read by
        // itself.
        QCOMPARE(*failing.photoLogReads, 1);
    }

    void daysAndTiles() {
        PhotoLogFixture fixture;
        const ProjectActionItem three = loggedPhotoRecord("three", "2026-12-14T09:00:00Z", 3, "PH-004");
        const ProjectActionItem other = loggedPhotoRecord("other", "2026-12-12T09:00:00Z", 1, "PH-001");
        auto *screen = fixture.screen({three, other});
        // The count is of photos, not records: 3 in one and 1 in the other make 4.
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("photoLogCount"))->text(), QStringLiteral("4 Photos"));
        auto *list = screen->findChild<MobilePhotoLogList *>();
        QVERIFY(list);
        // Every day starts collapsed.
        QVERIFY(screen->findChildren<MobilePhotoTile *>().isEmpty());
        QStringList headings;
        for (const QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("photoLogDayHeading"))) {
            headings << label->text();
        }
        QCOMPARE(headings, (QStringList{"Monday\n14 December 2026", "Saturday\n12 December 2026"}));
        // The header's name is the same in each day panel, so the panel is found by its date
        // first.
        screen->findChild<QWidget *>(QStringLiteral("photoLogDay-2026-12-14"))
            ->findChild<MobileTapRow *>(QStringLiteral("photoLogDayHeader"))
            ->click();
        // The list lays its grid out again when its width settles: tiles are looked up afresh.
        QTRY_VERIFY(tilesSettled(screen, 3));
        QList<int> positions;
        for (const MobilePhotoTile *tile : screen->findChildren<MobilePhotoTile *>()) {
            // Positions start at 1 and count within the record, so the three photos of one record
            // are 1, 2 and 3 although they share title, time and reference.
            positions << tile->entry().position;
            QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("photoTileTitle"))->text(), QStringLiteral("Week 3"));
            QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("photoTileSubline"))->text(),
                     QStringLiteral("09:00 · PH-004"));
            QVERIFY(tile->decoded());
        }
        // Sorted because the check is that no position is missing or doubled, not the order in
        // which the tiles are found.
        std::sort(positions.begin(), positions.end());
        QCOMPARE(positions, (QList<int>{1, 2, 3}));
        // The expanded day stays open when the records arrive again.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({three, other}));
        runQueuedWork();
        // Still three tiles, where a list that forgot its open days would have none.
        QCOMPARE(screen->findChildren<MobilePhotoTile *>().size(), 3);
        // A stored reference that was never loaded shows the broken-image stand-in.
        ProjectActionItem stored = loggedPhotoRecord("stored", "2026-12-13T09:00:00Z");
        stored.photoUrls = {QStringLiteral("storage://project-media/p/x.jpg")};
        // Marked open before the records arrive, which saves the press on the header: the day is
        // built expanded.
        screen->expandedDays().insert(QStringLiteral("2026-12-13"));
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({stored}));
        runQueuedWork();
        QTRY_VERIFY(tilesSettled(screen, 1));
        // Settled and decoded are different things: a tile is settled once it has finished trying,
        // even when there was no picture to show.
        QVERIFY(!screen->findChild<MobilePhotoTile *>()->decoded());
    }

    void olderPhotos_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("offered");
        // A result as long as the limit may have been cut off, so older photos are offered. With
        // 199 of 200 everything was returned and there is nothing more to load.
        QTest::newRow("200 at a limit of 200") << 200 << true;
        QTest::newRow("199") << 199 << false;
    }
    void olderPhotos() {
        QFETCH(int, count);
        QFETCH(bool, offered);
        PhotoLogFixture fixture;
        QList<ProjectActionItem> records;
        // Built once and copied, so the JPEG is encoded a single time for 200 records. The copies
        // differ in id alone.
        const ProjectActionItem one = loggedPhotoRecord("p", "2026-12-14T09:00:00Z");
        for (int index = 0; index < count; ++index) {
            ProjectActionItem copy = one;
            copy.id = QStringLiteral("p%1").arg(index);
            records << copy;
        }
        auto *screen = fixture.screen(records);
        auto *older = screen->findChild<QPushButton *>(QStringLiteral("photoLogOlder"));
        QCOMPARE(older != nullptr, offered);
        if (older) {
            QCOMPARE(older->text(), QStringLiteral("Load 200 older photos"));
            older->click();
            // One press raises the limit by 200, from 200 to 400, and the screen is loading until
            // the longer list comes.
            QCOMPARE(screen->limit(), 400);
            QVERIFY(screen->loading());
        }
    }

    void addPhotosToAnExistingVisit() {
        PhotoLogFixture fixture(QSize(390, 844), {jpegPhoto(QSize(40, 30)), jpegPhoto(QSize(30, 40))});
        // Call numbers start at 1, so the first photo's write fails and the second goes through.
        fixture.state->failCreateCalls = {1};
        const ProjectActionItem report =
            siteReportRecord("r3", "Week 3 - Site visit - 14/12/2026", "2026-12-14", "2026-12-14T08:00:00Z");
        // Its reference is SN-001, which is outside the PH numbers: numbering for the new photos
        // still starts at PH-001.
        const ProjectActionItem held = loggedPhotoRecord("held", "2026-12-13T09:00:00Z", 1, "SN-001");
        auto *screen = fixture.screen({report, held});
        // The flow runs on while the test works its sheets, so the task is kept and awaited at the
        // end. Awaiting it here would block on the first sheet.
        auto adding = screen->addPhotos();
        QTRY_VERIFY(inDialog<MobileTapRow>("photoLinkSheet", QStringLiteral("photoVisitOption-r3")));
        inDialog<MobileTapRow>("photoLinkSheet", QStringLiteral("photoVisitOption-r3"))->click();
        QTRY_VERIFY(inDialog<MobilePhotoLogCaptureSheet>("photoLogCapture", QStringLiteral("photoLogCaptureSheet")));
        auto *capture = inDialog<MobilePhotoLogCaptureSheet>("photoLogCapture", QStringLiteral("photoLogCaptureSheet"));
        QCOMPARE(capture->nameField()->text(), QStringLiteral("Week 3"));
        // A blank name must not reach the records: they fall back to the visit's "Week 3", as the
        // written title shows.
        capture->nameField()->setText(QStringLiteral("   "));
        async::waitForTask(capture->pickMore());
        QCOMPARE(capture->noteFields().size(), 2);
        // The note belongs to the second photo, the one whose write succeeds, and is padded to
        // show that it is trimmed.
        capture->noteFields()[1]->setText(QStringLiteral("  gable  "));
        QCOMPARE(capture->action()->text(), QStringLiteral("Save 2 Photos"));
        capture->action()->click();
        // The task is handed over by move. After it finishes, the writes, the message and the
        // refresh can be checked without polling.
        async::waitForTask(std::move(adding));
        // The first write failed: the second photo takes the first free reference.
        QCOMPARE(fixture.state->createCalls, 2);
        QCOMPARE(fixture.state->created.size(), 1);
        const ProjectActionItem written = fixture.state->created.first();
        // A failed write uses up no number. Counting by place in the batch would have given
        // PH-002.
        QCOMPARE(written.reference.value_or(QString()), QStringLiteral("PH-001"));
        QCOMPARE(written.title, QStringLiteral("Week 3"));
        // The batch position is kept even though the first photo was lost, while the evidence note
        // says "Photo 1" because each photo is written as a record of its own.
        QCOMPARE(written.details.value_or(QString()), QStringLiteral("Site photo 2 of 2 logged."));
        QCOMPARE(written.evidenceNote.value_or(QString()), QStringLiteral("Photo 1: gable"));
        // The tag ties the photo to the visit's report, which is how the print groups photos under
        // r3.
        QCOMPARE(written.tags.last(), QStringLiteral("site-report:r3"));
        QVERIFY(written.id.startsWith(QStringLiteral("mobile-photo-log-")));
        QCOMPARE(shownMessage(screen),
                 QStringLiteral("1 of 2 photos saved to Week 3. 1 could not be uploaded; please try those again."));
        // One refresh and one new read for the whole batch, not one per photo.
        QCOMPARE(fixture.state->refreshes, 1);
        QCOMPARE(*fixture.photoLogReads, 1);
    }

    void addPhotosToANewVisit() {
        PhotoLogFixture fixture(QSize(390, 844), {jpegPhoto(QSize(40, 30))});
        // The held record sets both suggestions: the title Week 6 makes the new visit Week 7, and
        // PH-007 makes the new photo PH-008.
        ProjectActionItem week6 = loggedPhotoRecord("w6", "2026-12-13T09:00:00Z", 1, "PH-007");
        week6.title = QStringLiteral("Week 6");
        auto *screen = fixture.screen({week6});
        auto adding = screen->addPhotos();
        QTRY_VERIFY(inDialog<PellorinButton>("photoLinkSheet", QStringLiteral("photoLinkNewVisit")));
        // No site reports held: only "New Site Visit".
        QVERIFY(!openDialog(QStringLiteral("photoLinkSheet"))->findChild<MobileTapRow *>());
        inDialog<PellorinButton>("photoLinkSheet", QStringLiteral("photoLinkNewVisit"))->click();
        QTRY_VERIFY(inDialog<MobileQuickSiteVisitSheet>("siteQuickVisit", QStringLiteral("siteQuickVisitSheet")));
        auto *visit = inDialog<MobileQuickSiteVisitSheet>("siteQuickVisit", QStringLiteral("siteQuickVisitSheet"));
        QCOMPARE(visit->nameField()->text(), QStringLiteral("Week 7"));
        visit->save();
        QTRY_VERIFY(inDialog<MobilePhotoLogCaptureSheet>("photoLogCapture", QStringLiteral("photoLogCaptureSheet")));
        auto *capture = inDialog<MobilePhotoLogCaptureSheet>("photoLogCapture", QStringLiteral("photoLogCaptureSheet"));
        QCOMPARE(capture->nameField()->text(), QStringLiteral("Week 7"));
        async::waitForTask(capture->pickMore());
        capture->action()->click();
        async::waitForTask(std::move(adding));
        // Visit and photo go through the same create call. The visit must be first, since the
        // photo's tag needs its id.
        QCOMPARE(fixture.state->created.size(), 2); // the visit, then the photo
        const ProjectActionItem photo = fixture.state->created.last();
        QCOMPARE(photo.reference.value_or(QString()), QStringLiteral("PH-008"));
        QCOMPARE(photo.tags.last(), QStringLiteral("site-report:") + fixture.state->created.first().id);
        // A batch of one leaves out the "1 of 1" that larger batches carry.
        QCOMPARE(photo.details.value_or(QString()), QStringLiteral("Site photo logged."));
        QCOMPARE(shownMessage(screen), QStringLiteral("1 photo saved to Week 7."));
    }

    void dismissalsWriteNothing_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("link sheet") << 0;
        QTest::newRow("quick visit sheet") << 1;
        QTest::newRow("capture sheet") << 2;
    }
    // Walks the new-visit route and rejects the sheet the row names. The task must finish by
    // itself each time; a flow still waiting for an answer would hang in the final wait.
    void dismissalsWriteNothing() {
        QFETCH(int, step);
        PhotoLogFixture fixture(QSize(390, 844), {jpegPhoto(QSize(40, 30))});
        auto *screen = fixture.screen({});
        auto adding = screen->addPhotos();
        QTRY_VERIFY(openDialog(QStringLiteral("photoLinkSheet")));
        if (step == 0) {
            openDialog(QStringLiteral("photoLinkSheet"))->reject();
        } else {
            inDialog<PellorinButton>("photoLinkSheet", QStringLiteral("photoLinkNewVisit"))->click();
            QTRY_VERIFY(openDialog(QStringLiteral("siteQuickVisit")));
            if (step == 1) {
                openDialog(QStringLiteral("siteQuickVisit"))->reject();
            } else {
                inDialog<MobileQuickSiteVisitSheet>("siteQuickVisit", QStringLiteral("siteQuickVisitSheet"))->save();
                QTRY_VERIFY(openDialog(QStringLiteral("photoLogCapture")));
                auto *capture =
                    inDialog<MobilePhotoLogCaptureSheet>("photoLogCapture", QStringLiteral("photoLogCaptureSheet"));
                // Photos are picked first, so the dismissal throws away a filled batch, not an
                // empty one.
                async::waitForTask(capture->pickMore());
                openDialog(QStringLiteral("photoLogCapture"))->reject();
            }
        }
        async::waitForTask(std::move(adding));
        // Only the visit itself, when it was created before the capture was dismissed.
        QCOMPARE(fixture.state->created.size(), step == 2 ? 1 : 0);
        QCOMPARE(shownMessage(screen), QString());
    }

    void captureSheet() {
        auto asked = std::make_shared<int>(0);
        MobilePhotoLogCaptureSheet empty(QStringLiteral("Week 3"), [asked](QWidget *) { return pickNothing(asked); });
        QCOMPARE(empty.action()->text(), QStringLiteral("Choose Photos"));
        QCOMPARE(empty.status(), QStringLiteral("Photos are saved when you confirm the batch."));
        // The one button has two jobs: with no photos it opens the picker, and once there are some
        // it saves the batch.
        empty.action()->click();
        QTRY_COMPARE(*asked, 1);

        MobilePhotoLogCaptureSheet failing(QStringLiteral("Week 3"), [](QWidget *) { return pickFails(); });
        async::waitForTask(failing.pickMore());
        // After a failed pick the sheet has to be usable again: not busy, with the button enabled
        // for another try.
        QVERIFY(!failing.busy());
        QCOMPARE(failing.message(), QStringLiteral("The photos could not be opened. Please try again."));
        QVERIFY(failing.action()->isEnabled());

        const QStringList three{jpegPhoto(QSize(10, 10), Qt::red), jpegPhoto(QSize(10, 10), Qt::green),
                                jpegPhoto(QSize(10, 10), Qt::blue)};
        MobilePhotoLogCaptureSheet sheet(QStringLiteral("Week 3"), [three](QWidget *) { return pickThese(three); });
        async::waitForTask(sheet.pickMore());
        QCOMPARE(sheet.status(), QStringLiteral("3 ready to save. You can keep adding or remove any mistakes."));
        sheet.noteFields()[0]->setText(QStringLiteral("first"));
        sheet.noteFields()[2]->setText(QStringLiteral(" third "));
        // Removal is by the photo's text, so the three need different colours. Notes must move
        // with their photos: dropping the middle one leaves "first" and "third" with their own
        // pictures, where notes kept by index would pair the blue photo with the empty middle
        // note.
        sheet.removePhoto(three[1]);
        sheet.nameField()->setText(QStringLiteral("  Gable  "));
        const PhotoCaptureBatch batch = sheet.captureBatch();
        QCOMPARE(batch.name, QStringLiteral("Gable"));
        QCOMPARE(batch.photos.size(), 2);
        QCOMPARE(batch.photos[0].note, QStringLiteral("first"));
        QCOMPARE(batch.photos[1].photo, three[2]);
        QCOMPARE(batch.photos[1].note, QStringLiteral("third"));
        QCOMPARE(sheet.action()->text(), QStringLiteral("Save 2 Photos"));
    }

    void detailNotes() {
        PhotoLogFixture fixture;
        ProjectActionItem record = loggedPhotoRecord("r", "2026-12-14T09:00:00Z", 3, "PH-002");
        // One text holds the notes of the whole record, a line per photo in the form "Photo N:
        // text". Photo 1 has none here.
        record.evidenceNote = QStringLiteral("Photo 2: second\nPhoto 3: third");
        // The position counts from 1 and the list from 0, so photoUrls[1] goes with position 2.
        // The position picks the note line.
        MobilePhotoDetailSheet second(fixture.services, PhotoLogEntry{record, record.photoUrls[1], 2});
        QCOMPARE(second.noteField()->text(), QStringLiteral("second"));
        // Saving a blank note removes the photo's line and leaves the others: "Photo 3: third"
        // remains, with no empty "Photo 2:" above it.
        second.noteField()->setText(QStringLiteral("   "));
        QSignalSpy done(&second, &MobilePhotoDetailSheet::done);
        async::waitForTask(second.saveNote());
        QCOMPARE(done.size(), 1);
        QCOMPARE(fixture.state->updated.last().evidenceNote.value_or(QString()), QStringLiteral("Photo 3: third"));

        ProjectActionItem plain = record;
        // Text without a photo prefix belongs to the record as a whole. It is not offered as photo
        // 1's note, and a new note is added beneath it instead of replacing it.
        plain.evidenceNote = QStringLiteral("General view");
        MobilePhotoDetailSheet first(fixture.services, PhotoLogEntry{plain, plain.photoUrls[0], 1});
        QCOMPARE(first.noteField()->text(), QString());
        first.noteField()->setText(QStringLiteral("gate"));
        async::waitForTask(first.saveNote());
        QCOMPARE(fixture.state->updated.last().evidenceNote.value_or(QString()),
                 QStringLiteral("General view\nPhoto 1: gate"));

        fixture.state->failUpdate = true;
        // A new spy, because this sheet has already reported done once for the earlier save.
        QSignalSpy failedDone(&first, &MobilePhotoDetailSheet::done);
        async::waitForTask(first.saveNote());
        // A failed save must not report done: the sheet stays open with its message and its Save
        // button enabled, so the typed note is not lost.
        QCOMPARE(failedDone.size(), 0);
        QVERIFY(!first.busy());
        QCOMPARE(first.message(), QStringLiteral("The photo could not be saved. Please try again."));
        QVERIFY(first.findChild<QPushButton *>(QStringLiteral("photoDetailSave"))->isEnabled());
    }

    void detailDeletes_data() {
        QTest::addColumn<int>("photos");
        QTest::addColumn<bool>("fails");
        QTest::newRow("photo 2 of 3") << 3 << false;
        QTest::newRow("the only photo") << 1 << false;
        QTest::newRow("a failed delete") << 1 << true;
    }
    void detailDeletes() {
        QFETCH(int, photos);
        QFETCH(bool, fails);
        PhotoLogFixture fixture;
        fixture.state->failDelete = fails;
        ProjectActionItem record = loggedPhotoRecord("r", "2026-12-14T09:00:00Z", photos, "PH-002");
        record.evidenceNote = QStringLiteral("Photo 1: one\nPhoto 2: two\nPhoto 3: three");
        // The middle photo of three, or the single one. Deleting from the middle shows that the
        // photos on both sides survive.
        const int position = photos == 3 ? 2 : 1;
        MobilePhotoDetailSheet sheet(fixture.services, PhotoLogEntry{record, record.photoUrls[position - 1], position});
        fixture.window.layout()->addWidget(&sheet);
        // Arranged before the delete starts, since the confirmation opens inside the wait below
        // and nothing else could answer it.
        answerDialogLater(QStringLiteral("photoDeleteConfirm"), QStringLiteral("Delete Photo"));
        async::waitForTask(sheet.deletePhoto());
        if (fails) {
            QCOMPARE(sheet.message(), QStringLiteral("Could not delete the photo. Please try again."));
            QVERIFY(!sheet.busy());
            // Nothing changed in the store, so no new read is asked for.
            QCOMPARE(*fixture.photoLogReads, 0);
        } else if (photos == 3) {
            // With photos left, the record is updated without the deleted one, and no delete is
            // made.
            QCOMPARE(fixture.state->updated.size(), 1);
            QCOMPARE(fixture.state->updated.first().photoUrls, (QStringList{record.photoUrls[0], record.photoUrls[2]}));
            QCOMPARE(fixture.state->updated.first().evidenceNote.value_or(QString()),
                     QStringLiteral("Photo 1: one\nPhoto 3: three"));
            QVERIFY(fixture.state->deleted.isEmpty());
        } else {
            // Taking away the last photo deletes the record itself instead of leaving one without
            // photos.
            QCOMPARE(fixture.state->deleted, QStringList{"r"});
            QVERIFY(fixture.state->updated.isEmpty());
        }
        sheet.setParent(nullptr);
    }

    void detailMarkUp() {
        PhotoLogFixture fixture;
        const ProjectActionItem record = loggedPhotoRecord("r", "2026-12-14T09:00:00Z", 3, "PH-002");
        const QString marked = jpegPhoto(QSize(20, 20), Qt::red);
        // Set before the sheet is opened, because the sheet is given the services at that point.
        fixture.services.markUp = [marked](QWidget *, QString) { return markUpAnswer(marked); };
        auto opening =
            showPhotoDetailSheet(&fixture.window, fixture.services, PhotoLogEntry{record, record.photoUrls[1], 2});
        QTRY_VERIFY(inDialog<MobilePhotoDetailSheet>("photoDetail", QStringLiteral("photoDetailSheet")));
        auto *sheet = inDialog<MobilePhotoDetailSheet>("photoDetail", QStringLiteral("photoDetailSheet"));
        QCOMPARE(
            openDialog(QStringLiteral("photoDetail"))->findChild<QLabel *>(QStringLiteral("mobileSheetTitle"))->text(),
            QStringLiteral("Photo 2"));
        sheet->findChild<QPushButton *>(QStringLiteral("photoDetailMarkUp"))->click();
        async::waitForTask(std::move(opening));
        QCOMPARE(fixture.state->updated.size(), 1);
        // The marked-up picture takes the place of the original at the same position. Adding it at
        // the end would shift photo 3 and the note lines that go by number.
        QCOMPARE(fixture.state->updated.first().photoUrls,
                 (QStringList{record.photoUrls[0], marked, record.photoUrls[2]}));
        // The message is looked up from the window, since the sheet has closed by the time it
        // shows.
        QCOMPARE(shownMessage(&fixture.window), QStringLiteral("Marked-up photo saved."));
        QCOMPARE(*fixture.photoLogReads, 1);

        // No mark-up result: nothing written and the sheet stays open.
        PhotoLogFixture quiet;
        MobilePhotoDetailSheet open(quiet.services, PhotoLogEntry{record, record.photoUrls[0], 1});
        QSignalSpy done(&open, &MobilePhotoDetailSheet::done);
        async::waitForTask(open.markUpPhoto());
        QCOMPARE(done.size(), 0);
        QVERIFY(quiet.state->calls.isEmpty());
    }

    void inlineImages() {
        // Leading spaces before "data:" are allowed.
        QVERIFY(site::isMobileInlineImage(QStringLiteral("  data:image/png;base64,AA==")));
        QWidget window;
        window.resize(390, 844);
        window.show();
        const QString photo = jpegPhoto(QSize(80, 60));
        showMobileInlineImagePreview(&window, site::bytesFromImageSource(photo).value_or(QByteArray()),
                                     QStringLiteral("Level 2 ceiling void"));
        QTRY_VERIFY(openDialog(QStringLiteral("mobileInlineImagePreview")));
        QDialog *preview = openDialog(QStringLiteral("mobileInlineImagePreview"));
        // The preview leaves 16 pixels on each side of its window: 358 by 812 in a window of 390
        // by 844.
        QCOMPARE(preview->geometry(), window.geometry().adjusted(16, 16, -16, -16));
        auto *zoom = preview->findChild<MobileZoomImage *>();
        // Zoom is held between 0.75 and 5: asking for 9 gives 5, asking for 0.1 gives 0.75.
        zoom->zoomTo(9);
        QCOMPARE(zoom->scale(), 5.0);
        zoom->zoomTo(0.1);
        QCOMPARE(zoom->scale(), 0.75);
        preview->findChild<QToolButton *>(QStringLiteral("mobileInlineImageClose"))->click();
        QTRY_VERIFY(!openDialog(QStringLiteral("mobileInlineImagePreview")));
    }

    void visitPicker() {
        // Registered under this test object and taken out again at the end, so the PDF test below
        // can put in its own.
        PdfOutput::registerPreview(this, [](PdfPreviewRequest) { return previewClosed(); });
        PhotoLogFixture fixture;
        auto *screen = fixture.screen({});
        // With nothing to print the screen says so and opens neither picker nor preview.
        async::waitForTask(screen->printPhotoLog());
        QCOMPARE(shownMessage(screen), QStringLiteral("No photos have been logged yet."));

        // All photos belong to one report: its PDF at once, the two-photo record handed over once.
        const ProjectActionItem report =
            siteReportRecord("r3", "Week 3 - Site visit - 14/12/2026", "2026-12-14", "2026-12-14T10:00:00Z");
        ProjectActionItem two = loggedPhotoRecord("two", "2026-12-14T09:00:00Z", 2);
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({report, two}));
        async::waitForTask(screen->printPhotoLog());
        QVERIFY(!openDialog(QStringLiteral("photoVisitPicker")));
        // The record has two photos but is handed over once. The report comes first, ahead of its
        // photos.
        QCOMPARE(*fixture.handed, (QStringList{"r3", "two"}));
        // The log entry is text split by " | ": part 0 is the file name and part 2 the title.
        QCOMPARE(fixture.state->logEntries.last().section(QStringLiteral(" | "), 0, 0),
                 QStringLiteral("mill-lane-photo-log.pdf"));
        QCOMPARE(fixture.state->logEntries.last().section(QStringLiteral(" | "), 2, 2), QStringLiteral("Photo Log"));

        // Two groups: the sheet; a day group's PDF names no report; a refused build is said.
        const ProjectActionItem loose = loggedPhotoRecord("loose", "2026-12-12T09:00:00Z");
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({report, two, loose}));
        *fixture.pdfFails = true;
        auto printing = screen->printPhotoLog();
        QTRY_VERIFY(openDialog(QStringLiteral("photoVisitPicker")));
        const QList<MobileTapRow *> rows = openDialog(QStringLiteral("photoVisitPicker"))
                                               ->findChildren<MobileTapRow *>(QStringLiteral("photoVisitGroup"));
        QCOMPARE(rows.size(), 2);
        // The second row is the day group; the report's group comes first although both are
        // offered in one list. The loose photo has no report, so its id is handed over alone.
        rows[1]->click();
        async::waitForTask(std::move(printing));
        QCOMPARE(*fixture.handed, QStringList{"loose"});
        QCOMPARE(shownMessage(screen), QString::fromUtf8(mediaStillLoadingMessage));
        // A refused build must release the screen, or adding photos would stay blocked after one
        // failed print.
        QVERIFY(screen->findChild<PellorinButton *>(QStringLiteral("photoLogAdd"))->isEnabled());

        // Many groups: the sheet stops at 82 % of the window's height and scrolls.
        QList<ProjectActionItem> days{report, two};
        for (int day = 1; day <= 28; ++day) {
            // The day is padded to two digits, so day 1 becomes 2026-11-01 and sorts as a date.
            // With the report's group this makes 29 groups, far more than fit.
            days << loggedPhotoRecord(QStringLiteral("day-%1").arg(day),
                                      QStringLiteral("2026-11-%1T09:00:00Z").arg(day, 2, 10, QLatin1Char('0')));
        }
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(days));
        auto choosing = screen->printPhotoLog();
        QTRY_VERIFY(openDialog(QStringLiteral("photoVisitPicker")));
        QDialog *picker = openDialog(QStringLiteral("photoVisitPicker"));
        QVERIFY(picker->findChildren<MobileTapRow *>(QStringLiteral("photoVisitGroup")).size() >= 28);
        // For a window 844 high the limit is int(692.08), so 692 pixels.
        QVERIFY2(picker->height() <= int(screen->window()->height() * 0.82),
                 qPrintable(QStringLiteral("%1 of %2").arg(picker->height()).arg(screen->window()->height())));
        // Dismissing the picker ends the print, so the waiting task can finish.
        picker->reject();
        async::waitForTask(std::move(choosing));
        PdfOutput::unregisterPreview(this);
    }

    // The screen's PDF of a visit, as the app builds it: the visit's report names it, the photos
    // run newest first by day with their notes, a drawing lends none.
    void theScreenPrintsTheVisitsPhotoLog() {
        // The preview function writes here by reference, so it must be unregistered before this
        // test returns.
        std::optional<QByteArray> shown;
        PdfOutput::registerPreview(this, [&shown](PdfPreviewRequest request) {
            shown = request.bytes;
            return previewClosed();
        });
        PhotoLogFixture fixture;
        // The real builder has to be in place before screen() passes the services on.
        fixture.services.buildPdf = buildSharedPhotoLogPdf;
        const ProjectActionItem report =
            siteReportRecord("r3", "Week 3 - Site visit - 14/12/2026", "2026-12-14", "2026-12-14T10:00:00Z");
        QList<ProjectActionItem> records{report};
        for (int index = 0; index < 5; ++index) {
            // Times run from 09:00 to 09:04 with references PH-001 to PH-005, so the newest photo
            // is the one with the highest reference and the order can be read from the page text.
            ProjectActionItem record =
                loggedPhotoRecord(QStringLiteral("l%1").arg(index), QStringLiteral("2026-12-14T09:0%1:00Z").arg(index),
                                  1, QStringLiteral("PH-00%1").arg(index + 1));
            record.photoUrls = {jpegPhoto(QSize(160, 120))};
            record.evidenceNote = QStringLiteral("Photo 1: note %1").arg(index + 1);
            records << record;
        }
        // It has the photo-log tags and the latest time, 11:00, so if the category were not
        // checked it would be printed first.
        ProjectActionItem drawing = loggedPhotoRecord("drawing", "2026-12-14T11:00:00Z", 1, "DR-001");
        drawing.category = QStringLiteral("Project drawing");
        records << drawing;
        auto *screen = fixture.screen(records);
        async::waitForTask(screen->printPhotoLog());
        QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 20000);
        PdfOutput::unregisterPreview(this);
        const QStringList pages = pdfPageTexts(*shown);
        QCOMPARE(pages.size(), 3); // four photos, the fifth continued, then the notes
        // Joined, because the parts looked for are spread over the three pages. The order is
        // checked separately on the first page.
        const QString all = pages.join(QLatin1Char(' '));
        // The report's "Site visit" is printed as "Site meeting notes", and the total counts five
        // photos without the drawing. The "continued" heading comes from the fifth photo, which
        // falls on page 2 under the same day.
        for (const QString &part :
             {QStringLiteral("Photo Log Report"), QStringLiteral("Week 3 - Site meeting notes - 14/12/2026 | 5 photos"),
              QStringLiteral("Monday 14.12.2026 4 photos on this page"), QStringLiteral("Ref PH-005"),
              QStringLiteral("Mon 14.12.2026 09:04"), QStringLiteral("Monday 14.12.2026 - continued"),
              QStringLiteral("Photo Log Notes"), QStringLiteral("Photo 005 - Week 3"), QStringLiteral("note 1")}) {
            // The message gives the missing part with the full text, since a failure inside the
            // loop would not say which part it was.
            QVERIFY2(all.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + all));
        }
        QVERIFY(!all.contains(QStringLiteral("DR-001")));
        // Newest first: PH-005 from 09:04 opens the log and is on the first page, leaving the
        // oldest for the second.
        QVERIFY(pages[0].contains(QStringLiteral("Ref PH-005")));
    }

private:
    static QList<ProjectActionItem> photoLogPdfRecordsFor(const ProjectActionItem &report,
                                                          const QList<ProjectActionItem> &photos) {
        return site::photoLogPdfRecords(report, photos);
    }
};

} // namespace photologtest

using photologtest::TestSitePhotoLog;

} // namespace

PELLORIN_TEST_MAIN(TestSitePhotoLog)
#include "test_site_photo_log.moc"
