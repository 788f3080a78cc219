#include "model/records/domain/register_status.h"

#include <array>
#include <utility>

namespace pellorin::records {

namespace {

// Each status's own word first: the one the register shows. The words after it are older spellings
// records still carry and read as that status.
constexpr std::array<std::pair<RegisterStatus, QLatin1String>, 10> registerStatusWords{{
    {RegisterStatus::open, QLatin1String("Open")},
    {RegisterStatus::awaitingResponse, QLatin1String("Awaiting response")},
    {RegisterStatus::inReview, QLatin1String("In review")},
    {RegisterStatus::issued, QLatin1String("Issued")},
    {RegisterStatus::approved, QLatin1String("Approved")},
    {RegisterStatus::closed, QLatin1String("Closed")},
    {RegisterStatus::noActionRequired, QLatin1String("No action required")},
    {RegisterStatus::open, QLatin1String("Reopened")},
    {RegisterStatus::closed, QLatin1String("Complete")},
    {RegisterStatus::closed, QLatin1String("Completed")},
}};

} // namespace

RegisterStatus parseRegisterStatus(QStringView text) {
    const QStringView trimmed = text.trimmed();
    for (const auto &[status, word] : registerStatusWords) {
        if (trimmed.compare(word, Qt::CaseInsensitive) == 0) {
            return status;
        }
    }
    return RegisterStatus::unknown;
}

QString registerStatusText(RegisterStatus status) {
    for (const auto &[known, word] : registerStatusWords) {
        if (known == status) {
            return QString(word);
        }
    }
    return QStringLiteral("Open");
}

} // namespace pellorin::records
