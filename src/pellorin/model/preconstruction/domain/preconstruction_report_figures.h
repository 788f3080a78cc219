/*
 * Declares the value types that carry the report's inputs and results, and the free functions that
 * date, total and label tenders. Callers gather tenders, leads and projects, describe the period
 * in the options and pass them all to one static function, which hands back a filled figures
 * object by value. The figures hold lists of those same records beside totals and ready table
 * rows, so a page can show them without going back to the inputs. Optional numbers mean not known,
 * which readers must keep apart from a real zero.
 */
#pragma once

#include "model/preconstruction/domain/tender_records.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the preconstruction portfolio report counts over one reporting period: which tenders and
// projects belong to it, the headline figures, the planning basis, the tables with their orders and
// limits, and the completeness checks. Pure; dates are compared as local calendar days.
namespace pellorin {

// One open lead as the portfolio performance page hands it to the report.
struct PortfolioLeadReportSummary {
    QString name;
    QString client;
    double value = 0;
    QString statusText = QStringLiteral("No status recorded");
    QString ownerName = QStringLiteral("Unassigned");
    std::optional<QDateTime> expectedTenderDate;
    std::optional<QDateTime> nextFollowUpAt;
};

// One delivery project with its commercial position.
struct PortfolioProjectReportSummary {
    QString projectName;
    QString clientName = QStringLiteral("Client not recorded");
    // Unlike clientName this has no default text, so it stays empty until the caller sets it.
    QString statusLabel; // "Pre-start", "Active", "Defects Period", "On-Hold", "Completed"
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> handoverDate;
    double approvedValue = 0;
    double pendingMovement = 0;
    // Each of these four may be missing on its own; none means not recorded, while 0 is a recorded
    // amount.
    std::optional<double> valuedAmount;
    std::optional<double> forecastCost;
    std::optional<double> forecastProfit;
    std::optional<double> forecastMarginPercent;
    bool hasFinancialStatement = false;
};

struct PreconstructionReportOptions {
    QString companyName;
    QDateTime periodStart;
    QDateTime periodEnd; // inclusive
    double turnoverTarget = 0;
    double targetMarginPercent = 0;
    std::optional<QByteArray> companyLogoBytes;
    // The type does not enforce the length, so the caller must supply all twelve. Positions follow
    // the period, not the calendar year: with a period that starts in April, index 0 is April and
    // index 9 is January.
    QList<int> monthlySharePercents; // twelve, from the period's first month
};

bool isUnresolvedPreconstructionTender(const PreconstructionTenderSummary &tender);
bool isPreconstructionTenderingStage(const PreconstructionTenderSummary &tender);
bool isPreconstructionTenderSubmittedStage(const PreconstructionTenderSummary &tender);

// One calendar month of period tenders.
struct PreconstructionMonthGroup {
    // A full date keeps the year, so 2024-03-01 and 2025-03-01 are two different months.
    QDate month; // the first day
    QList<PreconstructionTenderSummary> tenders;
    int submitted = 0;
    int wins = 0;
    int losses = 0;
    std::optional<double> onTimeRate;
    double value = 0;
};

// The last two columns are finished texts while the others are numbers. Sort or add up by the
// numbers: as text, "9%" comes after "67%".
struct PreconstructionBreakdownRow {
    QString label;
    int opportunities = 0;
    double totalValue = 0;
    int won = 0;
    double securedValue = 0;
    QString winRate;       // "67%", "-" with nothing decided
    QString averageMargin; // "12.5%", "-"
};

// The simple margin is already text but the weighted one is still a number, so only the weighted
// one can be compared or formatted by the reader.
struct PreconstructionMarginBand {
    QString label;
    int tenders = 0;
    double totalValue = 0;
    QString simpleMargin;
    std::optional<double> weightedMargin;
};

struct PreconstructionStageGroup {
    QString code;
    QString label;
    int tenders = 0;
    double totalValue = 0;
};

// A month outside the period still has its row, with the actual missing rather than 0.
struct PreconstructionWeightedTarget {
    QDate month;
    int share = 0;
    std::optional<double> target;
    std::optional<double> actual; // none: outside the period
    std::optional<double> variance;
};

struct PreconstructionLifecycleGroup {
    QString stage;
    QList<PortfolioProjectReportSummary> projects;
    double approvedValue = 0;
};

// Either side may be absent, which lets two columns of unequal length share rows: three secured
// tenders beside one lost leave two rows without a lost one.
struct PreconstructionOutcomeRow {
    std::optional<PreconstructionTenderSummary> secured;
    std::optional<PreconstructionTenderSummary> lost;
};

struct PreconstructionCompletenessCheck {
    QString item;
    int missing = 0;
    // Derived from the count, so the two cannot disagree. A newly made check, with missing still
    // at 0, already reads as complete.
    bool complete() const { return missing == 0; }
};

struct PreconstructionReportFigures {
    // The bounds widen the options' times to whole days: a period given from 09:30 on 1 April
    // starts at 00:00 that day.
    QDateTime startBound; // local midnight of the first day
    QDateTime endBound;   // 23:59:59.999 local on the last day

