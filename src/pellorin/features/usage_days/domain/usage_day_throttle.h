#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace pellorin::usage_days {

// What a usage-day report attempt can see of the application at that moment.
struct UsageDaySituation {
    bool mounted = true;
    // None while the application's life-cycle state is not yet known.
    std::optional<bool> resumed;
    bool supportWorkspaceSet = false;
    std::optional<QString> userId;
    std::optional<QString> userEmail;
    std::optional<QString> workspaceId;
};

// Decides when a usage day is reported: once per user and workspace at first, then at most every
// 15 minutes. The platform owner's own account and support views are never reported.
class UsageDayThrottle {
public:
    static constexpr qint64 intervalSeconds = 900;

    explicit UsageDayThrottle(QString ownerEmail = {});

    // Whether a rebuild finds a state worth scheduling an attempt for.
    bool isReportable(const UsageDaySituation &situation) const;

    // The workspace id to report now, or none. A positive answer records the key and time before
    // the caller sends, so a burst of presses sends one report.
    std::optional<QString> attempt(const UsageDaySituation &situation, const QDateTime &now);

private:
    QString m_ownerEmail;
    std::optional<QString> m_lastKey;
    std::optional<QDateTime> m_lastReportedAt;
};

} // namespace pellorin::usage_days
