/*
 * Reads weather rows and import replies from JSON, and tests measurements against thresholds. Rows
 * go through the shared row readers, while import replies use two local helpers that turn unusable
 * text into an empty optional. The threshold tests are layered: tests on bare measurements,
 * wrappers that pick the fields of a ProjectWeatherDay, and one test that joins rain, wind and
 * cold. Absent measurements stay empty all the way from reading to testing, so they are not
 * mistaken for zero.
 */
#include "features/reports/domain/project_weather_day.h"

#include "core/errors/app_error.h"
#include "core/values/json_number.h"
#include "core/values/row_reader.h"

namespace pellorin::reports {

namespace project_weather_day {
namespace {

const char *const weatherTable = "project_weather_days";

// Ten characters cover the date part of an ISO text, so "2026-06-05T10:30:00Z" gives 5 June 2026.
// A text in another form, such as "5 June 2026", fails the ISO parse and counts as no date.
std::optional<QDate> replyDate(const QJsonValue &value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Text made up only of spaces counts as missing, so callers need no blank check of their own.
std::optional<QString> importReplyText(const QJsonValue &value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace
} // namespace project_weather_day

ProjectWeatherDay ProjectWeatherDay::fromJson(const QJsonObject &row) {
    using namespace project_weather_day;
    ProjectWeatherDay day;
    day.id = rows::requiredText(row, "id", weatherTable);
    day.projectId = rows::requiredText(row, "project_id", weatherTable);
    day.workspaceId = rows::optionalText(row, "workspace_id", weatherTable);
    day.weatherDate =
        rows::lenientDateTime(row.value(QLatin1String("weather_date"))).value_or(QDateTime::currentDateTime());
    // Unreadable measurements must stay empty instead of becoming 0, because 0 is a real reading:
    // a minimum of 0 would count as cold against a threshold of 0.
    day.rainfallMm = jsonReal(row.value(QLatin1String("rainfall_mm")), NumberText::plain);
    day.temperatureMinC = jsonReal(row.value(QLatin1String("temperature_min_c")), NumberText::plain);
    day.temperatureMaxC = jsonReal(row.value(QLatin1String("temperature_max_c")), NumberText::plain);
    day.windSpeedMph = jsonReal(row.value(QLatin1String("wind_speed_mph")), NumberText::plain);
    day.windGustMph = jsonReal(row.value(QLatin1String("wind_gust_mph")), NumberText::plain);
    day.conditions = rows::optionalText(row, "conditions", weatherTable);
    // A missing or blank source leaves the default name that the struct already holds.
    if (const std::optional<QString> source = rows::textForm(row.value(QLatin1String("source_name")));
        source && !source->trimmed().isEmpty()) {
        day.sourceName = source->trimmed();
    }
    day.stationName = rows::optionalText(row, "station_name", weatherTable);
    day.notes = rows::optionalText(row, "notes", weatherTable);
    day.createdAt = rows::lenientDateTime(row.value(QLatin1String("created_at")));
    day.updatedAt = rows::lenientDateTime(row.value(QLatin1String("updated_at")));
    return day;
}

WeatherImportResult WeatherImportResult::fromJson(const QJsonObject &reply) {
    using namespace project_weather_day;
    WeatherImportResult result;
    const QJsonValue imported = reply.value(QLatin1String("imported"));
    // Null and a missing key pass both branches and leave the count at 0. A JSON number such as
    // 12.9 becomes 12, but a count sent as the text "12" throws.
    if (imported.isDouble()) {
        result.imported = static_cast<int>(imported.toDouble());
    } else if (!imported.isNull() && !imported.isUndefined()) {
        throw AppError(QStringLiteral("Weather import did not return a valid response."));
    }
    if (const std::optional<QString> source = importReplyText(reply.value(QLatin1String("sourceName")))) {
        result.sourceName = *source;
    }
    result.locationLabel = importReplyText(reply.value(QLatin1String("locationLabel")));
    result.dateFrom = replyDate(reply.value(QLatin1String("dateFrom")));
    result.dateTo = replyDate(reply.value(QLatin1String("dateTo")));
    return result;
}

namespace project_weather_day {

// Either sign is enough, and the words are tried first: "Light snow" counts as cold at a minimum
// of 4 with a threshold of 0. Without such a word, the minimum must be present and no higher than
// the threshold.
bool isColdReached(const std::optional<QString> &conditions, const std::optional<double> &minimumC, double coldC) {
    const QString words = conditions.value_or(QString()).toLower();
    for (const char *cold : {"frost", "ice", "freezing", "snow"}) {
        if (words.contains(QLatin1String(cold))) {
            return true;
        }
    }
    return minimumC && *minimumC <= coldC;
}

// The first half tests whether a value is present, not whether it is non-zero, so a reading of 0
// is still compared.
bool isAtOrAbove(const std::optional<double> &value, double threshold) { return value && *value >= threshold; }

// A gust can reach the threshold alone: speed 22 with gust 41 passes a threshold of 40, as does a
// gust with no speed recorded.
bool isWindReached(const std::optional<double> &speedMph, const std::optional<double> &gustMph, double windMph) {
    return isAtOrAbove(speedMph, windMph) || isAtOrAbove(gustMph, windMph);
}

bool isColdWeatherThresholdReached(const ProjectWeatherDay &day, double coldC) {
    return isColdReached(day.conditions, day.temperatureMinC, coldC);
}

bool isRainfallThresholdReached(const ProjectWeatherDay &day, double rainfallMm) {
    return isAtOrAbove(day.rainfallMm, rainfallMm);
}

bool isWindThresholdReached(const ProjectWeatherDay &day, double windMph) {
    return isWindReached(day.windSpeedMph, day.windGustMph, windMph);
}

// The three thresholds are all doubles in the order cold, rain, wind, so swapped arguments would
// compile without complaint.
bool isWeatherThresholdReached(const ProjectWeatherDay &day, double coldC, double rainfallMm, double windMph) {
    return isRainfallThresholdReached(day, rainfallMm) || isWindThresholdReached(day, windMph) ||
           isColdWeatherThresholdReached(day, coldC);
}

} // namespace project_weather_day

} // namespace pellorin::reports
