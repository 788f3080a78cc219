#include "app_entry.h"

#include "app/app_pages.h"
#include "app/app_view_frame.h"
#include "app/startup_view.h"
#include "async/wait_for.h"
#include "channels/binary_messenger.h"
#include "channels/method_channel.h"
#include "core/config/app_config.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/platform/host_channels.h"
#include "core/platform/startup_trace.h"
#include "core/theme/pellorin_theme.h"
#include "core/widgets/wheel_guard.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// The host hands over the address of every later launch (a mailed link opened while the app runs)
// on the desktop channel.
void followHandedAddresses(StartupView *startup) {
    QPointer<StartupView> guard(startup);
    addHostCallHandler(QString::fromLatin1(desktopChannelName), startup,
                       [guard](channels::MethodCall call) -> QCoro::Task<QVariant> {
                           if (call.method != QLatin1String("openLaunchAddress")) {
                               throw channels::MethodNotImplemented(call.method);
                           }
                           const QString address = call.arguments.toMap().value(QStringLiteral("address")).toString();
                           if (guard) {
                               guard->openLaunchAddress(address);
                           }
                           co_return QVariant(true);
                       });
    QObject::connect(startup, &QObject::destroyed,
                     [startup] { removeHostCallHandler(QString::fromLatin1(desktopChannelName), startup); });
}

} // namespace

void prepareApplication() {
    // en-GB is the app's only locale; the app runs in its dark theme.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        PellorinTheme::applyToApplication(*application, PellorinTheme::dark());
        installWheelGuard(*application);
    }
    useFailureMessageForProviders();
    registerAppPages();
}

QWidget *createAppView(const PellorinHostApi *hostApi, const QString &launchAddress, PellorinMessengerApi *app) {
    markStartupPhase("app-entered");
    prepareApplication();
    markStartupPhase("app-prepared");

    QWidget *window = hostApi && hostApi->version >= 2 ? static_cast<QWidget *>(hostApi->window) : nullptr;
    QWidget *view = createAppViewFrame(window);
    // The messenger lives as long as the view: the host talks to the app only while it shows it.
    auto *messenger = new channels::BinaryMessenger;
    QObject::connect(view, &QObject::destroyed, [messenger] {
        if (hostMessenger() == messenger) {
            setHostMessenger(nullptr);
        }
        delete messenger;
    });
    if (hostApi && hostApi->version >= 1) {
        messenger->connectPeer(hostApi->host);
    }
    if (app) {
        *app = messenger->inboundApi();
    }
    setHostMessenger(messenger);

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(insets::flush);
    // The settings store opens before the first view.
    std::optional<QString> platformError;
    try {
        async::waitForTask(initialiseAppPlatform());
        markStartupPhase("platform-ready");
    } catch (const std::exception &e) {
        platformError = QString::fromUtf8(e.what());
    }
    if (platformError) {
        // Without its settings store the app cannot keep anything; say so instead of starting.
        auto *startup = new StartupView(AppConfig{}, launchAddress, {});
        startup->fail(*platformError);
        layout->addWidget(startup);
        return view;
    }
    // Made in its place: with a stored session the app and its first page are built at once inside it.
    auto *startup = new StartupView(AppConfig::built(), launchAddress, backendInitialiser(launchAddress), view);
    layout->addWidget(startup);
    followHandedAddresses(startup);
    return view;
}

} // namespace pellorin
