#pragma once

#include "core/navigation/access_redirect.h"
#include "core/navigation/launch_address.h"
#include "core/navigation/page_registry.h"
#include "routing/router.h"
#include "state/provider.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace pellorin {

// One row of the route table: a page with its arguments, or a redirect.
struct AppRouteEntry {
    QString path;
    QString page; // empty for a redirect
    std::function<QVariantMap(const routing::RouteState &)> args;
    routing::RouteRedirect redirect;
};

// Every address the app answers, in declaration order.
const std::vector<AppRouteEntry> &appRouteTable();

// The router's routes: every redirect of the table and the pages that are registered, made for the
// app of `container` (handed to the pages, see AppPageRequest).
std::vector<routing::Route> appRoutes(state::ProviderContainer *container = nullptr);

// The sign-in state a router is built from.
struct AppAccess {
    std::optional<QString> userId;
    bool platformAdmin = false; // false too while the answer has not arrived
    std::optional<QString> supportWorkspaceId;

    bool operator==(const AppAccess &) const = default;
};

// Whether the signed-in user administers the platform, as last answered for that user; false until
// the answer arrives (the router is then rebuilt). The app view keeps it beside the router.
inline const state::StateProvider<bool> platformAdminAnswerProvider{
    [](state::Ref &) { return false; }, state::Lifetime::KeepAlive, QStringLiteral("platformAdminAnswer")};

// A router over appRoutes(container) with the access redirect, starting at `initialLocation`.
std::shared_ptr<routing::Router> createAppRouter(const AppAccess &access, const QString &launchAddress,
                                                 const QString &initialLocation = QStringLiteral("/"),
                                                 state::ProviderContainer *container = nullptr);

// The app's router; a new one whenever the signed-in user (signedInUserIdProvider), the supported
// workspace (supportWorkspaceIdProvider) or the administrator answer changes. The app view moves each new router to where the previous one was.
extern const state::Provider<std::shared_ptr<routing::Router>> appRouterProvider;

} // namespace pellorin
