/*
 * Holds the app's address table and turns it into a router with an access redirect. An entry is
 * either a page, with an optional function that makes its argument map from the route state, or a
 * redirect to another address. The table is built once, while appRoutes converts it for each new
 * router and leaves out pages that have no registered factory. createAppRouter fixes the sign-in
 * state inside the redirect, which is why appRouterProvider builds a new router when a value it
 * watches changes.
 */
#include "app/router/app_routes.h"

#include "app/router/not_found_page.h"

#include "core/session/auth_state.h"
#include "core/session/active_workspace.h"
#include "routing/location.h"

#include <QDateTime>

namespace pellorin {

namespace {

using routing::RouteState;

// No value becomes an invalid QVariant, while an empty string stays a valid one, so a page can
// tell the two apart.
QVariant optionalVariant(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }

QVariant queryArg(const RouteState &s, const QString &name) { return optionalVariant(s.query(name)); }

// Both query items go to dashboardBreakdownReturn, which decides whether there is a way back. When
// it gives none the argument is an invalid QVariant.
QVariant returnPathOf(const RouteState &s) {
    return optionalVariant(dashboardBreakdownReturn(s.query(QStringLiteral("from")), s.query(QStringLiteral("type"))));
}

// Opened from a tender's planning dashboard ("tender" names it): back leads to that tender.
std::optional<QString> tenderReturnPath(const RouteState &s) {
    const std::optional<QString> tender = s.query(QStringLiteral("tender"));
    // An empty tender counts as no tender, so a bare "tender=" does not make a return path.
    if (!tender || tender->isEmpty()) {
        return std::nullopt;
    }
    // Encoded because the id goes back into a query, where a character such as & would otherwise
    // start a new item. A tender of T1 gives /pre-construction?tender=T1.
    return QStringLiteral("/pre-construction?tender=") + routing::encodeQueryComponent(*tender);
}

// The tender's way back when it opened the page, else the dashboard breakdown's.
QVariant returnPathOrTender(const RouteState &s) {
    if (const std::optional<QString> tender = tenderReturnPath(s)) {
        return *tender;
    }
    return returnPathOf(s);
}

// The project a navigating screen passed along, when it passed one.
QVariant passedProject(const RouteState &s) { return s.extra; }

// Leaves the redirect empty, which is how appRoutes tells a page from a redirect. A page without
// an args function is handed an empty map.
AppRouteEntry page(QString path, QString name, std::function<QVariantMap(const RouteState &)> args = {}) {
    return AppRouteEntry{std::move(path), std::move(name), std::move(args), {}};
}

// The target is returned as it stands whatever the state holds, so the incoming query is not added
// to it. An address that must keep its query or a path parameter needs its own entry, as the team
// sheet and old-detail redirects have.
AppRouteEntry alias(QString path, QString target) {
    return AppRouteEntry{
        std::move(path), {}, {}, [target](const RouteState &) { return std::optional<QString>(target); }};
}

// The type comes from the caller because four of the five review addresses fix it by their path.
// Only /client-actions-review reads it from the query, where it may be missing and then arrives as
// an invalid QVariant.
QVariantMap reviewArgs(const RouteState &s, const QVariant &type) {
    return {
        {"id", s.param("id")}, {"token", queryArg(s, "token")}, {"type", type}, {"snagList", queryArg(s, "snagList")}};
}

QVariantMap actionsArgs(const RouteState &s, const std::optional<QString> &section) {
    // A section fixed by the path wins over the query. On the plain actions address type=snags
    // comes next, and the section item is read last: type=snags&section=Photo opens "Snag List",
    // section=Photo alone opens "Photo", and neither leaves the argument invalid.
    std::optional<QString> first = section;
    if (!first) {
        // An optional without a value never equals a string, so a missing type needs no test of
        // its own.
        first = s.query("type") == QLatin1String("snags") ? std::optional<QString>(QStringLiteral("Snag List"))
                                                          : s.query("section");
    }
    return {{"id", s.param("id")},
            {"project", passedProject(s)},
            {"returnPath", returnPathOrTender(s)},
            {"initialSection", optionalVariant(first)},
            // Opened from a notification or a tender: the page gets a way back to where it was opened.
            {"hasBackAction", s.query("from") == QLatin1String("notifications") || tenderReturnPath(s).has_value()}};
}

std::vector<AppRouteEntry> buildTable() {
    std::vector<AppRouteEntry> t;
    t.push_back(alias("/", "/dashboard"));
    t.push_back(page("/login", "LoginPage", [](const RouteState &s) {
        return QVariantMap{{"from", queryArg(s, "from")}, {"siteMode", false}};
    }));
    t.push_back(page("/site-login", "LoginPage", [](const RouteState &s) {
        // Here the way back goes through mobileReturnPath first, whereas the full login hands on
        // the query value unchanged.
        return QVariantMap{{"from", mobileReturnPath(s.query("from"))}, {"siteMode", true}};
    }));
    t.push_back(page("/reset-password", "ResetPasswordPage"));
    t.push_back(page("/sign-up", "SignUpPage"));
    t.push_back(alias("/signup", "/sign-up"));
    t.push_back(page("/dashboard", "DashboardPage"));
    t.push_back(page("/portfolio-performance", "PortfolioPerformancePage"));
    // This address and the preview below open the same page and differ only in the persistence
    // argument, so the two entries must not be given the same value.
    t.push_back(page("/pre-construction", "IntelligencePage", [](const RouteState &) {
        return QVariantMap{{"persistence", true}};
    }));
    t.push_back(page("/pre-construction-preview", "IntelligencePage", [](const RouteState &) {
        return QVariantMap{{"persistence", false}};
    }));
    t.push_back(page("/pre-construction/master-programme", "PreconstructionMasterProgrammePage"));
    t.push_back(alias("/intelligence-preview", "/pre-construction-preview"));
    // The pre-construction entry does not copy section into its arguments, but the page can still
    // find it in the route state that its AppPageRequest carries.
    t.push_back(alias("/intelligence", "/pre-construction?section=leads"));
    t.push_back(alias("/design-actions", "/project-action-log"));
    t.push_back(page("/project-action-log", "GlobalDesignActionLogPage", [](const RouteState &s) {
        return QVariantMap{{"project", queryArg(s, "project")}};
    }));
    t.push_back(page("/master-programme", "MasterProgrammePage"));
    t.push_back(page("/master-programme/resources", "MasterResourcePlanPage"));
    t.push_back(page("/master-programme/site-deployment-plan", "TeamSheetPage"));
    // The former address of the team sheet keeps its query: a notice names the week it is about.
    t.push_back(AppRouteEntry{QStringLiteral("/master-programme/team-sheet"), {}, {}, [](const RouteState &s) {
                                  // Rebuilt with all of the query items, so
                                  // /master-programme/team-sheet?week=2 leads to
                                  // /master-programme/site-deployment-plan?week=2.
                                  return std::optional<QString>(routing::buildLocation(
                                      QStringLiteral("/master-programme/site-deployment-plan"), s.queryItems));
                              }});
    t.push_back(page("/site", "MobileSiteAppPage"));
    t.push_back(page("/mobile", "MobileSiteAppPage"));
    t.push_back(page("/mobile/projects/:id", "MobileSiteAppPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}};
    }));
    t.push_back(page("/admin", "AdminDashboardPage"));
    t.push_back(alias("/programme-demo", "/dashboard"));
    t.push_back(alias("/programme", "/dashboard"));
    t.push_back(alias("/commercial", "/dashboard"));
    t.push_back(page("/client-review", "CommercialClientReviewPage", [](const RouteState &s) {
        // The id comes from the clientReview query item here and from the path in the next entry.
        // When the item is missing the key is still present and holds an empty string.
        return QVariantMap{{"id", s.query("clientReview").value_or(QString(""))},
                           {"token", queryArg(s, "token")},
                           {"financialStatement", queryArg(s, "financialStatement")}};
    }));
    t.push_back(page("/client-commercial-review/:id", "CommercialClientReviewPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")},
                           {"token", queryArg(s, "token")},
                           {"financialStatement", queryArg(s, "financialStatement")}};
    }));
    t.push_back(page("/client-rfi-schedule/:id", "ProjectActionsClientReviewPage",
                     [](const RouteState &s) { return reviewArgs(s, "rfi"); }));
    t.push_back(page("/client-action-tracker/:id", "ProjectActionsClientReviewPage",
                     [](const RouteState &s) { return reviewArgs(s, "action"); }));
    t.push_back(page("/client-snag-list/:id", "ProjectActionsClientReviewPage",
                     [](const RouteState &s) { return reviewArgs(s, "snag"); }));
    t.push_back(page("/trade-snag-list/:id", "ProjectActionsClientReviewPage",
                     [](const RouteState &s) { return reviewArgs(s, "trade-snag"); }));
    // The one review address whose type is left to the link itself.
    t.push_back(page("/client-actions-review/:id", "ProjectActionsClientReviewPage",
                     [](const RouteState &s) { return reviewArgs(s, queryArg(s, "type")); }));
    t.push_back(alias("/delay-log", "/dashboard"));
    t.push_back(alias("/projects", "/dashboard"));
    t.push_back(page("/reports", "ReportsPage"));
    t.push_back(page("/settings", "SettingsPage"));
    t.push_back(page("/team-access", "TeamAccessPage"));
    t.push_back(page("/projects/:id", "ProjectWorkspacePage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}, {"project", passedProject(s)}};
    }));
    t.push_back(
        page("/projects/:id/pre-construction-record", "RetainedPreconstructionRecordPage", [](const RouteState &s) {
            return QVariantMap{{"id", s.param("id")}};
        }));
    t.push_back(AppRouteEntry{"/projects/:id/old-detail", {}, {}, [](const RouteState &s) {
                                  // The id is carried over and the rest dropped:
                                  // /projects/7/old-detail leads to /projects/7.
                                  return std::optional<QString>(QStringLiteral("/projects/") + s.param("id"));
                              }});
    t.push_back(page("/projects/:id/programme/builder", "ProjectProgrammeBuilderPage", [](const RouteState &s) {
        // blankStart is true for mode=blank alone; a missing mode or another word gives false. The
        // return path here considers only the dashboard breakdown, not a tender.
        return QVariantMap{{"id", s.param("id")},
                           {"blankStart", s.query("mode") == QLatin1String("blank")},
                           {"source", queryArg(s, "source")},
                           {"returnPath", returnPathOf(s)}};
    }));
    t.push_back(page("/projects/:id/programme", "ProjectModuleSetupPage", [](const RouteState &s) {
        // The programme and variations addresses share one page, and the module argument tells it
        // which of them it serves. Both entries fill returnPath and openedFromTender, so the page
        // finds the same keys either way.
        return QVariantMap{{"id", s.param("id")},
                           {"module", "programme"},
                           {"returnPath", returnPathOrTender(s)},
                           {"project", passedProject(s)},
                           {"openedFromTender", tenderReturnPath(s).has_value()}};
    }));
    t.push_back(page("/projects/:id/commercial", "CommercialPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}, {"returnPath", returnPathOf(s)}};
    }));
    t.push_back(page("/projects/:id/procurement-schedule", "ProcurementSchedulePage", [](const RouteState &s) {
        QVariant returnAt;
        if (const auto text = s.query("returnAt")) {
            // The text has to be an ISO 8601 date and time. If it is missing or does not parse,
            // returnAt stays an invalid QVariant and the page still opens.
            const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
            if (parsed.isValid()) {
                returnAt = parsed;
            }
        }
        return QVariantMap{{"id", s.param("id")}, {"tender", queryArg(s, "tender")}, {"returnAt", returnAt}};
    }));
    t.push_back(page("/projects/:id/cvr", "CvrPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}};
    }));
    t.push_back(page("/projects/:id/labour-model", "ProjectLabourModelPage", [](const RouteState &s) {
        // The view argument separates this address from /labour-model/commercial, which opens the
        // same page.
        QVariantMap args{{"id", s.param("id")}, {"view", "siteTeamAllowance"}};
        // The three extra arguments are added together, and only when a tender opened the page.
        // Otherwise the keys are absent from the map, not present with an invalid value.
        if (const std::optional<QString> tender = tenderReturnPath(s)) {
            args.insert(QStringLiteral("returnPath"), *tender);
            args.insert(QStringLiteral("backLabel"), QStringLiteral("Pre-construction tender"));
            args.insert(QStringLiteral("backClosesPage"), true);
        }
        return args;
    }));
    t.push_back(page("/projects/:id/labour-model/commercial", "ProjectLabourModelPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}, {"view", "commercialPricing"}};
    }));
    t.push_back(page("/projects/:id/health-check", "ProjectHealthCheckPage", [](const RouteState &s) {
        // The stage shown first while the project's status fixes none; a stage outside 1 to 7 is left out.
        QVariantMap args{{"id", s.param("id")}};
        bool whole = false;
        // toInt reports failure for a missing, fractional or non-numeric value, so stage=3 is
        // passed on, while stage=3.5 and an address without a stage leave the argument out. The
        // range test then drops values such as 0 or 9.
        const int stage = s.query("stage").value_or(QString()).toInt(&whole);
        if (whole && stage >= 1 && stage <= 7) {
            args.insert(QStringLiteral("stage"), stage);
        }
        return args;
    }));
    t.push_back(page("/projects/:id/actions", "ProjectActionsPage",
                     [](const RouteState &s) { return actionsArgs(s, std::nullopt); }));
    t.push_back(page("/projects/:id/snag-list", "ProjectActionsPage",
                     [](const RouteState &s) { return actionsArgs(s, QStringLiteral("Snag List")); }));
    t.push_back(page("/projects/:id/site-survey", "ProjectActionsPage",
                     [](const RouteState &s) { return actionsArgs(s, QStringLiteral("Site Survey")); }));
    t.push_back(page("/projects/:id/photo-log", "ProjectActionsPage",
                     [](const RouteState &s) { return actionsArgs(s, QStringLiteral("Photo Evidence")); }));
    t.push_back(page("/projects/:id/variations", "ProjectModuleSetupPage", [](const RouteState &s) {
        // The way back is given as an invalid QVariant whatever the query says, so a from or
        // tender item has no effect on these arguments.
        return QVariantMap{
            {"id", s.param("id")}, {"module", "variations"}, {"returnPath", QVariant()}, {"openedFromTender", false}};
    }));
    t.push_back(page("/projects/:id/delay-log", "ProjectDelayLogPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}, {"project", passedProject(s)}, {"returnPath", returnPathOf(s)}};
    }));
    // A tender's dashboards open its planning project's reports without a way back of their own: the
    // page's own (the project overview) applies.
    t.push_back(page("/projects/:id/reports", "ProjectReportsPage", [](const RouteState &s) {
        return QVariantMap{{"id", s.param("id")}, {"section", queryArg(s, "section")}, {"returnPath", returnPathOf(s)}};
    }));
    return t;
}

} // namespace

