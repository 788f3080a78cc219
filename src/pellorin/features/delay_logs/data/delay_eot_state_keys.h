#pragma once

#include <QString>

namespace pellorin {

// The app-settings prefix of a project's cached delay and extension-of-time document; the
// project's id follows.
inline const QString delayEotStateCachePrefix = QStringLiteral("pellorin.delayEotState.v1.");

} // namespace pellorin
