/*
 * Draws the dashboard header, with its tools, account menu and three count tiles, and runs the
 * account flows behind the menu. A menu choice goes to chooseAccountEntry(), which starts the
 * matching coroutine detached, so the click returns at once. Sign-out loads the offline queue,
 * asks for confirmation if writes are waiting, signs out and then moves to the login page; account
 * deletion asks first, sends the request and shows a receipt. Both can outlast the header while
 * they wait, so they hold the widget and the container through QPointers, which turn null when the
 * object is destroyed.
 */
#include "features/site/presentation/site_account.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include <QCoreApplication>

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/dialog_result.h"
#include "core/session/active_workspace.h"
#include "core/theme/pellorin_theme.h"
#include "features/site/data/site_logging.h"
#include "features/site/data/site_offline_flush.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_status_views.h"
#include "model/members/data/account_providers.h"
#include "model/members/domain/account_settings.h"
#include "shared/input/training_lessons.h"
#include "shared/input/training_video_help.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/outside_address.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::site {

namespace {

// The team plan notice of a week, from the header's container.
void openTeamPlanNotice(QPointer<QWidget> header, QDate weekStart) {
    // The bell can ask for a notice after the header has been destroyed; the pointer is then null
    // and nothing opens.
    if (!header) {
        return;
    }
    const MobileDashboardHeader::TeamPlanNotice notice = portOf(header.data(), teamPlanNoticePort);
    async::detach(notice(header, weekStart), QCoreApplication::instance(), lcSite);
}

// Shows a message with a single Done button and resumes once the dialog is finished. The result is
// dropped, since there is nothing to choose.
QCoro::Task<> showMobileReceipt(QWidget *context, QString title, QString text) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 440);
    dialog->setObjectName(QStringLiteral("mobileDeletionReceipt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = wrappedLabel(text);
    label->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(label);
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Done"));
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
}

} // namespace

// Asks a two-button question and gives true only when the confirm button's accept result comes
// back; any other way of closing counts as keeping things as they are. The strings are taken by
// value because the coroutine may run on after the caller's own copies have gone.
QCoro::Task<bool> askMobileQuestion(QWidget *context, QString title, QString text, QString keep, QString confirm,
                                    bool destructive, QString objectName) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, title, 460);
    dialog->setObjectName(objectName);
    // The dialog deletes itself once closed, so it needs no clean-up here and must not be used
    // after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(wrappedLabel(text));
    dialog->addRejectButton(keep);
    dialog->addAcceptButton(destructive ? PellorinButton::Kind::destructive : PellorinButton::Kind::primary, confirm);
    // Set up before open(), which returns at once instead of blocking, so the result object is
    // already in place when the user answers.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

namespace detail {

QString mobileDeletionQuestion() {
    return QStringLiteral("Pellorin will verify the request and delete your personal account and "
                          "associated personal data unless "
                          "limited records must be retained by law. Shared company project records "
                          "remain controlled by your company. "
                          "Deleting an account does not cancel your organisation's Pellorin "
                          "service agreement or payment plan.");
}

QString mobileDeletionReceipt(const QString &supportEmail) {
    return QStringLiteral("Pellorin will verify the request and normally "
                          "complete it within 30 days. Contact ") +
           supportEmail + QStringLiteral(" if you need to withdraw it.");
}

} // namespace detail

