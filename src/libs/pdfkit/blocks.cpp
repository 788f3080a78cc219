/*
 * Turns a tree of blocks into measured pieces that can be painted or cut across pages. The
 * constructors at the end wrap nodes in Block; a node's layout() takes a maximum width and returns
 * a Laid object with its size and placed children. That piece may then be stretched, split at a
 * height or a forced break, shrunk with fitTo(), and painted. A split without a head means the
 * piece cannot be cut there, and one without a tail means nothing is left over. Laid text points
 * at faces cached in the LayoutContext, which must outlive it.
 */
#include "pdfkit/blocks.h"

#include "pdfkit/layout_internal.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pellorin::pdfkit {

namespace detail {

// Builds a face on first request and keeps it under size and bold, so equal requests return the
// same object. Text runs hold its address and compare faces by pointer; this works because each
// Face has its own heap allocation and stays put as the cache grows.
const LayoutContext::Face &LayoutContext::face(qreal size, bool bold)
{
    const auto key = std::make_pair(size, bold);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        QFont font = theme_.font(size, bold);
        QFontMetricsF metrics(font, device_);
        auto face = std::make_unique<Face>(Face{font, metrics, metrics.horizontalAdvance(QLatin1Char(' ')),
                                                metrics.horizontalAdvance(QString(QChar(0x2026)))});
        it = faces_.emplace(key, std::move(face)).first;
    }
    return *it->second;
}

// The default for content that cannot be cut. Containers read the missing head as a refusal.
Split Laid::split(qreal, bool) const
{
    return {};
}

void Laid::stretchTo(qreal) {}

namespace {

// Paints another piece through a scale transform. The inner piece is painted at (0, 0) after the
// translate, because passing topLeft on would scale the position as well.
struct ScaledLaid : Laid {
    LaidPtr inner;
    qreal factor = 1;
    void paint(QPainter &painter, QPointF topLeft) const override
    {
        painter.save();
        painter.translate(topLeft);
        painter.scale(factor, factor);
        inner->paint(painter, QPointF(0, 0));
        painter.restore();
    }
};

} // namespace

// Wraps this piece instead of laying it out again, so line breaks stay as they are and just the
// drawing shrinks. It never enlarges: a height of 800 with a maximum of 600 gives a factor of
// 0.75, and a width of 400 becomes 300, while a maximum of 1000 gives a factor of 1.
LaidPtr Laid::fitTo(qreal maxHeight) const
{
    auto scaled = std::make_shared<ScaledLaid>();
    // The wrapper shares ownership of this object, so the object must already be held by a
    // shared_ptr.
    scaled->inner = std::const_pointer_cast<Laid>(shared_from_this());
    scaled->factor = height > 0 ? std::min<qreal>(1, maxHeight / height) : 1;
    scaled->width = width * scaled->factor;
    scaled->height = height * scaled->factor;
    return scaled;
}

// ---------------------------------------------------------------- text

namespace {

// A stretch of one line drawn in one face and colour. leadingSpace is the gap before it as a
// width, not as a character; x and width are filled in when the line is finished.
struct TextRun {
    QString text;
    const LayoutContext::Face *face = nullptr;
    QColor colour;
    qreal leadingSpace = 0;
    qreal x = 0;
    qreal width = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    qreal width = 0;
    qreal baseline = 0; // from the line's top
    qreal height = 0;
};

struct TextLaid : Laid {
    std::vector<TextLine> lines;
    TextAlign align = TextAlign::Left;
    qreal lineSpacing = 0;

    // Spacing goes between lines and not after the last: three lines of 10 with a spacing of 2
    // give 34.
    void computeHeight()
    {
        height = 0;
        for (const auto &line : lines)
            height += line.height;
        if (lines.size() > 1)
            height += lineSpacing * qreal(lines.size() - 1);
    }

    void paint(QPainter &painter, QPointF topLeft) const override
    {
        qreal y = topLeft.y();
        const QFont *currentFont = nullptr;
        for (const auto &line : lines) {
            qreal offset = 0;
            if (align == TextAlign::Center)
                offset = (width - line.width) / 2;
            else if (align == TextAlign::Right)
                offset = width - line.width;
            for (const auto &run : line.runs) {
                // The font is set again only when the face pointer changes, which spares the
                // painter a font switch for each run.
                if (currentFont != &run.face->font) {
                    painter.setFont(run.face->font);
                    currentFont = &run.face->font;
                }
                painter.setPen(run.colour);
                painter.drawText(QPointF(topLeft.x() + offset + run.x, y + line.baseline), run.text);
            }
            y += line.height + lineSpacing;
        }
    }

