/*
 * Ends listener registrations and keep-alive holds at most once, through state shared by their
 * copies.
 */
#include "state/subscription.h"

#include "state/element.h"

namespace pellorin::state {

void Subscription::close() {
    if (!m_state || m_state->closed) {
        return;
    }
    // Marked before the element is called, so a nested close() returns at once.
    m_state->closed = true;
    if (!m_state->alive.expired()) {
        m_state->element->removeListener(m_state->id);
    }
}

bool Subscription::isActive() const { return m_state && !m_state->closed && !m_state->alive.expired(); }

void KeepAliveLink::close() {
    if (!m_state || m_state->closed) {
        return;
    }
    m_state->closed = true;
    if (!m_state->alive.expired()) {
        m_state->element->releaseKeepAlive(m_state->generation);
    }
}

} // namespace pellorin::state
