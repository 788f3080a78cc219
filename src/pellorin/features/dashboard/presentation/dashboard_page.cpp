/*
 * Builds the dashboard page and keeps it in step with its data source. Each change the source
 * announces runs render(), which takes a new snapshot, derives the member's flags, updates the
 * header, schedules a breakdown or the setup prompt when due, and shows failure, loading or
 * content. The notifications button, breakdowns and project or lead writes go through ports, and
 * binding these renders again. Work that waits runs in coroutines, which hold a guarded pointer
 * and check it before touching the page after a wait, as the page may be destroyed meanwhile.
 */
#include "features/dashboard/presentation/dashboard_page.h"
#include "core/theme/pellorin_theme.h"
#include "core/session/workspace_setup.h"
#include <QScopedValueRollback>
#include <QCoreApplication>
#include <coroutine>
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "core/platform/startup_trace.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "state/provider_scope.h"
#include "state/subscription.h"

#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace page_widget {
namespace {

// The page's sources as the app's providers hold them.
class ProviderDashboardPageData : public DashboardPageData {
public:
    explicit ProviderDashboardPageData(state::ProviderContainer &container) : m_container(&container) {
        m_snapshot = container.listen(
            dashboardPageSnapshotProvider, this,
            [this](const DashboardPageSnapshot &snapshot) {
                // Stored before changed() goes out, because the page's handler calls snapshot() at
                // once and would otherwise render the previous value.
                m_value = snapshot;
                Q_EMIT changed();
            },
            true);
        m_pulse = container.listen(
            manualRefreshPulseProvider, this, [this](const int &) { Q_EMIT manualRefresh(); }, false);
    }

