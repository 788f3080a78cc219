#pragma once

#include "pellorin_messenger_abi.h"

#include <QLibrary>
#include <QString>

class QWidget;

namespace pellorin::host {

// Loads the App library that lies beside the host program and asks it for the app view.
class AppLoader {
public:
    static QString defaultLibraryPath();

    // Returns false with a message for the user when the library or its entry is missing.
    bool load(const QString &path, QString *error);
    QWidget *createAppView(const PellorinHostApi &hostApi, const QString &launchAddress, PellorinMessengerApi *app);

private:
    QLibrary m_library;
    PellorinAppCreateFn m_create = nullptr;
};

} // namespace pellorin::host
