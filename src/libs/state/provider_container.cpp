/*
 * Drives rebuilding and disposal for a whole container of providers. A change marks elements
 * dirty, and one zero-delay timer then runs flush(), which rebuilds the watched ones in depth
 * order; a second timer runs the dispose checks for elements that have gone idle. Ref,
 * Subscription and KeepAliveLink are handles that hold a raw element pointer beside a weak alive
 * token, and they test the token before they touch the pointer. Disposed elements leave m_elements
 * at once but wait in m_graveyard for the end of a flush, so code still running on them keeps
 * valid memory.
 */
#include "state/provider_container.h"

#include <QLoggingCategory>

#include <queue>

namespace pellorin::state {

Q_LOGGING_CATEGORY(lcState, "pellorin.state")

namespace detail {

void logListenerError(const QString &message) {
    qCWarning(lcState) << "A provider listener failed:" << message;
}

ElementBase::ElementBase(ProviderContainer &container, ProviderKey key, Lifetime lifetime, QString name)
    : m_container(container), m_key(std::move(key)), m_lifetime(lifetime), m_name(std::move(name)) {}

ElementBase::~ElementBase() = default;

void ElementBase::ensureFresh() {
    if (m_building) {
        throw CircularDependencyError(
            QStringLiteral("Provider %1 depends on itself.").arg(m_name.isEmpty() ? QStringLiteral("(unnamed)") : m_name).toStdString());
    }
    if (m_disposed) {
        return;
    }
    if (!m_built || m_dirty) {
        rebuild();
    }
}

// Order matters: teardown releases what the old build held while the old generation is still
// current, then the new number cuts off old Refs and links. Publishing waits until m_building is
// false, so a listener that reads this provider doesn't trip the circular check.
void ElementBase::rebuild() {
    teardownBuild();
    m_dirty = false;
    m_building = true;
    ++m_generation;
    m_depth = 0;
    m_ref = std::make_shared<Ref>(this, m_generation);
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
    auto onDispose = std::exchange(m_onDispose, {});
    for (auto &fn : onDispose) {
        try {
            fn();
        } catch (...) {
            // A failing callback is logged and the rest still run, so one error can't leave
            // subscriptions or graph edges behind.
            logListenerError(errorMessageOf(std::current_exception()));
        }
    }
    m_onCancel.clear();
    m_onResume.clear();
    auto subscriptions = std::exchange(m_refSubscriptions, {});
    for (auto &close : subscriptions) {
        close();
    }
    // Holds belong to a build, so they all end here; links from that build are later turned away
    // by their generation.
    m_keepAlive = 0;
    auto dependencies = std::exchange(m_dependencies, {});
    for (ElementBase *dependency : dependencies) {
        dependency->removeDependent(this);
    }
}

void ElementBase::dispose() {
    if (m_disposed) {
        return;
    }
    // Set before teardown, so the Ref already counts as unmounted while the onDispose callbacks
    // run.
    m_disposed = true;
    teardownBuild();
    m_ref.reset();
    m_alive.reset();
    // Waiters are woken on disposal as well, since no later settling would resume them.
    resumeWaiters();
}

void ElementBase::addDependency(ElementBase *target) {
    if (target == this) {
        throw CircularDependencyError("A provider cannot watch itself.");
    }
    // Watching the same target twice makes one edge, so the single removeDependent() call in
    // teardown fully undoes it.
    if (std::find(m_dependencies.begin(), m_dependencies.end(), target) == m_dependencies.end()) {
        m_dependencies.push_back(target);
        target->addDependent(this);
    }
    m_depth = std::max(m_depth, target->m_depth + 1);
}

void ElementBase::addDependent(ElementBase *dependent) {
    const bool wasActive = isActive();
    m_dependents.push_back(dependent);
    activityChanged(wasActive);
}

void ElementBase::removeDependent(ElementBase *dependent) {
    const auto it = std::find(m_dependents.begin(), m_dependents.end(), dependent);
    if (it == m_dependents.end()) {
        return;
    }
    const bool wasActive = isActive();
    m_dependents.erase(it);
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

// The callback lists are copied because a callback may register more. m_cancelled remembers that a
// cancel happened, so onResume can't run before the first one.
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

// Reaches one level. If B watches A and C watches B, a change in A queues B; C is queued when B's
// own rebuild publishes a change, so an equal result in B stops there.
void ElementBase::markDependentsDirty() {
    const auto dependents = m_dependents;
    for (ElementBase *dependent : dependents) {
        m_container.markDirty(dependent);
    }
}

void ElementBase::releaseKeepAlive(quint64 generation) {
    // For example, a link taken in generation 3 and closed in generation 4 must not lower the
    // count of the newer build's holds.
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
        // Resumed from the event loop, never from inside the container's own bookkeeping.
        QTimer::singleShot(0, [handle]() { handle.resume(); });
    }
}

} // namespace detail

void Subscription::close() {
    if (!m_state || m_state->closed) {
        return;
    }
    // Marked first, because removeListener() may run onCancel callbacks that close this
    // subscription again.
    m_state->closed = true;
    if (!m_state->alive.expired()) {
        m_state->element->removeListener(m_state->id);
    }
}

bool Subscription::isActive() const {
    return m_state && !m_state->closed && !m_state->alive.expired();
}

void KeepAliveLink::close() {
    if (!m_state || m_state->closed) {
        return;
    }
    m_state->closed = true;
    // Disposal expires the token, so a link that outlives its element closes without touching it.
    if (!m_state->alive.expired()) {
        m_state->element->releaseKeepAlive(m_state->generation);
    }
}

Ref::Ref(detail::ElementBase *element, quint64 generation)
    : m_element(element), m_alive(element->aliveToken()), m_generation(generation), m_container(&element->container()) {}

// The token is tested first because m_element may be dangling once it has expired. A Ref made in
// generation 1 stops being mounted when a rebuild moves the element to 2, even though the element
// lives on.
bool Ref::mounted() const {
    return !m_alive.expired() && !m_element->disposed() && m_element->generation() == m_generation;
}

bool Ref::isLoading() const {
    return mounted() && m_element->isLoading();
}

ProviderContainer &Ref::container() const {
    if (!m_container) {
        throw ProviderDisposedError("The provider container is gone.");
    }
    return *m_container;
}

void Ref::invalidateSelf() {
    if (mounted()) {
        container().invalidateElement(m_element);
    }
}

void Ref::onDispose(std::function<void()> fn) {
    if (mounted()) {
        m_element->addOnDispose(std::move(fn));
    } else {
        // The build is already over and no teardown will come for it, so the cleanup runs at once
        // instead of being lost.
        fn();
    }
}

void Ref::onCancel(std::function<void()> fn) {
    if (mounted()) {
        m_element->addOnCancel(std::move(fn));
    }
}

void Ref::onResume(std::function<void()> fn) {
    if (mounted()) {
        m_element->addOnResume(std::move(fn));
    }
}

// Each call adds one hold, so two links must both be closed, or the build torn down, before the
// element may be disposed.
KeepAliveLink Ref::keepAlive() {
    if (!mounted()) {
        return {};
    }
    m_element->acquireKeepAlive();
    return KeepAliveLink(m_alive, m_element, m_generation);
}

ProviderContainer::ProviderContainer(QObject *parent) : QObject(parent) {}

ProviderContainer::~ProviderContainer() {
    // Stops the disposals below from starting new timers or dispose checks.
    m_destroying = true;
    // Works on a copy of the pointers, as callbacks may change m_elements. Every element is
    // disposed before any is deleted, because disposing one calls into its dependencies.
    std::vector<detail::ElementBase *> all;
    all.reserve(m_elements.size());
    for (auto &[key, element] : m_elements) {
        all.push_back(element.get());
    }
    for (auto *element : all) {
        element->dispose();
    }
    m_elements.clear();
    m_graveyard.clear();
}

detail::ElementBase *ProviderContainer::find(const detail::ProviderKey &key) const {
    const auto it = m_elements.find(key);
    return it == m_elements.end() ? nullptr : it->second.get();
}

void ProviderContainer::adopt(detail::ProviderKey key, std::unique_ptr<detail::ElementBase> element) {
    m_elements.emplace(std::move(key), std::move(element));
}

void ProviderContainer::markDirty(detail::ElementBase *element) {
    // The flag keeps an element from being queued twice before it rebuilds. One that was never
    // built needs no mark, since its first read builds it.
    if (element->disposed() || element->m_dirty || !element->m_built) {
        return;
    }
    element->m_dirty = true;
    m_dirty.emplace_back(element->aliveToken(), element);
    scheduleFlush();
}

// A watched element keeps its identity and is rebuilt in the next flush. An idle one is dropped
// whatever its lifetime, KeepAlive included.
void ProviderContainer::invalidateElement(detail::ElementBase *element) {
    if (element->isActive()) {
        markDirty(element);
    } else {
        disposeElement(element);
    }
}

void ProviderContainer::invalidateOrigin(const void *origin) {
    // Collected first, because disposeElement() erases from m_elements during the second loop.
    // Disposing one member may run callbacks that dispose another, hence the disposed() check
    // there.
    std::vector<detail::ElementBase *> members;
    for (auto &[key, element] : m_elements) {
        if (key.origin == origin) {
            members.push_back(element.get());
        }
    }
    for (auto *element : members) {
        if (!element->disposed()) {
            invalidateElement(element);
        }
    }
}

void ProviderContainer::disposeElement(detail::ElementBase *element) {
    if (element->disposed()) {
        return;
    }
    const auto it = m_elements.find(element->key());
    element->dispose();
    if (it != m_elements.end() && it->second.get() == element) {
        // Kept until the next turn: the element may still be on the call stack.
        m_graveyard.push_back(std::move(it->second));
        m_elements.erase(it);
        // Needed even when nothing is dirty, since flush() is what empties the graveyard.
        scheduleFlush();
    }
}

// Many changes in one turn share a single flush. With the container as context object, the timer
// doesn't fire after it is destroyed.
void ProviderContainer::scheduleFlush() {
    if (m_flushScheduled || m_destroying) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &ProviderContainer::flush);
}

