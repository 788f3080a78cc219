#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin::backend {

// Every failure of a backend call is one of these. `message()` is the backend's own user-facing text,
// unchanged; `what()` is a fuller text form for logs. Callers tell failures apart by type and code,
// never by either text. A request that runs past its time limit throws pellorin::async::TimeoutError
// instead, the same error every other time limit of the app throws.
class BackendError : public std::runtime_error {
public:
    BackendError(const QString &message, const QString &text);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A refusal of the table interface: the database's or the gateway's error code ("PGRST116",
// "23505", ...), message, details and hint, and the HTTP status of the reply.
class PostgrestError : public BackendError {
public:
    PostgrestError(QString code, const QString &message, QString details, QString hint, int httpStatus);
    QString code() const { return m_code; }
    QString details() const { return m_details; }
    QString hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

private:
    QString m_code;
    QString m_details;
    QString m_hint;
    int m_httpStatus;
};

// A refusal of the authentication service: its message, the HTTP status and its error code
// ("invalid_credentials", "refresh_token_not_found", ...) when it sent one.
class AuthError : public BackendError {
public:
    AuthError(const QString &message, int status, QString code);
    int status() const { return m_status; }
    QString code() const { return m_code; }

private:
    int m_status;
    QString m_code;
};

// A refusal of the file storage: its message, the status code it reported and its error name.
class StorageError : public BackendError {
public:
    StorageError(const QString &message, int statusCode, QString error);
    int statusCode() const { return m_statusCode; }
    QString error() const { return m_error; }

private:
    int m_statusCode;
    QString m_error;
};

// A server-side function answered with a status of 300 or more: the status and its decoded reply
// (a JSON value, the text, or null when the reply was empty).
class FunctionError : public BackendError {
public:
    FunctionError(int status, QJsonValue data);
    int status() const { return m_status; }
    QJsonValue data() const { return m_data; }

private:
    int m_status;
    QJsonValue m_data;
};

// The request did not get an answer from the service: no connection, a lost connection, or a gateway
// in front of the service reporting it unavailable (502, 503, 504). The text is the network layer's
// own words; `kind()` says which failure it was.
class NetworkError : public BackendError {
public:
    enum class Kind {
        ConnectionRefused,
        HostLookup,
        NetworkUnreachable,
        ConnectionClosed,
        TimedOut,
        ServiceUnavailable,
        Other
    };

    NetworkError(Kind kind, const QString &detail, int httpStatus = 0);
    Kind kind() const { return m_kind; }
    int httpStatus() const { return m_httpStatus; }
    // True for every kind except Other: trying again later may succeed.
    bool isTransient() const { return m_kind != Kind::Other; }

private:
    Kind m_kind;
    int m_httpStatus;
};

} // namespace pellorin::backend
