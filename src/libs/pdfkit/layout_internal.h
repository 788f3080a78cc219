#pragma once

// The layout engine behind the public blocks: nodes are the immutable description, laid
// objects are their measured form at a given width, ready to paint or to split across pages.

#include "pdfkit/blocks.h"
#include "pdfkit/theme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QImage>

#include <map>
#include <optional>
#include <memory>
#include <vector>

class QPaintDevice;

namespace pellorin::pdfkit::detail {

// Rounding slack: layout sums many fractional advances.
inline constexpr qreal epsilon = 0.01;

// Fonts and metrics of one build, measured on the PDF device itself.
class LayoutContext {
public:
    LayoutContext(const PdfTheme &theme, QPaintDevice *device) : theme_(theme), device_(device) { }

    // One font at one size and weight. Its advances are remembered by text: a document measures the
    // same words and cell texts over and over (every row of a register says "Approved"), and shaping
    // a string costs far more than looking it up. The memory belongs to the face, so a text measured
    // in another font, size or weight is always measured afresh, and it lasts only as long as the
    // context (one document, or one measurer).
    struct Face {
        Face(const QFont &font, QPaintDevice *device);
        Face(const Face &) = delete;
        Face &operator=(const Face &) = delete;

        QFont font;
        QFontMetricsF metrics;
        // The metrics every line asks for, read once: each read looks the font engine up again.
        qreal ascent;
        qreal descent;
        qreal leading;
        qreal spaceWidth;
        qreal ellipsisWidth;

        // Exactly metrics.horizontalAdvance(text).
        qreal advance(const QString &text) const;
        qreal advance(QStringView text) const;
        // Draws the text on a PDF painter with the start of its baseline at `origin`, from glyphs
        // looked up once per text (the table cells of a long register repeat); false, having drawn
        // nothing, for text that must go through the painter's own shaping (characters outside the
        // face, scripts that join or reorder) and on any other device.
        bool drawRemembered(QPainter &painter, QPointF origin, const QString &text) const;

    private:
        // Bounds the memory of one face in a document of many distinct texts. Past it new texts are
        // measured and looked up every time: what repeats in a document (headings, column values,
        // labels) has nearly always been seen by then, and forgetting and refilling instead would
        // leave the heap full of holes.
        static constexpr qsizetype maxRemembered = 2048;
        static constexpr qsizetype maxGlyphRuns = 512;
        // Looked up by views into the texts being laid out, so that a word needs no copy of its own;
        // each key views the text its entry keeps.
        struct Advance {
            QString text;
            qreal width = 0;
        };
        qreal measure(const QString &text) const;

        QRawFont raw_;
        mutable QHash<QStringView, Advance> advances_;
        mutable QHash<QString, QGlyphRun> glyphRuns_; // an empty run: drawn by the painter
    };
    const Face &face(qreal size, bool bold);
    QPaintDevice *device() const { return device_; }

private:
    const PdfTheme &theme_;
    QPaintDevice *device_;
    std::map<std::pair<qreal, bool>, std::unique_ptr<Face>> faces_;
};

struct Laid;
using LaidPtr = std::shared_ptr<Laid>;

struct Split {
    LaidPtr head; // what fits; null when nothing can go in the space offered
    LaidPtr tail; // what remains; null when nothing remains
};

struct Laid : std::enable_shared_from_this<Laid> {
    qreal width = 0;
    qreal height = 0;

    virtual ~Laid() = default;
    virtual void paint(QPainter &painter, QPointF topLeft) const = 0;
    // Cuts the block so that the head is at most `available` tall. `fresh` is true at the top of an
    // empty page, where content that refuses to break (keep-together, whole table rows) must break.
    virtual Split split(qreal available, bool fresh) const;
    // Grows to a taller height given by the parent (stretched rows, table cells).
    virtual void stretchTo(qreal newHeight);
    // A form at most `maxHeight` tall for content that cannot split and is taller than a page.
    virtual LaidPtr fitTo(qreal maxHeight) const;
    // The content before and after the first explicit page break inside, if there is one.
    virtual std::optional<Split> forcedSplit() const { return std::nullopt; }
};

// An explicit page break inside a column.
struct BreakLaid : Laid {
    void paint(QPainter &, QPointF) const override { }
};

struct EmptyLaid : Laid {
    EmptyLaid(qreal w, qreal h) {
        width = w;
        height = h;
    }
    void paint(QPainter &, QPointF) const override { }
};

struct Node {
    virtual ~Node() = default;
    // `tight`: the block must be exactly maxWidth wide; otherwise it may be narrower.
    virtual LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const = 0;
    virtual int flex() const { return 0; }
    virtual bool flexTight() const { return false; }
    virtual bool isPageBreak() const { return false; }
    // Points that must remain on the page for the body to go on there; 0 for no condition.
    virtual qreal roomNeeded() const { return 0; }
};

struct EmptyNode : Node {
    LaidPtr layout(LayoutContext &, qreal, bool) const override { return std::make_shared<EmptyLaid>(0, 0); }
};

enum class VAlign { Top, Middle, Bottom };

// Box decoration and padding around one child; also the cell of a table.
struct BoxLaid : Laid {
    BoxStyle style;
    LaidPtr child; // may be null
    VAlign childAlign = VAlign::Top;
    bool fixedHeight = false;

    qreal insetTop() const { return style.top.width + style.padding.top(); }
    qreal insetBottom() const { return style.bottom.width + style.padding.bottom(); }
    qreal insetLeft() const { return style.left.width + style.padding.left(); }
    qreal insetRight() const { return style.right.width + style.padding.right(); }

    void paint(QPainter &painter, QPointF topLeft) const override;
    Split split(qreal available, bool fresh) const override;
    void stretchTo(qreal newHeight) override;
    std::optional<Split> forcedSplit() const override;
};

// Wraps an already laid child in a box; the box takes the child's size plus its insets,
// or the style's fixed width and height.
std::shared_ptr<BoxLaid> makeBox(const BoxStyle &style, LaidPtr child, qreal width, VAlign align = VAlign::Top);

// Lays out text as the text and rich-text blocks do, for callers that hold spans rather than a block.
LaidPtr layoutText(LayoutContext &context, const QList<Span> &spans, const TextStyle &paragraph, qreal maxWidth,
                   bool tight);

// The number of lines of a laid text block (0 for anything else).
int textLineCount(const Laid &laid);

// Children side by side at fixed x positions.
struct RowLaid : Laid {
    struct Child {
        LaidPtr laid;
        qreal x = 0;
    };
    std::vector<Child> children;
    CrossAlign cross = CrossAlign::Start;

    // Sets the height from the children and stretches them when asked.
    void settle();
    void paint(QPainter &painter, QPointF topLeft) const override;
    Split split(qreal available, bool fresh) const override;
    void stretchTo(qreal newHeight) override;
};

} // namespace pellorin::pdfkit::detail
