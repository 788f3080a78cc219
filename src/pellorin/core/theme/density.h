#pragma once

class QWidget;

namespace pellorin {

// How densely a subtree lays out. The desktop is compact, made for a mouse. The site app, used on
// site with a finger, is touch: every push button of the kit at least `touchTarget` high and pills
// with more room around their text (the site's own texts already carry the larger type). The density
// is chosen once, on the root of a subtree (the site app's page), and read from there: by the style
// sheet through the property below, and by the kit through densityOf.
enum class Density { compact, touch };

inline constexpr auto kDensityProperty = "density";
// The smallest height of a tappable control in the touch density, in logical pixels.
inline constexpr int touchTarget = 44;

// Marks `root` and everything under it (its dialogs included) with the density, restyling what is
// already shown.
void setDensity(QWidget *root, Density density);
// The density of the nearest widget up the parent chain (the widget itself first, and on through a
// dialog to the window it belongs to) that was given one; compact where none was.
Density densityOf(const QWidget *widget);

} // namespace pellorin
