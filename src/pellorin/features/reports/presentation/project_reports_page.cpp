/*
 * Shows a project's report section as a portal frame with two tabs, operations and commercial, and
 * keeps its cards and logs in step with provider values and background reads. Attaching to the
 * provider scope takes the sources first, then subscribes to the project and its records and
 * starts the two log reads; a change of project repeats the last two steps. Results are held in
 * members and pushed into the child widgets that exist, so a frame built later starts from the
 * same values. Clicks start detached coroutines, and stateChanged tells listeners that something
 * shown may have changed.
 */
#include "features/reports/presentation/project_reports_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/theme/metrics.h"
#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/data/report_record_exports.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/presentation/handover_document_log.h"
#include "features/reports/presentation/pdf_issue_log_panel.h"
#include "features/reports/presentation/project_reports_widgets.h"
#include "features/reports/presentation/site_visit_history.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

// Does nothing when the app has no current navigation.
void reportsGo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// An icon beside a heading and a text, on a light panel whatever the app's theme.
QWidget *lightNotice(const QString &symbol, const QString &heading, const QString &text) {
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    auto *icon = new QLabel;
    icon->setPixmap(materialIcon(symbol, QColor(PellorinTheme::accent), 28).pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    // An empty heading gets no label, so a plain note does not carry a blank line above its text.
    if (!heading.isEmpty()) {
        texts->addWidget(roleLabel(heading, QStringLiteral("section")));
    }
    texts->addWidget(roleLabel(text, QStringLiteral("muted")));
    row->addLayout(texts, 1);
    return new PortalPanel(content, insets::panel, true);
}

// A card or register on a light panel.
QWidget *lightPanel(QWidget *content) { return new PortalPanel(content, insets::flush, true); }

} // namespace

// The tab is chosen before the first frame because tabBody reads it. The frame is built before
// attaching, so the page has something to show while no provider has answered.
ProjectReportsPage::ProjectReportsPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("projectReportsPage"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    m_selectedTab = project_reports_rules::tabFromSection(m_options.section);
    rebuildFrame();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

void ProjectReportsPage::attach(state::ProviderContainer &container) {
    m_container = &container;
    // Must come before startReads, which takes its readers from the sources.
    m_sources = container.read(projectReportSourcesPort);
    // Tells setOptions that subscriptions and reads exist and have to be restarted for another
    // project. Before this point a changed project needs no restart, because attach works with the
    // options of the moment.
    m_attached = true;
    followProject();
    startReads();
    // A manual refresh advances both pulses: the log is read once for it.
    container.listen(backgroundSyncPulseProvider, this, [this](const int &) {
        // A background sync refreshes the log only while this page is the route shown; a manual
        // refresh below does so wherever the page stands.
        if (isTopRoute()) {
            scheduleLogRefresh();
        }
    });
    container.listen(manualRefreshPulseProvider, this, [this](const int &) { scheduleLogRefresh(); });
}

// Merges the calls made in one turn of the event loop into one read. A manual refresh moves both
// pulses: the first call sets the flag and queues the timer, the second finds the flag set and
// returns, and the log is read once.
void ProjectReportsPage::scheduleLogRefresh() {
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    // The page is the timer's context, so the call is dropped if the page is destroyed before it
    // fires.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a pulse that arrives from here on queues a read of its
        // own.
        m_refreshQueued = false;
        refreshReportExportLog();
    });
}

