#pragma once

#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The director's side of a tender's bid / no-bid gate: what the "Bid / no-bid" step opens, the
// response checklist's rules, and what a recorded response changes on the tender.
namespace pellorin::preconstruction {

// What the "Bid / no-bid" step opens for a tender at its gate.
enum class BidApprovalRoute {
    issuePack,       // not asked yet: the decision pack
    alreadyApproved, // approved: only a message
    directorReview,  // awaiting the director, or holding an objection: the response
};
BidApprovalRoute bidApprovalRoute(BidGateDecision gate);
QString alreadyApprovedMessage(const TenderRecord &tender);

// The response checklist as it opens.
QStringList defaultBidGateQuestions();
// Support needs at least three ticks, or every question when there are fewer; never with none.
bool bidSupportEnabled(qsizetype ticked, qsizetype questions);
// "Support bid · N/M checks".
QString bidSupportText(qsizetype ticked, qsizetype questions);
// The trimmed notes, "Checklist reviewed:" and one "[Yes]" or "[Not confirmed]" line per question,
// empty lines dropped, one per line.
QString bidResponseNotes(const QString &notes, const QStringList &questions, const QSet<QString> &ticked);
// A company template's titles as the new question list: in the order given, each once.
QStringList questionsFromTemplate(const QStringList &titles);

// The director's answer: bid or noBid, with the composed notes.
struct BidGateResponse {
    BidGateDecision decision = BidGateDecision::bid;
    QString notes;
};

// The tender once the response is recorded at `recordedAt`: a bid keeps the status (a tender still
// awaiting the decision is approved to contact) with at least 0.05 progress; a No-bid goes back to
// the decision with none. The response is kept in the workflow map under "bid_director_response".
TenderUpdate bidResponseUpdate(const TenderRecord &tender, const BidGateResponse &response,
                               const QDateTime &recordedAt);
// The response as the workflow map stores it: {"decision", "notes", "recorded_at"} in that order.
QString bidDirectorResponseText(const BidGateResponse &response, const QDateTime &recordedAt);
// The journal summary and the page's message of a recorded response.
QString bidResponseSummary(const BidGateResponse &response);
QString bidResponseMessage(const TenderRecord &tender, const BidGateResponse &response);

} // namespace pellorin::preconstruction
