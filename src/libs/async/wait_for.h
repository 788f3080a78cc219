#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace pellorin::async {

namespace detail {

template<typename T, typename Result>
QCoro::Task<> waitInto(QCoro::Task<T> task, Result &result, std::exception_ptr &error, bool &done, QEventLoop &loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            result.emplace(co_await std::move(task));
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs a nested event loop until `task` ends and returns its result or rethrows its error.
// For tests and start-up code only; QCoro's own waitFor never returns when the task throws.
template<typename T>
T waitForTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    detail::waitInto<T>(std::move(task), result, error, done, loop);
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace pellorin::async
