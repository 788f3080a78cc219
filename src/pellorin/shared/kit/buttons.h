#pragma once

#include <QPushButton>
#include <QString>
#include <QToolButton>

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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Kind m_kind;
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
