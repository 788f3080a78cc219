#include "host_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace pellorin::host {

HostWindow::HostWindow(QWidget *appView) {
    setWindowTitle(QStringLiteral("Pellorin"));
    // The preferred size, but never larger than the screen it opens on.
    QSize size(1440, 900);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    resize(size);
    setCentralWidget(appView);
}

void HostWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    Q_EMIT shown();
}

} // namespace pellorin::host
