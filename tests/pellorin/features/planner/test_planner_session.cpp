// The planner's persistence: every change recorded for undo and saved once per turn of the event
// loop with the document the user started from as merge base; merged copies applied only when
// nothing newer waits; refreshes that never overwrite local work; dates pushed to the project and
// the tender only when they change.

#include "features/planner/presentation/planner_session.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_updates.h"

#include "async/wait_for.h"
#include "event_turns.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Lets a test decide when a held save ends: the save's coroutine awaits this signal, which needs a
// QObject to send it. One emission resumes the saves waiting at that moment; a later one needs its
// own.
class SessionGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Storage in memory with two copies. A load copies the server's text over the cached one, while a
// save writes the cached one alone, so a test that refreshes after saving must set the server's
// copy itself.
class FakePlannerStorage : public PlannerStorage {
public:
    std::optional<QString> cached;
    std::optional<QString> server;
    // Runs parallel to bases: the entry at an index there is the merge base sent with the text at
    // that index here. Both are noted before any waiting, so a held save already counts.
    QStringList saves;
    QList<std::optional<QString>> bases;
    int loads = 0;
    // Read once as a save starts. Setting it back to false does not release a save that is already
    // waiting; the gate must still be opened.
    bool holdSaves = false;
    bool failClear = false;
    SessionGate gate;
    // What storage holds after a save (the merged copy); the saved text itself without it.
    std::function<QString(const QString &)> mergeOnSave;
    std::optional<QString> tradeTemplate;
    QStringList savedTemplates;

    std::optional<QString> readCachedProgrammeStateJson(const QString &) override { return cached; }
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString) override {
        ++loads;
        // An absent server copy empties the cache too, as for a programme deleted elsewhere.
        cached = server;
        // Returned through a const reference, so the text is copied out and stays in place for the
        // next load.
        co_return std::as_const(server);
    }
    QCoro::Task<> saveProgrammeStateJson(QString, QString text, std::optional<QString> base) override {
        saves << text;
        bases << base;
        if (holdSaves) {
            co_await qCoro(&gate, &SessionGate::opened);
        }
        // Written only after the gate, so during a held save the cache still has the previous
        // text. The text was taken by value and lives in the coroutine's frame across the wait.
        cached = mergeOnSave ? mergeOnSave(text) : text;
    }
    QCoro::Task<> clearProgrammeStateJson(QString) override {
        // Throws before either copy is touched, so a failed clear leaves the stored programme
        // whole. The exception reaches the caller when it awaits the task.
        if (failClear) {
            throw std::runtime_error("offline");
        }
        cached.reset();
        server.reset();
        // Without a co_ keyword in its body this would be an ordinary function that returns no
        // task.
        co_return;
    }
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString) override {
        co_return std::as_const(tradeTemplate);
    }
    QCoro::Task<> saveTradeTemplateJson(QString json, QString) override {
        savedTemplates << json;
        co_return;
    }
};

// Plays the screen around the session: it notes messages and navigation, and its flags say whether
// the user is typing or has a dialog open, which the session asks about before a refresh.
class FakePlannerHost : public PlannerHost {
public:
    QStringList messages;
    QStringList navigations;
    bool typing = false;
    int anchorChooserOffers = 0;
    bool routeCurrent = true;
    std::optional<QString> reason;
    int reasonAsks = 0;

    void showMessage(const QString &text) override { messages << text; }
    bool isTextFieldFocused() const override { return typing; }
    void offerAnchorChooser() override { ++anchorChooserOffers; }
    bool isRouteCurrent() const override { return routeCurrent; }
    void navigate(const QString &location) override { navigations << location; }
    QCoro::Task<std::optional<ProgrammeMovement>> askMovementReason(PlannerItem stored, PlannerItem edited) override {
        ++reasonAsks;
        // No reason set stands for a user who cancels the question, which is the default in these
        // tests.
        if (!reason) {
            co_return std::nullopt;
        }
        // The fixed instant keeps the recorded movement the same on every run.
        co_return programmeMovementFor(stored, edited, *reason, Instant::fromUtcMicroseconds(1783000000000000));
    }
};

