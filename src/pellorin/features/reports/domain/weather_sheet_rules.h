#pragma once

#include "features/reports/domain/project_weather_day.h"
#include "features/reports/domain/weather_report_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin {
struct Project;
struct ProgrammeWorkingCalendar;
} // namespace pellorin

namespace pellorin::reports {

// What the weather report sheet works out and writes from a project, a period and the recorded
// days: its period and the dates the user may choose, the texts of its cards, table and messages,
// and the name and log reference of the PDF it issues. All dates are calendar days, both ends of a
// period included.
namespace weather_sheet_rules {

struct Period {
    QDate start;
    QDate end;
    bool operator==(const Period &) const = default;
};

// The last day the sheet reports on: today, or the proposed hand-over when that is earlier.
QDate lastSelectableDate(const Project &project, const QDate &today);
// The first day the user may choose: the project's start, else 1 January 2000; never after the last.
QDate firstSelectableDate(const Project &project, const QDate &today);
// From the project's start (else the 30 days) up to the last selectable day; one day when the
// start lies after it.
Period initialPeriod(const Project &project, const QDate &today);
int periodDayCount(const Period &period);

// "12 Mar 2026 – 10 Apr 2026".
QString periodText(const Period &period);
// The log's reference of the period: "12/03/2026 - 10/04/2026".
QString reportReference(const Period &period);
// "<name>-weather-<yyyyMMdd>-<yyyyMMdd>.pdf", the name lower-cased with every run of characters
// other than a-z and 0-9 made one "-", edges trimmed, "project" when nothing is left.
QString reportFileName(const QString &projectName, const Period &period);

// "3 of 7 days"; complete when every day of the period is recorded.
QString coverageText(int recordedDays, int periodDays);
// The sources joined with ", ", or "Source not recorded".
QString sourcesText(const QStringList &sources);
// The line under the table: the three threshold counts, the sources and the review warning.
QString summaryLine(const WeatherReportFigures &figures);
// What a finished refresh says: "4 weather days refreshed from Visual Crossing Weather.".
QString refreshedMessage(const WeatherImportResult &result);

// How a table row is shaded.
enum class RowShade { nonWorking, reached, plain };

// One row of the sheet's weather table, as the sheet writes it.
struct TableRow {
    QString date;       // "dd/MM/yyyy"
    QString icon;       // the condition's symbol
    QString conditions; // "Not recorded" when blank; "Non-working day · " first on one
    QString rainfall;   // "2.4 mm", or "—"
    QString temperature;
    QString wind;
    QString source;
    RowShade shade = RowShade::plain;
    bool rainfallRed = false;
    bool temperatureRed = false;
    bool windRed = false;
};

// The symbol of the conditions' words: snow or ice, thunder or storm, rain or drizzle, overcast,
// cloud, neither clear nor sun (cloudy), else sun.
QString conditionIcon(const std::optional<QString> &conditions);
// "—", "Max 8.2°C", "Min 1.5°C" or "1.5–8.2°C".
QString temperatureText(const ProjectWeatherDay &day);
// "—", or wind and gust in whole mph, either "—" when missing: "12 / — mph".
QString windText(const ProjectWeatherDay &day);
QString rainfallText(const ProjectWeatherDay &day);
// The rows of the selected days; a non-working day is grey and never red.
QList<TableRow> tableRows(const QList<ProjectWeatherDay> &selected, const WeatherThresholds &thresholds,
                          const ProgrammeWorkingCalendar &calendar);

} // namespace weather_sheet_rules

} // namespace pellorin::reports
