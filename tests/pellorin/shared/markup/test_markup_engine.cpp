// The shared markup engine: the stroke model's drag rules and history, the painter's layer order
// and dimension drawing checked on rendered pixels, the canvas's cached layers against a plain
// paint, and the export.

#include "shared/markup/markup_canvas.h"
#include "shared/markup/markup_engine.h"

#include <QPainter>
#include <QTest>

#include "test_registry.h"

namespace {
namespace markupenginetest {

using namespace pellorin;
using namespace pellorin::markup;

// QRgb puts alpha in the top byte, so the leading FF makes both colours opaque.
constexpr QRgb rose = 0xFFE11D48;
constexpr QRgb blue = 0xFF2563EB;

// Builds a stroke without going through MarkupModel::start, so the width is kept exactly as given:
// a highlighter has to be passed at its widened size, not at the pen size.
MarkupStroke stroke(MarkupMode mode, QList<QPointF> points, QRgb colour, qreal width,
                    std::optional<QString> label = std::nullopt) {
    MarkupStroke s;
    s.mode = mode;
    s.points = std::move(points);
    s.colour = colour;
    s.width = width;
    s.label = std::move(label);
    return s;
}

// One image pixel stands for one stroke unit, so the tests can probe pixels at the same
// coordinates they give the strokes. The painter is ended before the image is handed back, so
// nothing is still painting on it.
QImage paintedOnWhite(const QList<MarkupStroke> &strokes, QSize size = QSize(120, 80)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintStrokes(painter, strokes);
    painter.end();
    return image;
}

// The colour a 0.22 rose wash leaves on white.
QColor roseWashOnWhite() {
    // Source-over on opaque white, channel by channel: red 225 gives 225 * 0.22 + 255 * 0.78 =
    // 248.4, so 248; green 29 gives 205 and blue 72 gives 215.
    const QColor r = QColor::fromRgba(rose);
    const auto mix = [](int channel) { return int(std::lround(channel * 0.22 + 255 * 0.78)); };
    return QColor(mix(r.red()), mix(r.green()), mix(r.blue()));
}

// Compares each channel on its own and ignores alpha. The default of 3 absorbs blend rounding;
// checks at a stroke's edge pass a larger tolerance.
bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Each test builds its own model or canvas, so no history carries over
// from one to the next.
class TestMarkupEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dragsMakeStrokes() {
        MarkupModel model;
        model.start(QPointF(5, 5), rose, 5, MarkupMode::freehand);
        QVERIFY(!model.finish()); // a click: one point, nothing added
        QVERIFY(!model.canUndo());

        model.start(QPointF(0, 0), rose, 5, MarkupMode::line);
        // A line keeps only its start and the latest point: (50, 0) and (-20, 10) are each
        // replaced, and (30, 30) is what remains.
        for (const QPointF point : {QPointF(50, 0), QPointF(-20, 10), QPointF(30, 30)}) {
            model.extend(point);
        }
        const std::optional<MarkupStroke> line = model.finish();
        QVERIFY(line);
        QCOMPARE(line->points, (QList<QPointF>{QPointF(0, 0), QPointF(30, 30)}));
        QVERIFY(!model.active());

        // A highlighter keeps every dragged point, here the start and two extends, and its width
        // is multiplied by four: 6 becomes 24.
        model.start(QPointF(0, 0), rose, 6, MarkupMode::highlighter);
        model.extend(QPointF(1, 1));
        model.extend(QPointF(2, 2));
        const std::optional<MarkupStroke> highlight = model.finish();
        QCOMPARE(highlight->points.size(), 3);
        QCOMPARE(highlight->width, 24.0);
    }

    void historyRules() {
        MarkupModel model;
        const MarkupStroke a = stroke(MarkupMode::line, {QPointF(0, 0), QPointF(1, 1)}, rose, 5);
        model.commit(a);
        // The same stroke committed twice is two history entries, so one undo leaves one stroke
        // and the redo brings back the second.
        model.commit(a);
        model.undo();
        QVERIFY(model.canRedo());
        model.redo();
        QCOMPARE(model.strokes().size(), 2);
        model.undo();
        model.commit(a); // a new stroke after undo empties the redo stack
        QVERIFY(!model.canRedo());
        // A stroke still being dragged when the model is cleared has to go as well, not only the
        // finished strokes and the redo stack.
        model.start(QPointF(3, 3), rose, 5, MarkupMode::freehand);
        model.clear();
        QVERIFY(!model.canUndo() && !model.canRedo() && !model.active());
        model.undo(); // nothing to undo: no change
        // Undoing an empty history must not put anything on the redo stack.
        QVERIFY(!model.canRedo());
    }

