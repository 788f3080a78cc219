/*
 * Shows the platform administrators' page in two layers, an access gate and, once it opens, a
 * portal frame filled from the dashboard summary. The page listens to the access provider and
 * swaps whole screens: spinner, refusal or frame. Building the frame starts a second listener,
 * which swaps only the frame's body as the summary loads, arrives or fails. What is on show is
 * remembered, so a repeated answer does not rebuild it. The body layout must exist before a body
 * can be placed, and it is forgotten with its frame. Refresh and logout are coroutines that check
 * the page still exists after waiting.
 */
#include "features/admin/presentation/admin_dashboard_page.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/presentation/admin_accounting_panel.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/admin/presentation/admin_deletion_requests_panel.h"
#include "features/admin/presentation/admin_filing_deadlines_panel.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/admin_storage_usage_panel.h"
#include "features/admin/presentation/admin_subscriber_panel.h"
#include "features/admin/presentation/admin_subscriber_usage_panel.h"
#include "features/admin/presentation/website_analytics_panel.h"
#include "features/admin/presentation/width_columns.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/notifications/data/notifications_providers.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace {

// One gap for the main column, the control column and the company area, so the panels keep the
// same spacing when the company area changes its arrangement.
constexpr int contentGap = 18;
// Applies only while the company area is side by side; when stacked, the control column is freed
// to take the full width.
constexpr int controlColumnWidth = 430;

// Shown when the access check itself answered no; a check that failed shows its own error message
// instead.
const QString deniedByTest =
    QStringLiteral("This private area is only available to approved Pellorin platform administrators.");

// A full-window state of the gate on the portal's dark blue.
class GateScreen : public QWidget {
public:
    explicit GateScreen(QWidget *centre) {
        // A plain child widget does not paint its palette's Window colour unless this is on;
        // without it the colour set below would not show.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(adminpalette::gateBackground));
        setPalette(palette);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(insets::page);
        layout->addWidget(centre, 0, Qt::AlignCenter);
    }
};

