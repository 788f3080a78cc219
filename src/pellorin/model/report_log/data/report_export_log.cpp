#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_export_upload.h"
#include "model/report_log/data/report_log_logging.h"

#include "core/platform/app_settings.h"
#include "core/values/canonical_json.h"
#include "core/values/digest.h"
#include "core/values/tolerant_json.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoroFuture>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace pellorin {

namespace {

QString logKey(const QString &projectId) { return QString::fromLatin1(reportExportLogSettingsPrefix) + projectId; }

std::optional<QString> signedInUser(const std::shared_ptr<ReportExportRemote> &remote) {
    std::optional<QString> user = remote ? remote->signedInUserId() : std::nullopt;
    if (user && user->trimmed().isEmpty()) {
        user.reset();
    }
    return user;
}

// Whether the signed-in user may see or send the entry: theirs, or recorded without a user.
bool visibleTo(const ReportExportLogEntry &entry, const std::optional<QString> &user) {
    return !entry.recordedBy || entry.recordedBy->trimmed().isEmpty() || entry.recordedBy == user;
}

std::optional<Instant> periodInstant(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return reportPeriodInstant(*date);
}

void sortNewestFirst(QList<ReportExportLogEntry> &entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const ReportExportLogEntry &a, const ReportExportLogEntry &b) {
        return b.generatedAt < a.generatedAt;
    });
}

