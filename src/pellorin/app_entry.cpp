#include "app_entry.h"

#include "channels/binary_messenger.h"

#include <QWidget>

namespace pellorin {

QWidget *createAppView(const PellorinHostApi *hostApi, const QString &launchAddress, PellorinMessengerApi *app) {
    Q_UNUSED(launchAddress);
    auto *view = new QWidget;
    view->setObjectName("pellorinAppView");
    // The messenger lives as long as the view: the host talks to the app only while it shows it.
    auto *messenger = new channels::BinaryMessenger;
    QObject::connect(view, &QObject::destroyed, [messenger] { delete messenger; });
    if (hostApi && hostApi->version >= 1) {
        messenger->connectPeer(hostApi->host);
    }
    if (app) {
        *app = messenger->inboundApi();
    }
    return view;
}

} // namespace pellorin
