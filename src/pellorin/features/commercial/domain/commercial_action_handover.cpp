/*
 * Condenses a project action item into the values handed over to a commercial line: the client's
 * answer, the line status that follows from it, the response details and the journal. The answer
 * is normalised first, because the line status is derived from the normalised form.
 */
#include "features/commercial/domain/commercial_action_handover.h"

#include <QCborValue>

namespace pellorin::commercial {

// Only whole phrases match after trimming and lower-casing: "clarification" alone gives "Pending",
// as does any unknown or empty text.
QString normaliseCommercialActionStatus(const QString &text) {
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("approved") || key == QLatin1String("agreed")) {
        return QStringLiteral("Approved");
    }
    if (key == QLatin1String("disputed")) {
        return QStringLiteral("Disputed");
    }
    if (key == QLatin1String("rejected")) {
        return QStringLiteral("Rejected");
    }
    if (key == QLatin1String("needs clarification")) {
        return QStringLiteral("Needs clarification");
    }
    if (key == QLatin1String("breakdown requested")) {
        return QStringLiteral("Breakdown requested");
    }
    return QStringLiteral("Pending");
}

CommercialActionHandover CommercialActionHandover::fromAction(const ProjectActionItem &item) {
    CommercialActionHandover handover;
    // The item's own status is used only when the client status is blank: a blank one with status
    // "Agreed" gives "Approved". An unrecognised client status does not fall back and becomes
    // "Pending".
    const QString answer = item.clientStatus.trimmed().isEmpty() ? item.status : item.clientStatus;
    handover.clientStatus = normaliseCommercialActionStatus(answer);
    const bool askedAgain = handover.clientStatus == QLatin1String("Needs clarification") ||
                            handover.clientStatus == QLatin1String("Breakdown requested");
    // A question from the client is no decision, so the line goes to "Client review" while
    // clientStatus keeps what was asked.
    handover.lineStatus = askedAgain ? QStringLiteral("Client review") : handover.clientStatus;
    handover.clientComment = item.clientComment.value_or(QString()).trimmed();
    handover.clientResponder = item.clientResponder.value_or(QString()).trimmed();
    // A missing or invalid time leaves the field at its default.
    if (item.clientRespondedAt && item.clientRespondedAt->isValid()) {
        handover.clientRespondedAt = item.clientRespondedAt->toIsoUtc();
    }
    handover.evidenceNote = item.evidenceNote.value_or(QString()).trimmed();
    // Entries are converted from CBOR to JSON one by one and keep their order.
    for (const QCborMap &entry : item.clientJournal) {
        handover.journal.append(QCborValue(entry).toJsonValue().toObject());
    }
    return handover;
}

} // namespace pellorin::commercial