// The project's list as stored here, without bytes; empty when missing or unreadable.
QList<ReportExportLogEntry> loadLocal(const QString &projectId) {
    const std::optional<QString> stored = readAppSetting(logKey(projectId));
    if (!stored || stored->trimmed().isEmpty()) {
        return {};
    }
    QList<ReportExportLogEntry> entries;
    try {
        // Kinded, so that a number stored in the wrong kind reads as the entry's rules say.
        const std::optional<QCborValue> document = parseKindedJson(stored->toUtf8());
        if (!document || !document->isArray()) {
            return {};
        }
        const QCborArray array = document->toArray();
        for (const QCborValue &value : array) {
            if (!value.isMap()) {
                continue;
            }
            ReportExportLogEntry entry = ReportExportLogEntry::fromJson(value.toMap());
            if (entry.projectId == projectId) {
                entries.append(std::move(entry));
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report export log unreadable:" << projectId << error.what();
        return {};
    }
    return entries;
}

QCoro::Task<> writeLocal(QString projectId, QList<ReportExportLogEntry> entries) {
    sortNewestFirst(entries);
    QCborArray array;
    for (const ReportExportLogEntry &entry : std::as_const(entries)) {
        array.append(entry.toLocalJson());
    }
    const QString text = QString::fromUtf8(kindedJsonText(array));
    try {
        co_await writeAppSetting(logKey(projectId), text);
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report export log not written:" << projectId << error.what();
    }
}

// The PDF store, opened once and kept open for the app's life (again only when the app's folder
// changes, as it does between tests).
struct OpenPdfDatabase {
    QString folder;
    std::shared_ptr<store::DocumentDatabase> database;
    QSet<QString> keys; // the entries with a kept PDF, read once at opening and kept up to date
};

// Closed with the application object, while the database driver still stands (never at static
// destruction, which runs after it).
OpenPdfDatabase &openPdfDatabaseSlot() {
    static OpenPdfDatabase *open = [] {
        qAddPostRoutine([] { openPdfDatabaseSlot() = OpenPdfDatabase(); });
        return new OpenPdfDatabase();
    }();
    return *open;
}

QCoro::Task<std::shared_ptr<store::DocumentDatabase>> openPdfDatabase() {
    const QString folder = appSupportDirectory();
    if (openPdfDatabaseSlot().database && openPdfDatabaseSlot().folder == folder) {
        // A copy: co_return of the slot's own member would move the open database out of it.
        std::shared_ptr<store::DocumentDatabase> open = openPdfDatabaseSlot().database;
        co_return open;
    }
    try {
        store::DatabaseFactory factory = co_await localDatabaseFactory();
        std::shared_ptr<store::DocumentDatabase> database =
            factory.open(QString::fromLatin1(reportExportPdfDatabaseName), 1);
        const QStringList keys = database->store(QString::fromLatin1(reportExportPdfStoreName)).keys();
        OpenPdfDatabase &open = openPdfDatabaseSlot();
        open.folder = folder;
        open.database = database;
        open.keys = QSet<QString>(keys.cbegin(), keys.cend());
        co_return database;
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report PDF store unavailable:" << error.what();
    }
    co_return std::shared_ptr<store::DocumentDatabase>();
}

// Keeps PDF bytes for an entry in the PDF store; a failure is logged and the entry stays listed
// without a copy of its own.
QCoro::Task<> keepPdfLocally(QString entryId, QByteArray bytes) {
    const std::shared_ptr<store::DocumentDatabase> database = co_await openPdfDatabase();
    if (!database) {
        co_return;
    }
    try {
        database->store(QString::fromLatin1(reportExportPdfStoreName)).putBytes(entryId, bytes);
        openPdfDatabaseSlot().keys.insert(entryId);
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report PDF not kept:" << entryId << error.what();
    }
}

QCoro::Task<> saveEntryLocally(ReportExportLogEntry entry) {
    // Read, change and hand over the list without waiting in between, so that entries stored one
    // right after another all stay.
    QList<ReportExportLogEntry> entries = loadLocal(entry.projectId);
    entries.removeIf([&entry](const ReportExportLogEntry &other) { return other.id == entry.id; });
    const QString projectId = entry.projectId;
    entries.append(std::move(entry));
    co_await writeLocal(projectId, std::move(entries));
}

QCoro::Task<> saveLocal(ReportExportLogEntry entry) {
    // Only bytes held in memory are new here; a kept copy is in the store already.
    if (entry.pdfBytes && !entry.pdfBytes->isEmpty()) {
        co_await keepPdfLocally(entry.id, *entry.pdfBytes);
    }
    co_await saveEntryLocally(std::move(entry));
}

QCoro::Task<ReportExportLogEntry> withIndexedPdf(ReportExportLogEntry entry) {
    if (entry.hasPdfCopy()) {
        co_return entry;
    }
    const std::shared_ptr<store::DocumentDatabase> database = co_await openPdfDatabase();
    if (!database) {
        co_return entry;
    }
    // Only whether a copy is kept is asked now; its bytes are read when someone needs them.
    try {
        if (openPdfDatabaseSlot().keys.contains(entry.id)) {
            const QString id = entry.id;
            auto copy = std::make_shared<StoredPdfCopy>();
            copy->read = [database, id]() -> std::optional<QByteArray> {
                try {
                    return database->store(QString::fromLatin1(reportExportPdfStoreName)).getBytes(id);
                } catch (const std::exception &error) {
                    qCWarning(lcReportLog) << "report PDF unreadable:" << id << error.what();
                }
                return std::nullopt;
            };
            entry.storedPdf = std::move(copy);
        }
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report PDF store unreadable:" << entry.id << error.what();
    }
    co_return entry;
}

QStringList storedPendingProjects() {
    const std::optional<QString> stored = readAppSetting(QString::fromLatin1(pendingReportExportProjectsKey));
    if (!stored) {
        return {};
    }
    QStringList projects;
    const QJsonArray array = parseJsonArray(*stored).value_or(QJsonArray());
    for (const QJsonValue &value : array) {
        if (value.isString() && !projects.contains(value.toString())) {
            projects.append(value.toString());
        }
    }
    return projects;
}

QCoro::Task<> writePendingProjects(QStringList projects) {
    try {
        co_await writeAppSetting(
            QString::fromLatin1(pendingReportExportProjectsKey),
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(projects)).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "pending report projects not written:" << error.what();
    }
}

QCoro::Task<> queueProject(QString projectId) {
    QStringList projects = pendingReportExportProjects();
    if (!projects.contains(projectId)) {
        projects.append(projectId);
    }
    co_await writePendingProjects(std::move(projects));
}

// Drops the project from the pending list once none of its entries waits for upload.
QCoro::Task<> clearSyncedProject(QString projectId) {
    const QList<ReportExportLogEntry> entries = loadLocal(projectId);
    if (std::any_of(entries.cbegin(), entries.cend(),
                    [](const ReportExportLogEntry &entry) { return entry.isPendingUpload(); })) {
        co_return;
    }
    QStringList projects = pendingReportExportProjects();
    if (projects.removeAll(projectId) > 0) {
        co_await writePendingProjects(std::move(projects));
    }
}

// Whether a background run is going; runs never overlap.
bool &syncRunning() {
    static bool running = false;
    return running;
}

QCoro::Task<> runPendingUploads(QString workspaceId, std::shared_ptr<ReportExportRemote> remote,
                                std::optional<QString> user) {
    int examined = 0;
    const QStringList projects = pendingReportExportProjects();
    for (const QString &projectId : projects) {
        const QList<ReportExportLogEntry> local = loadLocal(projectId);
        QSet<QString> waiting;
        bool ofWorkspace = false;
        for (const ReportExportLogEntry &entry : local) {
            if (!visibleTo(entry, user) || !entry.recordedBy) {
                continue; // another user's, or recorded without one: never sent from this sign-in
            }
            ofWorkspace = ofWorkspace || entry.workspaceId == workspaceId;
            if (!entry.hasRemotePdfCopy()) {
                waiting.insert(entry.id);
            }
        }
        if (!ofWorkspace) {
            continue;
        }
        const QList<ReportExportLogEntry> log = co_await loadReportExportLog(remote, projectId);
        for (const ReportExportLogEntry &entry : log) {
            if (!waiting.contains(entry.id) || entry.workspaceId != workspaceId) {
                continue;
            }
            if (examined == 3) {
                co_return;
            }
            ++examined;
            if (entry.hasRemotePdfCopy()) {
                // The row went up earlier but this computer never learnt it.
                co_await saveLocal(entry);
                continue;
            }
            const std::optional<QByteArray> bytes = entry.pdfCopy();
            if (!bytes || !entry.matchesPdfBytes(*bytes)) {
                continue; // nothing here to send: it waits for the computer that holds the PDF
            }
            ReportExportLogEntry sending = entry;
            sending.pdfBytes = *bytes;
            std::optional<ReportExportLogEntry> uploaded;
            try {
                uploaded = co_await reportexportupload::syncEntry(remote, sending);
            } catch (const std::exception &error) {
                qCInfo(lcReportLog) << "report export upload failed:" << entry.id << error.what();
            }
            if (uploaded) {
                uploaded->pdfBytes.reset(); // kept in the store already
                co_await saveLocal(*uploaded);
            }
        }
        co_await clearSyncedProject(projectId);
    }
}

class LocalReportExportLog : public ReportExportLog {
public:
    explicit LocalReportExportLog(std::shared_ptr<ReportExportRemote> remote) : m_remote(std::move(remote)) { }
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) override {
        co_return co_await suggestNextPdfReportRevision(m_remote, std::move(question));
    }
    QCoro::Task<> record(PdfReportExport pdf) override { co_await recordPdfReportExport(m_remote, std::move(pdf)); }

private:
    std::shared_ptr<ReportExportRemote> m_remote;
};

} // namespace

