#pragma once

#include "features/notifications/domain/app_notification.h"

#include <QCoroTask>
#include <QDate>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::notifications {

// Opens the published team plan of a week (none: the latest); given by screens that can show it.
using OpenTeamPlan = std::function<QCoro::Task<>(std::optional<QDate> weekStart)>;

// The bell with the unread count; pressing it opens the inbox.
class AppNotificationsButton : public QToolButton {
    Q_OBJECT

public:
    explicit AppNotificationsButton(OpenTeamPlan onOpenTeamPlan = {}, QWidget *parent = nullptr);
    qint64 shownCount() const { return m_count; }

private:
    void setCount(qint64 count);

    OpenTeamPlan m_onOpenTeamPlan;
    QLabel *m_badge = nullptr;
    qint64 m_count = 0;
};

// What tapping a row of the inbox does: a filing deadline is marked read at once; any other
// notification first opens its week's team plan, and nothing happens without a way to open it.
QCoro::Task<> openAppNotification(state::ProviderContainer &container, AppNotification notification,
                                  OpenTeamPlan onOpenTeamPlan);
// Marks every notification read and fetches the list again.
QCoro::Task<> markAllAppNotificationsRead(state::ProviderContainer &container);

// The inbox dialog ("Notifications") over `parent`.
void showAppNotificationsInbox(QWidget *parent, OpenTeamPlan onOpenTeamPlan = {});

// The scope around every page that keeps the host's application badge on the unread count: the
// count is sent ("setNotificationBadge") only when it differs from the last one sent.
class AppNotificationBadgeScope : public QWidget {
    Q_OBJECT

public:
    explicit AppNotificationBadgeScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    std::optional<qint64> lastSent() const { return m_lastSent; }

private:
    void countChanged(qint64 count);

    QWidget *m_child = nullptr;
    std::optional<qint64> m_lastSent;
};

} // namespace pellorin::notifications
