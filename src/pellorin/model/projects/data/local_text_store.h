#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellorin {

// Where the project data stores keep their local copies: the app settings store, or a test's map.
// Reads are immediate; writes and removals complete when stored and throw when they cannot be.
struct LocalTextStore {
    std::function<std::optional<QString>(const QString &key)> read;
    std::function<QCoro::Task<>(QString key, QString text)> write;
    std::function<QCoro::Task<>(QString key)> remove;
    // The stored keys that begin with `prefix`.
    std::function<QStringList(const QString &prefix)> keysWithPrefix;
    static LocalTextStore appSettings();

    // Reads `key`; when it holds nothing, the text stored under `oldKey` (the key's former name) is
    // moved: written under `key`, removed from `oldKey`, and returned. The write and the removal
    // finish on their own; a following read already sees them.
    std::optional<QString> readMoved(const QString &key, const QString &oldKey) const;
};

} // namespace pellorin
