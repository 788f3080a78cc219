// The way through launch addresses in the running app, with the backend's answers and its sign-in
// events played by a stand-in: a mailed password link is acted on once, after which neither the
// password page nor its "expired" notice comes back, and the way back to sign-in always arrives there;
// an address that names a screen (the site app) opens it. Also what the running app says about a
// file the user saved.

#include "fake_accounts_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "core/navigation/launch_address.h"
#include "core/platform/file_download.h"
#include "shared/kit/transient_message.h"
#include "core/session/auth_state.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/password_reset_page.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/site/presentation/mobile_site_app_page.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

#include "test_registry.h"

using namespace pellorin;
using Mode = auth::ResetPasswordPage::Mode;

namespace {

const QString kInviteLink = "pellorin://open/reset-password?type=invite";

// The accounts backend whose sign-in and sign-out announce themselves, as the backend client does.
class SessionBackend : public testing::FakeAccountsBackend {
public:
    std::function<void(std::optional<QString> userId)> announce;

    QCoro::Task<> signIn(QString email, QString password) override {
        co_await FakeAccountsBackend::signIn(email, password);
        announce(QStringLiteral("u-cal"));
    }
    QCoro::Task<> signOut() override {
        co_await FakeAccountsBackend::signOut();
        announce(std::nullopt);
    }
};

backend::AuthState authState(const std::optional<QString> &userId) {
    if (!userId) {
        return {backend::AuthChangeEvent::SignedOut, std::nullopt};
    }
    backend::Session session;
    session.accessToken = "access";
    session.user.id = *userId;
    session.user.email = "cal@quaybuild.co.uk";
    return {backend::AuthChangeEvent::SignedIn, session};
}

// The save panel on screen, or null.
QFileDialog *shownSavePanel() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *panel = qobject_cast<QFileDialog *>(top);
        if (panel && panel->isVisible() && panel->objectName() == QLatin1String("saveLocationPanel")) {
            return panel;
        }
    }
    return nullptr;
}

// The app as it starts from a launch address, over the stand-in backend.
struct RunningApp {
    std::shared_ptr<SessionBackend> backend = std::make_shared<SessionBackend>();
    std::optional<state::StreamSink<backend::AuthState>> events;
    std::unique_ptr<PellorinApp> app;

    // `linkSession`: the link opened a session (a fresh link) or not (a used or expired one).
    RunningApp(const QString &launchAddress, bool linkSession) {
        backend->announce = [this](std::optional<QString> userId) {
            if (events) {
                events->add(authState(userId));
            }
        };
        app = std::make_unique<PellorinApp>(launchAddress, nullptr, [this, linkSession](state::ProviderContainer &c) {
            state::setState(c, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
            c.overrideProvider(authStateProvider,
                               state::StreamProvider<backend::AuthState>(
                                   [this, linkSession](state::Ref &, state::StreamSink<backend::AuthState> sink) {
                                       events = sink;
                                       sink.add(
                                           authState(linkSession ? std::optional<QString>("u-cal") : std::nullopt));
                                   }));
        });
        app->resize(1280, 800);
        app->show();
    }
    QString location() const { return app->router()->currentLocation(); }
    template<typename Page>
    Page *page() const {
        return qobject_cast<Page *>(app->routerView()->currentPage());
    }
    QString launchAddress() const { return app->container().read(launchAddressProvider); }
};

} // namespace

