#pragma once

// What the backend client's test classes share: a query built by a table row, and the text of the
// error a task fails with.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/rest_query.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>

#include <exception>
#include <functional>

// A table column of query-building steps.
using Build = std::function<void(pellorin::backend::RestQuery &)>;
Q_DECLARE_METATYPE(Build)

namespace pellorin::testing {

// Runs a task and returns the text of the error it fails with (empty when it succeeds).
template<typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Runs a task and tells whether it fails with a time-out (and not with any other error).
template<typename T>
bool timesOut(QCoro::Task<T> task) {
    try {
        async::waitForTask(std::move(task));
    } catch (const async::TimeoutError &) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

} // namespace pellorin::testing
