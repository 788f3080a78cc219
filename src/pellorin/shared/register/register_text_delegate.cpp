/*
 * Paints and measures cells of one or more text lines, each with its own colour, size and weight,
 * and prepares the default line editor. rtdLines turns the model's roles into line records that
 * both paintLines and sizeHint read, so drawn and requested heights agree. Painting goes from
 * background to lines to focus ring, and subclasses can reuse those steps separately.
 */
#include "shared/register/register_text_delegate.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/register/register_line_fit.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_view.h"

#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace pellorin {

namespace {

// One line of a cell ready to draw; a pixelSize or weight of 0 leaves that property of the view's
// font as it is.
struct RtdLine {
    QString text;
    QColor colour;
    int pixelSize = 0;
    int weight = 0;
};

QList<RtdLine> rtdLines(const QModelIndex &index, const QColor &ink) {
    // Splitting an empty string still yields one empty entry, so a cell without text is measured
    // as one line high.
    const QStringList texts = index.data(Qt::DisplayRole).toString().split(u'\n');
    const QVariantList colours = index.data(registerrole::lineColours).toList();
    const QVariantList sizes = index.data(registerrole::lineSizes).toList();
    const QVariantList weights = index.data(registerrole::lineWeights).toList();
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor fallback = foreground.canConvert<QColor>() ? foreground.value<QColor>() : ink;
    QList<RtdLine> lines;
    lines.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        RtdLine line;
        line.text = texts.at(i);
        // The lists may be shorter than the text: with three lines and one colour, the first line
        // takes the colour and the other two the fallback. An entry that is present is used as it
        // is, even if it holds no colour.
        line.colour = i < colours.size() ? colours.at(i).value<QColor>() : fallback;
        line.pixelSize = i < sizes.size() ? sizes.at(i).toInt() : 0;
        line.weight = i < weights.size() ? weights.at(i).toInt() : 0;
        lines.append(line);
    }
    return lines;
}

QFont rtdFont(const QFont &base, int pixelSize, int weight) {
    QFont font = base;
    // QFont accepts only positive pixel sizes, so zero or a negative entry keeps the base size.
    if (pixelSize > 0) {
        font.setPixelSize(pixelSize);
    }
    if (weight > 0) {
        font.setWeight(QFont::Weight(weight));
    }
    return font;
}

// Adds a fifth to the font's height as leading and rounds up, so a height of 16 gives 19.2 and
// then 20.
int rtdLineHeight(const QFontMetrics &metrics) { return int(std::ceil(metrics.height() * 1.2)); }

} // namespace

RegisterTextDelegate::RegisterTextDelegate(Look look, QObject *parent)
    : QStyledItemDelegate(parent), m_look(std::move(look)) { }

void RegisterTextDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const {
    const QVariant background = index.data(Qt::BackgroundRole);
    // The conversion test lets the model answer with a QColor as well as a QBrush.
    if (background.canConvert<QBrush>()) {
        painter->fillRect(option.rect, background.value<QBrush>());
    }
    if (m_look.rule.isValid()) {
        painter->save();
        painter->setPen(QPen(m_look.rule, 1));
        // Only the right and bottom edges are ruled, so two adjoining cells share one line instead
        // of drawing two.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

void RegisterTextDelegate::paintFocus(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
    if (!RegisterView::hasKeyboardFocus(option, index)) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_look.focusRing, 2));
    painter->setBrush(Qt::NoBrush);
    // With a pen 2 wide, the inset of 1.5 puts the stroke between 0.5 and 2.5 pixels inside the
    // cell, where neighbouring cells do not paint over it.
    painter->drawRoundedRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5), radius::hairline, radius::hairline);
    painter->restore();
}

