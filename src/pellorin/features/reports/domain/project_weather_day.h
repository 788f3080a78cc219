#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::reports {

// One project's observed weather on one day (a row of `project_weather_days`). Measurements are
// millimetres, degrees Celsius and miles per hour; any of them may be missing.
struct ProjectWeatherDay {
    static constexpr const char *defaultSourceName = "Visual Crossing Weather";

    QString id;
    QString projectId;
    std::optional<QString> workspaceId;
    QDateTime weatherDate;
    std::optional<double> rainfallMm;
    std::optional<double> temperatureMinC;
    std::optional<double> temperatureMaxC;
    std::optional<double> windSpeedMph;
    std::optional<double> windGustMph;
    std::optional<QString> conditions; // the provider's words, untrimmed
    QString sourceName = QString::fromLatin1(defaultSourceName);
    std::optional<QString> stationName;
    std::optional<QString> notes;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // `id` and `project_id` must be text and the optional texts text or null (RowTypeError). A
    // measurement is a number or a text holding one; anything else reads as missing. A weather date
    // that is missing or unreadable is the time of reading.
    static ProjectWeatherDay fromJson(const QJsonObject &row);

    // The calendar day the weather belongs to.
    QDate day() const { return weatherDate.toLocalTime().date(); }
    // When the row was last written: the update time, else the creation time.
    std::optional<QDateTime> stamp() const { return updatedAt ? updatedAt : createdAt; }
};

// What one import stored.
struct WeatherImportResult {
    int imported = 0;
    QString sourceName = QString::fromLatin1(ProjectWeatherDay::defaultSourceName);
    std::optional<QString> locationLabel;
    std::optional<QDate> dateFrom;
    std::optional<QDate> dateTo;

    // `imported` must be a number (truncated), null or missing; anything else fails (AppError).
    static WeatherImportResult fromJson(const QJsonObject &reply);
};

// The threshold tests every weather figure rests on. Thresholds come from the caller; each
// comparison includes its threshold and a missing value never reaches one.
namespace project_weather_day {

// The tests on bare measurements, for every record that carries them.
bool isColdReached(const std::optional<QString> &conditions, const std::optional<double> &minimumC, double coldC);
bool isAtOrAbove(const std::optional<double> &value, double threshold);
bool isWindReached(const std::optional<double> &speedMph, const std::optional<double> &gustMph, double windMph);

// Frost, ice, freezing or snow in the conditions (any case, also inside longer words), or a minimum
// at or below `coldC`.
bool isColdWeatherThresholdReached(const ProjectWeatherDay &day, double coldC);
bool isRainfallThresholdReached(const ProjectWeatherDay &day, double rainfallMm);
// Wind speed or gust at or above `windMph`.
bool isWindThresholdReached(const ProjectWeatherDay &day, double windMph);
bool isWeatherThresholdReached(const ProjectWeatherDay &day, double coldC, double rainfallMm, double windMph);

} // namespace project_weather_day

} // namespace pellorin::reports
