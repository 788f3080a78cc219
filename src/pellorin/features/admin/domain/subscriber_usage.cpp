/*
 * Turns the backend's usage rows into typed groups, looks them up by company and device, and words
 * one device's line. Reading is strict: groupsFromRows checks each field through the required
 * helpers and throws RowTypeError at the first one that does not fit. indexed and deviceUsageText
 * then work on groups without checking them again.
 */
#include "features/admin/domain/subscriber_usage.h"

#include "core/errors/app_error.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"

#include <QJsonObject>

#include <cmath>

namespace pellorin::admin::subscriber_usage {

namespace {

// Missing and null are treated alike, and the message names the key so that a changed answer can
// be traced.
QJsonValue required(const QJsonObject &row, const char *key) {
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        throw RowTypeError(QString::fromStdString(std::string("A usage row has no ") + key + "."));
    }
    return value;
}

QString requiredText(const QJsonObject &row, const char *key) {
    const QJsonValue value = required(row, key);
    if (!value.isString()) {
        throw RowTypeError(QString::fromStdString(std::string("A usage row's ") + key + " is not a text."));
    }
    return value.toString();
}

qint64 requiredCount(const QJsonObject &row, const char *key) {
    const QJsonValue value = required(row, key);
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0) {
        throw RowTypeError(QString::fromStdString(std::string("A usage row's ") + key + " is not a whole number."));
    }
    return qint64(number);
}

} // namespace

QList<SubscriberUsageGroup> groupsFromRows(const QJsonValue &answer) {
    // An empty list is a valid answer and gives no groups; null or an object throws.
    if (!answer.isArray()) {
        throw RowTypeError(QStringLiteral("The usage answer is not a list."));
    }
    QList<SubscriberUsageGroup> groups;
    // One bad row rejects the whole answer, so a caller gets either every row or an exception, not
    // a partial list.
    for (const auto elements = answer.toArray(); const QJsonValue &element : elements) {
        if (!element.isObject()) {
            throw RowTypeError(QStringLiteral("A usage row is not an object."));
        }
        const QJsonObject row = element.toObject();
        SubscriberUsageGroup group;
        group.workspaceId = requiredText(row, "workspace_id");
        group.deviceGroup = requiredText(row, "device_group");
        group.activeDays = requiredCount(row, "active_days");
        group.activeMembers = requiredCount(row, "active_members");
        group.memberDays = requiredCount(row, "member_days");
        group.lastUsedOn = QDate::fromString(requiredText(row, "last_used_on"), Qt::ISODate);
        // QDate::fromString reports unreadable text as an invalid date instead of throwing, so the
        // check has to be made here.
        if (!group.lastUsedOn.isValid()) {
            throw RowTypeError(QStringLiteral("A usage row's last_used_on is not a date."));
        }
        groups.append(std::move(group));
    }
    return groups;
}

QHash<QString, QHash<QString, SubscriberUsageGroup>> indexed(const QList<SubscriberUsageGroup> &groups) {
    QHash<QString, QHash<QString, SubscriberUsageGroup>> index;
    for (const SubscriberUsageGroup &group : groups) {
        // The outer lookup creates a company's inner hash at its first row; insert then overwrites
        // an earlier group for the same device.
        index[group.workspaceId].insert(group.deviceGroup, group);
    }
    return index;
}

QString deviceUsageText(const std::optional<SubscriberUsageGroup> &group) {
    // None stands for a company and device pair that has no row, which differs from a row whose
    // counts are 0.
    if (!group) {
        return QStringLiteral("No recorded activity");
    }
    return countText(group->activeDays, QStringLiteral("active day"), QStringLiteral("active days")) +
           QStringLiteral(" · ") +
           countText(group->activeMembers, QStringLiteral("member"), QStringLiteral("members")) +
           QStringLiteral(" · ") +
           countText(group->memberDays, QStringLiteral("member-day"), QStringLiteral("member-days")) +
           QStringLiteral(" · Last used ") + formatDatePattern(group->lastUsedOn, u"d MMM yyyy");
}

} // namespace pellorin::admin::subscriber_usage
