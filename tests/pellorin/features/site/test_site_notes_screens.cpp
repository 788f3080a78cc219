// The site notes screens offscreen at the site sizes: the capture form and its save paths, the
// record detail sheet, the meeting list and detail, the meeting set-up and the quick site visit,
// with the records port replaced by a recording fake.

#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "model/report_log/data/report_log_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "state/container.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_record_detail.h"
#include "async/wait_for.h"
#include "shared/input/site_photo_picker.h"
#include "shared/input/training_video_help.h"
#include "shared/kit/transient_message.h"
#include "event_turns.h"
#include "site_fakes.h"
#include "site_notes_fake.h"
#include "site_record_fixtures.h"
#include "composed_app.h"
#include "state/provider_scope.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"

namespace {
namespace notesscreenstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using namespace pellorin::sitefixtures;

void fillField(TextField *field, const QString &text) { field->setText(text); }

// Gives null when no TextField under root carries that object name. The tests use the result
// straight away, so the names they pass have to match the ones the form sets.
TextField *fieldNamed(QWidget *root, const QString &name) { return root->findChild<TextField *>(name); }

// Collects the non-empty label texts a user could see. Visibility is asked relative to the window,
// so a label inside a hidden section is left out even though findChildren still returns it.
QStringList labelTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// No message on show reads as an empty string, so a comparison with an expected text fails with
// both values printed instead of dereferencing null.
QString transientText(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// A photo source that answers three small PNG files.
struct ThreePhotoSource : SitePhotoSource {
    // Ignores both arguments and finishes without suspending. The three photos share one set of
    // encoded bytes and differ only in name, p0.png to p2.png.
    QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *, bool) override {
        QImage image(8, 8, QImage::Format_RGB32);
        // A QImage of a given size starts with uninitialised pixels, so it is filled before it is
        // encoded.
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // QImage::save writes to an open device, so the buffer is opened for writing first. The
        // encoded PNG ends up in bytes, which the buffer only points at.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QList<PickedPhoto> photos;
        for (int i = 0; i < 3; ++i) {
            photos.append(PickedPhoto{QStringLiteral("p%1.png").arg(i), bytes});
        }
        co_return photos;
    }
};

// Answers a present false, not an empty optional. The log entries expected in the PDF tests are
// written after this answer, so logging follows a preview that was answered and does not depend on
// the answer being true.
QCoro::Task<std::optional<bool>> previewAnswered() { co_return false; }

// A coroutine keeps its by-value parameters in its own frame, while the captures of a lambda
// coroutine live in the lambda object. Passing the list and the draft as parameters keeps both
// alive for as long as the task runs.
QCoro::Task<> recordOpenedPack(std::shared_ptr<QStringList> opened, ProjectActionItem draft) {
    opened->append(draft.id);
    co_return;
}

// Member order matters here. The port is built from state, so state is declared before it.
// Destruction runs in reverse, so the window and the widgets in it go before the container the
// window is attached to.
struct NotesScreensFixture {
    testing::AppContainer container;
    QWidget window;
    std::shared_ptr<SiteNotesFakeState> state = std::make_shared<SiteNotesFakeState>();
    std::shared_ptr<SiteNotesPort> port = fakeSiteNotesPort(state);

    // The default size is an upright phone. Tests that check other layouts pass their own size,
    // and it is applied before any screen is added.
    explicit NotesScreensFixture(QSize size = QSize(390, 844)) {
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(size);
        window.show();
    }
    template<typename W>
    W *show(W *widget) {
        // The layout makes the window the widget's parent, so the window deletes it and tests can
        // pass a plain new. Qt shows a child added to an already visible window through a queued
        // call, so queued work is run before the caller checks visibility. A second show stacks
        // its widget below the first, which stays in place.
        window.layout()->addWidget(widget);
        runQueuedWork();
        return widget;
    }
};

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. Since the class with Q_OBJECT sits in a .cpp file, the .moc include at
// the end of the file is needed for it to link.
class TestSiteNotesScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test and every data row. The fixture is a local of the test
    // and is gone by then, so work its destruction left in the queue runs here and not in the
    // middle of the next test.
    void cleanup() { runQueuedWork(); }

