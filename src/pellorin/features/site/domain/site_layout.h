#pragma once

#include "core/theme/density.h"
#include "core/theme/panel_look.h"
#include "core/theme/site_palette.h"

#include <QColor>
#include <QMargins>
#include <QSize>

#include <limits>
#include <optional>

namespace pellorin::site {

// The site app's layout rules, in logical pixels. The page lays out two panes
// from 720 wide; a screen inside the content pane is in its wide (tablet) form
// only when, besides, the window's shorter side is at least 600, so a phone
// held sideways keeps the navigation pane but narrow screens.
inline constexpr int twoPaneMinimumWidth = 720;
inline constexpr int wideMinimumShortSide = 600;
inline constexpr int compactPhoneMaximumWidth = 430;

// Whether a row `width` wide shows the navigation pane beside the content.
bool showsTwoPanes(int width);
// Whether the screens of a content pane in a row `rowWidth` wide are wide, the
// window being `display`.
bool contentIsWide(int rowWidth, QSize display);
// The rule outside any content pane: the window alone decides.
bool displayIsWide(QSize display);
bool isCompactPhoneWidth(int width);

// The page padding of a screen: (24, 20, 24, 32) in the wide form, else by the
// width the screen sees.
QMargins pagePadding(bool wide, int width);

// How wide the navigation pane is: the project list takes 360 from 1000 wide,
// 300 below that; the selected project's tile and screen list take 240.
int navigationWidth(bool projectListShowing, int width);

// A page frame's largest width: `maxWidth`, raised to 1100 in the wide form.
inline constexpr double unboundedWidth = std::numeric_limits<double>::infinity();
double frameMaximumWidth(double maxWidth, bool wide);

// The icon tile of a heading: side and icon size.
struct IconBadgeMetrics {
    int side = 52;
    int icon = 28;
    bool operator==(const IconBadgeMetrics &) const = default;
};
IconBadgeMetrics iconBadgeMetrics(bool wide, bool compactPhone);

// The primary button of sheets and screens: the touch density's action size of
// its form (wide; else compact when among others; else by the phone's width).
using PrimaryButtonMetrics = TouchActionSize;
PrimaryButtonMetrics primaryButtonMetrics(bool wide, bool compact, bool compactPhone);

// The bottom sheet frame: at most 780 wide; in the wide form centred and at
// most the window's height less the keyboard and 64, never below 200; the title
// size by form and footer.
inline constexpr int sheetMaximumWidth = 780;
int wideSheetMaximumHeight(int windowHeight, int keyboardInset = 0);
int sheetTitlePoints(bool wide, bool hasFooter);

// A colour at a fraction of its opacity.
QColor withOpacity(const QColor &colour, double opacity);

// The rounded dark panel of the site app's cards and sheets: corner radius 18,
// the panel fill and a one-pixel white border at 8 % unless other colours are
// given.
using PanelDecoration = PanelLook;
PanelDecoration mobilePanelDecoration(std::optional<QColor> colour = std::nullopt,
                                      std::optional<QColor> borderColour = std::nullopt);

} // namespace pellorin::site
