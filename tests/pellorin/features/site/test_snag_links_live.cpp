// The snag list links and the defects close-out against the test backend: the client link's token
// opens only its own list, the trade link's token cannot sign a snag off, and a completion either
// closes the project or is refused with the backend's reason.

#include "features/site/presentation/defects_workflow_sheet.h"
#include "features/site/presentation/snag_lists_screen.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "model/members/data/auth_repository.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_providers.h"
#include "core/session/active_workspace.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "live_backend.h"
#include "snag_fixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// Stands in for the share step by keeping the text in a list the caller can read. Both parameters
// are taken by value, so they live in the coroutine's own frame for as long as it runs. The answer
// false reports that the text was not copied as well.
QCoro::Task<bool> keepSnagLinkText(std::shared_ptr<QStringList> shared, QString text) {
    shared->append(text);
    co_return false;
}

// Both tests run against one signed-up account, one container and one process client. Qt Test runs
// initTestCase before the first test and cleanupTestCase after the last, so records stored by one
// test stay in the backend while the other runs.
class SnagLinksLiveTest : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;
    // The same object serves the sign-up and each ProjectsRepository built here, so the projects
    // are created and read through the account that signed up.
    std::shared_ptr<ClientAccountsBackend> accounts;
    QTemporaryDir dir;
    std::unique_ptr<state::ProviderContainer> container;
    Project project;

    // Needs the container and an active workspace, because the optional workspace is dereferenced
    // directly. The result is the project as the repository answers it, with the id that later
    // calls use.
    Project newProject(const QString &name, ProjectStatus status) {
        const std::optional<Workspace> workspace = waitForTask(container->future(activeWorkspaceProvider));
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = name;
        draft.values.status = status;
        return waitForTask(projects->createProject(draft));
    }

    // Takes the fixture snag and moves it into the suite's project and workspace before storing
    // it. Calls run one after another and each waits for its create to finish, so the microsecond
    // clock has moved on before the next id is taken.
    ProjectActionItem storedSnag(const QString &listTitle, const QString &title) {
        snagfixtures::SnagSpec spec;
        spec.id = QStringLiteral("mobile-snag-") + QString::number(Instant::now().utcMicroseconds());
        spec.listTitle = listTitle;
        ProjectActionItem item = snagfixtures::snag(spec);
        item.projectId = project.id;
        item.workspaceId = project.workspaceId;
        item.title = title;
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        return waitForTask(repository->create(item));
    }

    // Issues the link of `kind` for the list holding `snags` and answers the token it carries.
    QString issuedToken(site::SnagLinkKind kind, const QList<ProjectActionItem> &snags) {
        // Only the share step and the web address are set here. completedSnagServices fills in the
        // rest from the container, so the token comes from the backend and not from a fake.
        SiteSnagServices services;
        auto shared = std::make_shared<QStringList>();
        // The lambda passes its capture on to a free coroutine. Were the lambda a coroutine
        // itself, its captures would live in the closure object and could be gone before the
        // coroutine finished.
        services.shareLink = [shared](QWidget *, QString, QString text) { return keepSnagLinkText(shared, text); };
        services.webAppAddress = QUrl(QStringLiteral("https://app.example.com"));
        services = completedSnagServices(services, container.get());
        QWidget screen;
        screen.show();
        // The link covers the first group only, so snags must not be empty and should all belong
        // to one list.
        const records::MobileSnagListGroup group = records::mobileSnagListGroups(snags).first();
        waitForTask(copyMobileSnagLink(&screen, services, kind, snags, group, project));
        // Without a share there is no link to read, and the empty answer fails the callers'
        // isEmpty checks.
        if (shared->isEmpty()) {
            return QString();
        }
        // The shared text has three lines: the title, the kind of link and the address. Section 2
        // counts from zero, so it is the address, from which the token parameter is read.
        const QUrlQuery query(QUrl(shared->first().section(QLatin1Char('\n'), 2)));
        return query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    }

    // Loads the review payload as the holder of the token would and answers the ids it exposes.
    // Sorting them makes the comparison independent of the order in which the backend returns
    // them.
    QStringList reviewedIds(const QString &token) {
        const ActionReviewPayload payload =
            waitForTask(loadProjectActionReviewPayload(ActionReviewBackend::of(*client), project.id, token));
        QStringList ids;
        for (const ProjectActionItem &action : payload.actions) {
            ids << action.id;
        }
        ids.sort();
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
        accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // Sign-up has to come before newProject, which relies on the account's active workspace.
        waitForTask(auth.signUp(true, "Snag Co", uniqueEmail("snag.admin"), "Sid Snag", testPassword, "0700 6"));
        pellorin::detail::resetAppPlatform(dir.path());
        container = std::make_unique<testing::AppContainer>();
        project = newProject(QStringLiteral("Oak Court"), ProjectStatus::active);
    }
    void cleanupTestCase() {
        // Teardown runs in the reverse order of initTestCase: the container goes while the
        // platform and the client it was built on still exist.
        container.reset();
        pellorin::detail::resetAppPlatform({});
        // client is still null if initTestCase ended before assigning it, and then there is no
        // process client to end.
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void theClientTokenOpensOnlyItsListAndTheTradeTokenCannotSignOff() {
        const ProjectActionItem first = storedSnag(QStringLiteral("Handover snag list"), QStringLiteral("Door"));
        const ProjectActionItem second = storedSnag(QStringLiteral("Handover snag list"), QStringLiteral("Skirting"));
        const ProjectActionItem other = storedSnag(QStringLiteral("Internal snag list"), QStringLiteral("Paint"));
        const QString clientToken = issuedToken(site::SnagLinkKind::client, {first, second});
        QVERIFY(!clientToken.isEmpty());
        QStringList expected{first.id, second.id};
        expected.sort();
        QCOMPARE(reviewedIds(clientToken), expected);
        QVERIFY(!reviewedIds(clientToken).contains(other.id));

        // The screen issues from the records as read again after the client link.
        const auto repository = container->read(projectActionItemsRepositoryProvider);
        // first and second are copies from before the client link was stamped, so their journals
        // lack that entry. The trade link is issued from records read again, which carry it.
        QList<ProjectActionItem> fresh;
        for (const ProjectActionItem &record : waitForTask(repository->listForProject(project.id))) {
            if (record.id == first.id || record.id == second.id) {
                fresh << record;
            }
        }
        QCOMPARE(fresh.size(), 2);
        const QString tradeToken = issuedToken(site::SnagLinkKind::trade, fresh);
        QVERIFY(!tradeToken.isEmpty());
        QVERIFY(tradeToken != clientToken);
        const QJsonArray signOff{
            QJsonObject{{"id", first.id}, {"client_status", "Signed off"}, {"client_comment", "All good"}}};
        // The flag shows only that the call threw. The loop below reads the records back to see
        // that no sign-off was stored either.
        bool refused = false;
        try {
            waitForTask(submitProjectActionReview(ActionReviewBackend::of(*client), project.id,
                                                  QStringLiteral("Tom Trade"), QStringLiteral("Tom Trade"), tradeToken,
                                                  signOff));
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
        for (const ProjectActionItem &record : waitForTask(repository->listForProject(project.id))) {
            QVERIFY(!records::mobileSnagClientSignedOff(record));
            if (record.id == first.id) {
                QStringList statuses;
                for (const QCborMap &entry : record.clientJournal) {
                    statuses << entry.value(QStringLiteral("status")).toString();
                }
                // Only the last two entries are compared, so anything the journal held earlier
                // does not matter. With three statuses, mid(1) leaves the second and third.
                QCOMPARE(statuses.mid(statuses.size() - 2), (QStringList{"Client link issued", "Trade link issued"}));
            }
        }
    }

    void aCompletionClosesTheProjectOrIsRefused() {
        const Project defects = newProject(QStringLiteral("Elm Yard"), ProjectStatus::defectsPeriod);
        QWidget screen;
        new QVBoxLayout(&screen);
        // The container is attached before the standard services are asked for, since they are
        // obtained through this widget.
        state::attachProviderContainer(&screen, container.get());
        screen.show();
        const MobileDefectsWorkflowServices services = MobileDefectsWorkflowServices::standard(&screen);
        DefectsWorkflowState state;
        state.stage = DefectsWorkflowStage::completed;
        // The state has the completed stage but no hand-over document, so this attempt has to be
        // refused. The second attempt reuses the same state and adds only the document, which
        // makes the document the one difference between the two outcomes.
        waitForTask(saveMobileDefectsWorkflow(&screen, services, defects, state));
        QCOMPARE(TransientMessage::current(&screen)->text(),
                 QStringLiteral("Complete the defects workflow and record the hand-over documents before completing "
                                "this project."));
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        // The project is fetched again because defects is a local copy that would show its old
        // status whatever the backend did.
        QCOMPARE(waitForTask(projects->getProject(defects.id)).status, ProjectStatus::defectsPeriod);

        ProjectCompletionEvidence document;
        document.type = CompletionEvidenceType::practicalCompletion;
        document.fileName = QStringLiteral("pc.pdf");
        // No file is uploaded here; the evidence is a record that names a path under the project's
        // id.
        document.storagePath = defects.id + QStringLiteral("/pc.pdf");
        document.uploadedAt = QDateTime::currentDateTimeUtc();
        state.handoverDocuments = {document};
        waitForTask(saveMobileDefectsWorkflow(&screen, services, defects, state));
        QCOMPARE(TransientMessage::current(&screen)->text(),
                 QStringLiteral("Defects completed. This project has been removed from the Defects panel."));
        QCOMPARE(waitForTask(projects->getProject(defects.id)).status, ProjectStatus::completed);
    }
};

} // namespace

// The test class has Q_OBJECT and is declared in a .cpp, so its moc output has to be included
// here, after the class is complete.
PELLORIN_TEST_MAIN(SnagLinksLiveTest)
#include "test_snag_links_live.moc"
