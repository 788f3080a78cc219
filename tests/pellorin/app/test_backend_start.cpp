/*
 * Starts the backend client through the startup view, signs up a new user, then checks where the
 * session's tokens are kept and how the app's router follows signing in and out. The steps depend
 * on their order: the settings open first, the client is used once the view reports Initialised,
 * and PellorinApp is built while a session exists so that it starts on the dashboard.
 */
#include "app/pellorin_app.h"
#include "app/startup_view.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/platform/app_settings.h"
#include "live_backend.h"
#include "routing/router.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;

// Runs against the test backend.
class TestBackendStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { detail::resetAppPlatform(m_dir.path()); }
    void cleanupTestCase() {
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform({});
    }

    void startsTheClientAndKeepsTokensOutOfTheSettings() {
        async::waitForTask(initialiseAppPlatform());
        async::waitForTask(writeAppSetting("pellorin.dashboard.projects.v2.u", "[]"));
        const AppConfig config{qEnvironmentVariable("PELLORIN_BACKEND_URL"),
                               qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY")};
        QVERIFY(config.hasBackendConfig());
        StartupView view(config, QString(), backendInitialiser(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), StartupView::State::Initialised, 15000);
        QVERIFY(backend::BackendClient::hasInstance());

        // Ten random hex digits keep repeated runs from signing up the same account twice.
        const QString email = "start." + QUuid::createUuid().toString(QUuid::Id128).left(10) + "@shell.example";
        auto &auth = backend::BackendClient::instance().auth();
        async::waitForTask(auth.signUp(email, "correct horse battery", QJsonObject{{"full_name", "Sam Start"}}));
        // Sign-up can finish without a session, in which case the password sign-in has to supply
        // one.
        if (!auth.currentSession()) {
            async::waitForTask(auth.signInWithPassword(email, "correct horse battery"));
        }
        QVERIFY(auth.currentSession().has_value());
        const QString access = auth.currentSession()->accessToken;
        const QString refresh = auth.currentSession()->refreshToken;
        QVERIFY(!access.isEmpty());

        // The session is in its own owner-only file...
        QFile session(sessionFilePath());
        QVERIFY(session.exists());
        // Masks out the owner's bits: mode 0600 leaves nothing and passes, while 0640 leaves
        // ReadGroup and fails.
        QCOMPARE(session.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(session.open(QIODevice::ReadOnly));
        QVERIFY(session.readAll().contains(refresh.toUtf8()));
        // ...and nowhere in the settings store.
        for (const auto keys = appSettingKeys(); const QString &key : keys) {
            const QString value = readAppSetting(key).value_or(QString());
            QVERIFY2(!value.contains(access) && !value.contains(refresh), qPrintable(key));
        }
        // Only the key written at the start may exist, so signing in has added no entry of its
        // own.
        QCOMPARE(appSettingKeys(), QSet<QString>{"pellorin.dashboard.projects.v2.u"});

        // The app view follows the sign-in: signed in it opens the dashboard; after signing out the
        // next router sends the same address to the sign-in page.
        PellorinApp app(QString{});
        QCOMPARE(app.router()->currentLocation(), QString("/dashboard"));
        async::waitForTask(auth.signOut());
        // The redirect may follow the sign-out with a delay, hence the polling; %2F is the encoded
        // slash of the address being left.
        QTRY_COMPARE(app.router()->currentLocation(), QString("/login?from=%2Fdashboard"));
    }
};

PELLORIN_TEST_MAIN(TestBackendStart)
#include "test_backend_start.moc"
