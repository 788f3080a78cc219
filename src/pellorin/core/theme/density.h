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

// The size of a full-width action of the touch density (a screen's or a sheet's main button): its
// height, the room at its sides and its label's type. A screen's main action on a tablet held upright
// stands tallest with the largest label; on a narrow phone it is lower; an action among others
// (compact) and every action of the wide two-pane form are the lowest, still above the touch target.
struct TouchActionSize {
    int height = 64;
    int sidePadding = 20;
    int labelPoints = 22;
    bool heavy = true; // black type; semi-bold in the wide form
    bool operator==(const TouchActionSize &) const = default;
};
namespace touchAction {
inline constexpr TouchActionSize regular{64, 20, 22, true};
inline constexpr TouchActionSize phone{52, 12, 18, true};
inline constexpr TouchActionSize compact{46, 12, 16, true};
inline constexpr TouchActionSize wide{46, 20, 14, false};
} // namespace touchAction

// The type of each action size as a look the style sheet gives (property "touchAction" on a
// button), so that the font a button reports is the one it is drawn with.
inline constexpr auto kTouchActionProperty = "touchAction";
struct TouchActionType {
    const char *name;
    TouchActionSize size;
};
inline constexpr TouchActionType touchActionTypes[] = {
    {"regular", touchAction::regular},
    {"phone", touchAction::phone},
    {"compact", touchAction::compact},
    {"wide", touchAction::wide},
};

// The form fields of the touch density: a text box's input type, a field label's type, a date box's
// height, a message's or summary's type, and the room a multi-line box takes above and below its
// lines (its padding and border).
namespace touchField {
inline constexpr int inputPoints = 17;
inline constexpr int labelPoints = 13;
inline constexpr int messagePoints = 14;
inline constexpr int captionPoints = 12; // a date box's label over its date
inline constexpr int valuePoints = 15;   // the date under it
inline constexpr int dateHeight = 56;
inline constexpr int editorRoom = 28;
} // namespace touchField

// A photo tile of a form: its side, corner radius, whether a faint tile is drawn under the picture,
// and where its remove badge sits (inside the corner by a negative offset, outside it by a positive
// one). A capture form's strip shows larger photos than a stored record's panel; a photo beside its
// note is smaller still.
struct PhotoTileSize {
    int side = 92;
    int radius = 12;
    bool tile = false;
    int badgeOffset = -3;
};
namespace touchPhoto {
inline constexpr PhotoTileSize capture{92, 12, false, -3};
inline constexpr PhotoTileSize stored{78, 14, true, 5};
inline constexpr PhotoTileSize preview{62, 12, true, 0}; // beside a photo's note
inline constexpr int badge = 22;
} // namespace touchPhoto

// Marks `root` and everything under it (its dialogs included) with the density, restyling what is
// already shown.
void setDensity(QWidget *root, Density density);
// The density of the nearest widget up the parent chain (the widget itself first, and on through a
// dialog to the window it belongs to) that was given one; compact where none was.
Density densityOf(const QWidget *widget);

} // namespace pellorin
