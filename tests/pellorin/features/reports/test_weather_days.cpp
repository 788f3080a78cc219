// Weather days as the reports read them: the row reader, the import reply, the threshold tests,
// the report's day selection and counts, and the repository's reading of a missing table against
// a refusal (a fake backend).

#include "features/reports/data/project_weather_repository.h"
#include "features/reports/domain/weather_report_rows.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "fake_accounts_backend.h"
#include "model/programme/domain/programme_working_calendar.h"

#include <QJsonDocument>
#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Checks weather rows, report figures and repository replies without a network. Rows come either
// from JSON literals through the row reader or ready-made from storedWeatherDay, and then go to
// the threshold, selection and figures functions. The repository cases put a fake backend behind
// ProjectWeatherRepository whose answer callback throws or returns a fixed value, so the test
// decides what the repository sees. Slots ending in _data fill the columns that the slot of the
// same name fetches, and column names and types must match in both. The time zone set in
// initTestCase holds for every slot.
QJsonObject weatherJson(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The id is made from date and project, so two rows for the same date and project share it and
// differ by rainfall alone. Both stamps stay unset; a test that needs one sets it afterwards.
ProjectWeatherDay storedWeatherDay(QDate date, std::optional<double> rain = std::nullopt,
                                   const QString &project = "p1") {
    ProjectWeatherDay d;
    d.id = date.toString(Qt::ISODate) + project;
    d.projectId = project;
    d.weatherDate = QDateTime(date, QTime(0, 0));
    d.rainfallMm = rain;
    return d;
}

class TestWeatherDays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. In this zone the clocks go forward on 29
    // March 2026, which the row and period tests rely on. tzset makes the C library take up the
    // changed TZ.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void readsRows() {
        // One row holds the lenient cases together: a number sent as text is trimmed and read,
        // text that is no number gives an empty value instead of an error, and a blank source
        // falls back to the default name. Conditions keep their outer spaces.
        const ProjectWeatherDay day = ProjectWeatherDay::fromJson(weatherJson(
            R"({"id":"w1","project_id":"p1","weather_date":"2026-03-29","rainfall_mm":" 12.5 ","temperature_min_c":"cold",
                "wind_gust_mph":23,"source_name":"  ","conditions":" Light snow "})"));
        QCOMPARE(day.rainfallMm, std::optional(12.5));
        QVERIFY(!day.temperatureMinC);
        QCOMPARE(day.windGustMph, std::optional(23.0));
        QCOMPARE(day.sourceName, "Visual Crossing Weather");
        QCOMPARE(day.conditions, std::optional<QString>(" Light snow "));
        QCOMPARE(day.day(), QDate(2026, 3, 29));
        QCOMPARE(day.weatherDate.time(), QTime(0, 0)); // local midnight on the clock-change day

        // A row without a date takes the current time. The clock is read before the row is parsed,
        // and the second of slack keeps rounding from failing the check.
        const QDateTime before = QDateTime::currentDateTime();
        const ProjectWeatherDay undated = ProjectWeatherDay::fromJson(weatherJson(R"({"id":"w2","project_id":"p1"})"));
        QVERIFY(undated.weatherDate >= before.addSecs(-1));

        // Wrong JSON types throw instead of falling back: a number as id, and below it a list in
        // the optional notes.
        QVERIFY_THROWS_EXCEPTION(RowTypeError,
                                 ProjectWeatherDay::fromJson(weatherJson(R"({"id":7,"project_id":"p1"})")));
        QVERIFY_THROWS_EXCEPTION(
            RowTypeError, ProjectWeatherDay::fromJson(weatherJson(R"({"id":"w","project_id":"p1","notes":[1]})")));
    }

    void readsImportReplies_data() {
        // An expected count of -1 marks a reply that must throw; the source column is not looked
        // at for that row.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("source");
        QTest::newRow("count without a source") << QByteArray(R"({"imported":7})") << 7 << "Visual Crossing Weather";
        QTest::newRow("fraction truncated, blank source")
            << QByteArray(R"({"imported":2.9,"sourceName":" "})") << 2 << "Visual Crossing Weather";
        // A missing count reads as 0, and the source name is trimmed, unlike a row's conditions.
        QTest::newRow("nothing imported") << QByteArray(R"({"sourceName":" Met "})") << 0 << "Met";
        // The count must be a JSON number. A rainfall sent as text is accepted by the row reader,
        // but a count sent as text is not.
        QTest::newRow("a text count fails") << QByteArray(R"({"imported":"3"})") << -1 << "";
    }
    void readsImportReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(int, imported);
        QFETCH(QString, source);
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        if (imported < 0) {
            QVERIFY_THROWS_EXCEPTION(AppError, WeatherImportResult::fromJson(object));
            return;
        }
        const WeatherImportResult result = WeatherImportResult::fromJson(object);
        QCOMPARE(result.imported, imported);
        QCOMPARE(result.sourceName, source);
    }

    void thresholds_data() {
        QTest::addColumn<std::optional<double>>("rain");
        QTest::addColumn<std::optional<double>>("wind");
        QTest::addColumn<std::optional<double>>("gust");
        QTest::addColumn<std::optional<double>>("minimum");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<bool>("cold");
        QTest::addColumn<bool>("any");
        // An empty optional stands for a value nobody recorded. It must never count as reaching a
        // threshold, as the last row checks.
        const std::optional<double> none;
        // Cold 3 C, rain 3 mm, wind 23 mph.
        QTest::newRow("rain at the threshold") << std::optional(3.0) << none << none << none << "" << false << true;
        // The gust alone is enough: 23 reaches the limit while the steady wind of 15 does not.
        // Limits are inclusive.
        QTest::newRow("gust at the threshold")
            << none << std::optional(15.0) << std::optional(23.0) << none << "" << false << true;
        QTest::newRow("wind just under") << none << std::optional(22.9) << none << none << "" << false << false;
        // 6 C is above the cold limit of 3, so only the wording makes this day cold. The match
        // ignores case.
        QTest::newRow("snow on a mild day")
            << none << none << none << std::optional(6.0) << "Light SNOW" << true << true;
        // The word is found inside a longer one and needs no temperature beside it.
        QTest::newRow("ice inside a word") << none << none << none << none << "Iced surfaces" << true << true;
        QTest::newRow("minimum at the threshold")
            << none << none << none << std::optional(3.0) << "Clear" << true << true;
        QTest::newRow("nothing recorded") << none << none << none << none << "" << false << false;
    }
    void thresholds() {
        QFETCH(std::optional<double>, rain);
        QFETCH(std::optional<double>, wind);
        QFETCH(std::optional<double>, gust);
        QFETCH(std::optional<double>, minimum);
        QFETCH(QString, conditions);
        QFETCH(bool, cold);
        QFETCH(bool, any);
        ProjectWeatherDay day = storedWeatherDay(QDate(2026, 3, 2), rain);
        day.windSpeedMph = wind;
        day.windGustMph = gust;
        day.temperatureMinC = minimum;
        // Empty text in the table means the field stays unset, not that it holds an empty string.
        if (!conditions.isEmpty()) {
            day.conditions = conditions;
        }
        // A cold day also counts for the general check below, so no row may have cold true and any
        // false.
        QCOMPARE(project_weather_day::isColdWeatherThresholdReached(day, 3), cold);
        QCOMPARE(project_weather_day::isWeatherThresholdReached(day, 3, 3, 23), any);
    }

    void selectsOneRowPerDate() {
        // The three rows for 2 March test the stamps. This one has an update time of 09:00; the
        // next has only a creation time of 10:00 and still wins, so the creation time serves when
        // there is no update time.
        ProjectWeatherDay older = storedWeatherDay(QDate(2026, 3, 2), 1);
        older.updatedAt = QDateTime(QDate(2026, 3, 3), QTime(9, 0));
        ProjectWeatherDay newer = storedWeatherDay(QDate(2026, 3, 2), 2);
        newer.createdAt = QDateTime(QDate(2026, 3, 3), QTime(10, 0));
        ProjectWeatherDay unstamped = storedWeatherDay(QDate(2026, 3, 2), 3);
        const ProjectWeatherDay firstBare = storedWeatherDay(QDate(2026, 3, 5), 4);
        const ProjectWeatherDay secondBare = storedWeatherDay(QDate(2026, 3, 5), 5);
        // The order matters. The unstamped row comes after the stamped ones, so it would win if
        // position alone decided, and firstBare comes after secondBare, so it is the one kept for
        // 5 March.
        const QList<ProjectWeatherDay> days{newer,
                                            older,
                                            unstamped,
                                            secondBare,
                                            firstBare,
                                            storedWeatherDay(QDate(2026, 3, 4), 6, "p2"),
                                            storedWeatherDay(QDate(2026, 4, 1), 7)};
        // The range is given backwards on purpose, with times of day that must not cut off either
        // end date.
        const QDateTime from(QDate(2026, 3, 31), QTime(18, 0));
        const QDateTime to(QDate(2026, 3, 1), QTime(7, 0));
        const QList<ProjectWeatherDay> rows = weatherReportRows(days, from, to, "p1");
        // Seven rows become two: three collapse into 2 March, two into 5 March, the p2 row belongs
        // to another project and 1 April is outside the range. The result runs from the earliest
        // date.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].rainfallMm, std::optional(2.0)); // the later stamp; a stamp beats none
        QCOMPARE(rows[1].rainfallMm, std::optional(4.0)); // two bare rows: the later in the input
        QCOMPARE(weatherReportRows(days, to, from, "p1").size(), 2);
    }

    void figuresLeaveNonWorkingDaysOutOfTheCounts() {
        ProgrammeWorkingCalendar calendar; // Monday to Friday
        // 16 and 17 March are a Monday and a Tuesday, so only this period makes them non-working.
        // The blank reason is for the label check further down.
        calendar.nonWorkingPeriods = {ProgrammeNonWorkingPeriod{QDate(2026, 3, 16), QDate(2026, 3, 17), " "}};
        QList<ProjectWeatherDay> days;
        for (QDate d(2026, 3, 1); d <= QDate(2026, 3, 31); d = d.addDays(1)) {
            // Index i holds day i + 1 of March. The 0.5 mm on each day stays under the 3 mm limit
            // but still adds to the total.
            days << storedWeatherDay(d, 0.5);
        }
        days[6].rainfallMm = 20;  // Saturday 7 March
        days[8].windGustMph = 40; // Monday 9 March
        days[9].conditions = QStringLiteral("Frost");
        days[9].temperatureMinC = 8; // Tuesday 10 March
        // Index 15 is Monday 16 March.
        days[15].rainfallMm = 12;    // inside the non-working period
        const WeatherReportFigures f = WeatherReportFigures::of(
            days, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 0)), "p1",
            WeatherThresholds{3, 3, 23}, [&calendar](const QDate &d) { return calendar.isNonWorkingDay(d); });
        QCOMPARE(f.rows.size(), 31);
        // Calendar dates are counted, both ends included. Only 742 hours pass between the two
        // times, which is less than 31 full days.
        QCOMPARE(f.periodDays, 31); // across the clock change
        // Non-working days still add to the total: 20 + 12 + 14.5 = 46.5 mm. They are left out of
        // the day counts, so both wet days vanish from rainfallDays.
        QCOMPARE(f.totalRainfallMm, 20 + 12 + 29 * 0.5);
        QCOMPARE(f.rainfallDays, 0);
        QCOMPARE(f.windDays, 1);
        QCOMPARE(f.coldDays, 1);
        // Monday 9 March for its gust and Tuesday 10 March for its frost.
        QCOMPARE(f.highlightedDays, 2);
        QCOMPARE(f.lowestTemperatureC, std::optional(8.0));
        QCOMPARE(f.peakWindMph, std::optional(40.0));
        QCOMPARE(f.sources, QStringList{"Visual Crossing Weather"});
        // A blank reason gives the general label, a real one is shown as written, and a weekend
        // outside any period gets the general label too.
        QCOMPARE(weatherNonWorkingLabel(calendar, QDate(2026, 3, 16)), "Programme non-working day");
        calendar.nonWorkingPeriods.first().reason = QStringLiteral("Site shutdown");
        QCOMPARE(weatherNonWorkingLabel(calendar, QDate(2026, 3, 17)), "Site shutdown");
        QCOMPARE(weatherNonWorkingLabel(calendar, QDate(2026, 3, 7)), "Programme non-working day");
    }

    void aMissingTableIsNoWeatherButARefusalIsAnError_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("empty");
        QTest::newRow("missing table") << "PGRST205" << true;
        QTest::newRow("undefined table") << "42P01" << true;
        QTest::newRow("refused") << "42501" << false;
    }
    void aMissingTableIsNoWeatherButARefusalIsAnError() {
        QFETCH(QString, code);
        QFETCH(bool, empty);
        auto fake = std::make_shared<testing::FakeAccountsBackend>();
        // The three rows share message and status and differ only in the code, so the repository
        // has to decide by the code.
        fake->answer = [code](const testing::BackendCall &) -> QJsonValue {
            throw backend::PostgrestError(code, "permission denied for table project_weather_days", {}, {}, 403);
        };
        ProjectWeatherRepository repository(fake);
        if (empty) {
            QVERIFY(async::waitForTask(repository.list("p1")).isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, async::waitForTask(repository.list("p1")));
        }
    }

    void importSendsCalendarDatesAndReadsErrors_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("message");
        // The status and data pair is the shape of a function reply. An error text in the data is
        // passed on as the message; an array is refused even with status 200.
        QTest::newRow("the function's error")
            << QJsonValue(
                   QJsonObject{{"status", 503}, {"data", QJsonObject{{"error", "Weather import is not set up."}}}})
            << "Weather import is not set up.";
        QTest::newRow("an array") << QJsonValue(QJsonObject{{"status", 200}, {"data", QJsonArray{1}}})
                                  << "Weather import did not return a valid response.";
        // An empty message marks the row that must succeed.
        QTest::newRow("a result") << QJsonValue(QJsonObject{{"status", 200}, {"data", QJsonObject{{"imported", 3}}}})
                                  << "";
    }
    void importSendsCalendarDatesAndReadsErrors() {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, message);
        auto fake = std::make_shared<testing::FakeAccountsBackend>();
        QJsonObject sent;
        // Keeps what the repository sent before answering, so the body can be checked whether the
        // import succeeds or fails.
        fake->answer = [&sent, answer](const testing::BackendCall &call) {
            sent = call.values;
            return answer;
        };
        ProjectWeatherRepository repository(fake);
        try {
            const WeatherImportResult result =
                async::waitForTask(repository.importFromProjectAddress(QDate(2026, 3, 9), QDate(2026, 3, 2), "p1"));
            // Reached only when nothing was thrown, so a row that expects a message fails here.
            QVERIFY(message.isEmpty());
            QCOMPARE(result.imported, 3);
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
        }
        // The dates go out as plain calendar days and in the order given, here the later one
        // first. The repository does not swap them.
        QCOMPARE(sent, (QJsonObject{{"projectId", "p1"}, {"dateFrom", "2026-03-09"}, {"dateTo", "2026-03-02"}}));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestWeatherDays)
#include "test_weather_days.moc"
