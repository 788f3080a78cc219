#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

// Stored and fetched JSON texts as the dashboard reads them: blank, unreadable or of another shape
// reads as none.
namespace pellorin::dashboardjson {

inline std::optional<QJsonDocument> documentOf(const QString &text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document;
}

inline std::optional<QJsonObject> objectOf(const QString &text) {
    const std::optional<QJsonDocument> document = documentOf(text);
    return document && document->isObject() ? std::optional<QJsonObject>(document->object()) : std::nullopt;
}

inline std::optional<QJsonArray> arrayOf(const QString &text) {
    const std::optional<QJsonDocument> document = documentOf(text);
    return document && document->isArray() ? std::optional<QJsonArray>(document->array()) : std::nullopt;
}

} // namespace pellorin::dashboardjson
