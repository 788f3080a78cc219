#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace pellorin {

// A widget property (milliseconds) for a tooltip that waits longer than the app's 350 ms.
inline constexpr auto kTooltipDelayProperty = "pellorinTooltipDelay";

// One recipe for the app's two looks: a palette plus one style sheet for the shared components
// (tooltips, dialogs, inputs, buttons, segmented buttons, scroll bars, progress). The app runs dark;
// light surfaces wrap a subtree in the light theme.
//
// Buttons choose their look with the dynamic property "variant": "elevated", "filled" (the default
// look of a QPushButton), "outlined", "text" or "segment" (checkable; checked is selected).
struct PellorinTheme {
    static constexpr QRgb accent = 0xFF6C63FF;

    bool isDark = true;
    QColor primary;
    QColor surface;
    QColor pageBackground;
    QColor onSurface;
    QPalette palette;
    QString styleSheet;

    static const PellorinTheme &dark();
    static const PellorinTheme &light();

    // The whole application: palette, style sheet, font, tooltip timing.
    static void applyToApplication(QApplication &app, const PellorinTheme &theme);
    // One subtree (a light dialog on the dark app, a frame forced dark).
    static void applyTo(QWidget *widget, const PellorinTheme &theme);
    // The theme in force for a widget: the nearest ancestor that was given one, else the app's.
    static const PellorinTheme &of(const QWidget *widget);

private:
    static PellorinTheme base(bool dark, QColor surface, QColor pageBackground);
};

} // namespace pellorin
