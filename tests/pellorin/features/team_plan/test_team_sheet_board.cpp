// The team sheet's board, pool, planning panels, week bar, labour key and to-place panel: what each
// shows for a seeded week, who may change it, and the drags a planner makes between them.

#include "features/team_plan/domain/team_sheet_to_place_rules.h"
#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_comment_field.h"
#include "features/team_plan/presentation/team_sheet_drag.h"
#include "core/theme/team_sheet_palette.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "features/team_plan/presentation/team_sheet_ports.h"
#include "features/team_plan/presentation/team_sheet_to_place_panel.h"
#include "features/team_plan/presentation/team_sheet_week_header.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "event_turns.h"
#include "team_sheet_fixture.h"
#include "test_registry.h"

namespace {

// The week of Monday 10 March 2025.
const QDate boardWeek(2025, 3, 10);

// The user id repeats the member id, so a test can look a person up by one short text everywhere.
// An empty title leaves jobTitle unset, which is not the same as an empty title.
WorkspaceMember boardPerson(const QString &id, const QString &name, const QString &title = {}) {
    WorkspaceMember member;
    member.id = id;
    member.userId = id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = AccessRole::siteOperative;
    if (!title.isEmpty()) {
        member.jobTitle = title;
    }
    return member;
}

// Without a manager the name stays nullopt, and the card then shows its "Not assigned" line. The
// finish at the end of 2025 keeps a project running through the weeks these tests visit, so only
// the start varies.
MasterProgrammeProjectRow boardProject(const QString &id, QDate start, std::optional<QString> manager = std::nullopt) {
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

// The operative id and name both come from the member, so that the row, the pool card and the
// leave of one person agree. Night days are given in addition to the days: a night on Wednesday is
// {3} in both sets.
TeamSheetAssignment boardRow(const QString &project, const WorkspaceMember &person, TeamSheetDaySet days,
                             TeamSheetDaySet nights = {}) {
    TeamSheetAssignment row;
    row.weekStart = boardWeek;
    row.projectId = project;
    row.operativeId = person.id;
    row.operativeName = person.displayName();
    row.jobDescription = QStringLiteral("Site Operative");
    row.days = days;
    row.nightDays = nights;
    return row;
}

// The role key decides the kind of leave: "siteOperative" is annual leave and "siteOperativeSick"
// is sick leave. Both dates are included, so a single day has the same start and end. The person
// is tied to the leave by name, not by id.
ResourceLeavePeriod boardLeave(const QString &role, const QString &name, QDate from, QDate to) {
    ResourceLeavePeriod period;
    period.roleKey = role;
    period.personName = name;
    period.startDate = from;
    period.endDate = to;
    return period;
}

TeamSheetDaySet boardDays(const QString &digits) {
    TeamSheetDaySet days;
    // Each character is one day, with 1 for Monday and 7 for Sunday, so "24" is Tuesday and
    // Thursday and an empty text is no day. Only digits may be passed, since digitValue() gives -1
    // for other characters.
    for (const QChar c : digits) {
        days.insert(c.digitValue());
    }
    return days;
}

const WorkspaceMember boardAnn = boardPerson(QStringLiteral("ann"), QStringLiteral("Ann Archer"));
const WorkspaceMember boardBob = boardPerson(QStringLiteral("bob"), QStringLiteral("Bob Baker"));

// A week with project p1 (site manager Sam Stone) and p2 (none, starting Wednesday), Ann and Bob,
// and the stored rows, leave and allowances a test gives.
struct BoardSheet {
    // Holds the fake sources, the stores and the page. The sources' values can still be replaced
    // between construction and open(), as the tests with a staff of their own do.
    SheetFixture fixture;
    // Allowances by project id, then by trade. They must be filled before open(), which takes a
    // copy; a later change would not reach the page.
    QHash<QString, QMap<QString, int>> allowances;

    // The defaults give two projects, only one with a manager, so both kinds of manager line are
    // present. Passing an empty project list replaces them and gives a week without projects.
    explicit BoardSheet(QList<TeamSheetAssignment> stored = {}, QList<ResourceLeavePeriod> leave = {},
                        QList<MasterProgrammeProjectRow> projects = {
                            boardProject(QStringLiteral("p1"), QDate(2025, 1, 6), QStringLiteral("Sam Stone")),
                            boardProject(QStringLiteral("p2"), QDate(2025, 3, 12))}) {
        fixture.projects->value = projects;
        fixture.staff->value = QList<WorkspaceMember>{boardAnn, boardBob};
        fixture.assignments->value = stored;
        fixture.leave->value = leave;
    }
    // Opens the page on the seeded week as a member with the given role, and returns the
    // controller once the week is ready, or null when that takes more than three seconds. Callers
    // check the result first, because the widgets they go on to read exist only after a successful
    // open.
    TeamSheetController *open(CompanyRole role = CompanyRole::companyAdmin) {
        fixture.member->value = sheetMemberWithRole(role);
        // The bound function outlives this call, so it holds its own copy of the allowances
        // instead of a reference to this object.
        const QHash<QString, QMap<QString, int>> given = allowances;
        bindPort(fixture.container, teamSheetLabourAllowancesPort,
                 TeamSheetLabourAllowances([given](state::ProviderContainer &, QObject *, QString projectId,
                                                   std::function<void(TeamSheetAllowanceReader)> onChange) {
                     const QMap<QString, int> allowance = given.value(projectId);
                     onChange([allowance](QDate) { return allowance; });
                     return state::Subscription();
                 }));
        fixture.open(QStringLiteral("2025-03-10"));
        TeamSheetController *sheet = fixture.sheet();
        // Every role but the plain user is expected to edit.
        const bool editor = role != CompanyRole::user;
        // Three things must hold together. The sources must have arrived, the body must be the
        // plan and not another state, and the edit right must match the role. Testing the right
        // alone would not do for a viewer, for whom false may also be the value before anything
        // has loaded.
        if (!QTest::qWaitFor(
                [sheet, editor] {
                    return sheet->sourcesArrived() && sheet->body() == TeamSheetController::Body::plan &&
                           sheet->canEdit() == editor;
                },
                3000)) {
            return nullptr;
        }
        // The controller is ready at this point, but the widgets follow through queued work, so a
        // few rounds run before a test reads them.
        testing::runQueuedWork(3);
        return sheet;
    }
    TeamSheetPage *page() const { return fixture.page; }
    TeamSheetProjectCard *card(const QString &id) const { return page()->board()->card(id); }
    // Finds a person's row on a project by operative id. Rows without an assignment are passed
    // over, and a person stored twice gives the first row only. The project must have a card. The
    // result is looked up afresh on each call, so it also shows whether a rebuild kept the same
    // row.
    TeamSheetBoardRow *personRow(const QString &project, const QString &person) const {
        for (TeamSheetBoardRow *row : card(project)->rows()) {
            if (row->assignment() && row->assignment()->operativeId == person) {
                return row;
            }
        }
        return nullptr;
    }
    SheetStoreLog &log() { return *fixture.stores.log; }
};

// Writes a row's seven cells as text, Monday first. A cell with an icon gives the icon name
// followed by its text: "call_splitD2" is the split icon with "D2", "check" is a plain day,
// "bedtime" a night, and an empty entry a free day.
QStringList boardLookTexts(const TeamSheetBoardRow *row) {
    QStringList texts;
    for (int day = 1; day <= 7; ++day) {
        const TeamSheetCellLook &look = row->dayLook(day);
        texts << (look.symbol.isEmpty() ? look.text : look.symbol + look.text);
    }
    return texts;
}

} // namespace

// Tests that need the page build a BoardSheet of their own, so no stored week, search text or
// switch carries over from one test or table row to the next. Tests of the look and text functions
// call them directly, without a page.
class TestTeamSheetBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A person's day cell: leave first (sick over annual) and never tapped, then split, night and
    // day placements, and a free day that a tap adds.
    void assignmentDayCells_data() {
        // The four day texts are sets, and the test reads Wednesday only, so "3" means the day is
        // in the set and "" that it is not. The count is the person's number of placements that
        // day over all projects.
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("nights");
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("sick");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown"); // symbol + text
        QTest::addColumn<uint>("fill");
        QTest::addColumn<bool>("toggles");
        using namespace teamsheetlook;
        // The fill is cast to uint because a value streamed into a test table must have exactly
        // the type of its column.
        QTest::newRow("sick wins over annual") << "3"
                                               << ""
                                               << "3"
                                               << "3" << 1 << "SL" << uint(sickLeaveFill) << false;
        QTest::newRow("annual leave, placed") << "3"
                                              << ""
                                              << "3"
                                              << "" << 1 << "AL" << uint(annualLeaveFill) << false;
        // Leave shows in a row even where the person was never placed that day, and it blocks the
        // tap there too, so nobody can be added on a day off.
        QTest::newRow("annual leave, not placed") << ""
                                                  << ""
                                                  << "3"
                                                  << "" << 1 << "AL" << uint(annualLeaveFill) << false;
        // The number after D or N is the count passed in. With two placements on the day each row
        // shows "D2", so a planner sees from either project that the day is shared.
        QTest::newRow("split day") << "3"
                                   << ""
                                   << ""
                                   << "" << 2 << "call_splitD2" << uint(splitShift) << true;
        // A split outranks the night look: the cell keeps the split icon and fill, and only the
        // letter tells that this placement is a night.
        QTest::newRow("split night") << "3"
                                     << "3"
                                     << ""
                                     << "" << 3 << "call_splitN3" << uint(splitShift) << true;
        // The day is in both sets, and the night look wins over the day look when nothing is
        // split.
        QTest::newRow("night") << "3"
                               << "3"
                               << ""
                               << "" << 1 << "bedtime" << uint(nightShift) << true;
        QTest::newRow("day") << "3"
                             << ""
                             << ""
                             << "" << 1 << "check" << uint(dayShift) << true;
        // Two placements elsewhere do not mark this row. The cell stays blank and can be tapped,
        // so the count matters only for a day the row itself holds.
        QTest::newRow("free, counted elsewhere") << ""
                                                 << ""
                                                 << ""
                                                 << "" << 2 << "" << uint(freeDay) << true;
    }
    void assignmentDayCells() {
        QFETCH(QString, days);
        QFETCH(QString, nights);
        QFETCH(QString, annual);
        QFETCH(QString, sick);
        QFETCH(int, count);
        QFETCH(QString, shown);
        QFETCH(uint, fill);
        QFETCH(bool, toggles);
        // All sets go in whole and day 3 is the one asked for. The row must be given with its
        // nights, because the look needs both to tell a day from a night.
        const TeamSheetCellLook look =
            teamSheetAssignmentDayLook(boardRow(QStringLiteral("p1"), boardAnn, boardDays(days), boardDays(nights)), 3,
                                       boardDays(annual), boardDays(sick), count);
        QCOMPARE(look.symbol + look.text, shown);
        QCOMPARE(uint(look.fill), fill);
        QCOMPARE(look.toggles, toggles);
        // A tooltip is expected for every look, the free and the untappable ones included, as a
        // cell's short text does not explain itself.
        QVERIFY(!look.tooltip.isEmpty());
    }

