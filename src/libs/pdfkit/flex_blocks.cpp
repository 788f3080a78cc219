// Rows and columns: children laid side by side or stacked, flexible children sharing the free
// space, and the main- and cross-axis alignments.

#include "pdfkit/blocks.h"
#include "pdfkit/layout_internal.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace pellorin::pdfkit {

namespace detail {

namespace {

// Only a row reads the share; in a column the block is laid out like its child, except that an
// expanded one fills the width.
struct FlexibleNode : Node {
    Block child;
    int factor = 1;
    bool tightFit = false;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override {
        return child.node().layout(context, maxWidth, tight || tightFit);
    }
    // At least 1, so a row can tell flexible children from fixed ones, and the sum it divides by
    // is never 0 when there is one.
    int flex() const override { return std::max(factor, 1); }
    bool flexTight() const override { return tightFit; }
};

struct ColumnLaid : Laid {
    struct Child {
        LaidPtr laid;
        qreal x = 0;
        qreal y = 0;
    };
    std::vector<Child> children;
    qreal spacing = 0;
    MainAlign main = MainAlign::Start;

    // Sets the positions from the children's heights and the spacing alone. It must run after the
    // child list changes, and it drops whatever offsets a stretch had added.
    void restack() {
        qreal y = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0)
                y += spacing;
            children[i].y = y;
            y += children[i].laid->height;
        }
        height = y;
    }

    void paint(QPainter &painter, QPointF topLeft) const override {
        for (const auto &child : children)
            child.laid->paint(painter, topLeft + QPointF(child.x, child.y));
    }

    // Spreads extra height between the children without making them taller. With 30 points free
    // and three children, SpaceBetween adds gaps of 15, SpaceAround gaps of 10 with 5 at the ends,
    // and SpaceEvenly 7.5 everywhere; all of it comes on top of the normal spacing.
    void stretchTo(qreal newHeight) override {
        if (newHeight <= height + epsilon)
            return;
        const qreal free = newHeight - height;
        const auto n = qreal(children.size());
        qreal offset = 0, gap = 0;
        switch (main) {
        case MainAlign::Start: break;
        case MainAlign::Center: offset = free / 2; break;
        case MainAlign::End: offset = free; break;
        case MainAlign::SpaceBetween: gap = n > 1 ? free / (n - 1) : 0; break;
        case MainAlign::SpaceAround:
            gap = n > 0 ? free / n : 0;
            offset = gap / 2;
            break;
        case MainAlign::SpaceEvenly:
            gap = free / (n + 1);
            offset = gap;
            break;
        }
        for (std::size_t i = 0; i < children.size(); ++i)
            children[i].y += offset + gap * qreal(i);
        height = newHeight;
    }

    // Divides at the first page break, whether it is a child itself or lies deeper inside one.
    // Later breaks stay in the tail, which the paginator examines again.
    std::optional<Split> forcedSplit() const override {
        for (std::size_t i = 0; i < children.size(); ++i) {
            std::optional<Split> inner;
            const bool isBreak = dynamic_cast<const BreakLaid *>(children[i].laid.get()) != nullptr;
            if (!isBreak) {
                inner = children[i].laid->forcedSplit();
                if (!inner)
                    continue;
            }
            auto head = std::make_shared<ColumnLaid>(*this);
            auto tail = std::make_shared<ColumnLaid>(*this);
            // The break belongs to neither part: A, break, B becomes a head with A and a tail with
            // B. When the break is inside a child, that child's two parts are added to the head's
            // end and the tail's start below.
            head->children.assign(children.begin(), children.begin() + std::ptrdiff_t(i));
            tail->children.assign(children.begin() + std::ptrdiff_t(i) + 1, children.end());
            if (inner && inner->head)
                head->children.push_back(Child{inner->head, children[i].x, 0});
            if (inner && inner->tail)
                tail->children.insert(tail->children.begin(), Child{inner->tail, children[i].x, 0});
            head->restack();
            tail->restack();
            return Split{head, tail};
        }
        return std::nullopt;
    }

    // Cuts at the first child that does not fit. With 100 available, three children of 40 and
    // spacing 5, the third runs from 90 to 130 and is asked to split in the last 10 points; if it
    // refuses, the head holds two children and is 85 high.
    Split split(qreal available, bool fresh) const override {
        for (std::size_t i = 0; i < children.size(); ++i) {
            const auto &child = children[i];
            if (child.y + child.laid->height <= available + epsilon)
                continue;
            auto head = std::make_shared<ColumnLaid>(*this);
            auto tail = std::make_shared<ColumnLaid>(*this);
            head->children.assign(children.begin(), children.begin() + i);
            tail->children.assign(children.begin() + i, children.end());
            // When the spacing alone has used up the page, the child moves on whole.
            if (child.y < available) {
                // Only the first child starts where the column does; for later ones the page
                // already has content above them, so moving on would give them more room.
                const Split cut = child.laid->split(available - child.y, fresh && i == 0);
                if (cut.head) {
                    head->children.push_back(Child{cut.head, child.x, child.y});
                    tail->children.front().laid = cut.tail ? cut.tail : std::make_shared<EmptyLaid>(0, 0);
                    if (!cut.tail)
                        tail->children.erase(tail->children.begin());
                }
            }
            // Nothing fits here, and an empty result lets the caller try the next page instead of
            // leaving an empty piece behind.
            if (head->children.empty())
                return {};
            head->restack();
            tail->restack();
            return {head, tail->children.empty() ? nullptr : tail};
        }
        return {std::make_shared<ColumnLaid>(*this), nullptr};
    }
};

