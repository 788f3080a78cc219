// Scheduling by links: the start each link type asks for, alignment onto the latest of them, moves
// carried down chains (with linked movements after a recorded change), loops, and segment links that
// survive removed segments.

#include "features/planner/domain/planner_scheduling.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// 1 June 2026 is a Monday, so 8, 15, 22 and 29 are Mondays too, and 6-7, 13-14 and 20-21 are
// weekends. The expected dates below can be checked against that.
QDate juneDay(int day) { return QDate(2026, 6, day); }

// The end date is the last day of the bar, not the day after it: 8 to 12 June is five working
// days.
PlannerItem scheduledRow(qint64 id, const QDate &start, const QDate &end, QList<TaskDependency> links = {}) {
    PlannerItem row = PlannerItem::make(id, QStringLiteral("Row %1").arg(id), QStringLiteral("Joinery"), ItemType::task,
                                        start, end, 0, id, 0xFFB7791F);
    row.dependencies = std::move(links);
    return row;
}

// The lag counts working days and may be negative, which lets the successor overlap its
// predecessor.
TaskDependency linkTo(qint64 predecessor, DependencyType type = DependencyType::finishStart, int lag = 0) {
    TaskDependency link;
    link.predecessorId = predecessor;
    link.type = type;
    link.lagDays = lag;
    return link;
}

// Stands for the recorded change of row 1 that sets a chain moving. Its name, reason and time
// reappear in the linked movements, so the strings expected there depend on these values.
ProgrammeMovement sourceMovement() {
    ProgrammeMovement movement;
    movement.id = QStringLiteral("programme-move-1-1");
    movement.taskId = 1;
    movement.taskName = QStringLiteral("Row 1");
    movement.reason = QStringLiteral("Late steel");
    movement.changedAt = Instant::fromUtcMicroseconds(1781000000000000);
    return movement;
}

