/*
 * load() opens the App library and stores its create function in m_create; createAppView() calls
 * through that pointer, so it may be used only after load() has returned true.
 */
#include "app_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace pellorin::host {

QString AppLoader::defaultLibraryPath() { return QDir(QCoreApplication::applicationDirPath()).filePath("libApp.so"); }

bool AppLoader::load(const QString &path, QString *error) {
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("Pellorin cannot start: the App library is missing (%1).").arg(path);
        return false;
    }
    m_library.setFileName(path);
    if (!m_library.load()) {
        *error = QStringLiteral("Pellorin cannot start: the App library could not be loaded (%1).")
                     .arg(m_library.errorString());
        return false;
    }
    m_create = reinterpret_cast<PellorinAppCreateFn>(m_library.resolve(PELLORIN_APP_CREATE_SYMBOL));
    if (!m_create) {
        *error = QStringLiteral("Pellorin cannot start: the App library has no entry (%1).").arg(path);
        return false;
    }
    return true;
}

QWidget *AppLoader::createAppView(const PellorinHostApi &hostApi, const QString &launchAddress,
                                  PellorinMessengerApi *app) {
    // The UTF-8 bytes live only until this function returns, so the pointer handed to the entry is
    // good during the call and not after it. An empty address arrives as an empty string, not as
    // null.
    const QByteArray address = launchAddress.toUtf8();
    return static_cast<QWidget *>(m_create(&hostApi, address.constData(), app));
}

} // namespace pellorin::host