    // A to-place day: annual leave over sick leave over training over a day to place; else a dash.
    void toPlaceDayCells_data() {
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("sick");
        QTest::addColumn<QString>("training");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("text");
        // Each row of the table drops the set that won in the row before, so the order of
        // precedence is proved step by step. Annual leave beats sick leave here, the reverse of
        // the board's own cells.
        QTest::newRow("annual over all") << "3"
                                         << "3"
                                         << "3"
                                         << "3"
                                         << "AL";
        QTest::newRow("sick over training") << ""
                                            << "3"
                                            << "3"
                                            << "3"
                                            << "SL";
        QTest::newRow("training over to place") << ""
                                                << ""
                                                << "3"
                                                << "3"
                                                << "TR";
        QTest::newRow("to place") << ""
                                  << ""
                                  << ""
                                  << "3"
                                  << "TP";
        // The dash is a text of its own and not an empty cell, which is what marks the day as
        // having nothing to place.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "–";
    }
    void toPlaceDayCells() {
        QFETCH(QString, annual);
        QFETCH(QString, sick);
        QFETCH(QString, training);
        QFETCH(QString, available);
        QFETCH(QString, text);
        QCOMPARE(
            teamSheetToPlaceDayLook(3, boardDays(annual), boardDays(sick), boardDays(training), boardDays(available))
                .text,
            text);
    }

    // Who the to-place panel lists, and with what: a person placed all week with nothing else is
    // left out; a note alone keeps them; leave and sickness rows count; the weekend is never to place.
    void toPlaceRecords_data() {
        QTest::addColumn<QList<TeamSheetAssignment>>("rows");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("sick");
        QTest::addColumn<QString>("training");
        QTest::addColumn<QString>("comments");
        // A training row without days carries only its comment. It gives the person a note but no
        // training day, which is the case of a record kept for its comment alone.
        TeamSheetAssignment note = boardRow(QString::fromLatin1(team_plan::trainingProjectId), boardAnn, {});
        note.comments = QStringLiteral("CSCS renewal");
        const TeamSheetAssignment placed = boardRow(QStringLiteral("p1"), boardAnn, TeamSheetDaySet::weekdays());
        QTest::newRow("placed all week") << QList<TeamSheetAssignment>{placed} << false << ""
                                         << ""
                                         << ""
                                         << "";
        // The placed row leaves no weekday open, so the comment is the sole reason for this
        // record, and all its day sets stay empty.
        QTest::newRow("placed, with a note") << QList<TeamSheetAssignment>{placed, note} << true << ""
                                             << ""
                                             << ""
                                             << "CSCS renewal";
        QTest::newRow("nothing placed") << QList<TeamSheetAssignment>{} << true << "12345"
                                        << ""
                                        << ""
                                        << "";
        // Saturday and Sunday work uses up none of the weekdays, so all five remain to be placed
        // and neither weekend day appears among them.
        QTest::newRow("weekend only") << QList<TeamSheetAssignment>{boardRow(QStringLiteral("p1"), boardAnn, {6, 7})}
                                      << true << "12345"
                                      << ""
                                      << ""
                                      << "";
        // Monday is training, Tuesday sickness, and Wednesday and Thursday are on p1, which leaves
        // Friday as the one day available. Training and sick leave are stored as rows of special
        // projects, so each must land in its own set and not count as a placement.
        QTest::newRow("training and a sick row")
            << QList<TeamSheetAssignment>{boardRow(QString::fromLatin1(team_plan::trainingProjectId), boardAnn, {1}),
                                          boardRow(QString::fromLatin1(team_plan::sickLeaveProjectId), boardAnn, {2}),
                                          boardRow(QStringLiteral("p1"), boardAnn, {3, 4})}
            << true << "5"
            << "2"
            << "1"
            << "";
    }
    void toPlaceRecords() {
        QFETCH(QList<TeamSheetAssignment>, rows);
        QFETCH(bool, listed);
        QFETCH(QString, available);
        QFETCH(QString, sick);
        QFETCH(QString, training);
        QFETCH(QString, comments);
        // The leave list is empty here, so sick days in the result can come only from the stored
        // rows.
        const QList<TeamSheetToPlaceRecord> records = teamSheetToPlaceRecords({boardAnn}, rows, {}, boardWeek);
        QCOMPARE(records.size(), listed ? 1 : 0);
        // An unlisted person gives an empty list, and first() must not be called on one.
        if (listed) {
            QCOMPARE(records.first().available, boardDays(available));
            QCOMPARE(records.first().sickLeave, boardDays(sick));
            QCOMPARE(records.first().training, boardDays(training));
            QCOMPARE(records.first().comments, comments);
        }
        // Annual leave on a placed Wednesday still lists the person, and the leave wins in the cell.
        const QList<TeamSheetToPlaceRecord> away =
            teamSheetToPlaceRecords({boardAnn}, {boardRow(QStringLiteral("p1"), boardAnn, TeamSheetDaySet::weekdays())},
                                    {boardLeave(QStringLiteral("siteOperative"), QStringLiteral("ann archer "),
                                                QDate(2025, 3, 12), QDate(2025, 3, 12))},
                                    boardWeek);
        // The leave is found although its name is in lower case with a space at the end. A person
        // placed on all five weekdays would otherwise be left out, so the single record exists
        // because of the leave.
        QCOMPARE(away.size(), 1);
        QCOMPARE(away.first().leaveDays, TeamSheetDaySet{3});
    }

    // The auto-scroll step: linear in the edge zone (a third of the height, 1 to 64), none outside the
    // pane or between the zones.
    void autoScrollDelta_data() {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("delta"); // NaN: none
        // NaN stands for no step, since the column holds a plain double and a step of 0 would mean
        // something else than no step at all.
        const double none = qQNaN();
        // The pane is 600 high, a third of which is 200, cut to the limit of 64. Ten pixels in,
        // the step is 14 * (1 - 10/64), about 11.8, and it is negative because it scrolls up.
        QTest::newRow("10 below the top of 600") << QPointF(50, 10) << QSizeF(300, 600) << -14.0 * (1 - 10.0 / 64);
        // The edges themselves belong to the pane, so a pointer exactly on the top or the bottom
        // gets the full step of 14.
        QTest::newRow("on the top edge") << QPointF(50, 0) << QSizeF(300, 600) << -14.0;
        QTest::newRow("on the bottom edge") << QPointF(50, 600) << QSizeF(300, 600) << 14.0;
        QTest::newRow("10 above the bottom") << QPointF(50, 590) << QSizeF(300, 600) << 14.0 * (1 - 10.0 / 64);
        // A third of 90 is 30, below the limit of 64. At 15, halfway into the zone, the step is
        // half of 14.
        QTest::newRow("zone of a 90-high pane is 30") << QPointF(50, 15) << QSizeF(300, 90) << -7.0;
        // A third of 2 is less than one pixel, so the zone is raised to 1. At 0.5 that again gives
        // half the full step, and the division never has a zone near zero.
        QTest::newRow("zone of a 2-high pane is 1") << QPointF(50, 0.5) << QSizeF(300, 2) << -7.0;
        QTest::newRow("the middle") << QPointF(50, 300) << QSizeF(300, 600) << none;
        QTest::newRow("above the pane") << QPointF(50, -1) << QSizeF(300, 600) << none;
        QTest::newRow("below the pane") << QPointF(50, 601) << QSizeF(300, 600) << none;
        // The height alone would give a step here; the pointer is one pixel past the right side,
        // so there is none.
        QTest::newRow("beside the pane") << QPointF(301, 10) << QSizeF(300, 600) << none;
    }
    void autoScrollDelta() {
        QFETCH(QPointF, position);
        QFETCH(QSizeF, size);
        QFETCH(double, delta);
        const std::optional<double> step = teamSheetAutoScrollDelta(position, size);
        // NaN is not equal to itself, so it has to be recognised with qIsNaN and cannot go through
        // the comparison below.
        if (qIsNaN(delta)) {
            QVERIFY(!step);
        } else {
            QVERIFY(step);
            QVERIFY2(qAbs(*step - delta) < 1e-9, qPrintable(QString::number(*step)));
        }
    }

