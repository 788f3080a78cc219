#include "shared/register/register_line_fit.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_tile_delegate.h"
#include "test_registry.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace pellorin;

namespace {

const QColor ground(Qt::white);
const QColor fill(0xDC, 0xFC, 0xE7);
const QColor border(0x15, 0x80, 0x3D);

// Colours as painted with antialiasing: the same within a few steps of each channel.
bool close(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

RegisterTextDelegate::Look tileLook() {
    RegisterTextDelegate::Look look;
    look.ink = Qt::black;
    look.focusRing = Qt::blue;
    look.padding = QMargins(8, 8, 8, 8);
    return look;
}

// One cell 160 x 60 painted on white by a tile delegate that leaves 8 around the tile and 8 more
// at its trailing edge: the tile spans x 8..143, y 8..51.
struct PaintedCell {
    QStandardItemModel model{1, 1};
    RegisterTileDelegate delegate{tileLook(), {9, 8, QMargins(10, 2, 10, 2), 17}};
    QImage image{160, 60, QImage::Format_ARGB32};

    QStandardItem *item() {
        if (!model.item(0, 0)) {
            model.setItem(0, 0, new QStandardItem);
        }
        return model.item(0, 0);
    }
    void paint() {
        image.fill(ground);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 160, 60);
        option.font.setPixelSize(13);
        delegate.paint(&painter, option, model.index(0, 0));
    }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
    // How many pixels of the tile's inside, over the x range, are neither the fill nor near it.
    int markedIn(int fromX, int toX) const {
        int marked = 0;
        for (int y = 14; y < 46; ++y) {
            for (int x = fromX; x < toX; ++x) {
                const QColor c = at(x, y);
                if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                        std::abs(c.blue() - fill.blue()) >
                    60) {
                    ++marked;
                }
            }
        }
        return marked;
    }
};

} // namespace

class TestRegisterTileDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTileIsFilledOutlinedAndInset() {
        PaintedCell cell;
        cell.item()->setData(fill, registerrole::tileFill);
        cell.item()->setData(border, registerrole::tileBorder);
        cell.paint();
        QVERIFY(close(cell.at(80, 30), fill));  // inside the tile
        QCOMPARE(cell.at(3, 30), ground);       // the padding before it
        QCOMPARE(cell.at(150, 30), ground);     // the trailing gap after it
        QCOMPARE(cell.at(80, 3), ground);       // above it
        QVERIFY(close(cell.at(80, 8), border)); // its top edge
        QVERIFY(!close(cell.at(8, 8), border)); // a rounded corner leaves the corner pixel
    }

    // A line wider than its tile is drawn smaller to fit, but never below a size that can be read:
    // a long description is cut with "…" at that size instead of shrinking to a few pixels.
    void aLongLineShrinksOnlyToALegibleSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("leastInkHeight");
        QTest::newRow("fits at its size") << QStringLiteral("£45,000.00") << 9;
        QTest::newRow("a little too wide: smaller") << QStringLiteral("£1,245,000,000.00") << 6;
        QTest::newRow("far too wide: cut, still legible")
            << QStringLiteral("Drainage & below-ground services allowance, including CCTV survey") << 6;
    }
    void aLongLineShrinksOnlyToALegibleSize() {
        QFETCH(QString, text);
        QFETCH(int, leastInkHeight);
        PaintedCell cell;
        cell.item()->setData(fill, registerrole::tileFill);
        cell.item()->setData(text, Qt::DisplayRole);
        cell.item()->setData(QColor(Qt::black), Qt::ForegroundRole);
        cell.paint();
        // The rows of the tile's inside that the text inks, top to bottom.
        int top = -1;
        int bottom = -1;
        int right = -1;
        for (int y = 10; y < 50; ++y) {
            for (int x = 10; x < 142; ++x) {
                if (cell.at(x, y).lightness() < 100) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(top >= 0, "the text is drawn");
        QVERIFY2(bottom - top + 1 >= leastInkHeight, qPrintable(QString::number(bottom - top + 1)));
        QVERIFY2(right < 134, "the text stays inside the tile's inset");
    }

    // The rule the tiles above draw by, and a totals strip beside a register too: a line is made
    // smaller until it fits, from the size it really draws at, and cut only at the legible floor.
    void aLineIsFittedToItsWidth_data() {
        QTest::addColumn<int>("pixelSize"); // 0: the font is given in points
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room"); // the width, as a part of the line's own advance
        QTest::addColumn<bool>("shrinks");
        QTest::addColumn<bool>("cut");
        const QString figure = QStringLiteral("GBP 1,245,000,000.00");
        QTest::newRow("fits") << 14 << figure << 1.0 << false << false;
        QTest::newRow("a little too wide: smaller, whole") << 14 << figure << 0.8 << true << false;
        QTest::newRow("far too wide: at the floor, cut") << 14 << figure << 0.3 << true << true;
        QTest::newRow("in points: smaller than it draws at") << 0 << figure << 0.85 << true << false;
        QTest::newRow("already below the floor: cut, never grown") << 8 << figure << 0.6 << false << true;
        QTest::newRow("no room: nothing shown") << 14 << figure << 0.0 << false << true;
    }
    void aLineIsFittedToItsWidth() {
        QFETCH(int, pixelSize);
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(bool, shrinks);
        QFETCH(bool, cut);
        QFont font;
        if (pixelSize > 0) {
            font.setPixelSize(pixelSize);
        } else {
            font.setPointSizeF(13);
        }
        const int drawnAt = QFontInfo(font).pixelSize();
        const int width = int(QFontMetrics(font).horizontalAdvance(text) * room);
        const RegisterFittedLine fitted = registerFittedLine(font, text, width);
        const int size = QFontInfo(fitted.font).pixelSize();
        QCOMPARE(size < drawnAt, shrinks);
        QVERIFY2(size >= std::min(drawnAt, registerLeastLinePixels), qPrintable(QString::number(size)));
        QCOMPARE(fitted.text != text, cut);
        QVERIFY(QFontMetrics(fitted.font).horizontalAdvance(fitted.text) <= width);
        if (cut && width > 0) {
            QCOMPARE(size, std::min(drawnAt, registerLeastLinePixels)); // cut only where it can shrink no more
            QVERIFY(fitted.text.endsWith(QChar(0x2026)));
        }
    }

    void aZeroBorderWidthDrawsNoOutline() {
        PaintedCell cell;
        cell.item()->setData(fill, registerrole::tileFill);
        cell.item()->setData(border, registerrole::tileBorder);
        cell.item()->setData(0, registerrole::tileBorderWidth);
        cell.paint();
        QVERIFY(!close(cell.at(80, 8), border));
        QVERIFY(close(cell.at(80, 12), fill));
    }

    void linesAndSymbolStandInsideTheTile_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("symbolMarks");
        QTest::newRow("no symbol") << QString() << false;
        QTest::newRow("leading symbol") << QStringLiteral("payments") << true;
    }
    void linesAndSymbolStandInsideTheTile() {
        QFETCH(QString, symbol);
        QFETCH(bool, symbolMarks);
        PaintedCell cell;
        cell.item()->setData(QStringLiteral("£1,250.00"), Qt::DisplayRole);
        cell.item()->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        cell.item()->setData(fill, registerrole::tileFill);
        cell.item()->setData(border, registerrole::tileBorder);
        cell.item()->setData(symbol, registerrole::symbol);
        cell.paint();
        QVERIFY(cell.markedIn(70, 134) > 0);              // the amount, at the trailing side
        QCOMPARE(cell.markedIn(18, 36) > 0, symbolMarks); // the symbol's place, at the leading side
    }

    void aCellWithoutAFillIsATextCell() {
        PaintedCell cell;
        cell.item()->setData(QStringLiteral("Plain"), Qt::DisplayRole);
        cell.item()->setData(border, registerrole::tileBorder);
        cell.paint();
        QCOMPARE(cell.at(80, 8), ground);
        QCOMPARE(cell.at(140, 40), ground);
    }
};

PELLORIN_TEST_MAIN(TestRegisterTileDelegate)
#include "test_register_tile_delegate.moc"
