#include "app_loader.h"
#include "host/pdf_printing.h"
#include "host_window.h"
#include "single_instance.h"

#include "channels/binary_messenger.h"
#include "channels/method_channel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QCoroTask>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

using namespace pellorin;

namespace {

constexpr auto kDesktopChannel = "com.quillmoor/desktop";

void report(const QString &line) {
    if (qEnvironmentVariableIsSet("PELLORIN_HOST_REPORT")) {
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

// A start-up phase for the start-up benchmark: with PELLORIN_STARTUP_TRACE set, "startup <phase> <ms>" on
// standard output, <ms> from the monotonic clock of QElapsedTimer::msecsSinceReference (the App's marks
// use the same form).
void markPhase(const char *phase) {
    if (qEnvironmentVariableIsSet("PELLORIN_STARTUP_TRACE")) {
        QElapsedTimer clock;
        clock.start();
        std::fprintf(stdout, "startup %s %lld\n", phase, static_cast<long long>(clock.msecsSinceReference()));
        std::fflush(stdout);
    }
}

// Brings the window to the front and gives the app the address a later launch handed over.
QCoro::Task<> openHandedAddress(QPointer<host::HostWindow> window, channels::BinaryMessenger *messenger,
                                QString address) {
    if (!window) {
        co_return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (address.isEmpty()) {
        co_return;
    }
    channels::MethodChannel desktop(QString::fromLatin1(kDesktopChannel), messenger);
    try {
        QVariantMap arguments;
        arguments.insert(QString::fromLatin1("address"), address);
        co_await desktop.invokeMethod(QString::fromLatin1("openLaunchAddress"), arguments);
        report(QString::fromLatin1("launch address opened by the app"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Pellorin: the app did not take the launch address (%s).\n", error.what());
    }
    if (qEnvironmentVariableIsSet("PELLORIN_HOST_EXIT_AFTER_HANDOVER")) {
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
}

} // namespace

int main(int argc, char **argv) {
    markPhase("host-main");
    // With TZ unset the C library checks /etc/localtime again on every local-time conversion, which
    // dominates date-heavy screens; naming the same file once reads the system zone at start-up.
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellorin"));
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationVersion(QStringLiteral(PELLORIN_VERSION));
    application.setProperty("pellorinBuild", QStringLiteral(PELLORIN_BUILD));
    markPhase("host-application");

    const QStringList args = QApplication::arguments();
    const QString launchAddress = args.size() > 1 ? args.at(1) : QString();

    // A second launch hands its address to the running instance and leaves before it loads anything.
    host::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    switch (instance.start(launchAddress)) {
    case host::SingleInstance::Role::HandedOver:
        report(QStringLiteral("handed over to the running Pellorin"));
        return 0;
    case host::SingleInstance::Role::Failed: std::fprintf(stderr, "%s\n", qPrintable(instance.error())); return 2;
    case host::SingleInstance::Role::Primary: break;
    }

    host::AppLoader loader;
    QString error;
    const QString libraryPath = qEnvironmentVariable("PELLORIN_APP_LIBRARY", host::AppLoader::defaultLibraryPath());
    if (!loader.load(libraryPath, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    markPhase("library-loaded");

    channels::BinaryMessenger hostMessenger;
    // The window comes first: the app builds its view inside it, so nothing of the view is styled
    // twice by moving it into the window afterwards.
    host::HostWindow window(&hostMessenger);
    PellorinHostApi hostApi{PELLORIN_HOST_API_VERSION, hostMessenger.inboundApi(), &window};
    PellorinMessengerApi appApi{nullptr, nullptr};
    QWidget *appView = loader.createAppView(hostApi, launchAddress, &appApi);
    if (!appView) {
        std::fprintf(stderr, "Pellorin cannot start: the App library gave no view.\n");
        return 1;
    }
    hostMessenger.connectPeer(appApi);
    window.setAppView(appView);
    markPhase("app-view-created");

    // For checks without a print dialog: every print goes to this PDF file as if confirmed.
    if (const QString printTo = qEnvironmentVariable("PELLORIN_HOST_PRINT_TO_FILE"); !printTo.isEmpty()) {
        window.pdfPrinting()->setPrintDialog([printTo](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printTo);
            return true;
        });
    }
    QPointer<host::HostWindow> windowGuard(&window);
    QObject::connect(&instance, &host::SingleInstance::launchAddressReceived, &window,
                     [&hostMessenger, windowGuard](const QString &address) {
                         report(QStringLiteral("launch address handed over: ") + address);
                         openHandedAddress(windowGuard, &hostMessenger, address);
                     });
    // For start-up checks: report the window and leave once it is on screen.
    if (qEnvironmentVariableIsSet("PELLORIN_HOST_EXIT_WHEN_SHOWN")) {
        QObject::connect(&window, &host::HostWindow::shown, &application, [&] {
            std::fprintf(stdout, "window shown: %s\n", qPrintable(window.windowTitle()));
            std::fflush(stdout);
            QTimer::singleShot(0, &application, &QApplication::quit);
        });
    } else {
        QObject::connect(&window, &host::HostWindow::shown, &application, [&] {
            markPhase("window-shown");
            report(QStringLiteral("window shown: ") + window.windowTitle());
        });
    }
    window.show();
    const int code = application.exec();
    // The app view goes before the messenger it talks through.
    delete window.takeCentralWidget();
    return code;
}
