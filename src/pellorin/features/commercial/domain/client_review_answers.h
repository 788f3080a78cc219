#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::commercial {

// What a client's review of a statement may change, and how a submission writes it into the
// document. The client answers a line with one of six responses and a comment; a submission
// normalises every line's response and stamps only the lines the client was shown.

// The six responses in the order the review offers them, "Pending" first.
const QStringList &clientResponseValues();

// The statement's provisional sums the client is shown (priced omit or add), in stored order.
QList<CommercialLine> reviewedProvisionalSums(const CommercialDocument &statement);

// A chosen response: `client_status` the response ("Pending" when blank) and `status` the one it
// gives.
void chooseClientResponse(CommercialLine &line, const QString &response);

// Writes a submission into `document` for the lines of `statement` (a view of the document, or the
// document itself), matched by section and id. Every such line's response is normalised (anything
// that is not one of the six is "Pending") and its `status` follows; a line the client was shown
// (a reviewed provisional sum or a variation) that holds a comment or a response other than
// "Pending" also gets the responder, signature and `now` and a client journal entry unless it
// repeats the latest. Lines the client was not shown are never stamped: nobody approved them here.
void applyClientReviewSubmission(CommercialDocument &document, const CommercialDocument &statement, const QString &now,
                                 const QString &responder, const QString &signature);

} // namespace pellorin::commercial
