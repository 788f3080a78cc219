/*
 * Keeps progress report drafts as JSON in the shared project-state sync and reads the last
 * reported position out of many drafts at once. Single loads and saves go through m_sync, while
 * the bulk read asks the backend directly for three fields and fills in from the cache and the
 * unsent copies. The three last-reported keys tie the paths together: issuing a report writes
 * them, a later save without them carries them over, and the bulk read returns them.
 */
#include "features/reports/data/progress_report_draft_storage_shared.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/instant.h"
#include "core/values/json_text_writer.h"
#include "core/values/tolerant_json.h"
#include "features/reports/data/reports_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <array>

namespace pellorin::reports {

namespace {

// The positions matter: 0 is planned, 1 is actual and 2 is the report time, and code below picks
// the keys by index.
const std::array<QLatin1String, 3> lastReportedKeys{QLatin1String("lastReportedPlannedProgress"),
                                                    QLatin1String("lastReportedActualProgress"),
                                                    QLatin1String("lastReportedAt")};

std::optional<QJsonObject> draftObject(const std::optional<QString> &text) {
    return text ? parseJsonObject(*text) : std::nullopt;
}

// Selects the three fields from inside draft_json under short aliases, so whole drafts are not
// sent for a bulk read.
RowQuery snapshotQuery(const QStringList &ids) {
    RowQuery query;
    query.table = QStringLiteral("progress_report_drafts");
    query.columns = QStringLiteral("project_id,planned:draft_json->lastReportedPlannedProgress,"
                                   "actual:draft_json->lastReportedActualProgress,reported:draft_json->lastReportedAt");
    query.filters = {RowFilter{QStringLiteral("project_id"), RowFilter::Op::in, QJsonArray::fromStringList(ids)}};
    // Rows are matched by project id, so their order is of no use here.
    query.orderBy.reset();
    return query;
}

// Gives a row the key names of a draft, as the snapshot parser expects them. A column the row
// lacks yields an undefined value, which QJsonObject leaves out.
QJsonObject snapshotColumns(const QJsonObject &row) {
    return QJsonObject{{lastReportedKeys[0], row.value(u"planned")},
                       {lastReportedKeys[1], row.value(u"actual")},
                       {lastReportedKeys[2], row.value(u"reported")}};
}

} // namespace

const SharedProjectDocument &progressReportDraftDocument() {
    // Built on the first call; the returned reference stays valid for the life of the program.
    static const SharedProjectDocument document{.name = QStringLiteral("progressDraft"),
                                                .cachePrefix = progressReportDraftCachePrefix,
                                                .table = QStringLiteral("progress_report_drafts"),
                                                .column = QStringLiteral("draft_json"),
                                                .keyColumn = QStringLiteral("project_id")};
    return document;
}

std::optional<QString> readCachedProgressReportDraftJson(const QString &projectId) {
    return readAppSetting(progressReportDraftCachePrefix + projectId);
}

ProgressReportDraftStorage::ProgressReportDraftStorage(std::shared_ptr<AccountsBackend> backend,
                                                       std::chrono::milliseconds snapshotReadLimit)
    : m_backend(backend), m_sync(backend, {progressReportDraftDocument()}), m_snapshotReadLimit(snapshotReadLimit) { }

QCoro::Task<std::optional<QString>> ProgressReportDraftStorage::loadProgressReportDraftJson(QString projectId) {
    co_return co_await m_sync.loadSharedProjectState(progressReportDraftDocument(), projectId);
}

QCoro::Task<> ProgressReportDraftStorage::saveProgressReportDraftJson(QString projectId, QString json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw AppError(QStringLiteral("The progress report draft could not be saved: ") + error.errorString() +
                       QStringLiteral("."));
    }
    // Text such as [1, 2] parses without an error but is an array, so it needs a test of its own.
    if (!document.isObject()) {
        throw AppError(QStringLiteral("The progress report draft could not be saved: it is not a JSON object."));
    }
    QJsonObject draft = document.object();
    // If the cached draft holds a planned value of 40 and the new draft has no such key, 40 is
    // saved with it; a value of 55 in the new draft is left alone. The keys are checked one at a
    // time.
    if (const auto cached = draftObject(readCachedProgressReportDraftJson(projectId))) {
        for (const QLatin1String &key : lastReportedKeys) {
            if (!draft.contains(key) && cached->contains(key)) {
                draft.insert(key, cached->value(key)); // a null stays null
            }
        }
    }
    const QString text = compactJsonText(draft);
    co_await m_sync.saveSharedProjectState(progressReportDraftDocument(), projectId, text);
}

