#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace pellorin {

// A text shown as written where Qt would read a single "&" as the mark of a shortcut letter (buttons,
// tabs, group boxes, menu actions): each "&" doubled, so a name from data or a fixed text such as
// "Filters & export" shows its "&". The app gives none of its texts a shortcut letter; every such
// text passes through here once, in the kit.
QString literalText(const QString &text);
// The text a button shows, as written: what literalText doubled, read back ("&&" as "&"). Tests and
// anything that reports a button's text read it here, not from text(), which holds the doubled form.
QString writtenText(const QAbstractButton *button);

// A panel's or dialog's heading: the body font, bold and two points larger, in the title colour.
QLabel *headingLabel(const QString &text);

// Text that wraps, remembering the heights it worked out for the last few widths: a layout asks a
// label's height at the same widths many times over in one pass (a scroll area tries its width with
// and without the scroll bar, nested layouts ask again), and each answer shapes the whole text anew.
// What was remembered is dropped as soon as the text, font or margins differ.
class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);
    int heightForWidth(int width) const override;

private:
    struct Measured {
        int width;
        int height;
    };
    mutable QList<Measured> m_heights;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QMargins m_measuredMargins;
    mutable int m_measuredMargin = -1;
    mutable int m_measuredIndent = -1;
    mutable Qt::TextFormat m_measuredFormat = Qt::AutoText;
};

// Body text that wraps to the width it is given and takes the height that width needs.
QLabel *wrappedLabel(const QString &text);

// Text in one of the theme's text roles ("muted", "caption", "section", "note", "error", ...; see
// PellorinTheme), wrapping unless told otherwise.
QLabel *roleLabel(const QString &text, const QString &role, bool wrap = true);
// Text at a type size and weight of its own (the larger type of the touch density), coloured by one
// of the theme's text roles: "primary" (the surface's main text), "secondary" (supporting lines),
// "muted" (hints and captions), ... The sheet gives the colour; the size and weight stay as given.
QLabel *sizedLabel(const QString &text, int points, QFont::Weight weight, const QString &role, bool wrap = true);
// The same in a colour that carries a meaning of its own (a status's or a screen's hue, a role of
// core/theme), for the few texts whose colour is their message.
QLabel *tintedLabel(const QString &text, int points, QFont::Weight weight, const QColor &colour, bool wrap = true);
// Wrapping text the user can select and copy; body text, or the given role.
QLabel *selectableLabel(const QString &text, const QString &role = {});
// A form control with its caption (the "caption" role) above it; the caption's buddy is the control.
QWidget *captionedControl(const QString &caption, QWidget *control);

// One line of text in a theme text role that ends in an ellipsis where its width cuts it, the whole
// text then its tooltip: it asks for the whole text's width and takes any narrower one it is given,
// so a long name from data never pushes its row wider.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text, const QString &role = {}, QWidget *parent = nullptr);
    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();
    QString m_full;
};

// A small, fully rounded label. In one of the theme's pill tones ("neutral", "accent", "success",
// ...), the sheet draws it (with more room in the touch density); in a hue of its own (a status's
// colour on a dark card, from core/theme's roles) it paints the fill and border around its text, the
// text in the ink, at a type size and weight of its own.
class Pill : public QLabel {
    Q_OBJECT

public:
    explicit Pill(const QString &text, const QString &tone = QStringLiteral("neutral"), QWidget *parent = nullptr);
    Pill(const QString &text, QColor fill, QColor border, QColor ink, int points, QFont::Weight weight,
         QWidget *parent = nullptr);
    QString pillText() const { return text(); }
    // The painted fill; invalid for a pill in a tone.
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace pellorin
