// The commercial weekly plan's cells, left column and totals on a fixed clock, read through the
// grid's accessors; and the live costs and forecast of a statement.

#include "features/labour/presentation/commercial_labour_weekly_plan.h"

#include "core/theme/labour_palette.h"
#include "features/labour/domain/labour_commercial_weeks.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

namespace {

const QString s1 = QStringLiteral("s1");
// A Wednesday: the week of 10 May is the current one.
const QDate today(2027, 5, 12);
const QList<QDate> columns{QDate(2027, 5, 3), QDate(2027, 5, 10), QDate(2027, 5, 17), QDate(2027, 5, 24)};

TeamSheetAssignment booking(const QString &project, const QString &operative, const QString &job, const QDate &week,
                            TeamSheetDaySet days) {
    TeamSheetAssignment assignment;
    assignment.projectId = project;
    assignment.operativeId = operative;
    assignment.operativeName = operative;
    assignment.jobDescription = job;
    assignment.weekStart = week;
    assignment.days = days;
    return assignment;
}

// Joiner at £25 an hour, one a week, with complete actuals in the current week; Labourer at £20,
// two a week and over-booked on the Team Plan; Scaffolder planned without a rate; Groundworker
// with an accepted extension of two after the baseline end of 17 May; Painter with no costing.
ProjectLabourModel planModel() {
    ProjectLabourModel model;
    model.projectId = QStringLiteral("p1");
    LabourRolePlan joiner = labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), s1, 25);
    LabourRolePlan labourer = labourRole(QStringLiteral("r2"), QStringLiteral("Labourer"), s1, 20);
    LabourRolePlan scaffolder = labourRole(QStringLiteral("r3"), QStringLiteral("Scaffolder"), s1, 0);
    LabourRolePlan groundworker = labourRole(QStringLiteral("r4"), QStringLiteral("Groundworker"), s1, 30);
    LabourRolePlan painter = labourRole(QStringLiteral("r5"), QStringLiteral("Painter"));
    for (const QDate &week : {columns[0], columns[1], columns[2]}) {
        joiner.commercialWeeks[s1].insert(labourWeek(week, 1));
    }
    labourer.commercialWeeks[s1].insert(labourWeek(columns[0], 2));
    labourer.commercialWeeks[s1].insert(labourWeek(columns[1], 2));
    scaffolder.commercialWeeks[s1].insert(labourWeek(columns[0], 1));
    groundworker.commercialWeeks[s1].insert(labourWeek(columns[0], 1));
    groundworker.commercialExtensionWeeks[s1].insert(labourWeek(columns[3], 2));
    model.roles = {joiner, labourer, scaffolder, groundworker, painter};
    model.commercialBaselineEnds.insert(s1, QStringLiteral("2027-05-17"));
    // 40 hours at £25 in the current week: exactly the week's budget.
    model.actualEntries = {labourEntry(s1, QDate(2027, 5, 10), QStringLiteral("Joiner"), 40, 25),
                           // Another statement's entry never counts here.
                           labourEntry(QStringLiteral("s2"), QDate(2027, 5, 3), QStringLiteral("Joiner"), 10, 25)};
    return model;
}

QList<TeamSheetAssignment> planBookings() {
    const QDate week = columns[0];
    return {
        // o1 twice on Tuesday on two rows: three days, not four.
        booking(QStringLiteral("p1"), QStringLiteral("o1"), QStringLiteral("Joiner"), week, {1, 2}),
        booking(QStringLiteral("p1"), QStringLiteral("o1"), QStringLiteral("joiner"), week, {2, 3}),
        // Another project's joiner is not counted.
        booking(QStringLiteral("p2"), QStringLiteral("o9"), QStringLiteral("Joiner"), week, {1, 2, 3, 4, 5}),
        // Fifteen labourer days against ten planned.
        booking(QStringLiteral("p1"), QStringLiteral("o2"), QStringLiteral("Labourer"), week, {1, 2, 3, 4, 5}),
        booking(QStringLiteral("p1"), QStringLiteral("o3"), QStringLiteral("Agency Labourer"), week, {1, 2, 3, 4, 5}),
        booking(QStringLiteral("p1"), QStringLiteral("o4"), QStringLiteral("Labourer"), week, {1, 2, 3, 4, 5})};
}