QStringList pendingReportExportProjects() {
    QStringList projects = storedPendingProjects();
    const QString prefix = QString::fromLatin1(reportExportLogSettingsPrefix);
    QStringList keys = appSettingKeys().values();
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        if (!key.startsWith(prefix)) {
            continue;
        }
        const QString projectId = key.mid(prefix.size());
        if (projects.contains(projectId)) {
            continue;
        }
        const QList<ReportExportLogEntry> entries = loadLocal(projectId);
        if (std::any_of(entries.cbegin(), entries.cend(),
                        [](const ReportExportLogEntry &entry) { return entry.isPendingUpload(); })) {
            projects.append(projectId);
        }
    }
    return projects;
}

QCoro::Task<QList<ReportExportLogEntry>> loadReportExportLog(std::shared_ptr<ReportExportRemote> remote,
                                                             QString projectId) {
    const std::optional<QString> user = signedInUser(remote);
    QList<ReportExportLogEntry> entries;
    QHash<QString, qsizetype> positions;
    QSet<QString> localIds;
    for (const ReportExportLogEntry &entry : loadLocal(projectId)) {
        if (!visibleTo(entry, user)) {
            continue;
        }
        localIds.insert(entry.id);
        positions.insert(entry.id, entries.size());
        entries.append(co_await withIndexedPdf(entry));
    }
    const QList<ReportExportLogEntry> rows = co_await reportexportupload::loadRemote(remote, std::move(projectId));
    for (const ReportExportLogEntry &row : rows) {
        const auto position = positions.constFind(row.id);
        if (position == positions.cend()) {
            positions.insert(row.id, entries.size());
            entries.append(co_await withIndexedPdf(row));
            continue;
        }
        ReportExportLogEntry &kept = entries[*position];
        if (localIds.contains(row.id)) {
            // A local entry: only the backend's row id and storage path join it.
            kept = kept.withRemote(row.remoteId, row.remoteStoragePath);
        } else {
            kept = co_await withIndexedPdf(row);
        }
    }
    sortNewestFirst(entries);
    co_return entries;
}

