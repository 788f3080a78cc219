// The financial period figures, the per-project lines behind the breakdown, workbook and PDF, their
// order and their texts.

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/project_controls.h"
#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/domain/financial_period.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Runs hand-made projects through the financial period code and compares the resulting totals,
// per-project lines, row order and texts with worked values. The builders make a project and a
// commercial summary, periodCommercialRow joins them into a row, and from rows periodFigures makes
// the portfolio totals while periodLine makes one project's line. Portfolio outgoings follow the
// CVR sections, whereas a line reports the summary's forecast cost even when it has no sections,
// so the tests set the two inputs separately. No state is shared between the tests, so they can
// run in any order.
Project financeProject(const QString &name, std::optional<QDate> start, std::optional<QDate> handover = std::nullopt) {
    Project project;
    project.id = QStringLiteral("id-") + name;
    project.projectName = name;
    project.status = ProjectStatus::active;
    project.projectStartDate = start;
    project.proposedHandoverDate = handover;
    return project;
}

// Leaving out cvrCost stands for a project without a saved CVR. Cost and sections are independent
// here: nothing makes the sections add up to the cost, and one test depends on their differing.
CommercialStatementSummary financeSummary(double contract, double approved, double pending,
                                          std::optional<double> cvrCost = std::nullopt,
                                          QList<CommercialCvrSectionSummary> sections = {}) {
    CommercialStatementSummary summary;
    summary.contractSum = contract;
    summary.approvedMovement = approved;
    summary.pendingMovement = pending;
    summary.cvrForecastCost = cvrCost;
    summary.cvrSections = std::move(sections);
    return summary;
}

