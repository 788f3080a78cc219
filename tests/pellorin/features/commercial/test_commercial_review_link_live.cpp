// The statement's review link against the test backend, as a commercial member has it on the statement
// screen over the app's composition: sharing stores the client's PDF with the link, "New review link"
// asks first and then ends the old link at once, and the PDF is served to the live token alone.

#include "async/wait_for.h"
#include "backend/storage_client.h"
#include "backend_http.h"
#include "composed_app.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "features/commercial/domain/commercial_review_link.h"
#include "features/commercial/presentation/commercial_page.h"
#include "features/commercial/presentation/commercial_page_ports.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "live_backend.h"
#include "model/commercial/data/commercial_statement_pdf.h"
#include "model/members/data/auth_repository.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/commercial_breakdown_attachments.h"
#include "pdf_readback.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// The list and the text are taken by value, so they live in the coroutine's own frame and last as
// long as the task does. The share always reports a default result, so a test learns what was
// shared only from the list.
QCoro::Task<ExternalReviewLinkShareResult> keepSharedReviewText(std::shared_ptr<QStringList> shared, QString text) {
    shared->append(text);
    co_return ExternalReviewLinkShareResult{};
}

using ReviewPdfStore = std::function<QCoro::Task<>(QString, std::optional<QString>, QByteArray)>;

// Everything it needs arrives by value because the frame must keep the real store alive while its
// upload is awaited. The error is thrown inside the coroutine, so it reaches the caller when the
// task is awaited, as a failed upload would, and not at the call itself.
QCoro::Task<> storeOrRefuse(std::shared_ptr<bool> refuses, ReviewPdfStore store, QString project,
                            std::optional<QString> statement, QByteArray pdf) {
    // The flag is read at the time of each store, so a test can switch refusal on and off after
    // the page has been built.
    if (*refuses) {
        throw AppError(QStringLiteral("The file store is not answering."));
    }
    co_await store(std::move(project), std::move(statement), std::move(pdf));
}

// The token of a shared message's link.
QString sharedToken(const QString &text) {
    return QUrlQuery(QUrl(text.section(QLatin1Char('\n'), 1)).query()).queryItemValue(QStringLiteral("token"));
}

// The statement screen of one project in a window over a composition; the share sheet keeps the text.
struct ReviewLinkScreen {
    QWidget window;
    // The page is a child of the window as well as being deleted by the destructor, so it is held
    // in a QPointer, which turns null once the page is gone. The lookups below test it before use.
    QPointer<CommercialPage> page;
    // Held through a shared pointer because the ports' lambdas keep references of their own: a
    // share that finishes late still has a list to write to, even if the screen has been
    // destroyed.
    std::shared_ptr<QStringList> shared = std::make_shared<QStringList>();
    // While set, the file store refuses the client's PDF.
    std::shared_ptr<bool> storeRefuses = std::make_shared<bool>(false);

    ReviewLinkScreen(state::ProviderContainer &container, const QString &projectId,
                     QUrl webApp = QUrl(QStringLiteral("https://app.example"))) {
        state::attachProviderContainer(&window, &container);
        CommercialPage::Options options;
        options.projectId = projectId;
        CommercialPage::Services services;
        // Local copies, so that the lambda below captures the shared pointers themselves. Naming
        // the members there would capture the screen's address instead, and tie the ports to the
        // life of the screen.
        auto shared = this->shared;
        auto refuses = storeRefuses;
        services.ports = [shared, refuses, webApp](state::ProviderContainer &scope, const QString &route) {
            // The ports start as the app composes them, and just three are changed: sharing is
            // recorded instead of opening a share sheet, storing can be made to fail, and the web
            // address is chosen by the test. The rest is the app's own wiring.
            CommercialPagePorts ports = commercialPagePorts(scope, route);
            ports.shareReviewLink = [shared](QString, QString text) { return keepSharedReviewText(shared, text); };
            // The capture copies the composed store before the assignment replaces it, so the
            // wrapper calls the original. Looking up ports.storeReviewPdf inside the body would
            // find the wrapper itself.
            ports.storeReviewPdf = [refuses, store = ports.storeReviewPdf](
                                       QString project, std::optional<QString> statement, QByteArray pdf) {
                return storeOrRefuse(refuses, store, std::move(project), std::move(statement), std::move(pdf));
            };
            ports.webAppAddress = webApp;
            return ports;
        };
        page = new CommercialPage(options, services, &window);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(page);
        window.resize(1600, 1000);
        // The window has to be shown, since button() and dialog() count a widget only when it is
        // visible, and a child of a hidden window is not.
        window.show();
    }
    // Deletes the page while the window and the shared pointers still exist. Left to the window's
    // own destructor, the page would go only after the members declared below the window had been
    // destroyed.
    ~ReviewLinkScreen() { delete page; }

