#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/domain/project_event_record.h"
#include "features/reports/data/site_visit_exports.h"
#include "features/reports/domain/project_reports_rules.h"
#include "features/reports/presentation/project_reports_sources.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace pellorin::reports {

class CompletionHandoverDocumentLog;
class EarlyWarningNoticeLog;
class PdfIssueLog;
class FormalSubmissionReportLog;
class ReportSetupCard;
class ReportsTabBar;
class SiteVisitHistory;

// One flag per long-running operation of the page: an operation whose flag is set ignores a second
// start, and the control that starts it is disabled and shows its busy label meanwhile.
struct ReportsBusyFlags {
    bool openingProgressReport = false;
    bool openingLessonsLearned = false;
    bool openingAdjudicationReport = false;
    bool reprintingEarlyWarningNotice = false;
    bool reprintingFormalSubmission = false;
    bool reprintingReportExport = false;
    bool exportingIssueRegister = false;
    bool openingVisitReport = false;
    bool openingWeatherReport = false;
    QSet<QString> deletingVisitReportIds;
};

// A project's reports page (/projects/:id/reports): the Operations and Commercial tabs from which
// the project's reports are created, reprinted and logged. It holds what the tabs share: the
// project, its records, the report export log and formal submissions reads, and the busy flags.
// Every report is gathered afresh when it is asked for, from the project read anew.
class ProjectReportsPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString projectId;
        std::optional<QString> section;    // may choose and lock a tab
        std::optional<QString> returnPath; // from the dashboard's breakdown: where back leads
    };
    explicit ProjectReportsPage(Options options, QWidget *parent = nullptr);

    // The page shown again for these options: another project reads both again; another section
    // chooses the tab afresh.
    void setOptions(Options options);
    const Options &options() const { return m_options; }

    const ReportsBusyFlags &busyFlags() const { return m_flags; }
    const state::AsyncValue<QList<ReportExportLogEntry>> &reportExportLog() const { return m_reportExportLog; }
    const state::AsyncValue<QList<ProjectFormalSubmissionRecord>> &formalSubmissions() const {
        return m_formalSubmissions;
    }
    // The tab shown, and whether the tab bar is (it is not when the section locks the tab).
    ReportsTab shownTab() const;
    bool tabBarShown() const;

    // Reads the report export log again; every operation that issues a PDF calls it when it ends.
    void refreshReportExportLog();
    // The project read anew, or `project` when that fails.
    QCoro::Task<Project> latestProject(Project project);

    // The openers and reprints the tabs start; each returns when its sheet or preview has closed.
    QCoro::Task<> openProgressReport(Project project, std::optional<QDate> initialReportEndDate = std::nullopt);
    QCoro::Task<> openWeatherReport(Project project);
    // The Project Close-Out Review: gathered, built, previewed and logged. Leaving the page does
    // not stop it once started; only the log's reload and the flag are then skipped.
    QCoro::Task<> openLessonsLearnedReport(Project project);
    // The Project Evidence Report: gathered, then the sections asked for on its options sheet (the
    // flag is clear while it is open), built, previewed and logged. Leaving the page before the sheet
    // stops it without a word; closing the sheet builds nothing.
    QCoro::Task<> openAdjudicationReport(Project project);
    QCoro::Task<> reprintEarlyWarningNotice(Project project, ProjectActionItem record);
    QCoro::Task<> reprintFormalSubmission(Project project, ProjectFormalSubmissionRecord submission);
    // Reopens exactly the PDF a log entry records: its verified copy, or, for an entry without a
    // fingerprint and without a copy, one rebuilt from current data where its type allows. Logs
    // nothing.
    QCoro::Task<> reprintReportExport(Project project, ReportExportLogEntry entry);
    // The entry's PDF built again from the project's current data; none when its type or the data
    // give nothing to build it from.
    QCoro::Task<std::optional<QByteArray>> recreateReportExport(Project project, ReportExportLogEntry entry);
    // Builds the client issue register of the log, previews it and then logs it.
    QCoro::Task<> exportIssueRegister(Project project);

    // A site visit's PDF from the history: the progress flow for the progress summary, otherwise
    // built from the project read anew, previewed and logged in the visit's series of its kind.
    QCoro::Task<> openVisitReport(Project project, ProjectActionItem visit, QList<ProjectActionItem> records,
                                  site_visit_exports::VisitReportType type);
    // The visit's report pack builder; returns when it has closed (and shared its link).
    QCoro::Task<> openVisitReportPack(Project project, ProjectActionItem visit, QList<ProjectActionItem> records);
    // Deletes a visit's report record after confirmation; its notes, photos and logged PDFs stay.
    QCoro::Task<> deleteVisitReport(ProjectActionItem visit);

Q_SIGNALS:
    // After each change of the flags or of a read, for the tabs and for tests.
    void stateChanged();

private:
    void attach(state::ProviderContainer &container);
    void followProject();
    void startReads();
    void scheduleLogRefresh();
    void readFormalSubmissions();
    QCoro::Task<> readReportExportLog(quint64 generation, QString projectId);
    QCoro::Task<> readFormalSubmissionsOf(quint64 generation, QString projectId);
    bool isTopRoute() const;
    void rebuildFrame();
    QWidget *frame(QWidget *body, const std::optional<Project> &project);
    QWidget *tabBody(const Project &project);
    void showTab();
    void setFlag(bool ReportsBusyFlags::*flag, bool value);
    void applyFlags();
    void report(const QString &prefix, const QString &failure);
    QCoro::Task<> openVisitProgrammeReport(Project project, ProjectActionItem visit, QList<ProjectActionItem> records);
    QWidget *visitHistoryPanel(const Project &project);

    Options m_options;
    ReportsBusyFlags m_flags;
    ProjectReportSources m_sources;
    bool m_attached = false;
    QPointer<state::ProviderContainer> m_container;
    state::Subscription m_projectSubscription;
    state::Subscription m_recordsSubscription;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    state::AsyncValue<QList<ReportExportLogEntry>> m_reportExportLog;
    state::AsyncValue<QList<ProjectFormalSubmissionRecord>> m_formalSubmissions;
    quint64 m_logGeneration = 0;
    bool m_refreshQueued = false;
    quint64 m_submissionsGeneration = 0;
    std::optional<ReportsTab> m_selectedTab; // chosen in the bar; reset by a new section
    int m_frameShape = -1;                   // what the frame shows: loading, failure or the project

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_frame;
    QPointer<ReportsTabBar> m_tabBar;
    QPointer<QWidget> m_tabBarPanel;
    QPointer<QWidget> m_operations;
    QPointer<QWidget> m_commercial;
    QPointer<ReportSetupCard> m_progressCard;
    QPointer<ReportSetupCard> m_weatherCard;
    QPointer<ReportSetupCard> m_closeOutCard;
    QPointer<ReportSetupCard> m_evidenceCard;
    QPointer<EarlyWarningNoticeLog> m_earlyWarnings;
    QPointer<FormalSubmissionReportLog> m_submissionsLog;
    QPointer<PdfIssueLog> m_issueLog;
    QPointer<CompletionHandoverDocumentLog> m_documentsLog;
    QPointer<SiteVisitHistory> m_visitHistory;
};

} // namespace pellorin::reports
