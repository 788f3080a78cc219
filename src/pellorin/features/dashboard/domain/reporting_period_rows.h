#pragma once

#include "features/dashboard/domain/commercial_portfolio.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// The calendar days a project occupies, first not after last.
struct ProjectDateWindow {
    QDate first;
    QDate last;
};

// One shown project with its full commercial figures and those apportioned to the period. Both day
// counts are absent (and both summaries the same) for a project without dates.
struct PeriodCommercialRow {
    Project project;
    CommercialStatementSummary periodSummary;
    CommercialStatementSummary fullSummary;
    std::optional<qint64> liveDays;
    std::optional<qint64> totalDays;
};

// One CVR summary line summed over the period rows.
struct PeriodCvrSectionTotal {
    QString label;
    double paid = 0;
    double pending = 0;
    double forecast = 0;
};

// From the start date to the forecast hand-over (else the proposed one); a single known date is a
// one-day window; dates the wrong way round are swapped. None without either.
std::optional<ProjectDateWindow> projectDateWindow(const Project &project);

// The project's row for the period (none: every day counts). Days are counted between calendar
// dates, both ends included.
PeriodCommercialRow periodCommercialRow(const Project &project, const CommercialStatementSummary &summary,
                                        const std::optional<DashboardReportingPeriod> &period);

// The CVR sections of the rows' period summaries merged by trimmed lower-case name, labelled with
// the first name met as written, in the order first met.
QList<PeriodCvrSectionTotal> periodCvrSections(const QList<PeriodCommercialRow> &rows);

} // namespace pellorin::dashboard
