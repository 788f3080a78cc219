// The site procurement schedule against the test backend: a member who may view the project, without
// commercial access, reads the packages' listed keys and the excluded trades through the app's
// storage and nothing else of the document; a project without a document answers null; a member
// without project access, another company and a caller without a session are refused. The view,
// over the app's own sources, shows the member those packages and keeps the answer on the device.

#include "model/commercial/data/commercial_statement_storage.h"
#include "features/site/data/site_procurement_loader.h"
#include "features/site/presentation/mobile_programme_procurement.h"

#include "backend/backend_client.h"
#include "core/platform/app_settings.h"
#include "state/provider_scope.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "fake_commercial_remote.h"
#include "composed_app.h"
#include "live_backend.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"
#include "condition_wait.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

// Runs the schedule's read path against a real backend with four accounts that are made once and
// shared by all tests. Each test creates its own project as the admin through project(), then
// reads it as one of the other callers, so the tests don't depend on each other's data. The reads
// go in by three routes: the app's storage, the bare remote procedure, and the widget with the
// app's own sources. Everything rests on initTestCase() having filled in the accounts first.
class TestSiteProcurementLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Access tokens, each passed as the caller of a request. An empty one means that the account
    // could not be made.
    QByteArray admin, viewer, unassigned, stranger;
    // The viewer's address is kept beside the token because the app's client signs in with an
    // address.
    QString adminId, workspaceId, viewerEmail;

    // Creates a project as the admin, assigns the viewer to it and, if given, stores its
    // commercial document. Nobody else is assigned, which the refusal tests rely on. A failed step
    // only logs a warning and the id is returned regardless, so look for these warnings when a
    // later check fails oddly.
    QString project(const QString &name, const std::optional<QJsonObject> &document) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, admin);
        // Any status but 201 gives an empty id, and the requests below are still sent with it.
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        // Only the viewer's token was kept from joining, so the user id is asked for with that
        // token.
        const QJsonObject assignment{{"project_id", id},
                                     {"workspace_id", workspaceId},
                                     {"user_id", b.get("/auth/v1/user", viewer).object()["id"].toString()}};
        if (b.send("POST", "/rest/v1/project_assignments", assignment, admin).status != 201) {
            qWarning() << "assignment failed";
        }
        // Without a document no row is written at all, which is a different case from a row with
        // an empty object.
        if (document && b.send("POST", "/rest/v1/commercial_statements",
                               QJsonObject{{"project_id", id}, {"statement_json", *document}}, admin)
                                .status != 201) {
            qWarning() << "document failed";
        }
        return id;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("sp.admin"), {{"full_name", "Sid Admin"}, {"business_name", "Schedule Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        viewerEmail = uniqueEmail("sp.viewer");
        // The viewer and the unassigned member join the admin's workspace in the same role, so
        // being assigned to the project is what sets them apart.
        viewer = b.join(adminId, workspaceId, viewerEmail, "Vic Viewer", "user").first;
        unassigned = b.join(adminId, workspaceId, uniqueEmail("sp.unassigned"), "Una Signed", "user").first;
        // Signs up with a business of its own instead of joining, and so belongs to another
        // company.
        stranger =
            b.signUp(uniqueEmail("sp.stranger"), {{"full_name", "Stan Ger"}, {"business_name", "Other Build"}}).first;
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // with an empty token.
        QVERIFY(!viewer.isEmpty() && !unassigned.isEmpty() && !stranger.isEmpty());
    }

    void aSiteMemberReadsOnlyTheListedKeys() {
        // Twelve of these keys must come back unchanged. The other four, the two values, the quote
        // request date and the CVR line id, must not.
        const QJsonObject package{{"id", "proc-1"},
                                  {"trade", "Roofing"},
                                  {"company_name", "Top Roofs"},
                                  {"contact_name", "Rae"},
                                  {"contact_number", "0161 000"},
                                  {"contact_email", "rae@roofs.test"},
                                  {"programme_start_date", "2026-05-20T00:00:00.000"},
                                  {"lead_time", 2},
                                  {"lead_time_unit", "weeks"},
                                  {"order_number", "PO-7"},
                                  {"status", "orderPlaced"},
                                  {"notes", "Scaffold first"},
                                  {"quoted_value", 12500.5},
                                  {"order_value", 12000},
                                  {"quote_requested_date", "2026-03-01"},
                                  {"cvr_line_id", "cvr-9"}};
        // The text among the packages must be dropped, so two entries give one row. The
        // variations, the CVR records and the VAT rate are there to show that other parts of the
        // document stay out of the answer.
        const QJsonObject document{{"procurement_schedule", QJsonArray{package, "not a package"}},
                                   {"procurement_excluded_trades", QJsonArray{"groundworks"}},
                                   {"variations", QJsonArray{QJsonObject{{"id", 1}, {"description", "Door"}}}},
                                   {"cvr_records", QJsonArray{QJsonObject{{"id", "c"}}}},
                                   {"vat_rate", 20}};
        const QString projectId = project("Schedule Yard", document);

        // The client and the memory store are declared before the storage built from them, so they
        // outlive it.
        auto client = liveClient(viewerEmail);
        CommercialMemoryStore memory;
        auto storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
        const std::optional<QJsonObject> answer = async::waitForTask(storage->loadSiteProcurementSchedule(projectId));
        QVERIFY(answer);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical, and one extra
        // key would fail the comparison.
        QCOMPARE(answer->keys(), QStringList({"procurement_excluded_trades", "procurement_schedule"}));
        QCOMPARE(answer->value("procurement_excluded_trades").toArray(), QJsonArray{"groundworks"});
        const QJsonArray rows = answer->value("procurement_schedule").toArray();
        QCOMPARE(rows.size(), 1);
        // Starts from the stored package and removes the four keys. Comparing whole objects then
        // catches a lost key, an added one or a changed value, such as a reformatted date.
        QJsonObject expected = package;
        for (const char *kept : {"quoted_value", "order_value", "quote_requested_date", "cvr_line_id"}) {
            expected.remove(QLatin1String(kept));
        }
        QCOMPARE(rows.first().toObject(), expected);
        // The member cannot read the document itself.
        QVERIFY(b.get("/rest/v1/commercial_statements?select=project_id&project_id=eq." + projectId, viewer)
                    .rows()
                    .isEmpty());
    }

    void aProjectWithoutADocumentAnswersNull() {
        // The viewer is assigned to this project, so the empty answer below comes from the absent
        // document and not from a refusal.
        const QString projectId = project("Bare Yard", std::nullopt);
        auto client = liveClient(viewerEmail);
        CommercialMemoryStore memory;
        auto storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
        QVERIFY(!async::waitForTask(storage->loadSiteProcurementSchedule(projectId)));
    }

    void othersAreRefused_data() {
        QTest::addColumn<int>("caller");
        QTest::newRow("member without project access") << 0;
        QTest::newRow("another company") << 1;
    }
    void othersAreRefused() {
        QFETCH(int, caller);
        // The document exists and the viewer could read it, so who is calling is the only reason
        // left for a refusal. The row's number keeps the two projects' names apart.
        const QString projectId =
            project(QStringLiteral("Closed Yard %1").arg(caller), QJsonObject{{"procurement_schedule", QJsonArray()}});
        // Calls the procedure directly, without the app's storage, so it is the backend's own
        // check that is tested.
        const Reply refused = b.rpc("site_procurement_schedule", QJsonObject{{"p_project_id", projectId}},
                                    caller == 0 ? unassigned : stranger);
        // PostgreSQL's code for insufficient privilege. Checking the code and not just a failure
        // tells a refusal from, say, a malformed call.
        QCOMPARE(refused.code(), QStringLiteral("42501"));
    }

    void theViewShowsThePackagesThroughTheApp() {
        // The order value is there to go missing: neither the row nor the kept copy may show it.
        QJsonObject package{{"id", "proc-v"},
                            {"trade", "Glazing"},
                            {"company_name", "Clear Co"},
                            {"status", "contacted"},
                            {"order_value", 900}};
        const QString projectId = project("View Yard", QJsonObject{{"procurement_schedule", QJsonArray{package}}});
        QTemporaryDir dir;
        // Done before the client and the container are made, so both start from the temporary
        // directory. The last line of the test sets it back.
        pellorin::detail::resetAppPlatform(dir.path());
        backend::BackendClient *client = liveProcessClient(); // the app's sources reach the backend through it
        // Must finish before the view exists, since the view starts loading by itself and needs
        // the session.
        async::waitForTask(client->auth().signInWithPassword(viewerEmail, testPassword));
        {
            // The inner block ends the view, the window and then the container before the process
            // client they use is shut down.
            testing::AppContainer container;
            QWidget window;
            state::attachProviderContainer(&window, &container);
            auto *view = new MobileProcurementSchedule({projectId, 0});
            (new QVBoxLayout(&window))->addWidget(view);
            window.show();
            // Stops at an error as well as at data, so a failed load is reported with its message
            // on the next line and not as a 15 second timeout.
            PELLORIN_WAIT_FOR([&] { return view->data().has_value() || view->errorMessage(); },
                              "the schedule to load or fail", 15000);
            QVERIFY2(!view->errorMessage(), qPrintable(view->errorMessage().value_or(QString())));
            QCOMPARE(view->data()->rows.size(), 1);
            QCOMPARE(view->data()->rows.first().companyName, QStringLiteral("Clear Co"));
            // 900 was stored, yet the row has no order value, because the answer never carried
            // that key.
            QVERIFY(!view->data()->rows.first().orderValue);
            // Reads the device's copy by the key the loader uses. It must hold the package but not
            // the name of the withheld key.
            const std::optional<QString> kept = readAppSetting(siteProcurementCacheKey(projectId));
            QVERIFY(kept && kept->contains(QStringLiteral("Clear Co")) &&
                    !kept->contains(QStringLiteral("order_value")));
        }
        pellorin::testing::endProcessClient();
        pellorin::detail::resetAppPlatform({});
    }

    void aCallerWithoutASessionCannotCallIt() {
        const QString projectId = project("Anon Yard", QJsonObject{{"procurement_schedule", QJsonArray()}});
        // The anonymous key stands where the other tests pass a user's token, so the request
        // reaches the backend with no user behind it.
        const Reply refused = b.rpc("site_procurement_schedule", QJsonObject{{"p_project_id", projectId}}, b.anonKey);
        // Any error status will do here; unlike othersAreRefused(), this doesn't pin the code.
        QVERIFY(refused.status >= 400);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestSiteProcurementLive)
#include "test_site_procurement_live.moc"
