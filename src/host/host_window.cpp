#include "host_window.h"

#include "host/desktop_menus.h"
#include "host/pdf_printing.h"

#include "channels/method_channel.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace pellorin::host {

HostWindow::HostWindow(QWidget *appView, channels::BinaryMessenger *messenger) : HostWindow(messenger) {
    setAppView(appView);
}

HostWindow::HostWindow(channels::BinaryMessenger *messenger) : m_printing(std::make_unique<PdfPrinting>(this)) {
    setWindowTitle(QStringLiteral("Pellorin"));
    // Over the visible part of the screen (without panels and docks); nothing is remembered.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().isValid()) {
        setGeometry(screen->availableGeometry());
    } else {
        resize(1440, 900);
    }
    setMenuBar(DesktopMenus::standardMenuBar());
    m_desktop = new DesktopMenus(this, messenger, this);

    if (messenger) {
        // Both handlers hold the window weakly: once it is gone a call is answered "not implemented".
        QPointer<HostWindow> self(this);
        channels::MethodChannel pdf(QStringLiteral("com.quillmoor/pdf"), messenger);
        pdf.setMethodCallHandler([self](channels::MethodCall call) -> QCoro::Task<QVariant> {
            if (!self) {
                throw channels::MethodNotImplemented(call.method);
            }
            return self->m_printing->handle(std::move(call));
        });
        channels::MethodChannel desktop(QStringLiteral("com.quillmoor/desktop"), messenger);
        desktop.setMethodCallHandler([self](channels::MethodCall call) -> QCoro::Task<QVariant> {
            if (!self) {
                throw channels::MethodNotImplemented(call.method);
            }
            return self->m_desktop->handle(std::move(call));
        });
    }
    // On the next turn, once the window's menu bar is in place.
    QTimer::singleShot(0, this, [this] { m_desktop->installDesktopMenus(menuBar()); });
}

HostWindow::~HostWindow() = default;

void HostWindow::setAppView(QWidget *appView) { setCentralWidget(appView); }

void HostWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    Q_EMIT shown();
}

} // namespace pellorin::host