    void smoothedPathRunsThroughMidpoints() {
        // The corner at (10, 0) may bend the curve but not push it out: the path starts at x 0,
        // ends exactly on the last point and never passes x 10.
        const QPainterPath path = smoothedStrokePath({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)});
        QCOMPARE(path.elementAt(0).x, 0.0);
        QCOMPARE(path.currentPosition(), QPointF(10, 10));
        QCOMPARE(path.boundingRect().right(), 10.0);
    }

    void highlighterLiesUnderEarlierPen() {
        // A blue pen first, then a rose highlighter across it: the pen stays on top.
        const QList<MarkupStroke> strokes{
            stroke(MarkupMode::freehand, {QPointF(10, 40), QPointF(110, 40)}, blue, 6),
            stroke(MarkupMode::highlighter, {QPointF(60, 5), QPointF(60, 75)}, rose, 5 * highlighterWidthFactor),
        };
        const QImage image = paintedOnWhite(strokes);
        // Here the two strokes cross. Painted in list order, the later wash would tint the blue
        // beyond the tolerance.
        QVERIFY(near(image.pixelColor(60, 40), QColor::fromRgba(blue)));
        // Well above the pen, which covers only y 37 to 43, so the wash lies on bare white.
        QVERIFY(near(image.pixelColor(60, 15), roseWashOnWhite()));
        QVERIFY(near(image.pixelColor(60 + 8, 15), roseWashOnWhite())); // 20 wide: 10 either side
        QCOMPARE(image.pixelColor(60 + 12, 15), QColor(Qt::white));
    }

