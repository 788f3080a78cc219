/*
 * Drives two nested widget stacks: the outer picks the waiting, restricted or administrator frame,
 * the inner picks loading, error or review within the last. Provider listeners store the member,
 * workspace and portfolio data, then render() and renderAdminBody() choose the view from those
 * stored values. Portfolio data is subscribed to only after the member proves to be an
 * administrator, and again when the workspace id changes. Period and planning targets are applied
 * to data already loaded, so changing them recomputes the review without a new load. Dialogs and
 * report building are coroutines that can outlive the page, so they check a QPointer after
 * waiting.
 */
#include "features/reports/presentation/portfolio_performance_page/portfolio_performance_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/pdf/pdf_output.h"
#include "core/ports/port.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/theme/portfolio_palette.h"
#include "core/values/en_gb_format.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"
#include "features/reports/presentation/portfolio_performance_page/report_planning_basis_dialog.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "state/container.h"
#include "state/notifier_provider.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace portfolio_performance_page {
namespace {

const QString dashboardRoute = QStringLiteral("/dashboard");
// Outer limits for the period pickers. The end date picker replaces the lower one with the chosen
// start.
const QDate firstSelectable(2020, 1, 1);
const QDate lastSelectable(2100, 1, 1);

// Gives the colour as #AARRGGBB, a form Qt style sheets accept; fromRgba keeps the alpha that a
// plain QColor(QRgb) would drop. For example 0xFF102030 becomes "#ff102030".
QString colourName(QRgb value) { return QColor::fromRgba(value).name(QColor::HexArgb); }

QString periodText(const ReportPeriod &period) {
    return formatDatePattern(period.start, u"d MMM yy") + QStringLiteral(" ") + QChar(0x2013) + QStringLiteral(" ") +
           formatDatePattern(period.end, u"d MMM yy");
}

// The three frames share this setup and differ only in subtitle, actions and body. The sidebar is
// off because the page covers the whole company rather than one project.
DesktopPortalShell *portfolioShell(const QString &subtitle, QList<QWidget *> actions, QWidget *body) {
    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Portfolio Performance");
    options.subtitle = subtitle;
    options.currentRoute = dashboardRoute;
    options.backRoute = dashboardRoute;
    options.showProjectSidebar = false;
    options.actions = std::move(actions);
    return new DesktopPortalShell(options, body);
}

// Equal stretches above and below keep the child in the middle at any height. The host has no
// parent here; the caller passes it on to a shell.
QWidget *centred(QWidget *child) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::page);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

PreconstructionReportOptions reportOptions(const ProgrammeTitleDefaults &defaults, const ReportPeriod &period,
                                           const PlanningTargets &targets) {
    PreconstructionReportOptions options;
    options.companyName = defaults.companyName;
    options.periodStart = period.startBound();
    // The end is midnight at the start of the last day, so a period ending on 31 March is passed
    // as 31 March 00:00.
    options.periodEnd = QDateTime(period.end, QTime(0, 0));
    options.turnoverTarget = targets.turnoverTarget;
    options.targetMarginPercent = targets.grossMarginPercent;
    options.companyLogoBytes = defaults.companyLogoBytes();
    options.monthlySharePercents = targets.monthlyPhasing;
    return options;
}

} // namespace
} // namespace portfolio_performance_page

using namespace portfolio_performance_page;

// Restyles the given dialog in place and returns null on every path, so the result never carries a
// replacement widget. The context argument is not used.
QDialog *portfolioCalendarBuilder(QWidget *, QDialog *dialog) {
    if (!dialog) {
        return nullptr;
    }
    using namespace portfoliopalette;
    const QString white = colourName(surface);
    const QString ink = colourName(calendarText);
    // The colours are filled in by one multi-argument arg() call, which replaces every occurrence
    // of a number: %1 serves as both the surface and the selected day's text, %2 as the text of
    // views and labels. The order of the arguments must match the numbers.
    // qt_calendar_navigationbar is the object name Qt gives the calendar's own header bar.
    dialog->setStyleSheet(QStringLiteral("QDialog, QCalendarWidget QAbstractItemView { background: %1; color: %2; "
                                         "selection-background-color: %3; selection-color: %1; }"
                                         "QCalendarWidget QAbstractItemView:disabled { color: %4; }"
                                         "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %5; }"
                                         "QCalendarWidget QToolButton { color: %6; background: transparent; }"
                                         "QLabel { color: %2; }")
                              .arg(white, ink, colourName(accent), colourName(calendarDisabled),
                                   colourName(calendarHeader), colourName(calendarHeaderText)));
    // The search covers nested children too, and a dialog without a calendar simply keeps the
    // style sheet.
    if (auto *calendar = dialog->findChild<QCalendarWidget *>()) {
        // Today is outlined in the accent by its own colour and underline.
        QTextCharFormat today;
        today.setFontUnderline(true);
        today.setForeground(QColor::fromRgba(accent));
        calendar->setDateTextFormat(QDate::currentDate(), today);
    }
    return nullptr;
}