    // These lists hold tender values, not pointers, so changing an entry in one list does not
    // change the same tender in another.
    QList<PreconstructionTenderSummary> periodTenders;
    QList<PreconstructionTenderSummary> secured;
    QList<PreconstructionTenderSummary> lost;
    QList<PreconstructionTenderSummary> withdrawn;
    QList<PreconstructionTenderSummary> unresolved;
    QList<PreconstructionTenderSummary> submittedStage;
    QList<PreconstructionTenderSummary> tenderingStage;
    int decided = 0;

    double tenderValue = 0;
    double securedValue = 0;
    double lostValue = 0;
    double liveValue = 0;
    // A fraction, unlike the percentages in the options: 0.25 means 25%. Being a plain number it
    // cannot say that nothing was decided, so read it together with the decided count.
    double countWinRate = 0; // 0..1
    double valueWinRate = 0; // 0..1
    std::optional<double> weightedMargin;
    std::optional<double> securedWeightedMargin;
    QList<PreconstructionTenderSummary> overdueFollowUps;
    double weightedForecast = 0;
    std::optional<double> onTimeRate; // 0..1
    int leadCount = 0;
    double leadValue = 0;

    int monthsSpanned = 0;
    QList<PreconstructionMonthGroup> months;

    // Zero marks a missing answer here, where other figures use an empty optional, so test for it
    // before dividing by it or showing it.
    double requiredAnnualTenderValue = 0; // 0: insufficient data
    int phasedShare = 0;
    double periodTenderTarget = 0;
    double periodTenderVariance = 0;
    // A variance of exactly 0 counts as favourable, so meeting the target is not a shortfall.
    bool varianceFavourable() const { return periodTenderVariance >= 0; }
    double grossProfitTarget = 0;
    double averageMonthlyTenderValue = 0;
    QList<PreconstructionWeightedTarget> weightedTargets; // always twelve

    QList<PortfolioProjectReportSummary> periodProjects;
    QList<PreconstructionLifecycleGroup> lifecycle;
    double approvedFinalAccount = 0;
    double valuedOrInvoiced = 0;
    double forecastProfit = 0;
    double forecastCostTotal = 0;
    std::optional<double> forecastMargin;
    int withFinancialStatement = 0;
    int withForecastCost = 0;
    int withValuation = 0;

    QList<PreconstructionBreakdownRow> clientRows;
    QList<PreconstructionBreakdownRow> workstreamRows;
    QList<PreconstructionBreakdownRow> regionRows;
    QList<PreconstructionBreakdownRow> estimatorRows;
    QList<QPair<QString, double>> clientValues; // at most eight, largest first
    QList<PreconstructionMarginBand> marginBands;
    QList<PreconstructionStageGroup> pipelineByStage;
    QList<PreconstructionTenderSummary> liveOpportunities;
    QList<PreconstructionOutcomeRow> largestOutcomes;
    QList<PortfolioLeadReportSummary> leadPriorities;
    QList<PreconstructionTenderSummary> tenderRegister;
    QList<PortfolioProjectReportSummary> deliveryProjects;
    QList<PreconstructionCompletenessCheck> completeness;

    // There is no parameter for the current time: dates can be judged only against the period in
    // the options, and the same inputs give the same figures.
    static PreconstructionReportFigures compute(const QList<PreconstructionTenderSummary> &tenders,
                                                const QList<PortfolioLeadReportSummary> &leads,
                                                const QList<PortfolioProjectReportSummary> &projects,
                                                const PreconstructionReportOptions &options);
};

// A tender's reporting date: its return, else its submission, else its outcome, in local time.
std::optional<QDateTime> preconstructionReportingDate(const PreconstructionTenderSummary &tender);
double preconstructionTotal(const QList<PreconstructionTenderSummary> &tenders);
std::optional<double> preconstructionWeightedMargin(const QList<PreconstructionTenderSummary> &tenders);
QString preconstructionSimpleMargin(const QList<PreconstructionTenderSummary> &tenders);
QList<PreconstructionMonthGroup> preconstructionMonthly(const QList<PreconstructionTenderSummary> &tenders,
                                                        const QDateTime &start, const QDateTime &end);
bool preconstructionProjectIntersectsPeriod(const PortfolioProjectReportSummary &project,
                                            const PreconstructionReportOptions &options);
QString preconstructionCoverage(int count, int total);
QString preconstructionPipelineControl(const PreconstructionTenderSummary &tender, const QDateTime &periodEnd);
QString preconstructionLatestControl(const PreconstructionTenderSummary &tender);
QString preconstructionStatusLabel(const QString &code);
QString preconstructionCodeLabel(const QString &code); // "not_requested" -> "Not Requested"

} // namespace pellorin
