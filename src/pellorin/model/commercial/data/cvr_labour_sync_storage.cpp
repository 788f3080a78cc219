/*
 * Brings the labour lines of a project's open CVR records into line with a labour model and writes
 * the document back under its revision guard. One pass loads the latest text, rebuilds the record
 * list in memory and saves if a record changed; a conflict starts the pass again from a new load.
 * The load and save are plain functions, so the sync does not depend on the storage class
 * directly.
 */
#include "model/commercial/data/cvr_labour_sync_storage.h"

#include "core/errors/app_error.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sync.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/labour/domain/labour_cvr_sources.h"

#include <QJsonArray>
#include <QJsonObject>

namespace pellorin {

namespace {

const QString labourSyncRecordsKey = QStringLiteral("cvr_records");

// The document with its open records' labour lines brought up to date; none when nothing changed.
std::optional<QJsonObject> labourSyncedDocument(const QString &text, const ProjectLabourModel &model) {
    const std::optional<StoredCommercialDocument> parsed = StoredCommercialDocument::read(text);
    if (!parsed) {
        throw AppError(QStringLiteral("The commercial document could not be read."));
    }
    QJsonObject document = parsed->json();
    const QJsonValue records = document.value(labourSyncRecordsKey);
    // A missing, mistyped or empty list ends the sync without a save.
    if (!records.isArray() || records.toArray().isEmpty()) {
        return std::nullopt;
    }
    QJsonArray synced;
    bool changed = false;
    for (const auto items = records.toArray(); const QJsonValue &item : items) {
        if (!item.isObject()) {
            synced.append(item);
            continue;
        }
        const QJsonObject stored = item.toObject();
        CvrRecord record = CvrRecord::fromJson(stored);
        if (record.isClosed()) {
            synced.append(stored);
            continue;
        }
        // The text before and after the sync decides whether the record changed. The new time is
        // set after that comparison, as it would otherwise make every open record look changed.
        const QByteArray before = record.toJsonText();
        const QList<QDate> weeks = labourCvrSyncWeeks(model, record.financialStatementId);
        syncCvrLabourSources(labourCvrSources(model, record.financialStatementId, weeks), record);
        if (record.toJsonText() != before) {
            record.updatedAt = Instant::now();
            changed = true;
        }
        // The record's keys over the item as read, so keys the record does not know survive.
        QJsonObject merged = stored;
        // With {a: 1, x: 2} stored and {a: 5} written, the item becomes {a: 5, x: 2}.
        const QJsonObject written = record.toJson();
        for (auto it = written.begin(); it != written.end(); ++it) {
            merged.insert(it.key(), it.value());
        }
        synced.append(merged);
    }
    // The rebuilt list is dropped here, so a mere difference in how a record is written out does
    // not cause a save.
    if (!changed) {
        return std::nullopt;
    }
    // Other keys stay as parsed; the save needs the read marker among them.
    document.insert(labourSyncRecordsKey, synced);
    return document;
}

} // namespace

LabourCvrCommercialStore LabourCvrCommercialStore::over(std::shared_ptr<CommercialStatementStorage> storage) {
    LabourCvrCommercialStore store;
    // The lambda shares ownership of the storage. It is not a coroutine itself, so without storage
    // the call throws at once and no task is made.
    store.loadLatest = [storage](QString projectId) -> QCoro::Task<std::optional<QString>> {
        if (!storage) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return storage->loadLatestCommercialStatementJson(std::move(projectId));
    };
    store.save = [storage](QString projectId, QString text) -> QCoro::Task<QString> {
        if (!storage) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return storage->saveCommercialStatementJson(std::move(projectId), std::move(text));
    };
    return store;
}

QCoro::Task<> syncSavedLabourCvrs(LabourCvrCommercialStore store, ProjectLabourModel model) {
    for (int attempt = 1;; ++attempt) {
        const std::optional<QString> text = co_await store.loadLatest(model.projectId);
        if (!text || text->trimmed().isEmpty()) {
            co_return;
        }
        const std::optional<QJsonObject> document = labourSyncedDocument(*text, model);
        if (!document) {
            co_return;
        }
        const QString updated = StoredCommercialDocument::ofJson(*document).text();
        try {
            co_await store.save(model.projectId, updated);
            co_return;
        } catch (const CommercialStatementConflict &) {
            // A conflict on attempt 1 falls through to a second load, and the lines are worked out
            // again on the other writer's text; a conflict on attempt 2 is raised. That makes two
            // loads and two saves at most.
            if (attempt >= 2) {
                throw;
            }
        }
    }
}

} // namespace pellorin
