#include "features/preconstruction/presentation/preconstruction_pages.h"

#include "core/navigation/page_registry.h"
#include "features/preconstruction/presentation/master_programme_page.h"
#include "features/preconstruction/presentation/retained_record_page.h"

namespace pellorin {

void registerPreconstructionPages() {
    registerAppPage(QStringLiteral("PreconstructionMasterProgrammePage"),
                    [](const AppPageRequest &) -> QWidget * { return new PreconstructionMasterProgrammePage; });
    registerAppPage(
        QStringLiteral("RetainedPreconstructionRecordPage"), [](const AppPageRequest &request) -> QWidget * {
            return new RetainedPreconstructionRecordPage(request.args.value(QStringLiteral("id")).toString());
        });
}

} // namespace pellorin
