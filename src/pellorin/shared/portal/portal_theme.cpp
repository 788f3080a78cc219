#include "shared/portal/portal_theme.h"

#include "core/theme/pellorin_theme.h"

namespace pellorin {

bool PortalTheme::isDark(const QWidget *context) { return PellorinTheme::of(context).isDark; }

QColor PortalTheme::pageBackground(const QWidget *context) {
    return isDark(context) ? QColor(0xFF070B1F) : QColor(0xFFF4F6FA);
}

QColor PortalTheme::panelBackground(const QWidget *context, bool forceLight) {
    return !forceLight && isDark(context) ? QColor(0xFF111832) : QColor(Qt::white);
}

QColor PortalTheme::divider(const QWidget *context, bool forceLight) {
    return !forceLight && isDark(context) ? QColor(0xFF283251) : QColor(0xFFE1E5EE);
}

QColor PortalTheme::titleText(const QWidget *context, bool forceLight) {
    return !forceLight && isDark(context) ? QColor(Qt::white) : QColor(0xFF111827);
}

QColor PortalTheme::bodyText(const QWidget *context, bool forceLight) {
    return !forceLight && isDark(context) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor PortalTheme::mutedText(const QWidget *context) { return bodyText(context); }

QColor PortalTheme::softSurface(const QWidget *context) {
    return isDark(context) ? QColor(0xFF151D37) : QColor(0xFFF8FAFC);
}

QColor PortalTheme::hoverSurface(const QWidget *context) {
    return isDark(context) ? QColor(0xFF1A2442) : QColor(0xFFF8FAFC);
}

} // namespace pellorin
