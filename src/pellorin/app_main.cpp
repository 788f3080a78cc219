// The App library's entry, called by the host once its application object exists.
#include "app_entry.h"

#include "pellorin_messenger_abi.h"

#include <QWidget>

extern "C" __attribute__((visibility("default"))) void *
pellorin_app_create(const PellorinHostApi *hostApi, const char *launchAddress, PellorinMessengerApi *app) {
    return pellorin::createAppView(hostApi, QString::fromUtf8(launchAddress ? launchAddress : ""), app);
}