    // Takes whole lines from the top while they fit. With lines of 10, a spacing of 2 and 25
    // available, the running height goes 10, 22, 34, so two lines form a head of 22 and the rest
    // the tail. If not even the first line fits, there is no head.
    Split split(qreal available, bool) const override
    {
        qreal used = 0;
        std::size_t count = 0;
        while (count < lines.size()) {
            const qreal next = used + (count > 0 ? lineSpacing : 0) + lines[count].height;
            if (next > available + epsilon)
                break;
            used = next;
            ++count;
        }
        if (count == 0)
            return {};
        auto head = std::make_shared<TextLaid>(*this);
        head->lines.assign(lines.begin(), lines.begin() + count);
        head->computeHeight();
        if (count == lines.size())
            return {head, nullptr};
        auto tail = std::make_shared<TextLaid>(*this);
        tail->lines.assign(lines.begin() + count, lines.end());
        tail->computeHeight();
        return {head, tail};
    }
};

struct Piece {
    int span = 0;
    QString text;
};

enum class BreakKind { Space, Newline, End };

// A word as far as line breaking goes. Its pieces come from different spans but wrap together. A
// unit without pieces stands for a line break with no word directly before it.
struct Unit {
    std::vector<Piece> pieces;
    BreakKind breakAfter = BreakKind::End;
};

// Splits at white space and ignores span boundaries, so a bold foo followed directly by a plain
// bar is one unit of two pieces. Runs of spaces collapse and leading ones vanish, as a space with
// no word pending adds nothing. For a b, two newlines and c, the units are a (Space), b (Newline),
// an empty one (Newline) and c (End).
std::vector<Unit> tokenise(const QList<Span> &spans)
{
    std::vector<Unit> units;
    Unit current;
    auto flush = [&](BreakKind kind) {
        if (!current.pieces.empty() || kind == BreakKind::Newline) {
            current.breakAfter = kind;
            units.push_back(std::move(current));
            current = Unit{};
        } else if (kind == BreakKind::Space && !units.empty() && units.back().breakAfter == BreakKind::End) {
            units.back().breakAfter = BreakKind::Space;
        }
    };
    for (int s = 0; s < spans.size(); ++s) {
        const QString &text = spans[s].text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\n')) {
                flush(BreakKind::Newline);
            } else if (c == QLatin1Char('\r')) {
                // Dropped, so that CR LF counts as one line break.
                continue;
            } else if (c.isSpace() && c != QChar(0x00A0)) {
                flush(BreakKind::Space);
            } else {
                // U+00A0 also comes here and stays part of its word, so it offers no place to
                // break the line.
                if (current.pieces.empty() || current.pieces.back().span != s)
                    current.pieces.push_back(Piece{s, QString()});
                current.pieces.back().text.append(c);
            }
        }
    }
    flush(BreakKind::End);
    return units;
}

// Fills lines greedily, one unit after another. line_ and lineWidth_ describe the open line,
// pendingSpace_ the gap owed before the next word, and faces_ runs parallel to the spans. The
// spans and the style are held by reference and must outlive the builder. build() moves the result
// out, so a builder serves one call.
class TextBuilder {
public:
    TextBuilder(LayoutContext &context, const QList<Span> &spans, const TextStyle &paragraph, qreal maxWidth)
        : context_(context), spans_(spans), paragraph_(paragraph), maxWidth_(std::max<qreal>(maxWidth, 0))
    {
        for (const auto &span : spans)
            faces_.push_back(&context.face(span.size, span.bold));
    }

    std::vector<TextLine> build()
    {
        const auto units = tokenise(spans_);
        for (const auto &unit : units) {
            if (unit.pieces.empty()) { // a line break on its own
                finishLine(true);
                continue;
            }
            // The unit is measured as a whole before a piece is placed, so that a word made of
            // several spans is not torn at a span boundary.
            qreal unitWidth = 0;
            for (const auto &piece : unit.pieces)
                unitWidth += faces_[piece.span]->metrics.horizontalAdvance(piece.text);
            const qreal gap = line_.runs.empty() ? 0 : pendingSpace_;
            // With a width of 100, 60 used, a gap of 4 and a word of 40, the sum is 104, so the
            // line ends first. finishLine() clears the gap, and the word opens the next line at
            // the left edge.
            if (!line_.runs.empty() && lineWidth_ + gap + unitWidth > maxWidth_ + epsilon)
                finishLine(false);
            if (line_.runs.empty() && unitWidth > maxWidth_ + epsilon) {
                // The line is empty here, so a word too wide for a whole line starts at the left
                // edge and not after other words.
                breakInsideWord(unit);
            } else {
                bool first = true;
                for (const auto &piece : unit.pieces) {
                    addPiece(piece, first ? (line_.runs.empty() ? 0 : pendingSpace_) : 0);
                    first = false;
                }
            }
            // The gap is remembered and not added yet, because it must vanish if the next word
            // wraps. Its width is that of a space in the face that ended this word.
            pendingSpace_ = unit.breakAfter == BreakKind::Space ? faces_[unit.pieces.back().span]->spaceWidth : 0;
            if (unit.breakAfter == BreakKind::Newline)
                finishLine(true);
        }
        // Text without a unit still yields one empty line, so an empty text block keeps the height
        // of a line.
        if (!line_.runs.empty() || lines_.empty())
            finishLine(true);
        // A trailing line break leaves an empty last line only when the text asked for it explicitly.
        return std::move(lines_);
    }

private:
    // Joins the piece to the last run when face and colour match, writing the gap as a real space
    // character; otherwise the gap becomes the leadingSpace of a new run. A joined run is measured
    // and drawn in one go.
    void addPiece(const Piece &piece, qreal spaceBefore)
    {
        const auto *face = faces_[piece.span];
        const qreal width = face->metrics.horizontalAdvance(piece.text);
        if (!line_.runs.empty() && line_.runs.back().face == face && line_.runs.back().colour == spans_[piece.span].colour) {
            auto &run = line_.runs.back();
            if (spaceBefore > 0)
                run.text.append(QLatin1Char(' '));
            run.text.append(piece.text);
        } else {
            TextRun run;
            run.text = piece.text;
            run.face = face;
            run.colour = spans_[piece.span].colour;
            run.leadingSpace = spaceBefore;
            line_.runs.push_back(std::move(run));
        }
        lineWidth_ += spaceBefore + width;
    }

