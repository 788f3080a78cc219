#pragma once

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin {

// One company's recorded use of one device group over the chosen period, as the backend counted it.
struct SubscriberUsageGroup {
    QString workspaceId;
    QString deviceGroup; // "desktop" or "mobile_tablet"
    qint64 activeDays = 0;
    qint64 activeMembers = 0;
    qint64 memberDays = 0;
    QDate lastUsedOn;
    bool operator==(const SubscriberUsageGroup &) const = default;
};

namespace subscriber_usage {

inline const QString desktopGroup = QStringLiteral("desktop");
inline const QString mobileTabletGroup = QStringLiteral("mobile_tablet");

// The periods the owner may choose, in days.
inline const QList<int> periods{30, 90, 365};

// Every row of the answer; throws RowTypeError when the answer is no list of complete
// rows (every key present with its type, the last use a "yyyy-MM-dd" date).
QList<SubscriberUsageGroup> groupsFromRows(const QJsonValue &answer);

// The rows by workspace id and then device group; a later row for the same pair replaces an earlier.
QHash<QString, QHash<QString, SubscriberUsageGroup>> indexed(const QList<SubscriberUsageGroup> &groups);

// One device line: "No recorded activity" without a row, else "2 active days · 1 member · 3 member-days ·
// Last used 5 Jun 2026".
QString deviceUsageText(const std::optional<SubscriberUsageGroup> &group);

} // namespace subscriber_usage

} // namespace pellorin::admin
