/*
 * Ties each provider build to its element through a liveness token and a generation number.
 * Operations on the element go through mounted() first, while container access depends only on the
 * container still existing.
 */
#include "state/ref.h"

#include "state/element.h"
#include "state/provider_errors.h"

#include <utility>

namespace pellorin::state {

Ref::Ref(detail::ElementBase *element, quint64 generation)
    : m_element(element), m_alive(element->aliveToken()), m_generation(generation), m_container(&element->container()) {
}

bool Ref::mounted() const {
    // The token is tested first because m_element may dangle once it has expired; the short
    // circuit keeps the pointer untouched.
    return !m_alive.expired() && !m_element->disposed() && m_element->generation() == m_generation;
}

bool Ref::isLoading() const { return mounted() && m_element->isLoading(); }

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
        // A build that acquires something after it went stale still gets its cleanup run, here and
        // now.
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

KeepAliveLink Ref::keepAlive() {
    if (!mounted()) {
        return {};
    }
    m_element->acquireKeepAlive();
    return KeepAliveLink(m_alive, m_element, m_generation);
}

} // namespace pellorin::state
