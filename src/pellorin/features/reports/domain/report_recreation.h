#pragma once

#include "model/records/domain/project_action_item.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/domain/project_event_record.h"

#include <QList>
#include <optional>

// Which logged PDFs can be built again from the project's current data when no copy of them is
// left, and from what. Report types are compared exactly.
namespace pellorin::reports::report_recreation {

enum class RecreationKind { none, potentialEvent, formalSubmission, siteSurvey, photoLog };

struct ReportRecreation {
    RecreationKind kind = RecreationKind::none;
    std::optional<ProjectActionItem> record;                 // a potential event
    std::optional<ProjectFormalSubmissionRecord> submission; // a formal submission
    QList<ProjectActionItem> surveys;                        // a site survey
    QList<ProjectActionItem> drawings;                       // a site survey's plans
    QList<ProjectActionItem> photoRecords;                   // a photo log, each record once
};

// Whether the entry's type is one that needs the formal submissions to be read.
bool recreatesFromSubmissions(const ReportExportLogEntry &entry);

// A "Potential Event Record" from the first record of that reference ("ACT" for a blank one); a
// "Formal Submission Record" from the first submission of that reference; a type that begins "Site
// Survey" from the survey records and survey drawings (at least one survey); a "Photo Log Report"
// from the photo-log records (at least one). Anything else, or no source: none.
ReportRecreation reportRecreation(const ReportExportLogEntry &entry, const QList<ProjectActionItem> &records,
                                  const QList<ProjectFormalSubmissionRecord> &submissions);

} // namespace pellorin::reports::report_recreation
