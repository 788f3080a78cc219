// What the app asks the backend for as it starts, signed in, on the dashboard: the register of
// projects is listed once and the member read once, however their answers interleave with the
// workspace's; a write or a refresh asked for after start lists the register once more.

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "live_backend.h"
#include "model/projects/data/projects_providers.h"
#include "routing/router.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

constexpr int seededProjects = 3;

// Notes every table read the client sends, and how many are still unanswered.
class ReadLog : public QNetworkAccessManager {
public:
    QList<QUrl> reads;
    int open = 0;
    QElapsedTimer sinceLast;

    // The register's listing: the workspace's projects in the order they were made; not the tender
    // planning ones, one by id, nor the design log's own paged read of the workspace's rows.
    int registerListings() const {
        int listings = 0;
        for (const QUrl &url : reads) {
            const QUrlQuery query(url);
            listings += url.path() == QLatin1String("/rest/v1/projects") && query.hasQueryItem("workspace_id") &&
                        !query.hasQueryItem("project_visibility") && !query.hasQueryItem("id") &&
                        query.queryItemValue("order").startsWith(QLatin1String("created_at"));
        }
        return listings;
    }
    // The signed-in user's membership of one workspace (not the list of their workspaces).
    int memberReads() const {
        int count = 0;
        for (const QUrl &url : reads) {
            const QUrlQuery query(url);
            count += url.path() == QLatin1String("/rest/v1/workspace_members") && query.hasQueryItem("user_id") &&
                     query.hasQueryItem("workspace_id");
        }
        return count;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        // The client sends its reads with the verb set on the request, not as plain GETs.
        const QByteArray verb = op == CustomOperation
                                    ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                    : QByteArray(op == GetOperation ? "GET" : "");
        if (verb == "GET" && request.url().path().startsWith(QLatin1String("/rest/v1/"))) {
            reads.append(request.url());
        }
        ++open;
        sinceLast.start();
        connect(reply, &QNetworkReply::finished, this, [this] {
            --open;
            sinceLast.start();
        });
        return reply;
    }
};

// Until nothing has been sent or answered for `quiet` (the reads a start or a change sets off have
// all gone out and come back), or `limit` has passed.
bool waitUntilQuiet(const ReadLog &log, int quiet = 1500, int limit = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit) {
        // Polled: the reads must stay quiet for a stretch of time, which no event marks.
        QTest::qWait(50);
        if (log.open == 0 && log.sinceLast.isValid() && log.sinceLast.elapsed() >= quiet) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestStartupReadsLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ReadLog *m_log = nullptr; // owned by the process's backend client
    std::unique_ptr<PellorinApp> m_app;
    QString m_workspaceId;

    int listedProjects() const {
        const state::AsyncValue<QList<Project>> projects = m_app->container().read(projectsProvider);
        return projects.hasValue() ? int(projects.value().size()) : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        prepareApplication();
        BackendHttp http;
        const QString email = uniqueEmail("startup.reads");
        const QByteArray token =
            http.signUp(email, {{"full_name", "Stella Start"}, {"business_name", "Start Reads Build"}}).first;
        m_workspaceId = http.workspaceOf(token);
        QJsonArray projects;
        for (int i = 0; i < seededProjects; ++i) {
            projects.append(QJsonObject{{"workspace_id", m_workspaceId},
                                        {"project_name", QStringLiteral("Start %1").arg(i)},
                                        {"status", "Active"}});
        }
        QCOMPARE(http.send("POST", "/rest/v1/projects", projects, token, "return=minimal").status, 201);

        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
        backend::BackendClientOptions options = liveClientOptions();
        options.makeNetwork = [this] { return m_log = new ReadLog; };
        backend::BackendClient *client =
            async::waitForTask(backend::BackendClient::initialize(TestBackend::url(), TestBackend::anonKey(), options));
        async::waitForTask(client->auth().signInWithPassword(email, testPassword));
        QVERIFY(m_log);
        detail::resetAppPlatform(m_dir.filePath("start"));
        async::waitForTask(initialiseAppPlatform());
        m_log->reads.clear();

        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(listedProjects(), seededProjects, 20000);
        QVERIFY(waitUntilQuiet(*m_log));
    }
    void cleanupTestCase() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
        detail::resetAppPlatform({});
    }

    // The workspace answers first; the register and the member are read once each, whichever of
    // their readers asked for them and whenever the workspace's and the member's answers came.
    void theRegisterAndTheMemberAreReadOnceAtStart() {
        QVERIFY(!m_log->reads.isEmpty());
        QCOMPARE(m_log->registerListings(), 1);
        QCOMPARE(m_log->memberReads(), 1);
    }

    // Sharing the start's read must not swallow a later one: a project written through the app, or
    // a refresh of the register asked for, lists the register once more and shows what it found.
    void aWriteOrARefreshAfterStartListsTheRegisterOnceMore_data() {
        QTest::addColumn<bool>("write");
        QTest::newRow("a project written") << true;
        QTest::newRow("a refresh asked for") << false;
    }
    void aWriteOrARefreshAfterStartListsTheRegisterOnceMore() {
        QFETCH(bool, write);
        const int before = m_log->registerListings();
        const int shown = listedProjects();
        if (write) {
            ProjectDraft draft;
            draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            draft.values.workspaceId = m_workspaceId;
            draft.values.projectName = QStringLiteral("Written after start");
            draft.values.status = ProjectStatus::active;
            async::waitForTask(m_app->container().read(projectsRepositoryProvider)->createProject(draft));
        } else {
            m_app->container().invalidate(projectsProvider);
        }
        QTRY_COMPARE_WITH_TIMEOUT(listedProjects(), write ? shown + 1 : shown, 15000);
        QVERIFY(waitUntilQuiet(*m_log));
        QCOMPARE(m_log->registerListings(), before + 1);
    }
};

PELLORIN_TEST_MAIN(TestStartupReadsLive)
#include "test_startup_reads_live.moc"
