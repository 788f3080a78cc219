// The legacy delay register against the test backend: rows seeded for two projects read back for
// the asked project only, newest first, and for nobody outside the company; members cannot write.

#include "backend_http.h"
#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "features/project_events/data/legacy_delay_logs.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/project_data_remote.h"
#include "state/container.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Reads the register the way the app does, through the provider, but with the given client's
// session, so the backend's own access rules decide which rows come back. The container is new for
// each call, so no answer is carried over from another member.
QList<reports::DelayLog> delaysAs(backend::BackendClient &client, const QString &projectId) {
    state::ProviderContainer container;
    auto remote = std::make_shared<ClientProjectDataRemote>(client);
    container.overrideProvider(projectDataRemoteProvider,
                               state::Provider<std::shared_ptr<ProjectDataRemote>>(
                                   [remote](state::Ref &) { return std::shared_ptr<ProjectDataRemote>(remote); }));
    // Waits for the answer before returning, so neither the container nor the client is needed
    // afterwards.
    return waitForTask(container.future(delayLogsProvider(projectId)));
}

// The accounts and the workspace are made once and shared by the tests. Each test makes its own
// projects, so rows seeded by one do not show up in the other's reads.
class TestDelayLogsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, adminEmail, outsiderEmail, workspaceId;

    // Created with the admin's session, in the admin's workspace. Gives an empty id when the
    // backend refuses.
    QString newProject(const char *name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}, {"status", "Planned"}}, admin);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // Writes with the service key, because members have no right to add rows. The creation time is
    // given by the caller so that the order of the rows is known.
    void seed(const QString &projectId, const char *issue, const char *status, const char *createdAt) {
        const Reply r = b.send("POST", "/rest/v1/delay_logs",
                               QJsonObject{{"project_id", projectId},
                                           {"issue", issue},
                                           {"status", status},
                                           {"due_date", "2026-07-01"},
                                           {"created_at", createdAt}},
                               b.serviceKey);
        QVERIFY2(r.status == 201, r.body.constData());
    }

private Q_SLOTS:
    void initTestCase() {
        // Comes first, since everything after it talks to the backend.
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("legacy.admin");
        outsiderEmail = uniqueEmail("legacy.outsider");
        std::tie(admin, adminId) =
            b.signUp(adminEmail, {{"full_name", "Lee Admin"}, {"business_name", "Legacy Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // Signs up with a business of their own, so this member shares no workspace with the
        // admin.
        b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}});
    }

    void onlyTheProjectsRowsNewestFirst() {
        const QString mine = newProject("Legacy Yard");
        const QString other = newProject("Other Yard");
        // The older row goes in first and the other project's row in between, so neither insertion
        // order nor a missing project filter could give the expected list.
        seed(mine, "Older", "Resolved", "2026-05-01T09:00:00Z");
        seed(other, "Elsewhere", "Open", "2026-05-02T09:00:00Z");
        seed(mine, "Newer", "resolved", "2026-05-03T09:00:00Z");

        const auto lee = liveClient(adminEmail);
        const QList<reports::DelayLog> logs = delaysAs(*lee, mine);
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs.at(0).issue, std::optional<QString>("Newer"));
        // The newer row was seeded as "resolved" in small letters. Just the exact text "Resolved"
        // reads as resolved, so this one is open.
        QCOMPARE(logs.at(0).status, reports::DelayStatus::open);
        QCOMPARE(logs.at(1).issue, std::optional<QString>("Older"));
        QCOMPARE(logs.at(1).status, reports::DelayStatus::resolved);
        QCOMPARE(logs.at(1).dueDate, std::optional<QDate>(QDate(2026, 7, 1)));
        QCOMPARE(logs.at(1).projectId, mine);

        const auto otto = liveClient(outsiderEmail);
        // The outsider gets an empty list and not an error: the rows are simply not visible to
        // them.
        QVERIFY(delaysAs(*otto, mine).isEmpty());
    }

    void membersCannotWrite() {
        const QString mine = newProject("Write Yard");
        const Reply insert = b.send("POST", "/rest/v1/delay_logs",
                                    QJsonObject{{"project_id", mine}, {"issue", "Mine"}, {"status", "Open"}}, admin);
        // A refused insert is an error, unlike a refused update or deletion, which may also come
        // back as a success that touched nothing.
        QVERIFY2(insert.status >= 400, insert.body.constData());
        // Puts a row in place with the service key, so the update and the deletion have something
        // they could change.
        seed(mine, "Seeded", "Open", "2026-05-01T09:00:00Z");
        const Reply update =
            b.send("PATCH", "/rest/v1/delay_logs?project_id=eq." + mine, QJsonObject{{"status", "Resolved"}}, admin);
        const Reply remove = b.send("DELETE", "/rest/v1/delay_logs?project_id=eq." + mine, QJsonValue(), admin);
        // Either answer is accepted: an error, or no rows affected because the member's session
        // cannot reach them.
        QVERIFY(update.status >= 400 || update.rows().isEmpty());
        QVERIFY(remove.status >= 400 || remove.rows().isEmpty());
        // Read back with the service key, which does not depend on what the member may see. One
        // row, still "Open", shows that neither call got through.
        const QJsonArray stored = b.get("/rest/v1/delay_logs?select=status&project_id=eq." + mine, b.serviceKey).rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().toObject().value("status").toString(), QString("Open"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayLogsLive)
#include "test_delay_logs_live.moc"
