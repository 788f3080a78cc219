// The procurement schedule page saving through the commercial document storage against the test
// backend: the programme's trade becomes a row that saves itself, an order placed on a new CVR line
// reaches that line's base cost, and a member without commercial access cannot save at all.

#include "async/wait_for.h"
#include "backend_http.h"
#include "fake_commercial_remote.h"
#include "fake_navigation.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "features/procurement/presentation/procurement_schedule_page.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/projects/data/projects_providers.h"
#include "live_backend.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::procurement;
using namespace pellorin::testing;

namespace {

// One member's procurement page over their own signed-in storage; the programme is given as text.
struct LiveProcurementPage {
    // Declared ahead of the storage whose remote is built from it. Members are destroyed in
    // reverse order, so the client is the last of these to go.
    std::unique_ptr<backend::BackendClient> client;
    CommercialMemoryStore memory;
    std::shared_ptr<CommercialStatementStorage> storage;
    testing::AppContainer container;
    FakeNavigation navigation;
    QWidget window;
    // The page is also a child of the window, so the guarded pointer turns null whichever of the
    // two deletes it.
    QPointer<ProcurementSchedulePage> page;

    // Navigation and the provider container must be in place before the page is built, since it is
    // created under this window and works through them. The services capture this fixture by
    // address, so the page must never outlive it.
    LiveProcurementPage(const QString &email, const QString &projectId, const QString &programme)
        : client(liveClient(email)) {
        storage = std::make_shared<CommercialStatementStorage>(
            std::make_shared<ClientCommercialStatementsRemote>(*client), memory.store());
        Project project;
        project.id = projectId;
        project.projectName = QStringLiteral("Live Yard");
        // Whatever id the page asks for, it gets this one project at once, so the project's
        // details need no backend read.
        container.overrideFamily(projectScreenProvider, state::ProviderFamily<state::AsyncValue<Project>, QString>(
                                                            [project](state::Ref &, QString) {
                                                                return state::AsyncValue<Project>::data(project);
                                                            }));
        AppNavigation::setCurrent(&navigation);
        state::attachProviderContainer(&window, &container);
        window.resize(1280, 800);
        window.show();
        ProcurementSchedulePage::Services services;
        // The store comes from the production factory over the signed-in storage. Only its two
        // programme reads are replaced, so loading and saving the commercial document still go to
        // the backend.
        services.store = [this, programme](state::ProviderContainer &) {
            ProcurementScheduleStore store = procurementScheduleStore(storage, nullptr);
            // With nothing cached, the programme can only come from the load below.
            store.readCachedProgramme = [](const QString &) { return std::optional<QString>(); };
            store.loadProgramme = [programme](QString) -> QCoro::Task<std::optional<QString>> { co_return programme; };
            return store;
        };
        // Stands in for the user's choice of destination. It names the combined project statement
        // and gives no existing line, which is the new-line case the first test checks in the
        // stored document.
        services.selectCvrDestination =
            [](QWidget *, StoredCommercialDocument,
               ProcurementScheduleRow) -> QCoro::Task<std::optional<ProcurementCvrDestination>> {
            co_return ProcurementCvrDestination{QStringLiteral("combined-project"), std::nullopt};
        };
        ProcurementSchedulePage::Options options;
        options.projectId = projectId;
        page = new ProcurementSchedulePage(options, services, &window);
        page->resize(window.size());
        page->show();
    }
    // The page goes first, while the storage, container and navigation it uses still exist. The
    // global navigation pointer is then cleared so that it does not refer to a destroyed member.
    ~LiveProcurementPage() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
};

class TestProcurementPageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, workspaceId, commercialEmail, plainEmail, commercialId, plainId;

