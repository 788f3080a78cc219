// The weather report: the day table's texts, fills and red cells, and the document read back with
// poppler (a full month across the clock change, a reversed period, no rows, one row, the company
// name fallback and an unreadable logo) and checked with qpdf.

#include "features/reports/data/weather_report_pdf_service.h"
#include "features/reports/domain/weather_report_table.h"

#include "async/wait_for.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QTest>

#include "pdf_readback.h"

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The plain readings sit clear of the limits these tests use, {3, 3, 23}: 0.5 mm of rain, a low of
// 6 and 9 mph of wind. A case can therefore change one reading and know which cell turns red
// because of it. The gust is left unset.
ProjectWeatherDay reportDay(QDate date, std::optional<double> rain = 0.5) {
    ProjectWeatherDay d;
    d.id = date.toString(Qt::ISODate);
    d.projectId = "p1";
    d.weatherDate = QDateTime(date, QTime(0, 0));
    d.rainfallMm = rain;
    d.temperatureMinC = 6;
    d.temperatureMaxC = 11;
    d.windSpeedMph = 9;
    d.conditions = QStringLiteral("Overcast");
    return d;
}

Project reportProject() {
    Project p;
    p.id = "p1";
    p.projectName = "Kings Road";
    p.jobNumber = "J-7";
    return p;
}

// Waits for the build task and joins the page texts with a space, so a phrase can be looked for
// without knowing its page. The issue date is fixed at 2 April 2026, which the "Issued" check
// relies on. The qpdf check runs when the caller passes accepted.
QString weatherReportText(const WeatherReportRequest &request, const ProgrammeTitleDefaults &defaults = {},
                          bool *accepted = nullptr) {
    const QByteArray bytes =
        async::waitForTask(WeatherReportPdfService::build(request, defaults, reportProject(), QDate(2026, 4, 2)));
    if (accepted) {
        *accepted = testing::qpdfAccepts(bytes);
    }
    return testing::pdfPageTexts(bytes).join(' ');
}

// Both ends are local midnights and both days count. The clocks go forward on 29 March, so the
// span is 719 hours, not 720: counting whole 24-hour blocks would give 29 + 1 = 30 days, where the
// report must say 31.
WeatherReportRequest marchRequest() {
    WeatherReportRequest r;
    r.from = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    r.to = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
    r.thresholds = WeatherThresholds{3, 3, 23};
    for (QDate d(2026, 3, 1); d <= QDate(2026, 3, 31); d = d.addDays(1)) {
        r.days << reportDay(d);
    }
    return r;
}

class TestWeatherReportPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Has to run before a local QDateTime is made: the month crosses a clock change only in a zone
    // that has one, and tzset makes the C library read the new TZ.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void measurementTexts_data() {
        QTest::addColumn<std::optional<double>>("minimum");
        QTest::addColumn<std::optional<double>>("maximum");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("gust");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("windText");
        const std::optional<double> none;
        QTest::newRow("nothing") << none << none << none << none << "-"
                                 << "-";
        // 8.25 is exact in binary, so 8.3 shows a half being rounded away from zero. The 12.5 in
        // the next row becomes 13 for the same reason, where rounding to even would give 12.
        QTest::newRow("maximum only, gust only") << none << std::optional(8.25) << none << std::optional(40.4)
                                                 << QString::fromUtf8("Max 8.3\u00B0C") << "- / 40 mph";
        QTest::newRow("minimum only") << std::optional(-1.0) << none << std::optional(12.5) << none
                                      << QString::fromUtf8("Min -1.0\u00B0C") << "13 / - mph";
        QTest::newRow("both") << std::optional(1.5) << std::optional(8.2) << std::optional(12.0) << std::optional(23.0)
                              << QString::fromUtf8("1.5-8.2\u00B0C") << "12 / 23 mph";
    }
    void measurementTexts() {
        QFETCH(std::optional<double>, minimum);
        QFETCH(std::optional<double>, maximum);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, gust);
        QFETCH(QString, temperature);
        QFETCH(QString, windText);
        ProjectWeatherDay day = reportDay(QDate(2026, 3, 2));
        // reportDay has already filled in 6, 11 and 9, so the readings are overwritten even when
        // empty; otherwise the rows with missing values would show those defaults.
        day.temperatureMinC = minimum;
        day.temperatureMaxC = maximum;
        day.windSpeedMph = wind;
        day.windGustMph = gust;
        QCOMPARE(weather_report_table::temperature(day), temperature);
        QCOMPARE(weather_report_table::wind(day), windText);
    }

    void fillsAndRedCells() {
        ProgrammeWorkingCalendar calendar; // Monday to Friday
        // 12 March is a Thursday, so the row is non-working because of this period and not the
        // weekend, and the period's title heads its conditions text.
        calendar.nonWorkingPeriods = {ProgrammeNonWorkingPeriod{QDate(2026, 3, 12), QDate(2026, 3, 12), "Crane hire"}};
        // 20 mm is far over the 3 mm limit, yet rain on a Saturday must not turn the cell red.
        ProjectWeatherDay saturday = reportDay(QDate(2026, 3, 7), 20);
        ProjectWeatherDay gusty = reportDay(QDate(2026, 3, 9), 2);
        // The gust alone reaches the wind limit, 40 against 23: the wind speed stays at 9 and the
        // 2 mm of rain stays under 3.
        gusty.windGustMph = 40;
        ProjectWeatherDay frosty = reportDay(QDate(2026, 3, 10));
        frosty.conditions = QStringLiteral("Ground frost");
        // A low of 8 is above the cold limit of 3, so the red temperature cell has to come from
        // the conditions text.
        frosty.temperatureMinC = 8;
        frosty.notes = QStringLiteral(" Slab covered ");
        const ProjectWeatherDay plainOdd = reportDay(QDate(2026, 3, 11));
        ProjectWeatherDay shutdown = reportDay(QDate(2026, 3, 12), 9);
        shutdown.conditions.reset();
        const QList<WeatherReportTableRow> rows = weatherReportTableRows(
            {saturday, gusty, frosty, plainOdd, shutdown, reportDay(QDate(2026, 3, 13)), reportDay(QDate(2026, 3, 16))},
            WeatherThresholds{3, 3, 23}, calendar);
        QCOMPARE(rows[0].shade, WeatherRowShade::NonWorking);
        QVERIFY(rows[0].nonWorking && !rows[0].rainfallRed);
        QCOMPARE(rows[0].conditions, "Programme non-working day\nOvercast");
        QCOMPARE(rows[1].shade, WeatherRowShade::Reached);
        QVERIFY(rows[1].windRed && !rows[1].rainfallRed && !rows[1].temperatureRed);
        QVERIFY(rows[2].temperatureRed);
        QCOMPARE(rows[2].conditions, "Ground frost\nSite note: Slab covered");
        QCOMPARE(rows[3].shade, WeatherRowShade::Odd); // position 3 counts the rows before it
        QCOMPARE(rows[4].conditions, "Crane hire\nConditions not recorded");
        QVERIFY(!rows[4].rainfallRed);
        // 13 March is at position 5 and 16 March at position 6. The non-working and red rows
        // before them still count towards the alternation, although they have fills of their own.
        QCOMPARE(rows[5].shade, WeatherRowShade::Odd);
        QCOMPARE(rows[6].shade, WeatherRowShade::Even);
        QCOMPARE(rows[6].date, "16/03/2026");
    }

    void aFullMonthAcrossTheClockChange() {
        bool accepted = false;
        const QString text = weatherReportText(marchRequest(), {}, &accepted);
        QVERIFY(accepted);
        QVERIFY(text.contains("31 of 31 days"));
        QVERIFY(text.contains("The report contains 31 recorded days across a 31-day selected period."));
        QVERIFY(text.contains("01 Mar 2026 - 31 Mar")); // the tile wraps before the last year
        QVERIFY(text.contains("Weather data sources: Visual Crossing Weather"));
        QVERIFY(text.contains("Issued 02 Apr 2026"));
        QVERIFY(text.contains("Job J-7"));

        WeatherReportRequest reversed = marchRequest();
        // The tile prints a reversed period as it was given, while the days inside it are still
        // counted as 31.
        std::swap(reversed.from, reversed.to);
        const QString backwards = weatherReportText(reversed);
        QVERIFY(backwards.contains("31 Mar 2026 - 01 Mar"));
        QVERIFY(backwards.contains("31 of 31 days"));
    }

    void emptyAndSingleReports() {
        WeatherReportRequest none = marchRequest();
        none.days.clear();
        const QString empty = weatherReportText(none);
        QVERIFY(empty.contains("No weather records are available for the selected dates."));
        QVERIFY(empty.contains("0 of 31 days"));
        // The count is case-sensitive, so the lower-case "not recorded" in the data source line is
        // not one of the two.
        QCOMPARE(empty.count("Not recorded"), 2);
        QVERIFY(empty.contains("Weather data source not recorded"));
        QVERIFY(empty.contains("The report contains 0 recorded days across a 31-day"));

        WeatherReportRequest one = marchRequest();
        // 16:00 is later than the midnight on the day's record, so the record is found only if
        // dates are compared and not times. The request still carries the 31 days of March, of
        // which one may be counted.
        one.from = one.to = QDateTime(QDate(2026, 3, 9), QTime(16, 0));
        const QString single = weatherReportText(one);
        QVERIFY(single.contains("The report contains 1 recorded day across a 1-day"));
        QVERIFY(single.contains("1 of 1 days"));
    }

    void companyFallbackAndUnreadableLogo() {
        ProgrammeTitleDefaults defaults;
        // Spaces alone count as no company name, so the page opens with the fallback. The logo
        // decodes as Base64 but cannot be read as an image, and the report must still be built.
        defaults.companyName = "  ";
        defaults.companyLogoBase64 = QStringLiteral("bm90IGFuIGltYWdl"); // Base64 of text, not an image
        const QString text = weatherReportText(marchRequest(), defaults);
        QVERIFY(text.startsWith("Pellorin Issued"));
        QVERIFY(text.contains("Weather and Rainfall Report"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestWeatherReportPdf)
#include "test_weather_report_pdf.moc"