QCoro::Task<ReportExportLogEntry> recordPdfReportExport(std::shared_ptr<ReportExportRemote> remote,
                                                        PdfReportExport pdf) {
    // A large PDF's SHA-256 takes tens of milliseconds: a worker takes it while the log is read and
    // the bytes are kept, so that neither waits for the other and this thread goes on answering.
    QFuture<QString> fingerprint = QtConcurrent::run([bytes = pdf.bytes] { return sha256Hex(bytes); });
    const QList<ReportExportLogEntry> log = co_await loadReportExportLog(remote, pdf.projectId);
    const std::optional<Instant> periodStart = periodInstant(pdf.periodStart);
    const std::optional<Instant> periodEnd = periodInstant(pdf.periodEnd);
    const ReportRevisionAssignment assignment =
        assignReportRevision(log, periodEnd, periodStart, pdf.reference, pdf.reportType, pdf.revisionReference);

    ReportExportDraft draft;
    draft.pdfBytes = std::move(pdf.bytes);
    draft.fileName = std::move(pdf.fileName);
    draft.projectId = pdf.projectId;
    draft.workspaceId = pdf.workspaceId;
    draft.reportType = std::move(pdf.reportType);
    draft.title = std::move(pdf.title);
    draft.reference = std::move(pdf.reference);
    draft.issuedTo = std::move(pdf.issuedTo);
    draft.issuedBy = std::move(pdf.issuedBy);
    draft.revisionReference = assignment.revisionReference;
    draft.revisionSeriesKey = assignment.seriesKey;
    draft.revisionSequence = assignment.sequence;
    draft.supersedesEntryId = assignment.supersedesEntryId;
    draft.periodStart = periodStart;
    draft.periodEnd = periodEnd;
    draft.fileSha256 = QString(); // the worker's, set below before the entry is saved
    ReportExportLogEntry entry = ReportExportLogEntry::create(std::move(draft));
    entry.recordedBy = signedInUser(remote);

    if (entry.pdfBytes && !entry.pdfBytes->isEmpty()) {
        co_await keepPdfLocally(entry.id, *entry.pdfBytes);
    }
    entry.fileSha256 = co_await fingerprint;
    co_await saveEntryLocally(entry);
    if (!entry.isPendingUpload()) {
        // No workspace, or nobody signed in (the client review pages): it stays on this computer.
        co_return entry;
    }
    // The entry now waits for its upload; the project stays listed until nothing of it waits. A
    // failed row write reaches the caller with the project still listed.
    co_await queueProject(entry.projectId);
    if (const std::optional<ReportExportLogEntry> uploaded = co_await reportexportupload::syncEntry(remote, entry)) {
        entry = *uploaded;
        co_await saveLocal(entry);
    }
    co_await clearSyncedProject(entry.projectId);
    co_return entry;
}

QCoro::Task<QString> suggestNextPdfReportRevision(std::shared_ptr<ReportExportRemote> remote,
                                                  PdfRevisionQuestion question) {
    const QList<ReportExportLogEntry> log = co_await loadReportExportLog(std::move(remote), question.projectId);
    co_return suggestReportRevision(log, periodInstant(question.periodEnd), periodInstant(question.periodStart),
                                    question.preferredRevision, question.reference, question.reportType,
                                    QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<std::optional<QByteArray>> loadPdfCopyForReportExportEntry(std::shared_ptr<ReportExportRemote> remote,
                                                                       ReportExportLogEntry entry) {
    if (const std::optional<QByteArray> local = entry.pdfCopy(); local && entry.matchesPdfBytes(*local)) {
        co_return local;
    }
    const QString path = entry.remoteStoragePath.value_or(QString()).trimmed();
    if (path.isEmpty() || !remote) {
        co_return std::nullopt;
    }
    QByteArray bytes;
    try {
        bytes = co_await remote->downloadPdf(path);
    } catch (const std::exception &error) {
        qCInfo(lcReportLog) << "uploaded report PDF not downloaded:" << entry.id << error.what();
        co_return std::nullopt;
    }
    if (bytes.isEmpty() || !entry.matchesPdfBytes(bytes)) {
        co_return std::nullopt;
    }
    co_await saveLocal(entry.withPdfBytes(bytes));
    co_return bytes;
}

QCoro::Task<> syncPendingPdfReportExports(std::shared_ptr<ReportExportRemote> remote, QString workspaceId) {
    if (syncRunning()) {
        co_return;
    }
    syncRunning() = true;
    std::exception_ptr failure;
    try {
        const std::optional<QString> user = signedInUser(remote);
        co_await runPendingUploads(std::move(workspaceId), std::move(remote), user);
    } catch (...) {
        failure = std::current_exception();
    }
    syncRunning() = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> savePdfCopyForReportExportEntry(ReportExportLogEntry entry, QByteArray bytes) {
    co_await saveLocal(entry.withPdfBytes(std::move(bytes)));
}

std::shared_ptr<ReportExportLog> ReportExportLog::over(std::shared_ptr<ReportExportRemote> remote) {
    return std::make_shared<LocalReportExportLog>(std::move(remote));
}

} // namespace pellorin
