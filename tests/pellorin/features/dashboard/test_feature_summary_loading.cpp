// Loading the project-control rows of every visible project: the batch reads, two rows at a time in
// list order, reads that fall back, the defects read that fails the run, superseded runs and the
// stored totals.

#include "dashboard_fixtures.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/feature_summary_loader.h"
#include "features/programme/data/programme_providers.h"
#include "features/projects/data/project_data_providers.h"
#include "features/records/data/project_action_items_providers.h"
#include "state/container.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>

using namespace pellorin;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// The batch reads and defects documents of the loader, each defects read taking its project's time.
class TimedProjectSources : public DashboardProjectSources {
public:
    QMap<QString, QString> states;
    QHash<QString, QString> documents;
    QHash<QString, int> defectsMilliseconds;
    QSet<QString> failingDefects;
    QStringList batchReads;
    QStringList started;
    QStringList finished;
    int inFlight = 0;
    int mostInFlight = 0;

    QCoro::Task<QMap<QString, QString>> programmeStates(QStringList ids) override {
        batchReads << QStringLiteral("programme:") + ids.join(',');
        co_return states;
    }
    QCoro::Task<QHash<QString, QString>> commercialDocuments(QStringList ids) override {
        batchReads << QStringLiteral("commercial:") + ids.join(',');
        co_return documents;
    }
    QCoro::Task<std::optional<QString>> defectsWorkflowJson(QString projectId) override {
        started << projectId;
        mostInFlight = std::max(mostInFlight, ++inFlight);
        co_await async::delay(std::chrono::milliseconds(defectsMilliseconds.value(projectId, 1)));
        --inFlight;
        finished << projectId;
        if (failingDefects.contains(projectId)) {
            throw AppError(QStringLiteral("Defects could not be read for ") + projectId);
        }
        co_return std::optional<QString>(R"({"stage": "meeting_scheduled"})");
    }
};

template<typename T>
QCoro::Task<T> loadingAnswer(T value) {
    co_return value;
}

template<typename T>
QCoro::Task<T> loadingFailure() {
    throw AppError(QStringLiteral("Table read refused"));
    co_return T();
}

Project loadingProject(const QString &id) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Project ") + id;
    project.status = ProjectStatus::active;
    project.contractValue = 100000;
    return project;
}

struct LoadingFixture {
    state::ProviderContainer container;
    std::shared_ptr<TimedProjectSources> sources = std::make_shared<TimedProjectSources>();
    std::optional<Workspace> workspace = Workspace{"w-1", "Quay Build", {}, {}};
    QList<Project> projects;
    QSet<QString> failingRecords;
    QStringList tableTaskReads;

