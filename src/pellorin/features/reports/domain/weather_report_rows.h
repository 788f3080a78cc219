#pragma once

#include "features/reports/domain/project_weather_day.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin {
struct ProgrammeWorkingCalendar;
} // namespace pellorin

namespace pellorin::reports {

// The day selection and threshold counts of the weather report, shared by the report sheet and the
// PDF so that screen and document agree. Counts look at recorded rows only and never at a row
// whose day the non-working test marks.
using WeatherNonWorkingTest = std::function<bool(const QDate &)>;

// The project's days from the earlier to the later calendar date of `from` and `to` (both
// included), one per date (the most recently stamped wins; a later row beats an equal stamp),
// earliest first.
QList<ProjectWeatherDay> weatherReportRows(const QList<ProjectWeatherDay> &days, const QDateTime &from,
                                           const QDateTime &to, const QString &projectId);
int weatherRainfallExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                                   double rainfallMm);
int weatherWindExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double windMph);
int weatherColdExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double coldC);
int weatherHighlightedDayCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double coldC, double rainfallMm, double windMph);

// Why the programme does not work the day: the reason of the first period that holds it, else
// "Programme non-working day".
QString weatherNonWorkingLabel(const ProgrammeWorkingCalendar &calendar, const QDate &date);

struct WeatherThresholds {
    double coldC = 0;
    double rainfallMm = 0;
    double windMph = 0;
};

// Everything the weather report prints about a period, worked out once.
struct WeatherReportFigures {
    QList<ProjectWeatherDay> rows;
    int periodDays = 1;
    double totalRainfallMm = 0; // every row, non-working days included
    std::optional<double> lowestTemperatureC;
    std::optional<double> peakWindMph;
    QStringList sources; // trimmed, distinct, in code-unit order
    int rainfallDays = 0;
    int windDays = 0;
    int coldDays = 0;
    int highlightedDays = 0;

    static WeatherReportFigures of(const QList<ProjectWeatherDay> &days, const QDateTime &from, const QDateTime &to,
                                   const QString &projectId, const WeatherThresholds &thresholds,
                                   const WeatherNonWorkingTest &nonWorking);
};

} // namespace pellorin::reports
