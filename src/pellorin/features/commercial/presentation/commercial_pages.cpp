#include "features/commercial/presentation/commercial_pages.h"

#include "core/navigation/page_registry.h"
#include "features/commercial/presentation/commercial_page.h"

namespace pellorin {

void registerCommercialPages() {
    registerAppPage(QStringLiteral("CommercialPage"), [](const AppPageRequest &request) -> QWidget * {
        CommercialPage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        const QVariant returnPath = request.args.value(QStringLiteral("returnPath"));
        if (returnPath.isValid() && !returnPath.isNull() && !returnPath.toString().isEmpty()) {
            options.returnPath = returnPath.toString();
        }
        return new CommercialPage(options);
    });
}

} // namespace pellorin
