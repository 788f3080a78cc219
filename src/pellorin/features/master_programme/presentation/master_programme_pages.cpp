/*
 * Registers a factory under the name "MasterProgrammePage" that builds a new page, without a
 * parent, for each request and ignores the request's contents.
 */
#include "features/master_programme/presentation/master_programme_pages.h"

#include "core/navigation/page_registry.h"
#include "features/master_programme/presentation/company_master_programme_page.h"

namespace pellorin::master_programme {

void registerMasterProgrammePages() {
    registerAppPage(QStringLiteral("MasterProgrammePage"),
                    [](const AppPageRequest &) -> QWidget * { return new MasterProgrammePage; });
}

} // namespace pellorin::master_programme