    // A word wider than the line: cut it at the last character that still fits, as often as needed.
    void breakInsideWord(const Unit &unit)
    {
        for (const auto &piece : unit.pieces) {
            QString rest = piece.text;
            const auto &metrics = faces_[piece.span]->metrics;
            while (!rest.isEmpty()) {
                const qreal room = maxWidth_ - lineWidth_;
                // Binary search over prefix lengths. mid is rounded up because low = mid must make
                // progress when the two are one apart. With 10 per character and 50 of room, a
                // word of 12 characters is cut into 5, 5 and 2.
                qsizetype low = 0, high = rest.size();
                while (low < high) { // largest prefix that fits
                    const qsizetype mid = (low + high + 1) / 2;
                    if (metrics.horizontalAdvance(rest.left(mid)) <= room + epsilon)
                        low = mid;
                    else
                        high = mid - 1;
                }
                // Backs off by one so that the cut does not fall between the halves of a surrogate
                // pair.
                if (low > 0 && low < rest.size() && rest[low - 1].isHighSurrogate())
                    --low;
                if (low == 0) {
                    if (!line_.runs.empty()) {
                        // Earlier pieces already take up this line, so the rest is tried again on
                        // an empty one. The retry cannot loop, as an empty line takes at least one
                        // character.
                        finishLine(false);
                        continue;
                    }
                    low = rest[0].isHighSurrogate() && rest.size() > 1 ? 2 : 1; // at least one character per line
                }
                addPiece(Piece{piece.span, rest.left(low)}, 0);
                rest = rest.mid(low);
                // The last part leaves its line open, so the next piece or word can follow on it.
                if (!rest.isEmpty())
                    finishLine(false);
            }
        }
    }

    // Places the runs from left to right by their measured widths and takes the line's height from
    // the largest ascent, descent and leading among them. It then resets the open line, its width
    // and the pending gap, which the callers rely on.
    void finishLine(bool)
    {
        TextLine line = std::move(line_);
        line_ = TextLine{};
        qreal x = 0;
        qreal ascent = 0, descent = 0, leading = 0;
        if (line.runs.empty()) {
            // A line without runs has no face to measure, so the first span gives it its height,
            // or the paragraph style when there are no spans.
            const auto *face = faces_.empty() ? &context_.face(paragraph_.size, paragraph_.bold) : faces_.front();
            ascent = face->metrics.ascent();
            descent = face->metrics.descent();
            leading = face->metrics.leading();
        }
        for (auto &run : line.runs) {
            x += run.leadingSpace;
            run.x = x;
            run.width = run.face->metrics.horizontalAdvance(run.text);
            x += run.width;
            ascent = std::max(ascent, run.face->metrics.ascent());
            descent = std::max(descent, run.face->metrics.descent());
            leading = std::max(leading, run.face->metrics.leading());
        }
        line.width = x;
        const qreal natural = ascent + descent + std::max<qreal>(leading, 0);
        line.height = natural * paragraph_.lineHeight;
        // Extra height from lineHeight is shared equally above and below the text. With an ascent
        // of 8, a descent of 2, no leading and a factor of 1.5, the line is 15 high and the
        // baseline lies at 2.5 + 8 = 10.5.
        line.baseline = (line.height - natural) / 2 + ascent;
        lines_.push_back(std::move(line));
        lineWidth_ = 0;
        pendingSpace_ = 0;
    }

    LayoutContext &context_;
    const QList<Span> &spans_;
    const TextStyle &paragraph_;
    qreal maxWidth_;
    std::vector<const LayoutContext::Face *> faces_;
    std::vector<TextLine> lines_;
    TextLine line_;
    qreal lineWidth_ = 0;
    qreal pendingSpace_ = 0;
};

