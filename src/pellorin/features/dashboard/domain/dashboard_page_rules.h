#pragma once

#include "features/dashboard/domain/reporting_period_rows.h"
#include "core/session/access_records.h"
#include "core/theme/dashboard_palette.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// The dashboard page's rules: who is offered what, which projects and tenders the panels show, and
// the figures they print. Pure: "today" is always handed in.
namespace pellorin::dashboard {

// Who is looking at the dashboard. The flags only choose what the page offers; every write it offers
// is checked again by the database.
struct DashboardAccess {
    std::optional<WorkspaceMember> member;
    std::optional<QString> workspaceId;
    bool platformAdmin = false;
    std::optional<QString> supportWorkspaceId;
};

struct DashboardMemberFlags {
    bool platformAdmin = false;
    bool supportView = false;
    bool companyAdmin = false;
    bool managerOrAdmin = false;
    bool mayManageProjects = false;
    bool maySeePreconstruction = false;
    bool mayChangeProjectStatus = false;
    bool mayReviewPortfolio = false;
};

// Which header entries the page shows and which of them take input.
struct DashboardHeaderEntries {
    bool portfolioReview = false;
    bool portfolioReviewEnabled = false;
    bool teamAccess = false;
    bool pellorinAdmin = false;
    bool addProject = false;
    bool addProjectEnabled = false;
};

// The project-control breakdowns the address may name.
enum class DashboardFeatureBreakdown { programme, actions, delay, site, snags, defects };

// The status bar's pipeline selections.
enum class DashboardPipelineKey { leads, tendering, submitted };

struct DashboardStatusChipModel {
    QString label;
    int count = 0;
    DashboardAccent accent = DashboardAccent::allProjects;
    bool selected = false;
    std::optional<ProjectStatus> status;          // the status it selects
    std::optional<DashboardPipelineKey> pipeline; // or the pipeline key it selects (neither: all)
};

// A project falling due, with the day it falls due on.
struct PortfolioDueProject {
    Project project;
    QDate date;
};

struct PortfolioDueLists {
    QList<PreconstructionTenderSummary> tenderReturns;
    QList<PortfolioDueProject> starts;
    QList<PortfolioDueProject> handovers;
    QList<PortfolioDueProject> retentionReleases;
};

// The hero's financial overview, in pounds.
struct PortfolioFinancialFigures {
    double currentAgreed = 0;
    double valued = 0;
    double agreedOutstanding = 0;
    double agreedVariations = 0;
    double pendingVariations = 0;
    double retentionOwed = 0;
};

// The preconstruction overview's tender sets (each in the input's order) and figures.
struct TenderOverviewFigures {
    QList<PreconstructionTenderSummary> decided;
    QList<PreconstructionTenderSummary> live;
    QList<PreconstructionTenderSummary> due;
    QList<PreconstructionTenderSummary> overdue;
    double tenderingValue = 0;
    double submittedValue = 0;
    double pipelineValue = 0;
    int liveCount = 0;
    std::optional<double> winRate;      // won / decided, none when nothing is decided
    std::optional<double> valueWinRate; // won value / decided value, none when that value is not positive
    int decisions = 0;
    double wonValue = 0;
    int directorNotified = 0;
    int estimatorUnallocated = 0;
    int provisional = 0;
    int submittedCount = 0;
};

// One line of a win-rate breakdown.
struct TenderWinGroup {
    QString key;
    int won = 0;
    int total = 0;
};

struct TenderDueUrgency {
    QString text;
    DashboardAccent accent = DashboardAccent::dueLater;
};

// The administrators' performance summary, in pounds.
struct TenderPerformanceFigures {
    double actualTenderValue = 0;
    double securedValue = 0;
    double forecastProfit = 0;
    int overdueReturns = 0;
};

// The accent a project's delivery stage is marked with.
DashboardAccent stageAccent(ProjectStatus status);

DashboardMemberFlags memberFlags(const DashboardAccess &access);
DashboardHeaderEntries headerEntries(const DashboardMemberFlags &flags, bool loading, bool openingProjectForm);

// "Projects are available, but ... could not be refreshed. ..."; empty when nothing failed.
QString supplementaryBannerText(bool commercialFailed, bool featureFailed);

// The message for a failed workspace lookup, told apart by the error's type and backend code.
QString workspaceError(std::exception_ptr error);

// The message for a refused write: in support view a refusal by the database's access rules reads
// "Support view is read-only."; anything else is `lead` followed by the failure's own text.
QString writeFailureMessage(const QString &lead, std::exception_ptr error, bool supportView);

// Exact, case-sensitive names; anything else is none.
std::optional<DashboardFeatureBreakdown> featureBreakdownFromQuery(const QString &value);

// Decides, build by build, which breakdown dialog the address asks for. A value is remembered (and
// answered once) only when the summary it needs has arrived.
class BreakdownSchedule {
public:
    enum class Open { nothing, commercial, feature };
    struct Decision {
        Open open = Open::nothing;
        std::optional<DashboardFeatureBreakdown> kind;
    };
    Decision next(const QString &queryValue, bool commercialLoaded, bool featureLoaded);

private:
    std::optional<QString> m_last;
};

// The app flag that remembers the first-administrator prompt was shown for a workspace, and the
// name it had before its key carried a version.
QString setupPromptFlagKey(const QString &workspaceId);
QString formerSetupPromptFlagKey(const QString &workspaceId);
// Whether the first-administrator prompt is due (the flag as read: none counts as not set).
bool setupPromptDue(bool alreadyScheduled, const std::optional<QString> &workspaceId, bool projectsEmpty,
                    const std::optional<WorkspaceMember> &member, const std::optional<bool> &dismissedFlag);

// "<workspace>-<user>", with "workspace" and "user" standing in for missing ids.
QString inboxScope(const std::optional<QString> &workspaceId, const std::optional<QString> &userId);

// Where an inbox alert leads: its route with "from" set to "notifications", and the listed project
// when the route is "/projects/<id>/...".
struct AlertDestination {
    QString location;
    std::optional<Project> project;
};
AlertDestination alertDestination(const QString &route, const QList<Project> &projects);

// The reporting period's settings key for a workspace ("pellorin.dashboard.financial_period.v1[.id]").
QString financialPeriodStorageKey(const std::optional<QString> &workspaceId);
// The stored text read back; anything unreadable, blank or ending before it starts is none.
std::optional<DashboardReportingPeriod> parseFinancialPeriod(const std::optional<QString> &text);
// The empty text for none, else {"start":"yyyy-MM-ddT00:00:00.000","end":...}.
QString financialPeriodText(const std::optional<DashboardReportingPeriod> &period);

// With a period only projects whose date window meets it (both ends inclusive); order kept.
QList<Project> filterProjectsByPeriod(const QList<Project> &projects,
                                      const std::optional<DashboardReportingPeriod> &period);
// Projects of the status (all without one), sorted by name in code-unit order.
QList<Project> filterProjectsByStatus(const QList<Project> &projects, const std::optional<ProjectStatus> &status);

struct PipelineCounts {
    int leads = 0;
    int tendering = 0;
    int submitted = 0;
};
QList<DashboardStatusChipModel> statusChips(const QList<Project> &periodProjects,
                                            const std::optional<ProjectStatus> &status,
                                            const std::optional<DashboardPipelineKey> &pipeline, bool showPipeline,
                                            const PipelineCounts &counts);
QString statusHeadline(const std::optional<ProjectStatus> &status, const std::optional<DashboardPipelineKey> &pipeline);

// A day within today .. today + 14, both ends included.
bool isWithinNextFourteenDays(const std::optional<QDate> &day, const QDate &today);
// The local calendar day of a moment.
QDate localDay(const QDateTime &moment);
PortfolioDueLists portfolioDueLists(const QList<Project> &visibleProjects,
                                    const QList<PreconstructionTenderSummary> &tenders, const QDate &today);
PortfolioFinancialFigures portfolioFinancialFigures(const QList<PeriodCommercialRow> &rows);
// "Full portfolio position · 3 projects. Select ..." / "1 Jan 2026 – 31 Mar 2026 · 1 project. Figures ..."
QString portfolioPeriodLine(const std::optional<DashboardReportingPeriod> &period, int rowCount);

// Calendar days from today to the return's local day (negative once passed).
qint64 returnDayOffset(const QDateTime &returnDate, const QDate &today);
TenderOverviewFigures tenderOverview(const QList<PreconstructionTenderSummary> &tenders, const QDate &today);
// The ratio as a whole percentage, halves up: 0.5 gives "50%".
QString percentText(double ratio);
TenderDueUrgency dueUrgency(qint64 days);
QString overdueHeading(int count);
// Groups in first-seen order, then most tenders first (ties keep that order); the first five.
QList<TenderWinGroup> winBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                   const std::function<QString(const PreconstructionTenderSummary &)> &key);
// "Resubmission · 5 Mar 2026 · A. Estimator": the date as stored (a zoned time's UTC day).
QString tenderReturnLineDetail(const PreconstructionTenderSummary &tender);

bool tenderInPeriod(const PreconstructionTenderSummary &tender, const std::optional<DashboardReportingPeriod> &period);
TenderPerformanceFigures tenderPerformance(const QList<PreconstructionTenderSummary> &tenders,
                                           const QList<CommercialStatementSummary> &summaries,
                                           const std::optional<DashboardReportingPeriod> &period, const QDate &today);
// "Full portfolio", or "1 Jan 2026 – 31 Mar 2026".
QString periodRangeText(const std::optional<DashboardReportingPeriod> &period, const QString &none);

} // namespace pellorin::dashboard
