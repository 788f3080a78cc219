// Who may read a project's commercial document: the database's two checks (project access with the
// commercial flag, and the workspace-wide commercial flag) taken together.

#include "model/members/domain/commercial_access.h"

#include "test_registry.h"

using namespace pellorin;

// Tests the rule as a plain function on members and assignments built in memory, with no backend.
// The table covers the combinations, and the last slot covers how an assignment is matched to its
// member.
class TestCommercialAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An ordinary member needs both flags and a live, viewable assignment of their own.
    // Administrators need neither flag; allocators and user managers need the workspace flag but
    // no assignment. An inactive status overrides everything.
    void readsTheDocument_data() {
        QTest::addColumn<QString>("role");             // "admin", "allocator", "user manager" or "member"
        QTest::addColumn<bool>("workspaceCommercial"); // the member's workspace-wide flag
        QTest::addColumn<QString>("assignment");       // "none", "plain", "commercial", "revoked", "hidden", "other"
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("reads");
        QTest::newRow("administrator") << "admin" << false << "none" << true << true;
        // Differs from the row above in the status alone, so the role does not outweigh a
        // suspension.
        QTest::newRow("inactive administrator") << "admin" << false << "none" << false << false;
        QTest::newRow("workspace flag and the assignment's") << "member" << true << "commercial" << true << true;
        QTest::newRow("workspace flag, assignment without its flag") << "member" << true << "plain" << true << false;
        QTest::newRow("workspace flag, no assignment") << "member" << true << "none" << true << false;
        QTest::newRow("assignment's flag without the workspace's")
            << "member" << false << "commercial" << true << false;
        QTest::newRow("revoked assignment") << "member" << true << "revoked" << true << false;
        QTest::newRow("assignment that may not view") << "member" << true << "hidden" << true << false;
        QTest::newRow("another member's assignment") << "member" << true << "other" << true << false;
        QTest::newRow("allocator with the workspace flag") << "allocator" << true << "none" << true << true;
        QTest::newRow("allocator without the workspace flag") << "allocator" << false << "none" << true << false;
        QTest::newRow("user manager with the workspace flag") << "user manager" << true << "none" << true << true;
        // The same flags and assignment as the member who may read, so the status decides.
        QTest::newRow("inactive member") << "member" << true << "commercial" << false << false;
    }
    void readsTheDocument() {
        QFETCH(QString, role);
        QFETCH(bool, workspaceCommercial);
        QFETCH(QString, assignment);
        QFETCH(bool, active);
        QFETCH(bool, reads);
        WorkspaceMember member;
        member.id = QStringLiteral("m-1");
        member.userId = QStringLiteral("u-1");
        member.workspaceId = QStringLiteral("w-1");
        // Allocators and user managers keep the plain user role; what sets them apart is the
        // single right set below.
        member.companyRole = role == "admin" ? CompanyRole::companyAdmin : CompanyRole::user;
        member.canAssignProjects = role == "allocator";
        member.canManageUsers = role == "user manager";
        member.canViewCommercial = workspaceCommercial;
        member.status = active ? QStringLiteral("active") : QStringLiteral("suspended");
        QList<ProjectAssignment> assignments;
        // With "none" the list stays empty. Each other word spoils at most one property of an
        // otherwise sufficient assignment: "hidden" keeps the commercial flag and loses canView,
        // while "other" belongs to member m-2.
        if (assignment != "none") {
            ProjectAssignment a;
            a.id = QStringLiteral("a-1");
            a.projectId = QStringLiteral("p-1");
            a.memberId = assignment == "other" ? QStringLiteral("m-2") : QStringLiteral("m-1");
            a.canViewCommercial = assignment != "plain";
            a.canView = assignment != "hidden";
            if (assignment == "revoked") {
                a.revokedAt = QDateTime::currentDateTimeUtc();
            }
            assignments.append(a);
        }
        QCOMPARE(members::canReadCommercialDocument(member, assignments), reads);
        // Without a member nobody may read, even with the assignments that would have been enough.
        QVERIFY(!members::canReadCommercialDocument(std::nullopt, assignments));
    }

    // An assignment can name its member by row id or by user id, and either match has to do.
    void anAssignmentIsTheMembersByUserIdToo() {
        WorkspaceMember member;
        member.id = QStringLiteral("m-1");
        member.userId = QStringLiteral("u-1");
        member.canViewCommercial = true;
        // Has no member id, so the match must come from the user id. canView is not set, so this
        // also relies on its default letting the member view.
        ProjectAssignment byUser;
        byUser.userId = QStringLiteral("u-1");
        byUser.canViewCommercial = true;
        QVERIFY(members::canReadCommercialDocument(member, {byUser}));
        // The reverse case: no user id, matched by member id. The row leaves out can_view, which
        // must not count as a refusal.
        ProjectAssignment fromJson = ProjectAssignment::fromJson(QJsonObject{{"id", "a-2"},
                                                                             {"project_id", "p-1"},
                                                                             {"workspace_id", "w-1"},
                                                                             {"member_id", "m-1"},
                                                                             {"can_view_commercial", true}});
        QVERIFY(fromJson.canViewCommercial);
        QVERIFY(members::canReadCommercialDocument(member, {fromJson}));
    }
};

PELLORIN_TEST_MAIN(TestCommercialAccess)
#include "test_commercial_access.moc"
