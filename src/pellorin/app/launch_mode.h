#pragma once

#include "core/navigation/launch_address.h"

#include <QString>

#include <optional>

namespace pellorin {

// What a client's review link carries. A commercial review fills the project id, the token and,
// for one financial statement, its id.
struct ClientReviewLaunch {
    QString projectId;
    QString token;
    std::optional<QString> type;
    std::optional<QString> snagList;
    std::optional<QString> financialStatement;

    bool operator==(const ClientReviewLaunch &) const = default;
};

enum class LaunchMode { ClientReportPack, ClientActionReview, ClientCommercialReview, FullApp };

// The view the launch address asks for: a tokenised client link opens its single-purpose view,
// anything else (a desktop start included) the full application.
struct LaunchChoice {
    LaunchMode mode = LaunchMode::FullApp;
    QString reportPackToken;                  // ClientReportPack
    std::optional<ClientReviewLaunch> review; // ClientActionReview, ClientCommercialReview
};

LaunchChoice chooseLaunchMode(const QString &launchAddress);

// Where the full application opens for a launch address: its path with its query ("/site",
// "/mobile/projects/p1", "pellorin://open/site"), or none when the address names no screen (a bare
// desktop start, "/"), when it is a password or invitation link (the access redirect takes those to
// the password page) or when it is not an address. A link that carries a sign-in gives only its path,
// so that no credential becomes a visited location.
std::optional<QString> launchLocation(const QString &launchAddress);

namespace detail {

std::optional<QString> clientReportPackTokenFromUri(const QString &address);
std::optional<ClientReviewLaunch> clientActionReviewLaunchFromUri(const QString &address);
std::optional<ClientReviewLaunch> clientReviewLaunchFromUri(const QString &address);
std::optional<QString> actionReviewTypeForLaunch(const std::optional<QString> &value,
                                                 const std::optional<QString> &fallback = std::nullopt);
bool isActionReviewLaunchPath(const QString &firstSegment);
bool isActionReviewLaunchFragment(const QString &fragment);

} // namespace detail

} // namespace pellorin
