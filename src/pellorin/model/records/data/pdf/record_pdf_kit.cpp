/*
 * Provides the text styles, panels and picture blocks shared by the record documents. Most
 * functions only describe blocks; those with a painter callback draw later, when the page is
 * produced, so the callbacks capture their inputs by value. Photos in fitted pictures and cover
 * tiles are decoded at that moment, reduced to print resolution and kept in a memo with a byte
 * budget, shared by all documents of the process. Plan images with markers take a separate
 * decoding route without that memo.
 */
#include "model/records/data/pdf/record_pdf_kit.h"

#include "model/records/domain/bounded_memo.h"
#include "model/records/domain/inline_images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellorin::recordpdfkit {

using namespace recordpdf;

pdfkit::TextStyle label() {
    pdfkit::TextStyle style;
    style.size = 7;
    style.bold = true;
    style.colour = QColor(colour::labelGrey);
    return style;
}

pdfkit::TextStyle plain(qreal size, QColor ink) {
    pdfkit::TextStyle style;
    style.size = size;
    style.colour = ink;
    return style;
}

pdfkit::TextStyle bold(qreal size, QColor ink) { return plain(size, ink).withBold(); }

pdfkit::BoxStyle panelStyle(QColor fill, qreal radius) {
    pdfkit::BoxStyle style =
        pdfkit::BoxStyle{}.withBackground(fill).withBorder(pdfkit::Border{0.6, QColor(colour::outline)});
    style.radius = radius;
    style.padding = QMarginsF(8, 6, 8, 6);
    return style;
}

pdfkit::Block tag(const QString &text, QColor ink) {
    pdfkit::BoxStyle style =
        pdfkit::BoxStyle{}.withBackground(QColor(colour::panelFill)).withBorder(pdfkit::Border{0.6, ink});
    style.radius = 4;
    style.padding = QMarginsF(6, 2.5, 6, 2.5);
    return pdfkit::box(pdfkit::text(text, bold(8, ink).withMaxLines(1)), style);
}

// A tile with a coloured bar, a label and a value. It is already expanded, so it belongs directly
// in a row such as metricRow, where the tiles divide the width among themselves.
pdfkit::Block metric(const QString &labelText, const QString &value, QColor ink) {
    pdfkit::BoxStyle style = panelStyle();
    return pdfkit::expanded(pdfkit::box(
        pdfkit::row({pdfkit::box(pdfkit::Block(), pdfkit::BoxStyle{}.withBackground(ink).withWidth(4).withHeight(24)),
                     pdfkit::hspace(7),
                     pdfkit::expanded(pdfkit::column(
                         {pdfkit::text(labelText, label().withMaxLines(1)), pdfkit::text(value, bold(14))}))},
                    pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
        style));
}

pdfkit::Block metricRow(const QList<pdfkit::Block> &tiles) {
    return pdfkit::row(tiles, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 8});
}

pdfkit::Block longText(const QString &labelText, const QString &text) {
    return pdfkit::column({pdfkit::box(pdfkit::column({pdfkit::text(labelText, label()), pdfkit::vspace(3),
                                                       pdfkit::text(text, plain(8))}),
                                       panelStyle(QColor(colour::noteFill))),
                           pdfkit::vspace(5)});
}

// A caption bar above a picture area of fixed height. The area is equally high with and without a
// photo, so boxes standing side by side line up.
pdfkit::Block evidenceImageBox(QColor captionColour, const std::optional<QByteArray> &bytes, const QString &caption,
                               qreal imageHeight) {
    pdfkit::BoxStyle captionStyle = pdfkit::BoxStyle{}.withBackground(captionColour);
    captionStyle.padding = QMarginsF(6, 3, 6, 3);
    pdfkit::Block area;
    if (bytes) {
        // Padding of 4 above and below accounts for the 8 taken off: an area of 120 holds a
        // picture 112 high. Bytes that do not decode leave the area blank, as the "No photo
        // attached" text is only for a missing photo.
        area = pdfkit::padding(fittedPicture(*bytes, imageHeight - 8), 4);
    } else {
        area = pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("No photo attached"),
                                                        plain(8).withAlign(pdfkit::TextAlign::Center))},
                                          pdfkit::FlexOptions{pdfkit::MainAlign::Center, {}, 0}),
                           pdfkit::BoxStyle{}.withHeight(imageHeight));
    }
    pdfkit::BoxStyle outer = pdfkit::BoxStyle{}
                                 .withBackground(QColor(docpalette::paper))
                                 .withBorder(pdfkit::Border{0.8, QColor(colour::strongOutline)});
    outer.radius = 4;
    return pdfkit::box(
        pdfkit::column({pdfkit::box(pdfkit::text(caption, bold(7.5, QColor(docpalette::reverseInk)).withMaxLines(1)),
                                    captionStyle),
                        pdfkit::box(area, pdfkit::BoxStyle{}.withHeight(imageHeight))}),
        outer);
}

