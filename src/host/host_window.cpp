#include "host_window.h"

#include <QShowEvent>

namespace pellorin::host {

HostWindow::HostWindow(QWidget *appView) {
    setWindowTitle(QStringLiteral("Pellorin"));
    resize(1440, 900);
    setCentralWidget(appView);
}

void HostWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    Q_EMIT shown();
}

} // namespace pellorin::host