// Builds every frame and body once; later state changes only switch between them. The widgets must
// exist before the provider scope is attached, because the listeners call render(), which touches
// both stacks and the generate button.
PortfolioPerformancePage::PortfolioPerformancePage(QDate today, QWidget *parent)
    : QWidget(parent), m_period{QDate(today.year(), 1, 1), today},
      m_pickDate([](QWidget *context, QDate initial, QDate first, QDate last, DatePickerOptions options) {
          return showPellorinDatePicker(context, initial, first, last, std::move(options));
      }) {
    setObjectName(QStringLiteral("portfolioPerformancePage"));

    // While the member and the workspace load.
    m_waitShell = portfolioShell(QStringLiteral("Preparing the company reporting workspace."), {},
                                 new PellorinLoadingState(QStringLiteral("Loading Portfolio Performance")));

    // For members who are not company administrators.
    m_restrictedDashboard = outlinedButton(QStringLiteral("Dashboard"), QStringLiteral("arrow_back"));
    connect(m_restrictedDashboard, &QPushButton::clicked, this, [this] { go(dashboardRoute); });
    m_restrictedText = tintedLabel(QStringLiteral("Portfolio Performance is available to company administrators only."),
                                   13, QFont::Bold, QColor::fromRgba(portfoliopalette::title));
    m_restrictedText->setAlignment(Qt::AlignCenter);
    m_restrictedShell = portfolioShell(QStringLiteral("Company-wide management reporting."), {m_restrictedDashboard},
                                       centred(m_restrictedText));

    // The review.
    m_dashboard = outlinedButton(QStringLiteral("Dashboard"), QStringLiteral("arrow_back"));
    m_periodButton = outlinedButton(periodText(m_period), QStringLiteral("date_range"));
    m_periodButton->setObjectName(QStringLiteral("portfolioPeriod"));
    m_settings = outlinedButton(QStringLiteral("Report settings"), QStringLiteral("tune"));
    m_generate = primaryButton(QStringLiteral("Generate report"), QStringLiteral("picture_as_pdf"));
    connect(m_dashboard, &QPushButton::clicked, this, [this] { go(dashboardRoute); });
    // The application object, not the page, is passed along with the task, so the coroutine itself
    // has to cope with the page being gone. The same holds for the two buttons below.
    connect(m_periodButton, &QPushButton::clicked, this,
            [this] { async::detach(selectPeriod(), QCoreApplication::instance(), lcReports); });
    connect(m_settings, &QPushButton::clicked, this,
            [this] { async::detach(editPlanningBasis(), QCoreApplication::instance(), lcReports); });
    connect(m_generate, &QPushButton::clicked, this,
            [this] { async::detach(generate(), QCoreApplication::instance(), lcReports); });

    m_loading = new PellorinLoadingState(QStringLiteral("Loading the portfolio review"));
    // The failure on a light panel, so that its red reads on either page theme.
    auto *errorBody = new QWidget;
    auto *errorLayout = new QVBoxLayout(errorBody);
    errorLayout->setContentsMargins(insets::flush);
    errorLayout->setSpacing(space::items);
    // Empty until renderAdminBody() writes the failure message into it.
    m_errorText = tintedLabel(QString(), 11, QFont::DemiBold, QColor::fromRgba(portfoliopalette::poor));
    m_errorText->setObjectName(QStringLiteral("portfolioError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_retry = outlinedButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
    connect(m_retry, &QPushButton::clicked, this, [this] { retry(); });
    errorLayout->addWidget(m_errorText);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_error = new QWidget;
    auto *errorPage = new QVBoxLayout(m_error);
    errorPage->setContentsMargins(insets::flush);
    errorPage->addWidget(new PortalPanel(errorBody, insets::page, true));
    errorPage->addStretch(1);
    // A fixed place in the stack for the review: rebuildReview() swaps the view inside it, so the
    // stack's pages and the pointers compared against them stay the same.
    m_reviewHost = new QWidget;
    m_reviewLayout = new QVBoxLayout(m_reviewHost);
    m_reviewLayout->setContentsMargins(insets::flush);
    m_body = new QStackedWidget;
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_reviewHost);
    m_adminShell =
        portfolioShell(QStringLiteral("Leads, tenders, delivery and commercial performance in one reconciled view."),
                       {m_dashboard, m_periodButton, m_settings, m_generate}, m_body);

    // Only the three shells may be added here, since shownShell() casts the current widget to
    // DesktopPortalShell without a check.
    m_frames = new QStackedWidget;
    m_frames->addWidget(m_waitShell);
    m_frames->addWidget(m_restrictedShell);
    m_frames->addWidget(m_adminShell);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_frames);

    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
    render();
}

