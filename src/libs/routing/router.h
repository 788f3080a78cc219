#pragma once

#include "routing/location.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace pellorin::routing {

class Router;

// What a page builder or a redirect receives about the address being opened.
struct RouteState {
    QString location;                       // normalised address: path plus encoded query
    QString path;                           // path part, still percent-encoded
    QString pattern;                        // full pattern of the matched route; empty when none matched
    QHash<QString, QString> pathParameters; // ":id" -> decoded segment
    QueryItems queryItems;                  // decoded, in address order
    QVariant extra;                         // the object the navigating screen passed along, if any
    QString error;                          // set only for the error page
    Router *router = nullptr;

    // Path parameter `name`; empty when the pattern has none of that name.
    QString param(const QString &name) const { return pathParameters.value(name); }
    // Last query value named `name`, or none.
    std::optional<QString> query(const QString &name) const;
    // Every query value named `name`, in order.
    QStringList queryAll(const QString &name) const;
};

// Builds the page of a route. The RouterView owns the widget it returns.
using PageBuilder = std::function<QWidget *(const RouteState &)>;
// Returns the address to go to instead, or none to stay.
using RouteRedirect = std::function<std::optional<QString>(const RouteState &)>;

// One entry of the route table: a pattern ("/projects/:id", or a relative "cvr" under a parent),
// a page builder and/or a redirect, and child routes whose patterns continue the parent's.
struct Route {
    QString path;
    PageBuilder builder;
    RouteRedirect redirect;
    std::vector<Route> routes;

    static Route page(QString path, PageBuilder builder, std::vector<Route> children = {});
    // A pure alias: always redirects to `target`.
    static Route alias(QString path, QString target);
    // A redirect computed from the match (e.g. from its path parameters).
    static Route redirecting(QString path, RouteRedirect redirect);
};

struct RouterConfig {
    std::vector<Route> routes;
    QString initialLocation = QStringLiteral("/");
    // Consulted before every navigation and on refresh(); route redirects run after it.
    RouteRedirect redirect;
    // More redirects than this in one navigation show the error page.
    int redirectLimit = 5;
    // Page for an address that matches no route (default: a plain message).
    PageBuilder notFoundBuilder;
    // Page for a navigation that failed, e.g. too many redirects (default: a plain message).
    PageBuilder errorBuilder;
};

// One page on the navigation stack.
struct RouteEntry {
    enum class Kind { Page, NotFound, Error };
    quint64 id = 0; // unique per entry; a page is built once per id
    Kind kind = Kind::Page;
    RouteState state;
    int routeIndex = -1; // internal: index of the compiled route
    std::function<void(const QVariant &)> onResult;
};

// URL router: matches addresses against the route table, runs redirects, keeps the page stack.
// It builds no widgets itself; RouterView shows the stack.
//
//     RouterConfig config;
//     config.routes = {
//         Route::alias("/", "/dashboard"),
//         Route::page("/dashboard", [](const RouteState &) { return new DashboardPage; }),
//         Route::page("/projects/:id", [](const RouteState &s) { return new ProjectPage(s.param("id")); },
//                     {Route::page("cvr", [](const RouteState &s) { return new CvrPage(s.param("id")); })}),
//     };
//     config.redirect = [&](const RouteState &s) -> std::optional<QString> {
//         if (!signedIn && s.path != "/login")
//             return buildLocation("/login", {{"from", s.location}}); // "/login?from=%2Fprojects%2Fp1"
//         return std::nullopt;
//     };
//     auto *router = new Router(config, parent);   // opens config.initialLocation at once
//     auto *view = new RouterView(router);
//
// Redirects: the top-level one first, then the matched route's own; each answer starts the
// matching again. A redirect to the address being opened counts as none. More than
// redirectLimit redirects in one navigation (or a redirect that throws) ends on the error page.
// Everything runs on the UI thread; signals are emitted synchronously.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject *parent = nullptr);
    ~Router() override;

    // Replaces the stack with the route chain of `location` (parent pages under the leaf).
    void go(const QString &location, const QVariant &extra = {});
    // Puts the page of `location` on top. `onResult` receives what pop() passes, or a null
    // QVariant when the entry leaves the stack any other way.
    void push(const QString &location, const QVariant &extra = {}, std::function<void(const QVariant &)> onResult = {});
    // Replaces the top page with the page of `location`.
    void replace(const QString &location, const QVariant &extra = {});
    // Moves the top entry to `location` and keeps its page, for a page that follows its own address
    // (another choice on the same screen). When the address does not open a page as asked (a
    // redirect, an unknown address) it acts as replace().
    void replaceKeepingPage(const QString &location, const QVariant &extra = {});
    // Removes the top page; false (and nothing happens) when it is the only one.
    bool pop(const QVariant &result = {});
    bool canPop() const { return m_stack.size() > 1; }
    // Runs the redirects again for the current address (call when sign-in state changes).
    void refresh();

    QString currentLocation() const;
    const RouteState &currentState() const;
    const std::vector<RouteEntry> &stack() const { return m_stack; }

    // Builds the widget of a stack entry (RouterView calls it once per entry).
    QWidget *buildPage(const RouteEntry &entry) const;

    // Matching only, without redirects: the state for `location` or none when no route matches.
    std::optional<RouteState> match(const QString &location) const;

Q_SIGNALS:
    void stackChanged();
    void locationChanged(const QString &location);

private:
    struct CompiledRoute {
        QString pattern;
        QStringList segments;
        PageBuilder builder;
        RouteRedirect redirect;
        int parent = -1;
    };
    struct Resolution {
        RouteEntry::Kind kind = RouteEntry::Kind::Page;
        int routeIndex = -1;
        RouteState state;
    };

    void compile(const std::vector<Route> &routes, const QStringList &prefix, int parent);
    int matchPath(const QString &path, QHash<QString, QString> &params) const;
    RouteState stateFor(const QString &location, const QVariant &extra) const;
    Resolution resolve(const QString &location, const QVariant &extra) const;
    RouteEntry entryFor(const Resolution &resolution, int routeIndex) const;
    std::vector<RouteEntry> chainFor(const Resolution &resolution) const;
    void setStack(std::vector<RouteEntry> stack, std::vector<RouteEntry> removed);
    void applyGo(const Resolution &resolution);

    RouterConfig m_config;
    std::vector<CompiledRoute> m_routes;
    std::vector<RouteEntry> m_stack;
    mutable quint64 m_nextId = 1;
};

} // namespace pellorin::routing
