#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>

#include <optional>

namespace pellorin {
namespace pdfkit {
struct Document;
}
} // namespace pellorin

namespace pellorin::commercial {

// The register of client review links sent: one card per link of the whole document's issue log, in
// the order of the `issued_at` text, with the items as the link carried them and, beside each, the
// latest position of the line it came from (the stored snapshot once the line is gone).
struct CommercialIssueLogPdfRequest {
    ProgrammeTitleDefaults defaults; // only the logo is read
    Project project;
    CommercialDocument statement;
    QDateTime now = QDateTime::currentDateTime();
};

namespace issue_log_pdf {
pdfkit::Document document(const CommercialIssueLogPdfRequest &request);
// The line an item was sent from: the first provisional sum, then variation, with its id.
std::optional<CommercialLine> currentLine(const CommercialDocument &statement, const CommercialIssueLogItem &item);
// The trimmed requester, request date and "B/Q " reference, each when not blank, joined by " | ".
QString requestedLabel(const CommercialIssueLogItem &item);
// The local day of the earliest `issued_at` that reads as a time; none when none does.
std::optional<QDate> earliestIssue(const CommercialDocument &statement);
} // namespace issue_log_pdf

QCoro::Task<QByteArray> buildCommercialIssueLogPdf(CommercialIssueLogPdfRequest request);

// "<project>-commercial-links-sent.pdf", the project part file-safe.
QString commercialIssueLogPdfFileName(const Project &project);

} // namespace pellorin::commercial
