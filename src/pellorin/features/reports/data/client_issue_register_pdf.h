#pragma once

#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "pdfkit/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

// The client issue register: every PDF issued for a project, day by day, with each issue's
// revision, predecessor, recipient, size, fingerprint and copy state, for the client. A4 portrait.
namespace pellorin::reports::client_issue_register_pdf {

// The document of `entries` (earlier registers already left out) as built at `builtAt`.
pdfkit::Document registerDocument(const ProgrammeTitleDefaults &defaults, const QList<ReportExportLogEntry> &entries,
                                  const Project &project, const QDateTime &builtAt);
// Its bytes, made and laid out on workers; the time of building is now.
QCoro::Task<QByteArray> buildClientIssueRegisterPdf(ProgrammeTitleDefaults defaults,
                                                    QList<ReportExportLogEntry> entries, Project project);

// How a register built at `now` over `entries` is logged: one series per project, for the period
// from the oldest listed issue (none for an empty register) to now.
PdfReportExport registerExport(const Project &project, const ProgrammeTitleDefaults &defaults,
                               const QList<ReportExportLogEntry> &entries, QByteArray bytes, const QDateTime &now);

} // namespace pellorin::reports::client_issue_register_pdf