// Say B (depth 1) watches A, and C (depth 2) watches A and B. A change in A queues B and C; B
// rebuilds first, its change finds C already dirty, and C then rebuilds once with both new values.
void ProviderContainer::flush() {
    m_flushScheduled = false;
    // Upstream first (lower depth), so each dependent recomputes once after all its inputs.
    struct Pending {
        int depth;
        quint64 order;
        std::weak_ptr<void> alive;
        detail::ElementBase *element;
        bool operator>(const Pending &other) const {
            return depth != other.depth ? depth > other.depth : order > other.order;
        }
    };
    // std::greater puts the smallest depth on top, and order settles ties in favour of the element
    // queued earlier.
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
    quint64 order = 0;
    while (true) {
        // Read again on each round, so elements marked by the last rebuild join this same flush.
        for (auto &[alive, element] : m_dirty) {
            if (!alive.expired()) {
                queue.push(Pending{element->depth(), order++, alive, element});
            }
        }
        m_dirty.clear();
        if (queue.empty()) {
            break;
        }
        const Pending next = queue.top();
        queue.pop();
        // An element may have been read, and so rebuilt, since it was queued; its cleared dirty
        // flag then prevents a second rebuild.
        if (next.alive.expired() || next.element->disposed() || !next.element->isDirty() || !next.element->isActive()) {
            continue; // unwatched: recomputed on its next read
        }
        try {
            next.element->rebuild();
        } catch (...) {
            detail::logListenerError(errorMessageOf(std::current_exception()));
        }
    }
    m_graveyard.clear();
}