// Applies new options with as little rebuilding as they allow: another project or return path
// needs a new frame, while another section needs just a change of tab. The differences are worked
// out first, because the old options are overwritten by the move.
void ProjectReportsPage::setOptions(Options options) {
    const bool otherProject = options.projectId != m_options.projectId;
    const bool otherSection = options.section != m_options.section;
    const bool otherReturn = options.returnPath != m_options.returnPath;
    m_options = std::move(options);
    if (otherSection) {
        // A section that names no tab clears the earlier choice, and shownTab then falls back to
        // operations.
        m_selectedTab = project_reports_rules::tabFromSection(m_options.section);
    }
    if (otherProject && m_attached) {
        // Emptied before subscribing again: the listeners ignore a loading value while they hold
        // an earlier one, so the old project would otherwise stay on show until the new one had
        // loaded.
        m_project = {};
        m_records = {};
        followProject();
        startReads();
    }
    if (otherProject || otherReturn) {
        // No shape has the value -1, so the next rebuild cannot be skipped. Going from one loaded
        // project to another is shape 2 both times, yet the routes, the captured project and the
        // back link in the frame belong to the old options.
        m_frameShape = -1;
        rebuildFrame();
    } else if (otherSection) {
        showTab();
    }
}

// Subscribes to the project and its records under the current project id. Also called when the
// project changes, so it has to be repeatable.
void ProjectReportsPage::followProject() {
    if (!m_container) {
        return;
    }
    // The old subscriptions are closed first, so that a late value of the previous project cannot
    // land in the members of the new one.
    m_projectSubscription.close();
    m_recordsSubscription.close();
    m_projectSubscription = m_container->listen(
        projectProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            // A re-read keeps the project shown until it ends.
            if (project.isLoading() && m_project.hasValue()) {
                return;
            }
            m_project = project;
            // A value that leaves the shape at 2 updates m_project but does not replace the frame.
            rebuildFrame();
        },
        true);
    m_recordsSubscription = m_container->listen(
        projectActionItemsProvider(m_options.projectId), this,
        [this](const state::AsyncValue<QList<ProjectActionItem>> &records) {
            // Records follow the same rule as the project: a re-read in progress does not empty
            // the lists on show.
            if (records.isLoading() && m_records.hasValue()) {
                return;
            }
            m_records = records;
            // The logs exist once a tab body has been built. Records that come earlier wait in
            // m_records, which the early warning log is given when it is made.
            if (m_earlyWarnings) {
                m_earlyWarnings->setRecords(m_records);
            }
            if (m_visitHistory) {
                m_visitHistory->setRecords(m_records);
            }
        },
        true);
}

void ProjectReportsPage::startReads() {
    refreshReportExportLog();
    readFormalSubmissions();
}

// Starts a new read of the log and makes any read still under way out of date by raising the
// generation. It is safe to call while another read runs; the last one started wins.
void ProjectReportsPage::refreshReportExportLog() {
    const quint64 generation = ++m_logGeneration;
    // The panel is told about the reload straight away, before the read has an answer.
    m_reportExportLog = m_reportExportLog.reloading();
    if (m_issueLog) {
        m_issueLog->setLog(m_reportExportLog);
    }
    // Generation and project id are passed by value, so the read keeps the ones it started with
    // even if the options change meanwhile.
    async::detach(readReportExportLog(generation, m_options.projectId), this, lcReports);
}

void ProjectReportsPage::readFormalSubmissions() {
    const quint64 generation = ++m_submissionsGeneration;
    // Starts again from plain loading and lets go of the list held before, whereas the export log
    // goes through reloading.
    m_formalSubmissions = state::AsyncValue<QList<ProjectFormalSubmissionRecord>>::loading();
    if (m_submissionsLog) {
        m_submissionsLog->setSubmissions(m_formalSubmissions);
    }
    async::detach(readFormalSubmissionsOf(generation, m_options.projectId), this, lcReports);
}

