#pragma once

#include "pellorin_messenger_abi.h"

#include <QString>

class QWidget;

namespace pellorin {

// What the app sets up once in the running application before its first view: the locale, the
// theme and the pages of the route table.
void prepareApplication();

// Builds the app view for the host's window (inside it when the host gives it) and wires the host's
// messenger to the app's. `hostApi` may be null (no host): every call to the host is then "not
// implemented".
QWidget *createAppView(const PellorinHostApi *hostApi, const QString &launchAddress, PellorinMessengerApi *app);

} // namespace pellorin
