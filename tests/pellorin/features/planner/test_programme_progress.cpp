// Planned progress by working or calendar days, over segments, for milestones and overrides; the
// averaged position, the bands, working durations and the move of a state-document row.

#include "model/programme/domain/programme_progress.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {
// A five-day working week.
bool weekday(const QDate &date) { return date.dayOfWeek() <= 5; }
// Counts every calendar day, so a finish minus start span of ten dates gives ten days.
bool everyDay(const QDate &) { return true; }
// A calendar with no working day at all, for the case where the share would have a total of zero.
bool neverWorks(const QDate &) { return false; }
using Ranges = QList<ProgrammeDateRange>;
} // namespace

// QTest::addColumn needs a type known to Qt's metatype system. The macro specialises a template of
// Qt's, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Ranges)

class TestProgrammeProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the status date and the task's shape. The percentage is the share of counted
    // days up to and including the status date, rounded to a whole number.
    void plannedProgress_data() {
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("finish");
        QTest::addColumn<Ranges>("segments");
        QTest::addColumn<bool>("milestone");
        QTest::addColumn<bool>("workingWeek"); // five days, else every day works
        QTest::addColumn<std::optional<int>>("override");
        QTest::addColumn<int>("expected");
        const std::optional<QDate> mon = day(2026, 6, 1);
        const std::optional<QDate> fri = day(2026, 6, 5);
        const std::optional<int> none;
        // Monday to Wednesday are three of five working days: 3 / 5 = 60. The status date itself
        // counts as passed.
        QTest::newRow("Wednesday of a working week")
            << day(2026, 6, 3) << mon << fri << Ranges{} << false << true << none << 60;
        QTest::newRow("Saturday before") << day(2026, 5, 30) << mon << fri << Ranges{} << false << true << none << 0;
        QTest::newRow("Saturday after") << day(2026, 6, 6) << mon << fri << Ranges{} << false << true << none << 100;
        const std::optional<QDate> sat = day(2026, 5, 30);
        // 30 May to 5 June is seven days and five have passed by 3 June: 5 / 7 = 71.4, given as
        // 71.
        QTest::newRow("calendar days over a weekend")
            << day(2026, 6, 3) << sat << fri << Ranges{} << false << false << none << 71;
        // The same dates by the working week: the leading Saturday and Sunday drop out of both
        // counts, which leaves 3 / 5.
        QTest::newRow("working days over a weekend")
            << day(2026, 6, 3) << sat << fri << Ranges{} << false << true << none << 60;
        // Wednesday lies in the gap between the bars. Monday and Tuesday have passed out of four
        // segment days, 2 / 4 = 50; counted over the whole span it would be 60.
        QTest::newRow("two segments") << day(2026, 6, 3) << mon << fri
                                      << Ranges{{*mon, day(2026, 6, 2)}, {day(2026, 6, 4), *fri}} << false << true
                                      << none << 50;
        // A milestone is all or nothing. Tuesday would be 2 / 5 = 40 for an ordinary task, but a
        // milestone whose start has come gives 100.
        QTest::newRow("milestone once started")
            << day(2026, 6, 2) << mon << fri << Ranges{} << true << true << none << 100;
        QTest::newRow("milestone before its start")
            << day(2026, 5, 31) << mon << fri << Ranges{} << true << true << none << 0;
        // An override replaces the calculation, which would give 60 here, and is held to the range
        // 0 to 100.
        QTest::newRow("override clamped high")
            << day(2026, 6, 3) << mon << fri << Ranges{} << false << true << std::optional<int>(140) << 100;
        QTest::newRow("override clamped low")
            << day(2026, 6, 3) << mon << fri << Ranges{} << false << true << std::optional<int>(-5) << 0;
        // The override is taken before the dates are looked at: the same missing start without an
        // override gives 0 in the next row.
        QTest::newRow("override without a start") << day(2026, 6, 3) << std::optional<QDate>() << fri << Ranges{}
                                                  << false << true << std::optional<int>(45) << 45;
        QTest::newRow("no start") << day(2026, 6, 3) << std::optional<QDate>() << fri << Ranges{} << false << true
                                  << none << 0;
    }
    void plannedProgress() {
        QFETCH(QDate, asOf);
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, finish);
        QFETCH(Ranges, segments);
        QFETCH(bool, milestone);
        QFETCH(bool, workingWeek);
        QFETCH(std::optional<int>, override);
        QFETCH(int, expected);
        // The row's flag picks the predicate, and either choice ends as the one callable type that
        // the calculation takes.
        const ProgrammeWorkingDayTest test = workingWeek ? ProgrammeWorkingDayTest(weekday) : everyDay;
        QCOMPARE(calculateProgrammePlannedProgress(asOf, start, finish, segments, milestone, test, override), expected);
    }

    // With no working day in the span there is nothing to divide by, and the result is 0 rather
    // than an error. The override argument is left to its default.
    void everyDayNonWorkingGivesNothing() {
        QCOMPARE(
            calculateProgrammePlannedProgress(day(2026, 6, 3), day(2026, 6, 1), day(2026, 6, 5), {}, false, neverWorks),
            0);
        // 6 and 7 June are a Saturday and a Sunday, so no day counts, yet the duration comes out
        // as 1. Progress and duration therefore treat an empty count differently.
        QCOMPARE(programmeWorkingDuration(weekday, day(2026, 6, 6), day(2026, 6, 7), {}), 1);
        // 1 to 14 June is two full weeks, Monday to Sunday: 14 days less two weekends gives 10.
        QCOMPARE(programmeWorkingDuration(weekday, day(2026, 6, 1), day(2026, 6, 14), {}), 10);
    }

    // These rows go through the task itself with no working calendar set, so weekends count too.
    // The whole task is 1 to 10 March, ten days.
    void taskProgressByCalendarDays_data() {
        QTest::addColumn<QDateTime>("asOf");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("expected");
        QTest::newRow("noon on the last day") << QDateTime(day(2026, 3, 10), QTime(12, 0)) << false << 100;
        // The same result as at noon: the date decides, not the time, so the last day is complete
        // from its first moment.
        QTest::newRow("midnight of the last day") << QDateTime(day(2026, 3, 10), QTime(0, 0)) << false << 100;
        // 1, 2 and 3 March have passed: 3 / 10 = 30.
        QTest::newRow("third day") << QDateTime(day(2026, 3, 3), QTime(9, 0)) << false << 30;
        QTest::newRow("before the start") << QDateTime(day(2026, 2, 28), QTime(23, 0)) << false << 0;
        // Segments 1-4 and 8-10 March (7 days): on 9 March 4 + 2 days have passed.
        QTest::newRow("segments") << QDateTime(day(2026, 3, 9), QTime(8, 0)) << true << 86;
        // 6 March falls in the gap, so the count rests at the first bar's four days: 4 / 7 = 57.1,
        // given as 57.
        QTest::newRow("between segments") << QDateTime(day(2026, 3, 6), QTime(8, 0)) << true << 57;
    }
    void taskProgressByCalendarDays() {
        QFETCH(QDateTime, asOf);
        QFETCH(bool, split);
        QFETCH(int, expected);
        ProgrammeTask task;
        task.startDate = day(2026, 3, 1);
        task.endDate = day(2026, 3, 10);
        // The split leaves out 5 to 7 March while the task's own dates stay the same, so the total
        // falls from ten days to seven.
        if (split) {
            task.segments = {{day(2026, 3, 1), day(2026, 3, 4), {}}, {day(2026, 3, 8), day(2026, 3, 10), {}}};
        }
        QCOMPARE(task.plannedProgressAsOf(asOf), expected);
    }

    // The steps change one task in turn, and each expectation rests on the fields set before it.
    void taskProgressWithACalendarAndStoredOverride() {
        ProgrammeTask task;
        task.startDate = day(2026, 6, 1);
        task.endDate = day(2026, 6, 5);
        task.workingCalendar = weekday;
        QCOMPARE(task.plannedProgressAsOf(QDateTime(day(2026, 6, 3), QTime(17, 0))), 60);
        // The type is now a milestone, so 2 June gives 100 where the day share would be 2 / 5 =
        // 40.
        task.taskType = QStringLiteral("Milestone");
        QCOMPARE(task.plannedProgressAsOf(QDateTime(day(2026, 6, 2), QTime(8, 0))), 100);
        // The stored figure also goes ahead of the milestone rule. It is not clamped, unlike the
        // override argument of calculateProgrammePlannedProgress, which turns 140 into 100.
        task.plannedProgressPercentage = 140; // a stored figure is given as stored
        QCOMPARE(task.plannedProgressAsOf(QDateTime(day(2026, 6, 2), QTime(8, 0))), 140);
    }

    // The rows carry stored planned figures, so the current time passed in has no influence on the
    // averages.
    void positionOfRows() {
        ProgrammeTask section;
        // The padding and the capital letter show that the type is matched without regard to
        // either. A list of section rows alone gives the default position.
        section.taskType = QStringLiteral(" Section ");
        QCOMPARE(programmeProgressPosition({section}, QDateTime::currentDateTime()), ProgrammeProgressPosition());
        ProgrammeTask a;
        a.progressPercentage = 33;
        a.plannedProgressPercentage = 50;
        ProgrammeTask b = a;
        b.progressPercentage = 34;
        b.plannedProgressPercentage = 51;
        // Planned is (50 + 51) / 2 = 50.5, given as 51, and actual is (33 + 34) / 2 = 33.5, given
        // as 34: halves round up. The section is left out of the divisor; counted as a third row
        // it would pull both averages down.
        QCOMPARE(programmeProgressPosition({a, section, b}, QDateTime::currentDateTime()),
                 (ProgrammeProgressPosition{51, 34}));
    }

    void stateRowProgress_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("expected");
        // A fragment without braces, so that a row can add further keys after it. The dates are
        // the working week used above, and the status date is 3 June, which makes 60 the figure
        // when nothing else applies.
        const char *dates = R"("startDate":"2026-06-01T00:00:00.000","endDate":"2026-06-05T00:00:00.000")";
        QTest::newRow("plain") << QString(R"({%1})").arg(dates) << 60;
        QTest::newRow("override text") << QString(R"({%1,"plannedOverride":"45"})").arg(dates) << 45;
        // An override text that is no whole number counts as no override, so the calculated 60
        // comes back rather than 40 or 41.
        QTest::newRow("override fraction ignored") << QString(R"({%1,"plannedOverride":"40.5"})").arg(dates) << 60;
        QTest::newRow("override number, as the planner writes it")
            << QString(R"({%1,"plannedOverride":45})").arg(dates) << 45;
        QTest::newRow("override whole number written as 45.0")
            << QString(R"({%1,"plannedOverride":45.0})").arg(dates) << 45;
        QTest::newRow("override fraction number ignored") << QString(R"({%1,"plannedOverride":40.5})").arg(dates) << 60;
        QTest::newRow("override null ignored") << QString(R"({%1,"plannedOverride":null})").arg(dates) << 60;
        // The trade alone can mark a milestone, in capitals here. The start of 1 June has passed,
        // so the row gives 100.
        QTest::newRow("milestone by trade") << QString(R"({%1,"trade":"MILESTONE"})").arg(dates) << 100;
        // The bare 7 and the entry with unreadable dates are skipped. The two remaining bars hold
        // four working days, two of them passed: 50.
        QTest::newRow("segments") << QString(R"({%1,"segments":[{"startDate":"2026-06-01","endDate":"2026-06-02"},7,
                          {"startDate":"2026-06-04","endDate":"2026-06-05"},{"startDate":"x","endDate":"y"}]})")
                                         .arg(dates)
                                  << 50;
        QTest::newRow("no dates") << QString("{}") << 0;
    }
    void stateRowProgress() {
        QFETCH(QString, row);
        QFETCH(int, expected);
        const QJsonObject json = QJsonDocument::fromJson(row.toUtf8()).object();
        // Malformed JSON would parse to an empty object. Only the "{}" row may be empty, so a slip
        // in a row's text fails here and not as a puzzling percentage.
        QVERIFY(!json.isEmpty() || row == QLatin1String("{}"));
        QCOMPARE(programmePlannedProgressFromStateRow(json, day(2026, 6, 3), weekday), expected);
    }

    // The row spans 2 to 10 March with two bars, the second of which has an end that is no date.
    void movingStateRows() {
        QJsonObject row = QJsonDocument::fromJson(R"({"startDate":"2026-03-02T00:00:00.000",
            "endDate":"2026-03-10T00:00:00.000","segments":[
            {"startDate":"2026-03-02T00:00:00.000","endDate":"2026-03-04T00:00:00.000"},
            {"startDate":"2026-03-08T00:00:00.000","endDate":"never"}]})")
                              .object();
        // Kept to show that a refused move changes nothing, neither the row's dates nor a bar
        // already passed over.
        const QJsonObject before = row;
        // The start would move by two days and the finish by three. A split row must keep its
        // length, so the unequal shift is refused.
        QVERIFY_THROWS_EXCEPTION(AppError, moveProgrammeStateRowDates(row, day(2026, 3, 4), day(2026, 3, 13)));
        QCOMPARE(row, before);
        // The refusal left the row as it was, so the same call is refused again and its message
        // can be read.
        try {
            moveProgrammeStateRowDates(row, day(2026, 3, 4), day(2026, 3, 13));
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Move split bars together using the same start and finish "
                                                     "shift. Edit individual bar lengths on desktop."));
        }

        // Both ends move by two days, and the bars go with them: 2 to 4 March becomes 4 to 6, and
        // 8 March becomes 10. The unreadable end is left as written.
        moveProgrammeStateRowDates(row, day(2026, 3, 4), day(2026, 3, 12));
        QCOMPARE(row.value("startDate").toString(), QStringLiteral("2026-03-04T00:00:00.000"));
        QCOMPARE(row.value("endDate").toString(), QStringLiteral("2026-03-12T00:00:00.000"));
        const QJsonArray segments = row.value("segments").toArray();
        QCOMPARE(segments.at(0).toObject().value("startDate").toString(), QStringLiteral("2026-03-04T00:00:00.000"));
        QCOMPARE(segments.at(0).toObject().value("endDate").toString(), QStringLiteral("2026-03-06T00:00:00.000"));
        QCOMPARE(segments.at(1).toObject().value("startDate").toString(), QStringLiteral("2026-03-10T00:00:00.000"));
        QCOMPARE(segments.at(1).toObject().value("endDate").toString(), QStringLiteral("never"));

        // A row without bars and without an end has no length to keep: both dates are written and
        // the missing key is added. The start crosses from March into April.
        QJsonObject single{{"startDate", "2026-03-31T00:00:00.000"}};
        moveProgrammeStateRowDates(single, day(2026, 4, 1), day(2026, 4, 2));
        QCOMPARE(single.value("endDate").toString(), QStringLiteral("2026-04-02T00:00:00.000"));
    }

    // The band follows planned minus actual. Zero or less is on or ahead, anything above zero up
    // to and including five is within five points, and more is behind.
    void bands_data() {
        QTest::addColumn<double>("planned");
        QTest::addColumn<double>("actual");
        QTest::addColumn<ProgrammeProgressBand>("expected");
        QTest::newRow("level") << 50.0 << 50.0 << ProgrammeProgressBand::onOrAhead;
        QTest::newRow("ahead") << 40.0 << 50.0 << ProgrammeProgressBand::onOrAhead;
        QTest::newRow("five behind") << 55.0 << 50.0 << ProgrammeProgressBand::withinFivePointsBehind;
        // The figures are compared unrounded: half a point is already behind, and 5.5 in the next
        // row is past the limit of five.
        QTest::newRow("a fraction behind") << 50.5 << 50.0 << ProgrammeProgressBand::withinFivePointsBehind;
        QTest::newRow("five and a half behind") << 55.5 << 50.0 << ProgrammeProgressBand::behind;
    }
    void bands() {
        QFETCH(double, planned);
        QFETCH(double, actual);
        QFETCH(ProgrammeProgressBand, expected);
        QCOMPARE(programmeProgressBandFor(planned, actual), expected);
        QVERIFY(programmeProgressBandText(expected).startsWith(QStringLiteral("ProgrammeProgressBand.")));
    }
};

PELLORIN_TEST_MAIN(TestProgrammeProgress)
#include "test_programme_progress.moc"
