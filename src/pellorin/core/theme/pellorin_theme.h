#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

class QApplication;
class QWidget;

namespace pellorin {

// A widget property (milliseconds) for a tooltip that waits longer than the app's 350 ms.
inline constexpr auto kTooltipDelayProperty = "pellorinTooltipDelay";

// One recipe for the app's two looks: a palette plus one generated style sheet for every widget the
// app shows, installed once for the whole application. The app runs dark; a subtree that wants a
// light surface (the date picker, the sign-in card) is marked light and the sheet's light rules take
// over inside it. No widget carries colours of its own: widgets choose a look through the dynamic
// properties below, and the sheet gives each its colours, borders and type.
//
//  - buttons, property "variant": "filled" (the default look of a QPushButton: the primary action),
//    "elevated" (the full-width primary action of a form), "outlined" (secondary), "text" (secondary,
//    link-like), "danger" (destructive), "segment" (checkable; checked is selected), "pill" (a small
//    rounded chip), "icon" (a square tool button), "plain" (no frame: logos), "navigation" (a
//    sidebar entry; property "active" marks the current one);
//  - labels, property "textRole": "title", "muted", "caption", "section", "note", "error",
//    "cardTitle", "cardSubtitle", "brandHeadline", "brandLead", "brandTitle", "brandMuted",
//    "brandValue", "sidebarCaption", "loadingTitle", "portalTitle"; "primary" and "secondary" give
//    only a colour, for texts that set their own size (the touch density's larger type);
//  - labels, property "pill": "neutral", "accent", "success", "live", "brand";
//  - labels, property "notice": "error", "warning", "success" (the inline messages of forms);
//  - containers, property "surface": "authScaffold", "authCard", "authCardBody", "brandPanel",
//    "statementPanel", "brandPreview", "brandTile", "infoNotice", "sidebar", "projectCard",
//    "startup", "divider", "clear" (a scroll area and its viewport without a background);
//  - progress bars, property "tone": "accent", "success", "danger" (on the brand panel's track);
//  - check boxes, property "variant": "tile" (a bordered, highlighted-when-ticked choice);
//  - any subtree, property "density": "touch" (larger hit targets; see density.h).
struct PellorinTheme {
    static constexpr QRgb accent = 0xFF6C63FF;
    static constexpr QRgb danger = 0xFFE11D48;
    // The fixed colours of a project's delivery stages, for status dots, pills and PDFs, in stage
    // order: pre-start, active, defects period, on hold, completed.
    static constexpr std::array<QRgb, 5> projectStageColours{0xFF94A3B8, 0xFF22C55E, 0xFFF59E0B, danger, accent};

    bool isDark = true;
    QString look = QStringLiteral("dark"); // the name subtrees are marked with: "dark", "light", "teamSheet"
    QColor primary;
    QColor surface;
    QColor pageBackground;
    QColor onSurface;
    QColor mutedText;
    QPalette palette;

    static const PellorinTheme &dark();
    static const PellorinTheme &light();
    // The team sheet's own light look (a violet seed, a pale grey page, black text, white inputs
    // outlined in black), scoped to the page's subtree like the light rules.
    static const PellorinTheme &teamSheet();
    static const PellorinTheme &named(const QString &look);

    // The whole application: palette, the one style sheet (dark and light rules), font, tooltip
    // timing. Windows other than file dialogs follow `theme`.
    static void applyToApplication(QApplication &app, const PellorinTheme &theme);
    // One subtree (a light dialog on the dark app, a frame forced dark).
    static void applyTo(QWidget *widget, const PellorinTheme &theme);
    // The application's look on a subtree that is not a window of its own, as a window takes it when
    // it is first styled; a subtree that has a look keeps it.
    static void takeApplicationLook(QWidget *widget);
    // The theme in force for a widget: the nearest ancestor that was given one, else the app's.
    static const PellorinTheme &of(const QWidget *widget);
    // The app's style sheet: the rules of both looks, each scoped to the subtrees marked with it.
    static QString styleSheet();

    // The fill and the ink of a tone, for what the kit draws itself (icon tiles, swatches): "accent",
    // "success", "neutral", "danger", "warning". An unknown tone reads as neutral.
    struct Tone {
        QColor fill;
        QColor ink;
    };
    Tone tone(const QString &name) const;

private:
    static PellorinTheme base(bool dark, QColor surface, QColor pageBackground);
};

// Sets one of the look properties above and lets the sheet restyle the widget at once.
void setStyleRole(QWidget *widget, const char *property, const QString &value);

} // namespace pellorin
