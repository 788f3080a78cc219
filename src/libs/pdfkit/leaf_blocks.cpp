// The blocks without children: images, custom painting, dividers and fixed spaces.

#include "pdfkit/blocks.h"
#include "pdfkit/layout_internal.h"
#include "pdfkit/theme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace pellorin::pdfkit {

namespace detail {

namespace {

// Only Contain reads `alignment`: Fill distorts the image to the box, and Cover always crops
// evenly about the centre. A box or image with an empty side paints nothing.
struct ImageLaid : Laid {
    QImage image;
    ImageFit fit = ImageFit::Contain;
    Qt::Alignment alignment = Qt::AlignCenter;
    void paint(QPainter &painter, QPointF topLeft) const override {
        const QRectF box(topLeft, QSizeF(width, height));
        const QSizeF source = image.size();
        if (source.isEmpty() || box.isEmpty())
            return;
        switch (fit) {
        case ImageFit::Fill: painter.drawImage(box, image); break;
        case ImageFit::Contain: {
            // The largest size of the image's own shape that fits the box: a 400 by 200 image in a
            // 100 by 100 box becomes 100 by 50.
            const QSizeF scaled = source.scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), scaled);
            // Centred first, so an axis without an edge flag stays centred. In that example the
            // image sits 25 below the top of the box, and AlignTop moves it up to 0.
            target.moveCenter(box.center());
            if (alignment & Qt::AlignLeft)
                target.moveLeft(box.left());
            else if (alignment & Qt::AlignRight)
                target.moveRight(box.right());
            if (alignment & Qt::AlignTop)
                target.moveTop(box.top());
            else if (alignment & Qt::AlignBottom)
                target.moveBottom(box.bottom());
            painter.drawImage(target, image);
            break;
        }
        case ImageFit::Cover: {
            // Scaled the other way round: the box's shape is fitted inside the image to find the
            // part to show. For a 400 by 200 image and a square box the crop is 200 by 200, taken
            // from x 100 to 300.
            const QSizeF crop = box.size().scaled(source, Qt::KeepAspectRatio);
            QRectF sourceRect(QPointF(0, 0), crop);
            sourceRect.moveCenter(QRectF(QPointF(0, 0), source).center());
            painter.drawImage(box, image, sourceRect);
            break;
        }
        }
    }
};

struct ImageNode : Node {
    QByteArray bytes;
    ImageOptions options;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override {
        // Decoded at every layout, so unreadable bytes raise the error here and not when the block
        // is built. Past this check both sides are above zero, which the divisions below rely on.
        QImage image = QImage::fromData(bytes);
        if (image.isNull())
            throw PdfError(
                QStringLiteral("An image in the document could not be read; only JPEG and PNG images can be used."));
        maxWidth = std::max<qreal>(maxWidth, 0);
        const QSizeF natural(image.width(), image.height());
        // One given side sets the other from the image's proportions: width 100 for a 400 by 200
        // image gives height 50. With neither given, one pixel counts as one layout unit.
        QSizeF size;
        if (options.width && options.height)
            size = QSizeF(*options.width, *options.height);
        else if (options.width)
            size = QSizeF(*options.width, *options.width * natural.height() / natural.width());
        else if (options.height)
            size = QSizeF(*options.height * natural.width() / natural.height(), *options.height);
        else
            size = natural;
        // Narrowing keeps the proportions unless both sides were given: 800 by 400 in a width of
        // 200 becomes 200 by 100, but an explicit 300 by 100 becomes 200 by 100 and leaves the fit
        // to deal with the new shape.
        if (size.width() > maxWidth) // never wider than the space it has
            size = QSizeF(maxWidth,
                          options.width && options.height ? size.height() : size.height() * maxWidth / size.width());
        auto laid = std::make_shared<ImageLaid>();
        laid->image = std::move(image);
        laid->fit = options.fit;
        laid->alignment = options.alignment;
        laid->width = size.width();
        laid->height = size.height();
        return laid;
    }
};

// ---------------------------------------------------------------- painter

