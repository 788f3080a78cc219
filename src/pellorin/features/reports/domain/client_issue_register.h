#pragma once

#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/domain/pdf_issue_log.h"

#include <QList>
#include <QString>

#include <optional>

// What the client issue register lists of a project's report export log, without the page layout.
namespace pellorin::reports::client_issue_register {

inline constexpr auto reportType = "Client Issue Register";
inline constexpr auto title = "PDF Issue Log / Client Issue Register";

// The log without earlier registers (the exact type only), in the log's order.
QList<ReportExportLogEntry> registerEntries(const QList<ReportExportLogEntry> &log);
// By local day of issue, newest day first, and oldest issue first within a day.
QList<PdfIssueLogDateGroup> registerDateGroups(const QList<ReportExportLogEntry> &entries);
// "1 issue", "3 issues".
QString issueCount(qsizetype count);
// The project name's slug and "-client-issue-register.pdf".
QString registerFileName(const QString &projectName);

// "Saved on this device" for bytes held here, else "Secure cloud copy" for an uploaded copy, else
// "Metadata only".
QString copyState(const ReportExportLogEntry &entry);

struct RegisterDetail {
    QString label;
    QString value;
    bool operator==(const RegisterDetail &) const = default;
};
// The detail boxes of one issue's card, in order; the supersedes, period, size and fingerprint boxes
// only when there is something to show.
QList<RegisterDetail> entryDetails(const ReportExportLogEntry &entry, bool isCurrent,
                                   const std::optional<QString> &supersededLabel);

} // namespace pellorin::reports::client_issue_register