void PortfolioPerformancePage::attach(state::ProviderContainer &container) {
    // Must come before the listeners. A render that reached followWorkspace() without a container
    // would settle on the empty review and record the id as followed, and later calls with the
    // same id would return early without subscribing.
    m_container = &container;
    container.listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &value) {
            m_workspace = value;
            render();
        },
        true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &value) {
            m_member = value;
            render();
        },
        true);
}

// Empty both when no workspace value is held and when the value says there is no workspace; the
// two tests cover the outer pointer and the inner optional.
std::optional<QString> PortfolioPerformancePage::workspaceId() const {
    const std::optional<Workspace> *workspace = m_workspace.valuePtr();
    if (!workspace || !*workspace) {
        return std::nullopt;
    }
    return (*workspace)->id;
}

// Points the data subscription at the current workspace. It is called on every administrator
// render, so it returns at once when the id has not changed.
void PortfolioPerformancePage::followWorkspace() {
    const std::optional<QString> id = workspaceId();
    // m_following tells "nothing followed yet" from "following no workspace". Without it, a first
    // call with no id would compare two empty optionals as equal and return before the empty
    // review was set up.
    if (m_following && id == m_followed) {
        return;
    }
    m_following = true;
    m_followed = id;
    // Closed before m_data changes, so that a late value for the previous workspace cannot
    // overwrite the new one's.
    m_dataSubscription.close();
    if (!id || !m_container) {
        // No active workspace: the review of nothing.
        m_data = state::AsyncValue<PortfolioPerformanceData>::data(PortfolioPerformanceData());
        // No listener fires on this path, so the review is built here; render() then switches the
        // body to it.
        rebuildReview();
        return;
    }
    // Drops the previous workspace's data before the new subscription delivers its own.
    m_data = {};
    m_dataSubscription = m_container->listen(
        portfolioPerformanceDataProvider(*id), this,
        [this](const state::AsyncValue<PortfolioPerformanceData> &value) {
            m_data = value;
            // A reload may still carry the older value; the view is rebuilt only once the value
            // has settled.
            if (value.hasValue() && !value.isLoading()) {
                rebuildReview();
            }
            renderAdminBody();
        },
        true);
}

// Null while loading, even if an older value is held. The pointer leads into m_data and is good
// only until m_data is next assigned, so code that waits must copy the data first.
const PortfolioPerformanceData *PortfolioPerformancePage::loadedData() const {
    return m_data.isLoading() ? nullptr : m_data.valuePtr();
}

