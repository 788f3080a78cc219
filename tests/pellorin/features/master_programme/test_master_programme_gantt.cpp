// The master programme's chart worked by hand: where a day sits in the twelve-week window, how wide a
// bar is, how its progress, markers and cover are placed, and what its hover text and health cell say.

#include "model/programme/domain/master_programme_timeline.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

// Lets an optional int travel through QVariant, as the test tables with planned and actual figures
// need. The macro has to stand outside any namespace and ahead of the first addColumn or QFETCH
// that uses the type.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Twelve weeks are 84 days, so at 1200 wide a week is exactly 100 and a day about 14.29. Most
// expected positions below are a number of days times dayWidth.
constexpr double chartWidth = 1200;
constexpr double dayWidth = chartWidth / 84;

// Monday 24 February 2025 to Sunday 18 May 2025.
const TimelineWindow springWindow = TimelineWindow::fromStart(day(2025, 2, 26));

// The manager's name is padded with spaces so that the tests can see it trimmed. With reported
// false the row keeps its figures but has no report date, a case the layout treats differently
// from missing figures.
MasterProgrammeProjectRow reportedRow(const QDate &start, const QDate &finish, std::optional<int> planned,
                                      std::optional<int> actual, bool reported = true) {
    MasterProgrammeProjectRow row;
    row.project.id = QStringLiteral("p1");
    row.project.projectName = QStringLiteral("Quay House");
    row.project.siteManagerName = QStringLiteral("  Sam Reed ");
    row.start = start;
    row.finish = finish;
    row.plannedProgress = planned;
    row.actualProgress = actual;
    if (reported) {
        row.lastReportDate = QDateTime(day(2025, 3, 10), QTime(9, 0));
    }
    return row;
}

// A day is 1200 / 84, which has no exact binary form, so products and sums of it are compared with
// a small tolerance instead of for equality.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

} // namespace

