#include "app/app_view_frame.h"

#include "core/theme/pellorin_theme.h"

#include <QWidget>

namespace pellorin {

QWidget *createAppViewFrame(QWidget *window) {
    auto *view = new QWidget(window);
    // A window of its own takes the look when it is first styled; a view inside the host's window
    // takes it here, before its first polish.
    PellorinTheme::takeApplicationLook(view);
    view->ensurePolished();
    view->setObjectName("pellorinAppView");
    view->setWindowTitle(QStringLiteral("Pellorin"));
    return view;
}

} // namespace pellorin
