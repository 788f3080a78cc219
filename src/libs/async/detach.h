#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <exception>
#include <utility>

namespace pellorin::async {

// The category a detached task's failures are written to: a feature's own, e.g. `lcSite`.
using LogCategory = const QLoggingCategory &(*)();

namespace detail {

void logDetachedFailure(LogCategory category, std::exception_ptr error);

template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QPointer<const QObject> context, LogCategory category) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // A context that went away took its interest in the outcome with it: nothing is reported.
    if (failure && context) {
        logDetachedFailure(category, failure);
    }
}

} // namespace detail

// Starts `task` without waiting for it: the one way to fire and forget a coroutine. Whatever the task
// throws is logged in `category`, never lost. Once `context` is destroyed the task is dropped: it
// runs on to its end (a coroutine cannot be stopped from outside, so a task that touches a widget
// still guards it itself), its result and failure are discarded, and `context` is never touched.
// No event loop is started here: the caller carries on at once, the task on the running loop.
template<typename T>
void detach(QCoro::Task<T> task, const QObject *context, LogCategory category) {
    detail::runDetached<T>(std::move(task), QPointer<const QObject>(context), category);
}

} // namespace pellorin::async
