/*
 * Turns weather rows into the printed cells, red flags and shade of the day table.
 * weatherReportTableRows goes through the rows in the order given, without filtering or sorting,
 * so the caller's order sets both the lines and their banding. For each row it writes the texts,
 * then sets the red flags, and last picks the shade, which reads those flags. The sheet's own
 * texts also use oneDecimal and whole, so a change to their rounding shows in both places.
 */
#include "features/reports/domain/weather_report_table.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"
#include "model/programme/domain/programme_working_calendar.h"

namespace pellorin::reports {

namespace weather_report_table {
namespace {

// Absent, empty and whitespace-only text all give the fallback; other text comes back trimmed.
QString weatherTextOr(const std::optional<QString> &text, const char *fallback) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QString::fromUtf8(fallback) : trimmed;
}

// One to three lines: the source or its fallback is there in every case, while the station and
// recorded lines are left out when there is no value. The stamp is shown in local time.
QString sourceCell(const ProjectWeatherDay &day) {
    QString cell = weatherTextOr(day.sourceName, "Source not recorded");
    if (const QString station = day.stationName.value_or(QString()).trimmed(); !station.isEmpty()) {
        cell += QStringLiteral("\nStation: ") + station;
    }
    if (const std::optional<QDateTime> stamp = day.stamp()) {
        cell += QStringLiteral("\nRecorded: ") + formatDateTimePattern(stamp->toLocalTime(), u"dd/MM/yyyy HH:mm");
    }
    return cell;
}

} // namespace
} // namespace weather_report_table

namespace weather_report_table {

QString oneDecimal(double value) { return formatDecimal(value, 1, false); }
QString whole(double value) { return formatDecimal(value, 0, false); }

QString temperature(const ProjectWeatherDay &day) {
    const QString degrees = QStringLiteral("\u00B0C");
    // This test must come first: each of the next two tests finds one value missing and then
    // dereferences the other without checking it.
    if (!day.temperatureMinC && !day.temperatureMaxC) {
        return QStringLiteral("-");
    }
    if (!day.temperatureMinC) {
        return QStringLiteral("Max ") + oneDecimal(*day.temperatureMaxC) + degrees;
    }
    if (!day.temperatureMaxC) {
        return QStringLiteral("Min ") + oneDecimal(*day.temperatureMinC) + degrees;
    }
    return oneDecimal(*day.temperatureMinC) + QLatin1Char('-') + oneDecimal(*day.temperatureMaxC) + degrees;
}

QString wind(const ProjectWeatherDay &day) {
    if (!day.windSpeedMph && !day.windGustMph) {
        return QStringLiteral("-");
    }
    // Each half falls back by itself, so the unit stays when just one of the two is recorded.
    const auto part = [](const std::optional<double> &value) { return value ? whole(*value) : QStringLiteral("-"); };
    return part(day.windSpeedMph) + QStringLiteral(" / ") + part(day.windGustMph) + QStringLiteral(" mph");
}

} // namespace weather_report_table

QList<WeatherReportTableRow> weatherReportTableRows(const QList<ProjectWeatherDay> &rows, const WeatherThresholds &t,
                                                    const ProgrammeWorkingCalendar &calendar) {
    using namespace weather_report_table;
    QList<WeatherReportTableRow> table;
    table.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ProjectWeatherDay &day = rows[i];
        const QDate date = day.day();
        WeatherReportTableRow line;
        line.date = formatDateNumericFull(date);
        line.nonWorking = calendar.isNonWorkingDay(date);
        QString conditions = weatherTextOr(day.conditions, "Conditions not recorded");
        if (const QString note = day.notes.value_or(QString()).trimmed(); !note.isEmpty()) {
            conditions += QStringLiteral("\nSite note: ") + note;
        }
        if (line.nonWorking) {
            // A non-working day with a note therefore reads label, conditions, site note, each on
            // its own line.
            conditions = weatherNonWorkingLabel(calendar, date) + QLatin1Char('\n') + conditions;
        }
        line.conditions = conditions;
        line.rainfall = day.rainfallMm ? weather_report_table::oneDecimal(*day.rainfallMm) + QStringLiteral(" mm")
                                       : QStringLiteral("-");
        line.temperature = weather_report_table::temperature(day);
        line.wind = weather_report_table::wind(day);
        line.source = sourceCell(day);
        // On a non-working day the flags keep their false defaults, even if a reading reached its
        // threshold. This matches the report's counts, which skip the days their test marks.
        if (!line.nonWorking) {
            line.rainfallRed = project_weather_day::isRainfallThresholdReached(day, t.rainfallMm);
            line.temperatureRed = project_weather_day::isColdWeatherThresholdReached(day, t.coldC);
            line.windRed = project_weather_day::isWindThresholdReached(day, t.windMph);
        }
        // The first match wins: non-working, then reached, then banding. The band follows the
        // row's index, so coloured rows use up a place: plain, reached, plain gives Even, Reached,
        // Even.
        line.shade = line.nonWorking                                             ? WeatherRowShade::NonWorking
                     : (line.rainfallRed || line.temperatureRed || line.windRed) ? WeatherRowShade::Reached
                     : i % 2 == 0                                                ? WeatherRowShade::Even
                                                                                 : WeatherRowShade::Odd;
        table << line;
    }
    return table;
}

} // namespace pellorin::reports
