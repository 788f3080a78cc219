// The planner grid's rows worked out from a programme, and what its model tells a view when a new
// set of rows is laid over the shown one: only the cells whose text or look changed, rows added and
// removed one by one, a reset only when the columns change.

#include "features/planner/domain/planner_grid_rows.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/presentation/planner_grid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Checks the planner grid's two stages apart from any page: plannerGridRows turns a programme and
// a view into row records, and PlannerGridModel lays such records over the ones it shows. The
// tests share no state; they start from a fresh levelOne() and the constant midBoards view, then
// alter copies of these. For the signal tests the order matters: fill the model first, attach the
// spies, change the inputs and lay the new rows over. The row ids and dates in levelOne() are the
// basis of the expected texts and ranges, so a change there reaches most tables below.
QDate gridDay(int month, int day) { return QDate(2026, month, day); }

// The section id is set after PlannerItem::make, which is not given one here; with no section the
// row stands loose, outside every summary. One fixed colour serves all rows, so the colour case in
// aNewSetSignalsOnlyWhatChanged_data is the only place where a row's colour differs.
PlannerItem gridRow(qint64 id, const QString &name, const QString &trade, const QDate &start, const QDate &end,
                    qint64 order, std::optional<qint64> section = std::nullopt, ItemType type = ItemType::task) {
    PlannerItem row = PlannerItem::make(id, name, trade, type, start, end, 0, order, 0xFF336699);
    row.sectionId = section;
    return row;
}

// Level 1 (Boards, Drylining, 6-10 July, and a split Doors of an unknown trade), a Handover
// milestone, and Skip outside every section.
PlannerProgramme levelOne() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    // The position in this list matters as well as the id: the changes below reach rows by index,
    // tasks[0] being the section with id 1 and tasks[4] being Skip with id 5. Inserting a row in
    // the middle would make those changes hit another row.
    programme.tasks = {
        gridRow(1, QStringLiteral("Level 1"), QStringLiteral("Summary"), gridDay(7, 6), gridDay(7, 6), 0, std::nullopt,
                ItemType::section),
        gridRow(2, QStringLiteral("Boards"), QStringLiteral("Drylining"), gridDay(7, 6), gridDay(7, 10), 1, 1),
        gridRow(3, QStringLiteral("Doors"), QStringLiteral("Unheard of"), gridDay(7, 13), gridDay(7, 17), 2, 1),
        gridRow(4, QStringLiteral("Handover"), QStringLiteral("Joinery"), gridDay(7, 20), gridDay(7, 20), 3, 1,
                ItemType::milestone),
        gridRow(5, QStringLiteral("Skip"), QStringLiteral("Groundworks"), gridDay(7, 6), gridDay(7, 7), 4)};
    // The two bars cover 13 July and 16 to 17 July, leaving the 14th and 15th empty. That makes
    // three worked days inside a span of five, so a duration read from the row's outer dates would
    // show up as 5d instead of the expected 3d.
    programme.tasks[2].segments = {TaskSegment{gridDay(7, 13), gridDay(7, 13), {}},
                                   TaskSegment{gridDay(7, 16), gridDay(7, 17), {}}};
    // Boards runs Monday to Friday and the view's day is Wednesday 8 July, so three of five days
    // are due: 60% planned against 40% done. That difference gives both the 40/60% text and the
    // Behind status.
    programme.tasks[1].actual = 40;
    programme.selectedSummaryId = 1;
    return programme;
}

// The view's day falls on the third of Boards' five days, Boards is the selected row and link mode
// is off. Tests that need another view copy this constant and change the copy.
const PlannerGridView midBoards{gridDay(7, 8), std::optional<qint64>(2), false};

// The result refers into the caller's list, so that list must outlive it; the callers keep theirs
// in a local. An id that is not found gives a default row with static lifetime, which spares the
// caller a dangling reference.
const PlannerGridRow &rowWithId(const QList<PlannerGridRow> &rows, qint64 id) {
    for (const PlannerGridRow &row : rows) {
        if (row.item.id == id) {
            return row;
        }
    }
    static const PlannerGridRow none;
    return none;
}

// A table of the model's rows by the default columns and the type and summary columns.
const QList<PlannerColumn> gridColumns{PlannerColumn::type,   PlannerColumn::summary,  PlannerColumn::task,
                                       PlannerColumn::trade,  PlannerColumn::start,    PlannerColumn::duration,
                                       PlannerColumn::finish, PlannerColumn::progress, PlannerColumn::status,
                                       PlannerColumn::actions};

// "id:first-last" for each changed range, by column enumeration names' positions.
QStringList changedRanges(const QSignalSpy &spy, const PlannerGridModel &model) {
    // Row numbers from the signals are turned into ids when this runs, after setRows has finished,
    // and not when the signal was sent. The indexes kept by the spy do not follow later insertions
    // or removals, so a changed row has to keep its position for its id to come out right, as the
    // section at row 0 does when it is collapsed.
    QStringList ranges;
    for (const QList<QVariant> &signal : spy) {
        const auto from = signal.at(0).value<QModelIndex>();
        const auto to = signal.at(1).value<QModelIndex>();
        QString range = QString::number(model.rowAt(from.row()).id) + QLatin1Char(':') +
                        plannerColumnName(model.columnAt(from.column())) + QLatin1Char('-') +
                        plannerColumnName(model.columnAt(to.column()));
        // The tables expect one signal per row, and no expected text carries this suffix. A signal
        // that spans several rows therefore fails the comparison instead of passing under its
        // first row's id.
        if (to.row() != from.row()) {
            range += QStringLiteral(" (several rows)");
        }
        ranges << range;
    }
    return ranges;
}

