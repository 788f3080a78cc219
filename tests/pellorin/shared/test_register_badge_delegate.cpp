/*
 * Paints a one-item model's cell into an image through the badge delegate, then reads single
 * pixels back. The first test takes the rectangle from badgeRect and samples around it after paint
 * has run with the same cell, font and text, which ties the reported geometry to what is drawn.
 * The second gives a colour but an empty text and expects bare ground.
 */
#include "shared/register/register_badge_delegate.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace pellorin;

namespace {

const QColor badgeGround(Qt::white);
const QColor badgeFill(0xDC, 0xFC, 0xE7);

RegisterTextDelegate::Look badgeLook() {
    RegisterTextDelegate::Look look;
    look.ink = Qt::black;
    look.focusRing = Qt::blue;
    look.padding = QMargins(8, 4, 8, 4);
    return look;
}

} // namespace

class TestRegisterBadgeDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The badge is filled, as wide as its text (cut short in a narrow cell), and leaves the rest of
    // the cell as it is.
    void theBadgeFitsItsText_data() {
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fillsTheCell");
        QTest::newRow("short text in a wide cell") << 200 << QStringLiteral("RFI") << false;
        QTest::newRow("long text in a narrow cell")
            << 60 << QStringLiteral("Responsibility matrix and design coordination") << true;
    }
    void theBadgeFitsItsText() {
        QFETCH(int, cellWidth);
        QFETCH(QString, text);
        QFETCH(bool, fillsTheCell);
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem(text);
        item->setData(badgeFill, registerrole::markColour);
        model.setItem(0, 0, item);
        RegisterBadgeDelegate delegate(badgeLook(), RegisterBadgeDelegate::Badge{});
        QFont font;
        // The same font goes to badgeRect and into the paint option; with two different fonts the
        // measured rectangle would not match the painted one.
        font.setPixelSize(13);
        const QRect cell(0, 0, cellWidth, 32);
        const QRect badge = delegate.badgeRect(cell, font, text);
        QCOMPARE(badge.left(), 8);
        // QRect::right() is left + width - 1, so the 60 wide cell has its limit at 59 - 8 = 51,
        // while in the 200 wide cell the badge must not end at 191.
        QCOMPARE(badge.right() == cell.right() - 8, fillsTheCell);
        QVERIFY(badge.top() > 4 && badge.bottom() < 28);
        QImage image(cellWidth, 32, QImage::Format_ARGB32);
        image.fill(badgeGround);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = cell;
            option.font = font;
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QCOMPARE(image.pixelColor(badge.left() + 2, badge.center().y()), badgeFill);
        // Row 2 lies above the badge, whose top was just checked to be greater than 4.
        QCOMPARE(image.pixelColor(badge.center().x(), 2), badgeGround);
        if (!fillsTheCell) {
            QCOMPARE(image.pixelColor(badge.right() + 4, badge.center().y()), badgeGround);
        }
    }

    void aCellWithoutAColourOrTextIsText() {
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QString()));
        model.item(0, 0)->setData(badgeFill, registerrole::markColour);
        RegisterBadgeDelegate delegate(badgeLook(), RegisterBadgeDelegate::Badge{});
        QImage image(120, 32, QImage::Format_ARGB32);
        image.fill(badgeGround);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 120, 32);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // With 8 of left padding, x 12 at mid-height would fall inside a badge if one were drawn.
        QCOMPARE(image.pixelColor(12, 16), badgeGround);
    }
};

PELLORIN_TEST_MAIN(TestRegisterBadgeDelegate)
#include "test_register_badge_delegate.moc"
