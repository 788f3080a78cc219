#pragma once

#include "core/session/auth_state.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"
#include "model/programme/data/programme_remote.h"
#include "model/programme/data/programme_repository.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/projects/data/projects_providers.h"
#include "shared/sync/refresh_pulse.h"
#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace pellorin {

// The programme port over the app's backend client; none without a configured backend.
inline const state::Provider<std::shared_ptr<ProgrammeRemote>> programmeRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProgrammeRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        if (!client) {
            return nullptr;
        }
        return std::make_shared<ClientProgrammeRemote>(*client);
    },
    state::Lifetime::KeepAlive, QStringLiteral("programmeRemoteProvider")};

// Told by the stores that write a project's programme (its state document), by the project's id;
// the programme's readers watch it.
inline const state::ChangeNotice programmeChanged{QStringLiteral("programmeChanged")};

inline const state::Provider<std::shared_ptr<ProgrammeRepository>> programmeRepositoryProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProgrammeRepository> {
        const auto remote = ref.watch(programmeRemoteProvider);
        return remote ? std::make_shared<ProgrammeRepository>(remote) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("programmeRepositoryProvider")};

inline const state::Provider<std::shared_ptr<ProgrammeStateStorage>> programmeStateStorageProvider{
    [](state::Ref &ref) -> std::shared_ptr<ProgrammeStateStorage> {
        const auto remote = ref.watch(programmeRemoteProvider);
        return remote ? ProgrammeStateStorage::create(remote, {}, programmeChanged.notifier(ref)) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("programmeStateStorageProvider")};

namespace detail {
// Re-runs `provider` on every refresh pulse unless its load is still running.
template<typename P>
void refetchOnPulse(state::Ref &ref, const P &provider, std::shared_ptr<bool> running) {
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, running](const int &) {
        if (container && !*running) {
            container->invalidate(provider);
        }
    });
}

inline QCoro::Task<> emitProgrammeState(std::shared_ptr<ProgrammeStateStorage> storage, QString projectId,
                                        state::StreamSink<std::optional<QString>> sink, std::shared_ptr<bool> running) {
    const auto cached = ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    const bool emittedCache = cached && !cached->trimmed().isEmpty();
    if (emittedCache) {
        sink.add(cached);
    }
    std::optional<QString> loaded;
    if (storage) {
        loaded = co_await storage->loadProgrammeStateJson(projectId);
    }
    *running = false;
    if (!emittedCache || loaded != cached) {
        sink.add(loaded);
    }
}
} // namespace detail

// The rows of a project's "programme_tasks", fetched again on every refresh pulse, after a write
// to the programme and after one to the project (a schedule shift moves the rows with it).
inline const state::FutureProviderFamily<QList<ProgrammeTask>, QString> programmeTasksProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProgrammeTask>> {
        programmeChanged.watch(ref, projectId);
        projectsChanged.watch(ref, projectId);
        auto running = std::make_shared<bool>(true);
        detail::refetchOnPulse(ref, programmeTasksProvider(projectId), running);
        const auto repository = ref.watch(programmeRepositoryProvider);
        if (!repository) {
            *running = false;
            co_return QList<ProgrammeTask>();
        }
        try {
            const QList<ProgrammeTask> tasks = co_await repository->list(projectId);
            *running = false;
            co_return tasks;
        } catch (...) {
            *running = false;
            throw;
        }
    },
    state::Lifetime::AutoDispose, QStringLiteral("programmeTasksProvider")};

// A project's programme state document: the cached text at once, then the loaded one when it
// differs; read again on every refresh pulse and after a write to the programme.
inline const state::StreamProviderFamily<std::optional<QString>, QString> programmeStateJsonProvider{
    [](state::Ref &ref, state::StreamSink<std::optional<QString>> sink, QString projectId) {
        programmeChanged.watch(ref, projectId);
        auto running = std::make_shared<bool>(true);
        detail::refetchOnPulse(ref, programmeStateJsonProvider(projectId), running);
        async::detach(
            detail::emitProgrammeState(ref.watch(programmeStateStorageProvider), projectId, std::move(sink), running),
            QCoreApplication::instance(), lcProgramme);
    },
    state::Lifetime::AutoDispose, QStringLiteral("programmeStateJsonProvider")};

// Whether a project has a programme: its state document is present and not blank. Follows the
// document provider (loading while it loads).
inline const state::ProviderFamily<state::AsyncValue<bool>, QString> programmeStateExistsProvider{
    [](state::Ref &ref, QString projectId) -> state::AsyncValue<bool> {
        const auto document = programmeStateJsonProvider(projectId);
        const state::AsyncValue<std::optional<QString>> value = ref.watch(document);
        if (!value.hasValue()) {
            return value.hasError() ? state::AsyncValue<bool>::error(value.error())
                                    : state::AsyncValue<bool>::loading();
        }
        const bool exists = value.value() && !value.value()->trimmed().isEmpty();
        return value.isLoading() ? state::AsyncValue<bool>::data(exists).reloading()
                                 : state::AsyncValue<bool>::data(exists);
    },
    state::Lifetime::AutoDispose, QStringLiteral("programmeStateExistsProvider")};

// The project a programme page shows: the loaded register's copy at once, else the project read by id.
inline const state::ProviderFamily<state::AsyncValue<Project>, QString> programmeProjectProvider{
    [](state::Ref &ref, QString projectId) { return projectFromRegisterOrRead(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("programmeProjectProvider")};

} // namespace pellorin
