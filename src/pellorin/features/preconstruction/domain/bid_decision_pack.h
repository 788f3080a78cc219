#pragma once

#include "features/preconstruction/domain/tender_record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A tender's Bid / No-bid decision pack: what the preparer asks the approver to decide, stored on
// the tender as JSON text under "bid_decision_pack" and sent whole with every approval notification.
namespace pellorin::preconstruction {

enum class BidPackRecommendation { bid, conditionalBid, noBid };
// "bid", "conditionalBid", "noBid".
QString bidPackRecommendationValue(BidPackRecommendation recommendation);
// "Bid", "Conditional bid", "No bid".
QString bidPackRecommendationLabel(BidPackRecommendation recommendation);

struct BidPackRecipient {
    QString userId;
    QString name;
    bool operator==(const BidPackRecipient &) const = default;
};

struct BidDecisionPack {
    QString approver;
    QString approverUserId;
    QList<BidPackRecipient> ccRecipients;
    QString preparedBy;
    BidPackRecommendation recommendation = BidPackRecommendation::conditionalBid;
    QString executiveSummary;
    QString scopeAndProcurement;
    QString strategicFit;
    QString commercialPosition;
    QString tenderingCapacity;
    QString deliveryCapacity;
    QString keyRisks;
    QString winStrategy;
    QString assumptionsAndConditions;
    QDateTime issuedAt;

    // The pack stored on the tender, read tolerantly: none when the entry is missing, blank, not JSON
    // or not an object. An unknown recommendation reads as a conditional bid, a copy without a user
    // id is dropped, a missing approver falls back to the tender's, an unreadable issue time to `now`.
    static std::optional<BidDecisionPack> fromTender(const TenderRecord &tender, const QDateTime &now);

    bool operator==(const BidDecisionPack &) const = default;
};

// The copies as issued: in order, never the approver, each user once (at their first place, with
// their last name).
QList<BidPackRecipient> issuedCopies(const BidDecisionPack &pack);
// The stored object of the pack: its sections, the issued copies and the tender as it stands.
QJsonObject bidDecisionPackObject(const BidDecisionPack &pack, const TenderRecord &tender);
// The same as JSON text, keys in the pack's own order (version, issue time, approver, copies,
// preparer, recommendation, the nine sections, the tender's snapshot).
QString bidDecisionPackText(const QJsonObject &object);
// The copy the tender keeps, which every preconstruction member reads: the text with the snapshot's
// margin left null (the notifications' recipients read it from their own copy).
QString bidDecisionPackWorkflowText(const QJsonObject &object);
// The journal summary of an issue: "Formal Bid/No-Bid decision pack issued to " the approver, the
// copies after " and copied to " when there are any, and ".".
QString bidNoticeSummary(const BidDecisionPack &pack);
QString bidPackIssuedMessage(const BidDecisionPack &pack);

// The tender with the pack issued: awaiting the approver, the pack's text in its workflow map.
TenderRecord tenderWithIssuedPack(const TenderRecord &tender, const BidDecisionPack &pack, const QString &packText);

// What the pack dialog opens with, from the tender at `now`.
struct BidPackDraft {
    QString preparedBy;
    QString executiveSummary;
    QString scopeAndProcurement;
    QString strategicFit;
    QString commercialPosition;
    QString tenderingCapacity;
    QString deliveryCapacity;
    QString keyRisks;
    QString winStrategy;
    QString assumptions;
};
BidPackDraft bidPackDraft(const TenderRecord &tender, const QDateTime &now);
// The header's "Proposed margin": one decimal and "%", or "Not yet confirmed".
QString proposedMarginText(const std::optional<double> &margin);

} // namespace pellorin::preconstruction
