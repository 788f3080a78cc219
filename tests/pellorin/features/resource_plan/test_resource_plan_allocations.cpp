// The resource plan's allocations against a recording writer: which writes each makes, in which
// order, with which values, and what a failure leaves undone.

#include "features/resource_plan/data/resource_plan_allocations.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "recording_resource_plan_writer.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::resource_plan;
using pellorin::testing::day;
using pellorin::testing::RecordingWriter;

namespace {

// The user id is made from the member id, "m1" giving "u-m1", so a test notices when one is
// written in place of the other. The workspace matches the one in juneProject().
WorkspaceMember allocationMember(const QString &id, const QString &name, AccessRole role) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = role;
    return member;
}

// revokedAt stays unset, which is what makes the row live.
ProjectAssignment liveAssignment(const QString &id, const QString &memberId, AccessRole role,
                                 ProjectAssignmentScope scope = ProjectAssignmentScope::assignedUser) {
    ProjectAssignment assignment;
    assignment.id = id;
    assignment.projectId = QStringLiteral("p1");
    assignment.memberId = memberId;
    assignment.assignmentRole = role;
    assignment.assignmentScope = scope;
    return assignment;
}

// Quay House over June 2026, its site run by Ann all month.
MasterProgrammeProjectRow juneProject() {
    MasterProgrammeProjectRow row;
    row.project.id = QStringLiteral("p1");
    row.project.workspaceId = QStringLiteral("w1");
    row.project.projectName = QStringLiteral("Quay House");
    // Ann is both site manager and surveyor. A test that wants her to lose access must first give
    // the site to someone else.
    row.project.siteManagerName = QStringLiteral("Ann");
    row.project.siteManagerPhone = QStringLiteral("0100");
    row.project.siteManagerEmail = QStringLiteral("site@quay.uk");
    row.project.quantitySurveyorName = QStringLiteral("Ann");
    // Each role has its own phone and e-mail, so a contact line shows which role's details were
    // kept.
    row.project.quantitySurveyorPhone = QStringLiteral("0200");
    row.project.quantitySurveyorEmail = QStringLiteral("qs@quay.uk");
    row.start = day(2026, 6, 1);
    row.finish = day(2026, 6, 30);
    // One period over the whole project, with both ends included; the cover tests cut Bo's days
    // out of it or lay them over it.
    row.siteManagerCoverPeriods = {{QStringLiteral("Ann"), day(2026, 6, 1), day(2026, 6, 30)}};
    return row;
}

// The context shares the writer with the fixture, so a test can still read the log and drafts once
// the task is done. Each test builds its own fixture and starts with an empty log.
struct AllocationFixture {
    std::shared_ptr<RecordingWriter> writer = std::make_shared<RecordingWriter>();
    WorkspaceMember ann = allocationMember(QStringLiteral("m1"), QStringLiteral("Ann"), AccessRole::qs);
    WorkspaceMember bo = allocationMember(QStringLiteral("m2"), QStringLiteral("Bo"), AccessRole::qs);
    WorkspaceMember me = allocationMember(QStringLiteral("m9"), QStringLiteral("Me"), AccessRole::director);

    // The default today lies after the project's last day, so it falls inside nobody's cover
    // unless a test passes another date.
    ResourcePlanFlowContext context(const QDate &today = day(2026, 7, 20)) {
        ResourcePlanFlowContext c;
        c.writer = writer;
        // The person making the change: "m9" is expected as the one who assigned and as the one
        // who changed the audit row.
        c.currentMember = me;
        c.today = today;
        return c;
    }
    // Empty phone and e-mail mean the candidate has none of their own, and the project's existing
    // details are then kept.
    StaffCandidate candidate(const WorkspaceMember &member, const QString &phone = {}, const QString &email = {}) {
        StaffCandidate c;
        c.name = member.displayName();
        c.phone = phone;
        c.email = email;
        c.member = member;
        return c;
    }
};

} // namespace

