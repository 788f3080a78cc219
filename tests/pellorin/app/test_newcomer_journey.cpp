// Whole journeys through the app against the test backend: a newcomer signs up, is told what the
// set-up is, confirms the company name given at sign-up and the report defaults, invites a colleague
// and is not asked for the set-up again; the colleague accepts from the mailed link on their own
// installation; a member resets a forgotten password from the mailed link. Every step goes through
// the router, the registered pages and the real backend client, as the running app does.

#include "app/pellorin_app.h"
#include "app/startup_view.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "features/auth/presentation/login_page.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "features/auth/presentation/password_reset_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "features/permissions/presentation/invite_panel.h"
#include "features/permissions/presentation/team_access_page.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/settings/presentation/settings_page.h"
#include "live_backend.h"
#include "routing/router.h"
#include "routing/router_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::permissions::detail;
using pellorin::testing::uniqueEmail;

namespace {

// Where a browser lands that opens the newest `type` link mailed to `to` (the backend answers the
// link with a redirect to the app's address); empty when there is no such mail.
QString mailedLanding(const QString &to, const QString &type) {
    return pellorin::testing::BackendHttp().followMailedLink(to, type);
}

// A visible button of any top-level window (a dialog the page opened), or null.
QPushButton *visibleButton(const QString &text) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QPushButton *button : top->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == text) {
                return button;
            }
        }
    }
    return nullptr;
}

// A shown top-level window (a dialog) with this object name, or null.
QWidget *visibleWindow(const QString &name) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == name) {
            return top;
        }
    }
    return nullptr;
}

// The texts of the labels below `root`, one after another.
QString shownText(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char(' '));
}

AppConfig testConfig() {
    return AppConfig{qEnvironmentVariable("PELLORIN_BACKEND_URL"), qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY")};
}

} // namespace