QCoro::Task<> ProgressReportDraftStorage::saveLatestProgressReportSnapshot(int actualProgress, int plannedProgress,
                                                                           QString projectId, QDateTime reportedAt) {
    const std::optional<QString> loaded = co_await loadProgressReportDraftJson(projectId);
    // A draft that is missing or does not parse starts as an empty object, so the position is
    // recorded all the same.
    QJsonObject draft = draftObject(loaded).value_or(QJsonObject());
    // The parameters arrive as actual, planned, but the keys run planned, actual. Both are int, so
    // a swap would compile. A value of 120 is stored as 100 and -5 as 0.
    draft.insert(lastReportedKeys[0], std::clamp(plannedProgress, 0, 100));
    draft.insert(lastReportedKeys[1], std::clamp(actualProgress, 0, 100));
    // Stored in UTC, so the text does not depend on the time zone of the machine that issued the
    // report.
    draft.insert(lastReportedKeys[2], formatIsoText(reportedAt.toUTC()));
    const QString text = compactJsonText(draft);
    // The carry-over in this call finds all three keys present and therefore leaves the new values
    // as they are.
    co_await saveProgressReportDraftJson(projectId, text);
}

QCoro::Task<QHash<QString, ProgressReportSnapshot>>
ProgressReportDraftStorage::loadProgressReportSnapshots(QStringList projectIds) {
    QHash<QString, ProgressReportSnapshot> snapshots;
    // Keeps an id from being asked for twice and from being worked through twice in the fallback
    // loop.
    projectIds.removeDuplicates();
    if (projectIds.isEmpty()) {
        co_return snapshots;
    }
    // Holds the ids that got a row, even one without a usable position. Those projects skip the
    // cache, so an old cached position does not come back for them.
    QSet<QString> answered;
    try {
        const RowQuery query = snapshotQuery(projectIds);
        const QJsonArray rows =
            co_await async::withTimeout(m_backend->select(query), m_snapshotReadLimit,
                                        QStringLiteral("Reading the progress report snapshots took too long."));
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QString id = row.value(u"project_id").toString();
            answered.insert(id);
            if (const auto snapshot = progressReportSnapshotFromObject(snapshotColumns(row))) {
                snapshots.insert(id, *snapshot);
            }
        }
    } catch (...) {
        // The cached and pending copies below still answer.
        qCWarning(lcReports) << "Reading the progress report snapshots failed:"
                             << failureMessage(std::current_exception());
    }
    for (const QString &id : std::as_const(projectIds)) {
        if (!answered.contains(id)) {
            if (const auto snapshot = progressReportSnapshotFromJson(readCachedProgressReportDraftJson(id))) {
                snapshots.insert(id, *snapshot);
            }
        }
        // Looked up after the backend and the cache, because insert() replaces the earlier entry.
        // An unsent copy without a readable position leaves that entry in place.
        const auto pending = m_sync.pendingProjectStateValue(progressReportDraftDocument(), id);
        if (const auto snapshot = progressReportSnapshotFromJson(pending)) {
            snapshots.insert(id, *snapshot);
        }
    }
    co_return snapshots;
}

} // namespace pellorin::reports
