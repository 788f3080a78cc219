/*
 * Push buttons and symbol-only tool buttons that follow the theme of the place where they are
 * shown. A PellorinButton without a hue is painted by QPushButton, while one with a hue goes
 * through its own paintEvent(), which takes its colours from face() and ink(). Symbols are drawn
 * in a fixed colour when set, so both button classes remember the look they were drawn for and
 * compare it again when shown. A touch size changes the size hints and the painting together, and
 * the two must agree on the room for symbol and padding.
 */
#include "shared/kit/buttons.h"
#include "core/theme/density.h"
#include "core/theme/kit_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/contrast.h"

#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace pellorin {

namespace {

QString variantOf(PellorinButton::Kind kind) {
    switch (kind) {
    case PellorinButton::Kind::primary: return QStringLiteral("filled");
    case PellorinButton::Kind::wide: return QStringLiteral("elevated");
    case PellorinButton::Kind::outlined: return QStringLiteral("outlined");
    case PellorinButton::Kind::text: return QStringLiteral("text");
    case PellorinButton::Kind::destructive: return QStringLiteral("danger");
    }
    return QStringLiteral("filled");
}

// The symbol takes the colour of the button's text.
QColor symbolColour(PellorinButton::Kind kind, const QWidget *context) {
    // These kinds have a filled face, so their symbol has the same ink in both looks; the others
    // stand on the surface itself and depend on its theme.
    if (kind == PellorinButton::Kind::primary || kind == PellorinButton::Kind::wide ||
        kind == PellorinButton::Kind::destructive) {
        return QColor::fromRgba(kitRole::inkOnDark);
    }
    return QColor::fromRgba(PellorinTheme::of(context).isDark ? kitRole::secondarySymbolOnDark
                                                              : kitRole::secondarySymbolOnLight);
}

// Dark ink on a light hue, white on the rest.
QColor inkOn(const QColor &face) {
    return QColor::fromRgba(contrast::relativeLuminance(face) > 0.58 ? kitRole::inkOnLightHue : kitRole::inkOnDark);
}

// Room between a drawn symbol and the label.
constexpr int kSymbolGap = 8;

} // namespace

