// Correcting a held tender and handing a won one over, through the page's dialogs: what each save
// writes and says, the margin only with margin access, the hand-over's choices, its one call and its
// failure, the page once it succeeded and the summary's ways on; archiving a tender off the page;
// live over a stand-in for the stored records, and on the demonstration page.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "async/detach.h"
#include "async/wait_for.h"
#include "fake_navigation.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/tender_editing_dialogs.h"
#include "features/preconstruction/presentation/tender_operations.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"

#include "test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace tenderhandovertest {

// A live page whose tender A may show its margin and whose workspace has a project manager.
struct HandoverPage : LivePage {
    // Stands in for the date picker: a test sets its answer before it clicks a date button, and
    // that day becomes the button's value.
    FakePicker picker;
    testing::FakeNavigation navigation;

    // The row, the manager, the navigation and the picker are all in place before holdReads is
    // cleared and settle() runs, so the loaded page shows this data and not the fixture's own
    // first tender.
    HandoverPage() : LivePage({}, true) {
        // Several tests lean on these values: "Gone Manager" is not the name of the manager added
        // below, the start of 10 March 2027 is what a hand-over on 9 March is refused against, and
        // there is no hand-over date. The opportunity id ties the tender to the lead that must
        // turn won.
        QJsonObject row{{"id", tenderA},
                        {"tender_name", "Quay offices"},
                        {"status", "submitted"},
                        {"client_name", "Harbour Estates"},
                        {"tender_value", 1500000},
                        {"tender_return_at", "2027-01-20T12:00:00Z"},
                        {"opportunity_id", "lead-linked"},
                        {"planning_project_id", "4b8f0000-0000-4000-8000-0000000000c9"},
                        {"proposed_project_manager", "Gone Manager"},
                        {"proposed_start_date", "2027-03-10"},
                        {"tender_margin", 6.4},
                        {"margin_visible", true}};
        // Only the first tender is replaced. The fixture's tender B stays as it was and serves as
        // the one without margin access.
        records->registers.tenders[0] = TenderRegisterRow::fromRow(row);
        WorkspaceMember manager = member(QStringLiteral("m-3"), QStringLiteral("Pat Manager"));
        manager.accessRole = AccessRole::projectManager;
        records->registers.members << manager;
        AppNavigation::setCurrent(&navigation);
        page->tenderOperations()->setDatePicker(picker.picker());
        records->holdReads = false;
        settle();
    }
    // The navigation is a member but is registered globally. This body runs before the members are
    // destroyed, so the global pointer is cleared while its target still exists.
    ~HandoverPage() { AppNavigation::setCurrent(nullptr); }
    // Returns a copy of what the page holds now, or a default record with an empty id when the
    // tender is gone. Tests read the empty id as "left the page". A copy taken earlier does not
    // follow later changes, so call it again after a save.
    TenderRecord tender(const QString &id) const {
        for (const TenderRecord &held : state().liveTenders) {
            if (held.id == id)
                return held;
        }
        return {};
    }
    // The page's operations are coroutines that wait for their dialog to be answered. Detaching
    // lets the test go on and answer it; waiting for the task here would never reach the click
    // that ends it.
    void start(QCoro::Task<> task) { async::detach(std::move(task), page, lcPreconstruction); }
};

} // namespace tenderhandovertest
} // namespace

using namespace tenderhandovertest;

