#pragma once

#include "features/report_log/domain/report_export_log_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The report export log: every PDF a screen issues, with its revision, kept per project on this
// computer. The entry list of a project lives in the app settings under
// reportExportLogSettingsPrefix + the project id (newest first, never the bytes); the bytes live in
// the "pdfs" store of the document database "pellorin-report-export-pdfs", keyed by entry id.
// Entries of a workspace wait for upload: their projects are listed under
// pendingReportExportProjectsKey. Local stores fail silently: an unreadable list reads as empty, a
// failed write keeps the earlier value.
namespace pellorin {

inline constexpr const char *reportExportLogSettingsPrefix = "pellorin.reportExportLog.v1.";
inline constexpr const char *pendingReportExportProjectsKey = "pellorin.pendingReportExportProjects.v1";
inline constexpr const char *reportExportPdfDatabaseName = "pellorin-report-export-pdfs";
inline constexpr const char *reportExportPdfStoreName = "pdfs";

// A PDF just issued by a screen, as it asks the log to record it.
struct PdfReportExport {
    QByteArray bytes;
    QString fileName;
    std::optional<QString> issuedTo;
    QString projectId;
    QString reference;
    QString reportType;
    QString title;
    std::optional<QString> workspaceId; // blank: kept on this computer only, never uploaded
    std::optional<QString> issuedBy;
    std::optional<QDate> periodStart;
    std::optional<QDate> periodEnd;
    std::optional<QString> revisionReference; // blank: the log numbers the issue
};

// What a screen asks when it pre-fills its revision field.
struct PdfRevisionQuestion {
    std::optional<QDate> periodEnd;
    std::optional<QDate> periodStart;
    QString preferredRevision;
    QString projectId;
    QString reference;
    QString reportType;
};

// The project's log, newest first, each entry with its locally kept PDF bytes. Never fails.
QCoro::Task<QList<ReportExportLogEntry>> loadReportExportLog(QString projectId);

// Assigns the PDF's revision in its series, stores the entry and its bytes, and marks the project
// as waiting for upload when the PDF belongs to a workspace. Throws DuplicateReportRevisionException
// (and stores nothing) when the asked-for label is already issued in the series. Answers the entry.
QCoro::Task<ReportExportLogEntry> recordPdfReportExport(PdfReportExport pdf);

// The first label of the series not yet issued, from the preferred one on.
QCoro::Task<QString> suggestNextPdfReportRevision(PdfRevisionQuestion question);

// The entry's PDF: its own bytes when they still match the fingerprint; none otherwise (the
// uploaded copy is not fetched from here). Never fails.
QCoro::Task<std::optional<QByteArray>> loadPdfCopyForReportExportEntry(ReportExportLogEntry entry);
// Keeps these bytes as the entry's PDF (unchecked; the fingerprint stays that of the issue).
QCoro::Task<> savePdfCopyForReportExportEntry(ReportExportLogEntry entry, QByteArray bytes);

// The projects whose logs hold entries waiting for upload: the stored list, then every project whose
// local list holds a pending entry, in order of first appearance.
QStringList pendingReportExportProjects();

// The log as a screen that issues PDFs uses it; the app's is the local one, tests put a fake in.
class ReportExportLog {
public:
    virtual ~ReportExportLog() = default;
    virtual QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) = 0;
    virtual QCoro::Task<> record(PdfReportExport pdf) = 0;

    // The log kept by the functions above.
    static std::shared_ptr<ReportExportLog> local();
};

} // namespace pellorin
