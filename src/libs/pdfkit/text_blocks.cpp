// Text and rich text: the spans are cut into words, shaped with the theme's fonts and broken into
// lines that fit the width; a line limit ends the last kept line with an ellipsis.

#include "pdfkit/blocks.h"
#include "pdfkit/layout_internal.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <span>
#include <vector>

namespace pellorin::pdfkit {

namespace detail {

namespace {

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

    void computeHeight() {
        height = 0;
        for (const auto &line : lines)
            height += line.height;
        if (lines.size() > 1)
            height += lineSpacing * qreal(lines.size() - 1);
    }

    void paint(QPainter &painter, QPointF topLeft) const override {
        qreal y = topLeft.y();
        const QFont *currentFont = nullptr;
        const QColor *currentColour = nullptr; // drawing text leaves the pen as it was
        for (const auto &line : lines) {
            qreal offset = 0;
            if (align == TextAlign::Center)
                offset = (width - line.width) / 2;
            else if (align == TextAlign::Right)
                offset = width - line.width;
            for (const auto &run : line.runs) {
                if (!currentColour || *currentColour != run.colour) {
                    painter.setPen(run.colour);
                    currentColour = &run.colour;
                }
                const QPointF origin(topLeft.x() + offset + run.x, y + line.baseline);
                if (run.face->drawRemembered(painter, origin, run.text))
                    continue;
                if (currentFont != &run.face->font) {
                    painter.setFont(run.face->font);
                    currentFont = &run.face->font;
                }
                painter.drawText(origin, run.text);
            }
            y += line.height + lineSpacing;
        }
    }

