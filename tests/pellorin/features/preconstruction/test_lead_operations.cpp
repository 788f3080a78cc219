// What the user does with a lead on the pipeline page, through the page's own rows and dialogs:
// adding one (checked while the dialog is open), handing it to an owner, deleting it, its journal
// sheet and the capture of a status update or client contact, and its details sheet; live over a
// stand-in for the stored records, and on the demonstration page.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "event_turns.h"
#include "async/wait_for.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/lead_journal_views.h"
#include "features/preconstruction/presentation/lead_operations.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {

// A live page whose lead "lead-1" has a contact and whose workspace has a second member.
struct LeadsPage : LivePage {
    // Takes the place of the calendar: it returns the day held in answer and keeps in calls the
    // dates each opening was given, the starting day followed by the first and last that may be
    // chosen.
    FakePicker picker;

    // Reads are held while the registers are filled and released afterwards, so the page's first
    // load already finds these leads and the second member.
    explicit LeadsPage(PipelineQuery query = {}) : LivePage(std::move(query), true) {
        ManualLeadRow lead = registerLead("lead-1", "Canal flats", "m-1");
        lead.contactName = QStringLiteral("Dana Reed");
        lead.contactPhone = QStringLiteral("0113 496 0000");
        // An id starting with "preview-" marks a demonstration lead, for which the tests expect no
        // backend write. The third lead is there to show that work on another lead leaves it
        // alone.
        records->registers.leads = {lead, registerLead("preview-9", "Demonstration lead"),
                                    registerLead("lead-linked", "Quay offices")};
        records->registers.members << member(QStringLiteral("m-2"), QStringLiteral("Ben Best"));
        records->holdReads = false;
        // Put in place before the page settles, so a dialog the address opens asks this picker
        // too.
        page->leadOperations()->setDatePicker(picker.picker());
        settle();
    }
    // Looks in the page's current state. An unknown id gives a default lead whose own id is empty,
    // which is how the deletion tests recognise that a lead has gone.
    IntelligenceOpportunity lead(const QString &id) const {
        for (const IntelligenceOpportunity &held : state().opportunities) {
            if (held.id == id)
                return held;
        }
        return {};
    }
    // Reads the provider at each call, so a polling comparison sees entries that arrive later.
    LeadJournalMap journalStore() { return host.container().read(leadActionJournalProvider); }
    LeadOwnerMap ownerStore() { return host.container().read(leadOwnerAssignmentsProvider); }
};

// Opens the capture dialog of `kind` for the lead through the row's menu and saves what is given.
struct Capture {
    QString summary;
    // Absent leaves the field as the dialog filled it; a given text replaces it, even if it is
    // blank. The two lead to different recorded names.
    std::optional<QString> person;
    bool pickFollowUp = false;
};
// Returns false if no dialog appears. True means that the save button was pressed, not that the
// entry has been stored, so callers still wait for the message or the journal.
[[nodiscard]] bool captureThroughMenu(LeadsPage &live, const QString &leadId, bool contacted, const Capture &capture) {
    chooseFromMenu(rowOf(live.page, leadId),
                   contacted ? QStringLiteral("Record client contact") : QStringLiteral("Update status"));
    auto *dialog = awaitDialog(QStringLiteral("leadCaptureDialog"));
    if (!dialog)
        return false;
    child<TextField>(dialog, "captureSummary")->setText(capture.summary);
    // Done only when a person is given, because the dialog of a status update has no such field.
    if (capture.person)
        child<TextField>(dialog, "capturePerson")->setText(*capture.person);
    // The queued work is run so that the picked day reaches the dialog before it is saved.
    if (capture.pickFollowUp) {
        press(dialog, "captureFollowUp");
        testing::runQueuedWork();
    }
    press(dialog, "saveCapture");
    return true;
}

// Drives the real page over fake backend records. A result can land in four places, the backend's
// writes, the page's state, the maps kept on this device and the shown message, and the tests
// check them separately because a refusal may change some and not others.
class TestLeadOperations : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the storage directories, one for each run of a test or table row.
    int m_case = 0;

