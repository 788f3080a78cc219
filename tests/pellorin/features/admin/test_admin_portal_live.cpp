// The owner portal in the running app against the test backend: a platform administrator signed in
// lands on it and sees the companies' figures, and Logout takes them to the sign-in page; a company
// administrator who opens "/admin" sees "Access restricted". A company made with the set-up form is
// listed and opens in support view; a deletion request the backend no longer lets them change says so.

#include "backend_http.h"
#include "live_backend.h"

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "features/admin/presentation/admin_deletion_requests_panel.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/admin_subscriber_panel.h"
#include "model/members/data/auth_repository.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// Matches the whole text exactly, so part of a sentence is not enough. The search reaches labels
// at any depth, and isVisible() is true only when the label's parents are shown too, so a label on
// a page that is built but hidden does not count.
bool showsLabel(const QWidget *root, const QString &text) {
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text) {
            return true;
        }
    }
    return false;
}

// Returns the first match in the widget tree, or null when no shown button has this text. Callers
// that click the result therefore poll for it first, then look it up again once it is there.
PellorinButton *visibleButton(const QWidget *root, const QString &text) {
    for (PellorinButton *button : root->findChildren<PellorinButton *>()) {
        if (button->isVisible() && writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// Replaces whatever the field held. The editor must be a single-line QLineEdit: for another kind
// of editor the cast gives null, so a multi-line field needs a helper of its own.
void enterText(AdminTextField *field, const QString &text) {
    qobject_cast<QLineEdit *>(field->field()->editor())->setText(text);
}

} // namespace

// Each test follows the same order: make the accounts and rows on the backend, start the app with
// openAppSignedInAs, then poll the widgets until the asynchronous loads have arrived. m_app holds
// the one running app and is empty between tests. The temporary directory is shared by all tests
// and removed with this object.
class TestAdminPortalLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    std::unique_ptr<PellorinApp> m_app;

    // Null both when no page is shown and when the current page is of another type, which lets
    // tests use it as a polled condition. They ask again instead of keeping the pointer across
    // navigation. The app must already exist.
    AdminDashboardPage *portalPage() const {
        return qobject_cast<AdminDashboardPage *>(m_app->routerView()->currentPage());
    }

    // The account must already exist with testPassword. Signing in is completed before the app is
    // built, so the app starts with a session and chooses its first page from it. Any
    // administrator row the test depends on should likewise be in place before this call.
    void openAppSignedInAs(const QString &email) {
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signIn(email, testPassword));
        // The platform is reset to the test's own directory before it is initialised, so that
        // initialisation works from there. Both steps come before the app object, which is built
        // on an initialised platform.
        detail::resetAppPlatform(m_dir.filePath("portal"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    // Qt Test runs this after every test, including failed and skipped ones. The app goes first so
    // that none of its objects outlive the client they use. A test skipped for want of a backend
    // may never have made a client, hence the check before ending it.
    void cleanup() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void aPlatformAdministratorLandsOnThePortal() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("portal.owner");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Owen Owner"}});
        QVERIFY(!userId.isEmpty());
        // Inserted with the service key, since a new account cannot be expected to grant itself
        // this right. It comes before the sign-in so that the app's first access check already
        // finds the row.
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", userId}}, b.serviceKey).status,
                 201);
        openAppSignedInAs(email);
        QTRY_VERIFY_WITH_TIMEOUT(portalPage(), 15000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/admin"));
        AdminDashboardPage *page = portalPage();
        // The page appears before its figures have loaded, and content() stays null until then.
        // Waiting for the two separately shows which stage failed.
        QTRY_VERIFY_WITH_TIMEOUT(page->content(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Pellorin business control centre")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Website activity")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Platform and contractor access")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(showsLabel(page, QStringLiteral("Monthly history")), 15000);

        // Unlike visibleButton, this loop ignores visibility and keeps the last match, so with two
        // such buttons the later one in the tree would be clicked.
        PellorinButton *logout = nullptr;
        for (PellorinButton *button : page->findChildren<PellorinButton *>()) {
            if (writtenText(button) == QLatin1String("Logout")) {
                logout = button;
            }
        }
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        // Polled, because signing out is asynchronous and the route changes some time after the
        // click returns.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/login"), 15000);
    }

    // Made with the set-up form, a company is listed; "View dashboard" shows its dashboard and the
    // portal does not take the administrator back.
    void aCompanyMadeInThePortalOpensInSupportView() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("portal.setup");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Sue Setup"}});
        QVERIFY(!userId.isEmpty());
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", userId}}, b.serviceKey).status,
                 201);
        openAppSignedInAs(email);
        QTRY_VERIFY_WITH_TIMEOUT(portalPage() && portalPage()->content(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(visibleButton(portalPage(), "Open manual setup"), 15000);
        visibleButton(portalPage(), "Open manual setup")->click();
        AdminCompanySetupDialog *form = nullptr;
        // The assignment inside the condition keeps the pointer from the poll that succeeded, so
        // the form is not searched for a second time.
        QTRY_VERIFY_WITH_TIMEOUT((form = m_app->findChild<AdminCompanySetupDialog *>()), 5000);
        const QString company = "Setup Works " + uniqueEmail("co").section('@', 0, 0);
        enterText(form->companyName(), company);
        enterText(form->adminName(), "Ada First");
        enterText(form->adminEmail(), uniqueEmail("setup.first"));
        form->createButton()->click();
        // The dialog's disappearance is the sign that the form was accepted; it has to be gone
        // from the tree, not merely hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<AdminCompanySetupDialog *>(), 15000);

        AdminSubscriberRowTile *tile = nullptr;
        // Both pointers are checked afresh, since the new company makes the portal load its
        // content again.
        QTRY_VERIFY_WITH_TIMEOUT(portalPage()->content() && portalPage()->content()->subscribers(), 15000);
        enterText(portalPage()->content()->subscribers()->searchField(), company);
        // value(0) gives null while the filtered list is empty, and the && then stops before
        // isVisible() is called on it. The unique search text is what makes the first tile the new
        // company's.
        QTRY_VERIFY_WITH_TIMEOUT((tile = portalPage()->content()->subscribers()->tiles().value(0)) && tile->isVisible(),
                                 15000);
        QVERIFY(tile->actions()->emailButton()->isEnabled());
        tile->actions()->viewButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard"), 15000);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(500);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/dashboard"));
    }

    // Its administrator right withdrawn meanwhile, the panel's change is refused by the backend and
    // the panel says so rather than that it was updated.
    void aRefusedDeletionUpdateSaysSo() {
        PELLORIN_NEED_TEST_BACKEND();
        const auto [requesterToken, requesterId] =
            b.signUp(uniqueEmail("portal.leaver"), {{"full_name", "Lee Leaver"}, {"business_name", "Leaver Co"}});
        // Sent with the requester's own token, so the request belongs to that account and the
        // user_id filter below finds exactly one row.
        QCOMPARE(b.send("POST", "/functions/v1/account-deletion",
                        QJsonObject{{"action", "request"}, {"scope", "personal_account"}}, requesterToken, {})
                     .status,
                 200);
        const QJsonArray requests =
            b.get("/rest/v1/account_deletion_requests?select=*&user_id=eq." + requesterId, b.serviceKey).rows();
        QCOMPARE(requests.size(), 1);
        // A snapshot taken while the request is pending. The panel is handed this object later, so
        // the test need not find the matching row on screen.
        const AdminDeletionRequest request = AdminDeletionRequest::fromRow(requests.first().toObject());

        const QString email = uniqueEmail("portal.worker");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Wes Worker"}});
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", userId}}, b.serviceKey).status,
                 201);
        openAppSignedInAs(email);
        AdminDeletionRequestsPanel *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(portalPage() && portalPage()->content() &&
                                     (panel = portalPage()->content()->findChild<AdminDeletionRequestsPanel *>()) &&
                                     panel->isVisible(),
                                 15000);
        // The right is withdrawn only after the panel is visible. Done earlier, the portal would
        // refuse the page and there would be no panel to make the change from.
        QCOMPARE(b.send("DELETE", "/rest/v1/platform_admins?user_id=eq." + userId, QJsonValue::Undefined, b.serviceKey)
                     .status,
                 200);
        // The task is kept, not awaited, because it pauses on the confirmation dialog. Waiting for
        // it here would block before the lines below could accept that dialog.
        auto change = panel->changeStatus(request, "completed");
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = m_app->findChild<QDialog *>("confirmActionDialog")), 5000);
        confirm->accept();
        async::waitForTask(std::move(change));
        const TransientMessage *notice = TransientMessage::current(m_app.get());
        QVERIFY(notice);
        // Only the beginning is compared, as the rest is the reason for the failure. The full text
        // is printed if the check fails.
        QVERIFY2(notice->text().startsWith("Could not update request: "), qPrintable(notice->text()));
        // The message alone would not prove that nothing was written, so the stored status is read
        // back with the service key, which does not depend on the withdrawn right.
        QCOMPARE(b.get("/rest/v1/account_deletion_requests?select=status&id=eq." + request.id, b.serviceKey)
                     .rows()
                     .first()["status"]
                     .toString(),
                 QStringLiteral("pending"));
    }

    // No platform_admins row is added here, which is the only preparation that sets this account
    // apart from the administrators above.
    void aCompanyAdministratorIsTurnedAway() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString email = uniqueEmail("portal.company");
        const auto [token, userId] = b.signUp(email, {{"full_name", "Cara Company"}, {"business_name", "Cara Build"}});
        QVERIFY(!userId.isEmpty());
        openAppSignedInAs(email);
        // The app's own first navigation has to settle before the test asks for "/admin";
        // otherwise the start-up route could replace the requested one.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->routerView()->currentPage(), 15000);
        m_app->router()->go(QStringLiteral("/admin"));
        QTRY_VERIFY_WITH_TIMEOUT(portalPage(), 15000);
        // The page exists before the access answer arrives, so its state is polled. The missing
        // shell then shows that the refusal is displayed without the portal's frame around it.
        QTRY_COMPARE_WITH_TIMEOUT(portalPage()->shown(), AdminDashboardPage::Shown::denied, 15000);
        QVERIFY(showsLabel(portalPage(), QStringLiteral("Access restricted")));
        QVERIFY(!portalPage()->shell());
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code from there.
PELLORIN_TEST_MAIN(TestAdminPortalLive)
#include "test_admin_portal_live.moc"
