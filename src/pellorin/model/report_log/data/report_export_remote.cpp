/*
 * Turns log entries into backend rows and back, and makes the storage and table calls of the app's
 * client. An entry goes out either as a full row, whose storage path names the PDF in the bucket,
 * or as a reduced row, whose storage path holds the entry itself as encoded text; entryFromRow
 * tells the two apart by the marker at the start of the path. The client's methods hold nothing
 * but the client reference and catch nothing, so a failure or a passed time limit reaches their
 * caller.
 */
#include "model/report_log/data/report_export_remote.h"

#include "backend/backend_client.h"
#include "core/values/canonical_json.h"
#include "core/values/digest.h"
#include "core/values/row_reader.h"

#include <QCborMap>
#include <QJsonValue>

namespace pellorin {

namespace reportexportrows {

namespace {

// A default QJsonValue is null, so a missing text is written as an explicit null and an update
// clears what the column held before.
QJsonValue textOrNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

// An invalid instant is written as null, like a missing one. The text is made from the UTC
// microsecond count alone, so that two instants of the same moment give the same text.
QJsonValue rowInstantOrNull(const std::optional<Instant> &instant) {
    return instant && instant->isValid()
               ? QJsonValue(Instant::fromUtcMicroseconds(instant->utcMicroseconds()).toIsoText())
               : QJsonValue();
}

// Both row forms write generated_at through this function, so that readPage sorts full and reduced
// rows by the same kind of text.
QString generatedText(const ReportExportLogEntry &entry) {
    return Instant::fromUtcMicroseconds(entry.generatedAt.utcMicroseconds()).toIsoText();
}

// The metadata a reduced row's storage path carries; none when the path is not one or does not
// decode to an object.
std::optional<QCborMap> metadataFromStoragePath(const QString &path) {
    // The path of an uploaded PDF starts with the project id instead of this marker, which is how
    // the two kinds of path are told apart.
    const QString marker = QString::fromLatin1(metadataMarker);
    if (!path.startsWith(marker)) {
        return std::nullopt;
    }
    // Only the text after the marker is encoded: the marker has 18 characters, so decoding starts
    // at index 18.
    const std::optional<QByteArray> bytes = fromBase64Url(path.mid(marker.size()));
    if (!bytes) {
        return std::nullopt;
    }
    // Valid JSON that is not an object, such as a list or a bare number, is refused too, since an
    // entry can only be read from a map.
    const std::optional<QCborValue> json = parseKindedJson(*bytes);
    if (!json || !json->isMap()) {
        return std::nullopt;
    }
    return json->toMap();
}

// The row's columns under the local form's keys; a column the read did not select stays out.
QCborMap localFormOf(const QJsonObject &row) {
    // Apart from the change of spelling, two names differ between the sides:
    // supersedes_client_entry_id becomes supersedesEntryId, and storage_path becomes
    // remoteStoragePath. client_entry_id is not in the table because it needs the fallback below.
    static const QList<std::pair<QString, QString>> columns{
        {QStringLiteral("project_id"), QStringLiteral("projectId")},
        {QStringLiteral("workspace_id"), QStringLiteral("workspaceId")},
        {QStringLiteral("report_type"), QStringLiteral("reportType")},
        {QStringLiteral("title"), QStringLiteral("title")},
        {QStringLiteral("reference"), QStringLiteral("reference")},
        {QStringLiteral("issued_to"), QStringLiteral("issuedTo")},
        {QStringLiteral("issued_by"), QStringLiteral("issuedBy")},
        {QStringLiteral("issue_status"), QStringLiteral("issueStatus")},
        {QStringLiteral("revision_reference"), QStringLiteral("revisionReference")},
        {QStringLiteral("revision_series_key"), QStringLiteral("revisionSeriesKey")},
        {QStringLiteral("revision_sequence"), QStringLiteral("revisionSequence")},
        {QStringLiteral("supersedes_client_entry_id"), QStringLiteral("supersedesEntryId")},
        {QStringLiteral("period_start"), QStringLiteral("periodStart")},
        {QStringLiteral("period_end"), QStringLiteral("periodEnd")},
        {QStringLiteral("file_name"), QStringLiteral("fileName")},
        {QStringLiteral("file_size_bytes"), QStringLiteral("fileSizeBytes")},
        {QStringLiteral("file_sha256"), QStringLiteral("fileSha256")},
        {QStringLiteral("generated_at"), QStringLiteral("generatedAt")},
        {QStringLiteral("storage_path"), QStringLiteral("remoteStoragePath")}};
    QCborMap form;
    // The id given on the issuing computer comes first, since local entries and backend rows are
    // merged by it. The row's own id stands in when client_entry_id is null or was not selected,
    // as with the shortest column list: a row with id 41 and no client id becomes entry 41.
    const QJsonValue clientId = row.value(QLatin1String("client_entry_id"));
    form.insert(QStringLiteral("id"),
                QCborValue::fromJsonValue(clientId.isNull() || clientId.isUndefined() ? row.value(QLatin1String("id"))
                                                                                      : clientId));
    for (const auto &[column, key] : columns) {
        // A selected column that is null still goes in, as null; only a column absent from the
        // answer is left out.
        if (row.contains(column)) {
            form.insert(key, QCborValue::fromJsonValue(row.value(column)));
        }
    }
    return form;
}

} // namespace

// The second list drops revision_series_key, revision_sequence and supersedes_client_entry_id, the
// third also file_sha256, and the last keeps six columns. Every list must keep storage_path,
// because entryFromRow gives no entry for a row without it.
const QStringList &columnLists() {
    static const QStringList lists{
        QStringLiteral("id, client_entry_id, project_id, workspace_id, report_type, title, reference, issued_to, "
                       "issued_by, issue_status, revision_reference, revision_series_key, revision_sequence, "
                       "supersedes_client_entry_id, period_start, period_end, file_name, file_size_bytes, "
                       "file_sha256, storage_path, generated_at"),
        QStringLiteral("id, client_entry_id, project_id, workspace_id, report_type, title, reference, issued_to, "
                       "issued_by, issue_status, revision_reference, period_start, period_end, file_name, "
                       "file_size_bytes, file_sha256, storage_path, generated_at"),
        QStringLiteral("id, client_entry_id, project_id, workspace_id, report_type, title, reference, issued_to, "
                       "issued_by, issue_status, revision_reference, period_start, period_end, file_name, "
                       "file_size_bytes, storage_path, generated_at"),
        QStringLiteral("id, project_id, workspace_id, report_type, storage_path, generated_at")};
    return lists;
}

// The storage path is a parameter because the entry receives its own only after this row has been
// written.
QJsonObject fullRow(const ReportExportLogEntry &entry, const QString &storagePath) {
    // The recorded size wins; the length of the bytes at hand is used only when none was recorded,
    // and with neither the column is null.
    const std::optional<qint64> size =
        entry.fileSizeBytes ? entry.fileSizeBytes
                            : (entry.pdfBytes ? std::optional<qint64>(entry.pdfBytes->size()) : std::nullopt);
    // Empty columns are written as null instead of being left out, so that an update replaces a
    // whole earlier row. A reduced row that is updated this way loses its marker path and gets the
    // path of the PDF.
    return QJsonObject{{QStringLiteral("client_entry_id"), entry.id},
                       {QStringLiteral("project_id"), entry.projectId},
                       {QStringLiteral("workspace_id"), textOrNull(entry.workspaceId)},
                       {QStringLiteral("report_type"), entry.reportType},
                       {QStringLiteral("title"), entry.title},
                       {QStringLiteral("reference"), entry.reference},
                       {QStringLiteral("issued_to"), textOrNull(entry.issuedTo)},
                       {QStringLiteral("issued_by"), textOrNull(entry.issuedBy)},
                       {QStringLiteral("issue_status"), entry.issueStatus},
                       {QStringLiteral("revision_reference"), textOrNull(entry.revisionReference)},
                       {QStringLiteral("revision_series_key"), textOrNull(entry.revisionSeriesKey)},
                       {QStringLiteral("revision_sequence"),
                        entry.revisionSequence ? QJsonValue(*entry.revisionSequence) : QJsonValue()},
                       {QStringLiteral("supersedes_client_entry_id"), textOrNull(entry.supersedesEntryId)},
                       {QStringLiteral("period_start"), rowInstantOrNull(entry.periodStart)},
                       {QStringLiteral("period_end"), rowInstantOrNull(entry.periodEnd)},
                       {QStringLiteral("file_name"), entry.fileName},
                       {QStringLiteral("file_size_bytes"), size ? QJsonValue(*size) : QJsonValue()},
                       {QStringLiteral("file_sha256"), textOrNull(entry.fileSha256)},
                       {QStringLiteral("storage_path"), storagePath},
                       {QStringLiteral("generated_at"), generatedText(entry)}};
}

// metadataFromStoragePath reverses this, so marker and encoding must change in both places
// together; rows already stored keep the form they were written in.
QString metadataStoragePath(const ReportExportLogEntry &entry) {
    return QString::fromLatin1(metadataMarker) + toBase64Url(entry.toRemoteMetadataText());
}

// There is no client_entry_id column here, so the entry's own id travels only inside the metadata.
QJsonObject reducedRow(const ReportExportLogEntry &entry) {
    return QJsonObject{{QStringLiteral("project_id"), entry.projectId},
                       {QStringLiteral("workspace_id"), textOrNull(entry.workspaceId)},
                       {QStringLiteral("report_type"), entry.reportType},
                       {QStringLiteral("generated_at"), generatedText(entry)},
                       {QStringLiteral("storage_path"), metadataStoragePath(entry)}};
}

std::optional<ReportExportLogEntry> entryFromRow(const QJsonObject &row) {
    const std::optional<QString> rowId = rows::textForm(row.value(QLatin1String("id")));
    // A null or unselected path becomes an empty text, which the check further down treats as no
    // path.
    const QString path = rows::textForm(row.value(QLatin1String("storage_path"))).value_or(QString());
    // Carried metadata is tried first: a marker path is not blank, so reading by columns first
    // would take it for the place of a PDF.
    if (const std::optional<QCborMap> metadata = metadataFromStoragePath(path)) {
        try {
            ReportExportLogEntry entry = ReportExportLogEntry::fromJson(*metadata);
            // The id comes from the row, whatever the metadata says. The storage path is cleared
            // because a reduced row stands for no uploaded PDF, and the entry must not look
            // uploaded.
            entry.remoteId = rowId;
            entry.remoteStoragePath.reset();
            entry.recordedBy.reset();
            return entry;
        } catch (const std::exception &) {
            // Carried metadata that cannot be read: the row is read by its columns.
        }
    }
    // Without a path the row names neither a PDF nor carried metadata, so it stands for no entry.
    // A path of spaces counts as blank.
    if (path.trimmed().isEmpty()) {
        return std::nullopt;
    }
    ReportExportLogEntry entry = ReportExportLogEntry::fromJson(localFormOf(row));
    // The form built from the columns has no key for the row id, so it is set here; updateRow
    // needs it to find the row again.
    entry.remoteId = rowId;
    return entry;
}

} // namespace reportexportrows

// Asked anew at each call and not kept, so a sign-in or sign-out shows at the next call.
std::optional<QString> ClientReportExportRemote::signedInUserId() const {
    const std::optional<backend::User> user = m_client.auth().currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

// Path and bytes are taken by value, here as in the other calls, because a coroutine outlives the
// expression that started it and a reference could dangle while it waits.
QCoro::Task<> ClientReportExportRemote::uploadPdf(QString path, QByteArray bytes) {
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(reportexportrows::bucket));
    bucket.timeout(reportexportrows::fileLimit);
    // The false refuses to replace an object already at the path; the upload code relies on that
    // error to recognise an earlier try of the same entry.
    auto upload = bucket.upload(path, bytes, QStringLiteral("application/pdf"), false, reportexportrows::cacheSeconds);
    co_await std::move(upload);
}

QCoro::Task<QByteArray> ClientReportExportRemote::downloadPdf(QString path) {
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(reportexportrows::bucket));
    // Files get 30 seconds, against 5 for the row calls.
    bucket.timeout(reportexportrows::fileLimit);
    auto download = bucket.download(path);
    co_return co_await std::move(download);
}

