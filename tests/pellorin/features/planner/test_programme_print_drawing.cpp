// What a programme print draws above and inside the chart: header texts, focus lists, the
// start-on-site inference, colours and patterns, bars with their progress, calendar shading, today's
// line, connectors, non-working overlays, the trade key; and the print options as stored.

#include "model/programme/data/print/programme_pdf_geometry.h"
#include "model/programme/domain/planner_anchor.h"

#include "programme_print_fixtures.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::detail;
using pellorin::testing::day;
using pellorin::testing::printTask;

namespace {

// Pins down the numbers and texts behind a programme print: header lines, focus lists, colours,
// bar and connector geometry, shading, the trade key and the stored options. Most geometry tests
// build a range of days with drawingRange, give the chart a width that makes a day a round number
// of points, and compare the resulting positions. linkedTask adds the predecessor link that the
// connector tests need. No page is painted; the layout functions return plain values, which are
// compared directly.
ProgrammeRange drawingRange(const QDate &start, int days) {
    ProgrammeReportOptions options;
    options.printStartDate = start;
    // The last day is part of the range, hence the minus one: 20 days from 2 March end on 21
    // March.
    options.printEndDate = start.addDays(days - 1);
    // Both ends are set and there are no tasks, so the range does not hang on task dates, and an
    // invalid current time can be passed.
    return programmeRange({}, options, QDateTime());
}

// The id also serves as the name. An empty predecessor leaves the task without a link, which is
// how the tests make the first task of a chain.
ProgrammeTask linkedTask(const QString &id, const QDate &start, const QDate &end, const QString &predecessor,
                         const QString &type = QStringLiteral("finish_start")) {
    ProgrammeTask task = printTask(id, id, start, end);
    if (!predecessor.isEmpty()) {
        ProgrammeTaskDependency link;
        link.predecessorId = predecessor;
        link.type = type;
        task.dependencies << link;
    }
    return task;
}

class TestProgrammePrintDrawing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------ header

