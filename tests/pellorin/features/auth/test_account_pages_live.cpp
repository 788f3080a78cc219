// The sign-up and sign-in pages driven by their controls against the test backend.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "fake_navigation.h"
#include "core/session/auth_state.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "live_backend.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::auth;
using namespace pellorin::testing;

// The slots share one client, one container and one host widget. Members are destroyed in reverse
// order, so the host goes before the container attached to it, and the container before the
// client.
class TestAccountPagesLive : public QObject {
    Q_OBJECT

    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientAccountsBackend> accounts;
    testing::AppContainer container;
    FakeNavigation navigation;
    QWidget host;
    QString email;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        // The provider is overridden before any page exists, so pages built under the host find
        // this same accounts object, which the test also queries directly.
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // The first sign-up must meet an unused address, because a repeated one takes the mailbox
        // path checked further down.
        email = uniqueEmail("page");
    }
    // The navigation is a member of this object, so the global pointer to it is cleared before the
    // object goes away.
    void cleanupTestCase() { AppNavigation::setCurrent(nullptr); }

    void signUpThenSignIn() {
        {
            auto *page = new SignUpPage(&host);
            QTest::keyClicks(page->fullNameField(), "Pat Page");
            QTest::keyClicks(page->companyField(), "Page Build");
            // The leading space is deliberate: the login below types the address without it and
            // must still reach the account.
            QTest::keyClicks(page->emailField(), " " + email);
            QTest::keyClicks(page->phoneField(), "0700 111");
            QTest::keyClicks(page->passwordField(), "correct horse");
            QTest::keyClicks(page->confirmField(), "correct horse");
            page->acceptBox()->setChecked(true);
            QTest::mouseClick(page->createButton(), Qt::LeftButton);
            // The click only starts the request; this macro runs the event loop until the page is
            // idle or 15 seconds pass. It relies on the page being busy as soon as the click
            // returns, otherwise the checks below would run too early.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 15000);
            QCOMPARE(page->errorText(), std::nullopt);
            QCOMPARE(navigation.log, QStringList{"go /settings"});
            QVERIFY(accounts->currentUser());

            // The same address again is answered as a new one waiting for its mail: the page sends
            // the user to their mailbox and stays signed out.
            async::waitForTask(accounts->signOut());
            // Drops the earlier "go /settings", so that the empty log checked below proves the
            // second attempt did not navigate.
            navigation.log.clear();
            // The fields and the acceptance box still hold the first attempt's values, so this
            // sends the same sign-up again.
            QTest::mouseClick(page->createButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 15000);
            QCOMPARE(page->errorText(),
                     std::optional<QString>("Check your email to finish creating your account, then log in."));
            QVERIFY(navigation.log.isEmpty());
            QVERIFY(!accounts->currentUser());
            delete page;
        }
        async::waitForTask(accounts->signOut());
        navigation.log.clear();

        // The path given here is the destination expected after a successful login.
        auto *login = new LoginPage(QString("/team-access"), false, &host);
        QTest::keyClicks(login->emailField(), email);
        QTest::keyClicks(login->passwordField(), "wrong password");
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!login->isBusy(), 15000);
        QCOMPARE(
            login->errorText(),
            std::optional<QString>("Email or password is incorrect. If this is a new email, create an account first."));
        QVERIFY(navigation.log.isEmpty());

        // Replaces the whole text, where keyClicks would have typed after the wrong password.
        login->passwordField()->setText("correct horse");
        // Editing the password is enough to clear the old error, before anything is submitted.
        QCOMPARE(login->errorText(), std::nullopt);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        // Waits for the navigation itself; a failed login would leave the log empty and time out
        // here.
        QTRY_VERIFY_WITH_TIMEOUT(!navigation.log.isEmpty(), 15000);
        // The login page replaces its own entry, whereas the sign-up page used go.
        QCOMPARE(navigation.log, QStringList{"replace /team-access"});
        QCOMPARE(accounts->currentUser()->email, email);
        delete login;
    }
};

PELLORIN_TEST_MAIN(TestAccountPagesLive)
#include "test_account_pages_live.moc"
