/*
 * Keeps a time-out's text as given and suspends a coroutine on QCoro's timer.
 */
#include "async/timeout.h"

namespace pellorin::async {

TimeoutError::TimeoutError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }

QCoro::Task<> delay(std::chrono::milliseconds duration) { co_await QCoro::sleepFor(duration); }

} // namespace pellorin::async
