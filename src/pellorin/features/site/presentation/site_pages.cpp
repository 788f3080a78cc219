/*
 * Connects the site feature's screens to the registries that open them. registerSitePages() is the
 * single entry point: it registers the app page, the project picker and the project hub with
 * factories written here, then calls the register function of the other screens. The factories run
 * later, when a page is asked for, and return a new widget for each request.
 */
#include "features/site/presentation/site_pages.h"

#include "core/navigation/page_registry.h"
#include "features/site/presentation/change_control_screen.h"
#include "features/site/presentation/defects_workflow_sheet.h"
#include "features/site/presentation/mobile_programme_screen.h"
#include "features/site/presentation/mobile_site_app_page.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_notes_screens.h"
#include "features/site/presentation/site_photo_log.h"
#include "features/site/presentation/site_project_hub.h"
#include "features/site/presentation/site_project_picker.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_screens.h"
#include "features/site/presentation/site_survey_screen.h"
#include "features/site/presentation/snag_lists_screen.h"

namespace pellorin::site {

void registerSitePages() {
    registerAppPage(QStringLiteral("MobileSiteAppPage"), [](const AppPageRequest &request) -> QWidget * {
        // A request without an "id" argument yields an empty string, which becomes nullopt, so the
        // page receives "no id" and not an id of "".
        const QString id = request.args.value(QStringLiteral("id")).toString();
        return new MobileSiteAppPage(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    registerSiteProjectPicker([](const QList<Project> &projects, std::function<void(const Project &)> onSelected) {
        return new MobileProjectPicker(projects, std::move(onSelected));
    });
    registerSiteProjectHub([](const SiteHubContext &context) { return new MobileProjectHub(context); });
    registerSiteNotesScreens();
    registerSitePhotoLogScreen();
    registerSiteDiaryScreen();
    registerSiteSurveyScreen();
    registerSiteSnagListScreen();
    registerChangeControlScreen();
    registerMobileProgrammeScreen();
}

} // namespace pellorin::site
