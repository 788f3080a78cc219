#pragma once

#include "core/backend/accounts_backend.h"
#include "features/notifications/domain/app_notification.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::notifications {

// Reads the signed-in user's notifications and marks them read (telling the notifications' readers,
// `changes`). Rows are created by the backend.
class NotificationsRepository {
public:
    static constexpr std::chrono::milliseconds readLimit{5000};
    static constexpr int listLimit = 200;

    explicit NotificationsRepository(std::shared_ptr<AccountsBackend> backend, state::ChangeNotifier changes = {})
        : m_backend(std::move(backend)), m_changes(std::move(changes)) { }

    // The user's newest notifications, at most 200, within 5 s.
    QCoro::Task<QList<AppNotification>> list(QString userId);
    // The backend's count of the user's unread notifications (over all of them), within 5 s.
    QCoro::Task<qint64> countUnread(QString userId);
    // Marks one notification read, or all of the user's when `id` is none.
    QCoro::Task<> markRead(std::optional<QString> id);

private:
    std::shared_ptr<AccountsBackend> m_backend;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin::notifications