class TestPlannerScheduling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requiredStart_data() {
        QTest::addColumn<PlannerItem>("predecessor");
        QTest::addColumn<PlannerItem>("successor");
        QTest::addColumn<QDate>("expected");
        // The predecessor finishes on Friday 12 June; the successor is a five-day bar.
        const PlannerItem friday = scheduledRow(1, juneDay(8), juneDay(12));
        // The follower starts on 22 June, later than any start asked for below, so aligning it has
        // to pull it earlier in every case.
        const auto follower = [](const TaskDependency &link) {
            return scheduledRow(2, juneDay(22), juneDay(26), {link});
        };
        QTest::newRow("FS lag 0: next Monday") << friday << follower(linkTo(1)) << juneDay(15);
        QTest::newRow("FS lag 2: Wednesday")
            << friday << follower(linkTo(1, DependencyType::finishStart, 2)) << juneDay(17);
        // Lag 0 asks for Monday 15; one working day back from there steps over the weekend to
        // Friday 12.
        QTest::newRow("FS lag -1: the Friday")
            << friday << follower(linkTo(1, DependencyType::finishStart, -1)) << juneDay(12);
        QTest::newRow("SS lag 0") << friday << follower(linkTo(1, DependencyType::startStart)) << juneDay(8);
        // Three working days on from Monday 8 is Thursday 11.
        QTest::newRow("SS lag 3") << friday << follower(linkTo(1, DependencyType::startStart, 3)) << juneDay(11);
        // Five working days that end on Friday 12 begin on Monday 8.
        QTest::newRow("FF: finish on the predecessor's finish")
            << friday << follower(linkTo(1, DependencyType::finishFinish)) << juneDay(8);
        // The Tuesday after the predecessor's start; five working days before it ends there.
        QTest::newRow("SF lag 1") << friday << follower(linkTo(1, DependencyType::startFinish, 1)) << juneDay(3);
        // Start-to-start from a bank holiday: the next working day.
        QTest::newRow("SS from Spring bank holiday")
            << scheduledRow(1, QDate(2026, 5, 25), QDate(2026, 5, 29))
            << follower(linkTo(1, DependencyType::startStart)) << QDate(2026, 5, 26);
        // A finish on a Saturday is met on the Monday after it.
        QTest::newRow("FF onto a Saturday finish") << scheduledRow(1, juneDay(8), juneDay(13))
                                                   << follower(linkTo(1, DependencyType::finishFinish)) << juneDay(9);
        // The first segment ends on Wednesday 3 June, so the follower may start on the 4th
        // although the bar as a whole runs on to the 12th.
        TaskDependency fromSegment = linkTo(1);
        fromSegment.predecessorSegmentIndex = 0;
        PlannerItem split = scheduledRow(1, juneDay(1), juneDay(12));
        split.segments = {{juneDay(1), juneDay(3), {}}, {juneDay(10), juneDay(12), {}}};
        QTest::newRow("from the first segment") << split << follower(fromSegment) << juneDay(4);
        // The split row has two segments, so index 5 matches none and the link falls back to the
        // bar's finish on the 12th.
        fromSegment.predecessorSegmentIndex = 5;
        QTest::newRow("segment out of range: whole bar") << split << follower(fromSegment) << juneDay(15);
        // The link asks for the second segment to start on Monday 15. That segment begins five
        // working days after its bar does (15 to 22 June), so the bar's own start has to be Monday
        // 8. The answer is always given for the whole bar, not for the segment.
        TaskDependency toSegment = linkTo(1);
        toSegment.successorSegmentIndex = 1;
        PlannerItem splitFollower = scheduledRow(2, juneDay(15), juneDay(26), {toSegment});
        splitFollower.segments = {{juneDay(15), juneDay(16), {}}, {juneDay(22), juneDay(26), {}}};
        QTest::newRow("onto the second segment") << friday << splitFollower << juneDay(8);
    }
    void requiredStart() {
        QFETCH(PlannerItem, predecessor);
        QFETCH(PlannerItem, successor);
        QFETCH(QDate, expected);
        QList<PlannerItem> rows{predecessor, successor};
        const DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        QCOMPARE(scheduler.requiredStartFromDependency(successor, successor.dependencies.first()),
                 std::optional(expected));
        // Returns an adjusted copy, so successor still holds the old dates that the duration check
        // below compares with.
        const PlannerItem aligned = scheduler.alignItemToDependencies(successor);
        QCOMPARE(aligned.startDate, expected);
        const ProgrammeWorkingCalendar calendar;
        // Compares working days, not calendar days: the Saturday-finish case turns 22-26 June into
        // 9-15 June, still five working days but seven on the calendar.
        QCOMPARE(calendar.workingDurationBetween(aligned.startDate, aligned.endDate),
                 calendar.workingDurationBetween(successor.startDate, successor.endDate));
        QVERIFY(calendar.isWorkingDate(aligned.endDate));
    }

    // A moved follower keeps its working days (and those of its segments and the gaps between them)
    // on every kind of calendar, and never ends on a day off.
    void alignmentKeepsWorkingDays_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<PlannerItem>("predecessor");
        QTest::addColumn<PlannerItem>("successor");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<TaskSegment>>("segments");
        // A five-day follower of a ten-day row from Monday 1 June (finishing Friday 12) sits 15-19 June.
        const PlannerItem follower = scheduledRow(2, juneDay(15), juneDay(19), {linkTo(1)});
        // Row 1 now finishes on Tuesday 16. The five days from the 17th are 17, 18, 19, 22 and 23;
        // a plain shift by two calendar days would have ended on Sunday 21.
        QTest::newRow("predecessor 10 to 12 days: Wednesday to Tuesday")
            << "five-day" << scheduledRow(1, juneDay(1), juneDay(16)) << follower << juneDay(17) << juneDay(23)
            << QList<TaskSegment>{};
        QTest::newRow("predecessor 10 to 11 days: Tuesday to Monday")
            << "five-day" << scheduledRow(1, juneDay(1), juneDay(15)) << follower << juneDay(16) << juneDay(22)
            << QList<TaskSegment>{};
        // The follower also closes up when its predecessor gets shorter: 5, 8, 9, 10 and 11 June.
        QTest::newRow("pulled earlier across a weekend")
            << "five-day" << scheduledRow(1, juneDay(1), juneDay(4)) << follower << juneDay(5) << juneDay(11)
            << QList<TaskSegment>{};
        // With Saturdays worked, the day after Friday 12 is already a start, and only Sunday 14 is
        // skipped: 13, 15, 16, 17 and 18.
        QTest::newRow("six-day week works the Saturday")
            << "six-day" << scheduledRow(1, juneDay(1), juneDay(12)) << follower << juneDay(13) << juneDay(18)
            << QList<TaskSegment>{};
        // Monday 31 August is the holiday, so the five days are 28 August and 1 to 4 September.
        QTest::newRow("over the August bank holiday")
            << "five-day" << scheduledRow(1, QDate(2026, 8, 24), QDate(2026, 8, 27)) << follower << QDate(2026, 8, 28)
            << QDate(2026, 9, 4) << QList<TaskSegment>{};
        // Three working days: 23 December, then 4 and 5 January, since the shutdown lasts through
        // Sunday 3 January.
        QTest::newRow("over a Christmas shutdown")
            << "shutdown" << scheduledRow(1, QDate(2026, 12, 14), QDate(2026, 12, 22))
            << scheduledRow(2, QDate(2027, 1, 11), QDate(2027, 1, 13), {linkTo(1)}) << QDate(2026, 12, 23)
            << QDate(2027, 1, 5) << QList<TaskSegment>{};
        // Counted back from the finish on Wednesday 17: 17, 16, 15, 12 and 11 June.
        QTest::newRow("finish-to-finish before a weekend")
            << "five-day" << scheduledRow(1, juneDay(8), juneDay(17))
            << scheduledRow(2, juneDay(22), juneDay(26), {linkTo(1, DependencyType::finishFinish)}) << juneDay(11)
            << juneDay(17) << QList<TaskSegment>{};
        // Two working days, a one-day gap, two working days.
        PlannerItem split = scheduledRow(2, juneDay(15), juneDay(19), {linkTo(1)});
        // The gap is Wednesday 17. After the move the first segment takes 17-18, the gap falls on
        // Friday 19 and the second segment goes to 22-23. Moving each segment by two calendar days
        // would have put the second on a weekend.
        split.segments = {{juneDay(15), juneDay(16), {}}, {juneDay(18), juneDay(19), {}}};
        QTest::newRow("segments and their gap keep their working days")
            << "five-day" << scheduledRow(1, juneDay(1), juneDay(16)) << split << juneDay(17) << juneDay(23)
            << QList<TaskSegment>{{juneDay(17), juneDay(18), {}}, {juneDay(22), juneDay(23), {}}};
    }
    void alignmentKeepsWorkingDays() {
        QFETCH(QString, calendar);
        QFETCH(PlannerItem, predecessor);
        QFETCH(PlannerItem, successor);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QList<TaskSegment>, segments);
        ProgrammeWorkingCalendar workingCalendar;
        // "five-day" matches neither branch and keeps the default calendar.
        if (calendar == QLatin1String("six-day")) {
            workingCalendar.workingWeekDays = 6;
        } else if (calendar == QLatin1String("shutdown")) {
            workingCalendar.nonWorkingPeriods = {
                {QDate(2026, 12, 24), QDate(2027, 1, 3), QStringLiteral("Christmas shutdown")}};
        }
        QList<PlannerItem> rows{predecessor, successor};
        DependencyScheduler scheduler(rows, workingCalendar);
        // The row that caused the move is marked as visited beforehand, because it is the one
        // whose dates are already settled.
        QSet<qint64> visited{predecessor.id};
        scheduler.alignSuccessors(predecessor.id, visited);
        // The scheduler writes into the caller's list, so the moved row is read from rows;
        // successor is a separate copy that keeps its old dates.
        const PlannerItem &moved = rows.at(1);
        QCOMPARE(moved.startDate, start);
        QCOMPARE(moved.endDate, end);
        QCOMPARE(moved.segments, segments);
        QCOMPARE(workingCalendar.workingDurationBetween(moved.startDate, moved.endDate),
                 workingCalendar.workingDurationBetween(successor.startDate, successor.endDate));
        QVERIFY(workingCalendar.isWorkingDate(moved.endDate));
    }

    void alignmentTakesTheLatestLiveLink() {
        // If the section counted, its finish on 30 June would be the latest and would push the
        // follower into July.
        PlannerItem section = scheduledRow(9, juneDay(29), juneDay(30));
        section.type = ItemType::section;
        QList<PlannerItem> rows{
            scheduledRow(1, juneDay(1), juneDay(5)), scheduledRow(2, juneDay(8), juneDay(10)), section,
            scheduledRow(3, juneDay(22), juneDay(24), {linkTo(1), linkTo(2), linkTo(9), linkTo(77)})};
        // Row 1 asks for Monday 8 and row 2 for Thursday 11, and the later of the two wins.
        const DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        // Later than required: pulled back to the Thursday after row 2, its three working days running
        // to the Monday; the section and the missing row count for nothing.
        const PlannerItem aligned = scheduler.alignItemToDependencies(rows.at(3));
        QCOMPARE(aligned.startDate, juneDay(11));
        QCOMPARE(aligned.endDate, juneDay(15));
        // With no usable link left there is no required start, so the row comes back as it was and
        // is not moved to some default date.
        rows[3].dependencies = {linkTo(9), linkTo(77)};
        QCOMPARE(scheduler.alignItemToDependencies(rows.at(3)), rows.at(3));
        QCOMPARE(scheduler.alignItemToDependencies(section), section);
    }

    void movesCarryDownTheChainWithLinkedMovements() {
        // 1 -> 2 -> 3, and 4 follows both 1 and 3: each row moves once.
        QList<PlannerItem> rows{scheduledRow(1, juneDay(3), juneDay(9)),
                                scheduledRow(2, juneDay(8), juneDay(10), {linkTo(1)}),
                                scheduledRow(3, juneDay(11), juneDay(12), {linkTo(2)}),
                                scheduledRow(4, juneDay(15), juneDay(15), {linkTo(1), linkTo(3)})};
        DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        QSet<qint64> visited{1};
        QList<ProgrammeMovement> linked;
        // Row 4 has to wait for row 3. Aligned too early, it would see row 3's old finish on
        // Friday 12, be asked for Monday 15, where it already stands, and then be marked as
        // visited and never corrected.
        scheduler.alignSuccessors(1, visited, sourceMovement(), &linked);
        QCOMPARE(rows.at(1).startDate, juneDay(10));
        // Row 1 finishes on Tuesday 9, so row 2 takes its three days on 10 to 12 June. Row 3
        // follows on Monday 15 and Tuesday 16, which leads row 4 to the 17th.
        QCOMPARE(rows.at(1).endDate, juneDay(12));
        QCOMPARE(rows.at(2).startDate, juneDay(15));
        QCOMPARE(rows.at(3).startDate, juneDay(17));
        QCOMPARE(linked.size(), 3);
        // The id joins the source's time in microseconds, the moved row's id and the movement's
        // position in the list. The position counts from 0 in the order in which the rows moved.
        QCOMPARE(linked.at(0).id, QStringLiteral("programme-linked-1781000000000000-2-0"));
        QCOMPARE(linked.at(1).id, QStringLiteral("programme-linked-1781000000000000-3-1"));
        QCOMPARE(linked.at(2).taskId, 4);
        // The reason names both the direct predecessor, row 2, and the row where the change began,
        // with that change's own reason.
        QCOMPARE(linked.at(1).reason,
                 QStringLiteral("Linked follow-on adjustment from Row 2, following Row 1: Late steel"));
        // The delta is in calendar days: from Thursday 11 to Monday 15 is 4, though only two
        // working days.
        QCOMPARE(linked.at(1).startDeltaDays, 4);
        QCOMPARE(linked.at(1).changedAt, sourceMovement().changedAt);
        // The caller's set is filled in as well, so afterwards it tells which rows the pass has
        // reached.
        QCOMPARE(visited, (QSet<qint64>{1, 2, 3, 4}));
    }

    void withoutASourceMovementNothingIsRecorded() {
        QList<PlannerItem> rows{scheduledRow(1, juneDay(3), juneDay(9)),
                                scheduledRow(2, juneDay(8), juneDay(10), {linkTo(1)})};
        DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        QSet<qint64> visited{1};
        QList<ProgrammeMovement> linked;
        // The rows still move; having a list to write to is not enough, since linked movements are
        // built from the source movement.
        scheduler.alignSuccessors(1, visited, std::nullopt, &linked);
        QCOMPARE(rows.at(1).startDate, juneDay(10));
        QVERIFY(linked.isEmpty());
    }

    void longChainsNeedNoDeepStack() {
        // A chain far longer than any call stack would take one frame per row.
        constexpr int length = 60000;
        QList<PlannerItem> rows;
        rows.reserve(length);
        rows << scheduledRow(1, juneDay(1), juneDay(1));
        for (int id = 2; id <= length; ++id) {
            rows << scheduledRow(id, juneDay(1), juneDay(1), {linkTo(id - 1, DependencyType::startStart)});
        }
        // Every row starts on the same day and is linked start-to-start, so this one-day move must
        // pass through all 60000 rows to reach the last.
        rows[0].startDate = rows[0].endDate = juneDay(2);
        DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        QSet<qint64> visited{1};
        scheduler.alignSuccessors(1, visited);
        QCOMPARE(rows.last().startDate, juneDay(2));
        QCOMPARE(visited.size(), length);
        // The search along predecessors walks the full length too, in the other direction, so it
        // must also do without recursion.
        QVERIFY(scheduler.dependsOn(length, 1));
    }

    void loopsEndAndAreCut() {
        // 1 follows 3, 3 follows 2, 2 follows 1: a loop stored by an older version.
        QList<PlannerItem> rows{
            scheduledRow(1, juneDay(1), juneDay(2), {linkTo(3)}), scheduledRow(2, juneDay(3), juneDay(4), {linkTo(1)}),
            scheduledRow(3, juneDay(5), juneDay(8), {linkTo(2), linkTo(5)}), scheduledRow(4, juneDay(5), juneDay(8))};
        DependencyScheduler scheduler(rows, ProgrammeWorkingCalendar());
        // The answer is found through a chain, not a direct link: row 1 follows 3, and 3 follows
        // 2.
        QVERIFY(scheduler.dependsOn(1, 2));
        QVERIFY(!scheduler.dependsOn(4, 1));
        // An id that matches no row depends on nothing.
        QVERIFY(!scheduler.dependsOn(99, 1));
        QSet<qint64> visited{1};
        scheduler.alignSuccessors(1, visited); // ends although the rows go round
        // The visited set is what ends the walk: coming round to row 1 finds it already there. Row
        // 4 has no links and is not touched.
        QCOMPARE(visited, (QSet<qint64>{1, 2, 3}));

        // Row 2 is to follow row 3: every chain by which 3 already follows 2 is cut where it touches 2.
        scheduler.removeReverseDependencyPath(3, 2);
        // Only the link that names row 2 goes. The link to 5 stays even though there is no such
        // row, and row 1 keeps its link to row 3, because that one is not part of a path from 3
        // back to 2.
        QCOMPARE(rows.at(2).dependencies, (QList<TaskDependency>{linkTo(5)}));
        QCOMPARE(rows.at(0).dependencies, (QList<TaskDependency>{linkTo(3)}));
        QVERIFY(!scheduler.dependsOn(3, 2));

        // Two chains back to row 1 (direct and through row 2) are both cut.
        QList<PlannerItem> chain{scheduledRow(1, juneDay(1), juneDay(1)),
                                 scheduledRow(2, juneDay(1), juneDay(1), {linkTo(1)}),
                                 scheduledRow(3, juneDay(1), juneDay(1), {linkTo(2), linkTo(1)})};
        DependencyScheduler chainScheduler(chain, ProgrammeWorkingCalendar());
        // The first argument is the future predecessor, the second the row that is to follow it.
        // Cutting only the direct link would leave 3 -> 2 -> 1, and the new link would close a
        // loop.
        chainScheduler.removeReverseDependencyPath(3, 1); // 1 is to follow 3
        QVERIFY(!chainScheduler.dependsOn(3, 1));
        QCOMPARE(chain.at(1).dependencies, QList<TaskDependency>());
        // Row 3 keeps its link to row 2, which is harmless once row 2 no longer follows row 1.
        QCOMPARE(chain.at(2).dependencies, (QList<TaskDependency>{linkTo(2)}));
    }

    void segmentIndexesAfterRemoval_data() {
        QTest::addColumn<std::optional<int>>("index");
        QTest::addColumn<std::optional<int>>("expected");
        // Links store a segment's position, not its identity. With the middle one gone, the
        // segment of 8-9 June moves from index 2 to 1, and a link to it has to follow.
        QTest::newRow("third becomes second") << std::optional<int>(2) << std::optional<int>(1);
        // The segment itself is gone, so the index is cleared instead of sliding onto a neighbour;
        // a link without an index applies to the whole bar.
        QTest::newRow("removed middle") << std::optional<int>(1) << std::optional<int>();
        QTest::newRow("first stays") << std::optional<int>(0) << std::optional<int>(0);
        // The old list ends at index 2, so 3 never named a segment and is cleared as well.
        QTest::newRow("beyond the old list") << std::optional<int>(3) << std::optional<int>();
        QTest::newRow("none") << std::optional<int>() << std::optional<int>();
    }
    void segmentIndexesAfterRemoval() {
        QFETCH(std::optional<int>, index);
        QFETCH(std::optional<int>, expected);
        const QList<TaskSegment> old{
            {juneDay(1), juneDay(2), {}}, {juneDay(4), juneDay(5), {}}, {juneDay(8), juneDay(9), {}}};
        // The kept segments are unchanged copies in their old order, so each can be found again by
        // comparing it with the old list.
        const QList<TaskSegment> kept{old.at(0), old.at(2)};
        QCOMPARE(remapRemovedSegmentIndex(index, old, kept), expected);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerScheduling)
#include "test_planner_scheduling.moc"
