#include "shared/kit/buttons.h"
#include "core/theme/density.h"
#include "core/theme/kit_palette.h"

#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QKeyEvent>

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
    if (kind == PellorinButton::Kind::primary || kind == PellorinButton::Kind::wide ||
        kind == PellorinButton::Kind::destructive) {
        return QColor::fromRgba(kitRole::inkOnDark);
    }
    return QColor::fromRgba(PellorinTheme::of(context).isDark ? kitRole::secondarySymbolOnDark
                                                              : kitRole::secondarySymbolOnLight);
}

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

void PellorinButton::setText(const QString &text) { QPushButton::setText(literalText(text)); }

void PellorinButton::setSymbol(const QString &symbol) {
    const int size = fontMetrics().height() + 4;
    setIcon(symbol.isEmpty() ? QIcon() : materialIcon(symbol, symbolColour(m_kind, this), size));
    setIconSize(QSize(size, size));
}

QSize PellorinButton::minimumSizeHint() const {
    QSize hint = QPushButton::minimumSizeHint();
    if (densityOf(this) == Density::touch) {
        hint.setHeight(std::max(hint.height(), touchTarget));
    }
    return hint;
}

QSize PellorinButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    if (densityOf(this) == Density::touch) {
        hint.setHeight(std::max(hint.height(), touchTarget));
    }
    return hint;
}

void PellorinButton::keyPressEvent(QKeyEvent *event) {
    // Outside dialogs a push button ignores Enter; every button of the app answers it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (isEnabled()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

QToolButton *symbolButton(const QString &symbol, const QString &tooltip) {
    auto *button = new QToolButton;
    setStyleRole(button, "variant", QStringLiteral("icon"));
    const int size = button->fontMetrics().height() + 4;
    button->setIcon(materialIcon(
        symbol, QColor::fromRgba(PellorinTheme::of(nullptr).isDark ? kitRole::inkOnDark : kitRole::inkOnLight), size));
    button->setIconSize(QSize(size, size));
    if (button->icon().isNull()) {
        button->setText(tooltip); // without the icon font the button says what it does
    }
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace pellorin