struct FlexNode : Node {
    bool horizontal = false;
    QList<Block> children;
    FlexOptions options;

    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override {
        maxWidth = std::max<qreal>(maxWidth, 0);
        return horizontal ? layoutRow(context, maxWidth, tight) : layoutColumn(context, maxWidth, tight);
    }

    // Flex shares are not used here, because a column has no height limit to share out; its height
    // is the sum of its children until a parent stretches it.
    LaidPtr layoutColumn(LayoutContext &context, qreal maxWidth, bool tight) const {
        const CrossAlign cross = options.cross.value_or(CrossAlign::Stretch);
        auto laid = std::make_shared<ColumnLaid>();
        laid->spacing = options.spacing;
        laid->main = options.main;
        qreal widest = 0;
        for (const auto &child : children) {
            if (child.node().isPageBreak()) {
                // Kept as a marker among the children, so that a forced split can find it once
                // layout is done.
                laid->children.push_back(ColumnLaid::Child{std::make_shared<BreakLaid>(), 0, 0});
                continue;
            }
            ColumnLaid::Child entry;
            entry.laid = child.node().layout(context, maxWidth, cross == CrossAlign::Stretch);
            widest = std::max(widest, entry.laid->width);
            laid->children.push_back(std::move(entry));
        }
        laid->width = tight || cross == CrossAlign::Stretch ? maxWidth : widest;
        for (auto &entry : laid->children) {
            // The final width is needed for this, hence the second loop: a child of 80 in a column
            // of 200 gets x = 60 when centred and 120 at the end.
            const qreal free = laid->width - entry.laid->width;
            entry.x = cross == CrossAlign::Center ? free / 2 : cross == CrossAlign::End ? free : 0;
        }
        laid->restack();
        return laid;
    }

    // Works in two passes: fixed children first, in order, each offered what the earlier ones
    // left, then the flexible ones from the remainder. The list is indexed by child, so the order
    // on the page does not depend on the order of layout.
    LaidPtr layoutRow(LayoutContext &context, qreal maxWidth, bool tight) const {
        auto laid = std::make_shared<RowLaid>();
        laid->cross = options.cross.value_or(CrossAlign::Start);
        const qsizetype n = children.size();
        std::vector<LaidPtr> laidChildren(static_cast<std::size_t>(n));
        // All the spacing is set aside up front, so the children cannot use it up.
        qreal used = options.spacing * qreal(std::max<qsizetype>(n - 1, 0));
        int totalFlex = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const Node &node = children[i].node();
            if (node.flex() > 0) {
                totalFlex += node.flex();
                continue;
            }
            laidChildren[std::size_t(i)] = node.layout(context, std::max<qreal>(maxWidth - used, 0), false);
            used += laidChildren[std::size_t(i)]->width;
        }
        const qreal free = std::max<qreal>(maxWidth - used, 0);
        bool anyTightFlex = false;
        for (qsizetype i = 0; i < n; ++i) {
            const Node &node = children[i].node();
            if (node.flex() == 0)
                continue;
            // With a width of 300, two gaps of 10 and a fixed child of 80, 200 points are free;
            // factors 1 and 3 get 50 and 150. The free space is not recomputed in the loop, so a
            // child that uses less than its share does not enlarge the next one's.
            const qreal share = free * node.flex() / totalFlex;
            laidChildren[std::size_t(i)] = node.layout(context, share, node.flexTight());
            anyTightFlex = anyTightFlex || node.flexTight();
            used += laidChildren[std::size_t(i)]->width;
        }
        const qreal remaining = std::max<qreal>(maxWidth - used, 0);
        // A row with only fixed children and Start alignment shrinks to its content when its
        // parent allows it. The other alignments need the full width to have space to distribute.
        const bool fill = tight || totalFlex > 0 || options.main != MainAlign::Start;
        laid->width = fill ? maxWidth : used;
        // Expanded children are meant to take up the free space, so with one in the row nothing is
        // left for the alignment to spread.
        const qreal space = fill && !anyTightFlex ? remaining : 0;
        qreal offset = 0, gap = 0;
        switch (options.main) {
        case MainAlign::Start: break;
        case MainAlign::Center: offset = space / 2; break;
        case MainAlign::End: offset = space; break;
        case MainAlign::SpaceBetween: gap = n > 1 ? space / qreal(n - 1) : 0; break;
        case MainAlign::SpaceAround:
            gap = n > 0 ? space / qreal(n) : 0;
            offset = gap / 2;
            break;
        case MainAlign::SpaceEvenly:
            gap = space / qreal(n + 1);
            offset = gap;
            break;
        }
        qreal x = offset;
        for (qsizetype i = 0; i < n; ++i) {
            laid->children.push_back(RowLaid::Child{laidChildren[std::size_t(i)], x});
            x += laidChildren[std::size_t(i)]->width + options.spacing + gap;
        }
        // The height depends on every child, so this comes after the last one is added.
        laid->settle();
        return laid;
    }
};

} // namespace

