#pragma once

#include "core/session/auth_state.h"
#include "model/records/data/design_repository.h"
#include "model/records/domain/tender_workflow.h"
#include "model/projects/data/project_data_providers.h"
#include "core/session/active_workspace.h"
#include "model/projects/data/projects_providers.h"
#include "state/change_notice.h"
#include "state/container.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <optional>
#include <utility>

namespace pellorin {

// Told by the design repository after each write, by the project's (a tender's, a lead's) id: the
// register, its issued view and closings, a tender's workflow and a route. Their readers watch it.
inline const state::ChangeNotice designChanged{QStringLiteral("designChanged")};

inline const state::Provider<std::shared_ptr<DesignRepository>> designRepositoryProvider{
    [](state::Ref &ref) {
        return std::make_shared<DesignRepository>(ref.watch(backendClientProvider), designChanged.notifier(ref),
                                                  projectsChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("designRepositoryProvider")};

// A project's design records, read again on every refresh pulse unless a read is under way, and
// after a write to them.
inline const state::FutureProviderFamily<QList<DesignRecord>, QString> designRecordsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<DesignRecord>> {
        designChanged.watch(ref, projectId);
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

// The project's records whose latest issued state still stands; read again after a write to them.
inline const state::FutureProviderFamily<QList<DesignRecord>, QString> designIssuedProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<DesignRecord>> {
        designChanged.watch(ref, projectId);
        const auto repository = ref.watch(designRepositoryProvider);
        co_return co_await repository->issuedRecords(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("designIssuedProvider")};

// A tender's workflow map (step statuses and notes among other entries); empty for an id that cannot
// name a tender. Read again after a write to it.
inline const state::FutureProviderFamily<TenderWorkflow, QString> tenderWorkflowProvider{
    [](state::Ref &ref, QString tenderId) -> QCoro::Task<TenderWorkflow> {
        designChanged.watch(ref, tenderId);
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
// an id that cannot name a row, and none when the row is not visible. Read again after a save of
// the route.
inline const state::FutureProviderFamily<std::optional<PreconstructionRouteRow>, std::pair<QString, bool>>
    preconstructionRouteProvider{
        [](state::Ref &ref, std::pair<QString, bool> key) -> QCoro::Task<std::optional<PreconstructionRouteRow>> {
            designChanged.watch(ref, key.first);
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
