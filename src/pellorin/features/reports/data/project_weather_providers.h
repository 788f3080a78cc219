#pragma once

#include "core/session/auth_state.h"
#include "features/reports/data/project_weather_repository.h"
#include "core/errors/app_error.h"
#include "state/change_notice.h"
#include "state/future_provider.h"

namespace pellorin::reports {

// Told by the weather repository after an import stored a project's days (keyed by the project).
inline const state::ChangeNotice weatherDaysChanged{QStringLiteral("weatherDaysChanged")};

// A repository over the current backend client; a new client gives a new repository.
inline const state::Provider<std::shared_ptr<ProjectWeatherRepository>> projectWeatherRepositoryProvider{
    [](state::Ref &ref) {
        auto backend = ref.watch(accountsBackendProvider);
        return backend ? std::make_shared<ProjectWeatherRepository>(backend, weatherDaysChanged.notifier(ref))
                       : std::shared_ptr<ProjectWeatherRepository>();
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectWeatherRepositoryProvider")};

// A project's weather days, newest first; dropped when nothing watches it, read again on the next
// watch or after an import of the project's days.
inline const state::FutureProviderFamily<QList<ProjectWeatherDay>, QString> projectWeatherDaysProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<QList<ProjectWeatherDay>> {
        weatherDaysChanged.watch(ref, projectId);
        const auto repository = ref.watch(projectWeatherRepositoryProvider);
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_return co_await repository->list(projectId);
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectWeatherDaysProvider")};

} // namespace pellorin::reports
