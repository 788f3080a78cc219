#pragma once

class QWidget;

namespace pellorin {

// The app's view as the host shows it: made inside the host's window where there is one (a view
// moved into the window once built would have everything styled inside it styled once more), and
// given the app's look before anything is built inside it, so that what is styled early inside it
// is styled once, in the look, and the window has nothing inside it to restyle when first shown.
// The application must have been prepared (prepareApplication) first. Tests that render the app's
// pages place them in this view, so they are styled as the host styles them.
QWidget *createAppViewFrame(QWidget *window);

} // namespace pellorin
