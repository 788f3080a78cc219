#pragma once

#include "core/backend/accounts_backend.h"
#include "features/reports/domain/project_weather_day.h"
#include "state/change_notice.h"

#include <QCoroTask>
#include <QDate>
#include <QList>

#include <chrono>
#include <memory>

namespace pellorin::reports {

// Reads a project's recorded weather and asks the backend to import a date range of observed
// weather for the project's site. Keeps nothing; an import that stored days tells `changes` (the
// project's id).
class ProjectWeatherRepository {
public:
    static constexpr std::chrono::milliseconds listLimit{15000};
    static constexpr std::chrono::milliseconds importLimit{90000};

    explicit ProjectWeatherRepository(std::shared_ptr<AccountsBackend> backend, state::ChangeNotifier changes = {})
        : m_backend(std::move(backend)), m_changes(std::move(changes)) { }

    // Newest day first. A backend without the weather table gives no days; any other failure,
    // a refusal included, is passed on.
    QCoro::Task<QList<ProjectWeatherDay>> list(QString projectId) const;
    // Dates are sent as calendar dates in the order given. Fails (AppError) with the function's
    // own `error` text, or when the reply is not a JSON object.
    QCoro::Task<WeatherImportResult> importFromProjectAddress(QDate from, QDate to, QString projectId) const;

private:
    std::shared_ptr<AccountsBackend> m_backend;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin::reports
