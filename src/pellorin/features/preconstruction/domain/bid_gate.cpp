/*
 * Decides what a tender's bid gate opens, composes the director's checklist answer and works out
 * what that answer changes. The question list comes from the defaults or a template, the ticks
 * decide whether support is enabled, and bidResponseNotes folds both into the notes of a response.
 * bidResponseUpdate then derives the changed tender, the matching database columns and the journal
 * entry in one step. Nothing is saved here; the caller receives the values.
 */
#include "features/preconstruction/domain/bid_gate.h"

#include "core/values/instant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace pellorin::preconstruction {

BidApprovalRoute bidApprovalRoute(BidGateDecision gate) {
    switch (gate) {
    case BidGateDecision::notRequested: return BidApprovalRoute::issuePack;
    case BidGateDecision::bid: return BidApprovalRoute::alreadyApproved;
    case BidGateDecision::awaitingApproval:
    case BidGateDecision::noBid: return BidApprovalRoute::directorReview;
    }
    return BidApprovalRoute::issuePack;
}

QString alreadyApprovedMessage(const TenderRecord &tender) {
    return tender.name + QStringLiteral(" already has approval to Bid.");
}

QStringList defaultBidGateQuestions() {
    return {QStringLiteral("Known scope and opportunity evidence reviewed"),
            QStringLiteral("Pre-construction capacity provisionally confirmed"),
            QStringLiteral("Delivery capacity checked against Master Programme"),
            QStringLiteral("Known commercial risk and likely contract route reviewed"),
            QStringLiteral("Client and relationship route considered")};
}

// With 5 questions 3 ticks are enough, with 2 both are needed. The first test matters for an empty
// list, where the minimum is 0 and zero ticks would otherwise pass.
bool bidSupportEnabled(qsizetype ticked, qsizetype questions) {
    return questions >= 1 && ticked >= std::min<qsizetype>(questions, 3);
}

QString bidSupportText(qsizetype ticked, qsizetype questions) {
    return QStringLiteral("Support bid · ") + QString::number(ticked) + QLatin1Char('/') + QString::number(questions) +
           QStringLiteral(" checks");
}

// Ticks are matched by the exact question text, so a tick whose question is no longer in the list
// is ignored. Lines follow the order of the questions.
QString bidResponseNotes(const QString &notes, const QStringList &questions, const QSet<QString> &ticked) {
    QStringList lines;
    if (!notes.trimmed().isEmpty())
        lines << notes.trimmed();
    lines << QStringLiteral("Checklist reviewed:");
    for (const QString &question : questions)
        lines << (ticked.contains(question) ? QStringLiteral("[Yes] ") : QStringLiteral("[Not confirmed] ")) + question;
    return lines.join(QLatin1Char('\n'));
}

// Repeats are dropped because ticks are kept by text: two equal questions could not be ticked
// separately.
QStringList questionsFromTemplate(const QStringList &titles) {
    QStringList questions;
    for (const QString &title : titles) {
        if (!questions.contains(title))
            questions << title;
    }
    return questions;
}

QString bidDirectorResponseText(const BidGateResponse &response, const QDateTime &recordedAt) {
    // Written by hand so that the keys keep their order.
    const auto quoted = [](const QString &text) {
        // Wrapping the text in an array lets Qt quote and escape it; the brackets are then cut
        // off.
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    return QStringLiteral("{\"decision\":") + quoted(bidGateDatabaseValue(response.decision)) +
           QStringLiteral(",\"notes\":") + quoted(response.notes) + QStringLiteral(",\"recorded_at\":") +
           quoted(formatUtcIso(recordedAt.toUTC())) + QLatin1Char('}');
}

// The tender and the columns are filled from the same local values, so the record in memory and
// the row to be written agree.
TenderUpdate bidResponseUpdate(const TenderRecord &tender, const BidGateResponse &response,
                               const QDateTime &recordedAt) {
    const bool bid = response.decision == BidGateDecision::bid;
    // These starting values are the outcome of any answer other than a bid.
    TenderWorkStatus status = TenderWorkStatus::decisionRequired;
    double progress = 0;
    if (bid) {
        status =
            tender.status == TenderWorkStatus::decisionRequired ? TenderWorkStatus::approvedToContact : tender.status;
        // Progress is only ever raised here: 0.02 becomes 0.05, while 0.4 stays 0.4.
        progress = std::max(tender.progress, 0.05);
    }
    // Both the tender and the column receive the whole map, so it begins as a copy that keeps the
    // other entries, the decision pack among them.
    QMap<QString, QString> workflow = tender.workflowExceptions;
    workflow.insert(QStringLiteral("bid_director_response"), bidDirectorResponseText(response, recordedAt));
    TenderChanges changes;
    changes.bidDecision = response.decision;
    changes.status = status;
    changes.progress = progress;
    changes.workflowExceptions = workflow;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    QJsonObject map;
    for (auto it = workflow.cbegin(); it != workflow.cend(); ++it)
        map.insert(it.key(), it.value());
    update.columns = QJsonObject{{"bid_gate_status", bidGateDatabaseValue(response.decision)},
                                 {"status", tenderStatusDatabaseValue(status)},
                                 {"progress", progress},
                                 {"workflow_exceptions", map}};
    update.eventType = QStringLiteral("bid_decision_recorded");
    update.summary = bidResponseSummary(response);
    return update;
}

// Notes of spaces only add nothing, not even the separating space.
QString bidResponseSummary(const BidGateResponse &response) {
    const QString notes = response.notes.trimmed();
    return bidGateLabel(response.decision) + QStringLiteral(" recorded.") +
           (notes.isEmpty() ? QString() : QLatin1Char(' ') + notes);
}

QString bidResponseMessage(const TenderRecord &tender, const BidGateResponse &response) {
    return tender.name + QStringLiteral(": ") + bidGateLabel(response.decision) + QStringLiteral(" recorded.");
}

} // namespace pellorin::preconstruction
