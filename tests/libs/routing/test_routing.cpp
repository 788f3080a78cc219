/*
 * Checks the routing library from the bottom up: query encoding and address parsing, matching an
 * address to a route, then whole navigations through a Router, with a RouterView attached where
 * the page widgets matter. Many tests share one route table whose builders return labels recording
 * the state they were built from, so a check can tell which builder ran and with what. Router
 * tests read the entry stack and the current address. View tests hold pages in QPointers and flush
 * deferred deletes before deciding whether a page is gone. Callbacks capture test locals by
 * reference, so those locals are declared before the router that uses them.
 */
#include "routing/location.h"
#include "routing/router.h"
#include "routing/router_view.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include "test_registry.h"

using namespace pellorin::routing;

namespace {

// A page that names its route, so the tests can see which builder ran with which arguments.
QWidget *namedPage(const QString &name, const RouteState &state) {
    // Created without a parent, so whoever called the builder has to take it over.
    auto *label = new QLabel(name);
    label->setObjectName(name);
    label->setProperty("id", state.param(QStringLiteral("id")));
    label->setProperty("location", state.location);
    // An invalid QVariant sets no dynamic property, so a page built without an extra reads back an
    // invalid "extra". The go() test relies on this.
    label->setProperty("extra", state.extra);
    return label;
}

// The name is captured by copy because the builder is stored in a route and runs long after this
// call has returned.
PageBuilder pageNamed(const QString &name) {
    return [name](const RouteState &state) { return namedPage(name, state); };
}

// Builds a fresh table for each caller, so a test may append its own routes. The table mixes
// aliases, nested routes, a computed redirect and a top-level route that shares its first segments
// with a nested one. /projects/p1/programme must reach the top-level route, while
// /projects/p1/programme/builder must reach the child of /projects/:id.
std::vector<Route> sampleRoutes() {
    return {
        Route::alias(QStringLiteral("/"), QStringLiteral("/dashboard")),
        Route::page(QStringLiteral("/dashboard"), pageNamed(QStringLiteral("dashboard"))),
        Route::page(QStringLiteral("/login"), pageNamed(QStringLiteral("login"))),
        Route::page(QStringLiteral("/projects/:id"), pageNamed(QStringLiteral("project")),
                    {Route::page(QStringLiteral("cvr"), pageNamed(QStringLiteral("cvr"))),
                     Route::page(QStringLiteral("programme/builder"), pageNamed(QStringLiteral("builder")))}),
        Route::page(QStringLiteral("/projects/:id/programme"), pageNamed(QStringLiteral("programme"))),
        Route::redirecting(QStringLiteral("/projects/:id/old-detail"),
                           [](const RouteState &s) {
                               // Computes the target from the matched parameter:
                               // /projects/p9/old-detail leads to /projects/p9.
                               return std::optional<QString>(QStringLiteral("/projects/") +
                                                             s.param(QStringLiteral("id")));
                           }),
        Route::page(QStringLiteral("/mobile/projects/:id"), pageNamed(QStringLiteral("mobile"))),
    };
}

} // namespace

// Qt Test runs each private slot as a test and feeds the rows of a slot ending in _data to the
// slot of the same name. The class has no fields, so no state passes from one test to the next.
class TestRouting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queryComponentRoundTrip_data();
    void queryComponentRoundTrip();
    void parseLocationParts();
    void matching_data();
    void matching();
    void nestedRouteBuildsParentChain();
    void routeRedirectsAndAliases();
    void topLevelRedirectSeesAddressAndChains();
    void redirectLimit_data();
    void redirectLimit();
    void redirectLoopEndsOnErrorPage();
    void refreshReRunsRedirect();
    void pushPopLifecycleInView();
    void goReplacesStackAndKeepsUnchangedPages();
    void replaceSwapsTopPage();
    void replaceKeepingPageMovesOnlyTheAddress();
    void unknownLocationShowsNotFoundPage();
    void redirectThatThrowsShowsErrorPage();
    void routerMayBeDeletedByAStackSlot();
};

