// The programme print's document geometry: page metrics per sheet, which rows print and on which
// page, the timeline's range, scale, cells and labels, the table's columns and cell texts.

#include "model/programme/data/print/programme_pdf_geometry.h"
#include "model/programme/data/print/programme_pdf_service.h"

#include "programme_print_fixtures.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::detail;
using pellorin::testing::day;
using pellorin::testing::printTask;

namespace {

// Gives the sheet size in points after turning, which is what ProgrammePageMetrics::forFormat
// takes. The arguments here run size first, while pageFormat takes orientation first.
QSizeF orientedSheet(ProgrammePageSize size, ProgrammePageOrientation orientation) {
    return ProgrammePdfService::pageFormat(orientation, size).size;
}

// Builds a range from print dates alone, with an empty task list. The clock is set to the start
// day, so a result that ignored the print dates would still begin correctly but end 28 days later,
// as in noTasksGiveFourWeeksFromNow. Tests that depend on the end date therefore also depend on
// print dates taking precedence over that fallback.
ProgrammeRange rangeOf(const QDate &start, const QDate &end) {
    ProgrammeReportOptions options;
    options.printStartDate = start;
    options.printEndDate = end;
    return programmeRange({}, options, QDateTime(start, QTime(9, 0)));
}

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the table
// for the slot of the same name instead of running by itself. The column names and types there
// must match the QFETCH calls exactly. Q_OBJECT in a .cpp file is also why the .moc file is
// included at the end.
class TestProgrammePrintLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageMetrics_data() {
        QTest::addColumn<ProgrammePageSize>("size");
        QTest::addColumn<ProgrammePageOrientation>("orientation");
        QTest::addColumn<qreal>("timelineWidth");
        QTest::addColumn<int>("firstPageRows");
        QTest::addColumn<int>("laterPageRows");
        QTest::addColumn<qreal>("rowHeight");
        using S = ProgrammePageSize;
        using O = ProgrammePageOrientation;
        // The timeline is what the sheet's width leaves after a fixed amount per paper size,
        // whichever way the sheet is turned. For A4 that is 334 pt: 595.28 - 334 = 225.28 upright
        // and 841.89 - 334 = 471.89 on its side. A3 gives up 471 pt and A1 618 pt. Row height also
        // depends on the paper size and not on the orientation.
        QTest::newRow("A4 portrait") << S::a4 << O::portrait << 225.28 << 33 << 34 << 14.5;
        QTest::newRow("A4 landscape") << S::a4 << O::landscape << 471.89 << 16 << 18 << 14.5;
        // Both upright A3 and upright A1 hold as many rows on the first page as on later ones; in
        // the other formats the first page holds fewer.
        QTest::newRow("A3 portrait") << S::a3 << O::portrait << 370.89 << 46 << 46 << 18.5;
        QTest::newRow("A3 landscape") << S::a3 << O::landscape << 719.55 << 27 << 31 << 18.5;
        QTest::newRow("A1 portrait") << S::a1 << O::portrait << 1065.78 << 64 << 64 << 24.0;
        QTest::newRow("A1 landscape") << S::a1 << O::landscape << 1765.94 << 57 << 59 << 24.0;
    }
    void pageMetrics() {
        QFETCH(ProgrammePageSize, size);
        QFETCH(ProgrammePageOrientation, orientation);
        QFETCH(qreal, timelineWidth);
        QFETCH(int, firstPageRows);
        QFETCH(int, laterPageRows);
        QFETCH(qreal, rowHeight);
        const auto metrics = ProgrammePageMetrics::forFormat(orientedSheet(size, orientation));
        // The expected widths are rounded to two decimals, so they are compared with a tolerance;
        // the message prints the actual width on failure. Row counts and row height are compared
        // directly.
        QVERIFY2(std::abs(metrics.timelineWidth - timelineWidth) < 0.01,
                 qPrintable(QString::number(metrics.timelineWidth)));
        QCOMPARE(metrics.firstPageRows, firstPageRows);
        QCOMPARE(metrics.laterPageRows, laterPageRows);
        QCOMPARE(metrics.rowHeight, rowHeight);
    }

