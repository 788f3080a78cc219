// The live RFI link and the commercial review marking against the test backend: the link carries the
// token of the project's RFI review scope and each open RFI keeps its "Client link issued" entry; a
// commercial answer is stamped in the stored document through its read marker.

#include "features/site/data/client_submissions_service.h"
#include "features/site/presentation/site_client_submissions.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "features/auth/data/auth_repository.h"
#include "features/commercial/data/commercial_statement_storage.h"
#include "features/projects/data/projects_repository.h"
#include "features/records/data/action_review_calls.h"
#include "features/records/data/project_action_items_providers.h"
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
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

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
        detail::resetAppPlatform(dir.path());
        container = std::make_unique<state::ProviderContainer>();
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
        container.reset();
        detail::resetAppPlatform({});
        if (client) {
            backend::BackendClient::resetInstance();
        }
    }

    void rfiLinkCarriesTheRfiScopeToken() {
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        ProjectActionItem rfi;
        rfi.id = QStringLiteral("RFI-") + QString::number(Instant::now().utcMicroseconds());
        rfi.projectId = project.id;
        rfi.workspaceId = project.workspaceId;
        rfi.category = QStringLiteral("RFI");
        rfi.reference = QStringLiteral("RFI-001");
        rfi.title = QStringLiteral("Door widths");
        const ProjectActionItem created = waitForTask(repository->create(rfi));

        auto services = containerClientSubmissionServices(*container);
        auto shared = std::make_shared<QStringList>();
        services->shareLink = [shared](QWidget *, QString, QString text) { return keepSharedText(shared, text); };
        QWidget screen;
        screen.show();
        waitForTask(shareMobileRfiClientLink(services, &screen, {created}, project));
        QCOMPARE(shared->size(), 1);
        const QUrl link(shared->first().section(QLatin1Char('\n'), 1));
        const QUrlQuery query(link);
        QCOMPARE(query.queryItemValue(QStringLiteral("clientActionsReview")), project.id);
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("rfi"));
        const ActionReviewBackend backend = ActionReviewBackend::of(*client);
        const std::optional<QString> rfiToken =
            waitForTask(getProjectActionReviewToken(backend, project.id, QStringLiteral("rfi")));
        const std::optional<QString> actionToken = waitForTask(getProjectActionReviewToken(backend, project.id));
        QVERIFY(rfiToken && !rfiToken->isEmpty());
        QCOMPARE(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), *rfiToken);
        QVERIFY(actionToken != rfiToken);

        const ProjectActionItem stamped = storedRecord(created.id);
        QVERIFY(!stamped.clientJournal.isEmpty());
        QCOMPARE(stamped.clientJournal.last().value(QStringLiteral("status")).toString(),
                 QStringLiteral("Client link issued"));
        QVERIFY(site::hasIssuedClientRecord({stamped}));
    }

    void commercialAnswerIsStampedThroughTheStorage() {
        const auto storage = container->read(commercialStatementStorageProvider);
        const QJsonObject line{{"id", "v1"},
                               {"item", "Variation 1"},
                               {"client_responded_at", "2026-03-04T10:15:00Z"},
                               {"client_responder", "Jo Client"},
                               {"client_status", "Approved"}};
        const QJsonObject other{{"id", "v2"}, {"item", "Variation 2"}};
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

        const std::optional<QString> stored = waitForTask(storage->loadLatestCommercialStatementJson(project.id));
        QVERIFY(stored);
        const QJsonArray variations = QJsonDocument::fromJson(stored->toUtf8()).object().value("variations").toArray();
        QVERIFY(!variations.at(0).toObject().value("contractor_reviewed_at").toString().isEmpty());
        QVERIFY(variations.at(1).toObject().value("contractor_reviewed_at").isUndefined());
        QVERIFY(site::commercialClientSubmissions(stored).first().reviewedAtSource);
        const QSet<QString> reviewed = reviewedClientSubmissionKeys(*services);
        QVERIFY(reviewed.contains(site::clientSubmissionReviewKey(project.id, submissions.first())));
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteClientLinksLiveTest)
#include "test_site_client_links_live.moc"
