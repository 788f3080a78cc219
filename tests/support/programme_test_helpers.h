#pragma once

// What the programme test classes share: calendar days written as numbers, and settings stored
// before the code under test reads them.

#include "async/wait_for.h"
#include "core/platform/app_settings.h"

#include <QDate>
#include <QString>

namespace pellorin::testing {

inline QDate day(int year, int month, int dayOfMonth) { return QDate(year, month, dayOfMonth); }

inline void write(const QString &key, const QString &value) { async::waitForTask(writeAppSetting(key, value)); }

} // namespace pellorin::testing
