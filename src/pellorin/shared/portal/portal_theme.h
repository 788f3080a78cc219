#pragma once

#include <QColor>

class QWidget;

namespace pellorin {

// Colours of the desktop screens, following the theme in force for a widget. Those taking
// `forceLight` return the light value whatever the theme.
struct PortalTheme {
    static bool isDark(const QWidget *context);
    static QColor pageBackground(const QWidget *context);
    static QColor panelBackground(const QWidget *context, bool forceLight = false);
    static QColor divider(const QWidget *context, bool forceLight = false);
    static QColor titleText(const QWidget *context, bool forceLight = false);
    static QColor bodyText(const QWidget *context, bool forceLight = false);
    static QColor mutedText(const QWidget *context); // the same colours as bodyText
    static QColor softSurface(const QWidget *context);
    static QColor hoverSurface(const QWidget *context);
};

} // namespace pellorin