class TestMasterProgrammeGantt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowIsTwelveWeeksFromAMonday() {
        // The window was asked for from Wednesday 26 February and starts on the Monday of that
        // week.
        QCOMPARE(springWindow.start, day(2025, 2, 24));
        // The end is the last day shown, not the day after it: 24 February plus 83 days is 18 May.
        QCOMPARE(springWindow.end, day(2025, 5, 18));
        QCOMPARE(springWindow.weeks().size(), 12);
        // Weeks are listed by their Mondays, so the last entry is 77 days after the start, not the
        // window's end.
        QCOMPARE(springWindow.weeks().last(), day(2025, 5, 12));
        QVERIFY(near(springWindow.weekLeft(3, chartWidth), 300));
        QVERIFY(near(springWindow.weekWidth(11, chartWidth), 100));
        QCOMPARE(timelineWindowCaption(springWindow), QStringLiteral("24 Feb – 18 May 2025"));
    }

    void positionsAndSpansClampToTheWindow_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("span");
        // Spans count both ends, so a day to itself is one day wide, not zero.
        QTest::newRow("first day") << day(2025, 2, 24) << day(2025, 2, 24) << 0.0 << dayWidth;
        // Only the part in view counts: the start is pulled to the left edge and the one visible
        // day, 24 February, gives the width.
        QTest::newRow("before the window") << day(2025, 1, 1) << day(2025, 2, 24) << 0.0 << dayWidth;
        // 3 March is 7 days in, so the position is 100, and the 3rd to the 9th is seven days,
        // another 100.
        QTest::newRow("a week inside") << day(2025, 3, 3) << day(2025, 3, 9) << 100.0 << 100.0;
        QTest::newRow("last day") << day(2025, 5, 18) << day(2025, 5, 18) << chartWidth - dayWidth << dayWidth;
        // A date past the window is placed at the right edge, and the span keeps a least width of
        // 1 instead of 0.
        QTest::newRow("after the window") << day(2025, 6, 1) << day(2025, 6, 30) << chartWidth << 1.0;
        QTest::newRow("across it all") << day(2024, 12, 1) << day(2025, 12, 1) << 0.0 << chartWidth;
        // A finish before the start also falls to the width of 1; it must not turn negative.
        QTest::newRow("ending before it starts") << day(2025, 3, 3) << day(2025, 3, 1) << 100.0 << 1.0;
    }
    void positionsAndSpansClampToTheWindow() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(double, position);
        QFETCH(double, span);
        QVERIFY(near(springWindow.position(from, chartWidth), position));
        QVERIFY2(near(springWindow.spanWidth(from, to, chartWidth), span),
                 qPrintable(QString::number(springWindow.spanWidth(from, to, chartWidth))));
    }

    void barsSitWhereTheProjectRuns_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("finish");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("hasBar");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("barWidth");
        // 5 March is 9 days after 24 February, and a start and finish on the same day still fill
        // that day.
        QTest::newRow("one day") << day(2025, 3, 5) << day(2025, 3, 5) << chartWidth << true << 9 * dayWidth
                                 << dayWidth;
        // The finish is the day before the window opens and the start in the next row the day
        // after it closes. One day nearer, either project would have a bar.
        QTest::newRow("ends before the window")
            << day(2025, 1, 6) << day(2025, 2, 23) << chartWidth << false << 0.0 << 0.0;
        QTest::newRow("starts after the window")
            << day(2025, 5, 19) << day(2025, 8, 1) << chartWidth << false << 0.0 << 0.0;
        QTest::newRow("from before to after")
            << day(2024, 11, 4) << day(2025, 9, 26) << chartWidth << true << 0.0 << chartWidth;
        // 12 May is 77 days in, so the bar starts at 1100 and is cut off after the remaining seven
        // days, 100 wide.
        QTest::newRow("runs off the right")
            << day(2025, 5, 12) << day(2025, 7, 4) << chartWidth << true << 1100.0 << 100.0;
        // One pixel a day: the eight-pixel floor, except where the window's right edge leaves less.
        QTest::newRow("narrow cell") << day(2025, 3, 5) << day(2025, 3, 5) << 84.0 << true << 9.0 << 8.0;
        // 18 May is day 83 of 84, leaving one pixel. The bar keeps that 1 rather than run over the
        // edge to reach its floor of 8.
        QTest::newRow("narrow cell, right edge") << day(2025, 5, 18) << day(2025, 5, 30) << 84.0 << true << 83.0 << 1.0;
    }
    void barsSitWhereTheProjectRuns() {
        QFETCH(QDate, start);
        QFETCH(QDate, finish);
        QFETCH(double, width);
        QFETCH(double, left);
        QFETCH(double, barWidth);
        // The figures and the report date are present in every row, so a missing bar or marker can
        // only come from the dates.
        const GanttCellLayout cell =
            ganttCellLayout(reportedRow(start, finish, 40, 40), {}, springWindow, day(2025, 3, 12), width);
        QTEST(cell.hasBar, "hasBar");
        // The left and width columns count only where a bar is expected; their zeros in the other
        // rows are not compared.
        if (cell.hasBar) {
            QVERIFY(near(cell.barLeft, left));
            QVERIFY2(near(cell.barWidth, barWidth), qPrintable(QString::number(cell.barWidth)));
        } else {
            // Without a bar there is nothing to place the markers on, even though this row has a
            // report and both figures.
            QVERIFY(!cell.hasMarkers);
            QVERIFY(cell.coverSegments.isEmpty());
        }
        // The hover text keeps the project's own dates whatever part of it is in view.
        QVERIFY(cell.hoverText.contains(QLocale::c().toString(start, QStringLiteral("dd MMM yyyy"))));
    }

    void progressReadsAsDaysAheadOrBehind_data() {
        QTest::addColumn<QDate>("finish");
        QTest::addColumn<std::optional<int>>("planned");
        QTest::addColumn<std::optional<int>>("actual");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("performance");
        QTest::addColumn<bool>("hasMarkers");
        QTest::addColumn<QString>("progressLine");
        const int onOrAhead = int(ProjectProgressPerformance::onOrAhead);
        const int behind = int(ProjectProgressPerformance::behind);
        const int noReport = int(ProjectProgressPerformance::noReport);
        // The project runs 1 to 30 March, 30 days with both ends. Ten percent of that is 3 days
        // behind.
        QTest::newRow("three days behind")
            << day(2025, 3, 30) << std::optional<int>(40) << std::optional<int>(30) << true << behind << true
            << "Progress: 40% projected | 30% actual | -10% (3 days behind)";
        QTest::newRow("on programme") << day(2025, 3, 30) << std::optional<int>(40) << std::optional<int>(40) << true
                                      << onOrAhead << true
                                      << "Progress: 40% projected | 40% actual | +0% (on programme)";
        // One percent of a five-day project is 0.05 of a day. A lead that is not zero still reads
        // as one day, not as on programme.
        QTest::newRow("a tiny lead is still a day")
            << day(2025, 3, 5) << std::optional<int>(50) << std::optional<int>(51) << true << onOrAhead << true
            << "Progress: 50% projected | 51% actual | +1% (1 day ahead)";
        // The figures are brought into 0 to 100 before they are compared: -20 becomes 0 and 140
        // becomes 100, a lead of 100% or the full 30 days.
        QTest::newRow("figures clamped") << day(2025, 3, 30) << std::optional<int>(-20) << std::optional<int>(140)
                                         << true << onOrAhead << true
                                         << "Progress: 0% projected | 100% actual | +100% (30 days ahead)";
        // A report date without figures counts as no report, both in the performance and in the
        // text.
        QTest::newRow("defects period, no figures") << day(2025, 3, 30) << std::optional<int>() << std::optional<int>()
                                                    << true << noReport << false << "Progress: No report issued";
        // The opposite case: without a report date there are no markers and the performance is
        // noReport, but the hover text still works out the 3 days from the figures.
        QTest::newRow("figures without a report date")
            << day(2025, 3, 30) << std::optional<int>(40) << std::optional<int>(30) << false << noReport << false
            << "Progress: 40% projected | 30% actual | -10% (3 days behind)";
    }
    void progressReadsAsDaysAheadOrBehind() {
        QFETCH(QDate, finish);
        QFETCH(std::optional<int>, planned);
        QFETCH(std::optional<int>, actual);
        QFETCH(bool, reported);
        const GanttCellLayout cell = ganttCellLayout(reportedRow(day(2025, 3, 1), finish, planned, actual, reported),
                                                     {}, springWindow, day(2025, 3, 15), chartWidth);
        QTEST(int(cell.performance), "performance");
        QTEST(cell.hasMarkers, "hasMarkers");
        // The progress line is the fourth of the hover text. value(3) gives an empty text when
        // there are fewer lines, so a short text fails the comparison instead of reading past the
        // end.
        QTEST(cell.hoverText.split(QLatin1Char('\n')).value(3), "progressLine");
        // The three lines before it are fixed in order: project name, trimmed site manager, then
        // the dates with both years.
        QCOMPARE(cell.hoverText.split(QLatin1Char('\n')).mid(0, 3),
                 QStringList({"Quay House", "Site Manager: Sam Reed",
                              "01 Mar 2025 – " + QLocale::c().toString(finish, QStringLiteral("dd MMM yyyy"))}));
    }

    void markersShowTodayAndWhereProgressStands() {
        // 1 to 30 March, three days behind on 15 March: today 19 days into the window, progress 16.
        const GanttCellLayout behind = ganttCellLayout(reportedRow(day(2025, 3, 1), day(2025, 3, 30), 40, 30), {},
                                                       springWindow, day(2025, 3, 15), chartWidth);
        // The variance is signed, with behind as negative: 30% against 40% of 30 days is -3.
        QCOMPARE(behind.dayVariance, std::optional<qint64>(-3));
        // Markers are measured from the bar's left end, not the window's. 15 March is 14 days
        // after the start, while the today line below is 19 days in because the bar itself begins
        // 5 days into the window.
        QVERIFY(near(behind.todayMarker, 14 * dayWidth));
        QVERIFY(near(behind.progressMarker, 11 * dayWidth));
        // The gap runs from the earlier marker to the later one, here from progress at day 11 to
        // today at day 14.
        QVERIFY(near(behind.gapLeft, 11 * dayWidth));
        QVERIFY(near(behind.gapWidth, 3 * dayWidth));
        QVERIFY(behind.todayLine && near(*behind.todayLine, 19 * dayWidth));

        const GanttCellLayout level = ganttCellLayout(reportedRow(day(2025, 3, 1), day(2025, 3, 30), 40, 40), {},
                                                      springWindow, day(2025, 3, 15), chartWidth);
        QVERIFY(near(level.gapLeft, level.todayMarker));
        // Plan and progress coincide, so the gap would have no width; it keeps 3 so that it can
        // still be seen at today's marker.
        QVERIFY(near(level.gapWidth, 3));

        // Today before the start: 2 inside the left end, and no today line outside the window.
        const GanttCellLayout early = ganttCellLayout(reportedRow(day(2025, 3, 1), day(2025, 3, 30), 40, 40), {},
                                                      springWindow, day(2025, 2, 20), chartWidth);
        QVERIFY(near(early.todayMarker, 2));
        // 20 February lies before the window's first day, so the line is unset rather than drawn
        // at the edge. The marker on the bar is clamped instead.
        QVERIFY(!early.todayLine);

        // Today after a finish beyond the window: 4 inside the bar's right end.
        const GanttCellLayout late = ganttCellLayout(reportedRow(day(2025, 3, 1), day(2025, 6, 30), 40, 40), {},
                                                     springWindow, day(2025, 7, 1), chartWidth);
        QVERIFY(near(late.todayMarker, late.barWidth - 4));
        // Today after a finish inside the window: the left edge of the finish day.
        const GanttCellLayout done = ganttCellLayout(reportedRow(day(2025, 3, 1), day(2025, 3, 30), 40, 40), {},
                                                     springWindow, day(2025, 4, 20), chartWidth);
        // 30 March is 29 days after the start, and the marker stops there although today is 20
        // April.
        QVERIFY(near(done.todayMarker, 29 * dayWidth));
        // The line follows the window and not the project: 20 April is in view, so it stays after
        // the project has finished.
        QVERIFY(done.todayLine);
    }

    void coverSplitsTheBarByManager() {
        // Ann appears twice with Ben between, and Cal's period lies outside both the window and
        // the project, so he must show up nowhere.
        const QList<SiteManagerCoverPeriod> cover{{QStringLiteral("Ann"), day(2025, 1, 6), day(2025, 3, 9)},
                                                  {QStringLiteral("Ben"), day(2025, 3, 10), day(2025, 3, 30)},
                                                  {QStringLiteral("Ann"), day(2025, 3, 31), day(2025, 4, 6)},
                                                  {QStringLiteral("Cal"), day(2025, 6, 1), day(2025, 6, 30)}};
        const GanttCellLayout cell = ganttCellLayout(reportedRow(day(2025, 1, 6), day(2025, 4, 6), 40, 40), cover,
                                                     springWindow, day(2025, 3, 15), chartWidth);
        QVERIFY(cell.coverInView);
        // Names come in order of cover and only once each, although Ann holds two of the three
        // segments.
        QCOMPARE(cell.siteManagerLabel, QStringLiteral("Ann / Ben"));
        QCOMPARE(cell.coverSegments.size(), 3);
        // The first segment starts at the window's edge, not at the cover's own start.
        QVERIFY(near(cell.coverSegments.at(0).left, 0));
        // Of Ann's first period only 24 February to 9 March is in view, 14 days. Ben follows on
        // directly with 10 to 30 March, 21 days.
        QVERIFY(near(cell.coverSegments.at(0).width, 14 * dayWidth));
        QVERIFY(near(cell.coverSegments.at(1).left, 14 * dayWidth));
        QVERIFY(near(cell.coverSegments.at(1).width, 21 * dayWidth));
        // The hover text names the managers covering the window, not the Sam Reed stored on the
        // project.
        QVERIFY(cell.hoverText.contains(QStringLiteral("Site Manager: Ann / Ben")));

        const GanttCellLayout uncovered = ganttCellLayout(reportedRow(day(2025, 1, 6), day(2025, 4, 6), 40, 40), {},
                                                          springWindow, day(2025, 3, 15), chartWidth);
        QVERIFY(!uncovered.coverInView);
        // With no cover periods the label falls back to the project's own site manager, trimmed.
        QCOMPARE(uncovered.siteManagerLabel, QStringLiteral("Sam Reed"));
    }

    void theHealthCellSaysWherePlanAndActualStand_data() {
        QTest::addColumn<std::optional<int>>("planned");
        QTest::addColumn<std::optional<int>>("actual");
        QTest::addColumn<QString>("plannedText");
        QTest::addColumn<QString>("actualText");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("tone");
        // The position is the plain difference of the two figures in percent, 40 - 28 = 12,
        // without turning it into days as the hover text does.
        QTest::newRow("behind") << std::optional<int>(40) << std::optional<int>(28) << "40%"
                                << "28%"
                                << "12% behind" << int(ProgrammeHealthText::Tone::behind);
        QTest::newRow("on plan") << std::optional<int>(40) << std::optional<int>(40) << "40%"
                                 << "40%"
                                 << "On plan" << int(ProgrammeHealthText::Tone::onPlan);
        // Being ahead has its own wording with a plus sign but shares the onPlan tone, so the tone
        // alone cannot tell the two apart.
        QTest::newRow("ahead") << std::optional<int>(40) << std::optional<int>(45) << "40%"
                               << "45%"
                               << "+5% ahead" << int(ProgrammeHealthText::Tone::onPlan);
        // The plan is still shown when the actual figure is missing; the position needs both and
        // says No report.
        QTest::newRow("no actual") << std::optional<int>(40) << std::optional<int>() << "40%"
                                   << "—"
                                   << "No report" << int(ProgrammeHealthText::Tone::noReport);
        QTest::newRow("defects period") << std::optional<int>() << std::optional<int>() << "—"
                                        << "—"
                                        << "No report" << int(ProgrammeHealthText::Tone::noReport);
    }
    void theHealthCellSaysWherePlanAndActualStand() {
        QFETCH(std::optional<int>, planned);
        QFETCH(std::optional<int>, actual);
        // The cell reads the figures alone, reported or not.
        const ProgrammeHealthText health =
            programmeHealthText(reportedRow(day(2025, 3, 1), day(2025, 3, 30), planned, actual, false));
        QTEST(health.planned, "plannedText");
        QTEST(health.actual, "actualText");
        QTEST(health.position, "position");
        QTEST(int(health.tone), "tone");
    }

    void summaryTextsFallBack() {
        Project project;
        // A job number of spaces counts as missing, so it is trimmed before the fallback to TBC is
        // chosen.
        project.jobNumber = QStringLiteral("  ");
        QCOMPARE(masterProgrammeJobNumber(project), QStringLiteral("TBC"));
        project.jobNumber = QStringLiteral(" J-4410 ");
        QCOMPARE(masterProgrammeJobNumber(project), QStringLiteral("J-4410"));
        QCOMPARE(masterProgrammePortfolioWindow({}), QStringLiteral("No dates"));
        // The window runs from the earliest start to the latest finish, whichever rows they are
        // in. Here the second row gives 4 November 2024 and the first gives 30 March 2025, so
        // taking the ends from the list order would fail.
        QCOMPARE(masterProgrammePortfolioWindow({reportedRow(day(2025, 3, 1), day(2025, 3, 30), {}, {}),
                                                 reportedRow(day(2024, 11, 4), day(2025, 2, 2), {}, {})}),
                 QStringLiteral("04 Nov 24 – 30 Mar 25"));
    }
};

PELLORIN_TEST_MAIN(TestMasterProgrammeGantt)
#include "test_master_programme_gantt.moc"