// The rows pin form-style encoding: a space becomes a plus sign, so a literal plus must be escaped
// as %2B or it would come back as a space.
void TestRouting::queryComponentRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("root") << "/"
                          << "%2F";
    QTest::newRow("address with query") << "/projects/p1/cvr?x=1&y=a b"
                                        << "%2Fprojects%2Fp1%2Fcvr%3Fx%3D1%26y%3Da+b";
    QTest::newRow("plus sign") << "a+b"
                               << "a%2Bb";
    // Non-ASCII characters are escaped byte by byte in UTF-8. The pound sign is the two bytes C2
    // A3, so "%A35" reads as the byte A3 followed by a plain digit 5.
    QTest::newRow("unicode") << QStringLiteral("£5 café") << "%C2%A35+caf%C3%A9";
    QTest::newRow("unreserved kept") << "Az09-._~"
                                     << "Az09-._~";
    QTest::newRow("percent") << "100%"
                             << "100%25";
}

// Both directions are checked against the fixed text, since a round trip alone would pass even if
// encoder and decoder shared the same mistake.
void TestRouting::queryComponentRoundTrip() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeQueryComponent(text), encoded);
    QCOMPARE(decodeQueryComponent(encoded), text);
    // Carried inside an address as `from=` it comes back whole.
    const QString location = buildLocation(QStringLiteral("/login"), {{QStringLiteral("from"), text}});
    // No decoding is done by hand here: buildLocation() escapes the value and parseLocation()
    // undoes it, so callers pass and receive plain text.
    QCOMPARE(parseLocation(location).queryValue(QStringLiteral("from")), std::optional<QString>(text));
}

void TestRouting::parseLocationParts() {
    // One address covers the edge cases together: a trailing slash, a repeated key, an empty
    // value, a key without an equals sign and a fragment.
    const ParsedLocation parsed = parseLocation(QStringLiteral("/projects/p1/?a=1&b=&c&a=2#top"));
    QCOMPARE(parsed.path, QStringLiteral("/projects/p1"));
    QCOMPARE(parsed.fragment, QStringLiteral("top"));
    // The pairs are a=1, b, c and a=2. Repeated keys are kept as separate pairs, and a bare key
    // counts as one.
    QCOMPARE(parsed.query.size(), 4);
    // For a repeated key the last value wins, here 2 and not 1.
    QCOMPARE(parsed.queryValue(QStringLiteral("a")), std::optional<QString>(QStringLiteral("2")));
    // A key that is present without a value gives an empty string, while an absent key gives
    // nullopt. Callers can tell the two apart.
    QCOMPARE(parsed.queryValue(QStringLiteral("b")), std::optional<QString>(QString()));
    QCOMPARE(parsed.queryValue(QStringLiteral("c")), std::optional<QString>(QString()));
    QCOMPARE(parsed.queryValue(QStringLiteral("missing")), std::nullopt);
    // Scheme and host are dropped from a full URL, so a link from outside can be routed by its
    // path.
    QCOMPARE(parseLocation(QStringLiteral("https://app.example/reset-password?type=recovery")).path,
             QStringLiteral("/reset-password"));
    // An empty address means the root, so a parsed path is not left empty.
    QCOMPARE(parseLocation(QString()).path, QStringLiteral("/"));
}

// Each row gives an address and the full pattern it must match. A nested route reports its
// parent's pattern joined with its own, as in /projects/:id/cvr.
void TestRouting::matching_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("pattern"); // empty: no match
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("queryName");
    QTest::addColumn<QString>("queryValue");
    QTest::newRow("static") << "/dashboard"
                            << "/dashboard"
                            << ""
                            << ""
                            << "";
    QTest::newRow("trailing slash") << "/dashboard/"
                                    << "/dashboard"
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("param") << "/projects/p1"
                           << "/projects/:id"
                           << "p1"
                           << ""
                           << "";
    QTest::newRow("nested child") << "/projects/p1/cvr"
                                  << "/projects/:id/cvr"
                                  << "p1"
                                  << ""
                                  << "";
    QTest::newRow("nested deeper") << "/projects/p1/programme/builder?mode=blank"
                                   << "/projects/:id/programme/builder"
                                   << "p1"
                                   << "mode"
                                   << "blank";
    QTest::newRow("top-level sibling") << "/projects/p1/programme"
                                       << "/projects/:id/programme"
                                       << "p1"
                                       << ""
                                       << "";
    // The path has to be split before it is decoded. Decoding first would turn %2F into a
    // separator, giving three segments instead of two, and /projects/:id would no longer match.
    QTest::newRow("encoded param decoded") << "/projects/a%20b%2Fc"
                                           << "/projects/:id"
                                           << "a b/c"
                                           << ""
                                           << "";
    // The question mark and equals sign inside the value are escaped, so they belong to "from" and
    // do not start another query or pair.
    QTest::newRow("query decoded") << "/projects/p%201?from=%2Fdashboard%3Fbreakdown%3Dcost"
                                   << "/projects/:id"
                                   << "p 1"
                                   << "from"
                                   << "/dashboard?breakdown=cost";
    // A match must use up the whole path: a leftover segment fails it, although /projects/p1/cvr
    // on its own would match.
    QTest::newRow("too many segments") << "/projects/p1/cvr/extra"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("missing param") << "/projects"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("case differs") << "/Dashboard"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
}

