/*
 * Provides the health check repository and builds it again when the watched remote changes.
 * Without a remote the value is null, because the repository's constructor throws on one, so users
 * must test the pointer first.
 */
#pragma once

#include "features/health/data/health_check_repository.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/provider.h"

#include <memory>

namespace pellorin::health {

inline const state::Provider<std::shared_ptr<HealthCheckRepository>> healthCheckRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<HealthCheckRepository> {
        const auto remote = ref.watch(actionRecordsRemoteProvider);
        return remote ? std::make_shared<HealthCheckRepository>(remote, HealthCheckRepository::writeLimit,
                                                                recordsChanged.notifier(ref))
                      : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("healthCheckRepositoryProvider")};

} // namespace pellorin::health
