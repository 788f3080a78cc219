#pragma once

#include <QString>

namespace pellorin {

// A random (version 4) UUID, lower-case, without braces.
QString newUuidV4();

// The name-based (version 5) UUID of `name` in the URL namespace, lower-case, without braces.
// Template records use it so that the same template always gets the same id.
QString uuidV5Url(const QString &name);

// Microseconds since the epoch, strictly increasing within this process, so ids built from it
// never repeat even when two are made within one microsecond.
qint64 uniqueMicrosecondStamp();

// A record id: `prefix` + "-" + the microsecond stamp ("action-1717580000123456").
QString newRecordId(const QString &prefix);

} // namespace pellorin
