/*
 * Reads the address the app was launched with and decides whether it opens a report pack, an
 * action review or a commercial review. chooseLaunchMode() tries the three parsers in that order
 * and the first one to answer wins. Each looks at the address itself before its fragment; the
 * review parsers know both a query form and a path form, and need a project and a token that is
 * not blank. launchLocation() works apart from them and turns an ordinary address into a path with
 * its query.
 */
#include "app/launch_mode.h"

#include "backend/auth_client.h"
#include "core/navigation/access_redirect.h"

#include <QStringList>
#include <QUrl>

namespace pellorin {

namespace detail {

namespace {

// Shared by the path test and the fragment test, so a path added here is accepted in both places.
// Its review type comes from the table in actionReviewTypeForLaunch(), which needs an entry as
// well if the path is to fix the type.
const QStringList &actionReviewPaths() {
    static const QStringList paths{QStringLiteral("client-actions-review"), QStringLiteral("client-rfi-schedule"),
                                   QStringLiteral("client-action-tracker"), QStringLiteral("client-snag-list"),
                                   QStringLiteral("trade-snag-list")};
    return paths;
}

// Treats a missing value and a blank one alike, so callers have a single case to test.
std::optional<QString> trimmedNonEmpty(const std::optional<QString> &value) {
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Unlike trimmedNonEmpty(), this keeps a blank value as an empty string, so a key without a value
// stays distinct from an absent key.
std::optional<QString> snagListOf(const LaunchAddress &address) {
    const auto value = address.queryValue(QStringLiteral("snagList"));
    return value ? std::optional<QString>(value->trimmed()) : std::nullopt;
}

// The path form of an action review, read from an address (the launch address or its fragment).
std::optional<ClientReviewLaunch> actionReviewFromPath(const LaunchAddress &address) {
    const QStringList segments = address.pathSegments();
    if (segments.size() < 2 || !isActionReviewLaunchPath(segments.first())) {
        return std::nullopt;
    }
    const auto token = trimmedNonEmpty(address.queryValue(QStringLiteral("token")));
    if (!token) {
        return std::nullopt;
    }
    // A path that names a type decides it ahead of the `type` value:
    // "/client-snag-list/p1?token=abc" gives project "p1", token "abc" and type "snag".
    return ClientReviewLaunch{segments.at(1), *token,
                              actionReviewTypeForLaunch(segments.first(), address.queryValue(QStringLiteral("type"))),
                              snagListOf(address)};
}

std::optional<ClientReviewLaunch> commercialReviewFromPath(const LaunchAddress &address) {
    const QStringList segments = address.pathSegments();
    if (segments.size() < 2 || segments.first() != QLatin1String("client-commercial-review")) {
        return std::nullopt;
    }
    const auto token = trimmedNonEmpty(address.queryValue(QStringLiteral("token")));
    if (!token) {
        return std::nullopt;
    }
    // The two empty values are the action type and the snag list, which a commercial review does
    // not use. The financial statement is optional, and a blank one counts as absent.
    return ClientReviewLaunch{segments.at(1), *token, std::nullopt, std::nullopt,
                              trimmedNonEmpty(address.queryValue(QStringLiteral("financialStatement")))};
}

} // namespace

// Maps the spellings used in paths and `type` values to one type name: " Snags " is trimmed and
// lowered to "snags" and gives "snag". The fallback is returned when the value is absent or not in
// the table.
std::optional<QString> actionReviewTypeForLaunch(const std::optional<QString> &value,
                                                 const std::optional<QString> &fallback) {
    if (!value) {
        return fallback;
    }
    const QString normalised = value->trimmed().toLower();
    // Names must be in lower case here, because the value is lowered before the lookup.
    static const QList<QPair<QStringList, QString>> table{
        {{"client-rfi-schedule", "rfi", "rfis"}, "rfi"},
        {{"client-action-tracker", "action", "actions"}, "action"},
        {{"client-snag-list", "snag", "snags", "snag-list"}, "snag"},
        {{"trade-snag-list", "trade-snag", "trade-snags"}, "trade-snag"},
    };
    for (const auto &[names, type] : table) {
        if (names.contains(normalised)) {
            return type;
        }
    }
    return fallback;
}

bool isActionReviewLaunchPath(const QString &firstSegment) { return actionReviewPaths().contains(firstSegment); }

bool isActionReviewLaunchFragment(const QString &fragment) {
    for (const QString &path : actionReviewPaths()) {
        // The closing slash makes the segment match whole and requires something to follow:
        // "/client-snag-list/p1" passes, "/client-snag-list" does not.
        if (fragment.startsWith(QLatin1Char('/') + path + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

std::optional<QString> clientReportPackTokenFromUri(const QString &text) {
    const auto address = LaunchAddress::parse(text);
    if (!address) {
        return std::nullopt;
    }
    if (auto token = trimmedNonEmpty(address->queryValue(QStringLiteral("clientReportPack")))) {
        return token;
    }
    // The fragment is read as an address of its own, so a token in the query of a route after the
    // "#" is found too. The address's own query has already been tried and takes precedence.
    const auto inner = LaunchAddress::parse(address->fragment().trimmed());
    if (!inner) {
        return std::nullopt;
    }
    return trimmedNonEmpty(inner->queryValue(QStringLiteral("clientReportPack")));
}

std::optional<ClientReviewLaunch> clientActionReviewLaunchFromUri(const QString &text) {
    const auto address = LaunchAddress::parse(text);
    if (!address) {
        return std::nullopt;
    }
    // Query form: the first key present names the project; a key other than the generic one also
    // fixes the type, ahead of any `type` value.
    static const QList<QPair<QString, QString>> keys{
        {"clientActionsReview", QString()},
        {"clientRfiSchedule", "client-rfi-schedule"},
        {"clientActionTracker", "client-action-tracker"},
        {"clientSnagList", "client-snag-list"},
        {"tradeSnagList", "trade-snag-list"},
    };
    std::optional<QString> projectId;
    // Keys are tried in the order of the list, not of the address. The search stops at the first
    // key present even if its value is blank; the project test below then fails and the path forms
    // are tried.
    for (const auto &[key, type] : keys) {
        if (const auto value = address->queryValue(key)) {
            projectId = value;
            break;
        }
    }
    const auto token = trimmedNonEmpty(address->queryValue(QStringLiteral("token")));
    if (const auto project = trimmedNonEmpty(projectId); project && token) {
        std::optional<QString> typeValue;
        // A separate pass, because the key that names the project need not be the one that fixes
        // the type. With clientActionsReview=p1 and clientSnagList=p2 the project is "p1" and the
        // type is "snag".
        for (const auto &[key, type] : keys) {
            if (!type.isEmpty() && address->hasQueryValue(key)) {
                typeValue = type;
                break;
            }
        }
        if (!typeValue) {
            typeValue = address->queryValue(QStringLiteral("type"));
        }
        return ClientReviewLaunch{*project, *token, actionReviewTypeForLaunch(typeValue), snagListOf(*address)};
    }
    if (auto launch = actionReviewFromPath(*address)) {
        return launch;
    }
    const QString fragment = address->fragment().trimmed();
    // The fragment is parsed only if it starts with a known path:
    // "/client-rfi-schedule/p1?token=abc" after the "#" gives project "p1" and type "rfi".
    if (isActionReviewLaunchFragment(fragment)) {
        if (const auto inner = LaunchAddress::parse(fragment)) {
            return actionReviewFromPath(*inner);
        }
    }
    return std::nullopt;
}

std::optional<ClientReviewLaunch> clientReviewLaunchFromUri(const QString &text) {
    const auto address = LaunchAddress::parse(text);
    if (!address) {
        return std::nullopt;
    }
    const auto project = trimmedNonEmpty(address->queryValue(QStringLiteral("clientReview")));
    const auto token = trimmedNonEmpty(address->queryValue(QStringLiteral("token")));
    // If either is missing the query form is dropped without an error, and the path forms below
    // still get their turn.
    if (project && token) {
        return ClientReviewLaunch{*project, *token, std::nullopt, std::nullopt,
                                  trimmedNonEmpty(address->queryValue(QStringLiteral("financialStatement")))};
    }
    if (auto launch = commercialReviewFromPath(*address)) {
        return launch;
    }
    const QString fragment = address->fragment().trimmed();
    if (fragment.startsWith(QLatin1String("/client-commercial-review/"))) {
        if (const auto inner = LaunchAddress::parse(fragment)) {
            return commercialReviewFromPath(*inner);
        }
    }
    return std::nullopt;
}

} // namespace detail

// Returns nothing for a blank or unreadable address, a recovery launch, or a path that is empty,
// just "/" or without a leading slash.
std::optional<QString> launchLocation(const QString &launchAddress) {
    const QString text = launchAddress.trimmed();
    if (text.isEmpty() || !LaunchAddress::parse(text) || isRecoveryLaunch(text)) {
        return std::nullopt;
    }
    const QUrl url(text);
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString path = url.path();
    if (path.isEmpty() || path == QLatin1String("/") || !path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    // When the address carries a session the whole query is dropped, so that none of it ends up in
    // the location.
    if (!url.hasQuery() || backend::AuthClient::urlCarriesSession(url)) {
        return path;
    }
    // The query stays percent-encoded, so an encoded "&" inside a value is not later taken for a
    // separator. A path "/projects/7" with the query "tab=files" gives "/projects/7?tab=files".
    return path + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
}

// An address that carries both a report pack token and review keys opens the report pack. If no
// parser answers, the choice keeps its default mode.
LaunchChoice chooseLaunchMode(const QString &launchAddress) {
    LaunchChoice choice;
    if (auto token = detail::clientReportPackTokenFromUri(launchAddress)) {
        choice.mode = LaunchMode::ClientReportPack;
        choice.reportPackToken = *token;
    } else if (auto action = detail::clientActionReviewLaunchFromUri(launchAddress)) {
        choice.mode = LaunchMode::ClientActionReview;
        choice.review = action;
    } else if (auto commercial = detail::clientReviewLaunchFromUri(launchAddress)) {
        choice.mode = LaunchMode::ClientCommercialReview;
        choice.review = commercial;
    }
    return choice;
}

} // namespace pellorin