// Builds the refusal screen without a parent; replaceScreen() puts it into the page's layout,
// which then owns it. The message is either the error of a failed check or the fixed refusal text.
QWidget *accessDenied(const QString &message) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::page);
    column->setSpacing(space::items);
    column->addWidget(new AdminIconSquare(QStringLiteral("lock"), QColor(adminpalette::violet), 58), 0,
                      Qt::AlignHCenter);
    QLabel *heading = sizedLabel(QStringLiteral("Access restricted"), 20, QFont::Black, QStringLiteral("primary"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *text = roleLabel(message, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // Whoever lands here by mistake needs a way out: the page they came from, else the dashboard.
    auto *back = new PellorinButton(PellorinButton::Kind::outlined, QStringLiteral("Back to dashboard"),
                                    QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("adminAccessBack"));
    // The navigation is looked up at the click, not when the screen is built, so no pointer to it
    // is kept. With the button as context, the connection ends when the button is deleted.
    QObject::connect(back, &QPushButton::clicked, back, [] {
        if (AppNavigation *navigation = AppNavigation::current()) {
            if (navigation->canPop()) {
                navigation->pop();
            } else {
                navigation->go(QStringLiteral("/dashboard"));
            }
        }
    });
    column->addWidget(back, 0, Qt::AlignHCenter);
    auto *panel = new PortalPanel(content);
    panel->setMaximumWidth(520);
    panel->setMinimumWidth(320);
    auto *screen = new GateScreen(panel);
    PellorinTheme::applyTo(screen, PellorinTheme::dark());
    return screen;
}

// Stands in only until the frame gets its first body; later loads keep what is already shown.
QWidget *loadingPanel() {
    auto *area = new QWidget;
    area->setFixedHeight(260);
    auto *centre = new QVBoxLayout(area);
    centre->addWidget(new PellorinSpinner, 0, Qt::AlignCenter);
    return new PortalPanel(area);
}

QWidget *ownerAccessPill(const QString &text) {
    auto *pill = new QWidget;
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(insets::chip);
    row->setSpacing(space::tight);
    const QColor green(adminpalette::green);
    auto *icon = new QLabel;
    // Drawn for the label's device pixel ratio, so that the 16 pixel icon stays sharp on a scaled
    // display.
    icon->setPixmap(materialPixmap(u"lock", green, 16, icon->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(tintedLabel(text, 10, QFont::Bold, QColor(adminpalette::greenInk), false));
    pill->setStyleSheet(QStringLiteral("QWidget { background: rgba(%1, %2, %3, 0.14); border-radius: 12px; }")
                            .arg(green.red())
                            .arg(green.green())
                            .arg(green.blue()));
    return pill;
}

// Returned without a parent: AdminCompanyArea adopts the column in its constructor. The deletion
// requests and access panels are built from this summary, so a new summary needs a new column.
QWidget *controlColumn(const AdminDashboardSummary &summary) {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(contentGap);
    layout->addWidget(new AdminDeletionRequestsPanel(summary));
    layout->addWidget(new AdminManualSetupLauncher);
    layout->addWidget(new AdminAccessPanel(summary));
    return column;
}

} // namespace

// The figures are written into the labels once. The header has no update path here: a changed
// summary replaces the whole dashboard content, header included.
AdminDashboardHeader::AdminDashboardHeader(const AdminDashboardSummary &summary, QWidget *parent) : QWidget(parent) {
    m_updated = QStringLiteral("Updated ") +
                (summary.generatedAt ? formatDateTimePattern(*summary.generatedAt, u"dd MMM HH:mm") : QString()) +
                QStringLiteral(" · Owner access");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::none);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::groups);
    top->addWidget(new AdminIconSquare(QStringLiteral("admin_panel_settings"), QColor(adminpalette::violet), 52), 0,
                   Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::tight);
    titles->addWidget(
        sizedLabel(QStringLiteral("Pellorin business control centre"), 24, QFont::Black, QStringLiteral("primary")));
    titles->addWidget(roleLabel(QStringLiteral("Subscriber onboarding, commercial health and platform activity in one "
                                               "private workspace."),
                                QStringLiteral("muted")));
    top->addLayout(titles, 1);
    top->addWidget(ownerAccessPill(m_updated), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(20);
    // The Users card pairs the total with the active count: 12 members of whom 9 are active read
    // as "12" with "9 active" as its detail.
    m_cards = new WidthColumns(
        {new MetricCard(QStringLiteral("business"), QStringLiteral("Subscribers"),
                        QString::number(summary.totalWorkspaces), QString(), QColor(adminpalette::violet)),
         new MetricCard(QStringLiteral("group"), QStringLiteral("Users"), QString::number(summary.totalMembers),
                        QString::number(summary.activeMembers) + QStringLiteral(" active"), QColor(adminpalette::cyan)),
         new MetricCard(QStringLiteral("folder"), QStringLiteral("Projects"), QString::number(summary.totalProjects),
                        QStringLiteral("Across all subscribers"), QColor(adminpalette::green))},
        // One row once the header is 1000 wide; the cards' box is the header less its margins.
        {{1000 - insets::panel.left() - insets::panel.right(), 3}}, 12, 12);
    column->addWidget(m_cards);
    column->addSpacing(12);
    column->addWidget(new NoticeBox(QStringLiteral("Private owner portal. Subscriber teams remain inside their own "
                                                   "company workspace unless platform-admin access is separately "
                                                   "approved.")));
}

// The header's box is washed diagonally from the portal's violet to its cyan.
void AdminDashboardHeader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor violet(adminpalette::violet);
    QColor cyan(adminpalette::cyan);
    // The low opacities let the panel behind show through, 16% violet at the top left fading to 8%
    // cyan at the bottom right.
    violet.setAlphaF(0.16);
    cyan.setAlphaF(0.08);
    // The gradient runs between the corners of the current rectangle and is made again at each
    // paint, so it follows the header when it is resized.
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, violet);
    wash.setColorAt(1, cyan);
    // The painter's default pen would otherwise draw an outline around the wash.
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(QRectF(rect()), radius::card, radius::card);
}

// The first three lines are counts from the summary; the role descriptions below them are fixed
// text that explains who may do what.
AdminAccessPanel::AdminAccessPanel(const AdminDashboardSummary &summary, QWidget *parent) : QWidget(parent) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);
    column->addWidget(new SplitStat(QStringLiteral("Platform admins"), QString::number(summary.platformAdmins)));
    column->addWidget(
        new SplitStat(QStringLiteral("Pending invitations"), QString::number(summary.pendingInvitations)));
    // A single suspended user is enough to turn the figure red; only zero shows green.
    const QColor suspended(summary.suspendedMembers >= 1 ? adminpalette::red : adminpalette::green);
    column->addWidget(
        new SplitStat(QStringLiteral("Suspended users"), QString::number(summary.suspendedMembers), suspended));
    column->addSpacing(10);
    column->addWidget(new RoleLine(QStringLiteral("Pellorin platform admin"),
                                   QStringLiteral("Private owner-level access to subscribers, payments and usage.")));
    column->addWidget(new RoleLine(QStringLiteral("Contractor Admin / Manager"),
                                   QStringLiteral("Uses Team Access to invite people and allocate project access "
                                                  "inside their company.")));
    column->addWidget(new RoleLine(QStringLiteral("Contractor User"),
                                   QStringLiteral("Only sees allocated projects and can complete project tasks.")));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new AdminPanel(QStringLiteral("admin_panel_settings"),
                                    QStringLiteral("Platform and contractor access"),
                                    QStringLiteral("Private Pellorin admins are separate from contractor team roles."),
                                    body, QColor(adminpalette::violet)));
}