class TestTenderHandover : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before each run, data rows included, so that every run gets a directory of its own
    // and no stored state carries over from the one before.
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        // Fixes the local zone so that dates and times do not depend on the machine. tzset() makes
        // the C library take up the changed variable.
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // An archived tender is stored with its outcome and note (the outcome's own note when empty)
    // and leaves the page; a refused archive keeps it with its message.
    void archiving_data() {
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("message");
        // The sent text is outcome, note and tender id joined by "|". A note of two spaces counts
        // as empty, so the outcome's own "Tender withdrawn." is stored.
        QTest::newRow("withdrawn without a note")
            << true << "  " << false << "withdrawn|Tender withdrawn.|" + tenderA
            << "Quay offices removed from live tenders and retained in reporting.";
        QTest::newRow("lost with a note")
            << false << " Awarded elsewhere " << false << "lost|Awarded elsewhere|" + tenderA
            << "Quay offices removed from live tenders and retained in reporting.";
        QTest::newRow("refused") << false << "" << true << "lost|Tender recorded as lost.|" + tenderA
                                 << "The tender could not be archived. Please try again.";
    }
    void archiving() {
        QFETCH(bool, withdrawn);
        QFETCH(QString, note);
        QFETCH(bool, fails);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        HandoverPage live;
        live.records->failArchive = fails;
        // The tender is opened first so that the last check can tell the two results apart: a
        // stored archive clears the selection, a refused one keeps it.
        live.page->controller()->openTender(tenderA);
        live.start(live.page->tenderOperations()->archiveTender(live.tender(tenderA)));
        auto *dialog = awaitDialog<QDialog>(QStringLiteral("archiveTenderDialog"));
        QVERIFY(dialog);
        auto *outcome = dialog->findChild<Dropdown *>(QStringLiteral("archiveOutcome"));
        // "Tender lost" is the preset outcome, so only the withdrawn row has to change the box, to
        // index 1.
        QCOMPARE(outcome->box()->currentText(), QStringLiteral("Tender lost"));
        if (withdrawn)
            outcome->box()->setCurrentIndex(1);
        dialog->findChild<TextField *>(QStringLiteral("archiveNote"))->setText(note);
        dialog->findChild<PellorinButton *>(QStringLiteral("archiveTender"))->click();
        QTRY_COMPARE(shownMessage(live.page), message);
        QCOMPARE(live.records->archived, QStringList{sent});
        // The tender is still held exactly when the archive failed, so one comparison serves both
        // results.
        QCOMPARE(!live.tender(tenderA).id.isEmpty(), fails);
        QCOMPARE(live.state().selectedTenderId.has_value(), fails);
    }

    void aCancelledArchiveKeepsTheTender() {
        HandoverPage live;
        live.start(live.page->tenderOperations()->archiveTender(live.tender(tenderA)));
        auto *dialog = awaitDialog<QDialog>(QStringLiteral("archiveTenderDialog"));
        QVERIFY(dialog);
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(live.records->archived.isEmpty());
        QCOMPARE(live.tender(tenderA).id, tenderA);
    }

    // A value with separators is saved with the return and an emptied margin; one typed with "£"
    // saves nothing and says nothing. The picker offers days up to ten years ahead.
    void tenderControlsSave() {
        HandoverPage live;
        live.start(live.page->tenderOperations()->editTender(live.tender(tenderA)));
        auto *dialog = awaitDialog<TenderControlsDialog>(QStringLiteral("tenderControlsDialog"));
        QVERIFY(dialog);
        // The field exists because the row has margin_visible set. For a tender without it the
        // accessor gives null, as the last part of this test checks.
        QVERIFY(dialog->marginField());
        QCOMPARE(dialog->marginField()->text(), QStringLiteral("6.4"));
        QCOMPARE(dialog->returnFields()->range().first, QDate(2026, 8, 29));
        // The last day is the later of 1 January 2028 and 1 January ten years on: a clock in 2026
        // gives 2036-01-01. The fixed date decides only when the clock's year is before 2018.
        QCOMPARE(dialog->returnFields()->range().last,
                 std::max(QDate(2028, 1, 1), QDate(QDate::currentDate().year() + 10, 1, 1)));
        dialog->valueField()->setText(QStringLiteral("1,250,000"));
        dialog->marginField()->setText(QString());
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Quay offices tender controls updated."));
        QCOMPARE(live.records->updates.size(), 1);
        QCOMPARE(live.records->updates.first().value("tender_value").toDouble(), 1250000.0);
        QVERIFY(live.records->updates.first().value("tender_margin").isNull());
        // The key must be present and hold null, which is how a cleared margin is written. A
        // missing key means the margin was not touched, as in the save without margin access
        // below.
        QVERIFY(live.records->updates.first().contains("tender_margin"));
        // The page's own record is checked as well as the write, since the save has to update
        // both.
        QCOMPARE(live.tender(tenderA).tenderValue, 1250000.0);
        QVERIFY(!live.tender(tenderA).tenderMargin);

        live.start(live.page->tenderOperations()->editTender(live.tender(tenderA)));
        dialog = awaitDialog<TenderControlsDialog>(QStringLiteral("tenderControlsDialog"));
        QVERIFY(dialog);
        // This dialog does not take a currency sign, unlike the dialogs for a received and an
        // external tender, which accept "£1,100,000" and "£2,500". The count of updates stays at
        // one.
        dialog->valueField()->setText(QStringLiteral("£1,250,000"));
        dialog->saveButton()->click();
        QTRY_COMPARE(live.records->updates.size(), 1);

        // Without margin access the field is absent and nothing of the margin is written.
        live.start(live.page->tenderOperations()->editTender(live.tender(tenderB)));
        dialog = awaitDialog<TenderControlsDialog>(QStringLiteral("tenderControlsDialog"));
        QVERIFY(dialog);
        QVERIFY(!dialog->marginField());
        dialog->saveButton()->click();
        QTRY_COMPARE(live.records->updates.size(), 2);
        QVERIFY(!live.records->updates.last().contains("tender_margin"));
    }

    // A manager no longer listed shows and saves "To be confirmed"; a cleared SOS writes null; a
    // hand-over before the start is refused with nothing written.
    void projectInformationSave() {
        HandoverPage live;
        live.start(live.page->tenderOperations()->editPreconstructionInformation(live.tender(tenderA)));
        auto *dialog = awaitDialog<ProjectInformationDialog>(QStringLiteral("projectInformationDialog"));
        QVERIFY(dialog);
        // The row names "Gone Manager", who is not among the members, so the choice falls back
        // instead of showing a name that cannot be picked.
        QCOMPARE(dialog->managerChoice()->currentText(), QStringLiteral("To be confirmed"));
        QVERIFY(dialog->managerChoice()->findText(QStringLiteral("Pat Manager")) >= 0);
        // One day before the row's start of 10 March, the smallest step that breaks the order of
        // the two dates.
        live.picker.answer = QDate(2027, 3, 9);
        dialog->handoverButton()->button()->click();
        // The picker's answer reaches the button through the event loop, so the test waits for the
        // value. Saving at once could send the dialog off without the date.
        QTRY_VERIFY(dialog->handoverButton()->value());
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Anticipated H/O cannot be before anticipated SOS."));
        QVERIFY(live.records->updates.isEmpty());

        // The refused dialog is finished, so a new one is opened from the record, which still has
        // its start and no hand-over date.
        live.start(live.page->tenderOperations()->editPreconstructionInformation(live.tender(tenderA)));
        dialog = awaitDialog<ProjectInformationDialog>(QStringLiteral("projectInformationDialog"));
        QVERIFY(dialog);
        dialog->startButton()->clearButton()->click();
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Quay offices: pre-construction information saved."));
        QCOMPARE(live.records->updates.size(), 1);
        QVERIFY(live.records->updates.first().value("proposed_start_date").isNull());
        // The manager was not touched in the dialog, yet the fallback is written: saving replaces
        // a name that is no longer listed.
        QCOMPARE(live.records->updates.first().value("proposed_project_manager").toString(),
                 QStringLiteral("To be confirmed"));
        QVERIFY(!live.tender(tenderA).proposedStartDate);
        QCOMPARE(live.tender(tenderA).projectManager, std::optional<QString>(QStringLiteral("To be confirmed")));
    }

    // The choices follow the prepared programme; "Import programme" shows its button and message.
    void handoverChoices() {
        HandoverPage live;
        live.start(live.page->tenderOperations()->convertWonTender(live.tender(tenderA)));
        auto *dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->programmeChoice()->currentText(), QStringLiteral("Start blank"));
        // findText gives -1 when there is no such entry: without a prepared programme the choice
        // is left out of the list, not merely left unselected.
        QCOMPARE(dialog->programmeChoice()->findText(QStringLiteral("Use tender programme")), -1);
        // The flags are compared in the dialog's order. The first is on only while the tender
        // programme is the chosen source, as the second half of this test shows.
        QCOMPARE(dialog->carriedAssets(), (QList<bool>{false, false, true}));
        // isHidden() reports the widget's own hidden state, whether or not the windows around it
        // are on screen, so it suits a check on a control that follows a choice.
        QVERIFY(dialog->chooseFileButton()->isHidden());
        dialog->programmeChoice()->setCurrentText(QStringLiteral("Duplicate previous project"));
        // The check is on the parent because the choice is shown and hidden together with the
        // widget around it.
        QVERIFY(!dialog->duplicateChoice()->parentWidget()->isHidden());
        QCOMPARE(dialog->duplicateChoice()->currentText(), QStringLiteral("Liverpool Restaurant Rollout"));
        dialog->programmeChoice()->setCurrentText(QStringLiteral("Import programme"));
        QVERIFY(!dialog->chooseFileButton()->isHidden());
        dialog->chooseFileButton()->click();
        QCOMPARE(shownMessage(live.page),
                 QStringLiteral("Choose the replacement programme file in the live project workspace."));
        dialog->reject();

        // The flag is set on a copy, and the dialog follows the record passed in, not the one the
        // page holds.
        TenderRecord prepared = live.tender(tenderA);
        prepared.programmePrepared = true;
        live.start(live.page->tenderOperations()->convertWonTender(prepared));
        dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->programmeChoice()->currentText(), QStringLiteral("Use tender programme"));
        QCOMPARE(dialog->carriedAssets(), (QList<bool>{true, false, true}));
        dialog->programmeChoice()->setCurrentText(QStringLiteral("Import programme"));
        // Moving away from the tender programme turns off the first flag and leaves the other two
        // as they were.
        QCOMPARE(dialog->carriedAssets(), (QList<bool>{false, false, true}));
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QVERIFY(live.records->awards.isEmpty());
    }

    // One call with the dialog's values; a failure keeps tender and lead; success holds the tender
    // won (in neither register), the lead won on the page, and the summary leads on.
    void handoverSaves() {
        HandoverPage live;
        live.records->failAward = true;
        // Kept whole so that the failed hand-over can be compared field by field with the record
        // before it, and so that the retry starts from the same tender.
        const TenderRecord before = live.tender(tenderA);
        live.start(live.page->tenderOperations()->convertWonTender(before));
        auto *dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        dialog->createButton()->click();
        QTRY_COMPARE(shownMessage(live.page),
                     QStringLiteral("The Pre-start handover could not be saved. Nothing was lost; please retry."));
        QCOMPARE(live.tender(tenderA), before);
        // The failed call is counted too: one press of the button makes one call, with no
        // automatic retry.
        QCOMPARE(live.records->awards.size(), 1);
        const TenderAward sent = live.records->awards.first().second;
        // The reason was left empty, so a standard note goes out in its place, much as an archive
        // without a note gets its outcome's own.
        QCOMPARE(sent.note, QStringLiteral("Tender secured."));
        QCOMPARE(sent.projectManager, QStringLiteral("To be confirmed"));
        QCOMPARE(sent.programmeSource, QStringLiteral("blank"));
        // The start comes from the row. The row has no hand-over date, so that value is sent empty
        // rather than filled from the start.
        QCOMPARE(sent.proposedStart, std::optional<QDate>(QDate(2027, 3, 10)));
        QCOMPARE(sent.proposedHandover, std::optional<QDate>());

        live.records->failAward = false;
        live.start(live.page->tenderOperations()->convertWonTender(before));
        dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        dialog->reasonField()->setText(QStringLiteral(" Best programme "));
        // A listed member can be chosen over the fallback, and the summary below has to name that
        // person.
        dialog->managerChoice()->setCurrentText(QStringLiteral("Pat Manager"));
        dialog->createButton()->click();
        auto *summary = awaitDialog<DialogFrame>(QStringLiteral("handoverSummary"));
        QVERIFY(summary);
        QCOMPARE(live.records->awards.last().second.note, QStringLiteral("Best programme"));
        // Only the opening is compared, up to the blank after "start blank.", so the rest of the
        // text may change without breaking this test.
        QVERIFY(child<QLabel>(summary, "handoverSummaryText")
                    ->text()
                    .startsWith(QStringLiteral("Quay offices has been handed over with a planned SOS of 10 Mar 2027 "
                                               "and Pat Manager as project manager. The project programme will "
                                               "start blank. ")));
        const TenderRecord won = live.tender(tenderA);
        QCOMPARE(won.status, TenderWorkStatus::won);
        QVERIFY(won.plannedProjectCreated);
        // The tender takes on the project id that the stored award gave, the same id the workspace
        // button leads to at the end.
        QCOMPARE(won.planningProjectId, std::optional<QString>(live.records->awardedProject));
        // A won tender must drop out of both the tenders being prepared and those submitted,
        // though the page still holds the record.
        QVERIFY(!isTenderingRecord(won) && !isSubmittedRecord(won));
        bool leadWon = false;
        // The lead is found through the row's opportunity_id. It has to stay in the page's list
        // with its stage changed, so a lead that was removed would fail as well.
        for (const IntelligenceOpportunity &lead : live.state().opportunities)
            leadWon = leadWon || (lead.id == QLatin1String("lead-linked") && lead.stage == OpportunityStage::won);
        QVERIFY(leadWon);
        press(summary, "handoverWorkspace");
        // The whole log is compared, so the hand-over itself must not navigate: the one entry
        // comes from the summary's button.
        QTRY_COMPARE(live.navigation.log, QStringList{QStringLiteral("go /projects/") + live.records->awardedProject});
    }

    // A hand-over before the start stops with nothing sent.
    void handoverDatesChecked() {
        HandoverPage live;
        live.start(live.page->tenderOperations()->convertWonTender(live.tender(tenderA)));
        auto *dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        // The start is taken from the row, 10 March 2027, so only the hand-over has to be picked
        // to put the dates out of order.
        live.picker.answer = QDate(2027, 3, 9);
        dialog->handoverButton()->button()->click();
        QTRY_VERIFY(dialog->handoverButton()->value());
        dialog->createButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Anticipated H/O cannot be before anticipated SOS."));
        QVERIFY(live.records->awards.isEmpty());
        QCOMPARE(live.tender(tenderA).status, TenderWorkStatus::submitted);
    }

    // The demonstration page makes no call; "Open project workspace" needs a planning project.
    void previewHandover() {
        testing::ComposedHost host;
        // The host's window is passed as the parent and so owns the page, which is why the test
        // does not delete it.
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        TenderRecord tender = page->controller()->state().liveTenders.first();
        // Cleared on a copy, so the dialog works from a tender without a planning project while
        // the page's own record is left alone.
        tender.planningProjectId.reset();
        async::detach(page->tenderOperations()->convertWonTender(tender), page, lcPreconstruction);
        auto *dialog = awaitDialog<HandoverDialog>(QStringLiteral("handoverDialog"));
        QVERIFY(dialog);
        dialog->createButton()->click();
        auto *summary = awaitDialog<DialogFrame>(QStringLiteral("handoverSummary"));
        QVERIFY(summary);
        // With no planning project there is nothing to open, so the workspace button is absent and
        // the master programme button remains.
        QVERIFY(!child<PellorinButton>(summary, "handoverWorkspace"));
        QVERIFY(child<PellorinButton>(summary, "handoverMasterProgramme"));
        // The hand-over was given a copy, yet the page's own record turns won: the tender in the
        // page's state is updated.
        QCOMPARE(page->controller()->state().liveTenders.first().status, TenderWorkStatus::won);
        summary->reject();
    }
};

PELLORIN_TEST_MAIN(TestTenderHandover)
#include "test_tender_handover.moc"
