#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QString>

namespace pellorin::commercial {

// The status rules of a statement line. The contractor's status is free text; the client answers
// with one of six values; what a line counts as follows from the client's answer when there is one.

// The text trimmed; "agreed" in any case reads as "Approved".
QString normaliseApprovalStatus(const QString &text);
// The client's answer when it is exactly one of "Pending", "Approved", "Disputed", "Rejected",
// "Needs clarification" or "Breakdown requested" (after normalising), else "Pending".
QString clientResponseValue(const QString &text);
// The line status a client answer gives: the two questions become "Client review".
QString statusFromClientResponse(const QString &text);
// The line's effective status: from the client's answer when it is not blank, else the
// contractor's status as stored.
QString effectiveLineStatus(const CommercialLine &line);
// A line whose effective status holds "rejected" in any case: it moves no total.
bool isRejectedLine(const CommercialLine &line);

} // namespace pellorin::commercial