class FakePlannerRecords : public PlannerRecords {
public:
    QList<QPair<QDate, QDate>> projectPushes;
    QStringList tenderUpdates;
    QStringList clearedDrafts;
    bool failProjectPush = false;

    QCoro::Task<> updateProjectProgrammeDates(QString, QDate start, QDate finish) override {
        // Throws before noting anything, so projectPushes lists successful pushes only, while
        // tenderUpdates can still grow.
        if (failProjectPush) {
            throw std::runtime_error("offline");
        }
        projectPushes << qMakePair(start, finish);
        co_return;
    }
    QCoro::Task<std::optional<QString>> findTenderIdForProject(QString) override {
        co_return QStringLiteral("tender-1");
    }
    QCoro::Task<> updateTenderDates(QString tenderId, QDate start, QDate finish) override {
        tenderUpdates << tenderId + QLatin1Char(' ') + start.toString(Qt::ISODate) + QLatin1Char(' ') +
                             finish.toString(Qt::ISODate);
        co_return;
    }
    QCoro::Task<std::optional<QString>> activeWorkspaceId() override { co_return QStringLiteral("ws-1"); }
    QCoro::Task<> clearImportDraft(QString projectId) override {
        clearedDrafts << projectId;
        co_return;
    }
};

// A small named programme: a section and two linked tasks, Start on Site on 6 July 2026.
PlannerProgramme sessionProgramme() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.tasks = blankProgrammeItems(QDate(2026, 7, 6));
    programme.tasks[0].name = QStringLiteral("Works");
    programme.tasks[1].name = QStringLiteral("Start on Site");
    // Walls starts as a copy of Start on Site, so whatever is not set below, such as its trade, is
    // shared with that row.
    PlannerItem walls = programme.tasks.at(1);
    walls.id = 3;
    walls.name = QStringLiteral("Walls");
    walls.startDate = QDate(2026, 7, 7);
    // The last date of the programme, which makes 6 to 10 July the span pushed to the project and
    // the tender.
    walls.endDate = QDate(2026, 7, 10);
    walls.dependencies = finishStartLinks({2});
    programme.tasks << walls;
    programme.startOnSiteAnchorItemId = 2;
    return programme;
}

// The session holds plain pointers to the records and the host, so it is declared last: members
// are built in order and destroyed in reverse, which keeps both alive for as long as the session.
struct SessionFixture {
    std::shared_ptr<FakePlannerStorage> storage = std::make_shared<FakePlannerStorage>();
    FakePlannerRecords records;
    FakePlannerHost host;
    ProgrammePlannerSession session{PlannerSessionProject{QStringLiteral("p1"), QStringLiteral("ws-1"),
                                                          QStringLiteral("Harbour Hotel"), std::nullopt},
                                    storage, &records, &host};

    explicit SessionFixture(bool loadStored = false) {
        // 1 June lies before the start on site of 6 July, so date changes ask for no reason unless
        // a test moves today past it.
        session.setToday(QDate(2026, 6, 1));
        // With loadStored the session stays in its loading state, ignoring changes, until the test
        // runs loadExistingProgramme.
        session.open(sessionProgramme(), loadStored, false);
    }
    void rename(qint64 id, const QString &name) {
        session.update(
            [&](PlannerProgramme &programme) { programme.tasks[plannerItemIndex(programme.tasks, id)].name = name; });
    }
};

