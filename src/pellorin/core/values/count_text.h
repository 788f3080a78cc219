#pragma once

#include <QString>

namespace pellorin {

// A count with its noun in agreement: countText(1, "project", "projects") is "1 project",
// 0 and 2 take the plural. Negative counts take the plural too ("-1 days").
QString countText(qint64 count, const QString &singular, const QString &plural);

} // namespace pellorin