    Split split(qreal available, bool) const override {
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

// A stretch of one span's text that is shaped as one: a word, or the part of a word in one span.
// Most are one unbroken stretch of the span's text and point into it; only a word that a dropped
// carriage return splits is copied.
struct Piece {
    int span = 0;
    qsizetype begin = -1; // where the stretch starts in the span's text; -1 when the piece is copied
    qsizetype end = -1;
    QString copied;

    bool isStretch() const { return begin >= 0; }
    QStringView text(const QList<Span> &spans) const {
        return isStretch() ? QStringView(spans[span].text).sliced(begin, end - begin) : QStringView(copied);
    }
};

enum class BreakKind { Space, Newline, End };

// A word: the pieces from `first` on, and what follows it.
struct Unit {
    std::size_t first = 0;
    std::size_t count = 0;
    BreakKind breakAfter = BreakKind::End;
};

// The words of a text and their pieces, all pieces in one list.
struct Tokens {
    std::vector<Piece> pieces;
    std::vector<Unit> units;

    std::span<const Piece> piecesOf(const Unit &unit) const { return {pieces.data() + unit.first, unit.count}; }
};

Tokens tokenise(const QList<Span> &spans) {
    Tokens tokens;
    auto &units = tokens.units;
    Unit current;
    auto flush = [&](BreakKind kind) {
        if (current.count > 0 || kind == BreakKind::Newline) {
            current.breakAfter = kind;
            units.push_back(current);
            current = Unit{tokens.pieces.size()};
        } else if (kind == BreakKind::Space && !units.empty() && units.back().breakAfter == BreakKind::End) {
            units.back().breakAfter = BreakKind::Space;
        }
    };
    for (int s = 0; s < spans.size(); ++s) {
        const QString &text = spans[s].text;
        // Word characters are taken a stretch at a time rather than one by one.
        qsizetype start = 0;
        auto take = [&](qsizetype end) {
            if (end <= start)
                return;
            if (current.count == 0 || tokens.pieces.back().span != s) {
                tokens.pieces.push_back(Piece{s, start, end, QString()});
                ++current.count;
                return;
            }
            Piece &piece = tokens.pieces.back(); // the same word goes on past a dropped character
            if (piece.isStretch()) {
                piece.copied = text.mid(piece.begin, piece.end - piece.begin);
                piece.begin = piece.end = -1;
            }
            piece.copied.append(QStringView(text).sliced(start, end - start));
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool lineBreak = c == QLatin1Char('\n');
            const bool dropped = c == QLatin1Char('\r');
            const bool space = !lineBreak && !dropped && c.isSpace() && c != QChar(0x00A0);
            if (!lineBreak && !space && !dropped)
                continue;
            take(i);
            start = i + 1;
            if (lineBreak)
                flush(BreakKind::Newline);
            else if (space)
                flush(BreakKind::Space);
        }
        take(text.size());
    }
    flush(BreakKind::End);
    return tokens;
}

class TextBuilder {
public:
    // `exactLineWidths`: whether the lines' widths are read (alignment, a natural width); when they
    // are not, the last run of a line is not measured again as a whole.
    TextBuilder(LayoutContext &context, const QList<Span> &spans, const TextStyle &paragraph, qreal maxWidth,
                bool exactLineWidths)
        : context_(context), spans_(spans), paragraph_(paragraph), maxWidth_(std::max<qreal>(maxWidth, 0)),
          exactLineWidths_(exactLineWidths) {
        for (const auto &span : spans)
            faces_.push_back(&context.face(span.size, span.bold));
    }

    std::vector<TextLine> build() {
        const Tokens tokens = tokenise(spans_);
        QVarLengthArray<qreal, 8> widths; // of the word's pieces
        for (const auto &unit : tokens.units) {
            const auto pieces = tokens.piecesOf(unit);
            if (pieces.empty()) { // a line break on its own
                finishLine(true);
                continue;
            }
            widths.clear();
            qreal unitWidth = 0;
            for (const auto &piece : pieces) {
                widths.push_back(faces_[piece.span]->advance(piece.text(spans_)));
                unitWidth += widths.back();
            }
            const qreal gap = line_.runs.empty() ? 0 : pendingSpace_;
            if (!line_.runs.empty() && lineWidth_ + gap + unitWidth > maxWidth_ + epsilon)
                finishLine(false);
            if (line_.runs.empty() && unitWidth > maxWidth_ + epsilon) {
                breakInsideWord(pieces);
            } else {
                for (std::size_t i = 0; i < pieces.size(); ++i)
                    addPiece(pieces[i], widths[i], i == 0 && !line_.runs.empty() ? pendingSpace_ : 0);
            }
            pendingSpace_ = unit.breakAfter == BreakKind::Space ? faces_[pieces.back().span]->spaceWidth : 0;
            if (unit.breakAfter == BreakKind::Newline)
                finishLine(true);
        }
        if (!line_.runs.empty() || lines_.empty())
            finishLine(true);
        // A trailing line break leaves an empty last line only when the text asked for it explicitly.
        return std::move(lines_);
    }

private:
    // The last run of the line being built, while pieces can still join it. Its text is written
    // into the run when it closes: a run that is one stretch of its span's text (most table cells
    // are one run of their whole text) is then a slice of it, or the span's text itself.
    struct OpenRun {
        int span = -1;
        qsizetype begin = -1; // -1 once the text no longer is one stretch of the span's text
        qsizetype end = -1;
        int pieces = 0;
        qreal width = 0; // the advance of its only piece
    };

    void addPiece(const Piece &piece, qreal width, qreal spaceBefore) {
        const auto *face = faces_[piece.span];
        const QColor &colour = spans_[piece.span].colour;
        if (!line_.runs.empty() && line_.runs.back().face == face && line_.runs.back().colour == colour) {
            auto &run = line_.runs.back();
            const QString &source = spans_[piece.span].text;
            const bool continuesStretch = open_.begin >= 0 && piece.isStretch() && open_.span == piece.span &&
                                          spaceBefore > 0 && piece.begin == open_.end + 1 &&
                                          source.at(open_.end) == QLatin1Char(' ');
            if (continuesStretch) {
                open_.end = piece.end;
            } else {
                writeOpenText(run);
                if (spaceBefore > 0)
                    run.text.append(QLatin1Char(' '));
                run.text.append(piece.text(spans_));
            }
            ++open_.pieces;
        } else {
            if (!line_.runs.empty())
                closeRun(line_.runs.back(), true);
            TextRun run;
            run.face = face;
            run.colour = colour;
            run.leadingSpace = spaceBefore;
            open_ = OpenRun{piece.span, piece.begin, piece.end, 1, width};
            if (!piece.isStretch())
                run.text = piece.copied;
            line_.runs.push_back(std::move(run));
        }
        lineWidth_ += spaceBefore + width;
    }

    // Writes the open run's text, if it still is a stretch of its span's, into the run.
    void writeOpenText(TextRun &run) {
        if (open_.begin < 0)
            return;
        const QString &source = spans_[open_.span].text;
        run.text =
            open_.begin == 0 && open_.end == source.size() ? source : source.mid(open_.begin, open_.end - open_.begin);
        open_.begin = open_.end = -1;
    }

    // Writes the run's text and, when something reads it, its width.
    void closeRun(TextRun &run, bool widthRead) {
        writeOpenText(run);
        if (widthRead)
            run.width = open_.pieces == 1 ? open_.width : run.face->advance(run.text);
        open_ = OpenRun{};
    }

    // A word wider than the line: cut it at the last character that still fits, as often as needed.
    void breakInsideWord(std::span<const Piece> pieces) {
        for (const auto &piece : pieces) {
            QString rest = piece.text(spans_).toString();
            const auto *face = faces_[piece.span];
            while (!rest.isEmpty()) {
                const qreal room = maxWidth_ - lineWidth_;
                qsizetype low = 0, high = rest.size();
                while (low < high) { // largest prefix that fits
                    const qsizetype mid = (low + high + 1) / 2;
                    if (face->metrics.horizontalAdvance(rest.left(mid)) <= room + epsilon)
                        low = mid;
                    else
                        high = mid - 1;
                }
                if (low > 0 && low < rest.size() && rest[low - 1].isHighSurrogate())
                    --low;
                if (low == 0) {
                    if (!line_.runs.empty()) {
                        finishLine(false);
                        continue;
                    }
                    low = rest[0].isHighSurrogate() && rest.size() > 1 ? 2 : 1; // at least one character per line
                }
                Piece part{piece.span, -1, -1, rest.left(low)};
                addPiece(part, face->advance(part.copied), 0);
                rest = rest.mid(low);
                if (!rest.isEmpty())
                    finishLine(false);
            }
        }
    }

    void finishLine(bool) {
        if (!line_.runs.empty())
            closeRun(line_.runs.back(), exactLineWidths_);
        TextLine line = std::move(line_);
        line_ = TextLine{};
        qreal x = 0;
        qreal ascent = 0, descent = 0, leading = 0;
        if (line.runs.empty()) {
            const auto *face = faces_.empty() ? &context_.face(paragraph_.size, paragraph_.bold) : faces_.front();
            ascent = face->ascent;
            descent = face->descent;
            leading = face->leading;
        }
        for (auto &run : line.runs) {
            x += run.leadingSpace;
            run.x = x;
            x += run.width;
            ascent = std::max(ascent, run.face->ascent);
            descent = std::max(descent, run.face->descent);
            leading = std::max(leading, run.face->leading);
        }
        // Unread, the width stays what line breaking counted: the runs' pieces and the spaces between.
        line.width = exactLineWidths_ ? x : lineWidth_;
        const qreal natural = ascent + descent + std::max<qreal>(leading, 0);
        line.height = natural * paragraph_.lineHeight;
        line.baseline = (line.height - natural) / 2 + ascent;
        lines_.push_back(std::move(line));
        lineWidth_ = 0;
        pendingSpace_ = 0;
    }

    LayoutContext &context_;
    const QList<Span> &spans_;
    const TextStyle &paragraph_;
    qreal maxWidth_;
    bool exactLineWidths_;
    QVarLengthArray<const LayoutContext::Face *, 4> faces_; // of each span
    std::vector<TextLine> lines_;
    TextLine line_;
    OpenRun open_;
    qreal lineWidth_ = 0;
    qreal pendingSpace_ = 0;
};

// Cuts the last kept line so that it ends with an ellipsis and still fits.
void elide(TextLine &line, qreal maxWidth, const LayoutContext::Face &fallback, QColor fallbackColour) {
    if (line.runs.empty()) {
        TextRun run;
        run.face = &fallback;
        run.colour = fallbackColour;
        line.runs.push_back(run);
    }
    auto widthOf = [](const TextLine &l) {
        qreal total = 0;
        for (const auto &run : l.runs)
            total += run.leadingSpace + run.face->advance(run.text);
        return total;
    };
    const QString ellipsis(QChar(0x2026));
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
    qreal x = 0;
    for (auto &run : line.runs) {
        x += run.leadingSpace;
        run.x = x;
        run.width = run.face->advance(run.text);
        x += run.width;
    }
    line.width = x;
}

struct TextNode : Node {
    QList<Span> spans;
    TextStyle paragraph;

    LaidPtr layout(LayoutContext &context, qreal maxWidth, bool tight) const override {
        return layoutText(context, spans, paragraph, maxWidth, tight);
    }
};

} // namespace

LaidPtr layoutText(LayoutContext &context, const QList<Span> &spans, const TextStyle &paragraph, qreal maxWidth,
                   bool tight) {
    auto laid = std::make_shared<TextLaid>();
    TextBuilder builder(context, spans, paragraph, maxWidth, !tight || paragraph.align != TextAlign::Left);
    laid->lines = builder.build();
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
    laid->width = tight || paragraph.align != TextAlign::Left ? std::max<qreal>(maxWidth, 0)
                                                              : std::min(natural, std::max<qreal>(maxWidth, 0));
    laid->computeHeight();
    return laid;
}

int textLineCount(const Laid &laid) {
    const auto *text = dynamic_cast<const TextLaid *>(&laid);
    return text ? int(text->lines.size()) : 0;
}

} // namespace detail

using namespace detail;

Block text(QString value, TextStyle style) { return richText({Span::of(std::move(value), style)}, style); }

Block richText(QList<Span> spans, TextStyle paragraph) {
    auto node = std::make_shared<TextNode>();
    node->spans = std::move(spans);
    node->paragraph = paragraph;
    return Block(std::move(node));
}

} // namespace pellorin::pdfkit
