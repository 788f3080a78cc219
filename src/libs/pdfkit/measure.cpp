/*
 * Runs the layout engine outside a document: the measurer lays blocks out against an in-memory PDF
 * writer and reads back their sizes, while block painting lays out on the painter's own device and
 * draws at once.
 */
#include "pdfkit/measure.h"

#include "pdfkit/layout_internal.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace pellorin::pdfkit {

// Declaration order matters: each member points to the one before it, so it must be built later
// and destroyed earlier.
struct Measurer::Private {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    QPdfWriter writer{&buffer};
    std::unique_ptr<detail::LayoutContext> context;

    Private() {
        // Makes one device unit one point, before any face is measured.
        writer.setResolution(72);
        context = std::make_unique<detail::LayoutContext>(pdfTheme(), &writer);
    }
};

Measurer::Measurer() : d(std::make_unique<Private>()) { }

Measurer::~Measurer() = default;

qreal Measurer::textWidth(const QString &value, const TextStyle &style) {
    return d->context->face(style.size, style.bold).advance(value);
}

QSizeF Measurer::blockSize(const Block &block, qreal maxWidth) {
    const auto laid = block.node().layout(*d->context, maxWidth, false);
    return QSizeF(laid->width, laid->height);
}

int Measurer::lineCount(const QString &value, const TextStyle &style, qreal maxWidth) {
    const Block block = text(value, style);
    const auto laid = block.node().layout(*d->context, maxWidth, false);
    return detail::textLineCount(*laid);
}

void paintBlock(QPainter &painter, const Block &block, const QRectF &box) {
    detail::LayoutContext context(pdfTheme(), painter.device());
    const auto laid = block.node().layout(context, box.width(), true);
    painter.save();
    // Layout is bound only by the box's width, so taller content is cut here.
    painter.setClipRect(box, Qt::IntersectClip);
    laid->paint(painter, box.topLeft());
    painter.restore();
}

} // namespace pellorin::pdfkit