    // Two panes from 780 wide, the pool 280 wide under 1050 and 330 from there; one column below.
    void panelBreakpoints_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("single");
        // Read only for the two-pane rows. The 0 of the single-column row is a filler and is not
        // compared with anything.
        QTest::addColumn<int>("poolWidth");
        QTest::newRow("779") << 779 << true << 0;
        QTest::newRow("780") << 780 << false << 280;
        QTest::newRow("1049") << 1049 << false << 280;
        QTest::newRow("1050") << 1050 << false << 330;
    }
    void panelBreakpoints() {
        QFETCH(int, width);
        QFETCH(bool, single);
        QFETCH(int, poolWidth);
        // Both labels are made without a parent. The panels place them inside their scroll panes,
        // as the ancestor checks show, and Qt then deletes them along with the panels.
        auto *operatives = new QLabel(QStringLiteral("operatives"));
        auto *projects = new QLabel(QStringLiteral("projects"));
        TeamSheetPlanningPanels panels(operatives, projects);
        QList<bool> changes;
        // Connected before the first resize so that no change of layout is missed.
        connect(&panels, &TeamSheetPlanningPanels::singleColumnChanged, this, [&changes](bool one) { changes << one; });
        panels.resize(width, 700);
        panels.show();
        QCOMPARE(panels.singleColumn(), single);
        QVERIFY(operatives->isVisible() && projects->isVisible());
        // In one column the operatives move into the projects' scroll pane, so a single pane
        // scrolls all of the content. With two panes each part has its own.
        if (single) {
            QVERIFY(panels.projectsScroll()->isAncestorOf(operatives));
            QVERIFY(panels.projectsScroll()->isAncestorOf(projects));
        } else {
            QCOMPARE(panels.operativesPaneWidth(), poolWidth);
            QVERIFY(panels.operativesScroll()->isAncestorOf(operatives));
            QVERIFY(panels.projectsScroll()->isAncestorOf(projects));
        }
        // Across the breakpoint and back the content moves with it and says so once each way.
        panels.resize(single ? 1200 : 600, 700);
        // From a single column the width goes to 1200, and from two panes to 600, so each row of
        // the table crosses the breakpoint in its own direction.
        QCOMPARE(panels.singleColumn(), !single);
        // Moving a widget to another parent hides it in Qt, so it has to be shown again. This
        // check would catch content lost from view when the layout changes.
        QVERIFY(operatives->isVisible() && projects->isVisible());
        QCOMPARE(changes.last(), !single);
    }

    // While a drag is held in the bottom zone the pane scrolls every tick with the pointer still, up
    // to its end; the drag's end stops it at once, and a report from outside any panels does nothing.
    void autoScrollFollowsTheDrag_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("two panes") << 1200;
        QTest::newRow("single column") << 700;
    }
    void autoScrollFollowsTheDrag() {
        QFETCH(int, width);
        auto *operatives = new QLabel(QStringLiteral("operatives"));
        auto *projects = new QWidget;
        // Far taller than the pane of 600, so there is enough to scroll in both layouts; without
        // it the bar would have no range and nothing could move.
        projects->setMinimumHeight(4000);
        TeamSheetPlanningPanels panels(operatives, projects);
        panels.resize(width, 600);
        panels.show();
        // The positions below are global, so the window must be on screen before they are worked
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&panels));
        QScrollArea *scroll = panels.projectsScroll();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        // Two pixels above the bottom is well inside the edge zone, where the step is close to its
        // full size.
        const QPoint nearBottom = scroll->mapToGlobal(QPoint(scroll->width() / 2, scroll->height() - 2));
        QWidget outside;
        // The call takes the widget the drag is over and finds the panels around it. This widget
        // is in none, so the same position has no effect.
        TeamSheetPlanningPanels::dragUpdated(&outside, nearBottom);
        QVERIFY(!panels.autoScrolling());
        TeamSheetPlanningPanels::dragUpdated(projects, nearBottom);
        QVERIFY(panels.autoScrolling());
        // The position was reported once only. Passing 40 takes several steps of at most 14, so
        // the movement must come from repeated ticks and not from the report itself.
        QTRY_VERIFY(bar->value() > 40);
        const int moving = bar->value();
        // A second, later rise shows that the pane is still moving and has not simply jumped once.
        QTRY_VERIFY(bar->value() > moving);
        TeamSheetPlanningPanels::dragEnded(projects);
        QVERIFY(!panels.autoScrolling());
        const int stopped = bar->value();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(60);
        QCOMPARE(bar->value(), stopped);
        // Held at the top it climbs back and stops at the start without a jump past it.
        const QPoint atTop = scroll->mapToGlobal(QPoint(scroll->width() / 2, 0));
        // The top edge gives a full step upwards. The bar ends exactly at 0, since a scroll bar
        // does not go below its minimum.
        panels.dragUpdatedAt(atTop);
        QTRY_COMPARE(bar->value(), 0);
        // One more step is asked for by hand at the start of the range, and the value has to stay
        // where it is.
        panels.scrollAtPointer();
        QCOMPARE(bar->value(), 0);
        // Ends the scrolling that the report at the top started, before the panels go out of
        // scope.
        panels.stopDragScroll();
    }

    // The board of a seeded week: the cards in order, their header line, allowances, the manager
    // lines and the people with their marks.
    void boardOfAWeek() {
        // Ann is on both projects on Wednesday, with a night on p2 only. Bob has all five weekdays
        // on p1, annual leave on Thursday and Friday and sick leave on Friday, so that day holds a
        // placement and both kinds of leave at once.
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2, 3}),
                          boardRow(QStringLiteral("p2"), boardAnn, {3, 4}, {3}),
                          boardRow(QStringLiteral("p1"), boardBob, {1, 2, 3, 4, 5})},
                         {boardLeave(QStringLiteral("siteOperativeSick"), QStringLiteral("Bob Baker"),
                                     QDate(2025, 3, 14), QDate(2025, 3, 14)),
                          boardLeave(QStringLiteral("siteOperative"), QStringLiteral("Bob Baker"), QDate(2025, 3, 13),
                                     QDate(2025, 3, 14))});
        // The trades go in out of order and in mixed case; the pills below are expected in order.
        sheet.allowances.insert(
            QStringLiteral("p1"),
            {{QStringLiteral("labourer"), 1}, {QStringLiteral("Joiner"), 2}, {QStringLiteral("Bricklayer"), 3}});
        // Stops the test at once when the week did not become ready, before any card is read.
        QVERIFY(sheet.open());
        TeamSheetProjectBoard *board = sheet.page()->board();
        QVERIFY(!board->emptyPanel()->isVisible());
        QCOMPARE(board->cards().size(), 2);
        TeamSheetProjectCard *p1 = sheet.card(QStringLiteral("p1"));
        TeamSheetProjectCard *p2 = sheet.card(QStringLiteral("p2"));
        QCOMPARE(board->cards(), (QList<TeamSheetProjectCard *>{p1, p2}));
        // The seeded project has neither a job number nor an address, so the line shows what it
        // says for each when missing.
        QCOMPARE(p1->detailsText(), QStringLiteral("Job no. Not set  |  Site address not recorded"));
        QCOMPARE(p1->allowancePills(), (QStringList{"Bricklayer: 3", "Joiner: 2", "labourer: 1"}));
        QVERIFY(!p1->emptyAllowance()->isVisible());
        QVERIFY(p2->emptyAllowance()->isVisible());
        QCOMPARE(p2->emptyAllowance()->text(), QStringLiteral("No allowance entered for this week"));

        // p1: Sam's line first, then Ann and Bob in stored order.
        const QList<TeamSheetBoardRow *> rows = p1->rows();
        // One manager line and two people. The stored week has no row for Sam, so the line comes
        // from the manager named on the project.
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.first()->isManagerRow());
        QCOMPARE(rows.first()->nameText(), QStringLiteral("Sam Stone"));
        QCOMPARE(rows.first()->patternText(), QStringLiteral("Days"));
        QVERIFY(rows.first()->isDraggable());
        QVERIFY(!p1->emptyRows()->isVisible());
        // Ann works Wednesday on both projects: split in both rows, a night split on p2.
        QCOMPARE(boardLookTexts(sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))),
                 (QStringList{"check", "check", "call_splitD2", "", "", "", ""}));
        // On p1 the same Wednesday reads "D2" and here "N2": both count two placements, and each
        // row shows its own shift. Thursday is on p2 alone and is a plain day.
        QCOMPARE(boardLookTexts(sheet.personRow(QStringLiteral("p2"), QStringLiteral("ann"))),
                 (QStringList{"", "", "call_splitN2", "check", "", "", ""}));
        // Bob: annual leave Thursday and Friday, sick leave Friday wins; leave days cannot be tapped.
        TeamSheetBoardRow *bob = sheet.personRow(QStringLiteral("p1"), QStringLiteral("bob"));
        QVERIFY(bob);
        // Friday holds both kinds of leave and shows the sick one. Bob stays placed on Thursday
        // and Friday, but the leave hides the check.
        QCOMPARE(boardLookTexts(bob), (QStringList{"check", "check", "check", "AL", "SL", "", ""}));
        QVERIFY(!bob->dayCell(4)->isEnabled());
        QVERIFY(!bob->dayCell(5)->isEnabled());
        // Saturday has no leave, so it can still be tapped, which shows that cells are locked by
        // day and not for the whole row.
        QVERIFY(bob->dayCell(6)->isEnabled());
        QVERIFY(bob->dragHandle()->isVisible());
        QVERIFY(bob->removeButton()->isEnabled());

        // p2 has no site manager: one "Not assigned" line, weekdays green, fields off, not draggable,
        // and no people but Ann.
        TeamSheetBoardRow *nobody = p2->rows().first();
        QCOMPARE(nobody->nameText(), QStringLiteral("Not assigned"));
        // All five weekdays are marked although p2 starts on the Wednesday, so the line of a
        // missing manager does not follow the start date.
        QCOMPARE(boardLookTexts(nobody), (QStringList{"check", "check", "check", "check", "check", "", ""}));
        QCOMPARE(uint(nobody->dayLook(6).fill), uint(teamsheetlook::freeDay));
        QVERIFY(!nobody->isDraggable());
        // No drag data is made at all, so there is nothing a card could take by mistake.
        QVERIFY(!nobody->dragData());
        QVERIFY(!nobody->hoursField()->editor()->isEnabled());
        QVERIFY(!nobody->commentField()->editor()->isEnabled());
        // Its day cells still take an editor's tap; the operation keeps no schedule for nobody.
        QVERIFY(nobody->dayCell(6)->isEnabled());
        // The tap is allowed, but a schedule is kept under a manager's name and there is none
        // here. The rounds of queued work give a save time to start before the log is checked.
        QTest::mouseClick(nobody->dayCell(6), Qt::LeftButton);
        testing::runQueuedWork(5);
        QVERIFY(sheet.log().uploadsStarted.isEmpty());
    }

    // A week without projects shows only its panel; a project with only a manager's schedule asks
    // for operatives.
    void emptyBoards() {
        // The third empty list matters: without it the default projects would be used and the
        // board would have cards.
        BoardSheet none({}, {}, {});
        QVERIFY(none.open());
        QVERIFY(none.page()->board()->emptyPanel()->isVisible());
        QCOMPARE(none.page()->board()->emptyMessage()->title(), QStringLiteral("No projects scheduled this week"));
        QCOMPARE(none.page()->board()->emptyMessage()->message(),
                 QStringLiteral("Move to another week or update the Master Programme project dates."));
        QVERIFY(none.page()->board()->cards().isEmpty());

        // The schedule is recognised by its id; no job title is set on it. It holds Monday as a
        // day and Tuesday as a night.
        TeamSheetAssignment schedule;
        schedule.weekStart = boardWeek;
        schedule.projectId = QStringLiteral("p1");
        schedule.operativeId = siteManagerScheduleId(QStringLiteral("p1"), QStringLiteral("Sam Stone"));
        schedule.operativeName = QStringLiteral("Sam Stone");
        schedule.days = {1, 2};
        schedule.nightDays = {2};
        BoardSheet managed({schedule});
        QVERIFY(managed.open());
        TeamSheetProjectCard *card = managed.card(QStringLiteral("p1"));
        // The stored schedule becomes the manager's line and does not add a second row, so the
        // card counts as having no people.
        QCOMPARE(card->rows().size(), 1);
        QCOMPARE(card->rows().first()->patternText(), QStringLiteral("Days / nights"));
        // The stored days replace the usual weekday pattern, so Wednesday to Friday are blank
        // instead of checked.
        QCOMPARE(boardLookTexts(card->rows().first()), (QStringList{"check", "bedtime", "", "", "", "", ""}));
        QVERIFY(card->emptyRows()->isVisible());
        QCOMPARE(card->emptyRows()->text(), QStringLiteral("Drag site operatives here to allocate labour."));
    }

    // A member who may not edit gets a board that shows and takes nothing: no drop, no drag, inert
    // cells, disabled fields and delete, no handle; the pool likewise, but its switch and search work.
    void aViewerChangesNothing() {
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})});
        // Open waits until the edit right is known to be false, so what follows tests the viewer's
        // board and not one that is still loading.
        QVERIFY(sheet.open(CompanyRole::user));
        TeamSheetBoardRow *ann = sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"));
        QVERIFY(ann);
        QVERIFY(!ann->isDraggable());
        QVERIFY(!ann->dragData());
        QVERIFY(!ann->dragHandle()->isVisible());
        // The delete button is shown but disabled, while the drag handle just above is hidden
        // altogether.
        QVERIFY(ann->removeButton()->isVisible());
        QVERIFY(!ann->removeButton()->isEnabled());
        QVERIFY(!ann->hoursField()->editor()->isEnabled());
        QVERIFY(!ann->commentField()->editor()->isEnabled());
        for (int day = 1; day <= 7; ++day) {
            QVERIFY(!ann->dayCell(day)->isEnabled());
        }
        QVERIFY(!sheet.card(QStringLiteral("p1"))->rows().first()->isDraggable()); // Sam's line
        QCOMPARE(ann->focusPolicy(), Qt::NoFocus);
        // The key and the right click are sent straight to the row, past the missing focus, so the
        // row itself has to refuse them. The menu would be a child of the row, and finding none
        // proves that it was not made.
        QTest::keyClick(ann, Qt::Key_Menu);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), ann->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(ann, &click);
        QVERIFY(!ann->findChild<QMenu *>());
        // The test owns the drag data for the length of the check.
        const std::unique_ptr<QMimeData> member(teamSheetMemberDrag(QStringLiteral("bob")));
        // A person and a row are things these targets take from an editor, so the refusal comes
        // from the missing right and not from the kind of data.
        QVERIFY(!sheetDragEnters(sheet.card(QStringLiteral("p1")), member.get()));
        QVERIFY(!sheet.card(QStringLiteral("p1"))->dropHighlighted());
        const std::unique_ptr<QMimeData> row(teamSheetAssignmentDrag(*ann->assignment()));
        QVERIFY(!sheetDragEnters(sheet.page()->pool(), row.get()));

        TeamSheetOperativePool *pool = sheet.page()->pool();
        QWidget *bob = pool->entry(QStringLiteral("bob"));
        QVERIFY(bob);
        QVERIFY(!bob->findChild<QToolButton *>(QStringLiteral("teamSheetLeave"))->isEnabled());
        QCOMPARE(bob->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(bob, Qt::Key_Menu);
        QVERIFY(!bob->findChild<QMenu *>());
        for (QAbstractButton *chip : pool->dayChips()) {
            QVERIFY(!chip->isEnabled());
        }
        QVERIFY(!pool->findChild<QPushButton *>(QStringLiteral("teamSheetChooseDays"))->isEnabled());
        QVERIFY(pool->findChild<QWidget *>(QStringLiteral("teamSheetWeekend"))->isEnabled());
        // Searching changes only what the viewer sees. The list is polled because it may follow
        // the typing a moment later.
        pool->searchField()->setText(QStringLiteral("bob"));
        QTRY_COMPARE(pool->listedNames(), QStringList{"Bob Baker"});
        // The to-place panel's training buttons and notes are off, the week bar works.
        QWidget *toPlace = sheet.page()->toPlace()->entry(QStringLiteral("bob"));
        QVERIFY(toPlace);
        QVERIFY(!toPlace->findChild<QAbstractButton *>(QStringLiteral("teamSheetTraining"))->isEnabled());
        QVERIFY(
            !toPlace->findChild<LabourCommentField *>(QStringLiteral("teamSheetWeeklyNotes"))->editor()->isEnabled());
        QTest::mouseClick(sheet.page()->findChild<QAbstractButton *>(QStringLiteral("teamSheetNextWeek")),
                          Qt::LeftButton);
        // One week on from 10 March: moving between weeks needs no edit right.
        QCOMPARE(sheet.fixture.sheet()->weekStart(), QDate(2025, 3, 17));
    }

    // What a card and the pool take, by what is dragged: a card takes a person, a row or a manager's
    // line and shows it is a target until the drag leaves; the pool takes only a row.
    void dropAcceptance_data() {
        // The table names the payload instead of holding it, because drag data cannot be copied
        // into a test column.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("pool");
        QTest::newRow("a member") << "member" << true << false;
        QTest::newRow("a person's row") << "assignment" << true << true;
        QTest::newRow("a manager's line") << "manager" << true << false;
        QTest::newRow("plain text") << "text" << false << false;
        QTest::newRow("a malformed row") << "broken" << false << false;
    }
    void dropAcceptance() {
        QFETCH(QString, payload);
        QFETCH(bool, card);
        QFETCH(bool, pool);
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})});
        QVERIFY(sheet.open());
        // Builds fresh drag data on each call, so that the card and the pool are each tested with
        // an object of their own.
        const auto make = [&payload]() -> QMimeData * {
            if (payload == QLatin1String("member")) {
                return teamSheetMemberDrag(QStringLiteral("bob"));
            }
            if (payload == QLatin1String("assignment")) {
                return teamSheetAssignmentDrag(boardRow(QStringLiteral("p1"), boardAnn, {1, 2}));
            }
            if (payload == QLatin1String("manager")) {
                return teamSheetManagerDrag({QStringLiteral("Sam Stone"), QStringLiteral("p1")});
            }
            auto *data = new QMimeData;
            if (payload == QLatin1String("broken")) {
                // The format is the right one but the content cannot be read. A target therefore
                // has to read the row before it accepts, as checking the format alone would let
                // this through.
                data->setData(QStringLiteral("application/x-pellorin-team-sheet-assignment"), "{not json");
            } else {
                data->setText(QStringLiteral("Ann Archer"));
            }
            return data;
        };
        // The target is p2, where Ann has no row and Sam is not the manager, so a refusal could
        // not be put down to dropping something where it already is.
        TeamSheetProjectCard *target = sheet.card(QStringLiteral("p2"));
        const std::unique_ptr<QMimeData> forCard(make());
        QCOMPARE(sheetDragEnters(target, forCard.get()), card);
        // The highlight must agree with the acceptance: a refused drag shows no target.
        QCOMPARE(target->dropHighlighted(), card);
        QCOMPARE(target->findChild<QLabel *>(QStringLiteral("teamSheetDropChip"))->isVisible(), card);
        QDragLeaveEvent leave;
        // Leaving must clear the highlight and the chip in all cases, also where the drag was
        // refused and neither was shown.
        QCoreApplication::sendEvent(target, &leave);
        QVERIFY(!target->dropHighlighted());
        QVERIFY(!target->findChild<QLabel *>(QStringLiteral("teamSheetDropChip"))->isVisible());

        TeamSheetOperativePool *pane = sheet.page()->pool();
        const std::unique_ptr<QMimeData> forPool(make());
        // The pool takes only a person's row, since dropping there means removing a placement. A
        // member has none yet, and a manager's line is not one.
        QCOMPARE(sheetDragEnters(pane, forPool.get()), pool);
        QCOMPARE(pane->dropHighlighted(), pool);
        QCOMPARE(pane->findChild<QLabel *>(QStringLiteral("teamSheetPoolDropBanner"))->isVisible(), pool);
        QCoreApplication::sendEvent(pane, &leave);
        QVERIFY(!pane->dropHighlighted());
        testing::runQueuedWork(3);
        // Entering and leaving are not a drop, so none of it may start a save.
        QVERIFY(sheet.log().uploadsStarted.isEmpty());
    }

    // Each drop calls its one operation with the card it lands on: a person is placed, a row moves,
    // a manager moves with the project they came from, and a row dropped on the pool goes.
    void dropsCallTheirOperation_data() {
        QTest::addColumn<QString>("payload");
        QTest::newRow("a member on p2") << "member";
        QTest::newRow("Ann's row from p1 to p2") << "assignment";
        QTest::newRow("Sam from p1 to p2") << "manager";
        QTest::newRow("Ann's row on the pool") << "pool";
    }
    void dropsCallTheirOperation() {
        QFETCH(QString, payload);
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})});
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        // A copy is taken, since the row on the board may be rebuilt once a drop has changed the
        // week.
        const TeamSheetAssignment ann = *sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))->assignment();
        TeamSheetProjectCard *p2 = sheet.card(QStringLiteral("p2"));
        if (payload == QLatin1String("member")) {
            QVERIFY(sheetDrops(p2, teamSheetMemberDrag(QStringLiteral("bob"))));
        } else if (payload == QLatin1String("assignment")) {
            // The drag data comes from the row itself here, so this also tests what a row offers
            // when it is dragged and not only what a card accepts.
            QVERIFY(sheetDrops(p2, sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))->dragData()));
        } else if (payload == QLatin1String("manager")) {
            QVERIFY(sheetDrops(p2, sheet.card(QStringLiteral("p1"))->rows().first()->dragData()));
        } else {
            QVERIFY(sheetDrops(sheet.page()->pool(), teamSheetAssignmentDrag(ann)));
        }
        // A drop ends the drag without a leave event, so the card has to clear its highlight by
        // itself.
        QVERIFY(!p2->dropHighlighted());
        // Not saving is also true before a save has begun, so the test waits for a started upload
        // as well.
        QTRY_VERIFY(!controller->saving() && !sheet.log().uploadsStarted.isEmpty());
        // Further rounds give a second, unwanted upload the chance to appear before the count is
        // checked.
        testing::runQueuedWork(5);
        QCOMPARE(sheet.log().uploadsStarted.size(), 1);
        // An upload holds the rows of the whole week, not just the changed one, so it shows both
        // what was added and what went.
        const QList<TeamSheetAssignment> stored = sheet.log().uploadsStarted.first();
        QStringList placements;
        for (const TeamSheetAssignment &row : stored) {
            // A manager's schedule has an id built from project and name, so it is listed by name,
            // and a person's row by id.
            placements << row.projectId + QLatin1Char(':') +
                              (isSiteManagerSchedule(row) ? row.operativeName : row.operativeId);
        }
        // Sorted because the order in which rows are uploaded is not what is tested.
        placements.sort();
        if (payload == QLatin1String("member")) {
            QCOMPARE(placements, (QStringList{"p1:ann", "p2:bob"}));
        } else if (payload == QLatin1String("assignment")) {
            // The row has left p1 and is there only once: a move, not a copy.
            QCOMPARE(placements, QStringList{"p2:ann"});
        } else if (payload == QLatin1String("manager")) {
            // Moving a manager writes two things, the manager's name on the new project and the
            // schedule in the week. The failure message lists the writes that did happen.
            QVERIFY2(sheet.log().writes.contains(QStringLiteral("manager:p2:Sam Stone")),
                     qPrintable(sheet.log().writes.join(QLatin1Char('|'))));
            // Only the presence of the schedule is checked, as Ann's row is in the same upload.
            QVERIFY(placements.contains(QStringLiteral("p2:Sam Stone")));
        } else {
            // Ann's was the only stored row, so removing it uploads an empty week.
            QVERIFY(placements.isEmpty());
        }
    }

    // Placing and moving without a mouse: a pool card, a person's row and a manager's line take the
    // keyboard's focus, open their menu on the Menu key, Shift+F10 or a right click, list the week's
    // projects other than the one they are on, and the project chosen with the keys gets the same
    // operation a drop on its card calls.
    void menuPlacesLikeADrop_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("projects");
        // Bob is on no project yet, so both are offered, and the wording is to place and not to
        // move.
        QTest::newRow("Bob from the pool, Menu key") << "member"
                                                     << "menu"
                                                     << "Place on a project" << QStringList{"Project p1", "Project p2"};
        QTest::newRow("Ann's row, Shift+F10") << "assignment"
                                              << "shift+f10"
                                              << "Move to another project" << QStringList{"Project p2"};
        QTest::newRow("Sam's line, right click") << "manager"
                                                 << "click"
                                                 << "Move to another project" << QStringList{"Project p2"};
    }
    void menuPlacesLikeADrop() {
        QFETCH(QString, source);
        QFETCH(QString, trigger);
        QFETCH(QString, entry);
        QFETCH(QStringList, projects);
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})});
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        // The three sources are of different types, a pool card and two kinds of board row, and
        // the cast gives the choice one common type.
        QWidget *from =
            source == QLatin1String("member")
                ? sheet.page()->pool()->entry(QStringLiteral("bob"))
                : (source == QLatin1String("assignment")
                       ? static_cast<QWidget *>(sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann")))
                       : sheet.card(QStringLiteral("p1"))->rows().first());
        QVERIFY(from);
        // Strong focus takes both Tab and click, which the keyboard route depends on.
        QCOMPARE(from->focusPolicy(), Qt::StrongFocus);
        if (trigger == QLatin1String("menu")) {
            QTest::keyClick(from, Qt::Key_Menu);
        } else if (trigger == QLatin1String("shift+f10")) {
            QTest::keyClick(from, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // A right click reaches a widget as a context menu event, so that is sent directly
            // instead of a mouse press.
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), from->mapToGlobal(QPoint(4, 4)));
            QCoreApplication::sendEvent(from, &click);
        }
        auto *menu = from->findChild<QMenu *>(QStringLiteral("teamSheetPlacementMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), entry);
        // Down selects the one entry and Right opens its list of projects, so the whole choice is
        // made without the mouse.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Right);
        auto *list = menu->findChild<QMenu *>(QStringLiteral("teamSheetPlacementProjects"));
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QStringList listed;
        for (const QAction *action : list->actions()) {
            listed << action->text();
        }
        QCOMPARE(listed, projects);
        // Steps down until p2 is selected, at most three times, so a list that never reaches it
        // fails the check below instead of looping for ever. Bob's list has p1 first and needs
        // more steps than the others.
        for (int step = 0; step < 3 && (!list->activeAction() || list->activeAction()->text() != "Project p2");
             ++step) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        // Checked before its text is read, since the loop may end with nothing selected.
        QVERIFY(list->activeAction());
        QCOMPARE(list->activeAction()->text(), QStringLiteral("Project p2"));
        QTest::keyClick(list, Qt::Key_Return);

        QTRY_VERIFY(!controller->saving() && !sheet.log().uploadsStarted.isEmpty());
        testing::runQueuedWork(5);
        QCOMPARE(sheet.log().uploadsStarted.size(), 1);
        QStringList placements;
        for (const TeamSheetAssignment &row : sheet.log().uploadsStarted.first()) {
            placements << row.projectId + QLatin1Char(':') +
                              (isSiteManagerSchedule(row) ? row.operativeName : row.operativeId);
        }
        placements.sort();
        if (source == QLatin1String("member")) {
            // The same three outcomes as for the drops, which is what makes the menu equal to
            // dragging.
            QCOMPARE(placements, (QStringList{"p1:ann", "p2:bob"}));
        } else if (source == QLatin1String("assignment")) {
            QCOMPARE(placements, QStringList{"p2:ann"});
        } else {
            QVERIFY2(sheet.log().writes.contains(QStringLiteral("manager:p2:Sam Stone")),
                     qPrintable(sheet.log().writes.join(QLatin1Char('|'))));
            QVERIFY(placements.contains(QStringLiteral("p2:Sam Stone")));
        }
    }

    // A row on the week's only project has nowhere to move: its menu says so with a greyed entry.
    void aMoveWithNowhereToGo() {
        // The only project is Ann's own, and that one is left out of the list, so no project
        // remains.
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})}, {},
                         {boardProject(QStringLiteral("p1"), QDate(2025, 1, 6))});
        QVERIFY(sheet.open());
        TeamSheetBoardRow *ann = sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"));
        QVERIFY(ann);
        QTest::keyClick(ann, Qt::Key_Menu);
        auto *menu = ann->findChild<QMenu *>(QStringLiteral("teamSheetPlacementMenu"));
        QVERIFY(menu);
        // The entry keeps its usual text and is greyed, so the menu still opens and explains
        // itself instead of doing nothing.
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Move to another project"));
        QVERIFY(!menu->actions().first()->isEnabled());
        menu->close();
    }

    // The pool: who is offered, how each card reads, what the search finds and what it says when
    // nobody is left.
    void poolListing() {
        // Her title says Site Manager, but her access role is that of an operative, and she is
        // offered in the pool like the others.
        const WorkspaceMember lead =
            boardPerson(QStringLiteral("sue"), QStringLiteral("Sue Smith"), QStringLiteral("Site Manager"));
        // Bob is on training on Monday and Tuesday, and Ann is on annual leave on Monday and off
        // sick on Tuesday. Both are left with three of the five weekdays, for different reasons.
        BoardSheet sheet(
            {boardRow(QString::fromLatin1(team_plan::trainingProjectId), boardBob, {1, 2})},
            {boardLeave(QStringLiteral("siteOperative"), QStringLiteral("Ann Archer"), boardWeek, boardWeek),
             boardLeave(QStringLiteral("siteOperativeSick"), QStringLiteral("Ann Archer"), QDate(2025, 3, 11),
                        QDate(2025, 3, 11))});
        // The staff is replaced before open(), so the page loads these three from the start.
        sheet.fixture.staff->value = QList<WorkspaceMember>{boardAnn, boardBob, lead};
        QVERIFY(sheet.open());
        TeamSheetOperativePool *pool = sheet.page()->pool();
        QCOMPARE(pool->listedNames(), (QStringList{"Ann Archer", "Bob Baker", "Sue Smith"}));
        // Looks the card up on each call, because the pool may have changed since the last one.
        const auto line = [pool](const QString &id) {
            return pool->entry(id)->findChild<QLabel *>(QStringLiteral("teamSheetAvailability"))->text();
        };
        QCOMPARE(line(QStringLiteral("ann")), QStringLiteral("AL: Mon · SL: Tue · Available 3 of 5 weekdays"));
        // Training takes days away from Bob without being named in his line, unlike leave.
        QCOMPARE(line(QStringLiteral("bob")), QStringLiteral("Available 3 of 5 weekdays"));
        // Ann has both kinds of leave, and the mark on her leave button takes the colour of the
        // sick leave.
        QCOMPARE(pool->entry(QStringLiteral("ann"))
                     ->findChild<QToolButton *>(QStringLiteral("teamSheetLeave"))
                     ->property("markColour")
                     .value<QColor>(),
                 teamsheetlook::colour(teamsheetlook::sickLeave));
        QCOMPARE(
            pool->entry(QStringLiteral("sue"))->findChild<QLabel *>(QStringLiteral("teamSheetTradeInitial"))->text(),
            QStringLiteral("S"));

        QLineEdit *search = pool->searchField();
        QVERIFY(!pool->clearSearchAction()->isVisible());
        // No name contains "ite"; the match is in the title Site Manager. The search therefore
        // covers titles as well as names, ignoring case and outer spaces.
        search->setText(QStringLiteral(" ITE "));
        QTRY_COMPARE(pool->listedNames(), QStringList{"Sue Smith"});
        QVERIFY(pool->clearSearchAction()->isVisible());
        search->setText(QStringLiteral("nobody"));
        QTRY_VERIFY(pool->listedNames().isEmpty());
        QCOMPARE(pool->emptyMessage()->title(), QStringLiteral("No matching available operative"));
        pool->clearSearchAction()->trigger();
        QTRY_COMPARE(pool->listedNames().size(), 3);
        // Clearing from the field must also empty the text the controller holds, or the list would
        // stay filtered.
        QCOMPARE(sheet.fixture.sheet()->operativeSearch(), QString());

        // The weekend view offers the free Saturdays and Sundays.
        pool->findChild<QAbstractButton *>(QStringLiteral("teamSheetWeekend"))->click();
        // The training days are weekdays, so both weekend days are free. The count and its total
        // change with the view.
        QTRY_COMPARE(line(QStringLiteral("bob")), QStringLiteral("Available 2 of 2 weekend days"));
    }

    void availabilityLines_data() {
        QTest::addColumn<QString>("annual");
        QTest::addColumn<QString>("sick");
        QTest::addColumn<int>("available");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("colour");
        using namespace teamsheetlook;
        // With both kinds of leave the short labels are used to save room; with one kind alone, as
        // in the next rows, it is written out.
        QTest::newRow("both") << "1"
                              << "2" << 3 << false << "AL: Mon · SL: Tue · Available 3 of 5 weekdays"
                              << uint(sickLeave);
        QTest::newRow("sick only") << ""
                                   << "24" << 3 << false << "Sick leave: Tue, Thu · Available 3 of 5 weekdays"
                                   << uint(sickLeave);
        // In the weekend view the line still names leave on Monday and Friday, while the count
        // covers Saturday and Sunday only.
        QTest::newRow("annual only, named outside the view")
            << "15"
            << "" << 1 << true << "Annual leave: Mon, Fri · Available 1 of 2 weekend days" << uint(annualLeave);
        // Without leave the line is the count alone, in the colour of a day shift.
        QTest::newRow("free") << ""
                              << "" << 5 << false << "Available 5 of 5 weekdays" << uint(dayShift);
    }
    void availabilityLines() {
        QFETCH(QString, annual);
        QFETCH(QString, sick);
        QFETCH(int, available);
        QFETCH(bool, weekend);
        QFETCH(QString, text);
        QFETCH(uint, colour);
        QCOMPARE(teamSheetAvailabilityLine(boardDays(annual), boardDays(sick), available, weekend),
                 (TeamSheetAvailabilityLine{text, QRgb(colour)}));
    }

    // The pool's empty messages: nobody to offer at all, weekdays done, weekends done.
    void poolEmptyMessages_data() {
        QTest::addColumn<bool>("anyone");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<QString>("title");
        QTest::newRow("nobody added") << false << false << "No site operatives added";
        QTest::newRow("weekdays placed") << true << false << "Weekday planning complete";
        QTest::newRow("weekends placed") << true << true << "No weekend availability";
    }
    void poolEmptyMessages() {
        QFETCH(bool, anyone);
        QFETCH(bool, weekend);
        QFETCH(QString, title);
        // Ann has all seven days, so she is free in neither view and the pool is empty even when
        // she is on the staff.
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2, 3, 4, 5, 6, 7})});
        // With no staff the stored row of Ann remains, which shows that the first message depends
        // on the staff and not on the placements.
        sheet.fixture.staff->value = anyone ? QList<WorkspaceMember>{boardAnn} : QList<WorkspaceMember>{};
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        // Set after opening, so the message also has to follow the switch while the page is shown.
        controller->setWeekendAvailability(weekend);
        TeamSheetOperativePool *pool = sheet.page()->pool();
        QTRY_COMPARE(pool->emptyMessage()->title(), title);
        QVERIFY(pool->emptyMessage()->isVisible());
        QVERIFY(pool->listedNames().isEmpty());
    }

    // Day chips: in choose-days mode the view's own days; in full-week mode only the weekend's chips
    // in the weekend view, none in the weekday view.
    void dayChips_data() {
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("weekdays, choose days") << false << true << "12345";
        QTest::newRow("weekdays, full week") << false << false << "";
        QTest::newRow("weekend, choose days") << true << true << "67";
        // The weekend chips stay on in full-weekend mode, so one of the two days can still be
        // picked; a full week in the weekday view has no such choice.
        QTest::newRow("weekend, full weekend") << true << false << "67";
    }
    void dayChips() {
        QFETCH(bool, weekend);
        QFETCH(bool, choose);
        QFETCH(QString, enabled);
        BoardSheet sheet;
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        // Both settings go through the controller, and the queued work then brings the chips up to
        // date.
        controller->setWeekendAvailability(weekend);
        controller->setSplitWeek(choose);
        testing::runQueuedWork(2);
        TeamSheetOperativePool *pool = sheet.page()->pool();
        QString shown;
        for (int day = 1; day <= 7; ++day) {
            // The chips are listed from Monday at index 0, so day 6 is the chip at index 5.
            if (pool->dayChips().at(day - 1)->isEnabled()) {
                shown += QString::number(day);
            }
        }
        QCOMPARE(shown, enabled);
        QCOMPARE(pool->findChild<QPushButton *>(QStringLiteral("teamSheetFullWeek"))->text(),
                 weekend ? QStringLiteral("Full weekend") : QStringLiteral("Full week"));
    }

    // A contact line shows the trimmed value in bold, or its fallback in normal weight.
    void contactLine_data() {
        QTest::addColumn<QString>("value"); // "-" for none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("bold");
        QTest::newRow("a phone") << " 07700 900123 "
                                 << "07700 900123" << true;
        QTest::newRow("spaces") << "   "
                                << "Phone not recorded" << false;
        QTest::newRow("missing") << "-"
                                 << "Phone not recorded" << false;
    }
    void contactLine() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(bool, bold);
        // The table holds plain texts, so "-" stands for no value. That keeps a missing value
        // apart from one made of spaces, though both end in the fallback.
        const std::optional<QString> given = value == QLatin1String("-") ? std::nullopt : std::optional(value);
        TeamSheetContactLine line(QStringLiteral("call"), given, QStringLiteral("Phone not recorded"));
        QCOMPARE(line.textLabel()->text(), shown);
        QCOMPARE(line.textLabel()->font().bold(), bold);
        // The text must be selectable so that it can be copied from the page.
        QVERIFY(line.textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void weekBarTexts() {
        QCOMPARE(teamSheetWeekRangeText(QDate(2025, 1, 6)), QStringLiteral("06 Jan – 12 Jan 2025"));
        // The year is written once, at the end, and is that of the Sunday: the week from 29
        // December 2025 shows 2026.
        QCOMPARE(teamSheetWeekRangeText(QDate(2025, 12, 29)), QStringLiteral("29 Dec – 04 Jan 2026"));
        // The counts keep the plural words, also for one.
        QCOMPARE(teamSheetWeekCountsText(1, 1, 1), QStringLiteral("1 projects · 1 operatives · 1 allocated"));
        const QStringList defaults = {"D · Day shift · 07:00-19:00",
                                      "N · Night shift · 19:00-07:00",
                                      "SP · Split allocation · D/N and number shown",
                                      "TP · To place",
                                      "TR · Training",
                                      "AL · Annual leave",
                                      "SL · Sick leave"};
        QStringList texts;
        // Default settings are used, so the times in the first two chips are the defaults and the
        // order is the fixed order of the key.
        for (const TeamSheetKeyChip &chip : teamSheetKeyChips(TeamSheetHoursSettings())) {
            texts << chip.text;
        }
        QCOMPARE(texts, defaults);
    }

    // The week bar and key on the page: counts of the week, the saving indicator while a save runs,
    // the key shown and hidden by its button, and the key button on a line of its own when narrow.
    void weekBarOnThePage() {
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1, 2})});
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        TeamSheetWeekHeader *header = sheet.page()->weekHeader();
        QCOMPARE(sheet.page()->weekButtonText(), QStringLiteral("10 Mar – 16 Mar 2025"));
        // Two operatives are on the staff and only Ann is placed. Sam's line as manager adds to
        // neither count.
        QCOMPARE(header->countsLabel()->text(), QStringLiteral("2 projects · 2 operatives · 1 allocated"));
        QVERIFY(!header->savingIndicator()->isVisible());
        QVERIFY(sheet.page()->labourKey()->isVisible());
        QCOMPARE(sheet.page()->labourKey()->chipTexts().first(), QStringLiteral("D · Day shift · 07:00-19:00"));
        // The upload has to be held before the tap. Otherwise the save could finish before the
        // indicator is seen.
        sheet.log().holdUploads = true;
        QTest::mouseClick(sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))->dayCell(3), Qt::LeftButton);
        QTRY_VERIFY(header->savingIndicator()->isVisible());
        // Releasing the upload lets the save end, and the indicator has to go with it.
        sheet.log().holdUploads = false;
        QTRY_VERIFY(!header->savingIndicator()->isVisible());
        QTest::mouseClick(header->labourKeyButton(), Qt::LeftButton);
        QVERIFY(!sheet.page()->labourKey()->isVisible());
        // The button's checked state follows the key, so it must be off while the key is hidden.
        QVERIFY(!header->labourKeyButton()->isChecked());
        QTest::mouseClick(header->labourKeyButton(), Qt::LeftButton);
        QVERIFY(sheet.page()->labourKey()->isVisible());
        QVERIFY(!header->keyOnItsOwnLine());
        // The limit lies between 619 and 620: one pixel under it the button moves to its own line,
        // and at it the button moves back.
        header->resize(619, header->height());
        QVERIFY(header->keyOnItsOwnLine());
        header->resize(620, header->height());
        QVERIFY(!header->keyOnItsOwnLine());
    }

    // The to-place panel on the page: a note-only row with dashes and no training to book, a row to
    // place, and the all-placed message when nobody is left.
    void toPlaceOnThePage() {
        TeamSheetAssignment note = boardRow(QString::fromLatin1(team_plan::trainingProjectId), boardAnn, {});
        note.comments = QStringLiteral("Site induction notes");
        // Ann is placed on every weekday and is listed for her note alone. Bob is on Wednesday and
        // Thursday, which leaves him three days to place.
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, TeamSheetDaySet::weekdays()), note,
                          boardRow(QStringLiteral("p2"), boardBob, {3, 4})});
        QVERIFY(sheet.open());
        TeamSheetToPlacePanel *panel = sheet.page()->toPlace();
        QVERIFY(!panel->allPlacedMessage()->isVisible());
        // The table keeps its 1240 and scrolls sideways in a narrower pane.
        auto *table = qobject_cast<QScrollArea *>(panel->table());
        // The cast gives null when the table is not a scroll area, so both it and its content are
        // checked before the width is read.
        QVERIFY(table && table->widget());
        QCOMPARE(table->widget()->minimumWidth(), 1240);
        QWidget *ann = panel->entry(QStringLiteral("ann"));
        QVERIFY(ann);
        const auto cellTexts = [](QWidget *row) {
            QStringList texts;
            for (int day = 1; day <= 7; ++day) {
                texts << row->findChild<TeamSheetDayCell *>(QStringLiteral("teamSheetToPlaceDay%1").arg(day))->text();
            }
            return texts;
        };
        // Her placed weekdays show a dash just like the free weekend: the panel shows what remains
        // to be done, not where people are.
        QCOMPARE(cellTexts(ann), QStringList(7, QStringLiteral("–")));
        auto *training = ann->findChild<QPushButton *>(QStringLiteral("teamSheetTraining"));
        // There is no free day on which training could be booked, so the button is off, while the
        // note stays readable.
        QVERIFY(!training->isEnabled());
        QCOMPARE(ann->findChild<LabourCommentField *>(QStringLiteral("teamSheetWeeklyNotes"))->text(),
                 QStringLiteral("Site induction notes"));
        QWidget *bob = panel->entry(QStringLiteral("bob"));
        // Monday, Tuesday and Friday are open. His two placed days and the weekend show dashes.
        QCOMPARE(cellTexts(bob), (QStringList{"TP", "TP", "–", "–", "TP", "–", "–"}));
        QVERIFY(bob->findChild<QPushButton *>(QStringLiteral("teamSheetTraining"))->isEnabled());

        // A second sheet without the note. With every weekday placed nobody is listed, and the
        // message takes the place of the table.
        BoardSheet placed({boardRow(QStringLiteral("p1"), boardAnn, TeamSheetDaySet::weekdays()),
                           boardRow(QStringLiteral("p2"), boardBob, TeamSheetDaySet::weekdays())});
        QVERIFY(placed.open());
        QVERIFY(placed.page()->toPlace()->allPlacedMessage()->isVisible());
        QCOMPARE(placed.page()->toPlace()->allPlacedMessage()->text(),
                 QStringLiteral("Every available operative has been placed for the full week."));
        QVERIFY(!placed.page()->toPlace()->table()->isVisible());
    }

    // A rebuild keeps each card and row as it was, so a comment being typed stays where it is.
    void rebuildsKeepTheRows() {
        BoardSheet sheet(
            {boardRow(QStringLiteral("p1"), boardAnn, {1, 2}), boardRow(QStringLiteral("p1"), boardBob, {1})});
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        TeamSheetProjectCard *card = sheet.card(QStringLiteral("p1"));
        TeamSheetBoardRow *bob = sheet.personRow(QStringLiteral("p1"), QStringLiteral("bob"));
        bob->commentField()->editor()->setFocus();
        // The text is typed but not confirmed, so it exists only in the editor and would be lost
        // if the row were made anew.
        QTest::keyClicks(bob->commentField()->editor(), QStringLiteral("Scaffold"));
        // Ann's Wednesday added from her row: the week is rebuilt around Bob's field.
        auto task = controller->toggleAssignmentDay(
            *sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))->assignment(), 3);
        // Waits for the changed week to be stored as well, since not saving is also true before
        // the save begins.
        QTRY_VERIFY(!controller->saving() && sheet.log().storedWeek);
        testing::runQueuedWork(3);
        // These compare pointers: the card and the row must be the same objects as before, not new
        // ones that look alike.
        QCOMPARE(sheet.card(QStringLiteral("p1")), card);
        QCOMPARE(sheet.personRow(QStringLiteral("p1"), QStringLiteral("bob")), bob);
        QCOMPARE(bob->commentField()->text(), QStringLiteral("Scaffold"));
        // Ann's row did change, which proves that the rebuild took place and that Bob's text
        // survived it.
        QCOMPARE(sheet.personRow(QStringLiteral("p1"), QStringLiteral("ann"))->dayLook(3).symbol,
                 QStringLiteral("check"));
    }

    // A busy week builds only the rows near the view (the board's and the to-place table's); the
    // others come as the pane scrolls to them, in their place in the tab order, and a part asked for
    // builds its row at once.
    void rowsAreBuiltAsTheyComeIntoView() {
        QList<MasterProgrammeProjectRow> projects;
        QList<TeamSheetAssignment> stored;
        // Ids run from busy00 to busy29, padded so that they sort by number. Odd ones go to Ann
        // and even ones to Bob, fifteen projects each, all on Monday and Tuesday.
        for (int p = 0; p < 30; ++p) {
            const QString id = QStringLiteral("busy%1").arg(p, 2, 10, QLatin1Char('0'));
            projects << boardProject(id, QDate(2025, 1, 6), QStringLiteral("Sam Stone"));
            stored << boardRow(id, p % 2 ? boardAnn : boardBob, {1, 2});
        }
        BoardSheet sheet(stored, {}, projects);
        QVERIFY(sheet.open());
        const QList<TeamSheetProjectCard *> cards = sheet.page()->board()->cards();
        QCOMPARE(cards.size(), 30);
        // Counts through isBuilt(), which does not build a row. Asking a row for one of its parts
        // would build it and spoil the count.
        const auto builtRows = [](const TeamSheetProjectCard *card) {
            int built = 0;
            for (const TeamSheetBoardRow *row : card->rows()) {
                built += row->isBuilt() ? 1 : 0;
            }
            return built;
        };
        // Two is the full card: the manager's line and one person.
        QCOMPARE(builtRows(cards.first()), 2);
        QCOMPARE(builtRows(cards.last()), 0);
        TeamSheetToPlacePanel *toPlace = sheet.page()->toPlace(); // under the board
        QVERIFY(!toPlace->entryBuilt(QStringLiteral("ann")));
        // Unbuilt, a row already takes a built one's height: the pane's length does not jump.
        QCOMPARE(cards.last()->rows().last()->height(), cards.first()->rows().last()->height());

        QScrollBar *bar = sheet.page()->panels()->projectsScroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        testing::runQueuedWork(3);
        // Jumping to the end builds what is there. The cards passed over in the middle are left
        // unbuilt, which the last part of the test uses.
        QCOMPARE(builtRows(cards.last()), 2);
        QVERIFY(toPlace->entryBuilt(QStringLiteral("ann")) && toPlace->entryBuilt(QStringLiteral("bob")));
        TeamSheetBoardRow *late = cards.last()->rows().last();
        // The last project is busy29, an odd one, so its person is Ann.
        QCOMPARE(late->nameText(), QStringLiteral("Ann Archer"));
        // Fifteen placements on the same day give "D15". A row built late thus has the same
        // content as one built at the start.
        QCOMPARE(boardLookTexts(late), (QStringList{"call_splitD15", "call_splitD15", "", "", "", "", ""}));
        // What Tab reaches next: the chain's next widget that takes focus by Tab.
        const auto nextTabStop = [](QWidget *from) {
            QWidget *next = from->nextInFocusChain();
            // Stops on returning to the start, so a window with no other tab stop ends the search.
            while (next != from && !(next->focusPolicy() & Qt::TabFocus)) {
                next = next->nextInFocusChain();
            }
            return next;
        };
        // Qt puts a newly made widget at the end of the focus chain. Fields of a row built late
        // must be moved next to their row, or Tab would leave the row before reaching them.
        QCOMPARE(nextTabStop(late), late->hoursField()->editor());
        QCOMPARE(nextTabStop(late->hoursField()->editor()), late->dayCell(1));
        QWidget *annToPlace = toPlace->entry(QStringLiteral("ann"));
        QCOMPARE(nextTabStop(annToPlace->findChild<QPushButton *>(QStringLiteral("teamSheetTraining"))),
                 annToPlace->findChild<LabourCommentField *>(QStringLiteral("teamSheetWeeklyNotes"))->editor());

        TeamSheetBoardRow *far = cards.at(12)->rows().last();
        // Checked before any part is read, since reading one is what builds the row.
        QVERIFY(!far->isBuilt());
        // The call to dayCell() builds the row on the spot, so callers always get a real cell,
        // wherever the pane is scrolled to.
        QVERIFY(far->dayCell(1)->isEnabled());
        QVERIFY(far->isBuilt());
    }

    // A large staff's pool builds only the cards near its view: the others come as the pane scrolls
    // to them or as a search brings them up, in their place in the tab order; a card reached by the
    // keyboard, or asked for, builds at once.
    void poolCardsAreBuiltAsTheyComeIntoView() {
        BoardSheet sheet;
        QList<WorkspaceMember> staff;
        // Sixty people, padded so that op00 comes first and op59 last in the list, and far more
        // than fit into the pane.
        for (int o = 0; o < 60; ++o) {
            staff << boardPerson(QStringLiteral("op%1").arg(o, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("Operative %1").arg(o, 2, 10, QLatin1Char('0')));
        }
        sheet.fixture.staff->value = staff;
        QVERIFY(sheet.open());
        TeamSheetOperativePool *pool = sheet.page()->pool();
        // All sixty names are listed from the start: building is put off, listing is not.
        QCOMPARE(pool->listedNames().size(), 60);
        QVERIFY(pool->entryBuilt(QStringLiteral("op00")));
        QVERIFY(!pool->entryBuilt(QStringLiteral("op59")));
        // Unbuilt, a card already takes a built one's height: the pane's length does not jump.
        QWidget *last = pool->findChildren<QWidget *>(QStringLiteral("teamSheetPoolEntry")).constLast();
        // The card is found by its property and not through entry(), because entry() would build
        // it and the check of the unbuilt height would prove nothing.
        QCOMPARE(last->property("memberId").toString(), QStringLiteral("op59"));
        QVERIFY(!pool->entryBuilt(QStringLiteral("op59")));
        QCOMPARE(last->height(), pool->entry(QStringLiteral("op00"))->height());

        QScrollBar *bar = sheet.page()->panels()->operativesScroll()->verticalScrollBar();
        // Without a range to scroll, moving to the end would change nothing and the checks below
        // would mean little.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        testing::runQueuedWork(3);
        QVERIFY(pool->entryBuilt(QStringLiteral("op59")));
        QWidget *late = pool->entry(QStringLiteral("op59"));
        QCOMPARE(late->findChild<QLabel *>(QStringLiteral("teamSheetAvailability"))->text(),
                 QStringLiteral("Available 5 of 5 weekdays"));
        // What Tab reaches next: the chain's next widget that takes focus by Tab.
        const auto nextTabStop = [](QWidget *from) {
            QWidget *next = from->nextInFocusChain();
            while (next != from && !(next->focusPolicy() & Qt::TabFocus)) {
                next = next->nextInFocusChain();
            }
            return next;
        };
        QWidget *leave = late->findChild<QWidget *>(QStringLiteral("teamSheetLeave"));
        // Within a card built late, Tab goes from the card to its own leave button.
        QCOMPARE(nextTabStop(late), leave);
        // Between cards, the leave button of op58 is followed by the card of op59, so cards built
        // at different times still form one sequence.
        QCOMPARE(
            nextTabStop(pool->entry(QStringLiteral("op58"))->findChild<QWidget *>(QStringLiteral("teamSheetLeave"))),
            late);

        // Back at the top, a card far below is reached by the keyboard, or found by a search.
        bar->setValue(0);
        testing::runQueuedWork(3);
        const QString far = QStringLiteral("op40");
        // The jump to the end and back passed over the middle, so these two are unbuilt. One is
        // then reached by focus and the other by search.
        QVERIFY(!pool->entryBuilt(far) && !pool->entryBuilt(QStringLiteral("op41")));
        QWidget *farCard = nullptr;
        // Searches the widgets directly, again because entry() would build the card. Hidden cards
        // are left out, since they cannot take the focus.
        for (QWidget *card : pool->findChildren<QWidget *>(QStringLiteral("teamSheetPoolEntry"))) {
            if (card->property("memberId").toString() == far && card->isVisible()) {
                farCard = card;
            }
        }
        QVERIFY(farCard);
        // Focus alone must build the card at once, with no queued work between, or the next Tab
        // would find no leave button in it.
        farCard->setFocus(Qt::TabFocusReason);
        QVERIFY(pool->entryBuilt(far));
        QCOMPARE(nextTabStop(farCard), farCard->findChild<QWidget *>(QStringLiteral("teamSheetLeave")));
        // The search lifts op41 from deep in the list into view, and that has to build it without
        // any scrolling.
        pool->searchField()->setText(QStringLiteral("operative 41"));
        QTRY_COMPARE(pool->listedNames(), QStringList{"Operative 41"});
        testing::runQueuedWork(3);
        QVERIFY(pool->entryBuilt(QStringLiteral("op41")));
    }

    // A week stored with one person twice on a project shows both rows, and a rebuild leaves no
    // row of either behind on the card.
    void aPersonTwiceOnAProjectKeepsTwoRows() {
        // Ann's two rows are on different days, Monday and Thursday, so each can be told from the
        // other by its cells although person and project are the same.
        BoardSheet sheet({boardRow(QStringLiteral("p1"), boardAnn, {1}), boardRow(QStringLiteral("p1"), boardAnn, {4}),
                          boardRow(QStringLiteral("p1"), boardBob, {2})});
        TeamSheetController *controller = sheet.open();
        QVERIFY(controller);
        TeamSheetProjectCard *card = sheet.card(QStringLiteral("p1"));
        const auto shownRows = [card] {
            int shown = 0;
            // Counts the row widgets that are children of the card instead of asking rows(), so a
            // row dropped from the list but left on the card is counted too. isHidden() tells of
            // the row itself, whatever the state of its parents.
            for (const TeamSheetBoardRow *row : card->findChildren<TeamSheetBoardRow *>()) {
                shown += row->isHidden() ? 0 : 1;
            }
            return shown;
        };
        QCOMPARE(card->rows().size(), 4); // Sam's line, Ann twice, Bob
        QCOMPARE(shownRows(), 4);
        auto task = controller->toggleAssignmentDay(
            *sheet.personRow(QStringLiteral("p1"), QStringLiteral("bob"))->assignment(), 3);
        QTRY_VERIFY(!controller->saving() && sheet.log().storedWeek);
        testing::runQueuedWork(3);
        // The change was to Bob's row, but the whole card is rebuilt. Rows matched by person alone
        // would confuse Ann's two, leaving one missing or one too many.
        QCOMPARE(card->rows().size(), 4);
        QCOMPARE(shownRows(), 4);
        // Index 2 is Ann's second row, after Sam's line and her first. Its Thursday is a plain
        // check and not a split, as the two rows share no day.
        QCOMPARE(boardLookTexts(card->rows().at(2)), (QStringList{"", "", "", "check", "", "", ""}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated
// meta-object code has to be included after it.
PELLORIN_TEST_MAIN(TestTeamSheetBoard)
#include "test_team_sheet_board.moc"
