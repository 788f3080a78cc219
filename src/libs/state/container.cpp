/*
 * Owns the provider elements and decides when they are rebuilt or destroyed. Invalidating an
 * active element queues it for flush(), while an inactive one is disposed at once and leaves the
 * map. Both flush() and the dispose checks run from zero-delay timers, so a burst of changes in
 * one turn shares one pass. Queued raw pointers travel with a weak alive token that is tested
 * before the pointer is used.
 */
#include "state/container.h"

#include <QTimer>

#include <queue>
#include <stdexcept>

namespace pellorin::state {

ProviderContainer::ProviderContainer(QObject *parent) : QObject(parent) { }

ProviderContainer::~ProviderContainer() {
    // Set first, so that disposing elements starts no new timers.
    m_destroying = true;
    std::vector<detail::ElementBase *> all;
    all.reserve(m_elements.size());
    for (auto &[key, element] : m_elements) {
        all.push_back(element.get());
    }
    // Every element is disposed before the map frees them, so none is freed while others still
    // have to be disposed.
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
    // An element already dirty is not queued twice, and one not yet built has no value to refresh.
    if (element->disposed() || element->m_dirty || !element->m_built) {
        return;
    }
    element->m_dirty = true;
    m_dirty.emplace_back(element->aliveToken(), element);
    scheduleFlush();
}

void ProviderContainer::invalidateElement(detail::ElementBase *element) {
    if (element->isActive()) {
        markDirty(element);
    } else {
        disposeElement(element);
    }
}

void ProviderContainer::invalidateOrigin(const void *origin) {
    // Collected first because disposeElement erases from m_elements, which would break a loop over
    // the map.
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
    // Only this very element is removed, not another one held under the same key.
    if (it != m_elements.end() && it->second.get() == element) {
        // Kept until the next turn: the element may still be on the call stack.
        m_graveyard.push_back(std::move(it->second));
        m_elements.erase(it);
        scheduleFlush();
    }
}

void ProviderContainer::scheduleFlush() {
    if (m_flushScheduled || m_destroying) {
        return;
    }
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &ProviderContainer::flush);
}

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
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue;
    quint64 order = 0;
    // Each round takes in what the last rebuild marked dirty. If depths 0 and 2 are queued and
    // rebuilding 0 dirties an element of depth 1, that one runs before 2.
    while (true) {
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
        if (next.alive.expired() || next.element->disposed() || !next.element->isDirty() || !next.element->isActive()) {
            continue; // unwatched: recomputed on its next read
        }
        // A rebuild that throws is logged, so the rest of the queue still runs.
        try {
            next.element->rebuild();
        } catch (...) {
            detail::logListenerError(errorMessageOf(std::current_exception()));
        }
    }
    // Freed only after the loop, when no rebuild started here is still running.
    m_graveyard.clear();
}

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
    while (!m_disposeCandidates.empty()) {
        // Copied rather than referenced, since pop_back destroys the entry.
        auto [alive, element] = m_disposeCandidates.back();
        m_disposeCandidates.pop_back();
        // Tested again because the element may have gained a user since it was queued.
        if (!alive.expired() && !element->disposed() && element->mayDispose()) {
            disposeElement(element); // may add its own dependencies as candidates
        }
    }
}

const ProviderContainer::ElementFactory *ProviderContainer::overrideFor(const detail::ProviderKey &key) const {
    // An override for the exact key wins over one for its family.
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
    // elementFor returns an existing element without looking at overrides, so a late one would go
    // unnoticed.
    if (find(key)) {
        throw std::logic_error("A provider can only be overridden before its first use.");
    }
    m_overrides[key] = std::move(factory);
}

void ProviderContainer::addFamilyOverride(const void *origin, ElementFactory factory) {
    // Members are keyed one by one, so finding a live one takes a scan of the whole map.
    for (const auto &[key, element] : m_elements) {
        if (key.origin == origin) {
            throw std::logic_error("A provider family can only be overridden before its first use.");
        }
    }
    m_familyOverrides[origin] = std::move(factory);
}

} // namespace pellorin::state
