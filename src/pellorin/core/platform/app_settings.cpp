/*
 * Keeps one settings store per process and resolves the folder it shares with the document
 * databases. Writes open the store on demand, while reads only look at a store that is already
 * open and otherwise answer none. The store is closed when the application object is destroyed or
 * when the platform is reset, and a later write opens it again.
 */
#include "core/platform/app_settings.h"
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "store/settings_store.h"
#include "store/store_error.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace pellorin {

namespace {

// A null `settings` means the store is not open; an empty `directoryOverride` means the platform's
// own folder applies.
struct Platform {
    std::unique_ptr<store::SettingsStore> settings;
    QString directoryOverride;
    // At process exit Qt's database registry may already be gone: the store must have been closed
    // with the application (below); whatever is left is not touched any more.
    ~Platform() { (void)settings.release(); }
};

Platform &platform() {
    static Platform instance;
    return instance;
}

store::SettingsStore &openedStore() {
    auto &p = platform();
    if (!p.settings) {
        // The folder is looked up only at this moment, so changing the override has no effect on a
        // store that is already open.
        p.settings = store::SettingsStore::open(QDir(appSupportDirectory()).filePath("pellorin-settings.sqlite"));
        if (auto *app = QCoreApplication::instance()) {
            // Close (saving every started write) while the application and its database registry exist.
            QObject::connect(app, &QObject::destroyed, [] { platform().settings.reset(); });
        }
    }
    return *p.settings;
}

} // namespace

QString appSupportDirectory() {
    const auto &p = platform();
    if (!p.directoryOverride.isEmpty()) {
        return p.directoryOverride;
    }
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.isEmpty()) {
        throw store::StoreError(QStringLiteral("The app-support folder could not be found."));
    }
    return location;
}

QCoro::Task<> initialiseAppPlatform() {
    // A failure to open is thrown inside the coroutine and so reaches whoever awaits the task.
    openedStore();
    co_return;
}

std::optional<QString> readAppSetting(const QString &key) {
    const auto &p = platform();
    return p.settings ? p.settings->readText(key) : std::nullopt;
}

std::optional<bool> readAppFlag(const QString &key) {
    const auto &p = platform();
    return p.settings ? p.settings->readFlag(key) : std::nullopt;
}

std::optional<QString> readMovedAppSetting(const QString &key, const QString &oldKey) {
    // A value under the new key wins, and whatever `oldKey` still holds is then left in place.
    if (auto value = readAppSetting(key)) {
        return value;
    }
    auto old = readAppSetting(oldKey);
    if (old) {
        // Both writes change what readers see at once; the tasks finish on their own.
        async::detach(writeAppSetting(key, *old), QCoreApplication::instance(), lcApp);
        // Started after the write, so the value is already under `key` when the old entry goes.
        async::detach(removeAppSetting(oldKey), QCoreApplication::instance(), lcApp);
    }
    return old;
}

std::optional<bool> readMovedAppFlag(const QString &key, const QString &oldKey) {
    if (auto flag = readAppFlag(key)) {
        return flag;
    }
    auto old = readAppFlag(oldKey);
    if (old) {
        async::detach(writeAppFlag(key), QCoreApplication::instance(), lcApp);
        async::detach(removeAppSetting(oldKey), QCoreApplication::instance(), lcApp);
    }
    return old;
}

QSet<QString> appSettingKeys() {
    const auto &p = platform();
    // A closed store and an empty one look the same to the caller; appPlatformIsOpen() tells them
    // apart.
    if (!p.settings) {
        return {};
    }
    const QStringList keys = p.settings->keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

QCoro::Task<> writeAppSetting(QString key, QString value) {
    // The write is started before the first suspension, which keeps writes in the order of the
    // calls, even when a caller does not await one before starting the next.
    auto write = openedStore().writeText(key, value);
    co_await std::move(write);
}

QCoro::Task<> removeAppSetting(QString key) {
    auto write = openedStore().remove(key);
    co_await std::move(write);
}

QCoro::Task<> writeAppFlag(QString key) {
    auto write = openedStore().writeFlag(key, true);
    co_await std::move(write);
}

QCoro::Task<bool> openExternalUrl(QString url) {
    // Strict mode reports malformed text instead of repairing it.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid()) {
        throw InvalidUrlError(QStringLiteral("Invalid address \"%1\": %2").arg(url, address.errorString()));
    }
    // A text such as "reports/today" is a valid but relative QUrl and passes the check above, so
    // the missing scheme is tested separately.
    if (address.isRelative()) {
        throw InvalidUrlError(QStringLiteral("Invalid address \"%1\": no scheme").arg(url));
    }
    co_return QDesktopServices::openUrl(address);
}

QCoro::Task<store::DatabaseFactory> localDatabaseFactory() {
    const QString directory = appSupportDirectory();
    // mkpath also succeeds when the folder already exists, so repeated calls are fine.
    if (!QDir().mkpath(directory)) {
        throw store::StoreError(QStringLiteral("The app-support folder %1 could not be created.").arg(directory));
    }
    co_return store::DatabaseFactory(directory);
}

namespace detail {

void resetAppPlatform(const QString &directory) {
    auto &p = platform();
    // Closed before the folder changes; the next call that needs an open store opens one in the
    // new folder.
    p.settings.reset();
    p.directoryOverride = directory;
}

bool appPlatformIsOpen() { return platform().settings != nullptr; }

} // namespace detail

} // namespace pellorin
