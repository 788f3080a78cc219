#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/reporting_period_rows.h"
#include "core/theme/dashboard_palette.h"
#include "core/theme/status_tones.h"

#include <QList>
#include <QString>

// The figures of the dashboard's commercial panels: CVR profitability, the portfolio rings and
// client concentration, and the financial statement snapshot. Money in pounds.
namespace pellorin::dashboard {

// One slice of a ring and one legend line.
struct DonutSegment {
    QString label;
    double value = 0;
    DashboardAccent accent = DashboardAccent::noData;
    bool operator==(const DonutSegment &other) const = default;
};

// The projects of one client, by project name.
struct ClientProjectBucket {
    QString client;
    QList<Project> clientProjects;
};

// --- CVR profitability -------------------------------------------------------------------------

// The full-project figures over the rows whose full summary has a CVR forecast cost.
struct ProfitabilityFigures {
    qsizetype reporting = 0; // rows with a CVR forecast
    qsizetype rows = 0;      // every row given
    double agreedValue = 0;  // contract + approved movement of the reporting rows
    double forecastCost = 0;
    double forecastProfit = 0;
    double forecastMargin = 0; // percent; 0 when the agreed value is 0
};
ProfitabilityFigures profitabilityFigures(const QList<PeriodCommercialRow> &rows);
// The rows whose full summary has a CVR forecast, in their order.
QList<PeriodCommercialRow> reportingRows(const QList<PeriodCommercialRow> &rows);
// Success from 10, warning from 5, else danger: chosen on the margin as it is, never the rounded
// text.
StatusTone marginTone(double margin);
// One decimal and "%" ("10.0%").
QString marginText(double margin);

// --- Portfolio insight -------------------------------------------------------------------------

// The accents of the first four clients, and of the rest.
DashboardAccent clientAccent(qsizetype rank);
QString noClientKey();
QString otherClientsLabel();

bool isLiveStatus(ProjectStatus status);
// One slice per status with projects, in the order planned, active, defects period, on hold,
// completed.
QList<DonutSegment> statusSegments(const QList<Project> &projects);
// The summaries of the live projects among `projects`.
CommercialPortfolioSummary liveSummaries(const QList<Project> &projects, const CommercialPortfolioSummary &period);
// The live statuses' contract sums, slices above 0 only.
QList<DonutSegment> authorisedValueSegments(const CommercialPortfolioSummary &live);
// Grouped by trimmed client name (blank: "No client recorded", always last), most projects first,
// then by name; projects by name within a group.
QList<ClientProjectBucket> projectsByClient(const QList<Project> &projects);
// The first four clients, then "Other clients" with the rest when they hold any project.
QList<DonutSegment> clientChartSegments(const QList<Project> &projects);
QList<DonutSegment> clientChartSegments(const QList<ClientProjectBucket> &buckets);
// "1 client", "5 clients" (projects are counted by projectCount).
QString clientCount(qsizetype count);

// Everything the portfolio insight panel shows, worked out once per rebuild.
struct PortfolioInsightFigures {
    QList<DonutSegment> statusSegments;
    QList<ClientProjectBucket> clients;
    QList<DonutSegment> clientSegments;
    CommercialPortfolioSummary live; // the live projects' period summaries
    QList<DonutSegment> authorisedSegments;
    double authorisedTotal = 0; // the live summaries' contract sums, negative ones too
};
PortfolioInsightFigures portfolioInsightFigures(const QList<Project> &projects,
                                                const CommercialPortfolioSummary &periodSummary);

// --- Financial statement snapshot --------------------------------------------------------------

struct SnapshotFigures {
    double contract = 0;
    double approved = 0;
    double pending = 0;
    double approvedFinal = 0;
    double potentialFinal = 0;
    double netInvoiced = 0;
    double barScale = 1;
    int invoicedShare = 0; // percent, 0..999
};
SnapshotFigures snapshotFigures(const QList<CommercialStatementSummary> &summaries, double contract, double approved,
                                double pending);
// "Impact not set" when the base is 0, else the movement's share of it with two decimals, a "+"
// before a positive figure, then "% impact".
QString impactText(double movement, double base);
// The share of a bar line: |value| ÷ scale within 0..1, nothing when the scale is 0 or less.
double barFill(double value, double scale);

} // namespace pellorin::dashboard
