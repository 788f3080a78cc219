#include "features/preconstruction/presentation/preconstruction_pages.h"

#include "core/navigation/page_registry.h"
#include "features/preconstruction/presentation/master_programme_page.h"

namespace pellorin {

void registerPreconstructionPages() {
    registerAppPage(QStringLiteral("PreconstructionMasterProgrammePage"),
                    [](const AppPageRequest &) -> QWidget * { return new PreconstructionMasterProgrammePage; });
}

} // namespace pellorin
