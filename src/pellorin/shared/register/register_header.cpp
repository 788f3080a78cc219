/*
 * Draws a horizontal header with multi-line titles, symbols, help marks and tinted bands that join
 * neighbouring sections of one group. QHeaderView paints the sections through paintSection(),
 * which takes its geometry from layoutTitle(); paintEvent() then lays the group bands over the
 * result. Texts, fonts, colours and groups are read from the model's header data at each use, with
 * m_look filling the gaps, so nothing here has to be refreshed when they change. helpMarkRect()
 * and the tooltip test use the same layout functions as the painting, which keeps the mouse areas
 * on what is drawn.
 */
#include "shared/register/register_header.h"

#include "shared/kit/material_symbols.h"
#include "shared/register/register_roles.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pellorin {

// A section's title lines as they are drawn: each line's place, font and colour, and the places of
// the leading symbol and the information mark (empty without them).
struct RegisterHeader::TitleLayout {
    // lines, fonts, pens and rects run in parallel: index i in each belongs to title line i, so
    // they must grow together.
    QStringList lines;
    QList<QFont> fonts;
    QList<QColor> pens;
    QList<QRect> rects;
    // One set of drawText() flags serves all the lines.
    int flags = 0;
    QString symbol;
    QRect symbolRect;
    QRect markRect;
};

