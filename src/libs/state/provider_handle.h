#pragma once

#include "state/lifetime.h"
#include "state/provider_key.h"

#include <QString>

#include <memory>

namespace pellorin::state {

class ProviderContainer;

namespace detail {

// What every provider kind shares: identity, lifetime and a debugging name.
class ProviderHandleBase {
public:
    const ProviderKey &key() const { return m_key; }
    Lifetime lifetime() const { return m_lifetime; }
    const QString &name() const { return m_name; }

    // Internal (overrides): this provider's computation under another provider's identity.
    void rekeyForOverride(ProviderKey key) { m_key = std::move(key); }

protected:
    ProviderHandleBase(Lifetime lifetime, QString name, ProviderKey key)
        : m_lifetime(lifetime), m_name(std::move(name)), m_key(std::move(key)) {
        if (!m_key.origin) {
            m_identity = std::make_shared<const int>(0);
            m_key.origin = m_identity.get();
        }
    }

private:
    std::shared_ptr<const int> m_identity; // copies of a provider share it, so they are the same provider
    Lifetime m_lifetime;
    QString m_name;
    ProviderKey m_key;
};

// What every kind of provider holds: its identity and its computation, shared by the elements the
// containers build from it.
template<typename ElementT, typename CreateT>
class ProviderHandle : public ProviderHandleBase {
public:
    using Element = ElementT;
    using Create = CreateT;

    std::unique_ptr<Element> createElement(ProviderContainer &container) const {
        return std::make_unique<Element>(container, key(), lifetime(), name(), m_create);
    }

protected:
    ProviderHandle(Create create, Lifetime lifetime, QString name, ProviderKey key)
        : ProviderHandleBase(lifetime, std::move(name), std::move(key)),
          m_create(std::make_shared<const Create>(std::move(create))) { }

private:
    std::shared_ptr<const Create> m_create;
};

} // namespace detail

} // namespace pellorin::state
