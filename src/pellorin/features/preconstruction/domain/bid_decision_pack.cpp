/*
 * Turns a bid decision pack into ordered JSON text and back, and drafts its wording from a
 * tender's current state. bidPackDraft supplies the opening texts, bidDecisionPackObject joins a
 * filled pack with a snapshot of the tender, and bidDecisionPackText or
 * bidDecisionPackWorkflowText serialises that object. tenderWithIssuedPack stores the chosen text
 * in the tender's workflow map under "bid_decision_pack", the same key that fromTender later
 * reads. The JSON key names are therefore shared by the writer, the serialiser and the reader, and
 * have to change in all three together. None of the functions alters the tender it is given.
 */
#include "features/preconstruction/domain/bid_decision_pack.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "features/preconstruction/domain/calendar_days.h"
#include "features/preconstruction/domain/pipeline_money.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <initializer_list>

namespace pellorin::preconstruction {

namespace bid_decision_pack {
namespace {

// The order here is the order of the sections in the stored text. bidDecisionPackText writes only
// keys it lists, so a section added to bidDecisionPackObject but not here would silently vanish
// from the text.
const char *const sectionKeys[] = {"executive_summary",   "scope_and_procurement", "strategic_fit",
                                   "commercial_position", "tendering_capacity",    "delivery_capacity",
                                   "key_risks",           "win_strategy",          "assumptions_and_conditions"};

// QJsonDocument takes only an array or an object as its root, so a single value is wrapped in an
// array and the two brackets are cut off again: the string a becomes ["a"] and then "a", with
// quotes and escapes done by Qt.
QString valueText(const QJsonValue &value) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// QJsonObject sorts its keys, so a fixed order has to be assembled by hand. A key absent from the
// object is left out, while one present with a null value is written as null. Keys not listed are
// dropped.
QString orderedText(const QJsonObject &object, std::initializer_list<const char *> keys) {
    QStringList members;
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        if (object.contains(name))
            members << valueText(name) + QLatin1Char(':') + valueText(object.value(name));
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Reads a JSON value of whatever type as display text, so a pack with an unexpected type still
// loads: 7 gives "7", true gives "true", null or a missing key gives an empty string, and an array
// or object gives its compact JSON.
QString shownText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return {};
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return valueText(value);
}

// An absent text becomes an explicit JSON null, so its key stays in the object. An empty but
// present text stays an empty string.
QJsonValue optionalText(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

QString dayText(const QDateTime &moment) { return formatDateTimePattern(moment.toLocalTime(), u"d MMM yyyy"); }

// Text made only of spaces counts as missing, so the draft never builds a sentence around it.
bool blank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

} // namespace
} // namespace bid_decision_pack

QString bidPackRecommendationValue(BidPackRecommendation recommendation) {
    switch (recommendation) {
    case BidPackRecommendation::bid: return QStringLiteral("bid");
    case BidPackRecommendation::conditionalBid: return QStringLiteral("conditionalBid");
    case BidPackRecommendation::noBid: return QStringLiteral("noBid");
    }
    // Reached only by a value outside the enumerators; it falls back to the same choice that
    // fromTender makes for an unknown recommendation.
    return QStringLiteral("conditionalBid");
}

QString bidPackRecommendationLabel(BidPackRecommendation recommendation) {
    switch (recommendation) {
    case BidPackRecommendation::bid: return QStringLiteral("Bid");
    case BidPackRecommendation::conditionalBid: return QStringLiteral("Conditional bid");
    case BidPackRecommendation::noBid: return QStringLiteral("No bid");
    }
    return QStringLiteral("Conditional bid");
}

std::optional<BidDecisionPack> BidDecisionPack::fromTender(const TenderRecord &tender, const QDateTime &now) {
    // A missing entry yields an empty string from the map, so the one blank test below covers both
    // a missing and an empty pack.
    const QString stored = tender.workflowExceptions.value(QStringLiteral("bid_decision_pack"));
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    // An array is valid JSON too, so the object check is needed besides the parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Looking up a missing key gives an undefined value, which shownText turns into an empty
    // string, so absent fields need no test of their own.
    const auto text = [&object](const char *key) {
        return bid_decision_pack::shownText(object.value(QLatin1String(key)));
    };

    BidDecisionPack pack;
    const QString recommendation = text("recommendation");
    // The match is exact and case-sensitive, with two accepted spellings for a no-bid.
    // "conditionalBid" has no branch of its own and lands in the last one together with missing or
    // unknown text.
    if (recommendation == QLatin1String("bid"))
        pack.recommendation = BidPackRecommendation::bid;
    else if (recommendation == QLatin1String("noBid") || recommendation == QLatin1String("no_bid"))
        pack.recommendation = BidPackRecommendation::noBid;
    else
        pack.recommendation = BidPackRecommendation::conditionalBid;
    // Only a JSON string counts as a stored approver. An empty string is kept as it is, whereas a
    // missing, null or numeric value falls back to the tender's approver.
    pack.approver =
        object.value(QLatin1String("approver")).isString() ? text("approver") : tender.approver.value_or(QString());
    pack.approverUserId = text("approver_user_id");
    // A value that is not an array reads as an empty one, so the loop simply does not run. The
    // array is held in a const local so that it outlives the loop and is iterated without
    // detaching.
    for (const auto entries = object.value(QLatin1String("cc_recipients")).toArray();
         const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        const QJsonObject recipient = entry.toObject();
        BidPackRecipient copy{bid_decision_pack::shownText(recipient.value(QLatin1String("user_id"))),
                              bid_decision_pack::shownText(recipient.value(QLatin1String("name")))};
        // A numeric id such as 42 survives as "42". Duplicates and the approver are still let
        // through at this point; issuedCopies removes them when the pack is written or summarised.
        if (!copy.userId.isEmpty())
            pack.ccRecipients << copy;
    }
    pack.preparedBy = text("prepared_by");
    pack.executiveSummary = text("executive_summary");
    pack.scopeAndProcurement = text("scope_and_procurement");
    pack.strategicFit = text("strategic_fit");
    pack.commercialPosition = text("commercial_position");
    pack.tenderingCapacity = text("tendering_capacity");
    pack.deliveryCapacity = text("delivery_capacity");
    pack.keyRisks = text("key_risks");
    pack.winStrategy = text("win_strategy");
    pack.assumptionsAndConditions = text("assumptions_and_conditions");
    // Issue times are stored in UTC by bidDecisionPackObject and shown in local time here. The
    // fallback `now` is passed on unconverted.
    const std::optional<Instant> issued = Instant::parse(text("issued_at"));
    pack.issuedAt = issued && issued->isValid() ? issued->toUtc().toLocalTime() : now;
    return pack;
}

// With approver u2 and the copies u1 "P", u2 "Q", u1 "R", the result is the single copy u1 "R".
// Ids are compared exactly, and the pack's own list stays unchanged.
QList<BidPackRecipient> issuedCopies(const BidDecisionPack &pack) {
    QList<BidPackRecipient> copies;
    for (const BidPackRecipient &recipient : pack.ccRecipients) {
        if (recipient.userId == pack.approverUserId)
            continue;
        auto held = std::find_if(copies.begin(), copies.end(), [&recipient](const BidPackRecipient &copy) {
            return copy.userId == recipient.userId;
        });
        // Only the name is replaced, so a repeated user keeps the first position while the latest
        // name wins.
        if (held != copies.end())
            held->name = recipient.name;
        else
            copies << recipient;
    }
    return copies;
}

// Uses issuedCopies rather than the raw list, so the stored copies match the names that
// bidNoticeSummary reports.
QJsonObject bidDecisionPackObject(const BidDecisionPack &pack, const TenderRecord &tender) {
    QJsonArray copies;
    for (const BidPackRecipient &copy : issuedCopies(pack))
        copies.append(QJsonObject{{"user_id", copy.userId}, {"name", copy.name}});
    // The tender's values are copied in as they stand, so later edits to the tender do not change
    // what the approver was shown. Missing optional values are written as null, not left out.
    // fromTender does not read this part back.
    const QJsonObject snapshot{
        {"tender_name", tender.name},
        {"client", tender.client},
        {"tender_value", tender.tenderValue},
        {"tender_return_at", formatUtcIso(tender.returnDate.toUTC())},
        {"site_address", bid_decision_pack::optionalText(tender.siteAddress)},
        {"workstream", bid_decision_pack::optionalText(tender.workstream)},
        {"region", bid_decision_pack::optionalText(tender.region)},
        {"proposed_margin", tender.tenderMargin ? QJsonValue(*tender.tenderMargin) : QJsonValue()},
        {"lead_estimator", bid_decision_pack::optionalText(tender.estimator)}};
    return QJsonObject{{"version", 1},
                       {"issued_at", formatUtcIso(pack.issuedAt.toUTC())},
                       {"approver", pack.approver},
                       {"approver_user_id", pack.approverUserId},
                       {"cc_recipients", copies},
                       {"prepared_by", pack.preparedBy},
                       {"recommendation", bidPackRecommendationValue(pack.recommendation)},
                       {"executive_summary", pack.executiveSummary},
                       {"scope_and_procurement", pack.scopeAndProcurement},
                       {"strategic_fit", pack.strategicFit},
                       {"commercial_position", pack.commercialPosition},
                       {"tendering_capacity", pack.tenderingCapacity},
                       {"delivery_capacity", pack.deliveryCapacity},
                       {"key_risks", pack.keyRisks},
                       {"win_strategy", pack.winStrategy},
                       {"assumptions_and_conditions", pack.assumptionsAndConditions},
                       {"project_snapshot", snapshot}};
}

// Builds the text from the inside out: the copies and the snapshot first, each with its own key
// order, then the outer members around them. Serialising the object directly would sort the keys
// alphabetically. A key that none of the lists names does not reach the text.
QString bidDecisionPackText(const QJsonObject &object) {
    QStringList copies;
    // An entry that is not an object reads as an empty one and is written as {}.
    for (const auto list = object.value(QLatin1String("cc_recipients")).toArray(); const QJsonValue &copy : list)
        copies << bid_decision_pack::orderedText(copy.toObject(), {"user_id", "name"});
    const QString snapshot =
        bid_decision_pack::orderedText(object.value(QLatin1String("project_snapshot")).toObject(),
                                       {"tender_name", "client", "tender_value", "tender_return_at", "site_address",
                                        "workstream", "region", "proposed_margin", "lead_estimator"});
    QStringList members;
    for (const char *key :
         {"version", "issued_at", "approver", "approver_user_id", "cc_recipients", "prepared_by", "recommendation"}) {
        const QString name = QString::fromLatin1(key);
        // The copies need their own branch because valueText would sort the keys inside each one.
        // This member is written even when the object lacks it, as [], while the others are
        // skipped when absent.
        if (name == QLatin1String("cc_recipients"))
            members << bid_decision_pack::valueText(name) + QStringLiteral(":[") + copies.join(QLatin1Char(',')) +
                           QLatin1Char(']');
        else if (object.contains(name))
            members << bid_decision_pack::valueText(name) + QLatin1Char(':') +
                           bid_decision_pack::valueText(object.value(name));
    }
    for (const char *key : bid_decision_pack::sectionKeys) {
        const QString name = QString::fromLatin1(key);
        if (object.contains(name))
            members << bid_decision_pack::valueText(name) + QLatin1Char(':') +
                           bid_decision_pack::valueText(object.value(name));
    }
    // Always written, as {} when the object has no snapshot.
    members << bid_decision_pack::valueText(QStringLiteral("project_snapshot")) + QLatin1Char(':') + snapshot;
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Works on a copy, so the caller's object keeps its margin and can still be passed to
// bidDecisionPackText for the full text.
QString bidDecisionPackWorkflowText(const QJsonObject &object) {
    QJsonObject kept = object;
    QJsonObject snapshot = kept.value(QLatin1String("project_snapshot")).toObject();
    snapshot.insert(QStringLiteral("proposed_margin"), QJsonValue());
    // value() returned a copy of the snapshot, so the changed one has to be put back or the margin
    // would stay in the text.
    kept.insert(QStringLiteral("project_snapshot"), snapshot);
    return bidDecisionPackText(kept);
}

QString bidNoticeSummary(const BidDecisionPack &pack) {
    QStringList names;
    for (const BidPackRecipient &copy : issuedCopies(pack))
        names << copy.name;
    return QStringLiteral("Formal Bid/No-Bid decision pack issued to ") + pack.approver +
           (names.isEmpty() ? QString() : QStringLiteral(" and copied to ") + names.join(QStringLiteral(", "))) +
           QLatin1Char('.');
}

QString bidPackIssuedMessage(const BidDecisionPack &pack) {
    return QStringLiteral("Formal Bid/No-Bid pack issued to ") + pack.approver + QLatin1Char('.');
}

// The text is stored exactly as passed in, so the caller decides whether it holds the margin;
// bidDecisionPackWorkflowText gives the form without it.
TenderRecord tenderWithIssuedPack(const TenderRecord &tender, const BidDecisionPack &pack, const QString &packText) {
    // The change replaces the whole map, so it starts from the tender's current entries; building
    // it from an empty map would lose the others. An earlier pack under the same key is
    // overwritten.
    QMap<QString, QString> workflow = tender.workflowExceptions;
    workflow.insert(QStringLiteral("bid_decision_pack"), packText);
    TenderChanges changes;
    changes.bidDecision = BidGateDecision::awaitingApproval;
    changes.approver = pack.approver;
    changes.workflowExceptions = workflow;
    return copyWith(tender, changes);
}

// The number is already in percent and is not scaled: 12.5 gives "12.5%". A recorded margin of 0
// shows as "0.0%", since only an absent one is unconfirmed.
QString proposedMarginText(const std::optional<double> &margin) {
    return margin ? QString::number(*margin, 'f', 1) + QLatin1Char('%') : QStringLiteral("Not yet confirmed");
}

BidPackDraft bidPackDraft(const TenderRecord &tender, const QDateTime &now) {
    BidPackDraft draft;
    const bool hasEstimator = !bid_decision_pack::blank(tender.estimator);
    // The dates are used only as a pair. With just one of them set, the texts below treat the
    // programme dates as unconfirmed.
    const bool bothDates = tender.proposedStartDate && tender.proposedHandoverDate;
    const QString start = bothDates ? bid_decision_pack::dayText(*tender.proposedStartDate) : QString();
    const QString handover = bothDates ? bid_decision_pack::dayText(*tender.proposedHandoverDate) : QString();
    const QString money = pipelineMoney(tender.tenderValue);

    draft.preparedBy = tender.estimator.value_or(QString());
    draft.executiveSummary = tender.name + QStringLiteral(" for ") + tender.client +
                             QStringLiteral(". Formal authority is requested to continue pursuing and pricing this "
                                            "opportunity.");
    // Collecting the parts first means the separator appears only between two present ones; with
    // both blank the text is empty.
    QStringList scope;
    if (!bid_decision_pack::blank(tender.workstream))
        scope << *tender.workstream;
    if (!bid_decision_pack::blank(tender.siteAddress))
        scope << *tender.siteAddress;
    draft.scopeAndProcurement = scope.join(QStringLiteral(" · "));
    // A blank workstream is replaced by a stock phrase, while a blank region drops its "within"
    // phrase altogether.
    draft.strategicFit =
        QStringLiteral("System review: ") + tender.client + QStringLiteral(" opportunity in ") +
        (bid_decision_pack::blank(tender.workstream) ? QStringLiteral("an unclassified workstream")
                                                     : *tender.workstream) +
        (bid_decision_pack::blank(tender.region) ? QString() : QStringLiteral(" within ") + *tender.region) +
        QStringLiteral(". Confirm the strength of the existing client relationship, repeat-work "
                       "potential and alignment with the company target market before approval.");
    draft.commercialPosition =
        QStringLiteral("Current tender value ") + money +
        (tender.tenderMargin ? QStringLiteral(" with a proposed margin of ") + proposedMarginText(tender.tenderMargin)
                             : QString()) +
        QLatin1Char('.');

    // Counts whole days by the local calendar and clock: from Monday 10:00 to Thursday 09:00 is 2,
    // since the third day is not yet complete. The count is truncated toward zero, so it is
    // negative only once a full day has gone by.
    const int days = wholeDaysBetween(now, tender.returnDate);
    const QString estimatorSentence = hasEstimator
                                          ? *tender.estimator + QStringLiteral(" is allocated as lead estimator.")
                                          : QStringLiteral("No lead estimator is currently allocated.");
    const QString daysSentence =
        days < 0
            ? QStringLiteral("The recorded tender return date has passed and must be reviewed.")
            : QString::number(days) + QStringLiteral(" calendar day") + (days == 1 ? QString() : QStringLiteral("s")) +
                  QStringLiteral(" remain until the tender return.");
    // Both flags must be set for the positive sentence. Which of them is missing is told in the
    // key risks, where each has its own line.
    const QString deliverables =
        tender.programmePrepared && tender.labourModelPrepared
            ? QStringLiteral("Tender programme and labour model are prepared.")
            : QStringLiteral("Outstanding tender deliverables and internal review time must be confirmed before "
                             "approval.");
    draft.tenderingCapacity = QStringLiteral("System review: ") + estimatorSentence + QLatin1Char(' ') + daysSentence +
                              QLatin1Char(' ') + deliverables;

    // Starts with a space because it is appended directly to the full stop of either sentence
    // below.
    const QString masterProgramme = QStringLiteral(" The project will move to the main Master Programme only if "
                                                   "secured.");
    draft.deliveryCapacity =
        bothDates ? QStringLiteral("Pre-construction capacity is shown from ") + start + QStringLiteral(" to ") +
                        handover + QLatin1Char('.') + masterProgramme
                  : QStringLiteral("Pre-construction programme dates and operational capacity impact remain to be "
                                   "confirmed.") +
                        masterProgramme;

    QStringList risks;
    risks << QStringLiteral("System review: ") +
                 (bothDates
                      ? QStringLiteral("The opportunity is retained on the Pre-construction Master Programme "
                                       "from ") +
                            start + QStringLiteral(" to ") + handover + QLatin1Char('.')
                      : QStringLiteral("The opportunity is retained on the Pre-construction Master Programme, but "
                                       "proposed delivery dates are not yet confirmed."));
    // Each missing item adds its own sentence, and these tests are the same ones the sentences
    // above rely on. The closing sentence is used only when all four items are present, so the
    // list is never empty.
    QStringList gaps;
    if (!hasEstimator)
        gaps << QStringLiteral("Lead estimator is not allocated.");
    if (!tender.programmePrepared)
        gaps << QStringLiteral("Tender programme is not yet prepared.");
    if (!tender.labourModelPrepared)
        gaps << QStringLiteral("Operational labour model is not yet prepared.");
    if (!tender.tenderMargin)
        gaps << QStringLiteral("Proposed margin is not recorded.");
    if (gaps.isEmpty())
        gaps << QStringLiteral("Estimator, programme, labour model and proposed margin are recorded; director review "
                               "of contract, scope and delivery risk remains required.");
    // Appends the sentences one by one, not as a nested list, so the final join puts a single
    // space between all of them.
    risks << gaps;
    risks << QStringLiteral("Tender return is ") +
                 formatDateTimePattern(tender.returnDate.toLocalTime(), u"d MMM yyyy · HH:mm") + QLatin1Char('.');
    draft.keyRisks = risks.join(QLatin1Char(' '));

    QStringList win;
    win << QStringLiteral("System recommendation: lead with a deliverable programme, evidenced labour plan and a "
                          "clearly controlled commercial submission for ") +
               tender.client + QLatin1Char('.');
    // Left out when no estimator is named; the gap is already listed among the key risks.
    if (hasEstimator)
        win << QStringLiteral("Lead estimator: ") + *tender.estimator + QLatin1Char('.');
    win << QStringLiteral("Confirm client decision criteria, competitive position and any value-engineering "
                          "opportunity before issue.");
    draft.winStrategy = win.join(QLatin1Char(' '));
    draft.assumptions = QStringLiteral("Approval remains subject to review of the complete tender documents, contract "
                                       "conditions, programme, scope and any subsequent material change.");
    return draft;
}

} // namespace pellorin::preconstruction
