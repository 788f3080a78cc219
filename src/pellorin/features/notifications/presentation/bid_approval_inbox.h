#pragma once

#include "features/dashboard/domain/inbox_alerts.h"
#include "features/notifications/domain/app_notification.h"
#include "model/preconstruction/domain/bid_approval_notification.h"
#include "shared/kit/dialog_frame.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class HeaderCountBadge;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::notifications {

// The dashboard's handling of a chosen alert (it marks it reviewed and opens its page), and its
// marking of all its alerts reviewed.
using OpenDashboardAlert = std::function<QCoro::Task<>(dashboard::DashboardAlertNotification alert)>;
using MarkDashboardAlertsReviewed = std::function<void()>;

inline constexpr const char *appNoticePrefix = "app-notice:";
inline constexpr const char *teamSheetRoute = "/master-programme/team-sheet?from=dashboard&week=";
// An unread in-app notice as an inbox alert ("app-notice:" and its id, labelled "Team Plan").
dashboard::DashboardAlertNotification alertOf(const AppNotification &notice);
// The outstanding approvals plus the alerts plus the unread notices; none of the approvals while
// they load or after they failed.
qint64 badgeCount(const state::AsyncValue<QList<BidApprovalNotification>> &approvals, qsizetype alerts,
                  qint64 unreadNotices);

// One inbox of the signed-in user's outstanding bid approvals, the dashboard's alerts and the
// unread team plan notices. An approval opens its decision review over the inbox; choosing any
// other row closes the inbox with that alert. The header takes a narrower form below 600 pixels of
// window width.
class BidApprovalInboxDialog : public DialogFrame {
    Q_OBJECT

public:
    static constexpr int narrowWindowWidth = 600;

    BidApprovalInboxDialog(QWidget *parent, QString workspaceId, QList<dashboard::DashboardAlertNotification> alerts,
                           MarkDashboardAlertsReviewed onMarkAll);

    std::optional<dashboard::DashboardAlertNotification> chosen() const { return m_chosen; }
    // Marks the approvals and the in-app notices read, has the dashboard mark its alerts reviewed,
    // reloads and hides every alert; the dialog stays open. A failing step stops the rest.
    QCoro::Task<> markAllRead();

private:
    void attach(state::ProviderContainer &container);
    void rebuild();
    QWidget *header(bool anythingUnread);
    QWidget *approvalRow(const BidApprovalNotification &notification);
    QWidget *alertRow(const dashboard::DashboardAlertNotification &alert);
    QCoro::Task<> openApproval(BidApprovalNotification notification, QPointer<QWidget> row);

    QString m_workspaceId;
    QList<dashboard::DashboardAlertNotification> m_alerts;
    MarkDashboardAlertsReviewed m_onMarkAll;
    QSet<QString> m_readKeys;
    state::AsyncValue<QList<BidApprovalNotification>> m_approvals =
        state::AsyncValue<QList<BidApprovalNotification>>::loading();
    QPointer<state::ProviderContainer> m_container;
    QWidget *m_page = nullptr;
    std::optional<dashboard::DashboardAlertNotification> m_chosen;
};

// Opens the inbox over `parent`; the chosen alert, or none when it was closed.
QCoro::Task<std::optional<dashboard::DashboardAlertNotification>>
showBidApprovalInboxDialog(QWidget *parent, QString workspaceId, QList<dashboard::DashboardAlertNotification> alerts,
                           MarkDashboardAlertsReviewed onMarkAll);

// The "Notifications" button with its count badge. Pressing it opens the inbox again after every
// handled alert or notice, until the user closes it.
class BidApprovalNotificationButton : public QWidget {
    Q_OBJECT

public:
    BidApprovalNotificationButton(QString workspaceId, QList<dashboard::DashboardAlertNotification> alerts,
                                  OpenDashboardAlert onOpen, MarkDashboardAlertsReviewed onMarkAll,
                                  QWidget *parent = nullptr);

    // The dashboard's current alerts (every one of them unread).
    void setAlerts(QList<dashboard::DashboardAlertNotification> alerts);
    HeaderCountBadge *badge() const { return m_badge; }
    QPushButton *button() const { return m_button; }
    // The inbox loop behind the button.
    QCoro::Task<> open();

private:
    void attach(state::ProviderContainer &container);
    void updateCount();

    QString m_workspaceId;
    QList<dashboard::DashboardAlertNotification> m_alerts;
    OpenDashboardAlert m_onOpen;
    MarkDashboardAlertsReviewed m_onMarkAll;
    QPointer<state::ProviderContainer> m_container;
    state::AsyncValue<QList<BidApprovalNotification>> m_approvals =
        state::AsyncValue<QList<BidApprovalNotification>>::loading();
    qint64 m_unreadNotices = 0;
    QPushButton *m_button = nullptr;
    HeaderCountBadge *m_badge = nullptr;
    bool m_open = false;
};

} // namespace pellorin::notifications