    // Gives null for a button that is missing, hidden or on a page already gone, so one call
    // serves both to click and to check that something is not offered. Tests that click the result
    // directly must have waited for loaded() first.
    QAbstractButton *button(const QString &name) const {
        auto *found = page ? page->findChild<QAbstractButton *>(name) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    }
    // Meant to be polled: the checks run from the page to its state to the project, so each
    // pointer is known to be set before the next is followed. The visible share button comes last,
    // as the state can be ready before the button may be clicked.
    bool loaded() const {
        return page && page->pageState() && !page->pageState()->isLoading() && page->pageState()->project() &&
               button(QStringLiteral("commercialLiveReviewLink"));
    }
    // Searches from the window, not the page, so a message is found wherever beneath the window it
    // was placed.
    QStringList messages() const {
        QStringList texts;
        for (const TransientMessage *message : window.findChildren<TransientMessage *>()) {
            texts << message->text();
        }
        return texts;
    }
    // A closed dialog can remain a child of the window until it is deleted. Skipping hidden ones
    // keeps a second question from being mistaken for the one answered before it.
    QDialog *dialog(const QString &name) const {
        for (QDialog *shown : window.findChildren<QDialog *>(name)) {
            if (shown->isVisible()) {
                return shown;
            }
        }
        return nullptr;
    }
};

// The slots run in the order they are declared and share one project, its statement and its single
// live token. Each test makes or shares the token it needs, so it does not rely on what the one
// before left behind. The last slot signs the process client in as another member and replaces the
// container, so tests that need the admin must stay above it.
class TestCommercialReviewLinkLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Stays null when initTestCase stops before reaching the backend, which is how cleanupTestCase
    // knows whether there is a process client to end.
    backend::BackendClient *client = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    QString adminEmail, viewerEmail, workspaceId;
    QByteArray admin;
    QString projectId;

    // Project, token and path are separate arguments so that a test can combine one project's file
    // with another's token. The address is fully encoded, so a path with reserved characters still
    // arrives as one query value.
    QString evidenceLink(const QString &project, const QString &token, const QString &path) const {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("projectId"), project);
        query.addQueryItem(QStringLiteral("token"), token);
        query.addQueryItem(QStringLiteral("path"), path);
        QUrl link(b.url + QStringLiteral("/functions/v1/") + QLatin1String(projectEvidenceFunction));
        link.setQuery(query);
        return link.toString(QUrl::FullyEncoded);
    }
    // The stored PDF's path the review page is given for `token`, or null.
    QJsonValue pdfPathFor(const QString &project, const QString &token, const QJsonValue &statement) {
        // The empty last argument stands where other calls pass a signed-in member's token, so the
        // answer rests on the link's token alone. A statement id asks for that package and JSON
        // null for the whole statement. The raw JSON value is returned so that "no PDF" compares
        // as null and not as an empty string.
        return b
            .rpc("commercial_review_pdf",
                 {{"p_project_id", project}, {"p_token", token}, {"p_financial_statement", statement}}, {})
            .json();
    }
    // Status 200 alone does not count as open: the reply must also be an object that carries the
    // statement, so an empty or null answer reads as a closed link.
    bool opensReview(const QString &project, const QString &token) {
        const Reply r = b.rpc("commercial_statement_for_review", {{"p_project_id", project}, {"p_token", token}}, {});
        return r.status == 200 && r.object().contains("statement_json");
    }