private Q_SLOTS:
    // The stored times checked below are local noon or local midnight, so the zone must be fixed
    // before the first page is made.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    // Qt Test calls this before each test and each table row. A new directory keeps journals and
    // owners saved on this device by one case from showing up in the next.
    void init() { pellorin::detail::resetAppPlatform(m_dir.filePath(QString::number(++m_case))); }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // The dialog the address opens checks each press and keeps its message until the next one; a
    // valid entry stores the lead as the backend answers it, with its first status and its owner.
    void addingALeadLive() {
        PipelineQuery query;
        // This makes the page open the dialog by itself; nothing is clicked.
        query.add = QStringLiteral("lead");
        LeadsPage live(query);
        auto *dialog = awaitDialog<AddLeadDialog>(QStringLiteral("addLeadDialog"));
        QVERIFY(dialog);
        dialog->confirmButton()->click();
        // A refused press must leave the dialog open with what was typed.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Enter the project / opportunity name."));
        dialog->nameField()->setText(QStringLiteral("  Canal basin offices "));
        dialog->confirmButton()->click();
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Enter the location or area."));
        dialog->locationField()->setText(QStringLiteral("Leeds"));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->statusField()->setText(QStringLiteral("Awaiting outline scope"));
        // The value is wrong while no owner is chosen either. The next press reports the owner and
        // the one after that the value, which shows the live dialog keeping the rules' order.
        dialog->valueField()->setText(QStringLiteral("-5"));
        dialog->confirmButton()->click();
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Select the lead owner."));
        auto *owners = dialog->ownerChoice()->box();
        QCOMPARE(owners->count(), 2);
        // Nothing is preselected when adding, so the owner has to be chosen deliberately. The
        // dialog that changes an owner starts on a name instead.
        QCOMPARE(owners->currentIndex(), -1);
        owners->setCurrentIndex(owners->findText(QStringLiteral("Ben Best")));
        dialog->confirmButton()->click();
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Enter a valid estimated value or leave it blank."));
        // None of the refused presses may have reached the backend.
        QVERIFY(live.records->leadWrites.isEmpty());
        dialog->valueField()->setText(QStringLiteral("£2,500"));
        // The answer has to be set before the button is clicked, as the picker gives it as soon as
        // it is asked.
        live.picker.answer = QDate(2027, 2, 3);
        dialog->tenderDateButton()->click();
        QTRY_COMPARE(writtenText(dialog->tenderDateButton()), QStringLiteral("Expected tender · 3 Feb 2027"));
        // Leaving out the starting day leaves the two limits: 1 January 2000 and 1 January ten
        // years after the current year.
        QCOMPARE(live.picker.calls.last().mid(1),
                 (QList<QDate>{QDate(2000, 1, 1), QDate(QDate::currentDate().year() + 10, 1, 1)}));
        dialog->confirmButton()->click();

        // Adding continues after the click, so the test polls for the closing message before it
        // looks at what was written.
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Canal basin offices added to Potential leads."));
        QCOMPARE(live.records->createdLeads.size(), 1);
        const ManualLeadInput sent = live.records->createdLeads.first();
        // The spaces typed around the name are gone by the time it is sent.
        QCOMPARE(sent.name, QStringLiteral("Canal basin offices"));
        QCOMPARE(sent.estimatedValue, std::optional<double>(2500));
        QCOMPARE(sent.expectedTenderAt, std::optional<QDateTime>(QDate(2027, 2, 3).startOfDay()));
        // Details that were not typed go out as empty text.
        QCOMPARE((QStringList{sent.contactName, sent.contactPhone, sent.contactEmail, sent.description}),
                 (QStringList{"", "", "", ""}));
        // Type, region and sector carry the same fixed wording as a demonstration lead's row, and
        // the status note is sent as the next action.
        QCOMPARE((QStringList{sent.projectType, sent.region, sent.sector, sent.origin, sent.nextAction}),
                 (QStringList{"To be confirmed", "Unclassified", "Unclassified", "manual_client",
                              "Awaiting outline scope"}));
        QCOMPARE(sent.procurementRoute, std::optional<QString>(QStringLiteral("unconfirmed")));
        QVERIFY(!sent.contractorDesign && !sent.expectedStart);
        // The backend is sent the member's id, while the page and the map on this device hold the
        // display name checked further down.
        QCOMPARE(sent.ownerMemberId, std::optional<QString>(QStringLiteral("m-2")));

        // The first status went to the backend dated today at 12:00 and is the journal's one entry.
        const QString id = QStringLiteral("4b8f0000-0000-4000-8000-0000000000f1");
        // The lead is created first because its first entry needs the id that comes back. There is
        // no separate owner write: the owner travels with the creation.
        QCOMPARE(live.records->leadWrites, (QStringList{"create", "journal " + id}));
        const QDateTime noon(QDate::currentDate(), QTime(12, 0));
        QCOMPARE(live.records->sentRecordedAt.first(), std::optional<QDateTime>(noon));
        QCOMPARE(live.journalStore().value(id).size(), 1);
        // The entry is the backend's own. It carries the note already, so no local copy is added
        // beside it.
        QCOMPARE(live.journalStore().value(id).first().id, QStringLiteral("stored-1"));
        QCOMPARE(live.ownerStore().value(id), QStringLiteral("Ben Best"));
        QCOMPARE(live.lead(id).canonicalName, QStringLiteral("Canal basin offices"));
        QCOMPARE(live.state().leads.status.value(id), QStringLiteral("Awaiting outline scope"));
        QCOMPARE(live.state().leads.statusAt.value(id), noon);
        QCOMPARE(live.state().leads.owners.value(id), QStringLiteral("Ben Best"));
        QVERIFY(rowOf(live.page, id));
    }

    void addingALeadThatIsNotStored_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("journalEntries");
        // When the creation is refused, nothing about the lead may remain: no row, no entry and no
        // owner.
        QTest::newRow("lead refused") << "create"
                                      << "The lead could not be saved. Please try again." << 0;
        // The message is that of a success because the lead itself was stored. Its one entry is a
        // local one, kept in place of the refused write.
        QTest::newRow("first status refused") << "journal"
                                              << "Canal basin offices added to Potential leads." << 1;
    }
    void addingALeadThatIsNotStored() {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        QFETCH(int, journalEntries);
        LeadsPage live;
        live.records->failCreate = failing == QLatin1String("create");
        live.records->failJournal = failing == QLatin1String("journal");
        // Counted beforehand, so the check below shows whether a lead was added without depending
        // on how many the page starts with.
        const qsizetype leadsBefore = live.state().opportunities.size();
        // Called directly rather than through the page, which gives the test a task to wait on
        // until the whole operation has ended.
        auto task = live.page->leadOperations()->addManualLead();
        auto *dialog = awaitDialog<AddLeadDialog>(QStringLiteral("addLeadDialog"));
        QVERIFY(dialog);
        dialog->nameField()->setText(QStringLiteral("Canal basin offices"));
        dialog->locationField()->setText(QStringLiteral("Leeds"));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->statusField()->setText(QStringLiteral("Awaiting outline scope"));
        dialog->ownerChoice()->box()->setCurrentIndex(0);
        dialog->confirmButton()->click();
        async::waitForTask(std::move(task));
        QCOMPARE(shownMessage(live.page), message);
        // The expected number of entries also says whether the lead was added: 1 in the row where
        // creation succeeds, 0 where it is refused.
        QCOMPARE(live.state().opportunities.size(), leadsBefore + (journalEntries ? 1 : 0));
        const QString id = QStringLiteral("4b8f0000-0000-4000-8000-0000000000f1");
        const QList<LeadActionJournalEntry> journal = live.journalStore().value(id);
        QCOMPARE(journal.size(), journalEntries);
        // A refused first status is kept on this device.
        if (journalEntries)
            QVERIFY(journal.first().id.startsWith(QLatin1String("local-status-")));
        // An owner is remembered on this device only for a lead that was stored.
        QCOMPARE(live.ownerStore().contains(id), journalEntries > 0);
    }

    void addingBeforeTheWorkspaceLoaded() {
        // Reads stay held for the whole test, so the page has no workspace to add the lead to.
        LivePage live(PipelineQuery(), true);
        auto task = live.page->leadOperations()->addManualLead();
        auto *dialog = awaitDialog<AddLeadDialog>(QStringLiteral("addLeadDialog"));
        QVERIFY(dialog);
        dialog->nameField()->setText(QStringLiteral("Canal basin offices"));
        dialog->locationField()->setText(QStringLiteral("Leeds"));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->statusField()->setText(QStringLiteral("Awaiting outline scope"));
        dialog->ownerChoice()->box()->setCurrentIndex(0);
        dialog->confirmButton()->click();
        async::waitForTask(std::move(task));
        // The dialog accepts the entry and the operation then stops with this message, before
        // anything is sent.
        QCOMPARE(shownMessage(live.page), QStringLiteral("The company workspace is still loading. Please retry."));
        QVERIFY(live.records->leadWrites.isEmpty());
        // Lets the waiting reads finish before the page is taken down.
        live.records->holdReads = false;
    }

    // Without any member to choose the demonstration page's add dialog cannot be completed, and the
    // owner dialog does not open.
    void noOwnerChoices() {
        testing::ComposedHost host;
        PipelineQuery query;
        query.add = QStringLiteral("lead");
        auto *page = new IntelligencePage(false, true, query, host.window());
        host.window()->show();
        auto *dialog = awaitDialog<AddLeadDialog>(QStringLiteral("addLeadDialog"));
        QVERIFY(dialog);
        // No member means an empty list, so the owner check cannot be satisfied.
        QCOMPARE(dialog->ownerChoice()->box()->count(), 0);
        dialog->nameField()->setText(QStringLiteral("Canal basin offices"));
        dialog->locationField()->setText(QStringLiteral("Leeds"));
        dialog->clientField()->setText(QStringLiteral("Harbour Estates"));
        dialog->confirmButton()->click();
        // The status is blank too, yet the owner is named, as the owner comes first in the order.
        QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("Select the lead owner."));
        // Closes the dialog before the owner button is tried, so the two parts do not get in each
        // other's way.
        dialog->reject();

        const QString id = page->controller()->state().opportunities.first().id;
        press(rowOf(page, id), "ownerValue");
        QTRY_COMPARE(shownMessage(page),
                     QStringLiteral("Add an active team member in Team Access before assigning a lead owner."));
        // Running the queued work first gives a dialog the chance to open; checked straight away,
        // its absence would prove nothing.
        testing::runQueuedWork();
        QVERIFY(!shownDialog(QStringLiteral("leadOwnerDialog")));
    }

    void assigningAnOwner_data() {
        QTest::addColumn<QString>("leadId");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("message");
        QTest::newRow("stored lead") << "lead-1" << false << QStringList{"owner lead-1 m-2"}
                                     << "Ben Best now owns Canal flats.";
        // The backend's reason follows the fixed words. The local assignment stands, so the
        // message says what was kept as well as what failed.
        QTest::newRow("sync refused") << "lead-1" << true << QStringList{"owner lead-1 m-2"}
                                      << "Owner saved locally, but could not sync: The owner must be a member.";
        // The backend is set to refuse, yet the message is that of a success: for a demonstration
        // lead it is not asked at all.
        QTest::newRow("demonstration lead stays local")
            << "preview-9" << true << QStringList() << "Ben Best now owns Demonstration lead.";
    }
    void assigningAnOwner() {
        QFETCH(QString, leadId);
        QFETCH(bool, syncFails);
        QFETCH(QStringList, writes);
        QFETCH(QString, message);
        LeadsPage live;
        live.records->failOwner = syncFails;
        press(rowOf(live.page, leadId), "ownerValue");
        auto *dialog = awaitDialog(QStringLiteral("leadOwnerDialog"));
        QVERIFY(dialog);
        auto *box = child<Dropdown>(dialog, "leadOwner")->box();
        // Starts on the lead's owner by display name, else on the first choice.
        QCOMPARE(box->currentText(),
                 leadId == QLatin1String("lead-1") ? QStringLiteral("Mia Manager") : box->itemText(0));
        // Chosen by name, so the test does not depend on the order in which members are listed.
        box->setCurrentIndex(box->findText(QStringLiteral("Ben Best")));
        press(dialog, "assignOwner");
        QTRY_COMPARE(shownMessage(live.page), message);
        // The refused write is listed as well: the list records what was attempted, not what
        // succeeded.
        QCOMPARE(live.records->leadWrites, writes);
        // Kept on the page and on this device whatever the backend said.
        QCOMPARE(live.state().leads.owners.value(leadId), QStringLiteral("Ben Best"));
        QCOMPARE(live.ownerStore().value(leadId), QStringLiteral("Ben Best"));
        // The row's button has to show the new name too, not just the state behind it.
        QCOMPARE(child<PellorinButton>(rowOf(live.page, leadId), "ownerValue")->text(), QStringLiteral("Ben Best"));
    }

    void deletingALead_data() {
        QTest::addColumn<QString>("leadId");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("The lead could not be deleted. Please try again.");
        QTest::newRow("deleted") << "lead-1"
                                 << "" << true << "Canal flats deleted from Leads.";
        // After a refusal the lead must keep its journal, owner and details, which the test checks
        // one by one.
        QTest::newRow("refused") << "lead-1"
                                 << "fails" << false << failed;
        // The row no longer matched (moved on, or another's): nothing was deleted, so nothing goes.
        QTest::newRow("no row deleted") << "lead-1"
                                        << "matches nothing" << false << failed;
        // A failing backend makes no difference here, since a demonstration lead is deleted
        // without asking it.
        QTest::newRow("demonstration lead") << "preview-9"
                                            << "fails" << true << "Demonstration lead deleted from Leads.";
    }
    void deletingALead() {
        QFETCH(QString, leadId);
        QFETCH(QString, backend);
        QFETCH(bool, removed);
        QFETCH(QString, message);
        LeadsPage live;
        live.records->failDelete = backend == QLatin1String("fails");
        live.records->deleteMatchesNothing = backend == QLatin1String("matches nothing");
        // A journal and an owner on this device.
        state::notifierOf(live.host.container(), leadActionJournalProvider)
            .replace(LeadJournalMap{{leadId, {LeadActionJournalEntry{"e-1", "Open", QDateTime::currentDateTime()}}}});
        // The second owner belongs to another lead and must still be there at the end, so clearing
        // the whole map would fail the test.
        state::notifierOf(live.host.container(), leadOwnerAssignmentsProvider)
            .replace(LeadOwnerMap{{leadId, "Mia Manager"}, {"lead-linked", "Ben Best"}});
        // Lets the page take in the replaced maps before the deletion starts.
        testing::runQueuedWork();

        chooseFromMenu(rowOf(live.page, leadId), QStringLiteral("Delete lead"));
        auto *dialog = awaitDialog(QStringLiteral("deleteLeadDialog"));
        QVERIFY(dialog);
        // The question has to name this very lead, in the wording the capture rules give.
        QCOMPARE(child<QLabel>(dialog, "dialogText")->text(), leadDeletionText(live.lead(leadId).canonicalName));
        press(dialog, "deleteLead");
        QTRY_COMPARE(shownMessage(live.page), message);
        // A deletion is sent for a stored lead even where it ends up refused, and none is sent for
        // an id starting with "preview-".
        QCOMPARE(live.records->leadWrites.contains("delete " + leadId), !leadId.startsWith("preview-"));
        // An empty id means that the page no longer holds the lead. The lines below expect
        // journal, owner and metadata to go or stay together with it.
        QCOMPARE(live.lead(leadId).id.isEmpty(), removed);
        QCOMPARE(live.journalStore().contains(leadId), !removed);
        QCOMPARE(live.ownerStore().contains(leadId), !removed);
        QCOMPARE(live.state().leads.owners.contains(leadId), !removed);
        QCOMPARE(live.state().leads.metadata.contains(leadId), !removed);
        QCOMPARE(live.ownerStore().value("lead-linked"), QStringLiteral("Ben Best"));
    }

    // A refresh whose read began before a delete answers the lead as it was: the page asks again
    // rather than bring the lead back. A refused delete changed nothing, so its one read stands.
    void aRefreshBegunBeforeADelete_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted: read again, the lead stays gone") << false << "Canal flats deleted from Leads.";
        QTest::newRow("refused: one read, the lead kept") << true << "The lead could not be deleted. Please try again.";
    }
    void aRefreshBegunBeforeADelete() {
        QFETCH(bool, refused);
        QFETCH(QString, message);
        LeadsPage live;
        live.records->failDelete = refused;
        // The page has already read while loading, so what follows is counted from here.
        const int readsBefore = live.records->reads;
        // With this set, a held read answers with the records as they were when it began, so
        // releasing it later still brings the deleted lead.
        live.records->answerAsBegun = true;
        live.records->holdReads = true;
        live.pulse();
        // The refresh must really have started before the deletion; without this wait the read
        // might begin afterwards and the case would not arise.
        QTRY_COMPARE(live.records->reads, readsBefore + 1);

        chooseFromMenu(rowOf(live.page, "lead-1"), QStringLiteral("Delete lead"));
        auto *dialog = awaitDialog(QStringLiteral("deleteLeadDialog"));
        QVERIFY(dialog);
        press(dialog, "deleteLead");
        QTRY_COMPARE(shownMessage(live.page), message);
        if (!refused) {
            live.records->registers.leads.removeIf(
                [](const ManualLeadRow &lead) { return lead.id == QLatin1String("lead-1"); });
        }
        // Released only after the deletion has ended, which makes the old answer arrive last.
        live.records->holdReads = false;
        QTRY_VERIFY(!live.state().backgroundRefreshRunning);
        // After a deletion there are two reads, the outdated one and its repeat; after a refusal
        // the first is enough.
        QCOMPARE(live.records->reads, readsBefore + (refused ? 1 : 2));
        QCOMPARE(live.lead("lead-1").id.isEmpty(), !refused);
        if (refused) {
            QVERIFY(rowOf(live.page, "lead-1"));
        } else {
            // Polled, because the row may leave the register a little later than the lead leaves
            // the state.
            QTRY_VERIFY(!live.page->leadRegister()->findChild<LeadRow *>(QStringLiteral("leadRow:lead-1")));
        }
    }

    // The sheet lists the newest first; a lead with a stored status and no entry shows that status.
    void theJournalSheet() {
        LeadsPage live;
        auto *row = rowOf(live.page, "lead-1");
        // With no entries the count is hidden instead of showing a zero.
        QVERIFY(row->journalCount()->isHidden());
        press(row, "leadJournalButton");
        auto *sheet = awaitDialog(QStringLiteral("leadJournalSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Canal flats · lead journal"));
        QVERIFY(child<QLabel>(sheet, "journalEmpty"));
        press(sheet, "journalUpdateStatus");
        // "Update status" closes the sheet and captures a status update.
        auto *capture = awaitDialog(QStringLiteral("leadCaptureDialog"));
        QVERIFY(capture);
        // The sheet must be gone by the time the capture dialog is up, so the two are not open
        // together.
        QVERIFY(!shownDialog(QStringLiteral("leadJournalSheet")));
        QCOMPARE(capture->windowTitle(), QStringLiteral("Update lead status"));
        // A status update does not ask for a person, so the field does not exist at all.
        QVERIFY(!child<TextField>(capture, "capturePerson"));
        child<TextField>(capture, "captureSummary")->setText(QStringLiteral("First position"));
        press(capture, "saveCapture");
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Status update saved against Canal flats."));
        // No person is given, so the lead's own contact stays in the field and turns up on the
        // card below.
        QVERIFY(captureThroughMenu(live, "lead-1", true, {QStringLiteral("Spoke to Dana"), std::nullopt, false}));
        QTRY_COMPARE(live.journalStore().value("lead-1").size(), 2);

        // The register shows the new count once it has drawn the journal read again.
        const auto shownCount = [&live] {
            // The row is looked up at each poll, as a redraw may replace it and leave an older
            // pointer dangling. While there is no row the text is empty and the poll goes on.
            LeadRow *shown = rowOf(live.page, "lead-1");
            return shown ? shown->journalCount()->text() : QString();
        };
        QTRY_COMPARE(shownCount(), QStringLiteral("2"));
        // Fetched again for the same reason; the pointer from the start of the test must not be
        // used after the redraw.
        row = rowOf(live.page, "lead-1");
        QVERIFY(row);
        QVERIFY(!row->journalCount()->isHidden());
        press(row, "leadJournalButton");
        sheet = awaitDialog(QStringLiteral("leadJournalSheet"));
        QVERIFY(sheet);
        const QList<LeadJournalEntryCard *> cards = sheet->findChildren<LeadJournalEntryCard *>();
        QCOMPARE(cards.size(), 2);
        // The contact was saved second and comes first, so the sheet turns round the order in
        // which the entries were added.
        QCOMPARE(cards.at(0)->entry().summary, QStringLiteral("Spoke to Dana"));
        QCOMPARE(cards.at(0)->lines().at(0), QStringLiteral("CLIENT CONTACT"));
        QCOMPARE(cards.at(0)->lines().last(), QStringLiteral("Contact: Dana Reed"));
        QCOMPARE(cards.at(1)->lines().at(0), QStringLiteral("STATUS UPDATE"));
        sheet->reject();
    }

    // What a capture records and changes, live and for a demonstration lead.
    void capturingAnEntry_data() {
        QTest::addColumn<QString>("leadId");
        QTest::addColumn<bool>("contacted");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("recordedPerson");
        QTest::addColumn<bool>("stored");
        // An empty person in this table means that nothing is typed, which leaves the lead's own
        // contact in the field.
        QTest::newRow("contact, person prefilled") << "lead-1" << true << ""
                                                   << "Dana Reed" << true;
        // Blanking the field is a choice of its own: the entry names nobody and does not fall back
        // to the lead's contact.
        QTest::newRow("contact, person blanked") << "lead-1" << true << "   "
                                                 << "" << true;
        QTest::newRow("status never names a person") << "lead-1" << false << ""
                                                     << "" << true;
        QTest::newRow("demonstration lead stays local") << "preview-9" << true << "Sam"
                                                        << "Sam" << false;
    }
    void capturingAnEntry() {
        QFETCH(QString, leadId);
        QFETCH(bool, contacted);
        QFETCH(QString, person);
        QFETCH(QString, recordedPerson);
        QFETCH(bool, stored);
        LeadsPage live;
        live.picker.answer = QDate::currentDate().addDays(7);
        std::optional<QString> typed;
        // Turns the table's empty text into "do not touch the field", while spaces are typed as
        // they are.
        if (!person.isEmpty())
            typed = person;
        QVERIFY(captureThroughMenu(live, leadId, contacted, {QStringLiteral("  Tender expected soon "), typed, true}));
        // Waits for whichever message the row leads to; by then the operation has reached its end.
        QTRY_VERIFY(!shownMessage(live.page).isEmpty());
        const QDate today = QDate::currentDate();
        // The picker starts on today, allows nothing earlier and ends on 1 January five years on,
        // the limit lastFollowUpDay works out.
        QCOMPARE(live.picker.calls.first(), (QList<QDate>{today, today, QDate(today.year() + 5, 1, 1)}));
        const QList<LeadActionJournalEntry> journal = live.journalStore().value(leadId);
        QCOMPARE(journal.size(), 1);
        const LeadActionJournalEntry entry = journal.first();
        QCOMPARE(entry.summary, QStringLiteral("Tender expected soon"));
        QCOMPARE(entry.contacted, contacted);
        QCOMPARE(entry.contactName.value_or(QString()), recordedPerson);
        // An entry the backend stored carries the backend's id; the "local-" prefix marks one that
        // exists only on this device.
        QCOMPARE(entry.id.startsWith(QLatin1String("local-")), !stored);
        QCOMPARE(live.records->leadWrites.size(), stored ? 1 : 0);
        const QDateTime followUp = live.picker.answer->startOfDay();
        QCOMPARE(entry.nextFollowUpAt, std::optional<QDateTime>(followUp));
        // The chosen day also becomes the lead's follow-up on the page, which the next capture
        // starts from.
        QCOMPARE(live.state().leads.nextFollowUpAt.value(leadId), followUp);
        // A status update must not move the date of the last contact.
        QCOMPARE(live.state().leads.lastContactAt.contains(leadId), contacted);

        // The next capture starts with that follow-up and records it again.
        live.picker.calls.clear();
        // No day is picked this time, so the follow-up found in the second entry can only be the
        // one the dialog started with.
        QVERIFY(captureThroughMenu(live, leadId, false, {QStringLiteral("Second"), std::nullopt, false}));
        QTRY_COMPARE(live.journalStore().value(leadId).size(), 2);
        QCOMPARE(live.journalStore().value(leadId).last().nextFollowUpAt, std::optional<QDateTime>(followUp));
    }

    // A refused entry shows the backend's own message (never its details) and changes nothing; an
    // empty summary records nothing.
    void captureNotStored() {
        LeadsPage live;
        // The dialog works as usual and the refusal comes from the backend, after saving.
        live.records->failJournal = true;
        QVERIFY(captureThroughMenu(live, "lead-1", true, {QStringLiteral("Spoke to Dana"), std::nullopt, false}));
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("The lead update could not be saved: Only the lead's "
                                                             "team may add entries."));
        QVERIFY(live.journalStore().value("lead-1").isEmpty());
        // The last contact must not move for a contact that was not stored.
        QVERIFY(!live.state().leads.lastContactAt.contains("lead-1"));

        // The backend accepts again, so if nothing is written below, the blank summary is the
        // reason. The list is cleared so that only what follows counts.
        live.records->failJournal = false;
        live.records->leadWrites.clear();
        QVERIFY(captureThroughMenu(live, "lead-1", false, {QStringLiteral("   "), std::nullopt, false}));
        // Gives a write that should not happen the time to show up before its absence is checked.
        testing::runQueuedWork();
        QVERIFY(live.records->leadWrites.isEmpty());
        QVERIFY(live.journalStore().value("lead-1").isEmpty());
    }

    // Two captures whose backend writes overlap both end in the journal.
    void overlappingCapturesBothKept() {
        LeadsPage live;
        // Journal writes are noted in the list but not answered until this is lifted, which keeps
        // both captures under way together.
        live.records->holdJournal = true;
        auto first = live.page->leadOperations()->captureLeadUpdate(live.lead("lead-1"), false);
        auto *dialog = awaitDialog(QStringLiteral("leadCaptureDialog"));
        QVERIFY(dialog);
        child<TextField>(dialog, "captureSummary")->setText(QStringLiteral("One"));
        press(dialog, "saveCapture");
        // The first capture must be waiting on its write before the second begins, otherwise the
        // two would simply follow one another.
        QTRY_COMPARE(live.records->leadWrites.size(), 1);
        auto second = live.page->leadOperations()->captureLeadUpdate(live.lead("lead-1"), true);
        // The extra parentheses let the macro assign and compare in one expression, so each poll
        // picks up the dialog that is open at that moment.
        QTRY_VERIFY((dialog = shownDialog(QStringLiteral("leadCaptureDialog"))) != nullptr);
        child<TextField>(dialog, "captureSummary")->setText(QStringLiteral("Two"));
        press(dialog, "saveCapture");
        QTRY_COMPARE(live.records->leadWrites.size(), 2);
        // Both writes are answered now. A capture that put back the journal it had read before
        // waiting would wipe out the other's entry.
        live.records->holdJournal = false;
        async::waitForTask(std::move(first));
        async::waitForTask(std::move(second));
        QStringList summaries;
        for (const LeadActionJournalEntry &entry : live.journalStore().value("lead-1"))
            summaries << entry.summary;
        // Which of the two finishes first is not part of the rule, so the order is evened out
        // before comparing.
        summaries.sort();
        QCOMPARE(summaries, (QStringList{"One", "Two"}));
    }

    // Opening a row shows what was recorded, the dated history and the actions; a live page adds the
    // design card.
    void theDetailsSheet() {
        LeadsPage live;
        // The click goes to the row itself; its buttons have actions of their own, which press is
        // used for elsewhere.
        QTest::mouseClick(rowOf(live.page, "lead-1"), Qt::LeftButton, {}, QPoint(5, 5));
        auto *sheet = awaitDialog(QStringLiteral("leadDetailsSheet"));
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Canal flats"));
        // Finds a line by its label, which is part of the object's name. An unknown label gives
        // the text "missing", so the comparison fails readably instead of crashing on a null
        // pointer.
        auto line = [sheet](const QString &label) {
            auto *found = sheet->findChild<ManualLeadDetailLine *>(QStringLiteral("leadDetail:") + label);
            return found ? found->value() : QStringLiteral("missing");
        };
        QCOMPARE(line("Client / organisation"), QStringLiteral("Quay Trust"));
        // A date nobody entered is stated in words, so the line stays in place rather than
        // disappearing.
        QCOMPARE(line("Expected tender"), QStringLiteral("Not recorded"));
        QCOMPARE(line("Expected start"), QStringLiteral("Not recorded"));
        QCOMPARE(line("Lead owner"), QStringLiteral("Mia Manager"));
        // Name and telephone number share one line, joined by a dot.
        QCOMPARE(line("Contact"), QStringLiteral("Dana Reed · 0113 496 0000"));
        QCOMPARE(line("Additional notes"), QStringLiteral("Not recorded"));
        QCOMPARE(child<QLabel>(sheet, "journalCount")->text(), QStringLiteral("LEAD JOURNAL  0 entries"));
        QVERIFY(child<QLabel>(sheet, "historyEmpty"));
        // The card's presence is what sets the live page apart here; the demonstration page's test
        // at the end expects none.
        QVERIFY(sheet->findChild<design::PreconstructionDesignCard *>());
        // The page's tender intake is bound, so the sheet offers it.
        QVERIFY(child<PellorinButton>(sheet, "detailsAddTender"));
        press(sheet, "detailsUpdateStatus");
        auto *capture = awaitDialog(QStringLiteral("leadCaptureDialog"));
        QVERIFY(capture);
        child<TextField>(capture, "captureSummary")->setText(QStringLiteral("Scope received"));
        press(capture, "saveCapture");
        QTRY_COMPARE(live.journalStore().value("lead-1").size(), 1);

        // The row is looked up and opened afresh, so this sheet is built from the journal that
        // includes the new entry.
        QTest::mouseClick(rowOf(live.page, "lead-1"), Qt::LeftButton, {}, QPoint(5, 5));
        sheet = awaitDialog(QStringLiteral("leadDetailsSheet"));
        QVERIFY(sheet);
        QCOMPARE(child<QLabel>(sheet, "journalCount")->text(), QStringLiteral("LEAD JOURNAL  1 entry"));
        QCOMPARE(sheet->findChildren<LeadJournalEntryCard *>().size(), 1);
        press(sheet, "detailsAssignOwner");
        QVERIFY(awaitDialog(QStringLiteral("leadOwnerDialog")));
        // Closes the owner dialog so it is not left open when the test ends.
        shownDialog(QStringLiteral("leadOwnerDialog"))->reject();
    }

    // Leaving the page while one of its dialogs is open ends the operation without a write.
    void thePageGoesWhileADialogIsOpen() {
        // Held through a pointer so that the page inside can be deleted while the rest of the
        // set-up stays alive.
        auto live = std::make_unique<LeadsPage>();
        auto task = live->page->leadOperations()->captureLeadUpdate(live->lead("lead-1"), true);
        QVERIFY(awaitDialog(QStringLiteral("leadCaptureDialog")));
        // A shared copy keeps the records readable whatever happens to the page.
        const std::shared_ptr<FakeRecords> records = live->records;
        delete live->page;
        // The operation has to end by itself although nobody answered the dialog; if it kept
        // waiting for one, the test would not get past this line.
        async::waitForTask(std::move(task));
        QVERIFY(records->leadWrites.isEmpty());
        // The dialog must go with the page and not stay behind as a window of its own.
        QVERIFY(!shownDialog(QStringLiteral("leadCaptureDialog")));
    }

    void theDemonstrationDetailsSheetHasNoDesignCard() {
        testing::ComposedHost host;
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->show();
        const IntelligenceOpportunity lead = page->controller()->state().opportunities.first();
        // Makes sure that the first demonstration lead is a manually entered one, which the sheet
        // checked below depends on. If the sample leads change, this line fails first and says
        // why.
        QVERIFY(lead.sourceLabel.contains(QLatin1String("Manually")));
        auto task = page->leadOperations()->openLeadWorkspace(lead);
        auto *sheet = awaitDialog(QStringLiteral("leadDetailsSheet"));
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<design::PreconstructionDesignCard *>());
        // The stored status is its one dated entry.
        QCOMPARE(child<QLabel>(sheet, "journalCount")->text(), QStringLiteral("LEAD JOURNAL  1 entry"));
        sheet->reject();
        // The rejected sheet ends the operation; waiting for it here keeps the task from outliving
        // the window and the page.
        async::waitForTask(std::move(task));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLeadOperations)
#include "test_lead_operations.moc"
