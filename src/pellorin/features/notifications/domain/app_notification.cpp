/*
 * Turns one backend row into a notification, throwing on a bad required field but tolerating a
 * missing kind or an unreadable week.
 */
#include "features/notifications/domain/app_notification.h"

#include "core/values/instant.h"
#include "core/values/row_reader.h"

namespace pellorin::notifications {

namespace {
constexpr auto notificationsTable = "user_notifications";
}

AppNotification AppNotification::fromJson(const QJsonObject &row) {
    AppNotification notification;
    notification.id = rows::requiredText(row, "id", notificationsTable);
    notification.title = rows::requiredText(row, "title", notificationsTable);
    notification.body = rows::requiredText(row, "body", notificationsTable);
    notification.kind = rows::optionalText(row, "kind", notificationsTable).value_or(QStringLiteral("team_plan"));
    // Only the date part is parsed, so "2025-03-10T00:00:00" gives 10 March 2025. Text that is no
    // valid date leaves the week empty instead of failing the row.
    if (const auto week = rows::textForm(row.value(QStringLiteral("week_start")))) {
        const QDate date = QDate::fromString(week->left(10), Qt::ISODate);
        if (date.isValid()) {
            notification.weekStart = date;
        }
    }
    // Strict: a notification without a readable time fails the whole list.
    const auto created = Instant::parse(rows::requiredText(row, "created_at", notificationsTable));
    if (!created) {
        throw RowTypeError(QStringLiteral("user_notifications.created_at is not a date and time."));
    }
    notification.createdAt = created->toUtc();
    const QJsonValue readAt = row.value(QStringLiteral("read_at"));
    // Any value in read_at counts as read, and the time itself is not parsed or kept. An absent
    // key and a JSON null both mean unread.
    notification.read = !readAt.isNull() && !readAt.isUndefined();
    return notification;
}

} // namespace pellorin::notifications
