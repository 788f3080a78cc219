/*
 * Paints a single pill cell and compares pixels with the rectangle pillRect gives for the same
 * cell and font. PaintedPill does all its painting in the constructor, so a test builds one with a
 * text, a colour and a busy flag and then just reads pixels from it. Tint, dot and ring are told
 * apart by their distance from the mark colour, not by exact values.
 */
#include "shared/register/register_pill_delegate.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <cstdlib>

using namespace pellorin;

namespace {

const QColor pillGround(Qt::white);
const QColor pillMark(0xB4, 0x23, 0x32);

// Sum of the three channel differences, from 0 to 765. White to pillMark is 75 + 220 + 205 = 500,
// the scale against which the limits 40 and 100 below are to be read.
int pillDistance(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// One cell 200 x 44 with 8 of padding painted on white: the pill stands at x 8, centred in height.
struct PaintedPill {
    QStandardItemModel model{1, 1};
    // The lambda is called on the spot to build the look, because the delegate is initialised
    // before the constructor's body runs.
    RegisterPillDelegate delegate{[] {
                                      RegisterTextDelegate::Look look;
                                      look.ink = Qt::black;
                                      look.focusRing = Qt::blue;
                                      look.padding = QMargins(8, 8, 8, 8);
                                      return look;
                                  }(),
                                  RegisterPillDelegate::Pill{}};
    QImage image{200, 44, QImage::Format_ARGB32};
    QFont font;

    PaintedPill(const QString &text, const QVariant &colour, bool busy = false) {
        font.setPixelSize(13);
        auto *item = new QStandardItem(text);
        item->setData(colour, registerrole::markColour);
        item->setData(busy, registerrole::busy);
        model.setItem(0, 0, item);
        image.fill(pillGround);
        // The painter is declared after the image and ends with the constructor, before a test
        // reads any pixel.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 44);
        option.font = font;
        delegate.paint(&painter, option, model.index(0, 0));
    }
    // Must repeat the cell rectangle and font used for painting, or the tests would sample beside
    // the pill.
    QRect pill() const { return delegate.pillRect(QRect(0, 0, 200, 44), font, model.item(0, 0)->text()); }
    QColor at(int x, int y) const { return image.pixelColor(x, y); }
};

} // namespace

class TestRegisterPillDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The pill is as wide as its text, tinted with its colour, with the dot in the colour itself.
    void thePillIsSizedToItsTextAndTinted() {
        PaintedPill shortPill(QStringLiteral("Open"), pillMark);
        PaintedPill longPill(QStringLiteral("In review \u00b7 Overdue"), pillMark);
        QVERIFY(longPill.pill().width() > shortPill.pill().width());
        QCOMPARE(shortPill.pill().left(), 8);
        const QRect pill = shortPill.pill();
        QCOMPARE(shortPill.at(pill.right() + 6, 22), pillGround); // past the pill's end
        // Near the trailing end and just under the top edge, to stay off the text and read the
        // tint alone.
        const QColor tint = shortPill.at(pill.right() - 4, pill.top() + 3);
        QVERIFY(tint != pillGround);
        QVERIFY(pillDistance(tint, pillMark) >
                pillDistance(tint, pillGround)); // faint: nearer the pillGround than the colour
        // The dot starts after the side padding, so its centre is one radius further in; row 22 is
        // the middle of the 44 high cell.
        const int dotX =
            pill.left() + RegisterPillDelegate::Pill{}.sidePadding + RegisterPillDelegate::Pill{}.dotRadius;
        QVERIFY(pillDistance(shortPill.at(dotX, 22), pillMark) < 40);
    }

    // While saving the dot is a ring: its centre shows the tint, not the colour.
    void aBusyPillDrawsARing() {
        PaintedPill busy(QStringLiteral("Open"), pillMark, true);
        const QRect pill = busy.pill();
        const int dotX =
            pill.left() + RegisterPillDelegate::Pill{}.sidePadding + RegisterPillDelegate::Pill{}.dotRadius;
        QVERIFY(pillDistance(busy.at(dotX, 22), pillMark) > 100);
    }

    void aCellWithoutAColourIsText() {
        PaintedPill plain(QStringLiteral("Open"), QVariant());
        // pillRect works from the text and takes no colour, so it still tells where the tint would
        // have been.
        QCOMPARE(plain.at(plain.pill().right() - 4, plain.pill().top() + 3), pillGround);
    }
};

PELLORIN_TEST_MAIN(TestRegisterPillDelegate)
#include "test_register_pill_delegate.moc"
