#pragma once

#include <QCoroTask>
#include <QList>

#include <optional>

// Reads whose failure the dashboard passes over: the value, or none / an empty list.
namespace pellorin::dashboard {

template<typename T>
QCoro::Task<std::optional<T>> valueOrNone(QCoro::Task<T> read) {
    try {
        T value = co_await std::move(read);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        co_return std::nullopt;
    }
}

template<typename T>
QCoro::Task<QList<T>> listOrEmpty(QCoro::Task<QList<T>> read) {
    try {
        QList<T> value = co_await std::move(read);
        co_return value;
    } catch (...) {
        co_return QList<T>();
    }
}

} // namespace pellorin::dashboard
