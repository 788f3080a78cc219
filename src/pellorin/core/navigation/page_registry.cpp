/*
 * Maps page names to factories in one process-wide table; registering a name again replaces its
 * factory.
 */
#include "core/navigation/page_registry.h"

#include <QHash>

namespace pellorin {

namespace {

QHash<QString, AppPageFactory> &pages() {
    // Built on first use, so registration works even during static initialisation.
    static QHash<QString, AppPageFactory> registry;
    return registry;
}

} // namespace

void registerAppPage(const QString &page, AppPageFactory factory) { pages().insert(page, std::move(factory)); }

void unregisterAppPage(const QString &page) { pages().remove(page); }

bool isAppPageRegistered(const QString &page) { return pages().contains(page); }

AppPageFactory appPageFactory(const QString &page) { return pages().value(page); }

QStringList registeredAppPages() {
    QStringList names = pages().keys();
    // QHash has no stable order; sorting makes the list repeatable.
    names.sort();
    return names;
}

} // namespace pellorin
