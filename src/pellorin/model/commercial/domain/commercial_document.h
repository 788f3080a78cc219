#pragma once

#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "model/commercial/domain/financial_statements.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "model/company/domain/programme_title_defaults.h"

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

    bool operator==(const CommercialJournalEntry &) const = default;
};

// The entries in order with later duplicates dropped.
QList<CommercialJournalEntry> withoutDuplicateEntries(const QList<CommercialJournalEntry> &entries);

// One priced item of a line's cost breakdown. Keys this model does not know are carried over.
struct CommercialBreakdownItem {
    QString id; // a line's item read without one gets the current time in microseconds
    QString category = QStringLiteral("Other");
    QString description;
    QString quantity = QStringLiteral("1");
    QString unit = QStringLiteral("item");
    QString rate;
    QJsonObject otherKeys;

    // A new labour item: one hour, no rate yet.
    static CommercialBreakdownItem blank();
    static CommercialBreakdownItem fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CommercialBreakdownItem &) const = default;
};

// A file attached to a line: its object in the breakdown attachments bucket. Keys this model does
// not know are carried over.
struct CommercialAttachment {
    QString fileName = QStringLiteral("Supporting document");
    QString storagePath;
    QString contentType = QStringLiteral("application/octet-stream");
    // As stored when it reads as a time; the start of 1970 (UTC) when missing or unreadable.
    QString uploadedAt = QStringLiteral("1970-01-01T00:00:00.000Z");
    QJsonObject otherKeys;

    static CommercialAttachment fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    Instant uploadedInstant() const;
    bool operator==(const CommercialAttachment &) const = default;
};

// The share of a variation line given to one CVR cost line. Keys this model does not know are
// carried over.
struct CommercialCvrAllocation {
    QString id; // "allocation-" and the current time in microseconds when read without one
    QString cvrLineId, cvrSectionId, cvrSectionName, cvrLineDescription, amount;
    bool valueOnly = false; // only a stored `true` counts
    QJsonObject otherKeys;

    static CommercialCvrAllocation fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CommercialCvrAllocation &) const = default;
};

// A line as it was sent with one client review link.
struct CommercialIssueLogItem {
    QString section;
    qint64 lineId = 0;
    QString item, description, requestedBy, requestedDate, bqRef, omit, add, status, clientStatus, clientRespondedAt,
        contractorComment, contractorUpdatedAt;
    QJsonObject otherKeys;

    // Throws CommercialFormatError when a text holds another kind or `line_id` is no integer.
    static CommercialIssueLogItem fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

// One client review link sent, with the lines it carried.
struct CommercialIssueLogEntry {
    QString id;
    QString linkLabel = QStringLiteral("Financial statement review");
    QString issuedAt;
    QString issuedBy = QStringLiteral("Contractor");
    QString issuedTo = QStringLiteral("Client");
    QList<CommercialIssueLogItem> items;
    QJsonObject otherKeys;

    // Throws CommercialFormatError when a text holds another kind.
    static CommercialIssueLogEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

// A provisional-sum or variation line. Money and quantities stay texts as typed.
struct CommercialLine {
    qint64 id = 0;
    QString item, description, requestedBy, requestedDate, sourceActionId, costTrade;
    QList<CommercialCvrAllocation> cvrAllocations;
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
    QList<CommercialBreakdownItem> breakdownItems;
    QList<CommercialAttachment> breakdownAttachments, externalBreakdownAttachments, approvalEvidenceAttachments;
    QStringList photoUrls;
    QList<CommercialJournalEntry> communicationJournal;
    QString financialStatementId;

    // A new line with a fresh id, quantity "1" and status "Pending"; the caller fills in the rest.
    static CommercialLine blank(const QString &item, const QString &unit = QString());
    static CommercialLine fromJson(const QJsonObject &map);
    // The line's own texts as stored, for the readers that take whatever a writer left: each text
    // the stored value's JSON text (a list or map as its compact text; empty for null and absent),
    // except that an amount (quantity, rate, omit, add and the six breakdown amounts) stored as a
    // number is its plain decimal digits, never an exponent, so that reading the text finds the
    // number stored. The status is unnormalised, the extension-of-time days come from the first of
    // their keys holding anything but null, `contractorReviewedAt` only when stored as text, the id
    // when it is a whole number (else 0). The journal holds the map entries of
    // `communication_journal` only, each entry's texts read the same way (role included, as stored;
    // no duplicate dropped). The other lists (allocations, breakdown items, attachments, photos)
    // are left empty. Never throws.
    static CommercialLine fromStoredTexts(const QJsonObject &map);
    // Writing also drops the journal's duplicates from this line, so the model and the text agree.
    QJsonObject toJson();
    // Every member equal, unknown keys included (views compare to skip a line that did not change).
    bool operator==(const CommercialLine &) const = default;
};

struct CommercialValuationEntry {
    qint64 id = 0;
    QString description, date, value;
    QString workPackage = QStringLiteral("main-works");

    static CommercialValuationEntry blank(const QString &description, const QString &value = QString(),
                                          const QString &workPackage = QStringLiteral("main-works"));
    static CommercialValuationEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
};

// A project's commercial document as the statement screen reads and writes it, edited in place.
// CVR records are carried as read; statements, procurement rows, excluded trades and title
// defaults pass through their own readers and so come back normalised.
struct CommercialDocument {
    // The marker is written back only when the read document carried one: a document never read
    // from the server must not pass for one that was.
    bool hasReadMarker = false;
    QJsonValue readRevision; // text, or null for a document read where the project had no row
    QString vatRate = QStringLiteral("20");
    QList<ProjectFinancialStatement> financialStatements;
    QList<CommercialValuationEntry> valuationEntries;
    QList<CommercialLine> provisionalSums;
    QList<CommercialLine> variations;
    QList<CommercialIssueLogEntry> financialIssueLog;
    QJsonArray cvrRecords;
    QList<ProcurementScheduleRow> procurementSchedule;
    QStringList procurementExcludedTrades; // trade keys, as the procurement reader gives them
    std::optional<ProgrammeTitleDefaults> documentDefaults;

    // A new document: VAT "20", one provisional sum and one variation, nothing else.
    static CommercialDocument blank();
    // Throws CommercialFormatError when a key holds a kind the format does not allow.
    static CommercialDocument fromJson(const QJsonObject &map);
    // Writing drops journal duplicates from the lines as well (see CommercialLine::toJson).
    QJsonObject toJson();

    // The provisional sums followed by the variations, as copies.
    QList<CommercialLine> allLines() const;
    // The sum of the valuation entries' values as money text reads them.
    double currentValuationNetInvoicedTotal() const;
};

} // namespace pellorin
