// The delivery-team rules of the master programme: who may be offered, and which access changes an
// allocated manager, a staff change and a cover plan make, with their audit rows.

#include "model/programme/domain/master_programme_team.h"

#include "core/session/roles.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {

// Builds a member of workspace "w1" whose user id is derived from the member id, so "s" gets
// "u-s". The tests rely on that link when they check a draft's user id or match an assignment by
// user. The company role falls back to plain user, so administrators and managers have to be asked
// for by name.
WorkspaceMember teamMember(const QString &id, const QString &name, AccessRole role,
                           CompanyRole companyRole = CompanyRole::user) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = role;
    member.companyRole = companyRole;
    return member;
}

// Builds a live row on project "p1". The user id is derived from the member id as in teamMember,
// so a row for "q" belongs to the member "q" by either id. A test that wants the two ids to
// disagree has to overwrite one afterwards.
ProjectAssignment teamAssignment(const QString &id, const QString &memberId, AccessRole role,
                                 ProjectAssignmentScope scope) {
    ProjectAssignment assignment;
    assignment.id = id;
    assignment.projectId = QStringLiteral("p1");
    assignment.memberId = memberId;
    assignment.userId = QStringLiteral("u-") + memberId;
    assignment.assignmentRole = role;
    assignment.assignmentScope = scope;
    return assignment;
}

// The project whose named people decide who still holds a role. The names here are matched against
// the display names in the staff lists below, so changing one changes which former managers keep
// access. The quantity surveyor is the one role given a phone and an email, which the contact test
// falls back on.
Project allocationProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = QStringLiteral("Quay House");
    project.projectManagerName = QStringLiteral("Pat Price");
    project.quantitySurveyorName = QStringLiteral("Quinn Shaw");
    project.quantitySurveyorPhone = QStringLiteral("0200");
    project.quantitySurveyorEmail = QStringLiteral("qs@quay.uk");
    project.siteManagerName = QStringLiteral("Sam Reid");
    return project;
}

// One change as a line: what is written, to which row, with which rights, and its audit row.
QString changeLine(const TeamAccessChange &change) {
    // The audit row is printed for both kinds of change, so a wrong audit entry fails a test even
    // when the access change itself is right.
    const members::AssignmentAudit &audit = change.audit;
    QString line;
    // A revocation is described by the id of the row it ends; the draft is not read for it.
    if (change.kind == TeamAccessChange::Kind::revoke) {
        line = QStringLiteral("revoke ") + change.revokedId;
    } else {
        const members::AssignmentDraft &d = change.draft;
        QStringList rights;
        // The order of this table is the order of the names inside the brackets, so it must agree
        // with everyRight and with the bracketed lists in the expected lines.
        const std::array<std::pair<bool, const char *>, 6> flags{{{d.canViewCommercial, "commercial"},
                                                                  {d.canManageDelays, "delays"},
                                                                  {d.canAssignUsers, "assign"},
                                                                  {d.canUpdateProgramme, "programme"},
                                                                  {d.canManageVariations, "variations"},
                                                                  {d.canSendClientLinks, "links"}}};
        for (const auto &[on, name] : flags) {
            if (on) {
                rights << QString::fromLatin1(name);
            }
        }
        // A draft without an id prints as "new", one with an id names the row it overwrites. A
        // missing member or note prints as nothing but its separating space stays, so the gap
        // shows up in a comparison.
        line = QStringLiteral("save ") + d.id.value_or(QStringLiteral("new")) + QStringLiteral(" ") +
               d.memberId.value_or(QString()) + QStringLiteral(" ") + roles::databaseValue(d.scope) +
               QStringLiteral("/") + roles::databaseValue(d.accessRole) + QStringLiteral(" [") +
               rights.join(QLatin1Char(',')) + QStringLiteral("] ") + d.notes.value_or(QString());
    }
    // The part after the bar is the audit row: action, scope, member, notes. Revoking primary row
    // a1 of member s gives "revoke a1 | revoked primary_manager s ..." with the audit notes at the
    // end.
    return line + QStringLiteral(" | ") + audit.action + QStringLiteral(" ") + roles::databaseValue(audit.scope) +
           QStringLiteral(" ") + audit.memberId.value_or(QString()) + QStringLiteral(" ") +
           audit.notes.value_or(QString());
}