// Reads the log for one project and stores the result if it is still wanted. Say read 4 is under
// way when a refresh raises m_logGeneration to 5: when read 4 ends, 4 differs from 5 and its
// result is dropped, whichever of the two finishes first.
QCoro::Task<> ProjectReportsPage::readReportExportLog(quint64 generation, QString projectId) {
    const QPointer<ProjectReportsPage> self(this);
    // The reader is copied before the await, so the running call does not depend on a member of a
    // page that may go.
    const ProjectReportSources::Read<QList<ReportExportLogEntry>> read = m_sources.loadReportExportLog;
    state::AsyncValue<QList<ReportExportLogEntry>> result;
    try {
        if (!read) {
            // A missing reader takes the same way as a failed read: the catch below turns it into
            // an error value that the panel can show.
            throw AppError(QStringLiteral("The report export log is not available."));
        }
        QList<ReportExportLogEntry> entries = co_await read(projectId);
        result = state::AsyncValue<QList<ReportExportLogEntry>>::data(std::move(entries));
    } catch (const std::exception &error) {
        result = state::AsyncValue<QList<ReportExportLogEntry>>::error(std::current_exception(), failureMessage(error));
    }
    // A read overtaken by a newer one, or by another project's, is dropped.
    if (!self || generation != m_logGeneration) {
        co_return;
    }
    // The value held so far is handed to the new result before it is replaced, so a failed re-read
    // has the earlier entries to draw on.
    m_reportExportLog = result.withPreviousData(m_reportExportLog);
    if (m_issueLog) {
        m_issueLog->setLog(m_reportExportLog);
    }
    Q_EMIT stateChanged();
}

// Works like the log read but with its own generation counter, so refreshing one list does not
// cancel a read of the other.
QCoro::Task<> ProjectReportsPage::readFormalSubmissionsOf(quint64 generation, QString projectId) {
    const QPointer<ProjectReportsPage> self(this);
    const ProjectReportSources::Read<std::optional<QString>> read = m_sources.loadDelayStateJson;
    state::AsyncValue<QList<ProjectFormalSubmissionRecord>> result;
    try {
        if (!read) {
            throw AppError(QStringLiteral("The delay log is not available."));
        }
        const std::optional<QString> text = co_await read(projectId);
        // Parsing lies inside the try block, so a std::exception thrown by it ends as an error
        // value in the same way as a failed read.
        result = state::AsyncValue<QList<ProjectFormalSubmissionRecord>>::data(
            project_reports_rules::formalSubmissionsFromDelayState(text));
    } catch (const std::exception &error) {
        result = state::AsyncValue<QList<ProjectFormalSubmissionRecord>>::error(std::current_exception(),
                                                                                failureMessage(error));
    }
    // Drops the result if the page has gone or a newer read of the submissions has started.
    if (!self || generation != m_submissionsGeneration) {
        co_return;
    }
    m_formalSubmissions = result;
    if (m_submissionsLog) {
        m_submissionsLog->setSubmissions(m_formalSubmissions);
    }
    Q_EMIT stateChanged();
}

// Compares the path alone, so a query does not matter: for project 42,
// /projects/42/reports?section=x matches and /projects/42/reports/7 does not. Without navigation,
// being visible has to do as the answer.
bool ProjectReportsPage::isTopRoute() const {
    const AppNavigation *navigation = AppNavigation::current();
    if (!navigation) {
        return isVisible();
    }
    return QUrl(navigation->location()).path() ==
           QStringLiteral("/projects/") + m_options.projectId + QStringLiteral("/reports");
}

// ---- frame and tabs ------------------------------------------------------------------------------

