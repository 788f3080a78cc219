// The progress report pack's derived lists and figures at their date boundaries: which rows are past
// due, live, next or completed; project weeks from the start date's weekday; red weather days; open
// items; the delay filter; days overdue across a clock change.

#include "features/reports/domain/progress_report_pack.h"

#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

// Builds small report packs in memory and checks what the pack's methods derive from them, with no
// database or file access in the tests. The free functions at the top make one record each from
// the few fields that matter, and packOf puts tasks into a pack with a fixed reporting week. The
// slots then run either over rows of a data table or over a single hand-made pack, changing pack
// fields directly before asking for a result. The metatype declarations let whole tasks and
// weather days travel as table columns, and they have to stand outside the unnamed namespace. The
// time zone is process-wide state, so it is set once before the first test.
Q_DECLARE_METATYPE(pellorin::ProgrammeTask)
Q_DECLARE_METATYPE(pellorin::reports::ProgressReportWeatherDay)

namespace {

// Monday to Sunday, with both days belonging to the period. Row dates are written as offsets from
// these two, so moving them shifts most cases together, but the literal dates further down stay
// put. A QDate carries no time zone, so building these before initTestCase runs does no harm.
const QDate packStart(2026, 3, 16);
const QDate packEnd(2026, 3, 22);

// The name doubles as the id, so tasks in one pack need different names to be told apart. An empty
// start or end means the task has no such date, which is a case of its own in the list rules.
ProgrammeTask packTask(const QString &name, std::optional<QDate> start, std::optional<QDate> end, int progress,
                       const QString &type = QStringLiteral("task")) {
    ProgrammeTask t;
    t.id = name;
    t.taskName = name;
    t.taskType = type;
    t.startDate = start;
    t.endDate = end;
    t.progressPercentage = progress;
    return t;
}

// Leaves everything but the tasks and the two period dates at the pack's defaults. Tests that need
// a project start, thresholds, weather or items set them on the returned pack.
ProgressReportPack packOf(const QList<ProgrammeTask> &tasks) {
    ProgressReportPack pack;
    pack.programmeTasks = tasks;
    pack.reportStartDate = packStart;
    pack.reportEndDate = packEnd;
    return pack;
}

// Keeps the order of the tasks, so comparing the result checks sorting as well as membership.
QStringList namesOf(const QList<ProgrammeTask> &tasks) {
    QStringList names;
    for (const ProgrammeTask &t : tasks) {
        names << t.taskName;
    }
    return names;
}

// An empty optional stands for a missing reading, which differs from a reading of 0. The minimum
// temperature comes before the wind figures in the argument list. The date is the same for every
// day made here, so a test with two such days counts entries, not distinct dates.
ProgressReportWeatherDay weatherDay(std::optional<double> rain, std::optional<double> minTemp,
                                    std::optional<double> wind, std::optional<double> gust,
                                    std::optional<QString> conditions, bool nonWorking = false) {
    ProgressReportWeatherDay d;
    d.date = packEnd;
    d.rainfallMm = rain;
    d.minTemperatureC = minTemp;
    d.windSpeedMph = wind;
    d.windGustMph = gust;
    d.conditions = conditions;
    d.isNonWorkingDay = nonWorking;
    return d;
}

DelayLog delayEntry(const QString &id, DelayStatus status, std::optional<QDate> due, std::optional<QDateTime> created) {
    DelayLog d;
    d.id = id;
    d.status = status;
    d.dueDate = due;
    d.createdAt = created;
    return d;
}

// Qt Test finds the private slots through the meta-object. A slot whose name ends in _data fills
// the table for the slot of the same name without that ending, which then runs once per row.
// QFETCH looks a column up by the variable's name, so the two must match in name and type.
class TestProgressReportPack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots. The zone has to be fixed first because a
    // creation time falls on a different calendar day in different zones; tzset makes the C
    // library take up the new TZ value.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void derivedTaskLists_data() {
        QTest::addColumn<ProgrammeTask>("task");
        QTest::addColumn<QStringList>("lists"); // of pastDue, live, next, completed

