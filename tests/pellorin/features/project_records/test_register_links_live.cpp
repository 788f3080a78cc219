// A trade snagging link issued from the register against the test backend: its token is that of the
// one list, the launch address parser reads the link back, and every snag of the list is stamped.

#include "features/project_records/presentation/register_export_runs.h"

#include "app/launch_mode.h"
#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "model/members/data/auth_repository.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/snag_meta.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "live_backend.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// Replaces the share step of the export: it appends the text to a list the test holds and reports
// success, so no share window opens. The parameters are taken by value because a coroutine then
// keeps its own copies in its frame, whatever happens to the lambda that called it.
QCoro::Task<bool> keepRegisterLinkText(std::shared_ptr<QStringList> shared, QString text) {
    shared->append(text);
    co_return true;
}

// Signs up a new account, makes one project and an app container for it, then issues one trade
// link and follows it through three readers: the launch parser, the review payload behind the
// token, and a fresh listing of the stored snags. The set-up runs once and its order matters,
// since the workspace, the project and the snags each depend on the step before.
class TestRegisterLinksLive : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;
    // Shared by the repository that signs up and the one that creates the project, so both work
    // through the same client.
    std::shared_ptr<ClientAccountsBackend> accounts;
    QTemporaryDir dir;
    // Owned here and lent to the test's widget as a raw pointer, so it has to outlive that widget.
    std::unique_ptr<state::ProviderContainer> container;
    Project project;

    // Stores one snag and returns the record the repository answered with. Callers compare by the
    // id of that answer, not by the id set here.
    ProjectActionItem storedSnag(const QString &listTitle, const QString &title, const QString &status) {
        ProjectActionItem snag;
        snag.id = QStringLiteral("register-snag-") + QString::number(Instant::now().utcMicroseconds());
        snag.projectId = project.id;
        snag.workspaceId = project.workspaceId;
        snag.category = QStringLiteral("Snag");
        snag.tags = {QStringLiteral("snag-list")};
        snag.title = title;
        snag.status = status;
        // The list a snag belongs to is written in this journal entry. The date is the same for
        // each snag, so the title alone tells the lists apart.
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        meta.insert(QStringLiteral("list_title"), listTitle);
        meta.insert(QStringLiteral("list_date"), QStringLiteral("2024-03-05"));
        snag.clientJournal = {meta};
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        return waitForTask(repository->create(snag));
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // The account has to exist before activeWorkspaceProvider is read below, as the project is
        // created in the workspace which that read returns.
        waitForTask(auth.signUp(true, "Link Co", uniqueEmail("register.links"), "Lena Link", testPassword, "0700 7"));
        detail::resetAppPlatform(dir.path());
        container = std::make_unique<testing::AppContainer>();
        const std::optional<Workspace> workspace = waitForTask(container->future(activeWorkspaceProvider));
        // Stops here when no workspace came back, because the draft below reads through the
        // optional.
        QVERIFY(workspace);
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Kings Road");
        draft.values.status = ProjectStatus::active;
        // The stored project replaces the member first and the manager's name is added to this
        // local copy afterwards, so the name reaches the export through the project argument.
        project = waitForTask(projects->createProject(draft));
        project.projectManagerName = QStringLiteral("Pat Manager"); // the issuer the entries name
    }
    void cleanupTestCase() {
        // Undone in reverse order: the container goes while the settings path and the client it
        // was built on are still in place.
        container.reset();
        detail::resetAppPlatform({});
        // The client is null until initTestCase sets it, so a run that stopped earlier has no
        // process client to end.
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void tradeLinkCarriesItsListsTokenAndStampsEverySnag() {
        // Two snags share "Level 2", one of them closed, to show that a closed snag still belongs
        // to the link. The "Roof" snag is the one that must stay out of it.
        const ProjectActionItem open =
            storedSnag(QStringLiteral("Level 2"), QStringLiteral("Door"), QStringLiteral("Open"));
        const ProjectActionItem closed =
            storedSnag(QStringLiteral("Level 2"), QStringLiteral("Skirting"), QStringLiteral("Closed"));
        const ProjectActionItem other =
            storedSnag(QStringLiteral("Roof"), QStringLiteral("Flashing"), QStringLiteral("Open"));
        const QList<ProjectActionItem> all{open, closed, other};
        // Stays empty if no group has the title, and the size check after the loop then fails the
        // test instead of a later step.
        records::DesktopSnagListGroup group;
        for (const records::DesktopSnagListGroup &candidate : records::desktopSnagListGroups(all)) {
            if (candidate.title == QLatin1String("Level 2")) {
                group = candidate;
            }
        }
        QCOMPARE(group.records.size(), 2);

        QWidget screen;
        state::attachProviderContainer(&screen, container.get());
        screen.show();
        // The standard services are taken from a widget that already has the container attached;
        // the share step and the web address are then replaced before RegisterExports is built
        // from them.
        RegisterExportServices services = RegisterExportServices::standard(&screen);
        auto shared = std::make_shared<QStringList>();
        services.shareLink = [shared](QWidget *, QString, QString text) { return keepRegisterLinkText(shared, text); };
        services.webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
        RegisterExports exports(&screen, services);
        waitForTask(exports.copyTradeSnagLink(project, all, group));
        QCOMPARE(shared->size(), 1);

        const QString link = shared->first().section(QLatin1Char('\n'), 1);
        const LaunchChoice choice = chooseLaunchMode(link);
        QCOMPARE(choice.mode, LaunchMode::ClientActionReview);
        // Guards the reads through the optional below.
        QVERIFY(choice.review);
        QCOMPARE(choice.review->projectId, project.id);
        QCOMPARE(choice.review->type, QStringLiteral("trade-snag"));
        QCOMPARE(choice.review->snagList, group.key);

        // The token opens this list only.
        const ActionReviewPayload payload = waitForTask(
            loadProjectActionReviewPayload(ActionReviewBackend::of(*client), project.id, choice.review->token));
        QStringList reviewed;
        for (const ProjectActionItem &action : payload.actions) {
            reviewed << action.id;
        }
        // Both id lists are sorted, since the order of the payload is not part of what is checked.
        reviewed.sort();
        QStringList expected{open.id, closed.id};
        expected.sort();
        QCOMPARE(reviewed, expected);

        // Every snag of the list is stamped once, its status kept; the other list is untouched.
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        // Listed again from the repository, because the records in "all" were returned before the
        // link was issued and carry no stamp.
        const QList<ProjectActionItem> stored = waitForTask(repository->listForProject(project.id));
        for (const ProjectActionItem &record : stored) {
            // Counted rather than searched for, so that a second stamp on the same snag would fail
            // too. The expected counts are 1 for the door, 1 for the skirting and 0 for the
            // flashing.
            int stamps = 0;
            for (const QCborMap &entry : record.clientJournal) {
                if (entry.value(QStringLiteral("status")).toString() == QLatin1String("Trade link issued")) {
                    ++stamps;
                    QCOMPARE(entry.value(QStringLiteral("responder")).toString(), QStringLiteral("Pat Manager"));
                }
            }
            QCOMPARE(stamps, record.id == other.id ? 0 : 1);
            if (record.id == closed.id) {
                QCOMPARE(record.status, QStringLiteral("Closed"));
            }
        }
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestRegisterLinksLive)
#include "test_register_links_live.moc"
