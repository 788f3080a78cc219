#pragma once

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

namespace pellorin::pdfkit {

enum class Orientation { Portrait, Landscape };

// A page size with its margins, all in PDF points (1/72 inch).
struct PageFormat {
    QSizeF size;
    QMarginsF margins;

    static constexpr qreal a4Width = 595.2756;
    static constexpr qreal a4Height = 841.8898;
    static constexpr qreal a3Width = 841.8898;
    static constexpr qreal a3Height = 1190.5512;
    // 2 cm, the default margin of every report.
    static constexpr qreal defaultMargin = 56.6929;

    static PageFormat a4(Orientation orientation = Orientation::Portrait, qreal margin = defaultMargin);
    static PageFormat a3(Orientation orientation = Orientation::Portrait, qreal margin = defaultMargin);
    static PageFormat custom(qreal width, qreal height, qreal margin = defaultMargin);

    PageFormat withMargins(QMarginsF newMargins) const;
    PageFormat withMargin(qreal margin) const;
    // The same sheet turned so that its long side is horizontal (or vertical).
    PageFormat landscape() const;
    PageFormat portrait() const;
    bool isLandscape() const { return size.width() > size.height(); }

    QRectF contentRect() const;
    qreal contentWidth() const { return size.width() - margins.left() - margins.right(); }

    bool operator==(const PageFormat &) const = default;
};

} // namespace pellorin::pdfkit
