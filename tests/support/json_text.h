#pragma once

// Rows and replies written out as JSON text in a test: the object or array the text holds (empty
// when it holds none).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin::testing {

inline QJsonObject obj(const char *json) { return QJsonDocument::fromJson(json).object(); }
inline QJsonArray arr(const char *json) { return QJsonDocument::fromJson(json).array(); }

} // namespace pellorin::testing