// Being idle now is just a candidacy: runDisposeChecks() asks mayDispose() again, so an element
// watched or held again in the meantime stays.
void ProviderContainer::scheduleDisposeCheck(detail::ElementBase *element) {
    if (m_destroying || !element->mayDispose()) {
        return;
    }
    m_disposeCandidates.emplace_back(element->aliveToken(), element);
    if (!m_disposeScheduled) {
        m_disposeScheduled = true;
        QTimer::singleShot(0, this, &ProviderContainer::runDisposeChecks);
    }
}

void ProviderContainer::runDisposeChecks() {
    m_disposeScheduled = false;
    // If A is disposed and was the last watcher of an AutoDispose B, B joins the list and goes in
    // the same run. An element listed twice is skipped the second time, as its token has expired.
    while (!m_disposeCandidates.empty()) {
        auto [alive, element] = m_disposeCandidates.back();
        m_disposeCandidates.pop_back();
        if (!alive.expired() && !element->disposed() && element->mayDispose()) {
            disposeElement(element); // may add its own dependencies as candidates
        }
    }
}

} // namespace pellorin::state

namespace pellorin::state {

// An override for the exact key wins over one for its whole family. Keys without an argument skip
// the family lookup, and null means no override applies.
const ProviderContainer::ElementFactory *ProviderContainer::overrideFor(const detail::ProviderKey &key) const {
    if (const auto it = m_overrides.find(key); it != m_overrides.end()) {
        return &it->second;
    }
    if (key.arg) {
        if (const auto it = m_familyOverrides.find(key.origin); it != m_familyOverrides.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

void ProviderContainer::addOverride(const detail::ProviderKey &key, ElementFactory factory) {
    // An element that already exists was made without this factory and would go on in use beside
    // the override, so this is refused.
    if (find(key)) {
        throw std::logic_error("A provider can only be overridden before its first use.");
    }
    m_overrides[key] = std::move(factory);
}

void ProviderContainer::addFamilyOverride(const void *origin, ElementFactory factory) {
    // Family members are stored under separate keys, so all elements are searched for one with
    // this origin.
    for (const auto &[key, element] : m_elements) {
        if (key.origin == origin) {
            throw std::logic_error("A provider family can only be overridden before its first use.");
        }
    }
    m_familyOverrides[origin] = std::move(factory);
}

} // namespace pellorin::state
