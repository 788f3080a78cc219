/*
 * Builds page formats as plain values: the named sizes order their short and long side by
 * orientation, and each derived format is a new value that leaves its source unchanged.
 */
#include "pdfkit/page_format.h"

#include <utility>

namespace pellorin::pdfkit {

namespace {

PageFormat oriented(qreal shortSide, qreal longSide, Orientation orientation, qreal margin) {
    const QSizeF size =
        orientation == Orientation::Portrait ? QSizeF(shortSide, longSide) : QSizeF(longSide, shortSide);
    return PageFormat{size, QMarginsF(margin, margin, margin, margin)};
}

} // namespace

PageFormat PageFormat::a4(Orientation orientation, qreal margin) {
    return oriented(a4Width, a4Height, orientation, margin);
}

PageFormat PageFormat::a3(Orientation orientation, qreal margin) {
    return oriented(a3Width, a3Height, orientation, margin);
}

PageFormat PageFormat::custom(qreal width, qreal height, qreal margin) {
    return PageFormat{QSizeF(width, height), QMarginsF(margin, margin, margin, margin)};
}

PageFormat PageFormat::withMargins(QMarginsF newMargins) const { return PageFormat{size, newMargins}; }

PageFormat PageFormat::withMargin(qreal margin) const { return withMargins(QMarginsF(margin, margin, margin, margin)); }

PageFormat PageFormat::landscape() const {
    // A square sheet is not landscape, so it gets transposed here, which gives the same size
    // again.
    if (isLandscape())
        return *this;
    // The margins stay on their named sides: a left margin of 30 is still the left one.
    return PageFormat{size.transposed(), margins};
}

PageFormat PageFormat::portrait() const {
    if (!isLandscape())
        return *this;
    return PageFormat{size.transposed(), margins};
}

// Default A4 gives a rectangle at (56.69, 56.69), 481.89 wide and 728.50 high.
QRectF PageFormat::contentRect() const { return QRectF(QPointF(0, 0), size).marginsRemoved(margins); }

} // namespace pellorin::pdfkit
