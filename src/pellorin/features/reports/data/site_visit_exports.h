#pragma once

#include "model/programme/domain/programme_report_options.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/data/report_export_log.h"

#include <QByteArray>
#include <QString>

#include <optional>

// How one site visit's PDFs are named, logged and set up: the four kinds, the history's log entry
// of each, and the programme PDF's options from the workspace's title defaults.
namespace pellorin::reports::site_visit_exports {

// The four PDFs of a visit, in build order.
enum class VisitReportType { programme, siteNotes, photoLog, progressSummary };
inline constexpr VisitReportType visitReportTypes[] = {VisitReportType::programme, VisitReportType::siteNotes,
                                                       VisitReportType::photoLog, VisitReportType::progressSummary};

// The history's button ("Programme"), file-name part ("programme"), logged report type ("Site Visit
// Programme") and PDF name ("Programme PDF"); empty for the progress summary, which the progress
// report flow issues.
QString historyButtonText(VisitReportType type);
QString historyFilePart(VisitReportType type);
QString historyReportType(VisitReportType type);
QString historyPdfName(VisitReportType type);

// "Week 12", or the raised day as "dd.MM.yyyy" without a week number.
QString historyVisitLabel(const ProjectActionItem &visit);
// The log entry of a visit PDF opened from the history: one revision series per visit and kind.
PdfReportExport historyExport(QByteArray bytes, const Project &project, const ProjectActionItem &visit,
                              VisitReportType type);

// The title defaults' page size ("A4", "A1", anything else A3) and orientation (portrait when it
// says so), read trimmed and in any case.
ProgrammePageSize programmePageSize(const QString &text);
ProgrammePageOrientation programmeOrientation(const QString &text);
// The programme PDF of a visit: the project's names and contacts, the defaults' titles and logo,
// the visit's week, a plain five-day week and every column.
ProgrammeReportOptions visitProgrammeOptions(const Project &project, const ProgrammeTitleDefaults &defaults,
                                             const ProjectActionItem &visit);

} // namespace pellorin::reports::site_visit_exports
