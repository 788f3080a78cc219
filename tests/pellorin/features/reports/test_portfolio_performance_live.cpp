// The portfolio review's load against the test backend, through the app's providers: a company
// administrator's tenders carry their margins and the projects their commercial documents.

#include "async/wait_for.h"
#include "backend_http.h"
#include "composed_app.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// The test data is entered through two routes, raw HTTP requests and the app's own repository, and
// is then read back through the provider the app uses.
class TestPortfolioPerformanceLive : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // The app's platform state is pointed into a temporary folder, which QTemporaryDir removes
        // when the test object is destroyed.
        pellorin::detail::resetAppPlatform(m_dir.filePath("portfolio"));
    }
    // Resets the platform with a default value after the tests, while the temporary folder still
    // exists.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void anAdministratorsLoadHasMarginsAndCommercialDocuments() {
        const QString email = uniqueEmail("portfolio.admin");
        const auto [admin, adminId] =
            b.signUp(email, {{"full_name", "Pia Portfolio"}, {"business_name", "Portfolio Build"}});
        const QString workspaceId = b.workspaceOf(admin);
        // Opened with the email that was just signed up, so the repository calls and the
        // provider's load act for the same account as the HTTP requests.
        std::unique_ptr<backend::BackendClient> client = liveClient(email);

        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = QStringLiteral("Dock offices");
        input.clientName = QStringLiteral("Harbour Estates");
        input.value = 250000;
        input.returnAt = QDateTime(QDate(2031, 3, 1), QTime(12, 0), Qt::UTC);
        input.status = QStringLiteral("estimating");
        // The id is kept because the margin is not part of this input; it is written by the update
        // that follows.
        const QString tenderId = waitForTask(PreconstructionRepository(*client).createExternalTender(input)).id;
        waitForTask(PreconstructionRepository(*client).updateTender(tenderId, {{"tender_margin", 14.5}},
                                                                    QString("update"), QString("Margin")));

        // Returns the new project's id, or an empty string when the reply is not 201. The
        // init-capture of `admin` is there because it is a structured binding, which not every
        // compiler lets a lambda capture directly.
        const auto created = [&, admin = admin](const QString &name) {
            const Reply reply = b.send("POST", "/rest/v1/projects?select=id",
                                       QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, admin);
            return reply.status == 201 ? reply.rows().first()["id"].toString() : QString();
        };
        const QString documented = created(QStringLiteral("Documented Works"));
        const QString bare = created(QStringLiteral("Bare Works"));
        // The ids are checked here and not in the lambda, because QVERIFY returns without a value
        // and the lambda must return a QString.
        QVERIFY(!documented.isEmpty() && !bare.isEmpty());
        // Only the first project gets a statement. Checking for 201 keeps a refused insert from
        // showing up later as a loading error.
        QCOMPARE(b.send("POST", "/rest/v1/commercial_statements",
                        QJsonObject{{"project_id", documented}, {"statement_json", QJsonObject{{"vat_rate", "20"}}}},
                        admin)
                     .status,
                 201);

        AppContainer container;
        // The container borrows this pointer and `client` keeps ownership. `client` is declared
        // earlier, so it is destroyed after the container that uses it.
        backend::BackendClient *raw = client.get();
        container.overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        const PortfolioPerformanceData data =
            waitForTask(container.future(portfolioPerformanceDataProvider(workspaceId)));

        QCOMPARE(data.tenders.size(), 1);
        QCOMPARE(data.tenders.first().name, QStringLiteral("Dock offices"));
        // The margin written by the separate update must come back with the tender as 14.5, not as
        // an empty optional.
        QCOMPARE(data.tenders.first().tenderMargin, std::optional<double>(14.5));
        QCOMPARE(data.projects.size(), 2);
        // Keyed by project name, so the check does not depend on the order in which the backend
        // returns the two rows.
        QHash<QString, bool> documents;
        for (const PortfolioProjectReportSummary &project : data.projects) {
            documents.insert(project.projectName, project.hasFinancialStatement);
        }
        QCOMPARE(documents.value(QStringLiteral("Documented Works")), true);
        // The default is true so that a missing project fails the comparison. In the line above
        // the default is false, which does the same for the documented project.
        QCOMPARE(documents.value(QStringLiteral("Bare Works"), true), false);
        // No lead was entered, and the tender must not be counted as one.
        QVERIFY(data.leads.isEmpty());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPortfolioPerformanceLive)
#include "test_portfolio_performance_live.moc"