using GridChange = std::function<void(PlannerProgramme &, PlannerGridView &)>;

} // namespace

// Lets a change function be a test table column, stored by addColumn and read back by QFETCH. The
// macro specialises a Qt template and has to stand outside other namespaces, which is why the
// unnamed namespace closes before it and opens again after it.
Q_DECLARE_METATYPE(GridChange)

namespace {

// The tests that build a model also attach a QAbstractItemModelTester in QtTest mode, so a broken
// index, parent or begin/end signal rule fails the test even where no line compares it.
class TestPlannerGridRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the cells of each kind of row read.
    void cellsReadFromTheirRow_data() {
        QTest::addColumn<qint64>("rowId");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        using C = PlannerColumn;
        QTest::newRow("section type") << qint64(1) << int(C::type) << QStringLiteral("Section");
        QTest::newRow("the active summary") << qint64(1) << int(C::summary) << QStringLiteral("Active");
        QTest::newRow("section trade") << qint64(1) << int(C::trade) << QStringLiteral("Summary");
        // The section item does hold 6 July as start and finish, so the empty text shows that the
        // cell leaves stored dates out, not that there were none.
        QTest::newRow("section has no dates") << qint64(1) << int(C::start) << QString();
        QTest::newRow("section has no status") << qint64(1) << int(C::status) << QString();
        QTest::newRow("task type") << qint64(2) << int(C::type) << QStringLiteral("Task");
        QTest::newRow("milestone type") << qint64(4) << int(C::type) << QStringLiteral("Milestone");
        QTest::newRow("task's section") << qint64(2) << int(C::summary) << QStringLiteral("Level 1");
        QTest::newRow("loose row") << qint64(5) << int(C::summary) << QStringLiteral("No summary");
        QTest::newRow("own trade") << qint64(2) << int(C::trade) << QStringLiteral("Drylining");
        QTest::newRow("unknown trade: first A to Z") << qint64(3) << int(C::trade) << QStringLiteral("Brickwork");
        QTest::newRow("start") << qint64(2) << int(C::start) << QStringLiteral("06/07/26");
        QTest::newRow("finish") << qint64(2) << int(C::finish) << QStringLiteral("10/07/26");
        QTest::newRow("duration") << qint64(2) << int(C::duration) << QStringLiteral("5d");
        QTest::newRow("split duration: its bars' days") << qint64(3) << int(C::duration) << QStringLiteral("3d");
        QTest::newRow("actual over planned") << qint64(2) << int(C::progress) << QStringLiteral("40/60%");
        QTest::newRow("status") << qint64(2) << int(C::status) << QStringLiteral("Behind");
        // Doors begins on 13 July, five days after the view's day, so nothing is planned yet and
        // the second figure is 0 as well.
        QTest::newRow("not started") << qint64(3) << int(C::progress) << QStringLiteral("0/0%");
    }
    void cellsReadFromTheirRow() {
        QFETCH(qint64, rowId);
        QFETCH(int, column);
        QFETCH(QString, text);
        PlannerGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(plannerGridRows(levelOne(), midBoards), gridColumns);
        QCOMPARE(model.rowCount(), 5);
        const QModelIndex cell = model.indexOf(rowId, model.columnIndex(PlannerColumn(column)));
        // The index must be checked before its text: an invalid index also gives an empty string,
        // and the cases that expect no text would then pass without having found a cell.
        QVERIFY(cell.isValid());
        QCOMPARE(cell.data().toString(), text);
    }

    // The flags a row carries for its look follow the programme and the view.
    void rowsCarryTheirState() {
        PlannerProgramme programme = levelOne();
        programme.collapsedSummaryIds = {1};
        PlannerGridView view = midBoards;
        view.linking = true;
        const QList<PlannerGridRow> rows = plannerGridRows(programme, view);
        QCOMPARE(rows.size(), 2); // the section's rows are hidden
        const PlannerGridRow &section = rowWithId(rows, 1);
        QVERIFY(section.section && section.collapsed && section.activeSummary && section.linking);
        // The view selects Boards, which the collapse has hidden. The section does not take the
        // selection over in its place.
        QVERIFY(!section.selected);
        QCOMPARE(PlannerGridModel::controlName(section, PlannerCellControl::collapse),
                 QStringLiteral("Show summary rows"));
        const PlannerGridRow &loose = rowWithId(rows, 5);
        QVERIFY(!loose.section && !loose.collapsed && !loose.activeSummary);
        QCOMPARE(PlannerGridModel::controlName(loose, PlannerCellControl::link),
                 QStringLiteral("Cancel dependency link mode"));
        // Equal inputs give equal rows: nothing to signal.
        QVERIFY(plannerGridRows(programme, view) == rows);
    }

