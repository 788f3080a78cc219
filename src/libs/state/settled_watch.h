#pragma once

#include "state/container.h"
#include "state/ref.h"

#include <QCoroTask>

#include <stdexcept>

namespace pellorin::state {

// A build that a newer build of its provider (or the provider's disposal) replaced while it waited:
// whatever it would answer is discarded, so it stops before it reads anything more.
class BuildSupersededError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Awaits a future provider's (or async notifier's) result like Ref::watchFuture, but watches it only
// once it has settled. A provider that is still loading when the build first asks for it therefore
// answers into this build rather than starting the build again: with watchFuture the answer (a
// change from loading to data) rebuilds the waiting build while the first one carries on, so every
// read after the wait is made twice. Once watched, every later change rebuilds as watchFuture does;
// a reload under way when the wait ends is waited for as a watched one. The provider's error is
// thrown with the dependency in place, so its retry reaches this build.
// Throws BuildSupersededError when the build is no longer current when the wait ends.
// `ref` is copied: a wait left running by a build that ended first (one of two waits side by side,
// the other of which threw) still finds it, stale, when it ends.
template<typename P>
QCoro::Task<typename P::Value::ValueType> watchWhenSettled(Ref ref, P provider) {
    try {
        co_await ref.container().future(provider);
    } catch (const ProviderDisposedError &) {
        throw;
    } catch (...) {
        // The provider's error: thrown again below, once watched.
    }
    if (!ref.mounted()) {
        throw BuildSupersededError("A newer build of the provider replaced this one while it waited.");
    }
    co_return co_await ref.watchFuture(provider);
}

} // namespace pellorin::state
