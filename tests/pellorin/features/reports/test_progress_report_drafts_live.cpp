// Progress report drafts against the test backend: a saved snapshot comes back for the company
// through the one aliased JSON-path read, from an empty cache on a second machine; a row without the
// keys gives no snapshot; a member without the reporting right keeps an unsent copy that only they
// read; another company reads nothing.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "features/reports/data/progress_report_draft_storage_shared.h"
#include "live_backend.h"

#include <QTemporaryDir>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::testing;

namespace {

// One person's session behind the app's backend port.
struct DraftLiveMember {
    std::unique_ptr<backend::BackendClient> client;
    std::shared_ptr<ClientAccountsBackend> backend;
    explicit DraftLiveMember(const QString &email) : client(liveClient(email)) {
        backend = std::make_shared<ClientAccountsBackend>(*client);
    }
    ProgressReportDraftStorage storage() const { return ProgressReportDraftStorage(backend); }
};

class TestProgressReportDraftsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QByteArray admin, member, outsider;
    QString adminId, memberId, outsiderId, adminEmail, memberEmail, outsiderEmail;
    QString workspaceId, reportedProject, blankProject, memberProject;

    QString newProject(const char *name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}, {"status", "Planned"}}, admin);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }

    // Another machine: nothing cached, nothing pending.
    void forgetLocalCopies() {
        for (const QString &id : {reportedProject, blankProject, memberProject}) {
            async::waitForTask(removeAppSetting(progressReportDraftCachePrefix + id));
            async::waitForTask(removeAppSetting(pendingProjectStateKey(progressReportDraftDocument(), id)));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        qputenv("TZ", "Europe/London");
        tzset();
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("draft.admin");
        memberEmail = uniqueEmail("draft.member");
        outsiderEmail = uniqueEmail("draft.outsider");
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Draft Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        std::tie(member, memberId) = b.join(adminId, workspaceId, memberEmail, "Mia Member", "user");
        QVERIFY(!member.isEmpty());
        std::tie(outsider, outsiderId) =
            b.signUp(outsiderEmail, {{"full_name", "Otto Outsider"}, {"business_name", "Other Build"}});
        reportedProject = newProject("Reported Yard");
        blankProject = newProject("Blank Yard");
        memberProject = newProject("Member Yard");
        QVERIFY(!reportedProject.isEmpty() && !blankProject.isEmpty() && !memberProject.isEmpty());
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void snapshotTravelsThroughTheBackend() {
        forgetLocalCopies();
        DraftLiveMember ada(adminEmail);
        async::waitForTask(ada.storage().saveProgressReportDraftJson(
            reportedProject, R"({"issueStatus":"Rev B","preparedBy":"Ada","includeWeather":false})"));
        async::waitForTask(
            ada.storage().saveLatestProgressReportSnapshot(61, 130, reportedProject, QDate(2026, 6, 5).startOfDay()));
        // A draft without the snapshot keys: its stale cache must not answer for it.
        async::waitForTask(ada.storage().saveProgressReportDraftJson(blankProject, R"({"issueStatus":"Draft"})"));
        const QJsonObject row =
            b.get("/rest/v1/progress_report_drafts?select=draft_json&project_id=eq." + reportedProject, admin)
                .rows()
                .first()
                .toObject()
                .value("draft_json")
                .toObject();
        QCOMPARE(row.value("issueStatus").toString(), QString("Rev B"));
        QCOMPARE(row.value("lastReportedPlannedProgress").toInt(), 100);
        QCOMPARE(row.value("lastReportedAt").toString(), QString("2026-06-04T23:00:00.000Z"));

        forgetLocalCopies();
        async::waitForTask(writeAppSetting(progressReportDraftCachePrefix + blankProject,
                                           R"({"lastReportedPlannedProgress":9,"lastReportedActualProgress":9,)"
                                           R"("lastReportedAt":"2026-01-01T00:00:00.000Z"})"));
        DraftLiveMember again(adminEmail);
        const auto snapshots = async::waitForTask(
            again.storage().loadProgressReportSnapshots({reportedProject, blankProject, reportedProject}));
        QCOMPARE(snapshots.size(), 1);
        const ProgressReportSnapshot snapshot = snapshots.value(reportedProject);
        QCOMPARE(snapshot.plannedProgress, 100);
        QCOMPARE(snapshot.actualProgress, 61);
        QCOMPARE(snapshot.reportedAt.toLocalTime().date(), QDate(2026, 6, 5));
        // The whole draft loads too, and refreshes the cache.
        const auto draft = async::waitForTask(again.storage().loadProgressReportDraftJson(reportedProject));
        QVERIFY(draft && draft->contains("Rev B"));
        QCOMPARE(readCachedProgressReportDraftJson(reportedProject), draft);
    }

    void unsentCopyOfAMemberWithoutTheRight() {
        forgetLocalCopies();
        DraftLiveMember mia(memberEmail);
        // A plain member may read the project's draft but not write it: the copy stays pending.
        async::waitForTask(
            mia.storage().saveLatestProgressReportSnapshot(20, 30, memberProject, QDate(2026, 3, 22).startOfDay()));
        QCOMPARE(b.get("/rest/v1/progress_report_drafts?select=id&project_id=eq." + memberProject, admin).rows().size(),
                 0);
        QVERIFY(readAppSetting(pendingProjectStateKey(progressReportDraftDocument(), memberProject)));
        const auto mine = async::waitForTask(mia.storage().loadProgressReportSnapshots({memberProject}));
        QCOMPARE(mine.value(memberProject).actualProgress, 20);
        // Ada signs in on the same machine: Mia's unsent copy is not hers to read (the cached copy is
        // the machine's, so it goes too).
        async::waitForTask(removeAppSetting(progressReportDraftCachePrefix + memberProject));
        DraftLiveMember ada(adminEmail);
        QVERIFY(async::waitForTask(ada.storage().loadProgressReportSnapshots({memberProject})).isEmpty());
    }

    void anotherCompanyReadsNoSnapshot() {
        forgetLocalCopies();
        DraftLiveMember otto(outsiderEmail);
        QVERIFY(async::waitForTask(otto.storage().loadProgressReportSnapshots({reportedProject})).isEmpty());
        QVERIFY(!async::waitForTask(otto.storage().loadProgressReportDraftJson(reportedProject)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgressReportDraftsLive)
#include "test_progress_report_drafts_live.moc"
