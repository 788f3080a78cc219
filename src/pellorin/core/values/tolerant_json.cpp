/*
 * Parses text with QJsonDocument and turns a parse failure or an unexpected shape into an
 * undefined value or none. The object and list readers share documentOfText and then check the
 * shape, while the single-value reader does its own parse inside a wrapping list.
 */
#include "core/values/tolerant_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace pellorin {

namespace {

std::optional<QJsonDocument> documentOfText(const QString &text) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document;
}

} // namespace

QJsonValue parseJsonValue(const QString &text) {
    // The document reader takes only a list or map at the top: a scalar is read inside a list.
    QJsonParseError error{};
    const QJsonDocument listed = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // Blank text becomes "[]" and "1, 2" becomes "[1, 2]", both valid JSON, so the element count
    // is checked as well as the error.
    if (error.error != QJsonParseError::NoError || listed.array().size() != 1) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return listed.array().first();
}

std::optional<QJsonObject> parseJsonObject(const QString &text) {
    const std::optional<QJsonDocument> document = documentOfText(text);
    if (!document || !document->isObject()) {
        return std::nullopt;
    }
    return document->object();
}

std::optional<QJsonArray> parseJsonArray(const QString &text) {
    const std::optional<QJsonDocument> document = documentOfText(text);
    if (!document || !document->isArray()) {
        return std::nullopt;
    }
    return document->array();
}

} // namespace pellorin
