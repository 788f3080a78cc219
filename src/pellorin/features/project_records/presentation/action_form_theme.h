#pragma once

#include <QColor>

class QWidget;

namespace pellorin::project_records {

// The look of record forms (the register's content, the record editor, rename prompts, the review
// page): filled, outlined fields with the accent on focus. The dark form is used only when the
// portal theme is dark and the light form is not forced.
struct ActionFormColours {
    QColor fill;
    QColor accent;
    QColor idleBorder;
    QColor bodyText;
    QColor labelText;
};

ActionFormColours actionFormColours(bool dark);
bool actionFormIsDark(const QWidget *context, bool forceLight);
// Gives `widget` (and what it holds) the record form colours: field fill, focus accent and cursor,
// text and label colours.
void applyActionFormTheme(QWidget *widget, bool forceLight = false);

} // namespace pellorin::project_records
