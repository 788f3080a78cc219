/*
 * Registers the app's screens in two groups. The features come first, each through a function of
 * its own that is called without arguments. Then three launch modes get a view factory: a plain
 * function that takes the LaunchChoice and returns a new widget, or null when the choice does not
 * suit it. No client view is built here, since only the factories are handed over.
 */
#include "app/app_pages.h"

#include "app/client_action_review_app.h"
#include "app/client_commercial_review_app.h"
#include "app/client_report_pack_app.h"
#include "app/startup_view.h"

#include "features/admin/presentation/admin_pages.h"
#include "features/auth/presentation/auth_pages.h"
#include "features/action_log/presentation/action_log_pages.h"
#include "features/commercial/presentation/commercial_pages.h"
#include "features/cvr/presentation/cvr_pages.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "features/project_events/presentation/delay_log_pages.h"
#include "features/design/presentation/design_workspace_page.h"
#include "features/health/presentation/health_pages.h"
#include "features/labour/presentation/labour_pages.h"
#include "features/master_programme/presentation/master_programme_pages.h"
#include "features/permissions/presentation/permissions_pages.h"
#include "features/planner/presentation/planner_pages.h"
#include "features/preconstruction/presentation/preconstruction_pages.h"
#include "features/procurement/presentation/procurement_pages.h"
#include "features/projects/presentation/projects_pages.h"
#include "features/project_records/presentation/records_pages.h"
#include "features/reports/presentation/reports_pages.h"
#include "features/resource_plan/presentation/resource_plan_pages.h"
#include "features/settings/presentation/settings_pages.h"
#include "features/site/presentation/site_pages.h"
#include "features/team_plan/presentation/team_plan_pages.h"

namespace pellorin {

// A feature left out here still compiles, but this function does not register its pages; a new
// feature needs both its include above and its call below.
void registerAppPages() {
    admin::registerAdminPages();
    auth::registerAuthPages();
    action_log::registerActionLogPages();
    commercial::registerCommercialPages();
    cvr::registerCvrPages();
    procurement::registerProcurementPages();
    dashboard::registerDashboardPages();
    project_events::registerDelayLogPages();
    design::registerDesignPages();
    permissions::registerPermissionsPages();
    preconstruction::registerPreconstructionPages();
    planner::registerPlannerPages();
    master_programme::registerMasterProgrammePages();
    resource_plan::registerResourcePlanPages();
    team_plan::registerTeamPlanPages();
    projects::registerProjectsPages();
    health::registerHealthPages();
    labour::registerLabourPages();
    project_records::registerRecordsPages();
    reports::registerReportsPages();
    settings::registerSettingsPages();
    site::registerSitePages();
    // The mode given here must be the one the factory itself tests for: clientActionReviewView
    // under ClientReportPack, for example, would return null on each launch. A missing review or a
    // blank token gives null as well.
    registerClientView(LaunchMode::ClientActionReview, clientActionReviewView);
    registerClientView(LaunchMode::ClientCommercialReview, clientCommercialReviewView);
    registerClientView(LaunchMode::ClientReportPack, clientReportPackView);
}

} // namespace pellorin
