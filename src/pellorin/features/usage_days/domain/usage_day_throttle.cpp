/*
 * Gates a report on the situation first and on the remembered key and time second; a refused
 * attempt changes neither, so it does not delay the next one.
 */
#include "features/usage_days/domain/usage_day_throttle.h"

namespace pellorin::usage_days {

UsageDayThrottle::UsageDayThrottle(QString ownerEmail) : m_ownerEmail(ownerEmail.trimmed().toLower()) { }

bool UsageDayThrottle::isReportable(const UsageDaySituation &s) const {
    if (s.supportWorkspaceSet || !s.userId || !s.workspaceId) {
        return false;
    }
    const QString email = s.userEmail.value_or(QString()).toLower();
    return m_ownerEmail.isEmpty() || email != m_ownerEmail;
}

std::optional<QString> UsageDayThrottle::attempt(const UsageDaySituation &s, const QDateTime &now) {
    // An unknown life-cycle state passes; only a known false stops the attempt.
    if (!s.mounted || (s.resumed.has_value() && !*s.resumed)) {
        return std::nullopt;
    }
    if (!isReportable(s)) {
        return std::nullopt;
    }
    const QString key = *s.userId + QLatin1Char('/') + *s.workspaceId;
    // After a report at 12:00:00, 12:14:59 (899 seconds) is refused and 12:15:00 (900) passes;
    // another user or workspace passes at once.
    const bool due = key != m_lastKey || !m_lastReportedAt || m_lastReportedAt->secsTo(now) >= intervalSeconds;
    if (!due) {
        return std::nullopt;
    }
    m_lastKey = key;
    m_lastReportedAt = now;
    return s.workspaceId;
}

} // namespace pellorin::usage_days
