#pragma once

#include "features/reports/domain/portfolio_performance_data.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Every figure of the portfolio performance review for one reporting period and planning basis,
// worked out afresh from the loaded data. Money is summed in whole pence; rates and margins are
// worked out from pence. Pure.
namespace pellorin::reports {

// The reporting period: two local calendar days, the start not after the end.
struct ReportPeriod {
    QDate start;
    QDate end;

    // Local midnight of the first day, and 23:59:59 local on the last.
    QDateTime startBound() const;
    QDateTime endBound() const;

    bool operator==(const ReportPeriod &) const = default;
};

// The company targets behind the planning figures; nothing stores them.
struct PlanningTargets {
    double turnoverTarget = 26'000'000; // pounds
    double grossMarginPercent = 19.0;
    QList<int> monthlyPhasing{7, 7, 9, 8, 9, 9, 8, 5, 10, 10, 10, 8}; // twelve, from the period's first month

    bool operator==(const PlanningTargets &) const = default;
};

// The tenders filed under one key text.
struct TenderBreakdown {
    QString key;
    int opportunities = 0;
    qint64 totalValue = 0; // pence
    int won = 0;
    qint64 securedValue = 0;
    int lost = 0;
    qint64 lostValue = 0;

    double countWinRate() const; // won / (won + lost); 0 when nothing is decided
    double valueWinRate() const; // secured / (secured + lost value); 0 when that is 0
};

// One calendar month of the period's tenders, by their activity date as stored.
struct MonthlyTenderBreakdown {
    QDate month;      // its first day
    int activity = 0; // tenders
    int submitted = 0;
    int wins = 0;
    int lost = 0;
    std::optional<double> onTimeRate; // none when no tender of the month is dated
    qint64 value = 0;                 // pence, of the activity
    qint64 securedValue = 0;          // pence, of the wins
};

// A count and a value in pence: a stage, an outcome.
struct PortfolioTally {
    QString label;
    int count = 0;
    qint64 value = 0;
};

// One month of the annual tender requirement's phasing.
struct PhasingRow {
    QDate month;
    int weight = 0;
    qint64 target = 0;              // pence
    std::optional<qint64> actual;   // none: outside the period
    std::optional<qint64> variance; // none outside the period or without a requirement
};

struct CoverageFigure {
    QString label;
    int count = 0;
    int total = 0;
    double share() const { return total == 0 ? 0 : double(count) / total; }
};

struct PortfolioFigures {
    ReportPeriod period;
    PlanningTargets targets;

    // The sets of the period's tenders are held as their tallies: tendering and submitted (the
    // stages), won, lost and withdrawn (the outcomes), unresolved (the live figures).
    QList<PreconstructionTenderSummary> periodTenders;

    // Headline.
    int leadCount = 0;
    qint64 leadValue = 0;
    qint64 tenderValue = 0; // also the period's actual tender value
    qint64 securedValue = 0;
    qint64 lostValue = 0;
    double countWinRate = 0;
    double valueWinRate = 0;
    std::optional<double> onTimeRate;

    // Stages and outcomes.
    PortfolioTally tenderingStage;
    PortfolioTally submittedStage;
    QList<PortfolioTally> projectStages; // Pre-start, Active, Defects, On-Hold, Completed
    PortfolioTally wonOutcome;
    PortfolioTally lostOutcome;
    PortfolioTally withdrawnOutcome;
    PortfolioTally awaitingOutcome;             // the submitted set
    std::optional<double> weightedTenderMargin; // percent

    // Pipeline.
    int liveCount = 0;
    qint64 liveValue = 0;
    int overdueFollowUps = 0;
    qint64 weightedForecast = 0;

    // Planning basis.
    qint64 grossProfitTarget = 0;
    double annualRequirement = 0; // pounds; 0 needs outcomes
    int periodMonths = 0;         // 0..12
    int periodWeight = 0;
    qint64 periodTenderTarget = 0;
    qint64 periodVariance = 0;
    QList<PhasingRow> phasing; // twelve
    bool needsOutcomes() const { return annualRequirement == 0; }

    // Delivery.
    QList<PortfolioProjectReportSummary> periodProjects;
    qint64 approvedFinalAccount = 0;
    qint64 valuedOrInvoiced = 0;
    qint64 forecastProfit = 0;
    std::optional<double> forecastMargin; // percent; none when the approved total is 0

    QList<MonthlyTenderBreakdown> months;
    QList<TenderBreakdown> clients;
    QList<TenderBreakdown> workstreams;
    QList<TenderBreakdown> regions;
    QList<TenderBreakdown> estimators;
    QList<CoverageFigure> coverage; // ten, in the review's order

    // Largest first.
    QList<PortfolioLeadReportSummary> leadsByValue;
    QList<PreconstructionTenderSummary> unresolvedByValue;
    QList<PortfolioProjectReportSummary> projectsByValue;

    static PortfolioFigures compute(const PortfolioPerformanceData &data, const ReportPeriod &period,
                                    const PlanningTargets &targets);
};

namespace portfolio_figures {

qint64 sumTender(const QList<PreconstructionTenderSummary> &tenders);
// The sum of one figure of the projects, a missing figure counting as 0.
qint64 sumProject(const QList<PortfolioProjectReportSummary> &projects,
                  const std::function<std::optional<double>(const PortfolioProjectReportSummary &)> &figure);

// Tenders with a return, submitted or outcome time inside the period, in order.
QList<PreconstructionTenderSummary> periodTenders(const QList<PreconstructionTenderSummary> &tenders,
                                                  const ReportPeriod &period);
bool projectInPeriod(const PortfolioProjectReportSummary &project, const ReportPeriod &period);
// Submitted no later than 23:59:59 local on the return date's local calendar day.
bool submittedOnTime(const PreconstructionTenderSummary &tender);

// Value-weighted mean of the recorded margins; none without a margin or when their values sum to 0.
std::optional<double> weightedTenderMargin(const QList<PreconstructionTenderSummary> &tenders);
// Groups by the trimmed key (`fallback` when empty), in order of first appearance, then by total
// value, largest first.
QList<TenderBreakdown> tenderBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                       const std::function<QString(const PreconstructionTenderSummary &)> &key,
                                       const QString &fallback = QStringLiteral("Unclassified"));
// One entry per calendar month of the period.
QList<MonthlyTenderBreakdown> monthlyTenderBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                                     const ReportPeriod &period);

} // namespace portfolio_figures

} // namespace pellorin::reports
