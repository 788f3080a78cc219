/*
 * Takes the lock at once when it is free; otherwise the coroutine is queued until release resumes
 * it.
 */
#include "async/async_mutex.h"

namespace pellorin::async {

AsyncMutexLocker &AsyncMutexLocker::operator=(AsyncMutexLocker &&other) noexcept {
    if (this != &other) {
        unlock();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void AsyncMutexLocker::unlock() {
    // Cleared first, so a later unlock or the destructor releases nothing twice.
    if (auto *mutex = std::exchange(m_mutex, nullptr)) {
        mutex->release();
    }
}

bool AsyncMutex::LockAwaiter::await_ready() noexcept {
    if (!mutex->m_locked) {
        mutex->m_locked = true;
        return true;
    }
    return false;
}

void AsyncMutex::release() {
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock passes straight to the next waiter; it stays locked throughout.
    auto next = m_waiters.front();
    // Popped before resuming, because the resumed coroutine may itself call release.
    m_waiters.pop_front();
    next.resume();
}

} // namespace pellorin::async