// Cuts the last kept line so that it ends with an ellipsis and still fits.
void elide(TextLine &line, qreal maxWidth, const LayoutContext::Face &fallback, QColor fallbackColour)
{
    // The last line kept can be a blank one; it gets a run of its own to carry the ellipsis.
    if (line.runs.empty()) {
        TextRun run;
        run.face = &fallback;
        run.colour = fallbackColour;
        line.runs.push_back(run);
    }
    auto widthOf = [](const TextLine &l) {
        qreal total = 0;
        for (const auto &run : l.runs)
            total += run.leadingSpace + run.face->metrics.horizontalAdvance(run.text);
        return total;
    };
    const QString ellipsis(QChar(0x2026));
    // Each pass drops one character or one emptied run and measures again, using the ellipsis
    // width of whichever run is then last. The loop ends at the latest with a single empty run, so
    // in a very narrow space the ellipsis is still written and may exceed the width.
    while (true) {
        auto &last = line.runs.back();
        const qreal width = widthOf(line) + last.face->ellipsisWidth;
        if (width <= maxWidth + epsilon || (line.runs.size() == 1 && last.text.isEmpty()))
            break;
        if (last.text.isEmpty()) {
            line.runs.pop_back();
            continue;
        }
        last.text.chop(last.text.size() > 1 && last.text.at(last.text.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    auto &last = line.runs.back();
    while (last.text.endsWith(QLatin1Char(' ')))
        last.text.chop(1);
    last.text.append(ellipsis);
    // The texts have changed, so the positions set by finishLine() no longer hold.
    qreal x = 0;
    for (auto &run : line.runs) {
        x += run.leadingSpace;
        run.x = x;
        run.width = run.face->metrics.horizontalAdvance(run.text);
        x += run.width;
    }
    line.width = x;
}

struct TextNode : Node {
    QList<Span> spans;
    TextStyle paragraph;

    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override
    {
        auto laid = std::make_shared<TextLaid>();
        TextBuilder builder(context, spans, paragraph, maxWidth);
        laid->lines = builder.build();
        // A maxLines of 0 or less sets no limit. The last line kept is cut only when lines were
        // dropped, so text that just fits gets no ellipsis.
        if (paragraph.maxLines > 0 && laid->lines.size() > std::size_t(paragraph.maxLines)) {
            laid->lines.resize(std::size_t(paragraph.maxLines));
            const auto &face = context.face(paragraph.size, paragraph.bold);
            elide(laid->lines.back(), maxWidth, face, paragraph.colour);
        }
        laid->align = paragraph.align;
        laid->lineSpacing = paragraph.lineSpacing;
        qreal natural = 0;
        for (const auto &line : laid->lines)
            natural = std::max(natural, line.width);
        // Left-aligned text may report its natural width, which lets a row or box shrink around
        // it. Centred and right-aligned text takes the full width, because paint() shifts each
        // line within width and would otherwise have no room to do so.
        laid->width = tight || paragraph.align != TextAlign::Left ? std::max<qreal>(maxWidth, 0) : std::min(natural, std::max<qreal>(maxWidth, 0));
        laid->computeHeight();
        return laid;
    }
};

// ---------------------------------------------------------------- flex

struct FlexibleNode : Node {
    Block child;
    int factor = 1;
    bool tightFit = false;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override
    {
        // tightFit asks the child to fill the width it is offered and not just to stay within it.
        return child.node().layout(context, maxWidth, tight || tightFit);
    }
    // At least 1, because a row takes 0 to mean a child without a share. A column does not read
    // this value.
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

    // Packs the children from the top, so heights of 10 and 20 with a spacing of 5 give y 0 and 15
    // and a total of 35. Shifts made by stretchTo() are lost.
    void restack()
    {
        qreal y = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0)
                y += spacing;
            children[i].y = y;
            y += children[i].laid->height;
        }
        height = y;
    }

    void paint(QPainter &painter, QPointF topLeft) const override
    {
        for (const auto &child : children)
            child.laid->paint(painter, topLeft + QPointF(child.x, child.y));
    }

    // Moves the children by the main alignment without changing their heights. With 30 to spare
    // and three children, SpaceBetween shifts them by 0, 15 and 30, SpaceAround by 5, 15 and 25,
    // and SpaceEvenly by 7.5, 15 and 22.5. The shifts are added to the y values already there.
    void stretchTo(qreal newHeight) override
    {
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
        case MainAlign::SpaceAround: gap = n > 0 ? free / n : 0; offset = gap / 2; break;
        case MainAlign::SpaceEvenly: gap = free / (n + 1); offset = gap; break;
        }
        for (std::size_t i = 0; i < children.size(); ++i)
            children[i].y += offset + gap * qreal(i);
        height = newHeight;
    }

    // Cuts at the first break, whether it is a direct child or lies inside one. The break itself
    // goes to neither side. Later breaks stay in the tail, which can be asked again.
    std::optional<Split> forcedSplit() const override
    {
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
            head->children.assign(children.begin(), children.begin() + std::ptrdiff_t(i));
            tail->children.assign(children.begin() + std::ptrdiff_t(i) + 1, children.end());
            // A break nested in child i cuts that child too: its first half ends the head and its
            // second half opens the tail. The y of 0 is a placeholder that restack() replaces.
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

    // Finds the first child whose bottom edge passes the limit. The children before it form the
    // head; the child itself is cut if it starts above the limit and allows it, and otherwise
    // moves whole to the tail. With three children of 40, a spacing of 10 and 120 available, the
    // third starts at 100 and is offered the last 20.
    Split split(qreal available, bool fresh) const override
    {
        for (std::size_t i = 0; i < children.size(); ++i) {
            const auto &child = children[i];
            if (child.y + child.laid->height <= available + epsilon)
                continue;
            auto head = std::make_shared<ColumnLaid>(*this);
            auto tail = std::make_shared<ColumnLaid>(*this);
            head->children.assign(children.begin(), children.begin() + i);
            tail->children.assign(children.begin() + i, children.end());
            if (child.y < available) {
                // Only the first child can count as fresh, since a later one has siblings above it
                // in the same space.
                const Split cut = child.laid->split(available - child.y, fresh && i == 0);
                if (cut.head) {
                    head->children.push_back(Child{cut.head, child.x, child.y});
                    // When the cut leaves nothing over, the child's entry is removed from the tail
                    // again and the tail begins with the next child.
                    tail->children.front().laid = cut.tail ? cut.tail : std::make_shared<EmptyLaid>(0, 0);
                    if (!cut.tail)
                        tail->children.erase(tail->children.begin());
                }
            }
            // With nothing to put in the head, the column itself reports that it cannot be cut
            // here.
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

    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override
    {
        maxWidth = std::max<qreal>(maxWidth, 0);
        return horizontal ? layoutRow(context, maxWidth, tight) : layoutColumn(context, maxWidth, tight);
    }

    // Stacks the children at their own heights; flex factors play no part. With Stretch, the
    // default, children are laid out tight and the column takes the whole maxWidth. Otherwise it
    // shrinks to its widest child unless its parent asks for a tight fit.
    LaidPtr layoutColumn(LayoutContext &context, qreal maxWidth, bool tight) const
    {
        const CrossAlign cross = options.cross.value_or(CrossAlign::Stretch);
        auto laid = std::make_shared<ColumnLaid>();
        laid->spacing = options.spacing;
        laid->main = options.main;
        qreal widest = 0;
        for (const auto &child : children) {
            // The break becomes a marker that forcedSplit() recognises by its type. The node's own
            // layout() would give an ordinary empty piece, and the break would be lost.
            if (child.node().isPageBreak()) {
                laid->children.push_back(ColumnLaid::Child{std::make_shared<BreakLaid>(), 0, 0});
                continue;
            }
            ColumnLaid::Child entry;
            entry.laid = child.node().layout(context, maxWidth, cross == CrossAlign::Stretch);
            widest = std::max(widest, entry.laid->width);
            laid->children.push_back(std::move(entry));
        }
        laid->width = tight || cross == CrossAlign::Stretch ? maxWidth : widest;
        // The offsets need the final column width, which is known only once the children have been
        // laid out.
        for (auto &entry : laid->children) {
            const qreal free = laid->width - entry.laid->width;
            entry.x = cross == CrossAlign::Center ? free / 2 : cross == CrossAlign::End ? free : 0;
        }
        laid->restack();
        return laid;
    }

    // Reserves the spacing first, then lets children without a flex factor take their width in
    // order, each seeing what the earlier ones left; the flexible ones divide the rest. With 300,
    // a spacing of 10, one plain child of 100 and factors 1 and 2, the rest is 300 - 20 - 100 =
    // 180 and the shares are 60 and 120.
    LaidPtr layoutRow(LayoutContext &context, qreal maxWidth, bool tight) const
    {
        auto laid = std::make_shared<RowLaid>();
        laid->cross = options.cross.value_or(CrossAlign::Start);
        const qsizetype n = children.size();
        // Indexed by child position because it is filled out of order; the slots of flexible
        // children stay null until the second pass.
        std::vector<LaidPtr> laidChildren(static_cast<std::size_t>(n));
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
            const qreal share = free * node.flex() / totalFlex;
            // A loose child may take less than its share. What it leaves is not offered to the
            // other flexible children.
            laidChildren[std::size_t(i)] = node.layout(context, share, node.flexTight());
            anyTightFlex = anyTightFlex || node.flexTight();
            used += laidChildren[std::size_t(i)]->width;
        }
        const qreal remaining = std::max<qreal>(maxWidth - used, 0);
        // An alignment other than Start needs slack to work with, so such a row takes the full
        // width even when its children are narrower.
        const bool fill = tight || totalFlex > 0 || options.main != MainAlign::Start;
        laid->width = fill ? maxWidth : used;
        // With a tight flexible child the main alignment gets nothing to distribute, and the
        // children stay packed at their normal spacing.
        const qreal space = fill && !anyTightFlex ? remaining : 0;
        qreal offset = 0, gap = 0;
        switch (options.main) {
        case MainAlign::Start: break;
        case MainAlign::Center: offset = space / 2; break;
        case MainAlign::End: offset = space; break;
        case MainAlign::SpaceBetween: gap = n > 1 ? space / qreal(n - 1) : 0; break;
        case MainAlign::SpaceAround: gap = n > 0 ? space / qreal(n) : 0; offset = gap / 2; break;
        case MainAlign::SpaceEvenly: gap = space / qreal(n + 1); offset = gap; break;
        }
        qreal x = offset;
        for (qsizetype i = 0; i < n; ++i) {
            laid->children.push_back(RowLaid::Child{laidChildren[std::size_t(i)], x});
            x += laidChildren[std::size_t(i)]->width + options.spacing + gap;
        }
        laid->settle();
        return laid;
    }
};

// ---------------------------------------------------------------- box

struct BoxNode : Node {
    Block child;
    BoxStyle style;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override
    {
        maxWidth = std::max<qreal>(maxWidth, 0);
        // Borders and padding lie inside the box width. With borders of 1 and padding of 10 on
        // both sides this is 22, so a box of 200 leaves its child 178.
        const qreal horizontal = style.left.width + style.right.width + style.padding.left() + style.padding.right();
        qreal outer = style.width ? std::min(*style.width, maxWidth) : maxWidth;
        const bool childTight = tight || style.width.has_value();
        LaidPtr inner = child.node().layout(context, std::max<qreal>(outer - horizontal, 0), childTight);
        // Without a width of its own or a tight parent the box shrinks to its content, whose width
        // is known only after the child's layout.
        if (!style.width && !tight)
            outer = std::min(maxWidth, inner->width + horizontal);
        return makeBox(style, inner, outer);
    }
};

// ---------------------------------------------------------------- image

struct ImageLaid : Laid {
    QImage image;
    ImageFit fit = ImageFit::Contain;
    Qt::Alignment alignment = Qt::AlignCenter;
    void paint(QPainter &painter, QPointF topLeft) const override
    {
        const QRectF box(topLeft, QSizeF(width, height));
        const QSizeF source = image.size();
        if (source.isEmpty() || box.isEmpty())
            return;
        switch (fit) {
        case ImageFit::Fill:
            painter.drawImage(box, image);
            break;
        case ImageFit::Contain: {
            // Fits the whole image into the box: 400 by 200 in a box of 100 by 100 becomes 100 by
            // 50. It starts centred and an edge flag moves it; AlignCenter matches none of the
            // tests and leaves it there.
            const QSizeF scaled = source.scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), scaled);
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
            // Works the other way round: the shape of the box is fitted into the image, giving the
            // largest part with that shape. For an image of 400 by 200 and a square box this is
            // the middle 200 by 200, from x 100 to 300. The alignment is not used here.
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
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override
    {
        // Decoding happens at layout, so unreadable bytes throw here and not when the block is
        // built. An image that is not null has a width and height above 0, which the divisions
        // below rely on.
        QImage image = QImage::fromData(bytes);
        if (image.isNull())
            throw PdfError(QStringLiteral("An image in the document could not be read; only JPEG and PNG images can be used."));
        maxWidth = std::max<qreal>(maxWidth, 0);
        const QSizeF natural(image.width(), image.height());
        QSizeF size;
        // One given dimension fixes the other through the image's proportions: 400 by 200 with a
        // width of 100 gives 100 by 50. With neither given, a pixel counts as one layout unit.
        if (options.width && options.height)
            size = QSizeF(*options.width, *options.height);
        else if (options.width)
            size = QSizeF(*options.width, *options.width * natural.height() / natural.width());
        else if (options.height)
            size = QSizeF(*options.height * natural.width() / natural.height(), *options.height);
        else
            size = natural;
        // If both dimensions were given, the height is kept and paint() fits the image into the
        // changed box. Otherwise the height shrinks in step, so 100 by 50 in a width of 80 becomes
        // 80 by 40.
        if (size.width() > maxWidth) // never wider than the space it has
            size = QSizeF(maxWidth, options.width && options.height ? size.height() : size.height() * maxWidth / size.width());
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
    void paint(QPainter &painter, QPointF topLeft) const override
    {
        if (!callback)
            return;
        painter.save();
        painter.translate(topLeft);
        // The clip holds the callback to the reserved area, yet the rectangle passed to it has the
        // full drawnHeight, so a shortened drawing is composed as if uncut.
        painter.setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
        callback(painter, QRectF(0, 0, width, drawnHeight));
        painter.restore();
    }
    // With Scale the drawing shrinks as a whole; otherwise the copy is cut off. For a height of
    // 300 and a maximum of 200, drawnHeight stays 300 and the lowest 100 is not shown.
    LaidPtr fitTo(qreal maxHeight) const override
    {
        if (overflow == PainterOverflow::Scale)
            return Laid::fitTo(maxHeight);
        auto clipped = std::make_shared<PainterLaid>(*this);
        clipped->height = std::min(height, maxHeight);
        return clipped;
    }
};

struct PainterNode : Node {
    qreal height = 0;
    PaintCallback callback;
    PainterOptions options;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override
    {
        auto laid = std::make_shared<PainterLaid>();
        laid->callback = callback;
        laid->overflow = options.overflow;
        laid->width = std::max<qreal>(options.width ? std::min(*options.width, maxWidth) : maxWidth, 0);
        laid->height = std::max<qreal>(height, 0);
        laid->drawnHeight = laid->height;
        return laid;
    }
};

// ---------------------------------------------------------------- keep together, page break, spacer, divider

struct KeepLaid : Laid {
    LaidPtr child;
    void paint(QPainter &painter, QPointF topLeft) const override { child->paint(painter, topLeft); }
    // Refuses to be cut unless fresh, so that its container carries it over whole. When fresh,
    // moving it would gain no room, so the child may be cut after all; its continuation is then no
    // longer kept together.
    Split split(qreal available, bool fresh) const override
    {
        if (!fresh)
            return {};
        return child->split(available, fresh);
    }
    // The child may ignore the request, so the height is read back from it and not set to
    // newHeight.
    void stretchTo(qreal newHeight) override
    {
        child->stretchTo(newHeight);
        height = child->height;
    }
    // Goes to the child and not to the base version, so a painter block set to clip is still
    // clipped and not scaled.
    LaidPtr fitTo(qreal maxHeight) const override { return child->fitTo(maxHeight); }
    std::optional<Split> forcedSplit() const override { return child->forcedSplit(); }
};

struct KeepNode : Node {
    Block child;
    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override
    {
        auto laid = std::make_shared<KeepLaid>();
        laid->child = child.node().layout(context, maxWidth, tight);
        laid->width = laid->child->width;
        laid->height = laid->child->height;
        return laid;
    }
};

// A column replaces this node by a marker and never calls its layout(). In a row it becomes an
// ordinary empty piece and breaks nothing.
struct PageBreakNode : Node {
    LaidPtr layout(LayoutContext &, qreal, bool) const override { return std::make_shared<EmptyLaid>(0, 0); }
    bool isPageBreak() const override { return true; }
};

struct SpacerNode : Node {
    qreal width = 0, height = 0;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override
    {
        // clamp() needs an upper bound no smaller than the lower one, hence the max() around
        // maxWidth.
        return std::make_shared<EmptyLaid>(std::clamp<qreal>(width, 0, std::max<qreal>(maxWidth, 0)), std::max<qreal>(height, 0));
    }
};

struct DividerLaid : Laid {
    qreal thickness = 0.5;
    QColor colour;
    void paint(QPainter &painter, QPointF topLeft) const override
    {
        if (thickness <= 0)
            return;
        // The line is centred in a height that may exceed it: a thickness of 1 in a height of 9
        // starts 4 below the top.
        painter.fillRect(QRectF(topLeft.x(), topLeft.y() + (height - thickness) / 2, width, thickness), colour);
    }
};

struct DividerNode : Node {
    qreal thickness = 0.5;
    QColor colour;
    qreal height = 0;
    LaidPtr layout(LayoutContext &, qreal maxWidth, bool) const override
    {
        auto laid = std::make_shared<DividerLaid>();
        laid->thickness = thickness;
        laid->colour = colour;
        laid->width = std::max<qreal>(maxWidth, 0);
        laid->height = std::max(thickness, height);
        return laid;
    }
};

} // namespace

// Counts the lines of a text piece itself. A box or column around a text gives 0, as does any
// other kind of piece.
int textLineCount(const Laid &laid)
{
    const auto *text = dynamic_cast<const TextLaid *>(&laid);
    return text ? int(text->lines.size()) : 0;
}

// ---------------------------------------------------------------- row and box laid objects

void RowLaid::settle()
{
    // The tallest child sets the height, and with Stretch the others are then brought up to it.
    // The children must be in place before this runs, so layoutRow() and split() call it last.
    height = 0;
    for (const auto &child : children)
        height = std::max(height, child.laid->height);
    if (cross == CrossAlign::Stretch)
        for (auto &child : children)
            child.laid->stretchTo(height);
}

void RowLaid::paint(QPainter &painter, QPointF topLeft) const
{
    for (const auto &child : children) {
        qreal y = 0;
        if (cross == CrossAlign::Center)
            y = (height - child.laid->height) / 2;
        else if (cross == CrossAlign::End)
            y = height - child.laid->height;
        child.laid->paint(painter, topLeft + QPointF(child.x, y));
    }
}

// Cuts the children at the same height, so one child that passes the limit and yields no head
// makes the whole row refuse. For a child that fits, an empty piece holds its place and width in
// the tail.
Split RowLaid::split(qreal available, bool fresh) const
{
    auto head = std::make_shared<RowLaid>();
    auto tail = std::make_shared<RowLaid>();
    head->width = tail->width = width;
    // Center and End are dropped on both parts, so that content cut in the middle goes on from the
    // top of the tail.
    head->cross = tail->cross = cross == CrossAlign::Stretch ? CrossAlign::Stretch : CrossAlign::Start;
    bool anyTail = false;
    for (const auto &child : children) {
        if (child.laid->height <= available + epsilon) {
            head->children.push_back(child);
            tail->children.push_back(Child{std::make_shared<EmptyLaid>(child.laid->width, 0), child.x});
            continue;
        }
        const Split cut = child.laid->split(available, fresh);
        if (!cut.head)
            return {};
        head->children.push_back(Child{cut.head, child.x});
        LaidPtr rest = cut.tail;
        // A stretched cell can be taller than its content. If the limit falls in that extra
        // height, the cut has a head but no tail; a row in which no child has a tail is finished.
        if (rest) {
            anyTail = true;
        } else if (const auto *cell = dynamic_cast<const BoxLaid *>(child.laid.get())) {
            // A finished cell keeps its background and borders on the continuation.
            rest = makeBox(cell->style, nullptr, cell->width);
        }
        tail->children.push_back(Child{rest ? rest : std::make_shared<EmptyLaid>(child.laid->width, 0), child.x});
    }
    head->settle();
    if (!anyTail)
        return {head, nullptr};
    tail->settle();
    return {head, tail};
}

// Only grows. Stretch passes the new height on to the children; with Center and End, paint()
// places them within the larger height.
void RowLaid::stretchTo(qreal newHeight)
{
    if (newHeight <= height)
        return;
    height = newHeight;
    if (cross == CrossAlign::Stretch)
        for (auto &child : children)
            child.laid->stretchTo(newHeight);
}

// Used by BoxNode and by RowLaid::split(), which passes no child to get a cell of background and
// borders alone. A null child counts as height 0, so without a set height the box is as tall as
// its insets.
std::shared_ptr<BoxLaid> makeBox(const BoxStyle &style, LaidPtr child, qreal width, VAlign align)
{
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

void BoxLaid::paint(QPainter &painter, QPointF topLeft) const
{
    const QRectF rect(topLeft, QSizeF(width, height));
    // When the four sides match in width and colour, a rounded box can be outlined with a single
    // stroked path.
    const bool uniformBorder = style.top.isVisible() && style.top.width == style.right.width && style.top.width == style.bottom.width
                               && style.top.width == style.left.width && style.top.colour == style.right.colour
                               && style.top.colour == style.bottom.colour && style.top.colour == style.left.colour;
    if (style.radius > 0) {
        QPainterPath path;
        // A pen is centred on its path, so moving the path in by half the border width keeps the
        // stroke inside the box.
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
    if (style.radius <= 0 || !uniformBorder) {
        // Each side is a filled strip inside the box, so borders never overlap neighbouring content.
        if (style.top.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), style.top.width), style.top.colour);
        if (style.bottom.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.bottom() - style.bottom.width, rect.width(), style.bottom.width), style.bottom.colour);
        // The side strips come after top and bottom, so their colours win in the corners.
        if (style.left.isVisible())
            painter.fillRect(QRectF(rect.left(), rect.top(), style.left.width, rect.height()), style.left.colour);
        if (style.right.isVisible())
            painter.fillRect(QRectF(rect.right() - style.right.width, rect.top(), style.right.width, rect.height()), style.right.colour);
    }
    if (child) {
        qreal y = insetTop();
        // Free space exists when a set or stretched height exceeds the content. If it is not
        // positive, the child starts at the top whatever its alignment.
        const qreal free = height - insetTop() - insetBottom() - child->height;
        if (free > 0 && childAlign == VAlign::Middle)
            y += free / 2;
        else if (free > 0 && childAlign == VAlign::Bottom)
            y += free;
        // Content can be taller than a fixed height; the clip then keeps it from running over
        // neighbouring pieces.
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

Split BoxLaid::split(qreal available, bool fresh) const
{
    // A fixed height is not divided between two parts, so such a box refuses the cut.
    if (fixedHeight)
        return {};
    // Both parts carry the full insets, so padding and borders repeat at the cut. With 100
    // available and insets of 10 above and below, the child gets 80; if it can fill them, a child
    // of 150 leaves 70 and the tail is 90 high.
    const qreal room = available - insetTop() - insetBottom();
    if (room < 0)
        return {};
    auto head = std::make_shared<BoxLaid>(*this);
    auto tail = std::make_shared<BoxLaid>(*this);
    if (!child || child->height <= room + epsilon) {
        // The content fits, so just extra height from stretching can pass the limit. The head
        // returns to the height of its content, and no tail is needed.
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

std::optional<Split> BoxLaid::forcedSplit() const
{
    // A page break inside a box of fixed height has no effect, as such a box stays in one piece.
    if (!child || fixedHeight)
        return std::nullopt;
    auto inner = child->forcedSplit();
    if (!inner)
        return std::nullopt;
    auto head = std::make_shared<BoxLaid>(*this);
    auto tail = std::make_shared<BoxLaid>(*this);
    head->child = inner->head;
    tail->child = inner->tail;
    // The copies still hold the height of the whole box, so each is measured again from its own
    // half.
    head->height = (head->child ? head->child->height : 0) + insetTop() + insetBottom();
    tail->height = (tail->child ? tail->child->height : 0) + insetTop() + insetBottom();
    return Split{head, tail};
}

// The child is not stretched along. The extra height becomes free space that paint() uses for
// childAlign.
void BoxLaid::stretchTo(qreal newHeight)
{
    if (!fixedHeight && newHeight > height)
        height = newHeight;
}

} // namespace detail

// ---------------------------------------------------------------- public constructors

using namespace detail;

namespace {
// The node is const once it is in a Block. Layout writes its results to new Laid objects, so the
// same block can be laid out again at another width.
template <typename T>
Block make(std::shared_ptr<T> node)
{
    return Block(std::shared_ptr<const Node>(std::move(node)));
}
} // namespace

// node_ starts with an empty node and not null, so node types with a default child have something
// to lay out before one is set.
Block::Block() : node_(std::make_shared<EmptyNode>()) {}

// The style serves twice: the span is made from it, and the paragraph reads its alignment, line
// limit and line spacing.
Block text(QString value, TextStyle style)
{
    return richText({Span::of(std::move(value), style)}, style);
}

Block richText(QList<Span> spans, TextStyle paragraph)
{
    auto node = std::make_shared<TextNode>();
    node->spans = std::move(spans);
    node->paragraph = paragraph;
    return make(node);
}

Block row(QList<Block> children, FlexOptions options)
{
    auto node = std::make_shared<FlexNode>();
    node->horizontal = true;
    node->children = std::move(children);
    node->options = options;
    return make(node);
}

Block column(QList<Block> children, FlexOptions options)
{
    auto node = std::make_shared<FlexNode>();
    node->children = std::move(children);
    node->options = options;
    return make(node);
}

// The child may stay narrower than its share, whereas expanded() lays it out tight. A factor below
// 1 counts as 1 when a row reads it, so 0 still gives a share.
Block flexible(Block child, int flex)
{
    auto node = std::make_shared<FlexibleNode>();
    node->child = std::move(child);
    node->factor = flex;
    return make(node);
}

Block expanded(Block child, int flex)
{
    auto node = std::make_shared<FlexibleNode>();
    node->child = std::move(child);
    node->factor = flex;
    node->tightFit = true;
    return make(node);
}

Block padding(Block child, QMarginsF insets)
{
    BoxStyle style;
    // Padding is a box with just its insets set, so it is cut like a box and repeats on both
    // parts.
    style.padding = insets;
    return box(std::move(child), style);
}

Block padding(Block child, qreal all)
{
    return padding(std::move(child), QMarginsF(all, all, all, all));
}

Block box(Block child, BoxStyle style)
{
    auto node = std::make_shared<BoxNode>();
    node->child = std::move(child);
    node->style = std::move(style);
    return make(node);
}

Block divider(qreal thickness, QColor colour, qreal height)
{
    auto node = std::make_shared<DividerNode>();
    // Negative input becomes 0, for which paint() draws nothing while the height is still
    // reserved.
    node->thickness = std::max<qreal>(thickness, 0);
    node->colour = colour;
    node->height = height;
    return make(node);
}

Block spacer(qreal width, qreal height)
{
    auto node = std::make_shared<SpacerNode>();
    node->width = width;
    node->height = height;
    return make(node);
}

Block vspace(qreal height)
{
    return spacer(0, height);
}

Block hspace(qreal width)
{
    return spacer(width, 0);
}

Block image(QByteArray bytes, ImageOptions options)
{
    auto node = std::make_shared<ImageNode>();
    node->bytes = std::move(bytes);
    node->options = options;
    return make(node);
}

// The callback is kept in the laid piece and runs each time that piece is painted, so whatever it
// refers to must live until then.
Block painter(qreal height, PaintCallback paint, PainterOptions options)
{
    auto node = std::make_shared<PainterNode>();
    node->height = height;
    node->callback = std::move(paint);
    node->options = options;
    return make(node);
}

// Affects cuts made by height. A page break inside the child still takes effect, because KeepLaid
// passes forcedSplit() on.
Block keepTogether(Block child)
{
    auto node = std::make_shared<KeepNode>();
    node->child = std::move(child);
    return make(node);
}

// Takes effect as a child of a column, also when that column lies inside other columns or inside
// boxes without a fixed height.
Block pageBreak()
{
    return make(std::make_shared<PageBreakNode>());
}

} // namespace pellorin::pdfkit
