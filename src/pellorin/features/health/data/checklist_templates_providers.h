#pragma once

#include "core/session/auth_state.h"
#include "features/health/data/checklist_templates_repository.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <utility>

namespace pellorin {

inline const state::Provider<std::shared_ptr<ChecklistTemplatesRepository>> checklistTemplatesRepositoryProvider{
    [](state::Ref &ref) { return std::make_shared<ChecklistTemplatesRepository>(ref.watch(accountsBackendProvider)); },
    state::Lifetime::KeepAlive, QStringLiteral("checklistTemplatesRepositoryProvider")};

// One sheet's company template by (workspace id, sheet key); none when the company has none. Shared
// by every strip showing the same sheet; a save invalidates it so that it reads again.
inline const state::FutureProviderFamily<std::optional<CompanyChecklistTemplate>, std::pair<QString, QString>>
    companyChecklistProvider{
        [](state::Ref &ref, std::pair<QString, QString> key) -> QCoro::Task<std::optional<CompanyChecklistTemplate>> {
            const auto repository = ref.watch(checklistTemplatesRepositoryProvider);
            co_return co_await repository->load(key.first, key.second);
        },
        state::Lifetime::AutoDispose, QStringLiteral("companyChecklistProvider")};

// Whether the signed-in member may save the company's templates.
inline const state::FutureProviderFamily<bool, QString> manageChecklistTemplatesProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<bool> {
        const auto repository = ref.watch(checklistTemplatesRepositoryProvider);
        co_return co_await repository->canManage(workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("manageChecklistTemplatesProvider")};

} // namespace pellorin