// Takes over both widgets. The control column is required, as it is used unchecked, while the
// subscriber panel may be null. Both become direct children here, so they outlive the layouts that
// arrange() throws away.
AdminCompanyArea::AdminCompanyArea(QWidget *controlColumn, QWidget *subscribers, QWidget *parent)
    : QWidget(parent), m_control(controlColumn), m_subscribers(subscribers) {
    m_control->setParent(this);
    if (m_subscribers) {
        m_subscribers->setParent(this);
    }
    arrange(false);
}

void AdminCompanyArea::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // At 1119 the parts are stacked, at 1120 they stand side by side: 430 for the control column
    // and a gap of 18 leave 672 for the subscriber panel, before any margins.
    const bool wide = event->size().width() >= 1120;
    // The layout is rebuilt only when the width crosses the limit, not at each step of a drag.
    if (wide != m_sideBySide || !m_arranged) {
        arrange(wide);
    }
}

// Lays the same two widgets out afresh. Side by side the control column comes first; stacked, the
// subscribers come first and the control column goes below them.
void AdminCompanyArea::arrange(bool sideBySide) {
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, and on the first call there is none, so the delete does nothing.
    delete layout();
    m_sideBySide = sideBySide;
    m_arranged = true;
    if (sideBySide) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets::flush);
        row->setSpacing(contentGap);
        m_control->setFixedWidth(controlColumnWidth);
        row->addWidget(m_control, 0, Qt::AlignTop);
        if (m_subscribers) {
            row->addWidget(m_subscribers, 1, Qt::AlignTop);
        } else {
            // With no subscriber panel, the stretch takes the spare width and holds the control
            // column at the left edge.
            row->addStretch(1);
        }
        return;
    }
    // Undoes setFixedWidth(), which sets both the minimum and the maximum. Without these two lines
    // the column would stay 430 wide after a change from side by side to stacked.
    m_control->setMinimumWidth(0);
    m_control->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(contentGap);
    if (m_subscribers) {
        column->addWidget(m_subscribers);
    }
    column->addWidget(m_control);
}

// Built anew for each changed summary. The subscriber list's state is therefore passed in as a
// shared object that the page keeps, so it is not lost with the old content. The navigation is
// handed on as given and may be null.
AdminDashboardContent::AdminDashboardContent(const AdminDashboardSummary &summary,
                                             std::shared_ptr<AdminSubscriberListState> subscriberList,
                                             AppNavigation *navigation, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(contentGap);
    m_header = new AdminDashboardHeader(summary);
    // The panel adds no margins of its own, so that the header's colour wash reaches the panel's
    // edge; the header sets its own inner margins.
    column->addWidget(new PortalPanel(m_header, insets::flush));
    column->addWidget(new AdminAccountingPanel(summary));
    column->addWidget(new AdminFilingDeadlinesPanel);
    column->addWidget(new WebsiteAnalyticsPanel(summary.websiteAnalytics));
    column->addWidget(new AdminStorageUsagePanel);
    column->addWidget(new AdminSubscriberUsagePanel(summary.subscribers));
    m_subscribers = new AdminSubscriberPanel(summary.subscribers, std::move(subscriberList), navigation);
    m_companyArea = new AdminCompanyArea(controlColumn(summary), m_subscribers);
    column->addWidget(m_companyArea);
}

// Starts on the spinner, so nothing of the portal is visible before access has been answered. The
// provider container arrives through the callback, and only attach() starts the listening.
AdminDashboardPage::AdminDashboardPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(options), m_layout(new QVBoxLayout(this)),
      m_subscriberList(std::make_shared<AdminSubscriberListState>()) {
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::none);
    replaceScreen(new GateScreen(new PellorinSpinner));
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

// Null while the body is the loading, error or refusal panel, or when there is no body at all.
AdminDashboardContent *AdminDashboardPage::content() const { return qobject_cast<AdminDashboardContent *>(m_body); }