const std::vector<AppRouteEntry> &appRouteTable() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Nothing that changes at run time may go into the table itself; such values are
    // read in the args functions.
    static const std::vector<AppRouteEntry> table = buildTable();
    return table;
}

std::vector<routing::Route> appRoutes(state::ProviderContainer *container) {
    std::vector<routing::Route> routes;
    for (const AppRouteEntry &entry : appRouteTable()) {
        // Redirects are kept without checking that the page they lead to is registered.
        if (entry.redirect) {
            routes.push_back(routing::Route::redirecting(entry.path, entry.redirect));
            continue;
        }
        // Registration is tested while the routes are being made, so pages have to be registered
        // before the router is created. One added later appears only in the next router.
        if (!isAppPageRegistered(entry.page)) {
            continue;
        }
        const QString name = entry.page;
        const auto args = entry.args;
        // A guarded pointer, because the builder is kept by the router and called later. It turns
        // null if the container has gone by then.
        const QPointer<state::ProviderContainer> scope(container);
        routes.push_back(routing::Route::page(entry.path, [name, args, scope](const RouteState &state) -> QWidget * {
            // Looked up again at each opening instead of being captured, so the factory used is
            // the one registered at that moment. If it has been withdrawn since, no widget is
            // returned.
            const auto factory = appPageFactory(name);
            if (!factory) {
                return nullptr;
            }
            // The arguments are worked out from the state of this very opening, so the same route
            // gives different ids and queries each time.
            return factory(AppPageRequest{state, name, args ? args(state) : QVariantMap{}, scope});
        }));
    }
    return routes;
}

