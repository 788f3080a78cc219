// The CVR page state, headless: the access check and first load, the debounced save that repeats
// while edits arrive, the live watch, the period switches and close, and the summary and line
// operations, over the commercial document in memory and a manual clock.

#include "async/wait_for.h"
#include "cvr_fake_commercial.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"

#include "test_registry.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <deque>
#include <stdexcept>
#include <utility>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Every seeded row, page and project in these tests uses this id, and accessBody expects it inside
// the path "/projects/project-cvr/cvr". Changing it here means changing that expected path too.
const QString pageProject = QStringLiteral("project-cvr");

// Holds a store call until the test opens it.
class CvrTestGate : public QObject {
    Q_OBJECT

public:
    // Read once, when a call enters pass(). Setting it true holds later calls and has no effect on
    // one that has already gone through.
    bool closed = false;
    // An open gate finishes without suspending, so it adds no turn of the event loop. A held call
    // does not look at the flag again after waking, so one open() releases all calls waiting at
    // that moment.
    QCoro::Task<> pass() {
        if (closed) {
            co_await qCoro(this, &CvrTestGate::opened);
        }
    }
    // The flag is cleared before the signal goes out, so a call that reaches the gate while the
    // released one carries on passes straight through. In the opposite order, such a call could
    // wait for a signal that has already been sent.
    void open() {
        closed = false;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// Stands in for the real delay: nothing fires until a test calls elapse(), so a test decides
// whether an edit, a switch or a close comes before the save.
class ManualCvrTimer : public async::SaveTimer {
public:
    // Serves both as the requested delay and as the active flag. Tests compare it with
    // CvrPageState::saveDelay to see that a save is scheduled, and check that it is empty to see
    // that none is.
    std::optional<std::chrono::milliseconds> pending;
    std::function<void()> fire;
    int starts = 0;
    // A restart overwrites both the delay and the callback, so however many edits arrive, one
    // callback is waiting. quickEditsGiveOneSave depends on this.
    void start(std::chrono::milliseconds delay, std::function<void()> callback) override {
        pending = delay;
        fire = std::move(callback);
        ++starts;
    }
    // The callback stays stored, but elapse() checks pending first, so a cancelled callback cannot
    // run.
    void cancel() override { pending.reset(); }
    bool isActive() const override { return pending.has_value(); }
    // The clock reaches the pending delay.
    void elapse() {
        // Pending is cleared first, so the callback sees an idle timer and a start() made from
        // inside it survives. The callback runs from a local copy because such a start() assigns
        // to fire, which would otherwise replace the function while it is executing.
        if (pending) {
            pending.reset();
            auto callback = fire;
            callback();
        }
    }
};

// Gives the page a feed object to hold. It delivers nothing by itself; tests deliver changes by
// calling remoteChange.
struct CvrPageEmptyFeed : CommercialRowsFeed { };

// Builds the programme as JSON text, the form loadProgrammeState hands to the page. The tasks
// differ only by trade: {"Roofing", "Glazing"} gives two tasks with the same dates and no
// progress, and an empty list gives an empty "tasks" array.
QString programmeWithTrades(const QStringList &trades) {
    QJsonArray tasks;
    for (const QString &trade : trades) {
        tasks.append(QJsonObject{{"trade", trade},
                                 {"actual", 0},
                                 {"startDate", "2026-03-02T00:00:00.000"},
                                 {"endDate", "2026-03-11T00:00:00.000"},
                                 {"type", "task"}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson());
}

// The two flags cover the access cases: (false, false) is the member who is refused, while either
// flag alone is enough to open the page.
WorkspaceMember member(bool admin, bool commercial) {
    WorkspaceMember out;
    out.id = "m1";
    out.userId = "u1";
    out.workspaceId = "w1";
    out.companyRole = admin ? CompanyRole::companyAdmin : CompanyRole::user;
    out.canViewCommercial = commercial;
    return out;
}

// The record is open until a test sets closedAt. The line keeps its default section, and its id is
// what tests use to tell which record the page has picked.
CvrRecord recordWithLine(const QString &statement, const QString &lineId) {
    CvrRecord record = CvrRecord::blank(statement);
    CvrCostLine line;
    line.id = lineId;
    line.description = "Scaffold";
    record.lines.append(line);
    return record;
}

// QtTest fixture in which each private slot is a test, fed by the slot of the same name ending in
// _data where there is one. A test seeds the stored document, opens the page, then acts on it. The
// page's store and dialogs are lambdas that read the fields below when called, so a test can
// switch a failure on or off, close a gate or queue an answer while the page is open.
class TestCvrPageState : public QObject {
    Q_OBJECT

    std::shared_ptr<CvrFakeCommercialRemote> remote;
    // Shared by the page's store and the stored...() helpers, so a test reads back what the page
    // wrote through the same layer.
    std::shared_ptr<CvrStorage> storage;
    std::unique_ptr<CvrPageState> page;
    // Not owned: the object is handed to the page, so use this pointer only while that page
    // exists. openPage() points it at the new page's timer.
    ManualCvrTimer *timer = nullptr;
    CvrTestGate saveGate;
    CvrTestGate loadGate;
    // When set, a save throws AppError with this text after it has been counted, so a failed
    // attempt still shows in saves.
    std::optional<QString> failSaveWith;
    std::optional<QString> failCloseWith;
    std::optional<QString> programme;
    // The callback the page registered through watchDocument. Calling it with a revision plays the
    // part of the live feed, and a non-empty value shows that the page has started watching.
    std::function<void(std::optional<QString>)> remoteChange;
    // Counts saves that got past saveGate, including those that then fail. A save still held at
    // the gate is not counted yet, and closing a period does not count here.
    int saves = 0;
    // Queued answers for the dialogs, taken from the front. An empty queue acts as a cancelled
    // dialog, so a test that expects a change has to queue its answer first.
    std::deque<std::optional<QString>> names;
    std::deque<bool> confirmations;
    std::deque<std::optional<QDate>> pickedDates;
    QList<CvrConfirmPrompt> prompts;

    // Replaces the project's whole row, writing straight to the remote rather than through the
    // storage. The order of records is kept, and tests rely on it when they index storedRecords().
    // Statement names are the ids in capitals, so "loi" becomes "LOI". Other keys in document
    // stay, but the two set below are overwritten.
    void seed(const QList<CvrRecord> &records, const QStringList &statements = {"main", "loi"},
              QJsonObject document = {}) {
        QJsonArray list;
        for (const CvrRecord &record : records) {
            list.append(record.toJson());
        }
        QJsonArray statementList;
        for (const QString &id : statements) {
            statementList.append(QJsonObject{{"id", id}, {"name", id.toUpper()}});
        }
        document.insert("cvr_records", list);
        document.insert("financial_statements", statementList);
        // Every seeding takes a fresh revision, so seeding again under an open page looks like a
        // save made by another window.
        remote->rows.insert(pageProject, QJsonObject{{"project_id", pageProject},
                                                     {"statement_json", document},
                                                     {"updated_at", remote->nextRevision()}});
    }

    // The page's way to the stored document, with a gate, a failure or a counter put in front of
    // the real storage calls where tests need one.
    CvrPageStore store() {
        CvrPageStore out;
        // The gate comes before the read, so a held load returns the document as it stands when
        // the gate opens, not as it was when the load was asked for.
        out.loadPayload = [this](QString projectId) -> QCoro::Task<CvrProjectPayload> {
            co_await loadGate.pass();
            co_return co_await storage->loadCvrProjectPayload(projectId);
        };
        // The order matters: the gate first, so a held save has no effect yet; then the count, so
        // failures are included; then the failure, so nothing reaches the storage when one is set.
        out.saveRecord = [this](QString projectId, CvrRecord &record) -> QCoro::Task<> {
            co_await saveGate.pass();
            ++saves;
            if (failSaveWith) {
                throw AppError(*failSaveWith);
            }
            co_await storage->saveCvrRecord(projectId, record);
        };
        // Passes neither the save gate nor the save counter, so closing can be made to fail
        // without affecting ordinary saves.
        out.closePeriod = [this](QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                                 QDate next) -> QCoro::Task<CvrRecord> {
            if (failCloseWith) {
                throw AppError(*failCloseWith);
            }
            co_return co_await storage->closeCvrPeriod(projectId, record, snapshot, next);
        };
        out.loadProgrammeState = [this](QString) -> QCoro::Task<std::optional<QString>> {
            // Returned as a const lvalue, so the text is copied out and the member still holds it
            // if the programme is loaded again.
            co_return std::as_const(programme);
        };
        out.loadLabourModel = [](QString projectId) -> QCoro::Task<ProjectLabourModel> {
            ProjectLabourModel model; // no roles: no labour lines
            model.projectId = projectId;
            co_return model;
        };
        out.watchDocument =
            [this](QString,
                   std::function<void(std::optional<QString>)> onChange) -> std::unique_ptr<CommercialRowsFeed> {
            // The callback is kept in the fixture instead of the feed, which lets a test deliver a
            // change at an exact point, such as in the middle of a save.
            remoteChange = std::move(onChange);
            return std::make_unique<CvrPageEmptyFeed>();
        };
        return out;
    }

    // Answers the page's questions from the queues without showing anything. Both removals and the
    // period close draw on the same confirmations queue, so queue answers in the order in which
    // the page will ask.
    CvrPageDialogs dialogs() {
        CvrPageDialogs out;
        out.addSummary = [this]() -> QCoro::Task<std::optional<QString>> { co_return nextName(); };
        out.renameSummary = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return nextName(); };
        out.removeSummary = [this](CvrConfirmPrompt prompt) -> QCoro::Task<bool> { co_return confirm(prompt); };
        out.removeLine = [this](CvrConfirmPrompt prompt) -> QCoro::Task<bool> { co_return confirm(prompt); };
        // Closing has no prompt text here, so an empty prompt is recorded. After a close,
        // prompts.last() is that empty one.
        out.closePeriod = [this](QDate, QDate) -> QCoro::Task<bool> { co_return confirm({}); };
        out.pickPeriodEnding = [this](QDate) -> QCoro::Task<std::optional<QDate>> {
            // An empty queue and a queued nullopt both reach the page as a dismissed picker. The
            // front is copied before it is popped.
            std::optional<QDate> date = pickedDates.empty() ? std::nullopt : pickedDates.front();
            if (!pickedDates.empty()) {
                pickedDates.pop_front();
            }
            co_return date;
        };
        return out;
    }

    std::optional<QString> nextName() {
        std::optional<QString> name = names.empty() ? std::nullopt : names.front();
        if (!names.empty()) {
            names.pop_front();
        }
        return name;
    }
    // The prompt is recorded even when the answer is no, so its wording can be checked either way.
    // With nothing queued the answer is no, which means a forgotten answer leaves the record as it
    // was.
    bool confirm(const CvrConfirmPrompt &prompt) {
        prompts.append(prompt);
        const bool answer = !confirmations.empty() && confirmations.front();
        if (!confirmations.empty()) {
            confirmations.pop_front();
        }
        return answer;
    }

    // Seed before calling this, since the first load runs inside it. The default member is an
    // administrator without the commercial flag, which is enough for access. The project's id and
    // name are overwritten whatever project is passed in.
    void openPage(std::optional<WorkspaceMember> who = member(true, false), Project project = Project()) {
        auto manual = std::make_unique<ManualCvrTimer>();
        // Taken before the unique_ptr is moved into the page; afterwards manual is empty.
        timer = manual.get();
        project.id = pageProject;
        project.projectName = "Riverside";
        // Today is fixed, so dates the page derives from it do not change with the day the tests
        // run.
        page = std::make_unique<CvrPageState>(CvrPageState::Options{pageProject, [] { return QDate(2026, 12, 17); }},
                                              store(), dialogs(), std::move(manual));
        page->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(who));
        page->setProject(pellorin::state::AsyncValue<Project>::data(project));
        settle();
    }

    // Runs the events that are already waiting and returns without letting time pass. That is
    // enough here because the fixture's store calls wait on nothing but the gates, and the manual
    // timer needs no real delay.
    static void settle() { QCoreApplication::processEvents(); }

    // Asks the storage directly, past loadGate, so it works even while the page's own load is
    // held. A document without a revision gives an empty string.
    QString storedRevision() {
        return async::waitForTask(storage->loadCvrProjectPayload(pageProject))
            .document.readRevision()
            .value_or(QString());
    }

    QList<CvrRecord> storedRecords() { return async::waitForTask(storage->loadCvrProjectPayload(pageProject)).records; }

    // Follows the page's contract for edits: alter the record in place, then call changed(), which
    // refreshes the view and schedules the save. The record must have at least one line.
    void editLine(const QString &description) {
        page->record()->lines.first().description = description;
        page->changed();
    }

private Q_SLOTS:
    // Runs before each test and each data row. The page is not built here, because the document
    // has to be seeded first. Gates and failures are fields of the fixture, so a value left by one
    // row would otherwise carry over to the next.
    void init() {
        remote = std::make_shared<CvrFakeCommercialRemote>();
        storage =
            std::make_shared<CvrStorage>(std::make_shared<CommercialStatementStorage>(remote, cvrMemoryTextStore()));
        saveGate.closed = false;
        loadGate.closed = false;
        failSaveWith.reset();
        failCloseWith.reset();
        programme.reset();
        // Drops the callback of the previous test's page, which no longer exists.
        remoteChange = nullptr;
        saves = 0;
        names.clear();
        confirmations.clear();
        pickedDates.clear();
        prompts.clear();
    }
    // The store and dialog lambdas refer to this fixture, so the page goes first, before init()
    // replaces the storage. This runs after a failed test as well.
    void cleanup() { page.reset(); }

    // The numbers are positions in the projects and members lists of accessBody, so the columns
    // and those lists have to stay in the same order.
    void accessBody_data() {
        QTest::addColumn<int>("projectState"); // 0 loading, 1 error, 2 value
        QTest::addColumn<int>("memberState");  // 0 loading, 1 none, 2 denied, 3 commercial, 4 admin, 5 failed
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("project loading") << 0 << 4 << int(CvrPageBodyKind::projectLoading) << false;
        QTest::newRow("project error") << 1 << 4 << int(CvrPageBodyKind::projectError) << false;
        QTest::newRow("member loading") << 2 << 0 << int(CvrPageBodyKind::memberLoading) << false;
        QTest::newRow("neither administrator nor commercial") << 2 << 2 << int(CvrPageBodyKind::accessDenied) << false;
        // Access is refused only to a member who is known to lack both rights. A missing member
        // record or a failed read opens the page.
        QTest::newRow("no member record") << 2 << 1 << int(CvrPageBodyKind::loaded) << true;
        QTest::newRow("member could not be read") << 2 << 5 << int(CvrPageBodyKind::loaded) << true;
        QTest::newRow("commercial member") << 2 << 3 << int(CvrPageBodyKind::loaded) << true;
        QTest::newRow("company administrator") << 2 << 4 << int(CvrPageBodyKind::loaded) << true;
    }
    // Builds the page directly instead of through openPage(), because the member and project must
    // also be tried while loading or failed.
    void accessBody() {
        QFETCH(int, projectState);
        QFETCH(int, memberState);
        QFETCH(int, kind);
        QFETCH(bool, loads);
        seed({});
        page = std::make_unique<CvrPageState>(CvrPageState::Options{pageProject}, store(), dialogs(),
                                              std::make_unique<ManualCvrTimer>());
        using MemberValue = pellorin::state::AsyncValue<std::optional<WorkspaceMember>>;
        const QList<MemberValue> members{
            MemberValue::loading(),
            MemberValue::data(std::nullopt),
            MemberValue::data(member(false, false)),
            MemberValue::data(member(false, true)),
            MemberValue::data(member(true, false)),
            MemberValue::error(std::make_exception_ptr(AppError("offline"))),
        };
        Project project;
        project.id = pageProject;
        project.projectName = "Riverside";
        const QList<pellorin::state::AsyncValue<Project>> projects{
            pellorin::state::AsyncValue<Project>::loading(),
            pellorin::state::AsyncValue<Project>::error(std::make_exception_ptr(AppError("Project not found"))),
            pellorin::state::AsyncValue<Project>::data(project),
        };
        page->setMember(members[memberState]);
        page->setProject(projects[projectState]);
        settle();
        QCOMPARE(int(page->bodyKind()), kind);
        const CvrPageFrame frame = page->frame();
        // The page's actions depend on the project alone: they are present once it is known, even
        // while the member is loading or access is denied. Duplicate and save are enabled only in
        // the rows that load.
        QCOMPARE(frame.hasActions, projectState == 2);
        QCOMPARE(frame.subtitle, projectState == 2 ? QStringLiteral("Riverside / CVR")
                                                   : QStringLiteral("Loading project profitability."));
        QCOMPARE(frame.currentPath, QStringLiteral("/projects/project-cvr/cvr"));
        QCOMPARE(frame.duplicateEnabled, loads);
        QCOMPARE(frame.saveButton.enabled, loads);
        // A page that is refused or still waiting must not read the commercial document at all,
        // not merely hide it.
        QCOMPARE(remote->reads > 0, loads);
        if (projectState == 1) {
            QCOMPARE(page->errorText(), QStringLiteral("Project not found"));
        }
    }

    // The closed record comes first in the document and the other statement's record second, so
    // taking the first record found, or the first open one, would fail. The page has to choose the
    // first statement and then its open record.
    void firstLoadPicksStatementAndRecord() {
        CvrRecord closed = recordWithLine("main", "closed-line");
        closed.closedAt = Instant::parse("2026-10-31T17:00:00Z");
        seed({closed, recordWithLine("loi", "loi-line"), recordWithLine("main", "open-line")});
        openPage();
        QCOMPARE(page->statementId(), std::optional<QString>("main"));
        QCOMPARE(page->record()->lines.first().id, QStringLiteral("open-line"));
        // Opening a stored record is not an edit: it counts as saved and writes nothing.
        QVERIFY(page->isSaved());
        QCOMPARE(page->saveButton().label, QStringLiteral("Saved"));
        QCOMPARE(saves, 0);
    }

    // Statement "main" has no record, so the page makes a blank one, which is unsaved until
    // stored. The page is built by hand because the spy has to be connected before the member and
    // project start the load that emits the signal.
    void blankRecordOffersSetUpOnce() {
        seed({recordWithLine("loi", "loi-line")}, {"main", "loi"});
        auto manual = std::make_unique<ManualCvrTimer>();
        timer = manual.get();
        page =
            std::make_unique<CvrPageState>(CvrPageState::Options{pageProject}, store(), dialogs(), std::move(manual));
        QSignalSpy setup(page.get(), &CvrPageState::initialSetupRequested);
        page->setMember(pellorin::state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt));
        Project project;
        project.id = pageProject;
        page->setProject(pellorin::state::AsyncValue<Project>::data(project));
        settle();
        QCOMPARE(page->bodyKind(), CvrPageBodyKind::loaded);
        QVERIFY(page->record()->lines.isEmpty());
        QVERIFY(!page->isSaved());
        QCOMPARE(page->saveButton().label, QStringLiteral("Save"));
        QCOMPARE(setup.size(), 1);
        // A switch to another statement without a live record does not offer it again.
        async::waitForTask(page->selectStatement("loi"));
        QCOMPARE(page->record()->lines.first().id, QStringLiteral("loi-line"));
        // Delivering the same project again, as a refresh of it would, must not repeat the offer.
        page->setProject(pellorin::state::AsyncValue<Project>::data(project));
        settle();
        QCOMPARE(setup.size(), 1);
    }

    void noStatementsWorksOnTheCombinedProject() {
        // A document without statements still has the project's own statement; a payload whose
        // statement list the project cannot name falls back to it, never to nothing.
        seed({}, {});
        openPage();
        QVERIFY(page->statementId().has_value());
        QCOMPARE(page->record()->financialStatementId, *page->statementId());
    }

    void failedFirstLoadShowsItsErrorAndRetries() {
        seed({});
        // Text where a list of records belongs makes the load fail. This row replaces the one
        // seeded just above.
        remote->rows.insert(pageProject, QJsonObject{{"project_id", pageProject},
                                                     {"statement_json", QJsonObject{{"cvr_records", "broken"}}},
                                                     {"updated_at", remote->nextRevision()}});
        openPage();
        QCOMPARE(page->bodyKind(), CvrPageBodyKind::loadFailed);
        QVERIFY(!page->isLoading());
        QVERIFY(!page->errorText().isEmpty());
        // The document is repaired first; retryLoad() then loads with the member and project the
        // page already has.
        seed({recordWithLine("main", "l1")});
        page->retryLoad();
        settle();
        QCOMPARE(page->bodyKind(), CvrPageBodyKind::loaded);
    }

    void closedRecordIgnoresChanges() {
        CvrRecord closed = recordWithLine("main", "c1");
        closed.closedAt = Instant::parse("2026-10-31T17:00:00Z");
        seed({closed, recordWithLine("main", "l1")});
        openPage();
        // The period list starts with the live record, so last() is the closed one.
        async::waitForTask(page->selectPeriod(cvrPeriodKey(page->periodRecordsForSelectedStatement().last())));
        QVERIFY(page->record()->isClosed());
        // Taken after the switch, so the comparison covers the edit alone.
        const int revision = page->revision();
        editLine("Changed");
        QCOMPARE(page->revision(), revision);
        QVERIFY(!timer->pending);
        QCOMPARE(page->saveButton().label, QStringLiteral("Closed period"));
        QVERIFY(!page->saveButton().enabled);
    }

    // Each edit restarts the delay instead of adding a save. The 20 edits of the loop, "Edit 0" to
    // "Edit 19", and the one before them give a single write holding the last text.
    void quickEditsGiveOneSave() {
        seed({recordWithLine("main", "l1")});
        openPage();
        QSignalSpy refreshes(page.get(), &CvrPageState::stateChanged);
        editLine("One refresh");
        QCOMPARE(refreshes.size(), 1); // one change is one refresh
        for (int i = 0; i < 20; ++i) {
            editLine(QString("Edit %1").arg(i));
            QCOMPARE(timer->pending, std::optional(CvrPageState::saveDelay));
        }
        QCOMPARE(saves, 0);
        timer->elapse();
        settle();
        QCOMPARE(saves, 1);
        QCOMPARE(storedRecords().first().lines.first().description, QStringLiteral("Edit 19"));
        QVERIFY(page->isSaved());
    }

    // The first save is held at the gate while a second edit arrives. Its timer elapses during
    // that save and must not start another beside it. Once the gate opens, the held save counts as
    // 1, the page finds the record has changed since, and it saves again, giving 2.
    void editDuringSaveSavesAgain() {
        seed({recordWithLine("main", "l1")});
        openPage();
        editLine("First");
        // Closed before the timer elapses, so the save is caught before it reaches the storage.
        saveGate.closed = true;
        timer->elapse();
        settle();
        QVERIFY(page->isSaving());
        QCOMPARE(page->saveButton().label, QStringLiteral("Saving"));
        editLine("Second");
        timer->elapse(); // joins the running save
        saveGate.open();
        settle();
        QCOMPARE(saves, 2);
        QVERIFY(page->isSaved());
        QVERIFY(!page->isSaving());
        QCOMPARE(storedRecords().first().lines.first().description, QStringLiteral("Second"));
    }

    // After a failure the edit stays on the page and the record stays unsaved. The next edit
    // starts the delay again, and that save carries the current text.
    void failedSaveKeepsEditsAndTriesAgain() {
        seed({recordWithLine("main", "l1")});
        openPage();
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        failSaveWith = "The server is unreachable.";
        editLine("Kept");
        timer->elapse();
        settle();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("CVR could not be saved: The server is unreachable."));
        QCOMPARE(page->saveButton().label, QStringLiteral("Save"));
        QVERIFY(!page->isSaved());
        QCOMPARE(page->record()->lines.first().description, QStringLiteral("Kept"));
        QVERIFY(!timer->pending); // no automatic retry
        failSaveWith.reset();
        editLine("Kept again");
        timer->elapse();
        settle();
        QVERIFY(page->isSaved());
        QCOMPARE(storedRecords().first().lines.first().description, QStringLiteral("Kept again"));
    }