// Keeps the order of the changes, so comparing the result with a list checks the sequence of the
// writes as well as their content.
QStringList changeLines(const QList<TeamAccessChange> &changes) {
    QStringList lines;
    for (const TeamAccessChange &change : changes) {
        lines << changeLine(change);
    }
    return lines;
}

// All six flags of changeLine in its order, as expected for a primary manager. Retained project
// roles are written with fewer, and none of those includes "assign".
const QString everyRight = QStringLiteral("[commercial,delays,assign,programme,variations,links]");

} // namespace

// Each test passes plain values to the team rules and compares the returned changes as text
// through changeLines; nothing is stored. Qt Test pairs a slot with the slot of the same name
// ending in _data and runs it once per row of that table, while a slot without a table runs once.
class TestMasterProgrammeTeam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two viewers look at the same four people. The second column is everyone the viewer may be
    // offered, the third the shorter list for the allocated manager, headed by the placeholder.
    void administratorsAreOfferedOnlyToAdministrators_data() {
        QTest::addColumn<CompanyRole>("chooserRole");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("managerChoices");
        // Ada is a company administrator, so a manager sees her in neither list. Mo and Pat are
        // offered as staff but are missing from the manager choices, as their access roles are
        // site manager and project manager.
        QTest::newRow("manager") << CompanyRole::manager << QStringList{"Mo Manager", "Sal Senior", "Pat Price"}
                                 << QStringList{"TBC", "Sal Senior"};
        QTest::newRow("administrator") << CompanyRole::companyAdmin
                                       << QStringList{"Ada Admin", "Mo Manager", "Sal Senior", "Pat Price"}
                                       << QStringList{"TBC", "Ada Admin", "Sal Senior"};
    }
    void administratorsAreOfferedOnlyToAdministrators() {
        // QFETCH finds a column by the variable's name and type, so both must stay in step with
        // the addColumn calls in the _data slot.
        QFETCH(CompanyRole, chooserRole);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, managerChoices);
        const QList<WorkspaceMember> staff{
            teamMember("a", "Ada Admin", AccessRole::seniorManager, CompanyRole::companyAdmin),
            teamMember("m", "Mo Manager", AccessRole::siteManager, CompanyRole::manager),
            teamMember("s", "Sal Senior", AccessRole::accountManager),
            teamMember("p", "Pat Price", AccessRole::projectManager)};
        // The viewer has the same access role in both rows; the company role alone varies, so it
        // is what makes Ada appear or disappear.
        const QList<WorkspaceMember> shown =
            staffOfferedTo(staff, teamMember("me", "Me", AccessRole::seniorManager, chooserRole));
        QStringList names;
        for (const WorkspaceMember &member : shown) {
            names << member.displayName();
        }
        QCOMPARE(names, offered);
        // The list is reused for the second comparison and would otherwise still hold the offered
        // names.
        names.clear();
        // The choices are drawn from the list already filtered for this viewer, not from the full
        // staff, so an administrator hidden above cannot come back here.
        const QList<WorkspaceMember> choices = allocatedManagerChoices(shown, QStringLiteral("w1"));
        for (const WorkspaceMember &member : choices) {
            names << member.displayName();
        }
        // A failed QCOMPARE leaves the function, so the first() and last() calls below are reached
        // only when the list matched a non-empty expectation.
        QCOMPARE(names, managerChoices);
        // The placeholder stands first and is recognised as such, never as a person.
        QVERIFY(isTbcSeniorManager(choices.first()));
        // The placeholder carries a fixed id in place of a member id, and takes its workspace from
        // the argument passed in above.
        QCOMPARE(choices.first().id, QStringLiteral("__tbc_senior_manager__"));
        QCOMPARE(choices.first().workspaceId, QStringLiteral("w1"));
        // The last choice is Sal in both rows, a real member.
        QVERIFY(!isTbcSeniorManager(choices.last()));
    }

    // Primary and shared manager rows are both ended, each with its own scope in the audit row.
    // Row a3 has the assigned-user scope and yields no change.
    void tbcRevokesEveryManagerAssignment() {
        const QList<ProjectAssignment> live{
            teamAssignment("a1", "s", AccessRole::accountManager, ProjectAssignmentScope::primaryManager),
            teamAssignment("a2", "m", AccessRole::seniorManager, ProjectAssignmentScope::sharedManager),
            teamAssignment("a3", "p", AccessRole::projectManager, ProjectAssignmentScope::assignedUser)};
        const QString notes = QStringLiteral("Account Manager marked TBC from the Master Programme.");
        QCOMPARE(changeLines(managerMarkedTbcChanges(allocationProject(), live)),
                 QStringList({"revoke a1 | revoked primary_manager s " + notes,
                              "revoke a2 | revoked shared_manager m " + notes}));
    }

    // Each case: the person chosen, the live assignments, what is written in order.
    void aChosenManagerTakesPrimaryManagement_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<ProjectAssignment>>("live");
        QTest::addColumn<QStringList>("expected");
        // The same text is expected twice in each line, once as the draft's notes and once as the
        // audit notes.
        const QString primaryNotes = QStringLiteral("Primary manager allocated from the Master Programme.");
        // With no live rows there is nothing to reuse, so the draft has no id and the audit action
        // is "created".
        QTest::newRow("a new manager") << "s" << QList<ProjectAssignment>{}
                                       << QStringList{"save new s primary_manager/account_manager " + everyRight + " " +
                                                      primaryNotes + " | created primary_manager s " + primaryNotes};
        // Row a9 is overwritten instead of a second row being added for the same person: the id
        // stays, the site manager role gives way to account manager, and the audit action becomes
        // "updated".
        QTest::newRow("their assigned-user row becomes the primary one")
            << "s"
            << QList<ProjectAssignment>{teamAssignment("a9", "s", AccessRole::siteManager,
                                                       ProjectAssignmentScope::assignedUser)}
            << QStringList{"save a9 s primary_manager/account_manager " + everyRight + " " + primaryNotes +
                           " | updated primary_manager s " + primaryNotes};
        // The former primary is the project's quantity surveyor by name: QS access is kept.
        QTest::newRow("former primary keeps their role access")
            << "s"
            << QList<ProjectAssignment>{teamAssignment("a1", "q", AccessRole::seniorManager,
                                                       ProjectAssignmentScope::primaryManager)}
            << QStringList{"save new s primary_manager/account_manager " + everyRight + " " + primaryNotes +
                               " | created primary_manager s " + primaryNotes,
                           "save a1 q assigned_user/qs [commercial,delays,programme,variations,links] Primary "
                           "management transferred; retained project-role access. | updated assigned_user q "
                           "Management transferred but Quantity Surveyor access retained."};
        // A shared manager is handled like a former primary one. Member r is Sam Reid, the
        // project's site manager by name, so row a1 is kept but narrowed to assigned user with
        // three rights. The new manager's row is written before the old one is reduced.
        QTest::newRow("former site manager keeps access without delays")
            << "s"
            << QList<ProjectAssignment>{teamAssignment("a1", "r", AccessRole::seniorManager,
                                                       ProjectAssignmentScope::sharedManager)}
            << QStringList{"save new s primary_manager/account_manager " + everyRight + " " + primaryNotes +
                               " | created primary_manager s " + primaryNotes,
                           "save a1 r assigned_user/site_manager [programme,variations,links] Primary management "
                           "transferred; retained project-role access. | updated assigned_user r Management "
                           "transferred but Site Manager access retained."};
        // Three outcomes in one case. Mo is on the staff but named in no role of the project, and
        // "gone" is not in the staff list at all, so both rows are revoked with the action
        // "transferred". Pat's row a3 is not a manager row and is left alone.
        QTest::newRow("former primary without a project role is replaced")
            << "s"
            << QList<ProjectAssignment>{teamAssignment("a1", "m", AccessRole::seniorManager,
                                                       ProjectAssignmentScope::primaryManager),
                                        teamAssignment("a2", "gone", AccessRole::seniorManager,
                                                       ProjectAssignmentScope::sharedManager),
                                        teamAssignment("a3", "p", AccessRole::projectManager,
                                                       ProjectAssignmentScope::assignedUser)}
            << QStringList{"save new s primary_manager/account_manager " + everyRight + " " + primaryNotes +
                               " | created primary_manager s " + primaryNotes,
                           "revoke a1 | transferred primary_manager m Replaced from the Master Programme.",
                           "revoke a2 | transferred shared_manager gone Replaced from the Master Programme."};
    }
    void aChosenManagerTakesPrimaryManagement() {
        QFETCH(QString, chosen);
        QFETCH(QList<ProjectAssignment>, live);
        QFETCH(QStringList, expected);
        // The whole staff list, administrators too: the QS by name is an administrator here.
        const QList<WorkspaceMember> staff{
            teamMember("s", "Sal Senior", AccessRole::accountManager),
            teamMember("q", " quinn shaw ", AccessRole::seniorManager, CompanyRole::companyAdmin),
            teamMember("r", "Sam Reid", AccessRole::seniorManager),
            teamMember("m", "Mo Manager", AccessRole::seniorManager),
            teamMember("p", "Pat Price", AccessRole::projectManager)};
        // The person is taken by position, so Sal must stay first in the list.
        const WorkspaceMember person = staff.at(0);
        // Ties the table's "chosen" column to that position: a row naming anyone else fails here
        // instead of quietly testing Sal.
        QCOMPARE(person.id, chosen);
        // The full staff list is passed because former managers are recognised by name. In the
        // quantity surveyor case row a1 leads to member q, whose " quinn shaw " matches the
        // project's "Quinn Shaw" despite the blanks and the case, so the row is saved as qs and
        // not revoked.
        const QList<TeamAccessChange> changes = primaryManagerChanges(allocationProject(), person, live, staff);
        QCOMPARE(changeLines(changes), expected);
        // changeLine leaves out the company role and the user id, so they are checked separately.
        // The first change is the chosen manager's own row in every case.
        QCOMPARE(changes.first().draft.companyRole, person.companyRole);
        QCOMPARE(changes.first().draft.userId, std::optional<QString>(QStringLiteral("u-s")));
    }

    void staffAccessIsAddedOnlyToThoseWithout_data() {
        // The role travels as an int and is cast back to ProjectStaffRole in the test, so the
        // column type and the QFETCH type both have to be int.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("alreadyAssigned");
        QTest::addColumn<QStringList>("expected");
        // A quantity surveyor gets every right except assigning users. The draft and the audit row
        // carry different notes here, unlike the primary manager's.
        QTest::newRow("quantity surveyor with commercial access")
            << int(ProjectStaffRole::quantitySurveyor) << false
            << QStringList{"save new n assigned_user/qs [commercial,delays,programme,variations,links] Quantity "
                           "Surveyor allocated from the Master Programme. | created assigned_user n Quantity Surveyor "
                           "dashboard access added from the Master Programme."};
        // The site manager's set is smaller still: neither commercial nor delays is granted.
        QTest::newRow("site manager without delays")
            << int(ProjectStaffRole::siteManager) << false
            << QStringList{"save new n assigned_user/site_manager [programme,variations,links] Site Manager allocated "
                           "from the Master Programme. | created assigned_user n Site Manager dashboard access added "
                           "from the Master Programme."};
        // An empty expected list means no write and no audit row.
        QTest::newRow("any live row is enough") << int(ProjectStaffRole::projectManager) << true << QStringList{};
    }
    void staffAccessIsAddedOnlyToThoseWithout() {
        QFETCH(int, role);
        QFETCH(bool, alreadyAssigned);
        QFETCH(QStringList, expected);
        // Nia's own access role is qs in every case, yet the site manager case expects
        // site_manager. The access written follows the project role being filled, not the member's
        // general role.
        const WorkspaceMember member = teamMember("n", "Nia New", AccessRole::qs);
        QList<ProjectAssignment> live;
        if (alreadyAssigned) {
            // Found by user id even where the member id differs.
            ProjectAssignment other =
                teamAssignment("a1", "elsewhere", AccessRole::seniorManager, ProjectAssignmentScope::sharedManager);
            // Replaces the derived "u-elsewhere" with Nia's "u-n", leaving the user id as the one
            // link to her. The row is a shared manager's, which shows that its scope and role need
            // not match the role being filled.
            other.userId = member.userId;
            live << other;
        }
        QCOMPARE(changeLines(staffDashboardAccessChanges(member, allocationProject(), ProjectStaffRole(role), live)),
                 expected);
        // Without a member there is nobody to give access to, so the result is empty whatever the
        // role and the live rows.
        QVERIFY(staffDashboardAccessChanges(std::nullopt, allocationProject(), ProjectStaffRole(role), live).isEmpty());
    }

    void theReplacedPersonLosesOnlyThatRolesAccess_data() {
        QTest::addColumn<QString>("formerName");
        QTest::addColumn<QString>("newMemberId");
        QTest::addColumn<QStringList>("expected");
        // The former name is matched without regard to case or outer blanks, so " QUINN SHAW"
        // finds member q. The project passed in still names Quinn Shaw as quantity surveyor; the
        // role being changed does not count as a reason to keep access.
        QTest::newRow("plain access of the role revoked")
            << " QUINN SHAW"
            << "n"
            << QStringList{"revoke a1 | revoked assigned_user q Quantity Surveyor changed from the Master Programme."};
        // Re-selecting the same person must not take away the access they still need.
        QTest::newRow("the new member is the former one") << "Quinn Shaw"
                                                          << "q" << QStringList{};
        // Sam Reid has a quantity surveyor row, a4, but the project also names him as site
        // manager, so nothing is revoked.
        QTest::newRow("named in another role") << "Sam Reid"
                                               << "n" << QStringList{};
        // A name that matches nobody in the list leads to no member, and so to no row to revoke.
        QTest::newRow("not a member") << "Someone Else"
                                      << "n" << QStringList{};
        // A name of blanks counts as no former person.
        QTest::newRow("blank") << "  "
                               << "n" << QStringList{};
    }
    void theReplacedPersonLosesOnlyThatRolesAccess() {
        QFETCH(QString, formerName);
        QFETCH(QString, newMemberId);
        QFETCH(QStringList, expected);
        const QList<WorkspaceMember> people{teamMember("q", "Quinn Shaw", AccessRole::qs),
                                            teamMember("r", "Sam Reid", AccessRole::qs),
                                            teamMember("n", "Nia New", AccessRole::qs)};
        // Their primary-manager row and a row of another role stay.
        const QList<ProjectAssignment> live{
            teamAssignment("a1", "q", AccessRole::qs, ProjectAssignmentScope::assignedUser),
            teamAssignment("a2", "q", AccessRole::qs, ProjectAssignmentScope::primaryManager),
            teamAssignment("a3", "q", AccessRole::siteManager, ProjectAssignmentScope::assignedUser),
            teamAssignment("a4", "r", AccessRole::qs, ProjectAssignmentScope::assignedUser)};
        // Turns the id from the table into the optional member the rule expects. Every id used in
        // the table is in the list, so the optional is filled in each case.
        std::optional<WorkspaceMember> newMember;
        for (const WorkspaceMember &member : people) {
            if (member.id == newMemberId) {
                newMember = member;
            }
        }
        QCOMPARE(changeLines(formerStaffAccessChanges(formerName, people, newMember, allocationProject(),
                                                      ProjectStaffRole::quantitySurveyor, live)),
                 expected);
    }

    void candidatesKeepTheProjectsContactWhereTheyHaveNone() {
        const Project project = allocationProject();
        // The phone is empty and the email is only blanks; both count as missing, so the project's
        // "0200" and its email are kept.
        StaffCandidate bare{QStringLiteral("Nia New"), QString(), QStringLiteral("  "), std::nullopt, false};
        TeamContactChange contact = candidateTeamContact(project, ProjectStaffRole::quantitySurveyor, bare);
        QCOMPARE(contact.name, QStringLiteral("Nia New"));
        QCOMPARE(contact.phone, project.quantitySurveyorPhone);
        QCOMPARE(contact.email, project.quantitySurveyorEmail);
        // "TBC" is a value in its own right. It replaces the project's phone and email, where a
        // blank would have kept them.
        const StaffCandidate tbc{QStringLiteral("TBC"), QStringLiteral("TBC"), QStringLiteral("TBC"), std::nullopt,
                                 false};
        contact = candidateTeamContact(project, ProjectStaffRole::quantitySurveyor, tbc);
        QCOMPARE(contact.phone, std::optional<QString>(QStringLiteral("TBC")));
        QCOMPARE(contact.email, std::optional<QString>(QStringLiteral("TBC")));
        // A site resource without a login has nobody to give access to.
        StaffCandidate site{QStringLiteral("Olly Op"), QString(), QString(),
                            teamMember("o", "Olly Op", AccessRole::siteManager), true};
        QVERIFY(!loginMemberOf(site));
        // Clearing the flag alone makes the same candidate yield its member, so it is the flag and
        // not a missing member that withheld it.
        site.isNonLogin = false;
        QCOMPARE(loginMemberOf(site)->id, QStringLiteral("o"));
    }

    void theCoverNamesTodaysSiteManager_data() {
        QTest::addColumn<QList<SiteManagerCoverPeriod>>("periods");
        QTest::addColumn<QString>("expected");
        // The three periods follow one another without a gap. The test asks about 15 June 2026, a
        // fixed day, so the result does not depend on the clock.
        const QList<SiteManagerCoverPeriod> three{{"Ann", day(2026, 6, 1), day(2026, 6, 10)},
                                                  {"Ben", day(2026, 6, 11), day(2026, 6, 20)},
                                                  {"Cat", day(2026, 6, 21), day(2026, 6, 30)}};
        // 15 June falls between 11 and 20 June, so the answer is Ben, not the first or the last
        // name in the plan.
        QTest::newRow("today inside the second period") << three << "Ben";
        // Both periods end before 15 June, so the last one supplies the name.
        QTest::newRow("all periods past") << QList<SiteManagerCoverPeriod>{{"Ann", day(2026, 5, 1), day(2026, 5, 10)},
                                                                           {"Ben", day(2026, 5, 11), day(2026, 5, 20)}}
                                          << "Ben";
        // Ann ends on 14 June and Ben starts on 16 June, leaving the 15th uncovered. The period to
        // come wins over the one just finished.
        QTest::newRow("a gap: the next period")
            << QList<SiteManagerCoverPeriod>{{"Ann", day(2026, 6, 1), day(2026, 6, 14)},
                                             {"Ben", day(2026, 6, 16), day(2026, 6, 30)}}
            << "Ben";
        // An empty plan gives no name. The test turns the missing value into a null QString, which
        // compares equal to the empty text expected here.
        QTest::newRow("none") << QList<SiteManagerCoverPeriod>{} << "";
    }
    void theCoverNamesTodaysSiteManager() {
        QFETCH(QList<SiteManagerCoverPeriod>, periods);
        QFETCH(QString, expected);
        QCOMPARE(siteManagerOfCover(periods, day(2026, 6, 15)).value_or(QString()), expected);
    }

    void coverAccessFollowsItsManagers() {
        const WorkspaceMember ann = teamMember("an", "Ann", AccessRole::siteManager);
        const WorkspaceMember sam = teamMember("sr", "Sam Reid", AccessRole::siteManager);
        // Cover periods carry names only, so this list is what links a name to a member. The TBC
        // entry has no member, and Olly has one but is marked as a non-login.
        const QList<StaffCandidate> candidates{
            {QStringLiteral("TBC"), QStringLiteral("TBC"), QStringLiteral("TBC"), std::nullopt, false},
            {QStringLiteral("Ann"), QString(), QString(), ann, false},
            {QStringLiteral("Olly Op"), QString(), QString(), teamMember("o", "Olly Op", AccessRole::siteManager),
             true},
            {QStringLiteral("Sam Reid"), QString(), QString(), sam, false}};
        // Sam's row serves both halves of the test: it spares him a second row in the mixed cover
        // and is the one revoked when the cover is all TBC.
        const QList<ProjectAssignment> live{
            teamAssignment("a1", "sr", AccessRole::siteManager, ProjectAssignmentScope::assignedUser)};
        // Ann twice (one row), Olly without a login (none), Sam already assigned (none).
        const QList<SiteManagerCoverPeriod> mixed{{"ann", day(2026, 6, 1), day(2026, 6, 5)},
                                                  {"Olly Op", day(2026, 6, 6), day(2026, 6, 9)},
                                                  {"Ann", day(2026, 6, 10), day(2026, 6, 12)},
                                                  {"Sam Reid", day(2026, 6, 13), day(2026, 6, 30)}};
        // "ann" and "Ann" resolve to the same member, so the two periods must give a single new
        // row; handling each period on its own would add it twice.
        QCOMPARE(changeLines(siteManagerCoverAccessChanges(mixed, candidates, allocationProject(), live)),
                 QStringList({"save new an assigned_user/site_manager [programme,variations,links] Site Manager "
                              "allocated from the Master Programme. | created assigned_user an Site Manager dashboard "
                              "access added from the Master Programme."}));
        // All "TBC": the former site manager loses their site-manager access.
        const QList<SiteManagerCoverPeriod> tbc{{"TBC", day(2026, 6, 1), day(2026, 6, 15)},
                                                {" tbc ", day(2026, 6, 16), day(2026, 6, 30)}};
        // The second period is " tbc ", so the placeholder is recognised in any case and with
        // blanks around it.
        QVERIFY(coverIsAllTbc(tbc));
        // An empty cover does not count as all TBC, although a bare check over its periods would
        // hold for an empty list. Without this rule, having no plan would look the same as a plan
        // marked TBC.
        QVERIFY(!coverIsAllTbc({}));
        // The former site manager comes from the project, which names Sam Reid. He is found among
        // the candidates as member sr, and his assigned-user site manager row a1 is revoked.
        QCOMPARE(changeLines(siteManagerCoverAccessChanges(tbc, candidates, allocationProject(), live)),
                 QStringList({"revoke a1 | revoked assigned_user sr Site Manager changed from the Master Programme."}));
    }
};

// The test class with Q_OBJECT is defined in this source file, so the generated .moc file has to
// be included after the class for its slots to be known to Qt Test.
PELLORIN_TEST_MAIN(TestMasterProgrammeTeam)
#include "test_master_programme_team.moc"
