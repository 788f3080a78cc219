/*
 * Checks the route table, the router built on it and the access rules in front of it. Most cases
 * are rows: a method ending in _data fills a table, and Qt Test runs the method of the same name
 * once for each row. Route rows register a recording builder for each named page, send a router to
 * a location and compare the landing address, the page and one argument. Redirect rows call
 * accessRedirect directly with an AccessState made by hand, so they need neither router nor page.
 * Page builders are registered outside the test object and must be removed again, because a later
 * test expects the dashboard to have none.
 */
#include "app/router/app_routes.h"
#include "core/navigation/access_redirect.h"
#include "core/session/auth_state.h"
#include "core/session/active_workspace.h"

#include <QLabel>
#include <QSet>

#include "test_registry.h"

using namespace pellorin;

// Qt Test calls the private slots in declaration order on one instance, so m_built carries over
// from row to row and has to be cleared before use. The registered builders capture this, so they
// must not be called once the object is gone.
class TestRoutes : public QObject {
    Q_OBJECT

    QList<AppPageRequest> m_built;

    // Every page of the table answers with a label and records what it was given.
    void registerAllPages() {
        // Redirect entries have no page name and so get no builder. Several addresses lead to one
        // page, as actions, photo-log, snag-list and site-survey do with ProjectActionsPage, so a
        // name can come up more than once here; the builder is the same each time.
        for (const auto &entry : appRouteTable()) {
            if (!entry.page.isEmpty()) {
                registerAppPage(entry.page, [this](const AppPageRequest &request) {
                    // A copy is kept, because the checks read the request after the builder has
                    // returned and the widget is deleted.
                    m_built.append(request);
                    return new QLabel(request.page);
                });
            }
        }
    }
    // Undoes registerAllPages, but without its test for an empty page name, so redirect entries
    // are passed on too.
    void unregisterAllPages() {
        for (const auto &entry : appRouteTable()) {
            unregisterAppPage(entry.page);
        }
    }

private Q_SLOTS:
    void tableHoldsEveryAddressOnce() {
        const auto &table = appRouteTable();
        // The count is pinned: adding or removing an address fails here until the number is
        // changed as well. The loop below finds duplicates but would not notice a lost route.
        QCOMPARE(table.size(), size_t(56));
        QSet<QString> paths;
        for (const auto &entry : table) {
            // Paths are compared as plain text, so two patterns that differ only in the name of a
            // parameter would count as two addresses.
            QVERIFY2(!paths.contains(entry.path), qPrintable(entry.path));
            paths.insert(entry.path);
            // The two sides must differ. A page together with a redirect gives false != false, an
            // entry with neither gives true != true, and both fail.
            QVERIFY2(entry.page.isEmpty() != !entry.redirect, qPrintable(entry.path)); // a page or a redirect
        }
    }

