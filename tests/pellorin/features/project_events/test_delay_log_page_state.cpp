// The delay log page's state over fake services and a manual save clock: the loading sequence, the
// autosave and the save on close, a stored document that cannot be read, a member without the
// write right, and the actions on submissions and potential events.

#include "features/project_events/presentation/delay_log_page_state.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/project_events/domain/delay_register_rules.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "delay_log_fakes.h"
#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::delaytest;

namespace {

// Keeps the register's own order, so comparing the result checks which events are there and also
// where they stand. An empty register gives an empty list.
QStringList referencesIn(const DelayEotState &state) {
    QStringList references;
    for (const DelayEotEvent &event : state.events) {
        references << event.reference;
    }
    return references;
}

// One page with everything a test needs to steer it. Set the backend's fields before open(),
// because the whole first load runs inside that call; fields set afterwards affect later reads and
// actions.
struct Opened {
    // Held here as well as by the services, so a test can still look at the saves after it has
    // destroyed the state.
    std::shared_ptr<FakeDelayBackend> backend = std::make_shared<FakeDelayBackend>();
    // Not owned: the clock goes to the state's constructor. It is null before open(), and must not
    // be used once a test has reset the state.
    ManualDelayClock *clock = nullptr;
    std::unique_ptr<DelayLogPageState> state;

    void open(DelayLogServices services) {
        auto timer = std::make_unique<ManualDelayClock>();
        // The raw pointer has to be taken before the move below, which leaves the unique_ptr
        // empty.
        clock = timer.get();
        state = std::make_unique<DelayLogPageState>(QStringLiteral("project-1"), std::move(services), std::move(timer));
        // Blocks until the first load has finished, so a test starts from a page that has settled.
        async::waitForTask(state->loadState());
    }
    void open() { open(fakeServices(backend)); }
};

class TestDelayLogPageState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each read waits for the one before; a failing read gives nothing and the rest goes on.
    void loadsOneAfterAnother() {
        // The document is readable and the last read, the signals, fails, so the test shows both
        // that the reads keep their order and that one failure spoils nothing else.
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.backend->signalsFail = true;
        page.open();
        // Every start must directly follow the end before it. Reads running side by side would
        // show two starts in a row.
        QCOMPARE(page.backend->reads, (QStringList{"start document", "end document", "start linked", "end linked",
                                                   "start signals", "end signals"}));
        QVERIFY(!page.state->isLoading());
        QCOMPARE(referencesIn(page.state->document()), QStringList{"PE-001"});
        // The failed read shows as an empty list, and the checks around it show that the page
        // still finishes loading and stays editable.
        QVERIFY(page.state->allSignals().isEmpty());
        QVERIFY(page.state->canChangeDocument());
    }