RegisterHeader::RegisterHeader(RegisterHeaderLook look, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_look(std::move(look)) {
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(false);
    // Used for sections whose model gives no Qt::TextAlignmentRole; see layoutTitle().
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Lets a section be as narrow as its register asks, where the style's own minimum could hold
    // it wider.
    setMinimumSectionSize(1);
}

// The width at the viewport's left that counts as covered. paintEvent() keeps group titles to the
// right of it, so a change needs a repaint but no new layout.
void RegisterHeader::setCoveredLeft(int width) {
    if (width != m_coveredLeft) {
        m_coveredLeft = width;
        viewport()->update();
    }
}

// Without a model the answer is the empty string, which the callers read as "no group".
QString RegisterHeader::groupOf(int logicalIndex) const {
    const QAbstractItemModel *source = model();
    return source ? source->headerData(logicalIndex, orientation(), registerheaderrole::group).toString() : QString();
}

// Hidden sections count here too; this is a quick test for the painting, and groupBandRect() sorts
// out what is visible.
bool RegisterHeader::anyGroup() const {
    for (int section = 0; section < count(); ++section) {
        if (!groupOf(section).isEmpty()) {
            return true;
        }
    }
    return false;
}

// A section in a group gives the strip at its top to the band, while one without a group keeps its
// full height. With a groupTop of 4 and a groupHeight of 20, a grouped section from 0 to 59 has
// its title between 24 and 59, since setTop() leaves the bottom edge where it was.
QRect RegisterHeader::titleArea(const QRect &sectionRect, int logicalIndex) const {
    if (groupOf(logicalIndex).isEmpty() || !anyGroup()) {
        return sectionRect;
    }
    QRect area = sectionRect;
    area.setTop(sectionRect.top() + m_look.groupTop + m_look.groupHeight);
    return area;
}

// Works in two steps: first the lines are stacked as a block inside the title area, then, if there
// is a symbol or a help text, the first line is narrowed to make room for them. Without a model
// the result is empty in all its parts.
RegisterHeader::TitleLayout RegisterHeader::layoutTitle(const QRect &sectionRect, int logicalIndex) const {
    TitleLayout out;
    const QAbstractItemModel *source = model();
    if (!source) {
        return out;
    }
    const Qt::Orientation o = orientation();
    // Splitting an empty title still gives one empty line, so first() below has an entry to
    // return.
    out.lines = source->headerData(logicalIndex, o, Qt::DisplayRole).toString().split(u'\n');
    const QVariantList colours = source->headerData(logicalIndex, o, registerrole::lineColours).toList();
    const QVariantList sizes = source->headerData(logicalIndex, o, registerrole::lineSizes).toList();
    const QVariantList weights = source->headerData(logicalIndex, o, registerrole::lineWeights).toList();
    const QVariant aligned = source->headerData(logicalIndex, o, Qt::TextAlignmentRole);
    const Qt::Alignment alignment = aligned.isValid() ? Qt::Alignment(aligned.toInt()) : defaultAlignment();
    // The horizontal part follows the model; vertically a line is centred in its own rectangle,
    // and the place of the whole stack is settled by `top` below.
    out.flags = int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine;
    QList<int> heights;
    int total = 0;
    for (qsizetype i = 0; i < out.lines.size(); ++i) {
        QFont font = this->font();
        // A missing or zero size keeps the header font's own size, as setPixelSize() needs a value
        // above zero.
        if (i < sizes.size() && sizes.at(i).toInt() > 0) {
            font.setPixelSize(sizes.at(i).toInt());
        }
        font.setWeight(i < weights.size() ? QFont::Weight(weights.at(i).toInt())
                                          : (i == 0 ? QFont::Bold : QFont::Normal));
        out.fonts.append(font);
        out.pens.append(i < colours.size() ? colours.at(i).value<QColor>() : (i == 0 ? m_look.ink : m_look.mutedInk));
        heights.append(int(std::ceil(QFontMetrics(font).height() * 1.2)));
        total += heights.last();
    }
    const QRect area = titleArea(sectionRect, logicalIndex).marginsRemoved(m_look.padding);
    // Any alignment other than top centres the stack: lines of 18 and 16 in an area 50 high from 0
    // start at 8. A stack higher than the area gives a negative offset and spills evenly at both
    // ends.
    int top = alignment & Qt::AlignTop ? area.top() : area.top() + (area.height() - total) / 2;
    for (qsizetype i = 0; i < out.lines.size(); ++i) {
        out.rects.append(QRect(area.left(), top, area.width(), heights.at(i)));
        top += heights.at(i);
    }

    out.symbol = source->headerData(logicalIndex, o, registerheaderrole::symbol).toString();
    const bool helped = !source->headerData(logicalIndex, o, registerheaderrole::help).toString().isEmpty();
    if (out.symbol.isEmpty() && !helped) {
        return out;
    }
    // The first line becomes a block of symbol, text and mark, placed as the line would be.
    const QRect line = out.rects.first();
    const int lead = out.symbol.isEmpty() ? 0 : m_look.symbolSize + m_look.symbolGap;
    const int trail = helped ? m_look.symbolGap + m_look.markSize : 0;
    // A column narrower than the symbol and the mark leaves no room for text, and the clamp keeps
    // the width from going negative.
    const int room = std::max(0, line.width() - lead - trail);
    const int text = std::min(room, QFontMetrics(out.fonts.first()).horizontalAdvance(out.lines.first()));
    const int block = lead + text + trail;
    int left = line.left();
    if (out.flags & Qt::AlignRight) {
        left = line.right() + 1 - block;
    } else if (out.flags & Qt::AlignHCenter) {
        left = line.left() + (line.width() - block) / 2;
    }
    const int middle = line.center().y();
    if (lead > 0) {
        out.symbolRect = QRect(left, middle - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize);
    }
    out.rects.first() = QRect(left + lead, line.top(), text, line.height());
    // The alignment is already in the block's position, so the text is drawn from the left of its
    // new rectangle. The old horizontal bits are cleared first, since two of them at once would
    // contradict each other.
    out.flags = (out.flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    if (helped) {
        out.markRect = QRect(left + lead + text + m_look.symbolGap, middle - m_look.markSize / 2, m_look.markSize,
                             m_look.markSize);
    }
    return out;
}

void RegisterHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    painter->save();
    // The ground is filled before the model is checked, so a header without a model still shows
    // its band colour.
    painter->fillRect(rect, m_look.band);
    if (!model()) {
        painter->restore();
        return;
    }
    const TitleLayout title = layoutTitle(rect, logicalIndex);
    painter->setClipRect(rect);
    // The width given to the eliding is one pixel more than the rectangle, as a first line beside
    // a symbol or a mark has a rectangle exactly as wide as its text.
    for (qsizetype i = 0; i < title.lines.size(); ++i) {
        painter->setFont(title.fonts.at(i));
        painter->setPen(title.pens.at(i));
        // A title too long for its column ends in "…" rather than being cut off mid-letter.
        const QString text = QFontMetrics(title.fonts.at(i))
                                 .elidedText(title.lines.at(i), Qt::ElideRight, title.rects.at(i).width() + 1);
        painter->drawText(title.rects.at(i), title.flags, text);
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // layoutTitle() leaves this rectangle and the mark's empty when the section has no such part.
    if (!title.symbolRect.isEmpty()) {
        painter->drawPixmap(title.symbolRect.topLeft(),
                            materialPixmap(title.symbol, title.pens.first(), m_look.symbolSize, ratio));
    }
    if (!title.markRect.isEmpty()) {
        painter->drawPixmap(title.markRect.topLeft(), materialPixmap(u"info", m_look.mutedInk, m_look.markSize, ratio));
    }
    painter->restore();
}

// Walks outwards from the section in visual order, so moved sections are grouped as they appear on
// screen. Any visible section of a run gives the same rectangle, which paintEvent() relies on to
// paint a band once. For the groups A, A, B (hidden), A the band spans all three A sections; with
// B visible there are two separate bands.
QRect RegisterHeader::groupBandRect(int logicalIndex) const {
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex)) {
        return {};
    }
    const QString group = groupOf(logicalIndex);
    if (group.isEmpty()) {
        return {};
    }
    // The run of visible sections around it with the same group; hidden ones neither join nor break it.
    const int at = visualIndex(logicalIndex);
    int first = at;
    int last = at;
    for (int visual = at - 1; visual >= 0; --visual) {
        const int section = this->logicalIndex(visual);
        if (isSectionHidden(section)) {
            continue;
        }
        if (groupOf(section) != group) {
            break;
        }
        first = visual;
    }
    for (int visual = at + 1; visual < count(); ++visual) {
        const int section = this->logicalIndex(visual);
        if (isSectionHidden(section)) {
            continue;
        }
        if (groupOf(section) != group) {
            break;
        }
        last = visual;
    }
    // Viewport positions already include the scroll offset, so the left edge can be negative when
    // the run is partly scrolled out.
    const int left = sectionViewportPosition(this->logicalIndex(first));
    const int right = sectionViewportPosition(this->logicalIndex(last)) + sectionSize(this->logicalIndex(last));
    // The gap is taken off the right end, which keeps neighbouring bands apart; a run narrower
    // than the gap gets width 0 and is not painted.
    return QRect(left, m_look.groupTop, std::max(0, right - left - m_look.groupGap), m_look.groupHeight);
}

