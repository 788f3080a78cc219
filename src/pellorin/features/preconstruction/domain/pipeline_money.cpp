/*
 * Picks the millions or whole-pounds form from the amount before rounding, so 999,999.60 comes out
 * as "£1,000,000".
 */
#include "features/preconstruction/domain/pipeline_money.h"

#include "core/values/en_gb_format.h"

#include <cmath>

namespace pellorin::preconstruction {

QString pipelineMoney(double amount) {
    if (amount >= 1'000'000) {
        // 1,960,000 gives floor(19.6 + 0.5) = 20 tenths, so the carry reaches the whole part:
        // "£2.0m".
        const auto tenths = static_cast<qint64>(std::floor(amount / 100'000 + 0.5));
        return QStringLiteral("£%1.%2m").arg(tenths / 10).arg(tenths % 10);
    }
    const auto pounds = static_cast<qint64>(std::round(amount));
    if (pounds < 0)
        return QStringLiteral("-£") + formatGrouped(-pounds);
    return QStringLiteral("£") + formatGrouped(pounds);
}

} // namespace pellorin::preconstruction
