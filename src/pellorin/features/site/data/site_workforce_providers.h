#pragma once

#include "features/site/domain/site_workforce.h"
#include "model/labour/domain/project_labour_model.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHashFunctions>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin::site {

// Where the site workforce view reads from: the project, the workspace's team
// sheet, site-manager cover, leave and members, and the project's labour model.
// The app's are the container's storages; a test puts fakes in their place.
struct MobileWorkforceSources {
    std::function<QCoro::Task<Project>(QString projectId)> project;
    std::function<QCoro::Task<TeamSheetWorkspaceState>(QString workspaceId)> teamSheet;
    std::function<QCoro::Task<QHash<QString, QList<SiteManagerCoverPeriod>>>(QString workspaceId)> cover;
    std::function<QCoro::Task<QList<ResourceLeavePeriod>>(QString workspaceId)> leave;
    std::function<QCoro::Task<QList<WorkspaceMember>>(QString workspaceId)> members;
    std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> labourModel;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Leave and members count as none past this (members also on any failure).
    std::chrono::milliseconds sideLimit = std::chrono::seconds(5);
};

// The container's sources (a test overrides this provider).
extern const state::Provider<std::shared_ptr<const MobileWorkforceSources>> mobileWorkforceSourcesProvider;

// The view's data of a project: the project read first (its workspace, else
// `workspaceId`); with a workspace its four loads started together and awaited
// in turn. A failed project read fails.
QCoro::Task<site::MobileWorkforceData>
loadMobileProgrammeWorkforce(std::shared_ptr<const MobileWorkforceSources> sources, QString projectId,
                             std::optional<QString> workspaceId);

struct MobileWorkforceKey {
    QString projectId;
    std::optional<QString> workspaceId;
    bool operator==(const MobileWorkforceKey &) const = default;
};
inline size_t qHash(const MobileWorkforceKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.projectId, key.workspaceId.value_or(QString()), key.workspaceId.has_value());
}

namespace detail {
// Reads `provider` again on every refresh pulse, unless its read is still under
// way.
template<typename P>
void reloadWorkforceOnPulse(state::Ref &ref, const P &provider, std::shared_ptr<bool> reading) {
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, reading](const int &) {
        if (container && !*reading) {
            container->invalidate(provider);
        }
    });
}
} // namespace detail

// The view's data, loaded again on every refresh pulse (ignored while a load
// runs) and when the view's host raises its counter; gone when no view watches
// it.
inline const state::FutureProviderFamily<site::MobileWorkforceData, MobileWorkforceKey>
    mobileProgrammeWorkforceProvider{
        [](state::Ref &ref, MobileWorkforceKey key) -> QCoro::Task<site::MobileWorkforceData> {
            auto reading = std::make_shared<bool>(true);
            detail::reloadWorkforceOnPulse(ref, mobileProgrammeWorkforceProvider(key), reading);
            const std::shared_ptr<const MobileWorkforceSources> sources = ref.watch(mobileWorkforceSourcesProvider);
            try {
                site::MobileWorkforceData data =
                    co_await loadMobileProgrammeWorkforce(sources, key.projectId, key.workspaceId);
                *reading = false;
                co_return data;
            } catch (...) {
                *reading = false;
                throw;
            }
        },
        state::Lifetime::AutoDispose, QStringLiteral("mobileProgrammeWorkforceProvider")};

// The project's labour model for the cumulative figures; read only while they
// are shown.
inline const state::FutureProviderFamily<ProjectLabourModel, QString> mobileLabourAllowanceProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<ProjectLabourModel> {
        const std::shared_ptr<const MobileWorkforceSources> sources = ref.watch(mobileWorkforceSourcesProvider);
        co_return co_await sources->labourModel(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("mobileLabourAllowanceProvider")};

} // namespace pellorin::site