// The start date doubles as the handover date, so a dated row lasts one day and a row without a
// start has neither date. No reporting period is passed, so the amounts arrive unscaled.
PeriodCommercialRow financeRow(const QString &name, std::optional<QDate> start, CommercialStatementSummary summary) {
    return dashboard::periodCommercialRow(financeProject(name, start, start), summary, std::nullopt);
}

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, so the two must be renamed together.
class TestFinancialPeriod : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresSumIncomeAndCountOnlyCvrProjectsForProfit() {
        const QList<PeriodCommercialRow> rows{
            financeRow("Alpha", QDate(2026, 1, 5),
                       financeSummary(1000, 200, 50, 900,
                                      {{"labour", "Labour", 300, 100, 400}, {"plant", "Plant", 150, 250, 400}})),
            financeRow("Beta", QDate(2026, 2, 1), financeSummary(5000, -300, 75)),
            financeRow("Gamma", QDate(2026, 3, 1), financeSummary(0, 0, 0, 20, {{"l", " labour ", 10, 10, 20}})),
        };
        // The two labour sections carry different keys, "labour" and "l", so they can only be
        // joined through their labels, compared without outer spaces or case.
        const FinancialPeriodFigures f = dashboard::periodFigures(rows);
        QCOMPARE(f.projects, 3);
        QCOMPARE(f.contractSum, 6000.0);
        QCOMPARE(f.agreedVariations, -100.0);
        QCOMPARE(f.pendingVariations, 125.0);
        QCOMPARE(f.approvedIncome(), 5900.0); // pending variations are left out
        QCOMPARE(f.cvrProjects, 2);
        // Income behind the profit comes from projects with a CVR alone: Alpha's 1,000 + 200 and
        // Gamma's 0. Beta's 4,700 stays out, since income without its costs would inflate the
        // profit.
        QCOMPARE(f.cvrIncome, 1200.0);
        // "Labour" and " labour " are one CVR summary line.
        QCOMPARE(f.sections.size(), 2);
        // Paid is 300 + 150 + 10 and pending is 100 + 250 + 10, so Gamma's labour is added to
        // Alpha's instead of replacing it.
        QCOMPARE(f.paidOutgoings, 460.0);
        QCOMPARE(f.pendingOutgoings, 360.0);
        // The sections give 400 + 400 + 20. Alpha's forecast cost of 900 is deliberately unequal
        // to its sections: summing the forecast costs would give 920 here.
        QCOMPARE(f.forecastOutgoings(), 820.0);
        QCOMPARE(f.forecastProfit(), 380.0);
        // 380 of 1,200 is 31.67 %, measured against the CVR income and not the approved income of
        // 5,900.
        QCOMPARE(dashboard::marginText(f.forecastMarginPercent()), QStringLiteral("31.7%"));
    }

    void figuresWithoutAnyCvrAreZero() {
        const FinancialPeriodFigures f =
            dashboard::periodFigures({financeRow("Alpha", QDate(2026, 1, 5), financeSummary(1000, 200, 0))});
        QCOMPARE(f.cvrProjects, 0);
        QVERIFY(f.sections.isEmpty());
        QCOMPARE(f.forecastOutgoings(), 0.0);
        QCOMPARE(f.forecastProfit(), 0.0);
        QCOMPARE(dashboard::marginText(f.forecastMarginPercent()), QStringLiteral("0.0%"));
        // With no rows the margin would be zero divided by zero; the expected 0.0 requires that
        // case to be handled before dividing, as NaN would not compare equal.
        const FinancialPeriodFigures none = dashboard::periodFigures({});
        QCOMPARE(none.projects, 0);
        QCOMPARE(none.forecastMarginPercent(), 0.0);
    }

    // The streamed values must have exactly the column's type, which is why numbers and absent
    // values are both spelled out as std::optional<double>.
    void lineProfitAndMargin_data() {
        QTest::addColumn<double>("contract");
        QTest::addColumn<double>("approved");
        QTest::addColumn<std::optional<double>>("cvrCost");
        QTest::addColumn<std::optional<double>>("profit");
        QTest::addColumn<std::optional<double>>("margin");
        QTest::newRow("cvr") << 1000.0 << 250.0 << std::optional<double>(1000) << std::optional<double>(250)
                             << std::optional<double>(20);
        QTest::newRow("loss") << 1000.0 << 0.0 << std::optional<double>(1100) << std::optional<double>(-100)
                              << std::optional<double>(-10);
        QTest::newRow("no cvr") << 1000.0 << 250.0 << std::optional<double>() << std::optional<double>()
                                << std::optional<double>();
        // Income is 500 - 500 = 0, so the loss of 300 is known but has no percentage. A line then
        // reports no margin, unlike the portfolio figures, which fall back to 0.0.
        QTest::newRow("cvr without income")
            << 500.0 << -500.0 << std::optional<double>(300) << std::optional<double>(-300) << std::optional<double>();
    }
    void lineProfitAndMargin() {
        QFETCH(double, contract);
        QFETCH(double, approved);
        QFETCH(std::optional<double>, cvrCost);
        QFETCH(std::optional<double>, profit);
        QFETCH(std::optional<double>, margin);
        // The pending 9 must reach the line unchanged without entering the profit: in the "cvr"
        // row 1,250 - 1,000 gives 250, and 250 of 1,250 is 20 %.
        const FinancialPeriodLine line = dashboard::periodLine(
            financeRow("Alpha", QDate(2026, 1, 5), financeSummary(contract, approved, 9, cvrCost)));
        QCOMPARE(line.hasCvr, cvrCost.has_value());
        QCOMPARE(line.forecastOutgoings, cvrCost.value_or(0));
        QCOMPARE(line.profit(), profit);
        QCOMPARE(line.marginPercent(), margin);
        QCOMPARE(line.pendingVariations, 9.0);
    }

    // A dated project contributes the share of its amounts that falls in the period. An undated
    // one has no share to work out and keeps its full amounts.
    void lineOfAPeriodScalesOnlyDatedProjects() {
        const DashboardReportingPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 10)};
        const CommercialStatementSummary summary = financeSummary(1000, 100, 0, 800, {{"l", "Labour", 600, 200, 800}});
        Project undated = financeProject("Undated", std::nullopt);
        // A job number of nothing but spaces counts as missing and becomes "TBC"; the dated
        // project below shows that a real one is trimmed.
        undated.jobNumber = QStringLiteral("  ");
        const FinancialPeriodLine loose =
            dashboard::periodLine(dashboard::periodCommercialRow(undated, summary, march));
        QCOMPARE(dashboard::daysLiveText(loose, " days"), QStringLiteral("Dates not set"));
        QCOMPARE(loose.contractSum, 1000.0);
        QCOMPARE(loose.paidOutgoings, 600.0);
        QCOMPARE(loose.jobNumber, QStringLiteral("TBC"));

        // Both end days count: 6 to 15 March is ten days, of which 6 to 10 March, five days, lie
        // in the period. Every amount is therefore halved, the forecast from 800 to 400.
        Project dated = financeProject("Dated", QDate(2026, 3, 6), QDate(2026, 3, 15));
        dated.jobNumber = QStringLiteral(" J-7 ");
        const FinancialPeriodLine half = dashboard::periodLine(dashboard::periodCommercialRow(dated, summary, march));
        QCOMPARE(dashboard::daysLiveText(half, " days"), QStringLiteral("5 / 10 days"));
        QCOMPARE(dashboard::daysLiveText(half), QStringLiteral("5 / 10"));
        QCOMPARE(half.contractSum, 500.0);
        QCOMPARE(half.paidOutgoings, 300.0);
        QCOMPARE(half.forecastOutgoings, 400.0);
        QCOMPARE(half.jobNumber, QStringLiteral("J-7"));
    }

    void rowsByStartDatePutUndatedLastByName() {
        // The summary is the same for all rows, so only dates and names can decide the order.
        // Charlie and delta share a date to exercise the tie on names.
        const CommercialStatementSummary s = financeSummary(1, 0, 0);
        const QList<PeriodCommercialRow> rows{
            financeRow("zeta", std::nullopt, s),         financeRow("Beta", QDate(2026, 5, 1), s),
            financeRow("Alpha", std::nullopt, s),        financeRow("delta", QDate(2026, 1, 1), s),
            financeRow("Charlie", QDate(2026, 1, 1), s), financeRow("Omega", std::nullopt, s),
        };
        QStringList names;
        for (const PeriodCommercialRow &row : dashboard::rowsByStartDate(rows)) {
            names << row.project.projectName;
        }
        // Names compare by code unit: upper case before lower case.
        QCOMPARE(names, QStringList({"Charlie", "delta", "Beta", "Alpha", "Omega", "zeta"}));
    }

    // The texts are computed while the rows are built, so a further formatter needs only a new row
    // here and no change to the test body.
    void texts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one project") << dashboard::projectCount(1) << "1 project";
        QTest::newRow("no projects") << dashboard::projectCount(0) << "0 projects";
        QTest::newRow("two projects") << dashboard::projectCount(2) << "2 projects";
        QTest::newRow("no period") << dashboard::panelPeriodLabel(std::nullopt) << "Full portfolio · all dates";
        QTest::newRow("period") << dashboard::panelPeriodLabel(
                                       DashboardReportingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)})
                                << "1 Mar 2026 – 31 Mar 2026";
        // 12.25 is exact in binary, so this is a true tie: rounding half to even would give 12.2%.
        QTest::newRow("margin rounds half away") << dashboard::marginText(12.25) << "12.3%";
        QTest::newRow("negative margin") << dashboard::marginText(-4.04) << "-4.0%";
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

} // namespace

// The test class carries Q_OBJECT inside a source file, so its moc output has to be included here,
// after the class definition.
PELLORIN_TEST_GUILESS_MAIN(TestFinancialPeriod)
#include "test_financial_period.moc"
