/*
 * Stores a container as a dynamic property on a QObject and finds it again by walking up the
 * parents.
 */
#include "state/provider_scope.h"

#include <QObject>
#include <QVariant>

namespace pellorin::state {

namespace {
constexpr auto kContainerProperty = "pellorinProviderContainer";
}

ProviderContainer *providerContainerOf(const QObject *object) {
    for (auto *o = object; o; o = o->parent()) {
        const QVariant attached = o->property(kContainerProperty);
        // A property holding a null pointer is still valid, so it ends the walk with null.
        if (attached.isValid()) {
            return qobject_cast<ProviderContainer *>(attached.value<QObject *>());
        }
    }
    return nullptr;
}

void attachProviderContainer(QObject *root, ProviderContainer *container) {
    root->setProperty(kContainerProperty, QVariant::fromValue<QObject *>(container));
}

} // namespace pellorin::state
