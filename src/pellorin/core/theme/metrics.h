#pragma once

#include <QMargins>

namespace pellorin {

// The one scale of space and rounding every screen lays out with. Layouts choose a step by what it
// separates, never a number: a widget's parts sit `tight`, related controls `related`, items of a list
// or form `items`, groups on a card `groups`, sections of a page `sections`. The scale is a 4 px grid
// (with a 2 px hairline for stacked caption lines), so screens line up with one another.
namespace space {
inline constexpr int none = 0;
inline constexpr int hairline = 2;
inline constexpr int tight = 4;
inline constexpr int related = 8;
inline constexpr int items = 12;
inline constexpr int groups = 16;
inline constexpr int sections = 24;
inline constexpr int page = 32;
} // namespace space

// The insets of the app's containers, from the same scale.
namespace insets {
// No inset: a layout that only arranges children inside a parent that already has one.
inline constexpr QMargins flush{0, 0, 0, 0};
// A pill, chip or small badge's text.
inline constexpr QMargins chip{space::related, space::tight, space::related, space::tight};
// A compact row: a list row, a toolbar, a dense table card.
inline constexpr QMargins row{space::items, space::related, space::items, space::related};
// A card's content.
inline constexpr QMargins card{space::groups, space::items, space::groups, space::items};
// A panel or dialog body.
inline constexpr QMargins panel{space::groups, space::groups, space::groups, space::groups};
// A page's content area.
inline constexpr QMargins page{space::sections, space::sections, space::sections, space::sections};
} // namespace insets

// Corner rounding, from small controls to large surfaces.
namespace radius {
inline constexpr int hairline = 2; // progress tracks, thin bars
inline constexpr int control = 8;  // buttons, inputs, chips
inline constexpr int card = 12;    // cards and panels
inline constexpr int surface = 16; // dialogs, large surfaces
inline constexpr int round = 999;  // pills: fully rounded ends
} // namespace radius

} // namespace pellorin
