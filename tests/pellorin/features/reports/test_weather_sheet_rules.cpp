// What the weather report sheet works out from a project and its days, by hand-worked cases: the
// period it opens on and the dates the user may choose, the texts of its table and summary line, and
// the name of the PDF it issues.

#include "features/reports/domain/weather_sheet_rules.h"

#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/project.h"

#include "reports_test_types.h"

#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Only the project and the date are set. All readings stay unset, so a test shows just the ones
// its case depends on, and an untouched day stands for one with nothing recorded.
ProjectWeatherDay sheetRuleDay(QDate date) {
    ProjectWeatherDay day;
    day.projectId = QStringLiteral("p1");
    // The first moment of the day in local time, so reading the date back in the same zone gives
    // the date passed in.
    day.weatherDate = date.startOfDay();
    return day;
}

// The three counts share one type, so their order matters: rainfall, wind, cold, the same order in
// which the summary line names them.
WeatherReportFigures countedFigures(int rainfall, int wind, int cold, QStringList sources) {
    WeatherReportFigures figures;
    figures.rainfallDays = rainfall;
    figures.windDays = wind;
    figures.coldDays = cold;
    figures.sources = std::move(sources);
    return figures;
}

} // namespace

// QTest runs initTestCase() first, then each test slot. A slot with a matching _data slot runs
// once per row of that table, and QFETCH reads the row's columns by name and type, so a renamed or
// retyped column must change in both slots.
class TestWeatherSheetRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The clock changes on 29 March 2026 in this zone: date arithmetic must not see it.
    void initTestCase() {
        // qputenv only changes the environment; tzset makes the C library read the zone again.
        // Both must happen before a test builds a local time, or the result would depend on the
        // machine's own zone.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // The test below fixes today at 10 April 2026, and every expected date here is counted from
    // that day.
    void initialPeriod_data() {
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("firstSelectable");
        // QTest checks the type of each streamed value against its column, so an absent date needs
        // a typed empty optional; a bare std::nullopt would have the wrong type.
        const std::optional<QDate> none;
        // The first date the user may choose when the project has no start.
        const QDate earliest(2000, 1, 1);
        // Both ends count: 12 to 31 March is 20 days and 1 to 10 April is 10, which makes 30. The
        // 23-hour day of 29 March lies inside, so counting back in hours could miss the date.
        QTest::newRow("no start: the 30 days ending today, across the clock change")
            << none << none << QDate(2026, 3, 12) << QDate(2026, 4, 10) << earliest;
        // The 30 days are counted back from the hand-over here, not from today: 17 to 31 January
        // is 15 days and 1 to 15 February another 15.
        QTest::newRow("an earlier proposed hand-over ends the period")
            << none << std::optional(QDate(2026, 2, 15)) << QDate(2026, 1, 17) << QDate(2026, 2, 15) << earliest;
        // With a start on or before the end, the period runs from that start and the 30-day length
        // plays no part: 2 March to 10 April is 40 days. The same start is also the first date on
        // offer.
        QTest::newRow("a later hand-over leaves today the end")
            << std::optional(QDate(2026, 3, 2)) << std::optional(QDate(2026, 6, 1)) << QDate(2026, 3, 2)
            << QDate(2026, 4, 10) << QDate(2026, 3, 2);
        // The start would fall after the end, so it is pulled back to today. The period is then
        // one day long and never runs backwards.
        QTest::newRow("a start after today: one day, today")
            << std::optional(QDate(2026, 5, 1)) << none << QDate(2026, 4, 10) << QDate(2026, 4, 10)
            << QDate(2026, 4, 10);
    }
    void initialPeriod() {
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, firstSelectable);
        Project project;
        project.projectStartDate = start;
        project.proposedHandoverDate = handover;
        const QDate today(2026, 4, 10);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(weather_sheet_rules::initialPeriod(project, today), (weather_sheet_rules::Period{from, to}));
        // The end of the opening period is also the last date on offer, so one expected value
        // serves both checks.
        QCOMPARE(weather_sheet_rules::lastSelectableDate(project, today), to);
        QCOMPARE(weather_sheet_rules::firstSelectableDate(project, today), firstSelectable);
    }

    void periodTexts() {
        const weather_sheet_rules::Period march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        // Both ends are counted, so 1 to 31 March is 31 days and not the difference of 30.
        QCOMPARE(weather_sheet_rules::periodDayCount(march), 31);
        // 29 March has only 23 hours in this zone. It must still count as one whole day, as must
        // any period whose two ends are the same.
        QCOMPARE(weather_sheet_rules::periodDayCount({QDate(2026, 3, 29), QDate(2026, 3, 29)}), 1);
        // The two texts differ on purpose: this one has month names and an en dash, while the
        // reference below has numeric dates and a plain hyphen.
        QCOMPARE(weather_sheet_rules::periodText(march), QStringLiteral("01 Mar 2026 \u2013 31 Mar 2026"));
        QCOMPARE(weather_sheet_rules::reportReference(march), QStringLiteral("01/03/2026 - 31/03/2026"));
        QCOMPARE(weather_sheet_rules::coverageText(3, 7), QStringLiteral("3 of 7 days"));
    }

    void reportFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // Letters become lower case, and a run of other characters becomes one hyphen: the space,
        // slash and space between "4" and "Mill" give "4-mill", not three hyphens.
        QTest::newRow("words and a slash") << "Unit 4 / Mill Lane"
                                           << "unit-4-mill-lane-weather-20260301-20260331.pdf";
        // An accented letter is not turned into its plain form but counts as a separator. The é
        // joins the run " & " after it, which gives "caf-sons", and the hyphens at either edge are
        // dropped.
        QTest::newRow("edges and accents") << " -Café & Sons- "
                                           << "caf-sons-weather-20260301-20260331.pdf";
        // Nothing of the name is left, so the word "project" takes its place and the file name
        // never starts with a hyphen.
        QTest::newRow("no letters or digits") << "*** / ***"
                                              << "project-weather-20260301-20260331.pdf";
    }
    void reportFileName() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(weather_sheet_rules::reportFileName(name, {QDate(2026, 3, 1), QDate(2026, 3, 31)}), file);
    }

    // Between them the two rows show each count once as exactly one and once as another number, so
    // every noun is tested in both its singular and its plural form. Zero takes the plural.
    void summaryLine_data() {
        QTest::addColumn<int>("rainfall");
        QTest::addColumn<int>("wind");
        QTest::addColumn<int>("cold");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("line");
        const QString warning = QStringLiteral(". Warnings require review against actual site conditions, the risk "
                                               "assessment, specification and manufacturer limits.");
        // The closing sentence is a QString, so adding it turns the whole literal into one, as the
        // column's type requires.
        QTest::newRow("one, none and two")
            << 1 << 0 << 2 << QStringList{"Met Office", "Visual Crossing Weather"}
            << "1 rainfall day, 0 wind days and 2 cold/frost days reached a project threshold. Weather data sources: "
               "Met Office, Visual Crossing Weather" +
                   warning;
        // With an empty source list the line still names a source text, so the sentence does not
        // end after the colon.
        QTest::newRow("two, one and one, no source")
            << 2 << 1 << 1 << QStringList()
            << "2 rainfall days, 1 wind day and 1 cold/frost day reached a project threshold. Weather data sources: "
               "Source not recorded" +
                   warning;
    }
    void summaryLine() {
        QFETCH(int, rainfall);
        QFETCH(int, wind);
        QFETCH(int, cold);
        QFETCH(QStringList, sources);
        QFETCH(QString, line);
        QCOMPARE(weather_sheet_rules::summaryLine(countedFigures(rainfall, wind, cold, sources)), line);
    }

    void refreshedMessage() {
        WeatherImportResult one;
        one.imported = 1;
        one.sourceName = QStringLiteral("Met Office");
        QCOMPARE(weather_sheet_rules::refreshedMessage(one),
                 QStringLiteral("1 weather day refreshed from Met Office."));
        // A result left at its defaults: the count reads as 0 with the plural noun, and the source
        // reads as Visual Crossing Weather.
        WeatherImportResult none;
        QCOMPARE(weather_sheet_rules::refreshedMessage(none),
                 QStringLiteral("0 weather days refreshed from Visual Crossing Weather."));
    }

    void tableTexts_data() {
        QTest::addColumn<std::optional<QString>>("conditions");
        QTest::addColumn<std::optional<double>>("minimum");
        QTest::addColumn<std::optional<double>>("maximum");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("gust");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("windText");
        const std::optional<double> none;
        const std::optional<QString> unrecorded;
        // No conditions at all give the same icon as fog further down. A missing temperature or
        // wind gives a lone dash without a unit.
        QTest::newRow("nothing recorded") << unrecorded << none << none << none << none << "filter_drama"
                                          << "\u2014"
                                          << "\u2014";
        // Snow wins over the rain and overcast named beside it. Temperatures keep one decimal, so
        // 2.0 stays "2.0", while wind is rounded to whole miles per hour: 12.4 to 12 and 23.6 to
        // 24.
        QTest::newRow("snow over rain") << std::optional<QString>("Snow, Rain, Overcast") << std::optional(-1.5)
                                        << std::optional(2.0) << std::optional(12.4) << std::optional(23.6) << "ac_unit"
                                        << "-1.5\u20132.0\u00B0C"
                                        << "12 / 24 mph";
        // One temperature alone is labelled, since a bare number would not say which end it is.
        // For wind, the position says which value is missing, so a dash holds the empty place and
        // the unit stays.
        QTest::newRow("thunder") << std::optional<QString>("Thunderstorm") << none << std::optional(8.2) << none
                                 << std::optional(40.0) << "thunderstorm"
                                 << "Max 8.2\u00B0C"
                                 << "\u2014 / 40 mph";
        // Drizzle shares the rain icon and wins over the cloud named after it.
        QTest::newRow("drizzle") << std::optional<QString>("Drizzle, Partially cloudy") << std::optional(1.5) << none
                                 << std::optional(12.0) << none << "water_drop"
                                 << "Min 1.5\u00B0C"
                                 << "12 / \u2014 mph";
        QTest::newRow("overcast") << std::optional<QString>("Overcast") << none << none << none << none << "cloud"
                                  << "\u2014"
                                  << "\u2014";
        // This text contains "cloudy" too, but it must get its own icon and not the one for a
        // fully overcast sky.
        QTest::newRow("part cloud") << std::optional<QString>("Partially cloudy") << none << none << none << none
                                    << "wb_cloudy"
                                    << "\u2014"
                                    << "\u2014";
        QTest::newRow("fog") << std::optional<QString>("Fog") << none << none << none << none << "filter_drama"
                             << "\u2014"
                             << "\u2014";
        QTest::newRow("clear") << std::optional<QString>("Clear") << none << none << none << none << "wb_sunny"
                               << "\u2014"
                               << "\u2014";
    }
    void tableTexts() {
        QFETCH(std::optional<QString>, conditions);
        QFETCH(std::optional<double>, minimum);
        QFETCH(std::optional<double>, maximum);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, gust);
        QFETCH(QString, icon);
        QFETCH(QString, temperature);
        QFETCH(QString, windText);
        ProjectWeatherDay day = sheetRuleDay(QDate(2026, 3, 2));
        day.conditions = conditions;
        day.temperatureMinC = minimum;
        day.temperatureMaxC = maximum;
        day.windSpeedMph = wind;
        day.windGustMph = gust;
        // The icon depends on the conditions alone; the two texts below read the whole day.
        QCOMPARE(weather_sheet_rules::conditionIcon(conditions), icon);
        QCOMPARE(weather_sheet_rules::temperatureText(day), temperature);
        QCOMPARE(weather_sheet_rules::windText(day), windText);
    }

    // A reached working day is red in the cells that reached; a non-working day is grey, says so and
    // is never red.
    void tableRowsShadeAndMark() {
        // 2 March 2026 is a Monday, and the other dates keep to their variable names: the 3rd is a
        // Tuesday and the 8th a Sunday.
        ProjectWeatherDay monday = sheetRuleDay(QDate(2026, 3, 2));
        monday.conditions = QStringLiteral(" Rain ");
        monday.rainfallMm = 4.25;
        // Above the cold limit of 3, so only the rainfall cell of this row turns red.
        monday.temperatureMinC = 5;
        monday.sourceName = QStringLiteral("Met Office");
        ProjectWeatherDay tuesday = sheetRuleDay(QDate(2026, 3, 3));
        // No wind speed is set: a gust of 30 against the limit of 23 is enough by itself to mark
        // the wind cell. The minimum of 2 reaches the cold limit, since cold counts downwards.
        tuesday.windGustMph = 30;
        tuesday.temperatureMinC = 2;
        ProjectWeatherDay sunday = sheetRuleDay(QDate(2026, 3, 8));
        sunday.conditions = QStringLiteral("Heavy rain");
        // Far over the rainfall limit of 3, so only the non-working day can be what keeps this
        // cell from turning red.
        sunday.rainfallMm = 20;
        const ProjectWeatherDay quiet = sheetRuleDay(QDate(2026, 3, 4));
        WeatherThresholds thresholds;
        thresholds.coldC = 3;
        thresholds.rainfallMm = 3;
        thresholds.windMph = 23;
        // A default calendar, in which Sunday is not worked and Monday to Wednesday are. Rows come
        // back in the order of the days passed in, which the indexes below rely on.
        const QList<weather_sheet_rules::TableRow> rows =
            weather_sheet_rules::tableRows({monday, tuesday, sunday, quiet}, thresholds, ProgrammeWorkingCalendar());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].date, QStringLiteral("02/03/2026"));
        QCOMPARE(rows[0].conditions, QStringLiteral("Rain"));
        // 4.25 has an exact binary value, so this is a true tie between 4.2 and 4.3, and it goes
        // up.
        QCOMPARE(rows[0].rainfall, QStringLiteral("4.3 mm"));
        QCOMPARE(rows[0].source, QStringLiteral("Met Office"));
        QCOMPARE(rows[0].shade, weather_sheet_rules::RowShade::reached);
        QCOMPARE((QList<bool>{rows[0].rainfallRed, rows[0].temperatureRed, rows[0].windRed}),
                 (QList<bool>{true, false, false}));
        QCOMPARE(rows[1].shade, weather_sheet_rules::RowShade::reached);
        QCOMPARE((QList<bool>{rows[1].rainfallRed, rows[1].temperatureRed, rows[1].windRed}),
                 (QList<bool>{false, true, true}));
        QCOMPARE(rows[1].conditions, QStringLiteral("Not recorded"));
        QCOMPARE(rows[1].rainfall, QStringLiteral("\u2014"));
        QCOMPARE(rows[2].shade, weather_sheet_rules::RowShade::nonWorking);
        QCOMPARE(rows[2].conditions, QStringLiteral("Non-working day \u00B7 Heavy rain"));
        // The icon still follows the recorded conditions; the words put in front of them do not
        // affect it.
        QCOMPARE(rows[2].icon, QStringLiteral("water_drop"));
        QVERIFY(!rows[2].rainfallRed);
        QCOMPARE(rows[3].shade, weather_sheet_rules::RowShade::plain);
    }
};

PELLORIN_TEST_MAIN(TestWeatherSheetRules)
#include "test_weather_sheet_rules.moc"
