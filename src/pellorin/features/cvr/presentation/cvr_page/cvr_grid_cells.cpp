/*
 * Paints the read-only figures of the grid and keeps its text fields in step with the values they
 * show. A figure cell stores its texts, tone and symbol through setContent, and the next paint
 * turns the tone into colours with cvrFigureLook, a function the grid model also uses so that both
 * draw a tone alike. Hovering and clicking have an effect only while the cell is tappable, and a
 * click is passed on as tapped(). A following field remembers the last value it took, apart from
 * its text, and so can tell a new value from typing.
 */
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pellorin::cvr {

namespace { } // namespace

// The border colour also tints the leading symbol. Where border and fill are the same colour, as
// for positive, negative and plain, the outline blends into the fill, while linked, warning and
// entries get a visible one. Plain leaves the switch and takes the neutral look below.
CvrFigureLook cvrFigureLook(const PellorinTheme &theme, CvrFigureCell::Tone tone) {
    const PellorinTheme::Tone neutral = theme.tone(QStringLiteral("neutral"));
    const PellorinTheme::Tone success = theme.tone(QStringLiteral("success"));
    const PellorinTheme::Tone danger = theme.tone(QStringLiteral("danger"));
    const PellorinTheme::Tone accent = theme.tone(QStringLiteral("accent"));
    switch (tone) {
    case CvrFigureCell::Tone::positive: return {success.fill, success.fill, success.ink};
    case CvrFigureCell::Tone::negative: return {danger.fill, danger.fill, danger.ink};
    case CvrFigureCell::Tone::linked: return {success.fill, success.ink, theme.onSurface};
    case CvrFigureCell::Tone::warning: return {danger.fill, danger.ink, danger.ink};
    case CvrFigureCell::Tone::entries: return {theme.surface, accent.ink, theme.onSurface};
    case CvrFigureCell::Tone::plain: break;
    }
    return {neutral.fill, neutral.fill, theme.onSurface};
}

CvrFigureCell::CvrFigureCell(int height, QWidget *parent) : QWidget(parent), m_height(height) {
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover);
}

void CvrFigureCell::setContent(const QString &main, const QString &subtitle, Tone tone, const QString &symbol) {
    // An unchanged cell returns before the accessible name is set and a repaint is asked for, so
    // giving the same content again costs four comparisons.
    if (main == m_main && subtitle == m_subtitle && tone == m_tone && symbol == m_symbol) {
        return;
    }
    m_main = main;
    m_subtitle = subtitle;
    m_tone = tone;
    m_symbol = symbol;
    setAccessibleName(subtitle.isEmpty() ? main : main + QLatin1Char(' ') + subtitle);
    update();
}

void CvrFigureCell::setTappable(bool tappable) {
    m_tappable = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
}

QSize CvrFigureCell::sizeHint() const { return {120, m_height}; }

void CvrFigureCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PellorinTheme &theme = PellorinTheme::of(this);
    const CvrFigureLook look = cvrFigureLook(theme, m_tone);
    // The half pixels centre a 1-wide outline on whole pixels, which keeps it sharp under
    // antialiasing. At a width of 120 the box runs from 0.5 to 111.5 and the text area, 10 further
    // in on both sides, from 10.5 to 101.5.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -8.5, -0.5); // the last 8 stay empty
    QPainterPath path;
    path.addRoundedRect(box, 9, 9);
    QColor fill = look.fill;
    if (m_tappable && m_hovered) {
        fill = fill.darker(108);
    }
    painter.fillPath(path, fill);
    painter.setPen(QPen(look.border, m_tone == Tone::warning ? 2 : 1));
    painter.drawPath(path);

    const QRectF inner = box.adjusted(10, 2, -10, -2);
    QRectF textArea = inner;
    if (!m_symbol.isEmpty()) {
        const QPixmap icon = materialPixmap(m_symbol, look.border, 17, devicePixelRatioF());
        if (!icon.isNull()) {
            painter.drawPixmap(QPointF(inner.left(), inner.center().y() - 8.5), icon);
        }
        // The symbol is 17 wide, so 22 leaves a gap of 5 before the text. The space is reserved
        // even when the pixmap is null, so the text width doesn't depend on whether the icon
        // loaded.
        textArea.setLeft(inner.left() + 22);
    }
    QFont mainFont = font();
    mainFont.setPixelSize(m_symbol.isEmpty() ? 13 : 12);
    mainFont.setWeight(m_symbol.isEmpty() ? QFont::Bold : QFont::Black);
    painter.setFont(mainFont);
    painter.setPen(look.ink);
    const QFontMetricsF mainMetrics(mainFont);
    if (m_subtitle.isEmpty()) {
        painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter,
                         mainMetrics.elidedText(m_main, Qt::ElideRight, textArea.width()));
        return;
    }
    QFont small = font();
    small.setPixelSize(9);
    small.setWeight(QFont::Bold);
    const QFontMetricsF smallMetrics(small);
    const double total = mainMetrics.height() + smallMetrics.height();
    // Both lines are centred as one block: with heights of 15 and 11 around a centre of 20, the
    // first starts at 7 and the second at 22.
    const double top = textArea.center().y() - total / 2;
    painter.drawText(QRectF(textArea.left(), top, textArea.width(), mainMetrics.height()), Qt::AlignRight,
                     mainMetrics.elidedText(m_main, Qt::ElideRight, textArea.width()));
    painter.setFont(small);
    painter.setPen(m_tone == Tone::warning ? look.ink : theme.mutedText);
    painter.drawText(QRectF(textArea.left(), top + mainMetrics.height(), textArea.width(), smallMetrics.height()),
                     Qt::AlignRight, smallMetrics.elidedText(m_subtitle, Qt::ElideRight, textArea.width()));
}

void CvrFigureCell::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    if (m_tappable) {
        update();
    }
    QWidget::enterEvent(event);
}

void CvrFigureCell::leaveEvent(QEvent *event) {
    m_hovered = false;
    if (m_tappable) {
        update();
    }
    QWidget::leaveEvent(event);
}

void CvrFigureCell::mouseReleaseEvent(QMouseEvent *event) {
    // A press that is dragged off the cell and released outside it does not count as a tap.
    if (m_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

CvrFollowingField::CvrFollowingField(const QString &text, QWidget *parent) : QLineEdit(text, parent), m_value(text) { }

void CvrFollowingField::follow(const QString &value, const QString &text) {
    if (value == m_value) {
        return;
    }
    // m_value is deliberately not updated on this path: a later call with the same value still
    // differs from it, and so replaces the text once the focus has gone.
    if (hasFocus()) {
        return; // what is being typed stays; the value is taken up once it changes again
    }
    m_value = value;
    if (this->text() != text) {
        setText(text);
        // From its start: a name longer than the field then reads by its first words, not its last.
        setCursorPosition(0);
    }
}

} // namespace pellorin::cvr
