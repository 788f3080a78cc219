// The chart's painters: bar patterns drawn over a bar (nothing for solid), and dependency arrows
// routed between rows, checked by their geometry and by what lands in an image.

#include "features/planner/presentation/planner_painters.h"

#include <QImage>
#include <QPainter>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Day 0 of the chart. A date's left edge is its offset from here times the day width, so day 6 at
// 24 pixels a day begins at x 144.
const QDate windowStart(2026, 6, 1);

// Days are offsets from windowStart and the end day is included: a row of days 6 to 10 at 24
// pixels a day finishes at (10 + 1) * 24 = 264.
PlannerItem chartRow(qint64 id, int startDay, int endDay, QList<TaskDependency> links = {}) {
    PlannerItem row = PlannerItem::make(id, QStringLiteral("Row"), QStringLiteral("Joinery"), ItemType::task,
                                        windowStart.addDays(startDay), windowStart.addDays(endDay), 0, id, 0xFFB7791F);
    row.dependencies = std::move(links);
    return row;
}

// Both segment indexes stay unset, which ties the link to the whole bar at either end.
TaskDependency chartLink(qint64 predecessor, DependencyType type = DependencyType::finishStart) {
    TaskDependency link;
    link.predecessorId = predecessor;
    link.type = type;
    return link;
}

// Each call makes a new object with the same dates. The repaint check tells such objects apart, so
// a test that wants "unchanged" has to keep one pointer and pass it again.
std::shared_ptr<const PlannerDateWindow> chartWindow() {
    return std::make_shared<const PlannerDateWindow>(PlannerDateWindow{windowStart, windowStart.addDays(60)});
}

// A new QImage holds uninitialised memory; without the fill, paintedPixels would count leftovers
// as paint.
QImage blankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Any alpha above 0 counts, faint antialiased edges included, so the image must have started fully
// transparent.
int paintedPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