        // The end date is 21 March against a report end of 22 March. Past due needs an end
        // strictly before the report end, so the next row, ending on the 22nd itself, is still
        // live.
        QTest::newRow("99% ending the day before the end is past due")
            << packTask("a", packStart, packEnd.addDays(-1), 99) << QStringList{"pastDue"};
        QTest::newRow("99% ending on the end date is live, not past due")
            << packTask("a", packStart, packEnd, 99) << QStringList{"live"};
        // Completion counts from the first day of the period inclusive: an end on 16 March is in,
        // while 15 March in the next row is out, even though both tasks stand at 100%.
        QTest::newRow("100% ending on the start date is completed")
            << packTask("a", packStart.addDays(-10), packStart, 100) << QStringList{"completed"};
        QTest::newRow("100% ending the day before the start is in no list")
            << packTask("a", packStart.addDays(-10), packStart.addDays(-1), 100) << QStringList{};
        QTest::newRow("100% spanning the end date is never live")
            << packTask("a", packStart, packEnd.addDays(3), 100) << QStringList{};
        QTest::newRow("100% starting next week is never next")
            << packTask("a", packEnd.addDays(2), packEnd.addDays(5), 100) << QStringList{};
        // The window for upcoming tasks runs from 23 to 29 March, both included, so 30 March in
        // the next row is too late. This row also shows that an upcoming task needs no end date.
        QTest::newRow("start on end + 7 is next")
            << packTask("a", packEnd.addDays(7), std::nullopt, 0) << QStringList{"next"};
        QTest::newRow("start on end + 8 is in no list")
            << packTask("a", packEnd.addDays(8), packEnd.addDays(9), 0) << QStringList{};
        QTest::newRow("start on the end date is live, not next")
            << packTask("a", packEnd, packEnd.addDays(2), 0) << QStringList{"live"};
        // A live task needs an end date as well as a start. Starting on 22 March is also too early
        // for the upcoming window, so the task falls between the two lists.
        QTest::newRow("start on the end date without an end is in no list")
            << packTask("a", packEnd, std::nullopt, 0) << QStringList{};
        // The type is matched with its exact case here: "section" drops the row, while "Section"
        // in the next row is treated like any other task and ends up past due.
        QTest::newRow("section rows are in no list")
            << packTask("a", packStart, packEnd.addDays(-1), 0, "section") << QStringList{};
        QTest::newRow("Section with a capital is an ordinary row")
            << packTask("a", packStart, packEnd.addDays(-1), 0, "Section") << QStringList{"pastDue"};
    }
    void derivedTaskLists() {
        QFETCH(ProgrammeTask, task);
        QFETCH(QStringList, lists);
        // With a single task in the pack, a non-empty list can only mean that this task is in it.
        // The names are collected in the fixed order past due, live, next, completed, so a task
        // found in two lists would fail the comparison too.
        const ProgressReportPack pack = packOf({task});
        QStringList found;
        if (!pack.pastDueTasks().isEmpty()) {
            found << "pastDue";
        }
        if (!pack.liveTasks().isEmpty()) {
            found << "live";
        }
        if (!pack.nextSevenDays().isEmpty()) {
            found << "next";
        }
        if (!pack.completedThisPeriod().isEmpty()) {
            found << "completed";
        }
        QCOMPARE(found, lists);
    }

    void listsAreSortedByTheirDate() {
        // Each pair is entered with the later task first, so a list left in input order would
        // fail. The past due pair shares a start and differs by end, 20 against 13 March; the
        // upcoming pair shares an end and differs by start, 28 against 23 March.
        const ProgressReportPack pack = packOf({
            packTask("late", packEnd.addDays(-30), packEnd.addDays(-2), 10),
            packTask("early", packEnd.addDays(-30), packEnd.addDays(-9), 10),
            packTask("liveLater", packEnd.addDays(-1), packEnd.addDays(4), 10),
            packTask("liveEarlier", packEnd.addDays(-20), packEnd.addDays(1), 10),
            packTask("nextLater", packEnd.addDays(6), packEnd.addDays(9), 0),
            packTask("nextEarlier", packEnd.addDays(1), packEnd.addDays(9), 0),
            packTask("doneLater", packStart, packEnd, 100),
            packTask("doneEarlier", packStart.addDays(-3), packStart.addDays(1), 100),
        });
        QCOMPARE(namesOf(pack.pastDueTasks()), QStringList({"early", "late"}));
        QCOMPARE(namesOf(pack.liveTasks()), QStringList({"liveEarlier", "liveLater"}));
        QCOMPARE(namesOf(pack.nextSevenDays()), QStringList({"nextEarlier", "nextLater"}));
        QCOMPARE(namesOf(pack.completedThisPeriod()), QStringList({"doneEarlier", "doneLater"}));
    }

    void positionLeavesOutSectionsOfEitherCase() {
        // "Section" is a task row for the lists but not for the programme position.
        const ProgressReportPack pack =
            packOf({packTask("a", packStart, packEnd, 40), packTask("b", packStart, packEnd, 60, "Section"),
                    packTask("c", packStart, packEnd, 90, "section")});
        // The two rows are a and b, as only the lower-case "section" is dropped. The progress
        // figure then leaves b out as well: 40 comes from a alone, where averaging a and b would
        // give 50.
        QCOMPARE(pack.taskRows().size(), 2);
        QCOMPARE(pack.actualProgress(), 40);
        QCOMPARE(pack.progressVariance(), pack.actualProgress() - pack.plannedProgress());
    }

    void projectWeeks_data() {
        QTest::addColumn<QDate>("start"); // invalid: none
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("preStart");
        const QDate wednesday(2026, 3, 4);
        QTest::newRow("start date is week 1") << wednesday << wednesday << "Week 1" << false;
        QTest::newRow("six days later still week 1") << wednesday << wednesday.addDays(6) << "Week 1" << false;
        QTest::newRow("seven days later week 2") << wednesday << wednesday.addDays(7) << "Week 2" << false;
        // From Wednesday 4 March to Tuesday 17 March is 13 days, and 13 / 7 + 1 in whole numbers
        // gives week 2. Counting calendar weeks from Monday would already give week 3.
        QTest::newRow("weeks follow the start's weekday, not Monday")
            << wednesday << QDate(2026, 3, 17) << "Week 2" << false;
        // Exactly 35 days, so 35 / 7 + 1 = 6. The clocks go forward on 29 March, which makes the
        // span an hour short of 35 times 24 hours; counting elapsed hours and rounding down would
        // give 34 days and week 5.
        QTest::newRow("across the clock change") << QDate(2026, 3, 1) << QDate(2026, 4, 5) << "Week 6" << false;
        QTest::newRow("day before is pre-start") << wednesday << wednesday.addDays(-1) << "Pre-start" << true;
        // Without a start date the label says so and the pre-start flag stays false, so a false
        // flag alone doesn't mean the project has begun.
        QTest::newRow("no start date") << QDate() << wednesday << "Not set" << false;
    }
    void projectWeeks() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, label);
        QFETCH(bool, preStart);
        ProgressReportPack pack = packOf({});
        pack.projectStartDate = start.isValid() ? std::optional(start) : std::nullopt;
        // The week is taken at the report's end date, so this replaces the one set by packOf.
        pack.reportEndDate = end;
        QCOMPARE(pack.projectWeekLabel(), label);
        QCOMPARE(pack.isPreStart(), preStart);
    }

    void redWeatherDays_data() {
        QTest::addColumn<ProgressReportWeatherDay>("day");
        QTest::addColumn<QString>("reached"); // r w c, and R for a red day
        using D = std::optional<double>;
        using T = std::optional<QString>;
        // Every reading is beyond its threshold, yet nothing is counted, because a non-working day
        // is left out of the red counts. It still counts as verified weather.
        QTest::newRow("40 mm on a non-working day") << weatherDay(40, -5, 60, 70, T("snow"), true) << "";
        QTest::newRow("rain at the threshold") << weatherDay(10, D(), D(), D(), T()) << "rR";
        QTest::newRow("rain just below") << weatherDay(9.9, D(), D(), D(), T()) << "";
        // The gust alone reaches 30 while the steady wind stays at 20, so either figure is enough
        // to make a red wind day.
        QTest::newRow("gust at the threshold") << weatherDay(D(), D(), 20, 30, T()) << "wR";
        QTest::newRow("snow whatever the temperature") << weatherDay(D(), 4.0, D(), D(), T("Light Snow")) << "cR";
        // Conditions are searched for text anywhere, not for whole words: "Service" contains
        // "ice", so the day counts as cold with no temperature reading at all.
        QTest::newRow("ice inside a longer word") << weatherDay(D(), D(), D(), D(), T("Service disruption")) << "cR";
        QTest::newRow("minimum equal to the threshold")
            << weatherDay(D(), 2.0, D(), D(), T("Partially cloudy")) << "cR";
        QTest::newRow("minimum just above") << weatherDay(D(), 2.1, D(), D(), T("Clear")) << "";
        QTest::newRow("every threshold on one day") << weatherDay(12, 1, 31, D(), T()) << "rwcR";
    }
    void redWeatherDays() {
        QFETCH(ProgressReportWeatherDay, day);
        QFETCH(QString, reached);
        ProgressReportPack pack = packOf({});
        pack.rainThresholdMm = 10;
        pack.windThresholdMph = 30;
        pack.coldThresholdC = 2;
        // The same day goes in twice, so a count must add up over days and not stop at one. A day
        // reaching all three thresholds gives 2 for each kind and also 2 in total, not 6.
        pack.weatherDays = {day, day};
        QCOMPARE(pack.redRainDaysThisPeriod(), reached.contains('r') ? 2 : 0);
        QCOMPARE(pack.redWindDaysThisPeriod(), reached.contains('w') ? 2 : 0);
        QCOMPARE(pack.redColdDaysThisPeriod(), reached.contains('c') ? 2 : 0);
        QCOMPARE(pack.redWeatherDaysThisPeriod(), reached.contains('R') ? 2 : 0);
        QVERIFY(pack.hasVerifiedWeather());
    }

    void verifiedWeather() {
        ProgressReportPack pack = packOf({});
        QVERIFY(!pack.hasVerifiedWeather());
        QCOMPARE(pack.redWeatherDaysThisPeriod(), 0);
        // Blank conditions with no readings count as no data. Adding one day with real text
        // afterwards is enough to make the whole pack verified, even though the blank day is still
        // there.
        pack.weatherDays = {weatherDay(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString("  "))};
        QVERIFY(!pack.hasVerifiedWeather());
        pack.weatherDays << weatherDay(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString("Overcast"));
        QVERIFY(pack.hasVerifiedWeather());
    }

    void openItems_data() {
        QTest::addColumn<QString>("status"); // null: none
        QTest::addColumn<bool>("complete");
        QTest::newRow("Resolved with blanks") << QString("  Resolved ") << true;
        QTest::newRow("CLOSED") << QString("CLOSED") << true;
        QTest::newRow("completed") << QString("completed") << true;
        QTest::newRow("no status") << QString() << false;
        // The trimmed, case-insensitive status has to match as a whole, so a longer phrase that
        // starts with a closing word leaves the item open. A missing status does the same.
        QTest::newRow("Closed out") << QString("Closed out") << false;
    }
    void openItems() {
        QFETCH(QString, status);
        QFETCH(bool, complete);
        ProgressReportTextItem item;
        item.title = "Item";
        item.status = status.isNull() ? std::nullopt : std::optional(status);
        QCOMPARE(item.isComplete(), complete);
        ProgressReportPack pack = packOf({});
        // The two lists get different lengths, 1 and 2, so reading from the wrong list would show
        // up in the counts.
        pack.rfiItems = {item};
        pack.actionItems = {item, item};
        QCOMPARE(pack.openRfiItems().size(), complete ? 0 : 1);
        QCOMPARE(pack.openActionItems().size(), complete ? 0 : 2);
    }

    void daysOverdue_data() {
        QTest::addColumn<QDate>("due");   // invalid: none
        QTest::addColumn<qint64>("days"); // -1: none
        const QDate asOf(2026, 4, 10);
        // 11 March to 10 April is 30 calendar days but an hour less than 30 full days in London,
        // so a count from elapsed time, rounded down, would give 29.
        QTest::newRow("30 days across the March clock change") << QDate(2026, 3, 11) << qint64(30);
        QTest::newRow("the day before") << asOf.addDays(-1) << qint64(1);
        QTest::newRow("due on the day") << asOf << qint64(0);
        QTest::newRow("due later") << asOf.addDays(5) << qint64(0);
        QTest::newRow("no due date") << QDate() << qint64(-1);
    }
    void daysOverdue() {
        QFETCH(QDate, due);
        QFETCH(qint64, days);
        ProgressReportTextItem item;
        item.dueDate = due.isValid() ? std::optional(due) : std::nullopt;
        // An item that isn't late yields 0, while one without a due date yields no value. The -1
        // stands in for that empty result and can't be mistaken for a real count.
        QCOMPARE(item.daysOverdue(QDate(2026, 4, 10)).value_or(-1), days);
    }

    void delaysForPeriod() {
        // 23:30 UTC on the day before the period is still that day in London (GMT in March).
        const QDateTime lateEvening(QDate(2026, 3, 15), QTime(23, 30), Qt::UTC);
        // An open delay is kept however old its due date is. A resolved one needs a date within
        // the period: the due date if there is one, otherwise the day it was created, and with
        // neither it is dropped.
        const QList<DelayLog> delays{
            delayEntry("openLongAgo", DelayStatus::open, QDate(2025, 1, 1), std::nullopt),
            delayEntry("resolvedInside", DelayStatus::resolved, packEnd, std::nullopt),
            delayEntry("resolvedBefore", DelayStatus::resolved, packStart.addDays(-1), std::nullopt),
            delayEntry("resolvedCreatedInside", DelayStatus::resolved, std::nullopt,
                       QDateTime(packStart, QTime(9, 0), Qt::UTC)),
            // The due date wins over a creation time inside the period.
            delayEntry("resolvedDueAfter", DelayStatus::resolved, packEnd.addDays(1),
                       QDateTime(packStart, QTime(9, 0), Qt::UTC)),
            delayEntry("resolvedCreatedTheDayBefore", DelayStatus::resolved, std::nullopt, lateEvening),
            delayEntry("resolvedUndated", DelayStatus::resolved, std::nullopt, std::nullopt),
        };
        QStringList ids;
        for (const DelayLog &d : progressReportDelaysForPeriod(delays, packStart, packEnd)) {
            ids << d.id;
        }
        // The comparison also fixes the order, so the filter has to keep the delays in the order
        // they were given.
        QCOMPARE(ids, QStringList({"openLongAgo", "resolvedInside", "resolvedCreatedInside"}));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProgressReportPack)
#include "test_progress_report_pack.moc"
