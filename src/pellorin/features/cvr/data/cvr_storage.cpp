/*
 * Turns a project's stored commercial document into CVR records and writes changed records back
 * into it. Both writing methods load the document first, build a new record list, and let that
 * same loaded document produce the text to save, so its revision marker travels with the save. An
 * open record is found by its statement id, and closed records already in the list pass through
 * both writes untouched.
 */
#include "features/cvr/data/cvr_storage.h"

#include "model/commercial/data/commercial_statement_storage.h"

namespace pellorin::cvr {

CvrProjectPayload payloadOfText(const std::optional<QString> &text) {
    QString notJson;
    // `read` answers none for missing text as well as for broken text; only a non-null `notJson`
    // tells the second case apart and becomes an error.
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(text, &notJson);
    if (!document) {
        if (!notJson.isNull()) {
            throw AppError(QStringLiteral("The commercial document could not be read: %1.").arg(notJson));
        }
        return {};
    }
    CvrProjectPayload out;
    out.document = *document;
    out.records = document->cvrRecords();
    return out;
}

QList<CvrRecord> withOpenRecordSaved(QList<CvrRecord> records, const CvrRecord &record) {
    // The list is a by-value copy, so the caller's payload keeps its old records. Closed records
    // of the same statement are skipped, which preserves the history.
    for (CvrRecord &stored : records) {
        if (stored.financialStatementId == record.financialStatementId && !stored.isClosed()) {
            stored = record;
            return records;
        }
    }
    records.append(record);
    return records;
}

std::pair<CvrRecord, CvrRecord> closedAndNextRecords(const CvrRecord &open, const CvrPeriodSnapshot &snapshot,
                                                     const QDate &nextPeriodEnding, const Instant &closingTime) {
    const QJsonObject stored = open.toJson();
    CvrRecord closed = CvrRecord::fromJson(stored);
    closed.closedAt = closingTime;
    closed.updatedAt = closingTime;
    closed.snapshotStatementName = snapshot.statementName;
    closed.snapshotCurrentAgreedValue = snapshot.currentAgreedValue;
    closed.snapshotPendingMovement = snapshot.pendingMovement;
    closed.snapshotApprovedVariationTotal = snapshot.approvedVariationTotal;
    // Inserting a map merges it: {a: 1, b: 2} with a snapshot of {b: 5} becomes {a: 1, b: 5}.
    closed.snapshotApprovedClientVariationsByLineId.insert(snapshot.approvedClientVariationsByLineId);
    closed.snapshotProgrammeProgressByLineId.insert(snapshot.programmeProgressByLineId);
    for (auto it = snapshot.labourModel.begin(); it != snapshot.labourModel.end(); ++it) {
        closed.snapshotLabourModel.insert(it.key(), it.value());
    }

    CvrRecord next = CvrRecord::fromJson(stored);
    // Everything else in the stored form carries forward into the new period; only the closing
    // time and the frozen figures are cleared.
    next.closedAt.reset();
    next.updatedAt = closingTime;
    next.periodEnding = nextPeriodEnding;
    next.snapshotStatementName.reset();
    next.snapshotCurrentAgreedValue.reset();
    next.snapshotPendingMovement.reset();
    next.snapshotApprovedVariationTotal.reset();
    next.snapshotApprovedClientVariationsByLineId.clear();
    next.snapshotProgrammeProgressByLineId.clear();
    next.snapshotLabourModel = {};
    return {closed, next};
}

CvrStorage::CvrStorage(std::shared_ptr<CommercialStatementStorage> commercial) : m_commercial(std::move(commercial)) { }

QCoro::Task<CvrProjectPayload> CvrStorage::loadCvrProjectPayload(QString projectId) {
    const std::optional<QString> text = co_await m_commercial->loadCommercialStatementJson(projectId);
    co_return cvr::payloadOfText(text);
}

QCoro::Task<> CvrStorage::saveCvrRecord(QString projectId, CvrRecord &record) {
    if (record.isClosed()) {
        throw AppError(cvr_storage::closedReadOnly);
    }
    const CvrProjectPayload payload = co_await loadCvrProjectPayload(projectId);
    // Stamped after the load, so a failed load leaves the caller's record as it was, while a
    // failed save leaves it with the new time.
    record.updatedAt = Instant::now();
    const QList<CvrRecord> records = cvr::withOpenRecordSaved(payload.records, record);
    co_await m_commercial->saveCommercialStatementJson(projectId, payload.document.textWithCvrRecords(records));
}

QCoro::Task<CvrRecord> CvrStorage::closeCvrPeriod(QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                                                  QDate nextPeriodEnding) {
    if (record.isClosed()) {
        throw AppError(cvr_storage::alreadyClosed);
    }
    const CvrProjectPayload payload = co_await loadCvrProjectPayload(projectId);
    auto [closed, next] = cvr::closedAndNextRecords(record, snapshot, nextPeriodEnding, Instant::now());
    QList<CvrRecord> records = payload.records;
    // Removing all open records of the statement, not just the first, leaves `next` as its only
    // open one.
    records.removeIf([&](const CvrRecord &stored) {
        return stored.financialStatementId == record.financialStatementId && !stored.isClosed();
    });
    records.append(closed);
    records.append(next);
    co_await m_commercial->saveCommercialStatementJson(projectId, payload.document.textWithCvrRecords(records));
    // Reached only once the save has succeeded; a failed save throws and the caller gets no next
    // record.
    co_return next;
}

} // namespace pellorin::cvr
