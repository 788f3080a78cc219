// A client review link as the launch address, against the test backend: the app opens the
// single-purpose review view, works without anyone's session (a stored one is not restored), and
// the page loads the link's records with the token alone.

#include "app/client_action_review_app.h"
#include "app/client_commercial_review_app.h"
#include "app/startup_view.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

class TestClientReviewLaunch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    AppConfig config{qEnvironmentVariable("PELLORIN_BACKEND_URL"), qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY")};

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(m_dir.path());
    }
    void cleanupTestCase() {
        unregisterClientView(LaunchMode::ClientActionReview);
        unregisterClientView(LaunchMode::ClientCommercialReview);
        backend::BackendClient::resetInstance();
        detail::resetAppPlatform({});
    }

    void aReviewLinkOpensItsViewWithoutASession() {
        // Someone signed in on this computer before: the full app keeps the session in its file.
        async::waitForTask(initialiseAppPlatform());
        {
            StartupView desktop(config, QString(), backendInitialiser(QString()));
            QTRY_COMPARE_WITH_TIMEOUT(desktop.state(), StartupView::State::Initialised, 15000);
            const QString email = "launch." + QUuid::createUuid().toString(QUuid::Id128).left(10) + "@shell.example";
            auto &auth = backend::BackendClient::instance().auth();
            async::waitForTask(auth.signUp(email, "correct horse battery", QJsonObject{{"full_name", "Lee Local"}}));
            if (!auth.currentSession()) {
                async::waitForTask(auth.signInWithPassword(email, "correct horse battery"));
            }
            QVERIFY(auth.currentSession().has_value());
        }
        QVERIFY(QFile::exists(sessionFilePath()));
        backend::BackendClient::resetInstance();

        // A contractor shares an RFI schedule link.
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("launch.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Launch Build"}});
        QVERIFY(!admin.isEmpty());
        const QString workspaceId = b.workspaceOf(admin);
        const Reply project = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Quay House"}, {"status", "Planned"}}, admin);
        QCOMPARE(project.status, 201);
        const QString projectId = project.rows().first()["id"].toString();
        const Reply rfi = b.send("POST", "/rest/v1/project_action_items",
                                 QJsonObject{{"id", "launch-rfi-" + QUuid::createUuid().toString(QUuid::Id128)},
                                             {"project_id", projectId},
                                             {"workspace_id", workspaceId},
                                             {"category", "RFI"},
                                             {"title", "Which balustrade finish?"},
                                             {"reference", "RFI-001"}},
                                 admin);
        QCOMPARE(rfi.status, 201);
        const QString token = QString::fromUtf8(b.rpc("ensure_project_action_review_token",
                                                      {{"p_project_id", projectId}, {"p_review_type", "rfi"}}, admin)
                                                    .body)
                                  .remove('"');
        QVERIFY(token.size() >= 32);

        registerClientView(LaunchMode::ClientActionReview, clientActionReviewView);
        const QString link = "https://app.example/client-rfi-schedule/" + projectId + "?token=" + token;
        StartupView view(config, link, backendInitialiser(link));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), StartupView::State::Initialised, 15000);
        auto *reviewApp = qobject_cast<ClientActionReviewApp *>(view.content());
        QVERIFY(reviewApp);
        QCOMPARE(reviewApp->windowTitle(), QStringLiteral("Pellorin Action Review"));
        QCOMPARE(reviewApp->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());

        ProjectActionsClientReviewPage *page = reviewApp->page();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QCOMPARE(page->errorMessage(), std::nullopt);
        QCOMPARE(page->kind(), records::ClientReviewKind::Rfi);
        QCOMPARE(page->project()->projectName, QStringLiteral("Quay House"));
        QCOMPARE(page->visibleRecords().size(), 1);
        QCOMPARE(page->visibleRecords().first().title, QStringLiteral("Which balustrade finish?"));
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());
    }

    void aStatementLinkOpensItsReviewAndTakesTheAnswers() {
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("launch.qs"), {{"full_name", "Quinn Surveyor"}, {"business_name", "Launch Build"}});
        QVERIFY(!admin.isEmpty());
        const QString workspaceId = b.workspaceOf(admin);
        const Reply project =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Harbour Lofts"}, {"status", "Planned"}},
                   admin);
        QCOMPARE(project.status, 201);
        const QString projectId = project.rows().first()["id"].toString();
        const QJsonObject document{
            {"financial_statements",
             QJsonArray{QJsonObject{{"id", "a"}, {"name", "Main works"}}, QJsonObject{{"id", "b"}, {"name", "Roof"}}}},
            {"variations",
             QJsonArray{
                 QJsonObject{{"id", 1}, {"financial_statement_id", "a"}, {"description", "Kitchen"}},
                 QJsonObject{
                     {"id", 2}, {"financial_statement_id", "b"}, {"description", "Roof lights"}, {"add", "1200"}}}}};
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", projectId}, {"statement_json", document}}, admin)
                     .status,
                 201);
        const QString token =
            QString::fromUtf8(b.rpc("commercial_review_token", {{"p_project_id", projectId}}, admin).body).remove('"');
        QVERIFY(token.size() >= 32);

        registerClientView(LaunchMode::ClientCommercialReview, clientCommercialReviewView);
        backend::BackendClient::resetInstance();
        const QString link =
            "https://app.example/?clientReview=" + projectId + "&token=" + token + "&financialStatement=b";
        StartupView view(config, link, backendInitialiser(link));
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != StartupView::State::Loading, 15000);
        QCOMPARE(view.error(), std::nullopt);
        auto *reviewApp = qobject_cast<ClientCommercialReviewApp *>(view.content());
        QVERIFY(reviewApp);
        QCOMPARE(reviewApp->windowTitle(), QStringLiteral("Pellorin Client Review"));
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());
        CommercialClientReviewPage *page = reviewApp->page();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QCOMPARE(page->error(), std::nullopt);
        // The link's statement only.
        QCOMPARE(page->statement()->variations.size(), 1);
        QCOMPARE(page->statement()->variations.first().description, QStringLiteral("Roof lights"));

        ClientReviewLineCard *card = page->findChild<ClientReviewLineCard *>();
        QVERIFY(card);
        card->responseInput()->setCurrentIndex(card->responseInput()->findData(QStringLiteral("Approved")));
        page->nameInput()->setText(QStringLiteral("Cleo Client"));
        page->submitButton()->click();
        DialogFrame *question = nullptr;
        QTRY_VERIFY((question = page->findChild<DialogFrame *>(QStringLiteral("commercialSubmitPdfChoice"))));
        for (QPushButton *button : question->findChildren<QPushButton *>()) {
            if (writtenText(button) == QLatin1String("Submit without PDF")) {
                button->click();
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->isSubmitted(), 15000);
        QCOMPARE(page->error(), std::nullopt);
        const QJsonArray lines =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows()
                .first()["statement_json"]["variations"]
                .toArray();
        QCOMPARE(lines[1]["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(lines[1]["client_responder"].toString(), QStringLiteral("Cleo Client"));
        QCOMPARE(lines[1]["communication_journal"].toArray().size(), 1);
        QCOMPARE(lines[1]["add"].toString(), QStringLiteral("1200"));
        // The other statement's line is not answered.
        QCOMPARE(lines[0]["client_status"].toString(), QString());
        QCOMPARE(lines[0]["client_responded_at"].toString(), QString());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestClientReviewLaunch)
#include "test_client_review_launch.moc"
