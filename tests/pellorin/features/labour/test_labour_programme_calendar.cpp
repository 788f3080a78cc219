// The programme weeks the operational labour plan is laid on, with their working weekdays by the
// programme's working calendar.

#include "features/labour/domain/labour_programme_calendar.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;

using CalendarWeekDays = QMap<QDate, QList<int>>;

namespace {

// Feeds programme state as JSON text to fromStateJson and checks which Mondays come back and which
// weekdays (1 for Monday to 7 for Sunday) are worked in them. The weeks slot runs once for each
// row of weeks_data, where an empty map stands for no programme at all. A last case keeps the
// programme's own start and end apart from a week that a non-working period closes.
class TestLabourProgrammeCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weeks_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<CalendarWeekDays>("weeks");
        const QDate first(2024, 3, 4);
        const QDate second(2024, 3, 11);
        QTest::newRow("no document") << QString() << CalendarWeekDays{};
        QTest::newRow("not an object") << "[1,2]" << CalendarWeekDays{};
        QTest::newRow("no tasks") << R"({"workingWeekDays":5})" << CalendarWeekDays{};
        // A task counts when both its dates can be read. Were starts and ends gathered separately,
        // the second task's 4 March and the first one's 8 March would make a false week here.
        QTest::newRow("tasks without readable dates")
            << R"({"tasks":[{"startDate":"soon","endDate":"2024-03-08"},{"startDate":"2024-03-04"},3]})"
            << CalendarWeekDays{};
        QTest::newRow("end before start")
            << R"({"tasks":[{"startDate":"2024-03-08","endDate":"2024-03-04"}]})" << CalendarWeekDays{};
        QTest::newRow("Wednesday to the next Tuesday")
            << R"({"tasks":[{"startDate":"2024-03-06T00:00:00.000","endDate":"2024-03-12T00:00:00.000"}]})"
            << CalendarWeekDays{{first, {3, 4, 5}}, {second, {1, 2}}};
        // The dates are taken as written, without a time zone shift: 23:30Z stays on Friday 8
        // March. The two tasks span 8 to 11 March, and the default five-day week drops the weekend
        // between them.
        QTest::newRow("span over several tasks, time of day ignored")
            << R"({"tasks":[{"startDate":"2024-03-08T23:30:00Z","endDate":"2024-03-08"},)"
               R"({"startDate":"2024-03-11","endDate":"2024-03-11T06:00:00+05:00"}]})"
            << CalendarWeekDays{{first, {5}}, {second, {1}}};
        QTest::newRow("six-day week")
            << R"({"workingWeekDays":6,"tasks":[{"startDate":"2024-03-04","endDate":"2024-03-10"}]})"
            << CalendarWeekDays{{first, {1, 2, 3, 4, 5, 6}}};
        QTest::newRow("seven-day week")
            << R"({"workingWeekDays":7,"tasks":[{"startDate":"2024-03-09","endDate":"2024-03-10"}]})"
            << CalendarWeekDays{{first, {6, 7}}};
        // The document names neither Friday 29 March nor Monday 1 April, yet both are missing from
        // the expected days as Easter bank holidays. The week of 8 April is closed by the period,
        // so it has no key.
        QTest::newRow("bank holiday and a shut week")
            << R"({"tasks":[{"startDate":"2024-03-25","endDate":"2024-04-12"}],)"
               R"("nonWorkingPeriods":[{"startDate":"2024-04-08","endDate":"2024-04-14","reason":"Shutdown"}]})"
            << CalendarWeekDays{{QDate(2024, 3, 25), {1, 2, 3, 4}}, {QDate(2024, 4, 1), {2, 3, 4, 5}}};
    }
    void weeks() {
        QFETCH(QString, state);
        QFETCH(CalendarWeekDays, weeks);
        const LabourProgrammeCalendar calendar =
            LabourProgrammeCalendar::fromStateJson(state.isNull() ? std::nullopt : std::optional<QString>(state));
        QCOMPARE(calendar.hasProgramme(), !weeks.isEmpty());
        // Map keys are sorted, so this also demands the weeks in date order.
        QCOMPARE(calendar.weeks(), weeks.keys());
        for (auto it = weeks.begin(); it != weeks.end(); ++it) {
            for (int day = 0; day < 7; ++day) {
                QCOMPARE(calendar.workingDaysForWeek(it.key().addDays(day)), it.value());
            }
        }
    }

    void shutWeekHasNoDays() {
        const LabourProgrammeCalendar calendar = LabourProgrammeCalendar::fromStateJson(
            QStringLiteral(R"({"tasks":[{"startDate":"2024-03-04","endDate":"2024-03-22"}],)"
                           R"("nonWorkingPeriods":[{"startDate":"2024-03-09","endDate":"2024-03-17"}]})"));
        // The shutdown from Saturday 9 to Sunday 17 March leaves the programme's ends alone but
        // takes the week of 11 March out of the list.
        QCOMPARE(calendar.start(), std::optional<QDate>(QDate(2024, 3, 4)));
        QCOMPARE(calendar.end(), std::optional<QDate>(QDate(2024, 3, 22)));
        QCOMPARE(calendar.weeks(), (QList<QDate>{QDate(2024, 3, 4), QDate(2024, 3, 18)}));
        QVERIFY(calendar.workingDaysForWeek(QDate(2024, 3, 13)).isEmpty());
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourProgrammeCalendar)
#include "test_labour_programme_calendar.moc"