class TestNewcomerJourney : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // One installation of the app: its own settings folder, the backend client started as the app
    // starts it (taking over a sign-in the launch address carries), and the app view.
    struct Installation {
        std::unique_ptr<StartupView> startup;
        std::unique_ptr<PellorinApp> app;

        Installation(const QString &folder, const QString &launchAddress) {
            pellorin::testing::endProcessClient();
            detail::resetAppPlatform(folder);
            async::waitForTask(initialiseAppPlatform());
            startup = std::make_unique<StartupView>(testConfig(), launchAddress, backendInitialiser(launchAddress));
        }
        bool ready() const { return startup->state() == StartupView::State::Initialised; }
        void open(const QString &launchAddress) {
            app = std::make_unique<PellorinApp>(launchAddress);
            app->resize(1280, 900);
            app->show();
        }
        QString location() const { return app->router()->currentLocation(); }
        template<typename Page>
        Page *page() const {
            return qobject_cast<Page *>(app->routerView()->currentPage());
        }
    };

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        prepareApplication();
    }
    void cleanupTestCase() {
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform({});
    }

    void signUpSetDefaultsInviteAndJoin() {
        const QString adminEmail = uniqueEmail("ada");
        const QString colleagueEmail = uniqueEmail("cal");
        pellorin::testing::BackendHttp http;

        // The newcomer's installation opens on the sign-in page and goes on to create an account.
        Installation first(m_dir.filePath("first"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(first.ready(), 15000);
        first.open(QString());
        QTRY_VERIFY(first.page<auth::LoginPage>());
        auto *create = first.page<auth::LoginPage>()->findChild<QPushButton *>("footerLink");
        QVERIFY(create);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(first.page<auth::SignUpPage>());
        {
            auth::SignUpPage *signUp = first.page<auth::SignUpPage>();
            QTest::keyClicks(signUp->fullNameField(), "Ada Admin");
            QTest::keyClicks(signUp->companyField(), "Journey Build");
            QTest::keyClicks(signUp->emailField(), adminEmail);
            QTest::keyClicks(signUp->phoneField(), "0700 100");
            QTest::keyClicks(signUp->passwordField(), "correct horse");
            QTest::keyClicks(signUp->confirmField(), "correct horse");
            signUp->acceptBox()->setChecked(true);
            QTest::mouseClick(signUp->createButton(), Qt::LeftButton);
        }

        // A new company lands on its settings, which say what the set-up is and carry the company name
        // given at sign-up; the administrator sets the report defaults.
        QTRY_COMPARE_WITH_TIMEOUT(first.location(), QString("/settings"), 15000);
        // The page is read from the router each time: the sign-in that the sign-up opened replaces the
        // router, which shows the same address again.
        QPointer<settings::SettingsPage> settings;
        QTRY_VERIFY_WITH_TIMEOUT((settings = first.page<settings::SettingsPage>()) && settings->viewerIsAdmin() &&
                                     settings->setupNotice()->isVisible(),
                                 10000);
        QVERIFY(shownText(settings->setupNotice()).contains("Set up your Pellorin workspace"));
        QVERIFY(shownText(settings->setupNotice()).contains("confirm your company name, logo and report defaults"));
        QTRY_COMPARE_WITH_TIMEOUT(settings->brandingPanel()->companyNameField()->text(), QString("Journey Build"),
                                  10000);
        QVERIFY(settings);
        QLineEdit *companyName = settings->brandingPanel()->companyNameField();
        companyName->selectAll();
        QTest::keyClicks(companyName, "Journey Build Ltd");
        QTest::mouseClick(settings->saveButton(), Qt::LeftButton);

        // The first save offers Team Access.
        QTRY_VERIFY_WITH_TIMEOUT(visibleButton("Open Team Access"), 15000);
        QTest::mouseClick(visibleButton("Open Team Access"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(first.location(), QString("/team-access"), 10000);
        const QString adminToken = backend::BackendClient::instance().auth().currentSession()->accessToken;
        const auto branding = http.get("/rest/v1/workspace_branding?select=settings", adminToken.toUtf8());
        QCOMPARE(branding.status, 200);
        QCOMPARE(branding.rows().size(), 1);
        QCOMPARE(branding.rows().first().toObject().value("settings").toObject().value("companyName").toString(),
                 QString("Journey Build Ltd"));

        // The administrator invites a colleague.
        QTRY_VERIFY(first.page<permissions::TeamAccessPage>());
        permissions::TeamAccessPage *team = first.page<permissions::TeamAccessPage>();
        QTRY_VERIFY_WITH_TIMEOUT(team->showsBody(), 10000);
        InvitePanel *invite = team->invitePanel();
        QTest::keyClicks(invite->nameField(), "Cal Colleague");
        QTest::keyClicks(invite->emailField(), colleagueEmail);
        QTest::keyClicks(invite->phoneField(), "0700 200");
        invite->functionBox(TeamSpecialism::siteManager)->click();
        QTest::mouseClick(invite->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!team->isSending(), 15000);
        QVERIFY2(team->lastMessage().value_or(QString()).startsWith("Invitation email sent."),
                 qPrintable(team->lastMessage().value_or("no message")));

        // The mailed link opened in the administrator's running app asks first, naming both accounts;
        // staying keeps the administrator signed in where they were.
        const QString landing = mailedLanding(colleagueEmail, "invite");
        QVERIFY2(landing.contains("access_token="), qPrintable(landing));
        const QString before = first.location();
        auto opening = first.app->openLaunchAddress(landing);
        QWidget *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = visibleWindow("accountSwitchQuestion")), 10000);
        const QString asked = shownText(question);
        QVERIFY2(asked.contains(adminEmail, Qt::CaseInsensitive) && asked.contains(colleagueEmail, Qt::CaseInsensitive),
                 qPrintable(asked));
        static_cast<QDialog *>(question)->reject();
        async::waitForTask(std::move(opening));
        QCOMPARE(backend::BackendClient::instance().auth().currentSession()->user.email.toLower(),
                 adminEmail.toLower());
        QCOMPARE(first.location(), before);

        // The dashboard does not ask again for the set-up just done.
        first.app->router()->go("/dashboard");
        QTRY_VERIFY(first.page<dashboard::DashboardPage>());
        QTRY_VERIFY_WITH_TIMEOUT(first.page<dashboard::DashboardPage>()->content() &&
                                     first.page<dashboard::DashboardPage>()->content()->isVisible(),
                                 15000);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(500);
        QVERIFY(!visibleWindow("dashboardSetupPrompt"));
        first.app.reset();

        // On their own installation the colleague opens the mailed link, sets a password and is in.

        Installation second(m_dir.filePath("second"), landing);
        QTRY_VERIFY_WITH_TIMEOUT(second.ready(), 15000);
        second.open(landing);
        QTRY_VERIFY_WITH_TIMEOUT(second.page<auth::ResetPasswordPage>(), 10000);
        QPointer<auth::ResetPasswordPage> reset = second.page<auth::ResetPasswordPage>();
        QTRY_COMPARE(reset->mode(), auth::ResetPasswordPage::Mode::NewPassword);
        QTest::keyClicks(reset->newPasswordField(), "battery staple");
        QTest::keyClicks(reset->confirmField(), "battery staple");
        QTest::mouseClick(reset->updateButton(), Qt::LeftButton);
        // Once the password is set the link is spent: the app moves on and does not come back here.
        QTRY_VERIFY_WITH_TIMEOUT(!reset || second.location() != "/reset-password", 15000);
        QVERIFY2(!reset || !reset->messageIsError(), qPrintable(reset ? reset->messageText().value_or(QString()) : ""));
        QTRY_COMPARE_WITH_TIMEOUT(second.location(), QString("/dashboard"), 15000);
        second.app.reset();

        // The colleague signs in with the new password and is an active member of the company.
        const auto [token, userId] = http.signIn(colleagueEmail, "battery staple");
        QVERIFY(!token.isEmpty());
        const auto membership =
            http.get("/rest/v1/workspace_members?select=status,workspaces(name)&user_id=eq." + userId, token);
        QCOMPARE(membership.rows().size(), 1);
        const QJsonObject row = membership.rows().first().toObject();
        QCOMPARE(row.value("status").toString(), QString("active"));
        QCOMPARE(row.value("workspaces").toObject().value("name").toString(), QString("Journey Build"));
    }

    // A member who forgot their password asks for a link on the sign-in page and sets a new one
    // from the mailed link on the same installation, after the app was closed in between.
    void forgottenPasswordIsResetFromTheMailedLink() {
        pellorin::testing::BackendHttp http;
        const QString email = uniqueEmail("fay");
        QVERIFY(!http.signUp(email, QJsonObject{{"full_name", "Fay Forgetful"}, {"business_name", "Forget Co"}})
                     .first.isEmpty());
        const QString folder = m_dir.filePath("fay");
        {
            Installation installation(folder, QString());
            QTRY_VERIFY_WITH_TIMEOUT(installation.ready(), 15000);
            installation.open(QString());
            QTRY_VERIFY(installation.page<auth::LoginPage>());
            QPushButton *forgot = nullptr;
            for (QPushButton *button : installation.page<auth::LoginPage>()->findChildren<QPushButton *>()) {
                if (button->text() == "Forgot Password?")
                    forgot = button;
            }
            QVERIFY(forgot);
            QTest::mouseClick(forgot, Qt::LeftButton);
            QTRY_VERIFY(installation.page<auth::ResetPasswordPage>());
            auth::ResetPasswordPage *request = installation.page<auth::ResetPasswordPage>();
            QCOMPARE(request->mode(), auth::ResetPasswordPage::Mode::Request);
            QTest::keyClicks(request->emailField(), email);
            QTest::mouseClick(request->sendButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!request->isBusy(), 15000);
            QVERIFY2(!request->messageIsError(), qPrintable(request->messageText().value_or(QString())));
        }

        const QString landing = mailedLanding(email, "recovery");
        QVERIFY2(landing.contains("code="), qPrintable(landing));

        Installation again(folder, landing);
        QTRY_VERIFY_WITH_TIMEOUT(again.ready(), 15000);
        again.open(landing);
        QTRY_VERIFY_WITH_TIMEOUT(again.page<auth::ResetPasswordPage>(), 10000);
        QPointer<auth::ResetPasswordPage> reset = again.page<auth::ResetPasswordPage>();
        QTRY_COMPARE(reset->mode(), auth::ResetPasswordPage::Mode::NewPassword);
        QTest::keyClicks(reset->newPasswordField(), "new horse staple");
        QTest::keyClicks(reset->confirmField(), "new horse staple");
        QTest::mouseClick(reset->updateButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!reset || again.location() != "/reset-password", 15000);
        QVERIFY2(!reset || !reset->messageIsError(), qPrintable(reset ? reset->messageText().value_or(QString()) : ""));
        QTRY_COMPARE_WITH_TIMEOUT(again.location(), QString("/dashboard"), 15000);
        again.app.reset();

        QVERIFY(http.signIn(email, "correct horse").first.isEmpty());
        QVERIFY(!http.signIn(email, "new horse staple").first.isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestNewcomerJourney)
#include "test_newcomer_journey.moc"
