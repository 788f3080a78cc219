/*
 * Turns the commercial rows of a reporting period into portfolio sums, one line per project and
 * the texts shown beside them. periodFigures and periodLine read the same period summary of a row,
 * one adding over all rows and the other copying a single project. Profit and margin are worked
 * out later from the stored sums.
 */
#include "features/dashboard/domain/financial_period.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"

#include <algorithm>

namespace pellorin::dashboard {

// No income gives 0 here, to avoid dividing by zero, where a single line gives no value at all. A
// profit of 20,000 on an income of 200,000 is 10.
double FinancialPeriodFigures::forecastMarginPercent() const {
    return cvrIncome == 0 ? 0.0 : forecastProfit() / cvrIncome * 100;
}

// Without a CVR the forecast outgoings are stored as 0, and the whole income would pass for
// profit.
std::optional<double> FinancialPeriodLine::profit() const {
    if (!hasCvr) {
        return std::nullopt;
    }
    return income() - forecastOutgoings;
}

std::optional<double> FinancialPeriodLine::marginPercent() const {
    const std::optional<double> value = profit();
    if (!value || income() == 0) {
        return std::nullopt;
    }
    return *value / income() * 100;
}

// Income counts towards the margin just for projects with a forecast cost. One of 100,000 with
// 5,000 approved and a forecast, beside one of 50,000 without, gives a contract sum of 150,000 but
// a cvrIncome of 105,000.
FinancialPeriodFigures periodFigures(const QList<PeriodCommercialRow> &rows) {
    FinancialPeriodFigures figures;
    figures.projects = rows.size();
    for (const PeriodCommercialRow &row : rows) {
        const CommercialStatementSummary &summary = row.periodSummary;
        figures.contractSum += summary.contractSum;
        figures.agreedVariations += summary.approvedMovement;
        figures.pendingVariations += summary.pendingMovement;
        if (summary.cvrForecastCost) {
            ++figures.cvrProjects;
            figures.cvrIncome += summary.contractSum + summary.approvedMovement;
        }
    }
    figures.sections = periodCvrSections(rows);
    // The constant view keeps the loop from detaching the list.
    for (const PeriodCvrSectionTotal &section : std::as_const(figures.sections)) {
        figures.paidOutgoings += section.paid;
        figures.pendingOutgoings += section.pending;
    }
    return figures;
}

FinancialPeriodLine periodLine(const PeriodCommercialRow &row) {
    const CommercialStatementSummary &summary = row.periodSummary;
    FinancialPeriodLine line;
    line.projectId = row.project.id;
    line.projectName = row.project.projectName;
    line.jobNumber = jobNumberText(row.project);
    line.window = projectDateWindow(row.project);
    line.liveDays = row.liveDays;
    line.totalDays = row.totalDays;
    line.contractSum = summary.contractSum;
    line.agreedVariations = summary.approvedMovement;
    line.pendingVariations = summary.pendingMovement;
    line.hasCvr = summary.cvrForecastCost.has_value();
    for (const CommercialCvrSectionSummary &section : summary.cvrSections) {
        line.paidOutgoings += section.actualCost;
        line.pendingOutgoings += section.remainingCost;
    }
    line.forecastOutgoings = summary.cvrForecastCost.value_or(0.0);
    return line;
}

// Dated projects come first, earliest start first, and undated ones last; equal dates fall back to
// the name, compared with capitals before small letters.
QList<PeriodCommercialRow> rowsByStartDate(QList<PeriodCommercialRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const PeriodCommercialRow &a, const PeriodCommercialRow &b) {
        const std::optional<QDate> &left = a.project.projectStartDate;
        const std::optional<QDate> &right = b.project.projectStartDate;
        if (left.has_value() != right.has_value()) {
            return left.has_value();
        }
        if (left && *left != *right) {
            return *left < *right;
        }
        return a.project.projectName < b.project.projectName;
    });
    return rows;
}

// A job number of nothing but spaces counts as missing.
QString jobNumberText(const Project &project) {
    const QString job = project.jobNumber.value_or(QString()).trimmed();
    return job.isEmpty() ? QStringLiteral("TBC") : job;
}

QString periodRange(const DashboardReportingPeriod &period) {
    return formatDateMedium(period.start) + QStringLiteral(" – ") + formatDateMedium(period.end);
}

QString panelPeriodLabel(const std::optional<DashboardReportingPeriod> &period) {
    return period ? periodRange(*period) : QStringLiteral("Full portfolio · all dates");
}

// Zero live days is a value and prints as "0 / 90". The suffix is joined on directly, so it has to
// bring its own leading space.
QString daysLiveText(const FinancialPeriodLine &line, const QString &suffix) {
    if (!line.window || !line.liveDays || !line.totalDays) {
        return QStringLiteral("Dates not set");
    }
    return QString::number(*line.liveDays) + QStringLiteral(" / ") + QString::number(*line.totalDays) + suffix;
}

} // namespace pellorin::dashboard
