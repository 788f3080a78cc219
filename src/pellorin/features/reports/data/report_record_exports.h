#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/domain/project_event_record.h"

#include <QByteArray>
#include <QDateTime>

// How the reports page's registers log the record PDFs they issue.
namespace pellorin::reports::report_record_exports {

inline constexpr auto potentialEventRecordType = "Potential Event Record";
inline constexpr auto formalSubmissionRecordType = "Formal Submission Record";
inline constexpr auto closeOutReviewType = "Project Close-Out Review";
inline constexpr auto evidenceReportType = "Project Evidence Report";

// The log entry of a potential event record: issued to the record's client text (empty when it has
// none), for the period of its raised day.
PdfReportExport potentialEventRecordExport(const Project &project, const ProjectActionItem &item,
                                           const ProgrammeTitleDefaults &defaults, QByteArray bytes);
// The log entry of a formal submission record: issued to its letter recipient, for the period from
// its event date to its notice date (either standing for both when the other is missing).
PdfReportExport formalSubmissionRecordExport(const Project &project, const ProjectFormalSubmissionRecord &submission,
                                             const ProgrammeTitleDefaults &defaults, QByteArray bytes);

// The log entries of the close-out review and the evidence report, issued `now`: to the project's
// client, for the period from the project's start to today, referenced by the local time of issue.
PdfReportExport closeOutReviewExport(const Project &project, const ProgrammeTitleDefaults &defaults, QByteArray bytes,
                                     const QDateTime &now);
PdfReportExport evidenceReportExport(const Project &project, const ProgrammeTitleDefaults &defaults, QByteArray bytes,
                                     const QDateTime &now);

} // namespace pellorin::reports::report_record_exports