    void liveWatch_data() {
        // 0 saving, 1 unsaved, 2 the page's own save, 3 different, 4 revision moves, 5 the revision held,
        // unsaved
        QTest::addColumn<int>("situation");
        // An empty message means that nothing may be shown. The description is the line's text on
        // the page once everything has settled, which tells whether the page kept its own record
        // or took the stored one.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("description");
        QTest::newRow("saving") << 0 << ""
                                << "Mine";
        QTest::newRow("unsaved edits") << 1
                                       << "The Financial Statement or CVR changed elsewhere. Save or reload "
                                          "before continuing."
                                       << "Mine";
        QTest::newRow("the echo of the page's own save") << 2 << ""
                                                         << "Mine";
        QTest::newRow("different") << 3 << "CVR updated live."
                                   << "Theirs";
        QTest::newRow("edit during the reload") << 4 << ""
                                                << "Mine again";
        QTest::newRow("the document already held, with unsaved edits") << 5 << ""
                                                                       << "Unsaved";
    }
    // The page first saves an edit, so it begins with a record that matches the store. Each
    // situation then sets up the state in which the change arrives, delivers it through
    // remoteChange, and releases what it held.
    void liveWatch() {
        QFETCH(int, situation);
        QFETCH(QString, message);
        QFETCH(QString, description);
        seed({recordWithLine("main", "l1")});
        openPage();
        editLine("Mine");
        timer->elapse();
        settle();
        QVERIFY(page->isSaved());
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        // Another window's save delivers the revision it stored.
        std::optional<QString> revision;
        if (situation == 3 || situation == 4) {
            // Written by seeding, not through the page, so the page holds an older revision than
            // the store when the change arrives.
            CvrRecord theirs = storedRecords().first();
            theirs.lines.first().description = "Theirs";
            seed({theirs});
            revision = storedRevision();
        } else if (situation == 1) {
            revision = QStringLiteral("a revision stored elsewhere");
        } else if (situation == 2) {
            revision = storedRevision(); // the echo of the page's own save
        }
        if (situation == 0) {
            // Holds a save at the gate, so the change arrives while the page is saving. The
            // revision delivered is empty in this situation.
            editLine("Mine");
            saveGate.closed = true;
            timer->elapse();
        } else if (situation == 1) {
            editLine("Mine");
        } else if (situation == 4) {
            // Closed after storedRecords() and the revision have been read. It holds the reload
            // that the change sets off.
            loadGate.closed = true;
        }
        if (situation == 5) {
            // Read from the payload the page holds, before the edit. Even with unsaved edits, a
            // change to that same revision must not raise the warning.
            revision = page->payload()->document.readRevision().value_or(QString());
            QVERIFY(!revision->isEmpty());
            editLine("Unsaved");
        }
        QVERIFY(remoteChange);
        remoteChange(revision);
        settle();
        if (situation == 4) {
            // The reload has begun but is held. An edit made now is newer than what the reload
            // will bring, so "Mine again" has to survive and "CVR updated live." must not appear.
            editLine("Mine again");
            loadGate.open();
            settle();
        }
        if (situation == 0) {
            saveGate.open();
            settle();
        }
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(messages[0][0].toString(), message);
        }
        QCOMPARE(page->record()->lines.first().description, description);
    }

    // A project with no stored document: the feed's first delivery carries no revision and is no
    // change; another window storing the document afterwards is one.
    void freshProjectFirstDeliveryIsNoChange_data() {
        QTest::addColumn<bool>("storedElsewhere");
        QTest::newRow("first delivery without a revision") << false;
        QTest::newRow("then another window stores the document") << true;
    }
    // Nothing is seeded, so the remote has no row for the project and the page opens on an unsaved
    // blank record.
    void freshProjectFirstDeliveryIsNoChange() {
        QFETCH(bool, storedElsewhere);
        openPage();
        QCOMPARE(page->bodyKind(), CvrPageBodyKind::loaded);
        QVERIFY(!page->isSaved());
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        QVERIFY(remoteChange);
        remoteChange(std::nullopt);
        settle();
        QCOMPARE(messages.size(), 0);
        if (storedElsewhere) {
            seed({recordWithLine("main", "theirs")});
            // The page is still unsaved, so the new document brings the warning instead of
            // replacing the record.
            remoteChange(storedRevision());
            settle();
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0][0].toString(), cvr_page_state::changedElsewhere);
        }
    }

    // Leaving a statement stores a pending edit at once, without waiting for the timer, which is
    // never made to elapse here.
    void switchingStatementSavesFirst() {
        seed({recordWithLine("main", "l1"), recordWithLine("loi", "loi-line")});
        openPage();
        editLine("Before switching");
        // Connected after the edit, so its refresh is not counted. Choosing the current statement
        // or period must return before saving, even though an edit is waiting.
        QSignalSpy refreshes(page.get(), &CvrPageState::stateChanged);
        async::waitForTask(page->selectStatement("main")); // the same statement: nothing
        async::waitForTask(page->selectPeriod("live"));    // the same period: nothing
        QCOMPARE(saves, 0);
        QCOMPARE(refreshes.size(), 0);
        async::waitForTask(page->selectStatement("loi"));
        QCOMPARE(saves, 1);
        QCOMPARE(page->statementId(), std::optional<QString>("loi"));
        QCOMPARE(page->record()->lines.first().id, QStringLiteral("loi-line"));
        QVERIFY(page->isSaved());
        const QList<CvrRecord> stored = storedRecords();
        QCOMPARE(stored.first().lines.first().description, QStringLiteral("Before switching"));
    }

    void failedSaveStopsTheSwitch_data() {
        QTest::addColumn<bool>("period");
        QTest::newRow("statement") << false;
        QTest::newRow("period") << true;
    }
    // A failed save has to keep the page where it is, since moving on would drop the edit. Two
    // attempts show that the first failure does not block the second or let it skip the save.
    void failedSaveStopsTheSwitch() {
        QFETCH(bool, period);
        CvrRecord closed = recordWithLine("main", "c1");
        closed.closedAt = Instant::parse("2026-10-31T17:00:00Z");
        seed({closed, recordWithLine("main", "l1"), recordWithLine("loi", "loi-line")});
        openPage();
        failSaveWith = "Offline.";
        editLine("Unstored");
        const QString closedKey = cvrPeriodKey(page->periodRecordsForSelectedStatement().last());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (period) {
                async::waitForTask(page->selectPeriod(closedKey));
            } else {
                async::waitForTask(page->selectStatement("loi"));
            }
            QCOMPARE(saves, attempt); // each switch tries to save first
            QCOMPARE(page->statementId(), std::optional<QString>("main"));
            QVERIFY(!page->record()->isClosed());
            QCOMPARE(page->record()->lines.first().description, QStringLiteral("Unstored"));
            QVERIFY(!page->isSaved());
        }
        failSaveWith.reset();
        if (period) {
            async::waitForTask(page->selectPeriod(closedKey));
            QVERIFY(page->record()->isClosed());
        } else {
            async::waitForTask(page->selectStatement("loi"));
            QCOMPARE(page->statementId(), std::optional<QString>("loi"));
        }
        // The records were seeded as closed, live, "loi". Index 1 is the live one, so saving has
        // replaced it in its place in the document.
        QCOMPARE(storedRecords()[1].lines.first().description, QStringLiteral("Unstored"));
    }

    // The older period is seeded before the newer, so newest first is the page's own ordering.
    // "main" has no live record, so its list is one blank plus two closed, three in all, and the
    // record of "loi" is left out.
    void periodListAndSwitchBack() {
        CvrRecord older = recordWithLine("main", "old");
        older.periodEnding = QDate(2026, 9, 30);
        older.closedAt = Instant::parse("2026-10-01T09:00:00Z");
        CvrRecord newer = recordWithLine("main", "new");
        newer.periodEnding = QDate(2026, 10, 31);
        newer.closedAt = Instant::parse("2026-11-01T09:00:00Z");
        seed({older, newer, recordWithLine("loi", "loi-line")});
        openPage();
        const QList<CvrRecord> periods = page->periodRecordsForSelectedStatement();
        QCOMPARE(periods.size(), 3);
        QVERIFY(!periods[0].isClosed()); // the new blank live record first
        QCOMPARE(periods[1].lines.first().id, QStringLiteral("new"));
        QCOMPARE(periods[2].lines.first().id, QStringLiteral("old"));
        async::waitForTask(page->selectPeriod(cvrPeriodKey(periods[2])));
        QCOMPARE(page->record()->lines.first().id, QStringLiteral("old"));
        QCOMPARE(saves, 1); // the blank live record was unsaved: stored before leaving it
        async::waitForTask(page->selectPeriod("live"));
        QVERIFY(!page->record()->isClosed());
        QVERIFY(page->isSaved());
    }

    void pickingAPeriodEnding() {
        CvrRecord closed = recordWithLine("main", "c1");
        closed.periodEnding = QDate(2026, 10, 31);
        closed.closedAt = Instant::parse("2026-11-01T09:00:00Z");
        CvrRecord otherStatement = recordWithLine("loi", "x");
        otherStatement.periodEnding = QDate(2026, 12, 5);
        otherStatement.closedAt = Instant::parse("2026-12-06T09:00:00Z");
        seed({closed, otherStatement, recordWithLine("main", "l1")});
        openPage();
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        // One answer for each call of pickPeriod() below: a day already closed on this statement,
        // a dismissed picker, and a day closed only on "loi".
        pickedDates = {QDate(2026, 10, 31), std::nullopt, QDate(2026, 12, 5)};
        async::waitForTask(page->pickPeriod());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("That reporting period has already been closed."));
        QVERIFY(!timer->pending);
        async::waitForTask(page->pickPeriod()); // dismissed
        QVERIFY(!timer->pending);
        async::waitForTask(page->pickPeriod()); // another statement's closed day is free
        QCOMPARE(page->record()->periodEnding, QDate(2026, 12, 5));
        QCOMPARE(timer->pending, std::optional(CvrPageState::saveDelay));
    }

    // Tries three closes in turn: declined, refused by the store, and carried out. The first two
    // must leave the live record open with its period ending unchanged.
    void closingAPeriod() {
        CvrRecord live = recordWithLine("main", "l1");
        live.periodEnding = QDate(2026, 1, 31);
        seed({live});
        openPage();
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        confirmations = {false};
        async::waitForTask(page->closeCurrentPeriod());
        // Seeding puts rows straight into the remote and is not counted, so zero shows that a
        // declined close stored nothing.
        QCOMPARE(remote->writes, 0);
        QVERIFY(!page->record()->isClosed());

        failCloseWith = "Refused.";
        confirmations = {true};
        async::waitForTask(page->closeCurrentPeriod());
        QCOMPARE(messages.last()[0].toString(), QStringLiteral("CVR period could not be closed: Refused."));
        QCOMPARE(page->record()->periodEnding, QDate(2026, 1, 31));

        failCloseWith.reset();
        confirmations = {true};
        async::waitForTask(page->closeCurrentPeriod());
        QCOMPARE(messages.last()[0].toString(), QStringLiteral("31 Jan 2026 closed. The next live CVR is ready."));
        QVERIFY(!page->record()->isClosed());
        // The next period ends one month later, kept within the month: 31 January becomes 28
        // February, as 2026 is not a leap year.
        QCOMPARE(page->record()->periodEnding, QDate(2026, 2, 28));
        QVERIFY(page->isSaved());
        const QList<CvrRecord> stored = storedRecords();
        QCOMPARE(stored.size(), 2);
        // The closed period keeps the first place and the new live record follows it.
        QVERIFY(stored[0].isClosed());
        QCOMPARE(page->periodRecordsForSelectedStatement().size(), 2);
    }

    void summariesAndLines() {
        seed({CvrRecord::blank("main")});
        openPage();
        // The spaces are trimmed before the name is stored. The new summary goes to the end of the
        // list, which is why last() finds it.
        names = {QStringLiteral("  Design fees ")};
        async::waitForTask(page->addSection());
        const CvrSectionDefinition fees = page->record()->sections.last();
        QVERIFY(fees.id.startsWith("custom-"));
        QCOMPARE(fees.name, QStringLiteral("Design fees"));
        QCOMPARE(fees.baseSection, CvrSection::preliminaries);
        // A line added to a custom summary carries that summary's id. One added to a built-in
        // summary has no custom id and is placed by its section.
        page->addLine(fees.id);
        page->addLine(cvrSectionKey(CvrSection::subcontractors));
        QCOMPARE(page->record()->lines[0].customSectionId, std::optional<QString>(fees.id));
        QCOMPARE(page->record()->lines[1].customSectionId, std::nullopt);
        QCOMPARE(page->record()->lines[1].section, CvrSection::subcontractors);

        // A cancelled, empty or unchanged name changes nothing.
        const int revision = page->revision();
        // The third name equals the current one. The revision is compared after all three renames,
        // so none of them may count as a change.
        names = {std::nullopt, QStringLiteral("   "), QStringLiteral("Design fees")};
        for (int i = 0; i < 3; ++i) {
            async::waitForTask(page->renameSection(fees.id));
        }
        QCOMPARE(page->revision(), revision);

        // Moves at the ends do nothing.
        page->moveSection(page->record()->sections.first().id, -1);
        page->moveSection(fees.id, +1);
        QCOMPARE(page->revision(), revision);
        // The custom summary was last, so one step up puts it second from the end.
        page->moveSection(fees.id, -1);
        QCOMPARE(page->record()->sections.at(page->record()->sections.size() - 2).id, fees.id);

        // The first removal is declined and the second agreed. Of the two lines added above, the
        // one in the custom summary goes with it and the subcontractors line remains.
        confirmations = {false, true};
        async::waitForTask(page->removeSection(fees.id));
        QVERIFY(page->record()->hasSection(fees.id));
        async::waitForTask(page->removeSection(fees.id));
        QVERIFY(!page->record()->hasSection(fees.id));
        QCOMPARE(page->record()->lines.size(), 1);
        QCOMPARE(prompts.last().text,
                 QStringLiteral("This will remove the summary and its 1 cost line from this CVR."));
    }

    void checkingProgrammeTrades_data() {
        QTest::addColumn<QStringList>("trades");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saves");
        QTest::newRow("none") << QStringList() << "The CVR already contains all available programme trades." << false;
        QTest::newRow("one") << QStringList{"Roofing"} << "1 new programme trade added." << true;
        QTest::newRow("three") << QStringList{"Roofing", "Glazing", "Drylining"} << "3 new programme trades added."
                               << true;
    }
    // The local saves from the data row hides the fixture's counter of the same name. Here it
    // tells whether a save should be waiting on the timer.
    void checkingProgrammeTrades() {
        QFETCH(QStringList, trades);
        QFETCH(QString, message);
        QFETCH(bool, saves);
        programme = programmeWithTrades(trades);
        seed({CvrRecord::blank("main")});
        openPage();
        // The first load already brought them in; strip them to see the check add them back.
        const qsizetype loaded = page->record()->lines.size();
        QCOMPARE(loaded, trades.size());
        // Cleared without calling changed(), so the page is not told. The lines are simply absent
        // when the check compares the record with the programme.
        page->record()->lines.clear();
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        page->refreshProgrammeTrades();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), message);
        QCOMPARE(timer->pending.has_value(), saves);
    }

    void removedLinkedLineStaysOut() {
        programme = programmeWithTrades({"Roofing"});
        seed({CvrRecord::blank("main")});
        openPage();
        QCOMPARE(page->record()->lines.size(), 1);
        // A copy, because the removal below takes the line out of the list while its id is still
        // needed.
        const CvrCostLine linked = page->record()->lines.first();
        QVERIFY(linked.sourceManaged);
        confirmations = {true};
        async::waitForTask(page->removeLine(linked.id));
        QCOMPARE(prompts.last().text,
                 QStringLiteral("This linked row will be omitted from the live CVR and will not be "
                                "automatically added again."));
        QVERIFY(page->record()->lines.isEmpty());
        QSignalSpy messages(page.get(), &CvrPageState::messageShown);
        // The programme still lists Roofing. The removal has to be remembered, or this check would
        // bring the line straight back.
        page->refreshProgrammeTrades();
        QVERIFY(page->record()->lines.isEmpty());
        QCOMPARE(messages[0][0].toString(), QStringLiteral("The CVR already contains all available programme trades."));
    }

    // Text over 100, text that is not a number and empty text are all ignored: the margin stays at
    // the blank record's 15 and no save is scheduled. Negative values are accepted.
    void proposedMargin() {
        seed({recordWithLine("main", "l1")});
        openPage();
        for (const QString &refused : {QStringLiteral("101"), QStringLiteral("abc"), QString()}) {
            page->setProposedMarginText(refused);
        }
        QCOMPARE(page->record()->proposedMarginPercent, 15.0);
        QVERIFY(!timer->pending);
        page->setProposedMarginText("-12.5");
        QCOMPARE(page->record()->proposedMarginPercent, -12.5);
        QVERIFY(timer->pending);
    }

    void bodyDescription() {
        seed({recordWithLine("main", "l1")});
        openPage();
        CvrLoadedBody body = page->loadedBody();
        QVERIFY(body.open);
        QVERIFY(!body.transfersEnabled); // one line
        QCOMPARE(body.metrics.size(), 8);
        QCOMPARE(body.blocks.last(), CvrLoadedBody::Block::columnGuide);
        const QList<CvrSectionDefinition> sections = page->record()->sections;
        QCOMPARE(body.sections.size(), sections.size());
        for (qsizetype i = 0; i < sections.size(); ++i) {
            const CvrSectionPanelModel &panel = body.sections[i];
            const QString id = sections[i].id;
            // An action that is not available is an empty function, so the view can decide by
            // testing it. The first summary has no moveUp, the last no moveDown, and
            // "provisionalSums" has no addLine.
            QCOMPARE(bool(panel.moveUp), i > 0);
            QCOMPARE(bool(panel.moveDown), i < sections.size() - 1);
            QCOMPARE(bool(panel.addLine), id != "provisionalSums");
            QCOMPARE(bool(panel.checkProgrammeTrades), id == "subcontractors");
            QCOMPARE(bool(panel.copyPreviousPrelims), id == "preliminaries");
            QVERIFY(panel.rename && panel.remove && panel.transfers);
        }
        QCOMPARE(body.sections[sections.indexOf(sections.first())].lineIds,
                 sections.first().id == "preliminaries" ? QStringList{"l1"} : QStringList());
        // Calls the action as the view would. The local sections list was copied before the move,
        // so its first entry should now be second in the record.
        body.sections[0].moveDown();
        QCOMPARE(page->record()->sections[1].id, sections[0].id);
        QVERIFY(timer->pending);

        page->addLine("preliminaries");
        QVERIFY(page->loadedBody().transfersEnabled);

        CvrRecord closed = recordWithLine("main", "c1");
        closed.closedAt = Instant::parse("2026-10-31T17:00:00Z");
        // Stores the move and the added line first, so the records read back below include them
        // before the closed one is appended.
        timer->elapse();
        settle();
        QList<CvrRecord> stored = storedRecords();
        stored.append(closed);
        seed(stored);
        // The old page is destroyed before a new one opens on the reseeded document, so the live
        // watch plays no part here.
        page.reset();
        openPage();
        async::waitForTask(page->selectPeriod(cvrPeriodKey(closed)));
        const CvrLoadedBody review = page->loadedBody();
        QVERIFY(!review.open);
        // A closed period shows a read-only review: the closed banner and review take the place of
        // the editing blocks, and no summary panels are built.
        QCOMPARE(review.blocks,
                 (QList<CvrLoadedBody::Block>{CvrLoadedBody::Block::hero, CvrLoadedBody::Block::metrics,
                                              CvrLoadedBody::Block::marginTarget, CvrLoadedBody::Block::closedBanner,
                                              CvrLoadedBody::Block::closedReview}));
        QVERIFY(review.sections.isEmpty());
    }

    // dispose() cancels the waiting timer, yet the edit must still be stored. The timer is not
    // made to elapse, so the write can come only from the last save made on closing, which has to
    // finish around the destruction of the page.
    void unsavedEditsGoToALastSaveOnClose() {
        seed({recordWithLine("main", "l1")});
        openPage();
        editLine("Typed before leaving");
        page->dispose();
        QVERIFY(!timer->pending);
        settle();
        page.reset();
        settle();
        QCOMPARE(storedRecords().first().lines.first().description, QStringLiteral("Typed before leaving"));
    }
};

} // namespace

// The include below brings in the generated meta-object code for the Q_OBJECT classes defined in
// this source. Without it their signals and slots would have no definitions to link against.
PELLORIN_TEST_MAIN(TestCvrPageState)
#include "test_cvr_page_state.moc"
