#pragma once

#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/progress_report_content.h"
#include "features/reports/domain/progress_report_pack.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace pellorin::reports {

// The read-only panels of the progress report sheet: what the report will state, worked out from
// the pack of the current period. Each is built anew when the pack changes.

// Four tiles: actual and planned progress, the project week and the past-due count.
QWidget *progressSummaryStrip(const ProgressReportPack &pack);
// The project's name, address and detail chips (start on site, hand-over, week, managers).
QWidget *progressProjectContextPanel(const Project &project, const std::optional<QDate> &startDate,
                                     const QString &weekLabel, const QString &projectManagerTitle,
                                     const QString &siteManagerTitle);
// The overdue and carried-forward RFIs and actions the report pulls in.
QWidget *progressRiskPanel(const ProgressReportRiskLists &lists);
// How many report days have weather entries.
QWidget *progressWeatherSourceNote(int entries, qint64 reportDays);

} // namespace pellorin::reports
