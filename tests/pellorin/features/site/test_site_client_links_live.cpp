// The live RFI link and the commercial review marking against the test backend: the link carries the
// token of the project's RFI review scope and each open RFI keeps its "Client link issued" entry; a
// commercial answer is stamped in the stored document through its read marker.

#include "features/site/data/client_submissions_service.h"
#include "features/site/presentation/site_client_submissions.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "model/members/data/auth_repository.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_providers.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "live_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// Runs RFI link sharing and commercial review marking against a live backend, then reads the
// stored results back. initTestCase signs up an admin, points the app platform at a temporary
// directory and creates a project, which the first two tests share along with the container.
// keepSharedText stands in for the sharing step and collects the text, so that the link in it can
// be parsed. The last test sets up its own workspace over plain HTTP and signs the process client
// in as another user, so it has to stay behind the tests that need the admin's session.
QCoro::Task<bool> keepSharedText(std::shared_ptr<QStringList> shared, QString text) {
    shared->append(text);
    co_return false;
}

class SiteClientLinksLiveTest : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;
    std::shared_ptr<ClientAccountsBackend> accounts;
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    Project project;

    // Lists the project's records again through the repository, so callers see what was stored and
    // not their own copy. An unknown id gives a default record, whose empty journal then fails the
    // caller's check.
    ProjectActionItem storedRecord(const QString &id) {
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        for (const ProjectActionItem &record : waitForTask(repository->listForProject(project.id))) {
            if (record.id == id) {
                return record;
            }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        waitForTask(auth.signUp(true, "Links Co", uniqueEmail("links.admin"), "Lee Links", testPassword, "0700 5"));
        // Done before the container is created, so its providers start out on the temporary
        // directory.
        pellorin::detail::resetAppPlatform(dir.path());
        container = std::make_unique<state::ProviderContainer>();
        // The project below needs the id of the workspace that came with the sign-up, so the
        // session has to be visible to the container by now.
        const std::optional<Workspace> workspace = waitForTask(container->future(activeWorkspaceProvider));
        QVERIFY(workspace);
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Dock Road");
        draft.values.status = ProjectStatus::active;
        project = waitForTask(projects->createProject(draft));
    }
    void cleanupTestCase() {
        // The container goes first, because the next two steps take away the platform and the
        // client its providers were working with.
        container.reset();
        pellorin::detail::resetAppPlatform({});
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void rfiLinkCarriesTheRfiScopeToken() {
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        ProjectActionItem rfi;
        // The microsecond clock keeps the id distinct when the test runs again on a backend that
        // still holds earlier records.
        rfi.id = QStringLiteral("RFI-") + QString::number(Instant::now().utcMicroseconds());
        rfi.projectId = project.id;
        rfi.workspaceId = project.workspaceId;
        rfi.category = QStringLiteral("RFI");
        rfi.reference = QStringLiteral("RFI-001");
        rfi.title = QStringLiteral("Door widths");
        const ProjectActionItem created = waitForTask(repository->create(rfi));

        auto services = containerClientSubmissionServices(*container);
        auto shared = std::make_shared<QStringList>();
        // The pointer and the text are passed on by value, so the coroutine owns them and does not
        // depend on this lambda call still being active.
        services->shareLink = [shared](QWidget *, QString, QString text) { return keepSharedText(shared, text); };
        QWidget screen;
        screen.show();
        waitForTask(shareMobileRfiClientLink(services, &screen, {created}, project));
        QCOMPARE(shared->size(), 1);
        // The link is what follows the first line break: "intro\nlink" gives "link". A text
        // without a break gives an empty URL, and the query checks below then fail.
        const QUrl link(shared->first().section(QLatin1Char('\n'), 1));
        const QUrlQuery query(link);
        QCOMPARE(query.queryItemValue(QStringLiteral("clientActionsReview")), project.id);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("rfi"));
        const ActionReviewBackend backend = ActionReviewBackend::of(*client);
        const std::optional<QString> rfiToken =
            waitForTask(getProjectActionReviewToken(backend, project.id, QStringLiteral("rfi")));
        // Without a scope argument this asks for the project's general review token. Comparing
        // both shows that the link carries the RFI token and not the general one.
        const std::optional<QString> actionToken = waitForTask(getProjectActionReviewToken(backend, project.id));
        QVERIFY(rfiToken && !rfiToken->isEmpty());
        // The token is decoded fully before the comparison, since characters escaped for the URL
        // would otherwise differ from the raw token.
        QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), *rfiToken);
        QVERIFY(actionToken != rfiToken);

        // created was returned before the link was shared, so the new journal entry can only be
        // seen on a record that is read again.
        const ProjectActionItem stamped = storedRecord(created.id);
        QVERIFY(!stamped.clientJournal.isEmpty());
        QCOMPARE(stamped.clientJournal.last().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Client link issued"));
        QVERIFY(site::hasIssuedClientRecord({stamped}));
    }

    void commercialAnswerIsStampedThroughTheStorage() {
        const auto storage = container->read(commercialStatementStorageProvider);
        // Answered by the client, unlike the second line. One submission is therefore expected,
        // and marking it may stamp this line only.
        const QJsonObject line{{"id", 1},
                               {"item", "Variation 1"},
                               {"client_responded_at", "2026-03-04T10:15:00Z"},
                               {"client_responder", "Jo Client"},
                               {"client_status", "Approved"}};
        const QJsonObject other{{"id", 2}, {"item", "Variation 2"}};
        const QString text = QString::fromUtf8(QJsonDocument(QJsonObject{{"vat_rate", "20"},
                                                                         {"provisional_sums", QJsonArray()},
                                                                         {"variations", QJsonArray{line, other}},
                                                                         {"financial_issue_log", QJsonArray()}})
                                                   .toJson(QJsonDocument::Compact));
        waitForTask(storage->saveCommercialStatementJson(project.id, text));

        const auto services = containerClientSubmissionServices(*container);
        const QList<site::ClientSubmission> submissions =
            site::commercialClientSubmissions(waitForTask(storage->loadCommercialStatementJson(project.id)));
        QCOMPARE(submissions.size(), 1);
        waitForTask(markClientSubmissionReviewed(services, project.id, submissions.first()));

        // The marking changed the stored document, not the text built above, so the document has
        // to be loaded again.
        const std::optional<QString> stored = waitForTask(storage->loadLatestCommercialStatementJson(project.id));
        QVERIFY(stored);
        const QJsonArray variations = QJsonDocument::fromJson(stored->toUtf8()).object().value("variations").toArray();
        QVERIFY(!variations.at(0).toObject().value("contractor_reviewed_at").toString().isEmpty());
        // Undefined means the key is absent. An empty stamp written to the unanswered line would
        // fail here too.
        QVERIFY(variations.at(1).toObject().value("contractor_reviewed_at").isUndefined());
        // One marking is recorded twice: as a stamp in the document, and below as a key in the
        // reviewed set that the services keep.
        QVERIFY(site::commercialClientSubmissions(stored).first().reviewedAtSource);
        const QSet<QString> reviewed = reviewedClientSubmissionKeys(*services);
        QVERIFY(reviewed.contains(site::clientSubmissionReviewKey(project.id, submissions.first())));
    }

    // Last: the process client ends signed in as the site manager.
    void aSiteManagerWithTheVariationsFlagSeesAndStampsAnswers() {
        // These requests carry their own access tokens, so setting up the owner and the manager
        // leaves the process client's session alone until the sign-out below.
        BackendHttp b;
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("links.owner"), {{"full_name", "Ola Owner"}, {"business_name", "Answers Co"}});
        QVERIFY(!admin.isEmpty());
        const QString workspaceId = b.workspaceOf(admin);
        const QString managerEmail = uniqueEmail("links.site");
        const auto [manager, managerId] = b.join(adminId, workspaceId, managerEmail, "Sam Site", "user");
        QVERIFY(!manager.isEmpty());
        const Reply created = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Quay"}}, admin);
        QCOMPARE(created.status, 201);
        const QString projectId = created.rows().first()["id"].toString();
        // The variations flag sits on the assignment of this user to this project, so the row can
        // only be written once both ids are known.
        QCOMPARE(b.send("POST", "/rest/v1/project_assignments",
                        QJsonObject{{"project_id", projectId},
                                    {"workspace_id", workspaceId},
                                    {"user_id", managerId},
                                    {"can_manage_variations", true}},
                        admin)
                     .status,
                 201);
        const auto answered = [](qint64 id, const char *item, const char *at) {
            return QJsonObject{{"id", id},
                               {"item", item},
                               {"client_responded_at", at},
                               {"client_responder", "Jo Client"},
                               {"client_status", "Approved"}};
        };
        const QJsonObject untouched{{"id", 3}, {"item", "Variation 3"}, {"add", "75"}};
        // The two answers fall at 10:15:20 and 10:15:00 by the same responder, so they form one
        // submission of two items although they are in different lists. The untouched variation
        // and cvr_records are there to show that marking leaves the rest of the document as it
        // was.
        const QJsonObject document{
            {"vat_rate", "20"},
            {"cvr_records", QJsonArray{QJsonObject{{"id", "cvr-1"}}}},
            {"provisional_sums", QJsonArray{answered(7, "PS 1", "2026-03-04T10:15:20Z")}},
            {"variations", QJsonArray{answered(1, "Variation 1", "2026-03-04T10:15:00Z"), untouched}}};
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", projectId}, {"statement_json", document}}, admin)
                     .status,
                 201);

        waitForTask(client->auth().signOut());
        waitForTask(client->auth().signInWithPassword(managerEmail, testPassword));
        // Created after the sign-in, so its providers load as the manager from the start.
        state::ProviderContainer managerApp;
        // The whole document stays closed to them; the answers reach them all the same.
        QCOMPARE(
            waitForTask(managerApp.read(commercialStatementStorageProvider)->loadCommercialStatementJson(projectId)),
            std::nullopt);
        const QList<site::ClientSubmission> submissions =
            waitForTask(managerApp.future(mobileCommercialClientSubmissionsProvider(projectId)));
        QCOMPARE(submissions.size(), 1);
        QCOMPARE(submissions.first().title, QStringLiteral("Commercial review (2 items)"));
        QVERIFY(!submissions.first().reviewedAtSource);

        waitForTask(markClientSubmissionReviewed(containerClientSubmissionServices(managerApp), projectId,
                                                 submissions.first()));
        // Read with the service key, because loading the document as the manager gave nothing
        // above.
        const QJsonObject stored =
            b.get("/rest/v1/commercial_statements?select=statement_json&project_id=eq." + projectId, b.serviceKey)
                .rows()
                .first()
                .toObject()["statement_json"]
                .toObject();
        const QJsonArray variations = stored["variations"].toArray();
        QVERIFY(!variations[0]["contractor_reviewed_at"].toString().isEmpty());
        // Compares the whole object, so any key added to or lost from the unanswered line fails
        // the test.
        QCOMPARE(variations[1].toObject(), untouched);
        QVERIFY(!stored["provisional_sums"][0]["contractor_reviewed_at"].toString().isEmpty());
        // The manager cannot load this section, yet it has to survive the marking they trigger.
        QCOMPARE(stored["cvr_records"], document["cvr_records"]);
        QCOMPARE(stored["provisional_sums"][0]["item"].toString(), QStringLiteral("PS 1"));
        // The container may still hold the list it loaded before the marking. Dropping it forces a
        // new load, which has to show the stamp.
        managerApp.invalidate(mobileCommercialClientSubmissionsProvider(projectId));
        QVERIFY(waitForTask(managerApp.future(mobileCommercialClientSubmissionsProvider(projectId)))
                    .first()
                    .reviewedAtSource);
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteClientLinksLiveTest)
#include "test_site_client_links_live.moc"