void TestRouting::matching() {
    QFETCH(QString, location);
    QFETCH(QString, pattern);
    QFETCH(QString, id);
    QFETCH(QString, queryName);
    QFETCH(QString, queryValue);
    RouterConfig config;
    config.routes = sampleRoutes();
    Router router(config);
    const auto state = router.match(location);
    if (pattern.isEmpty()) {
        // Rows with an empty pattern end here, because there is no state to inspect.
        QVERIFY(!state);
        return;
    }
    QVERIFY(state);
    QCOMPARE(state->pattern, pattern);
    QCOMPARE(state->param(QStringLiteral("id")), id);
    // An empty name marks a row without a query expectation.
    if (!queryName.isEmpty()) {
        QCOMPARE(state->query(queryName), std::optional<QString>(queryValue));
    }
}

void TestRouting::nestedRouteBuildsParentChain() {
    RouterConfig config;
    config.routes = sampleRoutes();
    Router router(config);
    // The escaped space shows which values stay encoded, the addresses, and which are decoded, the
    // parameters.
    router.go(QStringLiteral("/projects/p%201/cvr?tab=2"));
    // Going to a nested address also creates an entry for its parent, below it, so there is a page
    // to go back to.
    QCOMPARE(router.stack().size(), size_t(2));
    // The parent's address is the part of the path it matched, still escaped. The query stays with
    // the innermost entry.
    QCOMPARE(router.stack()[0].state.location, QStringLiteral("/projects/p%201"));
    QCOMPARE(router.stack()[0].state.pattern, QStringLiteral("/projects/:id"));
    QCOMPARE(router.stack()[1].state.location, QStringLiteral("/projects/p%201/cvr?tab=2"));
    QVERIFY(router.canPop());
    // Popping drops the child and makes the parent current, with its own address and its decoded
    // parameter.
    QVERIFY(router.pop());
    QCOMPARE(router.currentLocation(), QStringLiteral("/projects/p%201"));
    QCOMPARE(router.currentState().param(QStringLiteral("id")), QStringLiteral("p 1"));
    // The last entry can't be popped: canPop() says so in advance, and pop() returns false.
    QVERIFY(!router.canPop());
    QVERIFY(!router.pop());
}

