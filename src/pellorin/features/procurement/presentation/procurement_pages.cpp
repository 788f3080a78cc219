/*
 * Registers the procurement schedule page under its route name and turns the route's loosely typed
 * arguments into the page's options.
 */
#include "features/procurement/presentation/procurement_pages.h"

#include "core/navigation/page_registry.h"
#include "features/procurement/presentation/procurement_schedule_page.h"

namespace pellorin::procurement {

void registerProcurementPages() {
    registerAppPage(QStringLiteral("ProcurementSchedulePage"), [](const AppPageRequest &request) -> QWidget * {
        ProcurementSchedulePage::Options options;
        options.projectId = request.args.value(QStringLiteral("id")).toString();
        const QVariant tender = request.args.value(QStringLiteral("tender"));
        // A missing or null tender stays unset, which opens the project schedule.
        if (tender.isValid() && !tender.isNull()) {
            options.tender = tender.toString();
        }
        const QVariant returnAt = request.args.value(QStringLiteral("returnAt"));
        // A value that does not convert to a valid date and time is dropped, leaving no return
        // time.
        if (returnAt.isValid() && !returnAt.isNull() && returnAt.toDateTime().isValid()) {
            options.returnAt = returnAt.toDateTime();
        }
        return new ProcurementSchedulePage(options);
    });
}

} // namespace pellorin::procurement
