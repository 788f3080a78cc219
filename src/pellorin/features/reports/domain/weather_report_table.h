#pragma once

#include "features/reports/domain/weather_report_rows.h"

#include <QColor>
#include <QList>
#include <QString>

namespace pellorin {
struct ProgrammeWorkingCalendar;
} // namespace pellorin

namespace pellorin::reports {

// One printed line of the weather report's day table: its cell texts, its fill and which
// measurement cells print red. Non-working days are grey, bold and never red.
// How a row of the weather table is shaded: a programme non-working day, a day that reached a
// threshold, else banded by position.
enum class WeatherRowShade { NonWorking, Reached, Even, Odd };

struct WeatherReportTableRow {
    QString date;       // "dd/MM/yyyy"
    QString conditions; // with the non-working label and the site note on lines of their own
    QString rainfall;
    QString temperature;
    QString wind;
    QString source;
    WeatherRowShade shade = WeatherRowShade::Even;
    bool nonWorking = false;
    bool rainfallRed = false;
    bool temperatureRed = false;
    bool windRed = false;
};

QList<WeatherReportTableRow> weatherReportTableRows(const QList<ProjectWeatherDay> &rows,
                                                    const WeatherThresholds &thresholds,
                                                    const ProgrammeWorkingCalendar &calendar);

namespace weather_report_table {
QString oneDecimal(double value); // no thousands separators
QString whole(double value);
QString temperature(const ProjectWeatherDay &day); // "-", "Max 8.2°C", "Min 1.5°C", "1.5-8.2°C"
QString wind(const ProjectWeatherDay &day);        // "-", "12 / 23 mph", "- / 40 mph"
} // namespace weather_report_table

} // namespace pellorin::reports