void ProjectReportsPage::rebuildFrame() {
    // The shapes are 2 for a project, 1 for an error and 0 for neither. The value is asked first,
    // so a project that is still held outranks an error from a later read.
    const int shape = m_project.hasValue() ? 2 : m_project.hasError() ? 1 : 0;
    // An unchanged shape keeps its frame, and with it the state of the cards and logs. Errors are
    // the exception, because the message may be a different one: 0 to 0 and 2 to 2 return here, 1
    // to 1 builds again.
    if (shape == m_frameShape && shape != 1) {
        return;
    }
    m_frameShape = shape;
    QWidget *next = nullptr;
    if (shape == 2) {
        next = frame(tabBody(m_project.value()), m_project.value());
    } else if (shape == 1) {
        auto *message = roleLabel(m_project.errorMessage(), QStringLiteral("error"));
        message->setObjectName(QStringLiteral("reportsProjectError"));
        next = frame(new PortalPanel(message, insets::panel), std::nullopt);
    } else {
        next = frame(new PellorinLoadingState(QStringLiteral("Loading project reports.")), std::nullopt);
    }
    if (m_frame) {
        // The old frame may be running the click that led here.
        m_frame->hide();
        // Taking away the parent removes the old frame from the page and its layout at once, while
        // deletion waits for the event loop.
        m_frame->setParent(nullptr);
        m_frame->deleteLater();
    }
    m_frame = next;
    m_host->addWidget(next);
    // On a visible page the new frame is shown at once; on a hidden page it appears together with
    // the page.
    if (isVisible()) {
        next->show();
    }
    Q_EMIT stateChanged();
}

// Wraps a body in the portal shell. With a project it gets the project's title, routes and
// sidebar; without one it stands for loading or failure, and the route falls back to the dashboard
// with the sidebar off.
QWidget *ProjectReportsPage::frame(QWidget *body, const std::optional<Project> &project) {
    DesktopPortalShell::Options options;
    options.compactHeader = true;
    options.scrollable = true;
    options.homeRoute = QStringLiteral("/dashboard");
    if (project) {
        const QString base = QStringLiteral("/projects/") + m_options.projectId;
        options.title = QStringLiteral("Reports");
        options.subtitle = project->projectName + QStringLiteral(" / Reports");
        options.currentRoute = base + QStringLiteral("/reports");
        options.projectId = m_options.projectId;
        options.projectName = project->projectName;
        auto *overview = outlinedButton(QStringLiteral("Project overview"), QStringLiteral("arrow_back"));
        overview->setObjectName(QStringLiteral("reportsProjectOverview"));
        // The route is captured by value because the click comes long after this method has
        // returned.
        connect(overview, &QPushButton::clicked, this, [base] { reportsGo(base); });
        options.actions.append(overview);
        // The shell gets a back link only when the options say where the page was opened from.
        if (m_options.returnPath) {
            options.backRoute = m_options.returnPath;
            options.backTooltip = QStringLiteral("Back to site and reports breakdown");
        }
    } else {
        // Loading and failure share this branch; the error state picks the wording.
        options.title = m_project.hasError() ? QStringLiteral("Reports unavailable") : QStringLiteral("Reports");
        options.subtitle = m_project.hasError() ? QStringLiteral("The project report section could not be loaded.")
                                                : QStringLiteral("Loading project reports.");
        options.currentRoute = QStringLiteral("/dashboard");
        options.showProjectSidebar = false;
    }
    auto *shell = new DesktopPortalShell(options, body);
    shell->setObjectName(QStringLiteral("reportsFrame"));
    return shell;
}

