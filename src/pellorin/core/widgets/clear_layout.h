#pragma once

class QLayout;

namespace pellorin {

// Empties `layout` so that it can be filled afresh: every item is taken out and deleted, a nested
// layout emptied the same way first. A widget of an item is hidden and taken from its parent at
// once (so lookups by name or type no longer find it and it takes no room) and deleted when the
// event loop next turns, because the call may come from that widget's own signal, such as a click
// on a button of the old content.
void clearLayout(QLayout *layout);

} // namespace pellorin
