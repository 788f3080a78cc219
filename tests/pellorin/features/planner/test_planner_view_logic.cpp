// What the planner screen works out from a programme: the grid's column geometry, the rows the
// filters leave, status against plan, the chart's date window and month band, and the row, calendar,
// trade and link commands with the typed-text readers behind the editors.

#include "features/planner/domain/planner_commands.h"
#include "features/planner/domain/planner_editing.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/domain/planner_view.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "features/planner/presentation/programme_planner_page.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

// The split-bar tests hold QList<SplitBarDraft> in a data-table column and read it back with
// QFETCH, which both go through Qt's metatype system. The macro has to stand at global scope,
// outside the namespaces, so it names the type in full.
Q_DECLARE_METATYPE(pellorin::planner::SplitBarDraft)

namespace {

// The year is fixed at 2026, so each date has a known weekday: 6 July is a Monday, 10 July a
// Friday and 11 July a Saturday. The working-day results below depend on that, and another year
// would shift them.
QDate viewDay(int month, int day) { return QDate(2026, month, day); }

// The section is set after make, and leaving it out gives a loose row. Every row starts with the
// same colour, so a test that checks colour sets its own or reads one the command has applied.
PlannerItem viewRow(qint64 id, const QString &name, const QString &trade, const QDate &start, const QDate &end,
                    qint64 order, std::optional<qint64> section = std::nullopt, ItemType type = ItemType::task) {
    PlannerItem row = PlannerItem::make(id, name, trade, type, start, end, 0, order, 0xFF336699);
    row.sectionId = section;
    return row;
}

// Two sections: Level 1 (Drylining and Joinery rows) and Level 2 (one Joinery row), and a loose row.
PlannerProgramme twoLevels() {
    // Ids run from 1 to 6 and orders from 0 to 5, and each row sits at index id - 1, so tests
    // write tasks[1] for Boards, id 2. Inserting a row in the middle would break those index uses.
    // Each section is stored with a single day of its own, which lets a test tell stored dates
    // from rolled-up ones.
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.tasks = {
        viewRow(1, QStringLiteral("Level 1"), QStringLiteral("Summary"), viewDay(7, 6), viewDay(7, 6), 0, std::nullopt,
                ItemType::section),
        viewRow(2, QStringLiteral("Boards"), QStringLiteral("Drylining"), viewDay(7, 6), viewDay(7, 10), 1, 1),
        viewRow(3, QStringLiteral("Doors"), QStringLiteral("Joinery"), viewDay(7, 13), viewDay(7, 17), 2, 1),
        viewRow(4, QStringLiteral("Level 2"), QStringLiteral("Summary"), viewDay(7, 20), viewDay(7, 20), 3,
                std::nullopt, ItemType::section),
        viewRow(5, QStringLiteral("Skirting"), QStringLiteral("Joinery"), viewDay(7, 20), viewDay(7, 24), 4, 4),
        viewRow(6, QStringLiteral("Clean"), QStringLiteral("Cleaning"), viewDay(7, 27), viewDay(7, 27), 5),
    };
    return programme;
}

// The ids keep the order of the rows, so comparing them checks the sequence as well as which rows
// are present.
QList<qint64> idsOf(const QList<PlannerItem> &rows) {
    QList<qint64> ids;
    for (const PlannerItem &row : rows) {
        ids << row.id;
    }
    return ids;
}

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per table row. The class has no fields: every test builds its own programme or calendar.
// Today is passed in as a date, so no expected value depends on the day the tests run.
class TestPlannerViewLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The four minimums add up to 506. At 703 the panel is 197 short of the preferred 900, half of
    // the 394 of room, so each column gives up half of its own room: task 390 - 100 = 290, trade
    // 220 - 50 = 170, duration 100 - 22 = 78, actions 190 - 25 = 165.
    void columnsSqueezeEvenlyAboveTheirMinimums_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<QList<double>>("widths");
        // task 390, trade 220, duration 100, actions 190: 900 in all, 394 of room above the minimums.
        QTest::newRow("room enough: half of each column's room goes") << 703.0 << QList<double>{290, 170, 78, 165};
        // Below 506 nothing shrinks further, so the table comes out wider than the 100 available.
        QTest::newRow("too little room: every column at its minimum") << 100.0 << QList<double>{190, 120, 56, 140};
        // Spare width is not shared out: the table stays at 900 in a panel of 2000.
        QTest::newRow("wide panel: preferred widths") << 2000.0 << QList<double>{390, 220, 100, 190};
    }
    void columnsSqueezeEvenlyAboveTheirMinimums() {
        QFETCH(double, available);
        QFETCH(QList<double>, widths);
        const QList<PlannerColumn> shown{PlannerColumn::task, PlannerColumn::trade, PlannerColumn::duration,
                                         PlannerColumn::actions};
        const QList<QPair<PlannerColumn, double>> stored{{PlannerColumn::task, 390},
                                                         {PlannerColumn::trade, 220},
                                                         {PlannerColumn::duration, 100},
                                                         {PlannerColumn::actions, 190},
                                                         {PlannerColumn::status, 500}}; // not shown: no effect
        const GanttLayout layout = ganttLayout(shown, stored, shown, available);
        QCOMPARE(layout.columns, shown);
        // Each column must begin where the one before it ends. For the first data row the left
        // edges are 0, 290, 460 and 538, and the table width is 703. A hidden column that still
        // took up space would show here as a gap.
        double left = 0;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(layout.width(shown[i]), widths[i]);
            QCOMPARE(layout.left(shown[i]), left);
            left += widths[i];
        }
        QCOMPARE(layout.tableWidth, left);
    }

    // The steps share one programme, so their order matters: the progress-mode check near the end
    // relies on the width of 190 left by the second resize.
    void columnCommandsKeepTheirBounds() {
        PlannerProgramme programme;
        // The task column stays between 190 and 420 however large the request: 740 ends at the
        // upper bound and -1000 at the lower one, which is also the minimum ganttLayout squeezes
        // to.
        resizePlannerColumn(programme, PlannerColumn::task, 1000 - 260);
        QCOMPARE(storedColumnWidth(programme, PlannerColumn::task), 420.0);
        resizePlannerColumn(programme, PlannerColumn::task, -1000);
        QCOMPARE(storedColumnWidth(programme, PlannerColumn::task), 190.0);

        // The moved column lands directly before its target. From the default order of task,
        // trade, start, duration, finish, actions, moving finish to task puts finish first and
        // leaves the others in sequence.
        reorderPlannerColumn(programme, PlannerColumn::finish, PlannerColumn::task);
        QCOMPARE(programme.columnOrder,
                 (QList<PlannerColumn>{PlannerColumn::finish, PlannerColumn::task, PlannerColumn::trade,
                                       PlannerColumn::start, PlannerColumn::duration, PlannerColumn::actions}));
        programme.columnOrder = PlannerProgramme::defaultColumns();
        // The same holds when moving to the right: task comes to rest just before actions, not
        // after it, so actions keeps the last place.
        reorderPlannerColumn(programme, PlannerColumn::task, PlannerColumn::actions);
        QCOMPARE(programme.columnOrder,
                 (QList<PlannerColumn>{PlannerColumn::trade, PlannerColumn::start, PlannerColumn::duration,
                                       PlannerColumn::finish, PlannerColumn::task, PlannerColumn::actions}));

        // Type is shown but is not in the stored column order, and activeColumnOrder then adds it
        // at the end, even after actions.
        togglePlannerColumn(programme, PlannerColumn::type);
        QCOMPARE(activeColumnOrder(programme).last(), PlannerColumn::type);
        // The task column cannot be switched off, so this toggle must leave it among the visible
        // columns.
        togglePlannerColumn(programme, PlannerColumn::task);
        QVERIFY(programme.visibleColumns.contains(PlannerColumn::task));

        // Progress mode has its own fixed columns; widths stay as the user left them.
        programme.plannerMode = PlannerMode::progress;
        QCOMPARE(activeColumnOrder(programme), progressModeColumns());
        resizePlannerColumn(programme, PlannerColumn::task, 50);
        QCOMPARE(storedColumnWidth(programme, PlannerColumn::task), 190.0);
        // Reset does more than restore the order: it also leaves progress mode and empties the
        // stored widths.
        resetPlannerColumns(programme);
        QCOMPARE(programme.plannerMode, PlannerMode::build);
        QVERIFY(programme.columnWidths.isEmpty());
    }

    // A section of -1 means that no section filter is set. The lists are in display order, and
    // section headings count as rows.
    void filtersDecideTheListedRows_data() {
        QTest::addColumn<QString>("trade");
        QTest::addColumn<qint64>("section");
        QTest::addColumn<bool>("collapseLevel1");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::newRow("no filter") << QStringLiteral("All trades") << qint64(-1) << false
                                   << QList<qint64>{1, 2, 3, 4, 5, 6};
        // Only rows 2 and 3 disappear. The heading of the collapsed section stays, and so does
        // loose row 6.
        QTest::newRow("collapsed section hides its rows")
            << QStringLiteral("All trades") << qint64(-1) << true << QList<qint64>{1, 4, 5, 6};
        // Level 2 holds only a Joinery row, so its heading goes along with it. Loose row 6 goes
        // too, since its trade is Cleaning.
        QTest::newRow("trade filter skips a section without that trade")
            << QStringLiteral("Drylining") << qint64(-1) << false << QList<qint64>{1, 2};
        QTest::newRow("section filter leaves out loose rows")
            << QStringLiteral("All trades") << qint64(4) << false << QList<qint64>{4, 5};
        // Here Level 2 also has no Drylining row, but the user picked the section itself, so its
        // heading stays and the list is not empty.
        QTest::newRow("section filter keeps a section with no matching rows")
            << QStringLiteral("Drylining") << qint64(4) << false << QList<qint64>{4};
        // A selected trade that no row carries is ignored. Filtering on it would leave the user an
        // empty grid.
        QTest::newRow("a trade no row has reads as all trades")
            << QStringLiteral("Roofing") << qint64(-1) << false << QList<qint64>{1, 2, 3, 4, 5, 6};
    }
    void filtersDecideTheListedRows() {
        QFETCH(QString, trade);
        QFETCH(qint64, section);
        QFETCH(bool, collapseLevel1);
        QFETCH(QList<qint64>, listed);
        PlannerProgramme programme = twoLevels();
        programme.selectedTrade = trade;
        // The filter is optional, so for -1 it is left unset. Storing -1 would make it a filter on
        // a section that does not exist.
        if (section >= 0) {
            programme.selectedSummaryFilterId = section;
        }
        if (collapseLevel1) {
            programme.collapsedSummaryIds << 1;
        }
        QCOMPARE(idsOf(filteredProgrammeItems(programme, true, viewDay(7, 1))), listed);
        // The printed programme and the status figures ignore collapse.
        if (collapseLevel1) {
            QCOMPARE(idsOf(filteredProgrammeItems(programme, false, viewDay(7, 1))), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        }
    }

    // A section's dates and progress come from its rows when the list is built. When the filters
    // leave none of its rows, it falls back on its own stored values.
    void sectionRollUpAndItsStandAloneForm() {
        PlannerProgramme programme = twoLevels();
        programme.tasks[1].actual = 40;
        programme.tasks[2].actual = 20;
        programme.tasks[2].critical = true;
        // Level 1 is stored as the single day 6 July. The listed row instead runs from the
        // earliest start, Boards on 6 July, to the latest finish, Doors on 17 July. Its progress
        // is the mean of 40 and 20, and one critical row is enough to make it critical.
        const QList<PlannerItem> rows = filteredProgrammeItems(programme, true, viewDay(7, 8));
        const PlannerItem level1 = rows.first();
        QCOMPARE(level1.startDate, viewDay(7, 6));
        QCOMPARE(level1.endDate, viewDay(7, 17));
        QCOMPARE(level1.actual, 30);
        QVERIFY(level1.critical);
        // Boards: 3 of 5 working days by 8 July; Doors not started: (60 + 0) / 2.
        QCOMPARE(level1.plannedOverride, std::optional<int>(30));

        // Level 2 has no Drylining row, so its heading is listed alone. It keeps its own finish of
        // 20 July, not Skirting's 24 July, and has no planned override because there is nothing to
        // average.
        programme.selectedTrade = QStringLiteral("Drylining");
        programme.selectedSummaryFilterId = 4;
        const PlannerItem alone = filteredProgrammeItems(programme, true, viewDay(7, 8)).first();
        QCOMPARE(alone.endDate, viewDay(7, 20));
        QCOMPARE(alone.plannedOverride, std::nullopt);
    }

    // The margin is five points and is inclusive: a gap of exactly five either way still reads as
    // on plan, and six tips it over.
    void statusAgainstPlan_data() {
        QTest::addColumn<bool>("section");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("planned");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("six behind") << false << 44 << 50 << QStringLiteral("Behind") << StatusTone::Danger;
        QTest::newRow("five behind") << false << 45 << 50 << QStringLiteral("On plan") << StatusTone::Accent;
        QTest::newRow("five ahead") << false << 55 << 50 << QStringLiteral("On plan") << StatusTone::Accent;
        QTest::newRow("six ahead") << false << 56 << 50 << QStringLiteral("Ahead") << StatusTone::Success;
        // Sections use the same margin on the late side but have no "Ahead": whatever is not
        // behind reads as "Live", even at 90 against 40.
        QTest::newRow("section five behind") << true << 35 << 40 << QStringLiteral("Live") << StatusTone::Success;
        QTest::newRow("section six behind") << true << 34 << 40 << QStringLiteral("Behind") << StatusTone::Danger;
        QTest::newRow("section far ahead") << true << 90 << 40 << QStringLiteral("Live") << StatusTone::Success;
    }
    void statusAgainstPlan() {
        QFETCH(bool, section);
        QFETCH(int, actual);
        QFETCH(int, planned);
        QFETCH(QString, label);
        QFETCH(StatusTone, tone);
        const ProgrammeStatus status = programmeStatusFor(section, actual, planned);
        QCOMPARE(status.label, label);
        QCOMPARE(status.tone, tone);
    }

    // A row is due soon when it is unfinished and ends within seven days, the seventh included.
    // The test walks both edges: 99 against 100 per cent, and a finish seven against eight days
    // ahead.
    void dueSoonAndStatusFigures() {
        const QDate today = viewDay(7, 1);
        PlannerItem row =
            viewRow(1, QStringLiteral("A"), QStringLiteral("Joinery"), viewDay(6, 1), today.addDays(1), 0);
        row.actual = 99;
        QVERIFY(isPlannerRowDueSoon(row, today));
        row.actual = 100;
        QVERIFY(!isPlannerRowDueSoon(row, today));
        row.actual = 0;
        row.endDate = today.addDays(7);
        QVERIFY(isPlannerRowDueSoon(row, today));
        row.endDate = today.addDays(8);
        QVERIFY(!isPlannerRowDueSoon(row, today));

        // With no rows there is nothing to divide by, so the means must come out as zero and not
        // as NaN. A zero variance also carries no plus sign, although signs are asked for.
        PlannerProgramme empty;
        const PlannerStatusFigures none = plannerStatusFigures(empty, today);
        QCOMPARE(percentText(none.plannedMean), QStringLiteral("0.0%"));
        QCOMPARE(percentText(none.variance, true), QStringLiteral("0.0%"));
        QCOMPARE(none.activityCount, 0);
        // The value -2.25 is exact in binary and lies halfway between two results. The expected
        // -2.3 means that halves round away from zero; a formatter rounding halves to even would
        // give -2.2.
        QCOMPARE(percentText(-2.25, true), QStringLiteral("-2.3%"));
        QCOMPARE(percentText(12.5, true), QStringLiteral("+12.5%"));

        // Due follows the filters; activities count every row.
        PlannerProgramme programme = twoLevels();
        programme.selectedTrade = QStringLiteral("Joinery");
        const PlannerStatusFigures figures = plannerStatusFigures(programme, viewDay(7, 17));
        // The six rows include two section headings, which are not activities, so four are left.
        // The Joinery filter does not lower this figure.
        QCOMPARE(figures.activityCount, 4);
        QCOMPARE(figures.dueCount, 2); // Doors and Skirting finish within the week
    }

    // Both ends of the window count as shown days. With no rows it runs from today to seven days
    // on, which is eight days.
    void dateWindowAndMonthBand() {
        const QDate today = viewDay(7, 1);
        const PlannerDateRange empty = plannerDateWindow({}, today);
        QCOMPARE(empty, (PlannerDateRange{today, today.addDays(7)}));
        // A width of 100 at 22 a day needs only five days, yet the window grows to 14, so two
        // weeks is the least it fills.
        QCOMPARE(fillDateWindow(empty, 100, 22).end, today.addDays(13));
        // Here the width decides: 880 / 22 = 40 days, and counting today the last one is today +
        // 39.
        QCOMPARE(fillDateWindow(empty, 880, 22).end, today.addDays(39));

        // One mistyped year gives a row about 880 years long. The window is cut to the longest
        // allowed length and the flag reports the cut, while barDaySpan limits the bar itself
        // separately.
        const PlannerItem far = viewRow(1, QStringLiteral("Typo"), QString(), today, QDate(2906, 7, 1), 0);
        bool clamped = false;
        const PlannerDateRange window = clampDateWindow(plannerDateWindow({far}, today), &clamped);
        QVERIFY(clamped);
        QCOMPARE(window.dayCount(), qint64(plannerLongestBarDays));
        QCOMPARE(barDaySpan(far.startDate, far.endDate), qint64(1000));

        // The band counts only the days inside the window, not whole months. January has one day,
        // 22 wide from 0, and February has two, 44 wide from 22.
        const QList<MonthHeaderSegment> months = monthSegments({QDate(2026, 1, 31), QDate(2026, 2, 2)}, 22);
        QCOMPARE(months, (QList<MonthHeaderSegment>{{QStringLiteral("January 2026"), 0, 22},
                                                    {QStringLiteral("February 2026"), 22, 44}}));
        // A window that ends before it starts gives no segments, so no negative widths reach the
        // drawing code.
        QVERIFY(monthSegments({QDate(2026, 2, 2), QDate(2026, 1, 31)}, 22).isEmpty());
    }

    // Progress is shared over the drawn days of the pieces, not over the row's full span, and
    // fills them from left to right.
    void barPiecesShareProgressInOrder() {
        PlannerItem row =
            viewRow(1, QStringLiteral("Split"), QStringLiteral("Joinery"), viewDay(7, 6), viewDay(7, 12), 0);
        row.segments = {{viewDay(7, 6), viewDay(7, 7), QStringLiteral("Install")},
                        {viewDay(7, 10), viewDay(7, 12), QString()},
                        {viewDay(7, 9), viewDay(7, 8), QStringLiteral("Backwards")}};
        row.actual = 60;
        // The row spans seven days at 22 each. The two valid pieces have 2 + 3 = 5 days, and 60
        // per cent of those is three days: the first piece takes two and is full at 44, and one
        // day, 22, is left for the second. That piece starts four days after the row, so its left
        // is 88. The backwards piece adds nothing to the total.
        const QList<RenderedTaskSegment> pieces = renderedSegments(row, 22, 7 * 22);
        QCOMPARE(pieces.size(), 2); // a piece ending before it starts is not drawn
        QCOMPARE(pieces[0].width, 44.0);
        QCOMPARE(pieces[0].progressWidth, 44.0);
        QCOMPARE(pieces[1].left, 88.0);
        QCOMPARE(pieces[1].progressWidth, 22.0);
        // The index points into row.segments, so a drawn piece can be matched to the stored one it
        // came from.
        QCOMPARE(pieces[1].segmentIndex, std::optional<int>(1));

        // Without segments the whole row becomes one piece with no segment index. Three days at 28
        // make 84, half of that is 42, and taking off 4 leaves 38.
        row.segments.clear();
        row.actual = 50;
        row.endDate = viewDay(7, 8);
        const QList<RenderedTaskSegment> whole = renderedSegments(row, 28, 84);
        QCOMPARE(whole.size(), 1);
        QCOMPARE(whole[0].progressWidth - 4, 38.0);
        QCOMPARE(whole[0].segmentIndex, std::nullopt);
        // The row's type is still task here. The trade name alone makes it a milestone, with outer
        // spaces and letter case ignored.
        row.trade = QStringLiteral("  MILESTONE ");
        QVERIFY(drawnAsMilestone(row));
    }

    // The distance is divided by the day width and rounded to the nearest day, the same way in
    // both directions: 80 / 28 = 2.86 gives 3, -90 / 28 = -3.21 gives -3, and 13 / 28 = 0.46 gives
    // no move. The same 80 px at a width of 22 is 3.64, so 4 days.
    void dragMovesWholeDays_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dayWidth");
        QTest::addColumn<int>("days");
        QTest::newRow("80 px at 28") << 80.0 << 28.0 << 3;
        QTest::newRow("27 px at 28") << 27.0 << 28.0 << 1;
        QTest::newRow("-90 px at 28") << -90.0 << 28.0 << -3;
        QTest::newRow("13 px at 28") << 13.0 << 28.0 << 0;
        QTest::newRow("80 px at 22") << 80.0 << 22.0 << 4;
    }
    void dragMovesWholeDays() {
        QFETCH(double, dx);
        QFETCH(double, dayWidth);
        QFETCH(int, days);
        QCOMPARE(PlannerGanttChart::dragDays(dx, dayWidth), days);
    }

    // The steps build on one another: the later rows and the section go into the programme that
    // already holds the first new row.
    void newRowsLandWhereTheUserIs() {
        PlannerProgramme programme = twoLevels();
        // New rows take their id from nextId, so it is set clear of the fixture's ids 1 to 6.
        programme.nextId = 100;
        std::optional<qint64> selected;
        // Below Boards (ends Friday 10 July): the next Monday, directly under it.
        const qint64 id = addTaskBelow(programme, selected, findPlannerItem(programme.tasks, 2), viewDay(6, 1));
        const PlannerItem *added = findPlannerItem(programme.tasks, id);
        QCOMPARE(id, qint64(100));
        QCOMPARE(added->startDate, viewDay(7, 13));
        // The new row takes order 2, which Doors held, and Doors moves down to 3. Without that
        // shift two rows would share a place and their sequence would be undefined.
        QCOMPARE(added->order, qint64(2));
        QCOMPARE(findPlannerItem(programme.tasks, 3)->order, qint64(3));
        // The section comes from the row above, not from the programme's selected section, which
        // is not set at this point.
        QCOMPARE(added->sectionId, std::optional<qint64>(1));
        QCOMPARE(selected, std::optional<qint64>(100));

        // Trade filter on Drainage: the new row takes that trade's style.
        programme.selectedTrade = QStringLiteral("Drainage");
        programme.selectedSummaryId = 4;
        // No row is given to insert below, so the selected section, Level 2, decides where the row
        // goes.
        const qint64 drainage = addTask(programme, selected, viewDay(6, 1));
        QCOMPARE(findPlannerItem(programme.tasks, drainage)->color,
                 defaultTradeStyle(QStringLiteral("Drainage"))->color);
        QCOMPARE(findPlannerItem(programme.tasks, drainage)->sectionId, std::optional<qint64>(4));

        // A third section takes the third pastel, then the count goes round.
        const qint64 section = addSection(programme, selected, viewDay(6, 1));
        QCOMPARE(findPlannerItem(programme.tasks, section)->color, sectionPastelColor(2));
        // The new section also becomes the selected one, so the next task added without a row
        // above it would go there.
        QCOMPARE(programme.selectedSummaryId, std::optional<qint64>(section));

        PlannerProgramme empty;
        empty.trades = defaultTradeKey();
        // With no rows to follow, the date passed in is used, moved on to the next working day:
        // Saturday 4 July becomes Monday 6 July.
        const qint64 first = addTask(empty, selected, viewDay(7, 4)); // a Saturday
        QCOMPARE(findPlannerItem(empty.tasks, first)->startDate, viewDay(7, 6));
        QCOMPARE(findPlannerItem(empty.tasks, first)->order, qint64(0));
    }

    // Deleting a row must leave nothing pointing at it: neither links from other rows, nor the
    // selection, nor the section choice or filter.
    void deletingRows() {
        PlannerProgramme programme = twoLevels();
        programme.tasks[2].dependencies = {TaskDependency{2, DependencyType::finishStart, 0, {}, {}}};
        programme.selectedSummaryId = 1;
        programme.selectedSummaryFilterId = 1;
        std::optional<qint64> selected = 2;
        deletePlannerRow(programme, selected, 2);
        QVERIFY(findPlannerItem(programme.tasks, 3)->dependencies.isEmpty());
        QCOMPARE(selected, std::nullopt);
        // Deleting a section does not delete its rows. Doors stays as a loose row, the selected
        // section passes to Level 2, and the filter is cleared, since a filter on a missing
        // section would hide what remains.
        deletePlannerRow(programme, selected, 1);
        QCOMPARE(findPlannerItem(programme.tasks, 3)->sectionId, std::nullopt);
        QCOMPARE(programme.selectedSummaryId, std::optional<qint64>(4));
        QCOMPARE(programme.selectedSummaryFilterId, std::nullopt);
        // Loose rows are listed after the sections, so Doors now comes below Level 2 and Skirting,
        // although it stood above them before.
        QCOMPARE(idsOf(filteredProgrammeItems(programme, true, viewDay(7, 1))), (QList<qint64>{4, 5, 3, 6}));
    }

    // An empty return value means there is no message for the user; text means the move was
    // refused. The moves build on one another, so each expected order starts from the one before.
    void movingRows() {
        PlannerProgramme programme = twoLevels();
        std::optional<qint64> selected;
        // Skirting, first row of Level 2, one row up: the last row of Level 1.
        QCOMPARE(moveRowBy(programme, selected, 5, -1, viewDay(7, 1)), std::nullopt);
        QCOMPARE(idsOf(filteredProgrammeItems(programme, true, viewDay(7, 1))), (QList<qint64>{1, 2, 3, 5, 4, 6}));
        QCOMPARE(findPlannerItem(programme.tasks, 5)->sectionId, std::optional<qint64>(1));
        // Any move adopts the loose rows into the last section.
        QCOMPARE(findPlannerItem(programme.tasks, 6)->sectionId, std::optional<qint64>(4));

        // Level 1 expanded, one row down: its own first row is the target, nothing moves.
        const PlannerProgramme before = programme;
        moveRowBy(programme, selected, 1, 1, viewDay(7, 1));
        QCOMPARE(programme.tasks, before.tasks);
        // Collapsed, it goes below the next section and its rows.
        programme.collapsedSummaryIds << 1;
        moveRowBy(programme, selected, 1, 1, viewDay(7, 1));
        // Level 1 takes its whole block along, including Skirting, which it gained in the first
        // move. Clean is ahead of it because it now belongs to Level 2. Collapse is ignored here
        // so that the order of all rows can be seen.
        QCOMPARE(idsOf(filteredProgrammeItems(programme, false, viewDay(7, 1))), (QList<qint64>{4, 6, 1, 2, 3, 5}));
        // The moved section is opened again.
        QVERIFY(!programme.collapsedSummaryIds.contains(1));

        // With a filter on, the next listed row need not be the next row in the programme, so the
        // move is refused. The trade filter is cleared before the section filter is tried, so each
        // message is tested alone.
        programme.selectedTrade = QStringLiteral("Joinery");
        QCOMPARE(moveRowBy(programme, selected, 3, 1, viewDay(7, 1)),
                 std::optional<QString>(QStringLiteral("Clear the trade filter before moving rows.")));
        programme.selectedTrade = allTradesOption;
        programme.selectedSummaryFilterId = 4;
        QCOMPARE(
            moveRowBy(programme, selected, 3, 1, viewDay(7, 1)),
            std::optional<QString>(QStringLiteral("Clear the section filter before moving rows between summaries.")));
    }

    // The row passed in is a copy with segments that the stored row does not have, so the result
    // shows that the move works from the row it is given.
    void movingByWorkingDays() {
        PlannerProgramme programme = twoLevels();
        PlannerItem row = *findPlannerItem(programme.tasks, 2); // Monday 6 to Friday 10 July
        row.segments = {{viewDay(7, 6), viewDay(7, 7), QString()}, {viewDay(7, 9), viewDay(7, 10), QString()}};
        const auto moved = rowMovedByWorkingDays(programme, row, -1);
        QCOMPARE(moved->startDate, viewDay(7, 3));
        QCOMPARE(moved->endDate, viewDay(7, 9));
        // The row's finish steps back one working day, from Friday 10 to Thursday 9 July. The
        // second piece goes from 9 to 6 July, three calendar days, the same distance the start
        // covers over the weekend from Monday 6 to Friday 3 July.
        QCOMPARE(moved->segments[1].startDate, viewDay(7, 6));
        // A section takes its dates from its rows, so it has none of its own to move and the
        // result is empty.
        QVERIFY(!rowMovedByWorkingDays(programme, programme.tasks[0], 1));
    }

    // Rows 2 and 3 touch Saturday 11 July, at the finish and at the start. The six-day week runs
    // first to show that a working Saturday is left alone.
    void calendarChangesRefitTheRows() {
        PlannerProgramme programme;
        programme.tasks = {
            viewRow(1, QStringLiteral("Mon-Fri"), QStringLiteral("Joinery"), viewDay(7, 6), viewDay(7, 10), 0),
            viewRow(2, QStringLiteral("Ends Sat"), QStringLiteral("Joinery"), viewDay(7, 6), viewDay(7, 11), 1),
            viewRow(3, QStringLiteral("Starts Sat"), QStringLiteral("Joinery"), viewDay(7, 11), viewDay(7, 14), 2),
            viewRow(4, QStringLiteral("Follows"), QStringLiteral("Joinery"), viewDay(7, 13), viewDay(7, 13), 3)};
        programme.tasks[3].dependencies = {TaskDependency{1, DependencyType::finishStart, 0, {}, {}}};
        programme.workingWeekDays = 6;
        normaliseProgrammeToWorkingCalendar(programme);
        QCOMPARE(findPlannerItem(programme.tasks, 2)->endDate, viewDay(7, 11));
        // When Saturday stops being worked, the two ends move in opposite directions: a finish
        // goes back to Friday 10 July and a start goes on to Monday 13 July, so neither row grows
        // over the weekend.
        programme.workingWeekDays = 5;
        normaliseProgrammeToWorkingCalendar(programme);
        QCOMPARE(findPlannerItem(programme.tasks, 2)->endDate, viewDay(7, 10));
        QCOMPARE(findPlannerItem(programme.tasks, 3)->startDate, viewDay(7, 13));

        // A shutdown over the first two days: the start moves to Wednesday, the finish stays; the
        // follower stays after it. An extra working date inside the period is dropped.
        programme.extraWorkingDates = {viewDay(7, 7), viewDay(7, 18)};
        replaceNonWorkingPeriods(programme, {NonWorkingPeriod{viewDay(7, 6), viewDay(7, 7), QStringLiteral("Closed")}});
        QCOMPARE(findPlannerItem(programme.tasks, 1)->startDate, viewDay(7, 8));
        QCOMPARE(findPlannerItem(programme.tasks, 1)->endDate, viewDay(7, 10));
        QCOMPARE(programme.extraWorkingDates, (QList<QDate>{viewDay(7, 18)}));
        // The new list replaces the old one, so 18 July goes. 6 July is dropped because it lies in
        // the shutdown, and Sunday 19 July stays.
        replaceExtraWorkingDates(programme, {viewDay(7, 6), viewDay(7, 19)});
        QCOMPARE(programme.extraWorkingDates, (QList<QDate>{viewDay(7, 19)}));
        // From the chart the date stays, without effect.
        toggleExtraWorkingDate(programme, viewDay(7, 6));
        QVERIFY(programme.extraWorkingDates.contains(viewDay(7, 6)));
        // The shutdown outranks the extra working date: Mon-Fri still starts on 8 July even though
        // 6 July is now listed as worked.
        QCOMPARE(findPlannerItem(programme.tasks, 1)->startDate, viewDay(7, 8));
    }

    // Rows hold their trade by name and carry a copy of its colour, so each change to the key has
    // to be passed on to the rows, the trade filter and the selection.
    void tradeKeyChangesReachTheRows() {
        PlannerProgramme programme = twoLevels();
        programme.trades = defaultTradeKey();
        programme.selectedTrade = QStringLiteral("Joinery");
        std::optional<qint64> selected = 3;
        // Names are compared without regard to case, so "electrical" clashes with the entry in the
        // default key. Two trades differing only in case could not be told apart by the rows.
        QVERIFY(!addTradeStyle(programme, TradeStyle{QStringLiteral("electrical"), 1, BarPattern::solid}));
        QVERIFY(addTradeStyle(programme, TradeStyle{QStringLiteral("  Glazing "), 0xFF0EA5E9, BarPattern::water}));
        QCOMPARE(programme.trades.last().name, QStringLiteral("Glazing"));

        // Both refusals come before the valid edit and must leave the Joinery entry as it was, or
        // the rename after them would not find it.
        QCOMPARE(updateTradeStyle(programme, selected, QStringLiteral("Joinery"),
                                  TradeEdit{QStringLiteral("PLASTERING"), 1, BarPattern::solid, false}),
                 std::optional<QString>(QStringLiteral("A trade named PLASTERING already exists.")));
        QCOMPARE(updateTradeStyle(programme, selected, QStringLiteral("Joinery"),
                                  TradeEdit{QStringLiteral("  "), 1, BarPattern::solid, false}),
                 std::optional<QString>(QStringLiteral("Enter a trade name before saving.")));
        QCOMPARE(updateTradeStyle(programme, selected, QStringLiteral("Joinery"),
                                  TradeEdit{QStringLiteral("Carpentry"), 0xFF123456, BarPattern::wood, false}),
                 std::nullopt);
        // The rename reaches all rows of the trade; Skirting, in the other section, is the one
        // checked. The filter follows to the new name, since the old one would match no row. The
        // selection, which was on Doors, is cleared.
        QCOMPARE(findPlannerItem(programme.tasks, 5)->trade, QStringLiteral("Carpentry"));
        QCOMPARE(findPlannerItem(programme.tasks, 5)->color, 0xFF123456u);
        QCOMPARE(programme.selectedTrade, QStringLiteral("Carpentry"));
        QCOMPARE(selected, std::nullopt);

        // Unlike updateTradeStyle, this returns text on success too, so a message here does not
        // mean failure. The two rows counted are Doors and Skirting.
        QCOMPARE(
            deleteTradeStyle(programme, selected, QStringLiteral("Carpentry")),
            std::optional<QString>(QStringLiteral("Carpentry removed from this programme. 2 programme rows are now "
                                                  "unassigned and shown in grey.")));
        QCOMPARE(findPlannerItem(programme.tasks, 3)->trade, QString());
        QCOMPARE(findPlannerItem(programme.tasks, 3)->color, unknownTradeColor);
        QCOMPARE(programme.selectedTrade, allTradesOption);
        // No row uses this trade, so the message leaves out the sentence about unassigned rows.
        QCOMPARE(deleteTradeStyle(programme, selected, QStringLiteral("Roofing")),
                 std::optional<QString>(QStringLiteral("Roofing removed from this programme.")));
        // The key is cut to one entry to reach the limit. The last trade is refused, and the size
        // check proves that it is still there.
        programme.trades = {programme.trades.first()};
        QCOMPARE(deleteTradeStyle(programme, selected, programme.trades.first().name),
                 std::optional<QString>(QStringLiteral("Keep at least one trade in the trade key.")));
        QCOMPARE(programme.trades.size(), 1);
    }

    // The user may click the two ends in either order. The earlier date becomes the predecessor,
    // and the order of clicks counts only when the dates are equal.
    void linkChoiceOrdersByDate() {
        PlannerProgramme programme;
        programme.tasks = {
            viewRow(1, QStringLiteral("A"), QStringLiteral("Joinery"), viewDay(3, 2), viewDay(3, 10), 0),
            viewRow(2, QStringLiteral("B"), QStringLiteral("Joinery"), viewDay(3, 12), viewDay(3, 13), 1),
            viewRow(3, QStringLiteral("C"), QStringLiteral("Joinery"), viewDay(3, 2), viewDay(3, 3), 2)};
        const DependencyLinkPoint aFinish{1, DependencyEndpoint::finish, {}};
        const DependencyLinkPoint bStart{2, DependencyEndpoint::start, {}};
        // A finishes on 10 March and B starts on 12 March, so both click orders must give A before
        // B as finish to start.
        for (const auto &[first, second] : {qMakePair(aFinish, bStart), qMakePair(bStart, aFinish)}) {
            const DependencyLinkChoice choice = chooseDependencyLinkPoint(programme, first, second);
            QCOMPARE(choice.outcome, DependencyLinkChoice::Outcome::complete);
            QCOMPARE(choice.predecessorId, qint64(1));
            QCOMPARE(choice.successorId, qint64(2));
            QCOMPARE(choice.type, DependencyType::finishStart);
        }
        // A and C both start on 2 March, so the dates cannot decide and the point clicked first,
        // C, is the predecessor.
        const DependencyLinkChoice sameDay =
            chooseDependencyLinkPoint(programme, DependencyLinkPoint{3, DependencyEndpoint::start, {}},
                                      DependencyLinkPoint{1, DependencyEndpoint::start, {}});
        QCOMPARE(sameDay.predecessorId, qint64(3));
        QCOMPARE(sameDay.type, DependencyType::startStart);
        // The third field differs between the two points, but both belong to row 1, and a row
        // cannot be linked to itself.
        QCOMPARE(
            chooseDependencyLinkPoint(programme, aFinish, DependencyLinkPoint{1, DependencyEndpoint::start, 0}).outcome,
            DependencyLinkChoice::Outcome::sameRow);
        QCOMPARE(chooseDependencyLinkPoint(programme, std::nullopt, aFinish).outcome,
                 DependencyLinkChoice::Outcome::pending);
        // A now already follows B. The dates still make A the predecessor, so the new link would
        // close the circle from A to B and back to A.
        programme.tasks[0].dependencies = {TaskDependency{2, DependencyType::finishStart, 0, {}, {}}};
        QCOMPARE(chooseDependencyLinkPoint(programme, aFinish, bStart).outcome, DependencyLinkChoice::Outcome::loop);

        QCOMPARE(dependencyLinkedMessage(QStringLiteral("A"), QStringLiteral("B"), DependencyType::finishStart, 3),
                 QStringLiteral("A linked to B (FS, +3 working days)."));
        QCOMPARE(dependencyLinkedMessage(QStringLiteral("A"), QStringLiteral("B"), DependencyType::startStart, -2),
                 QStringLiteral("A linked to B (SS, -2 working days)."));
        QCOMPARE(dependencyLinkedMessage(QStringLiteral("A"), QStringLiteral("B"), DependencyType::finishStart, 0),
                 QStringLiteral("A linked to B (FS, no lag)."));
    }

    // The reader keeps only the digits and multiplies by the working week when the text ends in a
    // single w. So "1.5w" is read as 15 weeks, 15 x 5 = 75, and "3 weeks" ends in s and stays 3
    // days.
    void typedDurations_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("week");
        QTest::addColumn<int>("days"); // 0: no value
        QTest::newRow("plain") << QStringLiteral("12") << 5 << 12;
        QTest::newRow("days") << QStringLiteral(" 12 days ") << 5 << 12;
        QTest::newRow("upper case d") << QStringLiteral("12D") << 5 << 12;
        QTest::newRow("weeks of five") << QStringLiteral("3w") << 5 << 15;
        QTest::newRow("weeks of six") << QStringLiteral("2w") << 6 << 12;
        QTest::newRow("word weeks is days") << QStringLiteral("3 weeks") << 5 << 3;
        QTest::newRow("point dropped") << QStringLiteral("1.5w") << 5 << 75;
        QTest::newRow("sign dropped") << QStringLiteral("-4") << 5 << 4;
        QTest::newRow("zero") << QStringLiteral("0") << 5 << 0;
        QTest::newRow("lone w") << QStringLiteral("w") << 5 << 0;
        QTest::newRow("letters") << QStringLiteral("soon") << 5 << 0;
    }
    void typedDurations() {
        QFETCH(QString, text);
        QFETCH(int, week);
        QFETCH(int, days);
        // Using 0 for a missing value is unambiguous here, because a typed 0 is itself expected to
        // give no value.
        QCOMPARE(parseDurationText(text, week).value_or(0), days);
    }

    // The start is day one, so a duration of 1 finishes on the start date. From Friday 10 July,
    // two days end on Monday 13 July, or on Saturday 11 July in a six-day week.
    void finishFromDurationCountsTheStart() {
        PlannerCalendar calendar;
        QCOMPARE(finishFromDuration(viewDay(7, 10), 1, calendar), viewDay(7, 10));
        QCOMPARE(finishFromDuration(viewDay(7, 10), 2, calendar), viewDay(7, 13));
        QCOMPARE(finishFromDuration(viewDay(7, 11), 2, calendar), viewDay(7, 13)); // a Saturday start counts
        calendar.workingWeekDays = 6;
        QCOMPARE(finishFromDuration(viewDay(7, 10), 2, calendar), viewDay(7, 11));
    }

    void lagText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("description");
        QTest::newRow("plus five") << QStringLiteral("+5") << true << QStringLiteral("A gap of 5 working days.");
        QTest::newRow("one") << QStringLiteral("1") << true << QStringLiteral("A gap of 1 working day.");
        QTest::newRow("minus one") << QStringLiteral("-1") << true << QStringLiteral("1 working day of overlap.");
        QTest::newRow("minus three") << QStringLiteral("-3") << true << QStringLiteral("3 working days of overlap.");
        QTest::newRow("zero") << QStringLiteral("0") << true << QStringLiteral("No gap between the linked endpoints.");
        // An empty field and a lone sign have to be accepted, because typing "-3" passes through
        // both. They have no value yet, and the description asks for one.
        QTest::newRow("lone sign") << QStringLiteral("-") << true
                                   << QStringLiteral("Enter an offset from −999 to +999.");
        QTest::newRow("empty") << QString() << true << QStringLiteral("Enter an offset from −999 to +999.");
        // Only three digits fit the range of 999 either way, so a fourth is refused while typing.
        QTest::newRow("four digits") << QStringLiteral("1000") << false << QString();
        QTest::newRow("letter") << QStringLiteral("1a") << false << QString();
        QTest::newRow("sign inside") << QStringLiteral("1-") << false << QString();
    }
    void lagText() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, description);
        QCOMPARE(isAcceptableLagText(text), accepted);
        // Refused text never becomes a lag, so it has no description to compare.
        if (accepted) {
            QCOMPARE(lagDescription(lagValue(text)), description);
        }
        QCOMPARE(lagStepperText(-2), QStringLiteral("-2d"));
        QCOMPARE(lagStepperText(3), QStringLiteral("+3d"));
    }

    // The checks go bar by bar, and within a bar in the order duration, finish against start,
    // overlap with the bar before. Only the first problem is reported, so a row with several
    // faults shows which one wins.
    void splitBarsValidateInOrder_data() {
        QTest::addColumn<QList<SplitBarDraft>>("drafts");
        QTest::addColumn<QString>("message");
        const SplitBarDraft first{viewDay(7, 6), viewDay(7, 7), QString(), QStringLiteral("2")};
        QTest::newRow("fine") << QList<SplitBarDraft>{first,
                                                      {viewDay(7, 9), viewDay(7, 10), QString(), QStringLiteral("2")}}
                              << QString();
        QTest::newRow("blank duration before a backwards bar")
            << QList<SplitBarDraft>{first, {viewDay(7, 9), viewDay(7, 8), QString(), QString()}}
            << QStringLiteral("Enter a duration from 1 to 999 working days for Bar 2.");
        QTest::newRow("bar ends before it starts")
            << QList<SplitBarDraft>{first, {viewDay(7, 9), viewDay(7, 8), QString(), QStringLiteral("1")}}
            << QStringLiteral("Bar 2 must finish on or after its start date.");
        // Both dates of a bar are worked days, so starting on 7 July, when Bar 1 finishes, counts
        // that day twice. The earliest start that fits is 8 July.
        QTest::newRow("starting on the previous finish overlaps")
            << QList<SplitBarDraft>{first, {viewDay(7, 7), viewDay(7, 8), QString(), QStringLiteral("2")}}
            << QStringLiteral("Bar 2 overlaps Bar 1. Change its dates or use Sort by date.");
        QTest::newRow("first bar's problems first")
            << QList<SplitBarDraft>{{viewDay(7, 6), viewDay(7, 7), QString(), QStringLiteral("1000")},
                                    {viewDay(7, 5), viewDay(7, 4), QString(), QString()}}
            << QStringLiteral("Enter a duration from 1 to 999 working days for Bar 1.");
    }
    void splitBarsValidateInOrder() {
        QFETCH(QList<SplitBarDraft>, drafts);
        QFETCH(QString, message);
        // No message is turned into an empty string, which is how the table marks drafts that
        // pass.
        QCOMPARE(splitBarsValidation(drafts).value_or(QString()), message);
    }

    // One list of drafts is edited step by step, as in the editor, so each expected date depends
    // on the edits before it.
    void splitBarEditing() {
        PlannerCalendar calendar;
        PlannerItem task = viewRow(1, QStringLiteral("T"), QStringLiteral("Joinery"), viewDay(7, 6), viewDay(7, 10), 0);
        // A task without segments opens as a single bar over its whole span: Monday to Friday,
        // five working days.
        QList<SplitBarDraft> drafts = splitBarDraftsFor(task, calendar);
        QCOMPARE(drafts.size(), 1);
        QCOMPARE(drafts[0].durationText, QStringLiteral("5"));
        // Next bar after a Friday finish: the Monday, as long as the last.
        drafts << nextSplitBar(drafts[0], calendar);
        QCOMPARE(drafts[1].start, viewDay(7, 13));
        QCOMPARE(drafts[1].end, viewDay(7, 17));
        // A Saturday start moves to Monday and keeps the length.
        splitBarStartPicked(drafts[1], viewDay(7, 18), calendar);
        QCOMPARE(drafts[1].start, viewDay(7, 20));
        QCOMPARE(drafts[1].end, viewDay(7, 24));
        // A finish on a Sunday stays; the duration counts working days.
        splitBarFinishPicked(drafts[1], viewDay(7, 26), calendar);
        QCOMPARE(drafts[1].end, viewDay(7, 26));
        QCOMPARE(drafts[1].durationText, QStringLiteral("5"));
        // A duration of 0 cannot give a finish, so the old one stays. The typed text is kept as it
        // is, and that is what makes the validation on the next lines report a problem.
        splitBarDurationTyped(drafts[1], QStringLiteral("0"), calendar);
        QCOMPARE(drafts[1].end, viewDay(7, 26));
        QVERIFY(splitBarsValidation(drafts));
        // One day from Monday 20 July ends on that same day, so the total becomes 5 + 1 = 6
        // working days.
        splitBarDurationTyped(drafts[1], QStringLiteral("1"), calendar);
        QCOMPARE(drafts[1].end, viewDay(7, 20));
        QCOMPARE(splitBarsSummary(drafts, calendar), QStringLiteral("2 bars · 6 working days"));
        // A label of spaces alone is stored as empty.
        drafts[1].label = QStringLiteral("   ");
        QCOMPARE(segmentsFromSplitBars(drafts)[1].label, QString());
    }

    // The finish is compared first, and the start counts only when the finish has not moved. So 3
    // days later at the start with 2 earlier at the finish reads as brought forward by 2.
    void movementSummary_data() {
        QTest::addColumn<int>("startShift");
        QTest::addColumn<int>("finishShift");
        QTest::addColumn<QString>("text");
        QTest::newRow("finish a day later") << 0 << 1 << QStringLiteral("Delayed by 1 day");
        QTest::newRow("both two earlier") << -2 << -2 << QStringLiteral("Brought forward by 2 days");
        QTest::newRow("the finish decides") << 3 << -2 << QStringLiteral("Brought forward by 2 days");
        QTest::newRow("start only") << 4 << 0 << QStringLiteral("Delayed by 4 days");
        QTest::newRow("nothing") << 0 << 0 << QStringLiteral("Date adjusted");
    }
    void movementSummary() {
        QFETCH(int, startShift);
        QFETCH(int, finishShift);
        QFETCH(QString, text);
        const PlannerItem before = viewRow(1, QStringLiteral("T"), QString(), viewDay(7, 6), viewDay(7, 10), 0);
        PlannerItem after = before;
        // The shifts are calendar days: moving the finish from Friday 10 to Saturday 11 July
        // counts as one day, although no working day is added.
        after.startDate = before.startDate.addDays(startShift);
        after.endDate = before.endDate.addDays(finishShift);
        QCOMPARE(movementText(before, after), text);
    }

    // The search ignores case and matches part of a name. A search of spaces alone counts as no
    // search and returns the full list, while text that matches nothing returns an empty one.
    void tradePickerSearch() {
        const QList<TradeStyle> sorted = sortedTrades(defaultTradeKey());
        QCOMPARE(sorted.first().name, QStringLiteral("Brickwork"));
        QCOMPARE(matchingTrades(sorted, QStringLiteral("PLAST")).size(), 1);
        QCOMPARE(matchingTrades(sorted, QStringLiteral("PLAST")).first().name, QStringLiteral("Plastering"));
        QCOMPARE(matchingTrades(sorted, QStringLiteral("   ")).size(), sorted.size());
        QVERIFY(matchingTrades(sorted, QStringLiteral("zz")).isEmpty());
    }

    // The printed programme obeys the trade and section filters but not collapse, so a row folded
    // away on screen is still printed.
    void printedRowsFollowTheFilters() {
        PlannerProgramme programme = twoLevels();
        programme.selectedTrade = QStringLiteral("Drylining");
        programme.selectedSummaryFilterId = 1;
        programme.collapsedSummaryIds << 1;
        programme.tasks[1].color = 0xFF0000FF;
        // The predecessor, row 6, is outside both filters. Its id must still appear in the
        // exported link even though that row is not printed.
        programme.tasks[1].dependencies = {TaskDependency{6, DependencyType::startFinish, 2, 0, {}}};
        QCOMPARE(plannerFilterContentLabel(programme), QStringLiteral("Drylining · Level 1"));
        const QList<ProgrammeTask> tasks = programmeTasksForPdf(programme, QStringLiteral("p1"), viewDay(7, 8));
        QCOMPARE(tasks.size(), 2); // the roll-up and its Drylining row, though collapsed
        QCOMPARE(tasks[0].taskType, QStringLiteral("section"));
        // A section heading names itself as its section, so heading and rows carry the same value
        // and can be grouped by it.
        QCOMPARE(tasks[0].summarySection, std::optional<QString>(QStringLiteral("Level 1")));
        QCOMPARE(tasks[1].summarySection, std::optional<QString>(QStringLiteral("Level 1")));
        // The alpha byte is dropped: 0xFF0000FF becomes #0000ff, in lower case and with leading
        // zeros kept.
        QCOMPARE(tasks[1].barColor, std::optional<QString>(QStringLiteral("#0000ff")));
        // By Wednesday 8 July three of the five working days have passed, so 60 per cent is
        // planned. No progress has been entered for the row, which puts it well past the
        // five-point margin and makes it behind.
        QCOMPARE(tasks[1].plannedProgressPercentage, std::optional<int>(60));
        QCOMPARE(tasks[1].status, QStringLiteral("behind"));
        QCOMPARE(tasks[1].predecessorIds, QStringList{QStringLiteral("6")});
        QCOMPARE(tasks[1].dependencies.first().type, QStringLiteral("start_finish"));
        QCOMPARE(plannerHexColor(0xFF6C63FF), QStringLiteral("#6c63ff"));
    }
};

} // namespace

// The test class is declared in a .cpp file, so its meta-object code comes from the .moc include
// below. Without that include the Q_OBJECT class would not link.
PELLORIN_TEST_MAIN(TestPlannerViewLogic)

#include "test_planner_view_logic.moc"
