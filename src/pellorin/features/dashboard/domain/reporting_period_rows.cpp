/*
 * Apportions a project's commercial figures to a reporting period by calendar days, then totals
 * the CVR sections of the apportioned rows. A row starts from the project's date window and is
 * scaled by the share of its days that fall inside the period, with the full summary kept beside
 * the scaled one. The section totals read the scaled summary, so they follow the period too.
 */
#include "features/dashboard/domain/reporting_period_rows.h"

#include <QHash>

#include <algorithm>

namespace pellorin::dashboard {

std::optional<ProjectDateWindow> projectDateWindow(const Project &project) {
    const std::optional<QDate> start = project.projectStartDate;
    const std::optional<QDate> handover =
        project.forecastHandoverDate ? project.forecastHandoverDate : project.proposedHandoverDate;
    if (!start && !handover) {
        return std::nullopt;
    }
    const QDate a = start.value_or(*handover);
    const QDate b = handover.value_or(*start);
    return ProjectDateWindow{std::min(a, b), std::max(a, b)};
}

PeriodCommercialRow periodCommercialRow(const Project &project, const CommercialStatementSummary &summary,
                                        const std::optional<DashboardReportingPeriod> &period) {
    const std::optional<ProjectDateWindow> window = projectDateWindow(project);
    if (!window) {
        // Without dates there is no share to work out, so the project counts in full whatever the
        // period.
        return PeriodCommercialRow{project, summary, summary, std::nullopt, std::nullopt};
    }
    const qint64 totalDays = window->first.daysTo(window->last) + 1;
    qint64 liveDays = totalDays;
    if (period) {
        // The overlap of window and period. A window of 1 to 10 March against a period of 6 to 31
        // March gives 6 to 10 March: 5 live days of 10, ratio 0.5. If they do not meet, `to` falls
        // before `from` and the count is 0.
        const QDate from = std::max(window->first, period->start);
        const QDate to = std::min(window->last, period->end);
        liveDays = to < from ? 0 : from.daysTo(to) + 1;
    }
    const double ratio = totalDays > 0 ? double(liveDays) / double(totalDays) : 0.0;
    return PeriodCommercialRow{project, scaleCommercialSummary(summary, period, ratio), summary, liveDays, totalDays};
}

QList<PeriodCvrSectionTotal> periodCvrSections(const QList<PeriodCommercialRow> &rows) {
    QList<PeriodCvrSectionTotal> totals;
    QHash<QString, qsizetype> byKey;
    for (const PeriodCommercialRow &row : rows) {
        for (const CommercialCvrSectionSummary &section : row.periodSummary.cvrSections) {
            const QString key = section.name.trimmed().toLower();
            auto found = byKey.constFind(key);
            if (found == byKey.cend()) {
                // The hash keeps positions, not pointers, because append may move the totals. The
                // size is read before the append, so it is the new entry's index.
                found = byKey.insert(key, totals.size());
                totals.append(PeriodCvrSectionTotal{section.name, 0, 0, 0});
            }
            PeriodCvrSectionTotal &total = totals[*found];
            total.paid += section.actualCost;
            total.pending += section.remainingCost;
            total.forecast += section.forecastCost;
        }
    }
    return totals;
}

} // namespace pellorin::dashboard