    // The stored text is optional, since a project without a document and a project with a blank
    // one are two different answers from the backend that must open alike.
    void openingStates_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("nextReference");
        QTest::newRow("no document") << std::optional<QString>() << QStringList() << QString() << "PE-001";
        // Text of nothing but white space counts as an empty register and not as an unreadable
        // one, so the page stays open to changes.
        QTest::newRow("blank document") << std::optional<QString>("  \n") << QStringList() << QString() << "PE-001";
        // The first event in the list is the one selected, and the next reference follows the
        // number of events: three stored, so PE-004.
        QTest::newRow("three events") << std::optional<QString>(documentWith({"PE-003", "PE-002", "PE-001"}))
                                      << QStringList{"PE-003", "PE-002", "PE-001"} << "id-PE-003"
                                      << "PE-004";
    }
    void openingStates() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, references);
        QFETCH(QString, selected);
        QFETCH(QString, nextReference);
        Opened page;
        page.backend->stored = stored;
        page.open();
        QCOMPARE(referencesIn(page.state->document()), references);
        // With no events there is no selected event to dereference, so an empty id stands for no
        // selection in the comparison.
        QCOMPARE(page.state->selectedEvent() ? page.state->selectedEvent()->id : QString(), selected);
        QCOMPARE(page.state->newEventDraft().reference, nextReference);
        QVERIFY(!page.state->documentUnreadable());
    }

    // Something to export: an event, a linked item or a signal still offered.
    void exportContent_data() {
        // Each row offers a single signal and no event or linked item, so the answer depends on
        // whether that signal still counts.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("hideProgramme");
        QTest::addColumn<bool>("content");
        QTest::newRow("one visible signal") << "Site visit" << false << false << true;
        QTest::newRow("a dismissed signal") << "Site visit" << true << false << false;
        // Hiding works on the source name: the same signal would count under another source, as
        // the first row shows.
        QTest::newRow("a hidden programme change") << "Programme changes" << false << true << false;
    }
    void exportContent() {
        QFETCH(QString, source);
        QFETCH(bool, dismissed);
        QFETCH(bool, hideProgramme);
        QFETCH(bool, content);
        Opened page;
        PotentialDelaySignal signal;
        signal.source = source;
        signal.reference = QStringLiteral("SIG-1");
        signal.title = QStringLiteral("Crane down");
        page.backend->found = {signal};
        if (dismissed) {
            DelayEotState state;
            // The key comes from the same rule the page uses, so the stored dismissal matches the
            // signal the backend offers. A key typed by hand would break as soon as the rule
            // changed.
            state.dismissedSignalKeys = {delaySignalKey(signal)};
            page.backend->stored = state.toJsonText();
        }
        page.open();
        if (hideProgramme) {
            // A toggle, not a setter: programme changes are shown when the page opens, and one
            // call hides them.
            page.state->toggleProgrammeChanges();
        }
        QCOMPARE(page.state->hasExportContent(), content);

        // A page over an untouched backend has none of the three kinds of content, whatever the
        // row above it says.
        Opened empty;
        empty.open();
        QVERIFY(!empty.state->hasExportContent());
    }

    // A burst of changes is one save, started 700 ms after the last change.
    void aBurstOfChangesIsOneSave() {
        Opened page;
        // Two events, so that the changes touch different submissions and one save has to carry
        // both.
        page.backend->stored = documentWith({"PE-002", "PE-001"});
        page.open();
        QVERIFY(page.state->updateFormalSubmissionStatus("id-PE-001", "Agreed"));
        QVERIFY(page.state->updateFormalSubmissionStatus("id-PE-002", "Submitted"));
        // Each change starts the clock again with the full 700 ms. Two starts and still no save
        // show that the second change put off the first one's save.
        QCOMPARE(page.clock->starts,
                 (QList<std::chrono::milliseconds>{std::chrono::milliseconds(700), std::chrono::milliseconds(700)}));
        QVERIFY(page.backend->saves.isEmpty());
        // Stands for the 700 ms running out, so the test does not wait for real time.
        page.clock->fire();
        // The save runs asynchronously after the clock fires, so its arrival is polled for and not
        // expected at once.
        QTRY_COMPARE(page.backend->saves.size(), 1);
        // The saved text is read back with the app's own reader, which lets the checks look at
        // events without depending on how the JSON is laid out. PE-002 is at index 0, PE-001 at
        // index 1.
        const DelayEotStateReading saved = readDelayEotState(page.backend->saves.first());
        QCOMPARE(saved.state.events.at(0).status, QStringLiteral("Submitted"));
        // The earlier wording of an agreed submission is stored in the present one.
        QCOMPARE(saved.state.events.at(1).status, QStringLiteral("Accepted / agreed"));
        // The selection stays where it was.
        QCOMPARE(page.state->selectedEvent()->id, QStringLiteral("id-PE-002"));
    }

    // The clock is never fired here: the change is still waiting when the page goes, and closing
    // has to send it.
    void aChangeWaitingAtCloseIsSaved() {
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.open();
        page.state->updateFormalSubmissionStatus("id-PE-001", "Withdrawn");
        QVERIFY(page.state->isSavePending());
        // Destroys the state as closing the page does. From here the clock pointer is no longer
        // valid, but the backend lives on in the fixture.
        page.state.reset();
        // The save may finish after the state is gone, so the check looks at the backend alone.
        QTRY_COMPARE(page.backend->saves.size(), 1);
        QCOMPARE(readDelayEotState(page.backend->saves.first()).state.events.first().status,
                 QStringLiteral("Withdrawn"));
    }

    // The counterpart of the test above: once the autosave has gone out, closing must not send the
    // same document a second time.
    void closingWithNothingWaitingSavesNothing() {
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.open();
        page.state->updateFormalSubmissionStatus("id-PE-001", "Withdrawn");
        page.clock->fire();
        // The first save must have arrived before the page closes, or the count at the end could
        // not tell it from a second one.
        QTRY_COMPARE(page.backend->saves.size(), 1);
        page.state.reset();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QCOMPARE(page.backend->saves.size(), 1);
    }

    // Once the register was changed on the page, a reload keeps it and takes the rest.
    void aReloadAfterAnEditKeepsThePagesDocument() {
        Opened page;
        page.backend->stored = documentWith({"PE-002", "PE-001"});
        page.open();
        // The second event is selected on purpose. A reload that fell back to the first one would
        // give id-PE-002 and be noticed below.
        page.state->selectEvent(QStringLiteral("id-PE-001"));
        page.state->updateFormalSubmissionStatus("id-PE-002", "Rejected");
        // The backend now holds a different register, as if it had been changed elsewhere. Taking
        // it over would lose the edit that is still waiting to be saved.
        page.backend->stored = documentWith({"PE-009"});
        LinkedCommercialEotItem item;
        item.reference = QStringLiteral("VAR-1");
        // The linked items are not part of the document, so the reload has to bring this one in
        // although the register is kept.
        page.backend->linked = {item};
        async::waitForTask(page.state->loadState());
        QCOMPARE(referencesIn(page.state->document()), (QStringList{"PE-002", "PE-001"}));
        QCOMPARE(page.state->document().events.first().status, QStringLiteral("Rejected"));
        QCOMPARE(page.state->selectedEvent()->id, QStringLiteral("id-PE-001"));
        QCOMPARE(page.state->linkedItems().size(), 1);

        // Unchanged, a reload takes the stored document and selects its first event.
        Opened fresh;
        // The same reload without an edit. PE-001 was selected and is still in the new document,
        // yet the selection moves to PE-009 because that one now comes first.
        fresh.backend->stored = documentWith({"PE-001"});
        fresh.open();
        fresh.backend->stored = documentWith({"PE-009", "PE-001"});
        async::waitForTask(fresh.state->loadState());
        QCOMPARE(referencesIn(fresh.state->document()), (QStringList{"PE-009", "PE-001"}));
        QCOMPARE(fresh.state->selectedEvent()->id, QStringLiteral("id-PE-009"));
    }

    // A stored document that cannot be read is never saved over: the empty register it shows
    // would delete its events.
    void anUnreadableDocumentIsLeftAlone_data() {
        // Three ways to be unreadable: text cut off in the middle, valid JSON of the wrong shape,
        // and a proper register holding one event whose attachments are text. The last one shows
        // that a single bad event locks the whole document; it is not quietly dropped.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "{\"events\": [";
        QTest::newRow("not an object") << "[1, 2]";
        QTest::newRow("an unreadable event") << "{\"events\": [{\"id\": \"a\", \"attachments\": \"letter.pdf\"}]}";
    }
    void anUnreadableDocumentIsLeftAlone() {
        QFETCH(QString, stored);
        Opened page;
        page.backend->stored = stored;
        PotentialDelaySignal signal;
        signal.source = QStringLiteral("Site visit");
        signal.reference = QStringLiteral("VIS-1");
        // Gives the page a real signal, so the refusals below come from the unreadable document
        // and not from having nothing to add or dismiss.
        page.backend->found = {signal};
        page.open();
        QVERIFY(page.state->documentUnreadable());
        QVERIFY(page.state->document().events.isEmpty());
        QVERIFY(!page.state->canChangeDocument());
        // Each of the three ways to change the register must report false and, as the pending
        // check shows, must not start the save clock either.
        QVERIFY(!page.state->addEventFromSignal(signal));
        QVERIFY(!page.state->dismissSignal(signal));
        QVERIFY(!page.state->addEvent(page.state->newEventDraft()));
        QVERIFY(!page.state->isSavePending());
        // Asking for a save outright, and then closing the page, are the two ways to write that
        // bypass the clock. Neither may reach the backend.
        async::waitForTask(page.state->saveNow());
        page.state.reset();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(20);
        QVERIFY(page.backend->saves.isEmpty());
        // The fallback text differs from every row's document, so a stored document that had
        // vanished would fail the comparison too.
        QCOMPARE(page.backend->stored.value_or(QStringLiteral("(none)")), stored);
    }

    void withoutTheWriteRightNothingIsKept_data() {
        // The right itself and the failure of the check are separate columns: in the last row the
        // right reads as false, but the failing check takes precedence and changes stay possible.
        QTest::addColumn<bool>("mayWrite");
        QTest::addColumn<bool>("rightFails");
        QTest::addColumn<bool>("canChange");
        QTest::newRow("refused") << false << false << false;
        QTest::newRow("allowed") << true << false << true;
        // Not knowing is no refusal: offline, the member keeps working on the local copy.
        QTest::newRow("check failed") << false << true << true;
    }
    void withoutTheWriteRightNothingIsKept() {
        QFETCH(bool, mayWrite);
        QFETCH(bool, rightFails);
        QFETCH(bool, canChange);
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.backend->mayWrite = mayWrite;
        page.backend->rightFails = rightFails;
        page.open();
        QCOMPARE(page.state->canChangeDocument(), canChange);
        // The return value tells the caller whether the change was taken, and it must agree with
        // canChangeDocument().
        QCOMPARE(page.state->updateFormalSubmissionStatus("id-PE-001", "Submitted"), canChange);
        // Both routes to a save are tried, the clock and the direct call, so a refused member's
        // page has every chance to write and still must not.
        page.clock->fire();
        async::waitForTask(page.state->saveNow());
        // An allowed change must leave at least one save, a refused one none, hence the negated
        // flag.
        QTRY_COMPARE(page.backend->saves.isEmpty(), !canChange);
    }

    // The submission goes with its files; a storage failure leaves only the files behind.
    void deletingASubmission_data() {
        // In all rows PE-002 is selected before the deletion. The rows vary which submission goes
        // and whether the storage refuses to delete the files.
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("filesFail");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("selected");
        QTest::newRow("the selected, with its files")
            << "id-PE-002" << false << QStringList{"PE-003", "PE-001"} << "id-PE-003";
        QTest::newRow("files failing") << "id-PE-002" << true << QStringList{"PE-003", "PE-001"} << "id-PE-003";
        // Deleting PE-001 does not keep the selection on PE-002, although that event remains:
        // after any of these deletions the first event, PE-003, is selected.
        QTest::newRow("another selects the first")
            << "id-PE-001" << false << QStringList{"PE-003", "PE-002"} << "id-PE-003";
    }
    void deletingASubmission() {
        QFETCH(QString, deleted);
        QFETCH(bool, filesFail);
        QFETCH(QStringList, left);
        QFETCH(QString, selected);
        Opened page;
        page.backend->stored = documentWith({"PE-003", "PE-002", "PE-001"});
        page.backend->filesFail = filesFail;
        page.open();
        page.state->selectEvent(QStringLiteral("id-PE-002"));
        // The result is true even when the files fail, because what counts is that the submission
        // has left the register.
        QVERIFY(async::waitForTask(page.state->deleteEvent(deleted)));
        QCOMPARE(referencesIn(page.state->document()), left);
        QCOMPARE(page.state->selectedEvent()->id, selected);
        // Of the deletions tried here, just that of PE-002 leads to file deletions. The fake lists
        // them in the failing row as well, so this holds for both PE-002 rows.
        QCOMPARE(page.backend->deletedFiles.isEmpty(), deleted != u"id-PE-002");
        // Deleting goes through the same autosave as an edit: the register on the page is shorter
        // at once, the stored one after the clock has fired.
        QVERIFY(page.state->isSavePending());
        // A reference freed by a deletion comes round again.
        QCOMPARE(page.state->newEventDraft().reference, QStringLiteral("PE-003"));
    }

    // With no event left to fall back on, the selection must become null and not point at the
    // deleted one.
    void deletingTheLastSubmissionLeavesNoSelection() {
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.open();
        QVERIFY(async::waitForTask(page.state->deleteEvent(QStringLiteral("id-PE-001"))));
        QVERIFY(page.state->document().events.isEmpty());
        QVERIFY(!page.state->selectedEvent());
    }

    void addedEventsComeFirstAndAreSelected() {
        Opened page;
        page.backend->stored = documentWith({"PE-001"});
        page.open();
        // One event is stored, so the draft is PE-002. Making the draft changes nothing yet; it
        // joins the register when it is added.
        const DelayEotEvent draft = page.state->newEventDraft();
        QVERIFY(page.state->addEvent(draft));
        QCOMPARE(referencesIn(page.state->document()), (QStringList{"PE-002", "PE-001"}));
        QCOMPARE(page.state->selectedEvent()->id, draft.id);
        QVERIFY(page.state->changedOnPage());

        // A copy, so editing the title leaves the page untouched until replaceEvent() is called.
        // The id is kept, since it ties the copy to the stored event.
        DelayEotEvent edited = page.state->document().events.at(1);
        edited.title = QStringLiteral("Late steel");
        QVERIFY(page.state->replaceEvent(edited));
        // The replaced event keeps its place at index 1 and is not moved to the front as an added
        // one is.
        QCOMPARE(page.state->document().events.at(1).title, QStringLiteral("Late steel"));
        // Replacing also selects: before the call the new draft was the selected event.
        QCOMPARE(page.state->selectedEvent()->id, edited.id);
    }

    // The record is saved with the status and its details line rewritten, then the page reloads.
    void potentialEventStatus_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<std::optional<QString>>("details");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QString>>("savedDetails");
        // The choice is trimmed and matched without regard to letter case, then turned into the
        // wording that is stored. In the details just the status line changes; the lines around it
        // stay.
        QTest::newRow("completed") << " Completed "
                                   << std::optional<QString>("Subject: x\nCommunication status: Logged only\nEnd")
                                   << "Closed"
                                   << std::optional<QString>("Subject: x\nCommunication status: Closed\nEnd");
        // Details without a status line are left as they are. The line is not added, while the
        // status field still changes.
        QTest::newRow("no line") << "notice issued" << std::optional<QString>("Subject: x") << "Sent to client"
                                 << std::optional<QString>("Subject: x");
        // A choice that is not recognised falls back to "Logged only", and a record without
        // details does not gain any.
        QTest::newRow("unknown") << "Later" << std::optional<QString>() << "Logged only" << std::optional<QString>();
    }
    void potentialEventStatus() {
        QFETCH(QString, chosen);
        QFETCH(std::optional<QString>, details);
        QFETCH(QString, status);
        QFETCH(std::optional<QString>, savedDetails);
        Opened page;
        page.open();
        // Opening the page has already read everything once, so the reload is recognised by the
        // count growing beyond this.
        const int readsBefore = page.backend->reads.size();
        ProjectActionItem record;
        record.id = QStringLiteral("ewn-1");
        record.details = details;
        // Differs from every expected status, so a record saved without the new status would be
        // noticed.
        record.status = QStringLiteral("Open");
        async::waitForTask(page.state->updatePotentialEventStatus(record, chosen));
        QCOMPARE(page.backend->updated.size(), 1);
        QCOMPARE(page.backend->updated.first().status, status);
        QCOMPARE(page.backend->updated.first().details, savedDetails);
        // The time of the change comes from the services' clock, which the fakes hold at this
        // instant.
        QCOMPARE(page.backend->updated.first().updatedAt, *Instant::parse("2026-06-10T09:00:00Z"));
        // One change is announced once; the reload that follows must not announce it again.
        QCOMPARE(page.backend->recordsChanged, 1);
        QVERIFY(page.backend->reads.size() > readsBefore);
        // Potential events are not the document.
        QVERIFY(page.backend->saves.isEmpty());
    }

    void potentialEventFailures_data() {
        // Picks the call under test: 0 updates the status, 1 deletes the record.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("status") << 0 << "The communication status could not be updated. The row is locked.";
        QTest::newRow("delete") << 1 << "The potential event could not be deleted. The row is locked.";
    }
    void potentialEventFailures() {
        QFETCH(int, action);
        QFETCH(QString, message);
        Opened page;
        page.open();
        // Set after opening, so the page loads normally and it is the action on the record that
        // fails.
        page.backend->recordFailure = QStringLiteral("The row is locked.");
        // Has to listen before the action starts, or the report would be missed.
        QSignalSpy reported(page.state.get(), &DelayLogPageState::failureReported);
        ProjectActionItem record;
        record.id = QStringLiteral("ewn-1");
        if (action == 0) {
            async::waitForTask(page.state->updatePotentialEventStatus(record, QStringLiteral("Closed")));
        } else {
            async::waitForTask(page.state->deletePotentialEvent(record));
        }
        QCOMPARE(reported.size(), 1);
        // The message is a fixed sentence for the action followed by the reason the backend gave,
        // so the member reads both.
        QCOMPARE(reported.first().first().toString(), message);
        // Nothing was stored, so nobody may be told to read the records again.
        QCOMPARE(page.backend->recordsChanged, 0);
    }

    void deletingAPotentialEventReloads() {
        Opened page;
        page.open();
        ProjectActionItem record;
        record.id = QStringLiteral("ewn-7");
        async::waitForTask(page.state->deletePotentialEvent(record));
        QCOMPARE(page.backend->deletedRecords, QStringList{"ewn-7"});
        QCOMPARE(page.backend->recordsChanged, 1);
    }

    // Works as a lock: begin answers true to the first caller and false to others until end is
    // called. A dialog that never calls end would keep further ones from opening.
    void onePotentialEventDialogAtATime() {
        Opened page;
        page.open();
        QVERIFY(page.state->beginOpeningPotentialEvent());
        QVERIFY(!page.state->beginOpeningPotentialEvent());
        page.state->endOpeningPotentialEvent();
        QVERIFY(page.state->beginOpeningPotentialEvent());
    }

    void theDialogsSaveCreatesOrUpdates() {
        Opened page;
        page.open();
        ProjectActionItem built;
        built.title = QStringLiteral("Late steel");
        // The second argument says whether the record is new: true creates it, false updates the
        // stored one.
        const ProjectActionItem created = async::waitForTask(page.state->savePotentialEvent(built, true));
        // The id comes back with the stored record, and it is this record, not the one the dialog
        // built, that the update below has to use.
        QCOMPARE(created.id, QStringLiteral("stored-1"));
        QCOMPARE(page.backend->created.size(), 1);
        QVERIFY(page.backend->updated.isEmpty());
        async::waitForTask(page.state->savePotentialEvent(created, false));
        QCOMPARE(page.backend->updated.size(), 1);
        // One announcement for the creation and one for the update.
        QCOMPARE(page.backend->recordsChanged, 2);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayLogPageState)
#include "test_delay_log_page_state.moc"
