/*
 * Builds the kit's text widgets: plain factory functions that set font, wrapping and style role,
 * and label classes that add behaviour of their own. The wrapping label caches its measured
 * heights, the eliding label keeps the whole text apart from the cut text it shows, and the pill
 * is drawn either by the style sheet or by its own paint code. The factories return widgets
 * without a parent, so the caller has to place them in a layout or parent.
 */
#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"

#include "core/theme/metrics.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

// Works on a copy, as replace changes the string in place. Apply it once only: a second pass would
// turn "A && B" into "A &&&& B".
QString literalText(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString writtenText(const QAbstractButton *button) {
    return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QLabel *headingLabel(const QString &text) {
    auto *label = new WrappedLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 2);
    label->setFont(font);
    label->setWordWrap(true);
    setStyleRole(label, "textRole", QStringLiteral("title"));
    return label;
}

ElidedLabel::ElidedLabel(const QString &text, const QString &role, QWidget *parent)
    : QLabel(text, parent), m_full(text) {
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    // Ignoring the width hint lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!role.isEmpty())
        setStyleRole(this, "textRole", role);
}

void ElidedLabel::setFullText(const QString &text) {
    m_full = text;
    // The width hint depends on the whole text, so the layout must be told even when the visible
    // cut stays the same.
    updateGeometry();
    elide();
}

// Measures the whole text, not text(), which may already be cut; a hint taken from the cut text
// would keep the label from growing back.
QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_full) + 2 * margin() + margins.left() + margins.right() + 1,
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

// The style sheet's font arrives after construction: the cut is worked out again with it.
void ElidedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide() {
    // The room is what remains inside the margins, at least one pixel: a contents width of 80 with
    // a margin of 4 leaves 72.
    const int room = std::max(contentsRect().width() - 2 * margin(), 1);
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, room);
    // Setting the text asks for a new layout, so an unchanged cut is left alone.
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_full ? QString() : m_full);
}

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) { setWordWrap(true); }

int WrappedLabel::heightForWidth(int width) const {
    // Word wrap is not among the remembered values, so an unwrapped label bypasses the cache.
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    // Everything the cached heights are tied to is compared at each request. A new property that
    // affects the height must be added both here and to the values stored below.
    if (text() != m_measuredText || font() != m_measuredFont || margins != m_measuredMargins ||
        margin() != m_measuredMargin || indent() != m_measuredIndent || textFormat() != m_measuredFormat) {
        m_heights.clear();
        m_measuredText = text();
        m_measuredFont = font();
        m_measuredMargins = margins;
        m_measuredMargin = margin();
        m_measuredIndent = indent();
        m_measuredFormat = textFormat();
    }
    for (const Measured &measured : std::as_const(m_heights)) {
        if (measured.width == width)
            return measured.height;
    }
    const int height = QLabel::heightForWidth(width);
    // Holds four widths at most; a fifth drops the one measured longest ago, even if it was used
    // recently.
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

QLabel *wrappedLabel(const QString &text) { return new WrappedLabel(text); }

QLabel *roleLabel(const QString &text, const QString &role, bool wrap) {
    QLabel *label = wrap ? new WrappedLabel(text) : new QLabel(text);
    label->setWordWrap(wrap);
    setStyleRole(label, "textRole", role);
    return label;
}

namespace {

QLabel *sizedText(const QString &text, int points, QFont::Weight weight, bool wrap) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(points);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

QLabel *sizedLabel(const QString &text, int points, QFont::Weight weight, const QString &role, bool wrap) {
    QLabel *label = sizedText(text, points, weight, wrap);
    setStyleRole(label, "textRole", role);
    return label;
}

// Sets no text role: the colour comes from the palette's WindowText, which a QLabel draws its text
// with.
QLabel *tintedLabel(const QString &text, int points, QFont::Weight weight, const QColor &colour, bool wrap) {
    QLabel *label = sizedText(text, points, weight, wrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *selectableLabel(const QString &text, const QString &role) {
    QLabel *label = role.isEmpty() ? wrappedLabel(text) : roleLabel(text, role);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The layout makes the control a child of the returned box, so deleting the box deletes the
// control too.
QWidget *captionedControl(const QString &caption, QWidget *control) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    QLabel *label = roleLabel(caption, QStringLiteral("caption"), false);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

Pill::Pill(const QString &text, const QString &tone, QWidget *parent) : QLabel(text, parent) {
    setStyleRole(this, "pill", tone);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Sets no pill role; a valid fill is what makes paintEvent draw the shape.
Pill::Pill(const QString &text, QColor fill, QColor border, QColor ink, int points, QFont::Weight weight,
           QWidget *parent)
    : QLabel(text, parent), m_fill(std::move(fill)), m_border(std::move(border)) {
    QFont font = this->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    setContentsMargins(space::related, space::hairline, space::related, space::hairline);
}

void Pill::paintEvent(QPaintEvent *event) {
    // The painter lives only in this block, so it has finished before the base class paints the
    // text over the fill.
    if (m_fill.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        // The half-pixel inset keeps the one-pixel border inside the widget: a 40 by 20 pill gets
        // a 39 by 19 box with a corner radius of 9.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    QLabel::paintEvent(event);
}

} // namespace pellorin
