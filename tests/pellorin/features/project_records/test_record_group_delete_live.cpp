// A report's records deleted together against the test backend: every record goes in one step, a
// failure part-way (a record already gone, or another project's) deletes nothing, and a caller
// without the right to edit the project's records changes nothing. A single record's delete (a site
// visit report's) refused by the database says so instead of passing for done.

#include "async/wait_for.h"
#include "backend/errors.h"
#include "backend_http.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "model/records/data/project_action_items_repository.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// "ok", or the AppError's message.
QString groupDeleteOutcome(QCoro::Task<> task) {
    // Turns the result into text so that success and refusal can be compared in the same way.
    // Other kinds of exception are not caught here and fail the test.
    try {
        waitForTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const AppError &error) {
        return error.message();
    }
}

// Rows are set up and checked with the service key, while the deletions under test run as the
// editor, the viewer or the outsider. What is verified is thus not limited by what those users may
// see.
class TestRecordGroupDeleteLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QByteArray admin, viewer, outsider;
    QString editorEmail, viewerEmail, outsiderEmail, workspaceId, projectId, otherProjectId;
    // Counts up over the whole run and ends each item id, so two items made within the same
    // microsecond still get different ids.
    int made = 0;

    // An empty id means the project was not created; initTestCase() checks for that before going
    // on.
    QString newProject(const QString &name) {
        const Reply p = b.send("POST", "/rest/v1/projects",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, b.serviceKey);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // QVERIFY2 leaves this helper on failure but not its caller. The failure is still recorded
    // against initTestCase().
    void assign(const QString &userId, bool canEdit) {
        const Reply r = b.send(
            "POST", "/rest/v1/project_assignments",
            QJsonObject{
                {"project_id", projectId}, {"workspace_id", workspaceId}, {"user_id", userId}, {"can_edit", canEdit}},
            admin);
        QVERIFY2(r.status == 201, r.body.constData());
    }
    // A survey report of `count` items on the project, as the app's records.
    QList<ProjectActionItem> report(const QString &project, int count) {
        // The rows are inserted directly, not through the repository being tested. The returned
        // items carry the id, project, category and title, and the tag exists in the stored row
        // alone.
        QList<ProjectActionItem> items;
        for (int i = 0; i < count; ++i) {
            ProjectActionItem item;
            item.id = QStringLiteral("survey-%1-%2").arg(Instant::now().utcMicroseconds()).arg(++made);
            item.projectId = project;
            item.category = QStringLiteral("Site Survey");
            item.title = QStringLiteral("Survey item %1").arg(i + 1);
            const Reply r = b.send("POST", "/rest/v1/project_action_items",
                                   QJsonObject{{"id", item.id},
                                               {"project_id", project},
                                               {"category", item.category},
                                               {"title", item.title},
                                               {"tags", QJsonArray{"site-survey"}}},
                                   b.serviceKey);
            // A failed insert is just logged here, with the response body; the item is still
            // returned, and the comparisons with stored ids then show that it is missing.
            if (r.status != 201) {
                qWarning() << "record not made" << r.body;
            }
            items.append(item);
        }
        return items;
    }
    // Asks for one id at a time, so the result follows the order of the argument and can be
    // compared directly with idsOf().
    QStringList storedIds(const QList<ProjectActionItem> &items) {
        QStringList ids;
        for (const ProjectActionItem &item : items) {
            if (!b.get("/rest/v1/project_action_items?select=id&id=eq." + item.id, b.serviceKey).rows().isEmpty()) {
                ids.append(item.id);
            }
        }
        return ids;
    }
    QStringList idsOf(const QList<ProjectActionItem> &items) {
        QStringList ids;
        for (const ProjectActionItem &item : items) {
            ids.append(item.id);
        }
        return ids;
    }
    // The remote is built on the client passed in, so that client must outlive the repository.
    // Callers hold it in a local variable for the length of the test.
    std::shared_ptr<ProjectActionItemsRepository> repositoryOf(backend::BackendClient &client) {
        const QString folder = dir.path();
        // The queue receives a function that opens its database, not an open database. The folder
        // is copied into it, so it does not refer back to the test object.
        auto queue =
            std::make_shared<OfflineActionQueue>([folder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                co_return store::DatabaseFactory(folder).open(QStringLiteral("group-delete-queue.db"), 1);
            });
        return std::make_shared<ProjectActionItemsRepository>(
            std::make_shared<ClientActionRecordsRemote>(client), queue, [] {}, [](bool) {});
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(dir.path());
        QString adminId;
        // Signing up creates the admin together with the company workspace, which the projects and
        // the two members are then attached to.
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("rgd.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Group Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        projectId = newProject("Survey Yard");
        otherProjectId = newProject("Other Yard");
        QVERIFY(!projectId.isEmpty() && !otherProjectId.isEmpty());
        editorEmail = uniqueEmail("rgd.editor");
        // Editor and viewer join with the same role. The difference between them comes from the
        // two assign() calls below, so the tests turn on the right given for the project and not
        // on the role.
        const QString editorId = b.join(adminId, workspaceId, editorEmail, "Eve Editor", "user").second;
        QString viewerId;
        viewerEmail = uniqueEmail("rgd.viewer");
        std::tie(viewer, viewerId) = b.join(adminId, workspaceId, viewerEmail, "Vi Viewer", "user");
        QVERIFY(!editorId.isEmpty() && !viewer.isEmpty());
        assign(editorId, true);
        assign(viewerId, false);
        outsiderEmail = uniqueEmail("rgd.outsider");
        // Signs up with another business instead of joining, so this user belongs neither to the
        // workspace nor to the project.
        outsider = b.signUp(outsiderEmail, {{"full_name", "Oli Out"}, {"business_name", "Elsewhere"}}).first;
        QVERIFY(!outsider.isEmpty());
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void aReportGoesInOneStep() {
        const QList<ProjectActionItem> items = report(projectId, 3);
        // Confirms that the three rows exist, since an empty result afterwards would prove nothing
        // if they had not been made.
        QCOMPARE(storedIds(items).size(), 3);
        auto client = liveClient(editorEmail);
        QCOMPARE(groupDeleteOutcome(repositoryOf(*client)->deleteRecordsForProject(projectId, items)),
                 QStringLiteral("ok"));
        QCOMPARE(storedIds(items), QStringList());
    }

    void aFailurePartWayLeavesTheReportWhole_data() {
        QTest::addColumn<QString>("spoiler");
        QTest::newRow("an item already deleted") << "gone";
        QTest::newRow("another project's record") << "other project";
    }
    void aFailurePartWayLeavesTheReportWhole() {
        QFETCH(QString, spoiler);
        // Three items of the report stay stored in either case: the fourth is the one deleted early.
        QList<ProjectActionItem> items = report(projectId, spoiler == "gone" ? 4 : 3);
        // takeAt(2) removes the third record from the list, so items holds the three that must
        // survive and odd holds the one already gone.
        ProjectActionItem odd = spoiler == "gone" ? items.takeAt(2) : report(otherProjectId, 1).first();
        if (spoiler == "gone") {
            // Dividing the status by 100 accepts any 2xx answer, whether or not the server returns
            // a body.
            QCOMPARE(
                b.send("DELETE", "/rest/v1/project_action_items?id=eq." + odd.id, QJsonValue::Undefined, b.serviceKey)
                        .status /
                    100,
                2);
        }
        // The bad item comes after the first ones, so they would have gone first.
        const QList<ProjectActionItem> asked{items[0], items[1], odd, items[2]};
        QVERIFY(storedIds(items).size() == 3);
        // The procedure itself, as the app calls it, with the other project's record under this one.
        const Reply direct = b.rpc("delete_project_record_group",
                                   {{"p_project_id", projectId}, {"p_ids", QJsonArray::fromStringList(idsOf(asked))}},
                                   b.signIn(editorEmail, testPassword).first);
        // P0002 is PostgreSQL's code for no data found. Both rows expect it: a record of another
        // project is reported just like one that no longer exists.
        QCOMPARE(direct.code(), QStringLiteral("P0002"));
        // Comparing ids and not just the count shows that the first two records, listed before the
        // bad one, are still there.
        QCOMPARE(storedIds(items), idsOf(items));

        auto client = liveClient(editorEmail);
        // Makes the item look like one of this project to the app, while its stored row, if there
        // is one, still belongs to the other project.
        odd.projectId = projectId;
        const QList<ProjectActionItem> viaApp{items[0], items[1], odd, items[2]};
        // The same request through the repository must end in a message for the user, not in the
        // database code.
        QCOMPARE(groupDeleteOutcome(repositoryOf(*client)->deleteRecordsForProject(projectId, viaApp)),
                 QStringLiteral("Some records were unavailable or deletion was not permitted."));
        QCOMPARE(storedIds(items), idsOf(items));
        // The other project's record has to survive as well. In the first case there is nothing
        // left to look for.
        if (spoiler != "gone") {
            QCOMPARE(storedIds({odd}), QStringList{odd.id});
        }
    }

    void withoutTheRightNothingChanges_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("a member who may only view the project") << "viewer";
        QTest::newRow("another company's member") << "outsider";
    }
    void withoutTheRightNothingChanges() {
        QFETCH(QString, who);
        const QList<ProjectActionItem> items = report(projectId, 2);
        // Called with each user's own token and without the repository, so the refusal has to come
        // from the database and not from a check in the app.
        const Reply refused = b.rpc("delete_project_record_group",
                                    {{"p_project_id", projectId}, {"p_ids", QJsonArray::fromStringList(idsOf(items))}},
                                    who == "viewer" ? viewer : outsider);
        // 42501 is PostgreSQL's code for insufficient privilege. It differs from the P0002 above,
        // so a missing right can be told apart from a missing record.
        QCOMPARE(refused.code(), QStringLiteral("42501"));
        QCOMPARE(storedIds(items), idsOf(items));
    }

    // The outcome and the kept flag are separate columns because ok does not prove a deletion: the
    // outsider gets ok while the record stays.
    void aSingleDeleteRefusedByTheDatabaseSaysSo_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a member who may edit the records") << "editor"
                                                           << "ok" << false;
        // The viewer can see the record but not delete it, so the refusal has to reach the user as
        // a message.
        QTest::newRow("a member who may only view the project")
            << "viewer"
            << "You do not have permission to delete this record." << true;
        // Another company's member cannot see the record either: for them it is gone already.
        QTest::newRow("another company's member") << "outsider"
                                                  << "ok" << true;
        // Deleting something that is already gone counts as done, so repeating a delete is not an
        // error.
        QTest::newRow("a record already gone") << "gone"
                                               << "ok" << false;
    }
    void aSingleDeleteRefusedByTheDatabaseSaysSo() {
        QFETCH(QString, who);
        QFETCH(QString, outcome);
        QFETCH(bool, kept);
        const ProjectActionItem visit = report(projectId, 1).first();
        if (who == "gone") {
            b.send("DELETE", "/rest/v1/project_action_items?id=eq." + visit.id, QJsonValue::Undefined, b.serviceKey);
        }
        // The row for a record already gone falls through to the editor, so the missing record is
        // what that row tests and not a missing right.
        const QString email = who == "viewer" ? viewerEmail : who == "outsider" ? outsiderEmail : editorEmail;
        auto client = liveClient(email);
        QCOMPARE(groupDeleteOutcome(repositoryOf(*client)->deleteForProject(visit.id, projectId)), outcome);
        // Read with the service key, so a record the outsider cannot see is still found here.
        QCOMPARE(storedIds({visit}), kept ? QStringList{visit.id} : QStringList());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestRecordGroupDeleteLive)
#include "test_record_group_delete_live.moc"