class TestLinkLoop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }

    // An invited colleague opens the link, sets a password, leaves the app's pages by signing out
    // and signs in with the new password: no step leads back to the password page.
    void invitationLinkIsSpentOnceThePasswordIsSet() {
        RunningApp run(kInviteLink, true);
        QTRY_COMPARE(run.location(), QString("/reset-password"));
        QTRY_VERIFY(run.page<auth::ResetPasswordPage>());
        auth::ResetPasswordPage *reset = run.page<auth::ResetPasswordPage>();
        QTRY_COMPARE(reset->mode(), Mode::NewPassword);
        QTest::keyClicks(reset->newPasswordField(), "battery staple");
        QTest::keyClicks(reset->confirmField(), "battery staple");
        QTest::mouseClick(reset->updateButton(), Qt::LeftButton);

        QTRY_COMPARE(run.location(), QString("/dashboard"));
        QVERIFY(run.backend->last("password"));
        QCOMPARE(run.backend->last("password")->values.value("$password").toString(), QString("battery staple"));
        QCOMPARE(run.launchAddress(), QString()); // the link has done its work
        // The dashboard's settings menu logs out.
        QTRY_VERIFY(run.page<dashboard::DashboardPage>());
        QAction *logOut = nullptr;
        for (QAction *action : run.page<dashboard::DashboardPage>()->settingsButton()->menu()->actions()) {
            if (action->text() == QLatin1String("Log out")) {
                logOut = action;
            }
        }
        QVERIFY(logOut);
        logOut->trigger();

        QTRY_COMPARE(run.location(), QString("/login"));
        QTRY_VERIFY(run.page<auth::LoginPage>());
        auth::LoginPage *login = run.page<auth::LoginPage>();
        QTest::keyClicks(login->emailField(), "cal@quaybuild.co.uk");
        QTest::keyClicks(login->passwordField(), "battery staple");
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(run.location(), QString("/dashboard"));
        QVERIFY(run.backend->last("signIn cal@quaybuild.co.uk"));
        QCOMPARE(run.backend->last("signIn cal@quaybuild.co.uk")->values.value("$password").toString(),
                 QString("battery staple"));
    }

    // A used link shows the expired notice; its way back reaches the sign-in page at the first
    // press and stays there, and signing in leads on into the app.
    void usedLinkLeadsBackToSignIn() {
        RunningApp run(kInviteLink, false);
        QTRY_VERIFY(run.page<auth::ResetPasswordPage>());
        auth::ResetPasswordPage *reset = run.page<auth::ResetPasswordPage>();
        QTRY_COMPARE(reset->mode(), Mode::ExpiredLink);
        QTest::mouseClick(reset->backButton(), Qt::LeftButton);

        QTRY_COMPARE(run.location(), QString("/login"));
        QTRY_VERIFY(run.page<auth::LoginPage>());
        QCOMPARE(run.launchAddress(), QString());
        auth::LoginPage *login = run.page<auth::LoginPage>();
        QTest::keyClicks(login->emailField(), "cal@quaybuild.co.uk");
        QTest::keyClicks(login->passwordField(), "correct horse");
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_COMPARE(run.location(), QString("/dashboard"));
    }

    // A link opened while the app already runs is handed to it and leads to the password page.
    void linkHandedToTheRunningAppOpensThePasswordPage() {
        RunningApp run(QString(), false);
        QTRY_VERIFY(run.page<auth::LoginPage>());
        run.app->openLaunchAddress("pellorin://open/reset-password?type=recovery");
        QTRY_COMPARE(run.location(), QString("/reset-password"));
        QTRY_VERIFY(run.page<auth::ResetPasswordPage>());
        QTRY_COMPARE(run.page<auth::ResetPasswordPage>()->mode(), Mode::ExpiredLink);
    }

    // An address that names a screen opens it, at start and when handed to the running app; the
    // access redirect still decides who may see it.
    void launchAddressOpensItsScreen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("siteProject"); // the site app's chosen project; "-" when not the site app
        QTest::newRow("site at start") << "pellorin://open/site" << false << true << "/site"
                                       << "";
        QTest::newRow("site project at start")
            << "pellorin://open/mobile/projects/p1" << false << true << "/mobile/projects/p1"
            << "p1";
        QTest::newRow("bare path at start") << "/mobile" << false << true << "/mobile"
                                            << "";
        QTest::newRow("site handed over") << "pellorin://open/site" << true << true << "/site"
                                          << "";
        QTest::newRow("site project handed over")
            << "pellorin://open/mobile/projects/p2?from=mail" << true << true << "/mobile/projects/p2?from=mail"
            << "p2";
        QTest::newRow("signed out asks for the site sign-in")
            << "pellorin://open/site" << false << false << "/site-login?from=%2Fsite"
            << "-";
        QTest::newRow("bare desktop start") << "" << false << true << "/dashboard"
                                            << "-";
    }
    void launchAddressOpensItsScreen() {
        QFETCH(QString, address);
        QFETCH(bool, handedOver);
        QFETCH(bool, signedIn);
        QFETCH(QString, location);
        QFETCH(QString, siteProject);
        RunningApp run(handedOver ? QString() : address, signedIn);
        if (handedOver) {
            QTRY_COMPARE(run.location(), QString("/dashboard"));
            run.app->openLaunchAddress(address);
        }
        QTRY_COMPARE(run.location(), location);
        if (siteProject == QLatin1String("-")) {
            QVERIFY(!run.page<site::MobileSiteAppPage>());
            return;
        }
        QTRY_VERIFY(run.page<site::MobileSiteAppPage>());
        QCOMPARE(run.page<site::MobileSiteAppPage>()->selectedProjectId().value_or(QString()), siteProject);
    }

    // An export's save panel opens in the documents folder with the file's type, and once the file
    // is written the app says where it went.
    void savedFileIsNamedWithItsFolder() {
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir(home.path()).mkpath("Documents"));
        RunningApp run(QString(), true);
        QTRY_COMPARE(run.location(), QString("/dashboard"));
        auto saving = downloadTextFile(run.app->routerView(), "Ref,Title\n1,Slab\n", "rfi-register.csv");
        QFileDialog *panel = nullptr;
        QTRY_VERIFY((panel = shownSavePanel()));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QDir(panel->directory()).canonicalPath(), QDir(documents).canonicalPath());
        QCOMPARE(panel->nameFilters().first(), QString("CSV files (*.csv)"));
        const QString target = QDir(documents).filePath("rfi-register.csv");
        panel->selectFile(target);
        static_cast<QDialog *>(panel)->accept();
        QVERIFY(async::waitForTask(std::move(saving)));
        QVERIFY(QFile::exists(target));
        TransientMessage *message = nullptr;
        QTRY_VERIFY((message = TransientMessage::current(run.app->routerView())));
        QCOMPARE(message->text(), "Saved to " + QDir::toNativeSeparators(target));
    }
};

PELLORIN_TEST_MAIN(TestLinkLoop)
#include "test_link_loop.moc"