    void zeroLengthDimension() {
        const QPointF at(60, 40);
        // Two equal ends give no direction to set caps across, so none may be drawn. The probes
        // sit about 10 from the point on four sides and on one diagonal, where (53, 33) is 7 left
        // and 7 up.
        const QImage bare = paintedOnWhite({stroke(MarkupMode::dimension, {at, at}, blue, 4)});
        for (const QPoint p : {QPoint(60, 30), QPoint(60, 50), QPoint(50, 40), QPoint(70, 40), QPoint(53, 33)}) {
            QCOMPARE(bare.pixelColor(p), QColor(Qt::white)); // no caps in any direction
        }
        const QImage labelled =
            paintedOnWhite({stroke(MarkupMode::dimension, {at, at}, blue, 4, QStringLiteral("2.5m"))});
        // The bounds start inverted, so a row with nothing painted gives -1 - 120 = -121 and fails
        // the width check below instead of passing by accident.
        int left = labelled.width();
        int right = -1;
        for (int x = 0; x < labelled.width(); ++x) {
            if (labelled.pixelColor(x, 40) != QColor(Qt::white)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // A span of more than 30 shows that the label is drawn even without a line, and the
        // midpoint of that span shows it is centred on the point.
        QVERIFY(right - left > 30);
        QVERIFY(std::abs((left + right) / 2.0 - 60) <= 1.5);
    }

    void dimensionCapsAcrossTheEnds() {
        const QImage image =
            paintedOnWhite({stroke(MarkupMode::dimension, {QPointF(20, 40), QPointF(100, 40)}, blue, 2)});
        // The line is horizontal, so its caps run vertically through x 20 and x 100. One is probed
        // above and the other below; the tolerance of 40 leaves room for a blended edge pixel.
        QVERIFY(near(image.pixelColor(20, 40 - 12), QColor::fromRgba(blue), 40));
        QVERIFY(near(image.pixelColor(100, 40 + 12), QColor::fromRgba(blue), 40));
        QCOMPARE(image.pixelColor(60, 40 - 12), QColor(Qt::white));
        // At width 2 a cap still shows 12 from the line and is gone at 17, so its end lies between
        // the two.
        QCOMPARE(image.pixelColor(20, 40 - 17), QColor(Qt::white));
    }

    void labelTextColour_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("black");
        QTest::newRow("rose") << QRgb(0xFFE11D48) << false;
        QTest::newRow("orange") << QRgb(0xFFF97316) << false;
        QTest::newRow("green") << QRgb(0xFF22C55E) << false;
        QTest::newRow("blue") << QRgb(0xFF2563EB) << false;
        QTest::newRow("black") << QRgb(0xFF000000) << false;
        // Of these six colours only white switches the label to black text; the fairly light
        // orange and green do not, so moving the threshold can break those rows first.
        QTest::newRow("white") << QRgb(0xFFFFFFFF) << true;
    }
    void labelTextColour() {
        QFETCH(QRgb, colour);
        QFETCH(bool, black);
        QCOMPARE(dimensionLabelTextIsBlack(QColor::fromRgba(colour)), black);
    }

    void cachedLayersLookLikeAPlainPaint() {
        // Finished strokes in the cached layers, a highlighter being dragged between them.
        QImage photo(40, 20, QImage::Format_RGB32);
        photo.fill(QColor(200, 220, 240));
        MarkupCanvas canvas(photo);
        canvas.resize(200, 120);
        // renderMarkup is given no grid setting, so the canvas hides its grid to compare like with
        // like.
        canvas.setGridVisible(false);
        canvas.commit(stroke(MarkupMode::freehand, {QPointF(10, 60), QPointF(190, 60)}, blue, 6));
        canvas.commit(stroke(MarkupMode::highlighter, {QPointF(40, 10), QPointF(40, 110)}, rose, 20));
        canvas.setTool(rose, 5, MarkupMode::highlighter);
        // The drag is begun and moved but not ended, so this stroke stays the model's active one
        // and is not among its finished strokes.
        canvas.beginStroke(QPointF(120, 10));
        canvas.moveStroke(QPointF(120, 110));

        const QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<MarkupStroke> all = canvas.model().strokes();
        // The active stroke goes last, the place it would take if it were committed now.
        all.append(*canvas.model().active());
        // Rendering at the grab's own pixel ratio keeps both images the same size on a
        // high-density screen.
        const QImage expected =
            renderMarkup(photo, QSizeF(200, 120), all, shown.devicePixelRatio()).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), expected.size());
        // At a pixel ratio of 1 these are the dragged wash over the pen, the finished wash over
        // the pen, the dragged wash alone, the pen alone, and a spot no stroke touches.
        for (const QPoint p : {QPoint(120, 60), QPoint(40, 60), QPoint(120, 30), QPoint(100, 60), QPoint(5, 5)}) {
            QVERIFY2(near(shown.pixelColor(p), expected.pixelColor(p), 4),
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
    }

    void exportSizeAndGrid() {
        QImage photo(300, 100, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        MarkupCanvas canvas(photo);
        canvas.resize(900, 500);
        canvas.commit(stroke(MarkupMode::line, {QPointF(0, 0), QPointF(900, 500)}, rose, 5));
        const QImage withGrid = canvas.exportImage();
        canvas.setGridVisible(false);
        const QImage withoutGrid = canvas.exportImage();
        // The export is 2.5 times the canvas size: 900 x 500 becomes 2250 x 1250.
        QCOMPARE(withGrid.size(), QSize(2250, 1250));
        QCOMPARE(withGrid, withoutGrid);
        // The 300 x 100 photo fits the canvas at 900 x 300, which leaves 200 rows uncovered. Pixel
        // (5, 1240) is canvas point (2, 496), in the uncovered part and far from the diagonal
        // line.
        QCOMPARE(withGrid.pixelColor(5, 1240), QColor(Qt::white)); // around the fitted photo
        QVERIFY(near(withGrid.pixelColor(1125, 320), QColor(Qt::darkGreen)) ||
                near(withGrid.pixelColor(1125, 320), QColor::fromRgba(rose)));
        const std::optional<QString> url = pngDataUrl(withGrid);
        QVERIFY(url && url->startsWith(QLatin1String("data:image/png;base64,")));
    }

    void blankSketchPage() {
        const QString page = blankSketchDataUrl();
        // Everything after the first comma of the data URL is the base64 payload; without a comma,
        // indexOf gives -1 and the whole string would be decoded.
        const QImage image =
            QImage::fromData(QByteArray::fromBase64(page.mid(page.indexOf(QLatin1Char(',')) + 1).toLatin1()));
        QCOMPARE(image.size(), QSize(1400, 1000));
        QVERIFY(!image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(700, 500), QColor(Qt::white));
    }
};

} // namespace markupenginetest

using markupenginetest::TestMarkupEngine;

} // namespace

PELLORIN_TEST_MAIN(TestMarkupEngine)
#include "test_markup_engine.moc"
