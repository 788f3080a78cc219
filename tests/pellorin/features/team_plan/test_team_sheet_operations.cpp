// The team sheet's operations as a user reaches them on the page, over fake stores: placing, the
// save queue, publishing, site resources, holidays and sickness, training, standard hours, the
// site-manager move, the download and the labour comment field.

#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_comment_field.h"
#include "features/team_plan/presentation/team_sheet_drag.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "features/team_plan/presentation/team_sheet_to_place_panel.h"
#include "features/team_plan/presentation/team_sheet_ports.h"
#include "shared/kit/text_labels.h"
#include "shared/sync/background_sync.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include "core/pdf/pdf_output.h"

#include <QTemporaryDir>

#include "event_turns.h"
#include "pdf_readback.h"
#include "team_sheet_fixture.h"
#include "test_registry.h"

namespace {

// The week of Monday 10 March 2025.
const QDate opsWeek(2025, 3, 10);

// The one id serves as both member id and user id, so "ann" finds the same person in stored rows,
// pool entries and drags.
WorkspaceMember opsOperative(const QString &id, const QString &name) {
    WorkspaceMember member;
    member.id = id;
    member.userId = id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = AccessRole::siteOperative;
    return member;
}

// Without a manager the name stays unset rather than empty. The finish at the end of 2025 keeps a
// project running through each week these tests show, so only its start date decides when it
// begins.
MasterProgrammeProjectRow opsProject(const QString &id, QDate start, std::optional<QString> manager = std::nullopt) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.workspaceId = QStringLiteral("w1");
    row.project.projectName = QStringLiteral("Project ") + id;
    row.project.status = ProjectStatus::active;
    row.project.siteManagerName = manager;
    row.start = start;
    row.finish = QDate(2025, 12, 31);
    return row;
}

// Days are numbered from Monday as 1, so {1, 4} means Monday and Thursday of opsWeek. The
// operative's id and name come from the member, which keeps the row matched to the person the
// fixture lists.
TeamSheetAssignment opsRow(const QString &project, const WorkspaceMember &person, TeamSheetDaySet days,
                           const QString &comments = {}) {
    TeamSheetAssignment row;
    row.weekStart = opsWeek;
    row.projectId = project;
    row.operativeId = person.id;
    row.operativeName = person.displayName();
    row.jobDescription = QStringLiteral("Site Operative");
    row.days = days;
    row.comments = comments;
    return row;
}

// Both dates count as leave: a period from 13 March to 13 March takes out exactly that Thursday.
ResourceLeavePeriod opsLeave(const QString &role, const QString &name, QDate from, QDate to) {
    ResourceLeavePeriod period;
    period.roleKey = role;
    period.personName = name;
    period.startDate = from;
    period.endDate = to;
    return period;
}

// Shared by all the tests and const, so no test can change a person under another. Tests refer to
// them by the ids "ann" and "bob".
const WorkspaceMember opsAnn = opsOperative(QStringLiteral("ann"), QStringLiteral("Ann Archer"));
const WorkspaceMember opsBob = opsOperative(QStringLiteral("bob"), QStringLiteral("Bob Baker"));

// These small coroutines wrap a ready answer as a task. The lambdas that stand in for dialogs call
// them instead of being coroutines themselves, so a lambda's captures are used only during the
// call and the answer travels in the task.
QCoro::Task<std::optional<TeamSheetDaySet>> opsDays(std::optional<TeamSheetDaySet> days) { co_return days; }
QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> opsPeriods(std::optional<QList<ResourceLeavePeriod>> list) {
    co_return list;
}
QCoro::Task<std::optional<QList<TeamSheetOperative>>> opsPeople(std::optional<QList<TeamSheetOperative>> list) {
    co_return list;
}
QCoro::Task<std::optional<TeamSheetHoursSettings>> opsHours(std::optional<TeamSheetHoursSettings> hours) {
    co_return hours;
}

