// The site app's account deletion request against the test backend: the first request is received,
// the second finds it already pending.

#include "features/site/presentation/site_account.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "model/members/data/auth_repository.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "live_backend.h"
#include "site_fakes.h"

#include <QLabel>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// Signs up a fresh account on the process client, then goes through the deletion dialogs twice
// from one host widget and compares the receipts. submitDeletion answers the question and waits
// for the receipt; receiptTitle and receiptText then read the receipt that is open. Order matters:
// the second submission finds a pending request only because the same account made the first,
// whose receipt has to be closed before the next question opens.
class SiteAccountLiveTest : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;

    // The receipt's title once the site app's deletion question was answered with "Submit request".
    void submitDeletion(QWidget *host) {
        showMobileAccountDeletion(host);
        QTRY_VERIFY(openDialog(QStringLiteral("mobileDeletionQuestion")));
        QVERIFY(
            pressDialogButton(openDialog(QStringLiteral("mobileDeletionQuestion")), QStringLiteral("Submit request")));
        // The receipt follows a backend call, so it gets 20 seconds instead of the macro's default
        // five.
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("mobileDeletionReceipt")), 20000);
    }
    static QString receiptTitle() {
        QDialog *receipt = openDialog(QStringLiteral("mobileDeletionReceipt"));
        return receipt ? receipt->windowTitle() : QString();
    }
    static QString receiptText() {
        QDialog *receipt = openDialog(QStringLiteral("mobileDeletionReceipt"));
        // A missing dialog or label gives an empty string, so the caller's comparison fails
        // without a null dereference.
        const auto *text = receipt ? receipt->findChild<QLabel *>(QStringLiteral("dialogText")) : nullptr;
        return text ? text->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
    }
    void cleanupTestCase() {
        // Runs even when initTestCase stopped early, in which case client is still null.
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void aSecondRequestIsAlreadyReceived() {
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        waitForTask(auth.signUp(true, "Site Co", uniqueEmail("site"), "Sam Site", testPassword, "0700 2"));

        testing::AppContainer container;
        // Declared after the container, so the host is destroyed before the container attached to
        // it.
        QWidget host;
        state::attachProviderContainer(&host, &container);
        host.resize(390, 844);
        host.show();
        submitDeletion(&host);
        // A failed check inside submitDeletion returns from that helper alone, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(receiptTitle(), QStringLiteral("Request received"));
        QVERIFY(receiptText().startsWith(QLatin1String("Pellorin will verify the request and normally complete it "
                                                       "within 30 days. Contact ")));
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("mobileDeletionReceipt")), QStringLiteral("Done")));
        // Until the first receipt has gone, the second wait could be met by the old dialog.
        QTRY_VERIFY(!openDialog(QStringLiteral("mobileDeletionReceipt")));
        submitDeletion(&host);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(receiptTitle(), QStringLiteral("Request already received"));
        QVERIFY(pressDialogButton(openDialog(QStringLiteral("mobileDeletionReceipt")), QStringLiteral("Done")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteAccountLiveTest)
#include "test_site_account_live.moc"
