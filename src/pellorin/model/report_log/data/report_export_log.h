#pragma once

#include "model/report_log/data/report_export_remote.h"
#include "model/report_log/domain/report_export_log_entry.h"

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
// the "pdfs" store of the document database "pellorin-report-export-pdfs", keyed by entry id (a
// PDF of some size in a file beside the database that its record names, so that a large PDF is
// written once and never through the database's pages).
// Entries of a workspace wait for upload: their projects are listed under
// pendingReportExportProjectsKey. Local stores fail silently: an unreadable list reads as empty, a
// failed write keeps the earlier value.
//
// Entries belong to the user signed in when they were recorded: only that user's entries are
// uploaded or listed (with the entries recorded while nobody was signed in, which stay on this
// computer and never wait for upload). Every call that may reach the backend is handed its remote
// (reportExportRemoteProvider in the app, a fake in tests); with none, nobody counts as signed in and
// the log is this computer's alone.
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

// The project's log, newest first: the entries kept here (the signed-in user's and those recorded
// without a user) merged by id with the backend's rows, each with its locally kept PDF bytes. A
// backend row gives a local entry its row id and storage path only. Never fails: the local entries
// alone when the backend cannot be read.
QCoro::Task<QList<ReportExportLogEntry>> loadReportExportLog(std::shared_ptr<ReportExportRemote> remote,
                                                             QString projectId);

// Assigns the PDF's revision in its series, stores the entry and its bytes, marks the project as
// waiting for upload when the PDF belongs to a workspace and a user is signed in, and uploads it at
// once. Throws DuplicateReportRevisionException (and stores nothing) when the asked-for label is
// already issued in the series; a failed row write after the PDF went up reaches the caller after
// the entry is stored (it is uploaded again later). Answers the entry as stored.
QCoro::Task<ReportExportLogEntry> recordPdfReportExport(std::shared_ptr<ReportExportRemote> remote,
                                                        PdfReportExport pdf);

// The first label of the series not yet issued, from the preferred one on.
QCoro::Task<QString> suggestNextPdfReportRevision(std::shared_ptr<ReportExportRemote> remote,
                                                  PdfRevisionQuestion question);

// The entry's PDF: its own bytes when they still match the fingerprint, else the uploaded copy when
// that matches (kept here for the next time); none otherwise. Never fails.
QCoro::Task<std::optional<QByteArray>> loadPdfCopyForReportExportEntry(std::shared_ptr<ReportExportRemote> remote,
                                                                       ReportExportLogEntry entry);
// Keeps these bytes as the entry's PDF (unchecked; the fingerprint stays that of the issue).
QCoro::Task<> savePdfCopyForReportExportEntry(ReportExportLogEntry entry, QByteArray bytes);

// One background upload run for the workspace: at most three pending entries of the signed-in user,
// newest first within each project; a project leaves the pending list when nothing of it waits. A
// run that starts while one runs does nothing.
QCoro::Task<> syncPendingPdfReportExports(std::shared_ptr<ReportExportRemote> remote, QString workspaceId);

// The projects whose logs hold entries waiting for upload: the stored list, then every project whose
// local list holds a pending entry, in order of first appearance.
QStringList pendingReportExportProjects();

// The log as a screen that issues PDFs uses it; the app's is the local one, tests put a fake in.
class ReportExportLog {
public:
    virtual ~ReportExportLog() = default;
    virtual QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) = 0;
    virtual QCoro::Task<> record(PdfReportExport pdf) = 0;

    // The log kept by the functions above, reaching the backend through `remote` (none: this
    // computer's alone).
    static std::shared_ptr<ReportExportLog> over(std::shared_ptr<ReportExportRemote> remote);
};

} // namespace pellorin
