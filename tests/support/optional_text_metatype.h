#pragma once

// Data-driven tests carry optional texts in their tables; a program whose sources are compiled in
// one unity batch may declare the type only once.

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
