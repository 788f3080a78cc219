#include "features/cvr/data/cvr_storage.h"

#include "core/values/json_text_writer.h"
#include "model/commercial/data/commercial_statement_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pellorin {

namespace cvr {

CvrProjectPayload payloadOfText(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument decoded = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw AppError(QStringLiteral("The commercial document could not be read: %1.").arg(error.errorString()));
    }
    if (!decoded.isObject()) {
        return {};
    }
    CvrProjectPayload out;
    out.document = decoded.object();
    const QJsonValue records = out.document.value(QStringLiteral("cvr_records"));
    if (!records.isUndefined() && !records.isNull() && !records.isArray()) {
        throw CvrFormatError(QStringLiteral("The CVR records could not be read: \"cvr_records\" is not a list."));
    }
    for (const QJsonValue &item : records.toArray()) {
        if (item.isObject()) {
            out.records.append(CvrRecord::fromJson(item.toObject()));
        }
    }
    return out;
}

QString documentTextWithRecords(const QJsonObject &document, const QList<CvrRecord> &records) {
    // The text QJsonDocument would write for the document with the records put in, without
    // building the records' maps: they are written straight out, in the key's sorted place.
    const QLatin1StringView recordsKey("cvr_records");
    JsonTextWriter writer;
    bool recordsWritten = false;
    const auto writeRecords = [&] {
        writer.key(recordsKey);
        writer.beginArray();
        for (const CvrRecord &record : records) {
            writeCvrRecordJson(writer, record);
        }
        writer.endArray();
        recordsWritten = true;
    };
    writer.beginObject();
    for (auto it = document.constBegin(); it != document.constEnd(); ++it) {
        const QString key = it.key();
        if (!recordsWritten && key >= recordsKey) {
            writeRecords();
            if (key == recordsKey) {
                continue;
            }
        }
        writer.key(key);
        writer.value(it.value());
    }
    if (!recordsWritten) {
        writeRecords();
    }
    writer.endObject();
    return QString::fromUtf8(writer.text());
}

QList<CvrRecord> withOpenRecordSaved(QList<CvrRecord> records, const CvrRecord &record) {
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
    closed.snapshotApprovedClientVariationsByLineId.insert(snapshot.approvedClientVariationsByLineId);
    closed.snapshotProgrammeProgressByLineId.insert(snapshot.programmeProgressByLineId);
    for (auto it = snapshot.labourModel.begin(); it != snapshot.labourModel.end(); ++it) {
        closed.snapshotLabourModel.insert(it.key(), it.value());
    }

    CvrRecord next = CvrRecord::fromJson(stored);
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

} // namespace cvr

CvrStorage::CvrStorage(std::shared_ptr<CommercialStatementStorage> commercial) : m_commercial(std::move(commercial)) { }

QCoro::Task<CvrProjectPayload> CvrStorage::loadCvrProjectPayload(QString projectId) {
    const std::optional<QString> text = co_await m_commercial->loadCommercialStatementJson(projectId);
    co_return cvr::payloadOfText(text);
}

QCoro::Task<> CvrStorage::saveCvrRecord(QString projectId, CvrRecord &record) {
    if (record.isClosed()) {
        throw AppError(cvr_messages::closedReadOnly);
    }
    const CvrProjectPayload payload = co_await loadCvrProjectPayload(projectId);
    record.updatedAt = Instant::now();
    const QList<CvrRecord> records = cvr::withOpenRecordSaved(payload.records, record);
    co_await m_commercial->saveCommercialStatementJson(projectId,
                                                       cvr::documentTextWithRecords(payload.document, records));
}

QCoro::Task<CvrRecord> CvrStorage::closeCvrPeriod(QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                                                  QDate nextPeriodEnding) {
    if (record.isClosed()) {
        throw AppError(cvr_messages::alreadyClosed);
    }
    const CvrProjectPayload payload = co_await loadCvrProjectPayload(projectId);
    auto [closed, next] = cvr::closedAndNextRecords(record, snapshot, nextPeriodEnding, Instant::now());
    QList<CvrRecord> records = payload.records;
    records.removeIf([&](const CvrRecord &stored) {
        return stored.financialStatementId == record.financialStatementId && !stored.isClosed();
    });
    records.append(closed);
    records.append(next);
    co_await m_commercial->saveCommercialStatementJson(projectId,
                                                       cvr::documentTextWithRecords(payload.document, records));
    co_return next;
}

} // namespace pellorin
