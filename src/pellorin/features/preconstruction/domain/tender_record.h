#pragma once

#include "model/preconstruction/domain/tender_row.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// A tender as the pipeline page holds it: an immutable value read once from a stored
// `intelligence_tenders` row (with the lead row embedded under "intelligence_opportunities", or
// without it). A change is a copy; the page never edits a held record in place.
namespace pellorin::preconstruction {

// The status ladder, in order. decisionRequired is written as "approved_to_contact" and so reads
// back as approvedToContact.
enum class TenderWorkStatus {
    decisionRequired,
    approvedToContact,
    tenderRequested,
    received,
    estimating,
    internalReview,
    submitted,
    won,
    lost,
};
QString tenderStatusLabel(TenderWorkStatus status); // "Tender received"
QString tenderStatusDatabaseValue(TenderWorkStatus status);
// "withdrawn" reads as lost; an unknown text, or none, as approvedToContact.
TenderWorkStatus tenderStatusFromDatabase(const std::optional<QString> &stored);

// The bid / no-bid gate state of a tender.
enum class BidGateDecision { notRequested, awaitingApproval, bid, noBid };
QString bidGateDatabaseValue(BidGateDecision decision);
QString bidGateLabel(BidGateDecision decision);
// An unknown text reads as notRequested.
BidGateDecision bidGateFromDatabase(const std::optional<QString> &stored);

// The three registers of the page, in the selector's order.
enum class PreconstructionSection { leads, tenders, submitted };

struct TenderRecord {
    QString id;
    QString opportunityId;
    QString name;
    QString client;
    double tenderValue = 0;
    QDateTime returnDate;
    std::optional<QString> estimator;
    TenderWorkStatus status = TenderWorkStatus::approvedToContact;
    BidGateDecision bidDecision = BidGateDecision::notRequested;
    double progress = 0;
    std::optional<QString> approver;
    bool plannedProjectCreated = false;
    bool programmePrepared = false;
    bool labourModelPrepared = false;
    std::optional<QString> programmeSource;
    QString projectProgrammeChoice = QStringLiteral("Use tender programme");
    std::optional<QString> siteAddress;
    std::optional<QString> clientContactName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QDateTime> proposedStartDate;
    std::optional<QDateTime> proposedHandoverDate;
    std::optional<QString> projectManager;
    bool isvCompleted = false;
    std::optional<QString> workspaceId;
    std::optional<QString> planningProjectId;
    QString masterProgrammeStatus = QStringLiteral("excluded");
    std::optional<int> masterProgrammeProbability;
    std::optional<QString> workstream;
    std::optional<QString> region;
    std::optional<double> tenderMargin;
    // Whether the margin read was answered for this tender (even with no margin): a record whose
    // margin the member may not see never sends one back. True for records built on the page.
    bool marginVisible = true;
    bool teamAllocated = false;
    int teamMemberCount = 0;
    QMap<QString, QString> workflowExceptions;
    std::optional<QString> followUpStatus;
    std::optional<QDateTime> lastFollowUpAt;
    std::optional<QDateTime> nextFollowUpAt;
    std::optional<QDateTime> submittedAt;

    // A register row as held; `now` stands in for a missing return date (plus 28 calendar days at
    // the same clock time). The margin is visible only where the row's margin read answered.
    static TenderRecord fromRegisterRow(const TenderRegisterRow &row, const QDateTime &now);

    // Whether a workflow step is marked not required ("na") in the record's workflow map.
    bool moduleNotRequired(const QString &stepKey) const;

    bool operator==(const TenderRecord &) const = default;
};

// A copy's changes: a set value replaces the field, an unset one keeps it. The identity fields
// (id, lead id, name, client, workspace, master programme status) never change this way, and only
// the three clear flags can set a field back to none; a set flag wins over a value given for it.
struct TenderChanges {
    std::optional<double> tenderValue;
    std::optional<QDateTime> returnDate;
    std::optional<QString> estimator;
    std::optional<TenderWorkStatus> status;
    std::optional<BidGateDecision> bidDecision;
    std::optional<double> progress;
    std::optional<QString> approver;
    std::optional<bool> plannedProjectCreated;
    std::optional<bool> programmePrepared;
    std::optional<bool> labourModelPrepared;
    std::optional<QString> programmeSource;
    std::optional<QString> projectProgrammeChoice;
    std::optional<QString> siteAddress;
    std::optional<QString> clientContactName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QDateTime> proposedStartDate;
    std::optional<QDateTime> proposedHandoverDate;
    std::optional<QString> projectManager;
    std::optional<bool> isvCompleted;
    std::optional<QString> planningProjectId;
    std::optional<int> masterProgrammeProbability;
    std::optional<QString> workstream;
    std::optional<QString> region;
    std::optional<double> tenderMargin;
    std::optional<bool> teamAllocated;
    std::optional<int> teamMemberCount;
    std::optional<QMap<QString, QString>> workflowExceptions;
    std::optional<QString> followUpStatus;
    std::optional<QDateTime> lastFollowUpAt;
    std::optional<QDateTime> nextFollowUpAt;
    std::optional<QDateTime> submittedAt;
    bool clearEstimator = false;
    bool clearProposedStartDate = false;
    bool clearProposedHandoverDate = false;
};
TenderRecord copyWith(const TenderRecord &tender, const TenderChanges &changes);

// The date-only column text ("yyyy-MM-dd") of the value's own calendar fields.
QString databaseDate(const QDateTime &value);

// The return date a stored tender is held with: R (`tender_return_at`), or for a submitted or won
// tender whose R fell on its submission day while the lead's tender date L did not, L; without R,
// L; none without both.
std::optional<QDateTime> effectiveReturnDate(const std::optional<QDateTime> &tenderReturnAt,
                                             const std::optional<QDateTime> &leadTenderDate, TenderWorkStatus status,
                                             const std::optional<QDateTime> &submittedAt);

bool isTenderingRecord(const TenderRecord &tender);
bool isSubmittedRecord(const TenderRecord &tender);
PreconstructionSection sectionForTender(const TenderRecord &tender);

// The list with the held record of the same id replaced, order kept; unchanged when none has it.
QList<TenderRecord> replaceTender(const QList<TenderRecord> &held, const TenderRecord &tender);

// The stored estimator checked against the workspace's active estimators (member id -> display
// name): the estimator named by the "lead_estimator_member_id" workflow entry wins; otherwise a
// stored name that is no active estimator's is dropped.
TenderRecord withCheckedEstimator(const TenderRecord &tender, const QMap<QString, QString> &activeEstimators);

} // namespace pellorin::preconstruction
