#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace pellorin {
class CommercialStatementStorage;
} // namespace pellorin

namespace pellorin::cvr {

namespace cvr_storage {
inline const QString closedReadOnly = QStringLiteral("Closed CVR periods are read-only.");
inline const QString alreadyClosed = QStringLiteral("This CVR period has already been closed.");
} // namespace cvr_storage

// A project's commercial document as loaded (with its revision marker) and its CVR records.
struct CvrProjectPayload {
    StoredCommercialDocument document;
    QList<CvrRecord> records;
};

// What a period close freezes into the closed record.
struct CvrPeriodSnapshot {
    QString statementName;
    double currentAgreedValue = 0;
    double pendingMovement = 0;
    double approvedVariationTotal = 0;
    QMap<QString, double> approvedClientVariationsByLineId;
    QMap<QString, double> programmeProgressByLineId;
    QJsonObject labourModel;
};

// The payload of a document text: none or blank text, or JSON that is no object, is the empty
// payload. Throws when the text is not JSON or `cvr_records` (or a list in a record) has the wrong kind.
CvrProjectPayload payloadOfText(const std::optional<QString> &text);
// `records` with the first open record of `record`'s statement replaced by it, else with it appended.
QList<CvrRecord> withOpenRecordSaved(QList<CvrRecord> records, const CvrRecord &record);
// The closed copy of `open` and the next open record (both copies through the stored form, so all
// ids are kept), closed and stamped at `closingTime`.
std::pair<CvrRecord, CvrRecord> closedAndNextRecords(const CvrRecord &open, const CvrPeriodSnapshot &snapshot,
                                                     const QDate &nextPeriodEnding, const Instant &closingTime);

// CVR records live in the `cvr_records` list of the project's commercial document; every write
// reads the document afresh and saves it whole under the revision it was read with, so a lost race
// fails with the commercial storage's message and changes nothing.
class CvrStorage {
public:
    explicit CvrStorage(std::shared_ptr<CommercialStatementStorage> commercial);

    QCoro::Task<CvrProjectPayload> loadCvrProjectPayload(QString projectId);
    // Stamps the record's `updatedAt`, then replaces the first open record of its statement (or
    // appends it). Refuses a closed record before reading anything. `record` must outlive the task.
    QCoro::Task<> saveCvrRecord(QString projectId, CvrRecord &record);
    // Replaces every open record of the statement with a closed copy of `record` carrying the
    // snapshot, followed by the next open period; answers the next record. `record` is unchanged.
    QCoro::Task<CvrRecord> closeCvrPeriod(QString projectId, CvrRecord record, CvrPeriodSnapshot snapshot,
                                          QDate nextPeriodEnding);

private:
    std::shared_ptr<CommercialStatementStorage> m_commercial;
};

} // namespace pellorin::cvr
