/*
 * Paints the logo with vector calls into a transparent pixmap, so it can be made at any width and
 * pixel ratio. The PNG getter runs that same drawing once and keeps the encoded bytes for later
 * calls.
 */
#include "core/theme/pellorin_mark.h"

#include "core/theme/kit_palette.h"
#include "core/theme/pellorin_theme.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace pellorin {

QPixmap pellorinMark(int width, bool dark, qreal devicePixelRatio) {
    // Drawn, not loaded: a rounded accent square holding a stylised "P" and the word mark beside it,
    // in the proportions of a 4:1 banner.
    const int height = qMax(1, width / 4);
    // The buffer is sized in device pixels, while drawing stays in logical units once the ratio is
    // set: width 368 at ratio 2 gives 736 x 184 pixels, still drawn as 368 x 92.
    QPixmap pixmap(QSize(width, height) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, 0, height, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(PellorinTheme::accent));
    painter.drawRoundedRect(mark.adjusted(1, 1, -1, -1), height * 0.24, height * 0.24);
    QPainterPath p;
    // The letter is laid out in tenths of the height, so it scales with the mark.
    const qreal u = height / 10.0;
    p.moveTo(3.2 * u, 7.8 * u);
    p.lineTo(3.2 * u, 2.4 * u);
    p.lineTo(5.6 * u, 2.4 * u);
    p.cubicTo(7.6 * u, 2.4 * u, 7.6 * u, 5.6 * u, 5.6 * u, 5.6 * u);
    p.lineTo(3.2 * u, 5.6 * u);
    painter.setPen(QPen(QColor::fromRgba(kitRole::inkOnDark), 1.1 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(p);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(qMax(6, int(height * 0.56)));
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    painter.setFont(font);
    // Only the word changes with `dark`; the letter stays white on the accent.
    painter.setPen(QColor::fromRgba(dark ? kitRole::inkOnLight : kitRole::inkOnDark));
    painter.drawText(QRectF(height * 1.25, 0, width - height * 1.25, height), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Pellorin"));
    return pixmap;
}

QByteArray pellorinReportLogoPng() {
    // A function-local static: the lambda runs on the first call only.
    static const QByteArray png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pellorinMark(368, true).save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

} // namespace pellorin
