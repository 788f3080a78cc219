// The owner portal in the running app against the test backend: a platform administrator signed in
// lands on it and sees the companies' figures, and Logout takes them to the sign-in page; a company
// administrator who opens "/admin" sees "Access restricted".

#include "backend_http.h"
#include "live_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "features/auth/data/auth_repository.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"

#include "test_registry.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::testing;

namespace {

bool showsLabel(const QWidget *root, const QString &text) {
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestAdminPortalLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    std::unique_ptr<PellorinApp> m_app;

    AdminDashboardPage *portalPage() const {
        return qobject_cast<AdminDashboardPage *>(m_app->routerView()->currentPage());
    }

    void openAppSignedInAs(const QString &email) {
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signIn(email, testPassword));
        detail::resetAppPlatform(m_dir.filePath("portal"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void cleanup() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            backend::BackendClient::resetInstance();
        }
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void aPlatformAdministratorLandsOnThePortal() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("portal.owner");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Owen Owner"}});
        QVERIFY(!userId.isEmpty());
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", userId}}, b.serviceKey).status,
                 201);
        openAppSignedInAs(email);
        QTRY_VERIFY_WITH_TIMEOUT(portalPage(), 15000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/admin"));
        AdminDashboardPage *page = portalPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->content(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Pellorin business control centre")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Website activity")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Platform and contractor access")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Monthly history")), 15000);

        PellorinButton *logout = nullptr;
        for (PellorinButton *button : page->findChildren<PellorinButton *>()) {
            if (writtenText(button) == QLatin1String("Logout")) {
                logout = button;
            }
        }
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/login"), 15000);
    }

    void aCompanyAdministratorIsTurnedAway() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("portal.company");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Cara Company"}, {"business_name", "Cara Build"}});
        QVERIFY(!userId.isEmpty());
        openAppSignedInAs(email);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->routerView()->currentPage(), 15000);
        m_app->router()->go(QStringLiteral("/admin"));
        QTRY_VERIFY_WITH_TIMEOUT(portalPage(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(portalPage()->shown(), AdminDashboardPage::Shown::denied, 15000);
        QVERIFY(showsLabel(portalPage(), QStringLiteral("Access restricted")));
        QVERIFY(!portalPage()->shell());
    }
};

PELLORIN_TEST_MAIN(TestAdminPortalLive)
#include "test_admin_portal_live.moc"
