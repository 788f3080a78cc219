#pragma once

#include "features/dashboard/data/dashboard_sources.h"
#include "features/dashboard/data/feature_summary_loader.h"
#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/feature_rows.h"

#include "core/session/platform_admin_access.h"

#include "state/async_value.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QMap>

#include <optional>

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::dashboard {

// Everything the dashboard page reads, taken together whenever one of its sources changes.
struct DashboardPageSnapshot {
    state::AsyncValue<std::optional<Workspace>> workspace;
    state::AsyncValue<std::optional<WorkspaceMember>> member;
    bool platformAdmin = false;
    std::optional<QString> supportWorkspaceId;
    std::optional<QString> userId;
    state::AsyncValue<QList<Project>> projects;
    state::AsyncValue<CommercialPortfolioSummary> commercial;
    state::AsyncValue<DashboardFeatureSummary> feature;
    QMap<QString, QString> accountManagerNames;
    QList<PreconstructionTenderSummary> tenders;
    QList<PotentialLeadSummary> openLeads;
    std::optional<DashboardFeatureTotals> cachedFeatureTotals;

    std::optional<QString> workspaceId() const;
    std::optional<WorkspaceMember> memberValue() const;
};

namespace page_data {
DashboardPageSnapshot snapshot(state::Ref &ref);
} // namespace page_data

// The page's sources in one value; what the page keeps loaded while it is shown is watched here too.
inline const state::Provider<DashboardPageSnapshot> dashboardPageSnapshotProvider{
    [](state::Ref &ref) { return page_data::snapshot(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("dashboardPageSnapshotProvider")};

// "Try again" and a requested refresh: the workspace, member, project, tender, lead and both summary
// sources load again (the dashboard's own sources follow them).
void retryDashboardData(state::ProviderContainer &container);
// "Retry data": the workspace, member and project sources only where they failed, then both summaries.
void retrySupplementaryDashboardData(state::ProviderContainer &container);
// A platform administrator's look at a customer company's dashboard: the company's workspace
// stands in for the administrator's own until the support view is left. What may be done there is
// the backend's decision (read-only). The workspace, the projects and both summaries follow the
// chosen workspace by themselves.
void enterDashboardSupportView(state::ProviderContainer &container, const QString &workspaceId);
// Back to the administrator's own workspace.
void exitDashboardSupportView(state::ProviderContainer &container);
// Leaves the support view, drops the page's sources and signs out; a failing sign-out reaches the
// caller with the sources already dropped.
QCoro::Task<> signOutFromDashboard(state::ProviderContainer &container);

} // namespace pellorin::dashboard

namespace pellorin::dashboard {

// The reporting period stored for a workspace (none when absent or unreadable); read at once.
std::optional<DashboardReportingPeriod> savedDashboardFinancialPeriod(const std::optional<QString> &workspaceId);
// Starts storing the period (the empty text for none); the write is not awaited and a failed one is
// passed over: the period stays set in memory.
void storeDashboardFinancialPeriod(const std::optional<QString> &workspaceId,
                                   const std::optional<DashboardReportingPeriod> &period);

} // namespace pellorin::dashboard
