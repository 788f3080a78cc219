#pragma once

#include "model/records/domain/record_pdf_rules.h"
#include "pdfkit/pdfkit.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace pellorin::recordpdfkit {

// The drawn pieces the record documents share. Sizes are in points.

pdfkit::TextStyle label(); // 7 pt bold label grey
pdfkit::TextStyle plain(qreal size, QColor colour = QColor(recordpdf::colour::slate));
pdfkit::TextStyle bold(qreal size, QColor colour = QColor(recordpdf::colour::navy));

pdfkit::BoxStyle panelStyle(QColor fill = QColor(recordpdf::colour::panelFill), qreal radius = 5);

// A chip: bold 8 pt text in the colour on panel fill, outlined in the colour.
pdfkit::Block tag(const QString &text, QColor colour);
// A count tile: a coloured bar, the label over the value; expanded to share its row.
pdfkit::Block metric(const QString &labelText, const QString &value, QColor colour);
pdfkit::Block metricRow(const QList<pdfkit::Block> &tiles);
// A labelled full-width note.
pdfkit::Block longText(const QString &labelText, const QString &text);
// A captioned image box; "No photo attached" without bytes.
pdfkit::Block evidenceImageBox(QColor captionColour, const std::optional<QByteArray> &bytes, const QString &caption,
                               qreal imageHeight);
// A numbered circle `diameter` across.
pdfkit::Block planMarker(int number, QColor colour, qreal diameter = 18, qreal fontSize = 7,
                         QColor ring = QColor(docpalette::reverseInk), QColor ink = QColor(docpalette::reverseInk));
// A coloured band heading: a bar, the text, and a count at the right.
pdfkit::Block band(const QString &text, qreal size, const QString &right, QColor bar,
                   QColor fill = QColor(recordpdf::colour::panelFill));
// A panel holding a message.
pdfkit::Block emptyState(const QString &message);

// An image drawn at exactly `size` with numbered circles at points 0..1 of it (clipped to it).
struct PlanPoint {
    QPointF at;
    int number = 0;
    QColor colour;
};
pdfkit::Block markedImage(const QByteArray &bytes, QSizeF size, const QList<PlanPoint> &points, qreal diameter,
                          qreal fontSize, qreal cornerRadius = 0);
// A picture decoded upright and no larger than it takes to cover (or fit inside) `box`, in points,
// at 200 dpi; never enlarged. Null when it does not decode.
enum class PictureFit { Cover, Contain };
QImage decodePrintPicture(const QByteArray &bytes, QSizeF box, PictureFit fit);
// A picture scaled to fit the full width and `height` and centred, decoded when its page is drawn.
pdfkit::Block fittedPicture(const QByteArray &bytes, qreal height);
// An image covering a fixed tile (cropped around its centre), with an optional label chip; the
// picture is decoded when its page is drawn, at the tile's print resolution.
pdfkit::Block coverTile(const QByteArray &bytes, QSizeF size, const QString &chip, qreal radius = 4,
                        QColor outline = QColor(recordpdf::colour::strongOutline));

// Wraps blocks into rows that fit `width` (all items the same width).
pdfkit::Block wrapRow(const QList<pdfkit::Block> &items, qreal itemWidth, qreal width, qreal spacing);

} // namespace pellorin::recordpdfkit
