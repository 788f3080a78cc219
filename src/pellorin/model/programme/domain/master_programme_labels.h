#pragma once

#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

namespace pellorin {

// The small shared texts and colours that keep a person, a status and a date shown the same way on
// the master programme table, its chart, the resource plan and their PDFs.

// A colour fixed by the trimmed, lower-cased name (slate for a blank one): the same person has the
// same colour in every chart.
QColor siteManagerGanttColor(const std::optional<QString> &name);
// One manager's name, or "Split • " with the distinct names joined by " / "; without periods the
// project's site manager, or "Not assigned".
QString siteManagerCellLabel(const MasterProgrammeProjectRow &row, const QList<SiteManagerCoverPeriod> &effective);
QString ganttSiteManagerLabel(const std::optional<QString> &name);
// "LIVE", "ON HOLD", else the status label in capitals.
QString masterProgrammeStatusLabel(ProjectStatus status);
// "on programme", "1 day ahead", "3 days behind".
QString ganttDayVarianceLabel(qint64 days);
QDate clampGanttDate(const QDate &date, const QDate &from, const QDate &to);
bool projectPeriodsOverlap(const MasterProgrammeProjectRow &a, const MasterProgrammeProjectRow &b);
// The first of project manager, quantity surveyor and site manager the name holds on the project.
std::optional<ProjectStaffRole> projectRoleForName(const Project &project, const QString &name);

} // namespace pellorin