class TestResourcePlanAllocations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ann is the surveyor and the project manager: she keeps every assignment; Bo gets a surveyor's
    // access with its audit row; without phone or e-mail of his own the project keeps its own.
    void reallocatingKeepsAccessHeldThroughAnotherRole_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("contact");
        QTest::newRow("no phone or e-mail") << ""
                                            << ""
                                            << "contact Quantity Surveyor Bo 0200 qs@quay.uk";
        QTest::newRow("his own") << "0777"
                                 << "bo@firm.uk"
                                 << "contact Quantity Surveyor Bo 0777 bo@firm.uk";
    }
    void reallocatingKeepsAccessHeldThroughAnotherRole() {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        AllocationFixture f;
        MasterProgrammeProjectRow row = juneProject();
        row.project.projectManagerName = QStringLiteral(" ann ");
        f.writer->assignments = {liveAssignment(QStringLiteral("a1"), f.ann.id, AccessRole::qs)};
        const Project written = async::waitForTask(reallocateProjectStaff(
            f.context(), {f.ann, f.bo}, ProjectStaffRole::quantitySurveyor, row, f.candidate(f.bo, phone, email)));
        QCOMPARE(written.id, QStringLiteral("p1"));
        // The contact comes first: the project's own field is written before any access changes.
        QTEST(f.writer->log.first(), "contact");
        // The closing dash means the draft had no id, so a row is created; "new" is the id the
        // recording writer gives it. No revoke line follows, so Ann's row stays.
        QCOMPARE(f.writer->log.mid(1),
                 (QStringList{"save assigned m2 -", "audit created new Resource Plan reallocation."}));
        const members::AssignmentDraft &draft = f.writer->drafts.first();
        QCOMPARE(draft.accessRole, AccessRole::qs);
        QVERIFY(draft.canViewCommercial);
        QVERIFY(draft.canManageDelays);
        // A surveyor sees commercial data and manages delays but cannot assign users, unlike a
        // primary manager, who gets every right.
        QVERIFY(!draft.canAssignUsers);
        QCOMPARE(draft.assignedByMemberId, QStringLiteral("m9"));
        QCOMPARE(draft.notes,
                 std::optional<QString>(QStringLiteral("Quantity Surveyor reallocated from the Resource Plan.")));
        QCOMPARE(f.writer->audits.first().changedByMemberId, std::optional<QString>(QStringLiteral("m9")));
    }

    // Bo already holds the project (as a shared manager): no new row; Ann's surveyor row goes.
    void aCandidateWithALiveRowGetsNone() {
        AllocationFixture f;
        // Ann holds two rows, and only the one whose role matches the reallocated role is revoked;
        // "a2" stays. Bo's row differs in both role and scope and still counts as access.
        f.writer->assignments = {liveAssignment(QStringLiteral("a1"), f.ann.id, AccessRole::qs),
                                 liveAssignment(QStringLiteral("a2"), f.ann.id, AccessRole::siteManager),
                                 liveAssignment(QStringLiteral("b1"), f.bo.id, AccessRole::projectManager,
                                                ProjectAssignmentScope::sharedManager)};
        MasterProgrammeProjectRow row = juneProject();
        // Takes the site from Ann, so no other role on the project keeps her surveyor's access.
        row.project.siteManagerName = QStringLiteral("Cy");
        async::waitForTask(reallocateProjectStaff(f.context(), {f.ann, f.bo}, ProjectStaffRole::quantitySurveyor, row,
                                                  f.candidate(f.bo)));
        QCOMPARE(f.writer->log.mid(1),
                 (QStringList{"revoke a1", "audit revoked a1 Reallocated from the Resource Plan."}));
        // The audit names the person who lost access, by member id and by user id, not the one who
        // gained the role.
        QCOMPARE(f.writer->audits.first().memberId, std::optional<QString>(f.ann.id));
        QCOMPARE(f.writer->audits.first().userId, std::optional<QString>(f.ann.userId));
    }

    // A site manager without a login is named on the project but cannot be given access.
    void aSiteResourceWithoutALoginGetsNoAccess() {
        AllocationFixture f;
        MasterProgrammeProjectRow row = juneProject();
        row.project.siteManagerName = QStringLiteral("Cy");
        StaffCandidate resource = f.candidate(f.bo);
        // The candidate still carries Bo's membership, so the flag by itself must be enough to
        // stop access being given.
        resource.isNonLogin = true;
        async::waitForTask(
            reallocateProjectStaff(f.context(), {f.ann, f.bo}, ProjectStaffRole::quantitySurveyor, row, resource));
        QCOMPARE(f.writer->log.first(), QStringLiteral("contact Quantity Surveyor Bo 0200 qs@quay.uk"));
        QVERIFY(f.writer->drafts.isEmpty());
    }

    // A failed write stops the steps; what was written stays.
    void aFailureStopsTheSteps() {
        AllocationFixture f;
        // Refuses the access row, which comes after the contact line and before the audit.
        f.writer->failOn = QStringLiteral("save");
        MasterProgrammeProjectRow row = juneProject();
        row.project.siteManagerName = QStringLiteral("Cy");
        bool failed = false;
        try {
            async::waitForTask(reallocateProjectStaff(f.context(), {f.ann, f.bo}, ProjectStaffRole::quantitySurveyor,
                                                      row, f.candidate(f.bo)));
        } catch (const AppError &error) {
            // The text thrown by the recording writer, so an AppError raised for another reason
            // does not pass for it.
            failed = error.message() == QStringLiteral("refused");
        }
        QVERIFY(failed);
        // Only the contact line is there: the refused save left none, and its audit was never
        // reached.
        QCOMPARE(f.writer->log.size(), 1);
        QVERIFY(f.writer->log.first().startsWith(QStringLiteral("contact")));
    }

    // Bo takes 3-5 June from Ann's month. Ann keeps her other days and her access; the project's site
    // manager changes only when today falls inside Bo's days.
    void replacingCoverForSomeDays_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("renamed");
        // Bo has 3 to 5 June, so the 10th falls to Ann again and the project keeps her name.
        QTest::newRow("today outside") << day(2026, 6, 10) << false;
        QTest::newRow("today inside") << day(2026, 6, 4) << true;
    }
    void replacingCoverForSomeDays() {
        QFETCH(QDate, today);
        QFETCH(bool, renamed);
        AllocationFixture f;
        f.ann.accessRole = AccessRole::siteManager;
        f.bo.accessRole = AccessRole::siteManager;
        f.bo.contactPhone = QStringLiteral("0777");
        f.writer->members = {f.ann, f.bo};
        f.writer->assignments = {liveAssignment(QStringLiteral("a2"), f.ann.id, AccessRole::siteManager)};
        async::waitForTask(addSiteManagerProjectCover(f.context(today), juneProject(), QStringLiteral("Bo"), f.bo,
                                                      SiteManagerAllocationMode::replace, day(2026, 6, 3),
                                                      day(2026, 6, 5)));
        // Ann's 1-30 is cut around Bo's 3-5 into 1-2 and 6-30, in date order and with no day held
        // twice. This is a list of one text, as the whole cover is saved in a single write.
        QStringList expected{"cover Ann 1-2, Bo 3-5, Ann 6-30"};
        if (renamed) {
            expected << "contact Site Manager Bo 0777 site@quay.uk";
        }
        // No revoke is expected for "a2", because Ann still holds days on both sides of Bo's.
        expected << "list"
                 << "save assigned m2 -"
                 << "audit created new Resource Plan reallocation.";
        QStringList log = f.writer->log;
        log.removeAll(QStringLiteral("list"));
        expected.removeAll(QStringLiteral("list"));
        QCOMPARE(log, expected);
        // A site manager's access does not include managing delays, while the surveyor's in the
        // first test does.
        QVERIFY(!f.writer->drafts.first().canManageDelays);
    }

    // Cover replaced so that a former site manager holds no day loses that manager's access.
    void replacingAllOfTheCoverRevokesTheFormerManager() {
        AllocationFixture f;
        f.ann.accessRole = AccessRole::siteManager;
        f.writer->members = {f.ann, f.bo};
        // Both rows are Ann's, but only the site manager's row goes with the cover; her surveyor's
        // row "a3" must stay.
        f.writer->assignments = {liveAssignment(QStringLiteral("a2"), f.ann.id, AccessRole::siteManager),
                                 liveAssignment(QStringLiteral("a3"), f.ann.id, AccessRole::qs)};
        // Bo is passed by name with no membership, so no access is saved for him, even though the
        // writer's member list contains him.
        async::waitForTask(addSiteManagerProjectCover(f.context(), juneProject(), QStringLiteral("Bo"), std::nullopt,
                                                      SiteManagerAllocationMode::replace, day(2026, 6, 1),
                                                      day(2026, 6, 30)));
        // Today is 20 July, outside Bo's days, yet the project's site manager changes: here Bo
        // holds the whole month and Ann no day at all. Bo has no phone or e-mail, so the site's
        // own are kept.
        QCOMPARE(f.writer->log, (QStringList{"cover Bo 1-30", "contact Site Manager Bo 0100 site@quay.uk", "revoke a2",
                                             "audit revoked a2 Site Manager cover replaced from the Resource Plan."}));
    }

    // Working alongside leaves the existing cover and every assignment alone; a project with no site
    // manager gets one in either mode.
    void workAlongsideAndAProjectWithoutASiteManager_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("hasSiteManager");
        QTest::addColumn<QStringList>("log");
        // The periods overlap on 3 to 5 June and Ann's is not split. No contact line appears,
        // since the project already names a site manager.
        QTest::newRow("alongside") << false << true
                                   << QStringList{"cover Ann 1-30, Bo 3-5", "save assigned m2 -",
                                                  "audit created new Resource Plan reallocation."};
        // The dashes mean that neither Bo nor the project has a phone or e-mail to write.
        QTest::newRow("alongside, nobody named")
            << false << false
            << QStringList{"cover Ann 1-30, Bo 3-5", "contact Site Manager Bo - -", "save assigned m2 -",
                           "audit created new Resource Plan reallocation."};
        // Compared with the row above, only the cover differs: Ann's month is split around Bo's
        // days. She keeps some of them, so her row is not revoked.
        QTest::newRow("replace, nobody named")
            << true << false
            << QStringList{"cover Ann 1-2, Bo 3-5, Ann 6-30", "contact Site Manager Bo - -", "save assigned m2 -",
                           "audit created new Resource Plan reallocation."};
    }
    void workAlongsideAndAProjectWithoutASiteManager() {
        QFETCH(bool, replace);
        QFETCH(bool, hasSiteManager);
        AllocationFixture f;
        f.writer->members = {f.ann, f.bo};
        f.writer->assignments = {liveAssignment(QStringLiteral("a2"), f.ann.id, AccessRole::siteManager)};
        MasterProgrammeProjectRow row = juneProject();
        if (!hasSiteManager) {
            // A name made only of spaces counts as nobody.
            row.project.siteManagerName = QStringLiteral("  ");
            // Phone and e-mail are unset as well, or the project's old details would be kept in
            // the contact line.
            row.project.siteManagerPhone.reset();
            row.project.siteManagerEmail.reset();
        }
        const auto mode = replace ? SiteManagerAllocationMode::replace : SiteManagerAllocationMode::additional;
        async::waitForTask(addSiteManagerProjectCover(f.context(), row, QStringLiteral("Bo"), f.bo, mode,
                                                      day(2026, 6, 3), day(2026, 6, 5)));
        QStringList log = f.writer->log;
        log.removeAll(QStringLiteral("list"));
        QTEST(log, "log");
    }

    // The Managers role: a name without a membership is only a tentative manager.
    void allocatingAManagerWhoIsNotAMember() {
        AllocationFixture f;
        // The unset member is what decides this: the single line in the log means no row is saved
        // or revoked and no audit is written.
        async::waitForTask(allocateSeniorManager(f.context(), QStringLiteral("TBC"), std::nullopt, juneProject()));
        QCOMPARE(f.writer->log, QStringList{"trial TBC"});
    }

    // A member becomes the only primary manager with every right; each saved and revoked row leaves an
    // audit row, and the tentative manager is cleared.
    void allocatingAManagerWhoIsAMember_data() {
        QTest::addColumn<bool>("alreadyAssigned");
        QTest::addColumn<QStringList>("log");
        // The new primary manager is saved before the old one is revoked, so the project is never
        // without one between the two writes. The tentative manager is cleared last.
        QTest::newRow("a new row") << false
                                   << QStringList{
                                          "save primary m2 -",
                                          "audit created new Allocated from the Weekly Resource Plan.", "revoke x1",
                                          "audit revoked x1 Replaced from the Weekly Resource Plan.", "clearTrial"};
        // Bo's existing row "b1" is reused by passing its id in the draft, so he does not end up
        // with two rows, and the audit says updated instead of created.
        QTest::newRow("their row updated")
            << true
            << QStringList{"save primary m2 b1", "audit updated b1 Allocated from the Weekly Resource Plan.",
                           "revoke x1", "audit revoked x1 Replaced from the Weekly Resource Plan.", "clearTrial"};
    }
    void allocatingAManagerWhoIsAMember() {
        QFETCH(bool, alreadyAssigned);
        AllocationFixture f;
        f.bo.accessRole = AccessRole::accountManager;
        // Ann's row is the live primary one and must be revoked. The row "x2" below has another
        // scope and is left alone.
        f.writer->assignments = {liveAssignment(QStringLiteral("x1"), f.ann.id, AccessRole::accountManager,
                                                ProjectAssignmentScope::primaryManager),
                                 liveAssignment(QStringLiteral("x2"), QStringLiteral("m7"), AccessRole::siteManager)};
        ProjectAssignment gone = liveAssignment(QStringLiteral("x3"), QStringLiteral("m8"), AccessRole::accountManager,
                                                ProjectAssignmentScope::primaryManager);
        // Any time set here marks the row as revoked. It is a primary row too, but must not be
        // revoked or audited a second time.
        gone.revokedAt = QDateTime::currentDateTimeUtc();
        f.writer->assignments << gone;
        if (alreadyAssigned) {
            // This row holds a surveyor's role and the assigned scope; the save moves it to the
            // primary scope and to Bo's own role.
            f.writer->assignments << liveAssignment(QStringLiteral("b1"), f.bo.id, AccessRole::qs);
        }
        async::waitForTask(allocateSeniorManager(f.context(), QStringLiteral("Bo"), f.bo, juneProject()));
        QStringList log = f.writer->log;
        log.removeAll(QStringLiteral("list"));
        QTEST(log, "log");
        const members::AssignmentDraft &draft = f.writer->drafts.first();
        // The role comes from Bo's membership in both cases, also when his earlier row had another
        // one.
        QCOMPARE(draft.accessRole, AccessRole::accountManager);
        QVERIFY(draft.canViewCommercial && draft.canAssignUsers && draft.canManageDelays && draft.canSendClientLinks);
        // The last audit belongs to the revoked row, so it carries Ann's id and that row's scope,
        // not Bo's.
        QCOMPARE(f.writer->audits.last().scope, ProjectAssignmentScope::primaryManager);
        QCOMPARE(f.writer->audits.last().memberId, std::optional<QString>(f.ann.id));
    }

    void aProjectWithoutAWorkspaceGetsNoAccessOrCover() {
        AllocationFixture f;
        MasterProgrammeProjectRow row = juneProject();
        // Members and access belong to a workspace, so without one the first two calls below write
        // nothing at all, not even the cover.
        row.project.workspaceId.reset();
        async::waitForTask(allocateSeniorManager(f.context(), QStringLiteral("Bo"), f.bo, row));
        async::waitForTask(addSiteManagerProjectCover(f.context(), row, QStringLiteral("Bo"), f.bo,
                                                      SiteManagerAllocationMode::replace, row.start, row.finish));
        // The third call goes on to write the contact, which is stored on the project itself, and
        // stops short of access.
        async::waitForTask(reallocateProjectStaff(f.context(), {f.ann, f.bo}, ProjectStaffRole::quantitySurveyor, row,
                                                  f.candidate(f.bo)));
        // Only the project's field is written.
        QCOMPARE(f.writer->log, QStringList{"contact Quantity Surveyor Bo 0200 qs@quay.uk"});
    }

    void directAllocationCandidates() {
        AllocationFixture f;
        // The candidate's e-mail is taken from the invitation address and the phone from the
        // contact phone.
        f.bo.invitedEmail = QStringLiteral("bo@firm.uk");
        f.bo.contactPhone = QStringLiteral("0777");
        const StaffCandidate member = directAllocationCandidate(QStringLiteral("Bo"), f.bo);
        QCOMPARE(member.email, QStringLiteral("bo@firm.uk"));
        QCOMPARE(member.phone, QStringLiteral("0777"));
        QVERIFY(member.member && !member.isNonLogin);
        // This role text marks someone without a login. The candidate then carries no membership,
        // so no later step can give it access.
        f.bo.role = QStringLiteral("non_login_site_resource");
        const StaffCandidate resource = directAllocationCandidate(QStringLiteral("Bo"), f.bo);
        QVERIFY(!resource.member && resource.isNonLogin);
        // A name with no membership still makes a candidate, only without a member or an e-mail.
        const StaffCandidate stranger = directAllocationCandidate(QStringLiteral("Zed"), std::nullopt);
        QVERIFY(!stranger.member && stranger.email.isEmpty());
        // Names are matched without regard to case or to spaces at the ends, so " bo " finds Bo.
        QCOMPARE(resourceStaffMember({f.ann, f.bo}, QStringLiteral(" bo "))->id, f.bo.id);
    }
};

PELLORIN_TEST_MAIN(TestResourcePlanAllocations)
#include "test_resource_plan_allocations.moc"