void AdminDashboardPage::attach(state::ProviderContainer &container) {
    m_container = &container;
    // Read before the access listener is added, because a positive answer builds the frame, which
    // asks these ports for the notifications button.
    m_ports = container.read(adminDashboardPagePort);
    container.listen(
        platformAdminAccessProvider, this, [this](const state::AsyncValue<bool> &access) { showAccess(access); }, true);
}

// A navigation given in the options wins over the application's current one. The result can still
// be null, so callers check it.
AppNavigation *AdminDashboardPage::navigation() const {
    return m_options.navigation ? m_options.navigation : AppNavigation::current();
}

// Takes ownership of the new screen through the layout and retires the old one.
void AdminDashboardPage::replaceScreen(QWidget *screen) {
    // True only when the frame is the screen being left. On the way in, buildFrame() has already
    // set m_shell and the body layout while m_screen is still the gate; clearing them then would
    // leave the new frame without a place for its body.
    if (m_screen && m_screen.data() == static_cast<QWidget *>(m_shell.data())) {
        // The frame goes with its body: nothing follows the summary until a frame is built again.
        m_bodyLayout = nullptr;
        m_body = nullptr;
        m_shownSummary.reset();
    }
    if (m_screen) {
        // Deletion waits for the event loop, so the old screen is hidden at once; otherwise both
        // would share the layout for a moment.
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_screen = screen;
    m_layout->addWidget(screen);
}

// Turns the access state into one of three screens. The order of the tests matters: a held "yes"
// is looked at first, so a recheck in progress does not take the portal away.
void AdminDashboardPage::showAccess(const state::AsyncValue<bool> &access) {
    if (access.hasValue() && access.value()) {
        // An open portal is left alone, so a repeated "yes" costs neither the frame nor the body
        // in it.
        if (m_shown != Shown::portal) {
            m_shown = Shown::portal;
            m_deniedMessage.clear();
            replaceScreen(buildFrame());
        }
        return;
    }
    // Only the very first check, with neither an answer nor an error yet, shows the spinner.
    if (access.isLoading() && !access.hasValue() && !access.hasError()) {
        if (m_shown != Shown::checking) {
            m_shown = Shown::checking;
            replaceScreen(new GateScreen(new PellorinSpinner));
        }
        return;
    }
    if (access.isLoading()) {
        return; // checking again: what is shown stays meanwhile
    }
    const QString message = access.hasError() ? access.errorMessage() : deniedByTest;
    // The same refusal again keeps its screen; a different message, such as an error after a plain
    // "no", builds a new one.
    if (m_shown == Shown::denied && message == m_deniedMessage) {
        return;
    }
    m_shown = Shown::denied;
    m_deniedMessage = message;
    replaceScreen(accessDenied(message));
}

// Makes the portal frame with an empty body and starts following the summary. The caller must hand
// the result to replaceScreen().
QWidget *AdminDashboardPage::buildFrame() {
    QList<QWidget *> actions;
    // Both steps are optional: the port may be unset, and it may return no button.
    if (m_ports.notificationsButton) {
        if (QWidget *button = m_ports.notificationsButton()) {
            actions << button;
        }
    }
    PellorinButton *refreshButton = outlinedButton(QStringLiteral("Refresh"), QStringLiteral("refresh"));
    // A click handler cannot wait for a coroutine, so the refresh is detached and runs on after
    // the handler returns.
    connect(refreshButton, &QPushButton::clicked, this, [this] { async::detach(refresh(), this, lcAdmin); });
    actions << refreshButton;
    PellorinButton *logoutButton = textButton(QStringLiteral("Logout"));
    connect(logoutButton, &QPushButton::clicked, this, [this] { async::detach(logOut(), this, lcAdmin); });
    actions << logoutButton;

    auto *bodyHost = new QWidget;
    // Must be set before the summary listener below is added, since showBody() ignores any summary
    // while this is null.
    m_bodyLayout = new QVBoxLayout(bodyHost);
    m_bodyLayout->setContentsMargins(insets::flush);
    m_shownSummary.reset();

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Pellorin Admin");
    options.subtitle = QStringLiteral("Private business control for subscribers, usage and payments.");
    options.currentRoute = QStringLiteral("/admin");
    options.actions = actions;
    options.showProjectSidebar = false;
    options.forceDarkTheme = true;
    options.scrollable = true;
    options.actionsWidthFactor = 0.48;
    options.actionsWrapWidth = 980;
    options.navigation = m_options.navigation;
    m_shell = new DesktopPortalShell(options, bodyHost);
    if (m_container) {
        // The frame, not the page, is the listener's context, which ties the summary to the time a
        // frame exists; behind the gate the page does not follow it.
        m_container->listen(
            adminDashboardSummaryProvider, m_shell.data(),
            [this](const state::AsyncValue<AdminDashboardSummary> &summary) { showBody(summary); }, true);
    }
    return m_shell;
}

// Needs a live body layout, which showBody() checks before it calls this. As with the screens, the
// old body is hidden now and deleted later.
void AdminDashboardPage::replaceBody(QWidget *body) {
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
}

// Picks the body in order: a usable summary, then an error, then the loading panel. An error
// beside an older summary counts only once loading has ended, so a retry does not replace a good
// body.
void AdminDashboardPage::showBody(const state::AsyncValue<AdminDashboardSummary> &summary) {
    // A frame waiting for its deferred deletion may still report a summary; by then the layout
    // pointer is cleared and there is nowhere to show it.
    if (!m_bodyLayout) {
        return;
    }
    if (summary.hasValue() && (!summary.hasError() || summary.isLoading())) {
        // While a refresh runs the summary shown stays; a new one replaces it.
        if (m_shownSummary == summary.value()) {
            return;
        }
        m_shownSummary = summary.value();
        // The summary carries its own access flag, so the gate's "yes" alone does not show the
        // figures. The summary was stored just before, so an equal refusal is not drawn twice.
        if (!summary.value().hasAdminAccess) {
            replaceBody(new AdminStatePanel(
                QStringLiteral("lock"), QStringLiteral("Platform admin access required"),
                QStringLiteral("This area is reserved for the Pellorin business owner and platform administrators.")));
            return;
        }
        replaceBody(new AdminDashboardContent(summary.value(), m_subscriberList, m_options.navigation));
        return;
    }
    if (summary.hasError()) {
        // Forgets the summary the error panel replaces. If the next load brings the same figures,
        // they would otherwise count as already shown and the error would stay on screen.
        m_shownSummary.reset();
        replaceBody(new AdminStatePanel(QStringLiteral("error"), QStringLiteral("Admin dashboard could not load"),
                                        summary.errorMessage()));
        return;
    }
    // Reached with neither a summary nor an error; a body already there is kept rather than
    // exchanged for a spinner.
    if (!m_body) {
        replaceBody(loadingPanel());
    }
}

// Has the page's data fetched again and reports the outcome. The page can be deleted during the
// wait, so it is reached only through the guarded pointer afterwards.
QCoro::Task<> AdminDashboardPage::refresh() {
    QPointer<AdminDashboardPage> self(this);
    state::ProviderContainer *container = m_container;
    if (!container) {
        co_return;
    }
    try {
        container->invalidate(platformAdminAccessProvider);
        container->invalidate(adminDashboardSummaryProvider);
        container->invalidate(notifications::appNotificationsProvider);
        // The usage provider is a family, one entry per argument, so all its entries are dropped
        // together.
        container->invalidateFamily(adminSubscriberUsageProvider);
        container->invalidate(adminStorageUsageProvider);
        // Only the summary is waited for, and its value is not used here: the listener draws it.
        // The success message therefore says nothing about the other providers.
        co_await container->future(adminDashboardSummaryProvider);
    } catch (...) {
        if (self) {
            showTransientMessage(self, failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        showTransientMessage(self, QStringLiteral("Pellorin Admin refreshed."));
    }
}

// Signs out, then goes to the login page. A failure leaves the user where they are with the reason
// shown, and no navigation takes place.
QCoro::Task<> AdminDashboardPage::logOut() {
    QPointer<AdminDashboardPage> self(this);
    state::ProviderContainer *container = m_container;
    if (!container) {
        co_return;
    }
    try {
        container->invalidate(platformAdminAccessProvider);
        container->invalidate(adminDashboardSummaryProvider);
        co_await dashboard::signOutFromDashboard(*container);
    } catch (...) {
        if (self) {
            showTransientMessage(self, QStringLiteral("You could not be logged out. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    // Signing out may take the page with it; the navigation is then left alone, as it can be
    // reached only through the page.
    if (!self) {
        co_return;
    }
    // Looked up after the wait, so it is the navigation in force now; if there is none, the
    // sign-out still stands and nothing else happens.
    if (AppNavigation *nav = self->navigation()) {
        nav->go(QStringLiteral("/login"));
    }
}

} // namespace pellorin::admin