    // Creates a project as the admin and assigns both members to it, so they differ in commercial
    // access and not in membership. Returns an empty id when the project was not created.
    QString project(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", name},
                                           {"client_name", "Cleo Client"},
                                           {"contract_value", 125000},
                                           {"site_manager_phone", "07000 000000"}},
                               admin);
        const QString id = p.status == 201 ? p.rows().first()["id"].toString() : QString();
        for (const auto &[userId, commercial] : {std::pair{commercialId, true}, std::pair{plainId, false}}) {
            QJsonObject row{{"project_id", id}, {"workspace_id", workspaceId}, {"user_id", userId}};
            if (commercial) {
                row.insert("can_view_commercial", true);
            }
            if (b.send("POST", "/rest/v1/project_assignments", row, admin).status != 201) {
                qWarning() << "assignment failed";
            }
        }
        return id;
    }
    // Reads with the service key instead of a member's token, so the same check works for the
    // member who may not save. An empty object means that no statement row exists for the project.
    QJsonObject storedDocument(const QString &projectId) {
        const QJsonArray rows =
            b.get("/rest/v1/commercial_statements?select=*&project_id=eq." + projectId, b.serviceKey).rows();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject()["statement_json"].toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("pp.admin"), {{"full_name", "Pam Admin"}, {"business_name", "Buy Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        commercialEmail = uniqueEmail("pp.commercial");
        plainEmail = uniqueEmail("pp.plain");
        // Each join gives a pair: the first part is only checked for being non-empty, the second
        // is kept as the user id for assignments.
        const auto commercial = b.join(adminId, workspaceId, commercialEmail, "Cal Commercial", "user");
        const auto plain = b.join(adminId, workspaceId, plainEmail, "Pat Plain", "user");
        QVERIFY(!commercial.first.isEmpty() && !plain.first.isEmpty());
        commercialId = commercial.second;
        plainId = plain.second;
        // Commercial documents open to members allowed commercial figures, not to a project flag alone.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(commercialId),
                        QJsonObject{{"can_view_commercial", true}}, b.serviceKey)
                     .status,
                 200);
    }

    void anOrderPlacedOnANewLineIsItsBaseCostOnceSaved() {
        const QString projectId = project("Procurement Yard");
        const QString programme = R"({"tasks":[{"trade":"Roofing","startDate":"2026-05-04"}]})";
        {
            // The inner scope closes this page before the document is read back, and before a
            // second fixture sets the global navigation that this destructor clears.
            LiveProcurementPage live(commercialEmail, projectId, programme);
            ProcurementSchedulePage *page = live.page;
            // The programme's trade is a new row, saved without anyone asking.
            QTRY_VERIFY_WITH_TIMEOUT(page->session() && page->session()->isSaved(), 15000);
            QCOMPARE(page->session()->rows().size(), 1);
            const QString id = page->session()->rows().first().id;

            auto *value = page->findChild<QLineEdit *>("orderValue-" + id);
            QVERIFY(value);
            // The typed value ends in half a penny, so the check on the stored line also covers
            // rounding: 12,345.675 has to arrive as 12345.68.
            QTest::keyClicks(value, "12,345.675");
            auto *status = page->findChild<QComboBox *>("status-" + id);
            QVERIFY(status);
            // QComboBox emits activated for a user's choice, not when code changes the index, so
            // the signal is raised by hand.
            Q_EMIT status->activated(status->findData(int(ProcurementQuoteStatus::orderPlaced)));
            // The order is placed only after the destination has been answered. Waiting for it
            // first keeps a save of the typed value alone from passing as the final one.
            QTRY_VERIFY_WITH_TIMEOUT(page->session()->row(id)->isPlaced(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(page->session()->isSaved(), 15000);
        }

        // Opened again: the row keeps its link and the line its base cost, to the penny.
        const QJsonObject stored = storedDocument(projectId);
        const QJsonArray rows = stored["procurement_schedule"].toArray();
        QCOMPARE(rows.size(), 1);
        const QString lineId = rows.first()["cvr_line_id"].toString();
        QVERIFY(!lineId.isEmpty());
        const QJsonArray periods = stored["cvr_records"].toArray();
        QCOMPARE(periods.size(), 1);
        const CvrRecord period = CvrRecord::fromJson(periods.first().toObject());
        QCOMPARE(period.financialStatementId, QStringLiteral("combined-project"));
        const CvrCostLine *line = nullptr;
        // Follows the row's link into the period's lines. The pointer stays null if no line has
        // that id, which the check below catches before it is used.
        for (const CvrCostLine &candidate : period.lines) {
            if (candidate.id == lineId) {
                line = &candidate;
            }
        }
        QVERIFY(line);
        // QCOMPARE allows doubles a tiny relative difference, far smaller than the half penny
        // between 12345.675 and 12345.68, so an unrounded value would fail.
        QCOMPARE(line->originalBudget, 12345.68);

        // This fixture has a memory store and a client of its own, so the row it shows has to come
        // from the backend.
        LiveProcurementPage again(commercialEmail, projectId, programme);
        QTRY_VERIFY_WITH_TIMEOUT(again.page->session() && !again.page->session()->isLoading(), 15000);
        // Being saved right after loading shows that the programme's Roofing matched the stored
        // row. Adding it again would have left something to write.
        QVERIFY(again.page->session()->isSaved());
        QCOMPARE(again.page->session()->rows().first().cvrLineId, std::optional<QString>(lineId));
    }

    void aMemberWithoutCommercialAccessIsToldTheSaveFailed() {
        const QString projectId = project("Closed Yard");
        LiveProcurementPage live(plainEmail, projectId, R"({"tasks":[{"trade":"Glazing","startDate":"2026-06-01"}]})");
        // No typing is needed: the Glazing row taken from the programme starts the save that is
        // refused.
        QTRY_VERIFY_WITH_TIMEOUT(TransientMessage::current(live.page), 15000);
        // Only the opening words are compared, because the rest is the reason reported for the
        // failure.
        QVERIFY(TransientMessage::current(live.page)->text().startsWith("Procurement schedule could not be saved: "));
        QVERIFY(!live.page->session()->isSaved());
        // The refusal has to hold in the backend as well as on the page, so no statement may exist
        // for this project.
        QVERIFY(storedDocument(projectId).isEmpty());
    }
};

} // namespace

// The class has Q_OBJECT inside a source file, so its generated moc code has to be included at the
// end, after the class is defined.
PELLORIN_TEST_MAIN(TestProcurementPageLive)
#include "test_procurement_page_live.moc"
