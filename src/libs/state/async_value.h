#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace pellorin::state {

// The user-facing text of an error: the registered resolver's answer when it has one, else the
// exception's what(), else "Unknown error".
QString errorMessageOf(std::exception_ptr error);

// Lets the app teach errorMessageOf about its own error types. Return none to fall back.
void setErrorMessageResolver(std::function<std::optional<QString>(std::exception_ptr)> resolver);

// The state of an asynchronous value: loading, data or error. While a provider reloads it stays
// loading but keeps the previous data (and error), so screens can keep showing what they had.
template<typename T>
class AsyncValue {
public:
    using ValueType = T;

    AsyncValue() = default; // loading, nothing yet

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue result;
        result.m_value.emplace(std::move(value));
        result.m_loading = false;
        return result;
    }
    static AsyncValue error(std::exception_ptr error, QString message = {}) {
        AsyncValue result;
        result.m_error = error;
        result.m_message = message.isEmpty() ? errorMessageOf(error) : std::move(message);
        result.m_loading = false;
        return result;
    }

    // Loading again, keeping this value's data and error as the previous ones.
    AsyncValue reloading() const {
        AsyncValue result = *this;
        result.m_loading = true;
        return result;
    }

    // This error with `previous`'s data kept beside it (an error does not wipe what was shown).
    AsyncValue withPreviousData(const AsyncValue &previous) const {
        AsyncValue result = *this;
        if (!result.m_value && previous.m_value) {
            result.m_value = previous.m_value;
        }
        return result;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Data with no loading and no error.
    bool isData() const { return !m_loading && !m_error && m_value; }

    // The data; throws std::bad_optional_access when there is none (check hasValue first).
    const T &value() const { return m_value.value(); }
    const T *valuePtr() const { return m_value ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const { return m_message; }
    void rethrowError() const {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

    // The data, or the stored error thrown again; throws std::logic_error while nothing has arrived.
    const T &requireValue() const {
        if (m_error && (!m_value || !m_loading)) {
            std::rethrow_exception(m_error);
        }
        if (!m_value) {
            throw std::logic_error("The value is still loading.");
        }
        return *m_value;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_message;
    bool m_loading = true;
};

} // namespace pellorin::state
