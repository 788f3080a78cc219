#pragma once

#include <coroutine>
#include <deque>
#include <utility>

namespace pellorin::async {

class AsyncMutex;

// Held while alive; releasing hands the lock to the next waiter in arrival order.
class AsyncMutexLocker {
public:
    explicit AsyncMutexLocker(AsyncMutex *mutex) : m_mutex(mutex) { }
    AsyncMutexLocker(AsyncMutexLocker &&other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) { }
    AsyncMutexLocker &operator=(AsyncMutexLocker &&other) noexcept;
    AsyncMutexLocker(const AsyncMutexLocker &) = delete;
    AsyncMutexLocker &operator=(const AsyncMutexLocker &) = delete;
    ~AsyncMutexLocker() { unlock(); }
    void unlock();

private:
    AsyncMutex *m_mutex;
};

// A lock for coroutines on one event loop: `auto locker = co_await mutex.lock();`.
// Waiters get the lock in the order they asked for it.
class AsyncMutex {
public:
    struct LockAwaiter {
        AsyncMutex *mutex;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> h) { mutex->m_waiters.push_back(h); }
        AsyncMutexLocker await_resume() noexcept { return AsyncMutexLocker(mutex); }
    };

    LockAwaiter lock() { return LockAwaiter{this}; }
    bool isLocked() const { return m_locked; }

private:
    friend class AsyncMutexLocker;
    void release();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace pellorin::async
