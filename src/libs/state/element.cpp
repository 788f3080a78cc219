/*
 * Runs the life of one provider in the graph: build on demand, teardown before a rebuild, and
 * final disposal. A read goes through ensureFresh() to rebuild(), and watching adds edges with
 * addDependency(). A changed result is published, and markDependentsDirty() queues the watchers in
 * the container instead of rebuilding them on the spot. Listener and dependent changes meet in
 * activityChanged(), which runs the cancel and resume callbacks and asks for a dispose check.
 * Edges are raw pointers kept at both ends, so both must change together.
 */
#include "state/element.h"

#include "state/container.h"
#include "state/provider_errors.h"
#include "state/ref.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellorin::state {

Q_LOGGING_CATEGORY(lcState, "pellorin.state")

namespace detail {

void logListenerError(const QString &message) { qCWarning(lcState) << "A provider listener failed:" << message; }

ElementBase::ElementBase(ProviderContainer &container, ProviderKey key, Lifetime lifetime, QString name)
    : m_container(container), m_key(std::move(key)), m_lifetime(lifetime), m_name(std::move(name)) { }

ElementBase::~ElementBase() = default;

// The building check comes first, so a provider that reads itself through others gets an exception
// instead of endless recursion. A disposed element is never built again.
void ElementBase::ensureFresh() {
    if (m_building) {
        throw CircularDependencyError(QStringLiteral("Provider %1 depends on itself.")
                                          .arg(m_name.isEmpty() ? QStringLiteral("(unnamed)") : m_name)
                                          .toStdString());
    }
    if (m_disposed) {
        return;
    }
    if (!m_built || m_dirty) {
        rebuild();
    }
}

void ElementBase::rebuild() {
    teardownBuild();
    // Cleared before performBuild(), with m_built set before it too, so a markDirty() that arrives
    // during the build is recorded rather than lost.
    m_dirty = false;
    m_building = true;
    ++m_generation;
    m_depth = 0;
    m_ref = std::make_shared<Ref>(this, m_generation);
    // Keeps the Ref alive for performBuild() even if the element is disposed during the build,
    // which resets m_ref.
    const std::shared_ptr<Ref> ref = m_ref;
    const bool firstBuild = !m_built;
    m_built = true;
    bool changed = false;
    try {
        changed = performBuild(*ref, firstBuild);
    } catch (...) {
        m_building = false;
        throw;
    }
    m_building = false;
    if (changed && !firstBuild && !m_disposed) {
        publishChange();
    }
}

void ElementBase::teardownBuild() {
    // Moved out of the member first, so a callback that registers another one doesn't grow the
    // vector being walked.
    auto onDispose = std::exchange(m_onDispose, {});
    for (auto &fn : onDispose) {
        try {
            fn();
        } catch (...) {
            logListenerError(errorMessageOf(std::current_exception()));
        }
    }
    m_onCancel.clear();
    m_onResume.clear();
    auto subscriptions = std::exchange(m_refSubscriptions, {});
    for (auto &close : subscriptions) {
        close();
    }
    m_keepAlive = 0;
    // A dependency dropped here and watched again during performBuild() survives, because its
    // dispose check runs from the event loop, when the new edge exists.
    auto dependencies = std::exchange(m_dependencies, {});
    for (ElementBase *dependency : dependencies) {
        dependency->removeDependent(this);
    }
}

void ElementBase::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    teardownBuild();
    m_ref.reset();
    m_alive.reset();
    resumeWaiters();
}

void ElementBase::addDependency(ElementBase *target) {
    if (target == this) {
        throw CircularDependencyError("A provider cannot watch itself.");
    }
    if (std::find(m_dependencies.begin(), m_dependencies.end(), target) == m_dependencies.end()) {
        m_dependencies.push_back(target);
        target->addDependent(this);
    }
    // Ends up one above the deepest target: watching depths 0 and 2 gives 1, then 3.
    m_depth = std::max(m_depth, target->m_depth + 1);
}

void ElementBase::addDependent(ElementBase *dependent) {
    const bool wasActive = isActive();
    m_dependents.push_back(dependent);
    if (m_notingLateDependents) {
        m_lateDependents.push_back(dependent);
    }
    activityChanged(wasActive);
}

void ElementBase::removeDependent(ElementBase *dependent) {
    const auto it = std::find(m_dependents.begin(), m_dependents.end(), dependent);
    if (it == m_dependents.end()) {
        return;
    }
    const bool wasActive = isActive();
    m_dependents.erase(it);
    // Without this, markLateDependentsDirty() could follow a pointer to an element that has since
    // been deleted.
    std::erase(m_lateDependents, dependent);
    activityChanged(wasActive);
}

void ElementBase::listenerAdded() {
    const bool wasActive = isActive();
    ++m_listenerCount;
    activityChanged(wasActive);
}

void ElementBase::listenerRemoved() {
    const bool wasActive = isActive();
    --m_listenerCount;
    activityChanged(wasActive);
}

// Acts on a switch between idle and active. With no dependents, listeners going from 1 to 2 do
// nothing, 1 to 0 runs onCancel, and 0 to 1 runs onResume if a cancel came before, so the first
// activation is silent.
void ElementBase::activityChanged(bool wasActive) {
    const bool active = isActive();
    if (wasActive && !active) {
        m_cancelled = true;
        const auto callbacks = m_onCancel;
        for (const auto &fn : callbacks) {
            fn();
        }
        m_container.scheduleDisposeCheck(this);
    } else if (!wasActive && active && m_cancelled) {
        m_cancelled = false;
        const auto callbacks = m_onResume;
        for (const auto &fn : callbacks) {
            fn();
        }
    }
}

void ElementBase::markDependentsDirty() {
    const auto dependents = m_dependents;
    for (ElementBase *dependent : dependents) {
        m_container.markDirty(dependent);
    }
}

void ElementBase::noteLateDependents() { m_notingLateDependents = true; }

// Ends the noting and empties the list, so a second call without a new noteLateDependents() does
// nothing.
void ElementBase::markLateDependentsDirty() {
    const auto late = std::exchange(m_lateDependents, {});
    m_notingLateDependents = false;
    for (ElementBase *dependent : late) {
        m_container.markDirty(dependent);
    }
}

void ElementBase::releaseKeepAlive(quint64 generation) {
    if (generation != m_generation || m_keepAlive <= 0) {
        return; // a link of an earlier build: that build's holds are already gone
    }
    if (--m_keepAlive == 0) {
        m_container.scheduleDisposeCheck(this);
    }
}

void ElementBase::resumeWaiters() {
    auto waiters = std::exchange(m_waiters, {});
    for (auto handle : waiters) {
        // Resumed from the event loop, never from inside the container's own bookkeeping. No context
        // object: a context gone first would leave the waiter suspended for ever.
        QTimer::singleShot(0, [handle]() { handle.resume(); }); // clazy:exclude=connect-3arg-lambda
    }
}

} // namespace detail

} // namespace pellorin::state
