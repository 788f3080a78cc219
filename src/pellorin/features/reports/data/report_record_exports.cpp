/*
 * Fills the report log entries for the record PDFs and the two project-wide reports. Each function
 * takes the finished bytes by value and moves them into the entry, then adds the file name,
 * recipient, reference and period. The two record exports take these from the record itself. The
 * close-out review and the evidence report share one helper and differ in their type, file suffix
 * and reference prefix.
 */
#include "features/reports/data/report_record_exports.h"

#include "model/records/domain/record_text.h"
#include "features/reports/domain/project_reports_rules.h"

namespace pellorin::reports::report_record_exports {

PdfReportExport potentialEventRecordExport(const Project &project, const ProjectActionItem &item,
                                           const ProgrammeTitleDefaults &defaults, QByteArray bytes) {
    // Read once and used in the file name, the reference and the title, so the three agree.
    const QString reference = item.displayReference();
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = records::slug(project.projectName) + QLatin1Char('-') + records::slug(reference) +
                   QStringLiteral("-potential-event-record.pdf");
    pdf.issuedTo = project_reports_rules::earlyWarningClientText(item);
    pdf.projectId = project.id;
    pdf.workspaceId = project.workspaceId;
    pdf.reference = reference;
    pdf.reportType = QString::fromUtf8(potentialEventRecordType);
    pdf.title = reference + QStringLiteral(" - ") + item.title;
    pdf.issuedBy = defaults.companyName;
    // A potential event has one day, so the period starts and ends on it.
    pdf.periodStart = item.raisedAt.calendarDate();
    pdf.periodEnd = item.raisedAt.calendarDate();
    return pdf;
}

PdfReportExport formalSubmissionRecordExport(const Project &project, const ProjectFormalSubmissionRecord &submission,
                                             const ProgrammeTitleDefaults &defaults, QByteArray bytes) {
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = records::slug(project.projectName) + QLatin1Char('-') + records::slug(submission.reference) +
                   QStringLiteral("-formal-submission-record.pdf");
    pdf.issuedTo = submission.letterRecipient;
    pdf.projectId = project.id;
    pdf.workspaceId = project.workspaceId;
    pdf.reference = submission.reference;
    pdf.reportType = QString::fromUtf8(formalSubmissionRecordType);
    pdf.title = submission.reference + QStringLiteral(" - ") + submission.title;
    pdf.issuedBy = defaults.companyName;
    // The two lines mirror each other: with an event on 3 May and a notice on 10 May the period is
    // 3 to 10 May; with the notice alone both ends are 10 May; with neither date both stay empty.
    pdf.periodStart = submission.eventDate ? submission.eventDate : submission.noticeDate;
    pdf.periodEnd = submission.noticeDate ? submission.noticeDate : submission.eventDate;
    return pdf;
}

namespace {

// `type` serves as both the logged report type and the title. `fileSuffix` brings its own leading
// hyphen and extension, and `referencePrefix` its trailing separator, because they are joined on
// without anything between.
PdfReportExport projectReportExport(const Project &project, const ProgrammeTitleDefaults &defaults, QByteArray bytes,
                                    const QDateTime &now, const QString &type, const QString &fileSuffix,
                                    const QString &referencePrefix) {
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = records::slug(project.projectName) + fileSuffix;
    pdf.issuedTo = project.clientName;
    pdf.projectId = project.id;
    pdf.workspaceId = project.workspaceId;
    // The time goes down to the minute, so two issues within the same minute carry the same
    // reference.
    pdf.reference = referencePrefix + now.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    pdf.reportType = type;
    pdf.title = type;
    pdf.issuedBy = defaults.companyName;
    pdf.periodStart = project.projectStartDate;
    // Converted to local time like the reference, so both show the same day: 23:30 UTC on 30 June
    // is 1 July in British Summer Time.
    pdf.periodEnd = now.toLocalTime().date();
    return pdf;
}

} // namespace

PdfReportExport closeOutReviewExport(const Project &project, const ProgrammeTitleDefaults &defaults, QByteArray bytes,
                                     const QDateTime &now) {
    return projectReportExport(project, defaults, std::move(bytes), now, QString::fromUtf8(closeOutReviewType),
                               QStringLiteral("-close-out-review.pdf"), QStringLiteral("Close-Out Review - "));
}

PdfReportExport evidenceReportExport(const Project &project, const ProgrammeTitleDefaults &defaults, QByteArray bytes,
                                     const QDateTime &now) {
    return projectReportExport(project, defaults, std::move(bytes), now, QString::fromUtf8(evidenceReportType),
                               QStringLiteral("-project-evidence-report.pdf"),
                               QStringLiteral("Project Evidence Report - "));
}

} // namespace pellorin::reports::report_record_exports
