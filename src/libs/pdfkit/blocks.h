#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace pellorin::pdfkit {

namespace detail {
struct Node;
}

// One piece of page content. Blocks are immutable values; copying one is cheap.
class Block {
public:
    Block(); // an empty block: no size, draws nothing
    explicit Block(std::shared_ptr<const detail::Node> node) : node_(std::move(node)) { }
    const detail::Node &node() const { return *node_; }

private:
    std::shared_ptr<const detail::Node> node_;
};

// Black: what text and borders are drawn in unless their style says otherwise. The documents' colours are
// the application's to choose, and it passes each one in.
inline const QColor defaultInk = QColor::fromRgb(0, 0, 0);

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    qreal size = 10;
    bool bold = false;
    QColor colour = defaultInk;
    TextAlign align = TextAlign::Left;
    // Multiple of the font's natural line height.
    qreal lineHeight = 1.0;
    // Extra points between lines.
    qreal lineSpacing = 0;
    // 0: no limit; otherwise text past the last line is cut and the line ends with an ellipsis.
    int maxLines = 0;

    TextStyle withSize(qreal value) const {
        auto s = *this;
        s.size = value;
        return s;
    }
    TextStyle withBold(bool value = true) const {
        auto s = *this;
        s.bold = value;
        return s;
    }
    TextStyle withColour(QColor value) const {
        auto s = *this;
        s.colour = value;
        return s;
    }
    TextStyle withAlign(TextAlign value) const {
        auto s = *this;
        s.align = value;
        return s;
    }
    TextStyle withMaxLines(int value) const {
        auto s = *this;
        s.maxLines = value;
        return s;
    }
};

// A run of rich text; the paragraph style gives the alignment, line height and line limit.
struct Span {
    QString text;
    qreal size = 10;
    bool bold = false;
    QColor colour = defaultInk;

    static Span of(QString text, const TextStyle &style) {
        return Span{std::move(text), style.size, style.bold, style.colour};
    }
};

enum class MainAlign { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly };
enum class CrossAlign { Start, Center, End, Stretch };

struct FlexOptions {
    MainAlign main = MainAlign::Start;
    std::optional<CrossAlign> cross; // default: Start in a row, Stretch in a column
    qreal spacing = 0;
};

struct Border {
    qreal width = 0;
    QColor colour = defaultInk;
    bool isVisible() const { return width > 0 && colour.alpha() > 0; }
};

struct BoxStyle {
    std::optional<QColor> background;
    Border top, right, bottom, left;
    qreal radius = 0;
    QMarginsF padding;
    std::optional<qreal> width;
    std::optional<qreal> height;

    BoxStyle withBorder(Border all) const {
        auto s = *this;
        s.top = s.right = s.bottom = s.left = all;
        return s;
    }
    BoxStyle withPadding(qreal all) const {
        auto s = *this;
        s.padding = QMarginsF(all, all, all, all);
        return s;
    }
    BoxStyle withBackground(QColor value) const {
        auto s = *this;
        s.background = value;
        return s;
    }
    BoxStyle withWidth(qreal value) const {
        auto s = *this;
        s.width = value;
        return s;
    }
    BoxStyle withHeight(qreal value) const {
        auto s = *this;
        s.height = value;
        return s;
    }
};

enum class ImageFit { Contain, Cover, Fill };

struct ImageOptions {
    std::optional<qreal> width;
    std::optional<qreal> height;
    ImageFit fit = ImageFit::Contain;
    // Where a contained image sits in its box when their shapes differ.
    Qt::Alignment alignment = Qt::AlignCenter;
};

// What a painter block does when it is taller than a whole page.
enum class PainterOverflow { Scale, Clip };

// Draws inside `box` (the block's own rectangle, top-left at 0,0, in points); the painter is clipped to it.
using PaintCallback = std::function<void(QPainter &painter, const QRectF &box)>;

struct PainterOptions {
    std::optional<qreal> width; // default: the full available width
    PainterOverflow overflow = PainterOverflow::Scale;
};

Block text(QString text, TextStyle style = {});
Block richText(QList<Span> spans, TextStyle paragraph = {});

Block row(QList<Block> children, FlexOptions options = {});
Block column(QList<Block> children, FlexOptions options = {});
// A child of a row or column that takes a share of the free space: up to it (flexible) or all of it (expanded).
Block flexible(Block child, int flex = 1);
Block expanded(Block child, int flex = 1);

Block padding(Block child, QMarginsF insets);
Block padding(Block child, qreal all);
Block box(Block child, BoxStyle style);
// A horizontal rule `thickness` thick, centred in `height` points (at least the thickness).
Block divider(qreal thickness = 0.5, QColor colour = QColor(0xD7, 0xDE, 0xE9), qreal height = 0);
Block spacer(qreal width, qreal height);
Block vspace(qreal height);
Block hspace(qreal width);

// JPEG or PNG bytes; without a size the image takes its pixel size in points, at most the available width.
Block image(QByteArray bytes, ImageOptions options = {});
Block painter(qreal height, PaintCallback paint, PainterOptions options = {});

// Its content moves to the next page rather than split, unless it is taller than a page.
Block keepTogether(Block child);
// Starts a new page; in the document's body or in a column (also inside boxes and keep-together groups).
Block pageBreak();
// In the document's body: starts a new page when less than `height` points remain on the current
// one (a section that should not open with its title alone at the foot of a page). Elsewhere it
// takes no space and breaks nothing.
Block pageBreakUnlessRoom(qreal height);

} // namespace pellorin::pdfkit