// The tallest child sets the height; with Stretch the others are then brought up to it, which
// gives cells side by side equal backgrounds and borders.
void RowLaid::settle() {
    height = 0;
    for (const auto &child : children)
        height = std::max(height, child.laid->height);
    if (cross == CrossAlign::Stretch)
        for (auto &child : children)
            child.laid->stretchTo(height);
}

// Vertical alignment is worked out from the current height at each paint, so a row that is
// stretched later still centres its children correctly.
void RowLaid::paint(QPainter &painter, QPointF topLeft) const {
    for (const auto &child : children) {
        qreal y = 0;
        if (cross == CrossAlign::Center)
            y = (height - child.laid->height) / 2;
        else if (cross == CrossAlign::End)
            y = height - child.laid->height;
        child.laid->paint(painter, topLeft + QPointF(child.x, y));
    }
}

// Splits all children at the same height, so that columns stay beside each other on both pages. If
// one child that is too tall cannot be divided, the whole row refuses and moves on together.
Split RowLaid::split(qreal available, bool fresh) const {
    auto head = std::make_shared<RowLaid>();
    auto tail = std::make_shared<RowLaid>();
    head->width = tail->width = width;
    // Centre and End become Start, so the pieces of a divided child continue from the top instead
    // of being shifted within each part.
    head->cross = tail->cross = cross == CrossAlign::Stretch ? CrossAlign::Stretch : CrossAlign::Start;
    bool anyTail = false;
    for (const auto &child : children) {
        if (child.laid->height <= available + epsilon) {
            head->children.push_back(child);
            // An empty piece of the same width and x holds the place of a child that is already
            // finished.
            tail->children.push_back(Child{std::make_shared<EmptyLaid>(child.laid->width, 0), child.x});
            continue;
        }
        const Split cut = child.laid->split(available, fresh);
        if (!cut.head)
            return {};
        head->children.push_back(Child{cut.head, child.x});
        LaidPtr rest = cut.tail;
        if (rest) {
            // In a stretched row a box with little content is as tall as the row, so it reaches
            // this point too: its split returns a head and no tail. That alone does not make a
            // continuation necessary; only a real remainder does.
            anyTail = true;
        } else if (const auto *cell = dynamic_cast<const BoxLaid *>(child.laid.get())) {
            // A finished cell keeps its background and borders on the continuation.
            rest = makeBox(cell->style, nullptr, cell->width);
        }
        tail->children.push_back(Child{rest ? rest : std::make_shared<EmptyLaid>(child.laid->width, 0), child.x});
    }
    head->settle();
    // All content ended up in the head, so a tail would show nothing but empty cells.
    if (!anyTail)
        return {head, nullptr};
    // Brings the bare continuation boxes, which so far have only their insets as height, up to the
    // remaining content beside them.
    tail->settle();
    return {head, tail};
}

// Without Stretch only the row's own height grows, which is enough for Centre and End to move the
// children when painting.
void RowLaid::stretchTo(qreal newHeight) {
    if (newHeight <= height)
        return;
    height = newHeight;
    if (cross == CrossAlign::Stretch)
        for (auto &child : children)
            child.laid->stretchTo(newHeight);
}

} // namespace detail

using namespace detail;

Block row(QList<Block> children, FlexOptions options) {
    auto node = std::make_shared<FlexNode>();
    node->horizontal = true;
    node->children = std::move(children);
    node->options = options;
    return Block(std::move(node));
}

Block column(QList<Block> children, FlexOptions options) {
    auto node = std::make_shared<FlexNode>();
    node->children = std::move(children);
    node->options = options;
    return Block(std::move(node));
}

// Offers the child its share as an upper limit; what it does not use stays free in the row, for
// the main alignment if no child is expanded.
Block flexible(Block child, int flex) {
    auto node = std::make_shared<FlexibleNode>();
    node->child = std::move(child);
    node->factor = flex;
    return Block(std::move(node));
}

Block expanded(Block child, int flex) {
    auto node = std::make_shared<FlexibleNode>();
    node->child = std::move(child);
    node->factor = flex;
    // The tight fit makes the child fill its share, and also tells the row that no space is left
    // to distribute.
    node->tightFit = true;
    return Block(std::move(node));
}

} // namespace pellorin::pdfkit
