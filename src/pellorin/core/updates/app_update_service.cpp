/*
 * Reads a JSON feed over https and tells whether it publishes a newer release than the installed
 * one. A check refuses a feed address off the allowed hosts, fetches the body under a time limit
 * and hands it to the feed reader, which returns a release, returns none or throws. The versions
 * are compared only later, when the result is asked whether an update is available. Closing the
 * service drops the network manager, and a check started after that throws.
 */
#include "core/updates/app_update_service.h"

#include "async/timeout.h"
#include "core/platform/host_channels.h"
#include "core/values/json_value_text.h"
#include "pellorin_build_config.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QVariantMap>

namespace pellorin {

namespace {

const QString invalidRelease = QStringLiteral("Invalid release");
const QString defaultNotes = QStringLiteral("The latest Pellorin improvements and fixes.");

// A setting of " A;;b.C" gives "a" and "b.c": empty parts go, and the lower case matches the
// lowering in hostAllowed.
QStringList hostList(const char *setting) {
    QStringList hosts;
    for (const QString &host : QString::fromUtf8(setting).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        hosts << host.trimmed().toLower();
    }
    return hosts;
}

// The pattern decides the form, so "+5" and "1.0" are refused. Digits beyond the range of int pass
// the pattern but fail the conversion, and give none as well.
std::optional<int> integerText(const QString &text) {
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    if (!integer.match(text.trimmed()).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The whole host must match: a host under a listed domain is refused unless it is listed itself.
bool hostAllowed(const QUrl &url, const QStringList &hosts) { return hosts.contains(url.host().toLower()); }

// Turns the wait into a task that withTimeout can bound; the reply is only borrowed and stays the
// caller's to release.
QCoro::Task<QNetworkReply *> finished(QNetworkReply *reply) {
    co_await qCoro(reply).waitForFinished();
    co_return reply;
}

} // namespace

InstalledAppVersion InstalledAppVersion::fromAppInfo(const QVariant &info) {
    const QVariantMap map = info.toMap();
    // "1.4.2+17" is kept as "1.4.2". Reading before the type check below does no harm, since a
    // QVariant that cannot become a map gives an empty one.
    const QString version = map.value(QStringLiteral("version")).toString().section(QLatin1Char('+'), 0, 0);
    const std::optional<int> build = integerText(map.value(QStringLiteral("build")).toString());
    if (info.typeId() != QMetaType::QVariantMap || version.isEmpty() || !build) {
        throw UpdateFormatError(QStringLiteral("Installed version unavailable"));
    }
    return InstalledAppVersion{version, *build};
}

QCoro::Task<InstalledAppVersion> InstalledAppVersion::read() {
    const QVariant info = co_await invokeHostMethod(QString::fromLatin1(desktopChannelName), QStringLiteral("appInfo"));
    co_return fromAppInfo(info);
}

bool UpdateCheck::updateAvailable() const { return release && compareAppVersions(release->version, installed) > 0; }

int compareAppVersions(const InstalledAppVersion &a, const InstalledAppVersion &b) {
    const QStringList left = a.version.split(QLatin1Char('.'));
    const QStringList right = b.version.split(QLatin1Char('.'));
    // Parts compare as numbers, so 1.10.0 is above 1.9.9; a fourth part is ignored, and the builds
    // decide only when all three are equal.
    for (int i = 0; i < 3; ++i) {
        // A part that is not a number counts as 0, like a missing one.
        const int x = i < left.size() ? left.at(i).toInt() : 0;
        const int y = i < right.size() ? right.at(i).toInt() : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.build < b.build ? -1 : (a.build > b.build ? 1 : 0);
}

bool updateReminderDue(const std::optional<QDateTime> &lastShown, const QDateTime &now, bool updateAvailable) {
    if (!updateAvailable) {
        return false;
    }
    if (!lastShown || !lastShown->isValid()) {
        return true;
    }
    // Elapsed time counts, not a change of date: shown at 23:00, the reminder is not due at 01:00,
    // but it is exactly 24 hours later.
    return lastShown->msecsTo(now) >= qint64(24) * 60 * 60 * 1000;
}

UpdateFeedSettings UpdateFeedSettings::built() {
    UpdateFeedSettings settings;
    settings.feed = QUrl(QString::fromUtf8(PELLORIN_BUILD_UPDATE_FEED_URL));
    settings.allowedHosts = hostList(PELLORIN_BUILD_UPDATE_HOSTS);
    settings.appleHosts = {QStringLiteral("testflight.apple.com"), QStringLiteral("apps.apple.com")};
    settings.googleHosts = {QStringLiteral("play.google.com")};
    return settings;
}

QString desktopPlatformKey() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

std::optional<AppRelease> readUpdateFeed(const QByteArray &body, const QString &platformKey,
                                         const UpdateFeedSettings &settings) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw UpdateFormatError(QStringLiteral("Invalid update information"));
    }
    const QJsonObject feed = document.object();
    const QJsonValue schema = feed.value(QStringLiteral("schema_version"));
    if (!schema.isDouble() || schema.toDouble() != 1.0 || !feed.value(QStringLiteral("platforms")).isObject()) {
        throw UpdateFormatError(QStringLiteral("Invalid update information"));
    }
    const QJsonValue platform = feed.value(QStringLiteral("platforms")).toObject().value(platformKey);
    // A platform or channel the feed leaves out reads as an undefined value, so it means no
    // release rather than an error.
    const QJsonValue production = platform.toObject().value(QStringLiteral("production"));
    if (!production.isObject()) {
        return std::nullopt;
    }
    const QJsonObject release = production.toObject();
    const QJsonValue published = release.value(QStringLiteral("published"));
    if (!published.isBool() || !published.toBool()) {
        return std::nullopt; // only exactly true publishes a release
    }
    // These fields are read only once the release is known to be published, so a draft with a
    // half-filled version or link does not make the check fail.
    const QString version = jsonScalarText(release.value(QStringLiteral("version")));
    const std::optional<int> build = integerText(jsonScalarText(release.value(QStringLiteral("build"))));
    static const QRegularExpression threeNumbers(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    if (!threeNumbers.match(version).hasMatch() || !build || *build < 1) {
        throw UpdateFormatError(invalidRelease);
    }
    const QUrl url(jsonScalarText(release.value(QStringLiteral("url"))), QUrl::StrictMode);
    // User info is refused because text before an "@" can look like the host while the link leads
    // elsewhere.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        throw UpdateFormatError(invalidRelease);
    }
    if (platformKey == QLatin1String("ios") && !hostAllowed(url, settings.appleHosts)) {
        throw UpdateFormatError(QStringLiteral("Invalid Apple update link"));
    }
    if (platformKey == QLatin1String("android") && !hostAllowed(url, settings.googleHosts)) {
        throw UpdateFormatError(QStringLiteral("Invalid Google update link"));
    }
    const QJsonValue notes = release.value(QStringLiteral("notes"));
    return AppRelease{InstalledAppVersion{version, *build}, url,
                      notes.isUndefined() || notes.isNull() ? defaultNotes : jsonScalarText(notes)};
}

AppUpdateService::AppUpdateService(UpdateFeedSettings settings, std::chrono::milliseconds limit)
    : m_settings(std::move(settings)), m_limit(limit), m_network(std::make_unique<QNetworkAccessManager>()) { }

AppUpdateService::~AppUpdateService() = default;

void AppUpdateService::close() { m_network.reset(); }

// The arguments are taken by value because the coroutine still uses them after it has been
// suspended, when a caller's temporaries may be gone.
QCoro::Task<UpdateCheck> AppUpdateService::check(InstalledAppVersion installed, QString platformKey) {
    const QUrl feed = m_settings.feed;
    if (feed.scheme() != QLatin1String("https") || !hostAllowed(feed, m_settings.allowedHosts)) {
        throw UpdateFormatError(QStringLiteral("Untrusted update feed"));
    }
    if (!m_network) {
        throw std::runtime_error("Update service unavailable");
    }
    QNetworkRequest request(feed);
    request.setRawHeader("Cache-Control", "no-cache");
    // A redirect could lead off the allowed hosts: none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The deleter runs on every way out, a thrown time-out included; deleteLater leaves the
    // destruction to the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(m_network->get(request), [](QNetworkReply *r) {
        r->abort(); // ends a wait that timed out
        r->deleteLater();
    });
    co_await async::withTimeout(finished(reply.get()), m_limit, QStringLiteral("Checking for updates took too long."));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, so the network error is the text to report. A 404
    // also sets error(), but it has a status and gets the fixed message below.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        throw std::runtime_error(reply->errorString().toStdString());
    }
    // Redirects land here too, as a 302 is not followed.
    if (status != 200) {
        throw std::runtime_error("Update service unavailable");
    }
    std::optional<AppRelease> release = readUpdateFeed(reply->readAll(), platformKey, m_settings);
    co_return UpdateCheck{installed, std::move(release), QDateTime::currentDateTime()};
}

} // namespace pellorin
