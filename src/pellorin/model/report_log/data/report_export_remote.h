#pragma once

#include "model/report_log/domain/report_export_log_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The backend's side of the report export log: the PDFs in the private bucket "report-exports" under
// "<projectId>/<entryId>/<file>", one row per upload in the table "report_exports". The app's client
// implements it; tests put a fake in its place. Failures are the backend client's errors
// (StorageError, PostgrestError, NetworkError) and async::TimeoutError past a time limit.
class ReportExportRemote {
public:
    virtual ~ReportExportRemote() = default;

    // The id of the user signed in now; none when nobody is.
    virtual std::optional<QString> signedInUserId() const = 0;
    // Stores the PDF, never over an existing object (that is a StorageError, status 409).
    virtual QCoro::Task<> uploadPdf(QString path, QByteArray bytes) = 0;
    virtual QCoro::Task<QByteArray> downloadPdf(QString path) = 0;
    virtual QCoro::Task<> removePdf(QString path) = 0;
    // Writes a row and answers its id as text; none when the backend answered none.
    virtual QCoro::Task<std::optional<QString>> insertRow(QJsonObject row) = 0;
    virtual QCoro::Task<std::optional<QString>> updateRow(QString id, QJsonObject row) = 0;
    // Rows `from` to `to` (both included) of the project, newest `generated_at` first.
    virtual QCoro::Task<QJsonArray> readPage(QString columns, QString projectId, qint64 from, qint64 to) = 0;
};

namespace reportexportrows {

inline constexpr const char *bucket = "report-exports";
inline constexpr const char *table = "report_exports";
// What a reduced row's storage path starts with; the entry's metadata follows.
inline constexpr const char *metadataMarker = "pellorin-log-json:";
inline constexpr int pageSize = 500;
inline constexpr std::chrono::seconds fileLimit{30};
inline constexpr std::chrono::seconds rowLimit{5};
inline constexpr int cacheSeconds = 3600;

// The column lists a read tries, the full one first; each later one drops columns an older table
// lacks.
const QStringList &columnLists();

// The full row of an uploaded entry: every column, null where the entry has none.
QJsonObject fullRow(const ReportExportLogEntry &entry, const QString &storagePath);
// The row of an entry whose PDF or full row could not be written: the five columns an old table
// has, the whole metadata carried in the storage path.
QJsonObject reducedRow(const ReportExportLogEntry &entry);
// The storage path a reduced row carries: the marker and the metadata text as base64url.
QString metadataStoragePath(const ReportExportLogEntry &entry);
// The entry a row stands for; none for a row without a storage path. A reduced row gives its
// carried entry without a storage path.
std::optional<ReportExportLogEntry> entryFromRow(const QJsonObject &row);

} // namespace reportexportrows

// The app's backend client as the log's remote.
class ClientReportExportRemote : public ReportExportRemote {
public:
    explicit ClientReportExportRemote(backend::BackendClient &client) : m_client(client) { }

    std::optional<QString> signedInUserId() const override;
    QCoro::Task<> uploadPdf(QString path, QByteArray bytes) override;
    QCoro::Task<QByteArray> downloadPdf(QString path) override;
    QCoro::Task<> removePdf(QString path) override;
    QCoro::Task<std::optional<QString>> insertRow(QJsonObject row) override;
    QCoro::Task<std::optional<QString>> updateRow(QString id, QJsonObject row) override;
    QCoro::Task<QJsonArray> readPage(QString columns, QString projectId, qint64 from, qint64 to) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
