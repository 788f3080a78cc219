#pragma once

#include <QList>

class QBoxLayout;
class QWidget;

namespace pellorin {

// Puts `widgets` in `layout` in that order, touching the layout only when the order changed: moving
// every entry of a long list at each rebuild lays the whole list out, and shows each entry, again.
// A widget hidden on purpose (one retired, waiting for its deletion) is passed over.
void placeTeamSheetWidgetsInOrder(QBoxLayout *layout, const QList<QWidget *> &widgets);

} // namespace pellorin