QRect RegisterHeader::helpMarkRect(int logicalIndex) const {
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex)) {
        return {};
    }
    // The rectangle has to match the one paintSection() receives, full viewport height included,
    // or the mark would be reported away from where it is drawn.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), viewport()->height());
    return layoutTitle(section, logicalIndex).markRect;
}

void RegisterHeader::paintEvent(QPaintEvent *event) {
    // The sections go first because each fills its whole rectangle and would cover a band. The
    // bands cannot be painted from paintSection(), which clips to one section while a band may
    // span several.
    QHeaderView::paintEvent(event);
    if (!model() || !anyGroup()) {
        return;
    }
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(m_look.groupTitleSize);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_look.groupLetterSpacing);
    painter.setFont(font);
    QRect previous;
    for (int visual = 0; visual < count(); ++visual) {
        const int section = logicalIndex(visual);
        const QRect band = groupBandRect(section);
        // Sections of one run yield equal rectangles one after another, so comparing with the last
        // painted band skips the repeats. Hidden sections give an empty rectangle and leave
        // `previous` as it was, so a hidden one within a run does not cause a second painting.
        if (band.isEmpty() || band == previous) {
            continue;
        }
        previous = band;
        // The loop reaches a run at its first visible section, so that section's tint colours the
        // whole band.
        const QVariant tint = model()->headerData(section, orientation(), registerheaderrole::groupTint);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(band), m_look.groupRadius, m_look.groupRadius);
        painter.fillPath(shape, tint.isValid() ? tint.value<QColor>() : m_look.groupTint);
        painter.setPen(m_look.groupInk.isValid() ? m_look.groupInk : m_look.ink);
        QRect title = band.adjusted(m_look.padding.left(), 0, -m_look.padding.right(), 0);
        // Keeps the title readable while its band slides under the covered part: with 120 covered
        // and a padding of 8, a band scrolled to -200 has its title at 128 instead of -192. The
        // clip below ends the title at the band's edge once too little of the band is left.
        title.setLeft(std::max(title.left(), m_coveredLeft + m_look.padding.left()));
        painter.save();
        // Intersecting keeps the event region set above in force; replacing the clip would allow
        // drawing outside the area being repainted.
        painter.setClipRect(band, Qt::IntersectClip);
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, groupOf(section).toUpper());
        painter.restore();
    }
}

QString RegisterHeader::helpText(int logicalIndex) const {
    const QAbstractItemModel *source = model();
    if (!source || logicalIndex < 0 || logicalIndex >= count()) {
        return {};
    }
    const QString help = source->headerData(logicalIndex, orientation(), registerheaderrole::help).toString();
    if (help.isEmpty()) {
        return {};
    }
    // Only the first line of the title heads the help; "Price\nper unit" becomes "Price".
    const QString title =
        source->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString().section(u'\n', 0, 0);
    return title + u'\n' + help;
}

bool RegisterHeader::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip && model()) {
        auto *tip = static_cast<QHelpEvent *>(event);
        // Past the last section this is -1, for which helpText() returns an empty text, and the
        // event goes on to the base class.
        const int section = logicalIndexAt(tip->pos());
        const QString text = helpText(section);
        if (!text.isEmpty()) {
            const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height());
            if (titleArea(rect, section).contains(tip->pos())) {
                // Converting from plain text escapes characters such as "<" and lets long help
                // wrap. The rectangle makes the tooltip go away once the pointer leaves the
                // section.
                QToolTip::showText(tip->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), viewport(),
                                   rect);
            } else {
                QToolTip::hideText(); // over the group band: the help belongs to the title under it
            }
            // A section with help handles the event itself in both branches, so the base class
            // does not put up a tooltip of its own.
            return true;
        }
    }
    return QHeaderView::viewportEvent(event);
}

// Builds a look from the widget's palette, or from a default QPalette when `view` is null. The
// colours are copied at the time of the call, so a later palette change needs a new look; sizes
// not set here keep the defaults of RegisterHeaderLook.
RegisterHeaderLook registerHeaderLook(const QWidget *view) {
    RegisterHeaderLook look;
    const QPalette palette = view ? view->palette() : QPalette();
    look.band = palette.color(QPalette::Window);
    look.ink = palette.color(QPalette::WindowText);
    look.mutedInk = palette.color(QPalette::PlaceholderText);
    look.padding = QMargins(space::items, space::tight, space::items, space::tight);
    look.groupTint = palette.color(QPalette::AlternateBase);
    look.groupInk = look.ink;
    return look;
}

} // namespace pellorin
