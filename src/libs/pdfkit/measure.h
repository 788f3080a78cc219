#pragma once

#include "pdfkit/blocks.h"

#include <QSizeF>

#include <memory>

class QPaintDevice;

namespace pellorin::pdfkit {

namespace detail {
class LayoutContext;
}

// Measures texts and blocks exactly as a document lays them out (same fonts, same PDF resolution),
// for builders that must size things before they build (label widths, fitted columns).
// One measurer per thread; it is cheap to create.
class Measurer {
public:
    Measurer();
    ~Measurer();
    Measurer(const Measurer &) = delete;
    Measurer &operator=(const Measurer &) = delete;

    // The width of the text on one line.
    qreal textWidth(const QString &text, const TextStyle &style = {});
    // The size of a block laid out in at most `maxWidth` points.
    QSizeF blockSize(const Block &block, qreal maxWidth);
    // The number of lines the text wraps to in `maxWidth` points.
    int lineCount(const QString &text, const TextStyle &style, qreal maxWidth);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Lays out a block in `box` and paints it there, clipped to the box; for custom painter blocks that
// place texts with the kit's wrapping and alignment.
void paintBlock(QPainter &painter, const Block &block, const QRectF &box);

} // namespace pellorin::pdfkit