PellorinButton::PellorinButton(Kind kind, const QString &text, const QString &symbol, QWidget *parent)
    : QPushButton(literalText(text), parent), m_kind(kind) {
    setStyleRole(this, "variant", variantOf(kind));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSymbol(symbol);
    if (kind == Kind::wide) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

// QPushButton's setText() is not virtual: a call through a QPushButton pointer bypasses this one
// and its literalText().
void PellorinButton::setText(const QString &text) { QPushButton::setText(literalText(text)); }

void PellorinButton::setSymbol(const QString &symbol) {
    m_symbol = symbol;
    // Remembered so that event() can tell whether the symbol was drawn for the other look.
    m_symbolOnDark = PellorinTheme::of(this).isDark;
    const int size = fontMetrics().height() + 4;
    setIcon(symbol.isEmpty() ? QIcon() : materialIcon(symbol, symbolColour(m_kind, this), size));
    setIconSize(QSize(size, size));
}

QSize PellorinButton::minimumSizeHint() const {
    if (m_touchSize) {
        // Leaves out the label, so a layout may make the button narrower than its text;
        // paintEvent() then shrinks the font to fit.
        return QSize(2 * m_touchSize->sidePadding, m_touchSize->height);
    }
    QSize hint = QPushButton::minimumSizeHint();
    if (densityOf(this) == Density::touch) {
        hint.setHeight(std::max(hint.height(), touchTarget));
    }
    return hint;
}

QSize PellorinButton::sizeHint() const {
    if (m_touchSize) {
        const QFontMetrics metrics(font());
        // With a label of 16 points the symbol takes 16 + 4 + 8 = 28, the same sum as in
        // paintEvent(), whose symbol is the font's point size plus 4.
        const int symbol = icon().isNull() ? 0 : m_touchSize->labelPoints + 4 + kSymbolGap;
        return QSize(2 * m_touchSize->sidePadding + symbol + metrics.size(Qt::TextShowMnemonic, text()).width(),
                     m_touchSize->height);
    }
    QSize hint = QPushButton::sizeHint();
    if (densityOf(this) == Density::touch) {
        hint.setHeight(std::max(hint.height(), touchTarget));
    }
    return hint;
}

// The size hints do not depend on the hue, so a repaint is enough and the layout need not be told.
void PellorinButton::setHue(const QColor &hue, bool tonal) {
    m_hue = hue;
    m_tonal = tonal;
    update();
}

QColor PellorinButton::face() const {
    if (!isEnabled()) {
        return QColor::fromRgba(kitRole::disabledHueFace);
    }
    QColor hue = m_hue.value_or(QColor::fromRgba(PellorinTheme::accent));
    if (m_tonal) {
        // The face is translucent, so the surface beneath shows through it; ink() therefore takes
        // the hue itself and does not choose by luminance.
        hue.setAlphaF(0.10);
        return hue;
    }
    // A mid-tone hue carries neither ink legibly: it is deepened until its ink reads.
    return contrast::readableFace(hue, inkOn);
}

QColor PellorinButton::ink() const {
    if (!isEnabled()) {
        return QColor::fromRgba(kitRole::disabledHueInk);
    }
    if (m_tonal) {
        return m_hue.value_or(QColor::fromRgba(PellorinTheme::accent));
    }
    // Chosen from the face after deepening, not from the raw hue, so that the ink fits what is
    // really painted.
    return inkOn(face());
}

void PellorinButton::setTouchSize(const TouchActionSize &size) {
    if (m_touchSize == size) {
        return;
    }
    m_touchSize = size;
    // The label's type comes from the sheet, by the size whose type it shares.
    QString type;
    // Only the label's points and weight are compared, not height or padding, so sizes that differ
    // in those share a type. Without a match the type stays empty.
    for (const TouchActionType &known : touchActionTypes) {
        if (known.size.labelPoints == size.labelPoints && known.size.heavy == size.heavy) {
            type = QLatin1String(known.name);
        }
    }
    setStyleRole(this, kTouchActionProperty, type);
    setFixedHeight(size.height);
    updateGeometry();
    update();
}

void PellorinButton::paintEvent(QPaintEvent *event) {
    if (!m_hue) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor edge = m_hue.value_or(QColor());
    edge.setAlphaF(0.34);
    // Only an enabled tonal face has a border; a filled or disabled one is drawn without an
    // outline.
    painter.setPen(m_tonal && isEnabled() ? QPen(edge, 1) : QPen(Qt::NoPen));
    painter.setBrush(face());
    painter.drawRoundedRect(box, radius::card, radius::card);
    const int side = m_touchSize ? m_touchSize->sidePadding : space::groups;
    const QRect inner = rect().adjusted(side, 0, -side, 0);
    QFont font = this->font();
    // Taken before the font is reduced below, so the symbol keeps its size when the label shrinks.
    const int symbolSize = QFontInfo(font).pointSize() + 4;
    const int symbol = icon().isNull() ? 0 : symbolSize + kSymbolGap;
    // Drawn smaller rather than wrapped or cut.
    const int available = std::max(1, inner.width() - symbol);
    // Goes down one point at a time and stops at 8, even if the label is still too wide there.
    while (font.pointSize() > 8 && QFontMetrics(font).size(Qt::TextShowMnemonic, text()).width() > available) {
        font.setPointSize(font.pointSize() - 1);
    }
    const int textWidth = QFontMetrics(font).size(Qt::TextShowMnemonic, text()).width();
    // Symbol and label are centred as one group: with 200 inside, a label of 100 and a symbol's
    // room of 28, the group starts 36 in and the label 64 in. A group too wide starts at the left
    // padding.
    int x = inner.left() + std::max(0, (inner.width() - textWidth - symbol) / 2);
    if (symbol > 0) {
        // The symbol in the ink of this face (the icon given was drawn for the theme's faces).
        const QPixmap pixmap = materialPixmap(m_symbol, ink(), symbolSize, devicePixelRatioF());
        if (!pixmap.isNull()) {
            painter.drawPixmap(x, (height() - symbolSize) / 2, pixmap);
        }
        x += symbol;
    }
    painter.setFont(font);
    painter.setPen(ink());
    painter.drawText(QRect(x, 0, inner.right() - x + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
}

bool PellorinButton::event(QEvent *event) {
    // A button's theme depends on where it is placed, which is settled by the time it is shown;
    // the symbol is drawn again only if the look differs.
    if (event->type() == QEvent::Show && !m_symbol.isEmpty() && PellorinTheme::of(this).isDark != m_symbolOnDark) {
        setSymbol(m_symbol);
    }
    return QPushButton::event(event);
}

void PellorinButton::keyPressEvent(QKeyEvent *event) {
    // Outside dialogs a push button ignores Enter; every button of the app answers it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled()) {
            click();
        }
        // Accepted so that the key does not travel on to a parent dialog, which could press its
        // default button as well.
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

namespace {

// A symbol button is made before it has a place, so it draws its symbol for the application's look;
// shown inside a subtree of the other look (a light card on the dark app) it draws it again in that
// look's ink, as PellorinButton does.
class SymbolButton : public QToolButton {
public:
    explicit SymbolButton(const QString &symbol) : m_symbol(symbol) { }

    // Has to run once after construction, since the constructor only stores the symbol's name;
    // symbolButton() does so.
    void paintSymbol() {
        m_onDark = PellorinTheme::of(this).isDark;
        const int size = fontMetrics().height() + 4;
        setIcon(materialIcon(m_symbol, QColor::fromRgba(m_onDark ? kitRole::inkOnDark : kitRole::inkOnLight), size));
        setIconSize(QSize(size, size));
    }

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::Show && PellorinTheme::of(this).isDark != m_onDark) {
            paintSymbol();
        }
        return QToolButton::event(event);
    }

private:
    QString m_symbol;
    bool m_onDark = false;
};

} // namespace

// The button is returned without a parent, so the caller has to place it in a layout or give it
// one.
QToolButton *symbolButton(const QString &symbol, const QString &tooltip) {
    auto *button = new SymbolButton(symbol);
    setStyleRole(button, "variant", QStringLiteral("icon"));
    button->paintSymbol();
    // Can be asked only after paintSymbol(), which sets the icon.
    if (button->icon().isNull()) {
        button->setText(tooltip); // without the icon font the button says what it does
    }
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace pellorin
