/*
 * Builds one procurement repository over the watched backend client and uses it to read the
 * procurement mode of the active workspace, whose id must be known before the row can be asked
 * for.
 */
#pragma once

#include "core/session/active_workspace.h"
#include "model/projects/data/company_procurement_repository.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>

namespace pellorin {

inline const state::Provider<std::shared_ptr<CompanyProcurementRepository>> companyProcurementRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<CompanyProcurementRepository>(ref.watch(backendClientProvider)); },
    state::Lifetime::KeepAlive, QStringLiteral("companyProcurementRepositoryProvider")};

// The active workspace's procurement mode; both without an active workspace. Read once per watch:
// screens invalidate it after a change.
inline const state::FutureProvider<CompanyProcurementMode> companyProcurementProvider{
    [](state::Ref &ref) -> QCoro::Task<CompanyProcurementMode> {
        // The local shared pointer keeps the repository alive across both awaits below, even if
        // its provider is rebuilt meanwhile.
        const auto repository = ref.watch(companyProcurementRepositoryProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        if (!workspace) {
            co_return CompanyProcurementMode::both;
        }
        // No error is caught here: a missing backend or a timed-out read reaches the watcher as a
        // failure, not as the default mode.
        co_return co_await repository->companyMode(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyProcurementProvider")};

} // namespace pellorin
