#pragma once

#include "core/theme/density.h"

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QToolButton>

#include <optional>

namespace pellorin {

// The app's buttons, in the order of their weight: the one primary action of a screen or dialog, the
// secondary ones (outlined, or as text like a link) and the destructive one in red. Each answers
// Enter as well as Space when it has the focus, and shows its material symbol, when given, before
// its text. Its text is shown as written: an "&" is never taken for a shortcut letter.
class PellorinButton : public QPushButton {
    Q_OBJECT

public:
    enum class Kind { primary, wide, outlined, text, destructive };
    PellorinButton(Kind kind, const QString &text, const QString &symbol = {}, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    // The text as written (an "&" shows as "&"); hides QPushButton's, which would eat a single "&".
    void setText(const QString &text);
    // Replaces the leading symbol (empty for none).
    void setSymbol(const QString &symbol);
    // At least the touch target high inside a subtree of the touch density (see core/theme/density.h).
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // A face in a hue of its own instead of the theme's (the site app tells its screens and stages
    // apart by hue; the hue is a role of core/theme), drawn by the kit: filled in the hue, deepened
    // until its ink (dark on a light hue, white otherwise) reads at 4.5:1, or tonal (the hue at 10 %
    // inside a border of it at 34 %, the hue as ink). Disabled, it shows a faint face whatever its hue.
    void setHue(const QColor &hue, bool tonal = false);
    // The face and the ink drawn for a button with a hue.
    QColor face() const;
    QColor ink() const;
    // The height, side room and label type of the touch density's full-width action (see
    // core/theme/density.h) instead of the style sheet's; a label too long for the width is drawn
    // smaller rather than cut. Only for a button with a hue, which the kit draws.
    void setTouchSize(const TouchActionSize &size);
    std::optional<TouchActionSize> touchSize() const { return m_touchSize; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The symbol follows the look of the surface the button is shown on (a button made before it was
    // placed in a light panel would keep the dark look's symbol colour).
    bool event(QEvent *event) override;

private:
    Kind m_kind;
    QString m_symbol;
    bool m_symbolOnDark = true;
    std::optional<QColor> m_hue;
    bool m_tonal = false;
    std::optional<TouchActionSize> m_touchSize;
};

inline PellorinButton *primaryButton(const QString &text, const QString &symbol = {}) {
    return new PellorinButton(PellorinButton::Kind::primary, text, symbol);
}
// The full-width primary action of a form (the sign-in card's main button).
inline PellorinButton *widePrimaryButton(const QString &text, const QString &symbol = {}) {
    return new PellorinButton(PellorinButton::Kind::wide, text, symbol);
}
inline PellorinButton *outlinedButton(const QString &text, const QString &symbol = {}) {
    return new PellorinButton(PellorinButton::Kind::outlined, text, symbol);
}
inline PellorinButton *textButton(const QString &text, const QString &symbol = {}) {
    return new PellorinButton(PellorinButton::Kind::text, text, symbol);
}
inline PellorinButton *destructiveButton(const QString &text, const QString &symbol = {}) {
    return new PellorinButton(PellorinButton::Kind::destructive, text, symbol);
}

// A square tool button showing one material symbol, with a tooltip naming what it does.
QToolButton *symbolButton(const QString &symbol, const QString &tooltip);

} // namespace pellorin
