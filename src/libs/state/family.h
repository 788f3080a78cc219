#pragma once

#include "state/lifetime.h"
#include "state/provider_key.h"

#include <QString>

#include <memory>
#include <utility>

namespace pellorin::state {

// One provider per argument: `family(arg)` gives the member provider for `arg`. Members are
// independent (invalidating one touches no other); ProviderContainer::invalidateFamily reaches all.
template<typename P, typename A>
class Family {
public:
    using Create = typename P::template FamilyCreate<A>;

    explicit Family(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {})
        : m_create(std::move(create)), m_lifetime(lifetime), m_name(std::move(name)),
          m_identity(std::make_shared<const int>(0)) { }

    P operator()(A arg) const {
        detail::ProviderKey key{m_identity.get(), std::make_shared<const detail::Arg<A>>(arg)};
        return P(P::template bind<A>(m_create, std::move(arg)), m_lifetime, m_name, std::move(key));
    }
    const void *identity() const { return m_identity.get(); }

private:
    Create m_create;
    Lifetime m_lifetime;
    QString m_name;
    std::shared_ptr<const int> m_identity;
};

} // namespace pellorin::state
