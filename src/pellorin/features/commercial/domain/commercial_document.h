#pragma once

#include "core/errors/app_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// A commercial document that does not keep the format (a number where a text is required, an id
// that is no integer); its message names the key and is shown to the user.
class CommercialFormatError : public AppError {
public:
    using AppError::AppError;
};

// One entry of a line's exchange with the client. Keys this model does not know (such as the
// line's state before a revision) are carried over unchanged.
struct CommercialJournalEntry {
    QString role = QStringLiteral("client");
    QString status;
    QString comment;
    QString responder;
    QString signature;
    QString createdAt;
    QString rejectedValueNote;
    QJsonObject otherKeys;

    static CommercialJournalEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    // Equal keys are one entry: texts compared without case and surrounding or repeated spaces,
    // times to the UTC minute.
    QString duplicateKey() const;
};

// The entries in order with later duplicates dropped.
QList<CommercialJournalEntry> withoutDuplicateEntries(const QList<CommercialJournalEntry> &entries);

// A provisional-sum or variation line. Money and quantities stay texts as typed.
struct CommercialLine {
    qint64 id = 0;
    QString item, description, requestedBy, requestedDate, sourceActionId, costTrade;
    QJsonArray cvrAllocations;
    QString bqRef, quantity, unit, rate, omit, add, comments;
    QString status = QStringLiteral("Pending");
    QString clientComment, clientStatus, clientResponder, clientSignature, clientRespondedAt, contractorUpdatedAt;
    // The site app's mark that the contractor has seen the client's answer, and the answer's time
    // when the line was read: the mark stays while the answer is the one that was seen.
    std::optional<QString> contractorReviewedAt;
    QString clientRespondedAtWhenRead;
    QString eotRequestedDays, eotAgreedDays;
    QString breakdownMaterials, breakdownLabour, breakdownPlant, breakdownSubcontractors, breakdownOverheadsProfit,
        breakdownOther, breakdownNotes, breakdownIssuedAt;
    QJsonArray breakdownItems, breakdownAttachments, externalBreakdownAttachments, approvalEvidenceAttachments;
    QStringList photoUrls;
    QList<CommercialJournalEntry> communicationJournal;
    QString financialStatementId;

    static CommercialLine fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

struct CommercialValuationEntry {
    qint64 id = 0;
    QString description, date, value;
    QString workPackage = QStringLiteral("main-works");

    static CommercialValuationEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

// A project's commercial document as the statement screen reads and writes it. Keys owned by other
// writers (CVR records, procurement) are carried as read.
struct CommercialDocument {
    bool hasReadMarker = false;
    QJsonValue readRevision; // text, or null for a document read where the project had no row
    QString vatRate = QStringLiteral("20");
    QJsonArray financialStatements;
    QList<CommercialValuationEntry> valuationEntries;
    QList<CommercialLine> provisionalSums;
    QList<CommercialLine> variations;
    QJsonArray financialIssueLog;
    QJsonArray cvrRecords;
    QJsonArray procurementSchedule;
    QStringList procurementExcludedTrades;
    std::optional<QJsonObject> documentDefaults;

    // Throws CommercialFormatError when a key holds a kind the format does not allow.
    static CommercialDocument fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

} // namespace pellorin
