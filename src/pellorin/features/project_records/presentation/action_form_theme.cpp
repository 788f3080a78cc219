/*
 * Maps the record form colours onto a widget's palette roles: applyActionFormTheme() has
 * actionFormIsDark() choose the dark or light set, and child widgets inherit the result.
 */
#include "features/project_records/presentation/action_form_theme.h"

#include "core/theme/portal_palette.h"
#include "shared/portal/portal_theme.h"

#include <QPalette>
#include <QWidget>

namespace pellorin::project_records {

ActionFormColours actionFormColours(bool dark) {
    const RecordFormPalette &look = recordFormPalette(dark);
    // Filled by position, so the order here must match the fields of ActionFormColours.
    return ActionFormColours{look.fill, look.accent, look.idleBorder, look.bodyText, look.labelText};
}

bool actionFormIsDark(const QWidget *context, bool forceLight) { return !forceLight && PortalTheme::isDark(context); }

void applyActionFormTheme(QWidget *widget, bool forceLight) {
    const ActionFormColours colours = actionFormColours(actionFormIsDark(widget, forceLight));
    // Starts from the widget's present palette, so roles not set below, such as Window, keep their
    // colours.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colours.fill);
    palette.setColor(QPalette::Text, colours.bodyText);
    palette.setColor(QPalette::Highlight, colours.accent);
    palette.setColor(QPalette::Mid, colours.idleBorder);
    palette.setColor(QPalette::PlaceholderText, colours.labelText);
    palette.setColor(QPalette::ButtonText, colours.labelText);
    widget->setPalette(palette);
}

} // namespace pellorin::project_records