    // The last two columns count signals, not rows: collapsing Level 1 takes three rows away but
    // expects a single removal. The ranges name the first and last changed column of a row, so an
    // unchanged column between the two is covered too.
    void aNewSetSignalsOnlyWhatChanged_data() {
        QTest::addColumn<GridChange>("change");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("nothing") << GridChange([](PlannerProgramme &, PlannerGridView &) {}) << QStringList() << 0 << 0;
        // Skip a week earlier: its dates; its duration and progress (done) stay.
        QTest::newRow("a date") << GridChange([](PlannerProgramme &p, PlannerGridView &) {
            // The row moves from 6-7 July to 29-30 June, still a Monday and Tuesday. The range
            // start-finish includes the duration column between them, although its text stays 2d.
            p.tasks[4].startDate = gridDay(6, 29);
            p.tasks[4].endDate = gridDay(6, 30);
        }) << QStringList{QStringLiteral("5:start-finish")}
                                << 0 << 0;
        QTest::newRow("a name") << GridChange([](PlannerProgramme &p, PlannerGridView &) {
            p.tasks[1].name = QStringLiteral("Boards up");
        }) << QStringList{QStringLiteral("2:task-task")}
                                << 0 << 0;
        // The section's roll-up moves too, but none of its cells shows progress.
        QTest::newRow("progress") << GridChange([](PlannerProgramme &p, PlannerGridView &) { p.tasks[1].actual = 80; })
                                  << QStringList{QStringLiteral("2:progress-status")} << 0 << 0;
        // Both the row that loses the selection and the one that gains it are signalled across
        // their full width, because the selected look covers the whole row.
        QTest::newRow("selection moves") << GridChange([](PlannerProgramme &, PlannerGridView &v) {
            v.selectedItemId = 3;
        }) << QStringList{QStringLiteral("2:type-actions"), QStringLiteral("3:type-actions")}
                                         << 0 << 0;
        // Link mode is carried by the section's record too, as rowsCarryTheirState shows, but no
        // range is expected for row 1: its tools do not change with the mode.
        QTest::newRow("link mode") << GridChange([](PlannerProgramme &, PlannerGridView &v) { v.linking = true; })
                                   << QStringList{QStringLiteral("2:actions-actions"),
                                                  QStringLiteral("3:actions-actions"),
                                                  QStringLiteral("4:actions-actions"),
                                                  QStringLiteral("5:actions-actions")}
                                   << 0 << 0;
        // The section's three rows go together: one removal.
        QTest::newRow("collapsed") << GridChange(
                                          [](PlannerProgramme &p, PlannerGridView &) { p.collapsedSummaryIds = {1}; })
                                   << QStringList{QStringLiteral("1:actions-actions")} << 0 << 1;
        QTest::newRow("a row added") << GridChange([](PlannerProgramme &p, PlannerGridView &) {
            p.tasks << gridRow(6, QStringLiteral("Skirting"), QStringLiteral("Joinery"), gridDay(7, 20), gridDay(7, 21),
                               5, 1);
        }) << QStringList() << 1 << 0;
        QTest::newRow("a section's colour")
            << GridChange([](PlannerProgramme &p, PlannerGridView &) { p.tasks[0].color = 0xFFFDE68A; })
            << QStringList{QStringLiteral("1:type-actions")} << 0 << 0;
    }
    void aNewSetSignalsOnlyWhatChanged() {
        QFETCH(GridChange, change);
        QFETCH(QStringList, ranges);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        PlannerProgramme programme = levelOne();
        PlannerGridView view = midBoards;
        PlannerGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first fill comes before the spies are attached, so the signals it sends are not
        // counted as part of the change.
        model.setRows(plannerGridRows(programme, view), gridColumns);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy insertedRows(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedRows(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        change(programme, view);
        model.setRows(plannerGridRows(programme, view), gridColumns);
        QCOMPARE(changedRanges(changed, model), ranges);
        QCOMPARE(int(insertedRows.count()), inserted);
        QCOMPARE(int(removedRows.count()), removed);
        QCOMPARE(reset.count(), 0);
        // Correct signals alone do not prove that the new records were taken over, so the model's
        // content is compared with rows worked out afresh from the changed programme and view.
        QVERIFY(model.records() == plannerGridRows(programme, view));
    }

    // Other columns reset the table, which keeps its rows.
    void newColumnsReset() {
        PlannerGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<PlannerGridRow> rows = plannerGridRows(levelOne(), midBoards);
        model.setRows(rows, gridColumns);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QList<PlannerColumn> progress = progressModeColumns();
        model.setRows(rows, progress);
        QCOMPARE(reset.count(), 1);
        // A reset already makes a view read everything again, so no cell changes are signalled on
        // top of it.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.columnCount(), int(progress.size()));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Trade"));
        QCOMPARE(model.rowCount(), int(rows.size()));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerGridRows)

#include "test_planner_grid_rows.moc"
