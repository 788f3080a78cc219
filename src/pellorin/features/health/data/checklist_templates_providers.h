#pragma once

#include "core/session/auth_state.h"
#include "features/health/data/checklist_templates_repository.h"
#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <utility>

namespace pellorin::health {

// Told by the templates repository after each stored template, by the workspace's id.
inline const state::ChangeNotice checklistTemplatesChanged{QStringLiteral("checklistTemplatesChanged")};

inline const state::Provider<std::shared_ptr<ChecklistTemplatesRepository>> checklistTemplatesRepositoryProvider{
    [](state::Ref &ref) {
        return std::make_shared<ChecklistTemplatesRepository>(ref.watch(accountsBackendProvider),
                                                              ChecklistTemplatesRepository::callLimit,
                                                              checklistTemplatesChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("checklistTemplatesRepositoryProvider")};

// One sheet's company template by (workspace id, sheet key); none when the company has none. Shared
// by every strip showing the same sheet; read again after a save.
inline const state::FutureProviderFamily<std::optional<CompanyChecklistTemplate>, std::pair<QString, QString>>
    companyChecklistProvider{
        [](state::Ref &ref, std::pair<QString, QString> key) -> QCoro::Task<std::optional<CompanyChecklistTemplate>> {
            checklistTemplatesChanged.watch(ref, key.first);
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

} // namespace pellorin::health
