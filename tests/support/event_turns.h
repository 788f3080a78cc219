#pragma once

// Lets a test state that something did NOT happen without waiting for time to pass: runs the work
// already queued on the event loop (queued calls and zero-time timers, which is how the provider
// container passes changes on), a fixed number of rounds, each of which may queue more.

#include <QCoreApplication>

namespace pellorin::testing {

inline void runQueuedWork(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace pellorin::testing
