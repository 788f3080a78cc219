#include "features/site/presentation/site_pages.h"

#include "core/navigation/page_registry.h"
#include "features/site/presentation/mobile_site_app_page.h"

namespace pellorin {

void registerSitePages() {
    registerAppPage(QStringLiteral("MobileSiteAppPage"), [](const AppPageRequest &request) -> QWidget * {
        const QString id = request.args.value(QStringLiteral("id")).toString();
        return new MobileSiteAppPage(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
}

} // namespace pellorin