    // Where a signed-in user lands and what the page receives: "page|arg=value;..." for the args named.
    void routeArguments_data() {
        QTest::addColumn<QString>("location");
        // The landing is the router's address after redirects and after the query has been written
        // out again, so it can differ from the location in spelling alone.
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("argName");
        // An invalid QVariant expects the argument to be missing, since value() answers an unknown
        // name with an invalid QVariant.
        QTest::addColumn<QVariant>("argValue");
        // Both query values ask for a section. type=snags gives "Snag List" and section=Drawings
        // is passed over; the next row drops type, and Drawings is used.
        QTest::newRow("actions, snags type wins") << "/projects/p1/actions?type=snags&section=Drawings"
                                                  << "/projects/p1/actions?type=snags&section=Drawings"
                                                  << "ProjectActionsPage"
                                                  << "initialSection" << QVariant("Snag List");
        QTest::newRow("actions, section") << "/projects/p1/actions?section=Drawings"
                                          << "/projects/p1/actions?section=Drawings"
                                          << "ProjectActionsPage"
                                          << "initialSection" << QVariant("Drawings");
        // There is no query here, so the section follows from the address itself.
        QTest::newRow("photo log section") << "/projects/p1/photo-log"
                                           << "/projects/p1/photo-log"
                                           << "ProjectActionsPage"
                                           << "initialSection" << QVariant("Photo Evidence");
        QTest::newRow("back action from notifications") << "/projects/p1/snag-list?from=notifications"
                                                        << "/projects/p1/snag-list?from=notifications"
                                                        << "ProjectActionsPage"
                                                        << "hasBackAction" << QVariant(true);
        // The id is decoded and encoded again on the way: t%201 is read as "t 1" and written as
        // t+1, both in the landing address and in the return path. Passing the raw text on would
        // encode its percent sign a second time.
        QTest::newRow("site survey from a tender: back to it")
            << "/projects/p1/site-survey?tender=t%201"
            << "/projects/p1/site-survey?tender=t+1"
            << "ProjectActionsPage"
            << "returnPath" << QVariant("/pre-construction?tender=t+1");
        // A row checks one argument only, so the back action that goes with the return path above
        // needs a row of its own.
        QTest::newRow("site survey from a tender: back pops") << "/projects/p1/site-survey?tender=t1"
                                                              << "/projects/p1/site-survey?tender=t1"
                                                              << "ProjectActionsPage"
                                                              << "hasBackAction" << QVariant(true);
        // The argument is expected to be there with the value false, not to be left out.
        QTest::newRow("site survey, no back action") << "/projects/p1/site-survey"
                                                     << "/projects/p1/site-survey"
                                                     << "ProjectActionsPage"
                                                     << "hasBackAction" << QVariant(false);
        // The tender id reaches this page as a bool only. The labour model below answers the same
        // query with another argument, backClosesPage, so the names are not interchangeable
        // between pages.
        QTest::newRow("programme from a tender") << "/projects/p1/programme?tender=t1"
                                                 << "/projects/p1/programme?tender=t1"
                                                 << "ProjectModuleSetupPage"
                                                 << "openedFromTender" << QVariant(true);
        QTest::newRow("programme, not from a tender") << "/projects/p1/programme"
                                                      << "/projects/p1/programme"
                                                      << "ProjectModuleSetupPage"
                                                      << "openedFromTender" << QVariant(false);
        QTest::newRow("labour model from a tender") << "/projects/p1/labour-model?tender=t1"
                                                    << "/projects/p1/labour-model?tender=t1"
                                                    << "ProjectLabourModelPage"
                                                    << "backClosesPage" << QVariant(true);
        // A tender in the query gives this page no returnPath, whereas the site survey gets
        // /pre-construction with the tender.
        QTest::newRow("reports from a tender: its own way back") << "/projects/p1/reports?tender=t1"
                                                                 << "/projects/p1/reports?tender=t1"
                                                                 << "ProjectReportsPage"
                                                                 << "returnPath" << QVariant();
        // from decides that there is a way back to the dashboard, and type only picks the
        // breakdown to open there: type=site becomes breakdown=site.
        QTest::newRow("reports from the site breakdown") << "/projects/p1/reports?from=dashboard-breakdown&type=site"
                                                         << "/projects/p1/reports?from=dashboard-breakdown&type=site"
                                                         << "ProjectReportsPage"
                                                         << "returnPath" << QVariant("/dashboard?breakdown=site");
        QTest::newRow("breakdown return with type") << "/projects/p1/commercial?from=dashboard-breakdown&type=cost"
                                                    << "/projects/p1/commercial?from=dashboard-breakdown&type=cost"
                                                    << "CommercialPage"
                                                    << "returnPath" << QVariant("/dashboard?breakdown=cost");
        // Without a type the path is plain /dashboard, with no breakdown parameter left hanging
        // without a value.
        QTest::newRow("breakdown return without type") << "/projects/p1/commercial?from=dashboard-breakdown"
                                                       << "/projects/p1/commercial?from=dashboard-breakdown"
                                                       << "CommercialPage"
                                                       << "returnPath" << QVariant("/dashboard");
        QTest::newRow("no return path") << "/projects/p1/commercial"
                                        << "/projects/p1/commercial"
                                        << "CommercialPage"
                                        << "returnPath" << QVariant();
        // The id is taken from the path, p1 being the segment after /projects.
        QTest::newRow("health check") << "/projects/p1/health-check"
                                      << "/projects/p1/health-check"
                                      << "ProjectHealthCheckPage"
                                      << "id" << QVariant("p1");
        // The stage is expected as an int, although the query holds it as text.
        QTest::newRow("health check at a stage") << "/projects/p1/health-check?stage=4"
                                                 << "/projects/p1/health-check?stage=4"
                                                 << "ProjectHealthCheckPage"
                                                 << "stage" << QVariant(4);
        // A stage out of range is dropped, neither clamped nor treated as an error: the page is
        // built without it, and the address keeps stage=9.
        QTest::newRow("health check at no such stage") << "/projects/p1/health-check?stage=9"
                                                       << "/projects/p1/health-check?stage=9"
                                                       << "ProjectHealthCheckPage"
                                                       << "stage" << QVariant();
        // The alias redirects, and the id has to survive the step from one path to the other.
        QTest::newRow("old detail alias") << "/projects/p1/old-detail"
                                          << "/projects/p1"
                                          << "ProjectWorkspacePage"
                                          << "id" << QVariant("p1");
        // The address alone sets the type here. The generic review in the next row takes it from
        // the query instead and keeps its capitals, RFI.
        QTest::newRow("snag list review") << "/client-snag-list/p1?token=t"
                                          << "/client-snag-list/p1?token=t"
                                          << "ProjectActionsClientReviewPage"
                                          << "type" << QVariant("snag");
        QTest::newRow("generic review keeps type") << "/client-actions-review/p1?token=t&type=RFI"
                                                   << "/client-actions-review/p1?token=t&type=RFI"
                                                   << "ProjectActionsClientReviewPage"
                                                   << "type" << QVariant("RFI");
        QTest::newRow("client review without project") << "/client-review?token=t"
                                                       << "/client-review?token=t"
                                                       << "CommercialClientReviewPage"
                                                       << "id" << QVariant("");
        QTest::newRow("blank programme start") << "/projects/p1/programme/builder?mode=blank"
                                               << "/projects/p1/programme/builder?mode=blank"
                                               << "ProjectProgrammeBuilderPage"
                                               << "blankStart" << QVariant(true);
        // Text that cannot be read as a date leaves the argument out. The page still opens, and
        // the address keeps what was typed.
        QTest::newRow("unreadable return date") << "/projects/p1/procurement-schedule?returnAt=soon"
                                                << "/projects/p1/procurement-schedule?returnAt=soon"
                                                << "ProcurementSchedulePage"
                                                << "returnAt" << QVariant();
        QTest::newRow("root") << "/"
                              << "/dashboard"
                              << "DashboardPage"
                              << "" << QVariant();
        // Two redirects follow each other: the access rule sends a signed-in user from /login to
        // the decoded from value "/", and the route for "/" leads on to /dashboard. The redirect
        // table further down covers the first step alone and so expects "/".
        QTest::newRow("signed in at login from root") << "/login?from=%2F"
                                                      << "/dashboard"
                                                      << "DashboardPage"
                                                      << "" << QVariant();
        // The redirect must carry the query along, or the page would lose its week and origin. The
        // next row shows that no bare question mark is added when there is no query.
        QTest::newRow("team sheet keeps its week and origin")
            << "/master-programme/team-sheet?from=dashboard&week=2025-03-12"
            << "/master-programme/site-deployment-plan?from=dashboard&week=2025-03-12"
            << "TeamSheetPage"
            << "" << QVariant();
        QTest::newRow("team sheet former address") << "/master-programme/team-sheet"
                                                   << "/master-programme/site-deployment-plan"
                                                   << "TeamSheetPage"
                                                   << "" << QVariant();
        // This redirect adds a query of its own, and the query matters for the page:
        // /pre-construction with section=leads opens IntelligencePage.
        QTest::newRow("intelligence alias") << "/intelligence"
                                            << "/pre-construction?section=leads"
                                            << "IntelligencePage"
                                            << "persistence" << QVariant(true);
    }
    void routeArguments() {
        QFETCH(QString, location);
        QFETCH(QString, landing);
        QFETCH(QString, page);
        QFETCH(QString, argName);
        QFETCH(QVariant, argValue);
        registerAllPages();
        // The user is signed in, is no platform administrator and supports no workspace, so in
        // these rows the access rules only step in at /login.
        auto router = createAppRouter(AppAccess{QString("u1"), false, std::nullopt}, QString(), "/settings");
        // Cleared after the router is created and before it moves, so that only pages built for
        // this row are counted.
        m_built.clear();
        router->go(location);
        QCOMPARE(router->currentLocation(), landing);
        // Only the top entry of the stack is built, and it is built by hand. Together with the
        // count of 1 below, this also shows that go() builds no page by itself.
        const QWidget *built = router->buildPage(router->stack().back());
        // Deleting the label and removing the builders comes before the checks on m_built, because
        // a failed QCOMPARE returns from the method at once and would skip whatever follows it.
        delete built;
        unregisterAllPages();
        // Checked before first() is used, which requires a list that is not empty.
        QCOMPARE(m_built.size(), 1);
        QCOMPARE(m_built.first().page, page);
        // Rows that are only about the address and the page leave argName empty and skip this
        // check.
        if (!argName.isEmpty()) {
            QCOMPARE(m_built.first().args.value(argName), argValue);
        }
    }