    void orientationTurnsTheSheet() {
        const auto a4 = programmePageFormat(ProgrammePageSize::a4);
        const auto wide = applyOrientation(ProgrammePageOrientation::landscape, a4);
        QVERIFY(std::abs(wide.size.width() - 841.89) < 0.01 && std::abs(wide.size.height() - 595.28) < 0.01);
        // Turning is idempotent: a sheet already lying in the requested orientation comes back
        // equal, margins included. An unconditional swap of width and height would fail here and
        // in the portrait check on the upright A4 below.
        QCOMPARE(applyOrientation(ProgrammePageOrientation::landscape, wide), wide);
        QCOMPARE(applyOrientation(ProgrammePageOrientation::portrait, wide).size, a4.size);
        QCOMPARE(applyOrientation(ProgrammePageOrientation::portrait, a4), a4);
        QCOMPARE(programmePageFormat(ProgrammePageSize::a1).margins, QMarginsF());
    }

    void pagingCutsRowsPerSheet() {
        QList<ProgrammeTask> tasks;
        // The ids are the list positions, so an id found on a page shows exactly where the cut
        // fell.
        for (int i = 0; i < 40; ++i) {
            tasks << printTask(QString::number(i), QStringLiteral("Task %1").arg(i), day(2026, 3, 2), day(2026, 3, 6));
        }
        const auto metrics =
            ProgrammePageMetrics::forFormat(orientedSheet(ProgrammePageSize::a4, ProgrammePageOrientation::landscape));
        const auto pages = programmePageChunks(tasks, metrics);
        // A4 landscape takes 16 rows on the first page and 18 on later ones, so 40 tasks split
        // into 16 + 18 + 6. Page two therefore opens with id 16, and the last page closes with id
        // 39, which shows that no row is lost or repeated at a cut.
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.at(0).size(), 16);
        QCOMPARE(pages.at(1).size(), 18);
        QCOMPARE(pages.at(2).size(), 6);
        QCOMPARE(pages.at(1).first().id, QStringLiteral("16"));
        QCOMPARE(pages.at(2).last().id, QStringLiteral("39"));
        const auto none = programmePageChunks({}, metrics);
        // An empty programme still yields one page with no rows, so there is a sheet to draw the
        // empty chart on.
        QCOMPARE(none.size(), 1);
        QVERIFY(none.first().isEmpty());
    }

    void noTasksGiveFourWeeksFromNow() {
        const QDateTime now(day(2026, 3, 4), QTime(15, 30));
        const ProgrammeRange range = programmeRange({}, ProgrammeReportOptions(), now);
        QCOMPARE(range.start, day(2026, 3, 4));
        QCOMPARE(range.end, day(2026, 4, 1));
        // Both ends count: 4 March plus 28 days is 1 April, which makes 29 days.
        QCOMPARE(range.dayCount, 29);
        // The day scale needs at least 6 pt a day: 174 / 29 is exactly 6, while 173 / 29 is about
        // 5.97 and falls back to weeks.
        QCOMPARE(programmeTimelineScale(range.dayCount, 174), TimelineScale::day);
        QCOMPARE(programmeTimelineScale(range.dayCount, 173), TimelineScale::week);
    }

    void rangeFollowsDatedTasksOnly() {
        // Task b starts earliest, on 5 January, but has no end date, so it must not pull the range
        // back. The start comes from c and the end from a, whatever the list order: 2 to 20 March
        // is 19 days counted inclusively.
        const QList<ProgrammeTask> tasks{printTask("a", "A", day(2026, 3, 9), day(2026, 3, 20)),
                                         printTask("b", "No end", day(2026, 1, 5), std::nullopt),
                                         printTask("c", "C", day(2026, 3, 2), day(2026, 3, 13))};
        // The null clock shows that the current time plays no part once dated tasks set the range.
        const ProgrammeRange range = programmeRange(tasks, ProgrammeReportOptions(), QDateTime());
        QCOMPARE(range.start, day(2026, 3, 2));
        QCOMPARE(range.end, day(2026, 3, 20));
        QCOMPARE(range.dayCount, 19);
        // Every task ending before it starts: one day, never zero.
        const ProgrammeRange backwards = programmeRange({printTask("x", "X", day(2026, 3, 9), day(2026, 3, 2))},
                                                        ProgrammeReportOptions(), QDateTime());
        QCOMPARE(backwards.dayCount, 1);
        QCOMPARE(backwards.end, backwards.start);
    }

    void selection_data() {
        QTest::addColumn<bool>("hideCompleted");
        QTest::addColumn<bool>("printRange");
        QTest::addColumn<QStringList>("kept");
        // The expected lists also fix the order: filtering keeps the tasks in their input order.
        QTest::newRow("everything") << false << false
                                    << QStringList{"done", "section", "before", "overlap", "after", "undated"};
        // Both "done" and "section" stand at 100, yet only the ordinary task is hidden; the
        // section row survives as a heading.
        QTest::newRow("completed hidden, sections stay")
            << true << false << QStringList{"section", "before", "overlap", "after", "undated"};
        // Overlap decides, not containment: a task ending on 30 April or starting on 1 June is
        // out, while one running from April to 5 May is in. A task without dates can't be tested
        // against the range and is kept.
        QTest::newRow("May only") << false << true << QStringList{"done", "section", "overlap", "undated"};
    }
    void selection() {
        QFETCH(bool, hideCompleted);
        QFETCH(bool, printRange);
        QFETCH(QStringList, kept);
        const QList<ProgrammeTask> tasks{
            printTask("done", "Done", day(2026, 5, 4), day(2026, 5, 8), 100),
            printTask("section", "Section", day(2026, 5, 1), day(2026, 5, 29), 100, QStringLiteral("section")),
            printTask("before", "Ends 30 April", day(2026, 4, 20), day(2026, 4, 30)),
            printTask("overlap", "Overlaps the start", day(2026, 4, 20), day(2026, 5, 5)),
            printTask("after", "Starts in June", day(2026, 6, 1), day(2026, 6, 5)),
            printTask("undated", "No dates", std::nullopt, std::nullopt)};
        ProgrammeReportOptions options;
        options.hideCompletedTasks = hideCompleted;
        // Without this block both print dates stay unset, and the date filter lets every task
        // through.
        if (printRange) {
            options.printStartDate = day(2026, 5, 1);
            options.printEndDate = day(2026, 5, 31);
        }
        QStringList ids;
        for (const ProgrammeTask &task : programmeTasksInRange(tasks, options)) {
            ids << task.id;
        }
        QCOMPARE(ids, kept);
    }

    void overlappingBarIsCutAtTheLeftEdge() {
        const ProgrammeRange may = rangeOf(day(2026, 5, 1), day(2026, 5, 31));
        const auto segments =
            visibleBarSegments(may, printTask("overlap", "Overlap", day(2026, 4, 20), day(2026, 5, 5)), 10);
        // At 10 pt a day the bar runs from 20 April to 5 May, but only 1 to 5 May lies in the
        // range. It starts at 0 rather than at a negative offset, and its five inclusive days give
        // 50 pt.
        QCOMPARE(segments.size(), 1);
        QCOMPARE(segments.first().left, 0.0);
        QCOMPARE(segments.first().width, 50.0);
    }

    void timelineScale_data() {
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<qreal>("chartWidth");
        QTest::addColumn<TimelineScale>("scale");
        // This pair brackets the limit for day cells: 420 / 70 is exactly 6 pt a day, and one day
        // more drops below it.
        QTest::newRow("70 days on 420 pt") << 70 << 420.0 << TimelineScale::day;
        QTest::newRow("71 days on 420 pt") << 71 << 420.0 << TimelineScale::week;
        QTest::newRow("400 days on A3 landscape") << 400 << 719.55 << TimelineScale::fortnight;
        QTest::newRow("two years on A3 landscape") << 730 << 719.55 << TimelineScale::month;
        QTest::newRow("two years on A4 portrait") << 730 << 225.28 << TimelineScale::quarter;
        // Points per day alone don't decide the scale. Ten years here get about 0.48 pt a day,
        // more than the 0.31 of two years on A4 portrait, yet the coarser year scale is chosen.
        QTest::newRow("ten years") << 3650 << 1765.94 << TimelineScale::year;
    }
    void timelineScale() {
        QFETCH(int, dayCount);
        QFETCH(qreal, chartWidth);
        QFETCH(TimelineScale, scale);
        QCOMPARE(programmeTimelineScale(dayCount, chartWidth), scale);
    }

    void projectWeeks_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("label");
        // The project start used below, 4 March 2026, is a Wednesday. Week 1 is the whole Monday
        // to Sunday week around it, so 2 March counts as W1 although it precedes the start.
        QTest::newRow("the start's own Monday") << day(2026, 3, 2) << "W1";
        QTest::newRow("the start's Sunday") << day(2026, 3, 8) << "W1";
        QTest::newRow("the week after") << day(2026, 3, 9) << "W2";
        // There is no W0: numbering goes from W1 straight to W-1. 18 February falls in the week of
        // Monday 16 February, one before that of the 23rd, hence W-2.
        QTest::newRow("the week before") << day(2026, 2, 23) << "W-1";
        QTest::newRow("two weeks before") << day(2026, 2, 18) << "W-2";
    }
    void projectWeeks() {
        QFETCH(QDate, date);
        QFETCH(QString, label);
        QCOMPARE(projectWeekLabel(date, day(2026, 3, 4)), label);
    }

    void timelineLabels_data() {
        QTest::addColumn<TimelineScale>("scale");
        QTest::addColumn<QDate>("cursor");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("compact");
        // On the day scale the two forms carry different facts: the full label is the weekday's
        // initial, here Wednesday, and the compact one is the day of the month. On the other
        // scales shown, the compact label is the leading part of the full one.
        QTest::newRow("day") << TimelineScale::day << day(2026, 3, 4) << "W"
                             << "4";
        QTest::newRow("week") << TimelineScale::week << day(2026, 3, 9) << "W2 | 9 Mar"
                              << "W2";
        QTest::newRow("fortnight") << TimelineScale::fortnight << day(2026, 2, 23) << "W-1 | 23 Feb"
                                   << "W-1";
        QTest::newRow("month") << TimelineScale::month << day(2026, 9, 1) << "Sep 2026"
                               << "Sep";
        QTest::newRow("quarter") << TimelineScale::quarter << day(2026, 10, 1) << "Q4 2026"
                                 << "Q4";
        QTest::newRow("year") << TimelineScale::year << day(2027, 1, 1) << "2027"
                              << "2027";
    }
    void timelineLabels() {
        QFETCH(TimelineScale, scale);
        QFETCH(QDate, cursor);
        QFETCH(QString, full);
        QFETCH(QString, compact);
        // The third argument selects the compact form. In programmeTimelineSegments the same
        // switch is the first argument.
        QCOMPARE(programmeTimelineLabel(cursor, scale, false, day(2026, 3, 4)), full);
        QCOMPARE(programmeTimelineLabel(cursor, scale, true, day(2026, 3, 4)), compact);
    }

    void timelineCellsAreCutToTheRange() {
        // 17 days on 170 pt: 10 pt a day; weeks from Monday 2 March.
        const ProgrammeRange range = rangeOf(day(2026, 3, 4), day(2026, 3, 20));
        // The first week is cut to Wednesday to Sunday, 5 days or 50 pt; the second is whole at 70
        // pt; the third is cut to 16 to 20 March, again 50 pt. The cells adjoin and add up to 170.
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(programmeTimelineSegments(true, range, TimelineScale::week, day(2026, 3, 4), 170),
                 (QList<TimelineSegment>{{"W1", 0, 50}, {"W2", 50, 70}, {"W3", 120, 50}}));
        const auto months = programmeTimelineSegments(false, range, TimelineScale::month, day(2026, 3, 4), 170);
        // March begins before the range and ends after it, so its one cell is cut on both sides
        // and fills the full width.
        QCOMPARE(months, (QList<TimelineSegment>{{"Mar 2026", 0, 170}}));
        // Fortnights step 14 days from the Monday of the range's first week.
        const auto fortnights = programmeTimelineSegments(true, rangeOf(day(2026, 3, 4), day(2026, 4, 5)),
                                                          TimelineScale::fortnight, day(2026, 3, 4), 330);
        QStringList labels;
        for (const TimelineSegment &cell : fortnights) {
            labels << cell.label;
        }
        // The cells start on 2, 16 and 30 March, so the labels skip every second week number.
        QCOMPARE(labels, (QStringList{"W1", "W3", "W5"}));
        QCOMPARE(fortnights.last().width, 70.0); // from 30 March, cut at 5 April
    }

    void dateToX() {
        const ProgrammeRange range = rangeOf(day(2026, 3, 1), day(2026, 3, 10));
        QCOMPARE(programmeDateX(day(2026, 3, 1), false, range, 100), 0.0);
        // The flag picks the right edge of the day instead of the left, so one date covers a whole
        // 10 pt column and a bar ending that day includes it.
        QCOMPARE(programmeDateX(day(2026, 3, 1), true, range, 100), 10.0);
        // The last argument is an offset added to the result: 50 plus ten full days of 10 pt gives
        // 150.
        QCOMPARE(programmeDateX(day(2026, 3, 10), true, range, 100, 50), 150.0);
        // Dates outside the range are not clamped: 27 February is two days before the start and
        // lands at -20. Cutting to the chart is done elsewhere, as in visibleBarSegments.
        QCOMPARE(programmeDateX(day(2026, 2, 27), false, range, 100), -20.0);
        // Clock changes inside the range move nothing: 29 March 2026 is the spring change in the UK.
        const ProgrammeRange spring = rangeOf(day(2026, 3, 28), day(2026, 3, 31));
        // Two calendar days at 10 pt give 20. Measuring elapsed hours in UK time would count 47
        // instead of 48 and give about 19.58.
        QCOMPARE(programmeDateX(day(2026, 3, 30), false, spring, 40), 20.0);
    }

    void hiddenColumnsWidenTheChart() {
        const auto metrics =
            ProgrammePageMetrics::forFormat(orientedSheet(ProgrammePageSize::a4, ProgrammePageOrientation::portrait));
        ProgrammeReportOptions options;
        options.showStartColumn = options.showDurationColumn = options.showFinishColumn = false;
        options.showPlannedColumn = options.showActualColumn = false;
        const ProgrammeTableLayout bare = programmeTableLayout(metrics, options);
        // Hiding all five optional columns hands their 180 pt to the chart: 225.28 + 180 = 405.28.
        // The name column, 154 pt wide, remains.
        QVERIFY(std::abs(bare.chartWidth - 405.28) < 0.01);
        QCOMPARE(bare.columns.size(), 1);
        QCOMPARE(bare.columns.first().title, QStringLiteral("Line Name"));
        QCOMPARE(bare.tableColumnsWidth, 154.0);
        options.showDurationColumn = options.showActualColumn = true;
        const ProgrammeTableLayout some = programmeTableLayout(metrics, options);
        QCOMPARE(some.columns.size(), 3);
        QCOMPARE(some.columns.at(1).title, QStringLiteral("Duration"));
        QCOMPARE(some.columns.at(2).title, QStringLiteral("Actual %"));
        // Whatever is shown, table and chart together fill the sheet width less 36 pt, so each
        // column switched on takes its width from the chart.
        QVERIFY(std::abs(some.chartWidth + some.tableColumnsWidth - (595.28 - 36)) < 0.01);
    }

    void durations_data() {
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("end");
        QTest::addColumn<QString>("label");
        const std::optional<QDate> monday = day(2026, 3, 2);
        QTest::newRow("1 day") << monday << std::optional<QDate>(day(2026, 3, 2)) << "1d";
        QTest::newRow("4 days") << monday << std::optional<QDate>(day(2026, 3, 5)) << "4d";
        // Both end dates count. Up to four days the label is plain days; at five it switches to
        // weeks and days, even with zero weeks. Whole weeks drop the day part, as the next rows
        // show.
        QTest::newRow("5 days") << monday << std::optional<QDate>(day(2026, 3, 6)) << "0w 5d";
        QTest::newRow("7 days") << monday << std::optional<QDate>(day(2026, 3, 8)) << "1w";
        QTest::newRow("14 days") << monday << std::optional<QDate>(day(2026, 3, 15)) << "2w";
        QTest::newRow("16 days") << monday << std::optional<QDate>(day(2026, 3, 17)) << "2w 2d";
        // An end one day before the start makes the inclusive count zero, which prints as a dash,
        // the same as a missing date.
        QTest::newRow("ends before it starts") << monday << std::optional<QDate>(day(2026, 3, 1)) << "-";
        QTest::newRow("no end") << monday << std::optional<QDate>() << "-";
        // 23 March to 5 April is 14 calendar days across the UK change on 29 March; the lost hour
        // must not shorten it to 13.
        QTest::newRow("over the clock change")
            << std::optional<QDate>(day(2026, 3, 23)) << std::optional<QDate>(day(2026, 4, 5)) << "2w";
    }
    void durations() {
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, end);
        QFETCH(QString, label);
        QCOMPARE(programmeDurationLabel(start, end), label);
    }

    void rowTextsFollowTheColumns() {
        ProgrammeTask task = printTask("t", "Strip out", day(2026, 3, 2), std::nullopt, 40);
        ProgrammeReportOptions options;
        const QDateTime today(day(2026, 3, 4), QTime(12, 0));
        // With no end date, the cells that need one print a dash and planned progress is 0%, while
        // actual progress still shows the task's own 40.
        QCOMPARE(programmeRowTexts(task, options, today),
                 (QStringList{"Strip out", "02/03/26", "-", "-", "0%", "40%"}));
        task.endDate = day(2026, 3, 11);
        options.showStartColumn = options.showFinishColumn = false;
        // Hidden columns drop their texts rather than leaving blanks, so the texts stay aligned
        // with the columns of programmeTableLayout. 2 to 11 March is 10 days, or 1w 3d. Planned
        // progress counts today as a full day: 2, 3 and 4 March are 3 of 10, so 30%, even though
        // the clock says noon.
        QCOMPARE(programmeRowTexts(task, options, today), (QStringList{"Strip out", "1w 3d", "30%", "40%"}));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgrammePrintLayout)
#include "test_programme_print_layout.moc"
