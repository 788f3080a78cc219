// The labour model's storage against the test backend: members without commercial access read the
// document without its rates, entries and overrides and cannot change or drop them by saving, who
// may save at all, the table closed to direct reads and writes, and the change stream that makes a
// second client's provider reload, heard by the project's members only.

#include "model/labour/data/project_labour_model_provider.h"
#include "model/labour/data/project_labour_model_storage_shared.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "live_backend.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// liveModel prices its roles under this key and liveRates reads their costings by it, so a role
// costed under another key would print as "-".
const QString liveMain = QStringLiteral("main-works");
// A Monday. The override in liveModel lies seven days on, on 12 April 2027, so it never shares a
// week with the entries.
const QDate liveWeek(2027, 4, 5);

// One person's storage over their own signed-in client; the CVR syncs it asked for are counted.
struct LiveLabourUser {
    // Declared before the storage, so it outlives it: members are destroyed in reverse order, and
    // the storage's remote is built on this client.
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ProjectLabourModelStorage> storage;
    // Held through a shared pointer because the sync callback captures it by value: the callback
    // and this struct go on counting in the same integer even after the struct is moved.
    std::shared_ptr<int> syncs = std::make_shared<int>(0);

    LiveLabourUser(const QString &email, const QString &userId) : client(liveClient(email)) {
        // The lambda only hands the counter on and is no coroutine itself. A coroutine lambda
        // would reach its captures through the closure, which may be gone by the time it resumes.
        LabourCvrSync sync{[count = syncs](ProjectLabourModel) { return countSync(count); }};
        storage = std::make_shared<ProjectLabourModelStorage>(std::make_shared<ClientProjectLabourModelRemote>(*client),
                                                              userId, sync);
    }
    // The parameter is copied into the coroutine's frame, so the counter lives at least as long as
    // the task.
    static QCoro::Task<> countSync(std::shared_ptr<int> count) {
        ++*count;
        co_return;
    }
};

// Gives a document with something in each list that members without commercial access may not see.
// The order of the roles matters: the tests change roles[0] as the Joiner, and secondClientReloads
// recognises the stored model by the first role's name.
ProjectLabourModel liveModel(const QString &projectId) {
    ProjectLabourModel model = ProjectLabourModel::blank(projectId);
    model.roles = {labourRole(QStringLiteral("r-joiner"), QStringLiteral("Joiner"), liveMain, 30),
                   labourRole(QStringLiteral("r-labourer"), QStringLiteral("Labourer"), liveMain, 15)};
    model.roles[0].weeks.insert(labourWeek(liveWeek, 2));
    // 16 hours at a rate of 30; the figures test looks for exactly these two numbers after a save
    // that tried to replace them.
    model.actualEntries = {
        labourEntry(liveMain, liveWeek, QStringLiteral("Joiner"), 16, 30, QStringLiteral("r-joiner"))};
    model.archivedActualEntries = {labourEntry(liveMain, liveWeek, QStringLiteral("Labourer"), 8, 15)};
    model.forecastOverrides = {labourOverride(liveMain, liveWeek.addDays(7), QStringLiteral("Joiner"), 1, 40, 31)};
    return model;
}

// "role:rate" of each role (its rate for the main works; "-" without a costing).
QStringList liveRates(const ProjectLabourModel &model) {
    QStringList out;
    for (const LabourRolePlan &role : model.roles) {
        // The costing is looked for before it is read, since value() would give a default one for
        // a missing key and hide the difference between no costing and a costing with a default
        // rate. A Joiner at 30 gives "Joiner:30".
        out << role.name + u':' +
                   (role.costings.contains(liveMain) ? QString::number(role.costings.value(liveMain).hourlyRate)
                                                     : QStringLiteral("-"));
    }
    return out;
}

