#pragma once

#include <QString>

namespace pellorin {

// A user's file name as it may appear in a storage path: trimmed, each run of characters other
// than A-Z, a-z, 0-9, ".", "_" and "-" made one "-", runs of "-" folded, no "-" at either end;
// `fallback` when nothing is left. No extension is added.
QString safeStorageFileName(const QString &fileName, const QString &fallback);

} // namespace pellorin