// Signs out after giving the user a chance to stay if unsynced updates remain. The order matters:
// load the queue, ask, sign out, then navigate; a failed sign-out stops before the navigation,
// leaving the user on the current page.
QCoro::Task<> mobileSignOut(QWidget *context, std::shared_ptr<SiteOfflineFlushPort> queue) {
    QPointer<QWidget> view(context);
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    if (!container) {
        co_return;
    }
    // A caller may hand in its own queue; otherwise the container's is used.
    if (!queue) {
        queue = containerFlushPort(*container);
    }
    try {
        // The queue is loaded before it is asked about pending writes, so that updates saved on
        // the device earlier are counted. A failure is logged and does not hold up the sign-out.
        co_await queue->initialiseQueue();
    } catch (const std::exception &error) {
        // A queue that cannot load holds nothing this sign-out could lose.
        qCWarning(lcSite) << "Loading the offline queue before sign-out failed:" << failureMessage(error);
    }
    // The header may have gone while the queue loaded, and the question needs a widget to open
    // over.
    if (!view) {
        co_return;
    }
    if (queue->hasPendingWrites()) {
        const bool leave =
            co_await askMobileQuestion(view, QStringLiteral("Updates waiting to sync"),
                                       QStringLiteral("Some updates are saved on this device and have not "
                                                      "synced yet. Log back in to finish "
                                                      "syncing them."),
                                       QStringLiteral("Stay signed in"), QStringLiteral("Log out"), false,
                                       QStringLiteral("mobileSignOutQuestion"));
        // Stops when the user chose to stay, and also when the header or the container was
        // destroyed while the question was open.
        if (!leave || !view || !container) {
            co_return;
        }
    }
    try {
        const std::shared_ptr<AuthRepository> auth = container->read(authRepositoryProvider);
        if (!auth) {
            // Thrown so that a missing repository ends in the same message as a failed sign-out,
            // through the catch below.
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await auth->signOut();
    } catch (const std::exception &) {
        if (view) {
            showTransientMessage(view, QStringLiteral("Could not log out. Please try again."));
        }
        co_return;
    }
    // By now the user is signed out; only the move to the login page depends on the header still
    // being there.
    if (view) {
        if (AppNavigation *navigation = AppNavigation::current()) {
            navigation->replace(QStringLiteral("/login"));
        }
    }
}

// Asks for confirmation, sends the deletion request and shows a receipt. Nothing is sent unless
// the user submits, and a failed request shows its own message and no receipt.
QCoro::Task<> showMobileAccountDeletion(QWidget *context) {
    QPointer<QWidget> view(context);
    QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
    if (!container) {
        co_return;
    }
    const bool submit =
        co_await askMobileQuestion(context, QStringLiteral("Request account deletion?"),
                                   detail::mobileDeletionQuestion(), QStringLiteral("Keep account"),
                                   QStringLiteral("Submit request"), true, QStringLiteral("mobileDeletionQuestion"));
    if (!submit || !view || !container) {
        co_return;
    }
    bool alreadyPending = false;
    try {
        // The inner try keeps a workspace failure from ending the whole request: the id then stays
        // empty and the request goes on. Errors from the request itself reach the outer catch and
        // do end it.
        std::optional<QString> workspaceId;
        try {
            const std::optional<Workspace> workspace = co_await container->future(activeWorkspaceProvider);
            if (workspace) {
                workspaceId = workspace->id;
            }
        } catch (const std::exception &error) {
            // Without an active workspace the request is for the personal account
            // alone.
            qCWarning(lcSite) << "Reading the active workspace failed:" << failureMessage(error);
        }
        // Checked again because reading the workspace may have suspended long enough for the
        // container to be destroyed.
        if (!container) {
            co_return;
        }
        const std::shared_ptr<AuthRepository> auth = container->read(authRepositoryProvider);
        if (!auth) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        // The answer tells whether a request was already waiting, so asking twice is not an error:
        // it changes only the receipt's title.
        alreadyPending = co_await auth->requestAccountDeletion(workspaceId, false, std::nullopt);
    } catch (const std::exception &error) {
        if (view) {
            showTransientMessage(view, failureMessage(error));
        }
        co_return;
    }
    if (!view) {
        co_return;
    }
    const QString receipt =
        alreadyPending ? QStringLiteral("Request already received") : QStringLiteral("Request received");
    co_await showMobileReceipt(view, receipt, detail::mobileDeletionReceipt(AccountSettings::built().supportEmail));
}

// The label and value are painted by hand and never set as the button's text, so the accessible
// name carries them, for example "Planned 3". The object name uses the lower-case label, as in
// mobile-category-planned.
MobileDashboardStat::MobileDashboardStat(QString label, QString value, QColor colour, std::function<void()> onTap,
                                         QWidget *parent)
    : QPushButton(parent), m_label(std::move(label)), m_value(std::move(value)), m_colour(std::move(colour)) {
    setObjectName(QStringLiteral("mobile-category-") + m_label.toLower());
    setAccessibleName(m_label + QLatin1Char(' ') + m_value);
    // paintEvent() draws at fixed offsets and needs this height: at 78 the value's box is 78 - 40
    // = 38 high, from 34 to 72, which leaves 6 below it.
    setMinimumHeight(78);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        // A tile without a callback stays clickable and does nothing.
        if (onTap) {
            onTap();
        }
    });
}

