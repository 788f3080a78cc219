#pragma once

// Tolerant reading of JSON text that the app keeps or is sent (settings, text columns that hold a
// document, cached copies): text that is blank, not JSON or of another shape reads as nothing,
// never as an error, so that the reader falls back to its defaults. Where malformed text is an
// error to report, parse with QJsonDocument (or parseKindedJson) and report its error instead.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin {

// The one value the text holds, a scalar ("12", "\"text\"", "null") as much as a list or map;
// undefined when the text is blank, not JSON, or more than one value ("1, 2").
QJsonValue parseJsonValue(const QString &text);

// The map the text holds; none when it holds anything else or nothing (an empty map is a map).
std::optional<QJsonObject> parseJsonObject(const QString &text);

// The list the text holds; none when it holds anything else or nothing.
std::optional<QJsonArray> parseJsonArray(const QString &text);

} // namespace pellorin
