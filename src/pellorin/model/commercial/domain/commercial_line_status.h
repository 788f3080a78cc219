#pragma once

#include <QStringList>
#include <QStringView>

namespace pellorin {

// The client's status of a provisional-sum or variation line of a financial statement, as stored.
enum class CommercialLineStatus {
    submitted,
    pending,
    clientReview,
    approved,
    partApproved,
    agreed,
    rejected,
    disputed,
    withdrawn,
    needsClarification,
    breakdownRequested,
    unknown, // any other text: counted as neither approved nor pending
};

// Reads a stored status: its exact words, whatever their case and the spaces around them; any other
// text, a longer one that merely holds a status word included, is `unknown`.
CommercialLineStatus parseCommercialLineStatus(QStringView text);

// Approved movement: approved, part-approved or agreed lines.
bool countsAsApproved(CommercialLineStatus status);
// Pending movement: lines pending, in client review or disputed.
bool countsAsPending(CommercialLineStatus status);
// Still open with the client: the pending movement's lines, and those the client asked to have
// clarified or broken down.
bool awaitsClientAnswer(CommercialLineStatus status);

// The stored words of every status `holds` is true of, as the parser reads them ("Approved", "Part
// approved", "Agreed" for `countsAsApproved`): what a spreadsheet's criteria list to match the same lines.
QStringList commercialLineStatusWords(bool (*holds)(CommercialLineStatus));

} // namespace pellorin
