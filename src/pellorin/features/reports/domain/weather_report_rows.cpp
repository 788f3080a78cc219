/*
 * Reduces recorded weather days to one row per date for a project and period, then works out
 * totals, extremes and threshold counts from those rows. WeatherReportFigures::of runs the whole
 * path: it selects the rows first and hands that same list to the four counters. The counters do
 * not filter by project or period, nor drop repeated dates, so a direct caller must pass rows that
 * weatherReportRows has already selected. Nothing is kept between calls.
 */
#include "features/reports/domain/weather_report_rows.h"

#include "model/programme/domain/programme_working_calendar.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace pellorin::reports {

namespace weather_report_rows {
namespace {

// Converts to local time before taking the date, because the date can change with the zone: 23:30
// UTC on 1 June is 2 June at UTC+1.
QDate calendarDateOf(const QDateTime &time) { return time.toLocalTime().date(); }

// Whether `incoming` takes the date from `kept`: the later stamp wins, a stamp beats none, and
// between equal stamps (or none) the later row does.
bool replaces(const ProjectWeatherDay &incoming, const ProjectWeatherDay &kept) {
    // Rows of one date stamped 09:00, unstamped and 08:00, in that order, leave the 09:00 row.
    const std::optional<QDateTime> in = incoming.stamp();
    const std::optional<QDateTime> was = kept.stamp();
    if (!in && was) {
        return false;
    }
    if (in && was && *in < *was) {
        return false;
    }
    return true;
}

template<typename Test>
int countWorking(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking, Test test) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [&](const ProjectWeatherDay &row) {
        // An empty test is legal and makes every row a working day; calling an empty std::function
        // would throw, hence the check before the call.
        return !(nonWorking && nonWorking(row.day())) && test(row);
    }));
}

} // namespace
} // namespace weather_report_rows

QList<ProjectWeatherDay> weatherReportRows(const QList<ProjectWeatherDay> &days, const QDateTime &from,
                                           const QDateTime &to, const QString &projectId) {
    using namespace weather_report_rows;
    const QDate a = calendarDateOf(from);
    const QDate b = calendarDateOf(to);
    const QDate lower = std::min(a, b);
    const QDate upper = std::max(a, b);
    // Maps a date to its index in `kept`. The indexes hold only while rows are appended or
    // replaced in place, so the sort has to wait until the loop is done.
    QHash<QDate, qsizetype> slotOfDate;
    QList<ProjectWeatherDay> kept;
    for (const ProjectWeatherDay &day : days) {
        const QDate date = day.day();
        if (day.projectId != projectId || date < lower || date > upper) {
            continue;
        }
        const auto slot = slotOfDate.constFind(date);
        if (slot == slotOfDate.cend()) {
            slotOfDate.insert(date, kept.size());
            kept << day;
        } else if (replaces(day, kept[*slot])) {
            kept[*slot] = day;
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ProjectWeatherDay &x, const ProjectWeatherDay &y) { return x.day() < y.day(); });
    return kept;
}

int weatherRainfallExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                                   double rainfallMm) {
    return weather_report_rows::countWorking(rows, nonWorking, [rainfallMm](const ProjectWeatherDay &d) {
        return project_weather_day::isRainfallThresholdReached(d, rainfallMm);
    });
}

int weatherWindExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double windMph) {
    return weather_report_rows::countWorking(rows, nonWorking, [windMph](const ProjectWeatherDay &d) {
        return project_weather_day::isWindThresholdReached(d, windMph);
    });
}

int weatherColdExceedanceCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double coldC) {
    return weather_report_rows::countWorking(rows, nonWorking, [coldC](const ProjectWeatherDay &d) {
        return project_weather_day::isColdWeatherThresholdReached(d, coldC);
    });
}

// A row adds at most one here, so a day that is both wet and windy is not counted twice, as it
// would be by adding up the separate counts.
int weatherHighlightedDayCount(const QList<ProjectWeatherDay> &rows, const WeatherNonWorkingTest &nonWorking,
                               double coldC, double rainfallMm, double windMph) {
    return weather_report_rows::countWorking(rows, nonWorking, [=](const ProjectWeatherDay &d) {
        return project_weather_day::isWeatherThresholdReached(d, coldC, rainfallMm, windMph);
    });
}

QString weatherNonWorkingLabel(const ProgrammeWorkingCalendar &calendar, const QDate &date) {
    // The first period in list order that holds the date decides. If its reason is blank the
    // search still ends there, and a later overlapping period is not asked.
    for (const ProgrammeNonWorkingPeriod &period : calendar.nonWorkingPeriods) {
        if (period.contains(date)) {
            const QString reason = period.reason.trimmed();
            return reason.isEmpty() ? QStringLiteral("Programme non-working day") : reason;
        }
    }
    // Also the answer for a date in no period; this function does not check whether the day is
    // worked.
    return QStringLiteral("Programme non-working day");
}

WeatherReportFigures WeatherReportFigures::of(const QList<ProjectWeatherDay> &days, const QDateTime &from,
                                              const QDateTime &to, const QString &projectId, const WeatherThresholds &t,
                                              const WeatherNonWorkingTest &nonWorking) {
    WeatherReportFigures f;
    f.rows = weatherReportRows(days, from, to, projectId);
    // Calendar days, not recorded rows: 1 to 7 March gives 6 + 1 = 7, in either order of the ends,
    // and a single day gives 1.
    f.periodDays =
        int(std::abs(weather_report_rows::calendarDateOf(from).daysTo(weather_report_rows::calendarDateOf(to)))) + 1;
    QSet<QString> sources;
    for (const ProjectWeatherDay &row : f.rows) {
        // A missing reading adds nothing, so the total alone cannot tell a dry day from an
        // unrecorded one.
        f.totalRainfallMm += row.rainfallMm.value_or(0);
        if (row.temperatureMinC) {
            // The row's own value seeds the minimum. Starting from 0 instead would report 0 for a
            // period whose lowest reading was 3.
            f.lowestTemperatureC = std::min(f.lowestTemperatureC.value_or(*row.temperatureMinC), *row.temperatureMinC);
        }
        // Speed and gust compete for one peak: 12 with a gust of 30 gives 30.
        for (const std::optional<double> &wind : {row.windSpeedMph, row.windGustMph}) {
            if (wind) {
                f.peakWindMph = std::max(f.peakWindMph.value_or(*wind), *wind);
            }
        }
        if (const QString source = row.sourceName.trimmed(); !source.isEmpty()) {
            sources.insert(source);
        }
    }
    // A QSet has no dependable order, so the list is sorted to give the same text each time.
    f.sources = QStringList(sources.cbegin(), sources.cend());
    std::sort(f.sources.begin(), f.sources.end());
    f.rainfallDays = weatherRainfallExceedanceCount(f.rows, nonWorking, t.rainfallMm);
    f.windDays = weatherWindExceedanceCount(f.rows, nonWorking, t.windMph);
    f.coldDays = weatherColdExceedanceCount(f.rows, nonWorking, t.coldC);
    f.highlightedDays = weatherHighlightedDayCount(f.rows, nonWorking, t.coldC, t.rainfallMm, t.windMph);
    return f;
}

} // namespace pellorin::reports
