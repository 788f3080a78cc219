#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace pellorin {

// A failure whose message is shown to the user as it stands. The backend's own refusals are
// backend::BackendError (a PostgrestError carries the backend's code, message, details and hint);
// time limits throw async::TimeoutError.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A backend row that lacks a required column or holds a value of the wrong type.
class RowTypeError : public std::runtime_error {
public:
    explicit RowTypeError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Shown when a screen needs the backend and none is configured.
inline const char *const noBackendMessage = "Pellorin is not connected to a backend. Check the app's configuration.";

// The one text a screen shows for a failure: the message of an AppError, of a backend refusal and of
// a time-out; the text of any other exception; "Unknown error" for anything else.
QString failureMessage(const std::exception &error);
QString failureMessage(std::exception_ptr error);

// Makes the providers' error messages (state::AsyncValue::errorMessage) this same text.
void useFailureMessageForProviders();

} // namespace pellorin
