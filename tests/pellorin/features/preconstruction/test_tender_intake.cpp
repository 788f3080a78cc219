// How a tender enters the pipeline page, through the page's own rows, buttons and addresses: received
// against a lead (prefilled, checked once the dialog closed, a lead not yet stored stored first, a
// failure leaving the page as it was, refused while the workspace loads) and external (its stage,
// section and message); live over a stand-in for the stored records, and on the demonstration page.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "event_turns.h"
#include "fake_navigation.h"
#include "async/detach.h"
#include "async/wait_for.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/lead_operations.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "features/preconstruction/presentation/tender_intake_dialogs.h"
#include "features/preconstruction/presentation/tender_operations.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace tenderintaketest {

// Has the form of a stored id, unlike "lead-1". The tests use the two to tell a lead that is sent
// as it is from one that has to be stored first.
const QString storedLead = QStringLiteral("4b8f0000-0000-4000-8000-0000000000d1");

// A live page with a stored lead (with contacts), a lead not yet stored and one with a tender, and
// the app's navigation played by a stand-in.
struct IntakePage : LivePage {
    FakePicker picker;
    testing::FakeNavigation navigation;

    // With hold set, the reads stay held back and settle() is skipped, which leaves the page in
    // its loading state for the test to work in. Otherwise the constructor returns with the
    // registers loaded.
    explicit IntakePage(PipelineQuery query = {}, bool hold = false) : LivePage(std::move(query), true) {
        // The contact, phone and value are set so that the received dialog's prefilled fields can
        // be compared with known text.
        ManualLeadRow lead = registerLead(storedLead, "Canal flats", "m-1");
        lead.contactName = QStringLiteral("Dana Reed");
        lead.contactPhone = QStringLiteral("0113 496 0000");
        lead.estimatedValue = 900000;
        // The three leads cover three routes: one already stored, one that must be stored first,
        // and one whose tender is already on the page and so opens that tender.
        records->registers.leads = {lead, registerLead("lead-1", "Mill conversion"),
                                    registerLead("lead-linked", "Quay offices")};
        AppNavigation::setCurrent(&navigation);
        page->leadOperations()->setDatePicker(picker.picker());
        page->tenderOperations()->setDatePicker(picker.picker());
        records->holdReads = hold;
        if (!hold)
            settle();
    }
    // Clears the global pointer before the navigation member it refers to is destroyed.
    ~IntakePage() { AppNavigation::setCurrent(nullptr); }
    // Returns a copy, or a default lead with an empty id when the page does not hold it;
    // holdsLead() relies on that empty id.
    IntelligenceOpportunity lead(const QString &id) const {
        for (const IntelligenceOpportunity &held : state().opportunities) {
            if (held.id == id)
                return held;
        }
        return {};
    }
    bool holdsLead(const QString &id) const { return !lead(id).id.isEmpty(); }
};

// Goes through the row's own menu, so the row has to be on the page. The result can be null, and
// callers check it themselves because QVERIFY returns without a value and cannot be used here.
TenderReceivedDialog *openReceived(IntakePage &live, const QString &leadId) {
    chooseFromMenu(rowOf(live.page, leadId), QStringLiteral("Add tender information"));
    return awaitDialog<TenderReceivedDialog>(QStringLiteral("tenderReceivedDialog"));
}

// The "Discard changes?" question, when it is open.
QDialog *question() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        // A closed dialog can linger among the top-level widgets until it is deleted, so
        // visibility is checked too. Without that, waiting for the question to go away could last
        // too long.
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("confirmActionDialog")) {
            return dialog;
        }
    }
    return nullptr;
}