std::shared_ptr<routing::Router> createAppRouter(const AppAccess &access, const QString &launchAddress,
                                                 const QString &initialLocation, state::ProviderContainer *container) {
    routing::RouterConfig config;
    config.routes = appRoutes(container);
    config.initialLocation = initialLocation;
    AccessState state;
    // Only the presence of the user and the supported workspace counts for the redirect, not which
    // ones they are.
    state.signedIn = access.userId.has_value();
    state.platformAdmin = access.platformAdmin;
    state.supportingWorkspace = access.supportWorkspaceId.has_value();
    state.recoveryLaunch = isRecoveryLaunch(launchAddress);
    // The access state is copied into the closure and stays the same for the life of this router.
    // A sign-in or sign-out takes effect through a new router.
    config.redirect = [state](const RouteState &route) { return accessRedirect(route.location, state); };
    // Redirects can follow one another: "/" leads to "/dashboard", which the access redirect may
    // send on again. The limit ends a chain that would otherwise go round in a circle.
    config.redirectLimit = 5;
    config.notFoundBuilder = [](const RouteState &route) -> QWidget * { return new NotFoundPage(route.location); };
    return std::make_shared<routing::Router>(std::move(config));
}

const state::Provider<std::shared_ptr<routing::Router>> appRouterProvider{
    [](state::Ref &ref) {
        AppAccess access;
        access.userId = ref.watch(signedInUserIdProvider);
        access.supportWorkspaceId = ref.watch(supportWorkspaceIdProvider);
        // Without a user the answer is neither read nor watched, so one left from an earlier user
        // cannot count and a change of it does not rebuild the router.
        access.platformAdmin = access.userId.has_value() && ref.watch(platformAdminAnswerProvider);
        // A link handed over later, or a link intent that has been spent, changes the redirect.
        const QString launch = ref.watch(launchAddressProvider);
        // The new router starts at "/" whatever page was open before; restoring the place is left
        // to the view that holds the router. Its pages are made for the container this provider
        // lives in.
        return createAppRouter(access, launch, QStringLiteral("/"), &ref.container());
    },
    state::Lifetime::KeepAlive, QStringLiteral("appRouter")};

} // namespace pellorin