QString cell(const QString &role, const QDate &week) { return CommercialLabourPlanGrid::cellId(role, week); }

QColor ink(QRgb rgb) { return QColor::fromRgba(rgb); }

class TestCommercialLabourWeeklyPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsShowPlanBudgetBookingsCostAndStatus_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QColor>("bookedInk");
        QTest::addColumn<QColor>("statusInk");
        const QColor plain = ink(labourpalette::roleMutedInk);
        const QColor amber = ink(labourpalette::statusAmber);
        const QColor red = ink(labourpalette::statusRed);
        const QColor green = ink(labourpalette::statusGreen);
        QTest::newRow("one operative, bookings counted once per day and operative")
            << cell("r1", columns[0])
            << QStringList{"1 operative",       "5 days \u00B7 5 person-days", "Budget \u00A31,000.00",
                           "Booked 3 / 5 days", "Actual \u00A30.00",           "Awaiting actuals"}
            << plain << amber;
        QTest::newRow("current week, complete actuals within budget")
            << cell("r1", columns[1])
            << QStringList{"1 operative",       "5 days \u00B7 5 person-days", "Budget \u00A31,000.00",
                           "Booked 0 / 5 days", "Actual \u00A31,000.00",       "Budget remaining"}
            << plain << green;
        QTest::newRow("future week forecast at its budget")
            << cell("r1", columns[2])
            << QStringList{"1 operative",       "5 days \u00B7 5 person-days", "Budget \u00A31,000.00",
                           "Booked 0 / 5 days", "Forecast \u00A31,000.00",     "Forecast on budget"}
            << plain << green;
        QTest::newRow("two operatives, over-booked")
            << cell("r2", columns[0]) << QStringList{"2 operatives",          "5 days \u00B7 10 person-days",
                                                     "Budget \u00A31,600.00", "Booked 15 / 10 days",
                                                     "Actual \u00A30.00",     "Awaiting actuals"}
            << red << amber;
        QTest::newRow("current week without entries")
            << cell("r2", columns[1]) << QStringList{"2 operatives",          "5 days \u00B7 10 person-days",
                                                     "Budget \u00A31,600.00", "Booked 0 / 10 days",
                                                     "Actual \u00A30.00",     "Awaiting actuals"}
            << plain << amber;
        QTest::newRow("no operatives in a future week")
            << cell("r2", columns[2])
            << QStringList{"0 operatives",      "5 days \u00B7 0 person-days", "Budget \u00A30.00",
                           "Booked 0 / 0 days", "Forecast \u00A30.00",         "Forecast on budget"}
            << plain << green;
        QTest::newRow("planned without a rate")
            << cell("r3", columns[0])
            << QStringList{"1 operative",       "5 days \u00B7 5 person-days", "Budget \u00A30.00",
                           "Booked 0 / 5 days", "Actual \u00A30.00",           "Enter hours / rate"}
            << plain << amber;
        QTest::newRow("no rate but no operatives: the cost position")
            << cell("r3", columns[1])
            << QStringList{"0 operatives",      "5 days \u00B7 0 person-days", "Budget \u00A30.00",
                           "Booked 0 / 0 days", "Actual \u00A30.00",           "Awaiting actuals"}
            << plain << amber;
        QTest::newRow("accepted extension after the baseline end")
            << cell("r4", columns[3])
            << QStringList{"2 operatives \u00B7 overrun", "5 days \u00B7 10 person-days", "Original budget \u00A30.00",
                           "Booked 0 / 10 days",          "Forecast \u00A32,400.00",      "Forecast over budget"}
            << plain << red;
    }
    void cellsShowPlanBudgetBookingsCostAndStatus() {
        QFETCH(QString, id);
        QFETCH(QStringList, lines);
        QFETCH(QColor, bookedInk);
        QFETCH(QColor, statusInk);
        CommercialLabourPlanGrid grid;
        grid.setPlan(planModel(), s1, columns, planBookings(), today);
        QCOMPARE(grid.cellLines(id), lines);
        QCOMPARE(grid.cellLineColour(id, 3), bookedInk);
        QCOMPARE(grid.cellLineColour(id, 5), statusInk);
    }

    // The left column and the totals row: the total budget rounded once, default rates for a type
    // without a costing, and the extension left out of the totals.
    void theLeftColumnAndTotalsReadTheBaselinePlan() {
        CommercialLabourPlanGrid grid;
        ProjectLabourModel model = planModel();
        // 112.5 hours at £25.333: £2,849.96 once, not three weeks of £949.99.
        model.roles[0].costings[s1] = {25.333, 7.5, 0};
        grid.setPlan(model, s1, columns, planBookings(), today);
        QCOMPARE(grid.roleCount(), 5);
        QCOMPARE(grid.roleLines(0),
                 (QStringList{"Joiner", "Total budget \u00A32,849.96", "\u00A3190.00/day \u00B7 \u00A325.33/hour"}));
        QCOMPARE(grid.roleLines(4),
                 (QStringList{"Painter", "Total budget \u00A30.00", "\u00A30.00/day \u00B7 \u00A30.00/hour"}));
        // 949.99 + 1,600 + 0 + 1,200 in the first week; nothing but the extension in the last.
        QCOMPARE(grid.totalText(0), QStringLiteral("\u00A33,749.99"));
        QCOMPARE(grid.totalText(3), QStringLiteral("\u00A30.00"));
        QCOMPARE(grid.cellIds().size(), 5 * 4);
    }

    void aModelWithoutRolesShowsHeadingsAndZeroTotals() {
        CommercialLabourPlanGrid grid;
        ProjectLabourModel model;
        model.projectId = QStringLiteral("p1");
        grid.setPlan(model, s1, columns, {}, today);
        QCOMPARE(grid.roleCount(), 0);
        QVERIFY(grid.cellIds().isEmpty());
        for (int week = 0; week < columns.size(); ++week) {
            QCOMPARE(grid.totalText(week), QStringLiteral("\u00A30.00"));
        }
        QCOMPARE(grid.height() - grid.horizontalScrollBar()->sizeHint().height(), 2 * grid.headingHeight());
    }

    // A tap on a cell asks for that type and week; "Edit budget rates" for that type.
    void tapsReachTheWeekAndTheRates() {
        CommercialLabourPlanGrid grid;
        grid.resize(280 + 2 * 204, 600);
        grid.setPlan(planModel(), s1, columns, {}, today);
        grid.show();
        QSignalSpy weeks(&grid, &CommercialLabourPlanGrid::weekTapped);
        QSignalSpy rates(&grid, &CommercialLabourPlanGrid::ratesRequested);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellCentre(cell("r2", columns[3])));
        QCOMPARE(weeks.size(), 1);
        QCOMPARE(weeks.first().value(0).toString(), QStringLiteral("r2"));
        QCOMPARE(weeks.first().value(1).toDate(), columns[3]);
        QTest::mouseClick(grid.frozenColumn(), Qt::LeftButton, {}, grid.ratesControl(3));
        QCOMPARE(rates.size(), 1);
        QCOMPARE(rates.first().value(0).toString(), QStringLiteral("r4"));
    }

    // Costs to date count every entry of the statement whatever its week; the future forecast both
    // predicted and manual lines.
    void liveFiguresSumEntriesAndEveryForecastLine() {
        ProjectLabourModel model = planModel();
        model.actualEntries.append(labourEntry(s1, QDate(2026, 1, 5), QStringLiteral("Joiner"), 3.333, 10)); // 33.33
        model.forecastOverrides.append(
            labourOverride(s1, columns[3], QStringLiteral("Plasterer"), 1, 10, 15)); // an extra £150
        const LabourCommercialWeekIndex index(model, s1, columns, {}, today);
        const LabourLiveFigures live = labourLiveFigures(model, s1, index.forecastLines());
        QCOMPARE(live.costsToDatePence, 100000 + 3333);
        // Joiner's £1,000 on 17 May, Groundworker's £2,400 extension and the extra £150.
        QCOMPARE(live.futureForecastPence, 100000 + 240000 + 15000);
        QCOMPARE(live.forecastFinalCostPence(), 103333 + 355000);
        QCOMPARE(labourStatementBudgetPence(model, s1), 300000 + 320000 + 0 + 120000);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialLabourWeeklyPlan)
#include "test_commercial_labour_weekly_plan.moc"
