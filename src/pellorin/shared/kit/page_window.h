#pragma once

#include <qcorotask.h>

#include <QString>

class QWidget;

namespace pellorin {

// Shows `page` in a window of its own over `context`'s window, sized as that window, and finishes
// when the window closes (it is deleted then, the page with it).
//
// The window is parented to the top-level window, which in the desktop host sits above the app's
// view and so above the provider container the view carries. The window therefore keeps the
// container of the screen it opens over: a page in it that reads providers and ports where it
// stands (`attachToProviderScope`, `portOf(this, ...)`) finds them as it would inside the app's
// view. Without it such a page waits for a scope that never comes and shows its spinner for ever.
QCoro::Task<> showPageWindow(QWidget *context, QWidget *page, QString objectName, QString title);

} // namespace pellorin
