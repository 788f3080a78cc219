/*
 * Translates register statuses to their display words and back through one shared table, so
 * reading and writing use the same spelling.
 */
#include "features/records/domain/register_status.h"

#include <array>
#include <utility>

namespace pellorin::records {

namespace {

constexpr std::array<std::pair<RegisterStatus, QLatin1String>, 7> registerStatusWords{{
    {RegisterStatus::open, QLatin1String("Open")},
    {RegisterStatus::awaitingResponse, QLatin1String("Awaiting response")},
    {RegisterStatus::inReview, QLatin1String("In review")},
    {RegisterStatus::issued, QLatin1String("Issued")},
    {RegisterStatus::approved, QLatin1String("Approved")},
    {RegisterStatus::closed, QLatin1String("Closed")},
    {RegisterStatus::noActionRequired, QLatin1String("No action required")},
}};

} // namespace

// Outer spaces and letter case are ignored, so " in REVIEW " is inReview, but spacing inside the
// words must match.
RegisterStatus parseRegisterStatus(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[status, word] : registerStatusWords) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return status;
        }
    }
    return RegisterStatus::unknown;
}

// A status without a table row, such as unknown, reads as "Open", so unrecognised text does not
// survive a round trip.
QString registerStatusText(RegisterStatus status) {
    for (const auto &[known, word] : registerStatusWords) {
        if (known == status) {
            return QString(word);
        }
    }
    return QStringLiteral("Open");
}

} // namespace pellorin::records
