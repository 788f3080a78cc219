// The procurement schedule's sources and save protocol, on a manual clock and an in-memory store:
// rows the sources add saved at once, debounced saves of edits, saves asked for during a save,
// conflicts, the refresh after a cached start, tender adjustments and the last save when the page
// closes.

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/procurement/data/procurement_schedule_session.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

#include "event_turns.h"
#include "procurement_test_store.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::procurement;
using namespace pellorin::testing;

namespace {

// The stored form of a reconciled schedule with one row per programme trade.
QJsonObject sessionStoredSchedule(const QStringList &trades, const QString &start) {
    // Every trade gets a blank row with the same start date. An empty trade list gives a stored
    // schedule with no rows, which is a different case from a project with no stored document at
    // all.
    QJsonArray rows;
    for (const QString &trade : trades) {
        ProcurementScheduleRow row = ProcurementScheduleRow::blank(QDate::fromString(start, Qt::ISODate), trade);
        rows.append(row.toJson());
    }
    // The revision is stored inside the document itself. A test that sees "rev-1" in a save
    // therefore knows the save was built on this copy and not on a later answer.
    return QJsonObject{{"procurement_schedule", rows},
                       {"procurement_excluded_trades", QJsonArray{}},
                       {"__pellorin_read_revision", "rev-1"}};
}

// Gives one "trade/company" entry per row in document order, so a single comparison checks which
// rows exist, their order and the edits made to them. A row without a company reads "Roofing/",
// and after an edit it reads "Roofing/C".
QStringList sessionTrades(const QJsonObject &document) {
    QStringList out;
    // Naming the array as const makes the loop use const iterators. On a non-const QJsonArray,
    // begin() would detach the shared data first.
    for (const auto list = document.value("procurement_schedule").toArray(); const QJsonValue &row : list) {
        out.append(row.toObject().value("trade").toString() + u'/' + row.toObject().value("company_name").toString());
    }
    return out;
}

// Nothing here waits on real time. A test moves the save delay with m_clock.advance() and decides
// when a read or a save is answered through m_store, so it can place an edit, a close or a failure
// exactly between two steps. Sessions are locals of the tests, while the clock and the store they
// work on are members and outlive them.
class TestProcurementSession : public QObject {
    Q_OBJECT

    SessionClock m_clock;
    SessionStore m_store;
    // Messages from the failureReported signal, for problems that come up while the page is open.
    // They are kept apart from m_finalFailures so that a test can show a failure reached one route
    // and not the other.
    QStringList m_failures;
    // Messages from the reportFinalFailure callback, which the save made on closing uses.
    QStringList m_finalFailures;

    // Creates a session, records its failures and starts the load. It leaves the server reads as
    // the test set them: answers settled beforehand are applied by the time this returns, and
    // reads still open leave the session on the cached copies, or with no sources at all if
    // nothing is cached.
    std::shared_ptr<ProcurementScheduleSession> open(std::optional<QString> tender = std::nullopt,
                                                     std::optional<QDateTime> returnAt = std::nullopt) {
        ProcurementScheduleSession::Options options;
        options.projectId = QStringLiteral("p-1");
        options.tenderId = tender;
        options.returnAt = returnAt;
        // A fixed today makes date stamps predictable: tenderAdjustmentsSaveThemselves expects
        // exactly 2 March 2026 on a quote marked as received.
        options.today = [] { return QDate(2026, 3, 2); };
        // The callback goes in with the options, so it is already in place for the last save,
        // which can still be running after the test has let go of its own pointer.
        options.reportFinalFailure = [this](const QString &message) { m_finalFailures.append(message); };
        auto session =
            ProcurementScheduleSession::create(options, m_store.port(), std::make_unique<SessionTimer>(m_clock));
        // Connected before the load starts, because a schedule that cannot be read reports its
        // failure during the load. unreadableScheduleIsShownNotOverwritten counts on catching that
        // message.
        connect(session.get(), &ProcurementScheduleSession::failureReported, this,
                [this](const QString &message) { m_failures.append(message); });
        session->ensureLoaded();
        // Gives the load its event loop turns, so the caller gets a session that has already taken
        // in whatever was available.
        pellorin::testing::runQueuedWork();
        return session;
    }

