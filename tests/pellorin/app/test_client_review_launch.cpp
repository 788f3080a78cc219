// A client review link as the launch address, against the test backend: the app opens the
// single-purpose review view, works without anyone's session (a stored one is not restored), and
// the page loads the link's records with the token alone.

#include "app/client_action_review_app.h"
#include "app/client_commercial_review_app.h"
#include "app/startup_view.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"
#include "composed_app.h"
#include "core/backend/client_accounts_backend.h"
#include "core/session/current_member.h"
#include "model/commercial/domain/variation_pricing.h"
#include "features/site/presentation/variation_editor_services.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "live_backend.h"
#include "model/members/data/auth_repository.h"
#include "model/members/domain/account_settings.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// A PDF shown while the client view is up opens as a preview inside that view's window.
bool previewsInside(QWidget *view) {
    // A child widget counts as visible only when its window is shown, so without this the
    // preview's isVisible() below could not become true.
    view->window()->show();
    // The task is held without being waited for, because it is still running while the preview is
    // open. The bytes it supplies are just a PDF header and an end mark, with no pages.
    auto showing = std::make_shared<QCoro::Task<bool>>(PdfOutput::layoutPdf(
        [](pdfkit::PageFormat) -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-1.4\n%%EOF\n"); }));
    PdfReviewPage *preview = nullptr;
    // The outcome is stored instead of returned at once, so that the preview is closed and the
    // task is waited for even when it did not become visible in time.
    const bool shown = QTest::qWaitFor(
        [&] {
            // Searching direct children only is what proves "inside": a preview opened as a
            // separate window, or placed deeper in the widget tree, is not found and the result is
            // false.
            preview = view->window()->findChild<PdfReviewPage *>(QString(), Qt::FindDirectChildrenOnly);
            return preview && preview->isVisible();
        },
        5000);
    if (preview) {
        preview->close();
    }
    // A preview that appeared but whose task does not end within three seconds counts as a failure
    // too.
    if (!waitFor([&] { return showing->isReady(); }, "the PDF preview to end", 3000)) {
        return false;
    }
    return shown;
}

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
    // Runs once after all the tests. The commercial mode is registered by two of them, and the
    // registrations stay in place between tests until this point.
    void cleanupTestCase() {
        unregisterClientView(LaunchMode::ClientActionReview);
        unregisterClientView(LaunchMode::ClientCommercialReview);
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform({});
    }

    // First leaves a real stored session on disk, then opens a review link on the same platform
    // folder. The stored session is what gives the later checks for "no session" their meaning.
    void aReviewLinkOpensItsViewWithoutASession() {
        // Someone signed in on this computer before: the full app keeps the session in its file.
        async::waitForTask(initialiseAppPlatform());
        {
            // An empty launch address starts the full app and not a client view. The block ends
            // the desktop view's life before the process client is ended below.
            StartupView desktop(config, QString(), backendInitialiser(QString()));
            QTRY_COMPARE_WITH_TIMEOUT(desktop.state(), StartupView::State::Initialised, 15000);
            const QString email = "launch." + QUuid::createUuid().toString(QUuid::Id128).left(10) + "@shell.example";
            auto &auth = backend::BackendClient::instance().auth();
            async::waitForTask(auth.signUp(email, "correct horse battery", QJsonObject{{"full_name", "Lee Local"}}));
            // Whether sign-up already yields a session depends on the backend's settings, for
            // example when addresses must be confirmed first. Signing in only when there is none
            // covers both cases.
            if (!auth.currentSession()) {
                async::waitForTask(auth.signInWithPassword(email, "correct horse battery"));
            }
            QVERIFY(auth.currentSession().has_value());
        }
        // The precondition for the rest of the test: if no session file had been written, the
        // review view would have nothing to restore and its session checks would pass without
        // proving anything.
        QVERIFY(QFile::exists(sessionFilePath()));
        // Drops the signed-in client, so that the review view cannot simply reuse it and has to
        // start with its own.
        pellorin::testing::endProcessClient();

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
        // The function's result arrives as a JSON string, so the body includes its quotation
        // marks: "abc" in quotes becomes plain abc. Left in, they would end up inside the link's
        // token parameter.
        const QString token = QString::fromUtf8(b.rpc("ensure_project_action_review_token",
                                                      {{"p_project_id", projectId}, {"p_review_type", "rfi"}}, admin)
                                                    .body)
                                  .remove('"');
        QVERIFY(token.size() >= 32);

        registerClientView(LaunchMode::ClientActionReview, clientActionReviewView);
        // The project id is part of the path and the token is a query parameter. The address is
        // not fetched here; it is handed as text to both the startup view and the backend
        // initialiser, which must receive the same one.
        const QString link = "https://app.example/client-rfi-schedule/" + projectId + "?token=" + token;
        StartupView view(config, link, backendInitialiser(link));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), StartupView::State::Initialised, 15000);
        auto *reviewApp = qobject_cast<ClientActionReviewApp *>(view.content());
        QVERIFY(reviewApp);
        QCOMPARE(reviewApp->windowTitle(), QStringLiteral("Pellorin Action Review"));
        QCOMPARE(reviewApp->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());

        project_records::ProjectActionsClientReviewPage *page = reviewApp->page();
        // The view being initialised does not mean its records are there, so the page's own
        // loading is waited for separately. Loading can also end in an error, which is why the
        // message is checked before the records are read.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QCOMPARE(page->errorMessage(), std::nullopt);
        QCOMPARE(page->kind(), project_records::ClientReviewKind::Rfi);
        QCOMPARE(page->project()->projectName, QStringLiteral("Quay House"));
        // The project is new and holds a single RFI, so exactly one record is expected.
        QCOMPARE(page->visibleRecords().size(), 1);
        QCOMPARE(page->visibleRecords().first().title, QStringLiteral("Which balustrade finish?"));
        // The same check as after start-up, repeated now that the records have been fetched, to
        // show that loading them did not sign anyone in or bring back the stored session.
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());
        QVERIFY(previewsInside(reviewApp));
    }

    // Uses two statements with one variation each, so that the link's filter can be checked twice:
    // on the page, which must show only statement b, and in the saved document, where the line of
    // statement a must stay unanswered.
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
        // Roof lights carries an amount as the text "1200", which is compared again after the
        // client's answer to show that submitting leaves the contractor's figures alone.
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
        // An earlier test may have left its process client running; ending it gives the link a
        // fresh start.
        pellorin::testing::endProcessClient();
        const QString link =
            "https://app.example/?clientReview=" + projectId + "&token=" + token + "&financialStatement=b";
        StartupView view(config, link, backendInitialiser(link));
        // Waits for any end to loading, not for success. A failed start then reaches the error
        // check below at once and shows its cause, instead of running into the 15-second limit.
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != StartupView::State::Loading, 15000);
        QCOMPARE(view.error(), std::nullopt);
        auto *reviewApp = qobject_cast<ClientCommercialReviewApp *>(view.content());
        QVERIFY(reviewApp);
        QCOMPARE(reviewApp->windowTitle(), QStringLiteral("Pellorin Client Review"));
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());
        commercial::CommercialClientReviewPage *page = reviewApp->page();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QCOMPARE(page->error(), std::nullopt);
        // The link's statement only.
        QCOMPARE(page->statement()->variations.size(), 1);
        QCOMPARE(page->statement()->variations.first().description, QStringLiteral("Roof lights"));
        QVERIFY(previewsInside(reviewApp));

        commercial::ClientReviewLineCard *card =
            page->lineCard(QStringLiteral("variation"), page->statement()->variations.first().id);
        QVERIFY(card);
        // The choice is found by its stored value and not by its visible text, so a change of
        // wording does not break the test. A missing value would give index -1, which leaves
        // nothing selected.
        card->responseInput()->setCurrentIndex(card->responseInput()->findData(QStringLiteral("Approved")));
        // Must be filled in before the submit button is pressed; the same name is expected back as
        // the line's responder.
        page->nameInput()->setText(QStringLiteral("Cleo Client"));
        page->submitButton()->click();
        DialogFrame *question = nullptr;
        // Pressing submit does not send the answers straight away: a question about the PDF comes
        // first, and it is searched for among the page's children until it appears.
        QTRY_VERIFY((question = page->findChild<DialogFrame *>(QStringLiteral("commercialSubmitPdfChoice"))));
        for (QPushButton *button : question->findChildren<QPushButton *>()) {
            // The button is picked by its text. If none matches, nothing is clicked, the question
            // stays open, and the wait for the submitted state below fails.
            if (writtenText(button) == QLatin1String("Submit without PDF")) {
                button->click();
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->isSubmitted(), 15000);
        QCOMPARE(page->error(), std::nullopt);
        // Reads the stored row back over HTTP with the service key, independently of the page, so
        // the checks below are about what was saved and not what the page shows.
        const QJsonArray lines =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows()
                .first()["statement_json"]["variations"]
                .toArray();
        // The positions are those of the stored document, not of the page: index 1 is Roof lights
        // of statement b, although it was the only line the client saw.
        QCOMPARE(lines[1]["client_status"].toString(), QStringLiteral("Approved"));
        QCOMPARE(lines[1]["client_responder"].toString(), QStringLiteral("Cleo Client"));
        // One submission adds one journal entry, so a second entry would mean the answer had been
        // recorded twice.
        QCOMPARE(lines[1]["communication_journal"].toArray().size(), 1);
        QCOMPARE(lines[1]["add"].toString(), QStringLiteral("1200"));
        // The other statement's line is not answered.
        QCOMPARE(lines[0]["client_status"].toString(), QString());
        QCOMPARE(lines[0]["client_responded_at"].toString(), QString());
    }

    // A surveyor shares a priced variation by its client approval link from the site app's pricing
    // sheet (the app's own services) on a local run, whose web app is this machine's plain http
    // address: the link is shared, and opened it shows the client the variation for review.
    void aVariationsApprovalLinkOnThisMachineOpensTheClientsReview() {
        const QUrl webApp(AccountSettings::built().webAppAddress);
        // The case depends on how the app was built, so with a web app address on https, or on no
        // scheme at all, the test is skipped and not failed.
        if (webApp.scheme() != QLatin1String("http")) {
            QSKIP("the app is not built for a local run's web app");
        }
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("approval.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Approval Build"}});
        QVERIFY(!admin.isEmpty());
        const QString workspaceId = b.workspaceOf(admin);
        const QString qsEmail = uniqueEmail("approval.qs");
        // The surveyor is a second account in the admin's workspace, because the pricing is to be
        // done by a member and not by the account that created the project.
        QVERIFY(!b.join(adminId, workspaceId, qsEmail, "Quin Surveyor", "user", "qs").first.isEmpty());
        const Reply created =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Quay Street"}}, admin);
        QCOMPARE(created.status, 201);
        Project project;
        project.id = created.rows().first()["id"].toString();
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Quay Street");
        // Joining the workspace and being assigned to the project are separate records. The second
        // value returned by signIn is used as the surveyor's user id.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments",
                        QJsonObject{{"project_id", project.id},
                                    {"workspace_id", workspaceId},
                                    {"user_id", b.signIn(qsEmail, testPassword).second}},
                        admin)
                     .status,
                 201);
        // The id is too large for 32 bits, hence the LL suffix. At about 1.7e15 it is still below
        // 2^53, about 9.0e15, so it stays exact even where JSON numbers are handled as doubles.
        const QJsonObject document{{"financial_statements", QJsonArray{QJsonObject{{"id", "loi"}, {"name", "LOI"}}}},
                                   {"variations", QJsonArray{QJsonObject{{"id", 1700000000000201LL},
                                                                         {"description", "Extra door"},
                                                                         {"status", "Pending"},
                                                                         {"financial_statement_id", "loi"}}}}};
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", project.id}, {"statement_json", document}}, admin)
                     .status,
                 201);

        // An earlier test may have left a client, but there is none when this test runs alone, so
        // the old one is ended only if it exists.
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
        backend::BackendClient *client = liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signIn(qsEmail, testPassword));
        QStringList shared;
        {
            // The block limits the container, services and sheet to the surveyor's part, so they
            // are gone before the process client is ended. The sheet is declared after the
            // container and so is destroyed first, while the container it points to still exists.
            AppContainer container;
            // The current member is loaded and checked before the services are taken from the
            // container, so a failed sign-in shows up here and not later in the sheet.
            QVERIFY(async::waitForTask(container.future(currentWorkspaceMemberProvider)));
            site::VariationEditorServices services = site::variationEditorServicesOf(container);
            // Replaces just the sharing step, so the text is collected instead of being handed to
            // the platform. The list is captured by reference and declared outside the block, so
            // it can still be read after the sheet has gone.
            services.shareLink = [&shared](QWidget *, QString, QString text) -> QCoro::Task<> {
                shared << text;
                co_return;
            };
            site::PricingInputs inputs;
            inputs.projectId = project.id;
            inputs.projectWorkspaceId = workspaceId;
            inputs.financialStatementId = QStringLiteral("loi");
            // Index 0 is the document's single variation, Extra door; the descriptions below match
            // it.
            inputs.rowIndex = 0;
            inputs.rowDescription = QStringLiteral("Extra door");
            inputs.initialDescription = QStringLiteral("Extra door");
            site::MobileVariationPricingSheet sheet(services, project, inputs);
            // Attached before the sheet is shown and loaded. Only a pointer is passed, and the
            // container remains a local object of this block.
            state::attachProviderContainer(&sheet, &container);
            sheet.show();
            async::waitForTask(sheet.load());
            QCOMPARE(sheet.error(), std::nullopt);
            sheet.rowField(0, QStringLiteral("description"))->setText(QStringLiteral("Joiner"));
            sheet.rowField(0, QStringLiteral("rate"))->setText(QStringLiteral("150"));
            // Waiting for the save to finish means the share callback's result can be counted
            // afterwards; exactly one shared text is expected.
            async::waitForTask(sheet.save(true, false));
            QCOMPARE(sheet.error(), std::nullopt);
        }
        QCOMPARE(shared.size(), 1);
        // The link is expected as the last line of the shared text: a message line followed by an
        // address gives the address, and a text without a line break is taken whole. Strict
        // parsing turns stray characters into an invalid URL, which then fails the comparison
        // below.
        const QUrl link(shared.first().split(QLatin1Char('\n')).last(), QUrl::StrictMode);
        QCOMPARE(link.scheme() + "://" + link.authority(), webApp.scheme() + "://" + webApp.authority());

        registerClientView(LaunchMode::ClientCommercialReview, clientCommercialReviewView);
        // Ends the surveyor's signed-in client, so the review is opened as the client would open
        // it and not with the surveyor's session.
        pellorin::testing::endProcessClient();
        StartupView view(config, link.toString(), backendInitialiser(link.toString()));
        QTRY_VERIFY_WITH_TIMEOUT(view.state() != StartupView::State::Loading, 15000);
        QCOMPARE(view.error(), std::nullopt);
        auto *reviewApp = qobject_cast<ClientCommercialReviewApp *>(view.content());
        QVERIFY(reviewApp);
        commercial::CommercialClientReviewPage *page = reviewApp->page();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 15000);
        QCOMPARE(page->error(), std::nullopt);
        // The document holds one variation, so a single line called Extra door shows that the
        // shared link leads to the statement that was priced.
        QCOMPARE(page->statement()->variations.size(), 1);
        QCOMPARE(page->statement()->variations.first().description, QStringLiteral("Extra door"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestClientReviewLaunch)
#include "test_client_review_launch.moc"
