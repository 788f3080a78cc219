/*
 * Registers a factory under the name "SettingsPage" that ignores the request and returns a new
 * page without a parent each time.
 */
#include "features/settings/presentation/settings_pages.h"

#include "core/navigation/page_registry.h"
#include "features/settings/presentation/settings_page.h"

namespace pellorin::settings {

void registerSettingsPages() {
    registerAppPage(QStringLiteral("SettingsPage"),
                    [](const AppPageRequest &) -> QWidget * { return new SettingsPage; });
}

} // namespace pellorin::settings
