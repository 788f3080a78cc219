// The financial period breakdown dialog: its lines in start-date order, their cells with and without
// dates and CVRs, the empty period, its size within the window and the sideways-scrolling table.

#include "dashboard_fixtures.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/period_breakdown_dialog.h"

#include <QLabel>
#include <QScrollArea>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Builds period rows from small made-up projects and opens the breakdown dialog on them, then
// compares its subtitle, line texts and sizes with figures worked out by hand. The helper turns a
// start date, a contract sum, a pending movement and an optional CVR cost into a project and a
// summary, and periodCommercialRow makes the row from both. A row is built with the period it is
// to be scaled by, so a test that uses a period passes the same one to the helper and to the
// dialog.
PeriodCommercialRow breakdownPeriodRow(const QString &name, std::optional<QDate> start, double contract, double pending,
                                       std::optional<double> cvrCost,
                                       const std::optional<DashboardReportingPeriod> &period = std::nullopt) {
    Project project;
    project.id = QStringLiteral("id-") + name;
    project.projectName = name;
    project.projectStartDate = start;
    // Both end days count as live, so a handover nine days after the start gives a ten-day
    // project, shown as "10 / 10 days". Without a start there is no handover either, and the line
    // reads "Dates not set".
    project.proposedHandoverDate = start ? std::optional<QDate>(start->addDays(9)) : std::nullopt;
    CommercialStatementSummary summary;
    summary.contractSum = contract;
    summary.pendingMovement = pending;
    summary.cvrForecastCost = cvrCost;
    // One section carries the whole cost, a quarter paid and the rest pending: 1500 becomes 375
    // and 1125. With no cost the section list stays empty and the line ends in "Not prepared".
    if (cvrCost) {
        summary.cvrSections = {{"labour", "Labour", *cvrCost / 4, *cvrCost * 3 / 4, *cvrCost}};
    }
    return dashboard::periodCommercialRow(project, summary, period);
}

class TestPeriodBreakdownDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesInStartOrderWithTheirCells() {
        QWidget window;
        // Wider than the dialog's largest width plus its insets, so the width checked below is the
        // dialog's own cap.
        window.resize(1900, 1100);
        const QList<PeriodCommercialRow> rows{
            breakdownPeriodRow("Zed Yard", std::nullopt, 1000, 0, std::nullopt),
            breakdownPeriodRow("Nil Income", QDate(2026, 3, 9), 0, -50, 400),
            breakdownPeriodRow("Alder Court", std::nullopt, 0, 0, std::nullopt),
            breakdownPeriodRow("Birch Mews", QDate(2026, 3, 1), 2000, 0, 1500),
        };
        PeriodFinancialBreakdownDialog dialog(&window, rows, std::nullopt);
        QCOMPARE(dialog.subtitle(), QStringLiteral("All project dates · values apportioned by live calendar days"));
        const QList<QStringList> lines = dialog.lineTexts();
        QCOMPARE(lines.size(), 4);
        // Profit is income less forecast cost, 2000 - 1500 = 500, and the margin is profit over
        // income, 500 / 2000 = 25.0%.
        QCOMPARE(lines.at(0),
                 QStringList({"Birch Mews", "10 / 10 days", "GBP 2,000.00", "GBP 0.00", "GBP 0.00", "GBP 2,000.00",
                              "GBP 375.00", "GBP 1,125.00", "GBP 1,500.00", "GBP 500.00", "25.0%", "Included"}));
        // A CVR without income: the profit shows, the margin does not.
        QCOMPARE(lines.at(1), QStringList({"Nil Income", "10 / 10 days", "Not set", "GBP 0.00", "-GBP 50.00", "Not set",
                                           "GBP 100.00", "GBP 300.00", "GBP 400.00", "-GBP 400.00", "-", "Included"}));
        // Undated projects last, by name, with their whole figures.
        QCOMPARE(lines.at(2), QStringList({"Alder Court", "Dates not set", "Not set", "GBP 0.00", "GBP 0.00", "Not set",
                                           "Not set", "Not set", "Not set", "-", "-", "Not prepared"}));
        // Zed Yard went in first and comes out last, since lines without dates sort by name after
        // the dated ones.
        QCOMPARE(lines.at(3).mid(0, 3), QStringList({"Zed Yard", "Dates not set", "GBP 1,000.00"}));
        QCOMPARE(dialog.lines().first()->accessibleName(), QStringLiteral("Birch Mews"));

        QVERIFY(dialog.tableScroller());
        QCOMPARE(dialog.tableScroller()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(dialog.tableScroller()->widget()->width(), PeriodFinancialBreakdownDialog::tableWidth);
        QCOMPARE(dialog.width(), PeriodFinancialBreakdownDialog::maxWidth);
        QCOMPARE(PeriodFinancialBreakdownDialog::commercialRoute("p-7"),
                 QStringLiteral("/projects/p-7/commercial?from=dashboard-breakdown&type=commercial"));
    }

    void aPeriodScalesDatedLines() {
        // The project is live from 1 to 10 March and the period opens on the 6th, so the 6th to
        // the 10th overlap: 5 of 10 days, and 2000 x 5 / 10 = 1000.
        const DashboardReportingPeriod march{QDate(2026, 3, 6), QDate(2026, 3, 31)};
        PeriodFinancialBreakdownDialog dialog(
            nullptr, {breakdownPeriodRow("Birch Mews", QDate(2026, 3, 1), 2000, 0, std::nullopt, march)}, march);
        QCOMPARE(dialog.subtitle(),
                 QStringLiteral("6 Mar 2026 – 31 Mar 2026 · values apportioned by live calendar days"));
        QCOMPARE(dialog.lineTexts().first().mid(1, 2), QStringList({"5 / 10 days", "GBP 1,000.00"}));
    }

    void noRowsSaySo() {
        QWidget window;
        window.resize(1000, 700);
        PeriodFinancialBreakdownDialog dialog(&window, {},
                                              DashboardReportingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)});
        const QLabel *empty = dialog.findChild<QLabel *>(QStringLiteral("periodBreakdownEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("No dated projects overlap this period."));
        // With no rows there is no table, and the accessor returns null, so its result has to be
        // tested before use.
        QVERIFY(!dialog.tableScroller());
        // Kept 28 pixels inside each side of the window.
        QCOMPARE(dialog.width(), 1000 - 2 * PeriodFinancialBreakdownDialog::windowInset);
        QCOMPARE(dialog.heightLimit(), 700 - 2 * PeriodFinancialBreakdownDialog::windowInset);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPeriodBreakdownDialog)
#include "test_period_breakdown_dialog.moc"
