// Programme storage against the test backend: who may read and write programme states and task
// rows, the one-transaction date shift with the server's stamp, state saves that merge through the
// row's revision, the refresh pulse's upload of an offline copy through the programme's own merge,
// and who may keep the company trade template.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "model/programme/data/programme_repository.h"
#include "model/programme/data/programme_state_storage.h"
#include "live_backend.h"
#include "shared/sync/project_data_sync.h"

#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// A backend client signed in as one person, behind the programme port.
struct SignedIn {
    // The client is declared before the port built on it, so on destruction the port goes first.
    // Anything built from the port should be declared after the SignedIn it came from, as the
    // tests below do.
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientProgrammeRemote> remote;

    explicit SignedIn(const QString &email) {
        client = liveClient(email);
        remote = std::make_shared<ClientProgrammeRemote>(*client);
    }
};

} // namespace

// The slots share one workspace, one project and two accounts made in initTestCase, so they depend
// on it having run. Direct REST calls through b play the part of other people and check the
// server's rows, while a SignedIn drives the app's own code; keeping the two apart stops the app
// from vouching for itself.
class TestProgrammeStorageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    // The access tokens passed as the last argument of a request decide whose rights the server
    // applies.
    QByteArray admin, member;
    // memberRowId is the key of the workspace_members row, not the user id in memberId; the
    // permission changes in tradeTemplateWriters address the row by it.
    QString adminId, memberId, adminEmail, memberEmail, memberRowId;
    QString workspaceId, projectId;

    // Posts one row as the administrator, with the given date columns laid over the fixed ones,
    // and returns its new id. A refused insert gives an empty string after a warning, because
    // QVERIFY cannot return a value from here; callers must check for it.
    QString addTask(const QJsonObject &dates) {
        QJsonObject row{{"project_id", projectId}, {"workspace_id", workspaceId}, {"task_name", "Frame"}};
        for (auto it = dates.begin(); it != dates.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        const Reply r = b.send("POST", "/rest/v1/programme_tasks", row, admin);
        if (r.status != 201) {
            qWarning() << r.body;
            return {};
        }
        return r.rows().first()["id"].toString();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Points the app's platform at the temporary directory before a test reads or writes a
        // setting; cleanupTestCase undoes it with an empty path.
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("prog.admin");
        memberEmail = uniqueEmail("prog.member");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ann Admin"}, {"business_name", "Prog Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // The member joins the same workspace with the plain "user" role and is not put on any
        // project. The refusals below rest on that: being a colleague in the workspace is not
        // enough to see a project's programme.
        std::tie(member, memberId) = b.join(adminId, workspaceId, memberEmail, "Mo Member", "user");
        QVERIFY(!member.isEmpty());
        // The administrator's token reads the membership row, found by the member's user id.
        memberRowId =
            b.get("/rest/v1/workspace_members?select=id&user_id=eq." + memberId, admin).rows().first()["id"].toString();
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Prog Yard"},
                                           {"project_manager_name", "Pat"},
                                           {"status", "Planned"}},
                               admin);
        QVERIFY2(p.status == 201, p.body.constData());
        projectId = p.rows().first()["id"].toString();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // Two rows, one with baseline dates and one without, go through a single shift of the whole
    // project. The test checks the dates, the absent baselines and the changed stamp.
    void shiftMovesEveryRowOnceWithTheServersStamp() {
        const QString dated = addTask({{"start_date", "2026-03-10"},
                                       {"end_date", "2026-03-14"},
                                       {"baseline_start_date", "2026-03-10"},
                                       {"baseline_end_date", "2026-03-14"}});
        // Despite the variable's name this row has start and end dates; what it lacks is a
        // baseline, so the shift must leave two nulls as nulls.
        const QString undated = addTask({{"start_date", "2026-03-31"}, {"end_date", "2026-04-01"}});
        QVERIFY(!dated.isEmpty() && !undated.isEmpty());
        // Taken as the raw text the server sent, so the later comparison does not depend on how a
        // time is parsed or rounded.
        const QString before = b.get("/rest/v1/programme_tasks?select=updated_at&id=eq." + dated, admin)
                                   .rows()
                                   .first()["updated_at"]
                                   .toString();

        // A colleague without the project may neither read the rows nor move them.
        QCOMPARE(b.get("/rest/v1/programme_tasks?select=id&project_id=eq." + projectId, member).rows().size(), 0);
        // The code 42501 is PostgreSQL's insufficient_privilege. The refused call asks for +5 days
        // on purpose: had it moved the rows, the start of 10 March would end at 10 + 5 - 3 = 12
        // March instead of the 7 March expected below.
        const Reply refused = b.rpc("shift_programme_task_dates", {{"p_project_id", projectId}, {"p_days", 5}}, member);
        QCOMPARE(refused.code(), QStringLiteral("42501"));

        SignedIn app(adminEmail);
        ProgrammeRepository repository(app.remote);
        // A negative count moves dates earlier: 10 March becomes 7 March and 14 March becomes 11
        // March. On the other row, 31 March becomes 28 March.
        async::waitForTask(repository.shiftProjectDates(-3, projectId));
        const auto tasks = async::waitForTask(repository.list(projectId));
        // Finding both rows as the administrator also gives meaning to the member's empty read
        // above: the rows were there and were hidden.
        QCOMPARE(tasks.size(), 2);
        for (const ProgrammeTask &task : tasks) {
            // Rows are told apart by id, so the test does not rely on the order in which list
            // returns them.
            if (task.id == dated) {
                QCOMPARE(task.startDate, std::optional<QDate>(QDate(2026, 3, 7)));
                QCOMPARE(task.endDate, std::optional<QDate>(QDate(2026, 3, 11)));
                QCOMPARE(task.baselineStartDate, std::optional<QDate>(QDate(2026, 3, 7)));
                // A different updated_at shows that the row was stamped again by the shift; the
                // exact time is not predictable, so only the change is checked.
                QVERIFY(task.updatedAt && task.updatedAt->raw() != before);
            } else {
                QCOMPARE(task.startDate, std::optional<QDate>(QDate(2026, 3, 28)));
                QCOMPARE(task.baselineStartDate, std::nullopt);
                QCOMPARE(task.baselineEndDate, std::nullopt);
            }
        }
        const auto byProject = async::waitForTask(repository.listForProjects({projectId}));
        QCOMPARE(byProject.value(projectId).size(), 2);
    }

    // The steps build on one another: the first save sets the common base, the direct PATCH makes
    // the server move on, and the second save has to combine both. Clearing comes last because the
    // read checks need the row to exist.
    void statesSaveMergeAndStayWithTheProject() {
        SignedIn app(adminEmail);
        auto storage = ProgrammeStateStorage::create(app.remote);
        async::waitForTask(storage->saveProgrammeStateJson(projectId, R"({"tasks":[],"a":1,"b":1})"));
        // No pending copy may remain once the save has finished; a leftover would be treated as
        // work still waiting for upload.
        QCOMPARE(readAppSetting(ProgrammeStateStorage::pendingKey(projectId)), std::nullopt);

        // Someone else changes "b" on the server; this app's edit of "a" keeps it.
        const Reply other =
            b.send("PATCH", "/rest/v1/programme_states?project_id=eq." + projectId,
                   QJsonObject{{"state_json", QJsonObject{{"tasks", QJsonArray()}, {"a", 1}, {"b", 2}}}}, admin);
        // Success may come with a body (200) or without one (204), so both count.
        QVERIFY2(other.status == 200 || other.status == 204, other.body.constData());
        // The app still sends b as 1, the value it last saved. Against the base a=1, b=1 only a
        // has changed here and only b on the server, so the merge gives a=5, b=2. A plain
        // overwrite would put b back to 1.
        async::waitForTask(storage->saveProgrammeStateJson(projectId, R"({"tasks":[],"a":5,"b":1})"));
        const auto loaded = async::waitForTask(storage->loadProgrammeStateJson(projectId));
        QVERIFY(loaded);
        // Compared as parsed objects, since key order and spacing in the text carry no meaning.
        QCOMPARE(QJsonDocument::fromJson(loaded->toUtf8()).object(),
                 (QJsonObject{{"tasks", QJsonArray()}, {"a", 5}, {"b", 2}}));

        // The task-only read leaves out a and b, and here the exact text is compared, so its
        // compact form matters too.
        const auto tasks = async::waitForTask(storage->loadProgrammeTaskStatesJson({projectId}));
        QCOMPARE(tasks.value(projectId), QStringLiteral(R"({"tasks":[]})"));

        // Not readable by a colleague without the project.
        QCOMPARE(b.get("/rest/v1/programme_states?select=project_id&project_id=eq." + projectId, member).rows().size(),
                 0);

        // Clearing must remove both the server's row and the locally cached copy; with the cache
        // left behind, the deleted programme could still be read from this machine.
        async::waitForTask(storage->clearProgrammeStateJson(projectId));
        QCOMPARE(b.get("/rest/v1/programme_states?select=project_id&project_id=eq." + projectId, admin).rows().size(),
                 0);
        QCOMPARE(ProgrammeStateStorage::readCachedProgrammeStateJson(projectId), std::nullopt);
    }

    // Two machines each added a row offline, and the numbering gave both the same id. The first copy
    // reached the server; the second is uploaded by the app's refresh pulse, which keeps both rows.
    void pulseUploadKeepsRowsAddedOnTwoMachines() {
        // A project of its own keeps this state apart from the one saved and cleared in the test
        // above.
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId},
                                           {"project_name", "Two Desks"},
                                           {"project_manager_name", "Pat"},
                                           {"status", "Planned"}},
                               admin);
        QVERIFY2(p.status == 201, p.body.constData());
        const QString id = p.rows().first()["id"].toString();
        // Both machines' documents have the same shape: one row with id 1 and nextId 2. Only the
        // name differs, so the collision is in the id alone.
        const auto document = [](const QString &name) {
            return QJsonObject{{"tasks", QJsonArray{QJsonObject{{"id", 1}, {"name", name}}}}, {"nextId", 2}};
        };
        const Reply first = b.send("POST", "/rest/v1/programme_states",
                                   QJsonObject{{"project_id", id}, {"state_json", document("Wall")}}, admin);
        QVERIFY2(first.status == 201, first.body.constData());
        // The pending record as the app would have left it offline. The value and the base are
        // JSON held as strings inside JSON, not nested objects, and the user names the account
        // that made the edit. The base has no tasks, so the merge can see that Wall and Roof were
        // both added after it.
        const QString pending = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"value", QString::fromUtf8(QJsonDocument(document("Roof")).toJson())},
                                      {"base", R"({"tasks":[],"nextId":1})"},
                                      {"user", adminId}})
                .toJson(QJsonDocument::Compact));
        // The record has to be stored before the upload steps run, as they look for pending copies
        // in the settings.
        async::waitForTask(writeAppSetting(ProgrammeStateStorage::pendingKey(id), pending));

        SignedIn app(adminEmail);
        testing::AppContainer container;
        // The container only borrows this pointer. The client belongs to app, which is declared
        // first and so outlives the container.
        backend::BackendClient *raw = app.client.get();
        // The override must come before the port is read, so that the upload steps are built with
        // the signed-in client.
        container.overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        const ProjectUploadSteps steps = container.read(projectUploadStepsPort);
        async::waitForTask(steps.syncPendingProjectStates(workspaceId));

        // A successful upload clears the pending copy.
        QCOMPARE(readAppSetting(ProgrammeStateStorage::pendingKey(id)), std::nullopt);
        const QJsonArray rows = b.get("/rest/v1/programme_states?select=state_json&project_id=eq." + id, admin).rows();
        QCOMPARE(rows.size(), 1);
        QStringList names;
        QSet<qint64> ids;
        // The array is held in a named variable for the length of the loop, so the iteration runs
        // over an object that stays alive.
        for (const auto tasks = rows.first()["state_json"]["tasks"].toArray(); const QJsonValue &row : tasks) {
            names << row["name"].toString();
            ids.insert(row["id"].toInteger());
        }
        // The server's row keeps its place and the uploaded one follows it.
        QCOMPARE(names, (QStringList{"Wall", "Roof"}));
        // A set drops repeats, so a size of 2 means that one of the two rows was given a new id;
        // with both still at 1 the size would be 1.
        QCOMPARE(ids.size(), 2);
    }

    // The order matters: the member is refused, fails to grant the right to themselves, receives
    // it from the administrator and then succeeds with the very same request.
    void tradeTemplateWriters() {
        const QString id = "workspace:" + workspaceId + ":standard_trade_template";
        // An upsert on id, so the same call creates the row or updates it. The administrator's
        // save further down therefore meets the row the member has just written without a key
        // conflict.
        auto save = [&](const QByteArray &token) {
            return b.send("POST", "/rest/v1/app_settings?on_conflict=id",
                          QJsonObject{{"id", id}, {"value", QJsonObject{{"trades", QJsonArray{"Roofing"}}}}}, token,
                          "resolution=merge-duplicates,return=minimal");
        };
        QVERIFY(save(member).status >= 400);
        // A member cannot grant themselves the procurement permission.
        const Reply self = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRowId,
                                  QJsonObject{{"can_manage_procurement", true}}, member);
        // The refusal can take two forms: an error status, or a success that changed no row
        // because the member's rights matched none. In the second case the flag is read back
        // through the administrator.
        QVERIFY(self.status >= 400 ||
                b.get("/rest/v1/workspace_members?select=can_manage_procurement&id=eq." + memberRowId, admin)
                        .rows()
                        .first()["can_manage_procurement"]
                        .toBool() == false);
        const Reply granted = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + memberRowId,
                                     QJsonObject{{"can_manage_procurement", true}}, admin);
        QVERIFY2(granted.status < 300, granted.body.constData());
        QCOMPARE(save(member).status, 201);
        QVERIFY(save(admin).status < 300);
        // Other workspace rows stay with administrators.
        const Reply other = b.send(
            "POST", "/rest/v1/app_settings",
            QJsonObject{{"id", "workspace:" + workspaceId + ":programme_title_defaults"}, {"value", QJsonObject()}},
            member);
        // The procurement right opens the trade template's row only; it is still granted at this
        // point, so this refusal is not due to a missing flag.
        QVERIFY(other.status >= 400);
    }
};

PELLORIN_TEST_MAIN(TestProgrammeStorageLive)
#include "test_programme_storage_live.moc"