// Chooses the outer frame. Waiting is tested first, so an administrator is not shown the
// restricted notice while the member or workspace is still loading.
void PortfolioPerformancePage::render() {
    const bool waiting = m_member.isLoading() || m_workspace.isLoading();
    const std::optional<WorkspaceMember> *member = m_member.valuePtr();
    // A failed member read, a missing member and a member without the role all count as not an
    // administrator. The pointer and the optional are tested before the role is read.
    const bool admin = !waiting && !m_member.hasError() && member && *member && (*member)->isCompanyAdmin();
    if (waiting) {
        m_frames->setCurrentWidget(m_waitShell);
        return;
    }
    if (!admin) {
        m_frames->setCurrentWidget(m_restrictedShell);
        return;
    }
    m_frames->setCurrentWidget(m_adminShell);
    // Runs before the body is drawn because it may replace m_data, and only past the administrator
    // test, so other members open no data subscription.
    followWorkspace();
    renderAdminBody();
}

// Chooses the inner body from m_data. A settled error wins over a value that may still be held
// with it; with neither an error nor loaded data, the loading state shows.
void PortfolioPerformancePage::renderAdminBody() {
    const bool failed = m_data.hasError() && !m_data.isLoading();
    if (failed) {
        m_errorText->setText(QStringLiteral("Portfolio data could not be loaded. ") + m_data.errorMessage());
        m_body->setCurrentWidget(m_error);
    } else if (loadedData()) {
        m_body->setCurrentWidget(m_reviewHost);
    } else {
        m_body->setCurrentWidget(m_loading);
    }
    // The one place that enables the button, so every change to m_data or m_generating has to be
    // followed by this method.
    m_generate->setEnabled(!failed && loadedData() && !m_generating);
}

// Does nothing until data is loaded. A period or target changed meanwhile is not lost, as the
// rebuild after the load reads the current members.
void PortfolioPerformancePage::rebuildReview() {
    const PortfolioPerformanceData *data = loadedData();
    if (!data) {
        return;
    }
    // Worked out once per change of data, period or targets; the view only shows the result.
    const PortfolioFigures figures = PortfolioFigures::compute(*data, m_period, m_targets);
    if (m_review) {
        // Taken out of the layout at once, since deleteLater() keeps the old view alive until the
        // event loop runs and it would otherwise share the space with the new one.
        m_reviewLayout->removeWidget(m_review);
        m_review->deleteLater();
    }
    m_review = new PortfolioReviewView(figures);
    m_reviewLayout->addWidget(m_review);
}

// Recomputes from the data in hand. While nothing is loaded, only the button's text changes.
void PortfolioPerformancePage::setPeriod(const ReportPeriod &period) {
    m_period = period;
    m_periodButton->setText(periodText(period));
    rebuildReview();
}

void PortfolioPerformancePage::setGenerating(bool generating) {
    m_generating = generating;
    m_generate->setText(generating ? QStringLiteral("Building report…") : QStringLiteral("Generate report"));
    renderAdminBody();
}

// Invalidates the provider and leaves the subscription as it is, so the outcome arrives through
// the listener set up in followWorkspace(). Without a workspace there is nothing to reload.
void PortfolioPerformancePage::retry() {
    if (const std::optional<QString> id = workspaceId(); id && m_container) {
        m_container->invalidate(portfolioPerformanceDataProvider(*id));
    }
}

void PortfolioPerformancePage::go(const QString &route) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(route);
    }
}

// Reads the stacks rather than the state behind them. The outer frame is tested first because the
// inner stack keeps its current widget while another frame is shown.
QString PortfolioPerformancePage::shownBody() const {
    if (m_frames->currentWidget() == m_waitShell) {
        return QStringLiteral("waiting");
    }
    if (m_frames->currentWidget() == m_restrictedShell) {
        return QStringLiteral("restricted");
    }
    if (m_body->currentWidget() == m_error) {
        return QStringLiteral("error");
    }
    return m_body->currentWidget() == m_reviewHost ? QStringLiteral("review") : QStringLiteral("loading");
}

DesktopPortalShell *PortfolioPerformancePage::shownShell() const {
    return static_cast<DesktopPortalShell *>(m_frames->currentWidget());
}

// These texts repeat the ones given to the shells in the constructor, so a change to either has to
// be made in both places.
QString PortfolioPerformancePage::subtitle() const {
    if (m_frames->currentWidget() == m_waitShell) {
        return QStringLiteral("Preparing the company reporting workspace.");
    }
    if (m_frames->currentWidget() == m_restrictedShell) {
        return QStringLiteral("Company-wide management reporting.");
    }
    return QStringLiteral("Leads, tenders, delivery and commercial performance in one reconciled view.");
}

