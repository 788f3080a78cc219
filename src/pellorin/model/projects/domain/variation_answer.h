#pragma once

#include <QString>
#include <QStringView>

namespace pellorin {

// The client's answer to a variation, as a variation record stores it (its client status, or its own
// status when the client has not answered).
enum class VariationAnswer {
    approved, // "Approved", "Accepted" or "Signed off"
    rejected,
    notRequired,
    breakdownRequested,
    pending, // "Pending", and any other text
};

// Reads a stored answer: its exact words, whatever their case and the spaces around them; any other
// text, a longer one that merely holds an answer's word included, is `pending`.
VariationAnswer parseVariationAnswer(QStringView text);

// "Approved", "Rejected", "Not required", "Breakdown requested" or "Pending".
QString variationAnswerText(VariationAnswer answer);

} // namespace pellorin