    void pagesNotBuiltYetShowNotFound() {
        auto router = createAppRouter(AppAccess{QString("u1"), false, std::nullopt}, QString());
        // "/" redirects to the dashboard, whose page is not registered here.
        QCOMPARE(router->currentLocation(), QString("/dashboard"));
        // Address and page are settled separately: the location changes to /dashboard although
        // nothing can build that page, and the stack entry is marked NotFound before buildPage is
        // ever called.
        QCOMPARE(router->stack().back().kind, routing::RouteEntry::Kind::NotFound);
        // A default AppAccess counts as signed out, so the start address "/" goes into from,
        // encoded as %2F.
        auto signedOut = createAppRouter(AppAccess{}, QString());
        QCOMPARE(signedOut->currentLocation(), QString("/login?from=%2F"));
    }

    void routerFollowsTheAccessProvider() {
        state::ProviderContainer container;
        auto first = container.read(appRouterProvider);
        QCOMPARE(first->currentLocation(), QString("/login?from=%2F"));
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        // Both values are set before the router is read again, so the next read sees a signed-in
        // administrator and not the plain user in between.
        state::setState(container, platformAdminAnswerProvider, true);
        auto second = container.read(appRouterProvider);
        // A change of access yields a new router; the one already handed out is not altered in
        // place. Code that keeps a router must therefore read the provider again after such a
        // change.
        QVERIFY(second != first);
        // An administrator who supports no workspace is held on /admin.
        QCOMPARE(second->currentLocation(), QString("/admin"));
        // The same state again yields the same router.
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        // Replacing the router for an equal state would throw away the stack of the one in use.
        QCOMPARE(container.read(appRouterProvider), second);
        // Supporting a workspace frees the administrator.
        state::setState(container, supportWorkspaceIdProvider, std::optional<QString>("w9"));
        auto third = container.read(appRouterProvider);
        QVERIFY(third != second);
        // /team-access is a telling target: the second router would have sent it to /admin, so
        // staying there shows that the hold is lifted.
        third->go("/team-access");
        QCOMPARE(third->currentLocation(), QString("/team-access"));
    }

