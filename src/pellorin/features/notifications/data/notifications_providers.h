#pragma once

#include "core/session/auth_state.h"
#include "features/notifications/data/notifications_repository.h"
#include "model/programme/data/team_sheet_providers.h"
#include "shared/sync/background_sync.h"
#include "state/change_notice.h"
#include "state/future_provider.h"

namespace pellorin::notifications {

// Told by the notifications repository when it marks notifications read.
inline const state::ChangeNotice notificationsChanged{QStringLiteral("notificationsChanged")};

inline const state::Provider<std::shared_ptr<NotificationsRepository>> notificationsRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<NotificationsRepository>(backend, notificationsChanged.notifier(ref))
                       : std::shared_ptr<NotificationsRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("notificationsRepositoryProvider")};

// The signed-in user's notifications, newest first (at most 200); fetched again on every refresh
// pulse, on every change of the signed-in user, after they are marked read and after a Team Plan
// publication (which sends notices). Empty when nobody is signed in.
inline const state::FutureProvider<QList<AppNotification>> appNotificationsProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<AppNotification>> {
        ref.watch(backgroundSyncPulseProvider);
        notificationsChanged.watch(ref);
        teamPlanChanged.watch(ref);
        const auto userId = ref.watch(signedInUserIdProvider);
        const auto repository = ref.watch(notificationsRepositoryProvider);
        if (!userId || !repository) {
            co_return QList<AppNotification>();
        }
        co_return co_await repository->list(*userId);
    },
    state::Lifetime::KeepAlive, QStringLiteral("appNotificationsProvider")};

// The backend's count of the user's unread notifications; recounted with every fetch of the list.
inline const state::FutureProvider<qint64> notificationUnreadCountProvider{
    [](state::Ref &ref) -> QCoro::Task<qint64> {
        ref.watch(appNotificationsProvider);
        const auto userId = ref.watch(signedInUserIdProvider);
        const auto repository = ref.watch(notificationsRepositoryProvider);
        if (!userId || !repository) {
            co_return 0;
        }
        co_return co_await repository->countUnread(*userId);
    },
    state::Lifetime::KeepAlive, QStringLiteral("notificationUnreadCountProvider")};

// The unread count the screens show: the latest backend count (kept while a recount runs or after
// one failed), else the loaded notifications that are unread.
inline const state::Provider<qint64> unreadAppNotificationsProvider{
    [](state::Ref &ref) -> qint64 {
        const auto counted = ref.watch(notificationUnreadCountProvider);
        if (const qint64 *count = counted.valuePtr()) {
            return *count;
        }
        const auto loaded = ref.watch(appNotificationsProvider);
        qint64 unread = 0;
        if (const auto *list = loaded.valuePtr()) {
            for (const AppNotification &notification : *list) {
                unread += notification.read ? 0 : 1;
            }
        }
        return unread;
    },
    state::Lifetime::KeepAlive, QStringLiteral("unreadAppNotificationsProvider")};

} // namespace pellorin::notifications
