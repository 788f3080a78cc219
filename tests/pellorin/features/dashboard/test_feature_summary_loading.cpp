// Loading the project-control rows of every visible project: one batch read of each kind for all
// of them, rows in list order, list reads that fall back to empty, the defects read that fails the
// run, superseded runs and the stored totals.

#include "dashboard_fixtures.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/feature_summary_loader.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/container.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>
#include <utility>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// Every batch read of the loader: each answers from its table and records what it was asked.
// `failing` names the reads that throw; `held` holds every read back that long.
class RecordingProjectSources : public DashboardProjectSources {
public:
    // Answers for the programme and commercial reads, keyed by project id. Projects left out of a
    // table have no document.
    QMap<QString, QString> states;
    QHash<QString, QString> documents;
    // Holds the kind names passed to asked(), such as "delays" or "tasks", not the method names.
    QSet<QString> failing;
    std::chrono::milliseconds held{0};
    QStringList reads; // "kind:ids" in the order asked
    int finished = 0;

    QCoro::Task<QMap<QString, QString>> programmeStates(QStringList ids) override {
        // asked() records the call, waits and may throw before an answer is built, so a failing
        // read gives no part of an answer. The other reads follow the same order.
        co_await asked("programme", ids);
        co_return std::as_const(states);
    }
    QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList ids) override {
        co_await asked("commercial", ids);
        co_return std::as_const(documents);
    }
    QCoro::Task<QMap<QString, QString>> defectsWorkflows(QStringList ids) override {
        co_await asked("defects", ids);
        QMap<QString, QString> documents;
        for (const QString &id : ids) {
            documents.insert(id, R"({"stage": "meeting_scheduled"})");
        }
        co_return documents;
    }
    // The "-row" ending shows that a task came from this table and not from a programme document,
    // whose tasks carry their own ids.
    QCoro::Task<QMap<QString, QList<ProgrammeTask>>> programmeTasks(QStringList ids) override {
        co_await asked("tasks", ids);
        QMap<QString, QList<ProgrammeTask>> tasks;
        for (const QString &id : ids) {
            ProgrammeTask task;
            task.id = id + QStringLiteral("-row");
            tasks.insert(id, {task});
        }
        co_return tasks;
    }
    QCoro::Task<QHash<QString, QList<ProjectActionItem>>> recordSummaries(QStringList ids) override {
        co_await asked("records", ids);
        QHash<QString, QList<ProjectActionItem>> records;
        for (const QString &id : ids) {
            ProjectActionItem record;
            record.id = id + QStringLiteral("-r");
            record.projectId = id;
            records.insert(id, {record});
        }
        co_return records;
    }
    QCoro::Task<QHash<QString, QList<reports::DelayLog>>> delayLogs(QStringList ids) override {
        co_await asked("delays", ids);
        QHash<QString, QList<reports::DelayLog>> delays;
        for (const QString &id : ids) {
            delays.insert(id, {reports::DelayLog::fromJson({{"id", id}, {"status", "Open"}})});
        }
        co_return delays;
    }
    QCoro::Task<QHash<QString, QList<ProgressUpdate>>> progressUpdates(QStringList ids) override {
        co_await asked("progress", ids);
        QHash<QString, QList<ProgressUpdate>> updates;
        for (const QString &id : ids) {
            updates.insert(id, {ProgressUpdate()});
        }
        co_return updates;
    }
    QCoro::Task<QHash<QString, QList<SiteVisit>>> siteVisits(QStringList ids) override {
        co_await asked("visits", ids);
        QHash<QString, QList<SiteVisit>> visits;
        for (const QString &id : ids) {
            visits.insert(id, {SiteVisit(), SiteVisit()});
        }
        co_return visits;
    }
    // Only the first project has a totals row.
    QCoro::Task<QHash<QString, VariationFinancialSummary>> variationSummaries(QStringList ids) override {
        // ids.first() needs at least one id. That holds because the loader asks for nothing when
        // the project list is empty, which the first test checks.
        co_await asked("variations", ids);
        VariationFinancialSummary view;
        view.revisedContractSum = 123;
        co_return QHash<QString, VariationFinancialSummary>{{ids.first(), view}};
    }
    QCoro::Task<QHash<QString, QList<DashboardReportExportRow>>> reportExports(QStringList ids) override {
        co_await asked("reports", ids);
        QHash<QString, QList<DashboardReportExportRow>> reports;
        for (const QString &id : ids) {
            reports.insert(id, {{id + "-pdf", {}}});
        }
        co_return reports;
    }