    void headingAddress_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<QString>("line");
        using A = std::optional<QString>;
        // The project name is printed elsewhere in the heading, so a leading copy of it is cut
        // from the address together with the comma and blank that follow.
        QTest::newRow("name and comma cut")
            << "Riverside School" << A("Riverside School, 12 High Street") << "12 High Street";
        QTest::newRow("only the name, any case") << "Riverside School" << A("riverside school") << "";
        // The cut goes by characters and does not look for the end of a word, so Oak is taken out
        // of Oakfield.
        QTest::newRow("cut by letters, not words") << "Oak" << A("Oakfield Road") << "field Road";
        // After the name comes " - / Mill Lane". One separator goes with the blanks around it, and
        // the slash stays because it would be a second one.
        QTest::newRow("one separator with its spaces") << "Oak" << A("  Oak - / Mill Lane ") << "/ Mill Lane";
        QTest::newRow("other address kept") << "Oak" << A(" 3 Mill Lane ") << "3 Mill Lane";
        // A blank project name must cut nothing; the address is then used whole.
        QTest::newRow("blank project name") << " " << A("Oak Road") << "Oak Road";
        QTest::newRow("no address") << "Oak" << A() << "";
    }
    void headingAddress() {
        QFETCH(QString, project);
        QFETCH(std::optional<QString>, address);
        QFETCH(QString, line);
        QCOMPARE(programmeHeadingAddress(address, project), line);
    }

    void title_data() {
        QTest::addColumn<std::optional<QString>>("subtitle");
        QTest::addColumn<std::optional<QString>>("week");
        QTest::addColumn<QString>("title");
        using A = std::optional<QString>;
        // The week is the first run of digits read as a number, so 07 becomes 7 and 000 becomes 0.
        // Text without digits is kept, trimmed. A missing or blank subtitle gives way to the
        // standard title, while a blank week drops the bar and the week part altogether.
        QTest::newRow("leading zero dropped") << A() << A("Week 07") << "Programme of Works | Week 7";
        QTest::newRow("first digits of a reference") << A(" ") << A("SN-012") << "Programme of Works | Week 12";
        QTest::newRow("no digits kept") << A() << A(" n/a ") << "Programme of Works | Week n/a";
        QTest::newRow("blank week") << A("Look-ahead") << A("  ") << "Look-ahead";
        QTest::newRow("zero week") << A() << A("000") << "Programme of Works | Week 0";
    }
    void title() {
        QFETCH(std::optional<QString>, subtitle);
        QFETCH(std::optional<QString>, week);
        QFETCH(QString, title);
        ProgrammeReportOptions options;
        options.subtitle = subtitle;
        options.weekNumber = week;
        QCOMPARE(programmeHeaderTitle(options), title);
    }

    // Placeholders such as TBC count as missing, in names and phone numbers alike. A person with
    // no name, phone or email left gets no line at all, and a blank title falls back to the
    // standard one.
    void contactsLeaveOutPlaceholders() {
        ProgrammeReportOptions options;
        options.projectManagerName = QStringLiteral("TBC");
        options.siteManagerTitle = QStringLiteral("  ");
        options.siteManagerName = QStringLiteral(" Sam Reed ");
        options.siteManagerPhone = QStringLiteral("to be confirmed");
        options.siteManagerEmail = QStringLiteral("sam@example.com");
        QCOMPARE(programmeContactLines(options), (QStringList{"Site Manager: Sam Reed | sam@example.com"}));
        options.projectManagerTitle = QStringLiteral(" Contracts Manager ");
        options.projectManagerPhone = QStringLiteral("01234 567890");
        // The name is still a placeholder, yet the phone number is now enough for a line. The
        // project manager's line comes before the site manager's.
        QCOMPARE(programmeContactLines(options).first(), QStringLiteral("Contracts Manager: 01234 567890"));
    }

    void issueTextAndHeaderForm() {
        ProgrammeReportOptions options;
        QCOMPARE(programmeIssueText(options, day(2026, 3, 4), 2, 5), QStringLiteral("Issued 04.03.2026\nPage 2 of 5"));
        options.revision = QStringLiteral(" C2 ");
        QCOMPARE(programmeIssueText(options, day(2026, 3, 4), 1, 1),
                 QStringLiteral("Revision C2\nIssued 04.03.2026\nPage 1 of 1"));
        // The sizes are A4 upright, A4 on its side and A3 upright, in points. The third shows that
        // an upright sheet alone is not enough for the compact form; the 595 pt width of upright
        // A4 is what sets it apart.
        QVERIFY(usesCompactProgrammeHeader(QSizeF(595.28, 841.89)));
        QVERIFY(!usesCompactProgrammeHeader(QSizeF(841.89, 595.28)));
        QVERIFY(!usesCompactProgrammeHeader(QSizeF(841.89, 1190.55)));
    }

    void variance_data() {
        QTest::addColumn<int>("planned");
        QTest::addColumn<int>("actual");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // The variance is actual minus planned, 57 - 62 = -5. Zero belongs with the good side: it
        // carries a plus sign and the green.
        QTest::newRow("behind") << 62 << 57 << "-5% variance" << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("level") << 40 << 40 << "+0% variance" << QColor(0x16, 0xA3, 0x4A);
        QTest::newRow("ahead") << 40 << 43 << "+3% variance" << QColor(0x16, 0xA3, 0x4A);
    }
    void variance() {
        QFETCH(int, planned);
        QFETCH(int, actual);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const ProgrammeVariance variance = programmeVariance(planned, actual);
        QCOMPARE(variance.text, text);
        QCOMPARE(variance.colour, colour);
    }

    void focusLists() {
        const QDate today = day(2026, 3, 11);
        // Today is 11 March. The list is deliberately out of order and has one task on each side
        // of a limit: finished or not, ending yesterday or today, starting in seven days or in
        // eight.
        const QList<ProgrammeTask> tasks{
            printTask("late", "Late", day(2026, 3, 2), today.addDays(-1), 90),
            printTask("late-done", "Late but done", day(2026, 3, 2), today.addDays(-1), 100),
            printTask("older", "Older", day(2026, 2, 2), day(2026, 2, 6), 10),
            printTask("section", "Section", day(2026, 3, 2), today.addDays(-1), 0, QStringLiteral("section")),
            printTask("live-long", "Live long", day(2026, 3, 1), today.addDays(9)),
            printTask("live-a", "Live A", day(2026, 3, 10), today.addDays(2)),
            printTask("live-b", "Live B", day(2026, 3, 9), today.addDays(2)),
            printTask("live-today", "Ends today", today, today),
            printTask("in-seven", "Starts in 7", today.addDays(7), today.addDays(9)),
            printTask("in-eight", "Starts in 8", today.addDays(8), today.addDays(9)),
            printTask("tomorrow", "Tomorrow", today.addDays(1), today.addDays(3)),
            printTask("undated", "Undated", std::nullopt, std::nullopt)};
        const ProgrammeFocus focus = programmeFocus(tasks, today);
        // Comparing ids alone keeps a failure readable while still checking the order.
        const auto ids = [](const QList<ProgrammeTask> &list) {
            QStringList out;
            for (const ProgrammeTask &task : list) {
                out << task.id;
            }
            return out;
        };
        // Of the tasks that ended before today, the finished one and the section are left out. The
        // one that ended in February comes before the one that ended yesterday.
        QCOMPARE(ids(focus.pastDue), (QStringList{"older", "late"}));
        // Live tasks go by end date first and start date second: live-b and live-a both end on 13
        // March, and live-b started a day earlier. A task that starts and ends today is live.
        QCOMPARE(ids(focus.liveNow), (QStringList{"live-today", "live-b", "live-a", "live-long"}));
        // The window runs from tomorrow to the seventh day, 18 March, inclusive. Today's start is
        // not repeated here, and the undated task appears in none of the three lists.
        QCOMPARE(ids(focus.nextSevenDays), (QStringList{"tomorrow", "in-seven"}));
    }

    // The date is looked for in steps: a task with a known start name, then the construction
    // phase, then the earliest start of all, and last the current day. Each step matters only when
    // the one before finds nothing, so a row must not contain a task that an earlier step would
    // pick up.
    void startOnSite_data() {
        QTest::addColumn<QList<ProgrammeTask>>("tasks");
        QTest::addColumn<QDate>("expected");
        ProgrammeTask setUp = printTask("1", "Site Set-Up", day(2026, 3, 2), day(2026, 3, 6));
        setUp.sectionOrder = 3;
        ProgrammeTask start = printTask("2", " Start on Site ", day(2026, 3, 9), day(2026, 3, 9));
        start.sectionOrder = 1;
        ProgrammeTask unordered = printTask("3", "Possession", day(2026, 2, 2), day(2026, 2, 2));
        ProgrammeTask phaseLate = printTask("4", "Groundworks", day(2026, 4, 6), day(2026, 4, 10));
        phaseLate.summarySection = QStringLiteral("Construction Phase");
        ProgrammeTask phaseEarly = printTask("5", "Scaffold", day(2026, 3, 23), std::nullopt);
        // The hyphen and lower case differ from the other section name on purpose; both spellings
        // must count as the same phase. The missing end date must not rule the task out.
        phaseEarly.summarySection = QStringLiteral("construction-phase");
        const ProgrammeTask design = printTask("6", "Design", day(2026, 1, 12), day(2026, 2, 20));
        const ProgrammeTask dotted = printTask("7", "S.O.S.", day(2026, 2, 2), day(2026, 2, 2));
        const ProgrammeTask groundworks = printTask("9", "Groundworks", day(2026, 4, 6), day(2026, 4, 10));
        // Site Set-Up starts a week earlier, on 2 March, but its section order is 3 against 1, so
        // 9 March wins.
        QTest::newRow("section order before date") << QList<ProgrammeTask>{setUp, start, design} << day(2026, 3, 9);
        // Possession starts on 2 February and would win by date. Without a section order it ranks
        // behind order 3.
        QTest::newRow("absent order counts as 9999") << QList<ProgrammeTask>{unordered, setUp} << day(2026, 3, 2);
        // Design starts in January but lies outside the phase, so the phase's earliest start, 23
        // March, is taken.
        QTest::newRow("earliest of the construction phase, end not needed")
            << QList<ProgrammeTask>{design, phaseLate, phaseEarly} << day(2026, 3, 23);
        QTest::newRow("earliest start of all") << QList<ProgrammeTask>{groundworks, design} << day(2026, 1, 12);
        QTest::newRow("S.O.S. is not a start name") << QList<ProgrammeTask>{dotted, design} << day(2026, 1, 12);
        // With no dates to go by, the day of the time passed in by the test is the answer.
        QTest::newRow("no start at all") << QList<ProgrammeTask>{printTask("8", "Undated", std::nullopt, std::nullopt)}
                                         << day(2026, 5, 5);
    }
    void startOnSite() {
        QFETCH(QList<ProgrammeTask>, tasks);
        QFETCH(QDate, expected);
        QCOMPARE(inferStartOnSiteDate(tasks, QDateTime(day(2026, 5, 5), QTime(8, 0))), expected);
    }

    void anchorNames() {
        // The ampersand becomes "and" with no blanks around it, hence "mande"; other signs turn
        // into blanks, runs of blanks shrink to one and the ends are trimmed.
        QCOMPARE(normaliseAnchorText(QStringLiteral(" M&E  Site-Set up! ")), QStringLiteral("mande site set up"));
        // The dots leave three separate letters, which is why such a name is not taken for a start
        // on site in the rows above.
        QCOMPARE(normaliseAnchorText(QStringLiteral("S.O.S.")), QStringLiteral("s o s"));
        QVERIFY(isConstructionStartName(QStringLiteral("SITE MOBILISATION")));
        // The whole normalised name has to match; one extra word is enough to rule it out.
        QVERIFY(!isConstructionStartName(QStringLiteral("Site mobilisation week")));
        QVERIFY(isConstructionPhaseName(QStringLiteral("Main contract works")));
    }

    // ------------------------------------------------------------ colours and patterns

    void colours_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("ink");
        using A = std::optional<QString>;
        // The ink is dark on a light fill and white on a dark one, so that a pattern stays
        // visible. Text that cannot be read takes the fallback colour, and its ink is white as for
        // navy.
        const QColor dark(0x11, 0x18, 0x27);
        const QColor fallback(0x6C, 0x63, 0xFF);
        QTest::newRow("yellow") << A("FFFF00") << QColor(0xFF, 0xFF, 0x00) << dark;
        QTest::newRow("yellow with hash") << A("#FFFF00") << QColor(0xFF, 0xFF, 0x00) << dark;
        QTest::newRow("navy") << A("1E3A8A") << QColor(0x1E, 0x3A, 0x8A) << QColor(Qt::white);
        // A colour needs exactly six hex digits after at most one leading hash. Five digits, other
        // letters or a second hash all lead to the fallback.
        QTest::newRow("five digits") << A("FFFF0") << fallback << QColor(Qt::white);
        QTest::newRow("none") << A() << fallback << QColor(Qt::white);
        QTest::newRow("six, not hex") << A("GGGGGG") << fallback << QColor(Qt::white);
        QTest::newRow("only the first hash goes") << A("##FFFF00") << fallback << QColor(Qt::white);
    }
    void colours() {
        QFETCH(std::optional<QString>, text);
        QFETCH(QColor, colour);
        QFETCH(QColor, ink);
        QCOMPARE(programmePdfColor(text), colour);
        QCOMPARE(patternContrastInk(text), ink);
    }

    void lightenAndDarken() {
        const QColor base(100, 200, 50);
        // Darkening by 0.5 halves each channel. Comparing rgb() keeps to eight bits a channel,
        // because QColor stores more than that and a computed colour may differ in the part that
        // does not show.
        QCOMPARE(darkenPdfColor(base, 0.5).rgb(), QColor(50, 100, 25).rgb());
        QCOMPARE(darkenPdfColor(base, -1).rgb(), base.rgb()); // clamped to 0
        // Lightening moves each channel part of the way to 255: 51 + 204 / 2 = 153 and 153 + 102 /
        // 2 = 204.
        QCOMPARE(lightenPdfColor(QColor(51, 153, 255), 0.5).rgb(), QColor(153, 204, 255).rgb());
        QCOMPARE(lightenPdfColor(base, 2).rgb(), QColor(Qt::white).rgb()); // clamped to 1
        // QColor stores alpha as a whole number, so 0.5 does not come back exactly and a small
        // tolerance is needed.
        QVERIFY(std::abs(withPdfAlpha(base, 0.5).alphaF() - 0.5) < 0.001);
    }

    void patternNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<BarPattern>("pattern");
        // Case, hyphens and outer blanks do not matter, and one pattern may have several names. A
        // name that is not known gives solid.
        QTest::newRow("Cross-Hatch") << "Cross-Hatch" << BarPattern::crossHatched;
        QTest::newRow("M&E with blanks") << " M&E " << BarPattern::electric;
        QTest::newRow("HVAC") << "HVAC" << BarPattern::ducting;
        QTest::newRow("wood grain") << "Wood Grain" << BarPattern::wood;
        QTest::newRow("stripes") << "stripes" << BarPattern::solid;
    }
    void patternNames() {
        QFETCH(QString, name);
        QFETCH(BarPattern, pattern);
        QCOMPARE(patternFromName(name), pattern);
    }

    void patternShapesStayInsideTheirSequences() {
        // Vertical stripes on a 10 x 11 box: x = 3.2 and 8.0, full height, from the lower edge up.
        const PdfPatternShapes stripes = programmePatternShapes(BarPattern::vertical, 10, 11);
        // Two stripes make four path elements, a move and a line for each. The step is 4.8, so a
        // third stripe would stand at 12.8, outside the 10 wide box.
        QCOMPARE(stripes.strokes.elementCount(), 4);
        QCOMPARE(QPointF(stripes.strokes.elementAt(0)), QPointF(3.2, 0));
        QCOMPARE(QPointF(stripes.strokes.elementAt(3)), QPointF(8.0, 11));
        // Checks: the squares whose column and row add up to an even number.
        const PdfPatternShapes checks = programmePatternShapes(BarPattern::checkered, 8, 8);
        QCOMPARE(checks.fills.boundingRect(), QRectF(0, 0, 8, 8));
        // With squares 4 wide, (1, 1) lies in column 0, row 0 and (5, 5) in column 1, row 1, both
        // even sums, while (5, 1) lies in column 1, row 0 and stays empty.
        QVERIFY(checks.fills.contains(QPointF(1, 1)));
        QVERIFY(!checks.fills.contains(QPointF(5, 1)));
        QVERIFY(checks.fills.contains(QPointF(5, 5)));
        QVERIFY(programmePatternShapes(BarPattern::solid, 10, 11).isEmpty());
        // A box without width gives no shapes, whatever the pattern.
        QVERIFY(programmePatternShapes(BarPattern::hatched, 0, 11).isEmpty());
        const PdfPatternShapes ducting = programmePatternShapes(BarPattern::ducting, 20, 11);
        // Ducting has finer lines with a width of their own, kept apart from the main strokes.
        QCOMPARE(ducting.thinStrokeWidth, 0.38);
        QVERIFY(!ducting.thinStrokes.isEmpty());
    }

    // ------------------------------------------------------------ bars

    void progressFillsSegmentsInOrder() {
        // Segments of 3 and 2 days on 10 pt days: 30 and 20 wide; 40 % of 50 is 20.
        ProgrammeTask task = printTask("t", "Split", day(2026, 3, 2), day(2026, 3, 10), 40);
        // The second segment starts on the eighth day of the range, so it is drawn at x = 70. The
        // task's dates span the gap between the two, but no bar may cover it.
        task.segments = {{day(2026, 3, 2), day(2026, 3, 4), std::nullopt},
                         {day(2026, 3, 9), day(2026, 3, 10), QStringLiteral("Return")}};
        task.trade = QStringLiteral(" Joinery ");
        const ProgrammeBarLayout bar = programmeBarLayout(drawingRange(day(2026, 3, 2), 20), task, 200);
        QCOMPARE(bar.segments.size(), 2);
        // The third number is the filled width. Progress is taken from the joint width of 50 and
        // poured in from the left: all 20 fit into the first segment's 30, so nothing reaches the
        // second.
        QCOMPARE(bar.segments.at(0), (PdfBarSegment{0, 30, 20, QString()}));
        QCOMPARE(bar.segments.at(1), (PdfBarSegment{70, 20, 0, QStringLiteral("Return")}));
        // The strip is 2 pt narrower than the filled part, 18 for 20, and an unfilled segment
        // gives 0 and not a negative width.
        QCOMPARE(progressStripRect(bar.segments.at(0)).width(), 18.0);
        QCOMPARE(progressStripRect(bar.segments.at(1)).width(), 0.0);
        QCOMPARE(progressStripRect(bar.segments.at(0)).top(), 7.58);
        QCOMPARE(bar.tradeLabel, QStringLiteral("Joinery"));
        QCOMPARE(bar.labelWidth, 78.0); // 200 - 90 - 3, capped
        QVERIFY(!bar.notStarted);
    }

    void shortBarsAndLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<int>("progress");
        QTest::addColumn<qreal>("chartWidth");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("notStarted");
        QTest::addColumn<bool>("milestone");
        QTest::addColumn<bool>("label");
        // 30 days: a day is chartWidth / 30 wide; the task is day 10 only.
        QTest::newRow("one day on 1.2 pt days") << "task"
                                                << "Roofing" << 0 << 36.0 << 5.0 << true << false << false;
        QTest::newRow("started") << "task"
                                 << "Roofing" << 5 << 300.0 << 10.0 << false << false << true;
        // Sections and milestones are never marked as not started, even at 0 %. A section shows no
        // label either, although there is room for it.
        QTest::newRow("section never not-started") << "section"
                                                   << "Roofing" << 0 << 300.0 << 10.0 << false << false << false;
        QTest::newRow("milestone by type") << "milestone"
                                           << "Handover" << 0 << 300.0 << 10.0 << false << true << true;
        // The trade alone can make a milestone of an ordinary task; case and outer blanks are
        // ignored.
        QTest::newRow("milestone by trade") << "task"
                                            << " MILESTONE " << 0 << 300.0 << 10.0 << false << true << true;
        QTest::newRow("Summary trade has no label") << "task"
                                                    << "Summary" << 50 << 300.0 << 10.0 << false << false << false;
        // 1.1 pt days: the 5-wide bar ends at 14.9, leaving 15.1 for the label.
        QTest::newRow("label needs over 22 pt") << "task"
                                                << "Roofing" << 50 << 33.0 << 5.0 << false << false << false;
    }
    void shortBarsAndLabels() {
        QFETCH(QString, type);
        QFETCH(QString, trade);
        QFETCH(int, progress);
        QFETCH(qreal, chartWidth);
        QFETCH(qreal, width);
        QFETCH(bool, notStarted);
        QFETCH(bool, milestone);
        QFETCH(bool, label);
        ProgrammeTask task = printTask("t", "Row", day(2026, 3, 10), day(2026, 3, 10), progress, type);
        task.trade = trade;
        // With 30 days from 1 March, the task on 10 March has nine days before it, so its bar
        // starts at nine day widths.
        const ProgrammeBarLayout bar = programmeBarLayout(drawingRange(day(2026, 3, 1), 30), task, chartWidth);
        QCOMPARE(bar.segments.size(), 1);
        // The day width comes from a division, so the bar width is compared with a tolerance.
        QVERIFY(std::abs(bar.segments.first().width - width) < 1e-9);
        QCOMPARE(bar.notStarted, notStarted);
        QCOMPARE(bar.milestone, milestone);
        QCOMPARE(bar.showsLabel(), label);
    }

    // The task's own dates cover the whole range, but its segments lie before and after it. The
    // segments decide, so there must be neither a bar nor a trade label left without one.
    void barsOutsideTheRangeDrawNothing() {
        ProgrammeTask task = printTask("t", "Row", day(2026, 1, 5), day(2026, 6, 5));
        task.trade = QStringLiteral("Roofing");
        task.segments = {{day(2026, 1, 5), day(2026, 1, 9), std::nullopt},
                         {day(2026, 6, 1), day(2026, 6, 5), std::nullopt}};
        const ProgrammeBarLayout bar = programmeBarLayout(drawingRange(day(2026, 3, 1), 30), task, 300);
        QVERIFY(bar.segments.isEmpty());
        QVERIFY(!bar.showsLabel());
    }

    // The side fits 0.46 of the row height, held between 4.8 and 6.8: 14.5 gives 6.67, 18.5 would
    // give 8.51 and is cut, 8 would give 3.68 and is raised. The box fits 1.46 times the side,
    // except in the squeezed row, where 4.8 would give 7.008 and the box stays at 7, one less than
    // the row.
    void milestoneSizes_data() {
        QTest::addColumn<qreal>("rowHeight");
        QTest::addColumn<qreal>("side");
        QTest::addColumn<qreal>("box");
        QTest::newRow("A4") << 14.5 << 6.67 << 9.7382;
        QTest::newRow("A3") << 18.5 << 6.8 << 9.928;
        QTest::newRow("A1") << 24.0 << 6.8 << 9.928;
        QTest::newRow("squeezed row") << 8.0 << 4.8 << 7.0;
    }
    void milestoneSizes() {
        QFETCH(qreal, rowHeight);
        QFETCH(qreal, side);
        QFETCH(qreal, box);
        QVERIFY(std::abs(milestoneDiamondSide(rowHeight) - side) < 1e-9);
        QVERIFY(std::abs(milestoneBoxSize(rowHeight) - box) < 1e-9);
    }

    // ------------------------------------------------------------ shading and today

    void backdrop_data() {
        QTest::addColumn<int>("weekDays");
        QTest::addColumn<bool>("holidaysWorked");
        QTest::addColumn<QList<BackdropShade>>("shades");
        // Thursday 24 December 2026 to Sunday 3 January 2027, 11 days on 110 pt.
        const QColor grey(0xF3, 0xF6, 0xFA);
        const QColor amber(0xFF, 0xF3, 0xD7);
        const QColor green(0xE4, 0xFC, 0xEF);
        // A day is 10 pt wide. Christmas Day, the substitute holiday on Monday 28 December and New
        // Year's Day are amber, weekends are grey, and Saturday 2 January is green as an extra
        // working day. The neighbouring Saturday and Sunday at 20 merge into one shade.
        QTest::newRow("five-day week") << 5 << false
                                       << QList<BackdropShade>{{10, 10, amber}, {20, 20, grey},  {40, 10, amber},
                                                               {80, 10, amber}, {90, 10, green}, {100, 10, grey}};
        // Working through bank holidays changes nothing here: the holidays keep their shade.
        QTest::newRow("holidays worked are still amber")
            << 5 << true << QList<BackdropShade>{{10, 10, amber}, {20, 20, grey},  {40, 10, amber},
                                                 {80, 10, amber}, {90, 10, green}, {100, 10, grey}};
        QTest::newRow("six-day week leaves Saturdays")
            << 6 << false << QList<BackdropShade>{{10, 10, amber}, {30, 10, grey},  {40, 10, amber},
                                                  {80, 10, amber}, {90, 10, green}, {100, 10, grey}};
        // With no weekend left there is no grey, but the extra working date stays green even
        // though Saturdays are worked anyway.
        QTest::newRow("seven-day week") << 7 << false
                                        << QList<BackdropShade>{
                                               {10, 10, amber}, {40, 10, amber}, {80, 10, amber}, {90, 10, green}};
    }
    void backdrop() {
        QFETCH(int, weekDays);
        QFETCH(bool, holidaysWorked);
        QFETCH(QList<BackdropShade>, shades);
        ProgrammeReportOptions options;
        options.workingWeekDays = weekDays;
        options.workBankHolidays = holidaysWorked;
        options.extraWorkingDates = {day(2027, 1, 2)}; // a Saturday worked
        // This period covers the whole range, so if the backdrop took it into account, every
        // expected list would be wrong. Such periods are drawn by nonWorkingOverlays.
        options.nonWorkingPeriods = {{day(2026, 12, 24), day(2027, 1, 3), QStringLiteral("Not part of the backdrop")}};
        QCOMPARE(calendarBackdrop(drawingRange(day(2026, 12, 24), 11), options, 110), shades);
    }

    void todayLine_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<qreal>>("x");
        // The line stands in the middle of its day: with days 10 wide, the first is at 5 and the
        // tenth at 95. Outside the range there is no line, and it is not moved to the edge.
        QTest::newRow("first day") << day(2026, 3, 1) << std::optional<qreal>(5);
        QTest::newRow("last day") << day(2026, 3, 10) << std::optional<qreal>(95);
        QTest::newRow("before") << day(2026, 2, 28) << std::optional<qreal>();
        QTest::newRow("after") << day(2026, 3, 11) << std::optional<qreal>();
    }
    void todayLine() {
        QFETCH(QDate, today);
        QFETCH(std::optional<qreal>, x);
        QCOMPARE(todayLineX(drawingRange(day(2026, 3, 1), 10), today, 100), x);
    }

    // ------------------------------------------------------------ connectors and overlays

    void connectors_data() {
        QTest::addColumn<QList<ProgrammeTask>>("rows");
        QTest::addColumn<QList<QRectF>>("lines");
        QTest::addColumn<QPointF>("arrowDirection");
        // 60 days on 360 pt: 6 pt a day; text columns 100 wide; rows 18 high. elbow 5, tight 4, lane 6.
        const QDate d0 = day(2026, 3, 1);
        const auto at = [&](int offset) { return d0.addDays(offset); };
        // The predecessor ends at 100 + 5 * 6 = 130 and the successor starts there too, so a
        // straight elbow has no room. The line goes 5 out, 12 down into the lane at 21, back to
        // 130 and then 6 down to the row's middle at 27, so the arrow points down.
        QTest::newRow("gap 0 turns back through the lane")
            << QList<ProgrammeTask>{linkedTask("p", at(0), at(4), QString()), linkedTask("s", at(5), at(9), "p")}
            << QList<QRectF>{{130, 9, 5, 1.15}, {135, 9, 1.15, 12}, {130, 21, 5, 1.15}, {130, 21, 1.15, 6}}
            << QPointF(0, 1);
        // The successor starts at 100 + 15 * 6 = 190 and the turn is 5 before it, at 185. The
        // first stretch is therefore 55 long.
        QTest::newRow("ten days turns 5 before the successor")
            << QList<ProgrammeTask>{linkedTask("p", at(0), at(4), QString()), linkedTask("s", at(15), at(19), "p")}
            << QList<QRectF>{{130, 9, 55, 1.15}, {185, 9, 1.15, 18}, {185, 27, 5, 1.15}} << QPointF(1, 0);
        // A gap of 6 is too small for the elbow of 5 plus the tight space of 4, so the line turns
        // in the middle, 3 from either end.
        QTest::newRow("one day turns halfway")
            << QList<ProgrammeTask>{linkedTask("p", at(0), at(4), QString()), linkedTask("s", at(6), at(9), "p")}
            << QList<QRectF>{{130, 9, 3, 1.15}, {133, 9, 1.15, 18}, {133, 27, 3, 1.15}} << QPointF(1, 0);
        // This task has plain predecessor ids and no dependency entries. It must give the same
        // lines as the finish to start link above.
        ProgrammeTask legacy = printTask("s", "s", at(15), at(19));
        legacy.predecessorIds = {QStringLiteral("p")};
        QTest::newRow("legacy predecessor ids link finish to start")
            << QList<ProgrammeTask>{linkedTask("p", at(0), at(4), QString()), legacy}
            << QList<QRectF>{{130, 9, 55, 1.15}, {185, 9, 1.15, 18}, {185, 27, 5, 1.15}} << QPointF(1, 0);
        // The mirror image of the first case. Rectangles keep their upper left corner, so the
        // upward stretch from 27 to 15 is listed with y = 15.
        QTest::newRow("successor above turns up")
            << QList<ProgrammeTask>{linkedTask("s", at(5), at(9), "p"), linkedTask("p", at(0), at(4), QString())}
            << QList<QRectF>{{130, 27, 5, 1.15}, {135, 15, 1.15, 12}, {130, 15, 5, 1.15}, {130, 9, 1.15, 6}}
            << QPointF(0, -1);
        // A link is drawn only when both tasks are among the rows, so a predecessor elsewhere
        // gives no connector and no stub.
        QTest::newRow("predecessor not on the page")
            << QList<ProgrammeTask>{linkedTask("s", at(5), at(9), "elsewhere")} << QList<QRectF>() << QPointF();
        QTest::newRow("section predecessor")
            << QList<ProgrammeTask>{printTask("p", "p", at(0), at(4), 0, QStringLiteral("section")),
                                    linkedTask("s", at(5), at(9), "p")}
            << QList<QRectF>() << QPointF();
    }
    void connectors() {
        QFETCH(QList<ProgrammeTask>, rows);
        QFETCH(QList<QRectF>, lines);
        QFETCH(QPointF, arrowDirection);
        const auto connectors = programmeConnectors(drawingRange(day(2026, 3, 1), 60), rows, 360, 100, 18);
        // Rows without lines expect no connector at all, and the early return keeps first() and
        // the unused arrow direction out of play.
        if (lines.isEmpty()) {
            QVERIFY(connectors.isEmpty());
            return;
        }
        QCOMPARE(connectors.size(), 1);
        const ProgrammeConnector &connector = connectors.first();
        QCOMPARE(connector.lines.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF got = connector.lines.at(i);
            const QRectF want = lines.at(i);
            // Positions are compared by value with a small tolerance, and the message prints the
            // line that was drawn, since a bare failure would not tell which of the stretches is
            // off.
            QVERIFY2(std::abs(got.x() - want.x()) < 1e-6 && std::abs(got.y() - want.y()) < 1e-6 &&
                         std::abs(got.width() - want.width()) < 1e-6 && std::abs(got.height() - want.height()) < 1e-6,
                     qPrintable(QStringLiteral("line %1: %2,%3 %4x%5")
                                    .arg(i)
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(got.width())
                                    .arg(got.height())));
        }
        // The tip sits at the successor's end point, the head's other corners 6 back along the line.
        const QPolygonF arrow = connector.arrow;
        QCOMPARE(arrow.size(), 3);
        // This vector runs from the tip to the middle of the arrow's back, so it points against
        // the direction of travel. Divided by its length and added to the expected direction it
        // must give zero, as -1 + 1 does for an arrow to the right.
        const QPointF base = (arrow.at(1) + arrow.at(2)) / 2 - arrow.at(0);
        const qreal length = std::hypot(base.x(), base.y());
        QVERIFY(std::abs(base.x() / length + arrowDirection.x()) < 1e-6);
        QVERIFY(std::abs(base.y() / length + arrowDirection.y()) < 1e-6);
    }

    void overlays() {
        // 10 days on 100 pt from 1 March; three rows of 18.
        const ProgrammeRange range = drawingRange(day(2026, 3, 1), 10);
        // The first period begins before the range and the last ends after it, so both are cut to
        // the days shown. The middle one lies wholly outside and drops out, which makes the third
        // period the second overlay.
        const QList<ProgrammeNonWorkingPeriod> periods{{day(2026, 2, 26), day(2026, 3, 2), QStringLiteral("Cut")},
                                                       {day(2026, 3, 12), day(2026, 3, 20), QStringLiteral("Outside")},
                                                       {day(2026, 3, 9), day(2026, 3, 15), QStringLiteral("End")}};
        const auto overlays = nonWorkingOverlays(range, periods, 3, 100, 40, 18);
        QCOMPARE(overlays.size(), 2);
        // 1 and 2 March remain: 20 wide, starting after the text columns at 40, and 3 * 18 = 54
        // high.
        QCOMPARE(overlays.at(0).block, QRectF(40, 0, 20, 54));
        // 9 and 10 March remain, starting at 40 + 8 * 10 = 120.
        QCOMPARE(overlays.at(1).block, QRectF(120, 0, 20, 54));
        // Two day lines and four row lines each.
        QCOMPARE(overlays.at(0).grid.size(), 2 + 4);
        // Lines are set 0.35 inside the edge they mark: the first day ends at 50 and the rows end
        // at 54, giving 49.65 and 53.65.
        QCOMPARE(overlays.at(0).grid.first(), QLineF(49.65, 0, 49.65, 54));
        QCOMPARE(overlays.at(0).grid.last().y1(), 53.65);
        // Without rows there is no height to cover, so there are no overlays.
        QVERIFY(nonWorkingOverlays(range, periods, 0, 100, 40, 18).isEmpty());
    }

    // ------------------------------------------------------------ trade key

    void tradeLegendOncePerTrade() {
        QList<ProgrammeTask> tasks;
        // Colour and pattern are optional here so that a row can leave them out and show what the
        // key puts in their place.
        const auto traded = [](const QString &id, const QString &trade, const std::optional<QString> &colour,
                               const std::optional<QString> &pattern, const QString &type = QStringLiteral("task")) {
            ProgrammeTask task = printTask(id, id, day(2026, 3, 2), day(2026, 3, 6), 0, type);
            task.trade = trade;
            task.barColor = colour;
            task.barPattern = pattern;
            return task;
        };
        tasks << traded("1", " Roofing ", QStringLiteral("#1E3A8A"), std::nullopt)
              << traded("2", "ROOFING", QStringLiteral("FF0000"), QStringLiteral("hatched"))
              << traded("3", "Summary", QStringLiteral("00FF00"), std::nullopt)
              << traded("4", "Structure", QStringLiteral("00FF00"), std::nullopt, QStringLiteral("section"))
              << traded("5", "  ", QStringLiteral("00FF00"), std::nullopt)
              << traded("6", "M&E", QStringLiteral("FFFF00"), QStringLiteral("m&e"));
        const auto legend = programmeTradeLegend(tasks);
        // Roofing is listed once, since case and outer blanks do not make a new trade. Summary
        // rows, sections and blank trades get no entry, although they carry a colour of their own.
        QCOMPARE(legend.size(), 2);
        QCOMPARE(legend.at(0).name, QStringLiteral("Roofing"));
        // The first task of a trade decides its spelling, colour and pattern, so the second one's
        // red and hatching are ignored. The colour text stays as written, hash included, and a
        // missing pattern reads as solid.
        QCOMPARE(legend.at(0).colourText, QStringLiteral("#1E3A8A"));
        QCOMPARE(legend.at(0).colour, QColor(0x1E, 0x3A, 0x8A));
        QCOMPARE(legend.at(0).pattern, QStringLiteral("solid"));
        QCOMPARE(legend.at(1).pattern, QStringLiteral("m&e"));
    }

    void tradeKeyWrapsItsEntries() {
        const auto metrics = ProgrammePageMetrics::forFormat(QSizeF(841.89, 595.28)); // item 88 wide
        // 300 wide: entries from x = 54 to 292 hold two items (54, 148) a line.
        const TradeKeyLayout layout = programmeTradeKeyLayout(3, 1, metrics, 300);
        QCOMPARE(layout.entries.size(), 4);
        QCOMPARE(layout.entries.at(0).box, QRectF(54, 5, 88, 10));
        QCOMPARE(layout.entries.at(1).box, QRectF(148, 5, 88, 10));
        QCOMPARE(layout.entries.at(2).box, QRectF(54, 18, 88, 10));
        QCOMPARE(layout.entries.at(3).periodIndex, 0);
        // The period comes after the trades and is 2.2 items wide, 193.6. Beside the third trade
        // it would end at 341.6, so it takes a line of its own at 31.
        QCOMPARE(layout.entries.at(3).box.topLeft(), QPointF(54, 31));
        QCOMPARE(layout.entries.at(3).box.width(), 2.2 * 88);
        // The last line starts at 31 and is 10 high, with 5 below it as there is above the first.
        // With no entries the height is 0, not just the two margins.
        QCOMPARE(layout.height, 46.0);
        QCOMPARE(programmeTradeKeyLayout(0, 0, metrics, 300).height, 0.0);
        QCOMPARE(nonWorkingPeriodKeyText({day(2026, 8, 3), day(2026, 8, 14), QStringLiteral("Summer")}),
                 QStringLiteral("No working period - Summer: 3 Aug 26 - 14 Aug 26"));
    }

    // ------------------------------------------------------------ options as stored

    void optionsRoundTrip() {
        ProgrammeReportOptions options;
        options.projectName = QStringLiteral("Riverside School");
        options.projectAddress = QString(); // empty stays empty, unlike absent
        options.revision = QStringLiteral("C2");
        options.weekNumber = QStringLiteral("Week 07");
        options.siteManagerTitle = QStringLiteral("Site Lead");
        options.siteManagerEmail = QStringLiteral("sam@example.com");
        // The length is given because these bytes are no plain text. JSON cannot hold raw bytes,
        // so they must survive being turned into text and back.
        options.companyLogoBytes = QByteArray("\x89PNG\r\n", 6);
        options.printStartDate = day(2026, 5, 1);
        options.startOnSiteDate = day(2026, 3, 4);
        options.workingWeekDays = 6;
        options.workBankHolidays = true;
        options.extraWorkingDates = {day(2026, 8, 31), day(2026, 5, 4)};
        options.nonWorkingPeriods = {{day(2026, 12, 24), day(2027, 1, 4), QStringLiteral("Christmas")}};
        options.showProgrammeFocus = false;
        options.hideCompletedTasks = true;
        options.showPlannedColumn = false;
        const QJsonObject json = options.toJson();
        // Through text, as a settings store keeps it.
        const QJsonObject stored = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        QCOMPARE(ProgrammeReportOptions::fromJson(stored), options);
        // An empty object must give the same options as a fresh value, so settings that were never
        // stored read as the defaults.
        QCOMPARE(ProgrammeReportOptions::fromJson(QJsonObject()), ProgrammeReportOptions());
        // Unreadable values fall back one by one.
        QJsonObject broken = json;
        // Each spoilt value has its own way of being wrong: a number that is not whole, a text
        // where a boolean belongs, a text that is no date and one that is no image data.
        broken.insert(QStringLiteral("workingWeekDays"), 6.5);
        broken.insert(QStringLiteral("showTradeKey"), QStringLiteral("false"));
        broken.insert(QStringLiteral("printStartDate"), QStringLiteral("someday"));
        broken.insert(QStringLiteral("companyLogoBytes"), QStringLiteral("***"));
        const ProgrammeReportOptions read = ProgrammeReportOptions::fromJson(broken);
        QCOMPARE(read.workingWeekDays, 5);
        // The text "false" is not taken for the boolean false, so the key keeps its default and is
        // shown.
        QVERIFY(read.showTradeKey);
        QVERIFY(!read.printStartDate);
        QVERIFY(!read.companyLogoBytes);
        // One unreadable value must not cost the user the others: the revision is still read.
        QCOMPARE(read.revision, options.revision);
    }

    void optionsTakeACalendar() {
        ProgrammeWorkingCalendar calendar;
        calendar.workingWeekDays = 7;
        calendar.extraWorkingDates = {day(2026, 8, 31), day(2026, 5, 4)};
        calendar.nonWorkingPeriods = {{day(2026, 8, 3), day(2026, 8, 14), QStringLiteral("Summer")}};
        const ProgrammeReportOptions options = ProgrammeReportOptions().withCalendar(calendar);
        QCOMPARE(options.workingWeekDays, 7);
        // The calendar lists August before May; withCalendar puts the dates in ascending order.
        QCOMPARE(options.extraWorkingDates, (QList<QDate>{day(2026, 5, 4), day(2026, 8, 31)}));
        QCOMPARE(options.nonWorkingPeriods, calendar.nonWorkingPeriods);
    }

    void sheetTexts_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<ProgrammePageSize>("expectedSize");
        QTest::addColumn<ProgrammePageOrientation>("expectedOrientation");
        using S = ProgrammePageSize;
        using O = ProgrammePageOrientation;
        QTest::newRow("A4 portrait") << "A4"
                                     << "Portrait" << S::a4 << O::portrait;
        QTest::newRow("A1 landscape") << "A1"
                                      << "Landscape" << S::a1 << O::landscape;
        // Texts that are not known fall back to A3 and landscape, each on its own.
        QTest::newRow("unknown") << "Letter"
                                 << "Upright" << S::a3 << O::landscape;
    }
    void sheetTexts() {
        QFETCH(QString, size);
        QFETCH(QString, orientation);
        QFETCH(ProgrammePageSize, expectedSize);
        QFETCH(ProgrammePageOrientation, expectedOrientation);
        QCOMPARE(programmePageSizeFromText(size), expectedSize);
        QCOMPARE(programmePageOrientationFromText(orientation), expectedOrientation);
        // The way back is checked for known texts only, because a fallback writes the name of the
        // size it fell back to and not the text that was read.
        if (size != QLatin1String("Letter")) {
            QCOMPARE(programmePageSizeText(expectedSize), size);
            QCOMPARE(programmePageOrientationText(expectedOrientation), orientation);
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgrammePrintDrawing)
#include "test_programme_print_drawing.moc"
