/*
 * Turns a listing row into a decision pack, and stored decision words into the labels people read.
 * fromJson() starts from a default-constructed value and lets each text that is present replace
 * its default, so a sparse row still gives a usable pack. The two label functions form a chain:
 * recommendationLabel() maps the camel-case spellings onto the underscore ones and leaves the
 * wording to decisionLabel().
 */
#include "model/preconstruction/domain/bid_approval_notification.h"

#include "core/values/json_value_text.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

namespace pellorin {

BidApprovalNotification BidApprovalNotification::fromJson(const QJsonObject &row) {
    BidApprovalNotification n;
    n.id = jsonValueText(row.value(QLatin1String("id")));
    n.tenderId = jsonValueText(row.value(QLatin1String("tender_id")));
    // toObject() gives an empty object when no tender is embedded, so both names then keep their
    // struct defaults.
    const QJsonObject tender = row.value(QLatin1String("intelligence_tenders")).toObject();
    n.tenderName = trimmedJsonText(tender.value(QLatin1String("tender_name"))).value_or(n.tenderName);
    n.clientName = trimmedJsonText(tender.value(QLatin1String("client_name"))).value_or(n.clientName);
    n.notificationRole = trimmedJsonText(row.value(QLatin1String("notification_role"))).value_or(n.notificationRole);
    n.status = trimmedJsonText(row.value(QLatin1String("status"))).value_or(n.status);
    n.recommendation = trimmedJsonText(row.value(QLatin1String("recommendation"))).value_or(n.recommendation);
    n.decisionOutcome = trimmedJsonText(row.value(QLatin1String("decision_outcome")));
    n.responseNotes = trimmedJsonText(row.value(QLatin1String("response_notes")));
    n.decisionSnapshot = row.value(QLatin1String("decision_snapshot")).toObject();
    n.sentAt = precon::dateTime(row.value(QLatin1String("sent_at"))).value_or(QDateTime::currentDateTime());
    n.readAt = precon::dateTime(row.value(QLatin1String("read_at")));
    return n;
}

namespace bidapproval {

QString decisionLabel(const QString &decision) {
    if (decision == QLatin1String("no_bid")) {
        return QStringLiteral("No Bid");
    }
    if (decision == QLatin1String("conditional_bid")) {
        return QStringLiteral("Conditional Bid");
    }
    return QStringLiteral("Bid");
}

QString recommendationLabel(const QString &recommendation) {
    if (recommendation == QLatin1String("noBid")) {
        return decisionLabel(QStringLiteral("no_bid"));
    }
    if (recommendation == QLatin1String("conditionalBid")) {
        return decisionLabel(QStringLiteral("conditional_bid"));
    }
    // Underscore spellings pass straight through; unrecognised text ends as "Bid", while a
    // recommendation missing from the row was already read as "conditionalBid".
    return decisionLabel(recommendation);
}

} // namespace bidapproval
} // namespace pellorin