private:
    // Both arguments are references, and kind is a temporary. They stay valid during the delay
    // because each caller awaits the call in the same expression; a task kept and awaited later
    // would be left with a dangling kind.
    QCoro::Task<> asked(const QString &kind, const QStringList &ids) {
        // Recorded before the wait, so a test can see that a run has begun while its reads are
        // still held back. The ids are joined in the order asked, and the tests compare the whole
        // text.
        reads << kind + QLatin1Char(':') + ids.join(',');
        if (held.count() > 0) {
            co_await async::delay(held);
        }
        ++finished;
        // Thrown after the wait, so a failing read can also be under way when a second run joins
        // it. The kind goes into the message, which lets a test tell which failure came through.
        if (failing.contains(kind)) {
            throw AppError(QStringLiteral("The ") + kind + QStringLiteral(" could not be read"));
        }
    }
};

// The value is copied into the coroutine's own frame. The provider lambdas just call this and
// return, so nothing they captured is needed later on.
template<typename T>
QCoro::Task<T> loadingAnswer(T value) {
    co_return value;
}

Project loadingProject(const QString &id) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Project ") + id;
    project.status = ProjectStatus::active;
    // The base for the sums checked below: an approved addition of 300 gives a revised contract
    // sum of 100300.
    project.contractValue = 100000;
    return project;
}

// Puts a container on top of the recording sources, with the workspace and project list replaced
// by plain members. Tests fill the members first and then ask for a provider. The overrides
// capture this, so a fixture must not be copied or moved.
struct LoadingFixture {
    state::ProviderContainer container;
    // Shared with the provider override, so a test can read the log and change the failures of the
    // very object that the loader uses.
    std::shared_ptr<RecordingProjectSources> sources = std::make_shared<RecordingProjectSources>();
    std::optional<Workspace> workspace = Workspace{"w-1", "Quay Build", {}, {}};
    QList<Project> projects;

    explicit LoadingFixture(const QString &folder) {
        pellorin::detail::resetAppPlatform(folder);
        // The start-up is waited for, so the settings can be read and written as soon as the
        // fixture exists.
        waitForTask(initialiseAppPlatform());
        container.overrideProvider(dashboardProjectSourcesProvider,
                                   state::Provider<std::shared_ptr<DashboardProjectSources>>([this](state::Ref &) {
                                       return std::shared_ptr<DashboardProjectSources>(sources);
                                   }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([this](state::Ref &) { return loadingAnswer(workspace); }));
        // The member is read when the provider runs, not when it is overridden. A test can
        // therefore change the list and invalidate the provider to have the new projects loaded.
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [this](state::Ref &) { return loadingAnswer(projects); }));
    }
    ~LoadingFixture() { pellorin::detail::resetAppPlatform({}); }

    // Listens for as long as the wait lasts and returns the result by value. A failed load comes
    // out of the wait as an exception, which failureOf relies on.
    template<typename P>
    auto value(const P &provider) {
        auto listening = container.listen(provider, [](const auto &) {});
        return waitForTask(container.future(provider));
    }

    // Returns a fixed text when the load succeeds, so a comparison with the expected message fails
    // readably. Exceptions other than AppError pass through and fail the test.
    QString failureOf(const state::FutureProvider<DashboardFeatureSummary> &provider) {
        try {
            value(provider);
        } catch (const AppError &error) {
            return error.message();
        }
        return QStringLiteral("no failure");
    }
};