bool pressButton(QDialog *dialog, const QString &text) {
    // Clicks the first button whose text matches exactly and stops. False means there was none, so
    // a renamed button fails the caller's check instead of passing unnoticed.
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace tenderintaketest

using namespace tenderintaketest;

class TestTenderIntake : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Gives each run, data rows included, its own directory under the temporary one, so stored
    // state does not leak between runs.
    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        // The return times below are local times such as 17:00, so the zone is fixed for them to
        // mean the same on every machine.
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // The row's quick action opens the dialog with the lead's data; the saved tender is the stored
    // row, opened at its address, and the lead leaves the page's leads.
    void receivedAgainstAStoredLead() {
        IntakePage live;
        auto *dialog = openReceived(live, storedLead);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Canal flats"));
        QCOMPARE(dialog->clientField()->text(), QStringLiteral("Quay Trust"));
        QCOMPARE(dialog->contactNameField()->text(), QStringLiteral("Dana Reed"));
        QCOMPARE(dialog->phoneField()->text(), QStringLiteral("0113 496 0000"));
        // The lead's value of 900000 is shown as plain digits, with no separators or currency
        // sign.
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("900000"));
        // The return time starts at 17:00 before any day has been chosen.
        QCOMPARE(dialog->returnFields()->value().time(), QTime(17, 0));
        const QDate today = QDate::currentDate();
        // Picking a day must change only the date: the time of 17:00 set beforehand is still there
        // in the value awaited below.
        live.picker.answer = QDate(2027, 3, 10);
        dialog->returnFields()->dateButton()->click();
        QTRY_COMPARE(dialog->returnFields()->value(), QDateTime(QDate(2027, 3, 10), QTime(17, 0)));
        // The first entry of the recorded call is skipped and the other two are compared: the
        // earliest day offered is today and the last is 1 January ten years on.
        QCOMPARE(live.picker.calls.last().mid(1), (QList<QDate>{today, QDate(today.year() + 10, 1, 1)}));
        // The sign and the separators are accepted here and dropped, so 1100000.0 is sent.
        dialog->valueField()->setText(QStringLiteral("£1,100,000"));
        dialog->saveButton()->click();

        QTRY_COMPARE(live.records->receivedTenders.size(), 1);
        const LeadTenderInput sent = live.records->receivedTenders.first();
        QCOMPARE(sent.leadId, storedLead);
        QCOMPARE(sent.workspaceId, QStringLiteral("ws-1"));
        QCOMPARE(sent.value, 1100000.0);
        QCOMPARE(sent.returnAt, std::optional<QDateTime>(QDateTime(QDate(2027, 3, 10), QTime(17, 0))));
        QCOMPARE(sent.contactName, QStringLiteral("Dana Reed"));
        // The lead already has a stored id, so no second lead may be created for it.
        QVERIFY(live.records->createdLeads.isEmpty());
        QTRY_VERIFY(live.state().selectedTender());
        // The id is the one from the stored row, not one made up on the page, so the address built
        // from it below leads to the stored tender.
        QCOMPARE(live.state().selectedTender()->id, QStringLiteral("4b8f0000-0000-4000-8000-0000000000e1"));
        QCOMPARE(live.state().selectedTender()->opportunityId, storedLead);
        QVERIFY(!live.holdsLead(storedLead));
        // Comparing the whole log also rules out a second navigation.
        QCOMPARE(live.navigation.log,
                 QStringList{QStringLiteral("go /pre-construction?tender=4b8f0000-0000-4000-8000-0000000000e1")});
        // Opening the tender is the sign of success, so no message is shown.
        QCOMPARE(shownMessage(live.page), QString());
    }

    // The lead's details sheet reaches the same dialog.
    void receivedFromTheDetailsSheet() {
        IntakePage live;
        QTest::mouseClick(rowOf(live.page, storedLead), Qt::LeftButton, {}, QPoint(5, 5));
        auto *sheet = awaitDialog(QStringLiteral("leadDetailsSheet"));
        QVERIFY(sheet);
        press(sheet, "detailsAddTender");
        auto *dialog = awaitDialog<TenderReceivedDialog>(QStringLiteral("tenderReceivedDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Canal flats"));
        // The dialog is turned down, since this test is about the way in. The checks below make
        // sure that nothing was stored and the lead stayed.
        dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QVERIFY(live.records->receivedTenders.isEmpty());
        QVERIFY(live.holdsLead(storedLead));
    }

    // A lead the backend does not hold yet is stored first as "manual_other", and the tender refers
    // to the new id.
    void aLeadNotYetStoredIsStoredFirst() {
        IntakePage live;
        auto *dialog = openReceived(live, QStringLiteral("lead-1"));
        QVERIFY(dialog);
        dialog->valueField()->setText(QStringLiteral("250000"));
        dialog->notesField()->setText(QString());
        dialog->saveButton()->click();
        QTRY_COMPARE(live.records->receivedTenders.size(), 1);
        // Exactly one write, a create: the lead is neither updated afterwards nor stored twice.
        QCOMPARE(live.records->leadWrites, QStringList{QStringLiteral("create")});
        const ManualLeadInput stored = live.records->createdLeads.first();
        QCOMPARE(stored.origin, QStringLiteral("manual_other"));
        QCOMPARE(stored.name, QStringLiteral("Mill conversion"));
        // The value typed for the tender also becomes the new lead's estimate.
        QCOMPARE(stored.estimatedValue, std::optional<double>(250000));
        QCOMPARE(stored.workspaceId, QStringLiteral("ws-1"));
        // The tender must carry the id given to the new lead. Sending "lead-1" would tie it to a
        // lead the backend does not hold.
        QCOMPARE(live.records->receivedTenders.first().leadId, QStringLiteral("4b8f0000-0000-4000-8000-0000000000f1"));
        // The page's entry under the old id has to go as well, or the lead would stay listed
        // beside its own tender.
        QTRY_VERIFY(!live.holdsLead(QStringLiteral("lead-1")));
    }

    // A refused entry shows one message and writes nothing.
    void refusedEntries_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("handoverFirst");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "1000" << false << "Enter the project name, client and tender value.";
        // Zero is refused with the same message as text that is not a number: the value has to be
        // a number above zero.
        QTest::newRow("zero") << "Canal flats"
                              << "0" << false << "Enter the project name, client and tender value.";
        QTest::newRow("letters") << "Canal flats"
                                 << "abc" << false << "Enter the project name, client and tender value.";
        QTest::newRow("H/O before SOS") << "Canal flats"
                                        << "1000" << true << "Anticipated H/O cannot be before anticipated SOS.";
    }
    void refusedEntries() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, handoverFirst);
        QFETCH(QString, message);
        IntakePage live;
        auto *dialog = openReceived(live, storedLead);
        QVERIFY(dialog);
        // The client keeps its prefilled value, so each row is refused for its name, its value or
        // its dates alone.
        dialog->nameField()->setText(name);
        dialog->valueField()->setText(value);
        if (handoverFirst) {
            // The start is picked first, then a hand-over one day earlier. The picker holds one
            // answer at a time, so each value must arrive before the next answer is set.
            live.picker.answer = QDate(2027, 3, 10);
            dialog->startButton()->button()->click();
            QTRY_VERIFY(dialog->startButton()->value());
            live.picker.answer = QDate(2027, 3, 9);
            dialog->handoverButton()->button()->click();
            QTRY_VERIFY(dialog->handoverButton()->value());
        }
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), message);
        QVERIFY(live.records->receivedTenders.isEmpty());
        // The lead writes are checked too, since an intake can store a lead before the tender; a
        // refused entry must stop ahead of both.
        QVERIFY(live.records->leadWrites.isEmpty());
        QVERIFY(live.holdsLead(storedLead));
    }

    // A lead with a tender on the page (listed among the tenders, no longer among the leads) opens
    // that tender, with no dialog.
    void aLeadWithATenderOpensIt() {
        IntakePage live;
        // Built by hand because the page no longer lists this lead. The id alone is enough, as the
        // tender is found through it.
        IntelligenceOpportunity linked;
        linked.id = QStringLiteral("lead-linked");
        // Waiting for the task directly works here because it ends without a dialog. With a dialog
        // open it would wait for an answer that never comes.
        async::waitForTask(live.page->tenderOperations()->receiveTenderFromOpportunity(linked));
        QTRY_VERIFY(live.state().selectedTender());
        QCOMPARE(live.state().selectedTender()->id, tenderA);
        QCOMPARE(live.navigation.log, QStringList{QStringLiteral("go /pre-construction?tender=") + tenderA});
        // No dialog shows within the time one would take to.
        QVERIFY(!QTest::qWaitFor(
            [] { return shownDialog<TenderReceivedDialog>(QStringLiteral("tenderReceivedDialog")) != nullptr; }, 3000));
    }

    // A failed save says so and leaves the page as it was.
    void aFailedSaveKeepsThePage() {
        IntakePage live;
        live.records->failReceive = true;
        // Counted before the attempt, so the check does not depend on how many tenders the fixture
        // holds.
        const qsizetype held = live.state().liveTenders.size();
        auto *dialog = openReceived(live, storedLead);
        QVERIFY(dialog);
        dialog->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page),
                     QStringLiteral("The tender information could not be saved. Please try again."));
        QCOMPARE(live.state().liveTenders.size(), held);
        QVERIFY(live.holdsLead(storedLead));
        QVERIFY(!live.state().selectedTender());
        // No address may be opened for a tender that was not stored.
        QVERIFY(live.navigation.log.isEmpty());
    }

    // Live, while the workspace is still loading, neither intake builds a tender the next load would
    // lose.
    void bothIntakesWaitForTheWorkspace() {
        // The second argument holds the reads back, so the workspace never finishes loading during
        // this test.
        IntakePage live({}, true);
        // Made by hand, as there are no rows to choose from while the page loads.
        IntelligenceOpportunity lead;
        lead.id = storedLead;
        lead.canonicalName = QStringLiteral("Canal flats");
        lead.estimatedValue = 5000;
        async::detach(live.page->tenderOperations()->receiveTenderFromOpportunity(lead), live.page, lcPreconstruction);
        auto *received = awaitDialog<TenderReceivedDialog>(QStringLiteral("tenderReceivedDialog"));
        QVERIFY(received);
        // The hand-made lead has no client. It is filled in so that the entry itself is complete
        // and the refusal can only be about the loading workspace.
        received->clientField()->setText(QStringLiteral("Quay Trust"));
        received->saveButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("The company workspace is still loading. Please retry."));
        QVERIFY(live.state().liveTenders.isEmpty());

        async::detach(live.page->tenderOperations()->addIndependentTender(), live.page, lcPreconstruction);
        auto *external = awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog"));
        QVERIFY(external);
        external->nameField()->setText(QStringLiteral("Dock hotel"));
        external->clientField()->setText(QStringLiteral("Harbour Estates"));
        external->valueField()->setText(QStringLiteral("1000"));
        external->addButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("The company workspace is still loading. Please retry."));
        QVERIFY(live.records->receivedTenders.isEmpty());
        QVERIFY(live.records->externalTenders.isEmpty());
        QVERIFY(live.state().liveTenders.isEmpty());
        // Lets the reads go again at the end, so the page is not torn down with its load still
        // held.
        live.records->holdReads = false;
    }

    // The dashboard's "Tender submitted" address opens the dialog at that stage; the tender is stored
    // with the stage's progress and the page shows the Tender Submitted register.
    void externalFromTheSubmittedAddress() {
        PipelineQuery query;
        // Plays the part of the address: the page opens the dialog by itself from this value, with
        // no button pressed.
        query.add = QStringLiteral("submitted");
        IntakePage live(query);
        auto *dialog = awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->stageChoice()->box()->currentText(), tenderStatusLabel(TenderWorkStatus::submitted));
        QCOMPARE(dialog->returnFields()->range().first, QDate(2026, 8, 29));
        // The spaces around the name are dropped before it is sent, and the message below uses the
        // trimmed name too.
        dialog->nameField()->setText(QStringLiteral(" Dock hotel "));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->valueField()->setText(QStringLiteral("£2,500"));
        dialog->addButton()->click();
        QTRY_COMPARE(live.records->externalTenders.size(), 1);
        const ExternalTenderInput sent = live.records->externalTenders.first();
        QCOMPARE(sent.name, QStringLiteral("Dock hotel"));
        QCOMPARE(sent.status, QStringLiteral("submitted"));
        // A submitted tender is stored as fully prepared, 1.0. The progress follows from the
        // stage: the next test gets 0.82 for a tender in internal review.
        QCOMPARE(sent.progress, 1.0);
        QCOMPARE(sent.value, 2500.0);
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Dock hotel added to the central tender programme."));
        QCOMPARE(live.state().section, PreconstructionSection::submitted);
        // Unlike a tender received against a lead, an external one is not opened. The page moves
        // to its register instead.
        QVERIFY(!live.state().selectedTender());
        // The new tender is added at the end of the list, under the id from the stored row.
        QCOMPARE(live.state().liveTenders.last().id, QStringLiteral("4b8f0000-0000-4000-8000-0000000000e2"));
    }

    // The Tenders register's buttons open the dialog at "Tender received"; the chosen stage decides
    // what is stored, and a failure says so.
    void externalFromTheTendersButtons() {
        IntakePage live;
        live.page->controller()->selectSection(PreconstructionSection::tenders);
        auto *add = live.page->findChild<PellorinButton *>(QStringLiteral("addExternalTender"));
        QVERIFY(add);
        add->click();
        auto *dialog = awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->stageChoice()->box()->currentText(), tenderStatusLabel(TenderWorkStatus::received));
        // Index 2 in the stage list is the internal review, as the status sent below shows.
        // Changing the order of the stages would change what this test stores.
        dialog->stageChoice()->box()->setCurrentIndex(2);
        dialog->nameField()->setText(QStringLiteral("Dock hotel"));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->valueField()->setText(QStringLiteral("1000"));
        live.records->failExternal = true;
        dialog->addButton()->click();
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("The tender could not be saved. Please try again."));
        QCOMPARE(live.records->externalTenders.first().status, QStringLiteral("internal_review"));
        QCOMPARE(live.records->externalTenders.first().progress, 0.82);
        // The section changes only after a successful save, so a failure leaves the user in the
        // register they started from.
        QCOMPARE(live.state().section, PreconstructionSection::tenders);

        // With no tender being prepared the empty register offers the first one.
        live.records->registers.tenders.clear();
        async::waitForTask(live.page->controller()->load(true));
        auto *first = live.page->findChild<PellorinButton *>(QStringLiteral("addFirstTender"));
        QVERIFY(first);
        first->click();
        QVERIFY(awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog")));
    }

    // The tender typed in by hand is not lost to Escape or Cancel: "Cancel" on the question keeps
    // the dialog with what was typed, and nothing is stored until "Add" (or "Discard" closes it).
    void typedTenderIsKeptWhenClosing_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Cancel") << "Cancel";
    }
    void typedTenderIsKeptWhenClosing() {
        QFETCH(QString, way);
        IntakePage live;
        live.page->controller()->selectSection(PreconstructionSection::tenders);
        live.page->findChild<PellorinButton *>(QStringLiteral("addExternalTender"))->click();
        auto *dialog = awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog"));
        QVERIFY(dialog);
        // Key presses need a window that is really on screen, so the test waits for it before it
        // sets the focus and types.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QWidget *name = dialog->nameField()->editor();
        name->setFocus();
        // The name is typed key by key, as a user would enter it, rather than set by code. This is
        // the change the dialog has to protect.
        QTest::keyClicks(name, QStringLiteral("Dock hotel"));
        // Used twice, once for each answer to the question, so both ways of closing go through the
        // same two rounds.
        const auto closeIt = [&] {
            if (way == QLatin1String("Escape")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                // The dialog's own, not the question's over it.
                if (button->text() == QLatin1String("Cancel") && button->window() == dialog) {
                    button->click();
                }
            }
        };

        closeIt();
        QTRY_VERIFY(question());
        QCOMPARE(question()->windowTitle(), QStringLiteral("Discard changes?"));
        // "Cancel" here answers the question and not the dialog: it takes back the closing, so the
        // dialog must still be there with its text.
        QVERIFY(pressButton(question(), QStringLiteral("Cancel")));
        QTRY_VERIFY(!question());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Dock hotel"));

        // The dialog may be deleted once it closes, which would leave the plain pointer dangling.
        // This one turns null instead.
        QPointer<ExternalTenderDialog> closing(dialog);
        closeIt();
        QTRY_VERIFY(question());
        QVERIFY(pressButton(question(), QStringLiteral("Discard")));
        // Either result counts as closed: the dialog is already deleted, or it is still there but
        // hidden.
        QTRY_VERIFY(!closing || !closing->isVisible());
        QVERIFY(live.records->externalTenders.isEmpty());
    }

    // The demonstration page builds both tenders in its own state and asks nothing of a backend.
    void previewBuildsTendersOnThePage() {
        testing::ComposedHost host;
        // This test does not use IntakePage, so it registers the navigation itself and clears it
        // again at the end, before the local object goes out of scope.
        testing::FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->resize(1280, 900);
        page->resize(1280, 900);
        host.window()->show();
        FakePicker picker;
        page->tenderOperations()->setDatePicker(picker.picker());
        // Copied, because the page's state changes while the tender is built and the id is
        // compared afterwards.
        const IntelligenceOpportunity lead = page->controller()->state().opportunities.first();
        async::detach(page->tenderOperations()->receiveTenderFromOpportunity(lead), page, lcPreconstruction);
        auto *received = awaitDialog<TenderReceivedDialog>(QStringLiteral("tenderReceivedDialog"));
        QVERIFY(received);
        received->valueField()->setText(QStringLiteral("1000"));
        received->saveButton()->click();
        QTRY_VERIFY(page->controller()->state().selectedTender());
        const TenderRecord tender = *page->controller()->state().selectedTender();
        // The prefix marks an id made on the page, where the live page would have the stored row's
        // id.
        QVERIFY(tender.id.startsWith(QLatin1String("tender-")));
        QCOMPARE(tender.opportunityId, lead.id);
        QCOMPARE(page->shownBody(), QStringLiteral("tender"));
        // The lead stays first in the list here, whereas on the live page it leaves the leads once
        // its tender is stored.
        QCOMPARE(page->controller()->state().opportunities.first().id, lead.id);

        // The new tender was opened by the save. It is closed again so that the Tenders register
        // and its button can be used.
        page->controller()->closeTender();
        page->controller()->selectSection(PreconstructionSection::tenders);
        page->findChild<PellorinButton *>(QStringLiteral("addExternalTender"))->click();
        auto *external = awaitDialog<ExternalTenderDialog>(QStringLiteral("externalTenderDialog"));
        QVERIFY(external);
        external->nameField()->setText(QStringLiteral("Dock hotel"));
        external->clientField()->setText(QStringLiteral("Harbour Estates"));
        external->valueField()->setText(QStringLiteral("1000"));
        external->addButton()->click();
        QTRY_COMPARE(page->controller()->state().liveTenders.last().name, QStringLiteral("Dock hotel"));
        QVERIFY(page->controller()->state().liveTenders.last().id.startsWith(QLatin1String("external-")));
        // The tender was shown by changing the page's state alone: no address was opened for
        // either intake.
        QVERIFY(navigation.log.isEmpty());
        AppNavigation::setCurrent(nullptr);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestTenderIntake)
#include "test_tender_intake.moc"
