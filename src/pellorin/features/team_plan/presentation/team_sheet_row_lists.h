#pragma once

#include <QList>
#include <QRect>

class QBoxLayout;
class QWidget;

// What the team sheet's long lists of rows (the board's cards, the pool, the to-place table) share.
namespace pellorin::team_plan {

// Puts `widgets` in `layout` in that order, touching the layout only when the order changed: moving
// every entry of a long list at each rebuild lays the whole list out, and shows each entry, again.
// A widget hidden on purpose (one retired, waiting for its deletion) is passed over.
void placeTeamSheetWidgetsInOrder(QBoxLayout *layout, const QList<QWidget *> &widgets);

// What the ancestors of `widget` leave in view (a scroll view's visible part), in the widget's own
// coordinates: it may lie beside the widget, which then shows nothing. Empty when hidden.
QRect teamSheetViewAround(const QWidget *widget);

// Puts `parts` of `row`, made after the list was, back into the tab order where the row stands, in
// that order: parts made late otherwise come last in the window's tab chain.
void placeTeamSheetPartsInTabOrder(QWidget *row, const QList<QWidget *> &parts);

// Whether `row`, a row of a list in `list`, is placed (laid out at its full height within the list)
// and lies within a view's height of `view` (in the list's coordinates): such a row is built.
bool teamSheetRowIsNearView(const QWidget *row, const QWidget *list, const QRect &view);

} // namespace pellorin::team_plan
