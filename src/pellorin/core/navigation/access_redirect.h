#pragma once

#include "state/container.h"

#include <QString>

#include <optional>

namespace pellorin {

// What the access redirect reads besides the address being opened.
struct AccessState {
    bool signedIn = false;
    bool platformAdmin = false;       // the signed-in user administers the platform
    bool supportingWorkspace = false; // a platform administrator is supporting a customer's workspace
    bool recoveryLaunch = false;      // the app was opened from a password-recovery or invitation link
};

// Runs before every navigation: where to go instead of `location` (a path with its query, as opened),
// or none to let it through.
std::optional<QString> accessRedirect(const QString &location, const AccessState &state);

// A recovery or invitation link: the launch query's `auth` is "reset-password" or "invite", or its
// `type` is "recovery" or "invite".
bool isRecoveryLaunch(const QString &launchAddress);

// A launch address's link intent is spent once it has been acted on (the new password set, or the
// way back to sign-in taken): from then on the address no longer leads to the password page.
void spendLaunchLinkIntent(state::ProviderContainer &container);

// Open to everyone: the preconstruction preview and the tokenised client review routes.
bool isPublicRoute(const QString &path);
bool isSignInPage(const QString &path);

// A `from` address the app may follow after sign-in: one of its own route paths, never an address
// that leaves it (a scheme, "//host", a backslash, or an escape that decodes to one of these).
bool isInternalRoutePath(const QString &from);

// Where a site-app sign-in returns to: `from` when it is a site-app address, else "/site".
QString mobileReturnPath(const std::optional<QString> &from);

// The return path of project pages opened from a dashboard breakdown.
std::optional<QString> dashboardBreakdownReturn(const std::optional<QString> &from, const std::optional<QString> &type);

} // namespace pellorin
