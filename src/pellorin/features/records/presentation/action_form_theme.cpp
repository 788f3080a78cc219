/*
 * Chooses light or dark form colours and writes them into a widget's palette, where painting code
 * can read them by role.
 */
#include "features/records/presentation/action_form_theme.h"

#include "shared/portal/portal_theme.h"

#include <QPalette>
#include <QWidget>

namespace pellorin {

ActionFormColours actionFormColours(bool dark) {
    if (dark) {
        return ActionFormColours{QColor(0xFF0B122B), QColor(0xFF8B83FF), QColor(0xFF33405F), QColor(Qt::white),
                                 QColor(0xFFC4CADB)};
    }
    return ActionFormColours{QColor(Qt::white), QColor(0xFF6C63FF), QColor(0xFFD6DCE8), QColor(0xFF101828),
                             QColor(Qt::black)};
}

// Forcing light wins outright: the context's theme is then not even looked up.
bool actionFormIsDark(const QWidget *context, bool forceLight) { return !forceLight && PortalTheme::isDark(context); }

void applyActionFormTheme(QWidget *widget, bool forceLight) {
    const ActionFormColours colours = actionFormColours(actionFormIsDark(widget, forceLight));
    // Starting from the widget's own palette leaves the roles not set here as they were. The
    // colours are a snapshot, so a theme change needs another call.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colours.fill);
    palette.setColor(QPalette::Text, colours.bodyText);
    palette.setColor(QPalette::Highlight, colours.accent);
    palette.setColor(QPalette::Mid, colours.idleBorder);
    palette.setColor(QPalette::PlaceholderText, colours.labelText);
    palette.setColor(QPalette::ButtonText, colours.labelText);
    widget->setPalette(palette);
}

} // namespace pellorin
