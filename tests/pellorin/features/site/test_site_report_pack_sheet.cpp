// The report pack sheet over fake services: what opens, what a preview and a tick do to the sharing
// buttons, the ZIP's failure inside the sheet, the client link closing the sheet into its dialog, and
// the visit cards of the Reports screen.

#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_retained_records.h"
#include "model/records/domain/site_reports.h"
#include "report_pack_fake.h"
#include "shared/kit/transient_message.h"
#include "site_record_fixtures.h"

#include <QCheckBox>
#include <QCoroTimer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "event_turns.h"
#include "test_registry.h"

namespace {
namespace packsheettest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;
using namespace pellorin::testing;

// The project holds a single visit that is also its only record. The texts expected further down
// come from these values: title and date 2026-10-28 give "28-10-2026 - Week 12" in the ZIP's name,
// and the full title stands in the shared text.
ReportPackSubject sheetSubject() {
    ReportPackSubject subject;
    subject.project = siteNotesProject();
    subject.visit = siteReportRecord("visit-1", "Week 12 - Progress meeting", "2026-10-28", "2026-10-28T16:00:00Z");
    subject.records = {subject.visit};
    return subject;
}

// Gives an empty string when no message is showing, so a data row with an empty expected message
// checks that nothing was reported.
QString packSheetMessage(const QWidget *at) {
    const TransientMessage *shown = TransientMessage::current(at);
    return shown ? shown->text() : QString();
}

// A coroutine that ends on its first run, for a fake that must return a task but has nothing to
// wait for.
QCoro::Task<> packOpenedNothingMore() { co_return; }

// The store's answer a moment late, as over the network: long enough for a refresh to land first.
QCoro::Task<bool> packsAvailableLate() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_return true;
}

// The test and the fake services share one state object, so a flag set on it after construction
// still steers later calls. The services are built from the state, so state must stay declared
// before services.
struct PackSheetFixture {
    QWidget window;
    std::shared_ptr<ReportPackFakeState> state = std::make_shared<ReportPackFakeState>();
    std::shared_ptr<ReportPackServices> services = fakeReportPackServices(state);
    bool ready = false;

    PackSheetFixture() {
        // The layout belongs to the window through its parent argument. The rebuilt-screen test
        // adds its own widget to it.
        new QVBoxLayout(&window);
        window.resize(390, 844);
        window.show();
    }
    // Opens the builder and answers its sheet once it shows.
    MobileReportPackSheet *open(ReportPackSubject subject = sheetSubject()) {
        // The callback writes to this fixture, so the fixture has to outlive the loading of the
        // options.
        showMobileClientReportPackBuilder(&window, services, std::move(subject), [this] { ready = true; });
        QDialog *sheet = nullptr;
        // Runs the event loop until the dialog is found, and the condition stores it on the way.
        // On a timeout the pointer is still null, which is why the result is tested before use and
        // each caller verifies the returned sheet.
        const bool opened = QTest::qWaitFor([&] { return (sheet = openDialog(QStringLiteral("reportPackBuilder"))); });
        return opened ? sheet->findChild<MobileReportPackSheet *>() : nullptr;
    }
};

