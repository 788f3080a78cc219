/*
 * Ties a widget tree to its provider container through a dynamic property on the root, which
 * lookups find by climbing the parent chain.
 */
#include "app/provider_scope.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace pellorin {

namespace {
constexpr auto kContainerProperty = "pellorinProviderContainer";
}

state::ProviderContainer *providerContainerOf(const QWidget *widget) {
    for (auto *w = widget; w; w = w->parentWidget()) {
        const QVariant attached = w->property(kContainerProperty);
        if (attached.isValid()) {
            // The nearest attachment ends the climb, even one holding null, so no outer container
            // is tried.
            return qobject_cast<state::ProviderContainer *>(attached.value<QObject *>());
        }
    }
    return nullptr;
}

void attachProviderContainer(QWidget *root, state::ProviderContainer *container) {
    root->setProperty(kContainerProperty, QVariant::fromValue<QObject *>(container));
}

} // namespace pellorin
