/*
 * Tests the update check from the feed's text up to a real HTTPS fetch. Small builders make feeds
 * that are valid by default, and each table row spoils one part to see which error or result
 * follows. Version order, the installed version and the daily reminder are checked on plain values
 * without a network. FeedServer then serves a feed over local TLS and keeps the request, so both
 * the service's answer and what it sent can be compared. Feeds with the wrong scheme or host must
 * be refused with an error.
 */
#include "async/wait_for.h"
#include "core/updates/app_update_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The host lists are separate because a link is judged by the platform it is for: the default
// download link passes for linux, while a link to the same host is refused for android.
UpdateFeedSettings testFeedSettings(QString feed = "https://pellorin.app/app-updates.json") {
    UpdateFeedSettings settings;
    settings.feed = QUrl(feed);
    settings.allowedHosts = {"pellorin.app", "www.pellorin.app", "downloads.pellorin.app"};
    settings.appleHosts = {"testflight.apple.com", "apps.apple.com"};
    settings.googleHosts = {"play.google.com"};
    return settings;
}

// A feed with one production release for `platform`, its members as given.
QByteArray feedWith(const QString &platform, const QJsonObject &production, int schema = 1) {
    // The release sits three levels down, under "platforms", the platform's name and "production";
    // a lookup for another platform finds nothing.
    const QJsonObject feed{{"schema_version", schema},
                           {"platforms", QJsonObject{{platform, QJsonObject{{"production", production}}}}}};
    return QJsonDocument(feed).toJson();
}

// The defaults make a valid release, so a row names only what it changes. Version and build are
// JSON values rather than a string and an int, which lets rows put text where a number is usual,
// such as build "12".
QJsonObject release(QJsonValue version = "1.4.2", QJsonValue build = 8,
                    QString url = "https://pellorin.app/download/") {
    return QJsonObject{{"published", true}, {"version", version}, {"build", build}, {"url", url}};
}

// A local https server with a certificate of its own (trusted by this test process only) that answers
// every request with one status and body, and keeps the requests' heads.
class FeedServer {
public:
    // Makes a certificate, trusts it, then listens. Returns false if openssl cannot be run or
    // fails, if its files cannot be read, or if no port can be opened. Call it before feed(), and
    // before the service makes its request.
    bool start(QByteArray status, QByteArray body) {
        m_status = std::move(status);
        m_body = std::move(body);
        const QString cert = m_dir.filePath("cert.pem");
        const QString key = m_dir.filePath("key.pem");
        // The key is left without a passphrase so it can be loaded unattended. The alternative
        // name has to be localhost, because the client checks it against the host in feed().
        const int made = QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                       "-subj", "/CN=localhost", "-addext",
                                                       "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert});
        QFile certFile(cert);
        QFile keyFile(key);
        // QProcess::execute returns a negative number when the program cannot start or crashes, so
        // comparing with 0 covers those cases as well as an openssl error.
        if (made != 0 || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        m_server.setSslConfiguration(server);
        // The certificate is signed by itself, so the client side refuses it unless it is added as
        // an authority. The default configuration is changed for the whole process, and has to be
        // in place before the connection is opened.
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        client.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(client);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            // Takes every waiting connection, as more than one may have queued up by the time the
            // signal is handled.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in several pieces, so they are gathered until the blank
                    // line that ends the head; replying earlier could leave the kept request
                    // incomplete.
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n")) {
                        socket->write("HTTP/1.1 " + m_status +
                                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                        // Closes only after the pending reply has been written, so the body is not
                        // cut short.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        // No port is given, so the system picks a free one and test runs do not collide.
        return m_server.listen(QHostAddress::LocalHost);
    }
    // Meaningful only after start(), when the port is known. It uses the name localhost rather
    // than a numeric address, to match the certificate.
    QString feed() const { return QStringLiteral("https://localhost:%1/app-updates.json").arg(m_server.serverPort()); }
    QByteArray request() const { return m_request; }

private:
    QTemporaryDir m_dir;
    QSslServer m_server;
    QByteArray m_status;
    QByteArray m_body;
    QByteArray m_request;
};

class TestAppUpdates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void feedValidation_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("outcome"); // "version build" of the release, "none", or the error

        QTest::newRow("published release") << feedWith("linux", release()) << "linux"
                                           << "1.4.2 8";
        // A build written as text is accepted if it reads as a number: "12" gives build 12.
        QTest::newRow("build as text") << feedWith("linux", release("2.0.0", "12")) << "linux"
                                       << "2.0.0 12";
        QJsonObject unpublished = release();
        // Only the JSON value true publishes a release. The text "true" hides it and counts as
        // nothing published, not as an error.
        unpublished.insert("published", "true");
        QTest::newRow("published as text is not published") << feedWith("linux", unpublished) << "linux"
                                                            << "none";
        // A feed without the asked platform is still a valid feed, so the result is "none".
        QTest::newRow("platform missing") << feedWith("macos", release()) << "linux"
                                          << "none";
        // A published version needs all three parts, unlike an installed one, where 1.4 is
        // accepted as 1.4.0.
        QTest::newRow("two-part version") << feedWith("linux", release("1.4")) << "linux"
                                          << "Invalid release";
        QTest::newRow("letter before the number") << feedWith("linux", release("v1.4.2")) << "linux"
                                                  << "Invalid release";
        // Builds start at 1, so 0 is refused although it is a number.
        QTest::newRow("build 0") << feedWith("linux", release("1.4.2", 0)) << "linux"
                                 << "Invalid release";
        QTest::newRow("build not a number") << feedWith("linux", release("1.4.2", "x")) << "linux"
                                            << "Invalid release";
        QTest::newRow("plain http link") << feedWith("linux", release("1.4.2", 8, "http://pellorin.app/d")) << "linux"
                                         << "Invalid release";
        QTest::newRow("link with user information")
            << feedWith("linux", release("1.4.2", 8, "https://me:pw@pellorin.app/d")) << "linux"
            << "Invalid release";
        QTest::newRow("apple link elsewhere")
            << feedWith("ios", release("1.4.2", 8, "https://evil.example/app")) << "ios"
            << "Invalid Apple update link";
        QTest::newRow("apple store link")
            << feedWith("ios", release("1.4.2", 8, "https://apps.apple.com/app/id1")) << "ios"
            << "1.4.2 8";
        // The host is on the general list, yet an android link must be on the list for its own
        // store.
        QTest::newRow("google link elsewhere")
            << feedWith("android", release("1.4.2", 8, "https://pellorin.app/apk")) << "android"
            << "Invalid Google update link";
        QTest::newRow("schema 2") << feedWith("linux", release(), 2) << "linux"
                                  << "Invalid update information";
        // Well-formed JSON whose top level is an array gets the same error as text that is not
        // JSON at all.
        QTest::newRow("not an object") << QByteArray("[1,2]") << "linux"
                                       << "Invalid update information";
        QTest::newRow("not JSON") << QByteArray("<html>") << "linux"
                                  << "Invalid update information";
    }
    // Folds the three possible results, a release, nothing or an error, into one string so that a
    // single column can describe each row.
    void feedValidation() {
        QFETCH(QByteArray, body);
        QFETCH(QString, platform);
        QFETCH(QString, outcome);
        QString got;
        try {
            const auto found = readUpdateFeed(body, platform, testFeedSettings());
            got = found ? QString("%1 %2").arg(found->version.version).arg(found->version.build) : QString("none");
            if (found) {
                // The feeds built here carry no notes, so a release found in them must have the
                // standard text.
                QCOMPARE(found->notes, QString("The latest Pellorin improvements and fixes."));
            }
        } catch (const UpdateFormatError &error) {
            got = error.message();
        }
        QCOMPARE(got, outcome);
    }

