#pragma once

#include "routing/router.h"
#include "state/container.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace pellorin {

// What the route table hands a page: the match itself, the arguments the table computed for it
// (named as the page's parameters: "id", "from", "siteMode", "returnPath", "project", "token", ...)
// and the provider container of the app the page is made for (null for a page made on its own), for
// the few pages that need their services before they are placed in the app.
struct AppPageRequest {
    routing::RouteState state;
    QString page;
    QVariantMap args;
    QPointer<state::ProviderContainer> container = {};
};
using AppPageFactory = std::function<QWidget *(const AppPageRequest &)>;

// Pages join the route table by registering under their name ("DashboardPage", "LoginPage", ...):
// each feature registers its own pages with one register<Feature>Pages() that the app calls. A route
// whose page is not registered is left out of the router, so its address shows the not-found page.
void registerAppPage(const QString &page, AppPageFactory factory);
void unregisterAppPage(const QString &page);
bool isAppPageRegistered(const QString &page);
// The registered factory of `page`, empty when none is.
AppPageFactory appPageFactory(const QString &page);
// Every registered page, by name (the layout test renders each of them).
QStringList registeredAppPages();

} // namespace pellorin
