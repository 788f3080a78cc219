/*
 * Turns addresses into a stack of page entries. The constructor flattens the route tree into
 * m_routes, and indexes into that list link a route to its parent and an entry to its route. go,
 * push, replace and refresh resolve an address, which follows redirects and ends in a page, a
 * not-found or an error result, then build entries from it. The new stack goes to setStack, which
 * stores it before it emits signals and runs result callbacks. buildPage makes the widget for an
 * entry.
 */
#include "routing/router.h"

#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace pellorin::routing {

namespace {

QStringList splitSegments(const QString &path) { return path.split(u'/', Qt::SkipEmptyParts); }

QWidget *messagePage(const QString &text) {
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

std::optional<QString> RouteState::query(const QString &name) const {
    std::optional<QString> found;
    for (const auto &item : queryItems) {
        if (item.first == name) {
            found = item.second;
        }
    }
    return found;
}

QStringList RouteState::queryAll(const QString &name) const {
    QStringList values;
    for (const auto &item : queryItems) {
        if (item.first == name) {
            values.append(item.second);
        }
    }
    return values;
}

Route Route::page(QString path, PageBuilder builder, std::vector<Route> children) {
    Route route;
    route.path = std::move(path);
    route.builder = std::move(builder);
    route.routes = std::move(children);
    return route;
}

// The target is returned as it stands: a ":id" in it is not filled in, and the query of the opened
// address is not carried over.
Route Route::alias(QString path, QString target) {
    Route route;
    route.path = std::move(path);
    route.redirect = [target = std::move(target)](const RouteState &) { return std::optional<QString>(target); };
    return route;
}

Route Route::redirecting(QString path, RouteRedirect redirect) {
    Route route;
    route.path = std::move(path);
    route.redirect = std::move(redirect);
    return route;
}

Router::Router(RouterConfig config, QObject *parent) : QObject(parent), m_config(std::move(config)) {
    compile(m_config.routes, {}, -1);
    applyGo(resolve(m_config.initialLocation, {}));
}

Router::~Router() = default;

// Walks depth first and appends a route before its children, so a parent's index is always lower
// than its child's. A child path is joined to the prefix: ":id" under "/projects" gives the
// pattern "/projects/:id". A child path starting with "/" ignores the prefix but still has the
// enclosing route as its parent.
void Router::compile(const std::vector<Route> &routes, const QStringList &prefix, int parent) {
    for (const Route &route : routes) {
        QStringList segments =
            route.path.startsWith(u'/') ? splitSegments(route.path) : prefix + splitSegments(route.path);
        CompiledRoute compiled;
        compiled.pattern = u'/' + segments.join(u'/');
        compiled.segments = segments;
        compiled.builder = route.builder;
        compiled.redirect = route.redirect;
        compiled.parent = parent;
        m_routes.push_back(std::move(compiled));
        const int index = int(m_routes.size()) - 1;
        compile(route.routes, segments, index);
    }
}

// The first route that fits wins, in the order compile stored them, so "/projects/new" must be
// declared ahead of "/projects/:id" to be reached. Literal segments are compared in their encoded
// form. params is written only on a match.
int Router::matchPath(const QString &path, QHash<QString, QString> &params) const {
    const QStringList segments = splitSegments(path);
    for (int i = 0; i < int(m_routes.size()); ++i) {
        const CompiledRoute &route = m_routes[i];
        if (route.segments.size() != segments.size()) {
            continue;
        }
        QHash<QString, QString> found;
        bool ok = true;
        for (qsizetype s = 0; s < segments.size() && ok; ++s) {
            const QString &want = route.segments[s];
            if (want.startsWith(u':')) {
                // Decoding after the split keeps "a%2Fb" one segment, with the value "a/b".
                found.insert(want.mid(1), QUrl::fromPercentEncoding(segments[s].toUtf8()));
            } else {
                ok = want == segments[s];
            }
        }
        if (ok) {
            params = std::move(found);
            return i;
        }
    }
    return -1;
}

RouteState Router::stateFor(const QString &location, const QVariant &extra) const {
    const ParsedLocation parsed = parseLocation(location);
    RouteState state;
    state.path = parsed.path;
    state.queryItems = parsed.query;
    state.location = buildLocation(parsed.path, parsed.query);
    state.extra = extra;
    state.router = const_cast<Router *>(this);
    return state;
}

// Looks the address up without running redirects, so a route that only redirects counts as a match
// as well.
std::optional<RouteState> Router::match(const QString &location) const {
    RouteState state = stateFor(location, {});
    const int index = matchPath(state.path, state.pathParameters);
    if (index < 0) {
        return std::nullopt;
    }
    state.pattern = m_routes[index].pattern;
    return state;
}

// Each round asks the config's redirect first, even for an address that no route matches, and the
// route's own redirect only when the first gave none. A target starts a new round with the same
// extra, until a round yields no target, the limit is passed or a redirect throws a
// std::exception.
Router::Resolution Router::resolve(const QString &location, const QVariant &extra) const {
    QString next = location;
    int redirects = 0;
    Resolution resolution;
    while (true) {
        RouteState state = stateFor(next, extra);
        const int index = matchPath(state.path, state.pathParameters);
        if (index >= 0) {
            state.pattern = m_routes[index].pattern;
        }
        std::optional<QString> target;
        try {
            if (m_config.redirect) {
                target = m_config.redirect(state);
            }
            // A redirect to the address being opened counts as none; a rule that sends everything
            // to "/login" would otherwise loop on "/login" itself until the limit. The target is
            // normalised first, so "/login/" is caught too.
            if (target && normaliseLocation(*target) == state.location) {
                target.reset();
            }
            if (!target && index >= 0 && m_routes[index].redirect) {
                target = m_routes[index].redirect(state);
                if (target && normaliseLocation(*target) == state.location) {
                    target.reset();
                }
            }
        } catch (const std::exception &error) {
            resolution.kind = RouteEntry::Kind::Error;
            resolution.state = state;
            resolution.state.error =
                QStringLiteral("Could not open %1: %2").arg(state.location, QString::fromUtf8(error.what()));
            return resolution;
        }
        if (target) {
            // With a limit of 5, five redirects are followed and the sixth ends in this error.
            if (++redirects > m_config.redirectLimit) {
                resolution.kind = RouteEntry::Kind::Error;
                resolution.state = state;
                resolution.state.error = QStringLiteral("Too many redirects (more than %1) while opening %2.")
                                             .arg(m_config.redirectLimit)
                                             .arg(normaliseLocation(location));
                return resolution;
            }
            next = *target;
            continue;
        }
        resolution.state = state;
        if (index < 0) {
            resolution.kind = RouteEntry::Kind::NotFound;
        } else if (!m_routes[index].builder) {
            resolution.kind = RouteEntry::Kind::Error;
            resolution.state.error = QStringLiteral("The address %1 has no page.").arg(state.location);
        } else {
            resolution.kind = RouteEntry::Kind::Page;
            resolution.routeIndex = index;
        }
        return resolution;
    }
}

// Takes a new id on each call. The resolved state is kept whole unless routeIndex names a parent,
// whose state is cut down to its own address.
RouteEntry Router::entryFor(const Resolution &resolution, int routeIndex) const {
    RouteEntry entry;
    entry.id = m_nextId++;
    entry.kind = resolution.kind;
    entry.state = resolution.state;
    entry.routeIndex = routeIndex;
    if (routeIndex >= 0 && routeIndex != resolution.routeIndex) {
        // A parent page of the chain: its own address, filled with the matched parameters.
        const CompiledRoute &route = m_routes[routeIndex];
        QStringList segments;
        for (const QString &segment : route.segments) {
            segments.append(segment.startsWith(u':')
                                ? QString::fromUtf8(QUrl::toPercentEncoding(resolution.state.param(segment.mid(1))))
                                : segment);
        }
        // For "/projects/p1/cvr?x=1", a parent "/projects/:id" gets "/projects/p1" with no query
        // or extra. applyGo compares location and extra, so the parent entry stays the same when
        // only the child's query changes.
        entry.state.path = u'/' + segments.join(u'/');
        entry.state.location = entry.state.path;
        entry.state.queryItems.clear();
        entry.state.pattern = route.pattern;
        entry.state.extra = QVariant();
    }
    return entry;
}

std::vector<RouteEntry> Router::chainFor(const Resolution &resolution) const {
    if (resolution.kind != RouteEntry::Kind::Page) {
        return {entryFor(resolution, -1)};
    }
    // Walks up the parent links and inserts at the front, which puts the outermost ancestor first.
    // Ancestors without a builder have no page and are left out.
    std::vector<int> indexes;
    for (int i = m_routes[resolution.routeIndex].parent; i >= 0; i = m_routes[i].parent) {
        if (m_routes[i].builder) {
            indexes.insert(indexes.begin(), i);
        }
    }
    indexes.push_back(resolution.routeIndex);
    std::vector<RouteEntry> chain;
    for (int index : indexes) {
        chain.push_back(entryFor(resolution, index));
    }
    return chain;
}

void Router::setStack(std::vector<RouteEntry> stack, std::vector<RouteEntry> removed) {
    const QString before = m_stack.empty() ? QString() : m_stack.back().state.location;
    // The new stack is in place before the signals, so a slot that asks for the current location
    // sees the new one.
    m_stack = std::move(stack);
    // A slot may delete the router (the app view replaces it when the signed-in user changes).
    const QPointer<Router> self(this);
    Q_EMIT stackChanged();
    if (!self) {
        return;
    }
    const QString after = currentLocation();
    if (after != before) {
        Q_EMIT locationChanged(after);
    }
    // Whoever waited on a dropped entry gets an empty value. The loop uses only the parameter, not
    // the router's members.
    for (auto &entry : removed) {
        if (entry.onResult) {
            entry.onResult(QVariant());
        }
    }
}

// Replaces the stack with the parent chain of the address, but keeps the leading entries that
// match. Going from "/projects", "/projects/p1" to "/projects/p2" keeps the first entry and
// replaces the second. Everything after the first difference is removed, pushed entries included.
void Router::applyGo(const Resolution &resolution) {
    std::vector<RouteEntry> chain = chainFor(resolution);
    // Entries that stay the same keep their id, so their pages are not built again.
    std::vector<RouteEntry> removed;
    size_t kept = 0;
    while (kept < chain.size() && kept < m_stack.size()) {
        const RouteEntry &old = m_stack[kept];
        const RouteEntry &fresh = chain[kept];
        if (old.kind != fresh.kind || old.routeIndex != fresh.routeIndex ||
            old.state.location != fresh.state.location || old.state.extra != fresh.state.extra) {
            break;
        }
        chain[kept] = old;
        ++kept;
    }
    for (size_t i = kept; i < m_stack.size(); ++i) {
        removed.push_back(std::move(m_stack[i]));
    }
    setStack(std::move(chain), std::move(removed));
}

void Router::go(const QString &location, const QVariant &extra) { applyGo(resolve(location, extra)); }

// Adds a single entry without the parents of its route, also for a not-found or error result.
// onResult is called later by pop with its result, or by setStack with an empty value when go or
// replace drops the entry.
void Router::push(const QString &location, const QVariant &extra, std::function<void(const QVariant &)> onResult) {
    const Resolution resolution = resolve(location, extra);
    RouteEntry entry = entryFor(resolution, resolution.routeIndex);
    entry.onResult = std::move(onResult);
    std::vector<RouteEntry> stack = m_stack;
    stack.push_back(std::move(entry));
    setStack(std::move(stack), {});
}

void Router::replace(const QString &location, const QVariant &extra) {
    const Resolution resolution = resolve(location, extra);
    std::vector<RouteEntry> stack = m_stack;
    std::vector<RouteEntry> removed;
    if (!stack.empty()) {
        removed.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    stack.push_back(entryFor(resolution, resolution.routeIndex));
    setStack(std::move(stack), std::move(removed));
}

void Router::replaceKeepingPage(const QString &location, const QVariant &extra) {
    const Resolution resolution = resolve(location, extra);
    const bool asAsked =
        resolution.kind == RouteEntry::Kind::Page && resolution.state.location == stateFor(location, extra).location;
    // The entry is kept only if the address leads to a page without being redirected elsewhere;
    // otherwise replace resolves it again and swaps the entry for one with a new id.
    if (m_stack.empty() || m_stack.back().kind != RouteEntry::Kind::Page || !asAsked) {
        replace(location, extra);
        return;
    }
    std::vector<RouteEntry> stack = m_stack;
    RouteEntry &top = stack.back();
    // The entry keeps its id, so the view keeps its page; whoever waits for it keeps waiting.
    top.state = resolution.state;
    top.routeIndex = resolution.routeIndex;
    setStack(std::move(stack), {});
}

bool Router::pop(const QVariant &result) {
    if (!canPop()) {
        return false;
    }
    std::vector<RouteEntry> stack = m_stack;
    RouteEntry top = std::move(stack.back());
    stack.pop_back();
    // Taken out of the entry and not passed on as removed, so the caller hears the real result
    // rather than an empty value. As a local it can still be called when a slot has deleted the
    // router.
    auto onResult = std::move(top.onResult);
    setStack(std::move(stack), {});
    if (onResult) {
        onResult(result);
    }
    return true;
}

// Resolves the top address again, since redirects may now answer differently. If the outcome is
// the same the stack is untouched; otherwise applyGo rebuilds it as a parent chain.
void Router::refresh() {
    if (m_stack.empty()) {
        applyGo(resolve(m_config.initialLocation, {}));
        return;
    }
    const RouteEntry &top = m_stack.back();
    const Resolution resolution = resolve(top.state.location, top.state.extra);
    if (resolution.kind == top.kind && resolution.routeIndex == top.routeIndex &&
        resolution.state.location == top.state.location) {
        return;
    }
    applyGo(resolution);
}

QString Router::currentLocation() const { return m_stack.empty() ? QString() : m_stack.back().state.location; }

// The reference points into the stack, so it must not be held across a navigation.
const RouteState &Router::currentState() const {
    static const RouteState empty;
    return m_stack.empty() ? empty : m_stack.back().state;
}

// A page entry without a usable builder leaves the switch and ends in the error page, like an
// error entry. The fallback labels have no parent, so the caller has to take ownership.
QWidget *Router::buildPage(const RouteEntry &entry) const {
    switch (entry.kind) {
    case RouteEntry::Kind::Page:
        if (entry.routeIndex >= 0 && entry.routeIndex < int(m_routes.size()) && m_routes[entry.routeIndex].builder) {
            return m_routes[entry.routeIndex].builder(entry.state);
        }
        break;
    case RouteEntry::Kind::NotFound:
        if (m_config.notFoundBuilder) {
            return m_config.notFoundBuilder(entry.state);
        }
        return messagePage(QStringLiteral("Page not found: %1").arg(entry.state.location));
    case RouteEntry::Kind::Error: break;
    }
    if (m_config.errorBuilder) {
        return m_config.errorBuilder(entry.state);
    }
    return messagePage(entry.state.error.isEmpty() ? QStringLiteral("This page could not be opened.")
                                                   : entry.state.error);
}

} // namespace pellorin::routing
