#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace pellorin {

// A feed, release or installed version that cannot be trusted or read; the text says which.
class UpdateFormatError : public std::runtime_error {
public:
    explicit UpdateFormatError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct InstalledAppVersion {
    QString version; // dot-separated numbers
    int build = 0;

    // From the host's "appInfo" map: the version before any "+", the build as an integer. Throws
    // UpdateFormatError("Installed version unavailable") when either is missing or unusable.
    static InstalledAppVersion fromAppInfo(const QVariant &info);
    // Asks the host ("appInfo" on the desktop channel); a host without it fails with its
    // not-implemented error.
    static QCoro::Task<InstalledAppVersion> read();
};

struct AppRelease {
    InstalledAppVersion version;
    QUrl url;
    QString notes;
};

struct UpdateCheck {
    InstalledAppVersion installed;
    std::optional<AppRelease> release;
    QDateTime checkedAt;
    bool updateAvailable() const;
};

// Negative, 0 or positive: the first three numbers of the versions in turn (missing ones count as 0),
// then the builds.
int compareAppVersions(const InstalledAppVersion &a, const InstalledAppVersion &b);

// Whether the phone and tablet prompt is due: only with an update, and at most once a day.
bool updateReminderDue(const std::optional<QDateTime> &lastShown, const QDateTime &now, bool updateAvailable);

// Where the feed is and which hosts may serve it and its links (build settings).
struct UpdateFeedSettings {
    QUrl feed;
    QStringList allowedHosts; // the maker's web site: its bare domain and two hosts under it
    QStringList appleHosts;   // TestFlight and App Store
    QStringList googleHosts;  // Google Play
    static UpdateFeedSettings built();
    // A build may leave the feed out (a local or test build): then there is nothing to check.
    bool hasFeed() const { return !feed.isEmpty(); }
};

// The release the feed publishes for the platform, none when it publishes none; throws
// UpdateFormatError with "Invalid update information", "Invalid release", "Invalid Apple update
// link" or "Invalid Google update link". Never downloads anything.
std::optional<AppRelease> readUpdateFeed(const QByteArray &body, const QString &platformKey,
                                         const UpdateFeedSettings &settings);

// The platform key of the running desktop build.
QString desktopPlatformKey();

// Fetches and checks the update feed. It only reads the feed: nothing it names is downloaded or run;
// a download link is handed to the browser by the user's own click.
class AppUpdateService {
public:
    explicit AppUpdateService(UpdateFeedSettings settings = UpdateFeedSettings::built(),
                              std::chrono::milliseconds limit = std::chrono::seconds(12));
    virtual ~AppUpdateService();

    // Throws UpdateFormatError("Untrusted update feed") for a feed address that is not https on an
    // allowed host, std::runtime_error("Update service unavailable") for a status other than 200,
    // a time-out error past the limit, and the feed errors of readUpdateFeed.
    virtual QCoro::Task<UpdateCheck> check(InstalledAppVersion installed, QString platformKey);
    // False when the build names no feed: a check could only fail.
    bool hasFeed() const { return m_settings.hasFeed(); }
    void close();

private:
    UpdateFeedSettings m_settings;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace pellorin
