/*
 * Runs AuthRepository against the recording fake and checks both what it sends and how it reads
 * the answer. Each test builds its own fake and repository, blocks on the returned task with
 * waitForTask, then inspects the recorded call. The fake must be fresh each time, because the
 * helper that fetches the call insists that there is exactly one.
 */
#include "fake_accounts_backend.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/members/data/auth_repository.h"

#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;
using pellorin::async::waitForTask;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// The single call a step made; a second one would be a fault.
BackendCall onlyCall(const FakeAccountsBackend &backend) {
    // Throws instead of using QCOMPARE, whose bare return on failure does not fit a function that
    // returns a value.
    if (backend.calls.size() != 1) {
        throw std::runtime_error("expected exactly one backend call, got " + std::to_string(backend.calls.size()));
    }
    return backend.calls.first();
}

} // namespace

class TestAuthRepository : public QObject {
    Q_OBJECT

    accounts::LegalSettings legal{"https://t.example/terms", QString(64, 'f'), "https://t.example/privacy"};

private Q_SLOTS:
    void signUpNeedsAcceptance() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        AuthRepository repo(backend, legal, "https://app.example/");
        // Waiting on the task passes its exception on, so the refusal can be caught here as an
        // AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, waitForTask(repo.signUp(false, "Acme", "a@x.com", "Ann", "pw", "0700")));
        // Acceptance is checked before the backend is reached. The empty record also matters for
        // the next step, which expects its own call to be the only one.
        QVERIFY(backend->calls.isEmpty());

        waitForTask(repo.signUp(true, "Acme ", "a@x.com", "Ann", " pass word ", "0700"));
        const BackendCall call = onlyCall(*backend);
        QCOMPARE(call.kind, QStringLiteral("signUp"));
        // Spaces are part of a password, so " pass word " must arrive exactly as typed.
        QCOMPARE(call.values.value("$password").toString(), QStringLiteral(" pass word "));
        QCOMPARE(call.values.value("business_name").toString(),
                 QStringLiteral("Acme ")); // trimmed by the page, not here
        QCOMPARE(call.values.value("terms_url").toString(), QStringLiteral("https://t.example/terms"));
        // The moment comes from the clock, so the test checks its form and not its value: the text
        // must parse and, through its trailing Z, be in UTC.
        const auto recorded = QDateTime::fromString(call.values.value("legal_acceptance_client_recorded_at").toString(),
                                                    Qt::ISODateWithMs);
        QVERIFY(recorded.isValid() && recorded.timeSpec() == Qt::UTC);
    }

    void recoveryLink() {
        auto backend = std::make_shared<FakeAccountsBackend>();
        AuthRepository repo(backend, legal, "https://app.example/");
        waitForTask(repo.resetPassword("a@x.com"));
        // The base address already ends in a slash, and the link must not double it.
        QCOMPARE(onlyCall(*backend).values.value("redirectTo").toString(),
                 QStringLiteral("https://app.example/reset-password?auth=reset-password"));
    }

    void deletionRequest_data() {
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("recorded") << false << QByteArray(R"({"status":200,"data":{"ok":true}})") << "new";
        // No status is given here, so the outcome rests on the data alone.
        QTest::newRow("pending") << false << QByteArray(R"({"data":{"ok":true,"alreadyPending":true}})") << "pending";
        QTest::newRow("refused")
            << false
            << QByteArray(
                   R"({"status":403,"data":{"error":"Only a company admin can request deletion of the company workspace."}})")
            << "Only a company admin can request deletion of the company workspace.";
        // The thrown client error must surface as the fixed message, not with its own text.
        QTest::newRow("client threw") << true << QByteArray() << "The account deletion request could not be saved.";
    }
    void deletionRequest() {
        QFETCH(bool, throws);
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        auto backend = std::make_shared<FakeAccountsBackend>();
        // Capturing by reference works because waitForTask finishes the request while the row's
        // variables are still in scope.
        backend->answer = [&](const BackendCall &) -> QJsonValue {
            if (throws)
                throw FunctionInvokeError("FunctionsFetchError", QJsonValue(), true);
            return QJsonDocument::fromJson(reply).object();
        };
        AuthRepository repo(backend, legal, "https://app.example");
        QString actual;
        try {
            // Only AppError is caught, so a client error that the repository let through would
            // fail the test.
            actual = waitForTask(repo.requestAccountDeletion(QString("w1"), true, QString("  "))) ? "pending" : "new";
        } catch (const AppError &e) {
            actual = e.message();
        }
        QCOMPARE(actual, outcome);
        // Holds for the failing rows too: a refused or broken request is sent once and not
        // retried.
        const BackendCall call = onlyCall(*backend);
        QCOMPARE(call.target, QStringLiteral("account-deletion"));
        // The blank note is absent from the body. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(call.values,
                 (QJsonObject{{"action", "request"}, {"scope", "company_workspace"}, {"workspaceId", "w1"}}));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestAuthRepository)
#include "test_auth_repository.moc"
