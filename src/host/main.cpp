/*
 * Starts the host: loads the App library, links its messenger to the host's, puts the app view in
 * a window and runs the event loop. createAppView() is handed appApi to fill in, so connectPeer()
 * has to come after it. hostMessenger is declared before the window and is therefore destroyed
 * after it. A failed start prints the reason to standard error and returns 1.
 */
#include "app_loader.h"
#include "host_window.h"

#include "channels/binary_messenger.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace pellorin;

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellorin"));
    QApplication::setOrganizationName(QStringLiteral("Quillmoor"));

    const QStringList args = QApplication::arguments();
    const QString launchAddress = args.size() > 1 ? args.at(1) : QString();

    host::AppLoader loader;
    QString error;
    const QString libraryPath = qEnvironmentVariable("PELLORIN_APP_LIBRARY", host::AppLoader::defaultLibraryPath());
    if (!loader.load(libraryPath, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    channels::BinaryMessenger hostMessenger;
    PellorinHostApi hostApi{PELLORIN_HOST_API_VERSION, hostMessenger.inboundApi()};
    PellorinMessengerApi appApi{nullptr, nullptr};
    QWidget *appView = loader.createAppView(hostApi, launchAddress, &appApi);
    if (!appView) {
        std::fprintf(stderr, "Pellorin cannot start: the App library gave no view.\n");
        return 1;
    }
    hostMessenger.connectPeer(appApi);

    host::HostWindow window(appView);
    // For start-up checks: report the window and leave once it is on screen.
    if (qEnvironmentVariableIsSet("PELLORIN_HOST_EXIT_WHEN_SHOWN")) {
        QObject::connect(&window, &host::HostWindow::shown, &application, [&] {
            std::fprintf(stdout, "window shown: %s\n", qPrintable(window.windowTitle()));
            std::fflush(stdout);
            // show() emits shown before exec() has started, and quit() has no effect without a
            // running loop, so the zero timer holds it back until the loop turns.
            QTimer::singleShot(0, &application, &QApplication::quit);
        });
    }
    window.show();
    const int code = application.exec();
    // The app view goes before the messenger it talks through.
    delete window.takeCentralWidget();
    return code;
}