    void versionOrder_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<int>("publishedBuild");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("installedBuild");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer build") << "1.4.2" << 8 << "1.4.2" << 7 << true;
        QTest::newRow("same") << "1.4.2" << 7 << "1.4.2" << 7 << false;
        // Compared as text, "10" would come before "9". As numbers the last part decides, 10 over
        // 9, and the lower build, 1 against 30, no longer matters.
        QTest::newRow("parts compare as numbers") << "1.4.10" << 1 << "1.4.9" << 30 << true;
        QTest::newRow("installed 1.4 is 1.4.0") << "1.4.0" << 3 << "1.4" << 3 << false;
        // The version outranks the build: 1.3.9 stays older than 1.4.0 even with build 99 against
        // build 1.
        QTest::newRow("older release") << "1.3.9" << 99 << "1.4.0" << 1 << false;
    }
    void versionOrder() {
        QFETCH(QString, published);
        QFETCH(int, publishedBuild);
        QFETCH(QString, installed);
        QFETCH(int, installedBuild);
        QFETCH(bool, available);
        UpdateCheck check{InstalledAppVersion{installed, installedBuild},
                          AppRelease{InstalledAppVersion{published, publishedBuild}, QUrl("https://pellorin.app"), {}},
                          QDateTime::currentDateTime()};
        QCOMPARE(check.updateAvailable(), available);
        // With no release there is nothing to offer, whatever is installed.
        check.release.reset();
        QVERIFY(!check.updateAvailable());
    }

    void installedVersionFromTheHost_data() {
        QTest::addColumn<QVariant>("info");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("build");
        QTest::newRow("plain") << QVariant(QVariantMap{{"version", "1.4.2"}, {"build", "7"}}) << "1.4.2" << 7;
        // The part after the plus sign is cut from the version; the build comes as a number here
        // and as text in the row above.
        QTest::newRow("version with +build")
            << QVariant(QVariantMap{{"version", "1.4.2+7"}, {"build", 7}}) << "1.4.2" << 7;
        // An empty expected version marks a row that should be refused: here the build is missing,
        // and the next two rows lack a version or the whole map.
        QTest::newRow("no build") << QVariant(QVariantMap{{"version", "1.4.2"}}) << "" << 0;
        QTest::newRow("empty version") << QVariant(QVariantMap{{"version", ""}, {"build", "7"}}) << "" << 0;
        QTest::newRow("no map") << QVariant() << "" << 0;
    }
    void installedVersionFromTheHost() {
        QFETCH(QVariant, info);
        QFETCH(QString, version);
        QFETCH(int, build);
        try {
            const InstalledAppVersion installed = InstalledAppVersion::fromAppInfo(info);
            QCOMPARE(installed.version, version);
            QCOMPARE(installed.build, build);
        } catch (const UpdateFormatError &error) {
            // Reached only when the host's information was refused, so a row that expects a
            // version fails here.
            QVERIFY(version.isEmpty());
            QCOMPARE(error.message(), QString("Installed version unavailable"));
        }
    }

    // The arguments are the last reminder, the present time and whether an update is available.
    // Without an update no reminder is due, even if none was ever given.
    void reminderAtMostOnceADay() {
        const QDateTime nine(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
        QVERIFY(!updateReminderDue(std::nullopt, nine, false));
        QVERIFY(updateReminderDue(std::nullopt, nine, true));
        // A null date counts as never reminded, just like no value.
        QVERIFY(updateReminderDue(QDateTime(), nine, true));
        // 23 * 3600 + 3599 is 86399 seconds, one short of a day, so it is still too early; the
        // next line shows that exactly one day is enough.
        QVERIFY(!updateReminderDue(nine, nine.addSecs(23 * 3600 + 3599), true));
        QVERIFY(updateReminderDue(nine, nine.addDays(1), true));
    }

    void feedIsReadFromTheServer_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // The installed version below is 1.4.2 build 7, so 1.5.0 is newer even though its build is
        // only 1.
        QTest::newRow("a newer release") << QByteArray("200 OK") << feedWith("linux", release("1.5.0", 1)) << "update";
        QTest::newRow("nothing published") << QByteArray("200 OK") << feedWith("macos", release()) << "none";
        QTest::newRow("service down") << QByteArray("503 Service Unavailable") << QByteArray("{}")
                                      << "Update service unavailable";
        QTest::newRow("a broken release")
            << QByteArray("200 OK") << feedWith("linux", release("1.5")) << "Invalid release";
    }
    void feedIsReadFromTheServer() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        if (!QSslSocket::supportsSsl()) {
            QSKIP("no TLS backend");
        }
        FeedServer server;
        QVERIFY(server.start(status, body));
        // Built after the server has started, because the address contains the port it was given.
        UpdateFeedSettings settings = testFeedSettings(server.feed());
        // Without this the service would refuse the local feed as untrusted and send no request.
        settings.allowedHosts << "localhost";
        AppUpdateService service(settings);
        QString got;
        try {
            const UpdateCheck check = async::waitForTask(service.check(InstalledAppVersion{"1.4.2", 7}, "linux"));
            // "latest" means a release was found but is not newer than the installed one; keeping
            // it apart from "none" stops one from passing as the other.
            got = check.updateAvailable() ? "update" : check.release ? "latest" : "none";
        } catch (const UpdateFormatError &error) {
            got = error.message();
        } catch (const std::exception &error) {
            // Failures of other types are compared by their text, so a row states the message and
            // not the exception's class.
            got = QString::fromUtf8(error.what());
        }
        QCOMPARE(got, outcome);
        // Checked for the failing rows too: their errors must come from the server's answer, not
        // from a request that was never made.
        QVERIFY(server.request().startsWith("GET /app-updates.json "));
        // Header names ignore case, so the request is lowered before the search. The header asks
        // caches on the way to check with the server, so an old feed is not taken for the current
        // one.
        QVERIFY(server.request().toLower().contains("cache-control: no-cache"));
    }

    void untrustedFeedIsNeverFetched_data() {
        QTest::addColumn<QString>("feed");
        QTest::newRow("plain http") << "http://pellorin.app/app-updates.json";
        // This host begins with an allowed name but belongs to another domain, so hosts must be
        // compared whole, not by how they start.
        QTest::newRow("another host") << "https://pellorin.app.evil.example/app-updates.json";
    }
    void untrustedFeedIsNeverFetched() {
        QFETCH(QString, feed);
        AppUpdateService service(testFeedSettings(feed));
        try {
            async::waitForTask(service.check(InstalledAppVersion{"1.0.0", 1}, "linux"));
            // Reached only if check() returns without throwing; any result at all, even "nothing
            // published", is a failure here.
            QFAIL("an untrusted feed must be refused");
        } catch (const UpdateFormatError &error) {
            QCOMPARE(error.message(), QString("Untrusted update feed"));
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestAppUpdates)
#include "test_app_updates.moc"
