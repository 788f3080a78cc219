#pragma once

class QApplication;

namespace pellorin {

// Scrolling a page must never change a value: a combo box, spin box, date edit or slider (not a
// scroll bar) takes the mouse wheel only while it has the keyboard focus. Under the pointer without focus it lets the wheel
// pass to what holds it (the page scrolls), and a wheel never gives it the focus (it takes focus by
// click or Tab). Installed once for the whole application.
void installWheelGuard(QApplication &application);

} // namespace pellorin