// Rethrows the stored exception to get its type back. The pointer must not be null, as rethrowing
// a null one is undefined. Errors of other types give "other", which matches none of the expected
// codes.
QString liveErrorCode(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const backend::PostgrestError &e) {
        return e.code();
    } catch (...) {
        return QStringLiteral("other");
    }
}

// The people are signed up once in initTestCase and shared by all tests through the hashes, keyed
// by the same short names. Each test then creates its own project, so the documents stored by one
// test do not reach another. Requests are made either through a LiveLabourUser, which goes through
// the app's own storage, or through b with a person's token, which goes straight to the REST
// interface.
class TestLabourModelStorageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir m_dir;
    QHash<QString, QString> emails; // admin, commercial, plain, viewer, outsider
    QHash<QString, QByteArray> tokens;
    QHash<QString, QString> ids;
    QString workspaceId;

    // The administrator creates the project and then assigns three members to it. The outsider
    // gets no assignment, and the administrator works without one. The id is empty if the reply
    // holds no row.
    QString newProject(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects?select=id",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, tokens["admin"]);
        const QString id = p.rows().isEmpty() ? QString() : p.rows().first()["id"].toString();
        // Only the viewer goes without can_edit, which is what the "viewer saves" row of refused()
        // rests on. The commercial and the plain member have equal rights here; they differ by the
        // workspace flag set in initTestCase.
        for (const auto &[who, edit] :
             {std::pair{"commercial", true}, std::pair{"plain", true}, std::pair{"viewer", false}}) {
            // An assignment points to the person's member row in the workspace, not to the user
            // id, hence the lookup.
            b.send("POST", "/rest/v1/project_assignments",
                   QJsonObject{{"project_id", id},
                               {"workspace_id", workspaceId},
                               {"member_id", b.memberRowOf(ids[who])},
                               {"can_view", true},
                               {"can_edit", edit}},
                   tokens["admin"]);
        }
        return id;
    }
    // Each call signs in a new client with its own sync counter. Used as a temporary, as in
    // user("admin").storage->..., it lives to the end of the full statement and so until
    // waitForTask has returned.
    LiveLabourUser user(const QString &who) { return LiveLabourUser(emails[who], ids[who]); }

