#pragma once

// Value types the reports tests put in their case tables.

#include <QDate>
#include <QDateTime>
#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