struct PainterLaid : Laid {
    PaintCallback callback;
    PainterOverflow overflow = PainterOverflow::Scale;
    qreal drawnHeight = 0; // the callback's own height; larger than `height` when clipped
    void paint(QPainter &painter, QPointF topLeft) const override {
        if (!callback)
            return;
        painter.save();
        painter.translate(topLeft);
        // Intersecting keeps a clip already set by the caller; replacing it would let the callback
        // draw outside that.
        painter.setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
        // The callback is told the uncut height, so a clipped drawing keeps its layout and loses
        // its bottom: drawn 300 tall in a height of 200, the last 100 is cut off.
        callback(painter, QRectF(0, 0, width, drawnHeight));
        painter.restore();
    }
    LaidPtr fitTo(qreal maxHeight) const override {
        if (overflow == PainterOverflow::Scale)
            return Laid::fitTo(maxHeight);
        // A copy, because the laid object itself must keep its height. Only `height` shrinks;
        // `drawnHeight` stays.
        auto clipped = std::make_shared<PainterLaid>(*this);
        clipped->height = std::min(height, maxHeight);
        return clipped;
    }
};

struct PainterNode : Node {
    qreal height = 0;
    PaintCallback callback;
    PainterOptions options;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override {
        auto laid = std::make_shared<PainterLaid>();
        laid->callback = callback;
        laid->overflow = options.overflow;
        // The optional width can only narrow the block, and a negative result becomes 0.
        laid->width = std::max<qreal>(options.width ? std::min(*options.width, maxWidth) : maxWidth, 0);
        laid->height = std::max<qreal>(height, 0);
        laid->drawnHeight = laid->height;
        return laid;
    }
};

struct SpacerNode : Node {
    qreal width = 0, height = 0;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override {
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds cross.
        return std::make_shared<EmptyLaid>(std::clamp<qreal>(width, 0, std::max<qreal>(maxWidth, 0)),
                                           std::max<qreal>(height, 0));
    }
};

struct DividerLaid : Laid {
    qreal thickness = 0.5;
    QColor colour;
    void paint(QPainter &painter, QPointF topLeft) const override {
        if (thickness <= 0)
            return;
        // Centres the line in the block's height: thickness 2 in height 10 starts 4 below the top.
        painter.fillRect(QRectF(topLeft.x(), topLeft.y() + (height - thickness) / 2, width, thickness), colour);
    }
};

struct DividerNode : Node {
    qreal thickness = 0.5;
    QColor colour;
    qreal height = 0;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override {
        auto laid = std::make_shared<DividerLaid>();
        laid->thickness = thickness;
        laid->colour = colour;
        laid->width = std::max<qreal>(maxWidth, 0);
        // Never less than the thickness, so the centring offset cannot turn negative and a height
        // of 0 gives just the line.
        laid->height = std::max(thickness, height);
        return laid;
    }
};

} // namespace

} // namespace detail

using namespace detail;

Block divider(qreal thickness, QColor colour, qreal height) {
    auto node = std::make_shared<DividerNode>();
    node->thickness = std::max<qreal>(thickness, 0);
    node->colour = colour;
    node->height = height;
    return Block(std::move(node));
}

Block spacer(qreal width, qreal height) {
    auto node = std::make_shared<SpacerNode>();
    node->width = width;
    node->height = height;
    return Block(std::move(node));
}

Block vspace(qreal height) { return spacer(0, height); }

Block hspace(qreal width) { return spacer(width, 0); }

Block image(QByteArray bytes, ImageOptions options) {
    auto node = std::make_shared<ImageNode>();
    node->bytes = std::move(bytes);
    node->options = options;
    return Block(std::move(node));
}

// The callback is stored and runs only when the laid block is painted, so anything it captures by
// reference must live until then.
Block painter(qreal height, PaintCallback paint, PainterOptions options) {
    auto node = std::make_shared<PainterNode>();
    node->height = height;
    node->callback = std::move(paint);
    node->options = options;
    return Block(std::move(node));
}

} // namespace pellorin::pdfkit