private Q_SLOTS:
    // The administrator comes first, because the workspace and the members' joining need that
    // token and id. If a check fails here, Qt Test runs none of the test functions.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        emails["admin"] = uniqueEmail("labour.admin");
        std::tie(tokens["admin"], ids["admin"]) =
            b.signUp(emails["admin"], {{"full_name", "Ada Admin"}, {"business_name", "Labour Co"}});
        QVERIFY(!tokens["admin"].isEmpty());
        workspaceId = b.workspaceOf(tokens["admin"]);
        for (const QString &who : {QStringLiteral("commercial"), QStringLiteral("plain"), QStringLiteral("viewer")}) {
            emails[who] = uniqueEmail("labour." + who);
            std::tie(tokens[who], ids[who]) = b.join(ids["admin"], workspaceId, emails[who], who + " Person", "user");
            QVERIFY2(!tokens[who].isEmpty(), qPrintable(who));
        }
        // The commercial figures open to members allowed them workspace-wide.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(ids["commercial"]),
                        QJsonObject{{"can_view_commercial", true}}, b.serviceKey)
                     .status,
                 200);
        // Signing up alone, without joining, leaves this person outside the administrator's
        // workspace.
        emails["outsider"] = uniqueEmail("labour.outsider");
        std::tie(tokens["outsider"], ids["outsider"]) =
            b.signUp(emails["outsider"], {{"full_name", "Oz Other"}, {"business_name", "Other Co"}});
        QVERIFY(!tokens["outsider"].isEmpty());
    }

    // Runs before every test function and every data row. Each gets its own path in the temporary
    // directory, such as "refused-viewer_saves", so device data written under one path is not
    // found by the next row.
    void init() {
        detail::resetAppPlatform(m_dir.filePath(QString(QTest::currentTestFunction()) + "-" +
                                                QString(QTest::currentDataTag()).replace(' ', '_')));
    }

    void membersWithoutCommercialAccessKeepTheFigures() {
        const QString projectId = newProject("Figures Yard");
        LiveLabourUser commercial = user("commercial");
        LiveLabourUser plain = user("plain");
        // The figures must be stored by someone allowed to set them before the plain member
        // touches the document. The time of this save is kept as the lower bound for the last
        // check.
        const SavedProjectLabourModel first =
            async::waitForTask(commercial.storage->saveProjectLabourModel(liveModel(projectId)));
        QVERIFY(first.commercial);
        QVERIFY(first.updatedAt);
        QCOMPARE(*commercial.syncs, 1);

        // The plain member sees the plan but none of the figures.
        LoadedProjectLabourModel seen = async::waitForTask(plain.storage->loadProjectLabourModelForEditing(projectId));
        // Makes sure the document came from the backend, so the missing figures below are what the
        // server sent.
        QCOMPARE(seen.source, LabourModelSource::Server);
        QVERIFY(!seen.commercial);
        QCOMPARE(liveRates(seen.model), (QStringList{"Joiner:-", "Labourer:-"}));
        QCOMPARE(seen.model.roles[0].week(liveWeek).quantity, 2);
        QVERIFY(seen.model.actualEntries.isEmpty());
        QVERIFY(seen.model.archivedActualEntries.isEmpty());
        QVERIFY(seen.model.forecastOverrides.isEmpty());
        // Nor does the device's copy hold any.
        QCOMPARE(liveRates(plain.storage->readCachedProjectLabourModel(projectId).value()),
                 (QStringList{"Joiner:-", "Labourer:-"}));

        // It changes a week, drops a role, adds one and tries to slip in figures of its own.
        ProjectLabourModel edited = seen.model;
        edited.roles[0].weeks.insert(labourWeek(liveWeek, 3));
        // If this rate were taken over, the commercial member would later read "Joiner:99" instead
        // of "Joiner:30".
        edited.roles[0].costings.insert(liveMain, {99, 8, 0});
        // Drops the Labourer. The archived entry under that name must still be there afterwards.
        edited.roles.removeAt(1);
        // A new role has no earlier costing to keep, so its 77 is dropped and it is stored as
        // "Scaffolder:-".
        edited.roles.append(labourRole(QStringLiteral("r-scaffolder"), QStringLiteral("Scaffolder"), liveMain, 77));
        edited.actualEntries = {labourEntry(liveMain, liveWeek, QStringLiteral("Joiner"), 1000, 10000)};
        const SavedProjectLabourModel saved = async::waitForTask(plain.storage->saveProjectLabourModel(edited));
        QVERIFY(!saved.commercial);
        QCOMPARE(*plain.syncs, 0); // the CVR lines are the commercial members' to bring up to date

        // Read back by the commercial member, because the plain member's own load would show no
        // figures whether they were kept or lost.
        const LoadedProjectLabourModel stored =
            async::waitForTask(commercial.storage->loadProjectLabourModelForEditing(projectId));
        QVERIFY(stored.commercial);
        // The plan follows the plain member's edit while the figures stay: the Labourer is gone
        // and the Scaffolder added, and the Joiner has its 30 again although the saved document
        // came without it.
        QCOMPARE(liveRates(stored.model), (QStringList{"Joiner:30", "Scaffolder:-"}));
        QCOMPARE(stored.model.roles[0].week(liveWeek).quantity, 3);
        QCOMPARE(stored.model.actualEntries.size(), 1);
        QCOMPARE(stored.model.actualEntries[0].hours, 16.0);
        QCOMPARE(stored.model.actualEntries[0].hourlyRate, 30.0);
        // Both lists were empty in the document the plain member saved, so a save that simply
        // replaced the document would leave 0 here.
        QCOMPARE(stored.model.archivedActualEntries.size(), 1);
        QCOMPARE(stored.model.forecastOverrides.size(), 1);
        QCOMPARE(stored.model.forecastOverrides[0].hourlyRate, 31.0);

        // Time and author are the database's.
        const QJsonObject row =
            b.get("/rest/v1/project_labour_models?select=updated_at,updated_by&project_id=eq." + projectId,
                  tokens["admin"])
                .rows()
                .first()
                .toObject();
        QCOMPARE(row["updated_by"].toString(), ids["plain"]);
        QVERIFY(Instant::parse(row["updated_at"].toString()) >= first.updatedAt);
    }

    // 42501 is PostgreSQL's code for insufficient privilege. The viewer has a row for saving only,
    // since its assignment lets it read.
    void refused_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("call"); // "read" or "save"
        QTest::addColumn<QString>("code");
        QTest::newRow("viewer saves") << "viewer"
                                      << "save"
                                      << "42501";
        QTest::newRow("outsider reads") << "outsider"
                                        << "read"
                                        << "42501";
        QTest::newRow("outsider saves") << "outsider"
                                        << "save"
                                        << "42501";
    }
    // Calls the remote directly rather than through the storage, so the code compared is the one
    // on the backend's own error. The administrator stores a model first, which gives the refused
    // call something to read or overwrite.
    void refused() {
        QFETCH(QString, who);
        QFETCH(QString, call);
        QFETCH(QString, code);
        const QString projectId = newProject("Refused Row " + who + call);
        async::waitForTask(user("admin").storage->saveProjectLabourModel(liveModel(projectId)));
        LiveLabourUser caller = user(who);
        const auto remote = std::make_shared<ClientProjectLabourModelRemote>(*caller.client);
        // Stays null if the call succeeds, so a call that is wrongly let through fails at the
        // check below instead of passing unnoticed.
        std::exception_ptr error;
        try {
            if (call == QLatin1String("read")) {
                async::waitForTask(remote->read(projectId));
            } else {
                async::waitForTask(remote->save(projectId, QJsonObject{{"project_id", projectId}}));
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Must come before liveErrorCode, which cannot take a null pointer.
        QVERIFY(error);
        QCOMPARE(liveErrorCode(error), code);
        // The stored model is as the administrator left it.
        const LoadedProjectLabourModel stored =
            async::waitForTask(user("admin").storage->loadProjectLabourModelForEditing(projectId));
        QCOMPARE(liveRates(stored.model), (QStringList{"Joiner:30", "Labourer:15"}));
    }

    // A path ending in "eq." gets the project id appended by the test. The insert row has no
    // filter, and its id goes into the body instead.
    void tableClosedToDirectUse_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::newRow("select the document")
            << QByteArray("GET") << "?select=model_json&project_id=eq." << QJsonValue();
        QTest::newRow("select every column") << QByteArray("GET") << "?select=*&project_id=eq." << QJsonValue();
        QTest::newRow("insert") << QByteArray("POST") << "" << QJsonValue(QJsonObject{{"model_json", QJsonObject()}});
        QTest::newRow("update") << QByteArray("PATCH") << "?project_id=eq."
                                << QJsonValue(QJsonObject{{"model_json", QJsonObject()}});
        QTest::newRow("delete") << QByteArray("DELETE") << "?project_id=eq." << QJsonValue();
    }
    // The requests carry the administrator's token, whose saves through the storage succeed, so
    // what is refused is the direct way in and not the person.
    void tableClosedToDirectUse() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        const QString projectId = newProject("Closed Table " + QString(QTest::currentDataTag()));
        async::waitForTask(user("admin").storage->saveProjectLabourModel(liveModel(projectId)));
        // A null body turns into an empty object, which is what the delete row sends.
        QJsonObject row = body.toObject();
        if (method == "POST") {
            row.insert("project_id", projectId);
        }
        const QString address =
            "/rest/v1/project_labour_models" + path + (path.endsWith("eq.") ? projectId : QString());
        const Reply r = method == "GET" ? b.get(address, tokens["admin"])
                                        : b.send(method, address, row, tokens["admin"], "return=representation");
        // Any error status will do; what counts is that the document is unchanged afterwards.
        QVERIFY2(r.status >= 400, qPrintable(QString::number(r.status)));
        const LoadedProjectLabourModel stored =
            async::waitForTask(user("admin").storage->loadProjectLabourModelForEditing(projectId));
        // The source has to be the server: a copy kept on the device could show the right rates
        // even if the row had been deleted.
        QCOMPARE(stored.source, LabourModelSource::Server);
        QCOMPARE(liveRates(stored.model), (QStringList{"Joiner:30", "Labourer:15"}));
        // Who saved and when stays readable.
        QCOMPARE(
            b.get("/rest/v1/project_labour_models?select=project_id,updated_at,updated_by&project_id=eq." + projectId,
                  tokens["admin"])
                .rows()
                .size(),
            1);
    }

    // Goes to the database function directly, since the remote's save is given a JSON object and
    // this needs an array in its place. 22023 is PostgreSQL's code for an invalid parameter value.
    void notAnObjectIsRefused() {
        const QString projectId = newProject("Not An Object");
        const Reply r =
            b.send("POST", "/rest/v1/rpc/save_project_labour_model",
                   QJsonObject{{"p_project_id", projectId}, {"p_model_json", QJsonArray()}}, tokens["admin"]);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object()["code"].toString(), QStringLiteral("22023"));
    }

    // The reader listens through the provider and the outsider through a bare watch on the same
    // project. After the writer's save the reader must move from the blank model to the stored one
    // by itself, and the outsider's count must not move.
    void secondClientReloads() {
        const QString projectId = newProject("Live Yard");
        LiveLabourUser writer = user("commercial");
        LiveLabourUser reader = user("plain");
        LiveLabourUser outsider = user("outsider");
        state::ProviderContainer container;
        // Without this the provider would not use the reader's signed-in storage, and the test
        // would not be about a second person's client.
        container.overrideProvider(projectLabourModelStorageProvider,
                                   state::Provider<std::shared_ptr<ProjectLabourModelStorage>>(
                                       [storage = reader.storage](state::Ref &) { return storage; }));
        QStringList seen;
        const auto listening = container.listen(
            projectLabourModelProvider(projectId), [&](const state::AsyncValue<ProjectLabourModel> &value) {
                // Values carried along while a reload is running are skipped, so the list holds
                // settled models only, each by its first role's name.
                if (const ProjectLabourModel *model = value.valuePtr(); model && !value.isLoading()) {
                    seen << (model->roles.isEmpty() ? QString() : model->roles.first().name);
                }
            });
        int outsiderHeard = 0;
        QString failure;
        auto outsiderFeed = outsider.storage->watchProjectLabourModel(
            projectId, [&] { ++outsiderHeard; }, [&](const QString &m) { failure = m; });
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), 10000);
        // A change saved before the channels have joined would not be delivered to them, and the
        // save below would then go unheard.
        QTest::qWait(1500); // both channels joined
        // The watch may call back for reasons of its own before the save, so only calls after this
        // point count against the outsider.
        const int outsiderBefore = outsiderHeard;
        QCOMPARE(seen.last(), QStringLiteral("Site Manager")); // nothing stored yet: the blank model

        async::waitForTask(writer.storage->saveProjectLabourModel(liveModel(projectId)));
        // The reader asks for nothing itself after the save, so the new name can only arrive
        // through the change stream.
        QTRY_COMPARE_WITH_TIMEOUT(seen.last(), QStringLiteral("Joiner"), 10000);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(1000);
        QCOMPARE(outsiderHeard, outsiderBefore);
        // The outsider's feed reported no error, so its silence is not that of a feed that failed.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourModelStorageLive)
#include "test_labour_model_storage_live.moc"