// Changes made through update only queue a save, so a test looks at the session first, then lets
// runQueuedWork turn the event loop and looks at what storage received. Operations that return a
// task are run to their end with waitForTask.
class TestPlannerSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesOfOneTurnGiveOneSave() {
        SessionFixture f;
        // An undo step is the document's text from before its change, so the oldest step must
        // equal this text.
        const QString start = programmeStateText(f.session.programme());
        f.rename(3, QStringLiteral("Walls 1"));
        f.rename(3, QStringLiteral("Walls 2"));
        QCOMPARE(f.session.undoHistory().size(), 2);
        QVERIFY(f.session.isSaveScheduled());
        QVERIFY(f.storage->saves.isEmpty());
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 1);
        QCOMPARE(decodeProgrammeState(f.storage->saves.first())->tasks.at(2).name, QStringLiteral("Walls 2"));
        QVERIFY(!f.session.isSaveScheduled());
        QCOMPARE(f.session.undoHistory().first(), start);
        // The first save pushes the programme's dates to the project and the tender.
        QCOMPARE(f.records.projectPushes, (QList<QPair<QDate, QDate>>{{QDate(2026, 7, 6), QDate(2026, 7, 10)}}));
        QCOMPARE(f.records.tenderUpdates, QStringList{QStringLiteral("tender-1 2026-07-06 2026-07-10")});
    }

    void unchangedDocumentRecordsNothing() {
        SessionFixture f;
        // It is a difference in the document that records and saves, not the call to update.
        f.session.update([](PlannerProgramme &programme) { programme.selectedTrade = QStringLiteral("All trades"); });
        testing::runQueuedWork();
        QVERIFY(f.session.undoHistory().isEmpty());
        QVERIFY(f.storage->saves.isEmpty());
    }

    void typingIsOneChange() {
        SessionFixture f;
        f.session.beginEditSession();
        for (const QString &typed : {QStringLiteral("W"), QStringLiteral("Wa"), QStringLiteral("Wal")}) {
            f.rename(3, typed);
        }
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Wal"));
        // The loop is turned in the middle of the typing to show that the save is withheld by the
        // open edit session, not merely still queued.
        testing::runQueuedWork();
        QVERIFY(f.storage->saves.isEmpty());
        QVERIFY(f.session.undoHistory().isEmpty());
        f.session.endEditSession();
        testing::runQueuedWork();
        QCOMPARE(f.session.undoHistory().size(), 1);
        QCOMPARE(f.storage->saves.size(), 1);
        // The single step dates from before the first letter, so undo goes back to "Walls" and not
        // to "Wa".
        f.session.undoLastProgrammeChange();
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Walls"));
    }

    void undoKeepsTheFiftyNewest() {
        SessionFixture f;
        // The step dropped at the limit is the oldest, holding "Walls". The first one left was
        // taken before the second rename and so holds "Walls 1".
        for (int i = 1; i <= 51; ++i) {
            f.rename(3, QStringLiteral("Walls %1").arg(i));
        }
        QCOMPARE(f.session.undoHistory().size(), 50);
        QVERIFY(decodeProgrammeState(f.session.undoHistory().first())->tasks.at(2).name == QStringLiteral("Walls 1"));
        f.session.undoLastProgrammeChange();
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Walls 50"));
        QCOMPARE(f.session.undoHistory().size(), 49);
        testing::runQueuedWork();
        // The loop had not turned until now, so 51 renames and the undo share one save, which
        // holds the name the undo restored.
        QCOMPARE(f.storage->saves.size(), 1);
        QCOMPARE(decodeProgrammeState(f.storage->saves.last())->tasks.at(2).name, QStringLiteral("Walls 50"));
    }

    void mergedCopyComesBackKeepingTheView() {
        SessionFixture f;
        f.session.update([](PlannerProgramme &programme) {
            programme.plannerMode = PlannerMode::progress;
            programme.visibleColumns << PlannerColumn::status;
        });
        // Someone else added a row and set the build mode meanwhile: the merge brings the row.
        f.storage->mergeOnSave = [](const QString &text) {
            PlannerProgramme merged;
            applyProgrammeState(merged, *decodeProgrammeState(text), {});
            PlannerItem added = merged.tasks.at(2);
            added.id = 4;
            added.name = QStringLiteral("Ceilings");
            merged.tasks << added;
            // The stored copy now differs from the user's in its view as well, so the checks below
            // can tell the two apart.
            merged.plannerMode = PlannerMode::build;
            return programmeStateText(merged);
        };
        testing::runQueuedWork();
        QCOMPARE(f.session.programme().tasks.size(), 4);
        QCOMPARE(f.session.programme().plannerMode, PlannerMode::progress);
        QVERIFY(f.session.programme().visibleColumns.contains(PlannerColumn::status));
        // The session keeps two texts. The base for the next merge is the programme as shown, in
        // progress mode; the last loaded text is storage's own copy, in build mode, which later
        // refreshes are compared with.
        QCOMPARE(f.session.baseText(), std::optional(programmeStateText(f.session.programme())));
        QCOMPARE(f.session.lastLoadedText(), f.storage->cached);
    }

    void changeDuringASaveWinsOverItsMergedCopy() {
        SessionFixture f;
        f.storage->holdSaves = true;
        f.storage->mergeOnSave = [](const QString &text) {
            PlannerProgramme merged;
            applyProgrammeState(merged, *decodeProgrammeState(text), {});
            merged.revision = QStringLiteral("Merged");
            return programmeStateText(merged);
        };
        f.rename(3, QStringLiteral("First"));
        // Taken before the queue runs, because starting the save may replace the base.
        const std::optional<QString> base = f.session.baseText();
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 1); // waiting in storage
        f.rename(3, QStringLiteral("Second"));
        f.rename(3, QStringLiteral("Third"));
        // The queue runs with two newer edits waiting, yet no second save starts: saves do not
        // overlap, so their merges cannot cross.
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 1);
        Q_EMIT f.storage->gate.opened(); // the first save ends; the newer edit's save starts and waits
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 2); // the intermediate "Second" was never stored
        QCOMPARE(decodeProgrammeState(f.storage->saves.at(1))->tasks.at(2).name, QStringLiteral("Third"));
        // The first save's merged copy is out of date and was not applied over the newer edit.
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Third"));
        // The first merged copy carried "Merged" as its revision; still seeing the opening value
        // shows that nothing of that copy got in, not just that the name was kept.
        QCOMPARE(f.session.programme().revision, QStringLiteral("Draft 1"));
        QCOMPARE(f.storage->bases.at(0), base);
        // The newer edit is merged against what the first save sent, not the older base.
        QCOMPARE(f.storage->bases.at(1), std::optional(f.storage->saves.at(0)));
        // Cleared before the gate opens, so a wrongly started third save would finish at once and
        // show up in the count.
        f.storage->holdSaves = false;
        Q_EMIT f.storage->gate.opened();
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 2);
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Third"));
        QCOMPARE(f.session.programme().revision, QStringLiteral("Merged")); // the newest copy is applied
        QVERIFY(!f.session.isSaveScheduled());
    }

    void datesArePushedOnlyWhenTheyChange() {
        SessionFixture f;
        f.records.failProjectPush = true;
        f.rename(3, QStringLiteral("a"));
        testing::runQueuedWork();
        QVERIFY(f.records.projectPushes.isEmpty());
        // The project's failure does not keep the dates from the tender.
        QCOMPARE(f.records.tenderUpdates.size(), 1);
        f.records.failProjectPush = false;
        f.rename(3, QStringLiteral("b"));
        testing::runQueuedWork();
        QCOMPARE(f.records.projectPushes.size(), 1); // retried after the failure
        f.rename(3, QStringLiteral("c"));
        testing::runQueuedWork();
        QCOMPARE(f.records.projectPushes.size(), 1); // same dates: nothing more
        // Two updates over three saves: the failed project push left the dates counting as unsent,
        // so they went out again.
        QCOMPARE(f.records.tenderUpdates.size(), 2);

        SessionFixture unnamed;
        // Names of spaces alone count as no name. Such a programme is still saved, but its dates
        // go to neither the project nor the tender.
        unnamed.session.update([](PlannerProgramme &programme) {
            for (PlannerItem &row : programme.tasks) {
                row.name = QStringLiteral("  ");
            }
        });
        testing::runQueuedWork();
        QCOMPARE(unnamed.storage->saves.size(), 1);
        QVERIFY(unnamed.records.projectPushes.isEmpty());
        QVERIFY(unnamed.records.tenderUpdates.isEmpty());
    }

    void refreshAppliesOnlyRealChanges() {
        SessionFixture f;
        f.rename(3, QStringLiteral("Mine"));
        testing::runQueuedWork();
        // A second save, of the view alone. It gives the user a mode that the server's later copy
        // will contradict.
        f.session.update([](PlannerProgramme &programme) { programme.plannerMode = PlannerMode::progress; });
        testing::runQueuedWork();
        // The server's copy, written with other key order and spacing, is the one already held.
        const QString held = *f.session.lastLoadedText();
        auto reordered = QJsonDocument::fromJson(held.toUtf8()).toJson(QJsonDocument::Indented);
        f.storage->server = QString::fromUtf8(reordered);
        const QStringList historyBefore = f.session.undoHistory();
        async::waitForTask(f.session.refreshSharedProgramme());
        QCOMPARE(f.storage->loads, 1);
        // Applying a copy empties the undo history, as the second half shows, so an untouched
        // history proves the reformatted text was recognised as the same document.
        QCOMPARE(f.session.undoHistory(), historyBefore);

        // A real change elsewhere: applied, the view kept, undo emptied.
        PlannerProgramme theirs;
        // Built from the copy already held, so the name and the mode are its only differences.
        applyProgrammeState(theirs, *decodeProgrammeState(held), {});
        theirs.tasks[2].name = QStringLiteral("Theirs");
        theirs.plannerMode = PlannerMode::build;
        f.storage->server = programmeStateText(theirs);
        async::waitForTask(f.session.refreshSharedProgramme());
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Theirs"));
        QCOMPARE(f.session.programme().plannerMode, PlannerMode::progress);
        QVERIFY(f.session.undoHistory().isEmpty());
        // Both saves came from the user's own edits; applying the server's copy is not a change to
        // be stored again.
        QVERIFY(f.storage->saves.size() == 2);
    }

    void refreshWaitsForLocalWork_data() {
        QTest::addColumn<int>("guard");
        QTest::newRow("typing") << 0;
        QTest::newRow("dialog over the planner") << 1;
        QTest::newRow("save pending") << 2;
        QTest::newRow("edit session open") << 3;
    }
    void refreshWaitsForLocalWork() {
        QFETCH(int, guard);
        SessionFixture f;
        PlannerProgramme theirs = sessionProgramme();
        theirs.tasks[2].name = QStringLiteral("Theirs");
        f.storage->server = programmeStateText(theirs);
        // Each row raises one guard alone, so any of the four must be enough to stop the refresh.
        f.host.typing = guard == 0;
        f.host.routeCurrent = guard != 1;
        if (guard == 2) {
            // The queue is not run afterwards, which leaves the save pending while the refresh is
            // tried.
            f.rename(3, QStringLiteral("Mine"));
        }
        if (guard == 3) {
            f.session.beginEditSession();
        }
        async::waitForTask(f.session.refreshSharedProgramme());
        // The refresh gives up before asking storage, rather than loading and then discarding the
        // copy.
        QCOMPARE(f.storage->loads, 0);
        QVERIFY(f.session.programme().tasks.at(2).name != QStringLiteral("Theirs"));
    }

    void programmeRemovedElsewhereStopsSaving() {
        SessionFixture f;
        // The save matters: the session must have held a stored copy for a missing one to mean
        // removal. When nothing was ever stored, as in loadingFindsNothingAndStoresNothing, the
        // session goes on saving.
        f.session.update([](PlannerProgramme &programme) { programme.revision = QStringLiteral("B"); });
        testing::runQueuedWork();
        f.storage->server.reset();
        async::waitForTask(f.session.refreshSharedProgramme());
        QVERIFY(f.session.isRemoved());
        QCOMPARE(f.host.navigations, QStringList{QStringLiteral("/projects/p1/programme")});
        f.rename(3, QStringLiteral("After"));
        testing::runQueuedWork();
        // Still the save from before the removal. Storing the later rename would bring the deleted
        // programme back.
        QCOMPARE(f.storage->saves.size(), 1);
    }

    void loadingAppliesTheStoredCopyThenRefreshes() {
        SessionFixture f(true);
        PlannerProgramme stored = sessionProgramme();
        stored.revision = QStringLiteral("Rev B");
        f.storage->cached = programmeStateText(stored);
        // An edit made now would be lost under the stored copy or be saved over it, so update
        // drops it without an undo step.
        f.rename(3, QStringLiteral("ignored while loading"));
        QVERIFY(f.session.undoHistory().isEmpty());
        async::waitForTask(f.session.loadExistingProgramme());
        QVERIFY(!f.session.isLoading());
        QCOMPARE(f.session.programme().revision, QStringLiteral("Rev B"));
        QCOMPARE(f.session.programme().tasks.at(2).name, QStringLiteral("Walls"));
        QCOMPARE(f.session.lastLoadedText(), f.storage->cached);
        // The stored programme has trades of its own, so the company template is neither needed
        // nor written.
        QVERIFY(f.storage->savedTemplates.isEmpty());
        testing::runQueuedWork();
        QCOMPARE(f.storage->loads, 1); // the server's copy asked for after the cached one
        QVERIFY(f.storage->saves.isEmpty());

        // A stored programme without trades takes the company template, which is saved back.
        SessionFixture bare(true);
        // The tasks keep their trade names while the list of trades goes, so rows can name a trade
        // the template does not have.
        stored.trades.clear();
        bare.storage->cached = programmeStateText(stored);
        bare.storage->tradeTemplate = QStringLiteral(R"({"version":2,"trades":[{"name":"Joinery","color":255}]})");
        async::waitForTask(bare.session.loadExistingProgramme());
        QCOMPARE(bare.session.programme().trades.size(), 1);
        QCOMPARE(bare.session.programme().tasks.at(2).color, 0xFF6C63FFu); // "Preliminaries" has no style now
        QCOMPARE(bare.storage->savedTemplates.size(), 1);
    }

    void loadingFindsNothingAndStoresNothing() {
        SessionFixture f(true);
        async::waitForTask(f.session.loadExistingProgramme());
        testing::runQueuedWork();
        // The three rows given to open stay when neither the cache nor the server has a programme,
        // and they are first stored when the user changes something.
        QCOMPARE(f.session.programme().tasks.size(), 3);
        QVERIFY(f.storage->saves.isEmpty());
        f.rename(3, QStringLiteral("First change"));
        testing::runQueuedWork();
        QCOMPARE(f.storage->saves.size(), 1);
    }

    void datesNeedAReasonFromTheStartOnSite() {
        SessionFixture f;
        // Two days after the start on site, so moving Walls from 7 to 14 July has to be explained.
        f.session.setToday(QDate(2026, 7, 8));
        PlannerItem walls = f.session.programme().tasks.at(2);
        PlannerItem moved = walls;
        // Without its link to Start on Site, the row's dates are not tied to another task.
        moved.dependencies.clear();
        moved.startDate = QDate(2026, 7, 14);
        moved.endDate = QDate(2026, 7, 17);
        async::waitForTask(f.session.updateTask(moved));
        QCOMPARE(f.host.reasonAsks, 1);
        QCOMPARE(f.host.messages, QStringList{QStringLiteral("Programme date change cancelled.")});
        // The whole row is compared, so a cancelled question must not leave even the cleared link
        // behind.
        QCOMPARE(f.session.programme().tasks.at(2), walls);
        QVERIFY(f.session.undoHistory().isEmpty());

        f.host.reason = QStringLiteral("Client instruction");
        async::waitForTask(f.session.updateTask(moved));
        QCOMPARE(f.session.programme().tasks.at(2).startDate, QDate(2026, 7, 14));
        QCOMPARE(f.session.programme().programmeMovements.size(), 1);
        QCOMPARE(f.session.programme().programmeMovements.first().reason, QStringLiteral("Client instruction"));
        QCOMPARE(f.session.selectedRowId(), std::optional<qint64>(3));

        // Before the start on site nothing is asked.
        SessionFixture early;
        // The same move with today still at 1 June. The host has no reason to give, so asking
        // would have cancelled it.
        async::waitForTask(early.session.updateTask(moved));
        QCOMPARE(early.host.reasonAsks, 0);
        QCOMPARE(early.session.programme().tasks.at(2).startDate, QDate(2026, 7, 14));
        QVERIFY(early.session.programme().programmeMovements.isEmpty());
    }

    void cancelledReasonLeavesReverseLinks() {
        SessionFixture f;
        f.session.setToday(QDate(2026, 7, 8));
        // Start on Site (2) is to follow Walls (3), which follows it: saving asks for a reason.
        async::waitForTask(f.session.saveDependencies(2, finishStartLinks({3})));
        QCOMPARE(f.host.reasonAsks, 1);
        // Saving 2 after 3 means dropping the link of 3 to 2, or the two would wait for each
        // other. That removal must wait for the reason too: after a cancel, both rows keep the
        // links they had.
        QCOMPARE(f.session.programme().tasks.at(2).dependencies, finishStartLinks({2}));
        QVERIFY(f.session.programme().tasks.at(1).dependencies.isEmpty());
        f.host.reason = QStringLiteral("Resequenced");
        async::waitForTask(f.session.saveDependencies(2, finishStartLinks({3})));
        QVERIFY(f.session.programme().tasks.at(2).dependencies.isEmpty());
        QCOMPARE(f.session.programme().tasks.at(1).dependencies, finishStartLinks({3}));
    }

    void drawnLinkNeverClosesALoop() {
        SessionFixture f;
        TaskDependency link = finishStartLinks({3}).first();
        // The lag sets this link apart from the plain one drawn later between the same rows.
        link.lagDays = 1;
        async::waitForTask(f.session.addDependency(2, link));
        // Walls already followed Start on Site, so the new opposite link takes the place of the
        // old one instead of forming a circle.
        QVERIFY(f.session.programme().tasks.at(2).dependencies.isEmpty());
        QCOMPARE(f.session.programme().tasks.at(1).dependencies, QList<TaskDependency>{link});
        async::waitForTask(f.session.addDependency(2, finishStartLinks({3}).first())); // replaces, not adds
        QCOMPARE(f.session.programme().tasks.at(1).dependencies, finishStartLinks({3}));
        async::waitForTask(f.session.addDependency(2, finishStartLinks({2}).first())); // onto itself: refused
        QCOMPARE(f.session.programme().tasks.at(1).dependencies, finishStartLinks({3}));
    }

    void openingFinishesWithASaveAndItsMessage() {
        // An imported programme aligned to the project's start: stored at once, the anchor named.
        SessionFixture aligned;
        PlannerOpeningInputs inputs;
        inputs.projectStartDate = QDate(2026, 9, 7);
        inputs.alignToProjectStart = true;
        // The copied programme starts on site on 6 July, so the aligned row must move to 7
        // September, the project's start.
        inputs.stateToDuplicate = programmeStateText(sessionProgramme());
        aligned.session.start(openPlannerProgramme(inputs, QDate(2026, 6, 1)), true);
        testing::runQueuedWork();
        QCOMPARE(aligned.storage->saves.size(), 1);
        QCOMPARE(decodeProgrammeState(aligned.storage->saves.first())->tasks.at(1).startDate, QDate(2026, 9, 7));
        QCOMPARE(aligned.host.messages,
                 QStringList{QStringLiteral("Programme aligned to the Master Programme Start on Site date using "
                                            "“Start on Site”.")});

        // Without an anchor the chooser is offered once; a stored programme is loaded, not saved.
        SessionFixture unanchored;
        inputs.stateToDuplicate.reset();
        inputs.programmeTasks = {ProgrammeTask()};
        // No row is called Start on Site and no anchor is set, so there is nothing to align by and
        // the user has to choose.
        inputs.programmeTasks.first().taskName = QStringLiteral("Walls");
        inputs.loadStoredProgramme = true;
        unanchored.session.start(openPlannerProgramme(inputs, QDate(2026, 6, 1)), true);
        testing::runQueuedWork();
        QCOMPARE(unanchored.host.anchorChooserOffers, 1);
        QCOMPARE(unanchored.storage->loads, 1);
        QVERIFY(unanchored.storage->saves.isEmpty());
    }

    void restartFailureKeepsTheProgramme() {
        SessionFixture f;
        f.storage->failClear = true;
        async::waitForTask(f.session.restartProgramme());
        // Clearing storage comes first and decides the rest: on failure the session stays usable,
        // one message is shown, and neither the import draft nor the page changes.
        QVERIFY(!f.session.isRemoved());
        QCOMPARE(f.host.messages.size(), 1);
        QVERIFY(f.host.navigations.isEmpty());
        QVERIFY(f.records.clearedDrafts.isEmpty()); // the import draft stays with the programme
        f.storage->failClear = false;
        // The same session can try again after a failure, and this time the draft is cleared and
        // the user is taken to the programme's page.
        async::waitForTask(f.session.restartProgramme());
        QVERIFY(f.session.isRemoved());
        QCOMPARE(f.records.clearedDrafts, QStringList{QStringLiteral("p1")});
        QCOMPARE(f.host.navigations, QStringList{QStringLiteral("/projects/p1/programme")});
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerSession)
#include "test_planner_session.moc"