void MobileDashboardStat::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the edge in by half a pixel so that the one-pixel outline falls on whole pixels and is
    // not cut off at the widget's border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, site::withOpacity(m_colour, 0.14));
    fill.setColorAt(1, QColor::fromRgba(siteRole::panel));
    painter.setPen(QPen(site::withOpacity(m_colour, 0.28), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 16, 16);
    // The outline pen is switched off so that the accent bar is a plain fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(QRectF(14, 14, 4, 16), 2, 2);
    QFont small = font();
    small.setPointSize(11);
    small.setWeight(QFont::Black);
    // The label scaled to fit the tile.
    const int room = width() - 38;
    // Goes down one point at a time from 11 and stops at 7 even if the label is still too wide, so
    // the loop runs four times at most and the text stays readable.
    while (small.pointSize() > 7 && QFontMetrics(small).horizontalAdvance(m_label) > room) {
        small.setPointSize(small.pointSize() - 1);
    }
    painter.setFont(small);
    painter.setPen(siteColour(siteRole::onSurface));
    painter.drawText(QRect(24, 10, room, 24), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    QFont large = font();
    large.setPointSize(24);
    large.setWeight(QFont::Black);
    painter.setFont(large);
    painter.drawText(QRect(14, 34, width() - 28, height() - 40), Qt::AlignVCenter | Qt::AlignLeft, m_value);
}

MobileDashboardHeader::MobileDashboardHeader(std::function<void()> onAddProject, int activeCount, int defectsCount,
                                             int plannedCount, std::function<void(site::SiteProjectFilter)> onFilter,
                                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("mobileDashboardHeader"));
    auto *card = new PanelFrame(site::mobilePanelDecoration());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(space::related);
    // This stretch and the one after the last tool centre the row. It also holds index 0, which
    // the bell's place depends on.
    tools->addStretch();
    // The bell comes from the container the header is placed in, first among the
    // tools.
    QPointer<MobileDashboardHeader> self(this);
    attachToProviderScope(this, [self, tools](state::ProviderContainer &container) {
        const NotificationsButton makeBell = container.read(siteNotificationsButtonPort);
        // The header may be gone when the container arrives, and a container without a bell
        // factory leaves the row with no bell.
        if (!self || !makeBell) {
            return;
        }
        QWidget *bell = makeBell([self](QDate weekStart) { openTeamPlanNotice(self.data(), weekStart); });
        bell->setFixedSize(48, 48);
        // Index 1 is just after the leading stretch, so the bell comes first even when the other
        // tools are already in the row; they move one place to the right.
        tools->insertWidget(1, bell);
    });
    auto *help = new TrainingVideoHelpButton(QList<TrainingLesson>{trainingLesson(8)},
                                             TrainingHelpButtonOptions{false, false, false, true});
    tools->addWidget(help);
    auto *account = new QToolButton;
    account->setObjectName(QStringLiteral("mobileAccountMenu"));
    account->setToolTip(QStringLiteral("Account, privacy and sign out"));
    account->setIcon(materialIcon(QStringLiteral("account_circle"), siteColour(siteRole::onSurface), 26));
    account->setFixedSize(48, 48);
    account->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(account);
    // The value is what chooseAccountEntry() compares, so a new entry needs a matching branch
    // there; without one its click does nothing. The text can be reworded freely.
    const auto entry = [this, menu](const QString &text, const QString &value) {
        QAction *action = menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { chooseAccountEntry(value); });
    };
    entry(QStringLiteral("Privacy Notice"), QStringLiteral("privacy"));
    entry(QStringLiteral("Terms & Conditions"), QStringLiteral("terms"));
    entry(QStringLiteral("Request account deletion"), QStringLiteral("delete"));
    menu->addSeparator();
    entry(QStringLiteral("Sign out"), QStringLiteral("signout"));
    account->setMenu(menu);
    tools->addWidget(account);
    // Without a callback there is no Add Project button at all, rather than a disabled one.
    if (onAddProject) {
        auto *add = new QToolButton;
        add->setObjectName(QStringLiteral("mobileAddProject"));
        add->setToolTip(QStringLiteral("Add Project"));
        add->setIcon(materialIcon(QStringLiteral("add"), siteColour(siteRole::onSurface), 26));
        add->setFixedSize(48, 48);
        setStyleRole(add, "variant", QStringLiteral("filled"));
        connect(add, &QToolButton::clicked, this, [onAddProject] { onAddProject(); });
        tools->addWidget(add);
        m_add = add;
    }
    tools->addStretch();
    column->addLayout(tools);

    auto *title = sizedLabel(QStringLiteral("Welcome to Pellorin"), 26, QFont::Black, QStringLiteral("primary"), false);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(space::related);
    // The inner handler copies the callback and filter because it runs after the constructor has
    // returned. An empty callback is allowed and makes the tap do nothing.
    const auto tile = [&](const QString &label, int count, QRgb colour, site::SiteProjectFilter filter) {
        auto *stat =
            new MobileDashboardStat(label, QString::number(count), QColor::fromRgba(colour), [onFilter, filter] {
                if (onFilter) {
                    onFilter(filter);
                }
            });
        tiles->addWidget(stat, 1);
        m_stats.append(stat);
    };
    // The tiles run planned, active, defects, while the constructor takes its counts as active,
    // defects, planned. All are plain ints, so the compiler will not notice a swap. m_stats keeps
    // the order on screen.
    tile(QStringLiteral("Planned"), plannedCount, siteRole::plannedProjects, site::SiteProjectFilter::planned);
    tile(QStringLiteral("Active"), activeCount, siteRole::activeTile, site::SiteProjectFilter::active);
    tile(QStringLiteral("Defects"), defectsCount, siteRole::defectsTile, site::SiteProjectFilter::defects);
    column->addLayout(tiles);
}

// Starts the flow for a menu value and returns without waiting for it. The flows report their own
// failures to the user or the log, and an unknown value is ignored.
void MobileDashboardHeader::chooseAccountEntry(const QString &entry) {
    const AccountSettings settings = AccountSettings::built();
    if (entry == QLatin1String("privacy")) {
        async::detach(openOutsideAddress(this, settings.websitePage(QStringLiteral("/privacy/"))),
                      QCoreApplication::instance(), lcSite);
    } else if (entry == QLatin1String("terms")) {
        async::detach(openOutsideAddress(this, settings.websitePage(QStringLiteral("/terms/"))),
                      QCoreApplication::instance(), lcSite);
    } else if (entry == QLatin1String("delete")) {
        async::detach(showMobileAccountDeletion(this), QCoreApplication::instance(), lcSite);
    } else if (entry == QLatin1String("signout")) {
        async::detach(mobileSignOut(this), QCoreApplication::instance(), lcSite);
    }
}

} // namespace pellorin::site
