#pragma once

#include "model/report_log/data/report_export_remote.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// Uploading one log entry to the backend and reading a project's entries back. Everything runs on
// the app's event loop.
namespace pellorin::reportexportupload {

// "<projectId>/<entryId>/<safe file name>": the file name trimmed, each run of characters other
// than letters, digits, ".", "_" and "-" made one "-", dashes never doubled; "report.pdf" when
// nothing is left.
QString pdfStoragePath(const ReportExportLogEntry &entry);

// Whether a table failure says the table is an older one without the newer columns: by the codes
// "42703" and "PGRST204", or a message naming a column and one of the newer ones.
bool isOlderTableError(const std::exception &error);

// Uploads the entry unless another upload of it is running (then none at once). The result is the
// entry with its row id (and storage path once the PDF is up), or none when nothing was written.
// A failure of the full row's write other than an older table reaches the caller; the uploaded PDF
// then stays.
QCoro::Task<std::optional<ReportExportLogEntry>> syncEntry(std::shared_ptr<ReportExportRemote> remote,
                                                           ReportExportLogEntry entry);

// The backend's entries of the project, newest first, stepping down to shorter column lists on an
// older table. Never fails: empty when the rows cannot be read.
QCoro::Task<QList<ReportExportLogEntry>> loadRemote(std::shared_ptr<ReportExportRemote> remote, QString projectId);

// Every row of the project for these columns, 500 a page until a page comes back short.
QCoro::Task<QJsonArray> loadRemoteRows(std::shared_ptr<ReportExportRemote> remote, QString projectId, QString columns);

} // namespace pellorin::reportexportupload