// A numbered disc drawn from the origin of its own block. Its width is set as an option, so it
// takes up a square of the given diameter.
pdfkit::Block planMarker(int number, QColor fill, qreal diameter, qreal fontSize, QColor ring, QColor ink) {
    pdfkit::PainterOptions options;
    options.width = diameter;
    return pdfkit::painter(
        diameter,
        [number, fill, diameter, fontSize, ring, ink](QPainter &painter, const QRectF &) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ring, 1.2));
            painter.setBrush(fill);
            // The pen is 1.2 wide and centred on the outline, so an inset of 0.6 keeps the whole
            // ring inside the block. At a diameter of 14 the ellipse is 12.8 across and the ring
            // reaches exactly from 0 to 14.
            painter.drawEllipse(QRectF(0.6, 0.6, diameter - 1.2, diameter - 1.2));
            // Text is drawn with the current pen, which still has the ring's colour until it is
            // changed here.
            painter.setPen(ink);
            painter.setFont(pdfkit::pdfFont(fontSize, true));
            painter.drawText(QRectF(0, 0, diameter, diameter), Qt::AlignCenter, QString::number(number));
        },
        options);
}

pdfkit::Block band(const QString &text, qreal size, const QString &right, QColor bar, QColor fill) {
    QList<pdfkit::Block> cells{
        pdfkit::box(pdfkit::Block(), pdfkit::BoxStyle{}.withBackground(bar).withWidth(5).withHeight(18)),
        pdfkit::hspace(8), pdfkit::expanded(pdfkit::text(text, bold(size).withMaxLines(2)))};
    // The gap is added together with the right-hand text, so a band without one gives its title
    // the full width.
    if (!right.isEmpty()) {
        cells << pdfkit::hspace(6) << pdfkit::text(right, plain(8));
    }
    return pdfkit::box(pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
                       panelStyle(fill));
}

pdfkit::Block emptyState(const QString &message) { return pdfkit::box(pdfkit::text(message, plain(9)), panelStyle()); }