    explicit LoadingFixture(const QString &folder) {
        detail::resetAppPlatform(folder);
        waitForTask(initialiseAppPlatform());
        container.overrideProvider(dashboardProjectSourcesProvider,
                                   state::Provider<std::shared_ptr<DashboardProjectSources>>([this](state::Ref &) {
                                       return std::shared_ptr<DashboardProjectSources>(sources);
                                   }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([this](state::Ref &) { return loadingAnswer(workspace); }));
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [this](state::Ref &) { return loadingAnswer(projects); }));
        container.overrideFamily(projectActionItemSummariesProvider,
                                 state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                     [this](state::Ref &, QString id) -> QCoro::Task<QList<ProjectActionItem>> {
                                         if (failingRecords.contains(id)) {
                                             return loadingFailure<QList<ProjectActionItem>>();
                                         }
                                         ProjectActionItem record;
                                         record.id = id + QStringLiteral("-r");
                                         record.projectId = id;
                                         return loadingAnswer(QList<ProjectActionItem>{record});
                                     }));
        container.overrideFamily(
            delayLogsProvider, state::FutureProviderFamily<QList<DelayLog>, QString>([](state::Ref &, QString id) {
                return loadingAnswer(QList<DelayLog>{DelayLog::fromJson({{"id", id}, {"status", "Open"}})});
            }));
        container.overrideFamily(progressUpdatesProvider,
                                 state::FutureProviderFamily<QList<ProgressUpdate>, QString>(
                                     [](state::Ref &, QString) { return loadingFailure<QList<ProgressUpdate>>(); }));
        container.overrideFamily(siteVisitsProvider,
                                 state::FutureProviderFamily<QList<SiteVisit>, QString>([](state::Ref &, QString) {
                                     return loadingAnswer(QList<SiteVisit>{SiteVisit()});
                                 }));
        container.overrideFamily(
            variationFinancialSummaryProvider,
            state::FutureProviderFamily<std::optional<VariationFinancialSummary>, QString>([](state::Ref &, QString) {
                VariationFinancialSummary view;
                view.revisedContractSum = 123;
                return loadingAnswer(std::optional<VariationFinancialSummary>(view));
            }));
        container.overrideFamily(
            reportExportLogProvider,
            state::FutureProviderFamily<QList<DashboardReportExportRow>, QString>([](state::Ref &, QString id) {
                return loadingAnswer(QList<DashboardReportExportRow>{{id + "-pdf", {}}});
            }));
        container.overrideFamily(programmeTasksProvider, state::FutureProviderFamily<QList<ProgrammeTask>, QString>(
                                                             [this](state::Ref &, QString id) {
                                                                 tableTaskReads << id;
                                                                 ProgrammeTask task;
                                                                 task.id = id + QStringLiteral("-row");
                                                                 return loadingAnswer(QList<ProgrammeTask>{task});
                                                             }));
    }
    ~LoadingFixture() { detail::resetAppPlatform({}); }

    template<typename P>
    auto value(const P &provider) {
        auto listening = container.listen(provider, [](const auto &) {});
        return waitForTask(container.future(provider));
    }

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
    QString folder() const { return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction())); }

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void emptyListStoresZerosOnlyWithAWorkspace() {
        {
            LoadingFixture fixture(folder());
            QVERIFY(fixture.value(dashboardFeatureSummaryProvider).rows().isEmpty());
            QVERIFY(fixture.sources->batchReads.isEmpty());
            const QString stored = readAppSetting(dashboardFeatureCacheKey("w-1")).value_or(QString());
            QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().size(), 23);
            QCOMPARE(readCachedFeatureTotals(QStringLiteral("w-1")),
                     std::optional<DashboardFeatureTotals>(DashboardFeatureTotals()));
        }

        LoadingFixture without(folder() + "-none");
        without.workspace.reset();
        without.projects = {loadingProject("p-1")};
        QCOMPARE(rowIds(without.value(dashboardFeatureSummaryProvider)), QStringList{"p-1"});
        for (const QString &key : appSettingKeys()) {
            QVERIFY2(!key.startsWith("pellorin.dashboard.featureTotals"), qPrintable(key));
        }
        QCOMPARE(readCachedFeatureTotals(std::nullopt), std::nullopt);
    }

    void rowsKeepListOrderTwoAtATime() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3"), loadingProject("p-4"),
                            loadingProject("p-5")};
        fixture.sources->defectsMilliseconds = {{"p-1", 60}, {"p-2", 5}, {"p-3", 40}, {"p-4", 1}, {"p-5", 20}};
        const DashboardFeatureSummary summary = fixture.value(dashboardFeatureSummaryProvider);
        QCOMPARE(rowIds(summary), (QStringList{"p-1", "p-2", "p-3", "p-4", "p-5"}));
        QCOMPARE(fixture.sources->mostInFlight, 2);
        QCOMPARE(fixture.sources->started, (QStringList{"p-1", "p-2", "p-3", "p-4", "p-5"}));
        QVERIFY(fixture.sources->finished != fixture.sources->started);
        QCOMPARE(fixture.sources->batchReads,
                 (QStringList{"programme:p-1,p-2,p-3,p-4,p-5", "commercial:p-1,p-2,p-3,p-4,p-5"}));

        const DashboardFeatureProjectRow &row = summary.rows().at(2);
        QCOMPARE(row.records.size(), 1);
        QCOMPARE(row.delays.size(), 1);
        QVERIFY(row.progressUpdates.isEmpty()); // a refused read is an empty list
        QCOMPARE(row.visits.size(), 1);
        QCOMPARE(row.reports.first().id, QStringLiteral("p-3-pdf"));
        QCOMPARE(row.defectsWorkflow.stage, DefectsWorkflowStage::meetingScheduled);
        QCOMPARE(row.variationSummary->revisedContractSum, 123.0);

        const std::optional<DashboardFeatureTotals> stored = readCachedFeatureTotals(QStringLiteral("w-1"));
        QVERIFY(stored);
        QCOMPARE(stored->openDelays, 5);
        QCOMPARE(stored->pdfReports, 5);
        QCOMPARE(stored->siteVisits, 5);
    }

    void failedDefectsReadFailsTheRunAfterTheOtherWorker() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3"), loadingProject("p-4")};
        fixture.sources->defectsMilliseconds = {{"p-1", 80}, {"p-2", 1}, {"p-3", 10}, {"p-4", 10}};
        fixture.sources->failingDefects = {"p-2"};
        fixture.failingRecords = {"p-1"};
        QCOMPARE(fixture.failureOf(dashboardFeatureSummaryProvider),
                 QStringLiteral("Defects could not be read for p-2"));
        // The failing worker stopped; the other finished the list before the failure was reported.
        QCOMPARE(fixture.sources->finished.size(), 4);
        QCOMPARE(fixture.sources->started, (QStringList{"p-1", "p-2", "p-3", "p-4"}));
        QCOMPARE(readAppSetting(dashboardFeatureCacheKey("w-1")), std::nullopt);
    }

    void supersededRunIsAbandoned() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3"), loadingProject("p-4")};
        fixture.sources->defectsMilliseconds = {{"p-1", 50}, {"p-2", 50}};
        auto listening = fixture.container.listen(dashboardFeatureSummaryProvider, [](const auto &) {});
        QTRY_COMPARE(fixture.sources->started.size(), 2);
        fixture.projects = {loadingProject("p-9")};
        fixture.container.invalidate(projectsProvider);
        QCOMPARE(rowIds(waitForTask(fixture.container.future(dashboardFeatureSummaryProvider))), QStringList{"p-9"});
        QTRY_COMPARE(fixture.sources->finished.size(), 3);
        QCOMPARE(fixture.sources->started, (QStringList{"p-1", "p-2", "p-9"}));
        QCOMPARE(rowIds(fixture.container.read(dashboardFeatureSummaryProvider).value()), QStringList{"p-9"});
    }

    void programmeAndCommercialDocuments() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2"), loadingProject("p-3")};
        fixture.sources->states = {
            {"p-1", R"({"tasks": [{"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": "yes"}]})"},
            {"p-2", R"({"tasks": [{"id": 4, "startDate": "2026-03-02", "endDate": "2026-03-03", "actual": 0.6}]})"}};
        fixture.sources->documents = {
            {"p-1", R"({"variations": [{"description": "Door", "status": "Approved", "add": "300"}]})"},
            {"p-2", R"({"variations": []})"},
            {"p-3", "not json"}};
        const DashboardFeatureSummary summary = fixture.value(dashboardFeatureSummaryProvider);
        QCOMPARE(summary.rows().at(0).tasks.first().id, QStringLiteral("p-1-row"));
        QCOMPARE(summary.rows().at(1).tasks.first().id, QStringLiteral("4"));
        QCOMPARE(summary.rows().at(1).tasks.first().status, QStringLiteral("in_progress"));
        QCOMPARE(fixture.tableTaskReads, (QStringList{"p-1", "p-3"}));
        QCOMPARE(summary.rows().at(0).variationSummary->revisedContractSum, 100300.0);
        QCOMPARE(summary.rows().at(1).variationSummary->revisedContractSum, 123.0);
        QCOMPARE(summary.rows().at(2).variationSummary->revisedContractSum, 123.0);
    }

    void commercialPortfolioFromOneBatch() {
        LoadingFixture fixture(folder());
        fixture.projects = {loadingProject("p-1"), loadingProject("p-2")};
        fixture.sources->documents = {{"p-1", "{}"}, {"p-2", "[1]"}};
        const CommercialPortfolioSummary portfolio = fixture.value(commercialPortfolioSummaryProvider);
        QCOMPARE(portfolio.summaries.size(), 2);
        QVERIFY(portfolio.summaries.at(0).hasStatement);
        QVERIFY(!portfolio.summaries.at(1).hasStatement);
        QCOMPARE(portfolio.contractSum(), 200000.0);
        QCOMPARE(fixture.sources->batchReads, QStringList{"commercial:p-1,p-2"});
    }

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
        waitForTask(writeAppSetting(dashboardFeatureCacheKey("w-1"), text));
        QCOMPARE(readCachedFeatureTotals(QStringLiteral("w-1")), std::nullopt);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestFeatureSummaryLoading)
#include "test_feature_summary_loading.moc"