// Qt Test runs each slot once per row of the _data slot with the same name, or once if there is
// none. The class has Q_OBJECT inside a .cpp file, so the moc include at the end has to stay.
class TestSiteReportPackSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, also after a failed check. A dialog left open
    // would otherwise be found by the next openDialog call and answer for the wrong test.
    void cleanup() {
        for (const char *name : {"reportPackBuilder", "clientReportLinkDialog"}) {
            if (QDialog *dialog = openDialog(QString::fromUtf8(name))) {
                dialog->reject();
            }
        }
        runQueuedWork();
    }

    void opensWithItsDefaults_data() {
        QTest::addColumn<bool>("linksAvailable");
        QTest::newRow("pack store answers") << true;
        QTest::newRow("no pack store") << false;
    }
    void opensWithItsDefaults() {
        QFETCH(bool, linksAvailable);
        PackSheetFixture fixture;
        // Has to be set before open(), because the sheet decides while its options load whether
        // there is a link button at all.
        fixture.state->packsAvailable = linksAvailable;
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        QVERIFY(fixture.ready);
        QCOMPARE(sheet->selection(), (QStringList{"site-notes", "progress"}));
        QVERIFY(!sheet->optionBox("programme")->isEnabled());
        // Without a pack store linkButton() is null, not just disabled. The tests that use it
        // without a null check rely on the fake offering the store by default.
        QCOMPARE(sheet->linkButton() != nullptr, linksAvailable);
        // The progress report is chosen but not previewed yet.
        QVERIFY(!sheet->zipButton()->isEnabled());
        QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("reportPackPreviewNote"))->isVisible());
    }

    // The buttons depend on two things: something is ticked, and the progress report, if ticked,
    // has been previewed. The ticks go from both, to progress alone (preview gone, disabled), to
    // none (disabled), to site-notes alone (enabled without any preview).
    void previewThenTicks() {
        PackSheetFixture fixture;
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        sheet->previewButton()->click();
        QTRY_VERIFY(sheet->previewed());
        QCOMPARE(fixture.state->previews, 1);
        QCOMPARE(sheet->previewButton()->text(), QStringLiteral("Progress Report previewed"));
        QVERIFY(sheet->zipButton()->isEnabled());
        QVERIFY(sheet->linkButton()->isEnabled());
        // Any tick drops the preview while the progress report stays chosen.
        sheet->optionBox("site-notes")->click();
        // Checked without waiting, so the preview has to be dropped within the click itself and
        // not in a later event turn.
        QVERIFY(!sheet->previewed());
        QVERIFY(!sheet->zipButton()->isEnabled());
        QVERIFY(!sheet->linkButton()->isEnabled());
        sheet->optionBox("progress")->click();
        QVERIFY(sheet->selection().isEmpty());
        QVERIFY(!sheet->zipButton()->isEnabled());
        QVERIFY(!sheet->linkButton()->isEnabled());
        sheet->optionBox("site-notes")->click();
        QVERIFY(sheet->zipButton()->isEnabled());
    }

    void previewWithoutResult_data() {
        // One flag picks the whole case. False dismisses the questionnaire, so the preview is
        // never reached; true answers it and then makes the preview fail.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("questionnaire dismissed") << false << "";
        QTest::newRow("preview fails") << true << "The Progress Report could not be previewed: no fonts";
    }
    void previewWithoutResult() {
        QFETCH(bool, answer);
        QFETCH(QString, message);
        PackSheetFixture fixture;
        fixture.state->answerQuestionnaire = answer;
        fixture.state->failPreview = answer;
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        sheet->previewButton()->click();
        // There is no preview to wait for, so the end of the busy state is the signal. This relies
        // on the click marking the sheet busy before it returns, as an idle sheet would pass at
        // once.
        QTRY_VERIFY(!sheet->busy());
        QVERIFY(!sheet->previewed());
        // The counter stays at 0 in the failing row too, so it counts previews that succeeded and
        // not attempts.
        QCOMPARE(fixture.state->previews, 0);
        QVERIFY(!sheet->zipButton()->isEnabled());
        QCOMPARE(packSheetMessage(sheet), message);
    }

    void zipFailureStaysInTheSheet() {
        PackSheetFixture fixture;
        fixture.state->failingBuilder = QStringLiteral("site-notes");
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        // Unticks the progress report, which leaves site-notes alone and makes the ZIP available
        // without a preview.
        sheet->optionBox("progress")->click();
        sheet->zipButton()->click();
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(sheet->errorText(), QString::fromUtf8(zipShareFailedMessage));
        QVERIFY(openDialog(QStringLiteral("reportPackBuilder")));
        QVERIFY(!fixture.state->calls.contains(QStringLiteral("createPack")));
        // The second try runs on the same sheet, so it also shows that a failure leaves the sheet
        // usable and that success clears the old error text.
        fixture.state->failingBuilder.clear();
        sheet->zipButton()->click();
        // The name is made from the project, the visit's date and its week, not from the ticks:
        // only site-notes is in this pack, yet the name still says Progress Report.
        QTRY_VERIFY(fixture.state->calls.contains(
            QStringLiteral("save:Mill Lane - Progress Report - 28-10-2026 - Week 12.zip")));
        // The save is recorded before the sheet has finished, so the error text is read only once
        // the sheet is idle again.
        QTRY_VERIFY(!sheet->busy());
        QVERIFY(sheet->errorText().isEmpty());
        QVERIFY(openDialog(QStringLiteral("reportPackBuilder")));
    }

    // A refresh of the records rebuilds the screen that asked while the options load: the tap still
    // opens the sheet, in the window the screen was in, and a link made is still shown.
    void aScreenRebuiltWhileLoadingStillOpensTheSheet() {
        PackSheetFixture fixture;
        fixture.services->packsAvailable = packsAvailableLate;
        auto *screen = new QWidget;
        fixture.window.layout()->addWidget(screen);
        showMobileClientReportPackBuilder(screen, fixture.services, sheetSubject(),
                                          [&fixture] { fixture.ready = true; });
        // The options are still loading here, as the late answer takes 50 ms. Code that went on
        // using the screen's pointer after that wait would touch a deleted widget.
        delete screen;
        QDialog *shown = nullptr;
        QTRY_VERIFY((shown = openDialog(QStringLiteral("reportPackBuilder"))));
        QVERIFY(fixture.ready);
        QCOMPARE(shown->parentWidget(), &fixture.window);
        auto *sheet = shown->findChild<MobileReportPackSheet *>();
        QVERIFY(sheet);
        sheet->optionBox("progress")->click();
        sheet->linkButton()->click();
        QTRY_VERIFY(openDialog(QStringLiteral("clientReportLinkDialog")));
    }

    void clientLinkOpensItsDialog_data() {
        QTest::addColumn<bool>("failLog");
        QTest::addColumn<QString>("message");
        QTest::newRow("all steps") << false << "";
        // The pack already exists when the log fails, so the link is still good: the dialog opens
        // as usual and the failure shows only as a message.
        QTest::newRow("log fails after the pack exists")
            << true << "The client link is ready, but the report log could not be updated: log is full";
    }
    void clientLinkOpensItsDialog() {
        QFETCH(bool, failLog);
        QFETCH(QString, message);
        PackSheetFixture fixture;
        fixture.state->failLog = failLog;
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        sheet->optionBox("progress")->click();
        sheet->linkButton()->click();
        QTRY_VERIFY(openDialog(QStringLiteral("clientReportLinkDialog")));
        QVERIFY(!openDialog(QStringLiteral("reportPackBuilder")));
        const QString link = QStringLiteral("http://127.0.0.1:24321/functions/v1/client-report-pack?token=tok%2F1");
        // The link is copied once without a click, as the dialog opens. The click on Copy below
        // brings the count to 2.
        QCOMPARE(fixture.state->copied, QStringList{link});
        QDialog *dialog = openDialog(QStringLiteral("clientReportLinkDialog"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("clientReportLinkText"))->text(), link);
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("clientReportLinkCopied")));
        // Looked up from the window because the sheet has closed by now.
        QCOMPARE(packSheetMessage(&fixture.window), message);
        dialog->findChild<PellorinButton *>(QStringLiteral("clientReportLinkCopy"))->click();
        dialog->findChild<PellorinButton *>(QStringLiteral("clientReportLinkShare"))->click();
        QCOMPARE(fixture.state->copied.size(), 2);
        QCOMPARE(fixture.state->shared, QStringList{"Mill Lane - Week 12 - Progress meeting | Week 12 - Progress "
                                                    "meeting - progress report pack\n" +
                                                    link});
        QVERIFY(openDialog(QStringLiteral("clientReportLinkDialog")));
        // Copy and Share reuse the link already made; a second createPack call would mean another
        // pack for the same visit.
        QCOMPARE(fixture.state->calls.count(QStringLiteral("createPack")), 1);
    }

    void clientLinkFailureKeepsTheSheet() {
        PackSheetFixture fixture;
        fixture.state->failCreatePack = true;
        MobileReportPackSheet *sheet = fixture.open();
        QVERIFY(sheet);
        sheet->optionBox("progress")->click();
        sheet->linkButton()->click();
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(packSheetMessage(sheet),
                 QStringLiteral("The client report link could not be created: storage refused"));
        QVERIFY(openDialog(QStringLiteral("reportPackBuilder")));
        // The link button has to come back after the failure so that the user can try again on the
        // same sheet.
        QVERIFY(sheet->linkButton()->isEnabled());
    }

    void visitCardsOnTheReportsScreen() {
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(390, 844);
        window.show();
        auto notes = std::make_shared<SiteNotesFakeState>();
        auto port = fakeSiteNotesPort(notes);
        // The title carries the date as a suffix. The card is expected to show "Week 7 - Site
        // visit" and the date on its own as "3 March 2027".
        ProjectActionItem visit =
            siteReportRecord("v7", "Week 7 - Site visit - 03/03/2027", "2027-03-03", "2027-03-03T16:00:00Z");
        visit.ownerCompany = QStringLiteral("Harbour Homes");
        ProjectActionItem note = siteRecord("n1", "Site note", "2027-03-03");
        // The note belongs to the visit through this tag, unlike the photo below, which has no tag
        // naming the visit.
        note.tags = {siteReportTag("v7")};
        ProjectActionItem photo = siteRecord("ph1", "Photo evidence", "2027-03-03", "2027-03-03T10:00:00Z");
        photo.tags = {QStringLiteral("photo-log")}; // the visit's by its day and time
        photo.photoUrls = {QStringLiteral("data:image/jpeg;base64,AA=="),
                           QStringLiteral("data:image/jpeg;base64,AQ==")};
        auto opened = std::make_shared<QStringList>();
        // Records the visit's id and the number of photos passed on. One record with two image
        // URLs becomes two photo entries, hence "v7:2". Calling ready() at once stands for a sheet
        // that has opened.
        port->openReportPack = [opened](QWidget *, QList<ProjectActionItem>, QList<PhotoLogEntry> photos, Project,
                                        ProjectActionItem target, std::function<void()> ready) {
            *opened << target.id + QStringLiteral(":") + QString::number(photos.size());
            ready();
            return packOpenedNothingMore();
        };
        SiteScreenContext context{siteNotesProject(), [] {}, std::nullopt, [](QString) {}, [] {}};
        auto *reports = new MobileReportsScreen(context, port);
        window.layout()->addWidget(reports);
        reports->setRecordsState(state::AsyncValue<QList<ProjectActionItem>>::data({visit, note, photo}));
        runQueuedWork();
        auto *card = reports->findChild<MobileVisitReportPackCard *>(QStringLiteral("siteReportCard-v7"));
        QVERIFY(card);
        QStringList texts;
        for (const QLabel *label : card->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Week 7 - Site visit")));
        QVERIFY(texts.contains(QStringLiteral("3 March 2027")));
        QVERIFY(texts.contains(QStringLiteral("Client: Harbour Homes")));
        QVERIFY(texts.contains(QStringLiteral("1 note")));
        QVERIFY(texts.contains(QStringLiteral("2 photos")));
        auto *button = card->findChild<MobileReportPackButton *>();
        button->click();
        QTRY_COMPARE(*opened, QStringList{"v7:2"});
        // The card's button has to be usable again after ready() has been called, or the pack
        // could be opened only once.
        QTRY_VERIFY(button->isEnabled());
    }
};

} // namespace packsheettest

using packsheettest::TestSiteReportPackSheet;

} // namespace

PELLORIN_TEST_MAIN(TestSiteReportPackSheet)
#include "test_site_report_pack_sheet.moc"