void RegisterTextDelegate::paintLines(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                      const QRect &area) const {
    const QList<RtdLine> lines = rtdLines(index, m_look.ink);
    const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QFont base = option.font;
    // The block's height first, to centre it when asked.
    QList<int> heights;
    heights.reserve(lines.size());
    int total = 0;
    for (const RtdLine &line : lines) {
        // Heights come from the font before any shrinking, as in sizeHint, so a line made smaller
        // to fit keeps its full slot and the lines below it do not move.
        heights.append(rtdLineHeight(QFontMetrics(rtdFont(base, line.pixelSize, line.weight))));
        total += heights.last();
    }
    // Without a vertical flag the block starts at the top. Two lines of 18 centred in an area of
    // 60 start 12 down. A block taller than the area gets a negative offset and spills evenly
    // above and below, up to the clip.
    int top = area.top();
    if (alignment & Qt::AlignVCenter) {
        top = area.top() + (area.height() - total) / 2;
    } else if (alignment & Qt::AlignBottom) {
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge
        // before the block's height is taken off.
        top = area.bottom() + 1 - total;
    }
    // An unset TextAlignmentRole reads as 0, and so does the horizontal part of a purely vertical
    // alignment; both fall back to left.
    const Qt::Alignment across =
        alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask : Qt::Alignment(Qt::AlignLeft);
    painter->save();
    // The clip is the whole cell, not the padded area, so lines may run into the padding but not
    // into a neighbouring cell.
    painter->setClipRect(option.rect);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RtdLine &line = lines.at(i);
        if (!line.text.isEmpty()) {
            QFont font = rtdFont(base, line.pixelSize, line.weight);
            QString text = line.text;
            // An eliding look keeps the font size and cuts the text at once; otherwise the line is
            // shrunk first.
            if (m_look.elide) {
                text = QFontMetrics(font).elidedText(line.text, Qt::ElideRight, area.width());
            } else {
                // Smaller until it fits (a register's line is never wrapped), cut only below a
                // legible size.
                RegisterFittedLine fitted = registerFittedLine(font, line.text, area.width());
                font = std::move(fitted.font);
                text = std::move(fitted.text);
            }
            painter->setFont(font);
            painter->setPen(line.colour);
            painter->drawText(QRect(area.left(), top, area.width(), heights.at(i)),
                              across | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        // Advances for empty lines too, so a blank line between two others leaves its gap.
        top += heights.at(i);
    }
    painter->restore();
}

void RegisterTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    paintBackground(painter, option, index);
    // The focus ring comes after the lines so that neither they nor the background cover it.
    paintLines(painter, option, index, option.rect.marginsRemoved(m_look.padding));
    paintFocus(painter, option, index);
}

// The widest line and the sum of the line heights, plus padding. Widths are measured at the
// unshrunk size, so a column given this width draws its lines without reducing them.
QSize RegisterTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    int width = 0;
    int height = 0;
    for (const RtdLine &line : rtdLines(index, m_look.ink)) {
        const QFontMetrics metrics(rtdFont(option.font, line.pixelSize, line.weight));
        width = std::max(width, metrics.horizontalAdvance(line.text));
        height += rtdLineHeight(metrics);
    }
    return QSize(width, height).grownBy(m_look.padding);
}

QWidget *RegisterTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const {
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class picks the editor by the value's type, so a number may get a spin box; only a
    // line editor takes the length limit and the hint.
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QVariant longest = index.data(registerrole::maxLength);
        // A missing, zero or negative limit leaves QLineEdit's own default, since setting 0 would
        // block typing.
        if (longest.isValid() && longest.toInt() > 0) {
            line->setMaxLength(longest.toInt());
        }
        line->setPlaceholderText(index.data(registerrole::placeholder).toString());
    }
    return editor;
}

RegisterTextDelegate::Look registerTextLook(const QWidget *view) {
    RegisterTextDelegate::Look look;
    // Without a view there is no palette to read, so the ink falls back to black; members not set
    // here keep the defaults of Look.
    look.ink = view ? view->palette().color(QPalette::Text) : QColor(Qt::black);
    look.focusRing = QColor::fromRgba(PellorinTheme::accent);
    look.padding = QMargins(space::items, space::related, space::items, space::related);
    return look;
}

} // namespace pellorin