    // who: out (signed out), in (signed in), admin (platform administrator), support (administrator
    // supporting a workspace); a trailing "+recovery" marks a recovery launch. "-" is no redirect.
    void redirect_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("location");
        // This is the result of one call to accessRedirect. A target that redirects again, such as
        // "/", is expected as it stands.
        QTest::addColumn<QString>("expected");
        QTest::newRow("out root") << "out"
                                  << "/"
                                  << "/login?from=%2F";
        // The whole location goes into from, with its own ? written as %3F and = as %3D. Left
        // bare, an & in the page's query would split off and be read as a parameter of the login
        // address.
        QTest::newRow("out deep with query") << "out"
                                             << "/projects/p1/cvr?x=1"
                                             << "/login?from=%2Fprojects%2Fp1%2Fcvr%3Fx%3D1";
        // Addresses under /mobile and /site have a login of their own, and from is filled in the
        // same way.
        QTest::newRow("out site project") << "out"
                                          << "/mobile/projects/p1"
                                          << "/site-login?from=%2Fmobile%2Fprojects%2Fp1";
        QTest::newRow("out site") << "out"
                                  << "/site"
                                  << "/site-login?from=%2Fsite";
        // The match has to end at a segment: /mobiles begins with the text /mobile but is not
        // below it, so it gets the ordinary login.
        QTest::newRow("out mobile lookalike") << "out"
                                              << "/mobiles"
                                              << "/login?from=%2Fmobiles";
        // The login pages must stay put for a signed-out user, since redirecting them to a login
        // would never end.
        QTest::newRow("out login") << "out"
                                   << "/login?from=/x"
                                   << "-";
        QTest::newRow("out site login") << "out"
                                        << "/site-login"
                                        << "-";
        QTest::newRow("out sign up") << "out"
                                     << "/sign-up"
                                     << "-";
        QTest::newRow("out reset") << "out"
                                   << "/reset-password"
                                   << "-";
        // This row and those down to the first "in" row are addresses that open without signing
        // in: the previews and the review pages. Each has its own row, because one falling out of
        // the rule would send its reader to a login.
        QTest::newRow("out preview") << "out"
                                     << "/pre-construction-preview"
                                     << "-";
        QTest::newRow("out intelligence preview") << "out"
                                                  << "/intelligence-preview"
                                                  << "-";
        QTest::newRow("out client review") << "out"
                                           << "/client-review?clientReview=p&token=t"
                                           << "-";
        QTest::newRow("out snag list review") << "out"
                                              << "/client-snag-list/p1?token=t"
                                              << "-";
        QTest::newRow("out trade snag review") << "out"
                                               << "/trade-snag-list/p1?token=t"
                                               << "-";
        QTest::newRow("out rfi review") << "out"
                                        << "/client-rfi-schedule/p1?token=t"
                                        << "-";
        QTest::newRow("out tracker review") << "out"
                                            << "/client-action-tracker/p1?token=t"
                                            << "-";
        QTest::newRow("out actions review") << "out"
                                            << "/client-actions-review/p1?token=t"
                                            << "-";
        QTest::newRow("out commercial review") << "out"
                                               << "/client-commercial-review/p1?token=t"
                                               << "-";
        // The slash is given bare here and as %2F in the next row; both spellings must lead to the
        // same kind of target.
        QTest::newRow("in login from team access") << "in"
                                                   << "/login?from=/team-access"
                                                   << "/team-access";
        // Decoding once turns %3F and %3D back into ? and =, so the target regains its own query,
        // a=1.
        QTest::newRow("in login from with query") << "in"
                                                  << "/login?from=%2Fprojects%2Fp1%3Fa%3D1"
                                                  << "/projects/p1?a=1";
        QTest::newRow("in login from root") << "in"
                                            << "/login?from=%2F"
                                            << "/";
        // A target must begin with a slash. Anything else falls back to the dashboard and is not
        // completed into a path.
        QTest::newRow("in login from without slash") << "in"
                                                     << "/login?from=team-access"
                                                     << "/dashboard";
        // Going back to a login or sign-up page would only cause another redirect for someone who
        // is signed in, so these targets fall back too.
        QTest::newRow("in login from login") << "in"
                                             << "/login?from=/login"
                                             << "/dashboard";
        QTest::newRow("in login from sign up") << "in"
                                               << "/login?from=/sign-up"
                                               << "/dashboard";
        QTest::newRow("in login without from") << "in"
                                               << "/login"
                                               << "/dashboard";
        QTest::newRow("in sign up") << "in"
                                    << "/sign-up"
                                    << "/dashboard";
        // A leading slash is not enough: two of them start a host name in a URL, so this is no
        // path within the app.
        QTest::newRow("in login from other host") << "in"
                                                  << "/login?from=//evil.example/x"
                                                  << "/dashboard";
        // %5C decodes to a backslash, which browsers read as a slash in web addresses, so the
        // value counts like the double slash above.
        QTest::newRow("in login from backslash host") << "in"
                                                      << "/login?from=/%5Cevil.example"
                                                      << "/dashboard";
        // One decoding turns %252F into %2F, and a second one would produce real slashes behind
        // the first. The check has to refuse the half-decoded form, not only what is visible after
        // one round.
        QTest::newRow("in login from encoded slashes") << "in"
                                                       << "/login?from=/%252F%252Fevil.example"
                                                       << "/dashboard";
        QTest::newRow("in login from scheme") << "in"
                                              << "/login?from=https://evil.example"
                                              << "/dashboard";
        // When from is repeated, the last value counts. It is refused here, and the acceptable
        // first value is not used in its place.
        QTest::newRow("in login, last from counts") << "in"
                                                    << "/login?from=/team-access&from=//evil.example"
                                                    << "/dashboard";
        // %0A decodes to a line feed. A control character rules the target out even though it
        // begins with a single slash.
        QTest::newRow("in login from control char") << "in"
                                                    << "/login?from=/a%0Ab"
                                                    << "/dashboard";
        // The second ? is not encoded. A query runs from the first ? and a pair splits at its
        // first =, so from holds /mobile?project=p1 as a whole.
        QTest::newRow("in site login mobile") << "in"
                                              << "/site-login?from=/mobile?project=p1"
                                              << "/mobile?project=p1";
        // The site login returns only to site addresses. /dashboard would do at the ordinary
        // login, but here the fallback is /site.
        QTest::newRow("in site login dashboard") << "in"
                                                 << "/site-login?from=/dashboard"
                                                 << "/site";
        QTest::newRow("in site login project") << "in"
                                               << "/site-login?from=/mobile/projects/p1"
                                               << "/mobile/projects/p1";
        // Unlike login and sign-up, the reset page remains open to a signed-in user.
        QTest::newRow("in reset stays") << "in"
                                        << "/reset-password"
                                        << "-";
        QTest::newRow("in page") << "in"
                                 << "/projects/p1"
                                 << "-";
        QTest::newRow("in admin page") << "in"
                                       << "/admin"
                                       << "-";
        // At the ordinary login an administrator's from is passed over in favour of /admin. The
        // next row shows the site login still following it.
        QTest::newRow("admin at login") << "admin"
                                        << "/login?from=/team-access"
                                        << "/admin";
        QTest::newRow("admin at site login") << "admin"
                                             << "/site-login?from=/mobile"
                                             << "/mobile";
        QTest::newRow("admin held on portal") << "admin"
                                              << "/team-access"
                                              << "/admin";
        // The portal is exempt from its own rule, otherwise /admin would redirect to itself.
        QTest::newRow("admin on portal") << "admin"
                                         << "/admin"
                                         << "-";
        // Public addresses are let through before the administrator is held on the portal.
        QTest::newRow("admin public route") << "admin"
                                            << "/client-snag-list/p1?token=t"
                                            << "-";
        QTest::newRow("support moves freely") << "support"
                                              << "/team-access"
                                              << "-";
        // A recovery launch outranks the sign-in rule: without it, /dashboard would lead a
        // signed-out user to /login.
        QTest::newRow("recovery signed out") << "out+recovery"
                                             << "/dashboard"
                                             << "/reset-password";
        // Even the login page, otherwise left alone for a signed-out user, gives way to the reset
        // page.
        QTest::newRow("recovery at login") << "out+recovery"
                                           << "/login"
                                           << "/reset-password";
        QTest::newRow("recovery signed in") << "in+recovery"
                                            << "/projects/p1"
                                            << "/reset-password";
        // The reset page must be exempt, signed in or not, for the recovery redirect to come to an
        // end.
        QTest::newRow("recovery on reset") << "in+recovery"
                                           << "/reset-password"
                                           << "-";
        QTest::newRow("recovery on reset signed out") << "out+recovery"
                                                      << "/reset-password"
                                                      << "-";
    }
    void redirect() {
        QFETCH(QString, who);
        QFETCH(QString, location);
        QFETCH(QString, expected);
        AccessState state;
        state.recoveryLaunch = who.endsWith("+recovery");
        // Takes the part before the first plus: "in+recovery" gives "in", and a name without a
        // plus is returned whole.
        const QString role = who.section('+', 0, 0);
        state.signedIn = role != "out";
        // Support is an administrator as well; only supportingWorkspace sets the two apart.
        state.platformAdmin = role == "admin" || role == "support";
        state.supportingWorkspace = role == "support";
        // No redirect turns into "-", which cannot be mistaken for a target, as those all begin
        // with a slash.
        QCOMPARE(accessRedirect(location, state).value_or("-"), expected);
    }

    void recoveryLaunch_data() {
        QTest::addColumn<QString>("launch");
        QTest::addColumn<bool>("recovery");
        // Either of two parameters marks a recovery launch, auth or type. The rows vary host and
        // path to show that these do not matter.
        QTest::newRow("reset link") << "https://app.example/?auth=reset-password" << true;
        QTest::newRow("invite auth") << "https://app.example/?auth=invite" << true;
        QTest::newRow("recovery type") << "https://app.example/reset?type=recovery&code=c" << true;
        QTest::newRow("invite type") << "/?type=invite" << true;
        // The value decides, not the presence of type: a sign-up confirmation is an ordinary
        // launch.
        QTest::newRow("signup type") << "/?type=signup" << false;
        QTest::newRow("desktop start") << "" << false;
    }
    void recoveryLaunch() {
        QFETCH(QString, launch);
        QFETCH(bool, recovery);
        QCOMPARE(isRecoveryLaunch(launch), recovery);
    }

    void returnPaths() {
        QCOMPARE(dashboardBreakdownReturn(QString("dashboard-breakdown"), QString("cost")),
                 std::optional<QString>("/dashboard?breakdown=cost"));
        QCOMPARE(dashboardBreakdownReturn(QString("dashboard-breakdown"), std::nullopt),
                 std::optional<QString>("/dashboard"));
        // A type without the matching from gives no return path, so a page that uses type for its
        // own purposes gains no way back by accident.
        QCOMPARE(dashboardBreakdownReturn(std::nullopt, QString("cost")), std::nullopt);
        // Without an origin the way back is the site home, /site.
        QCOMPARE(mobileReturnPath(std::nullopt), QString("/site"));
        QCOMPARE(mobileReturnPath(QString("/mobile")), QString("/mobile"));
        // As with /mobiles above, a shared beginning is not enough to be accepted as a mobile
        // address.
        QCOMPARE(mobileReturnPath(QString("/mobilex")), QString("/site"));
    }
};

PELLORIN_TEST_MAIN(TestRoutes)
#include "test_routes.moc"