void TestRouting::routeRedirectsAndAliases() {
    RouterConfig config;
    config.routes = sampleRoutes();
    Router router(config);
    // No go() has been called yet. The router navigates to its initial address while it is
    // constructed, redirects included.
    QCOMPARE(router.currentLocation(), QStringLiteral("/dashboard")); // "/" is an alias
    router.go(QStringLiteral("/projects/p9/old-detail"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/projects/p9"));
    // The address that redirected leaves no entry behind, so going back can't land on it.
    QCOMPARE(router.stack().size(), size_t(1));
}

void TestRouting::topLevelRedirectSeesAddressAndChains() {
    // Captured by reference, so changing it later alters what the redirect decides without
    // building a new router.
    bool signedIn = false;
    RouterConfig config;
    config.routes = sampleRoutes();
    config.routes.push_back(Route::page(QStringLiteral("/site-login"), pageNamed(QStringLiteral("site-login"))));
    config.redirect = [&](const RouteState &state) -> std::optional<QString> {
        // Both login pages are exempt while signed out. Without that, a login address would
        // redirect to a login address again until the limit stopped it.
        const bool onLogin = state.path == QStringLiteral("/login") || state.path == QStringLiteral("/site-login");
        if (!signedIn && !onLogin) {
            const QString target = state.path.startsWith(QStringLiteral("/mobile/")) ? QStringLiteral("/site-login")
                                                                                     : QStringLiteral("/login");
            // The whole requested address, query included, is carried as one escaped value so that
            // it can be reopened after signing in.
            return buildLocation(target, {{QStringLiteral("from"), state.location}});
        }
        if (signedIn && onLogin) {
            // Returns to the address that was asked for first, or to the dashboard when the login
            // page was opened directly.
            return state.query(QStringLiteral("from")).value_or(QStringLiteral("/dashboard"));
        }
        return std::nullopt;
    };
    Router router(config);
    // The top-level redirect runs before the route alias of "/".
    QCOMPARE(router.currentLocation(), QStringLiteral("/login?from=%2F"));

    router.go(QStringLiteral("/projects/p1/cvr?x=1"));
    // The inner question mark and equals sign appear as %3F and %3D, so x=1 stays part of "from"
    // and does not become a parameter of the login page.
    QCOMPARE(router.currentLocation(), QStringLiteral("/login?from=%2Fprojects%2Fp1%2Fcvr%3Fx%3D1"));
    QCOMPARE(router.stack().size(), size_t(1));
    router.go(QStringLiteral("/mobile/projects/p1"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/site-login?from=%2Fmobile%2Fprojects%2Fp1"));

    // Signed in: /login?from=/ -> "/" -> alias -> /dashboard, three steps in one navigation.
    signedIn = true;
    router.go(QStringLiteral("/login?from=%2F"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/dashboard"));
    // A navigation started without an extra ends without one, however many redirects it went
    // through.
    QCOMPARE(router.currentState().extra, QVariant());
}

// Five redirects in one navigation are the most allowed. The rows lie on both sides of that limit,
// and the last takes the shortest chain.
void TestRouting::redirectLimit_data() {
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("reachesPage");
    QTest::newRow("five redirects allowed") << 5 << true;
    QTest::newRow("sixth redirect fails") << 6 << false;
    QTest::newRow("one") << 1 << true;
}

void TestRouting::redirectLimit() {
    QFETCH(int, hops);
    QFETCH(bool, reachesPage);
    // /hop/N redirects to /hop/N-1 through the top-level redirect and /hop/0 through a route redirect,
    // so both kinds count towards one limit.
    RouterConfig config;
    // A page address that does not redirect, so the navigation made by the constructor ends at
    // once and only the chain started below is of interest.
    config.initialLocation = QStringLiteral("/dashboard");
    config.routes = sampleRoutes();
    // /hop/0 also fits the pattern /hop/:id, so the fixed route is added ahead of the one with the
    // parameter.
    config.routes.push_back(Route::alias(QStringLiteral("/hop/0"), QStringLiteral("/dashboard")));
    config.routes.push_back(Route::page(QStringLiteral("/hop/:id"), pageNamed(QStringLiteral("hop"))));
    config.redirect = [](const RouteState &state) -> std::optional<QString> {
        // Reads the pattern and the parameter, which means the address has already been matched
        // when the top-level redirect is called.
        if (state.pattern == QStringLiteral("/hop/:id") && state.param(QStringLiteral("id")).toInt() > 0) {
            return QStringLiteral("/hop/%1").arg(state.param(QStringLiteral("id")).toInt() - 1);
        }
        return std::nullopt;
    };
    Router router(config);
    // Starts one lower than the wanted count because the alias adds the last step. For 5 hops:
    // /hop/4 to 3, 2, 1 and 0 makes four, then /dashboard is the fifth. For 6 it starts at /hop/5,
    // and the alias would be the sixth.
    router.go(QStringLiteral("/hop/%1").arg(hops - 1));
    // Success and failure both leave a single entry. An error takes the place of the page and does
    // not stack on top of the previous one.
    QCOMPARE(router.stack().size(), size_t(1));
    if (reachesPage) {
        QCOMPARE(router.stack().back().kind, RouteEntry::Kind::Page);
        QCOMPARE(router.currentLocation(), QStringLiteral("/dashboard"));
    } else {
        QCOMPARE(router.stack().back().kind, RouteEntry::Kind::Error);
        QVERIFY(router.currentState().error.contains(QStringLiteral("Too many redirects")));
    }
}

void TestRouting::redirectLoopEndsOnErrorPage() {
    RouterConfig config;
    // The two aliases point at each other, so no page is ever reached from either. The "/" route
    // is there for the navigation the constructor makes.
    config.routes = {Route::alias(QStringLiteral("/a"), QStringLiteral("/b")),
                     Route::alias(QStringLiteral("/b"), QStringLiteral("/a")),
                     Route::page(QStringLiteral("/"), pageNamed(QStringLiteral("home")))};
    // Gives the error page a name the view check can recognise.
    config.errorBuilder = [](const RouteState &state) { return namedPage(QStringLiteral("error"), state); };
    Router router(config);
    RouterView view(&router);
    router.go(QStringLiteral("/a"));
    QCOMPARE(router.stack().back().kind, RouteEntry::Kind::Error);
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("error"));
}

// A session can end while a page is open. The test changes the answer of the redirect without
// navigating, then has refresh() ask again for the current address.
void TestRouting::refreshReRunsRedirect() {
    bool signedIn = true;
    int redirectCalls = 0;
    RouterConfig config;
    config.routes = sampleRoutes();
    config.redirect = [&](const RouteState &state) -> std::optional<QString> {
        ++redirectCalls;
        if (!signedIn && state.path != QStringLiteral("/login")) {
            return buildLocation(QStringLiteral("/login"), {{QStringLiteral("from"), state.location}});
        }
        return std::nullopt;
    };
    Router router(config);
    RouterView view(&router);
    router.go(QStringLiteral("/projects/p1"));
    QPointer<QWidget> page = view.currentPage();
    // Created after the navigation, so it counts only signals caused by the refreshes.
    QSignalSpy changed(&router, &Router::locationChanged);

    // Nothing changed: refresh keeps the page as it is.
    const int before = redirectCalls;
    router.refresh();
    QVERIFY(redirectCalls > before);
    QCOMPARE(changed.count(), 0);
    // The same widget, not merely an equal one: refreshing an unchanged address must not rebuild
    // the page and lose what the user has entered there.
    QCOMPARE(view.currentPage(), page.data());

    signedIn = false;
    router.refresh();
    // One signal only, carrying the address after the redirect. The address that was left travels
    // along in "from".
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("/login?from=%2Fprojects%2Fp1"));
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("login"));
}

void TestRouting::pushPopLifecycleInView() {
    int builds = 0;
    RouterConfig config;
    config.initialLocation = QStringLiteral("/dashboard");
    config.routes = {
        Route::page(QStringLiteral("/dashboard"), pageNamed(QStringLiteral("dashboard"))),
        Route::page(QStringLiteral("/projects/:id"),
                    [&](const RouteState &state) {
                        // Counts how often the view asks for this page, to show when pages are
                        // built and that uncovering one does not build it again.
                        ++builds;
                        auto *page = namedPage(QStringLiteral("project"), state);
                        page->setProperty("extra", state.extra);
                        return page;
                    }),
    };
    Router router(config);
    RouterView view(&router);
    QPointer<QWidget> dashboard = view.currentPage();
    QCOMPARE(dashboard->objectName(), QStringLiteral("dashboard"));

    // Starts with a value no pop delivers, so an untouched variable can't pass for a null result.
    QVariant popped(QStringLiteral("unset"));
    int resultCalls = 0;
    // Pushes with an extra for the new page and a callback that belongs to this entry and reports
    // its result when the entry leaves the stack.
    router.push(QStringLiteral("/projects/p1"), QVariant(42), [&](const QVariant &result) {
        popped = result;
        ++resultCalls;
    });
    // The page exists as soon as push() returns; no event loop turn is needed.
    QCOMPARE(builds, 1);
    QPointer<QWidget> project = view.currentPage();
    QCOMPARE(project->property("id").toString(), QStringLiteral("p1"));
    QCOMPARE(project->property("extra").toInt(), 42);
    QCOMPARE(view.pages().size(), 2);
    QVERIFY(router.canPop());

    // Pushing a second page leaves the first one built once and alive below it.
    router.push(QStringLiteral("/projects/p2"));
    QCOMPARE(builds, 2);
    QVERIFY(project);
    // This entry was pushed without a callback, so its result goes nowhere. In particular it must
    // not reach the callback of the entry below, as the zero calls show.
    router.pop(QVariant(QStringLiteral("ignored")));
    QCOMPARE(view.currentPage(), project.data());
    QCOMPARE(builds, 2);
    QCOMPARE(resultCalls, 0);

    // Now the entry that owns the callback is popped, and its result arrives before pop() returns.
    QVERIFY(router.pop(QVariant(QStringLiteral("saved"))));
    QCOMPARE(resultCalls, 1);
    QCOMPARE(popped.toString(), QStringLiteral("saved"));
    QCOMPARE(view.currentPage(), dashboard.data());
    // Removed pages are released through a deferred delete, which no event loop runs here. Sending
    // those events by hand makes the QPointer check meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!project);
    QVERIFY(dashboard);

    // An entry removed by go() reports a null result.
    router.push(QStringLiteral("/projects/p3"), {}, [&](const QVariant &result) {
        popped = result;
        ++resultCalls;
    });
    router.go(QStringLiteral("/dashboard"));
    // The callback still runs exactly once, so code waiting for a result is not left hanging. The
    // null replaces "saved" from the earlier pop.
    QCOMPARE(resultCalls, 2);
    QVERIFY(popped.isNull());
}

void TestRouting::goReplacesStackAndKeepsUnchangedPages() {
    RouterConfig config;
    config.routes = sampleRoutes();
    Router router(config);
    RouterView view(&router);
    router.go(QStringLiteral("/projects/p1/cvr"));
    QCOMPARE(view.pages().size(), 2);
    // Both pages are kept in QPointers to compare identity after each navigation and, later, to
    // see that they were destroyed.
    QPointer<QWidget> parent = view.pages().first();
    QPointer<QWidget> cvr = view.pages().last();
    // Same parent, other child: the parent page stays, the child is rebuilt.
    router.go(QStringLiteral("/projects/p1/programme/builder"));
    // The parent entry has the same address in both stacks, so its widget is reused.
    QCOMPARE(view.pages().first(), parent.data());
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("builder"));
    // Another project: everything is rebuilt.
    router.go(QStringLiteral("/projects/p2/cvr"));
    // Compared before the deferred deletes are sent: while the old widget still exists, a new one
    // can't be given the same memory and pass for it.
    QVERIFY(view.pages().first() != parent.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!parent);
    // This page was already dropped when the builder page took its place; it was only waiting for
    // its deferred delete.
    QVERIFY(!cvr);

    // A page pushed with an extra, then gone to at its own address without it: the parent stays,
    // the page is built again without the extra and whoever pushed it hears a null result.
    router.go(QStringLiteral("/projects/p2"));
    parent = view.currentPage();
    QVariant result(QStringLiteral("unset"));
    int results = 0;
    router.push(QStringLiteral("/projects/p2/cvr"), QVariant(7), [&](const QVariant &value) {
        result = value;
        ++results;
    });
    // Held to show that the page built by go() is another widget, although its address is the
    // same.
    QPointer<QWidget> pushed = view.currentPage();
    QCOMPARE(pushed->property("extra").toInt(), 7);
    // The address matches the top entry, but the extra of 7 does not carry over, so the entry
    // counts as changed. Keeping the widget would show a page built from data this navigation did
    // not supply.
    router.go(QStringLiteral("/projects/p2/cvr"));
    // The parent comes from the nested route this time and not from the earlier go(), yet the
    // depth is the same as after the push.
    QCOMPARE(router.stack().size(), size_t(2));
    QCOMPARE(view.pages().first(), parent.data());
    QVERIFY(view.currentPage() != pushed.data());
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("cvr"));
    QVERIFY(!view.currentPage()->property("extra").isValid());
    // The pushed entry was replaced and not popped, which its callback hears once, as null.
    QCOMPARE(results, 1);
    QVERIFY(result.isNull());
}

void TestRouting::replaceSwapsTopPage() {
    RouterConfig config;
    config.routes = sampleRoutes();
    Router router(config);
    RouterView view(&router);
    // The stack is now the dashboard from the initial navigation with project p1 on top.
    router.push(QStringLiteral("/projects/p1"));
    QPointer<QWidget> first = view.currentPage();
    router.replace(QStringLiteral("/projects/p2"));
    // Still two entries: the top one was exchanged and the dashboard below it stayed, where push()
    // would have made three.
    QCOMPARE(router.stack().size(), size_t(2));
    QCOMPARE(router.currentLocation(), QStringLiteral("/projects/p2"));
    QCOMPARE(view.currentPage()->property("id").toString(), QStringLiteral("p2"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The replaced page is destroyed and not kept hidden.
    QVERIFY(!first);
}

void TestRouting::replaceKeepingPageMovesOnlyTheAddress() {
    RouterConfig config;
    config.routes = sampleRoutes();
    // Both mobile routes give their page the same name, so a name could not show whether the page
    // was rebuilt. The checks below compare the widget itself.
    config.routes.push_back(Route::page(QStringLiteral("/mobile"), pageNamed(QStringLiteral("mobile"))));
    Router router(config);
    RouterView view(&router);
    router.go(QStringLiteral("/mobile/projects/p1"));
    QPointer<QWidget> page = view.currentPage();
    // Watches from here on, so the navigation to p1 is not counted.
    QSignalSpy moved(&router, &Router::locationChanged);
    // Another choice on the same page, then back to the list: the page stays, the address follows.
    router.replaceKeepingPage(QStringLiteral("/mobile/projects/p2"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/mobile/projects/p2"));
    // The router's state follows the new address although the widget was built for p1, so a page
    // kept this way has to update its own content.
    QCOMPARE(router.currentState().param(QStringLiteral("id")), QStringLiteral("p2"));
    // The new address belongs to a different route, with its own builder, and the page is still
    // kept.
    router.replaceKeepingPage(QStringLiteral("/mobile"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/mobile"));
    // One signal for each of the two moves, so listeners that show the address stay in step.
    QCOMPARE(moved.size(), 2);
    QCOMPARE(router.stack().size(), size_t(1));
    // Sent before the check so that a delete already scheduled for the page would take effect and
    // be noticed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page);
    QCOMPARE(view.currentPage(), page.data());
    // An address that redirects opens what it leads to, as replace() does.
    router.replaceKeepingPage(QStringLiteral("/projects/p3/old-detail"));
    QCOMPARE(router.currentLocation(), QStringLiteral("/projects/p3"));
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("project"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page);
}

void TestRouting::unknownLocationShowsNotFoundPage() {
    RouterConfig config;
    config.routes = sampleRoutes();
    config.notFoundBuilder = [](const RouteState &state) { return namedPage(QStringLiteral("not-found"), state); };
    Router router(config);
    RouterView view(&router);
    // No route matches this path, and the query is there to show that the address is kept whole.
    router.go(QStringLiteral("/nowhere?x=1"));
    QCOMPARE(router.stack().back().kind, RouteEntry::Kind::NotFound);
    // The failed address stays current, so the user sees what was asked for, and the page's
    // builder receives the same address in its state.
    QCOMPARE(router.currentLocation(), QStringLiteral("/nowhere?x=1"));
    QCOMPARE(view.currentPage()->objectName(), QStringLiteral("not-found"));
    QCOMPARE(view.currentPage()->property("location").toString(), QStringLiteral("/nowhere?x=1"));
}

void TestRouting::redirectThatThrowsShowsErrorPage() {
    RouterConfig config;
    config.routes = sampleRoutes();
    config.redirect = [](const RouteState &state) -> std::optional<QString> {
        // Throws for one address only, so the constructor's own navigation to the initial page
        // succeeds.
        if (state.path == QStringLiteral("/login")) {
            throw std::runtime_error("no session");
        }
        return std::nullopt;
    };
    Router router(config);
    router.go(QStringLiteral("/login"));
    // The exception does not leave go(). It becomes an error entry, and its message is part of the
    // state's error text for the page to show.
    QCOMPARE(router.stack().back().kind, RouteEntry::Kind::Error);
    QVERIFY(router.currentState().error.contains(QStringLiteral("no session")));
}

void TestRouting::routerMayBeDeletedByAStackSlot() {
    RouterConfig config;
    config.routes = sampleRoutes();
    // Allocated on the heap because a slot deletes it during the test. The QPointer turns null
    // when that happens.
    auto *router = new Router(config);
    QPointer<Router> guard(router);
    // Gives the router an entry with a callback, so the go() below has a removed entry to report
    // as well as a new page to open.
    router->push(QStringLiteral("/projects/p1"), {}, [](const QVariant &) {});
    // Connected after the push so that only the go() below triggers it. The router is destroyed
    // inside its own signal, and go() must then return without touching its members.
    connect(router, &Router::stackChanged, router, [router] { delete router; });
    QSignalSpy location(router, &Router::locationChanged);
    router->go(QStringLiteral("/login"));
    QVERIFY(!guard);
    // The signal for the stack comes before the one for the address. With the router gone after
    // the first, the second must not be sent. The spy is an object of its own, so its count can
    // still be read.
    QCOMPARE(location.count(), 0);
}

PELLORIN_TEST_MAIN(TestRouting)
#include "test_routing.moc"
