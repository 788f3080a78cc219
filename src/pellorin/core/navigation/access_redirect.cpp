/*
 * Decides whether a navigation may go ahead or must go to another address. accessRedirect is the
 * centre: it splits the path from the location, reads `from`, and applies its rules in a fixed
 * order in which the first match wins. The smaller functions classify paths, check return
 * addresses and recognise recovery links. No result means the location stands.
 */
#include "core/navigation/access_redirect.h"

#include "core/navigation/launch_address.h"
#include "routing/location.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace pellorin {

namespace {

// Cuts at the first `?` or `#`: "/login?from=/site" gives "/login".
QString pathOf(const QString &location) {
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    const auto end = location.indexOf(queryOrFragment);
    return end < 0 ? location : location.left(end);
}

// Requires a leading slash and refuses "//", backslashes and control characters anywhere in the
// text.
bool looksInternal(const QString &text) {
    if (!text.startsWith(QLatin1Char('/')) || text.contains(QLatin1String("//")) || text.contains(QLatin1Char('\\'))) {
        return false;
    }
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isInternalRoutePath(const QString &from) {
    // Checked as given and once decoded, so that "/%2F%2Fhost" cannot turn into "//host" later.
    return looksInternal(from) && looksInternal(QUrl::fromPercentEncoding(from.toUtf8()));
}

bool isPublicRoute(const QString &path) {
    static const QStringList exact{QStringLiteral("/intelligence-preview"), QStringLiteral("/pre-construction-preview"),
                                   QStringLiteral("/client-review")};
    static const QStringList prefixes{
        QStringLiteral("/client-commercial-review"), QStringLiteral("/client-rfi-schedule"),
        QStringLiteral("/client-action-tracker"),    QStringLiteral("/client-snag-list"),
        QStringLiteral("/trade-snag-list"),          QStringLiteral("/client-actions-review")};
    if (exact.contains(path)) {
        return true;
    }
    // Unlike the exact list, these also match longer paths, such as "/client-rfi-schedule/abc".
    for (const QString &prefix : prefixes) {
        if (path.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

bool isSignInPage(const QString &path) {
    return path == QLatin1String("/login") || path == QLatin1String("/site-login") ||
           path == QLatin1String("/sign-up") || path == QLatin1String("/reset-password");
}

// Either query value is enough, so `type=invite` counts without `auth`. An address that cannot be
// parsed is no recovery launch.
bool isRecoveryLaunch(const QString &launchAddress) {
    const auto address = LaunchAddress::parse(launchAddress);
    if (!address) {
        return false;
    }
    const auto auth = address->queryValue(QStringLiteral("auth"));
    const auto type = address->queryValue(QStringLiteral("type"));
    return auth == QLatin1String("reset-password") || auth == QLatin1String("invite") ||
           type == QLatin1String("recovery") || type == QLatin1String("invite");
}

// Clears the stored address only when it is a recovery link; any other launch address stays
// readable.
void spendLaunchLinkIntent(state::ProviderContainer &container) {
    if (isRecoveryLaunch(container.read(launchAddressProvider))) {
        state::setState(container, launchAddressProvider, QString());
    }
}

// Accepts a short list of return paths: "/mobile?tab=1" is kept, while "/mobile/other" or no value
// gives "/site".
QString mobileReturnPath(const std::optional<QString> &from) {
    if (from && (*from == QLatin1String("/site") || *from == QLatin1String("/mobile") ||
                 from->startsWith(QLatin1String("/mobile?")) || from->startsWith(QLatin1String("/mobile/projects/")))) {
        return *from;
    }
    return QStringLiteral("/site");
}

std::optional<QString> dashboardBreakdownReturn(const std::optional<QString> &from,
                                                const std::optional<QString> &type) {
    // An absent `from` compares unequal to the text, so it also gives no return address.
    if (from != QLatin1String("dashboard-breakdown")) {
        return std::nullopt;
    }
    return type ? QStringLiteral("/dashboard?breakdown=") + *type : QStringLiteral("/dashboard");
}

std::optional<QString> accessRedirect(const QString &location, const AccessState &state) {
    const QString path = pathOf(location);
    // Read the way the router reads it, so the redirect and the sign-in page see the same `from`.
    const auto from = routing::parseLocation(location).queryValue(QStringLiteral("from"));
    const bool publicRoute = isPublicRoute(path);
    const bool signInPage = isSignInPage(path);

    // Comes before the sign-in check, so it holds signed in or not. The page itself is exempt, or
    // it would redirect to itself.
    if (state.recoveryLaunch && path != QLatin1String("/reset-password")) {
        return QStringLiteral("/reset-password");
    }
    if (!state.signedIn) {
        if (signInPage || publicRoute) {
            return std::nullopt;
        }
        // Encodes the whole location so that its own query stays inside `from`: "/projects?id=4"
        // becomes "/login?from=%2Fprojects%3Fid%3D4".
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(location));
        const bool site = path == QLatin1String("/site") || path == QLatin1String("/mobile") ||
                          path.startsWith(QLatin1String("/mobile/projects/"));
        return (site ? QStringLiteral("/site-login?from=") : QStringLiteral("/login?from=")) + encoded;
    }
    // A signed-in user may stay on the reset page; sending them away would bounce against the
    // recovery rule above.
    if (signInPage && path != QLatin1String("/reset-password")) {
        // Tested before the administrator rule, so this page leads to a site or mobile path for
        // administrators too.
        if (path == QLatin1String("/site-login")) {
            return mobileReturnPath(from);
        }
        if (state.platformAdmin) {
            return QStringLiteral("/admin");
        }
        // Returning to "/login" or "/sign-up" would land on a sign-in page again, so both fall
        // back to the dashboard.
        if (!from || !isInternalRoutePath(*from) || *from == QLatin1String("/login") ||
            *from == QLatin1String("/sign-up")) {
            return QStringLiteral("/dashboard");
        }
        return *from;
    }
    // Keeps a platform administrator on "/admin" unless a workspace is being supported; public
    // routes stay open to them.
    if (!publicRoute && state.platformAdmin && !state.supportingWorkspace && path != QLatin1String("/admin")) {
        return QStringLiteral("/admin");
    }
    return std::nullopt;
}

} // namespace pellorin
