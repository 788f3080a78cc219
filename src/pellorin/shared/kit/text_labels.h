#pragma once

#include <QLabel>
#include <QString>

namespace pellorin {

// A text shown as written where Qt would read a single "&" as the mark of a shortcut letter (buttons,
// tabs, group boxes, menu actions): each "&" doubled, so a name from data or a fixed text such as
// "Filters & export" shows its "&". The app gives none of its texts a shortcut letter; every such
// text passes through here once, in the kit.
QString literalText(const QString &text);

// A panel's or dialog's heading: the body font, bold and two points larger, in the title colour.
QLabel *headingLabel(const QString &text);

// Body text that wraps to the width it is given and takes the height that width needs.
QLabel *wrappedLabel(const QString &text);

// Text in one of the theme's text roles ("muted", "caption", "section", "note", "error", ...; see
// PellorinTheme), wrapping unless told otherwise.
QLabel *roleLabel(const QString &text, const QString &role, bool wrap = true);
// Wrapping text the user can select and copy; body text, or the given role.
QLabel *selectableLabel(const QString &text, const QString &role = {});
// A form control with its caption (the "caption" role) above it; the caption's buddy is the control.
QWidget *captionedControl(const QString &caption, QWidget *control);

// A small rounded label in one of the theme's pill tones ("neutral", "accent", "success", ...).
class Pill : public QLabel {
    Q_OBJECT

public:
    explicit Pill(const QString &text, const QString &tone = QStringLiteral("neutral"), QWidget *parent = nullptr);
    QString pillText() const { return text(); }
};

} // namespace pellorin