QCoro::Task<> ClientReportExportRemote::removePdf(QString path) {
    backend::StorageBucket bucket = m_client.storage().from(QString::fromLatin1(reportexportrows::bucket));
    bucket.timeout(reportexportrows::fileLimit);
    // The storage call takes a list of paths, so the single path is wrapped in one.
    auto removal = bucket.remove(QStringList{path});
    co_await std::move(removal);
}

QCoro::Task<std::optional<QString>> ClientReportExportRemote::insertRow(QJsonObject row) {
    auto query = m_client.from(QString::fromLatin1(reportexportrows::table)).insert(row);
    // Selecting the id makes the backend answer with the written row's id, which the entry keeps
    // for later updates.
    query.select(QStringLiteral("id")).timeout(reportexportrows::rowLimit);
    auto written = query.single();
    const QJsonObject answer = co_await std::move(written);
    co_return rows::textForm(answer.value(QLatin1String("id")));
}

QCoro::Task<std::optional<QString>> ClientReportExportRemote::updateRow(QString id, QJsonObject row) {
    auto query = m_client.from(QString::fromLatin1(reportexportrows::table)).update(row);
    // The filter on id limits the write to one row; without it the update would address the whole
    // table.
    query.eq(QStringLiteral("id"), id).select(QStringLiteral("id")).timeout(reportexportrows::rowLimit);
    auto written = query.single();
    const QJsonObject answer = co_await std::move(written);
    co_return rows::textForm(answer.value(QLatin1String("id")));
}

QCoro::Task<QJsonArray> ClientReportExportRemote::readPage(QString columns, QString projectId, qint64 from, qint64 to) {
    auto query = m_client.from(QString::fromLatin1(reportexportrows::table)).select(columns);
    // The range includes both ends: 0 to 499 is a full page of 500 rows. The order belongs to the
    // paging, since each page is cut from the sorted rows.
    query.eq(QStringLiteral("project_id"), projectId)
        .order(QStringLiteral("generated_at"), backend::OrderOptions{.ascending = false})
        .range(from, to)
        .timeout(reportexportrows::rowLimit);
    auto page = query.rows();
    co_return co_await std::move(page);
}

} // namespace pellorin
