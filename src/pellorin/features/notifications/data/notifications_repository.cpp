/*
 * Builds the queries for one user's notifications and runs them against the backend. Listing and
 * counting share a base query, so both stay on the same recipient, and both give up after the read
 * limit. Marking read is a remote call followed by a change notice, which makes the providers
 * fetch list and count again.
 */
#include "features/notifications/data/notifications_repository.h"

#include "async/timeout.h"

namespace pellorin::notifications {

namespace {

RowQuery notificationsOf(const QString &userId) {
    RowQuery query;
    query.table = QStringLiteral("user_notifications");
    query.filters = {eqFilter("recipient_id", userId)};
    query.orderBy = QStringLiteral("created_at");
    query.descending = true;
    query.limit = NotificationsRepository::listLimit;
    return query;
}

RowQuery unreadOf(const QString &userId) {
    RowQuery query = notificationsOf(userId);
    query.filters.append(isNullFilter("read_at"));
    // The count has to cover every unread row, so the order and the limit go: with 350 unread, a
    // limit of 200 could cap it.
    query.orderBy.reset();
    query.limit.reset();
    return query;
}

QJsonObject readParameters(const std::optional<QString> &id) {
    return id ? QJsonObject{{QStringLiteral("p_id"), *id}} : QJsonObject();
}

} // namespace

QCoro::Task<QList<AppNotification>> NotificationsRepository::list(QString userId) {
    const QJsonArray rows = co_await async::withTimeout(m_backend->select(notificationsOf(userId)), readLimit,
                                                        QStringLiteral("Loading notifications timed out."));
    QList<AppNotification> notifications;
    for (const QJsonValue &row : rows) {
        notifications.append(AppNotification::fromJson(row.toObject()));
    }
    co_return notifications;
}

QCoro::Task<qint64> NotificationsRepository::countUnread(QString userId) {
    co_return co_await async::withTimeout(m_backend->count(unreadOf(userId)), readLimit,
                                          QStringLiteral("Counting notifications timed out."));
}

QCoro::Task<> NotificationsRepository::markRead(std::optional<QString> id) {
    co_await m_backend->rpc(QStringLiteral("read_user_notification"), readParameters(id));
    // Reached only when the call succeeded; if it throws, nothing is fetched again.
    m_changes.notifyChanged();
}

} // namespace pellorin::notifications
