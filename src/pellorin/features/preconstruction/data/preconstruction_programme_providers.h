#pragma once

#include "model/members/data/permissions_providers.h"
#include "features/preconstruction/data/preconstruction_programme_writes.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/preconstruction/domain/preconstruction_programme.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QString>

#include <memory>

// What the master programme page reads and writes. The rows load again when the page's refresh or
// one of its actions invalidates them, not on the refresh pulse.
namespace pellorin::preconstruction {

namespace detail {
// The tenders, members and assignments of a workspace, read together; the first failure is thrown
// once all three have ended.
QCoro::Task<QList<PreconstructionProgrammeRow>>
loadPreconstructionProgramme(std::shared_ptr<PreconstructionRepository> tenders,
                             std::shared_ptr<PermissionsRepository> members, QString workspaceId);
// The active members sorted by display name.
QCoro::Task<QList<WorkspaceMember>> loadProgrammeMembers(std::shared_ptr<PermissionsRepository> members,
                                                         QString workspaceId);
} // namespace detail

inline const state::FutureProviderFamily<QList<PreconstructionProgrammeRow>, QString>
    preconstructionMasterProgrammeProvider{
        [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<PreconstructionProgrammeRow>> {
            auto tenders = pellorin::detail::requirePreconstruction(ref);
            auto members = pellorin::detail::requirePermissions(ref);
            co_return co_await detail::loadPreconstructionProgramme(std::move(tenders), std::move(members),
                                                                    workspaceId);
        },
        state::Lifetime::AutoDispose, QStringLiteral("preconstructionMasterProgrammeProvider")};

inline const state::FutureProviderFamily<QList<WorkspaceMember>, QString> preconstructionProgrammeMembersProvider{
    [](state::Ref &ref, QString workspaceId) -> QCoro::Task<QList<WorkspaceMember>> {
        auto members = pellorin::detail::requirePermissions(ref);
        co_return co_await detail::loadProgrammeMembers(std::move(members), workspaceId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("preconstructionProgrammeMembersProvider")};

inline const state::Provider<std::shared_ptr<TenderProgrammeWrites>> tenderProgrammeWritesProvider{
    [](state::Ref &ref) -> std::shared_ptr<TenderProgrammeWrites> {
        auto repository = ref.watch(preconstructionRepositoryProvider);
        if (!repository) {
            return nullptr;
        }
        return std::make_shared<RepositoryTenderProgrammeWrites>(std::move(repository));
    },
    state::Lifetime::AutoDispose, QStringLiteral("tenderProgrammeWritesProvider")};

} // namespace pellorin::preconstruction
