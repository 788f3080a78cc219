#pragma once

#include <QCoroTask>
#include <QCoroTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pellorin::async {

// A time limit ran out. Callers recognise it by its type; `message()` (and `what()`) is the text the
// caller gave for the limit, shown to the user as it stands.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

QCoro::Task<> delay(std::chrono::milliseconds duration);

namespace detail {

// One outcome wins: the task's result or error, or the time-out. Whatever comes later is dropped.
template<typename T>
struct Race {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool settled = false;
    std::coroutine_handle<> waiter;

    void settle() {
        settled = true;
        if (auto w = std::exchange(waiter, nullptr)) {
            w.resume();
        }
    }

    struct Awaiter {
        std::shared_ptr<Race> race;
        bool await_ready() const noexcept { return race->settled; }
        void await_suspend(std::coroutine_handle<> h) noexcept { race->waiter = h; }
        Value await_resume() {
            if (race->error) {
                std::rethrow_exception(race->error);
            }
            return std::move(*race->value);
        }
    };
};

template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (!race->settled) {
                race->value.emplace();
            }
        } else {
            T result = co_await std::move(task);
            if (!race->settled) {
                race->value.emplace(std::move(result));
            }
        }
    } catch (...) {
        if (!race->settled) {
            race->error = std::current_exception();
        }
    }
    if (!race->settled) {
        race->settle();
    }
}

} // namespace detail

// Awaits `task` for at most `limit`; past it, throws TimeoutError(message). The task itself runs on
// to its end (coroutines cannot be cancelled from outside) but its result is discarded.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message) {
    auto race = std::make_shared<detail::Race<T>>();
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [weak = std::weak_ptr(race), message] {
        if (auto r = weak.lock(); r && !r->settled) {
            r->error = std::make_exception_ptr(TimeoutError(message));
            r->settle();
        }
    });
    timer->start(limit);
    detail::runInto<T>(std::move(task), race);
    typename detail::Race<T>::Awaiter awaiter{race};
    if constexpr (std::is_void_v<T>) {
        co_await awaiter;
    } else {
        co_return co_await awaiter;
    }
}

} // namespace pellorin::async
