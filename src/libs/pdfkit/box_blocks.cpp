// Boxes: background, borders, rounded corners and padding around one child (also the cells of a
// table), split across pages with the child.

#include "pdfkit/blocks.h"
#include "pdfkit/layout_internal.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace pellorin::pdfkit {

namespace detail {

namespace {

// Without a style width the box shrinks around its child, unless the parent asks for a tight fit;
// then it takes the whole width offered.
struct BoxNode : Node {
    Block child;
    BoxStyle style;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override {
        maxWidth = std::max<qreal>(maxWidth, 0);
        const qreal horizontal = style.left.width + style.right.width + style.padding.left() + style.padding.right();
        // A style width is a wish, cut to what is offered: 300 in a space of 200 gives 200.
        qreal outer = style.width ? std::min(*style.width, maxWidth) : maxWidth;
        // A box of known width wants its child to fill it, so the tight flag is passed on even
        // when the box's own parent did not set it.
        const bool childTight = tight || style.width.has_value();
        LaidPtr inner = child.node().layout(context, std::max<qreal>(outer - horizontal, 0), childTight);
        // With 200 offered, 22 of borders and padding and a child that came out 50 wide, the child
        // was offered 178 and the box ends up 72 wide.
        if (!style.width && !tight)
            outer = std::min(maxWidth, inner->width + horizontal);
        return makeBox(style, inner, outer);
    }
};

} // namespace

// The one place where a laid-out box gets its size. The child may be null: a row split across
// pages uses that to continue a finished cell as bare background and borders, whose height is then
// just the insets until a stretch makes it taller.
std::shared_ptr<BoxLaid> makeBox(const BoxStyle &style, LaidPtr child, qreal width, VAlign align) {
    auto box = std::make_shared<BoxLaid>();
    box->style = style;
    box->child = std::move(child);
    box->childAlign = align;
    box->width = width;
    const qreal content = box->child ? box->child->height : 0;
    box->height = style.height ? *style.height : content + box->insetTop() + box->insetBottom();
    box->fixedHeight = style.height.has_value();
    // A box of fixed height gives its child the whole inner height, so rows and columns inside can
    // align their children to its bottom or centre.
    if (box->fixedHeight && box->child)
        box->child->stretchTo(box->height - box->insetTop() - box->insetBottom());
    return box;
}

// Painting goes from back to front: background, borders, then the child. Nothing here changes the
// box, so any height set by a stretch or split must be final before this runs.
void BoxLaid::paint(QPainter &painter, QPointF topLeft) const {
    const QRectF rect(topLeft, QSizeF(width, height));
    const bool uniformBorder = style.top.isVisible() && style.top.width == style.right.width &&
                               style.top.width == style.bottom.width && style.top.width == style.left.width &&
                               style.top.colour == style.right.colour && style.top.colour == style.bottom.colour &&
                               style.top.colour == style.left.colour;
    if (style.radius > 0) {
        QPainterPath path;
        // A pen draws half its width on either side of the path, so the path moves in by half the
        // border: a 2-point border moves it 1 point and the stroke stays inside the rectangle.
        const qreal inset = uniformBorder ? style.top.width / 2 : 0;
        path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), style.radius, style.radius);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(uniformBorder ? QPen(style.top.colour, style.top.width) : QPen(Qt::NoPen));
        painter.setBrush(style.background ? QBrush(*style.background) : QBrush(Qt::NoBrush));
        painter.drawPath(path);
        painter.restore();
    } else if (style.background) {
        painter.fillRect(rect, *style.background);
    }
    // A uniform border on a rounded box was already drawn by the pen above. With differing sides
    // only the background is rounded and the sides are straight strips. Left and right come last,
    // so their colours win in the corners.
    if (style.radius <= 0 || !uniformBorder) {
        // Each side is a filled strip inside the box, so borders never overlap neighbouring content.
        if (style.top.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), style.top.width), style.top.colour);
        if (style.bottom.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.bottom() - style.bottom.width, rect.width(), style.bottom.width),
                             style.bottom.colour);
        if (style.left.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.top(), style.left.width, rect.height()), style.left.colour);
        if (style.right.isVisible())
            painter.fillRect(QRectF(rect.right() - style.right.width, rect.top(), style.right.width, rect.height()),
                             style.right.colour);
    }
    if (child) {
        qreal y = insetTop();
        // Space is left over when a stretch made the box taller than its content. At height 60
        // with insets of 10 above and below and a child of 20, 20 points are free, and a
        // middle-aligned child starts at 10 + 10 = 20.
        const qreal free = height - insetTop() - insetBottom() - child->height;
        if (free > 0 && childAlign == VAlign::Middle)
            y += free / 2;
        else if (free > 0 && childAlign == VAlign::Bottom)
            y += free;
        // Only a fixed height can be too small for the child. The clip is the box's outer
        // rectangle, intersected with the clip already in force, and save and restore keep it from
        // affecting later blocks.
        if (fixedHeight && child->height > height - insetTop() - insetBottom()) {
            painter.save();
            painter.setClipRect(rect, Qt::IntersectClip);
            child->paint(painter, topLeft + QPointF(insetLeft(), y));
            painter.restore();
        } else {
            child->paint(painter, topLeft + QPointF(insetLeft(), y));
        }
    }
}

