#pragma once

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/backend_client_provider.h"
#include "model/programme/data/team_plan_publication.h"
#include "model/programme/data/team_sheet_remote.h"
#include "model/programme/data/team_sheet_storage_shared.h"
#include "shared/sync/refresh_pulse.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QHashFunctions>
#include <QPointer>

#include <memory>

namespace pellorin {

// The team sheet's backend calls: the app's client, unless a test puts another in its place. None
// without a client: the loads then read the local copies and the saves fail.
inline const state::StateProvider<std::shared_ptr<TeamSheetRemote>> teamSheetRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<TeamSheetRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientTeamSheetRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("teamSheetRemoteProvider")};

// Told by the team plan's stores after each save and publication; the team plan's readers watch it.
inline const state::ChangeNotice teamPlanChanged{QStringLiteral("teamPlanChanged")};

inline const state::Provider<std::shared_ptr<TeamSheetStorage>> teamSheetStorageProvider{
    [](state::Ref &ref) {
        return std::make_shared<TeamSheetStorage>(ref.watch(teamSheetRemoteProvider), TeamSheetStorage::Limits(),
                                                  teamPlanChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("teamSheetStorageProvider")};

inline const state::Provider<std::shared_ptr<TeamPlanPublications>> teamPlanPublicationsProvider{
    [](state::Ref &ref) {
        return std::make_shared<TeamPlanPublications>(ref.watch(teamSheetRemoteProvider),
                                                      TeamPlanPublications::Limits(), teamPlanChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("teamPlanPublicationsProvider")};

// One realtime subscription per workspace: the count of changes heard on its team sheet row, so
// that every change is a new value for those who watch it.
inline const state::StreamProviderFamily<quint64, QString> companyTeamSheetChangesProvider{
    [](state::Ref &ref, state::StreamSink<quint64> sink, QString workspaceId) {
        const auto storage = ref.watch(teamSheetStorageProvider);
        auto heard = std::make_shared<quint64>(0);
        std::shared_ptr<TeamSheetChangesFeed> feed = storage->watchTeamSheetState(
            workspaceId, [sink, heard]() { sink.add(++*heard); },
            [sink](const QString &message) { sink.addError(std::make_exception_ptr(AppError(message))); });
        ref.onDispose([feed]() mutable { feed.reset(); });
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamSheetChangesProvider")};

// The active workspace's team sheet, loaded again after every change of its row (made anywhere, and
// told at once by this app's saves) and when a screen refreshes by hand; the empty state without a
// workspace. Never fails.
inline const state::FutureProvider<TeamSheetWorkspaceState> companyTeamSheetWorkspaceStateProvider{
    [](state::Ref &ref) -> QCoro::Task<TeamSheetWorkspaceState> {
        teamPlanChanged.watch(ref);
        const auto storage = ref.watch(teamSheetStorageProvider);
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        const std::optional<Workspace> workspace = co_await ref.watchFuture(active);
        if (!workspace) {
            co_return TeamSheetWorkspaceState();
        }
        ref.watch(companyTeamSheetChangesProvider(workspace->id));
        co_return co_await storage->loadTeamSheetWorkspaceState(workspace->id);
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamSheetWorkspaceStateProvider")};

inline const state::FutureProvider<QList<TeamSheetAssignment>> companyTeamSheetAssignmentsProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<TeamSheetAssignment>> {
        const TeamSheetWorkspaceState state = co_await ref.watchFuture(companyTeamSheetWorkspaceStateProvider);
        co_return state.assignments;
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamSheetAssignmentsProvider")};

inline const state::FutureProvider<QList<TeamSheetOperative>> companyTeamSheetOperativesProvider{
    [](state::Ref &ref) -> QCoro::Task<QList<TeamSheetOperative>> {
        const TeamSheetWorkspaceState state = co_await ref.watchFuture(companyTeamSheetWorkspaceStateProvider);
        co_return state.operatives;
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamSheetOperativesProvider")};

inline const state::FutureProvider<TeamSheetHoursSettings> companyTeamSheetHoursProvider{
    [](state::Ref &ref) -> QCoro::Task<TeamSheetHoursSettings> {
        const TeamSheetWorkspaceState state = co_await ref.watchFuture(companyTeamSheetWorkspaceStateProvider);
        co_return state.hours;
    },
    state::Lifetime::AutoDispose, QStringLiteral("companyTeamSheetHoursProvider")};

// Which week of which workspace a publication read is for.
struct TeamPlanPublicationKey {
    QString weekKey;
    QString workspaceId;
    bool operator==(const TeamPlanPublicationKey &) const = default;
};
inline size_t qHash(const TeamPlanPublicationKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.weekKey, key.workspaceId);
}

namespace team_plan::detail {
// Reads `provider` again on every refresh pulse, unless its read is still under way.
template<typename P>
void rereadTeamPlanOnPulse(state::Ref &ref, const P &provider, std::shared_ptr<bool> reading) {
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, reading](const int &) {
        if (container && !*reading) {
            container->invalidate(provider);
        }
    });
}
} // namespace team_plan::detail

// The week's publication, or none. A failed or slow read is the provider's error until the next
// refresh pulse reads again.
inline const state::FutureProviderFamily<std::optional<TeamPlanPublication>, TeamPlanPublicationKey>
    teamPlanPublicationProvider{
        [](state::Ref &ref, TeamPlanPublicationKey key) -> QCoro::Task<std::optional<TeamPlanPublication>> {
            teamPlanChanged.watch(ref);
            auto reading = std::make_shared<bool>(true);
            team_plan::detail::rereadTeamPlanOnPulse(ref, teamPlanPublicationProvider(key), reading);
            const auto publications = ref.watch(teamPlanPublicationsProvider);
            try {
                auto read = publications->load(key.weekKey, key.workspaceId);
                std::optional<TeamPlanPublication> publication = co_await std::move(read);
                *reading = false;
                co_return publication;
            } catch (...) {
                *reading = false;
                throw;
            }
        },
        state::Lifetime::AutoDispose, QStringLiteral("teamPlanPublicationProvider")};

} // namespace pellorin
