#pragma once

#include <QString>

#include <stdexcept>

namespace pellorin::store {

// A failure of the file underneath a store: it cannot be opened, read or written.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace pellorin::store