// Builds both tabs in one go and later shows one of them, so changing tabs loses nothing in the
// other. The member pointers are set to the new widgets here, and from then on reads, flags and
// tab changes reach this body.
QWidget *ProjectReportsPage::tabBody(const Project &project) {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("reportsTabBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    auto *introHost = new QWidget;
    auto *intro = new QVBoxLayout(introHost);
    intro->setContentsMargins(insets::flush);
    QWidget *operationsIntro = lightNotice(
        QStringLiteral("picture_as_pdf"), QStringLiteral("Progress reporting"),
        QStringLiteral("Create the same branded client progress report available on mobile, using the shared "
                       "programme, site records, outstanding variations and weather data."));
    operationsIntro->setObjectName(QStringLiteral("operationsIntro"));
    QWidget *commercialIntro =
        lightNotice(QStringLiteral("picture_as_pdf"), QStringLiteral("Commercial reporting"),
                    QStringLiteral("Create a Project Evidence Report, event registers, issue logs and commercial "
                                   "report records."));
    commercialIntro->setObjectName(QStringLiteral("commercialIntro"));
    intro->addWidget(operationsIntro);
    intro->addWidget(commercialIntro);
    column->addWidget(introHost);

    // The bar is created even when the section fixes the tab; showTab then hides its panel.
    m_tabBar = new ReportsTabBar(m_selectedTab.value_or(ReportsTab::operations));
    connect(m_tabBar, &ReportsTabBar::tabChosen, this, [this](ReportsTab tab) {
        m_selectedTab = tab;
        showTab();
    });
    auto *barHost = new QWidget;
    auto *barRow = new QVBoxLayout(barHost);
    barRow->setContentsMargins(insets::flush);
    barRow->addWidget(m_tabBar);
    PellorinTheme::applyTo(barHost, PellorinTheme::light());
    m_tabBarPanel =
        new PortalPanel(barHost, QMargins(space::related, space::related, space::related, space::related), true);
    column->addWidget(m_tabBarPanel);

    // Operations: the progress and weather reports, then what the page can tell about them.
    m_operations = new QWidget;
    m_operations->setObjectName(QStringLiteral("operationsReportsTab"));
    auto *operations = new QVBoxLayout(m_operations);
    operations->setContentsMargins(insets::flush);
    operations->setSpacing(space::groups);
    m_progressCard = new ReportSetupCard(ReportSetupCard::Setup{
        QStringLiteral("add"), QColor(PellorinTheme::accent), QStringLiteral("Create a progress report"),
        QStringLiteral("Build a client-ready PDF from the programme, live progress, site notes, weather and current "
                       "project records."),
        QStringLiteral("Create progress report"), QStringLiteral("Preparing report...")});
    m_progressCard->setObjectName(QStringLiteral("progressReportCard"));
    // The lambda holds the project as it was when the frame was built. That copy may age, which is
    // why the opener reads the project again before it gathers anything.
    connect(m_progressCard, &ReportSetupCard::triggered, this,
            [this, project] { async::detach(openProgressReport(project), this, lcReports); });
    operations->addWidget(lightPanel(m_progressCard));
    m_weatherCard = new ReportSetupCard(ReportSetupCard::Setup{
        QStringLiteral("water_drop"), QColor(namedColour::sky), QStringLiteral("Create a weather and rainfall report"),
        QStringLiteral("Select dates on the Pellorin calendar, review daily weather and rainfall, count days at or "
                       "above the project threshold, and issue a branded PDF."),
        QStringLiteral("Create weather report"), QStringLiteral("Preparing weather...")});
    m_weatherCard->setObjectName(QStringLiteral("weatherReportCard"));
    connect(m_weatherCard, &ReportSetupCard::triggered, this,
            [this, project] { async::detach(openWeatherReport(project), this, lcReports); });
    operations->addWidget(lightPanel(m_weatherCard));
    m_closeOutCard = new ReportSetupCard(ReportSetupCard::Setup{
        QStringLiteral("insights"), QColor(namedColour::teal), QStringLiteral("Create a Project Close-Out Review"),
        QStringLiteral("Review project performance and lessons learned, including programme slippage, commercial "
                       "turnaround, RFI and action close-out, delay causes and practical improvements for the next "
                       "project."),
        QStringLiteral("Create Close-Out Review"), QStringLiteral("Analysing project...")});
    m_closeOutCard->setObjectName(QStringLiteral("closeOutReviewCard"));
    connect(m_closeOutCard, &ReportSetupCard::triggered, this,
            [this, project] { async::detach(openLessonsLearnedReport(project), this, lcReports); });
    operations->addWidget(lightPanel(m_closeOutCard));
    operations->addWidget(visitHistoryPanel(project));
    operations->addWidget(lightNotice(
        QStringLiteral("info"), QString(),
        QStringLiteral("Report information is gathered when you create the PDF, so every issue uses the latest "
                       "project records. Previous reports remain available below.")));
    PellorinTheme::applyTo(m_operations, PellorinTheme::light());
    column->addWidget(m_operations);

    // Commercial: the registers of contractual communication.
    m_commercial = new QWidget;
    m_commercial->setObjectName(QStringLiteral("commercialReportsTab"));
    auto *commercial = new QVBoxLayout(m_commercial);
    commercial->setContentsMargins(insets::flush);
    commercial->setSpacing(space::groups);
    // Takes the project id and the sources when it is made, unlike the logs below, which are
    // handed their lists. A change of project reaches it through the rebuild that setOptions
    // forces.
    m_documentsLog = new CompletionHandoverDocumentLog(m_options.projectId, m_sources);
    commercial->addWidget(lightPanel(m_documentsLog));
    m_earlyWarnings = new EarlyWarningNoticeLog;
    // Hands over what has already arrived; later records come through the subscription in
    // followProject.
    m_earlyWarnings->setRecords(m_records);
    connect(m_earlyWarnings, &EarlyWarningNoticeLog::recordRequested, this,
            [this, project](const ProjectActionItem &record) {
                async::detach(reprintEarlyWarningNotice(project, record), this, lcReports);
            });
    commercial->addWidget(lightPanel(m_earlyWarnings));
    m_submissionsLog = new FormalSubmissionReportLog;
    // The submissions may have been read before this widget existed, so it starts from the value
    // held, be it loading, data or error.
    m_submissionsLog->setSubmissions(m_formalSubmissions);
    connect(m_submissionsLog, &FormalSubmissionReportLog::recordRequested, this,
            [this, project](const ProjectFormalSubmissionRecord &submission) {
                async::detach(reprintFormalSubmission(project, submission), this, lcReports);
            });
    commercial->addWidget(lightPanel(m_submissionsLog));
    m_issueLog = new PdfIssueLog;
    // Likewise starts from the log held now; refreshReportExportLog and the read it starts push
    // later values.
    m_issueLog->setLog(m_reportExportLog);
    connect(m_issueLog, &PdfIssueLog::reprintRequested, this, [this, project](const ReportExportLogEntry &entry) {
        async::detach(reprintReportExport(project, entry), this, lcReports);
    });
    connect(m_issueLog, &PdfIssueLog::registerRequested, this,
            [this, project] { async::detach(exportIssueRegister(project), this, lcReports); });
    commercial->addWidget(lightPanel(m_issueLog));
    m_evidenceCard = new ReportSetupCard(ReportSetupCard::Setup{
        QStringLiteral("folder"), QColor(namedColour::indigo), QStringLiteral("Create a Project Evidence Report"),
        QStringLiteral("Create the close-out evidence pack covering the programme, RFIs, actions, variations, project "
                       "events, weather, site evidence and issued PDFs."),
        QStringLiteral("Create Project Evidence Report"), QStringLiteral("Preparing pack...")});
    m_evidenceCard->setObjectName(QStringLiteral("evidenceReportCard"));
    connect(m_evidenceCard, &ReportSetupCard::triggered, this,
            [this, project] { async::detach(openAdjudicationReport(project), this, lcReports); });
    commercial->addWidget(lightPanel(m_evidenceCard));
    PellorinTheme::applyTo(m_commercial, PellorinTheme::light());
    column->addWidget(m_commercial);
    // Takes up the spare height, so the panels of a short tab stay together at the top.
    column->addStretch();

    // Runs once the cards and logs exist. Work begun under an earlier frame may still be going on,
    // and the new cards have to come up busy for it.
    applyFlags();
    showTab();
    // The intro follows the tab shown.
    connect(this, &ProjectReportsPage::stateChanged, operationsIntro, [this, operationsIntro, commercialIntro] {
        operationsIntro->setVisible(shownTab() == ReportsTab::operations);
        commercialIntro->setVisible(shownTab() == ReportsTab::commercial);
    });
    // Set once by hand, because the signal sent by showTab above came before the connection was
    // made.
    operationsIntro->setVisible(shownTab() == ReportsTab::operations);
    commercialIntro->setVisible(shownTab() == ReportsTab::commercial);
    return body;
}

// A section that names a tab fixes it and outranks what was chosen on the bar. Without one the
// choice counts, and without a choice operations is shown.
ReportsTab ProjectReportsPage::shownTab() const {
    if (const std::optional<ReportsTab> locked = project_reports_rules::tabFromSection(m_options.section)) {
        return *locked;
    }
    return m_selectedTab.value_or(ReportsTab::operations);
}

// With a tab fixed by the section there is nothing to choose, so the bar is hidden.
bool ProjectReportsPage::tabBarShown() const {
    return m_tabBar && !project_reports_rules::tabFromSection(m_options.section).has_value();
}

// Brings the bar and both tab bodies in line with shownTab. The pointers are tested because this
// can be called from setOptions before a project, and with it a tab body, has been there.
void ProjectReportsPage::showTab() {
    const ReportsTab tab = shownTab();
    if (m_tabBar) {
        // The panel is made in tabBody together with the bar, so the test on the bar covers both.
        m_tabBarPanel->setVisible(tabBarShown());
        m_tabBar->setSelected(tab);
    }
    if (m_operations) {
        m_operations->setVisible(tab == ReportsTab::operations);
    }
    if (m_commercial) {
        m_commercial->setVisible(tab == ReportsTab::commercial);
    }
    // The intro panels listen to this signal to follow the tab.
    Q_EMIT stateChanged();
}

// ---- busy flags ----------------------------------------------------------------------------------

void ProjectReportsPage::setFlag(bool ReportsBusyFlags::*flag, bool value) {
    // The pointer to member names the flag, so every flag set through here takes the same way:
    // store, push to the widgets, signal.
    m_flags.*flag = value;
    applyFlags();
    Q_EMIT stateChanged();
}

// Pushes all the flags and not just the changed one, so the same method serves a single change and
// a newly built frame. Widgets that do not exist yet are passed over.
void ProjectReportsPage::applyFlags() {
    if (m_progressCard) {
        m_progressCard->setBusy(m_flags.openingProgressReport);
    }
    if (m_weatherCard) {
        m_weatherCard->setBusy(m_flags.openingWeatherReport);
    }
    if (m_closeOutCard) {
        m_closeOutCard->setBusy(m_flags.openingLessonsLearned);
    }
    if (m_evidenceCard) {
        m_evidenceCard->setBusy(m_flags.openingAdjudicationReport);
    }
    if (m_earlyWarnings) {
        m_earlyWarnings->setBusy(m_flags.reprintingEarlyWarningNotice);
    }
    if (m_submissionsLog) {
        m_submissionsLog->setBusy(m_flags.reprintingFormalSubmission);
    }
    if (m_visitHistory) {
        // The history needs two things: whether a visit report is being opened, and which reports
        // are being deleted.
        m_visitHistory->setBusy(m_flags.openingVisitReport, m_flags.deletingVisitReportIds);
    }
    if (m_issueLog) {
        // Reprinting and exporting the register have separate flags, so both can be under way at
        // once.
        m_issueLog->setReprinting(m_flags.reprintingReportExport);
        m_issueLog->setExportingRegister(m_flags.exportingIssueRegister);
    }
}

// The prefix brings its own closing space, so the two parts read as sentences: "PDF could not be
// reopened. " and "Unknown error." become "PDF could not be reopened. Unknown error." The
// coroutines call this after their guard check, since the message is shown on the page.
void ProjectReportsPage::report(const QString &prefix, const QString &failure) {
    showTransientMessage(this, prefix + failure);
}

} // namespace pellorin::reports