// Asks for the start, then the end, and applies them together: cancelling either picker leaves the
// old period untouched.
QCoro::Task<> PortfolioPerformancePage::selectPeriod() {
    QPointer<PortfolioPerformancePage> self(this);
    // A copy held by the coroutine, so the callable stays alive if the page is destroyed or given
    // another picker while a dialog is open.
    const DatePicker picker = m_pickDate;
    DatePickerOptions startOptions;
    startOptions.helpText = QStringLiteral("Select reporting period start date");
    startOptions.cancelText = QStringLiteral("Cancel");
    startOptions.confirmText = QStringLiteral("Select start");
    startOptions.initialEntryMode = DatePickerEntryMode::calendar;
    startOptions.builder = portfolioCalendarBuilder;
    auto askStart = picker(this, m_period.start, firstSelectable, lastSelectable, startOptions);
    const std::optional<QDate> start = co_await std::move(askStart);
    if (!self || !start) {
        co_return;
    }
    DatePickerOptions endOptions = startOptions;
    endOptions.helpText = QStringLiteral("Select reporting period end date");
    endOptions.confirmText = QStringLiteral("Apply period");
    // The initial day must not lie before the picker's first day, which is the new start. With a
    // period ending 10 March, a start of 1 April opens the picker on 1 April, while a start of 1
    // February opens it on 10 March.
    const QDate endInitial = self->m_period.end < *start ? *start : self->m_period.end;
    auto askEnd = picker(self, endInitial, *start, lastSelectable, endOptions);
    const std::optional<QDate> end = co_await std::move(askEnd);
    if (!self || !end) {
        co_return;
    }
    self->setPeriod(ReportPeriod{*start, *end});
}

// Cancelling keeps the current targets. Accepted ones change the review at once and are used by
// reports started afterwards.
QCoro::Task<> PortfolioPerformancePage::editPlanningBasis() {
    QPointer<PortfolioPerformancePage> self(this);
    const std::optional<PlanningTargets> targets = co_await showReportPlanningBasisDialog(this, m_period, m_targets);
    if (!self || !targets) {
        co_return;
    }
    self->m_targets = *targets;
    self->rebuildReview();
}

QCoro::Task<> PortfolioPerformancePage::generate() {
    const PortfolioPerformanceData *loaded = loadedData();
    // A second call while a report is being built ends here; the flag is set below before the
    // first wait.
    if (m_generating || !loaded || !m_container) {
        co_return;
    }
    QPointer<PortfolioPerformancePage> self(this);
    // The page and the container can go away independently, so each is watched by its own pointer.
    QPointer<state::ProviderContainer> container(m_container);
    // Copied before waiting: a reload may replace m_data, and the user may change the period or
    // targets while the report is built. The report keeps the values from the moment it was
    // started.
    const PortfolioPerformanceData data = *loaded;
    const ReportPeriod period = m_period;
    const PlanningTargets targets = m_targets;
    setGenerating(true);
    try {
        // The company name and logo are read from this provider just below, so its load has to
        // finish first.
        co_await state::notifierOf(*container, programmeTitleDefaultsProvider).load();
        if (!self || !container) {
            co_return;
        }
        const PreconstructionReportOptions options =
            reportOptions(container->read(programmeTitleDefaultsProvider), period, targets);
        SaveLocationChooser choose = portOf(self.data(), pdfSaveLocationPort);
        const PortfolioReportShare share = container->read(portfolioReportShareProvider);
        co_await share(std::move(choose), data.tenders, options, data.leads, data.projects);
    } catch (const std::exception &error) {
        // With the page gone there is nowhere to show a message, so the failure goes to the log
        // instead.
        if (self) {
            showTransientMessage(self, QStringLiteral("The report could not be created. ") + failureMessage(error));
        } else {
            qCInfo(lcReports) << "portfolio report failed after its page closed:" << failureMessage(error);
        }
    }
    // Reached after success and after a caught failure alike, so the button becomes usable again
    // in both cases.
    if (self) {
        self->setGenerating(false);
    }
}

} // namespace pellorin::reports