    // Opens on a stored schedule with the Roofing row already saved.
    std::shared_ptr<ProcurementScheduleSession> openSaved() {
        m_store.cachedProgramme = sessionProgramme({"Roofing=2026-05-04"});
        m_store.cachedDocument = sessionText(sessionStoredSchedule({"Roofing"}, "2026-05-04"));
        auto session = open();
        // The server answers with the same schedule and programme as the cache, so there is
        // nothing to add or replace and the session counts as saved at "rev-1". Both reads are
        // finished here, so the saves a test counts afterwards come from its own steps.
        m_store.remoteDocument->settle(m_store.cachedDocument);
        m_store.remoteProgramme->settle(m_store.cachedProgramme);
        pellorin::testing::runQueuedWork();
        return session;
    }

    // Writes straight into the first row and then calls changed(), because assigning to a field
    // tells the session nothing. It is changed() that marks the edit as unsaved and starts the
    // save delay. The schedule must have at least one row, since first() may not be called on an
    // empty list.
    void edit(ProcurementScheduleSession &session, const QString &company) {
        session.row(session.rows().first().id)->companyName = company;
        session.changed();
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. Two tests also call it by
    // hand halfway through, to start a second scenario with a fresh store and no recorded
    // failures.
    void init() {
        m_clock = SessionClock();
        m_store = SessionStore();
        m_failures.clear();
        m_finalFailures.clear();
    }

    void programmeTradesWithoutScheduleSaveThemselves() {
        // Settling with nullopt is a read that succeeded and found no schedule. That lets the
        // session build one from the programme, unlike a failed read, which says nothing about
        // what the server holds.
        m_store.remoteDocument->settle(std::nullopt);
        m_store.remoteProgramme->settle(sessionProgramme({"Roofing=2026-05-04", "Glazing=2026-06-01"}));
        auto session = open();
        QVERIFY(session->sourcesApplied());
        QCOMPARE(session->rows().size(), 2);
        // At once: no edit to wait out.
        QCOMPARE(m_store.saves.size(), 1);
        // The rows do not follow the programme's order or its dates: Roofing is listed first and
        // starts earlier, on 4 May against 1 June, yet Glazing comes first in the save.
        QCOMPARE(sessionTrades(m_store.saves[0].document), (QStringList{"Glazing/", "Roofing/"}));
        QCOMPARE(session->saveLabel(), QStringLiteral("Saving"));
        m_store.answer(0, "rev-2");
        QCOMPARE(session->saveLabel(), QStringLiteral("Saved"));
        // The revision returned by the save has moved into the document, ready to be sent with the
        // next save.
        QCOMPARE(session->document().json().value("__pellorin_read_revision").toString(), QStringLiteral("rev-2"));
        // Five seconds is well past the 800 ms edit delay, so a timer left running after the
        // immediate save would show up here as a second one.
        m_clock.advance(5000);
        QCOMPARE(m_store.saves.size(), 1);
    }

    // A start from the local copies saves the rows they add only once the server's copies are read
    // (however long that takes), and saves what the server's copies make of them; a failed read
    // saves the local rows.
    void aCachedStartSavesAddedRowsAfterTheServerRead_data() {
        QTest::addColumn<QStringList>("serverTrades"); // empty: the server reads fail
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("server agrees") << QStringList{"Roofing=2026-05-04"} << QStringList{"Roofing/"};
        QTest::newRow("server adds a trade")
            << QStringList{"Roofing=2026-05-04", "Glazing=2026-06-01"} << QStringList{"Glazing/", "Roofing/"};
        QTest::newRow("server reads fail") << QStringList{} << QStringList{"Roofing/"};
    }
    void aCachedStartSavesAddedRowsAfterTheServerRead() {
        QFETCH(QStringList, serverTrades);
        QFETCH(QStringList, saved);
        m_store.cachedProgramme = sessionProgramme({"Roofing=2026-05-04"});
        // The cached schedule exists but is empty while the cached programme has Roofing. The
        // session therefore adds one row on opening and is unsaved before the user has done
        // anything.
        m_store.cachedDocument = sessionText(sessionStoredSchedule({}, "2026-05-04"));
        auto session = open();
        QCOMPARE(session->rows().size(), 1);
        QVERIFY(!session->isSaved());
        // Waiting alone must not start the save while the server reads are open, even far beyond
        // the edit delay.
        m_clock.advance(5000);
        QVERIFY(m_store.saves.isEmpty());
        if (serverTrades.isEmpty()) {
            m_store.remoteDocument->fail(QStringLiteral("offline"));
            m_store.remoteProgramme->fail(QStringLiteral("offline"));
        } else {
            // The server returns the same empty schedule, so the saved rows come from its
            // programme: one trade gives one row, and two trades give Glazing and Roofing.
            m_store.remoteDocument->settle(m_store.cachedDocument);
            m_store.remoteProgramme->settle(sessionProgramme(serverTrades));
        }
        pellorin::testing::runQueuedWork();
        QCOMPARE(m_store.saves.size(), 1);
        QCOMPARE(sessionTrades(m_store.saves[0].document), saved);
        // All three cases send "rev-1". It comes from the server's copy when the reads succeed and
        // from the cached copy when they fail, and both hold the same revision.
        QCOMPARE(m_store.saves[0].document.value("__pellorin_read_revision").toString(), QStringLiteral("rev-1"));
        m_store.answer(0, "rev-2");
        QVERIFY(session->isSaved());
        // The added rows are saved once, and the finished server read leaves no second save
        // waiting.
        m_clock.advance(5000);
        QCOMPARE(m_store.saves.size(), 1);
    }

    void matchingScheduleLoadsSaved() {
        auto session = openSaved();
        QVERIFY(session->isSaved());
        m_clock.advance(5000);
        QVERIFY(m_store.saves.isEmpty());
    }

    void editsCloserThanTheDelayMakeOneSave() {
        auto session = openSaved();
        // Every edit restarts the delay. The edits fall at 0, 300 and 600 ms, so the save is due
        // at 1400: nothing has been sent at 1399 and one save goes out at the next millisecond. A
        // delay counted from the first edit would already have saved at 800.
        edit(*session, "A");
        m_clock.advance(300);
        edit(*session, "B");
        m_clock.advance(300);
        edit(*session, "C");
        m_clock.advance(799);
        QVERIFY(m_store.saves.isEmpty());
        m_clock.advance(1);
        QCOMPARE(m_store.saves.size(), 1);
        QCOMPARE(sessionTrades(m_store.saves[0].document), QStringList{"Roofing/C"});
        // The save carries the revision the document was read with.
        QCOMPARE(m_store.saves[0].document.value("__pellorin_read_revision").toString(), QStringLiteral("rev-1"));
    }

    void editDuringSaveSavesAgainAndKeepsTheScreen() {
        auto session = openSaved();
        edit(*session, "First");
        m_clock.advance(800);
        QCOMPARE(m_store.saves.size(), 1);
        // This edit lands while the first save is still unanswered, so the coming answer describes
        // a document that is already out of date.
        edit(*session, "Second");
        m_store.answer(0, "rev-2");
        // The first snapshot did not replace the edited row, and a second save starts at once.
        QCOMPARE(session->rows().first().companyName, QStringLiteral("Second"));
        QVERIFY(!session->isSaved());
        // A step of zero runs timers that are already due without moving the clock. The follow-up
        // save therefore needs no new 800 ms wait.
        m_clock.advance(0);
        QCOMPARE(m_store.saves.size(), 2);
        QCOMPARE(sessionTrades(m_store.saves[1].document), QStringList{"Roofing/Second"});
        // The second save has to build on the revision the first one returned. With "rev-1" it
        // would claim to be based on a copy that the first save has already replaced.
        QCOMPARE(m_store.saves[1].document.value("__pellorin_read_revision").toString(), QStringLiteral("rev-2"));
        m_store.answer(1, "rev-3");
        QVERIFY(session->isSaved());
        m_clock.advance(5000);
        QCOMPARE(m_store.saves.size(), 2);
    }

    void saveAskedForDuringASaveRunsOnceMore() {
        auto session = openSaved();
        edit(*session, "First");
        m_clock.advance(800);
        QCOMPARE(m_store.saves.size(), 1);
        // Two requests during one save start nothing at once and count as a single request
        // afterwards: one follow-up save runs when the answer arrives, although no row has changed
        // since the first snapshot.
        session->save();
        session->save();
        QCOMPARE(m_store.saves.size(), 1);
        m_store.answer(0, "rev-2");
        m_clock.advance(0);
        QCOMPARE(m_store.saves.size(), 2);
        m_store.answer(1, "rev-3");
        m_clock.advance(5000);
        QCOMPARE(m_store.saves.size(), 2);
        QVERIFY(session->isSaved());
    }

    void conflictIsReportedAndEditsStay() {
        auto session = openSaved();
        edit(*session, "Mine");
        m_clock.advance(800);
        // The store refuses the save with the message for a document changed elsewhere. The
        // session puts its own prefix in front of that text before reporting it.
        m_store.saves[0].answer->fail(commercial_messages::changedSinceOpened);
        pellorin::testing::runQueuedWork();
        QCOMPARE(m_failures,
                 QStringList{procurement_schedule_session::saveFailed + commercial_messages::changedSinceOpened});
        QCOMPARE(session->saveLabel(), QStringLiteral("Save"));
        QCOMPARE(session->rows().first().companyName, QStringLiteral("Mine"));
        // A failed save brings no new revision, so the document stays at "rev-1" with the edit
        // still in it. The button reads "Save" again and canSave() remains true, so the user can
        // try once more without retyping.
        QCOMPARE(session->document().json().value("__pellorin_read_revision").toString(), QStringLiteral("rev-1"));
        QVERIFY(session->canSave());
    }

    void serverCopyReplacesTheCachedOneOnlyWithoutEdits() {
        m_store.cachedProgramme = sessionProgramme({"Roofing=2026-05-04"});
        m_store.cachedDocument = sessionText(sessionStoredSchedule({"Roofing"}, "2026-05-04"));
        QJsonObject server = sessionStoredSchedule({"Roofing"}, "2026-05-04");
        // QJson arrays and objects are values, so changing a nested field means working on copies
        // and putting each level back: the row into the array, then the array into the document.
        QJsonArray rows = server.value("procurement_schedule").toArray();
        QJsonObject row = rows[0].toObject();
        row.insert("company_name", "Server Ltd");
        rows[0] = row;
        server.insert("procurement_schedule", rows);
        // The server's copy differs from the cached one in both company name and revision, so the
        // checks below can tell which copy the session holds and that the two were taken together.
        server.insert("__pellorin_read_revision", "rev-9");

        auto untouched = open();
        QCOMPARE(untouched->rows().first().companyName, QString());
        m_store.remoteDocument->settle(sessionText(server));
        m_store.remoteProgramme->settle(m_store.cachedProgramme);
        pellorin::testing::runQueuedWork();
        QCOMPARE(untouched->rows().first().companyName, QStringLiteral("Server Ltd"));
        QCOMPARE(untouched->document().json().value("__pellorin_read_revision").toString(), QStringLiteral("rev-9"));

        // Starts the second scenario with a new store whose server reads are open again. The same
        // two copies are used, but this time an edit comes before the server's answer.
        init();
        m_store.cachedProgramme = sessionProgramme({"Roofing=2026-05-04"});
        m_store.cachedDocument = sessionText(sessionStoredSchedule({"Roofing"}, "2026-05-04"));
        auto edited = open();
        edit(*edited, "Typed");
        m_store.remoteDocument->settle(sessionText(server));
        m_store.remoteProgramme->settle(m_store.cachedProgramme);
        pellorin::testing::runQueuedWork();
        QCOMPARE(edited->rows().first().companyName, QStringLiteral("Typed"));
        // The revision stays with the rows it belongs to. Taking "rev-9" while keeping the typed
        // row would make the next save look as if it were based on the server's copy, and "Server
        // Ltd" could be overwritten without a conflict.
        QCOMPARE(edited->document().json().value("__pellorin_read_revision").toString(), QStringLiteral("rev-1"));
    }

    // A server read that fails after a cached start leaves the rows shown from the local copy: it is
    // not taken for a project without a schedule or without a programme.
    void aFailedServerReadKeepsTheCachedRows_data() {
        QTest::addColumn<bool>("documentFails");
        QTest::addColumn<bool>("programmeFails");
        QTest::newRow("schedule read fails") << true << false;
        QTest::newRow("programme read fails") << false << true;
        QTest::newRow("both fail") << true << true;
    }
    void aFailedServerReadKeepsTheCachedRows() {
        QFETCH(bool, documentFails);
        QFETCH(bool, programmeFails);
        m_store.cachedProgramme = sessionProgramme({"Roofing=2026-05-04", "Glazing=2026-06-01"});
        QJsonObject cached = sessionStoredSchedule({"Roofing", "Glazing"}, "2026-05-04");
        QJsonArray rows = cached.value("procurement_schedule").toArray();
        QJsonObject row = rows[0].toObject();
        // A row rebuilt from the programme alone would have no company, so this name shows that
        // the stored row itself was kept.
        row.insert("company_name", "Cached Ltd");
        rows[0] = row;
        cached.insert("procurement_schedule", rows);
        m_store.cachedDocument = sessionText(cached);
        auto session = open();
        // Taken before the server answers, so the later comparison is with what the user was
        // already looking at.
        const QStringList shown = sessionTrades(session->document().json());
        QCOMPARE(session->rows().size(), 2);
        if (documentFails) {
            m_store.remoteDocument->fail(QStringLiteral("offline"));
        } else {
            m_store.remoteDocument->settle(m_store.cachedDocument);
        }
        if (programmeFails) {
            m_store.remoteProgramme->fail(QStringLiteral("offline"));
        } else {
            m_store.remoteProgramme->settle(m_store.cachedProgramme);
        }
        pellorin::testing::runQueuedWork();
        QCOMPARE(session->rows().size(), 2);
        QCOMPARE(sessionTrades(session->document().json()), shown);
        // The companies are gathered from all rows because the marked row need not be the first
        // one on screen.
        QStringList companies;
        for (const ProcurementScheduleRow &kept : session->rows()) {
            companies << kept.companyName;
        }
        QVERIFY2(companies.contains(QStringLiteral("Cached Ltd")), qPrintable(companies.join(", ")));
        // With local rows to show, a failed server read is not reported as a failure.
        QVERIFY(m_failures.isEmpty());
    }

    void tenderAdjustmentsSaveThemselves() {
        // These stored rows need adjusting on load. Roofing has an order value but only the status
        // "contacted", so its 900 becomes a quoted value. Glazing has been ordered, so its 400
        // stays an order value.
        QJsonObject stored{{"procurement_schedule",
                            QJsonArray{QJsonObject{{"trade", "Roofing"}, {"order_value", 900}, {"status", "contacted"}},
                                       QJsonObject{{"trade", "Glazing"},
                                                   {"order_value", 400},
                                                   {"status", "orderPlaced"},
                                                   {"quote_required_by", "2026-01-05T00:00:00.000"}}}}};
        m_store.remoteDocument->settle(sessionText(stored));
        m_store.remoteProgramme->settle(sessionProgramme({"Steel=2026-05-04"}));
        // The tender's return date fills in a missing quote date: Roofing gets 10 April, while
        // Glazing keeps its own 5 January.
        auto session = open("tender-1", QDateTime(QDate(2026, 4, 10), QTime(12, 0)));
        // A tender takes no programme trades.
        QCOMPARE(session->rows().size(), 2);
        // Taken as copies, so they keep the loaded values, and roofing.id stays usable, while the
        // session changes its own rows. Glazing comes first here although it was stored second.
        const ProcurementScheduleRow glazing = session->rows()[0];
        const ProcurementScheduleRow roofing = session->rows()[1];
        QCOMPARE(roofing.quoteRequiredBy, std::optional(QDate(2026, 4, 10)));
        QCOMPARE(roofing.quotedValue, std::optional(900.0));
        QVERIFY(!roofing.orderValue);
        QCOMPARE(glazing.quoteRequiredBy, std::optional(QDate(2026, 1, 5)));
        QCOMPARE(glazing.orderValue, std::optional(400.0));
        QVERIFY(!glazing.quotedValue);
        QVERIFY(!session->isSaved());
        // The save has started without any step of the clock, so adjustments made on load do not
        // wait out the edit delay. The session stays unsaved until the store answers.
        QCOMPARE(m_store.saves.size(), 1);

        // Quote received stamps today's date on a row without one.
        session->changeStatus(roofing.id, ProcurementQuoteStatus::quoteReceived);
        QCOMPARE(session->row(roofing.id)->quoteReceivedDate, std::optional(QDate(2026, 3, 2)));
    }

    void unreadableScheduleIsShownNotOverwritten() {
        // The order value is text where a number belongs, and the reported message has to name the
        // field.
        m_store.remoteDocument->settle(sessionText(QJsonObject{
            {"procurement_schedule", QJsonArray{QJsonObject{{"trade", "Roofing"}, {"order_value", "lots"}}}}}));
        m_store.remoteProgramme->settle(sessionProgramme({"Roofing=2026-05-04"}));
        auto session = open();
        QCOMPARE(m_failures.size(), 1);
        QVERIFY(m_failures[0].contains("order_value"));
        // Saving is blocked because the session does not hold the stored rows, so any save would
        // replace them. The close below must respect that as well.
        QVERIFY(!session->canSave());
        session->close();
        m_clock.advance(5000);
        QVERIFY(m_store.saves.isEmpty());
    }

    void closingSavesUnsavedEditsAndReportsAFailure() {
        auto session = openSaved();
        edit(*session, "Last");
        // Closing does not wait for the 800 ms delay: the edit made just before it is sent at
        // once.
        session->close();
        QCOMPARE(m_store.saves.size(), 1);
        QCOMPARE(sessionTrades(m_store.saves[0].document), QStringList{"Roofing/Last"});
        m_store.saves[0].answer->fail(commercial_messages::changedSinceOpened);
        pellorin::testing::runQueuedWork();
        QCOMPARE(m_finalFailures,
                 QStringList{procurement_schedule_session::finalSaveFailed + commercial_messages::changedSinceOpened});
        // After closing, the failure goes to the callback alone and is not signalled a second
        // time.
        QVERIFY(m_failures.isEmpty());
    }

    void closingWaitsForTheRunningSave() {
        auto session = openSaved();
        edit(*session, "First");
        m_clock.advance(800);
        // At this point one save is running and a newer edit is not in it, so closing has both to
        // wait for and to send.
        edit(*session, "Second");
        std::weak_ptr<ProcurementScheduleSession> weak = session;
        session->close();
        session.reset();
        QVERIFY(!weak.expired()); // the last save keeps what it needs
        // Closing does not start a second save beside the running one. Both would carry "rev-1",
        // and whichever came second would be in conflict with the first.
        QCOMPARE(m_store.saves.size(), 1);
        m_store.answer(0, "rev-2");
        // The last save follows directly on the answer, with no step of the clock, and it takes
        // "rev-2" from that answer.
        QCOMPARE(m_store.saves.size(), 2);
        QCOMPARE(sessionTrades(m_store.saves[1].document), QStringList{"Roofing/Second"});
        QCOMPARE(m_store.saves[1].document.value("__pellorin_read_revision").toString(), QStringLiteral("rev-2"));
        m_store.answer(1, "rev-3");
        // Once the final save is answered nothing holds the session any more, so closing does not
        // leak it.
        QVERIFY(weak.expired());
    }

    void closingWithNothingUnsavedWritesNothing() {
        auto session = openSaved();
        session->close();
        m_clock.advance(5000);
        QVERIFY(m_store.saves.isEmpty());

        // Nor before the sources were applied.
        init();
        // The fresh store has no cached copies and its server reads are still open, so the session
        // has no sources yet. Neither an explicit save nor closing may write a schedule that was
        // never loaded.
        auto early = open();
        QVERIFY(!early->sourcesApplied());
        early->save();
        early->close();
        QVERIFY(m_store.saves.isEmpty());
    }
};

} // namespace

// The class has Q_OBJECT and is defined in a .cpp file inside an unnamed namespace, so the
// generated moc code must be included here, where it can see the class.
PELLORIN_TEST_MAIN(TestProcurementSession)
#include "test_procurement_session.moc"
