/*
 * Builds the two texts a failure carries: the plain message and a longer form for what(). Each
 * constructor composes the long form while initialising BackendError, then keeps the separate
 * fields for callers to test. Empty optional parts are left out of the long form, except a
 * function's details, whose label stays.
 */
#include "backend/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin::backend {

BackendError::BackendError(const QString &message, const QString &text)
    : std::runtime_error(text.toStdString()), m_message(message) { }

namespace {

QString postgrestText(const QString &code, const QString &message, const QString &details, const QString &hint,
                      int status) {
    QString text = "PostgrestException(message: " + message + ", code: " + code;
    if (!details.isEmpty()) {
        text += ", details: " + details;
    }
    if (!hint.isEmpty()) {
        text += ", hint: " + hint;
    }
    return text + ", statuscode: " + QString::number(status) + ")";
}

// A number, a boolean and null give an empty text here, since a QJsonDocument holds only an object
// or an array at its root.
QString dataText(const QJsonValue &data) {
    if (data.isString()) {
        return data.toString();
    }
    if (data.isObject()) {
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    }
    if (data.isArray()) {
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// Takes the first text that is not empty: the reply's "error" field, then a reply that is itself
// text, then a sentence with the status. {"error":"Quota reached"} gives "Quota reached";
// {"error":{"id":1}} with status 500 gives "The function replied with status 500."
QString functionMessage(int status, const QJsonValue &data) {
    // toObject() gives an empty object for any other kind of value, so the lookup needs no check
    // first.
    const QJsonValue error = data.toObject().value("error");
    if (error.isString() && !error.toString().isEmpty()) {
        return error.toString();
    }
    if (data.isString() && !data.toString().isEmpty()) {
        return data.toString();
    }
    return "The function replied with status " + QString::number(status) + ".";
}

} // namespace

// The base is initialised before the members, so postgrestText reads code, details and hint before
// they are moved from.
PostgrestError::PostgrestError(QString code, const QString &message, QString details, QString hint, int httpStatus)
    : BackendError(message, postgrestText(code, message, details, hint, httpStatus)), m_code(std::move(code)),
      m_details(std::move(details)), m_hint(std::move(hint)), m_httpStatus(httpStatus) { }

AuthError::AuthError(const QString &message, int status, QString code)
    : BackendError(message, "AuthException(message: " + message + ", statusCode: " + QString::number(status) +
                                (code.isEmpty() ? QString() : ", code: " + code) + ")"),
      m_status(status), m_code(std::move(code)) { }

StorageError::StorageError(const QString &message, int statusCode, QString error)
    : BackendError(message, "StorageException(message: " + message + ", statusCode: " + QString::number(statusCode) +
                                (error.isEmpty() ? QString() : ", error: " + error) + ")"),
      m_statusCode(statusCode), m_error(std::move(error)) { }

FunctionError::FunctionError(int status, QJsonValue data)
    : BackendError(functionMessage(status, data),
                   "FunctionException(status: " + QString::number(status) + ", details: " + dataText(data) + ")"),
      m_status(status), m_data(std::move(data)) { }

// A status of 0 means no HTTP answer and adds nothing; 503 adds " (HTTP 503)" to what() but not to
// message().
NetworkError::NetworkError(Kind kind, const QString &detail, int httpStatus)
    : BackendError(detail, httpStatus > 0 ? detail + " (HTTP " + QString::number(httpStatus) + ")" : detail),
      m_kind(kind), m_httpStatus(httpStatus) { }

} // namespace pellorin::backend