QStringList rowIds(const DashboardFeatureSummary &summary) {
    QStringList ids;
    for (const DashboardFeatureProjectRow &row : summary.rows()) {
        ids << row.project.id;
    }
    return ids;
}

class TestFeatureSummaryLoading : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One folder per test function, so settings stored by one test do not show up in another.
    // Data-driven tests add their row's tag, because the function name is the same for each row.
    QString folder() const { return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction())); }

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void emptyListStoresZerosOnlyWithAWorkspace() {
        {
            // The inner block ends this fixture before the next is made. Both reset the same
            // application platform, so a later end of the first would undo the set-up of the
            // second.
            LoadingFixture fixture(folder());
            QVERIFY(fixture.value(dashboardFeatureSummaryProvider).rows().isEmpty());
            QVERIFY(fixture.sources->reads.isEmpty());
            const QString stored = readAppSetting(dashboardFeatureCacheKey("w-1")).value_or(QString());
            // An empty project list still stores all 23 figures as zeros, without a single read
            // from the sources.
            QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().size(), 23);
            QCOMPARE(readCachedFeatureTotals(QStringLiteral("w-1")),
                     std::optional<DashboardFeatureTotals>(DashboardFeatureTotals()));
        }

        // A folder of its own keeps the totals stored above out of the key search below. There is
        // a project this time, so the rows load, but without a workspace their totals have nowhere
        // to be stored.
        LoadingFixture without(folder() + "-none");
        without.workspace.reset();
        without.projects = {loadingProject("p-1")};
        QCOMPARE(rowIds(without.value(dashboardFeatureSummaryProvider)), QStringList{"p-1"});
        for (const auto keys = appSettingKeys(); const QString &key : keys) {
            QVERIFY2(!key.startsWith("pellorin.dashboard.featureTotals"), qPrintable(key));
        }
        QCOMPARE(readCachedFeatureTotals(std::nullopt), std::nullopt);
    }

    void eachKindReadOnceForEveryProject() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3"), loadingProject("p-4"),
                            loadingProject("p-5")};
        // p-2 has a task in its document and needs no table read. p-4 has a document with an empty
        // list and is read from the table like the projects without a document.
        fixture.sources->states = {
            {"p-2", R"({"tasks": [{"id": 4, "startDate": "2026-03-02", "endDate": "2026-03-03", "actual": 0.6}]})"},
            {"p-4", R"({"tasks": []})"}};
        const DashboardFeatureSummary summary = fixture.value(dashboardFeatureSummaryProvider);
        QCOMPARE(rowIds(summary), (QStringList{"p-1", "p-2", "p-3", "p-4", "p-5"}));
        QStringList reads = fixture.sources->reads;
        // The order in which the kinds are asked is not part of the rule, so the log is sorted.
        // Comparing the complete list also shows that no kind was read twice.
        reads.sort();
        const QString all = QStringLiteral("p-1,p-2,p-3,p-4,p-5");
        // Only projects without programme rows in their document read the table's.
        QCOMPARE(reads, (QStringList{"commercial:" + all, "defects:" + all, "delays:" + all, "programme:" + all,
                                     "progress:" + all, "records:" + all, "reports:" + all, "tasks:p-1,p-3,p-4,p-5",
                                     "variations:" + all, "visits:" + all}));

        // The third project is checked and not the first, so rows matched to the wrong id would be
        // noticed.
        const DashboardFeatureProjectRow &row = summary.rows().at(2);
        QCOMPARE(row.records.size(), 1);
        QCOMPARE(row.records.first().id, QStringLiteral("p-3-r"));
        QCOMPARE(row.delays.size(), 1);
        QCOMPARE(row.progressUpdates.size(), 1);
        QCOMPARE(row.visits.size(), 2);
        QCOMPARE(row.reports.first().id, QStringLiteral("p-3-pdf"));
        QCOMPARE(row.defectsWorkflow.stage, DefectsWorkflowStage::meetingScheduled);
        QCOMPARE(row.tasks.first().id, QStringLiteral("p-3-row"));
        // The number 4 in the document becomes the text "4". The document gives no status, and the
        // task with an actual share of 0.6 comes out as in progress.
        QCOMPARE(summary.rows().at(1).tasks.first().id, QStringLiteral("4"));
        QCOMPARE(summary.rows().at(1).tasks.first().status, QStringLiteral("in_progress"));
        QCOMPARE(summary.rows().at(0).variationSummary->revisedContractSum, 123.0);
        QVERIFY(!row.variationSummary); // no totals row for this project

        const std::optional<DashboardFeatureTotals> stored = readCachedFeatureTotals(QStringLiteral("w-1"));
        QVERIFY(stored);
        // Five projects with one open delay, one report and two visits each give 5, 5 and 10. No
        // record is a meeting report, so the visits themselves are counted.
        QCOMPARE(stored->openDelays, 5);
        QCOMPARE(stored->pdfReports, 5);
        QCOMPARE(stored->siteVisits, 10);
    }

    void failedListReadsAsEmpty_data() {
        // The values are kind names as asked() receives them. The defects read is missing here
        // because its failure ends the run, which has a test of its own.
        QTest::addColumn<QString>("kind");
        QTest::newRow("records") << "records";
        QTest::newRow("delays") << "delays";
        QTest::newRow("progress") << "progress";
        QTest::newRow("visits") << "visits";
        QTest::newRow("variations") << "variations";
        QTest::newRow("reports") << "reports";
        QTest::newRow("programme rows") << "tasks";
    }
    void failedListReadsAsEmpty() {
        QFETCH(QString, kind);
        LoadingFixture fixture(folder() + QString::fromLatin1(QTest::currentDataTag()));
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        fixture.sources->failing = {kind};
        const DashboardFeatureSummary summary = fixture.value(dashboardFeatureSummaryProvider);
        QCOMPARE(rowIds(summary), (QStringList{"p-1", "p-2"}));
        // The first project is the one to check, because the variation totals are given to that
        // project alone.
        const DashboardFeatureProjectRow &row = summary.rows().first();
        const QHash<QString, bool> present{{"records", !row.records.isEmpty()},
                                           {"delays", !row.delays.isEmpty()},
                                           {"progress", !row.progressUpdates.isEmpty()},
                                           {"visits", !row.visits.isEmpty()},
                                           {"variations", row.variationSummary.has_value()},
                                           {"reports", !row.reports.isEmpty()},
                                           {"tasks", !row.tasks.isEmpty()}};
        for (auto it = present.cbegin(); it != present.cend(); ++it) {
            // Exactly the failed kind may be empty. With "delays" failing, the delays must be
            // missing and the other six present, so one failure must not take other data with it.
            QVERIFY2(it.value() == (it.key() != kind), qPrintable(it.key()));
        }
        // The totals are stored even when a list could not be read, so stored figures can come
        // from a partly empty run.
        QVERIFY(readCachedFeatureTotals(QStringLiteral("w-1")));
    }

    void failedDefectsReadFailsTheRun() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        // Two reads fail but one message comes out: the records failure is turned into an empty
        // list, while the defects failure reaches the caller. Nothing is stored in that case.
        fixture.sources->failing = {"defects", "records"};
        QCOMPARE(fixture.failureOf(dashboardFeatureSummaryProvider), QStringLiteral("The defects could not be read"));
        QCOMPARE(readAppSetting(dashboardFeatureCacheKey("w-1")), std::nullopt);
    }

    void supersededRunGivesTheNewProjects() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        // The delay keeps the first run waiting on its reads while the project list changes under
        // it.
        fixture.sources->held = std::chrono::milliseconds(40);
        auto listening = fixture.container.listen(dashboardFeatureSummaryProvider, [](const auto &) {});
        // Waits until the first run has really asked for something. Without this the list could
        // change before that run had begun, and there would be nothing to supersede.
        QTRY_VERIFY(!fixture.sources->reads.isEmpty());
        fixture.projects = {loadingProject("p-9")};
        fixture.container.invalidate(projectsProvider);
        QCOMPARE(rowIds(waitForTask(fixture.container.future(dashboardFeatureSummaryProvider))), QStringList{"p-9"});
        // The value held by the container is checked as well as the awaited one, since an old run
        // must not put p-1 and p-2 back.
        QCOMPARE(rowIds(fixture.container.read(dashboardFeatureSummaryProvider).value()), QStringList{"p-9"});
    }

    void overlappingRunsShareTheReadsUnderWay_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("delays");
        QTest::newRow("every read answers") << QString() << 1;
        // The second run joins a read that then fails, and it must fall back to an empty list just
        // as the first would, hence 0 delays.
        QTest::newRow("a shared read fails for both runs") << QStringLiteral("delays") << 0;
    }

    // The register answering again while a run reads (as at start-up) starts a second run for the
    // same projects: it waits for the reads under way instead of asking again, all but the defects
    // workflows, which a write to them runs the summary again to read anew.
    void overlappingRunsShareTheReadsUnderWay() {
        QFETCH(QString, failing);
        QFETCH(int, delays);
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        fixture.sources->failing = {failing};
        fixture.sources->held = std::chrono::milliseconds(40);
        auto listening = fixture.container.listen(dashboardFeatureSummaryProvider, [](const auto &) {});
        QTRY_VERIFY(!fixture.sources->reads.isEmpty());
        // The project list stays the same and is only answered again, so the second run wants the
        // same ids as the reads still being held.
        fixture.container.invalidate(projectsProvider);
        const DashboardFeatureSummary summary = waitForTask(fixture.container.future(dashboardFeatureSummaryProvider));
        QCOMPARE(rowIds(summary), (QStringList{"p-1", "p-2"}));
        QCOMPARE(summary.rows().first().delays.size(), delays);
        QCOMPARE(summary.rows().first().tasks.size(), 1);
        QCOMPARE(summary.rows().first().visits.size(), 2);
        QCOMPARE(summary.rows().first().defectsWorkflow.stage, DefectsWorkflowStage::meetingScheduled);
        // The task rows belong here too: no project has a programme document, so both ids go to
        // the table in one read.
        const QStringList shared{"programme", "commercial", "tasks",      "records", "delays",
                                 "progress",  "visits",     "variations", "reports"};
        for (const QString &kind : shared) {
            QCOMPARE(fixture.sources->reads.count(kind + QStringLiteral(":p-1,p-2")), 1);
        }
        // Two runs give two defects reads. Sharing this one could hand the second run workflows
        // read before a write.
        QCOMPARE(fixture.sources->reads.count(QStringLiteral("defects:p-1,p-2")), 2);

        // An answered read is not kept: a later run reads again.
        fixture.container.invalidate(dashboardFeatureSummaryProvider);
        waitForTask(fixture.container.future(dashboardFeatureSummaryProvider));
        // One read came from the two overlapping runs together and one from the run just made.
        QCOMPARE(fixture.sources->reads.count(QStringLiteral("records:p-1,p-2")), 2);
    }

    void commercialDocumentGivesVariationTotals() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3")};
        // The amounts are texts and must be read as numbers. p-1 also has a totals row of 123,
        // which its document replaces with 100000 + 300. p-2 has no such row and still gets
        // 100050, and p-3 has neither a readable document nor a row.
        fixture.sources->documents = {
            {"p-1", R"({"variations": [{"description": "Door", "status": "Approved", "add": "300"}]})"},
            {"p-2", R"({"variations": [{"description": "Gate", "status": "Approved", "add": "50"}]})"},
            {"p-3", "not json"}};
        const DashboardFeatureSummary summary = fixture.value(dashboardFeatureSummaryProvider);
        // The document's totals win over the totals row; without readable variations neither is made up.
        QCOMPARE(summary.rows().at(0).variationSummary->revisedContractSum, 100300.0);
        QCOMPARE(summary.rows().at(1).variationSummary->revisedContractSum, 100050.0);
        QVERIFY(!summary.rows().at(2).variationSummary);
    }

    void commercialPortfolioFromOneBatch() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        // An empty object counts as a statement, but a list does not, although both are valid
        // JSON. The contract sum comes from the projects, so it is 200000 either way.
        fixture.sources->documents = {{"p-1", "{}"}, {"p-2", "[1]"}};
        const CommercialPortfolioSummary portfolio = fixture.value(commercialPortfolioSummaryProvider);
        QCOMPARE(portfolio.summaries.size(), 2);
        QVERIFY(portfolio.summaries.at(0).hasStatement);
        QVERIFY(!portfolio.summaries.at(1).hasStatement);
        QCOMPARE(portfolio.contractSum(), 200000.0);
        // The portfolio needs one commercial read for both projects and none of the other kinds,
        // so the log is compared whole.
        QCOMPARE(fixture.sources->reads, QStringList{"commercial:p-1,p-2"});
    }

    void bothSummariesShareOneDocumentsReadWhileItRuns() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        fixture.sources->documents = {{"p-1", R"({"variations": [{"status": "Approved", "add": "10"}]})"}};
        fixture.sources->held = std::chrono::milliseconds(30);
        auto countDocumentReads = [&fixture] {
            return fixture.sources->reads.count(QStringLiteral("commercial:p-1,p-2"));
        };
        // Both listeners start before anything is waited for, so the two summaries overlap.
        // Waiting for the first before starting the second would give two reads.
        auto feature = fixture.container.listen(dashboardFeatureSummaryProvider, [](const auto &) {});
        auto commercial = fixture.container.listen(commercialPortfolioSummaryProvider, [](const auto &) {});
        const DashboardFeatureSummary summary = waitForTask(fixture.container.future(dashboardFeatureSummaryProvider));
        const CommercialPortfolioSummary portfolio =
            waitForTask(fixture.container.future(commercialPortfolioSummaryProvider));
        QCOMPARE(countDocumentReads(), 1);
        // 100000 plus the approved 10. The same document gives p-1 its statement in the portfolio,
        // while p-2 has no document and so no statement.
        QCOMPARE(summary.rows().first().variationSummary->revisedContractSum, 100010.0);
        QVERIFY(portfolio.summaries.first().hasStatement);
        QVERIFY(!portfolio.summaries.at(1).hasStatement);

        // An answered read is not kept: asking again reads again.
        fixture.container.invalidate(commercialPortfolioSummaryProvider);
        // Only the portfolio runs again here, so the count goes up by exactly one.
        waitForTask(fixture.container.future(commercialPortfolioSummaryProvider));
        QCOMPARE(countDocumentReads(), 2);
    }

    // In each row something is stored under the key, but it is no readable set of totals. The text
    // member is the case in which fromJson throws, and the reader must turn that into no value.
    void storedTotalsThatCannotBeRead_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a list") << "[1, 2]";
        QTest::newRow("not JSON") << "totals";
        QTest::newRow("a text member") << R"({"openActions": "3"})";
        QTest::newRow("blank") << "  ";
    }
    void storedTotalsThatCannotBeRead() {
        QFETCH(QString, text);
        LoadingFixture fixture(folder() + QString::fromLatin1(QTest::currentDataTag()));
        // The write is waited for, so the read below finds this text and does not pass merely
        // because nothing is stored yet.
        waitForTask(writeAppSetting(dashboardFeatureCacheKey("w-1"), text));
        // No value is expected, not totals of zero, so a caller can tell unreadable figures from a
        // workspace that has none.
        QCOMPARE(readCachedFeatureTotals(QStringLiteral("w-1")), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestFeatureSummaryLoading)
#include "test_feature_summary_loading.moc"