    void captureRefusesBlankTitle() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        // Three spaces, not an empty text, so the check has to trim the title before deciding that
        // it is blank.
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("   "));
        async::waitForTask(sheet->save());
        QCOMPARE(sheet->message(), QStringLiteral("Enter a title before saving the site note."));
        // The refusal comes before any port call, so a rejected note leaves no half-written record
        // behind.
        QVERIFY(fixture.state->calls.isEmpty());
    }

    // Follows one form through a change of category. Text typed under H&S stays in its fields, but
    // what is checked and saved is decided by the category in force at save time, here Action.
    void captureKeepsFieldsAndResetsDueDate() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        sheet->applySelectedCategory(QStringLiteral("H&S"));
        fillField(fieldNamed(sheet, "siteNoteScore"), QStringLiteral("105"));
        fillField(fieldNamed(sheet, "siteNoteCostImpact"), QStringLiteral("12,500"));
        // A date far from any default, so the check after the next category change can tell that
        // the chosen date was replaced and not kept.
        sheet->setDueDate(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));
        sheet->applySelectedCategory(QStringLiteral("Action"));
        QVERIFY(sheet->dueDate().date() != QDate(2030, 1, 1));
        QVERIFY(!fieldNamed(sheet, "siteNoteScore")->isVisibleTo(sheet));
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("Clear the gully"));
        // The out-of-range score typed under H&S is not checked or saved for an Action; the cost
        // impact typed earlier still is.
        async::waitForTask(sheet->save());
        QCOMPARE(fixture.state->created.size(), 1);
        const ProjectActionItem note = fixture.state->created.first();
        QCOMPARE(note.category, QStringLiteral("Action"));
        QVERIFY(note.clientJournal.isEmpty());
        // The typed "12,500" is saved as the integer 12500, with the grouping comma dropped.
        // QCborValue compares the type as well as the value, so the text "12,500" or the double
        // 12500.0 would not match.
        QCOMPARE(note.costImpact, QCborValue(qint64(12500)));
        // The link to the meeting is a tag built from the report id given to the sheet: "r1"
        // becomes "site-report:r1", placed after the other tags.
        QCOMPARE(note.tags.last(), QStringLiteral("site-report:r1"));
        QVERIFY(fixture.state->refreshes > 0);
    }

    // Each row names the fault to set up, the message the user should see and the exact sequence
    // of port calls, which shows how far the save got and what it undid.
    void captureFailures_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("failCreate");
        QTest::addColumn<bool>("failAppend");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("variation offline") << "Variation" << false << false << false
                                           << QString::fromUtf8(variationNeedsConnectionMessage) << QStringList{};
        // The statement line is appended after the record and its estimate exist. When the append
        // fails, the save takes both back, the record first and then the estimate, so no variation
        // is left without its statement line.
        QTest::newRow("variation statement fails")
            << "Variation" << true << false << true << QString::fromUtf8(siteNoteSaveFailedMessage)
            << QStringList{"create", "estimate", "append", "delete", "remove estimate"};
        // The first write is the one refused, so there is nothing to undo and the call list stops
        // at "create".
        QTest::newRow("action create refused") << "Action" << true << true << false
                                               << QString::fromUtf8(siteNoteSaveFailedMessage) << QStringList{"create"};
    }
    void captureFailures() {
        QFETCH(QString, category);
        QFETCH(QStringList, calls);
        NotesScreensFixture fixture;
        fixture.state->online = QTest::currentDataTag() != QByteArray("variation offline");
        QFETCH(bool, failCreate);
        QFETCH(bool, failAppend);
        fixture.state->failCreate = failCreate;
        fixture.state->failAppend = failAppend;
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        sheet->applySelectedCategory(category);
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("Extra kerb"));
        // Resource notes are what make a variation write an estimate. Without this text the
        // failing row would show no "estimate" call and no "remove estimate" call.
        fillField(fieldNamed(sheet, "siteNoteResourceNotes"), QStringLiteral("Two operatives, half a day"));
        // The spy has to be attached before save runs, as a signal sent earlier would not be
        // counted. A failed save must not send saved at all.
        QSignalSpy saved(sheet, &MobileCaptureSheet::saved);
        async::waitForTask(sheet->save());
        QTEST(sheet->message(), "message");
        QCOMPARE(fixture.state->calls, calls);
        QVERIFY(saved.isEmpty());
        QVERIFY(!sheet->saving());
        // The typed title survives the failure, so the user can try again without entering it a
        // second time.
        QCOMPARE(fieldNamed(sheet, "siteNoteTitle")->text(), QStringLiteral("Extra kerb"));
    }

    // The successful counterpart of the failing statement row. The record is created first, then
    // its line is appended to the statement, and a final update writes the resulting line
    // reference back to the record, so each side can be traced to the other.
    void variationSavesAndLinksBack() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        sheet->applySelectedCategory(QStringLiteral("Variation"));
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("Extra kerb"));
        QSignalSpy saved(sheet, &MobileCaptureSheet::saved);
        async::waitForTask(sheet->save());
        QVERIFY(!saved.isEmpty());
        // No resource lines or notes: no estimate is written.
        QCOMPARE(fixture.state->calls, (QStringList{"create", "append", "update"}));
        // The tags of the record as first created, in order. The statement is chosen before the
        // create, since its id is already in the tags; the line reference is not known until the
        // append, which is why it needs the later update.
        QCOMPARE(fixture.state->created.first().tags,
                 (QStringList{"mobile", "financial-statement:main-works", "site-report:r1"}));
        QCOMPARE(fixture.state->updated.first().linkedCommercialReference.value_or(QString()),
                 QStringLiteral("Variation item 4"));
    }

    void variationChooserCancelled() {
        NotesScreensFixture fixture;
        // Two statements to pick from make the save ask which one to use. The test above sets no
        // statements of its own and answers no dialog.
        fixture.state->statements = {ProjectFinancialStatement{QStringLiteral("loi-works"), QStringLiteral("LOI")},
                                     ProjectFinancialStatement{QStringLiteral("main-works"), QStringLiteral("Main")}};
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        sheet->applySelectedCategory(QStringLiteral("Variation"));
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("Extra kerb"));
        // The answer is arranged before save starts, because waitForTask does not return until the
        // save ends, and the save is itself waiting for the dialog.
        answerDialogLater(QStringLiteral("chooseFinancialStatement"), QStringLiteral("Cancel"));
        async::waitForTask(sheet->save());
        // Cancelling the choice is not a failure: nothing has been written, no message appears,
        // and the sheet leaves its saving state so the user can go on editing.
        QVERIFY(fixture.state->calls.isEmpty());
        QVERIFY(sheet->message().isEmpty());
        QVERIFY(!sheet->saving());
    }

    void detailSheetResponses() {
        NotesScreensFixture fixture;
        ProjectActionItem record = siteRecord("r1", "RFI");
        record.reference = QStringLiteral("RFI-004");
        record.status = QStringLiteral("Pending");
        auto *sheet = fixture.show(new MobileRecordDetailSheet(fixture.port, record));
        QCOMPARE(sheet->status(), QStringLiteral("Open"));
        QCOMPARE(sheet->responderField()->text(), QStringLiteral("Client / Designer"));
        QString finished;
        // The sheet goes with the fixture as this test ends, after which nothing sends to it.
        connect(sheet, &MobileRecordDetailSheet::finished, sheet,
                [&finished](QString text) { finished = text; }); // clazy:exclude=lambda-in-connect
        // "Pending" opened as "Open": saving records the status change with the fixed comment.
        sheet->responderField()->setText(QString());
        async::waitForTask(sheet->saveResponse());
        QCOMPARE(fixture.state->updated.size(), 1);
        const ProjectActionItem saved = fixture.state->updated.first();
        QCOMPARE(saved.status, QStringLiteral("Open"));
        // New responses are added at the end of the journal, so the last entry is the one this
        // save wrote.
        const QCborMap entry = saved.clientJournal.last();
        QCOMPARE(entry.value(QStringLiteral("comment")).toString(), QStringLiteral("Status updated on site to Open."));
        QCOMPARE(entry.value(QStringLiteral("responder")).toString(), QStringLiteral("Client / Designer"));
        QCOMPARE(finished, QStringLiteral("RFI-004 updated."));
    }

    // The closed date follows the status being saved. A closing status fills in a missing date but
    // keeps one already there, and a status that reopens the record removes it.
    void detailSheetClosedDates_data() {
        QTest::addColumn<QString>("closedBefore"); // empty: none
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("closedAfter"); // "now": set to the save time
        QTest::newRow("closing sets") << ""
                                      << "Closed"
                                      << "now";
        // "No action required" closes a record just as "Closed" does. The earlier date,
        // 2026-12-01, stays, so saving again does not move the day the record was closed.
        QTest::newRow("closing keeps") << "2026-12-01"
                                       << "No action required"
                                       << "2026-12-01";
        QTest::newRow("reopening clears") << "2026-12-01"
                                          << "Open"
                                          << "";
    }
    void detailSheetClosedDates() {
        QFETCH(QString, closedBefore);
        QFETCH(QString, status);
        QFETCH(QString, closedAfter);
        NotesScreensFixture fixture;
        ProjectActionItem record = siteRecord("a1", "Action");
        // This start status differs from the status in all three rows, so each save has a real
        // change to record and is not refused for having nothing to save.
        record.status = QStringLiteral("Response provided");
        if (!closedBefore.isEmpty()) {
            record.closedAt = at(closedBefore);
        }
        auto *sheet = fixture.show(new MobileRecordDetailSheet(fixture.port, record));
        sheet->setStatus(status);
        async::waitForTask(sheet->saveResponse());
        QCOMPARE(fixture.state->updated.size(), 1);
        const std::optional<Instant> closed = fixture.state->updated.first().closedAt;
        if (closedAfter.isEmpty()) {
            QVERIFY(!closed);
        } else if (closedAfter == QLatin1String("now")) {
            // The exact save time is not known to the test, so only the calendar day is compared.
            QVERIFY(closed && closed->calendarDate() == QDate::currentDate());
        } else {
            QCOMPARE(closed, std::optional<Instant>(at(closedAfter)));
        }
    }

    // With the status untouched and no comment typed there is nothing to record, so the save is
    // refused with a passing message and no port call is made.
    void detailSheetRefusesNothingToSave() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileRecordDetailSheet(fixture.port, siteRecord("a1", "Action")));
        async::waitForTask(sheet->saveResponse());
        QCOMPARE(transientText(sheet), QStringLiteral("Add a comment or change the status first."));
        QVERIFY(fixture.state->calls.isEmpty());
        // A site note takes photos and deletes but has no site response.
        auto *note = fixture.show(new MobileRecordDetailSheet(fixture.port, siteRecord("n1", "Site note")));
        QVERIFY(!note->findChild<QWidget *>(QStringLiteral("siteResponsePanel")));
        // The response field is null, not merely hidden, for a site note. Code that reaches for it
        // has to allow for that.
        QVERIFY(note->responseField() == nullptr);
    }

    // Both failures are provoked on one sheet in turn. Each must clear its own busy flag, or the
    // sheet would stay locked, and the photo failure must replace the message left by the delete.
    void detailSheetFailuresLeaveBusyStates() {
        NotesScreensFixture fixture;
        fixture.state->failDelete = true;
        fixture.state->failUpdate = true;
        ProjectActionItem record = siteRecord("a1", "Action");
        record.reference = QStringLiteral("ACT-004");
        record.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
        auto *sheet = fixture.show(new MobileRecordDetailSheet(fixture.port, record));
        answerDialogLater(QStringLiteral("deleteSiteItem"), QStringLiteral("Delete"));
        async::waitForTask(sheet->deleteRecord());
        QVERIFY(!sheet->deleting());
        QCOMPARE(sheet->message(), QString::fromUtf8(MobileRecordDetailSheet::deleteFailedMessage));
        async::waitForTask(sheet->removeEvidencePhoto(record.photoUrls.first()));
        QVERIFY(!sheet->photosBusy());
        QCOMPARE(sheet->message(), QString::fromUtf8(MobileRecordDetailSheet::photosFailedMessage));
        // The photo is still on the item after the failed removal, so the sheet keeps showing what
        // is actually stored.
        QCOMPARE(sheet->item().photoUrls.size(), 1);
    }

    void detailSheetAddsPhotos() {
        NotesScreensFixture fixture;
        // Replaces the photo picker for this container only. It is bound before the sheet is made,
        // and the window is already attached to the container, so the sheet finds the fake and no
        // system picker opens.
        bindPort(fixture.container, sitePhotoSourcePort,
                 std::shared_ptr<SitePhotoSource>(std::make_shared<ThreePhotoSource>()));
        ProjectActionItem record = siteRecord("a1", "Action");
        record.reference = QStringLiteral("ACT-004");
        auto *sheet = fixture.show(new MobileRecordDetailSheet(fixture.port, record));
        async::waitForTask(sheet->addEvidencePhotos());
        // All three picked photos are added by one call, and the message counts the whole batch
        // and names the record by its reference.
        QCOMPARE(sheet->item().photoUrls.size(), 3);
        QCOMPARE(transientText(sheet), QStringLiteral("3 photos added to ACT-004."));
    }

    void itemsScreenListsMeetings_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(390, 844);
        QTest::newRow("phone sideways") << QSize(844, 390);
        QTest::newRow("tablet") << QSize(1024, 768);
    }
    // The records are given oldest meeting first, with one action tagged to Week 3 and four RFIs,
    // one of them closed. The same results are expected at all three sizes.
    void itemsScreenListsMeetings() {
        QFETCH(QSize, size);
        NotesScreensFixture fixture(size);
        QList<ProjectActionItem> records{
            siteReportRecord("w2", "Week 2 - Progress meeting", "2026-12-07", "2026-12-07T09:00:00Z"),
            siteReportRecord("w3", "Week 3 - Progress meeting", "2026-12-14", "2026-12-14T12:00:00Z"),
            tagged(siteRecord("n1", "Action", "2026-12-14", "2026-12-14T13:00:00Z"), {"site-report:w3"}),
            siteRecord("rfi1", "RFI", "2026-12-01"),
            siteRecord("rfi2", "RFI", "2026-12-01"),
            siteRecord("rfi3", "RFI", "2026-12-01")};
        ProjectActionItem closed = siteRecord("rfi4", "RFI", "2026-12-01");
        closed.status = QStringLiteral("Closed");
        records.append(closed);
        QString opened;
        // No item is selected, so the screen shows the list. Tapping a meeting only reports its id
        // through the callback; opening it is up to the caller.
        SiteScreenContext context{siteNotesProject(), [] {}, std::nullopt, [&opened](QString id) { opened = id; },
                                  [] {}};
        auto *screen = fixture.show(new MobileSiteItemsScreen(context, fixture.port));
        // Records are handed to the screen as finished data, so the test does not depend on any
        // loading. The queue is then run so the screen is rebuilt before its widgets are looked
        // up.
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        auto *rfi = screen->findChild<PellorinButton *>(QStringLiteral("siteRfiLinkButton"));
        QVERIFY(rfi);
        // Four RFIs are in the records but rfi4 is closed, so the button counts 3.
        QCOMPARE(rfi->text(), QStringLiteral("Send client RFI link · 3 open"));
        const auto *help = screen->findChild<TrainingVideoHelpButton *>(QStringLiteral("siteTopBarHelp"));
        QVERIFY(help);
        QCOMPARE(help->offered().size(), 1);
        QCOMPARE(help->offered().first().number, 9);
        QStringList headings;
        for (const QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("siteMeetingHeading"))) {
            headings << label->text();
        }
        // Newest meeting first, although w2 comes before w3 in the records. The heading keeps only
        // the part before the first dash, so "Week 3 - Progress meeting" becomes "Week 3".
        QCOMPARE(headings, (QStringList{"Week 3", "Week 2"}));
        const auto *notes = screen->findChild<QWidget *>(QStringLiteral("statNotes"));
        // Of the seven records only n1 is tagged to a meeting, and the figure is 1.
        QCOMPARE(notes->findChild<QLabel *>(QStringLiteral("statValue"))->text(), QStringLiteral("1"));
        screen->findChild<QWidget *>(QStringLiteral("siteMeetingCard-w3"))
            ->findChild<MobileTapRow *>(QStringLiteral("siteMeetingOpen"))
            ->click();
        QCOMPARE(opened, QStringLiteral("w3"));
    }

    // The selected id decides between two views in one screen: an id matching a report opens its
    // detail, while an unknown id falls back to the list instead of an empty page.
    void itemsScreenShowsSelectedMeeting() {
        NotesScreensFixture fixture;
        ProjectActionItem overdueAction = siteRecord("old", "Action", "2026-12-01", "2026-12-01T09:00:00Z");
        overdueAction.ownerName = QStringLiteral("bravo");
        overdueAction.dueAt = at(QStringLiteral("2026-12-02"));
        ProjectActionItem alphaRfi = siteRecord("rfi", "RFI", "2026-12-02", "2026-12-02T09:00:00Z");
        // This record has a company as its owner where the overdue action has a person's name.
        // Either gives an owner heading in the panel.
        alphaRfi.ownerCompany = QStringLiteral("Alpha");
        const QList<ProjectActionItem> records{
            siteReportRecord("w3", "Week 3 - Progress meeting", "2026-12-14", "2026-12-14T12:00:00Z"), overdueAction,
            alphaRfi, siteRecord("nobody", "Action", "2026-12-03", "2026-12-03T09:00:00Z"),
            tagged(siteRecord("own", "Site note", "2026-12-14", "2026-12-14T13:00:00Z"), {"site-report:w3"})};
        SiteScreenContext context{siteNotesProject(), [] {}, QStringLiteral("w3"), [](QString) {}, [] {}};
        auto *screen = fixture.show(new MobileSiteItemsScreen(context, fixture.port));
        screen->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        QVERIFY(screen->findChild<MobileSiteReportDetailScreen *>());
        auto *panel = screen->findChild<MobileCarriedForwardPanel *>();
        QVERIFY(panel);
        // The count covers old, rfi and nobody, which were raised before the meeting. The record
        // own is tagged to w3, so it belongs to this meeting and is not carried forward.
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("siteCarriedForwardLine"))->text(),
                 QStringLiteral("3 carried-forward items for this meeting."));
        // The owner groups are looked up only after the panel is opened and the queue has run.
        panel->toggle();
        runQueuedWork();
        QStringList owners;
        for (const QLabel *label : panel->findChildren<QLabel *>(QStringLiteral("siteOwnerGroup"))) {
            owners << label->text();
        }
        // The undated, unowned action is counted but not listed under an owner.
        QCOMPARE(owners, (QStringList{"Alpha", "bravo"}));
        QVERIFY(labelTexts(screen).contains(QStringLiteral("Site Notes")));
        // A selection that matches no report shows the list.
        SiteScreenContext gone = context;
        gone.selectedItemId = QStringLiteral("deleted-report");
        auto *list = fixture.show(new MobileSiteItemsScreen(gone, fixture.port));
        list->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data(records));
        runQueuedWork();
        QVERIFY(!list->findChild<MobileSiteReportDetailScreen *>());
        QVERIFY(list->findChild<MobileSiteReportsList *>());
    }

    void emptyScreens_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("emptyTitle");
        QTest::newRow("phone") << QSize(390, 844) << "Add Your First Record";
        QTest::newRow("tablet") << QSize(1024, 768) << "No site records yet";
    }
    void emptyScreens() {
        QFETCH(QSize, size);
        QFETCH(QString, emptyTitle);
        NotesScreensFixture fixture(size);
        SiteScreenContext context{siteNotesProject(), [] {}, std::nullopt, [](QString) {}, [] {}};
        auto *items = fixture.show(new MobileSiteItemsScreen(context, fixture.port));
        // There is a record, but it is an action and no meeting report, so the list still shows
        // its empty state. With no RFI there is no link button either.
        items->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({siteRecord("a", "Action")}));
        runQueuedWork();
        QVERIFY(labelTexts(items).contains(emptyTitle));
        QVERIFY(!items->findChild<QWidget *>(QStringLiteral("siteRfiLinkButton")));
        // "New Visit" still opens the meeting set-up.
        items->findChild<PellorinButton *>(QStringLiteral("siteNewVisit"))->click();
        // The dialog opens and closes through the event loop, so both checks poll until they hold
        // instead of looking once right after the click or the reject.
        QTRY_VERIFY(openDialog(QStringLiteral("siteReportSetup")));
        openDialog(QStringLiteral("siteReportSetup"))->reject();
        QTRY_VERIFY(!openDialog(QStringLiteral("siteReportSetup")));
        QCOMPARE(fixture.state->refreshes, 0); // a set-up closed unsaved wrote nothing

        auto *reports = fixture.show(new MobileReportsScreen(context, fixture.port));
        reports->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({}));
        runQueuedWork();
        QCOMPARE(reports->findChild<MobileItemsTopBar *>()->title(), QStringLiteral("Reports"));
        QVERIFY(reports->findChild<QWidget *>(QStringLiteral("siteCreateProgressReport")));
        QVERIFY(reports->findChild<QWidget *>(QStringLiteral("siteReportsEmpty")));
        auto *progress = reports->findChild<PellorinButton *>(QStringLiteral("siteCreateProgressReport"));
        progress->click();
        // A port without the report pack builder cannot open it.
        QCOMPARE(transientText(reports), QStringLiteral("The report pack could not be opened. Please try again."));
        auto opened = std::make_shared<QStringList>();
        // The function is set on the port the screen already has, so the next click uses it
        // without a new screen. The lambda is an ordinary function that starts recordOpenedPack,
        // so no coroutine depends on its captures.
        fixture.port->openReportPack = [opened](QWidget *, QList<ProjectActionItem>, QList<site::PhotoLogEntry>,
                                                Project, ProjectActionItem draft,
                                                std::function<void()>) { return recordOpenedPack(opened, draft); };
        progress->click();
        // Checked without polling: recordOpenedPack never suspends, so the draft is recorded by
        // the time click returns.
        QCOMPARE(opened->size(), 1);
        // Only the fixed start of the draft's id is compared, as the rest is made when the pack is
        // opened.
        QVERIFY(opened->first().startsWith(QStringLiteral("progress-draft-")));
    }

    // "Action" and "action" land on the same card, so matching ignores case. The early warning
    // produces no card in this list, and a count of one reads "1 item", not "1 items".
    void categoryCardsCountTheirItems() {
        NotesScreensFixture fixture;
        const QList<ProjectActionItem> records{siteRecord("a1", "Action"), siteRecord("a2", "action"),
                                               siteRecord("r1", "RFI"), siteRecord("w", "Early warning")};
        auto *list = fixture.show(new MobileItemsList(records, {}));
        QStringList cards;
        for (const QWidget *card : list->findChildren<QWidget *>(QRegularExpression("^siteCategoryCard-"))) {
            cards << card->findChild<QLabel *>(QStringLiteral("siteCategoryHeading"))->text() + QLatin1Char(' ') +
                         card->findChild<QLabel *>(QStringLiteral("siteCategoryCount"))->text();
        }
        QCOMPARE(cards, (QStringList{"Actions 2 items", "RFIs 1 item"}));
    }

    void potentialEventNeedsContractType() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileCaptureSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("r1")));
        sheet->applySelectedCategory(QStringLiteral("Potential event"));
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("siteNoteContractType"))->isVisibleTo(sheet));
        // The title is filled in first, so the missing contract type is the only thing that can
        // stop the first save.
        fillField(fieldNamed(sheet, "siteNoteTitle"), QStringLiteral("Late steel"));
        async::waitForTask(sheet->save());
        QCOMPARE(transientText(sheet), QStringLiteral("Choose the contract type first."));
        QVERIFY(fixture.state->calls.isEmpty());
        sheet->setContractType(QStringLiteral("NEC"));
        async::waitForTask(sheet->save());
        QCOMPARE(fixture.state->created.size(), 1);
        // A potential event does not start as open: once NEC is chosen, the record is created as
        // "Logged only".
        QCOMPARE(fixture.state->created.first().status, QStringLiteral("Logged only"));
    }

    // Deletes the same meeting three times with different outcomes: cancelled, confirmed, and
    // confirmed with the port failing. The list keeps the records it was given, so the report can
    // be passed in again each time.
    void meetingDeleteRemovesTheReportAlone() {
        NotesScreensFixture fixture;
        const ProjectActionItem report = siteReportRecord("w3", "Week 3", "2026-12-14", "2026-12-14T12:00:00Z");
        const QList<ProjectActionItem> records{report,
                                               tagged(siteRecord("n1", "Action", "2026-12-14"), {"site-report:w3"})};
        auto *list = fixture.show(new MobileSiteReportsList({report}, records, fixture.port, [](QString) {}));
        answerDialogLater(QStringLiteral("deleteSiteMeeting"), QStringLiteral("Cancel"));
        async::waitForTask(list->deleteMeeting(report));
        QVERIFY(fixture.state->deleted.isEmpty());
        answerDialogLater(QStringLiteral("deleteSiteMeeting"), QStringLiteral("Delete Meeting"));
        async::waitForTask(list->deleteMeeting(report));
        // Only w3 is deleted. The action n1, tagged to that meeting, stays, so removing a meeting
        // does not remove the work recorded under it.
        QCOMPARE(fixture.state->deleted, QStringList{"w3"});
        fixture.state->failDelete = true;
        answerDialogLater(QStringLiteral("deleteSiteMeeting"), QStringLiteral("Delete Meeting"));
        async::waitForTask(list->deleteMeeting(report));
        QCOMPARE(transientText(list), QString::fromUtf8(MobileSiteReportsList::deleteFailedMessage));
    }

    void meetingPdfFailureIsSaid() {
        NotesScreensFixture fixture;
        fixture.state->failPdf = true;
        const ProjectActionItem report = siteReportRecord("w3", "Week 3", "2026-12-14", "2026-12-14T12:00:00Z");
        auto *detail =
            fixture.show(new MobileSiteReportDetailScreen(siteNotesProject(), report, {report}, fixture.port, [] {}));
        async::waitForTask(detail->printRecordsReport());
        // The cause given by the PDF step, "no fonts", is added to the message. No log entry
        // follows, because no document was produced.
        QCOMPARE(transientText(detail), QStringLiteral("The meeting PDF could not be created: no fonts"));
        QCOMPARE(fixture.state->logged, 0);
    }

    void meetingPdfPreviewedThenLogged() {
        NotesScreensFixture fixture;
        QStringList previewed;
        // The preview is registered under this object and has to be removed under the same one. It
        // refers to locals of the test, so it must be gone before they go out of scope.
        PdfOutput::registerPreview(this, [&previewed, &fixture](PdfPreviewRequest request) {
            previewed << request.name;
            // Nothing is logged while the preview is open.
            previewed << QString::number(fixture.state->logged);
            return previewAnswered();
        });
        const ProjectActionItem report =
            siteReportRecord("w3", "Week 3 - Progress meeting - 14/12/2026", "2026-12-14", "2026-12-14T12:00:00Z");
        auto *detail =
            fixture.show(new MobileSiteReportDetailScreen(siteNotesProject(), report, {report}, fixture.port, [] {}));
        async::waitForTask(detail->printRecordsReport());
        PdfOutput::unregisterPreview(this);
        QCOMPARE(previewed, (QStringList{"mill-lane-site-notes.pdf", "0"}));
        QCOMPARE(fixture.state->logEntries,
                 QStringList{"mill-lane-site-notes.pdf | Week 3 - Progress meeting - 14/12/2026 | Site Notes Report | "
                             "Site Notes Report"});
        // Without a reference the PDF is logged under today's date.
        PdfOutput::registerPreview(this, [](PdfPreviewRequest) { return previewAnswered(); });
        // A reference of two spaces counts as none, so the entry falls back to today's date in
        // day/month/year form. Such an entry still has something in its reference column.
        async::waitForTask(previewSitePdf(fixture.port, QByteArray("%PDF-1.4 x"), QStringLiteral("x.pdf"),
                                          siteNotesProject(), QStringLiteral("Photo Log"), QStringLiteral("  ")));
        PdfOutput::unregisterPreview(this);
        QCOMPARE(fixture.state->logEntries.last(), QStringLiteral("x.pdf | ") +
                                                       QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                                                       QStringLiteral(" | Photo Log | Photo Log"));
    }

    void appPortLogsPreviewedPdfs() {
        QTemporaryDir dir;
        // Points the app platform at a temporary folder before the container and its port are
        // made, so this run works apart from any real app data.
        pellorin::detail::resetAppPlatform(dir.path());
        state::ProviderContainer container;
        const std::shared_ptr<SiteNotesPort> appPort = containerSiteNotesPort(container);
        PdfOutput::registerPreview(this, [](PdfPreviewRequest) { return previewAnswered(); });
        async::waitForTask(previewSitePdf(appPort, QByteArray("%PDF-1.4 x"), QStringLiteral("mill-lane-site-notes.pdf"),
                                          siteNotesProject(), QStringLiteral("Site Notes Report"),
                                          QStringLiteral("Week 3")));
        PdfOutput::unregisterPreview(this);
        // Reads the log back through a provider of the same container instead of a fake's list, so
        // this covers the real port from preview to stored entry.
        const QList<ReportExportLogEntry> entries =
            async::waitForTask(loadReportExportLog(container.read(reportExportRemoteProvider), QStringLiteral("p-1")));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().reportType, QStringLiteral("Site Notes Report"));
        QCOMPARE(entries.first().reference, QStringLiteral("Week 3"));
        // No argument of the preview call spells out a recipient; the name comes with the project
        // that is passed in.
        QCOMPARE(entries.first().issuedTo.value_or(QString()), QStringLiteral("Harbour Homes"));
        // Restores the default platform while the temporary folder still exists, as the folder is
        // deleted when dir goes out of scope.
        pellorin::detail::resetAppPlatform({});
    }

    // One sheet goes through a refused create and then a successful one. The week and date typed
    // before the failure are used by the second save without being entered again.
    void setupSheetCreatesOrKeepsEntries() {
        NotesScreensFixture fixture;
        auto *sheet = fixture.show(new MobileSiteReportSetupSheet(fixture.port, siteNotesProject(), {}));
        sheet->weekField()->setText(QStringLiteral("3"));
        sheet->setReportDate(QDate(2026, 12, 15));
        fixture.state->failCreate = true;
        async::waitForTask(sheet->save());
        QCOMPARE(sheet->message(), QString::fromUtf8(MobileSiteReportSetupSheet::createFailedMessage));
        QVERIFY(!sheet->saving());
        QCOMPARE(sheet->weekField()->text(), QStringLiteral("3"));
        fixture.state->failCreate = false;
        std::optional<ProjectActionItem> saved;
        // The sheet goes with the fixture as this test ends, after which nothing sends to it.
        connect(sheet, &MobileSiteReportSetupSheet::saved, sheet,
                [&saved](ProjectActionItem r) { saved = r; }); // clazy:exclude=lambda-in-connect
        async::waitForTask(sheet->save());
        QVERIFY(saved);
        // The title is put together from the entries: week 3 and 15 December 2026 give "Week 3 -
        // Progress meeting - 15/12/2026".
        QCOMPARE(saved->title, QStringLiteral("Week 3 - Progress meeting - 15/12/2026"));
        QCOMPARE(saved->ownerCompany.value_or(QString()), QStringLiteral("Harbour Homes"));
        // The refused attempt is not among the created records, so one entry means the retry wrote
        // the meeting exactly once.
        QCOMPARE(fixture.state->created.size(), 1);
    }

    void renumberingSavesInTurn() {
        NotesScreensFixture fixture;
        ProjectActionItem third = siteRecord("c", "Site survey");
        third.reference = QStringLiteral("SS-003");
        ProjectActionItem seventh = siteRecord("g", "Site survey");
        seventh.reference = QStringLiteral("SS-007");
        ProjectActionItem blank = siteRecord("b", "Site survey");
        // Passed in as 7, none, 3 to show that the order given does not decide the numbering.
        async::waitForTask(renumberSiteItems(fixture.port, {seventh, blank, third}));
        QStringList written;
        for (const ProjectActionItem &item : fixture.state->updated) {
            written << item.id + QLatin1Char('=') + item.displayReference();
        }
        // Items are taken by their present number, with the one lacking a reference last, and
        // numbered from 1 without gaps: 003 becomes 001, 007 becomes 002. The item with no
        // reference shows the ACT prefix and takes 003.
        QCOMPARE(written, (QStringList{"c=SS-001", "g=SS-002", "b=ACT-003"}));
        // A failed save ends the run with its error.
        fixture.state->updated.clear();
        fixture.state->failUpdate = true;
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(renumberSiteItems(fixture.port, {seventh, third})));
        // The call list was not cleared, so it holds three updates from the first run and one from
        // the second. The second run stopped at its first failure and never tried the other item.
        QCOMPARE(fixture.state->calls.count(QStringLiteral("update")), 4);
    }

    void quickVisitRefusalsAndFailure() {
        NotesScreensFixture fixture;
        auto *sheet =
            fixture.show(new MobileQuickSiteVisitSheet(fixture.port, siteNotesProject(), {}, QStringLiteral("Week 1")));
        // The suggested name is filled in as editable text, so it can be saved as it stands or
        // replaced.
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Week 1"));
        sheet->nameField()->setText(QStringLiteral("   "));
        async::waitForTask(sheet->save());
        QCOMPARE(sheet->message(), QStringLiteral("Enter a site visit name before continuing."));
        QVERIFY(fixture.state->calls.isEmpty());
        sheet->nameField()->setText(QStringLiteral("Week 7"));
        sheet->setVisitDate(QDate(2027, 3, 3));
        fixture.state->failCreate = true;
        async::waitForTask(sheet->save());
        QCOMPARE(sheet->message(), QString::fromUtf8(MobileQuickSiteVisitSheet::createFailedMessage));
        // After the failure the button carries its normal caption again, so the sheet is ready for
        // another try.
        QCOMPARE(writtenText(sheet->button()), QStringLiteral("Create & Add Photos"));
        fixture.state->failCreate = false;
        std::optional<ProjectActionItem> saved;
        // The sheet goes with the fixture as this test ends, after which nothing sends to it.
        connect(sheet, &MobileQuickSiteVisitSheet::saved, sheet,
                [&saved](ProjectActionItem v) { saved = v; }); // clazy:exclude=lambda-in-connect
        async::waitForTask(sheet->save());
        // If the signal never came, value_or supplies an empty record and the comparison fails
        // with an empty title instead of reading a missing value. The title combines the name and
        // the visit date, 3 March 2027.
        QCOMPARE(saved.value_or(ProjectActionItem()).title, QStringLiteral("Week 7 - Site visit - 03/03/2027"));
    }
};

} // namespace notesscreenstest

using notesscreenstest::TestSiteNotesScreens;

} // namespace

PELLORIN_TEST_MAIN(TestSiteNotesScreens)
#include "test_site_notes_screens.moc"
