/*
 * Reads a project's stored weather rows through the backend client and asks a backend function to
 * import more. The read may take 15 seconds and the import 90 before the time limit ends the wait
 * with its own message. Both methods copy the members they use before they first suspend. An
 * import that passes the reply checks tells the change notifier, and that makes the watched list
 * of days read the table again.
 */
#include "features/reports/data/project_weather_repository.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"

namespace pellorin::reports {

namespace project_weather_repository {
namespace {

// Shown for a reply that is no object, for an error without usable text and for a failed status.
const char *const invalidReply = "Weather import did not return a valid response.";

// The table is not there (a backend not yet migrated); a refusal is not this.
bool weatherTableMissing(const backend::PostgrestError &error) {
    // PGRST205 is PostgREST's code for a table it does not find in its schema cache; 42P01 is
    // PostgreSQL's own for an undefined table.
    return error.code() == QLatin1String("PGRST205") || error.code() == QLatin1String("42P01");
}

// Takes its arguments by value, so the coroutine's frame owns the client and the id while the
// request runs.
QCoro::Task<QJsonArray> selectWeather(std::shared_ptr<AccountsBackend> backend, QString projectId) {
    RowQuery query;
    query.table = QStringLiteral("project_weather_days");
    query.filters = {eqFilter("project_id", projectId)};
    query.orderBy = QStringLiteral("weather_date");
    query.descending = true;
    co_return co_await backend->select(query);
}

} // namespace
} // namespace project_weather_repository

QCoro::Task<QList<ProjectWeatherDay>> ProjectWeatherRepository::list(QString projectId) const {
    // A local copy keeps the client alive across the wait without going through `this`, since a
    // new client replaces the repository.
    const auto backend = m_backend;
    QJsonArray rows;
    try {
        auto reading = project_weather_repository::selectWeather(backend, projectId);
        rows = co_await async::withTimeout(std::move(reading), listLimit,
                                           QStringLiteral("Loading the weather record took too long. Please retry."));
    } catch (const backend::PostgrestError &error) {
        if (project_weather_repository::weatherTableMissing(error)) {
            co_return QList<ProjectWeatherDay>();
        }
        // Rethrown as it came, so a refusal is not mistaken for a project without weather.
        throw;
    }
    QList<ProjectWeatherDay> days;
    days.reserve(rows.size());
    for (const QJsonValue &row : std::as_const(rows)) {
        days << ProjectWeatherDay::fromJson(row.toObject());
    }
    co_return days;
}

QCoro::Task<WeatherImportResult> ProjectWeatherRepository::importFromProjectAddress(QDate from, QDate to,
                                                                                    QString projectId) const {
    const auto backend = m_backend;
    const state::ChangeNotifier changes = m_changes;
    const QJsonObject body{{QStringLiteral("projectId"), projectId},
                           {QStringLiteral("dateFrom"), from.toString(Qt::ISODate)},
                           {QStringLiteral("dateTo"), to.toString(Qt::ISODate)}};
    auto calling = backend->invoke(QStringLiteral("import-project-weather"), body);
    const FunctionReply reply = co_await async::withTimeout(
        std::move(calling), importLimit, QStringLiteral("The weather import took too long. Please try again."));
    if (!reply.data.isObject()) {
        throw AppError(QString::fromUtf8(project_weather_repository::invalidReply));
    }
    const QJsonObject object = reply.data.toObject();
    const QJsonValue error = object.value(QLatin1String("error"));
    // Looked at before the status, so the function's own words win: status 422 with the error "No
    // site address" shows that text, while a blank or non-string error shows the general message.
    if (!error.isUndefined() && !error.isNull()) {
        const QString text = error.isString() ? error.toString() : QString();
        throw AppError(text.trimmed().isEmpty() ? QString::fromUtf8(project_weather_repository::invalidReply) : text);
    }
    // A reply that carries no status is accepted on its body alone.
    if (reply.status && (*reply.status < 200 || *reply.status > 299)) {
        throw AppError(QString::fromUtf8(project_weather_repository::invalidReply));
    }
    // Told after the checks, so a failed import does not trigger another read.
    changes.notifyChanged(projectId);
    co_return WeatherImportResult::fromJson(object);
}

} // namespace pellorin::reports