// Draws a picture with numbered markers on it. The picture is stretched to the given size, so the
// caller has to pass a size with the picture's proportions; otherwise it is distorted.
pdfkit::Block markedImage(const QByteArray &bytes, QSizeF size, const QList<PlanPoint> &points, qreal diameter,
                          qreal fontSize, qreal cornerRadius) {
    pdfkit::PainterOptions options;
    options.width = size.width();
    // The picture is decoded when its page is drawn: a document keeps only the compressed bytes of
    // its hundreds of photos, never all of them decoded at once.
    return pdfkit::painter(
        size.height(),
        [bytes, size, points, diameter, fontSize, cornerRadius](QPainter &painter, const QRectF &) {
            const QImage image = records::decodeUprightImage(bytes);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF target(QPointF(0, 0), size);
            // The rounded clip applies to the picture alone. Restoring the painter before the
            // frame is drawn keeps the clip from cutting off the outer half of the frame's line.
            painter.save();
            if (cornerRadius > 0) {
                QPainterPath clip;
                clip.addRoundedRect(target, cornerRadius, cornerRadius);
                painter.setClipPath(clip);
            }
            // If the picture does not decode, the frame and the markers are still drawn, over an
            // empty area.
            if (!image.isNull()) {
                painter.drawImage(target, image);
            }
            painter.restore();
            if (cornerRadius > 0) {
                painter.setPen(QPen(QColor(colour::strongOutline), 0.8));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(target, cornerRadius, cornerRadius);
            }
            // Markers near an edge are cut off at the picture's border instead of running into
            // neighbouring blocks.
            painter.setClipRect(target);
            painter.setFont(pdfkit::pdfFont(fontSize, true));
            for (const PlanPoint &point : points) {
                // Point positions are fractions of the picture, independent of its printed size. A
                // point at (0.25, 0.5) on a picture of 400 by 300 has its centre at (100, 150),
                // and a marker 16 across starts at (92, 142).
                const QPointF centre(point.at.x() * size.width(), point.at.y() * size.height());
                const QRectF circle(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
                painter.setPen(QPen(QColor(docpalette::reverseInk), 1.2));
                painter.setBrush(point.colour);
                painter.drawEllipse(circle);
                painter.setPen(QColor(docpalette::reverseInk));
                painter.drawText(circle, Qt::AlignCenter, QString::number(point.number));
            }
        },
        options);
}

namespace {

// The resolution record photos are printed at: plenty for a card's photo, and a JPEG decodes at a
// fraction of its size far faster than whole.
constexpr qreal printDotsPerInch = 200;

// Pictures decoded for print, kept so that a document built again (the same register printed twice,
// a report re-issued) draws its photos without decoding them again. Opaque pictures are kept as
// 24-bit pixels; the budget holds the photos of a register of about a thousand photo tiles.
constexpr qint64 printPictureBudgetBytes = 224LL * 1024 * 1024;

// The picture's bytes and the box it is decoded for ("width x height fit", in hundredths of a point).
using PrintPictureKey = std::pair<QByteArray, QString>;

// The memo is created on first use and lives until the process ends, which is what lets a second
// build find the pictures of the first.
BoundedMemo<PrintPictureKey, QImage> &printPictures() {
    static BoundedMemo<PrintPictureKey, QImage> memo(printPictureBudgetBytes);
    return memo;
}

// Decodes a picture no larger than its printed box needs. The buffer is declared before the reader
// because the reader uses it until the end of the function.
QImage decodeForPrint(const QByteArray &bytes, QSizeF box, PictureFit fit) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // When the format does not tell its size in advance, or the box is empty, no scale can be
    // worked out and the picture is decoded whole.
    if (stored.width() > 0 && stored.height() > 0 && !box.isEmpty()) {
        // The reader reports the size as stored, before the turn that the picture's metadata asks
        // for. The quarter-turn bit is also part of the 270 degree value, so this test covers both
        // directions, and the sides are swapped to compare the upright picture with the box.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        // A point is 1/72 inch, so a box of 144 points needs 144 x 200 / 72 = 400 pixels.
        const QSizeF needed = box * (printDotsPerInch / 72.0);
        const qreal across = needed.width() / upright.width();
        const qreal down = needed.height() / upright.height();
        // Cover needs both sides filled and takes the larger scale, Contain needs both inside and
        // takes the smaller. A 4000 by 3000 photo for a 400 pixel square has scales 0.1 and 0.133,
        // giving about 533 by 400 for Cover and 400 by 300 for Contain.
        const qreal scale = fit == PictureFit::Cover ? std::max(across, down) : std::min(across, down);
        // Pictures are only ever reduced here; a small one keeps its pixels and is enlarged when
        // drawn. The scaled size is given in the stored orientation, as the reader scales before
        // it turns.
        if (scale < 1) {
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(stored.width() * scale))),
                                       std::max(1, int(std::ceil(stored.height() * scale)))));
        }
    }
    return reader.read();
}

} // namespace

