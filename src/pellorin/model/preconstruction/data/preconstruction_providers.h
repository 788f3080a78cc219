#pragma once

#include "core/session/auth_state.h"
#include "model/preconstruction/data/preconstruction_local_copies.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "model/preconstruction/domain/preconstruction_reference.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/projects/data/projects_providers.h"

#include "core/errors/app_error.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/settled_watch.h"

#include <memory>

// Preconstruction providers load again when the backend client or the active workspace changes, and
// after a write of the repository (it tells them through `preconstructionChanged`); they do not
// follow the refresh pulse.
namespace pellorin {

// Told by the preconstruction repository after each write: leads, tenders, their journals and bid
// approvals. Their readers watch it.
inline const state::ChangeNotice preconstructionChanged{QStringLiteral("preconstructionChanged")};

inline const state::Provider<std::shared_ptr<PreconstructionRepository>> preconstructionRepositoryProvider{
    [](state::Ref &ref) {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<PreconstructionRepository>(*client, preconstructionChanged.notifier(ref),
                                                                    projectsChanged.notifier(ref),
                                                                    membersChanged.notifier(ref))
                      : std::shared_ptr<PreconstructionRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("preconstructionRepositoryProvider")};

namespace detail {
// The repository for a reader: it reads again after every write of preconstruction.
inline std::shared_ptr<PreconstructionRepository> requirePreconstruction(state::Ref &ref) {
    preconstructionChanged.watch(ref);
    auto repository = ref.watch(preconstructionRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}
} // namespace detail

// The open leads of the active workspace as summaries; empty without a workspace.
inline const state::FutureProvider<QList<PotentialLeadSummary>> workspacePotentialLeadsProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<PotentialLeadSummary>> {
        // Watched once it has answered, so its first answer does not read the list a second time.
        const std::optional<Workspace> workspace = co_await state::watchWhenSettled(ref, activeWorkspaceProvider);
        if (!workspace) {
            co_return QList<PotentialLeadSummary>();
        }
        const auto repository = detail::requirePreconstruction(ref);
        co_return co_await repository->listPotentialLeadSummaries(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("workspacePotentialLeadsProvider")};

// The tender summaries of the active workspace in priority order; empty without a workspace.
inline const state::FutureProvider<QList<PreconstructionTenderSummary>> workspacePreconstructionTendersProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<PreconstructionTenderSummary>> {
        // Watched once it has answered, so its first answer does not read the list a second time.
        const std::optional<Workspace> workspace = co_await state::watchWhenSettled(ref, activeWorkspaceProvider);
        if (!workspace) {
            co_return QList<PreconstructionTenderSummary>();
        }
        const auto repository = detail::requirePreconstruction(ref);
        co_return co_await repository->listTenderSummaries(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("workspacePreconstructionTendersProvider")};

// The open hand-entered leads of one workspace's register.
inline const state::FutureProviderFamily<QList<ManualLeadRow>, QString> preconstructionRegisterLeadsProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<ManualLeadRow>> {
        const auto repository = detail::requirePreconstruction(ref);
        co_return co_await repository->listManualLeads(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("preconstructionRegisterLeadsProvider")};

// The open tenders of one workspace's register.
inline const state::FutureProviderFamily<QList<TenderRegisterRow>, QString> preconstructionRegisterTendersProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<TenderRegisterRow>> {
        const auto repository = detail::requirePreconstruction(ref);
        co_return co_await repository->listTenders(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("preconstructionRegisterTendersProvider")};

// The tender a project came from with its award baseline, read each time a page watches it.
inline const state::FutureProviderFamily<std::optional<RetainedPreconstructionRecord>, QString>
    retainedPreconstructionRecordProvider{
        [](state::Ref &ref, QString projectId) -> QCoro::Task<std::optional<RetainedPreconstructionRecord>> {
            const auto repository = detail::requirePreconstruction(ref);
            co_return co_await repository->loadRetainedRecordForProject(projectId);
        },
        state::Lifetime::AutoDispose, QStringLiteral("retainedPreconstructionRecordProvider")};

// The local journal copy: first the stored copy, then whatever map a screen puts in whole.
class LeadActionJournalState : public state::Notifier<LeadJournalMap> {
public:
    LeadJournalMap build(state::Ref &) override { return loadLocalLeadActionJournal(); }
    void replace(LeadJournalMap journal) { setState(std::move(journal)); }
};
inline const state::NotifierProvider<LeadActionJournalState> leadActionJournalProvider{
    [] { return std::make_unique<LeadActionJournalState>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("leadActionJournalProvider")};

// The local owner copy, held the same way.
class LeadOwnerAssignmentsState : public state::Notifier<LeadOwnerMap> {
public:
    LeadOwnerMap build(state::Ref &) override { return loadLeadOwnerAssignments(); }
    void replace(LeadOwnerMap owners) { setState(std::move(owners)); }
};
inline const state::NotifierProvider<LeadOwnerAssignmentsState> leadOwnerAssignmentsProvider{
    [] { return std::make_unique<LeadOwnerAssignmentsState>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("leadOwnerAssignmentsProvider")};

// The consultant relationship journal: nothing records an entry yet, so it stays empty.
class ConsultantRelationshipJournalNotifier : public state::Notifier<QList<ConsultantRelationshipActivity>> {
public:
    QList<ConsultantRelationshipActivity> build(state::Ref &) override { return {}; }
};
inline const state::NotifierProvider<ConsultantRelationshipJournalNotifier> consultantRelationshipJournalProvider{
    [] { return std::make_unique<ConsultantRelationshipJournalNotifier>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("consultantRelationshipJournalProvider")};

} // namespace pellorin
