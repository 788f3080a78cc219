/*
 * Picks the light or dark palette by the theme in force for the widget passed in and returns one
 * colour from it. Nothing is kept here between calls, so a caller that stores a colour must ask
 * again to follow a later theme.
 */
#include "shared/portal/portal_theme.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"

namespace pellorin {

bool PortalTheme::isDark(const QWidget *context) { return PellorinTheme::of(context).isDark; }

QColor PortalTheme::pageBackground(const QWidget *context) { return portalPalette(isDark(context)).pageBackground; }

QColor PortalTheme::panelBackground(const QWidget *context, bool forceLight) {
    // With `forceLight` true the `&&` stops before `isDark`, so the palette is
    // `portalPalette(false)` and `context` is not consulted.
    return portalPalette(!forceLight && isDark(context)).panelBackground;
}

QColor PortalTheme::divider(const QWidget *context, bool forceLight) {
    return portalPalette(!forceLight && isDark(context)).divider;
}

QColor PortalTheme::titleText(const QWidget *context, bool forceLight) {
    return portalPalette(!forceLight && isDark(context)).titleText;
}

QColor PortalTheme::bodyText(const QWidget *context, bool forceLight) {
    return portalPalette(!forceLight && isDark(context)).bodyText;
}

QColor PortalTheme::mutedText(const QWidget *context) { return bodyText(context); }

QColor PortalTheme::softSurface(const QWidget *context) { return portalPalette(isDark(context)).softSurface; }

QColor PortalTheme::hoverSurface(const QWidget *context) { return portalPalette(isDark(context)).hoverSurface; }

} // namespace pellorin
