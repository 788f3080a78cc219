// The dashboard's reads of many projects at once against the test backend: more projects than one
// read names and more rows than one page holds come back whole, each row once, grouped by project
// and in each project's order; a table the backend does not have reads as no rows; the reads of
// one kind for several hundred projects are all under way before the first answers.

#include "backend_http.h"
#include "composed_app.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "features/dashboard/data/feature_summary_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Past one read's hundred projects, and one project with more records than one page of 500.
constexpr int projectCount = 130;
constexpr int busyRecords = 520;

// Notes each table request as it is sent, with how many had answered by then.
class CountingNetwork : public QNetworkAccessManager {
public:
    struct Sent {
        QString table;
        int answeredBefore = 0;
    };
    QList<Sent> sent;
    int answered = 0;

    QList<int> answeredBeforeReadsOf(const QString &table) const {
        QList<int> before;
        for (const Sent &read : sent) {
            if (read.table == table) {
                before << read.answeredBefore;
            }
        }
        return before;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        const QString path = request.url().path();
        if (path.startsWith(QLatin1String("/rest/v1/"))) {
            sent.append(Sent{path.mid(9), answered});
            connect(reply, &QNetworkReply::finished, this, [this] { ++answered; });
        }
        return reply;
    }
};

class TestDashboardBatchReadsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray token;
    QString workspaceId;
    QTemporaryDir dir;
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<AppContainer> container;
    QStringList projectIds; // in the order they were made
    QSet<QString> recordIds;
    QString email;

    void insert(const QString &table, const QJsonArray &rows) {
        const auto reply = b.send("POST", "/rest/v1/" + table, rows, token, "return=minimal");
        QVERIFY2(reply.status == 201, reply.body.constData());
    }

    std::shared_ptr<DashboardProjectSources> sources() { return container->read(dashboardProjectSourcesProvider); }

    // The first project, and one in the second read of a hundred.
    QString early() const { return projectIds.at(0); }
    QString late() const { return projectIds.at(110); }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        email = uniqueEmail("batch.admin");
        QString userId;
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Bea Batch"}, {"business_name", "Batch Build"}});
        workspaceId = b.workspaceOf(token);

        QJsonArray projects;
        for (int i = 0; i < projectCount; ++i) {
            projects.append(QJsonObject{{"workspace_id", workspaceId},
                                        {"project_name", QStringLiteral("Batch %1").arg(i, 3, 10, QLatin1Char('0'))},
                                        {"status", "Active"}});
        }
        const auto stored = b.send("POST", "/rest/v1/projects?select=id", projects, token, "return=representation");
        QCOMPARE(stored.status, 201);
        for (const auto storedRows = stored.rows(); const QJsonValue &row : storedRows) {
            projectIds << row.toObject().value("id").toString();
        }
        QCOMPARE(projectIds.size(), projectCount);

        QJsonArray records;
        auto addRecord = [&](const QString &projectId, int n) {
            const QString id = QStringLiteral("batch-%1-%2").arg(projectId).arg(n);
            recordIds.insert(id);
            records.append(QJsonObject{
                {"id", id}, {"project_id", projectId}, {"workspace_id", workspaceId}, {"title", "Check " + id}});
        };
        for (int n = 0; n < busyRecords; ++n) {
            addRecord(early(), n);
        }
        for (int n = 0; n < 3; ++n) {
            addRecord(late(), n);
        }
        insert("project_action_items", records);

        insert("site_visits",
               QJsonArray{
                   QJsonObject{{"job_id", early()}, {"visit_date", "2026-01-05T09:00:00+00:00"}, {"notes", "january"}},
                   QJsonObject{{"job_id", early()}, {"visit_date", QJsonValue::Null}, {"notes", "undated"}},
                   QJsonObject{{"job_id", early()}, {"visit_date", "2026-03-05T09:00:00+00:00"}, {"notes", "march"}},
                   QJsonObject{{"job_id", late()}, {"visit_date", "2026-02-01T09:00:00+00:00"}, {"notes", "late"}}});

        insert("variation_logs", QJsonArray{QJsonObject{{"project_id", late()},
                                                        {"workspace_id", workspaceId},
                                                        {"title", "Extra gate"},
                                                        {"approval_status", "Approved"},
                                                        {"approved_add_value", 250}}});

        client = liveClient(email);
        container = std::make_unique<AppContainer>();
        backend::BackendClient *raw = client.get();
        container->overrideProvider(backendClientProvider,
                                    state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
    }
    void cleanupTestCase() {
        container.reset();
        pellorin::detail::resetAppPlatform({});
    }

    void recordsOfEveryProjectWholeAndOnce() {
        const QHash<QString, QList<ProjectActionItem>> records = waitForTask(sources()->recordSummaries(projectIds));
        QCOMPARE(records.size(), projectCount); // every asked project has its list
        QCOMPARE(records.value(early()).size(), busyRecords);
        QCOMPARE(records.value(late()).size(), 3);
        QVERIFY(records.value(projectIds.at(5)).isEmpty());
        QSet<QString> read;
        for (const QList<ProjectActionItem> &list : records) {
            for (const ProjectActionItem &record : list) {
                QVERIFY2(!read.contains(record.id), qPrintable(record.id));
                read.insert(record.id);
                QVERIFY(record.summaryOnly);
            }
        }
        QCOMPARE(read, recordIds);
        for (const ProjectActionItem &record : records.value(late())) {
            QCOMPARE(record.projectId, late());
        }
    }

    void visitsGroupedNewestFirstUndatedLast() {
        const QHash<QString, QList<SiteVisit>> visits = waitForTask(sources()->siteVisits(projectIds));
        QCOMPARE(visits.size(), 2);
        QStringList notes;
        for (const SiteVisit &visit : visits.value(early())) {
            notes << visit.notes.value_or(QString());
        }
        QCOMPARE(notes, (QStringList{"march", "january", "undated"}));
        QCOMPARE(visits.value(late()).size(), 1);
    }

    // A hundred projects a read: the 130 projects' records are asked for in two reads sent together,
    // though the first needs a second page (its busy project has more records than one page holds).
    void readsOfOneKindGoOutTogether() {
        CountingNetwork *network = nullptr;
        backend::BackendClientOptions options = liveClientOptions();
        options.makeNetwork = [&network] { return network = new CountingNetwork; };
        backend::BackendClient counted(TestBackend::url(), TestBackend::anonKey(), options);
        waitForTask(counted.auth().signInWithPassword(email, testPassword));
        QVERIFY(network);
        AppContainer app;
        backend::BackendClient *raw = &counted;
        app.overrideProvider(backendClientProvider,
                             state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        network->sent.clear();
        const QHash<QString, QList<ProjectActionItem>> records =
            waitForTask(app.read(dashboardProjectSourcesProvider)->recordSummaries(projectIds));
        QCOMPARE(records.value(early()).size(), busyRecords);
        // Two reads before any answer, then the busy read's second page.
        QCOMPARE(network->answeredBeforeReadsOf(QStringLiteral("project_action_items")).mid(0, 2), (QList<int>{0, 0}));
        QCOMPARE(network->answeredBeforeReadsOf(QStringLiteral("project_action_items")).size(), 3);

        network->sent.clear();
        network->answered = 0;
        waitForTask(app.read(dashboardProjectSourcesProvider)->siteVisits(projectIds));
        QCOMPARE(network->answeredBeforeReadsOf(QStringLiteral("site_visits")), (QList<int>{0, 0}));
    }

    void emptyAndMissingTablesReadAsNoRows() {
        QVERIFY(waitForTask(sources()->progressUpdates(projectIds)).isEmpty());
        QVERIFY(waitForTask(sources()->delayLogs(projectIds)).isEmpty());
        QVERIFY(waitForTask(sources()->reportExports(projectIds)).isEmpty());
        QVERIFY(waitForTask(sources()->programmeTasks(projectIds)).isEmpty());
        // The totals view has a row for each project with variations: here one, in the second read.
        const QHash<QString, VariationFinancialSummary> totals = waitForTask(sources()->variationSummaries(projectIds));
        QCOMPARE(totals.keys(), QStringList{late()});
        QCOMPARE(totals.value(late()).approvedAddTotal, 250.0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDashboardBatchReadsLive)
#include "test_dashboard_batch_reads_live.moc"
