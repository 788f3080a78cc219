/*
 * Assembles the dashboard's snapshot from the state providers and holds the actions that reset or
 * change that state. The active workspace is read first, since its id selects the member, tender
 * and lead providers; the member then decides which restricted data is requested. Retry, support
 * view and sign-out work on the container instead, by invalidating providers or setting the
 * support workspace id. The chosen financial period is kept apart from these, in the app settings
 * under a key for each workspace.
 */
#include "features/dashboard/data/dashboard_page_data.h"

#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "features/action_log/data/action_log_providers.h"
#include "model/members/data/account_providers.h"
#include "features/dashboard/domain/dashboard_copies.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "state/container.h"

namespace pellorin::dashboard {

std::optional<QString> DashboardPageSnapshot::workspaceId() const {
    // Two things can be missing: the pointer is null when the provider has no value, and the
    // optional inside is empty when there is no workspace. Both answer none.
    const std::optional<Workspace> *value = workspace.valuePtr();
    return value && *value ? std::optional<QString>((*value)->id) : std::nullopt;
}

std::optional<WorkspaceMember> DashboardPageSnapshot::memberValue() const {
    const std::optional<WorkspaceMember> *value = member.valuePtr();
    return value ? *value : std::nullopt;
}

namespace page_data {

DashboardPageSnapshot snapshot(state::Ref &ref) {
    DashboardPageSnapshot s;
    s.workspace = ref.watch(dashboardActiveWorkspaceProvider);
    const std::optional<QString> workspaceId = s.workspaceId();
    // Without a workspace id the lookup falls back to the provider that needs none; tenders and
    // leads below do the same.
    s.member = workspaceId ? ref.watch(dashboardCurrentMemberProvider(*workspaceId))
                           : ref.watch(currentWorkspaceMemberProvider);
    // Access that is still loading or has failed counts as no admin access.
    s.platformAdmin = ref.watch(platformAdminAccessProvider).valueOr(false);
    s.supportWorkspaceId = ref.watch(supportWorkspaceIdProvider);
    s.userId = ref.watch(signedInUserIdProvider);
    s.projects = ref.watch(dashboardProjectsProvider);
    s.commercial = ref.watch(commercialPortfolioSummaryProvider);
    s.feature = ref.watch(dashboardFeatureSummaryProvider);
    s.cachedFeatureTotals = readCachedFeatureTotals(workspaceId);
    if (workspaceId) {
        s.accountManagerNames = ref.watch(dashboardAccountManagerNamesProvider(*workspaceId)).valueOr({});
    }

    const std::optional<WorkspaceMember> member = s.memberValue();
    // The flags need the member, admin access and support workspace read above, so this cannot
    // move ahead of them.
    const DashboardMemberFlags flags =
        memberFlags(DashboardAccess{member, workspaceId, s.platformAdmin, s.supportWorkspaceId});
    // Tenders and leads are requested only for someone who may see them; for others both lists
    // keep the snapshot's defaults.
    if (flags.maySeePreconstruction) {
        const state::AsyncValue<QList<PreconstructionTenderSummary>> tenders =
            workspaceId ? ref.watch(dashboardPreconstructionTendersProvider(*workspaceId))
                        : ref.watch(workspacePreconstructionTendersProvider);
        const state::AsyncValue<QList<PotentialLeadSummary>> leads =
            workspaceId ? ref.watch(dashboardPotentialLeadsProvider(*workspaceId))
                        : ref.watch(workspacePotentialLeadsProvider);
        // Set before the open leads are prepared, because they are worked out against these
        // tenders. Loading or failed tenders count as an empty list here.
        s.tenders = tenders.valueOr({});
        const LeadJournalMap journal = ref.watch(leadActionJournalProvider);
        const LeadOwnerMap owners = ref.watch(leadOwnerAssignmentsProvider);
        // The clock provider gives a function, and the final call takes the present time from it.
        s.openLeads =
            prepareOpenLeads(leads.valueOr({}), s.tenders, journal, owners, ref.watch(dashboardClockProvider)());
    }

    // Kept loaded while the dashboard is shown so the screens it leads to open at once, but asked for
    // only once both summaries have answered: the first screen shows none of it, and its reads and
    // decoding would otherwise compete with the dashboard's own. A reload of a summary keeps its
    // value, so a refresh does not let them go.
    const auto answered = [](const auto &value) { return value.hasValue() || value.hasError(); };
    // An error counts as an answer, so a summary that fails does not hold these reads back for
    // good.
    if (workspaceId && member && answered(s.commercial) && answered(s.feature)) {
        if (member->canManagePreconstruction()) {
            ref.watch(preconstructionRegisterTendersProvider(*workspaceId));
            ref.watch(preconstructionRegisterLeadsProvider(*workspaceId));
            ref.watch(workspaceMembersProvider(*workspaceId));
        }
        if (member->isActive() && member->isManager()) {
            ref.watch(action_log::globalDesignActionsProvider(false));
        }
    }
    return s;
}

} // namespace page_data

// Invalidates all of these whatever their state, unlike the supplementary retry below.
void retryDashboardData(state::ProviderContainer &container) {
    container.invalidate(activeWorkspaceProvider);
    container.invalidate(currentWorkspaceMemberProvider);
    container.invalidate(projectsProvider);
    container.invalidate(workspacePreconstructionTendersProvider);
    container.invalidate(workspacePotentialLeadsProvider);
    container.invalidate(commercialPortfolioSummaryProvider);
    container.invalidate(dashboardFeatureSummaryProvider);
}

// Workspace, member and projects are reloaded only if they failed, so good values stay in place;
// the two summaries are reloaded in either case.
void retrySupplementaryDashboardData(state::ProviderContainer &container) {
    if (container.read(activeWorkspaceProvider).hasError()) {
        container.invalidate(activeWorkspaceProvider);
    }
    if (container.read(currentWorkspaceMemberProvider).hasError()) {
        container.invalidate(currentWorkspaceMemberProvider);
    }
    if (container.read(projectsProvider).hasError()) {
        container.invalidate(projectsProvider);
    }
    container.invalidate(commercialPortfolioSummaryProvider);
    container.invalidate(dashboardFeatureSummaryProvider);
}

void enterDashboardSupportView(state::ProviderContainer &container, const QString &workspaceId) {
    // The snapshot watches this id and passes it to the member flags; an empty optional, as set on
    // exit, ends the support view.
    state::setState(container, supportWorkspaceIdProvider, std::optional<QString>(workspaceId));
}

void exitDashboardSupportView(state::ProviderContainer &container) {
    state::setState(container, supportWorkspaceIdProvider, std::optional<QString>());
}

QCoro::Task<> signOutFromDashboard(state::ProviderContainer &container) {
    // The support view and loaded data are dropped before signing out, so they are gone even if
    // the sign-out fails or there is no repository.
    state::setState(container, supportWorkspaceIdProvider, std::optional<QString>());
    container.invalidate(projectsProvider);
    container.invalidate(activeWorkspaceProvider);
    container.invalidate(currentWorkspaceMemberProvider);
    container.invalidate(workspacePreconstructionTendersProvider);
    container.invalidate(workspacePotentialLeadsProvider);
    container.invalidate(commercialPortfolioSummaryProvider);
    container.invalidate(dashboardFeatureSummaryProvider);
    // The local shared pointer keeps the repository alive while the coroutine is suspended in
    // signOut. The container is not used after that point.
    const std::shared_ptr<AuthRepository> auth = container.read(authRepositoryProvider);
    if (!auth) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await auth->signOut();
}

} // namespace pellorin::dashboard

namespace pellorin::dashboard {

std::optional<DashboardReportingPeriod> savedDashboardFinancialPeriod(const std::optional<QString> &workspaceId) {
    // Reads the key that storeDashboardFinancialPeriod writes for the same workspace id, so the
    // parser and financialPeriodText must agree on the format.
    return parseFinancialPeriod(readAppSetting(financialPeriodStorageKey(workspaceId)));
}

void storeDashboardFinancialPeriod(const std::optional<QString> &workspaceId,
                                   const std::optional<DashboardReportingPeriod> &period) {
    // A missing period is passed through financialPeriodText as well, so clearing the choice takes
    // the same path as setting one.
    detail::keepDashboardCopy(financialPeriodStorageKey(workspaceId), financialPeriodText(period));
}

} // namespace pellorin::dashboard
