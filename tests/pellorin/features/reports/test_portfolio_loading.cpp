// Loading the portfolio review over fake reads: the three reads run together and one failure fails
// the load, a project's document must be a JSON object to count, and every project and open lead
// becomes its report summary in the order read.

#include "features/reports/data/portfolio_performance_loading.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"

#include "portfolio_fixtures.h"

#include <QTest>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::portfoliotesting;
using async::waitForTask;

namespace {

// Serves fixed rows; a read named in `failing` throws once the event loop has turned, so the other
// reads are under way when it fails.
struct FakePortfolioSource {
    // These lists are what the reads hand back. A test fills them before it calls reads(), and an
    // empty list is a valid answer with no rows.
    QList<PreconstructionTenderSummary> tenders;
    QList<PotentialLeadSummary> leads;
    QList<Project> projects;
    QHash<QString, QString> documents;
    // Holds the name of the read that is to throw, as in "leads". Left empty it matches none of
    // the three names, so all of them succeed.
    QString failing;
    // Names are added in the order the reads finish, the failing one included, so a test can see
    // both who came first and whether the rest were waited for.
    QStringList ended;
    // Takes one entry per call, holding the ids of that call, so a single batched ask can be told
    // from one ask per project.
    QList<QStringList> documentAsks;

    // Both parameters are taken by value because the coroutine suspends before it uses them again;
    // a reference to a caller's temporary would be dangling by then.
    template<typename T>
    QCoro::Task<T> answer(QString name, T rows) {
        // With "leads" failing, leads wakes after 1 ms while tenders and projects sleep 5 ms, so
        // the failure comes while the other two are still under way.
        const std::chrono::milliseconds pause(name == failing ? 1 : 5);
        co_await QCoro::sleepFor(pause);
        // Recorded before the throw, so a failed read counts as ended too.
        ended << name;
        if (name == failing) {
            throw AppError(name + QStringLiteral(" could not be read"));
        }
        co_return rows;
    }
    // Gives back the whole map whatever ids were asked for, and notes the ids for the test to
    // check. It never suspends, so its answer is ready at once.
    QCoro::Task<QHash<QString, QString>> documentsFor(QStringList ids) {
        documentAsks << ids;
        co_return std::as_const(documents);
    }

