// The blocks that steer where pages break: keep-together groups, explicit page breaks and breaks
// that wait for too little room.

#include "pdfkit/blocks.h"
#include "pdfkit/layout_internal.h"

#include <QPainter>

namespace pellorin::pdfkit {

namespace detail {

namespace {

struct KeepLaid : Laid {
    LaidPtr child;
    void paint(QPainter &painter, QPointF topLeft) const override { child->paint(painter, topLeft); }
    Split split(qreal available, bool fresh) const override {
        // On a page already begun the empty split refuses the room that is left, so the group
        // moves on whole. Only a fresh page lets it break.
        if (!fresh)
            return {};
        // The parts are the child's own, without this wrapper, so the remainder breaks by the
        // child's rules from here on.
        return child->split(available, fresh);
    }
    void stretchTo(qreal newHeight) override {
        child->stretchTo(newHeight);
        // The child decides what height it ends up with, so that value is copied back instead of
        // newHeight.
        height = child->height;
    }
    LaidPtr fitTo(qreal maxHeight) const override { return child->fitTo(maxHeight); }
    std::optional<Split> forcedSplit() const override { return child->forcedSplit(); }
};

struct KeepNode : Node {
    Block child;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override {
        auto laid = std::make_shared<KeepLaid>();
        laid->child = child.node().layout(context, maxWidth, tight);
        laid->width = laid->child->width;
        laid->height = laid->child->height;
        return laid;
    }
};

struct PageBreakNode : Node {
    // The laid-out box is empty; the break is known only through isPageBreak() on the node.
    LaidPtr layout(LayoutContext &, qreal, bool) const override { return std::make_shared<EmptyLaid>(0, 0); }
    bool isPageBreak() const override { return true; }
};

struct RoomNeededNode : Node {
    qreal height = 0;
    LaidPtr layout(LayoutContext &, qreal, bool) const override { return std::make_shared<EmptyLaid>(0, 0); }
    // This too is a property of the node, since its layout takes up no space.
    qreal roomNeeded() const override { return height; }
};

} // namespace

} // namespace detail

using namespace detail;

Block keepTogether(Block child) {
    auto node = std::make_shared<KeepNode>();
    node->child = std::move(child);
    return Block(std::move(node));
}

Block pageBreak() { return Block(std::make_shared<PageBreakNode>()); }

Block pageBreakUnlessRoom(qreal height) {
    auto node = std::make_shared<RoomNeededNode>();
    // A negative height counts as 0, which asks for no room at all.
    node->height = std::max<qreal>(height, 0);
    return Block(std::move(node));
}

} // namespace pellorin::pdfkit