    DashboardPageSnapshot snapshot() const override { return m_value; }
    void retryAll() override {
        // The container is held by a guarded pointer and may be gone before this object; a retry
        // then does nothing.
        if (m_container) {
            retryDashboardData(*m_container);
        }
    }
    void retrySupplementary() override {
        if (m_container) {
            retrySupplementaryDashboardData(*m_container);
        }
    }
    void exitSupportView() override {
        if (m_container) {
            exitDashboardSupportView(*m_container);
        }
    }
    QCoro::Task<> signOut() override {
        // Unlike a retry, a sign-out that cannot run must not pass unnoticed: the exception
        // reaches DashboardPage::logOut(), which shows it as a message and stays on the page.
        if (!m_container) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await signOutFromDashboard(*m_container);
    }

private:
    QPointer<state::ProviderContainer> m_container;
    DashboardPageSnapshot m_value;
    state::Subscription m_snapshot;
    state::Subscription m_pulse;
};

bool dashboardIsCurrent() {
    AppNavigation *navigation = AppNavigation::current();
    // Only the path is compared, so a query after /dashboard still counts as the dashboard, while
    // a longer path does not. Without a navigation the answer is false.
    return navigation && QUrl(navigation->location()).path() == QLatin1String("/dashboard");
}

// The navigation entries as one strip that wraps onto further lines when the header gives it less
// room than one line needs: it asks for no more width than its parent has.
class DashboardNavigationStrip : public QWidget {
public:
    DashboardNavigationStrip() : m_flow(new FlowLayout(this, space::related)) {
        m_flow->setContentsMargins(insets::flush);
    }
    FlowLayout *flow() const { return m_flow; }
    QSize sizeHint() const override {
        // With a natural width of 700 in a parent 500 wide, the hint is 500 and the height the
        // flow needs at that width. A parent that has no width yet leaves the natural width.
        const QSize natural = m_flow->sizeHint();
        const int room = parentWidget() ? parentWidget()->width() : 0;
        const int width = room > 0 ? std::min(natural.width(), room) : natural.width();
        return {width, m_flow->heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return m_flow->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_flow->heightForWidth(width); }

protected:
    // The hint follows the parent's width, so a new width of the parent asks for a new layout.
    bool event(QEvent *event) override {
        // The event arrives once the new parent is in place, so the filter lands on that one. A
        // former parent keeps its filter, which is why eventFilter() compares the watched object
        // with the present parent.
        if (event->type() == QEvent::ParentChange && parentWidget()) {
            parentWidget()->installEventFilter(this);
        }
        return QWidget::event(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            updateGeometry();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    FlowLayout *m_flow;
};

// The share of the header row the actions may take beside the logo and title.
constexpr double actionsShare = 0.72;

// The entry's name, kept while its label is hidden.
constexpr auto entryNameProperty = "navigationName";

PellorinButton *navigationButton(const QString &text, const QString &symbol, const QString &location) {
    PellorinButton *button = outlinedButton(text, symbol);
    // The name is also kept as a property because showNavigation() blanks the label of some
    // entries and restores it from there. navigationEntries() recognises an entry by the same
    // property, so a button without it is neither measured nor folded.
    button->setProperty(entryNameProperty, text);
    button->setToolTip(text);
    button->setAccessibleName(text);
    if (!location.isEmpty()) {
        QObject::connect(button, &QPushButton::clicked, button, [location] { dashboardGo(location); });
    }
    return button;
}

// Waits until the page opened for an inbox alert leaves the stack again.
struct AlertPageClosed {
    struct State {
        bool closed = false;
        std::coroutine_handle<> waiter;
    };
    // Shared, because the callback and the waiting coroutine can each outlast the other; whichever
    // goes last frees the state.
    std::shared_ptr<State> state = std::make_shared<State>();

    std::function<void()> callback() const {
        return [state = state] {
            state->closed = true;
            // The handle is taken out before it is resumed, so a second call of the callback finds
            // none and cannot resume the same coroutine twice.
            if (auto waiter = std::exchange(state->waiter, nullptr)) {
                waiter.resume();
            }
        };
    }
    // The callback may already have run before the wait begins, as when openAlert() finds no
    // navigation; the coroutine then goes on without suspending.
    bool await_ready() const noexcept { return state->closed; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept { }
};

// Both parameters are taken by value and so live in the coroutine's own frame; they last through
// the wait even if the callback that started it has been destroyed with the notifications entry.
QCoro::Task<> openInboxAlertOf(QPointer<DashboardPage> page, DashboardAlertNotification alert) {
    if (!page) {
        co_return;
    }
    co_await page->openInboxAlert(std::move(alert));
}

} // namespace
} // namespace page_widget

QCoro::Task<bool> showDashboardSetupPrompt(QWidget *context) {
    QPointer<DialogFrame> dialog = new DialogFrame(context, workspacesetup::title(), 520);
    dialog->setObjectName(QStringLiteral("dashboardSetupPrompt"));
    dialog->content()->addWidget(wrappedLabel(workspacesetup::text()));
    dialog->addRejectButton(QStringLiteral("Skip for now"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Open settings"), QStringLiteral("tune"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The dialog can be destroyed during the wait, so the pointer is checked before the dialog is
    // released. Any result other than accepting counts as skipping.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

// Makes the lasting widgets once; later renders show, hide or fill them, and only the
// notifications entry is replaced. Every member that render() touches has to exist before the
// provider scope or the data is attached at the end, since both can lead to a render.
DashboardPage::DashboardPage(QString breakdown, std::shared_ptr<DashboardPageData> data, QWidget *parent)
    : QWidget(parent), m_breakdownQuery(std::move(breakdown)) {
    setObjectName(QStringLiteral("dashboardPage"));

    // Header: the navigation strip, "Pellorin Admin", the settings menu and "Add project".
    auto *navigation = new page_widget::DashboardNavigationStrip;
    m_navigation = navigation;
    m_navigation->setObjectName(QStringLiteral("dashboardNavigation"));
    FlowLayout *strip = navigation->flow();
    // The page links stand together; where the header has no room for them they fold into one
    // "more" menu that lists the same entries.
    m_links = new QWidget;
    m_links->setObjectName(QStringLiteral("dashboardLinks"));
    auto *links = new QHBoxLayout(m_links);
    links->setContentsMargins(insets::flush);
    links->setSpacing(space::related);
    m_review = page_widget::navigationButton(QStringLiteral("Portfolio Review & Actions"), QStringLiteral("checklist"),
                                             QStringLiteral("/project-action-log"));
    m_teamAccess = page_widget::navigationButton(QStringLiteral("Team Access"), QStringLiteral("group"),
                                                 QStringLiteral("/team-access"));
    links->addWidget(m_review);
    links->addWidget(page_widget::navigationButton(QStringLiteral("Master Programme"), QStringLiteral("view_timeline"),
                                                   QStringLiteral("/master-programme")));
    links->addWidget(
        page_widget::navigationButton(QStringLiteral("Team Plan"), QStringLiteral("supervisor_account"),
                                      QStringLiteral("/master-programme/site-deployment-plan?from=dashboard")));
    links->addWidget(m_teamAccess);
    strip->addWidget(m_links);
    m_more = symbolButton(QStringLiteral("expand_more"), QStringLiteral("More pages"));
    m_more->setObjectName(QStringLiteral("dashboardMoreLinks"));
    m_more->setPopupMode(QToolButton::InstantPopup);
    auto *moreMenu = new QMenu(m_more);
    connect(moreMenu, &QMenu::aboutToShow, this, [this, moreMenu] {
        // Filled anew at each opening, so the menu mirrors the links as they stand at that moment.
        // isHidden() asks about the link itself; isVisible() would be false for all of them,
        // because the menu is used while their common parent is hidden. Each entry clicks its link
        // and so goes where the button goes.
        moreMenu->clear();
        for (PellorinButton *link : m_links->findChildren<PellorinButton *>()) {
            if (!link->isHidden()) {
                QAction *action =
                    moreMenu->addAction(literalText(link->property(page_widget::entryNameProperty).toString()), link,
                                        [link] { link->click(); });
                action->setEnabled(link->isEnabled());
            }
        }
    });
    m_more->setMenu(moreMenu);
    m_more->hide();
    strip->addWidget(m_more);

    m_admin = page_widget::navigationButton(QStringLiteral("Pellorin Admin"), QStringLiteral("admin_panel_settings"),
                                            QStringLiteral("/admin"));
    m_settings = symbolButton(QStringLiteral("settings"), QStringLiteral("Settings and log out"));
    m_settings->setObjectName(QStringLiteral("dashboardSettingsMenu"));
    auto *menu = new QMenu(m_settings);
    menu->addAction(materialIcon(u"tune", palette().color(QPalette::WindowText)), QStringLiteral("Settings"), this,
                    [] { dashboardGo(QStringLiteral("/settings")); });
    menu->addAction(materialIcon(u"logout", palette().color(QPalette::WindowText)), QStringLiteral("Log out"), this,
                    [this] { async::detach(logOut(), this, lcDashboard); });
    m_settings->setMenu(menu);
    m_settings->setPopupMode(QToolButton::InstantPopup);
    m_addProject = primaryButton(QStringLiteral("Add project"), QStringLiteral("add"));
    m_addProject->setObjectName(QStringLiteral("addProject"));
    connect(m_addProject, &QPushButton::clicked, this, [this] { async::detach(openProjectForm(), this, lcDashboard); });

    // Body: one of failure, loading and the content (with the support notice above it).
    m_loading = new DashboardLoadingState;
    m_error = new DashboardError([this] {
        // Until a source is attached there is nothing to retry, and the button does nothing.
        if (m_data) {
            m_data->retryAll();
        }
    });
    m_support = new SupportViewBanner(QString(), [this] {
        if (m_data) {
            m_data->exitSupportView();
        }
    });
    m_content = new PortalDashboardContent(DashboardContentParts{standardDashboardPanels()});
    m_main = new QWidget;
    // Its paints mark the start-up phases the benchmark measures.
    m_main->installEventFilter(this);
    auto *mainLayout = new QVBoxLayout(m_main);
    mainLayout->setContentsMargins(insets::flush);
    mainLayout->setSpacing(space::groups);
    mainLayout->addWidget(m_support);
    mainLayout->addWidget(m_content);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(insets::flush);
    bodyLayout->addWidget(m_error);
    bodyLayout->addWidget(m_loading);
    bodyLayout->addWidget(m_main);

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Dashboard");
    options.subtitle = QString();
    options.currentRoute = QStringLiteral("/dashboard");
    options.homeRoute = QStringLiteral("/dashboard");
    options.showProjectSidebar = false;
    options.compactHeader = false;
    options.forceDarkTheme = false;
    // One header row at every width: the navigation folds to its symbols instead of wrapping.
    options.actionsWidthFactor = page_widget::actionsShare;
    options.actionsWrapWidth = 0;
    options.scrollable = true;
    options.actions = {m_navigation, m_admin, m_settings, m_addProject};
    m_shell = new DesktopPortalShell(options, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_shell);

    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        // The ports supply the notifications button and the write actions, so whatever was
        // rendered before they were read has to be rendered again.
        m_ports = container.read(dashboardPagePort);
        // The notifications entry is made again with the bound one.
        m_notificationsBuilt = false;
        render();
    });
    // A source passed in is used as it is. Otherwise the page first renders an empty snapshot, and
    // the providers' source takes over when a scope is at hand.
    if (data) {
        attachData(std::move(data));
    } else {
        render();
        attachToProviderScope(this, [this](state::ProviderContainer &container) {
            attachData(std::make_shared<page_widget::ProviderDashboardPageData>(container));
        });
    }
}

void DashboardPage::attachData(std::shared_ptr<DashboardPageData> data) {
    m_data = std::move(data);
    // Connected before the render below, so a change announced from here on is not missed. With
    // the page as context, both connections end when it is destroyed, even if something else still
    // holds the source.
    connect(m_data.get(), &DashboardPageData::changed, this, [this] { render(); });
    connect(m_data.get(), &DashboardPageData::manualRefresh, this, [this] { refreshRequested(); });
    render();
}

void DashboardPage::refreshRequested() {
    // The pulse also arrives while another page is open on top of the dashboard; only the
    // dashboard at the current location answers it by loading again.
    if (m_data && page_widget::dashboardIsCurrent()) {
        m_data->retryAll();
    }
}

void DashboardPage::render() {
    // The snapshot and the flags come first, because everything after them reads these members.
    // The header and the breakdown are brought up to date even while loading or failed; the steps
    // past the early return need a project list.
    m_snapshot = m_data ? m_data->snapshot() : DashboardPageSnapshot{};
    const std::optional<QString> workspaceId = m_snapshot.workspaceId();
    const std::optional<WorkspaceMember> member = m_snapshot.memberValue();
    m_flags =
        memberFlags(DashboardAccess{member, workspaceId, m_snapshot.platformAdmin, m_snapshot.supportWorkspaceId});
    // A source that still holds a value (an offline copy, the previous one) is not loading.
    const bool loading = (m_snapshot.workspace.isLoading() && !m_snapshot.workspace.hasValue()) ||
                         (m_snapshot.member.isLoading() && !m_snapshot.member.hasValue());
    renderHeader(loading);
    scheduleBreakdown();

    // An error beside an older value is no failure here: the error view is for a lookup that has
    // nothing to show.
    const bool lookupFailed = (m_snapshot.workspace.hasError() && !m_snapshot.workspace.hasValue()) ||
                              (m_snapshot.member.hasError() && !m_snapshot.member.hasValue());
    const state::AsyncValue<QList<Project>> &projects = m_snapshot.projects;
    const bool projectsFailed = !projects.hasValue() && projects.hasError() && !projects.isLoading();
    // A failed lookup shows at once, even if the other one is still loading. A failed project list
    // waits until workspace and member are no longer loading, so the error view does not flash up
    // during start-up.
    const bool failed = lookupFailed || (!loading && projectsFailed);
    // Failure wins over loading, and a missing project list counts as loading. Past the return
    // below the list therefore has a value, which the setup prompt's check relies on.
    const bool showLoading = !failed && (loading || !projects.hasValue());
    m_error->setVisible(failed);
    m_loading->setVisible(showLoading);
    m_main->setVisible(!failed && !showLoading);
    if (failed || showLoading) {
        return;
    }
    scheduleSetupPrompt(workspaceId, projects.valuePtr()->isEmpty());
    if (m_flags.supportView) {
        const std::optional<Workspace> &workspace = *m_snapshot.workspace.valuePtr();
        const QString name = workspace ? workspace->name.trimmed() : QString();
        m_support->setCompanyName(name.isEmpty() ? QStringLiteral("Subscriber company") : name);
    }
    m_support->setVisible(m_flags.supportView);
    m_content->setInputs(contentInputs());
    // Settled: no source is still loading; the next paint shows the portfolio as it stands. The last
    // answers may change nothing shown (the panels then repaint nothing): the body is asked for
    // that paint once, as it settles.
    const bool wasSettled = m_settled;
    m_settled = !m_snapshot.workspace.isLoading() && !m_snapshot.member.isLoading() && !projects.isLoading() &&
                !m_snapshot.commercial.isLoading() && !m_snapshot.feature.isLoading();
    if (m_settled && !wasSettled) {
        m_main->update();
    }
}

void DashboardPage::renderHeader(bool loading) {
    // While the project form is opening, the same entries are worked out with m_openingForm set,
    // and the button changes its text, symbol and busy role together. fitHeader() has to come
    // last: each step before it can change how much room the strip is left with.
    const DashboardHeaderEntries entries = headerEntries(m_flags, loading, m_openingForm);
    m_review->setVisible(entries.portfolioReview);
    m_review->setEnabled(entries.portfolioReviewEnabled);
    m_teamAccess->setVisible(entries.teamAccess);
    m_admin->setVisible(entries.pellorinAdmin);
    m_addProject->setVisible(entries.addProject);
    m_addProject->setEnabled(entries.addProjectEnabled);
    setStyleRole(m_addProject, "busy", m_openingForm ? QStringLiteral("true") : QStringLiteral("false"));
    m_addProject->setText(m_openingForm ? QStringLiteral("Opening...") : QStringLiteral("Add project"));
    m_addProject->setSymbol(m_openingForm ? QStringLiteral("hourglass_empty") : QStringLiteral("add"));
    renderNotifications(m_snapshot.workspaceId());
    refreshAlerts();
    fitHeader();
}

void DashboardPage::renderNotifications(const std::optional<QString> &workspaceId) {
    // render() comes through here on every change of data, so the entry is kept as long as the
    // workspace is the same. Binding the ports clears m_notificationsBuilt to force a new entry
    // for an unchanged workspace.
    if (m_notificationsBuilt && workspaceId == m_notificationsWorkspace) {
        return;
    }
    m_notificationsBuilt = true;
    m_notificationsWorkspace = workspaceId;
    QWidget *entry = nullptr;
    // The setter belongs to the entry about to be replaced, so it is dropped first. While it is
    // empty, refreshAlerts() does nothing, which is also the state of the disabled entry.
    m_setAlerts = nullptr;
    if (workspaceId && ports().notificationsButton) {
        // The entry's callbacks hold a guarded pointer, so one that runs after the page has gone
        // does nothing.
        const QPointer<DashboardPage> self(this);
        DashboardNotificationsEntry made = ports().notificationsButton(
            *workspaceId,
            [self](DashboardAlertNotification alert) { return page_widget::openInboxAlertOf(self, std::move(alert)); },
            [self] {
                if (self) {
                    self->markAlertsReviewed();
                }
            });
        entry = made.widget;
        m_setAlerts = std::move(made.setAlerts);
    }
    if (!entry) {
        // Without a workspace (or before the inbox is in place) the entry is there but does nothing.
        PellorinButton *disabled =
            outlinedButton(QStringLiteral("Notifications"), QStringLiteral("notifications_none"));
        disabled->setEnabled(false);
        entry = disabled;
    }
    entry->setObjectName(QStringLiteral("dashboardNotifications"));
    QList<PellorinButton *> buttons = entry->findChildren<PellorinButton *>();
    // The entry may itself be a button or only contain some. In the second case the cast gives
    // null, which the loop skips.
    buttons << qobject_cast<PellorinButton *>(entry);
    for (PellorinButton *button : std::as_const(buttons)) {
        // The name must be recorded while the label is still shown, because folding blanks the
        // label. A name that is already set is left as it is.
        if (button && !button->property(page_widget::entryNameProperty).isValid()) {
            button->setProperty(page_widget::entryNameProperty, button->text());
            button->setToolTip(button->text());
            button->setAccessibleName(button->text());
        }
    }
    auto *strip = static_cast<FlowLayout *>(m_navigation->layout());
    if (m_notifications) {
        strip->removeWidget(m_notifications);
        // Taken out of the strip at once but deleted later, so a call still running inside the old
        // entry can return first.
        m_notifications->deleteLater();
    }
    m_notifications = entry;
    // First in the strip: the layout keeps insertion order, so move the others behind it.
    QList<QLayoutItem *> rest;
    while (QLayoutItem *item = strip->takeAt(0)) {
        rest << item;
    }
    strip->addWidget(entry);
    for (QLayoutItem *item : rest) {
        strip->addItem(item);
    }
    // The new entry is labelled: unfold, so that every entry is measured with its label again.
    m_labelledWidths.clear();
    showNavigation(false);
    fitHeader();
}

bool DashboardPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_headerBar && event->type() == QEvent::Resize) {
        fitHeader();
    }
    if (watched == m_main && event->type() == QEvent::Paint) {
        markStartupPhase("dashboard-first-paint");
        // The phase is marked at a paint rather than when m_settled is set, so it stands for what
        // has reached the screen. The event is passed on either way.
        if (m_settled) {
            markStartupPhase("dashboard-settled");
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Folds the strip when its labelled entries need more than the room left, and unfolds it when they
// fit again. The decision rests on widths recorded while unfolded: a folded notifications entry
// has lost its text, and its present width would make the strip unfold too early.
void DashboardPage::fitHeader() {
    if (m_changingNavigation) {
        return;
    }
    QWidget *box = m_navigation ? m_navigation->parentWidget() : nullptr;
    QWidget *bar = box ? box->parentWidget() : nullptr;
    // Climbs from the strip to the box of actions and on to the header bar with its grid. Until
    // the strip has been placed there, one of these is missing and the fit is left to a later
    // call.
    auto *grid = bar ? qobject_cast<QGridLayout *>(bar->layout()) : nullptr;
    if (!grid || !box->layout()) {
        return;
    }
    if (m_headerBar != bar) {
        // The bar's width is known once it is laid out: measure again whenever it changes.
        m_headerBar = bar;
        bar->installEventFilter(this);
    }
    const QList<PellorinButton *> entries = navigationEntries();
    // What each entry needs with its label, measured while it shows it.
    if (!m_navigationCompact) {
        for (PellorinButton *button : std::as_const(entries)) {
            // Polishing applies the style's font and padding, without which the size hint of a
            // button not yet shown could be too small.
            button->ensurePolished();
            m_labelledWidths[button] = button->sizeHint().width();
        }
    }
    // The row's room for the actions: what the bar leaves beside its logo and title, within the
    // share the page gives them, less the other actions.
    const QMargins margins = grid->contentsMargins();
    const int inner = std::max(0, bar->width() - margins.left() - margins.right());
    QLayoutItem *leading = grid->itemAtPosition(0, 0);
    const int besideLeading = inner - (leading ? leading->minimumSize().width() + grid->horizontalSpacing() : 0);
    // With 1200 inside the margins and a title that takes 280 with its spacing, 920 are left
    // beside it. The share allows 864, the smaller of the two, and other actions of 300 with their
    // gaps bring the room down to 564.
    int room = std::min(int(inner * page_widget::actionsShare), besideLeading);
    const int gap = box->layout()->spacing();
    for (QWidget *action : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action != m_navigation && !action->isHidden()) {
            room -= action->sizeHint().width() + gap;
        }
    }
    int labelled = 0;
    for (PellorinButton *button : std::as_const(entries)) {
        // An entry that appears while the strip is folded has no recorded width. Its present hint
        // serves instead, which holds for the page links because they keep their text when folded.
        labelled += m_labelledWidths.value(button, button->sizeHint().width()) + gap;
    }
    const bool compact = labelled > room;
    if (compact != m_navigationCompact) {
        showNavigation(compact);
    }
}

// The page links count even while m_links is hidden, since hiding a parent does not mark its
// children as hidden themselves. fitHeader() depends on this: without their widths a folded strip
// would seem to fit and unfold again.
QList<PellorinButton *> DashboardPage::navigationEntries() const {
    QList<PellorinButton *> entries;
    for (PellorinButton *button : m_navigation->findChildren<PellorinButton *>()) {
        // A new entry is hidden until its layout shows it: only one hidden on purpose is left out.
        const bool hiddenOnPurpose = button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (button->property(page_widget::entryNameProperty).isValid() && !hiddenOnPurpose) {
            entries << button;
        }
    }
    return entries;
}

void DashboardPage::showNavigation(bool compact) {
    // Showing or hiding the links resizes the header, which fits it again: that fit would decide
    // from a half-changed header, and this one would then undo what it decided.
    const QScopedValueRollback<bool> changing(m_changingNavigation, true);
    m_navigationCompact = compact;
    // Folded: the notifications entry shows its symbol alone, the page links wait in the menu.
    for (PellorinButton *button : navigationEntries()) {
        // The links are hidden as a group and keep their text, which the menu and the measuring
        // still use; only entries outside the group lose their label.
        if (!m_links->isAncestorOf(button)) {
            button->setText(compact ? QString() : button->property(page_widget::entryNameProperty).toString());
        }
    }
    m_links->setVisible(!compact);
    m_more->setVisible(compact);
    m_navigation->updateGeometry();
}

void DashboardPage::scheduleBreakdown() {
    const DashboardFeatureSummary *feature = m_snapshot.feature.valuePtr();
    const CommercialPortfolioSummary *commercial = m_snapshot.commercial.valuePtr();
    // Asked at every render with the summaries present so far, so that a breakdown named in the
    // query can open as soon as its own data has arrived.
    const BreakdownSchedule::Decision decision =
        m_breakdowns.next(m_breakdownQuery, commercial != nullptr, feature != nullptr);
    using Open = BreakdownSchedule::Open;
    if (decision.open == Open::nothing) {
        return;
    }
    // After the current frame, and only while the page is still there.
    QPointer<DashboardPage> self(this);
    if (decision.open == Open::commercial) {
        // Copied for the callback, because `commercial` points into m_snapshot, which another
        // render may replace before the timer fires. The feature summary is copied below for the
        // same reason.
        const QList<CommercialStatementSummary> summaries = commercial->summaries;
        QTimer::singleShot(0, this, [self, summaries] {
            if (self && self->ports().showFinancialBreakdown) {
                self->ports().showFinancialBreakdown(self, summaries);
            }
        });
        return;
    }
    // Only a feature breakdown is left at this point. Both dereferences rely on the schedule
    // choosing one only when it was told the feature summary is present and when it also names the
    // kind.
    const DashboardFeatureSummary summary = *feature;
    const DashboardFeatureBreakdown kind = *decision.kind;
    QTimer::singleShot(0, this, [self, summary, kind] {
        if (self && self->ports().showFeatureBreakdown) {
            self->ports().showFeatureBreakdown(self, summary, kind);
        }
    });
}

void DashboardPage::scheduleSetupPrompt(const std::optional<QString> &workspaceId, bool projectsEmpty) {
    std::optional<bool> dismissed;
    if (workspaceId) {
        // Read only for a known workspace, since the key is made from its id; otherwise
        // `dismissed` stays empty.
        dismissed = readMovedAppFlag(setupPromptFlagKey(*workspaceId), formerSetupPromptFlagKey(*workspaceId));
    }
    if (!setupPromptDue(m_setupScheduled, workspaceId, projectsEmpty, m_snapshot.memberValue(), dismissed)) {
        return;
    }
    // Set when the prompt is scheduled, not when it opens, so that renders in between cannot queue
    // a second one. The id is dereferenced next, so setupPromptDue() has to refuse a missing
    // workspace.
    m_setupScheduled = true;
    QPointer<DashboardPage> self(this);
    const QString id = *workspaceId;
    QTimer::singleShot(0, this, [self, id] {
        if (self) {
            async::detach(self->runSetupPrompt(id), QCoreApplication::instance(), lcDashboard);
        }
    });
}

QCoro::Task<> DashboardPage::runSetupPrompt(QString workspaceId) {
    QPointer<DashboardPage> self(this);
    // A prompt from the ports takes the place of the built-in dialog. The function is copied into
    // the coroutine, so it lasts through the wait even if the page and its ports do not.
    std::function<QCoro::Task<bool>(QWidget *)> prompt = ports().setupPrompt;
    if (!prompt) {
        prompt = showDashboardSetupPrompt;
    }
    auto asked = prompt(this);
    const bool openSettings = co_await std::move(asked);
    // However the prompt closed, it does not come back for this workspace on this device.
    // The page may be gone by now (the prompt goes with it): the write is the app's, not the page's.
    async::detach(writeAppFlag(setupPromptFlagKey(workspaceId)), QCoreApplication::instance(), lcDashboard);
    if (openSettings && self) {
        dashboardGo(QStringLiteral("/settings"));
    }
}

QString DashboardPage::alertScope() const {
    const std::optional<QString> workspaceId = m_snapshot.workspaceId();
    const QString scope = inboxScope(workspaceId, m_snapshot.userId);
    // Keys reviewed while the scope was written "workspace/user" move to it once.
    moveReviewedKeys(workspaceId.value_or(QString()) + QLatin1Char('/') + m_snapshot.userId.value_or(QString()), scope);
    return scope;
}

void DashboardPage::refreshAlerts() {
    if (!m_setAlerts || !m_snapshot.workspaceId()) {
        return;
    }
    const CommercialPortfolioSummary *commercial = m_snapshot.commercial.valuePtr();
    const DashboardFeatureSummary *features = m_snapshot.feature.valuePtr();
    // m_alerts keeps each alert with its route, while the entry receives the notifications alone;
    // openInboxAlert() finds the route again by key. A summary without a value is passed as
    // absent, not as an empty one.
    m_alerts = m_alertsMemo.alerts(commercial ? std::optional(*commercial) : std::nullopt,
                                   features ? std::optional(*features) : std::nullopt, m_snapshot.projects.valueOr({}),
                                   alertScope());
    QList<DashboardAlertNotification> shown;
    shown.reserve(m_alerts.size());
    for (const DashboardInboxAlert &alert : std::as_const(m_alerts)) {
        shown << alert.notification;
    }
    m_setAlerts(shown);
}

QCoro::Task<> DashboardPage::openInboxAlert(DashboardAlertNotification alert) {
    QString route;
    // The route is looked up before the alert is marked, because refreshAlerts() replaces m_alerts
    // and the reviewed alert may no longer be in it.
    for (const DashboardInboxAlert &known : std::as_const(m_alerts)) {
        if (known.notification.key == alert.key) {
            route = known.route;
            break;
        }
    }
    markClientSubmissionReviewed(alertScope(), alert.key);
    refreshAlerts();
    // An alert that is unknown or has no route is still marked as reviewed, but opens nothing.
    if (route.isEmpty()) {
        co_return;
    }
    page_widget::AlertPageClosed closed;
    openAlert(route, closed.callback());
    // Nothing of the page is touched after this: it may be gone once the opened page closes.
    co_await closed;
}

void DashboardPage::markAlertsReviewed() {
    const QString scope = alertScope();
    for (const DashboardInboxAlert &alert : std::as_const(m_alerts)) {
        markClientSubmissionReviewed(scope, alert.notification.key);
    }
    // Refreshed once after the loop: refreshAlerts() assigns m_alerts, the very list the loop
    // walks through.
    refreshAlerts();
}

void DashboardPage::openAlert(const QString &route, std::function<void()> closed) {
    const QList<Project> projects = m_snapshot.projects.valueOr({});
    const AlertDestination destination = alertDestination(route, projects);
    // Stays an empty variant when the destination names no project.
    const QVariant extra = destination.project ? QVariant::fromValue(*destination.project) : QVariant();
    AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        // `closed` has to be called or handed on in every branch: openInboxAlert() waits for it
        // and would otherwise stay suspended. With no navigation nothing opens, so it counts as
        // closed at once.
        if (closed) {
            closed();
        }
    } else if (closed) {
        navigation->pushWithUntilClosed(destination.location, extra, std::move(closed));
    } else {
        navigation->pushWith(destination.location, extra);
    }
}

QCoro::Task<> DashboardPage::logOut() {
    QPointer<DashboardPage> self(this);
    // A page not yet shown has not met its sources; the scope it sits in has them.
    if (!m_data) {
        if (state::ProviderContainer *container = state::providerContainerOf(this)) {
            attachData(std::make_shared<page_widget::ProviderDashboardPageData>(*container));
        }
    }
    // The coroutine holds its own share of the source, so the source outlives the sign-out even if
    // the page is destroyed meanwhile.
    const std::shared_ptr<DashboardPageData> data = m_data;
    if (!data) {
        co_return;
    }
    try {
        co_await data->signOut();
    } catch (...) {
        // The failure is shown only if the page is still there, and the return keeps a failed
        // sign-out from going on to the login page.
        if (self) {
            self->showMessage(QStringLiteral("You could not be logged out. ") +
                              failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (self) {
        dashboardGo(QStringLiteral("/login"));
    }
}

// The namespace is needed: inside the class the bare name finds this member and not the free
// function that takes the page.
QCoro::Task<> DashboardPage::openProjectForm() { co_await dashboard::openProjectForm(this); }

void DashboardPage::setOpeningProjectForm(bool opening) {
    m_openingForm = opening;
    if (opening) {
        // Opening only touches the header, so the button turns busy at once. The end goes through
        // a full render, which works out the loading state anew instead of assuming false.
        renderHeader(false);
    } else {
        render();
    }
}

QCoro::Task<> DashboardPage::changeProjectStatus(Project project) {
    const auto change = ports().changeProjectStatus;
    // Without a bound port there is nothing to run, so the request ends without a message;
    // updateLeadAction() does the same.
    if (!change) {
        co_return;
    }
    QPointer<DashboardPage> self(this);
    auto running = runWrite(QStringLiteral("Project status could not be updated. "),
                            [self, change, project]() -> QCoro::Task<> { return change(self, project); });
    co_await std::move(running);
}

QCoro::Task<> DashboardPage::updateLeadAction(PotentialLeadSummary lead) {
    const auto update = ports().updateLeadAction;
    if (!update) {
        co_return;
    }
    QPointer<DashboardPage> self(this);
    auto running = runWrite(QStringLiteral("Lead action could not be saved: "),
                            [self, update, lead]() -> QCoro::Task<> { return update(self, lead); });
    co_await std::move(running);
}

QCoro::Task<> DashboardPage::runWrite(QString lead, std::function<QCoro::Task<>()> write) {
    QPointer<DashboardPage> self(this);
    // Read before the wait, because m_flags belongs to the page and may have changed or gone by
    // the time the write fails; the message then fits the mode the write began in.
    const bool supportView = m_flags.supportView;
    try {
        // `write` lives in this coroutine's frame until the task has finished, so its captures
        // last through the wait. A failure ends here as a message and is not thrown on, which
        // means callers cannot tell it from success.
        auto running = write();
        co_await std::move(running);
    } catch (...) {
        if (self) {
            self->showMessage(writeFailureMessage(lead, std::current_exception(), supportView));
        }
    }
}

DashboardContentInputs DashboardPage::contentInputs() {
    DashboardContentInputs inputs;
    inputs.projects = m_snapshot.projects.valueOr({});
    inputs.workspaceId = m_snapshot.workspaceId();
    inputs.accountManagerNames = m_snapshot.accountManagerNames;
    const CommercialPortfolioSummary *commercial = m_snapshot.commercial.valuePtr();
    if (commercial) {
        inputs.commercial = *commercial;
    } else {
        // Made again only for another list, so that the content sees the same summary until the
        // provider answers.
        if (!m_blankCommercialFor || !m_blankCommercialFor->isSharedWith(inputs.projects)) {
            m_blankCommercialFor = inputs.projects;
            m_blankCommercial = blankCommercialSummary(inputs.projects);
        }
        inputs.commercial = m_blankCommercial;
    }
    inputs.commercialLoading = m_snapshot.commercial.isLoading();
    inputs.commercialFailed = m_snapshot.commercial.hasError();
    const DashboardFeatureSummary *feature = m_snapshot.feature.valuePtr();
    // No answer yet and a failed one both give a blank summary; the loading and failed flags below
    // tell them apart.
    inputs.feature = feature ? *feature : DashboardFeatureSummary();
    inputs.featureLoading = m_snapshot.feature.isLoading();
    inputs.featureFailed = m_snapshot.feature.hasError();
    inputs.cachedFeatureTotals = m_snapshot.cachedFeatureTotals;
    inputs.mayManageProjects = m_flags.mayManageProjects;
    inputs.maySeePreconstruction = m_flags.maySeePreconstruction;
    inputs.isCompanyAdmin = m_flags.companyAdmin;
    // Withheld here, so the content receives empty lists when the member may not see
    // preconstruction, whatever the snapshot holds.
    inputs.tenders = m_flags.maySeePreconstruction ? m_snapshot.tenders : QList<PreconstructionTenderSummary>();
    inputs.openLeads = m_flags.maySeePreconstruction ? m_snapshot.openLeads : QList<PotentialLeadSummary>();
    // The content keeps these callbacks, so they hold a guarded pointer and do nothing once the
    // page has gone.
    const QPointer<DashboardPage> self(this);
    inputs.openProjectForm = [self] {
        if (self) {
            async::detach(self->openProjectForm(), QCoreApplication::instance(), lcDashboard);
        }
    };
    inputs.retrySupplementary = [self] {
        if (self && self->m_data) {
            self->m_data->retrySupplementary();
        }
    };
    // The callback is set only when the flag allows the action and a port exists to carry it out;
    // otherwise it stays empty. The status change below follows the same rule with its own flag.
    if (m_flags.maySeePreconstruction && ports().updateLeadAction) {
        inputs.leadActionUpdate = [self](const PotentialLeadSummary &lead) {
            if (self) {
                async::detach(self->updateLeadAction(lead), QCoreApplication::instance(), lcDashboard);
            }
        };
    }
    if (m_flags.mayChangeProjectStatus && ports().changeProjectStatus) {
        inputs.changeProjectStatus = [self](const Project &project) {
            if (self) {
                async::detach(self->changeProjectStatus(project), QCoreApplication::instance(), lcDashboard);
            }
        };
    }
    return inputs;
}

void DashboardPage::showMessage(const QString &text) { showTransientMessage(this, text); }

} // namespace pellorin::dashboard
