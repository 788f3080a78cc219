// The parts of the layout engine every block shares: fonts and metrics, and what a laid object does
// unless it knows better (no split, no stretch, scaled down to fit).

#include "pdfkit/layout_internal.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace pellorin::pdfkit {

namespace detail {

LayoutContext::Face::Face(const QFont &font, QPaintDevice *device)
    : font(font), metrics(font, device), ascent(metrics.ascent()), descent(metrics.descent()),
      leading(metrics.leading()), spaceWidth(metrics.horizontalAdvance(QLatin1Char(' '))),
      ellipsisWidth(metrics.horizontalAdvance(QString(QChar(0x2026)))), raw_(QRawFont::fromFont(QFont(font, device))) {
}

qreal LayoutContext::Face::advance(const QString &text) const {
    if (text.isEmpty())
        return 0;
    if (const auto it = advances_.constFind(QStringView(text)); it != advances_.constEnd())
        return it->width;
    return measure(text);
}

qreal LayoutContext::Face::advance(QStringView text) const {
    if (text.isEmpty())
        return 0;
    if (const auto it = advances_.constFind(text); it != advances_.constEnd())
        return it->width;
    return measure(text.toString());
}

qreal LayoutContext::Face::measure(const QString &text) const {
    const qreal width = metrics.horizontalAdvance(text);
    if (advances_.size() < maxRemembered) {
        // The key views the entry's own copy, whose characters stay where they are when the table
        // moves its entries.
        Advance entry{text, width};
        const QStringView key(entry.text);
        advances_.emplace(key, std::move(entry));
    }
    return width;
}

namespace {

// Characters of Latin text that need no shaping, so their glyphs can be placed one after another.
// A soft hyphen is left to the painter, which hides it.
bool placesPlainly(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x250 && u != 0xAD) || (u >= 0x2010 && u <= 0x2027) ||
           u == 0x20AC;
}

} // namespace

bool LayoutContext::Face::drawRemembered(QPainter &painter, QPointF origin, const QString &text) const {
    // Only the PDF writer is known to place the glyphs exactly as drawing the text does; screens and
    // images may round or hint positions of their own.
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Pdf)
        return false;
    auto it = glyphRuns_.constFind(text);
    if (it == glyphRuns_.constEnd()) {
        QGlyphRun run;
        if (raw_.isValid() && std::all_of(text.cbegin(), text.cend(), placesPlainly)) {
            const QList<quint32> glyphs = raw_.glyphIndexesForString(text);
            if (glyphs.size() == text.size() && !glyphs.contains(0u)) {
                const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
                QList<QPointF> positions;
                positions.reserve(glyphs.size());
                QPointF pen;
                for (const QPointF &step : advances) {
                    positions.append(pen);
                    pen += step;
                }
                run.setRawFont(raw_);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
            }
        }
        if (glyphRuns_.size() >= maxGlyphRuns) {
            if (run.isEmpty())
                return false;
            painter.drawGlyphRun(origin, run);
            return true;
        }
        it = glyphRuns_.insert(text, run);
    }
    if (it->isEmpty())
        return false;
    painter.drawGlyphRun(origin, *it);
    return true;
}

const LayoutContext::Face &LayoutContext::face(qreal size, bool bold) {
    const auto key = std::make_pair(size, bold);
    auto it = faces_.find(key);
    if (it == faces_.end())
        it = faces_.emplace(key, std::make_unique<Face>(theme_.font(size, bold), device_)).first;
    return *it->second;
}

Split Laid::split(qreal, bool) const { return {}; }

void Laid::stretchTo(qreal) { }

namespace {

struct ScaledLaid : Laid {
    LaidPtr inner;
    qreal factor = 1;
    void paint(QPainter &painter, QPointF topLeft) const override {
        painter.save();
        painter.translate(topLeft);
        painter.scale(factor, factor);
        inner->paint(painter, QPointF(0, 0));
        painter.restore();
    }
};

} // namespace

LaidPtr Laid::fitTo(qreal maxHeight) const {
    auto scaled = std::make_shared<ScaledLaid>();
    scaled->inner = std::const_pointer_cast<Laid>(shared_from_this());
    scaled->factor = height > 0 ? std::min<qreal>(1, maxHeight / height) : 1;
    scaled->width = width * scaled->factor;
    scaled->height = height * scaled->factor;
    return scaled;
}

} // namespace detail

Block::Block() : node_(std::make_shared<detail::EmptyNode>()) { }

} // namespace pellorin::pdfkit
