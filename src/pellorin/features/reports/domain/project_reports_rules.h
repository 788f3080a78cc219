#pragma once

#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/project_event_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::reports {

// The two tabs of a project's reports page, in the order the tab bar shows them.
enum class ReportsTab { operations, commercial };

namespace project_reports_rules {

// The tab a route's section asks for (trimmed, any letter case): "operations", "progress" and
// "progress-report" give operations; "commercial" and "commercial-reports" give commercial;
// anything else, and no section, give none.
std::optional<ReportsTab> tabFromSection(const std::optional<QString> &section);

// Whether a record belongs in the potential event register: its category, source, reference, title,
// details and tags, joined and lower-cased, name an early warning or a potential event (or hold
// "ewn", also inside a longer word); else whether its display reference starts with "ew".
bool isEarlyWarningActionItem(const ProjectActionItem &item);
// The early warnings among `records`, newest created first (records created together keep their
// order).
QList<ProjectActionItem> earlyWarningRegister(const QList<ProjectActionItem> &records);
// The owner name and owner company, trimmed, blank ones left out, joined by " / "; empty when both
// are blank (the register shows "Not recorded" then, the log keeps the empty text).
QString earlyWarningClientText(const ProjectActionItem &item);

// The formal submissions of a delay and extension-of-time document: one per object of its "events",
// in stored order. No text, text that is not an object, "events" that is not a list, or any event
// that cannot be read give none at all.
QList<ProjectFormalSubmissionRecord> formalSubmissionsFromDelayState(const std::optional<QString> &stateJson);

// The variations a progress report prints.
struct ReportVariations {
    QList<VariationLog> logs;
    std::optional<VariationFinancialSummary> summary;
};
// The commercial document's lines when it has any, else the variation register's rows; the
// document's summary whenever a document was read (also one without reportable lines), else the
// register's.
ReportVariations chooseReportVariations(const QList<VariationLog> &registerLogs,
                                        const std::optional<VariationFinancialSummary> &registerSummary,
                                        bool documentRead, const QList<VariationLog> &documentLogs,
                                        const std::optional<VariationFinancialSummary> &documentSummary);

} // namespace project_reports_rules

} // namespace pellorin::reports