    // The functions capture the source by pointer, so the source must outlive the load. The tests
    // keep it as a local and wait for the task before leaving its scope. The workspace id passed
    // to the first three is ignored.
    PortfolioPerformanceReads reads() {
        PortfolioPerformanceReads r;
        r.tenders = [this](QString) { return answer(QStringLiteral("tenders"), tenders); };
        r.leads = [this](QString) { return answer(QStringLiteral("leads"), leads); };
        r.projects = [this](QString) { return answer(QStringLiteral("projects"), projects); };
        r.commercialDocuments = [this](QStringList ids) { return documentsFor(std::move(ids)); };
        return r;
    }
};

// The name is built from the id, so "p1" becomes "Project p1", which lets a test tell from the
// name which project a summary came from.
Project projectWithContract(const QString &id, double contractValue) {
    Project project;
    project.id = id;
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Project ") + id;
    project.contractValue = contractValue;
    project.status = ProjectStatus::active;
    return project;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after.
class TestPortfolioLoading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The row names match the names used in FakePortfolioSource::reads(), since the fetched text
    // goes straight into `failing`.
    void oneFailingReadFailsTheLoad_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("tenders") << "tenders";
        QTest::newRow("leads") << "leads";
        QTest::newRow("projects") << "projects";
    }
    void oneFailingReadFailsTheLoad() {
        QFETCH(QString, failing);
        FakePortfolioSource source;
        // There is a project whose document could be asked for, so the empty documentAsks checked
        // below comes from the failure and not from a lack of projects.
        source.projects = {projectWithContract("p1", 10)};
        source.failing = failing;
        try {
            waitForTask(loadPortfolioPerformanceData(source.reads(), QStringLiteral("w1")));
            // QFAIL leaves the test function, so the checks after the catch run only when an
            // AppError was caught.
            QFAIL("the load succeeded");
        } catch (const AppError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), failing + QStringLiteral(" could not be read"));
        }
        // The failure came first, yet the load waited for the other two before it ended.
        QCOMPARE(source.ended.first(), failing);
        // All three names are expected: one read that threw and two that returned rows after it.
        QCOMPARE(source.ended.size(), 3);
        // Even when the projects themselves were read, as in the "tenders" row, their documents
        // must not be asked for once another read has failed.
        QVERIFY(source.documentAsks.isEmpty());
    }

    void documents_data() {
        // The column is optional so that "no entry for the project" and "an entry with blank text"
        // stay separate cases.
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<bool>("hasDocument");
        QTest::newRow("none answered") << std::optional<QString>() << false;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  \n")) << false;
        // This is valid JSON with a plausible field in it, but its top level is an array, so it
        // must not count as a document.
        QTest::newRow("a list") << std::optional<QString>(QStringLiteral("[{\"contract_sum\": 5}]")) << false;
        QTest::newRow("broken") << std::optional<QString>(QStringLiteral("{\"contract")) << false;
        // An object with no fields is enough: the flag tells that a document exists, not that it
        // holds figures.
        QTest::newRow("an object") << std::optional<QString>(QStringLiteral("{}")) << true;
    }
    void documents() {
        QFETCH(std::optional<QString>, text);
        QFETCH(bool, hasDocument);
        FakePortfolioSource source;
        source.projects = {projectWithContract("p1", 125000), projectWithContract("p2", 0)};
        // Without a text the map stays empty, so p1 is missing from the answer altogether. p2 has
        // no entry in any row.
        if (text) {
            source.documents.insert(QStringLiteral("p1"), *text);
        }
        const PortfolioPerformanceData data =
            waitForTask(loadPortfolioPerformanceData(source.reads(), QStringLiteral("w1")));
        // One ask carries both ids, in the order the projects were read.
        QCOMPARE(source.documentAsks, (QList<QStringList>{{"p1", "p2"}}));
        QCOMPARE(data.projects.size(), 2);
        const PortfolioProjectReportSummary &project = data.projects.first();
        QCOMPARE(project.projectName, QStringLiteral("Project p1"));
        QCOMPARE(project.hasFinancialStatement, hasDocument);
        QCOMPARE(project.statusLabel, QStringLiteral("Active"));
        QCOMPARE(project.clientName, QStringLiteral("Client not recorded"));
        // Without a document the contract value comes from the project itself.
        if (!hasDocument) {
            // For the four rows without a usable document the 125000 given to p1 must come through
            // as its approved value.
            QCOMPARE(project.approvedValue, 125000.0);
        }
        // These hold for the "{}" row as well: figures that nothing supplies stay absent instead
        // of turning into zero.
        QVERIFY(!project.valuedAmount);
        QVERIFY(!project.forecastCost);
        QVERIFY(!project.forecastProfit);
        QVERIFY(!project.forecastMarginPercent);
    }

    void summaries() {
        FakePortfolioSource source;
        source.tenders = {tenderOf(10, "won"), tenderOf(20, "open")};
        // Only a name and a value are set, so the other texts of this lead must come from the
        // fallbacks checked below.
        PotentialLeadSummary bare;
        bare.name = QStringLiteral("Bare");
        bare.value = 300;
        // Owner, latest action and both dates are filled, so this lead must show its own values
        // where the bare one shows fallbacks.
        PotentialLeadSummary followed;
        followed.name = QStringLiteral("Followed");
        followed.client = QStringLiteral("Acme");
        followed.ownerName = QStringLiteral("Ann");
        followed.latestActionSummary = QStringLiteral("Called the client");
        followed.nextFollowUpAt = localAt(QDate(2026, 4, 2));
        followed.expectedTenderDate = localAt(QDate(2026, 5, 1));
        source.leads = {bare, followed};
        // Has both a proposed handover of 1 September and a forecast one of 1 October, to show
        // which of the two the summary takes.
        Project dated = projectWithContract("p1", 1000);
        dated.clientName = QStringLiteral("Brook");
        dated.projectStartDate = QDate(2026, 1, 5);
        dated.proposedHandoverDate = QDate(2026, 9, 1);
        dated.forecastHandoverDate = QDate(2026, 10, 1);
        // Has no forecast handover, so the proposed date is the one left to use. It has no start
        // date either.
        Project proposed = projectWithContract("p2", 0);
        proposed.proposedHandoverDate = QDate(2026, 9, 1);
        source.projects = {dated, proposed};
        // Only p1 gets a document, so the two flags checked below must differ, which shows that
        // documents are matched by project id.
        source.documents.insert("p1", QStringLiteral("{}"));
        const PortfolioPerformanceData data =
            waitForTask(loadPortfolioPerformanceData(source.reads(), QStringLiteral("w1")));
        // Tenders are passed on unchanged, unlike leads and projects, which are turned into
        // summaries.
        QCOMPARE(data.tenders, source.tenders);
        QCOMPARE(data.leads.size(), 2);
        // The status text is the latest action's summary. With none recorded, the fixed wording
        // stands in for it.
        QCOMPARE(data.leads.at(0).statusText, QStringLiteral("No status recorded"));
        QCOMPARE(data.leads.at(0).ownerName, QStringLiteral("Unassigned"));
        QCOMPARE(data.leads.at(0).value, 300.0);
        QCOMPARE(data.leads.at(1).statusText, QStringLiteral("Called the client"));
        QCOMPARE(data.leads.at(1).ownerName, QStringLiteral("Ann"));
        QCOMPARE(data.leads.at(1).nextFollowUpAt, followed.nextFollowUpAt);
        QCOMPARE(data.leads.at(1).expectedTenderDate, followed.expectedTenderDate);
        QCOMPARE(data.projects.at(0).clientName, QStringLiteral("Brook"));
        QVERIFY(data.projects.at(0).hasFinancialStatement);
        QVERIFY(!data.projects.at(1).hasFinancialStatement);
        QCOMPARE(data.projects.at(0).startDate, std::optional(localAt(QDate(2026, 1, 5), 0)));
        // The forecast of 1 October wins over the proposed 1 September; for p2, on the next line,
        // the proposed date is used.
        QCOMPARE(data.projects.at(0).handoverDate, std::optional(localAt(QDate(2026, 10, 1), 0)));
        QCOMPARE(data.projects.at(1).handoverDate, std::optional(localAt(QDate(2026, 9, 1), 0)));
        QCOMPARE(data.projects.at(1).projectName, QStringLiteral("Project p2"));
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp needs its
// generated meta-object code in the same translation unit.
PELLORIN_TEST_GUILESS_MAIN(TestPortfolioLoading)
#include "test_portfolio_loading.moc"
