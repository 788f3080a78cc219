/*
 * Shows the unread count on a toolbar button and on the host's badge, and lists the notifications
 * in a dialog opened from that button. Button and badge scope listen to the same unread provider,
 * while the inbox listens to the list provider and rebuilds its rows on each change. Row clicks
 * and "Mark all read" go through the repository and leave the widgets as they are. After a
 * successful mark the change notice makes the providers fetch again, and the new values arrive
 * through the listeners.
 */
#include "features/notifications/presentation/app_notifications.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/platform/host_channels.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/clear_layout.h"
#include "features/notifications/data/notifications_logging.h"
#include "features/notifications/data/notifications_providers.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/scope_child.h"
#include "state/provider_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::notifications {

namespace {

// Catches every failure itself, so a host without a badge costs one debug line and the detached
// task still ends normally.
QCoro::Task<> sendBadge(qint64 count) {
    QVariantMap arguments;
    arguments.insert(QStringLiteral("count"), count);
    try {
        co_await invokeHostMethod(QString::fromLatin1(desktopChannelName), QStringLiteral("setNotificationBadge"),
                                  arguments);
    } catch (...) {
        // A host without a badge (this one answers "not implemented") or a host error: ignored.
        qCDebug(lcNotifications) << "The host did not take the notification badge:"
                                 << failureMessage(std::current_exception());
    }
}

QWidget *notificationRow(const AppNotification &notification) {
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("notificationRow"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(space::related, space::related, space::related, space::related);
    auto *icon = new QLabel(materialSymbol(notification.isFilingDeadline() ? u"event" : u"group"));
    icon->setProperty("symbol", true);
    setStyleRole(icon, "textRole", notification.read ? QStringLiteral("muted") : QStringLiteral("title"));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(notification.title);
    title->setWordWrap(true);
    setStyleRole(title, "textRole", notification.read ? QStringLiteral("section") : QStringLiteral("title"));
    texts->addWidget(title);
    // The creation time is held in UTC and converted only for display, so 23:30 UTC on 9 March
    // reads "10 Mar · 00:30" for a user one hour ahead.
    auto *subtitle =
        new QLabel(notification.body + QLatin1Char('\n') +
                   QLocale().toString(notification.createdAt.toLocalTime(), QStringLiteral("d MMM · HH:mm")));
    subtitle->setWordWrap(true);
    setStyleRole(subtitle, "textRole", QStringLiteral("muted"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    if (!notification.read) {
        auto *dot = new QLabel(materialSymbol(u"circle"));
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setProperty("symbol", true);
        setStyleRole(dot, "textRole", QStringLiteral("error"));
        layout->addWidget(dot, 0, Qt::AlignVCenter);
    }
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the row would be too low for its title and body.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

// The inbox's body for the list's current state.
class NotificationsInbox : public DialogFrame {
public:
    NotificationsInbox(QWidget *parent, OpenTeamPlan onOpenTeamPlan)
        : DialogFrame(parent, QStringLiteral("Notifications"), 520), m_onOpenTeamPlan(std::move(onOpenTeamPlan)) {
        setObjectName(QStringLiteral("notificationsInbox"));
        // The rows get a widget and layout of their own, so a redraw can clear them without
        // touching the dialog's buttons.
        m_body = new QWidget;
        m_rows = new QVBoxLayout(m_body);
        m_rows->setContentsMargins(insets::flush);
        content()->addWidget(m_body);
        auto *markAll = addButton(PellorinButton::Kind::outlined, QStringLiteral("Mark all read"));
        addRejectButton(QStringLiteral("Close"));
        connect(markAll, &QPushButton::clicked, this, [this] {
            // The container is looked up at the click, through the parent; without one the button
            // does nothing.
            if (auto *container = state::providerContainerOf(parentWidget())) {
                async::detach(markAllAppNotificationsRead(*container), this, lcNotifications);
            }
        });
        if (auto *container = state::providerContainerOf(parent)) {
            container->listen(
                appNotificationsProvider, this,
                [this](const state::AsyncValue<QList<AppNotification>> &value) { show(value); }, true);
        }
    }

private:
    void show(const state::AsyncValue<QList<AppNotification>> &value) {
        clearLayout(m_rows);
        // The spinner and the error text appear only while there is no list at all. A reload or a
        // failed refetch that still carries the earlier list falls through to the branches below
        // and keeps its rows on screen.
        if (value.isLoading() && !value.hasValue()) {
            auto *spinner = new QProgressBar;
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            m_rows->addWidget(spinner);
        } else if (value.hasError() && !value.hasValue()) {
            m_rows->addWidget(new QLabel(QStringLiteral("Notifications could not be loaded.")));
            auto *retry = outlinedButton(QStringLiteral("Retry"));
            connect(retry, &QPushButton::clicked, this, [this] {
                if (auto *container = state::providerContainerOf(parentWidget())) {
                    // Invalidating makes the provider fetch again; the outcome comes back to
                    // show() through the listener.
                    container->invalidate(appNotificationsProvider);
                }
            });
            m_rows->addWidget(retry, 0, Qt::AlignLeft);
        } else if (value.valueOr({}).isEmpty()) {
            m_rows->addWidget(new QLabel(QStringLiteral("You’re up to date.")));
        } else {
            bool first = true;
            for (const AppNotification &notification : value.value()) {
                if (!first) {
                    auto *divider = new QFrame;
                    divider->setFrameShape(QFrame::HLine);
                    m_rows->addWidget(divider);
                }
                first = false;
                QWidget *row = notificationRow(notification);
                // The handler captures its own copy of the notification, because the list it came
                // from may be replaced before the click. The cast holds because notificationRow
                // always builds a QPushButton.
                connect(static_cast<QPushButton *>(row), &QPushButton::clicked, this, [this, notification] {
                    if (auto *container = state::providerContainerOf(parentWidget())) {
                        async::detach(openAppNotification(*container, notification, m_onOpenTeamPlan), this,
                                      lcNotifications);
                    }
                });
                m_rows->addWidget(row);
            }
        }
        // The rows differ in number and height from one state to the next, so the dialog is fitted
        // again after every redraw.
        fitToContent();
    }

    OpenTeamPlan m_onOpenTeamPlan;
    QWidget *m_body;
    QVBoxLayout *m_rows;
};

} // namespace

QCoro::Task<> openAppNotification(state::ProviderContainer &container, AppNotification notification,
                                  OpenTeamPlan onOpenTeamPlan) {
    // Read before the first suspension: the shared pointer then keeps the repository alive while
    // the plan opens, and the container is not used again.
    const auto repository = container.read(notificationsRepositoryProvider);
    if (!repository) {
        co_return;
    }
    try {
        // A filing deadline opens nothing here and goes straight to being marked read. Any other
        // kind opens the Team Plan at its week first, and is marked only once that has finished,
        // so a plan that fails to open leaves the notification unread.
        if (!notification.isFilingDeadline()) {
            if (!onOpenTeamPlan) {
                co_return; // nothing to open it with: it stays unread
            }
            co_await onOpenTeamPlan(notification.weekStart);
        }
        co_await repository->markRead(notification.id);
    } catch (...) {
        co_return; // stays unread; nothing is shown
    }
}

QCoro::Task<> markAllAppNotificationsRead(state::ProviderContainer &container) {
    const auto repository = container.read(notificationsRepositoryProvider);
    if (!repository) {
        co_return;
    }
    try {
        // Passing no id marks all of the user's notifications. On failure the repository sends no
        // change notice, so list and count stay as they were.
        co_await repository->markRead(std::nullopt);
    } catch (...) {
        co_return;
    }
}

void showAppNotificationsInbox(QWidget *parent, OpenTeamPlan onOpenTeamPlan) {
    auto *inbox = new NotificationsInbox(parent, std::move(onOpenTeamPlan));
    // open() returns at once, so no caller holds the dialog; it has to delete itself when closed.
    inbox->setAttribute(Qt::WA_DeleteOnClose);
    inbox->open();
}

AppNotificationsButton::AppNotificationsButton(OpenTeamPlan onOpenTeamPlan, QWidget *parent)
    : QToolButton(parent), m_onOpenTeamPlan(std::move(onOpenTeamPlan)) {
    setObjectName(QStringLiteral("appNotificationsButton"));
    setToolTip(QStringLiteral("Notifications"));
    setIcon(materialIcon(u"notifications_none", PellorinTheme::of(this).onSurface, 22));
    setAutoRaise(true);
    setMinimumSize(40, 40);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("notificationBadge"));
    setStyleRole(m_badge, "pill", QStringLiteral("accent"));
    m_badge->hide();
    // The button is the inbox's parent, which is how the inbox finds the provider container. The
    // callback is passed as a copy, so later clicks still have it.
    connect(this, &QToolButton::clicked, this, [this] { showAppNotificationsInbox(this, m_onOpenTeamPlan); });
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            unreadAppNotificationsProvider, this, [this](const qint64 &count) { setCount(count); }, true);
    });
}

