/*
 * Builds the notification inbox and the button that opens it, merging three sources into one list:
 * bid approvals watched through a provider, dashboard alerts handed in by the caller, and unread
 * app notices that alertOf turns into alerts. The button's open() runs a loop that gathers the
 * alerts, awaits the dialog, handles the chosen row and then shows the dialog again. Approval rows
 * are handled inside the dialog, while an alert row closes it and hands the alert to the loop,
 * which recognises notices by their key prefix. The coroutines hold QPointer guards, because
 * dialog, button or container may be gone when a co_await resumes.
 */
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "features/notifications/data/notifications_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "features/notifications/data/notifications_providers.h"
#include "features/notifications/presentation/bid_decision_review_dialog.h"
#include "model/preconstruction/data/bid_approval_providers.h"
#include "shared/kit/badges.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <coroutine>
#include "core/theme/metrics.h"

namespace pellorin::notifications {

namespace {

// The conversion to local time can move the day as well: 23:30 UTC reads 00:30 of the next day in
// a zone one hour ahead.
QString inboxTime(const QDateTime &time) { return formatDateTimePattern(time.toLocalTime(), u"d MMM yyyy · HH:mm"); }

// `context` serves only to look up the theme. The label is created without a parent and gets one
// when the caller puts it into a layout.
QLabel *inboxIcon(QWidget *context, QStringView symbol, const QString &tone) {
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(symbol, PellorinTheme::of(context).tone(tone).ink, 22));
    icon->setFixedSize(28, 28);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

// A clickable row: icon, lines of text, an optional unread dot and a forward arrow.
QPushButton *inboxRow(QWidget *context, const QString &objectName, QLabel *icon, const QList<QLabel *> &lines,
                      bool unread) {
    auto *row = new QPushButton;
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty("unread", unread);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    for (QLabel *line : lines) {
        // Wrapping lets a long title or message grow downwards instead of forcing the row wider.
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    layout->addLayout(texts, 1);
    if (unread) {
        auto *dot = new QLabel;
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setPixmap(materialPixmap(u"circle", PellorinTheme::of(context).tone(QStringLiteral("danger")).ink, 10));
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        setStyleRole(row, "surface", QStringLiteral("infoNotice"));
    }
    auto *arrow = new QLabel;
    arrow->setPixmap(materialPixmap(u"chevron_right", PellorinTheme::of(context).mutedText, 20));
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
    // QPushButton derives its size hint from its own text and icon and ignores a layout set on it.
    // This button has neither, so without the explicit minimum the row would be squeezed and its
    // lines cut off.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

// Waits until the page pushed for `location` leaves the stack again.
struct PushedPageClosed {
    // Held jointly by the awaiter and the close callback, so the flag and the handle exist for as
    // long as either of them does.
    struct State {
        bool closed = false;
        // Null until a coroutine suspends on this object; the callback takes null to mean that
        // there is nobody to resume.
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit PushedPageClosed(const QString &location) {
        AppNavigation *navigation = AppNavigation::current();
        if (!navigation) {
            // Without a navigation no page is pushed, so the wait counts as over and co_await goes
            // straight on.
            state->closed = true;
            return;
        }
        // The callback captures the shared state and not `this`. Both orders work: if the page
        // closes before the co_await, await_ready finds `closed` set and nothing suspends; if it
        // closes later, the stored handle is resumed.
        navigation->pushUntilClosed(location, [state = state] {
            state->closed = true;
            // The handle is cleared before the resume, so a repeated call of the callback cannot
            // resume the same coroutine twice, which would be undefined behaviour.
            if (auto waiter = std::exchange(state->waiter, nullptr)) {
                waiter.resume();
            }
        });
    }
    bool await_ready() const noexcept { return state->closed; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept { }
};

} // namespace

// The prefixed key is how open() later tells a notice from a dashboard alert and gets the id back:
// id "42" becomes "app-notice:42".
dashboard::DashboardAlertNotification alertOf(const AppNotification &notice) {
    return dashboard::DashboardAlertNotification{QLatin1String(appNoticePrefix) + notice.id,
                                                 notice.title,
                                                 notice.body,
                                                 notice.createdAt,
                                                 QStringLiteral("Team Plan"),
                                                 true};
}

// With five approvals of which two are outstanding, one alert and three unread notices, the result
// is 2 + 1 + 3 = 6. While the approvals load or after they failed, the same input gives 4.
qint64 badgeCount(const state::AsyncValue<QList<BidApprovalNotification>> &approvals, qsizetype alerts,
                  qint64 unreadNotices) {
    qint64 outstanding = 0;
    if (!approvals.isLoading() && !approvals.hasError()) {
        for (const BidApprovalNotification &notification : approvals.valueOr({})) {
            outstanding += notification.isOutstanding() ? 1 : 0;
        }
    }
    return outstanding + alerts + unreadNotices;
}

// Inbox -------------------------------------------------------------------------------------------

BidApprovalInboxDialog::BidApprovalInboxDialog(QWidget *parent, QString workspaceId,
                                               QList<dashboard::DashboardAlertNotification> alerts,
                                               MarkDashboardAlertsReviewed onMarkAll)
    : DialogFrame(parent, QStringLiteral("Notifications"), 560), m_workspaceId(std::move(workspaceId)),
      m_alerts(std::move(alerts)), m_onMarkAll(std::move(onMarkAll)) {
    setObjectName(QStringLiteral("bidApprovalInbox"));
    // With a container the approvals arrive through attach. Without one m_approvals stays in its
    // initial loading state, so the dialog shows the header and the busy bar.
    if (auto *container = state::providerContainerOf(parent)) {
        attach(*container);
    } else {
        rebuild();
    }
}

void BidApprovalInboxDialog::attach(state::ProviderContainer &container) {
    m_container = &container;
    // Each delivered state replaces m_approvals and rebuilds the whole page, so an approval that
    // is no longer outstanding loses its row with the next list. Passing `this` ties the listener
    // to the dialog.
    container.listen(
        myBidApprovalNotificationsProvider(m_workspaceId), this,
        [this](const state::AsyncValue<QList<BidApprovalNotification>> &value) {
            m_approvals = value;
            rebuild();
        },
        true);
}

QWidget *BidApprovalInboxDialog::header(bool anythingUnread) {
    // Measured once for each rebuild, on the parent's window if there is a parent. A window 599
    // pixels wide gets the narrow header and one of 600 the wide one; resizing alone does not run
    // this code again.
    const bool narrow = (parentWidget() ? parentWidget()->window()->width() : width()) < narrowWindowWidth;
    auto *box = new QWidget;
    box->setObjectName(narrow ? QStringLiteral("narrowInboxHeader") : QStringLiteral("wideInboxHeader"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(space::none, space::none, space::none, space::related);
    QToolButton *close = symbolButton(QStringLiteral("close"),
                                      narrow ? QStringLiteral("Close actions") : QStringLiteral("Close notifications"));
    close->setObjectName(QStringLiteral("closeInbox"));
    connect(close, &QToolButton::clicked, this, &DialogFrame::closeByUser);
    // Stays null when nothing is unread. Both layouts below test it, so the button is then left
    // out rather than shown disabled.
    PellorinButton *markAll = nullptr;
    if (anythingUnread) {
        markAll = textButton(QStringLiteral("Mark all as read"), QStringLiteral("task_alt"));
        markAll->setObjectName(QStringLiteral("markAllRead"));
        // A click handler cannot await, so the coroutine is handed to detach together with the
        // dialog and the log category.
        connect(markAll, &QPushButton::clicked, this, [this] { async::detach(markAllRead(), this, lcNotifications); });
    }
    QLabel *title = headingLabel(QStringLiteral("Notifications"));
    if (narrow) {
        auto *top = new QHBoxLayout;
        top->addWidget(title, 1);
        top->addWidget(close);
        layout->addLayout(top);
        auto *second = new QHBoxLayout;
        second->addWidget(
            roleLabel(QStringLiteral("Approvals, client replies and project updates."), QStringLiteral("muted")), 1);
        if (markAll) {
            second->addWidget(markAll);
        }
        layout->addLayout(second);
    } else {
        auto *row = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->addWidget(title);
        titles->addWidget(
            roleLabel(QStringLiteral("Approvals, client replies and important project updates in one place."),
                      QStringLiteral("muted")));
        row->addLayout(titles, 1);
        if (markAll) {
            row->addWidget(markAll, 0, Qt::AlignVCenter);
        }
        row->addWidget(close, 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }
    return box;
}

QWidget *BidApprovalInboxDialog::approvalRow(const BidApprovalNotification &notification) {
    QString title;
    // The order of the tests matters: the outcome is dereferenced only in the last branch, where
    // the one before has ruled out that it is empty. An approval that needs no decision and has no
    // outcome is shown as a copy.
    if (notification.requiresDecision()) {
        title = QStringLiteral("Approval required");
    } else if (!notification.decisionOutcome) {
        title = QStringLiteral("Copied for information");
    } else {
        title = bidapproval::decisionLabel(*notification.decisionOutcome) + QStringLiteral(" decision recorded");
    }
    QLabel *heading = roleLabel(title, QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("rowTitle"));
    QLabel *icon = notification.requiresDecision() ? inboxIcon(this, u"gavel", QStringLiteral("warning"))
                                                   : inboxIcon(this, u"notifications_none", QStringLiteral("accent"));
    QPushButton *row = inboxRow(this, QStringLiteral("approvalRow"), icon,
                                {heading,
                                 roleLabel(notification.tenderName + QStringLiteral(" · ") + notification.clientName,
                                           QStringLiteral("section")),
                                 roleLabel(inboxTime(notification.sentAt), QStringLiteral("muted"))},
                                notification.isUnread());
    // A rebuild deletes the rows, possibly while openApproval is waiting for its write; the guard
    // then turns null and tells it that the clicked row is gone.
    QPointer<QWidget> guard(row);
    // The notification is captured by copy, because the list it came from is replaced with every
    // new state of the approvals.
    connect(row, &QPushButton::clicked, this,
            [this, notification, guard] { async::detach(openApproval(notification, guard), this, lcNotifications); });
    return row;
}

QWidget *BidApprovalInboxDialog::alertRow(const dashboard::DashboardAlertNotification &alert) {
    QLabel *heading = roleLabel(alert.title, QStringLiteral("title"));
    heading->setObjectName(QStringLiteral("rowTitle"));
    // The last argument leaves alert rows without the dot and tint, although rebuild counts every
    // visible alert as unread when it decides on the mark-all button.
    QPushButton *row = inboxRow(
        this, QStringLiteral("alertRow"), inboxIcon(this, u"notifications_none", QStringLiteral("neutral")),
        {heading, roleLabel(alert.message, QStringLiteral("section")),
         roleLabel(alert.sourceLabel + QStringLiteral(" · ") + inboxTime(alert.createdAt), QStringLiteral("muted"))},
        false);
    connect(row, &QPushButton::clicked, this, [this, alert] {
        // Stored before accept(), since showBidApprovalInboxDialog reads chosen() once the dialog
        // reports that it was accepted.
        m_chosen = alert;
        accept();
    });
    return row;
}

// Builds a new page from m_alerts, m_readKeys and m_approvals instead of patching the old one.
// Below the header comes exactly one of four bodies: failure text, busy bar, empty notice or rows.
// The alerts are listed only in the last, so they wait for the approvals too.
void BidApprovalInboxDialog::rebuild() {
    QList<dashboard::DashboardAlertNotification> visible;
    for (const dashboard::DashboardAlertNotification &alert : std::as_const(m_alerts)) {
        if (!m_readKeys.contains(alert.key)) {
            visible.append(alert);
        }
    }
    // Null while loading even if a value is held, so that a reload shows the busy bar and no rows.
    const QList<BidApprovalNotification> *approvals = m_approvals.isLoading() ? nullptr : m_approvals.valuePtr();
    bool anythingUnread = false;
    // Asked without the loading test above: a value that is still held during a reload keeps
    // counting, so the mark-all button does not vanish for that time.
    if (const QList<BidApprovalNotification> *current = m_approvals.valuePtr()) {
        anythingUnread = std::any_of(current->begin(), current->end(),
                                     [](const BidApprovalNotification &n) { return n.isUnread(); });
    }
    anythingUnread = anythingUnread || !visible.isEmpty();

    // Replaced after this turn: the old page may hold the button whose click got us here.
    if (m_page) {
        // Until its deferred deletion the old page is still in the layout; a hidden widget takes
        // no room there, so only the new page counts towards the size.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = new QWidget;
    auto *layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(header(anythingUnread));
    // Tested before the missing value, because a failure without a value would otherwise end up in
    // the next branch and show the busy bar.
    if (m_approvals.hasError() && !m_approvals.isLoading()) {
        QLabel *failure = roleLabel(QStringLiteral("Notifications could not be loaded.\n") + m_approvals.errorMessage(),
                                    QStringLiteral("error"));
        failure->setObjectName(QStringLiteral("inboxFailure"));
        failure->setAlignment(Qt::AlignCenter);
        layout->addWidget(failure);
    } else if (!approvals) {
        auto *spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("inboxLoading"));
        // An equal minimum and maximum of 0 puts QProgressBar into its busy mode, which shows
        // activity without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        layout->addWidget(spinner);
    } else {
        QList<BidApprovalNotification> outstanding;
        for (const BidApprovalNotification &notification : *approvals) {
            if (notification.isOutstanding()) {
                outstanding.append(notification);
            }
        }
        // Approvals that are loaded but no longer outstanding do not count here, so a list made up
        // only of those still gives the empty notice.
        if (outstanding.isEmpty() && visible.isEmpty()) {
            auto *empty = new QWidget;
            empty->setObjectName(QStringLiteral("emptyInbox"));
            auto *emptyLayout = new QVBoxLayout(empty);
            QLabel *check = inboxIcon(this, u"check_circle", QStringLiteral("success"));
            emptyLayout->addWidget(check, 0, Qt::AlignHCenter);
            emptyLayout->addWidget(roleLabel(QStringLiteral("Nothing outstanding"), QStringLiteral("section"), false),
                                   0, Qt::AlignHCenter);
            layout->addWidget(empty);
        } else {
            for (const BidApprovalNotification &notification : std::as_const(outstanding)) {
                layout->addWidget(approvalRow(notification));
            }
            for (const dashboard::DashboardAlertNotification &alert : std::as_const(visible)) {
                layout->addWidget(alertRow(alert));
            }
        }
    }
    content()->addWidget(m_page);
    fitToContent();
}

// The parameters are taken by value because the coroutine frame has to own them: the click handler
// that passed them has returned long before the write finishes.
QCoro::Task<> BidApprovalInboxDialog::openApproval(BidApprovalNotification notification, QPointer<QWidget> row) {
    // Everything needed after the co_await is copied out of the members first, since `this` may
    // have been destroyed by then.
    QPointer<BidApprovalInboxDialog> self(this);
    QPointer<state::ProviderContainer> container(m_container);
    const QString workspaceId = m_workspaceId;
    try {
        const std::shared_ptr<BidApprovalWrites> writes =
            container ? container->read(bidApprovalWritesProvider) : nullptr;
        // A missing container or missing writes becomes an exception, so it reaches the user by
        // the same path as a failed write.
        if (!writes) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await writes->markRead(notification.id);
    } catch (...) {
        if (self) {
            showTransientMessage(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    // Ends quietly if the dialog or the clicked row was deleted during the write. The notification
    // has been marked read by then, but no review opens.
    if (!self || !row) {
        co_return;
    }
    co_await showBidDecisionReviewDialog(self, workspaceId, notification);
}

QCoro::Task<> BidApprovalInboxDialog::markAllRead() {
    QPointer<BidApprovalInboxDialog> self(this);
    QPointer<state::ProviderContainer> container(m_container);
    // The keys are collected before the first suspension but join m_readKeys only after every step
    // has succeeded, so a failure leaves the alerts on show.
    QSet<QString> keys;
    for (const dashboard::DashboardAlertNotification &alert : std::as_const(m_alerts)) {
        keys.insert(alert.key);
    }
    const QString workspaceId = m_workspaceId;
    // A local copy, because the dialog that owns the member may be closed and deleted before the
    // writes are done.
    const MarkDashboardAlertsReviewed onMarkAll = m_onMarkAll;
    try {
        const std::shared_ptr<BidApprovalWrites> writes =
            container ? container->read(bidApprovalWritesProvider) : nullptr;
        const std::shared_ptr<NotificationsRepository> notices =
            container ? container->read(notificationsRepositoryProvider) : nullptr;
        // Both are checked before the first write, so a missing one cannot leave the approvals
        // marked and the notices not.
        if (!writes || !notices) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        // The steps run one after the other and are not rolled back: if marking the notices fails,
        // the approvals stay marked read while the dashboard callback is not called.
        co_await writes->markAllRead(workspaceId);
        // No id stands for all notices; open() uses the same call with one id.
        co_await notices->markRead(std::nullopt);
        if (onMarkAll) {
            onMarkAll();
        }
    } catch (...) {
        if (self) {
            showTransientMessage(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    // If the dialog was closed meanwhile, the writes and the dashboard callback have still run;
    // just the redraw is dropped.
    if (self) {
        self->m_readKeys.unite(keys);
        self->rebuild();
    }
}

QCoro::Task<std::optional<dashboard::DashboardAlertNotification>>
showBidApprovalInboxDialog(QWidget *parent, QString workspaceId, QList<dashboard::DashboardAlertNotification> alerts,
                           MarkDashboardAlertsReviewed onMarkAll) {
    auto *dialog = new BidApprovalInboxDialog(parent, std::move(workspaceId), std::move(alerts), std::move(onMarkAll));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<BidApprovalInboxDialog> guard(dialog);
    // Created before open(), so it is in place before the user can close the dialog.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // Qt deletes a dialog closed under WA_DeleteOnClose through the event loop, so an accepted one
    // can normally still be read here. A null guard means it went away with its parent, which
    // counts as no choice.
    if (!guard || result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return guard->chosen();
}

// Button ------------------------------------------------------------------------------------------

BidApprovalNotificationButton::BidApprovalNotificationButton(QString workspaceId,
                                                             QList<dashboard::DashboardAlertNotification> alerts,
                                                             OpenDashboardAlert onOpen,
                                                             MarkDashboardAlertsReviewed onMarkAll, QWidget *parent)
    : QWidget(parent), m_workspaceId(std::move(workspaceId)), m_alerts(std::move(alerts)), m_onOpen(std::move(onOpen)),
      m_onMarkAll(std::move(onMarkAll)) {
    setObjectName(QStringLiteral("bidApprovalNotificationButton"));
    m_button = outlinedButton(QStringLiteral("Notifications"), QStringLiteral("notifications_none"));
    m_badge = new HeaderCountBadge(0, m_button);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_badge);
    connect(m_button, &QPushButton::clicked, this, [this] { async::detach(open(), this, lcNotifications); });
    // Shows the alerts handed in right away; the approvals still count as loading and add nothing.
    updateCount();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

void BidApprovalNotificationButton::attach(state::ProviderContainer &container) {
    // The approvals and the unread count arrive independently. Each listener stores its own part
    // and recomputes the full sum, so the order of arrival does not matter.
    m_container = &container;
    container.listen(
        myBidApprovalNotificationsProvider(m_workspaceId), this,
        [this](const state::AsyncValue<QList<BidApprovalNotification>> &value) {
            m_approvals = value;
            updateCount();
        },
        true);
    container.listen(
        unreadAppNotificationsProvider, this,
        [this](const qint64 &count) {
            m_unreadNotices = count;
            updateCount();
        },
        true);
    // Read while the inbox is built; kept loaded so the notices are at hand.
    container.listen(
        appNotificationsProvider, this, [](const auto &) {}, false);
}

// An inbox that is already open keeps the list it was given; open() copies m_alerts anew for each
// round, so the change appears when the inbox is next shown.
void BidApprovalNotificationButton::setAlerts(QList<dashboard::DashboardAlertNotification> alerts) {
    m_alerts = std::move(alerts);
    updateCount();
}

void BidApprovalNotificationButton::updateCount() {
    // The sum is limited before it is narrowed to int: 3,000,000,000 becomes 2,147,483,647 instead
    // of wrapping to a negative count.
    m_badge->setCount(int(
        std::min<qint64>(badgeCount(m_approvals, m_alerts.size(), m_unreadNotices), std::numeric_limits<int>::max())));
}

QCoro::Task<> BidApprovalNotificationButton::open() {
    // A second press while the loop runs is ignored, so there is at most one inbox for each
    // button. The flag is cleared at the end, which every way out of the loop reaches.
    if (m_open) {
        co_return;
    }
    QPointer<BidApprovalNotificationButton> self(this);
    // Covers the time before attach has stored a container, and the case where the stored one was
    // destroyed.
    if (!m_container) {
        m_container = state::providerContainerOf(this);
    }
    m_open = true;
    while (self && self->m_container) {
        const QPointer<state::ProviderContainer> container = self->m_container;
        // Gathered afresh in each round, so alerts replaced or notices read since the last one are
        // taken into account. Notices that have not loaded add nothing.
        QList<dashboard::DashboardAlertNotification> alerts = self->m_alerts;
        const QList<AppNotification> notices = container->read(appNotificationsProvider).valueOr({});
        for (const AppNotification &notice : notices) {
            if (!notice.read) {
                alerts.append(alertOf(notice));
            }
        }
        const std::optional<dashboard::DashboardAlertNotification> chosen =
            co_await showBidApprovalInboxDialog(self, self->m_workspaceId, alerts, self->m_onMarkAll);
        // The loop ends when the button is gone, when the inbox was closed without a choice, or
        // when the button is no longer visible; in that last case the chosen alert is not acted
        // on.
        if (!self || !chosen || !self->isVisible()) {
            break;
        }
        try {
            if (chosen->key.startsWith(QLatin1String(appNoticePrefix))) {
                // The prefix is 11 characters long, so "app-notice:42" yields "42".
                const QString id = chosen->key.mid(int(qstrlen(appNoticePrefix)));
                // The alert carries no week, so it is looked up in the notices by id. If the
                // notice has no week or is no longer listed, this stays empty and the route ends
                // in "week=".
                QString week;
                const QList<AppNotification> current =
                    container ? container->read(appNotificationsProvider).valueOr({}) : QList<AppNotification>();
                for (const AppNotification &notice : current) {
                    if (notice.id == id && notice.weekStart) {
                        week = notice.weekStart->toString(Qt::ISODate);
                    }
                }
                // The loop rests until the user leaves the team sheet. Only then is the notice
                // marked read and the inbox shown again.
                PushedPageClosed closed(QLatin1String(teamSheetRoute) + week);
                co_await closed;
                const std::shared_ptr<NotificationsRepository> repository =
                    container ? container->read(notificationsRepositoryProvider) : nullptr;
                if (!repository) {
                    throw AppError(QString::fromUtf8(noBackendMessage));
                }
                co_await repository->markRead(id);
            } else if (self->m_onOpen) {
                // The local copy keeps the callable and its captures alive while its coroutine
                // runs, even if the button that owns m_onOpen is destroyed.
                const OpenDashboardAlert onOpen = self->m_onOpen;
                co_await onOpen(*chosen);
            }
        } catch (...) {
            // A failure in either branch ends the loop, so the inbox does not reopen over the
            // message.
            if (self) {
                showTransientMessage(self, failureMessage(std::current_exception()));
            }
            break;
        }
    }
    if (self) {
        self->m_open = false;
    }
}

} // namespace pellorin::notifications