// A fixture with two projects of the week, two operatives, and optional stored rows and leave.
struct OpsSheet {
    SheetFixture fixture;
    // The fake stores are filled here, before open() builds the page, so the first load already
    // finds them. p1 has run since January with Sam Stone as manager; p2 starts on Wednesday 12
    // March, inside the week, and has no manager.
    explicit OpsSheet(QList<TeamSheetAssignment> stored = {}, QList<ResourceLeavePeriod> leave = {}) {
        fixture.projects->value = QList<MasterProgrammeProjectRow>{
            opsProject(QStringLiteral("p1"), QDate(2025, 1, 6), QStringLiteral("Sam Stone")),
            opsProject(QStringLiteral("p2"), QDate(2025, 3, 12))};
        fixture.staff->value = QList<WorkspaceMember>{opsAnn, opsBob};
        fixture.assignments->value = stored;
        fixture.leave->value = leave;
    }
    // Returns null if the sheet is not editable within three seconds. QVERIFY cannot be used in a
    // function that returns a value, so each test checks the result itself before going on.
    // Anything the load should see must be set before this call.
    TeamSheetController *open() {
        fixture.open(QStringLiteral("2025-03-10"));
        TeamSheetController *sheet = fixture.sheet();
        if (!QTest::qWaitFor([sheet] { return sheet->canEdit(); }, 3000)) {
            return nullptr;
        }
        testing::runQueuedWork(3); // the body is rebuilt once the sources of a turn have arrived
        return sheet;
    }
    SheetStoreLog &log() { return *fixture.stores.log; }
    // Gives null when the pool does not offer the person, which placingFromThePool uses as its
    // check.
    QWidget *poolEntry(const QString &id) { return fixture.page->pool()->entry(id); }
};

// An empty set can mean nothing stored, no such row, or a row without days, so a test that needs
// to tell these apart checks the list first. Taking an optional lets it read both the stored week
// and the plain list of shown rows.
TeamSheetDaySet daysOf(const std::optional<QList<TeamSheetAssignment>> &rows, const QString &project,
                       const QString &person) {
    if (rows) {
        for (const TeamSheetAssignment &row : *rows) {
            if (row.projectId == project && row.operativeId == person) {
                return row.days;
            }
        }
    }
    return {};
}

} // namespace

class TestTeamSheetOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A person dropped from the pool on a card is placed on the chosen project for the proposed days less their leave;
    // leave on every proposed day says so and stores nothing.
    void placingFromThePool_data() {
        // The start of the leave is chosen in the test body: Monday for the row that expects "-",
        // Tuesday otherwise.
        QTest::addColumn<QDate>("leaveTo"); // Ann's annual leave from Tuesday
        QTest::addColumn<QString>("days");  // stored, "-" for nothing stored
        // Each digit is a weekday number. Leave on Tuesday 11 March removes 2 from the proposed 1
        // to 5 and leaves 1, 3, 4 and 5.
        QTest::newRow("leave on Tuesday") << QDate(2025, 3, 11) << "1345";
        QTest::newRow("leave all week") << QDate(2025, 3, 16) << "-";
    }
    void placingFromThePool() {
        QFETCH(QDate, leaveTo);
        QFETCH(QString, days);
        const bool wholeWeek = days == QLatin1String("-");
        OpsSheet ops({}, {opsLeave(QStringLiteral("siteOperative"), QStringLiteral("Ann Archer"),
                                   wholeWeek ? opsWeek : QDate(2025, 3, 11), leaveTo)});
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        // On leave all week she is not offered; a drag begun before the leave was entered still lands.
        QCOMPARE(ops.poolEntry(QStringLiteral("ann")) != nullptr, !wholeWeek);
        TeamSheetProjectCard *target = ops.fixture.page->board()->card(QStringLiteral("p1"));
        QVERIFY(target);
        // The drag is built from the member id and not from a pool entry, so the drop can be made
        // even when the pool does not show her.
        QVERIFY(sheetDrops(target, teamSheetMemberDrag(QStringLiteral("ann"))));
        if (wholeWeek) {
            // Comparing the whole list also proves that no second message was shown. The days
            // named are the five proposed ones, although the leave runs on to Sunday.
            QTRY_COMPARE(ops.fixture.messages,
                         QStringList{"Ann Archer is unavailable due to annual or sick leave on the selected Mon, Tue, "
                                     "Wed, Thu, Fri."});
            QVERIFY(ops.log().uploadsStarted.isEmpty());
            return;
        }
        // The save runs asynchronously, so the stored week is waited for and not read straight
        // after the drop.
        QTRY_VERIFY(ops.log().storedWeek);
        // Turns the text into day numbers, so "1345" becomes {1, 3, 4, 5}.
        TeamSheetDaySet expected;
        for (const QChar c : std::as_const(days)) {
            expected.insert(c.digitValue());
        }
        QCOMPARE(daysOf(ops.log().storedWeek, QStringLiteral("p1"), QStringLiteral("ann")), expected);
        // The board shows the row; its Tuesday is the leave, and a tap there says so.
        testing::runQueuedWork(3);
        // The card is looked up again because the board may have been rebuilt since the drop, and
        // the earlier pointer must not be relied on.
        TeamSheetProjectCard *card = ops.fixture.page->board()->card(QStringLiteral("p1"));
        QVERIFY(card);
        TeamSheetBoardRow *row = card->rows().last();
        QCOMPARE(row->dayLook(1).symbol, QStringLiteral("check"));
        QCOMPARE(row->dayLook(2).text, QStringLiteral("AL"));
        QVERIFY(!row->dayCell(2)->isEnabled());
        // The disabled cell cannot be clicked, so the controller is called directly. The message
        // is compared without waiting, which requires the refusal to be given before the call
        // first suspends.
        auto task = sheet->toggleAssignmentDay(sheet->shownAssignments().last(), 2);
        QCOMPARE(ops.fixture.messages.last(),
                 QStringLiteral("Ann Archer is unavailable due to annual or sick leave on Tue."));
    }

    // Saves go one at a time; a list waiting behind a running upload is replaced by a newer one, so
    // the stored week ends as the last change even though the first upload finishes last.
    void theStoredWeekEndsAsTheLatestList() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1})});
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        // Set after opening and before the first change, so the first upload starts and then stays
        // in flight until the flag is cleared.
        ops.log().holdUploads = true;
        // All three toggles pass this same copy, whose days are still {1}. The result {1, 2, 3, 4}
        // therefore shows that each toggle works on the current list and not on the days of the
        // row it was handed.
        const TeamSheetAssignment row = sheet->shownAssignments().first();
        auto first = sheet->toggleAssignmentDay(row, 2);
        // The first upload must have started before the next changes are made; otherwise there
        // would be no running save for them to wait behind.
        QTRY_COMPARE(ops.log().uploadsStarted.size(), 1);
        auto second = sheet->toggleAssignmentDay(row, 3);
        auto third = sheet->toggleAssignmentDay(row, 4);
        testing::runQueuedWork(3);
        QVERIFY(sheet->saving());
        QCOMPARE(daysOf(sheet->shownAssignments(), QStringLiteral("p1"), QStringLiteral("ann")),
                 (TeamSheetDaySet{1, 2, 3, 4}));
        // A manual refresh while saving reloads nothing.
        const int reads = ops.fixture.projects->reads;
        // The read count was taken just before this, and the turns that follow give a wrongly
        // accepted refresh time to reach the project store and raise it.
        state::setState(ops.fixture.container, manualRefreshPulseProvider, 7);
        testing::runQueuedWork(5);
        QCOMPARE(ops.fixture.projects->reads, reads);
        ops.log().holdUploads = false;
        QTRY_VERIFY(!sheet->saving());
        // Three changes make two uploads: the first carries {1, 2}, the second {1, 2, 3, 4}. The
        // list {1, 2, 3} was replaced while waiting and is never sent.
        QCOMPARE(ops.log().uploadsStarted.size(), 2);
        QCOMPARE(daysOf(ops.log().storedWeek, QStringLiteral("p1"), QStringLiteral("ann")),
                 (TeamSheetDaySet{1, 2, 3, 4}));
    }

    // A failed save says so and keeps the change on screen.
    void aFailedSaveKeepsTheChange() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1})});
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        // The failure is set once the sheet is open. Its text is appended to the fixed sentence,
        // which is how the reason reaches the user.
        ops.log().weekFailure = QStringLiteral("Offline.");
        auto task = sheet->removeAssignment(sheet->shownAssignments().first());
        QTRY_COMPARE(ops.fixture.messages, QStringList{"The Team Plan could not be saved. Offline."});
        // The only row was removed, so an empty list means that the failed save did not bring it
        // back.
        QVERIFY(sheet->shownAssignments().isEmpty());
        QVERIFY(!sheet->saving());
    }

    void publishing_data() {
        QTest::addColumn<int>("outcome"); // 0 published, 1 already published, 2 refused, 3 save fails
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("published") << 0 << QStringList{"Team Plan published for w/c 10 Mar. 3 managers notified."};
        QTest::newRow("already published")
            << 1 << QStringList{"This week’s Team Plan is already published. No duplicate notification sent."};
        QTest::newRow("refused") << 2 << QStringList{"The Team Plan could not be published. Please retry."};
        // A failed save produces two messages, the save's own with its reason and then the publish
        // one, and the test requires that order.
        QTest::newRow("save fails") << 3
                                    << QStringList{"The Team Plan could not be saved. Offline.",
                                                   "The Team Plan could not be published. Please retry."};
    }
    void publishing() {
        QFETCH(int, outcome);
        QFETCH(QStringList, messages);
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1, 2})});
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        // Outcome 0 leaves the log as the fixture set it up. Outcome 1 returns an answer that
        // reports no new publication, while outcome 2 returns no answer at all, and the sheet
        // tells the two apart in its message.
        if (outcome == 1) {
            ops.log().publishResult = TeamPlanPublishResult{false, 0};
        } else if (outcome == 2) {
            ops.log().publishResult.reset();
        } else if (outcome == 3) {
            ops.log().weekFailure = QStringLiteral("Offline.");
        }
        PellorinButton *publish = ops.fixture.page->publishButton();
        QTRY_VERIFY(publish->isVisible() && publish->isEnabled());
        QCOMPARE(writtenText(publish), QStringLiteral("Publish Team Plan"));
        publish->click();
        QTRY_COMPARE(ops.fixture.messages, messages);
        // The message can appear before the publishing flag is cleared, so the end of the
        // operation is waited for separately before the counts are read.
        QTRY_VERIFY(!sheet->publishing());
        // The week is saved first, then published only when it was.
        QCOMPARE(ops.log().uploadsStarted.size(), 1);
        // One upload is expected in every case, though nothing was edited: publishing saves the
        // shown week itself. When that save fails the publish call is never made, so managers are
        // not told of a week that was not stored.
        QCOMPARE(ops.log().publishCalls, outcome == 3 ? 0 : 1);
    }

    // Publishing while a save runs does nothing, and the button waits.
    void publishingWaitsForASave() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1})});
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        ops.log().holdUploads = true;
        auto change = sheet->toggleAssignmentDay(sheet->shownAssignments().first(), 2);
        QTRY_VERIFY(sheet->saving());
        QVERIFY(!ops.fixture.page->publishButton()->isEnabled());
        // The button is disabled, so the controller is called directly to test its own guard. The
        // count is still 0 after the save has finished, which shows that the request is dropped
        // and not carried out later.
        auto publish = sheet->publishWeek();
        ops.log().holdUploads = false;
        QTRY_VERIFY(!sheet->saving());
        QCOMPARE(ops.log().publishCalls, 0);
    }

    // "Manage site resources" saves the returned people; a removed person's rows leave the week.
    void siteResources_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("store fails") << true;
    }
    void siteResources() {
        QFETCH(bool, fails);
        TeamSheetOperative kim;
        kim.id = QStringLiteral("kim");
        kim.name = QStringLiteral("Kim Kerr");
        kim.jobDescription = QStringLiteral("Joiner");
        // Kim becomes a member through the shared conversion, so the stored row carries the id
        // derived for a custom person. With an id written by hand, the row might not match her
        // when she is removed.
        const WorkspaceMember kimMember = team_plan::customOperativeMembers({kim}, QStringLiteral("w1")).first();
        OpsSheet ops({opsRow(QStringLiteral("p1"), kimMember, {1, 2}), opsRow(QStringLiteral("p1"), opsAnn, {1})});
        ops.fixture.operatives->value = QList<TeamSheetOperative>{kim};
        QList<TeamSheetOperative> offered;
        // Stands in for the dialog. It records the people it was given and returns an empty list,
        // which means that Kim was removed; an empty list is an answer and not a cancel.
        ops.fixture.extra.manageOperatives = [&offered](QList<TeamSheetOperative> people, QList<WorkspaceMember>) {
            offered = people;
            return opsPeople(QList<TeamSheetOperative>{});
        };
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        QCOMPARE(sheet->shownAssignments().size(), 2);
        if (fails) {
            ops.log().otherFailure = QStringLiteral("Refused.");
        }
        // Checks the order of the menu entries as well as their presence.
        QCOMPARE(ops.fixture.page->moreMenuValues(), (QStringList{"hours", "resources", "weekly", "programme"}));
        ops.fixture.page->openMoreItem(QStringLiteral("resources"));
        if (fails) {
            QTRY_COMPARE(ops.fixture.messages, QStringList{"Site resources could not be saved. Refused."});
            // When the people cannot be stored the week must stay untouched; otherwise Kim's rows
            // would vanish while she was still listed.
            QVERIFY(ops.log().uploadsStarted.isEmpty());
            return;
        }
        QTRY_COMPARE(ops.fixture.messages, QStringList{"Site resources updated."});
        QCOMPARE(offered, QList<TeamSheetOperative>{kim});
        // The log entry gives the kind of write and the number of people stored, here none.
        QCOMPARE(ops.log().writes, QStringList{"operatives:0"});
        QVERIFY(ops.log().storedWeek);
        // Of the two rows only Ann's is left. Kim's row goes although it had days on it.
        QCOMPARE(ops.log().storedWeek->size(), 1);
        QCOMPARE(ops.log().storedWeek->first().operativeId, QStringLiteral("ann"));
    }

    // The pool's holiday and sickness button: both role keys are stored, and sickness on Thursday
    // takes Thursday off the person's rows, dropping one left without days or comment.
    void holidayAndSickness() {
        // Two rows cover both results of sickness on Thursday: p1 goes from {1, 4} to {1} and
        // stays, while p2 has only {4}, ends up empty and is dropped.
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1, 4}), opsRow(QStringLiteral("p2"), opsAnn, {4})});
        QStringList asked;
        ops.fixture.extra.operativeLeave = [&asked](QString name, QList<ResourceLeavePeriod> periods) {
            // Records the name and the number of periods handed to the dialog, so "Ann Archer:0"
            // shows that she had no leave to begin with.
            asked << name + QStringLiteral(":%1").arg(periods.size());
            return opsPeriods(QList<ResourceLeavePeriod>{
                opsLeave(QStringLiteral("siteOperativeSick"), name, QDate(2025, 3, 13), QDate(2025, 3, 13))});
        };
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        auto *button = ops.poolEntry(QStringLiteral("ann"))->findChild<QToolButton *>(QStringLiteral("teamSheetLeave"));
        QVERIFY(button && button->isEnabled());
        button->click();
        QTRY_COMPARE(ops.fixture.messages, QStringList{"Holiday and sickness updated for Ann Archer."});
        QCOMPARE(asked, QStringList{"Ann Archer:0"});
        // The holiday key is written even though it has no periods. Writing both keys lets an
        // entry cleared in the dialog be cleared in the store too.
        QCOMPARE(ops.log().writes,
                 (QStringList{"leave:Ann Archer:siteOperative:0", "leave:Ann Archer:siteOperativeSick:1"}));
        QVERIFY(ops.log().storedWeek);
        QCOMPARE(ops.log().storedWeek->size(), 1);
        QCOMPARE(ops.log().storedWeek->first().days, (TeamSheetDaySet{1}));
    }

    // The to-place panel's training button stores the chosen training days.
    void trainingFromTheToPlacePanel() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1})});
        TeamSheetDaySet offered;
        // Only the second argument, the days that may be chosen, is recorded. The answer is
        // Tuesday alone.
        ops.fixture.extra.trainingDays = [&offered](QString, TeamSheetDaySet selectable, TeamSheetDaySet) {
            offered = selectable;
            return opsDays(TeamSheetDaySet{2});
        };
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        testing::runQueuedWork(3);
        QWidget *row = ops.fixture.page->toPlace()->entry(QStringLiteral("ann"));
        QVERIFY(row);
        auto *training = row->findChild<QAbstractButton *>(QStringLiteral("teamSheetTraining"));
        QVERIFY(training && training->isEnabled());
        training->click();
        QTRY_VERIFY(ops.log().storedWeek);
        // Monday is missing because Ann already works on p1 that day, which leaves {2, 3, 4, 5} to
        // choose from.
        QCOMPARE(offered, (TeamSheetDaySet{2, 3, 4, 5}));
        // Training is stored as an ordinary row of the week under a reserved project id, so it
        // goes through the same save as a placement.
        QCOMPARE(daysOf(ops.log().storedWeek, QString::fromLatin1(team_plan::trainingProjectId), QStringLiteral("ann")),
                 (TeamSheetDaySet{2}));
    }

    void standardHours_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("message");
        QTest::newRow("saved") << false << "Standard working hours saved.";
        QTest::newRow("store fails") << true << "Standard working hours could not be saved. Refused.";
    }
    void standardHours() {
        QFETCH(bool, fails);
        QFETCH(QString, message);
        OpsSheet ops;
        TeamSheetHoursSettings opened;
        ops.fixture.extra.standardHours = [&opened](TeamSheetHoursSettings hours) {
            opened = hours;
            // Only the day hours are changed, so the other hours keep the defaults of a new
            // settings value. That is why the write below reads "06:00-18:00/19:00-07:00".
            TeamSheetHoursSettings chosen;
            chosen.dayHours = QStringLiteral("06:00-18:00");
            return opsHours(chosen);
        };
        if (fails) {
            ops.log().otherFailure = QStringLiteral("Refused.");
        }
        QVERIFY(ops.open());
        ops.fixture.page->openMoreItem(QStringLiteral("hours"));
        QTRY_COMPARE(ops.fixture.messages, QStringList{message});
        // Nothing was stored beforehand, so the dialog must open with the default settings.
        QCOMPARE(opened, TeamSheetHoursSettings());
        QCOMPARE(ops.log().writes, fails ? QStringList{} : QStringList{"hours:06:00-18:00/19:00-07:00"});
    }

    // Moving the source's own manager to a project starting on Wednesday: both covers, the target's
    // manager and the row; a refused write says so.
    void siteManagerMove_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("moved") << false;
        QTest::newRow("refused") << true;
    }
    void siteManagerMove() {
        QFETCH(bool, fails);
        OpsSheet ops;
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        if (fails) {
            ops.log().otherFailure = QStringLiteral("Only editors may change this project.");
        }
        // The projects come in the order the fixture lists them: index 0 is p1, which Sam manages,
        // and index 1 is p2, the target.
        const QList<MasterProgrammeProjectRow> week = sheet->weekProjects();
        QCOMPARE(week.size(), 2);
        auto task = sheet->moveSiteManagerToProject(QStringLiteral("Sam Stone"), week.at(0), week.at(1));
        if (fails) {
            QTRY_COMPARE(ops.fixture.messages,
                         QStringList{"Site Manager could not be moved. Only editors may change this project."});
            // The refused path must also clear the saving flag, or the sheet would stay locked
            // after the message.
            QVERIFY(!sheet->saving());
            return;
        }
        QTRY_COMPARE(ops.fixture.messages,
                     QStringList{"Sam Stone moved to Project p2 for this week as its main Site Manager."});
        // The first three writes must come in this order. On p1 Sam has his original entry from 6
        // January and another from Monday 17 March, the week after the one shown. His cover on p2
        // begins on Wednesday 12 March, when that project starts, and not on the Monday.
        QCOMPARE(ops.log().writes.mid(0, 3), (QStringList{"cover:p1:Sam Stone@2025-01-06,Sam Stone@2025-03-17",
                                                          "cover:p2:Sam Stone@2025-03-12", "manager:p2:Sam Stone"}));
        // The manager was given by name and not as a listed member, so his row's id is built from
        // the project and the name. The row holds the full weekday set and is not cut to p2's
        // Wednesday start.
        const QString managerRow = siteManagerScheduleId(QStringLiteral("p2"), QStringLiteral("Sam Stone"));
        QCOMPARE(daysOf(ops.log().storedWeek, QStringLiteral("p2"), managerRow), TeamSheetDaySet::weekdays());
        QVERIFY(!sheet->saving());
    }

    // The download fills the PDF's records from the week shown.
    void download() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1, 2}), opsRow(QStringLiteral("p2"), opsAnn, {2})});
        QVERIFY(ops.open());
        ops.fixture.page->downloadButton()->click();
        QTRY_COMPARE(ops.fixture.messages, QStringList{"Team Plan PDF downloaded."});
        QVERIFY(ops.log().pdf);
        const TeamSheetPdfDocument &pdf = *ops.log().pdf;
        QCOMPARE(pdf.weekStart, opsWeek);
        QCOMPARE(pdf.projects.size(), 2);
        QCOMPARE(pdf.projects.first().siteManagers.first().trade, QStringLiteral("Site Manager"));
        QCOMPARE(pdf.projects.first().operatives.first().name, QStringLiteral("Ann Archer"));
        // Days are counted across projects and not for the card alone: Ann has one allocation on
        // Monday (p1) and two on Tuesday (p1 and p2), giving {1: 1, 2: 2}.
        QCOMPARE(pdf.projects.first().operatives.first().allocationCounts, (QMap<int, int>{{1, 1}, {2, 2}}));
        // No hours were stored, so the default day hours go into the document.
        QCOMPARE(pdf.dayHours, QStringLiteral("07:00-19:00"));
    }

    // Through the app's composition "Download PDF" saves the week's Team Plan where the user chooses.
    void downloadThroughTheApp() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1, 2}), opsRow(QStringLiteral("p2"), opsAnn, {2})});
        // This switch and the port below are both set before open(), so that the page is built
        // with them.
        ops.fixture.composedPdf = true;
        QTemporaryDir dir;
        QStringList offered;
        bindPort(ops.fixture.container, pdfSaveLocationPort,
                 SaveLocationChooser([&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     offered << fileName;
                     // Answers with a path inside the temporary directory, which removes the file
                     // when the test ends.
                     co_return dir.filePath(fileName);
                 }));
        QVERIFY(ops.open());
        ops.fixture.page->downloadButton()->click();
        // A real PDF is produced here, so the wait is longer than the macro's usual five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(ops.fixture.messages, QStringList{"Team Plan PDF downloaded."}, 20000);
        // The suggested file name carries the Monday of the week shown, in ISO form.
        QCOMPARE(offered, QStringList{QStringLiteral("team-plan-2025-03-10.pdf")});
        QFile saved(dir.filePath(offered.first()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = testing::pdfPageTexts(saved.readAll()).join(u' ');
        // The saved file is read back as text. The total number of pages is left open, so a change
        // of layout does not break the check, and the whole text is printed if it fails.
        QVERIFY2(text.contains(QStringLiteral("Page 1 of ")) && text.contains(QStringLiteral("Ann Archer")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("PROJECT ALLOCATIONS 2 sites scheduled")));
    }

    // A save panel closed without a place writes nothing and says nothing; the button is ready again.
    void aCancelledDownloadSaysNothing() {
        OpsSheet ops({opsRow(QStringLiteral("p1"), opsAnn, {1, 2})});
        ops.fixture.composedPdf = true;
        int asked = 0;
        bindPort(ops.fixture.container, pdfSaveLocationPort,
                 SaveLocationChooser([&asked](QString, QString) -> QCoro::Task<std::optional<QString>> {
                     ++asked;
                     // An empty answer is how the chooser reports that the user closed the panel
                     // without picking a place.
                     co_return std::nullopt;
                 }));
        QVERIFY(ops.open());
        ops.fixture.page->downloadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 20000);
        // An enabled button is the sign that the cancelled download has ended; no message can be
        // waited for in this case.
        QTRY_VERIFY(ops.fixture.page->downloadButton()->isEnabled());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        QCOMPARE(ops.fixture.messages, QStringList());
    }

    // Each listed project's allowance follows its labour model and the week shown.
    void labourAllowances() {
        OpsSheet ops;
        // Keeps each project's callback by id, so the test can later send a new allowance as the
        // labour model would.
        QHash<QString, std::function<void(TeamSheetAllowanceReader)>> followers;
        bindPort(ops.fixture.container, teamSheetLabourAllowancesPort,
                 TeamSheetLabourAllowances([&followers](state::ProviderContainer &, QObject *, QString projectId,
                                                        std::function<void(TeamSheetAllowanceReader)> onChange) {
                     followers.insert(projectId, onChange);
                     // Answers at once with an empty reader, so each project has an allowance from
                     // the start, even one with nothing in it.
                     onChange([](QDate) { return QMap<QString, int>(); });
                     return state::Subscription();
                 }));
        TeamSheetController *sheet = ops.open();
        QVERIFY(sheet);
        // Two keys mean that both projects of the week are followed, each under its own id.
        QCOMPARE(QStringList(followers.keyBegin(), followers.keyEnd()).size(), 2);
        QCOMPARE(sheet->labourAllowances().value(QStringLiteral("p1")), (QMap<QString, int>()));
        // The reader returns the day of the month of the week it is asked for, which makes the
        // week visible in the result: 10 for Monday 10 March.
        followers.value(QStringLiteral("p1"))([](QDate week) { return QMap<QString, int>{{"Joiner", week.day()}}; });
        QCOMPARE(sheet->labourAllowances().value(QStringLiteral("p1")), (QMap<QString, int>{{"Joiner", 10}}));
        // No new callback is sent here. The change from 10 to 17 shows that the sheet asks the
        // reader it already holds again for the new week.
        sheet->moveWeek(1);
        QCOMPARE(sheet->labourAllowances().value(QStringLiteral("p1")), (QMap<QString, int>{{"Joiner", 17}}));
    }

    // The comment field keeps what the user types through a rebuild, saves it trimmed on leaving,
    // and saves nothing when only spaces changed.
    void labourCommentField() {
        QWidget window;
        QStringList saved;
        auto *field = new LabourCommentField({QStringLiteral("Gate"), QStringLiteral("Add comment"), true, 400, true,
                                              [&saved](const QString &text) { saved << text; }},
                                             &window);
        // A second widget is needed to take the focus, since leaving the field is what triggers a
        // save. It is moved down to keep it clear of the field.
        auto *other = new QLineEdit(&window);
        other->move(0, 120);
        window.show();
        window.activateWindow();
        // Focus only arrives in an active window, so without this wait the focus checks below
        // could time out.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *editor = qobject_cast<QPlainTextEdit *>(field->editor());
        QVERIFY(editor);
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // Trimmed, this is "Gate" again, the text the field started with, so leaving must not
        // save.
        editor->setPlainText(QStringLiteral("  Gate "));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(saved.isEmpty());

        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        editor->setPlainText(QStringLiteral(" Side gate  "));
        // Acts as a rebuild arriving with other stored text while the user is typing. The focused
        // field must ignore it and keep even the untrimmed spaces.
        field->setInitialText(QStringLiteral("Stored elsewhere"));
        QCOMPARE(field->text(), QStringLiteral(" Side gate  "));
        other->setFocus();
        QTRY_COMPARE(saved, QStringList{"Side gate"});
        // The same call now takes effect because the field no longer has the focus and its edit
        // has been saved.
        field->setInitialText(QStringLiteral("Stored elsewhere"));
        QCOMPARE(field->text(), QStringLiteral("Stored elsewhere"));
        // One character over the limit of 400 given when the field was made; the field cuts it
        // back to 400.
        editor->setPlainText(QString(401, QLatin1Char('x')));
        QCOMPARE(field->text().size(), 400);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// after the class for the test slots to be found.
PELLORIN_TEST_MAIN(TestTeamSheetOperations)
#include "test_team_sheet_operations.moc"
