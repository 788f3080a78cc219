/*
 * Supplies the health check repository, a project's checks and the right to edit them as providers
 * keyed, apart from the repository, by project id. Records flow from the action items provider
 * and, when some check is linked, are combined with sources derived from the design register.
 * Since each step watches the one before it, a change in the records or the designs works the
 * checks out again.
 */
#pragma once

#include "features/auth/data/account_providers.h"
#include "features/design/data/design_providers.h"
#include "features/projects/data/health_check_repository.h"
#include "features/records/data/project_action_items_providers.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <algorithm>
#include <memory>

namespace pellorin {

// Holds null while there is no remote for action records, so users must test it. Watching the
// remote means the repository is built anew when the remote changes.
inline const state::Provider<std::shared_ptr<HealthCheckRepository>> healthCheckRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<HealthCheckRepository> {
        const auto remote = ref.watch(actionRecordsRemoteProvider);
        return remote ? std::make_shared<HealthCheckRepository>(remote) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("healthCheckRepositoryProvider")};

// Where a project's linked checks find their design records: the project's design register, read
// again whenever the register is.
inline const state::FutureProviderFamily<QList<HealthDesignSource>, QString> healthDesignSourcesProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<HealthDesignSource>> {
        const auto designsOfProject = designRecordsProvider(projectId);
        const QList<DesignRecord> designs = co_await ref.watchFuture(designsOfProject);
        QList<HealthDesignSource> sources;
        sources.reserve(designs.size());
        for (const DesignRecord &design : designs) {
            sources.append(healthDesignSource(design));
        }
        co_return sources;
    },
    state::Lifetime::AutoDispose, QStringLiteral("healthDesignSourcesProvider")};

// The project's records with every linked check's status worked out from its source.
inline const state::FutureProviderFamily<QList<ProjectActionItem>, QString> healthCheckRecordsProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProjectActionItem>> {
        const auto recordsOfProject = projectActionItemsProvider(projectId);
        const QList<ProjectActionItem> records = co_await ref.watchFuture(recordsOfProject);
        // With no linked check the records are returned as they are, and the design register is
        // not watched. Such a project neither waits for its designs nor fails because they could
        // not be read.
        const bool linked = std::any_of(records.cbegin(), records.cend(), [](const ProjectActionItem &record) {
            return isHealthCheck(record) && hasHealthSource(record);
        });
        if (!linked) {
            co_return records;
        }
        const auto designsOfProject = healthDesignSourcesProvider(projectId);
        const QList<HealthDesignSource> designs = co_await ref.watchFuture(designsOfProject);
        co_return resolveHealthSources(records, designs);
    },
    state::Lifetime::AutoDispose, QStringLiteral("healthCheckRecordsProvider")};

// Whether the signed-in member may edit the project's checks (its actions).
inline const state::FutureProviderFamily<bool, QString> healthCheckEditProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<bool> {
        // No backend means no right to edit.
        const auto backend = ref.watch(accountsBackendProvider);
        if (!backend) {
            co_return false;
        }
        const QJsonObject params{{"target_project_id", projectId}, {"target_feature", "actions"}};
        const QJsonValue allowed = co_await backend->rpc(QStringLiteral("can_edit_project_feature"), params);
        // Anything but a JSON true, such as null or a string, counts as no. A failed call is not
        // caught here, so it surfaces as the provider's error and not as false.
        co_return allowed.isBool() && allowed.toBool();
    },
    state::Lifetime::AutoDispose, QStringLiteral("healthCheckEditProvider")};

} // namespace pellorin
