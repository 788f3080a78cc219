// A Gantt bar's strips painted as shapes of their own: each must paint what the same strip filled
// through a clip to the bar's rounded shape paints, at the ends, across them and in between. And the
// chart cell, which keeps its bars as pictures, must draw a changed bar as it is now.

#include "features/master_programme/presentation/gantt_bar_shape.h"
#include "features/master_programme/presentation/master_programme_cells.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionViewItem>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;

// Lets a whole chart line be a test column, which is stored as a QVariant.
Q_DECLARE_METATYPE(pellorin::master_programme::MasterProgrammeLine)

namespace {

// Both the reference clip and the strip under test use this radius; if they differed, the
// comparison would fail at the corners.
constexpr double barRadius = 8;

// Opaque white and large enough to leave a margin round the bars, so paint that spills outside a
// bar shows up as a difference.
QImage canvas() {
    QImage image(160, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The largest difference of any channel of any pixel, and how many pixels differ by more than
// an antialiased edge's rounding.
std::pair<int, int> difference(const QImage &a, const QImage &b) {
    int largest = 0;
    int many = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Alpha is left out because both images start opaque, so any difference in what was
            // painted shows in the colours.
            const int d =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            largest = std::max(largest, d);
            many += d > 24 ? 1 : 0;
        }
    }
    return {largest, many};
}

// The starting point for every changed line. Its dates are fixed so that the bar lies at the same
// place in each run.
MasterProgrammeLine chartLine() {
    MasterProgrammeLine line;
    line.row.project.id = QStringLiteral("p1");
    line.row.project.projectName = QStringLiteral("Smith & Sons Warehouse Roof & Cladding");
    line.row.project.siteManagerName = QStringLiteral("Sam Lee");
    line.row.start = QDate(2025, 3, 3);
    line.row.finish = QDate(2025, 4, 25);
    line.row.plannedProgress = 40;
    line.row.actualProgress = 35;
    line.row.lastReportDate = QDateTime(QDate(2025, 3, 14), QTime(9, 0));
    return line;
}

// The window, today, size, font and palette are the same for each call, so two pictures can differ
// only through the line or through a kept picture.
QImage paintedChart(const MasterProgrammeLine &line) {
    MasterProgrammeCellContext context;
    context.window = TimelineWindow::fromStart(QDate(2025, 2, 26));
    context.today = QDate(2025, 3, 19);
    // The column's enum value is the index into the widths, so the order of the two must agree.
    const int width = masterProgrammeColumnWidths.at(size_t(MasterProgrammeColumn::gantt));
    QImage image(width, masterProgrammeLineHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.font = QApplication::font();
    option.palette = QApplication::palette();
    paintMasterProgrammeCell(painter, option, MasterProgrammeColumn::gantt, line, context);
    return image;
}

} // namespace

class TestGanttBarShape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The strip limits are x positions, not offsets into the bar. The main bar runs from 10.3 to
    // 130.7, so its curves cover 10.3 to 18.3 and 122.7 to 130.7. Fractional positions bring
    // partly covered pixels into the comparison.
    void aStripPaintsAsTheBarClippedToItsShape_data() {
        QTest::addColumn<QRectF>("bar");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        const QRectF bar(10.3, 15, 120.4, 34);
        QTest::newRow("the whole bar") << bar << bar.left() << bar.right();
        QTest::newRow("past both ends") << bar << 0.0 << 159.0;
        QTest::newRow("the progress stripe at the start") << bar << bar.left() << bar.left() + 5;
        QTest::newRow("from inside the start's curve to the middle") << bar << 13.7 << 70.2;
        QTest::newRow("from the middle into the end's curve") << bar << 60.5 << 127.1;
        QTest::newRow("inside the end's curve only") << bar << 125.0 << 129.9;
        QTest::newRow("the middle only") << bar << 40.25 << 90.75;
        // Two radii make 16 but this bar is 11 wide, so its end curves cannot both have their full
        // width. It runs from 20.5 to 31.5, and 26 is its middle.
        QTest::newRow("a bar narrower than its ends' curves") << QRectF(20.5, 15, 11, 34) << 20.5 << 26.0;
        QTest::newRow("all of a narrow bar") << QRectF(20.5, 15, 11, 34) << 0.0 << 40.0;
    }
    void aStripPaintsAsTheBarClippedToItsShape() {
        QFETCH(QRectF, bar);
        QFETCH(double, from);
        QFETCH(double, to);
        // The colour is translucent, so an area painted twice would come out darker and be
        // noticed.
        const QColor fill(20, 90, 160, 200);

        QImage clipped = canvas();
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&clipped);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath frame;
            frame.addRoundedRect(bar, barRadius, barRadius);
            painter.setClipPath(frame);
            // A strip that reaches an end of the bar is the bar's own edge there, cut once.
            const double left = from <= bar.left() ? bar.left() - 10 : from;
            const double right = to >= bar.right() ? bar.right() + 10 : to;
            // The rectangle reaches 10 beyond the bar above and below, so the top and bottom edges
            // are made by the clip alone.
            painter.fillRect(QRectF(left, bar.top() - 10, right - left, bar.height() + 20), fill);
        }
        QImage shaped = canvas();
        {
            QPainter painter(&shaped);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(ganttBarStrip(bar, barRadius, from, to), fill);
        }
        // If nothing had been painted, two blank images would agree and the test would pass for no
        // reason.
        QVERIFY(clipped != canvas());
        const auto [largest, many] = difference(clipped, shaped);
        // Antialiased edges may round apart by a few levels; a square or missing end differs by far more.
        QVERIFY2(largest <= 40 && many == 0,
                 qPrintable(QStringLiteral("largest %1, %2 pixels").arg(largest).arg(many)));
    }

    void aChangedBarIsDrawnAsItIsNow_data() {
        QTest::addColumn<MasterProgrammeLine>("changed");
        MasterProgrammeLine renamed = chartLine();
        renamed.row.project.projectName = QStringLiteral("Quayside Offices");
        MasterProgrammeLine behind = chartLine();
        behind.row.actualProgress = 10;
        MasterProgrammeLine covered = chartLine();
        covered.row.siteManagerCoverPeriods = {
            {QStringLiteral("Priya Chandrasekaran"), QDate(2025, 3, 17), QDate(2025, 3, 28)}};
        // The cover is set in two places, the row's periods and the line's own list, and both are
        // kept equal here.
        covered.cover = covered.row.siteManagerCoverPeriods;
        MasterProgrammeLine otherManager = chartLine();
        otherManager.row.project.siteManagerName = QStringLiteral("Alexandra Montgomery-Whitfield");
        MasterProgrammeLine later = chartLine();
        later.row.start = later.row.start.addDays(1);
        QTest::newRow("renamed") << renamed;
        QTest::newRow("fallen behind") << behind;
        QTest::newRow("covered for two weeks") << covered;
        QTest::newRow("another site manager") << otherManager;
        QTest::newRow("starting a day later") << later;
    }
    // The order matters. The changed line is painted once while the old line's picture may still
    // be cached, then again from an empty cache. If a change such as a new name did not lead to a
    // new picture, the first would still show the old bar and differ from the second.
    void aChangedBarIsDrawnAsItIsNow() {
        QFETCH(MasterProgrammeLine, changed);
        QPixmapCache::clear();
        const QImage before = paintedChart(chartLine());
        // The second painting may come from the cache and must match the first pixel for pixel.
        QCOMPARE(paintedChart(chartLine()), before);
        const QImage kept = paintedChart(changed);
        QPixmapCache::clear();
        const QImage fresh = paintedChart(changed);
        // Makes sure that the change is visible at all; otherwise a stale picture would pass the
        // comparison below.
        QVERIFY(fresh != before);
        QCOMPARE(kept, fresh);
    }

    void aStripOutsideTheBarIsEmpty() {
        const QRectF bar(10, 15, 100, 34);
        // The bar ends at 110, so 120 to 150 lies wholly beyond it. The next strip is inside the
        // bar but has no width, and must be empty too.
        QVERIFY(ganttBarStrip(bar, barRadius, 120, 150).isEmpty());
        QVERIFY(ganttBarStrip(bar, barRadius, 50, 50).isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestGanttBarShape)
#include "test_gantt_bar_shape.moc"
