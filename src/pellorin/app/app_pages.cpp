#include "app/app_pages.h"

#include "features/auth/presentation/auth_pages.h"
#include "features/permissions/presentation/permissions_pages.h"
#include "features/programme/presentation/programme_pages.h"
#include "features/projects/presentation/projects_pages.h"
#include "features/records/presentation/records_pages.h"
#include "features/settings/presentation/settings_pages.h"

namespace pellorin {

void registerAppPages() {
    registerAuthPages();
    registerPermissionsPages();
    registerProgrammePages();
    registerProjectsPages();
    registerRecordsPages();
    registerSettingsPages();
}

} // namespace pellorin
