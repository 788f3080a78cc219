/*
 * Works out the weather sheet's dates, texts and table rows from values passed in, with `today` as
 * a parameter and no state kept between calls. lastSelectableDate is the base of the date rules:
 * both the first selectable day and the initial period are capped by it, so a change there moves
 * all of them. tableRows builds each row from the icon and cell text functions and adds the shade
 * and red flags. Number rounding is shared with weather_report_table, but the dashes for missing
 * values and temperature ranges are the sheet's own.
 */
#include "features/reports/domain/weather_sheet_rules.h"

#include "core/values/date_forms.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/weather_report_table.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::reports::weather_sheet_rules {

namespace {

// Used only when the project has no valid start date.
const QDate earliestSelectableDate(2000, 1, 1);
const QString missingValue = QStringLiteral("\u2014"); // an em dash
const QString degrees = QStringLiteral("\u00B0C");

// Adds a plain "s" at the end for every count but 1: "0 wind days", "1 wind day". A noun with an
// irregular plural would come out wrong.
QString countedNoun(int count, const char *noun) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(noun) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QDate lastSelectableDate(const Project &project, const QDate &today) {
    // The validity check matters because an invalid QDate sorts before valid ones and would
    // otherwise pass as an early hand-over.
    if (project.proposedHandoverDate && project.proposedHandoverDate->isValid() &&
        *project.proposedHandoverDate < today) {
        return *project.proposedHandoverDate;
    }
    return today;
}

QDate firstSelectableDate(const Project &project, const QDate &today) {
    const QDate last = lastSelectableDate(project, today);
    const QDate first = project.projectStartDate && project.projectStartDate->isValid() ? *project.projectStartDate
                                                                                        : earliestSelectableDate;
    // A start still to come collapses the choice to one day: with a start of 1 May and a last day
    // of 10 April, both ends are 10 April.
    return std::min(first, last);
}

Period initialPeriod(const Project &project, const QDate &today) {
    const QDate end = lastSelectableDate(project, today);
    // Goes back 29 days, not 30, because both ends count: an end of 30 April gives 1 April, which
    // is 30 days.
    QDate start =
        project.projectStartDate && project.projectStartDate->isValid() ? *project.projectStartDate : end.addDays(-29);
    return {std::min(start, end), end};
}

// Expects the start not to lie after the end, as initialPeriod ensures; the difference is signed.
int periodDayCount(const Period &period) { return int(period.start.daysTo(period.end)) + 1; }

QString periodText(const Period &period) {
    return formatDateMediumPadded(period.start) + QStringLiteral(" \u2013 ") + formatDateMediumPadded(period.end);
}

QString reportReference(const Period &period) {
    return formatDateNumericFull(period.start) + QStringLiteral(" - ") + formatDateNumericFull(period.end);
}

QString reportFileName(const QString &projectName, const Period &period) {
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    // Lower-casing has to come before the replacement, which would turn capitals into hyphens. "
    // Mill Lane (Phase 2) " becomes "mill-lane-phase-2-" and then loses its last hyphen. Accented
    // letters are replaced as well.
    QString part = projectName.trimmed().toLower();
    part.replace(outside, QStringLiteral("-"));
    while (part.startsWith(QLatin1Char('-'))) {
        part.remove(0, 1);
    }
    while (part.endsWith(QLatin1Char('-'))) {
        part.chop(1);
    }
    if (part.isEmpty()) {
        part = QStringLiteral("project");
    }
    return part + QStringLiteral("-weather-") + period.start.toString(u"yyyyMMdd") + QLatin1Char('-') +
           period.end.toString(u"yyyyMMdd") + QStringLiteral(".pdf");
}

QString coverageText(int recordedDays, int periodDays) {
    return QString::number(recordedDays) + QStringLiteral(" of ") + QString::number(periodDays) +
           QStringLiteral(" days");
}

QString sourcesText(const QStringList &sources) {
    return sources.isEmpty() ? QStringLiteral("Source not recorded") : sources.join(QStringLiteral(", "));
}

// Counts of 1, 0 and 3 start the line "1 rainfall day, 0 wind days and 3 cold/frost days reached a
// project threshold."
QString summaryLine(const WeatherReportFigures &figures) {
    return countedNoun(figures.rainfallDays, "rainfall day") + QStringLiteral(", ") +
           countedNoun(figures.windDays, "wind day") + QStringLiteral(" and ") +
           countedNoun(figures.coldDays, "cold/frost day") +
           QStringLiteral(" reached a project threshold. Weather data sources: ") + sourcesText(figures.sources) +
           QStringLiteral(". Warnings require review against actual site conditions, the risk assessment, "
                          "specification and manufacturer limits.");
}

QString refreshedMessage(const WeatherImportResult &result) {
    return countedNoun(result.imported, "weather day") + QStringLiteral(" refreshed from ") + result.sourceName +
           QLatin1Char('.');
}

// Looks for words anywhere in the lower-cased text, and the first match wins, so the order of the
// tests is the priority: "Rain, partly cloudy" gives the drop, and "Thunderstorm with rain" gives
// the storm.
QString conditionIcon(const std::optional<QString> &conditions) {
    const QString words = conditions.value_or(QString()).toLower();
    const auto has = [&words](const char *word) { return words.contains(QLatin1String(word)); };
    if (has("snow") || has("ice")) {
        return QStringLiteral("ac_unit");
    }
    if (has("thunder") || has("storm")) {
        return QStringLiteral("thunderstorm");
    }
    if (has("rain") || has("drizzle")) {
        return QStringLiteral("water_drop");
    }
    if (has("overcast")) {
        return QStringLiteral("cloud");
    }
    if (has("cloud")) {
        return QStringLiteral("wb_cloudy");
    }
    // Blank or unknown conditions end here, so the sun appears only when the text names clear or
    // sun.
    if (!has("clear") && !has("sun")) {
        return QStringLiteral("filter_drama");
    }
    return QStringLiteral("wb_sunny");
}

QString temperatureText(const ProjectWeatherDay &day) {
    // Both missing is settled first, so the branches below can dereference the remaining value.
    if (!day.temperatureMinC && !day.temperatureMaxC) {
        return missingValue;
    }
    if (!day.temperatureMinC) {
        return QStringLiteral("Max ") + weather_report_table::oneDecimal(*day.temperatureMaxC) + degrees;
    }
    if (!day.temperatureMaxC) {
        return QStringLiteral("Min ") + weather_report_table::oneDecimal(*day.temperatureMinC) + degrees;
    }
    return weather_report_table::oneDecimal(*day.temperatureMinC) + QStringLiteral("\u2013") +
           weather_report_table::oneDecimal(*day.temperatureMaxC) + degrees;
}

QString windText(const ProjectWeatherDay &day) {
    if (!day.windSpeedMph && !day.windGustMph) {
        return missingValue;
    }
    const auto part = [](const std::optional<double> &value) {
        return value ? weather_report_table::whole(*value) : missingValue;
    };
    return part(day.windSpeedMph) + QStringLiteral(" / ") + part(day.windGustMph) + QStringLiteral(" mph");
}

QString rainfallText(const ProjectWeatherDay &day) {
    // Tests for presence, not amount: a recorded 0 is still written in mm, and only a missing
    // reading gives the dash.
    return day.rainfallMm ? weather_report_table::oneDecimal(*day.rainfallMm) + QStringLiteral(" mm") : missingValue;
}

QList<TableRow> tableRows(const QList<ProjectWeatherDay> &selected, const WeatherThresholds &t,
                          const ProgrammeWorkingCalendar &calendar) {
    QList<TableRow> rows;
    rows.reserve(selected.size());
    for (const ProjectWeatherDay &day : selected) {
        const QDate date = day.day();
        const bool nonWorking = calendar.isNonWorkingDay(date);
        // The thresholds are tested on every day, so the shade and all three red flags below must
        // each leave out non-working days.
        const bool rain = project_weather_day::isRainfallThresholdReached(day, t.rainfallMm);
        const bool cold = project_weather_day::isColdWeatherThresholdReached(day, t.coldC);
        const bool wind = project_weather_day::isWindThresholdReached(day, t.windMph);
        TableRow row;
        row.date = formatDateNumericFull(date);
        row.icon = conditionIcon(day.conditions);
        const QString words = day.conditions.value_or(QString()).trimmed();
        row.conditions = words.isEmpty() ? QStringLiteral("Not recorded") : words;
        // Goes in after the blank fallback, so an unrecorded day off reads "Non-working day · Not
        // recorded". The programme's reason is not shown here.
        if (nonWorking) {
            row.conditions.prepend(QStringLiteral("Non-working day \u00B7 "));
        }
        row.rainfall = rainfallText(day);
        row.temperature = temperatureText(day);
        row.wind = windText(day);
        row.source = day.sourceName;
        row.shade = nonWorking ? RowShade::nonWorking : (rain || cold || wind ? RowShade::reached : RowShade::plain);
        row.rainfallRed = !nonWorking && rain;
        row.temperatureRed = !nonWorking && cold;
        row.windRed = !nonWorking && wind;
        rows << row;
    }
    return rows;
}

} // namespace pellorin::reports::weather_sheet_rules
