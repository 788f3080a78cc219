/*
 * Uploads one log entry to the backend and reads a project's rows back. syncEntry lets one upload
 * per entry run at a time and hands the work to saveRemote, which stores the PDF first and then
 * its row, and falls back to a reduced row when the PDF cannot be stored or the table lacks
 * columns. loadRemote reads page by page and moves to a shorter column list when the table refuses
 * the longer one.
 */
#include "model/report_log/data/report_export_upload.h"
#include "model/report_log/data/report_log_logging.h"

#include "backend/errors.h"

#include <QRegularExpression>
#include <QSet>

namespace pellorin::reportexportupload {

namespace {

// The ids of the entries whose upload runs now; touched only on the event loop.
QSet<QString> &uploadsInFlight() {
    // Lives until the program ends and is shared by all syncEntry calls. An id left behind would
    // block every later upload of that entry.
    static QSet<QString> ids;
    return ids;
}

// A failed PDF upload is a value and not an exception, because saveRemote goes on from it with a
// reduced row.
enum class UploadOutcome { uploaded, failed };

// Puts the PDF at `path`. An object already there counts as this upload only when its bytes are the
// entry's PDF as issued (a retry after a row write that failed).
QCoro::Task<UploadOutcome> uploadPdf(std::shared_ptr<ReportExportRemote> remote, ReportExportLogEntry entry,
                                     QString path, QByteArray bytes) {
    // The handlers only note what happened; the download comes after them, because C++ allows no
    // co_await inside a catch block.
    bool exists = false;
    try {
        co_await remote->uploadPdf(path, bytes);
        co_return UploadOutcome::uploaded;
    } catch (const backend::StorageError &error) {
        // Either sign is enough: status 409, or the words in the message under another status, in
        // upper or lower case.
        exists = error.statusCode() == 409 || error.message().toLower().contains(QLatin1String("already exists"));
        if (!exists) {
            qCInfo(lcReportLog) << "report PDF not uploaded:" << entry.id << error.statusCode();
        }
    } catch (const std::exception &error) {
        qCInfo(lcReportLog) << "report PDF not uploaded:" << entry.id << error.what();
    }
    if (!exists) {
        co_return UploadOutcome::failed;
    }
    try {
        // Example: the first try stores the PDF but its row write throws. The next try is told
        // that the object exists, downloads it, finds the bytes matching and goes on to the row.
        // Other bytes count as a failure and are never overwritten.
        const QByteArray stored = co_await remote->downloadPdf(path);
        co_return entry.matchesPdfBytes(stored) ? UploadOutcome::uploaded : UploadOutcome::failed;
    } catch (const std::exception &error) {
        qCInfo(lcReportLog) << "existing report PDF unreadable:" << entry.id << error.what();
    }
    co_return UploadOutcome::failed;
}

// The row that carries the whole entry in its storage path, for a PDF or row that could not be
// written. The entry keeps no storage path, so it stays pending.
QCoro::Task<std::optional<ReportExportLogEntry>> insertReducedRow(std::shared_ptr<ReportExportRemote> remote,
                                                                  ReportExportLogEntry entry) {
    try {
        const std::optional<QString> id = co_await remote->insertRow(reportexportrows::reducedRow(entry));
        // With this id kept, a later successful upload updates the reduced row into a full one
        // instead of inserting a second row.
        entry.remoteId = id;
        co_return entry;
    } catch (const std::exception &error) {
        qCInfo(lcReportLog) << "report export row not written:" << entry.id << error.what();
    }
    co_return std::nullopt;
}

// Answers none when there is nothing to upload or not even a reduced row could be written. A
// failed full row leaves as an exception unless the table is an older one; the PDF then stays in
// place for the next try.
QCoro::Task<std::optional<ReportExportLogEntry>> saveRemote(std::shared_ptr<ReportExportRemote> remote,
                                                            ReportExportLogEntry entry) {
    if (!entry.workspaceId || entry.workspaceId->trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    // Without bytes nothing is sent, not even a reduced row.
    const std::optional<QByteArray> bytes = entry.pdfCopy();
    if (!bytes) {
        co_return std::nullopt;
    }
    const QString path = pdfStoragePath(entry);
    // The PDF goes before the row, so that a full row is written only for a PDF that is in the
    // bucket.
    const UploadOutcome outcome = co_await uploadPdf(remote, entry, path, *bytes);
    if (outcome == UploadOutcome::failed) {
        co_return co_await insertReducedRow(remote, entry);
    }
    try {
        const QJsonObject row = reportexportrows::fullRow(entry, path);
        std::optional<QString> id;
        // A known row id means that the backend already has a row for this entry.
        if (entry.remoteId) {
            id = co_await remote->updateRow(*entry.remoteId, row);
        } else {
            id = co_await remote->insertRow(row);
        }
        // Set only once the write has succeeded, since an entry with a storage path no longer
        // counts as pending.
        entry.remoteId = id;
        entry.remoteStoragePath = path;
        co_return entry;
    } catch (const std::exception &error) {
        // An older table's refusal leaves the handler normally, so that the calls below can be
        // awaited outside it.
        if (!isOlderTableError(error)) {
            throw;
        }
    }
    // An older table takes no full row: the PDF goes again, the entry travels in a reduced row.
    try {
        // A failed removal is only logged; the reduced row is written either way.
        co_await remote->removePdf(path);
    } catch (const std::exception &error) {
        qCInfo(lcReportLog) << "report PDF not removed:" << entry.id << error.what();
    }
    co_return co_await insertReducedRow(remote, entry);
}

} // namespace

// Uses only the project id, entry id and file name, so each retry arrives at the same path. "Site
// report (rev 2).pdf" becomes "Site-report-rev-2-.pdf".
QString pdfStoragePath(const ReportExportLogEntry &entry) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    QString name = entry.fileName.trimmed();
    name.replace(unsafe, QStringLiteral("-"));
    // Dashes already in the name can meet new ones: "a - b" is "a---b" after the first step and
    // "a-b" after this one.
    name.replace(dashes, QStringLiteral("-"));
    // Reached only for a blank name; one made wholly of replaced characters has become "-".
    if (name.isEmpty()) {
        name = QStringLiteral("report.pdf");
    }
    return entry.projectId + QLatin1Char('/') + entry.id + QLatin1Char('/') + name;
}

bool isOlderTableError(const std::exception &error) {
    // The pointer form of the cast gives null for other error types instead of throwing.
    const auto *table = dynamic_cast<const backend::PostgrestError *>(&error);
    if (!table) {
        return false;
    }
    const QString code = table->code().toUpper();
    if (code == QLatin1String("42703") || code == QLatin1String("PGRST204")) {
        return true;
    }
    // Servers that report no code name the missing column in their message.
    const QString message = table->message().toLower();
    // Each of these three columns is dropped by one of the later column lists, so a shorter read
    // can get past the refusal.
    return message.contains(QLatin1String("column")) &&
           (message.contains(QLatin1String("revision_series_key")) || message.contains(QLatin1String("file_sha256")) ||
            message.contains(QLatin1String("client_entry_id")));
}

QCoro::Task<std::optional<ReportExportLogEntry>> syncEntry(std::shared_ptr<ReportExportRemote> remote,
                                                           ReportExportLogEntry entry) {
    // No co_await stands between this check and the insert below, so no other call on the event
    // loop can slip in with the same id.
    if (!remote || uploadsInFlight().contains(entry.id)) {
        co_return std::nullopt;
    }
    // Copied because the entry is moved away before the id is removed from the set.
    const QString id = entry.id;
    uploadsInFlight().insert(id);
    std::optional<ReportExportLogEntry> result;
    std::exception_ptr failure;
    try {
        result = co_await saveRemote(std::move(remote), std::move(entry));
    } catch (...) {
        // Held back so that the id leaves the set on failure as well, then thrown on to the
        // caller.
        failure = std::current_exception();
    }
    uploadsInFlight().remove(id);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return result;
}

QCoro::Task<QJsonArray> loadRemoteRows(std::shared_ptr<ReportExportRemote> remote, QString projectId, QString columns) {
    QJsonArray rows;
    // With 1200 rows the pages are 0 to 499, 500 to 999 and 1000 to 1499; the last brings 200 and
    // ends the loop. With exactly 1000, a third, empty page ends it.
    for (qint64 from = 0;; from += reportexportrows::pageSize) {
        const QJsonArray page =
            co_await remote->readPage(columns, projectId, from, from + reportexportrows::pageSize - 1);
        for (const QJsonValue &row : page) {
            if (row.isObject()) {
                rows.append(row);
            }
        }
        // Counts the page as received, not the rows kept, so a skipped value cannot end the
        // reading early.
        if (page.size() < reportexportrows::pageSize) {
            break;
        }
    }
    co_return rows;
}

QCoro::Task<QList<ReportExportLogEntry>> loadRemote(std::shared_ptr<ReportExportRemote> remote, QString projectId) {
    QList<ReportExportLogEntry> entries;
    if (!remote) {
        co_return entries;
    }
    const QStringList &lists = reportexportrows::columnLists();
    for (qsizetype index = 0; index < lists.size(); ++index) {
        bool stepDown = false;
        try {
            const QJsonArray rows = co_await loadRemoteRows(remote, projectId, lists[index]);
            for (const QJsonValue &row : rows) {
                if (std::optional<ReportExportLogEntry> entry = reportexportrows::entryFromRow(row.toObject())) {
                    entries.append(std::move(*entry));
                }
            }
            // A successful read ends the search even when it found no entries.
            co_return entries;
        } catch (const std::exception &error) {
            stepDown = isOlderTableError(error);
            if (!stepDown) {
                qCInfo(lcReportLog) << "report export rows unreadable:" << projectId << error.what();
            }
        }
        if (!stepDown) {
            break;
        }
    }
    // A fresh list, so a failed read never hands back part of the rows; to the caller it looks
    // like a project without any.
    co_return QList<ReportExportLogEntry>();
}

} // namespace pellorin::reportexportupload