// An empty result means that no part of the box can go into this space, and the caller then
// decides whether to move it on or shrink it. Boxes of fixed height are never divided.
Split BoxLaid::split(qreal available, bool fresh) const {
    if (fixedHeight)
        return {};
    // Both parts keep the full style, so insets are paid on each page: with 100 available and 10
    // above and below, the child may use 80.
    const qreal room = available - insetTop() - insetBottom();
    if (room < 0)
        return {};
    // The copies share the child by pointer until it is replaced, so the original box stays as it
    // was.
    auto head = std::make_shared<BoxLaid>(*this);
    auto tail = std::make_shared<BoxLaid>(*this);
    if (!child || child->height <= room + epsilon) {
        // The height is taken from the content again, which drops any earlier stretch; a row
        // stretches its pieces anew after splitting.
        head->height = (child ? child->height : 0) + insetTop() + insetBottom();
        return {head, nullptr};
    } else {
        const Split cut = child->split(room, fresh);
        if (!cut.head)
            return {};
        head->child = cut.head;
        tail->child = cut.tail;
    }
    head->height = (head->child ? head->child->height : 0) + insetTop() + insetBottom();
    tail->height = (tail->child ? tail->child->height : 0) + insetTop() + insetBottom();
    return {head, tail};
}

// Passes a page break inside the child outwards, wrapping each side of it in a box of the same
// style. A fixed height hides such breaks, since the box could not be divided there.
std::optional<Split> BoxLaid::forcedSplit() const {
    if (!child || fixedHeight)
        return std::nullopt;
    auto inner = child->forcedSplit();
    if (!inner)
        return std::nullopt;
    auto head = std::make_shared<BoxLaid>(*this);
    auto tail = std::make_shared<BoxLaid>(*this);
    head->child = inner->head;
    tail->child = inner->tail;
    head->height = (head->child ? head->child->height : 0) + insetTop() + insetBottom();
    tail->height = (tail->child ? tail->child->height : 0) + insetTop() + insetBottom();
    return Split{head, tail};
}

// Grows only, and leaves the child's height alone; the extra space is handed out by the child
// alignment when painting.
void BoxLaid::stretchTo(qreal newHeight) {
    if (!fixedHeight && newHeight > height)
        height = newHeight;
}

} // namespace detail

using namespace detail;

Block padding(Block child, QMarginsF insets) {
    BoxStyle style;
    style.padding = insets;
    return box(std::move(child), style);
}

Block padding(Block child, qreal all) { return padding(std::move(child), QMarginsF(all, all, all, all)); }

Block box(Block child, BoxStyle style) {
    auto node = std::make_shared<BoxNode>();
    node->child = std::move(child);
    node->style = std::move(style);
    return Block(std::move(node));
}

} // namespace pellorin::pdfkit
