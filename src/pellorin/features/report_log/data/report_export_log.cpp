/*
 * Keeps each project's issued PDFs on this computer, as a JSON list in the app settings with the
 * bytes in a document database. Recording loads the log, works out the revision from it, saves
 * bytes and list, and then queues the project for upload if it has a workspace. Reading joins the
 * two stores again by entry id. Failures to open, read or write the PDF store, and failed settings
 * writes, are logged and swallowed here, so the PDF may be missing while its entry is still
 * listed.
 */
#include "features/report_log/data/report_export_log.h"
#include "features/report_log/data/report_log_logging.h"

#include "core/platform/app_settings.h"
#include "core/values/tolerant_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

namespace pellorin {

namespace {

QString logKey(const QString &projectId) { return QString::fromLatin1(reportExportLogSettingsPrefix) + projectId; }

// A missing date and an invalid one both come out as no instant, so the revision functions see
// them alike.
std::optional<Instant> periodInstant(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return reportPeriodInstant(*date);
}

// The comparison is turned round to put the latest first; entries with the same instant keep the
// order they had.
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
        const std::optional<QJsonArray> document = parseJsonArray(*stored);
        if (!document) {
            return {};
        }
        const QJsonArray array = *document;
        for (const QJsonValue &value : array) {
            if (!value.isObject()) {
                continue;
            }
            ReportExportLogEntry entry = ReportExportLogEntry::fromJson(value.toObject());
            // An entry that names another project is left out, even though it sits under this
            // project's key.
            if (entry.projectId == projectId) {
                entries.append(std::move(entry));
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report export log unreadable:" << projectId << error.what();
        // One entry that throws empties the whole result; the entries read before it are not
        // returned.
        return {};
    }
    return entries;
}

// Sorts its own copy, so callers may append a new entry at the end. A failed write is only logged,
// and the caller carries on as if it had succeeded.
QCoro::Task<> writeLocal(QString projectId, QList<ReportExportLogEntry> entries) {
    sortNewestFirst(entries);
    QJsonArray array;
    for (const ReportExportLogEntry &entry : std::as_const(entries)) {
        array.append(entry.toLocalJson());
    }
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    try {
        co_await writeAppSetting(logKey(projectId), text);
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report export log not written:" << projectId << error.what();
    }
}

// Answers a null pointer when the database cannot be opened, so callers must test the result
// before use.
QCoro::Task<std::shared_ptr<store::DocumentDatabase>> openPdfDatabase() {
    try {
        store::DatabaseFactory factory = co_await localDatabaseFactory();
        co_return factory.open(QString::fromLatin1(reportExportPdfDatabaseName), 1);
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report PDF store unavailable:" << error.what();
    }
    co_return std::shared_ptr<store::DocumentDatabase>();
}

// Stores the bytes first and the list second. An entry without bytes leaves a PDF already stored
// under its id untouched, and a failed PDF write does not keep the entry out of the list.
QCoro::Task<> saveLocal(ReportExportLogEntry entry) {
    if (entry.hasPdfCopy()) {
        const std::shared_ptr<store::DocumentDatabase> database = co_await openPdfDatabase();
        if (database) {
            try {
                database->store(QString::fromLatin1(reportExportPdfStoreName)).putBytes(entry.id, *entry.pdfBytes);
            } catch (const std::exception &error) {
                qCWarning(lcReportLog) << "report PDF not kept:" << entry.id << error.what();
            }
        }
    }
    // Read, change and hand over the list without waiting in between, so that entries stored one
    // right after another all stay.
    QList<ReportExportLogEntry> entries = loadLocal(entry.projectId);
    // Dropping the entry with the same id first makes a second save replace it instead of listing
    // it twice.
    entries.removeIf([&entry](const ReportExportLogEntry &other) { return other.id == entry.id; });
    // Copied out before the entry is moved into the list, since the key is still needed for the
    // write.
    const QString projectId = entry.projectId;
    entries.append(std::move(entry));
    co_await writeLocal(projectId, std::move(entries));
}

// Bytes the entry already carries win over the stored ones. A missing database, a failed read and
// an empty blob all give the entry back as it came.
QCoro::Task<ReportExportLogEntry> withIndexedPdf(ReportExportLogEntry entry) {
    if (entry.hasPdfCopy()) {
        co_return entry;
    }
    const std::shared_ptr<store::DocumentDatabase> database = co_await openPdfDatabase();
    if (!database) {
        co_return entry;
    }
    try {
        const std::optional<QByteArray> bytes =
            database->store(QString::fromLatin1(reportExportPdfStoreName)).getBytes(entry.id);
        if (bytes && !bytes->isEmpty()) {
            co_return entry.withPdfBytes(*bytes);
        }
    } catch (const std::exception &error) {
        qCWarning(lcReportLog) << "report PDF unreadable:" << entry.id << error.what();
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
        // Values that are not strings and repeats are skipped: ["a", 3, "a", "b"] reads as a, b.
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
    // Starts from the combined list, not just the stored one, so projects found only by scanning
    // their logs are written down too. For that reason the write happens even when this project is
    // already in it.
    QStringList projects = pendingReportExportProjects();
    if (!projects.contains(projectId)) {
        projects.append(projectId);
    }
    co_await writePendingProjects(std::move(projects));
}

// Holds no state of its own: every instance works on the same settings and database through the
// functions below.
class LocalReportExportLog : public ReportExportLog {
public:
    QCoro::Task<QString> suggestNextRevision(PdfRevisionQuestion question) override {
        co_return co_await suggestNextPdfReportRevision(std::move(question));
    }
    QCoro::Task<> record(PdfReportExport pdf) override { co_await recordPdfReportExport(std::move(pdf)); }
};

} // namespace

QStringList pendingReportExportProjects() {
    QStringList projects = storedPendingProjects();
    const QString prefix = QString::fromLatin1(reportExportLogSettingsPrefix);
    QStringList keys = appSettingKeys().values();
    // Sorted so that the projects found by the scan come out in the same order on every call.
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        if (!key.startsWith(prefix)) {
            continue;
        }
        // What follows the prefix is the project id: "pellorin.reportExportLog.v1.p7" gives "p7".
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

QCoro::Task<QList<ReportExportLogEntry>> loadReportExportLog(QString projectId) {
    // Entries uploaded from other computers join this list once the backend's rows are read too.
    const QList<ReportExportLogEntry> local = loadLocal(projectId);
    QList<ReportExportLogEntry> entries;
    entries.reserve(local.size());
    // Entries are completed one after another, and each one without bytes opens the PDF database
    // anew.
    for (const ReportExportLogEntry &entry : local) {
        entries.append(co_await withIndexedPdf(entry));
    }
    sortNewestFirst(entries);
    co_return entries;
}

QCoro::Task<ReportExportLogEntry> recordPdfReportExport(PdfReportExport pdf) {
    const QList<ReportExportLogEntry> log = co_await loadReportExportLog(pdf.projectId);
    const std::optional<Instant> periodStart = periodInstant(pdf.periodStart);
    const std::optional<Instant> periodEnd = periodInstant(pdf.periodEnd);
    // Runs before anything is stored, so a duplicate label that throws here leaves both stores as
    // they were. It also has to come before the moves below, which empty the reference and report
    // type it reads.
    const ReportRevisionAssignment assignment =
        assignReportRevision(log, periodEnd, periodStart, pdf.reference, pdf.reportType, pdf.revisionReference);

    ReportExportDraft draft;
    draft.pdfBytes = std::move(pdf.bytes);
    draft.fileName = std::move(pdf.fileName);
    // Project and workspace ids are copied, not moved, because the queueing step after the save
    // still reads them.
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
    const ReportExportLogEntry entry = ReportExportLogEntry::create(std::move(draft));

    // Saved before the project is queued: if the queue write fails, pendingReportExportProjects
    // can still find the project by its pending entry.
    co_await saveLocal(entry);
    if (pdf.workspaceId && !pdf.workspaceId->trimmed().isEmpty()) {
        // The entry now waits for its upload; the project stays listed until nothing of it waits.
        co_await queueProject(pdf.projectId);
    }
    co_return entry;
}

// Only suggests and reserves nothing. Recording reads the log again and makes its own assignment,
// so a label issued in the meantime is taken into account.
QCoro::Task<QString> suggestNextPdfReportRevision(PdfRevisionQuestion question) {
    const QList<ReportExportLogEntry> log = co_await loadReportExportLog(question.projectId);
    co_return suggestReportRevision(log, periodInstant(question.periodEnd), periodInstant(question.periodStart),
                                    question.preferredRevision, question.reference, question.reportType,
                                    QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<std::optional<QByteArray>> loadPdfCopyForReportExportEntry(ReportExportLogEntry entry) {
    // Looks only at the bytes the entry carries, not in the database, so pass an entry that came
    // from loadReportExportLog. Bytes that differ from the fingerprint are withheld.
    if (entry.hasPdfCopy() && entry.localPdfMatchesFingerprint()) {
        co_return *entry.pdfBytes;
    }
    co_return std::nullopt;
}

QCoro::Task<> savePdfCopyForReportExportEntry(ReportExportLogEntry entry, QByteArray bytes) {
    // Goes through the same save as a new issue, so the list entry with this id is replaced, or
    // added if the list has none. The project is not queued for upload here.
    co_await saveLocal(entry.withPdfBytes(std::move(bytes)));
}

std::shared_ptr<ReportExportLog> ReportExportLog::local() { return std::make_shared<LocalReportExportLog>(); }

} // namespace pellorin