QImage decodePrintPicture(const QByteArray &bytes, QSizeF box, PictureFit fit) {
    // The same photo printed in two box sizes has two entries, because each was decoded at a
    // different scale. A cover tile of 156 points has the key text "15600x15600 1".
    const PrintPictureKey key{bytes, QStringLiteral("%1x%2 %3")
                                         .arg(qRound(box.width() * 100))
                                         .arg(qRound(box.height() * 100))
                                         .arg(fit == PictureFit::Cover ? 1 : 0)};
    if (std::optional<QImage> known = printPictures().find(key)) {
        return *known;
    }
    QImage image = decodeForPrint(bytes, box, fit);
    // Dropping the unused fourth byte saves a quarter of the pixel memory. Pictures with
    // transparency stay as they are, since the 24-bit format would lose it, and so do greyscale
    // ones, which already take less.
    if (!image.isNull() && !image.hasAlphaChannel() && image.depth() == 32) {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    // A failed decode is kept as well, as a null image, so a broken photo is not tried again each
    // time it is drawn. The extra 64 gives even such an entry a cost against the budget.
    printPictures().insert(key, image, image.sizeInBytes() + 64);
    return image;
}

// Only the height is fixed in advance; the width comes from the area at drawing time, which is why
// the picture is decoded for that area.
pdfkit::Block fittedPicture(const QByteArray &bytes, qreal height) {
    return pdfkit::painter(height, [bytes](QPainter &painter, const QRectF &area) {
        const QImage image = decodePrintPicture(bytes, area.size(), PictureFit::Contain);
        if (image.isNull()) {
            return;
        }
        // The largest rectangle of the picture's shape that fits, then centred. A picture of 400
        // by 300 in an area of 200 by 100 is drawn 133.3 by 100, with 33.3 free on each side.
        QRectF target(QPointF(0, 0), QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    });
}

// A photo cropped to fill a rounded tile, with an optional text chip in the lower left corner. A
// photo that does not decode leaves the tile empty but keeps its chip and outline, so the layout
// does not shift.
pdfkit::Block coverTile(const QByteArray &bytes, QSizeF size, const QString &chip, qreal radius, QColor outline) {
    pdfkit::PainterOptions options;
    options.width = size.width();
    // Decoded when drawn, as a marked image is, at the tile's print resolution.
    return pdfkit::painter(
        size.height(),
        [bytes, size, chip, radius, outline](QPainter &painter, const QRectF &) {
            const QImage image = decodePrintPicture(bytes, size, PictureFit::Cover);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF target(QPointF(0, 0), size);
            QPainterPath clip;
            // The path is inset by half of the outline's width of 1, so the line drawn along it
            // later stays within the tile.
            clip.addRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            painter.save();
            painter.setClipPath(clip);
            if (!image.isNull()) {
                // Cover: crop the image around its centre to the tile's shape.
                const qreal tileRatio = size.width() / size.height();
                const qreal imageRatio = qreal(image.width()) / image.height();
                QRectF source(0, 0, image.width(), image.height());
                // A picture wider than the tile loses its left and right edges, any other its top
                // and bottom. For a square tile, 600 by 400 pixels is cut to the 400 columns
                // starting at 100, and 300 by 400 to the 300 rows starting at 50.
                if (imageRatio > tileRatio) {
                    const qreal width = image.height() * tileRatio;
                    source = QRectF((image.width() - width) / 2, 0, width, image.height());
                } else {
                    const qreal height = image.width() / tileRatio;
                    source = QRectF(0, (image.height() - height) / 2, image.width(), height);
                }
                painter.drawImage(target, image, source);
            }
            if (!chip.isEmpty()) {
                const QFont font = pdfkit::pdfFont(7, true);
                painter.setFont(font);
                const QFontMetricsF metrics(font);
                // The chip is sized from the measured text, with 4 points to spare on each side,
                // and its lower edge sits 5 points above the tile's.
                const QRectF chipRect(5, size.height() - 5 - metrics.height() - 3, metrics.horizontalAdvance(chip) + 8,
                                      metrics.height() + 3);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(docpalette::paper));
                painter.drawRoundedRect(chipRect, 3, 3);
                painter.setPen(QColor(colour::labelGrey));
                painter.drawText(chipRect, Qt::AlignCenter, chip);
            }
            // The clip is lifted before the outline is drawn, as it follows the same path and
            // would hide half of the line.
            painter.restore();
            // A fully transparent colour is how a caller asks for a tile without an outline.
            if (outline.alpha() > 0) {
                painter.setPen(QPen(outline, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(clip);
            }
        },
        options);
}

pdfkit::Block wrapRow(const QList<pdfkit::Block> &items, qreal itemWidth, qreal width, qreal spacing) {
    // A row of n items has n - 1 gaps, so one spacing is added to the width before dividing. With
    // a width of 500, items of 120 and spacing 8, 508 / 128 gives 3, and a fourth item would need
    // 504. The minimum of 1 lets an item wider than the row stand alone and keeps the loop below
    // advancing.
    const int perRow = std::max(1, int((width + spacing) / (itemWidth + spacing)));
    QList<pdfkit::Block> rows;
    for (qsizetype i = 0; i < items.size(); i += perRow) {
        // The last row may be shorter and stays at the left. The same spacing separates items and
        // rows, and an empty list gives a column without rows.
        rows << pdfkit::row(items.mid(i, perRow), pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, spacing});
    }
    return pdfkit::column(rows, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, spacing});
}

} // namespace pellorin::recordpdfkit
