#pragma once

#include <QString>

#include <stdexcept>

namespace pellorin {

// A failure of an account, workspace or access operation whose message is shown to the user as it
// stands.
class AccountError : public std::runtime_error {
public:
    explicit AccountError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A backend row that lacks a required column or holds a value of the wrong type.
class RowTypeError : public std::runtime_error {
public:
    explicit RowTypeError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace pellorin
