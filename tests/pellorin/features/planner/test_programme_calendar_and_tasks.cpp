// Calendar-day arithmetic and the programme row record: reading rows tolerantly but refusing wrong
// types, and the due-soon, active-week and progress-status rules.

#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_task.h"

#include "core/values/calendar.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "json_text.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;
using pellorin::testing::obj;

namespace {
// The smallest row these tests read successfully: id, project and name. Entries in extra are
// added, and one with the same key replaces the default.
QJsonObject row(QJsonObject extra = {}) {
    QJsonObject base{{"id", "t1"}, {"project_id", "p1"}, {"task_name", "Groundworks"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        base.insert(it.key(), it.value());
    }
    return base;
}
} // namespace

// Most tests come in pairs: Qt runs the function once for each row that its _data partner adds,
// and QFETCH picks the columns by name, so column names and types must match on both sides.
class TestProgrammeCalendarAndTasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateOnlyTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain date") << "2026-06-08" << day(2026, 6, 8);
        // A text without a zone keeps the day it was written with, whatever its time.
        QTest::newRow("zone-less midnight") << "2026-06-08T00:00:00.000" << day(2026, 6, 8);
        QTest::newRow("zone-less late evening") << "2026-06-08T23:30:00" << day(2026, 6, 8);
        // Turned into British local time this would be 00:30 on 1 April, since summer time has
        // begun by then; the UTC day must stay 31 March.
        QTest::newRow("UTC late evening keeps its UTC day") << "2026-03-31T23:30:00Z" << day(2026, 3, 31);
        // Half past midnight at +02:00 is 22:30 UTC on the day before, hence 31 March.
        QTest::newRow("offset gives the UTC day") << "2026-04-01T00:30:00+02:00" << day(2026, 3, 31);
        QTest::newRow("not a date") << "tomorrow" << QDate();
    }
    void dateOnlyTexts() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto task = ProgrammeTask::fromJson(row({{"start_date", text}}));
        // An absent start date becomes a null QDate, which is what the "not a date" row expects:
        // unreadable text gives no date and does not throw.
        QCOMPARE(task.startDate.value_or(QDate()), expected);
    }

    // The difference is a minus b in days. The span counts both end days, so it is the difference
    // plus one.
    void calendarDayArithmetic_data() {
        QTest::addColumn<QDate>("a");
        QTest::addColumn<QDate>("b");
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<qint64>("span");
        QTest::newRow("same day") << day(2024, 6, 5) << day(2024, 6, 5) << qint64(0) << qint64(1);
        // From 31 January to 1 March 2024 is 29 days of February and one more: 30, or 31 with both
        // ends counted.
        QTest::newRow("leap February") << day(2024, 3, 1) << day(2024, 1, 31) << qint64(30) << qint64(31);
        // Where clocks go forward on 29 March 2026, these midnights are only 47 hours apart; whole
        // 24-hour periods would give 1 instead of 2.
        QTest::newRow("across spring clock change") << day(2026, 3, 30) << day(2026, 3, 28) << qint64(2) << qint64(3);
        QTest::newRow("across autumn clock change") << day(2026, 10, 26) << day(2026, 10, 24) << qint64(2) << qint64(3);
        // An end one day before the start gives a span of 0, and the next row, four days back,
        // gives -3: the span is not held at zero.
        QTest::newRow("end before start") << day(2024, 6, 4) << day(2024, 6, 5) << qint64(-1) << qint64(0);
        QTest::newRow("further back") << day(2024, 6, 1) << day(2024, 6, 5) << qint64(-4) << qint64(-3);
    }
    void calendarDayArithmetic() {
        QFETCH(QDate, a);
        QFETCH(QDate, b);
        QFETCH(qint64, difference);
        QFETCH(qint64, span);
        QCOMPARE(programmeCalendarDayDifference(a, b), difference);
        // The argument order differs: the difference takes the later date first, the span takes
        // the start first.
        QCOMPARE(programmeCalendarDaySpan(b, a), span);
        // Adding the difference back to b must give a, for negative differences too.
        QCOMPARE(addProgrammeCalendarDays(b, difference), a);
    }

    void addingDaysOverflowsMonths_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("31 January + 1") << day(2026, 1, 31) << 1 << day(2026, 2, 1);
        QTest::newRow("1 March - 1") << day(2026, 3, 1) << -1 << day(2026, 2, 28);
        QTest::newRow("1 March - 1 in a leap year") << day(2024, 3, 1) << -1 << day(2024, 2, 29);
        QTest::newRow("year end") << day(2026, 12, 31) << 1 << day(2027, 1, 1);
        // Three days back from 2 January passes 1 January and 31 December and lands on 30
        // December.
        QTest::newRow("back across a year") << day(2026, 1, 2) << -3 << day(2025, 12, 30);
    }
    void addingDaysOverflowsMonths() {
        QFETCH(QDate, date);
        QFETCH(int, days);
        QFETCH(QDate, expected);
        QCOMPARE(addProgrammeCalendarDays(date, days), expected);
    }

    // The range includes both ends: 28 to 31 March gives four dates, with the clock-change day of
    // 29 March appearing once.
    void calendarDateSequences() {
        QList<QDate> walked;
        for (const QDate &date : programmeCalendarDates(day(2026, 3, 28), day(2026, 3, 31))) {
            walked << date;
        }
        // The list needs its own parentheses, or the macro would split it at the commas.
        QCOMPARE(walked, (QList<QDate>{day(2026, 3, 28), day(2026, 3, 29), day(2026, 3, 30), day(2026, 3, 31)}));
        const auto single = programmeCalendarDates(day(2026, 6, 5), day(2026, 6, 5));
        QCOMPARE(std::distance(single.begin(), single.end()), 1);
        // An end before the start gives an empty range, not a walk backwards.
        const auto none = programmeCalendarDates(day(2026, 6, 6), day(2026, 6, 5));
        QVERIFY(none.begin() == none.end());
    }

    void readingRowsTolerantly() {
        // Mixes absent keys, a null list, entries of the wrong shape and an unreadable date, none
        // of which may stop the rest of the row from being read.
        const auto task = ProgrammeTask::fromJson(obj(R"({
            "id": "t1", "project_id": "p1", "task_name": "Roof",
            "segments": null,
            "dependencies": [4, {"type": "start_start"}, {"predecessor_id": 9, "lag_days": 2,
                             "successor_segment_index": 1.7}],
            "predecessor_ids": [12, "a"],
            "start_date": "2026-03-02", "end_date": "not a date",
            "updated_at": "2026-03-02T10:00:00.123456+00:00"})"));
        // These four keys are absent from the row, so the values are the defaults.
        QCOMPARE(task.taskType, QStringLiteral("task"));
        QCOMPARE(task.status, QStringLiteral("not_started"));
        QCOMPARE(task.progressPercentage, 0);
        QVERIFY(!task.isCritical);
        QVERIFY(task.segments.isEmpty());
        // A number in the list is turned into text: 12 becomes "12".
        QCOMPARE(task.predecessorIds, (QStringList{"12", "a"}));
        // Of three entries one survives: 4 is not a map, and the second names no predecessor.
        QCOMPARE(task.dependencies.size(), 1);
        QCOMPARE(task.dependencies.first().predecessorId, QStringLiteral("9"));
        // The kept entry gives no type, so this is the default; the start_start belonged to a
        // dropped entry.
        QCOMPARE(task.dependencies.first().type, QStringLiteral("finish_start"));
        QCOMPARE(task.dependencies.first().lagDays, 2);
        // A fractional index is cut to its whole part, 1.7 to 1, whereas a fractional progress
        // fails the read in the next test.
        QCOMPARE(task.dependencies.first().successorSegmentIndex, std::optional<int>(1));
        QCOMPARE(task.startDate, std::optional<QDate>(day(2026, 3, 2)));
        QCOMPARE(task.endDate, std::nullopt);
        // The raw text keeps all six decimals, which a QDateTime, exact only to milliseconds,
        // could not give back.
        QCOMPARE(task.updatedAt->raw(), QStringLiteral("2026-03-02T10:00:00.123456+00:00"));

        const auto segmented = ProgrammeTask::fromJson(
            row({{"segments",
                  QJsonArray{QJsonObject{{"start_date", "2026-03-02"}, {"end_date", "2026-03-04"}, {"label", "A"}},
                             QJsonObject{{"start_date", "2026-03-06"}, {"end_date", "soon"}}, "not a map"}}}));
        // Only the first segment stays. An unreadable end date drops a whole segment, while on the
        // task itself it only leaves that date empty.
        QCOMPARE(segmented.segments.size(), 1);
        QCOMPARE(segmented.segments.first().label, std::optional<QString>("A"));
    }

    void wrongTypesFailTheWholeRead_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("fractional progress") << "progress_percentage" << QJsonValue(50.5);
        QTest::newRow("numeric id") << "id" << QJsonValue(7);
        // Undefined marks a key to be left out of the row, since JSON has no such value.
        QTest::newRow("missing name") << "task_name" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("critical as text") << "is_critical" << QJsonValue("yes");
        // A map is refused here, although a null in the same place reads as no segments.
        QTest::newRow("segments as a map") << "segments" << QJsonValue(QJsonObject{});
        QTest::newRow("status as a number") << "status" << QJsonValue(3);
    }
    void wrongTypesFailTheWholeRead() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = row();
        if (value.isUndefined()) {
            json.remove(key);
        } else {
            json.insert(key, value);
        }
        // One wrong type rejects the row outright; no partly filled task comes back.
        QVERIFY_THROWS_EXCEPTION(RowTypeError, ProgrammeTask::fromJson(json));
    }

    void dueSoonAndActiveWeek_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("dueSoonOnFirstMarch");
        QTest::addColumn<bool>("activeWeekOfThirdJune");
        // Seen from 1 March, an end on the 8th is seven days off and still due soon; the 9th in
        // the next row is not.
        QTest::newRow("ends 8 March") << day(2024, 3, 1) << day(2024, 3, 8) << 40 << true << false;
        QTest::newRow("ends 9 March") << day(2024, 3, 1) << day(2024, 3, 9) << 40 << false << false;
        // There is no lower limit: an unfinished task that ended a month ago still counts.
        QTest::newRow("overdue") << day(2024, 1, 1) << day(2024, 2, 1) << 40 << true << false;
        // Its end is one day away, but a progress of 100 takes it out.
        QTest::newRow("finished") << day(2024, 1, 1) << day(2024, 3, 2) << 100 << false << false;
        // The week reaches from Monday 3 June to the 10th with both ends included, so a start
        // seven days on is still active.
        QTest::newRow("starts on w7") << day(2024, 6, 10) << day(2024, 6, 20) << 0 << false << true;
        QTest::newRow("ends the day before") << day(2024, 5, 20) << day(2024, 6, 2) << 0 << false << false;
        QTest::newRow("ends on the Monday") << day(2024, 5, 20) << day(2024, 6, 3) << 0 << false << true;
    }
    void dueSoonAndActiveWeek() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, progress);
        QFETCH(bool, dueSoonOnFirstMarch);
        QFETCH(bool, activeWeekOfThirdJune);
        ProgrammeTask task;
        task.startDate = start;
        task.endDate = end;
        task.progressPercentage = progress;
        QCOMPARE(task.isDueSoon(day(2024, 3, 1)), dueSoonOnFirstMarch);
        QCOMPARE(task.isActiveThisWeek(day(2024, 6, 3)), activeWeekOfThirdJune);
    }

    void progressStatus_data() {
        QTest::addColumn<std::optional<int>>("planned");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expectedActual");
        QTest::addColumn<QString>("expectedStatus");
        // Without a planned figure, 140 is held to 100 and the status becomes complete; in the
        // next row -4 is raised to 0 and the status stays.
        QTest::newRow("over 100") << std::optional<int>() << 140 << 100 << "complete";
        QTest::newRow("below zero") << std::optional<int>() << -4 << 0 << "in_progress";
        // With 60 planned, 55 is behind, exactly 60 is on track and 61 is already ahead: there is
        // no margin either way.
        QTest::newRow("behind") << std::optional<int>(60) << 55 << 55 << "behind";
        QTest::newRow("on track") << std::optional<int>(60) << 60 << 60 << "on_track";
        QTest::newRow("ahead") << std::optional<int>(60) << 61 << 61 << "ahead";
        QTest::newRow("no override keeps status") << std::optional<int>() << 55 << 55 << "in_progress";
    }
    void progressStatus() {
        QFETCH(std::optional<int>, planned);
        QFETCH(int, actual);
        QFETCH(int, expectedActual);
        QFETCH(QString, expectedStatus);
        ProgrammeTask task;
        // Set to something other than the default not_started, so a status that is kept can be
        // told from one that was reset.
        task.status = QStringLiteral("in_progress");
        task.plannedProgressPercentage = planned;
        task.workingCalendar = [](const QDate &) { return true; };
        const ProgrammeTask changed = task.withProgressPercentage(actual);
        QCOMPARE(changed.progressPercentage, expectedActual);
        QCOMPARE(changed.status, expectedStatus);
        // The calendar function must be carried over into the changed copy along with the plain
        // fields.
        QVERIFY(changed.workingCalendar.has_value());
    }
};

PELLORIN_TEST_MAIN(TestProgrammeCalendarAndTasks)
#include "test_programme_calendar_and_tasks.moc"
