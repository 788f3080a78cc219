/*
 * Reads a written answer into a VariationAnswer and gives the text for one. Both directions fall
 * back to pending, so unknown text raises no error and looks the same as a real "Pending". Three
 * words read as approved but one is written, so "Signed off" comes back as "Approved".
 */
#include "model/projects/domain/variation_answer.h"

#include <QLatin1String>

#include <array>
#include <utility>

namespace pellorin {

namespace {

constexpr std::array<std::pair<QLatin1String, VariationAnswer>, 7> variationAnswerWords{{
    {QLatin1String("Approved"), VariationAnswer::approved},
    {QLatin1String("Accepted"), VariationAnswer::approved},
    {QLatin1String("Signed off"), VariationAnswer::approved},
    {QLatin1String("Rejected"), VariationAnswer::rejected},
    {QLatin1String("Not required"), VariationAnswer::notRequired},
    {QLatin1String("Breakdown requested"), VariationAnswer::breakdownRequested},
    {QLatin1String("Pending"), VariationAnswer::pending},
}};

} // namespace

VariationAnswer parseVariationAnswer(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[word, answer] : variationAnswerWords) {
        // The whole trimmed text must match: " SIGNED OFF " is approved, but "Approved by client"
        // matches no word and ends as pending.
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return answer;
        }
    }
    return VariationAnswer::pending;
}

QString variationAnswerText(VariationAnswer answer) {
    switch (answer) {
    case VariationAnswer::approved: return QStringLiteral("Approved");
    case VariationAnswer::rejected: return QStringLiteral("Rejected");
    case VariationAnswer::notRequired: return QStringLiteral("Not required");
    case VariationAnswer::breakdownRequested: return QStringLiteral("Breakdown requested");
    case VariationAnswer::pending: break;
    }
    return QStringLiteral("Pending");
}

} // namespace pellorin
