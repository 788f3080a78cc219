#pragma once

#include "store/document_database.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>

// The process-wide app settings store and the local document databases.
//
// Keys follow one rule, "pellorin.<area>[.<item>].v<N>[.<scope>]": an area or record name, for
// some keys a second item, a version ("v1", "v2") raised when the stored form changes, and, where
// the value belongs to one project, workspace or user, a dot and that id last. Prefixes that take
// an id end with the dot. Each key or prefix is defined once, in the feature that owns it; a key
// that is renamed is read through readMovedAppSetting until no device holds the old name.
//
// The signed-in user's tokens are never kept here: the backend client keeps them in its own
// owner-only session file, so nothing that lists or copies these settings can reveal them.
namespace pellorin {

// Opens the settings store (once per process); completes when it is open.
QCoro::Task<> initialiseAppPlatform();

// Immediate reads from memory; none while the store is not open.
std::optional<QString> readAppSetting(const QString &key);
std::optional<bool> readAppFlag(const QString &key);
QSet<QString> appSettingKeys();
// Reads `key`; when it holds nothing, the value stored under `oldKey` (the key's former name) is
// moved: written under `key`, removed from `oldKey`, and returned. Readers see the move at once; it
// reaches the disk in the background. None when neither holds a value or the store is not open.
std::optional<QString> readMovedAppSetting(const QString &key, const QString &oldKey);
// The same for a flag.
std::optional<bool> readMovedAppFlag(const QString &key, const QString &oldKey);

// Writes take effect for readers at once; the task completes when the value is on disk. Writes to one
// key take effect in the order they were started. A write before the store is open opens it first.
QCoro::Task<> writeAppSetting(QString key, QString value);
QCoro::Task<> removeAppSetting(QString key);
QCoro::Task<> writeAppFlag(QString key);

// A text that is not an absolute address.
class InvalidUrlError : public std::invalid_argument {
public:
    explicit InvalidUrlError(const QString &message) : std::invalid_argument(message.toStdString()) { }
};

// Opens the address in the application the platform chooses for it (never inside the app); the
// result is whether the platform could. Throws InvalidUrlError for a text that is not an address.
QCoro::Task<bool> openExternalUrl(QString url);

// The document-database factory rooted in the app-support folder, which is created when missing.
// Throws store::StoreError when the folder cannot be found or created.
QCoro::Task<store::DatabaseFactory> localDatabaseFactory();

// The app-support folder: the settings file and the document databases live here.
QString appSupportDirectory();

namespace detail {
// Closes the open settings store (its pending writes are saved) and roots the store and the
// databases in `directory` from now on; an empty text returns to the platform's folder.
void resetAppPlatform(const QString &directory);
bool appPlatformIsOpen();
} // namespace detail

} // namespace pellorin
