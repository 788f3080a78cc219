#pragma once

#include "features/dashboard/domain/reporting_period_rows.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// The financial period panel's figures over the period rows; money in pounds, never rounded.
struct FinancialPeriodFigures {
    qsizetype projects = 0;
    double contractSum = 0;
    double agreedVariations = 0;
    double pendingVariations = 0; // shown, never part of the income
    QList<PeriodCvrSectionTotal> sections;
    double paidOutgoings = 0;    // over the sections
    double pendingOutgoings = 0; // over the sections
    qsizetype cvrProjects = 0;   // rows whose period summary has a CVR forecast cost
    double cvrIncome = 0;        // contract sum and agreed variations of those rows

    double approvedIncome() const { return contractSum + agreedVariations; }
    double forecastOutgoings() const { return paidOutgoings + pendingOutgoings; }
    double forecastProfit() const { return cvrIncome - forecastOutgoings(); }
    // Forecast profit over CVR income × 100; 0 without CVR income.
    double forecastMarginPercent() const;
};

// One project of the period, as the breakdown, the workbook and the PDF list it.
struct FinancialPeriodLine {
    QString projectId;
    QString projectName;
    QString jobNumber; // trimmed, "TBC" when blank
    std::optional<ProjectDateWindow> window;
    std::optional<qint64> liveDays;
    std::optional<qint64> totalDays;
    double contractSum = 0;
    double agreedVariations = 0;
    double pendingVariations = 0;
    bool hasCvr = false;
    double paidOutgoings = 0;     // the period summary's CVR sections
    double pendingOutgoings = 0;  // the period summary's CVR sections
    double forecastOutgoings = 0; // the CVR forecast cost, 0 without a CVR

    double income() const { return contractSum + agreedVariations; }
    // Income less the forecast outgoings; none without a CVR.
    std::optional<double> profit() const;
    // Profit over income × 100; none without a CVR or without income.
    std::optional<double> marginPercent() const;
};

FinancialPeriodFigures periodFigures(const QList<PeriodCommercialRow> &rows);
FinancialPeriodLine periodLine(const PeriodCommercialRow &row);

// A copy by project start date, projects without one after every dated one, then by project name
// in code-unit order.
QList<PeriodCommercialRow> rowsByStartDate(QList<PeriodCommercialRow> rows);

// The trimmed job number, or "TBC".
QString jobNumberText(const Project &project);
// "1 Mar 2026 – 31 Mar 2026".
QString periodRange(const DashboardReportingPeriod &period);
// The panel's period label: the range, or "Full portfolio · all dates" without a period.
QString panelPeriodLabel(const std::optional<DashboardReportingPeriod> &period);
// "Dates not set", else the live and total days joined by " / " and followed by `suffix`.
QString daysLiveText(const FinancialPeriodLine &line, const QString &suffix = {});

} // namespace pellorin::dashboard