private Q_SLOTS:
    // The order matters: the account is signed up first, then the app platform is pointed at the
    // temporary directory, and only then is the container built, because the workspace it resolves
    // is the one the project is created in.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        adminEmail = uniqueEmail("review.link");
        waitForTask(auth.signUp(true, "Quay Build", adminEmail, "Quinn Surveyor", testPassword, "0700 8"));
        pellorin::detail::resetAppPlatform(dir.path());
        container = std::make_unique<AppContainer>();
        const std::optional<Workspace> workspace = waitForTask(container->future(activeWorkspaceProvider));
        QVERIFY(workspace);
        workspaceId = workspace->id;
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspaceId;
        draft.values.projectName = QStringLiteral("Harbour Lofts");
        draft.values.status = ProjectStatus::active;
        projectId = waitForTask(std::make_shared<ProjectsRepository>(accounts)->createProject(draft)).id;
        QVERIFY(!projectId.isEmpty());
        admin = b.signIn(adminEmail, testPassword).first;
        // Two funding packages; the screen opens on the first.
        const QJsonObject document{
            {"vat_rate", "20"},
            {"financial_statements",
             QJsonArray{QJsonObject{{"id", "main-works"}, {"name", "Main works"}, {"authorised_value", 250000}},
                        QJsonObject{{"id", "roof"}, {"name", "Roof"}, {"authorised_value", 40000}}}},
            {"provisional_sums", QJsonArray{QJsonObject{{"id", 7},
                                                        {"financial_statement_id", "main-works"},
                                                        {"item", "PS1"},
                                                        {"description", "Drainage allowance"},
                                                        {"omit", "5000"},
                                                        {"add", "6200"}}}},
            {"variations", QJsonArray{QJsonObject{{"id", 1},
                                                  {"financial_statement_id", "main-works"},
                                                  {"item", "V1"},
                                                  {"description", "Extra kitchen units"},
                                                  {"add", "1800"}},
                                      QJsonObject{{"id", 2},
                                                  {"financial_statement_id", "roof"},
                                                  {"item", "V2"},
                                                  {"description", "Roof lights"},
                                                  {"add", "1200"}}}}};
        const Reply stored = b.send("POST", "/rest/v1/commercial_statements",
                                    QJsonObject{{"project_id", projectId}, {"statement_json", document}}, admin);
        QCOMPARE(stored.status, 201);
        // A colleague who sees the project but not its commercial figures.
        const QString adminId = b.get("/auth/v1/user", admin).object()["id"].toString();
        viewerEmail = uniqueEmail("review.viewer");
        // The viewer's own token is needed here only to look up their user id. The assignment
        // itself is made with the admin's token.
        const QByteArray viewer = b.join(adminId, workspaceId, viewerEmail, "Val Viewer", "user").first;
        QVERIFY(!viewer.isEmpty());
        const Reply assigned = b.send("POST", "/rest/v1/project_assignments",
                                      QJsonObject{{"project_id", projectId},
                                                  {"workspace_id", workspaceId},
                                                  {"user_id", b.get("/auth/v1/user", viewer).object()["id"]}},
                                      admin);
        QCOMPARE(assigned.status, 201);
    }
    void cleanupTestCase() {
        // Takes things down in the reverse order of initTestCase: the container first, then the
        // platform settings, and the process client last.
        container.reset();
        pellorin::detail::resetAppPlatform({});
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    // "Live review link" stores the PDF the client downloads with the link: the statement the link
    // names, as the client review page builds it. "New review link" asks first; once confirmed, the
    // link shared before opens nothing (nor its PDF), the new one opens the review with its own PDF,
    // and the next share hands the new link out again.
    void aNewLinkEndsTheOneSharedBefore() {
        ReviewLinkScreen screen(*container, projectId);
        QTRY_VERIFY_WITH_TIMEOUT(screen.loaded(), 20000);
        // The checks that follow ask for the main-works PDF by id, so the screen must really have
        // opened on that package.
        QCOMPARE(screen.page->pageState()->selectedStatementId(), std::optional<QString>(QStringLiteral("main-works")));

        screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        // Waiting for the shared text is also waiting for the upload: a link whose PDF cannot be
        // stored is not shared, as a later test shows, so the PDF can be asked for straight away.
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 1, 20000);
        const QString first = sharedToken(screen.shared->first());
        QVERIFY(opensReview(projectId, first));
        const QString path = commercial::clientReviewPdfPath(projectId, QStringLiteral("main-works"));
        QCOMPARE(pdfPathFor(projectId, first, "main-works"), QJsonValue(path));
        QCOMPARE(pdfPathFor(projectId, first, QJsonValue::Null), QJsonValue(QJsonValue::Null)); // none shared whole
        const Reply pdf = b.openLink(evidenceLink(projectId, first, path));
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF-"));
        const QString text = pdfPageTexts(pdf.body).join(QLatin1Char(' '));
        for (const QString &shown : {QStringLiteral("Commercial Financial Statement"), QStringLiteral("Harbour Lofts"),
                                     QStringLiteral("Financial statement: Main works"),
                                     QStringLiteral("Extra kitchen units"), QStringLiteral("Drainage allowance")}) {
            QVERIFY2(text.contains(shown), qPrintable(shown));
        }
        QVERIFY(!text.contains(QStringLiteral("Roof lights"))); // another package's line

        // Kept: the link is not replaced on a second thought.
        screen.button(QStringLiteral("commercialNewReviewLink"))->click();
        QDialog *ask = nullptr;
        // The inner parentheses make the assignment itself the polled condition: the lookup is
        // repeated until it finds a visible dialog, and the pointer is then kept for the answer.
        QTRY_VERIFY_WITH_TIMEOUT((ask = screen.dialog(QStringLiteral("confirmNewReviewLink"))), 10000);
        ask->reject();
        // The dismissed question must be out of sight before the button is pressed again, or the
        // next lookup could return this dialog instead of the new one.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.dialog(QStringLiteral("confirmNewReviewLink")), 10000);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QCOMPARE(screen.shared->size(), 1);
        QVERIFY(opensReview(projectId, first));

        screen.button(QStringLiteral("commercialNewReviewLink"))->click();
        QTRY_VERIFY_WITH_TIMEOUT((ask = screen.dialog(QStringLiteral("confirmNewReviewLink"))), 10000);
        ask->findChild<QAbstractButton *>(QStringLiteral("confirmNewReviewLinkAccept"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 2, 20000);
        const QString second = sharedToken(screen.shared->last());
        // The emptiness check is needed as well, because a message without a link gives an empty
        // token, which would also differ from the first.
        QVERIFY(!second.isEmpty() && second != first);
        QVERIFY(!opensReview(projectId, first));
        // The path is made from the project and the statement, not from the token, so both links
        // name the same file. The old token gets 404 for it and the new one gets the PDF, which
        // shows that the token decides and not the path.
        QCOMPARE(b.openLink(evidenceLink(projectId, first, path)).status, 404);
        QCOMPARE(pdfPathFor(projectId, first, "main-works"), QJsonValue(QJsonValue::Null));
        QVERIFY(opensReview(projectId, second));
        QCOMPARE(pdfPathFor(projectId, second, "main-works"), QJsonValue(path));
        QVERIFY(b.openLink(evidenceLink(projectId, second, path)).body.startsWith("%PDF-"));

        // The next share is the new link again, not a third one.
        screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 3, 20000);
        QCOMPARE(sharedToken(screen.shared->last()), second);
        QVERIFY(opensReview(projectId, second));
    }

    // The PDF goes to the project's live token only: a wrong or withdrawn token, another company's
    // token, a token made after the PDF was stored (until the app stores it again) and a member
    // without the commercial right (who may not store one either) are all refused alike.
    void theStoredPdfIsServedToTheLiveTokenAlone() {
        // No statement id means the whole statement, so this file is separate from the main-works
        // PDF stored by the screen. The slot uploads its bytes directly, without a page, and can
        // therefore compare them exactly.
        const QString path = commercial::clientReviewPdfPath(projectId, std::nullopt);
        const QByteArray bytes("%PDF-1.4\n% the whole statement\n%%EOF\n");
        auto adminClient = liveClient(adminEmail);
        const backend::StorageBucket bucket =
            adminClient->storage().from(QString::fromLatin1(commercialAttachmentsBucket));
        // The token has to be made before the upload: as shown further down, a token made
        // afterwards does not reach a PDF that is already stored.
        const QString token =
            b.rpc("rotate_commercial_review_token", {{"p_project_id", projectId}}, admin).json().toString();
        QVERIFY(!token.isEmpty());
        waitForTask(bucket.upload(path, bytes, QStringLiteral("application/pdf"), true, 0));
        QCOMPARE(pdfPathFor(projectId, token, QJsonValue::Null), QJsonValue(path));
        QCOMPARE(pdfPathFor(projectId, token, " "), QJsonValue(path)); // a blank statement is the whole document
        const Reply served = b.openLink(evidenceLink(projectId, token, path));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, bytes);

        // Another company's live token opens its own project, never this one's file.
        const QString otherEmail = uniqueEmail("review.other");
        const QByteArray other =
            b.signUp(otherEmail, {{"full_name", "Oli Other"}, {"business_name", "Other Build"}}).first;
        const QString otherProject =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", b.workspaceOf(other)}, {"project_name", "Other Yard"}}, other)
                .rows()
                .first()["id"]
                .toString();
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", otherProject}, {"statement_json", QJsonObject{}}}, other)
                     .status,
                 201);
        const QString otherToken =
            b.rpc("commercial_review_token", {{"p_project_id", otherProject}}, other).json().toString();
        // Shows that the other company's token is live for its own project, so the refusals below
        // cannot be put down to a dead token.
        QVERIFY(opensReview(otherProject, otherToken));
        // Three ways to ask for this project's file without its token: another project's live
        // token, that same token with its own project id but this path, and a made-up token of 64
        // zeros. Status and body must match in all three, so the answer does not tell the caller
        // which part was wrong.
        for (const auto &[project, given] : {std::pair{projectId, otherToken}, std::pair{otherProject, otherToken},
                                             std::pair{projectId, QString(64, u'0')}}) {
            QCOMPARE(pdfPathFor(project, given, QJsonValue::Null), QJsonValue(QJsonValue::Null));
            const Reply refused = b.openLink(evidenceLink(project, given, path));
            QCOMPARE(refused.status, 404);
            QCOMPARE(refused.object(), QJsonObject({{"error", "File not found"}}));
        }
        // Nor may the other company store a PDF for this project.
        auto otherClient = liveClient(otherEmail);
        bool refusedUpload = false;
        try {
            waitForTask(otherClient->storage()
                            .from(QString::fromLatin1(commercialAttachmentsBucket))
                            .upload(path, "%PDF-1.4 forged", QStringLiteral("application/pdf"), true, 0));
        } catch (const std::exception &) {
            refusedUpload = true;
        }
        QVERIFY(refusedUpload);
        // Reading the file back shows that the refused upload also left the stored bytes as they
        // were.
        QCOMPARE(b.openLink(evidenceLink(projectId, token, path)).body, bytes);

        // A new token leaves the PDF stored for the old one out of reach until the app stores another.
        const QString rotated =
            b.rpc("rotate_commercial_review_token", {{"p_project_id", projectId}}, admin).json().toString();
        QCOMPARE(pdfPathFor(projectId, rotated, QJsonValue::Null), QJsonValue(QJsonValue::Null));
        QCOMPARE(b.openLink(evidenceLink(projectId, rotated, path)).status, 404);
        QCOMPARE(b.openLink(evidenceLink(projectId, token, path)).status, 404);
        // Storing the same bytes at the same path is enough to bring the PDF within reach of the
        // new token. What counts is that the upload came after the token was made, not that the
        // content changed.
        waitForTask(bucket.upload(path, bytes, QStringLiteral("application/pdf"), true, 0));
        QCOMPARE(b.openLink(evidenceLink(projectId, rotated, path)).body, bytes);
        // Withdrawn, it opens nothing.
        QCOMPARE(b.rpc("revoke_commercial_review_token", {{"p_project_id", projectId}}, admin).status, 204);
        QCOMPARE(b.openLink(evidenceLink(projectId, rotated, path)).status, 404);
        QCOMPARE(pdfPathFor(projectId, rotated, QJsonValue::Null), QJsonValue(QJsonValue::Null));

        // A member without the commercial right stores no review PDF.
        auto viewerClient = liveClient(viewerEmail);
        // The viewer is assigned to this project, so the refusal comes from the missing commercial
        // right and not from being a stranger to the project, as it did for the other company
        // above.
        bool viewerRefused = false;
        try {
            waitForTask(viewerClient->storage()
                            .from(QString::fromLatin1(commercialAttachmentsBucket))
                            .upload(path, "%PDF-1.4 viewer", QStringLiteral("application/pdf"), true, 0));
        } catch (const std::exception &) {
            viewerRefused = true;
        }
        QVERIFY(viewerRefused);
    }

    // The share the browser test opens: the link as the app mails it, to the web front the test
    // backend serves, written to the file PELLORIN_WEB_SHARE_FILE names when it is set.
    void aStatementLinkSharedForTheBrowser() {
        // The backend's own address replaces the example one, so that the shared link leads to a
        // page a browser can really open.
        ReviewLinkScreen screen(*container, projectId, QUrl(b.url));
        QTRY_VERIFY_WITH_TIMEOUT(screen.loaded(), 20000);
        screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 1, 20000);
        const QString link = screen.shared->first().section(QLatin1Char('\n'), 1);
        QVERIFY2(link.startsWith(b.url + QStringLiteral("/?clientReview=")), qPrintable(link));
        QVERIFY(pdfPathFor(projectId, sharedToken(screen.shared->first()), "main-works").isString());
        const QString file = qEnvironmentVariable("PELLORIN_WEB_SHARE_FILE");
        // Without the variable the slot ends here and passes on the link checks alone; nothing is
        // written.
        if (file.isEmpty()) {
            return;
        }
        Project project = *screen.page->pageState()->project();
        // Besides the link, the file carries what a reader of the page needs to compare against:
        // names, one line of the statement and the download's file name. That name comes from the
        // app's own function, so it follows any change to the naming.
        const QJsonObject share{{"link", link},
                                {"projectName", project.projectName},
                                {"statement", QStringLiteral("Main works")},
                                {"line", QStringLiteral("Extra kitchen units")},
                                {"fileName", commercialStatementPdfFileName(project, QStringLiteral("Main works"))}};
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(share).toJson());
    }

    // A link whose PDF the file store refuses is neither shared nor logged as sent, and the user is
    // told; a new link has ended the old one by then, as the question warned. The next try shares.
    void aLinkWhosePdfIsRefusedIsNotShared_data() {
        QTest::addColumn<bool>("newLink");
        QTest::newRow("live review link") << false;
        QTest::newRow("new review link") << true;
    }
    void aLinkWhosePdfIsRefusedIsNotShared() {
        // Both rows follow the same steps and differ in which button meets the refusal. The
        // expected results are written in terms of newLink, so one body covers both.
        QFETCH(bool, newLink);
        ReviewLinkScreen screen(*container, projectId);
        QTRY_VERIFY_WITH_TIMEOUT(screen.loaded(), 20000);
        // A first share that succeeds provides a live token to compare with, before the store
        // starts refusing.
        screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 1, 20000);
        const QString before = sharedToken(screen.shared->first());
        // Counts are compared with this one and not with a fixed number: whatever the log already
        // holds, the refused share must add nothing and the later good one exactly one entry.
        const qsizetype logged = screen.page->pageState()->statement().financialIssueLog.size();

        *screen.storeRefuses = true;
        if (newLink) {
            screen.button(QStringLiteral("commercialNewReviewLink"))->click();
            QDialog *ask = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((ask = screen.dialog(QStringLiteral("confirmNewReviewLink"))), 10000);
            ask->findChild<QAbstractButton *>(QStringLiteral("confirmNewReviewLinkAccept"))->click();
        } else {
            screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        }
        const QString told = newLink ? QStringLiteral("The new review link was made, but the client's statement PDF "
                                                      "could not be stored, so the link was not shared")
                                     : QStringLiteral("The client's statement PDF could not be stored, so the review "
                                                      "link was not shared");
        QTRY_VERIFY_WITH_TIMEOUT(!screen.messages().filter(told).isEmpty(), 20000);
        // The store's own error text must be shown too, not just the general sentence, so that the
        // user learns the cause.
        QVERIFY2(!screen.messages().filter(QStringLiteral("The file store is not answering.")).isEmpty(),
                 qPrintable(screen.messages().join(QLatin1Char('|'))));
        QCOMPARE(screen.shared->size(), 1);
        QCOMPARE(screen.page->pageState()->statement().financialIssueLog.size(), logged);
        // In the "live review link" row the old token is untouched and still opens the review. In
        // the "new review link" row it was replaced before the upload failed, so it no longer
        // does.
        QCOMPARE(opensReview(projectId, before), !newLink);

        *screen.storeRefuses = false;
        screen.button(QStringLiteral("commercialLiveReviewLink"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen.shared->size(), 2, 20000);
        const QString token = sharedToken(screen.shared->last());
        // Once the store answers again, the plain share hands out the current token: the same one
        // as before in the first row, a different one in the second, where the refused attempt had
        // already replaced it.
        QCOMPARE(token == before, !newLink);
        QVERIFY(pdfPathFor(projectId, token, "main-works").isString());
        // The log entry may arrive after the text has been shared, so it is waited for instead of
        // being read at once.
        QTRY_COMPARE_WITH_TIMEOUT(screen.page->pageState()->statement().financialIssueLog.size(), logged + 1, 10000);
    }

    // A member who sees the project but not its commercial figures is never offered a new link.
    void aMemberWithoutTheCommercialRightIsNotOfferedANewLink() {
        // The admin's container is dropped before the sign-out, and a new one is built only after
        // the viewer has signed in, so nothing it had resolved for the admin carries over to the
        // viewer's screen.
        container.reset();
        waitForTask(client->auth().signOut());
        waitForTask(client->auth().signInWithPassword(viewerEmail, testPassword));
        container = std::make_unique<AppContainer>();
        ReviewLinkScreen screen(*container, projectId);
        QWidget *refusal = nullptr;
        // loaded() would not do here, because it waits for the very button this member must not
        // see. The refusal panel is awaited first, since on a page that is still loading the
        // buttons would be absent in any case and the checks below would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            (refusal = screen.page->findChild<QWidget *>(QStringLiteral("commercialAccessRequired"))) &&
                refusal->isVisible(),
            20000);
        QVERIFY(!screen.button(QStringLiteral("commercialNewReviewLink")));
        QVERIFY(!screen.button(QStringLiteral("commercialLiveReviewLink")));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialReviewLinkLive)

#include "test_commercial_review_link_live.moc"
