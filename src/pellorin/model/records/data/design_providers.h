#pragma once

#include "core/session/auth_state.h"
#include "model/records/data/design_repository.h"
#include "model/records/domain/tender_workflow.h"
#include "model/projects/data/project_data_providers.h"
#include "core/session/active_workspace.h"
#include "state/container.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <optional>
#include <utility>

namespace pellorin {

inline const state::Provider<std::shared_ptr<DesignRepository>> designRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<DesignRepository>(ref.watch(backendClientProvider)); },
    state::Lifetime::KeepAlive, QStringLiteral("designRepositoryProvider")};

// A project's design records, read again on every refresh pulse unless a read is under way.
inline const state::FutureProviderFamily<QList<DesignRecord>, QString> designRecordsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<DesignRecord>> {
        auto reading = std::make_shared<bool>(true);
        projectsdetail::rereadOnPulse(ref, designRecordsProvider(projectId), reading);
        const auto repository = ref.watch(designRepositoryProvider);
        auto read = repository->records(projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("designRecordsProvider")};

// Whether the signed-in member may approve, issue and withdraw the project's design records. Until
// this has loaded as true, and after a failure, the controls it guards are not offered.
inline const state::FutureProviderFamily<bool, QString> designApproveProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<bool> {
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->canApprove(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("designApproveProvider")};

// Whether the signed-in member may edit the project's design records; counts as no until loaded.
inline const state::FutureProviderFamily<bool, QString> designEditProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<bool> {
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->canEdit(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("designEditProvider")};

// The project's records whose latest issued state still stands; screens invalidate it after changes.
inline const state::FutureProviderFamily<QList<DesignRecord>, QString> designIssuedProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<DesignRecord>> {
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->issuedRecords(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("designIssuedProvider")};

// Moves on each time the register changes records' closings, so that what reads the closings of
// the whole workspace (the action log) reads them again.
inline const state::StateProvider<quint64> designClosingsRevisionProvider{
    [](state::Ref &) -> quint64 { return 0; }, state::Lifetime::KeepAlive,
    QStringLiteral("designClosingsRevisionProvider")};

// Tells the readers of closings that the register changed them.
inline void announceDesignClosings(state::ProviderContainer &container) {
    state::updateState(container, designClosingsRevisionProvider, [](quint64 revision) { return revision + 1; });
}

// A tender's workflow map (step statuses and notes among other entries); empty for an id that cannot
// name a tender. Writers invalidate it after a change.
inline const state::FutureProviderFamily<TenderWorkflow, QString> tenderWorkflowProvider{
    [](state::Ref &ref, QString tenderId) -> QCoro::Task<TenderWorkflow> {
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->tenderWorkflow(tenderId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("tenderWorkflowProvider")};

// The tender behind a project (its planning or won project), or none.
inline const state::FutureProviderFamily<std::optional<QString>, QString> projectTenderWorkflowProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<std::optional<QString>> {
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->projectTender(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectTenderWorkflowProvider")};

// A lead's (second of the key true) or tender's procurement route row for the design card; none for
// an id that cannot name a row, and none when the row is not visible. The card invalidates it after
// a save and after returning from the register.
inline const state::FutureProviderFamily<std::optional<PreconstructionRouteRow>, std::pair<QString, bool>>
    preconstructionRouteProvider{
        [](state::Ref &ref, std::pair<QString, bool> key) -> QCoro::Task<std::optional<PreconstructionRouteRow>> {
            // A preview record of the pipeline has no row: nothing is asked of the backend.
            if (!isPreconstructionRowId(key.first)) {
                co_return std::nullopt;
            }
            const auto repository = ref.watch(designRepositoryProvider);
            co_return co_await repository->preconstructionRoute(key.first, key.second);
        },
        state::Lifetime::AutoDispose, QStringLiteral("preconstructionRouteProvider")};

// Whether a permission answer has loaded as true; loading and failed answers count as no.
inline bool permissionGranted(const state::AsyncValue<bool> &answer) {
    return !answer.hasError() && answer.hasValue() && answer.value();
}

} // namespace pellorin