class TestPlannerPainters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The link leaves row 1 at x 264. The tip stops 2 pixels before the successor's bar: a start
    // on day 12 gives 12 * 24 - 2 = 286. The cells are written as doubles because QTest wants the
    // streamed type to match the column.
    void arrowRouting_data() {
        QTest::addColumn<int>("successorStart");
        QTest::addColumn<double>("endX");
        QTest::addColumn<double>("elbowX");
        QTest::addColumn<bool>("backward");
        // Day 11 begins at 264, just where the predecessor finishes, so the tip at 262 lies behind
        // the start. The line first runs out 16.8 to 280.8, then turns back.
        QTest::newRow("next day: a backward loop") << 11 << 262.0 << 280.8 << true;
        // (264 + 286) / 2 = 275.
        QTest::newRow("two days on: elbow at the midpoint") << 12 << 286.0 << 275.0 << false;
        // The midpoint would be 299, but on a longer run the elbow sits 15.6 before the tip: 334 -
        // 15.6 = 318.4.
        QTest::newRow("four days on: elbow before the bar") << 14 << 334.0 << 318.4 << false;
    }
    void arrowRouting() {
        QFETCH(int, successorStart);
        QFETCH(double, endX);
        QFETCH(double, elbowX);
        QFETCH(bool, backward);
        const DependencyArrowPainter painter(
            {chartRow(1, 6, 10), chartRow(2, successorStart, successorStart + 2, {chartLink(1)})}, chartWindow(), 24);
        const QList<DependencyArrow> arrows = painter.arrows(1000);
        QCOMPARE(arrows.size(), 1);
        const DependencyArrow &arrow = arrows.first();
        QCOMPARE(arrow.path.first(), QPointF(264, 25));
        QCOMPARE(arrow.tip, QPointF(endX, 81));
        // QCOMPARE allows doubles a small tolerance, so 280.8 and 318.4 need not match to the last
        // bit.
        QCOMPARE(arrow.path.at(1).x(), elbowX);
        if (backward) {
            QCOMPARE(arrow.path.size(), 5);
            QCOMPARE(arrow.path.at(2), QPointF(elbowX, 69)); // 12 short of the successor's line
            // Same x as the tip and 12 above it, so the head points straight down.
            QCOMPARE(arrow.headFrom, QPointF(endX, 69));
        } else {
            QCOMPARE(arrow.path.size(), 4);
            QCOMPARE(arrow.headFrom, QPointF(elbowX, 81)); // horizontal into the bar
        }
    }

    void successorAboveItsPredecessor() {
        // Row 1 (top) follows row 2 (below it).
        const DependencyArrowPainter backward({chartRow(1, 11, 12, {chartLink(2)}), chartRow(2, 6, 10)}, chartWindow(),
                                              24);
        // The link now climbs from y 81 to y 25, so the turn lies below the tip, at 25 + 12 = 37,
        // where a descending loop turns at 81 - 12 = 69.
        const DependencyArrow loop = backward.arrows(1000).first();
        QCOMPARE(loop.path.first(), QPointF(264, 81));
        QCOMPARE(loop.headFrom, QPointF(262, 37)); // approaching from below: ey + 12
        // A short start-to-start link up to the row above: a forward run with its elbow half-way.
        const DependencyArrowPainter upwards(
            {chartRow(1, 10, 12, {chartLink(2, DependencyType::startStart)}), chartRow(2, 9, 10)}, chartWindow(), 12);
        // At 12 pixels a day the link runs from 9 * 12 = 108 to 10 * 12 - 2 = 118, which puts the
        // elbow at 113.
        const DependencyArrow rising = upwards.arrows(1000).first();
        QCOMPARE(rising.path.first().x(), 108.0);
        QCOMPARE(rising.tip, QPointF(118, 25));
        QCOMPARE(rising.headFrom, QPointF(113, 25));
    }

    void linkEndsFollowTypeAndSegment() {
        // At 10 pixels a day the whole bar spans x 20 to 100 and its first segment 20 to 40. The
        // link ends are the bare edges; the 2 pixel gap at the tip is not part of them.
        PlannerItem split = chartRow(1, 2, 9);
        split.segments = {{windowStart.addDays(2), windowStart.addDays(3), {}},
                          {windowStart.addDays(8), windowStart.addDays(9), {}}};
        const DependencyArrowPainter painter({split}, chartWindow(), 10);
        TaskDependency link = chartLink(1, DependencyType::finishFinish);
        QCOMPARE(painter.xForLinkStart(split, link), 100.0);
        link.predecessorSegmentIndex = 0;
        QCOMPARE(painter.xForLinkStart(split, link), 40.0);
        // Start-to-finish leaves from the predecessor's start and arrives at the successor's
        // finish. The predecessor's segment index has no effect on the arriving end, which stays
        // at 100 until the successor's own index is set.
        link.type = DependencyType::startFinish;
        QCOMPARE(painter.xForLinkStart(split, link), 20.0);
        QCOMPARE(painter.xForLinkEnd(split, link), 100.0);
        link.successorSegmentIndex = 0;
        QCOMPARE(painter.xForLinkEnd(split, link), 40.0);
        link.successorSegmentIndex = 7; // not a segment: the whole bar
        link.type = DependencyType::startStart;
        QCOMPARE(painter.xForLinkEnd(split, link), 20.0);
    }

    void hiddenAndSectionLinksAreNotDrawn() {
        PlannerItem section = chartRow(3, 0, 20);
        section.type = ItemType::section;
        // Link 3 leads to a section and link 99 to no row at all; both are skipped, and neither
        // stops the painting.
        const DependencyArrowPainter painter({section, chartRow(1, 2, 4, {chartLink(3), chartLink(99)})}, chartWindow(),
                                             24);
        QVERIFY(painter.arrows(1000).isEmpty());
        QImage image = blankImage(400, 120);
        QPainter canvas(&image);
        painter.paint(canvas, image.size());
        canvas.end();
        QCOMPARE(paintedPixels(image), 0);
    }

    void arrowsLandInTheImage() {
        // The route runs along y 25 from 264 to 318.4, down to y 81 and right to 334. The three
        // points sample one stretch each, and (200, 60) lies left of them all.
        const DependencyArrowPainter painter({chartRow(1, 6, 10), chartRow(2, 14, 16, {chartLink(1)})}, chartWindow(),
                                             24);
        QImage image = blankImage(400, 120);
        QPainter canvas(&image);
        painter.paint(canvas, image.size());
        canvas.end();
        // On the horizontal run of the predecessor's line and at the head, in the link colour.
        for (const QPoint &point : {QPoint(290, 25), QPoint(318, 60), QPoint(330, 81)}) {
            // Thresholds instead of an exact colour leave room for partly covered pixels, such as
            // those of the vertical run at x 318.4.
            const QColor colour = image.pixelColor(point);
            QVERIFY2(colour.alpha() > 100 && colour.red() > 150 && colour.green() < 90,
                     qPrintable(QString::number(point.x())));
        }
        QCOMPARE(qAlpha(image.pixel(200, 60)), 0);
    }

    void repaintOnlyWhenSomethingShownChanges() {
        const auto window = chartWindow();
        const QList<PlannerItem> rows{chartRow(1, 6, 10), chartRow(2, 14, 16, {chartLink(1)})};
        const DependencyArrowPainter painter(rows, window, 24);
        QVERIFY(!DependencyArrowPainter(rows, window, 24).shouldRepaint(painter));
        QVERIFY(DependencyArrowPainter(rows, window, 22).shouldRepaint(painter));
        // The dates are equal but the object is another one, and that alone asks for a repaint.
        QVERIFY(DependencyArrowPainter(rows, chartWindow(), 24).shouldRepaint(painter));
        // Writing through operator[] detaches this copy, so rows, and the painter built from it,
        // keep a lag of 0.
        QList<PlannerItem> relinked = rows;
        relinked[1].dependencies.first().lagDays = 2;
        QVERIFY(DependencyArrowPainter(relinked, window, 24).shouldRepaint(painter));
        // The signature holds id, type, start and end in milliseconds, then predecessor, type, lag
        // and the two segment indexes for a link, with null for an unset one. startOfDay uses
        // local time, so the expected numbers are computed here instead of written out.
        QCOMPARE(dependencyPaintSignature({rows.at(1)}),
                 QStringLiteral("2:task:%1-%2:1/finish_start/0/null/null,|")
                     .arg(windowStart.addDays(14).startOfDay().toMSecsSinceEpoch())
                     .arg(windowStart.addDays(16).startOfDay().toMSecsSinceEpoch()));
    }

    void patterns_data() {
        QTest::addColumn<int>("pattern");
        // Walks the enum by number, so it relies on solid being the first value, horizontal the
        // last and no gaps between them.
        for (int pattern = int(BarPattern::solid); pattern <= int(BarPattern::horizontal); ++pattern) {
            QTest::newRow(qPrintable(QString::number(pattern))) << pattern;
        }
    }
    void patterns() {
        QFETCH(int, pattern);
        const auto barPattern = static_cast<BarPattern>(pattern);
        QImage image = blankImage(120, 24);
        QPainter canvas(&image);
        PatternPainter(0xFF0EA5E9, barPattern).paint(canvas, image.size());
        canvas.end();
        if (barPattern == BarPattern::solid) {
            QCOMPARE(paintedPixels(image), 0);
            return;
        }
        // Every texture covers the bar without filling it.
        const int painted = paintedPixels(image);
        // More than 120 pixels is more than one full line across the image; fewer than 120 * 24 =
        // 2880 leaves some of it bare.
        QVERIFY2(painted > 120 && painted < 120 * 24, qPrintable(QString::number(painted)));
        QVERIFY(PatternPainter(0xFF0EA5E9, barPattern).shouldRepaint(PatternPainter(0xFF0EA5E9, BarPattern::solid)));
        QVERIFY(!PatternPainter(0xFF0EA5E9, barPattern).shouldRepaint(PatternPainter(0xFF0EA5E9, barPattern)));
    }

    void horizontalStripesSitOnTheirLines() {
        QImage image = blankImage(40, 24);
        QPainter canvas(&image);
        // The lines are 7 apart, so a fourth would fall at y 26, outside the 24 pixel height.
        PatternPainter(0xFF000000, BarPattern::horizontal).paint(canvas, image.size());
        canvas.end();
        // Lines at y = 5, 12 and 19; nothing half-way between them.
        for (const int y : {5, 12, 19}) {
            QVERIFY(qAlpha(image.pixel(20, y)) > 100);
        }
        QCOMPARE(qAlpha(image.pixel(20, 8)), 0);
        QCOMPARE(qAlpha(image.pixel(20, 1)), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerPainters)
#include "test_planner_painters.moc"
