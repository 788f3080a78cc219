// The drop shadow that keeps what it drew: it looks like Qt's own drop shadow, and draws
// its widget and the shadow again only when something they depend on has changed.

#include "shared/kit/cached_drop_shadow.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "test_registry.h"

using namespace pellorin;

namespace cachedshadowtest {
namespace {

// A rounded tile that counts its paints; its fill is state of its own.
class Tile : public QWidget {
public:
    explicit Tile(QWidget *parent) : QWidget(parent) { setGeometry(30, 30, 36, 36); }
    int paints = 0;
    QColor fill{40, 90, 200, 120};

protected:
    void paintEvent(QPaintEvent *) override {
        ++paints;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(path, fill);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawPath(path);
    }
};

struct Scene {
    QWidget host;
    Tile *tile = new Tile(&host);
    explicit Scene(QGraphicsDropShadowEffect *(*make)(QWidget *)) {
        host.setFixedSize(120, 120);
        host.setAutoFillBackground(true);
        tile->setGraphicsEffect(make(tile));
    }
    QImage shot() { return host.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

QGraphicsDropShadowEffect *qtShadow(QWidget *tile) { return new QGraphicsDropShadowEffect(tile); }
QGraphicsDropShadowEffect *cachedShadow(QWidget *tile) { return new CachedDropShadowEffect(tile); }

// The largest difference of any channel of any pixel of two images of one size.
int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

void setUp(QGraphicsDropShadowEffect *effect, qreal blur, QPointF offset, QColor colour) {
    effect->setBlurRadius(blur);
    effect->setOffset(offset);
    effect->setColor(colour);
}

} // namespace
} // namespace cachedshadowtest

using namespace cachedshadowtest;

class TestCachedDropShadow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksLikeQtsOwn_data() {
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("card title") << 14.0 << QPointF(0, 4) << QColor(40, 90, 200, 31);
        QTest::newRow("no offset, small blur") << 3.0 << QPointF(0, 0) << QColor(0, 0, 0, 200);
        QTest::newRow("wide blur, odd offset") << 25.0 << QPointF(3, 7) << QColor(200, 20, 20, 90);
    }
    void looksLikeQtsOwn() {
        QFETCH(qreal, blur);
        QFETCH(QPointF, offset);
        QFETCH(QColor, colour);
        Scene qt(qtShadow);
        Scene cached(cachedShadow);
        setUp(static_cast<QGraphicsDropShadowEffect *>(qt.tile->graphicsEffect()), blur, offset, colour);
        setUp(static_cast<QGraphicsDropShadowEffect *>(cached.tile->graphicsEffect()), blur, offset, colour);
        const QImage expected = qt.shot();
        // The copy is laid over the background as one image where Qt's effect lays the shadow and
        // then the widget: the rounding of the blend may differ by one step of a channel, no more.
        QVERIFY(largestDifference(cached.shot(), expected) <= 1);
        QVERIFY(largestDifference(cached.shot(), expected) <= 1); // painted from the copy
    }

    void drawsAgainOnlyWhenItsSourceChanges() {
        Scene scene(cachedShadow);
        auto *effect = static_cast<CachedDropShadowEffect *>(scene.tile->graphicsEffect());
        setUp(effect, 14, QPointF(0, 4), QColor(40, 90, 200, 31));
        QImage last = scene.shot();
        scene.shot();
        scene.host.update();
        scene.shot();
        QCOMPARE(effect->drawnCount(), 1);
        QCOMPARE(scene.tile->paints, 1);

        // Each change is drawn once and shows; the paints after it come from the copy.
        const std::pair<const char *, std::function<void()>> changes[] = {
            {"resized", [&] { scene.tile->resize(40, 30); }},
            {"palette",
             [&] {
                 QPalette palette = scene.tile->palette();
                 palette.setColor(QPalette::WindowText, Qt::red);
                 scene.tile->setPalette(palette);
             }},
            {"shadow colour", [&] { effect->setColor(QColor(0, 0, 0, 160)); }},
            {"shadow blur", [&] { effect->setBlurRadius(4); }},
            {"the tile's own look",
             [&] {
                 scene.tile->fill = QColor(20, 160, 60, 200);
                 effect->sourceLookChanged();
             }},
        };
        int drawn = 1;
        for (const auto &[what, change] : changes) {
            change();
            const QImage now = scene.shot();
            scene.shot();
            ++drawn;
            QVERIFY2(effect->drawnCount() == drawn, what);
            QVERIFY2(scene.tile->paints == drawn, what);
            QVERIFY2(now != last, what);
            last = now;
        }
    }
};

PELLORIN_TEST_MAIN(TestCachedDropShadow)
#include "test_cached_drop_shadow.moc"