void AppNotificationsButton::setCount(qint64 count) {
    m_count = count;
    m_badge->setText(QString::number(count));
    // Zero hides the badge instead of showing "0".
    m_badge->setVisible(count >= 1);
    m_badge->adjustSize();
    // Moved after adjustSize() because the position depends on the label's new width: on a button
    // 40 wide, a badge of 16 starts at x = 24 and ends flush with the right edge.
    m_badge->move(width() - m_badge->width(), 0);
}

AppNotificationBadgeScope::AppNotificationBadgeScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    setChild(child);
    // The listener is tied to this widget and not to the child, so replacing the child leaves the
    // badge updates running.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        container.listen(
            unreadAppNotificationsProvider, this, [this](const qint64 &count) { countChanged(count); }, true);
    });
}

void AppNotificationBadgeScope::setChild(QWidget *child) { replaceScopeChild(this, m_child, child); }

void AppNotificationBadgeScope::countChanged(qint64 count) {
    // A count equal to the last one is dropped: 3, 3, 4 sends 3 and then 4. The value is
    // remembered when the send is queued, whether or not the host accepts it.
    if (m_lastSent == count) {
        return;
    }
    m_lastSent = count;
    // After the current frame, so a burst of changes in one turn settles first.
    QTimer::singleShot(0, this,
                       [count] { async::detach(sendBadge(count), QCoreApplication::instance(), lcNotifications); });
}

} // namespace pellorin::notifications
