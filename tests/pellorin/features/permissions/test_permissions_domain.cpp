/*
 * Checks the rules for roles, memberships, assignments and invitations as plain functions, with no
 * server. Inline JSON stands for database rows and function replies: it goes through a parser or a
 * rule, and the outcome is compared with a fixed expectation. A slot with a _data twin runs once
 * for each row of the table that twin fills, and the column names must match those it fetches. The
 * slots share no state, so their order is free.
 */
#include "core/errors/app_error.h"
#include "core/session/access_records.h"
#include "model/members/domain/member_rules.h"
#include "core/session/roles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "json_text.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::arr;
using pellorin::testing::obj;

namespace {

// Supplies the three ids a test member needs, so that a test states just what it is about. insert
// replaces an existing key, so the extra values win: passing {"user_id":"u9"} gives a row for u9
// instead of u1.
QJsonObject memberRow(QJsonObject extra) {
    QJsonObject row{{"id", "m1"}, {"workspace_id", "w1"}, {"user_id", "u1"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    return row;
}

} // namespace

class TestPermissionsDomain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Company roles are read leniently, and whatever is not recognised becomes an ordinary user,
    // the role with the fewest rights.
    void companyRole_data() {
        QTest::addColumn<QJsonValue>("text");
        QTest::addColumn<CompanyRole>("expected");
        // Trimmed, lowered and with the hyphen turned into an underscore, this reads
        // "company_admin".
        QTest::newRow("padded Company-Admin") << QJsonValue(" Company-Admin ") << CompanyRole::companyAdmin;
        QTest::newRow("owner") << QJsonValue("OWNER") << CompanyRole::companyAdmin;
        QTest::newRow("Project   Manager") << QJsonValue("Project   Manager") << CompanyRole::manager;
        QTest::newRow("head of ops") << QJsonValue("Head-of  Operations") << CompanyRole::manager;
        // Starts like the title above but is not among the managers: the whole title has to match,
        // not its beginning.
        QTest::newRow("Head of Pre-construction") << QJsonValue("Head of Pre-construction") << CompanyRole::user;
        // A default QJsonValue is null and stands for a missing column, which is a different input
        // from the empty text below.
        QTest::newRow("missing") << QJsonValue() << CompanyRole::user;
        QTest::newRow("empty") << QJsonValue("") << CompanyRole::user;
    }
    void companyRole() {
        QFETCH(QJsonValue, text);
        QFETCH(CompanyRole, expected);
        // Null becomes an unset optional, while an empty text stays a set one, so both paths
        // through the function are tested.
        const auto input = text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
        QCOMPARE(roles::companyRoleFromDatabase(input), expected);
    }

    // The form in which company roles are compared. In "  Head-of  Operations " the outer spaces
    // go, the hyphen becomes an underscore, and the two inner spaces become a single one.
    void normalise() {
        QCOMPARE(roles::normalise(QStringLiteral("  Head-of  Operations ")), QStringLiteral("head_of_operations"));
        QCOMPARE(roles::normalise(QStringLiteral("Head of Pre-construction")),
                 QStringLiteral("head_of_pre_construction"));
    }

    // Unlike company roles, these two are matched exactly, with no trimming or change of case. One
    // text goes through both parsers, so a valid value for one appears as unknown to the other and
    // shows its fallback: siteManager for the access role, assignedUser for the scope.
    void strictEnums_data() {
        QTest::addColumn<QJsonValue>("text");
        QTest::addColumn<AccessRole>("access");
        QTest::addColumn<ProjectAssignmentScope>("scope");
        QTest::newRow("exact") << QJsonValue("qs") << AccessRole::qs << ProjectAssignmentScope::assignedUser;
        // Capitals alone are enough to lose the role, although "qs" is valid.
        QTest::newRow("capitals") << QJsonValue("QS") << AccessRole::siteManager
                                  << ProjectAssignmentScope::assignedUser;
        QTest::newRow("leading space") << QJsonValue(" qs") << AccessRole::siteManager
                                       << ProjectAssignmentScope::assignedUser;
        QTest::newRow("missing") << QJsonValue() << AccessRole::siteManager << ProjectAssignmentScope::assignedUser;
        QTest::newRow("scope exact") << QJsonValue("primary_manager") << AccessRole::siteManager
                                     << ProjectAssignmentScope::primaryManager;
        QTest::newRow("scope capitals") << QJsonValue("Primary_Manager") << AccessRole::siteManager
                                        << ProjectAssignmentScope::assignedUser;
    }
    void strictEnums() {
        QFETCH(QJsonValue, text);
        QFETCH(AccessRole, access);
        QFETCH(ProjectAssignmentScope, scope);
        const auto input = text.isString() ? std::optional<QString>(text.toString()) : std::nullopt;
        QCOMPARE(roles::accessRoleFromDatabase(input), access);
        QCOMPARE(roles::assignmentScopeFromDatabase(input), scope);
    }

    // What is written to the database must read back as the same role.
    void writtenFormsRoundTrip() {
        // Walks the enum by number, which works while its values run from 0 without gaps and
        // client is the last. A role added after client would not be tested until the bound is
        // moved.
        for (int i = 0; i <= static_cast<int>(AccessRole::client); ++i) {
            const auto role = static_cast<AccessRole>(i);
            QCOMPARE(roles::accessRoleFromDatabase(roles::databaseValue(role)), role);
        }
        for (auto role : {CompanyRole::companyAdmin, CompanyRole::manager, CompanyRole::user}) {
            QCOMPARE(roles::companyRoleFromDatabase(roles::databaseValue(role)), role);
        }
        // Two roles share one label, so a label cannot be turned back into a role; the database
        // value is the form to store.
        QCOMPARE(roles::label(AccessRole::seniorManager), roles::label(AccessRole::accountManager));
        QCOMPARE(roles::toString(AccessRole::director), QStringLiteral("AccessRole.director"));
    }

    // Each digit answers one getter, so a row shows which rights come together and which do not.
    void memberGetters_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("expected"); // admin,manager,allocate,portfolio,precon as 0/1
        // The older "role" column counts as well: Director, in any mix of capitals, makes an
        // administrator even though company_role says user.
        QTest::newRow("legacy Director") << obj(R"({"company_role":"user","role":"DiReCtOr"})") << "11111";
        // Differs from the active administrator below in the last digit: managing preconstruction
        // needs an active membership, while the other four getters go by role.
        QTest::newRow("invited admin") << obj(R"({"company_role":"company_admin","status":"invited"})") << "11110";
        QTest::newRow("padded ACTIVE admin") << obj(R"({"company_role":"admin","status":" ACTIVE "})") << "11111";
        QTest::newRow("plain user") << obj(R"({})") << "00000";
        QTest::newRow("manager") << obj(R"({"company_role":"manager"})") << "01001";
        // The right to assign projects brings the view of the whole portfolio with it, since
        // projects must be seen to be allocated.
        QTest::newRow("assigner") << obj(R"({"can_assign_projects":true})") << "00110";
        // This access role opens the portfolio without the right to allocate.
        QTest::newRow("contracts manager") << obj(R"({"access_role":"contracts_manager"})") << "00010";
        // A job title alone can grant the preconstruction right, here through "Estimator" and in
        // the next row through "Pre-Construction".
        QTest::newRow("estimator") << obj(R"({"job_title":"Senior Estimator"})") << "00001";
        QTest::newRow("precon lead") << obj(R"({"job_title":"Pre-Construction Lead"})") << "00001";
    }
    void memberGetters() {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, expected);
        const auto m = WorkspaceMember::fromJson(memberRow(extra));
        // A bool becomes "0" or "1". The order of the calls is the order of the digits in the
        // table, so a getter added here needs a digit in every row.
        const QString actual = QString::number(m.isCompanyAdmin()) + QString::number(m.isManager()) +
                               QString::number(m.canAllocateCompanyProjects()) +
                               QString::number(m.canSeeCompanyPortfolio()) +
                               QString::number(m.canManagePreconstruction());
        QCOMPARE(actual, expected);
    }

    // Titles are free text, so the getters look for telling words inside them.
    void jobTitleGetters_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // estimator, projectManager, accountManager, preconstruction
        QTest::newRow("Senior Estimator") << "Senior Estimator"
                                          << "1000";
        // The match is found within a longer title, and the word "Manager" alone does not also
        // make this an account manager.
        QTest::newRow("Assistant Project Manager") << "Assistant Project Manager"
                                                   << "0100";
        // A business development title counts as account management.
        QTest::newRow("Business Development Manager") << "Business Development Manager"
                                                      << "0010";
        // Written with a space here and with a hyphen below; both spellings must be recognised.
        QTest::newRow("pre construction") << "pre construction"
                                          << "0001";
        QTest::newRow("Pre-Construction Lead") << "Pre-Construction Lead"
                                               << "0001";
        QTest::newRow("Preconstructor") << "Site Lead"
                                        << "0000";
    }
    // The four getters are independent, so the combined digits also show that a title does not set
    // off a neighbouring one.
    void jobTitleGetters() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const auto m = WorkspaceMember::fromJson(memberRow({{"job_title", title}}));
        QCOMPARE(QString::number(m.isEstimator()) + QString::number(m.isProjectManager()) +
                     QString::number(m.isAccountManager()) + QString::number(m.isPreconstruction()),
                 expected);
    }

    // The name shown comes from the first source that is not blank. The rows establish parts of
    // that order: stored name, then profile name, and the invited address before the business
    // name, with the user id when nothing else is present.
    void displayName_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("expected");
        // A stored name of spaces counts as none, and the profile name is trimmed.
        QTest::newRow("blank stored, padded profile")
            << memberRow(obj(R"({"display_name":"  ","profile_full_name":" Ann Lee "})")) << "Ann Lee";
        // The profile may come nested under "profile" or, in the next row, "profiles"; both are
        // read like the flat column.
        QTest::newRow("nested profile") << memberRow(obj(R"({"profile":{"full_name":"Bo Ng"}})")) << "Bo Ng";
        QTest::newRow("nested profiles") << memberRow(obj(R"({"profiles":{"full_name":"Cy"}})")) << "Cy";
        QTest::newRow("email before business")
            << memberRow(obj(R"({"invited_email":"a@b.c","profile_business_name":"Acme"})")) << "a@b.c";
        // A long id is cut to its first eight characters after the word "User", so
        // 0123456789abcdef... shows as 01234567.
        QTest::newRow("long user id")
            << obj(R"({"id":"m","workspace_id":"w","user_id":"0123456789abcdef0123456789abcdef0123"})")
            << "User 01234567";
        // An id this short is shown whole and without the prefix.
        QTest::newRow("short user id") << obj(R"({"id":"m","workspace_id":"w","user_id":"abc"})") << "abc";
    }
    void displayName() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, expected);
        QCOMPARE(WorkspaceMember::fromJson(row).displayName(), expected);
    }

    // The parsers reject a row with a missing id or a value of the wrong type instead of
    // converting it, so a changed column comes to light as an error and not as a wrong right.
    void malformedRowsRejected_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<int>("kind"); // 0 member, 1 assignment, 2 invitation
        // Written out in full because memberRow would fill in the user id that has to be missing.
        QTest::newRow("member without user id") << obj(R"({"id":"m","workspace_id":"w"})") << 0;
        // The text "true" is not taken for a boolean.
        QTest::newRow("member flag as text") << memberRow(obj(R"({"can_manage_users":"true"})")) << 0;
        QTest::newRow("member title as number") << memberRow(obj(R"({"job_title":5})")) << 0;
        QTest::newRow("assignment without workspace") << obj(R"({"id":"a","project_id":"p"})") << 1;
        QTest::newRow("assignment can_edit text")
            << obj(R"({"id":"a","project_id":"p","workspace_id":"w","can_edit":"yes"})") << 1;
        QTest::newRow("invitation inviter number")
            << obj(R"({"id":"i","workspace_id":"w","invited_by_member_id":3})") << 2;
    }
    void malformedRowsRejected() {
        QFETCH(QJsonObject, row);
        QFETCH(int, kind);
        // Picks the parser for the row. The last branch takes whatever is neither 0 nor 1, so a
        // fourth kind would need its own branch before it.
        if (kind == 0) {
            QVERIFY_THROWS_EXCEPTION(RowTypeError, WorkspaceMember::fromJson(row));
        } else if (kind == 1) {
            QVERIFY_THROWS_EXCEPTION(RowTypeError, ProjectAssignment::fromJson(row));
        } else {
            QVERIFY_THROWS_EXCEPTION(RowTypeError, WorkspaceInvitation::fromJson(row));
        }
    }

    // Shows what a row means when its optional columns are left out.
    void assignmentAndInvitationDefaults() {
        const auto a = ProjectAssignment::fromJson(obj(R"({"id":"a","project_id":"p","workspace_id":"w"})"));
        // With no flags and no revocation the assignment is visible: access is lost by an explicit
        // value, not by a missing one.
        QVERIFY(a.isVisible());
        // The timestamp has microseconds and an offset, and must still be understood. A revoked
        // assignment is no longer live, and so not visible either.
        const auto revoked = ProjectAssignment::fromJson(
            obj(R"({"id":"a","project_id":"p","workspace_id":"w","revoked_at":"2026-01-02T03:04:05.123456+00:00"})"));
        QVERIFY(!revoked.isLive());
        QVERIFY(!revoked.isVisible());

        // Without a status an invitation is pending. The blank name counts as none, and with no
        // address either the label stays empty.
        const auto inv = WorkspaceInvitation::fromJson(obj(R"({"id":"i","workspace_id":"w","display_name":" "})"));
        QVERIFY(inv.isPending());
        QCOMPARE(inv.displayLabel(), QString());
        // The address stands in for the missing name. "Pending" with a capital is not pending:
        // this status is compared exactly, whereas the status of a membership is trimmed and
        // lowered first.
        const auto withMail = WorkspaceInvitation::fromJson(
            obj(R"({"id":"i","workspace_id":"w","invited_email":"x@y.z","status":"Pending"})"));
        QCOMPARE(withMail.displayLabel(), QStringLiteral("x@y.z"));
        QVERIFY(!withMail.isPending());
    }

    // One user may have several membership rows, and this decides which one the session works
    // with.
    void currentMemberChoice_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<QString>("expectedId");
        // The administrator row wins although it comes second, so position does not outweigh the
        // role.
        QTest::newRow("admin beats newer user")
            << arr(R"([{"id":"new","workspace_id":"w","user_id":"u","company_role":"user"},
                       {"id":"old","workspace_id":"w","user_id":"u","company_role":"company_admin"}])")
            << "old";
        // Being active comes before the role: a suspended administrator row loses to an active
        // user row.
        QTest::newRow("active user beats inactive admin") << arr(R"([{"id":"user","workspace_id":"w","user_id":"u"},
                       {"id":"adm","workspace_id":"w","user_id":"u","company_role":"company_admin","status":"suspended"}])")
                                                          << "user";
        // The status is trimmed and lowered before the comparison, so " Removed " still excludes
        // the row, administrator or not.
        QTest::newRow("removed skipped")
            << arr(R"([{"id":"gone","workspace_id":"w","user_id":"u","company_role":"company_admin","status":" Removed "},
                       {"id":"kept","workspace_id":"w","user_id":"u"}])")
            << "kept";
        // Between equals the first row is kept, so the caller has to pass the rows newest first.
        QTest::newRow("equal priority keeps newest")
            << arr(R"([{"id":"a","workspace_id":"w","user_id":"u"},{"id":"b","workspace_id":"w","user_id":"u"}])")
            << "a";
        QTest::newRow("only removed") << arr(R"([{"id":"a","workspace_id":"w","user_id":"u","status":"REMOVED"}])")
                                      << "";
    }
    void currentMemberChoice() {
        QFETCH(QJsonArray, rows);
        QFETCH(QString, expectedId);
        const auto member = members::pickCurrentMember(rows);
        // No choice at all becomes an empty id, which the "only removed" row expects.
        QCOMPARE(member ? member->id : QString(), expectedId);
    }

    // Follows the steps of loading a team: drop the removed rows, collect the user ids whose
    // profiles are needed, then join the two.
    void membersWithProfiles() {
        const auto rows = members::liveMemberRows(
            arr(R"([{"id":"a","workspace_id":"w","user_id":"u1"},{"id":"b","workspace_id":"w","user_id":"u1"},
                    {"id":"c","workspace_id":"w","user_id":"u2","status":"removed"},
                    {"id":"d","workspace_id":"w","user_id":"u3"}])"));
        // Row c is removed, which leaves a, b and d. Two of them share u1, so two profiles are
        // needed for three rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(members::distinctUserIds(rows), (QStringList{"u1", "u3"}));
        // Deliberately lacks u3, as when a profile does not exist or could not be read.
        QHash<QString, QJsonObject> profiles{{"u1", obj(R"({"id":"u1","full_name":"Ann"})")}};
        const auto list = members::membersWithProfiles(rows, profiles);
        QCOMPARE(list.size(), 3);
        // Both rows of u1 get the one profile, and the order of the rows is kept. The row without
        // a profile stays in the list with its name unset.
        QCOMPARE(list[0].profileFullName, std::optional<QString>("Ann"));
        QCOMPARE(list[1].displayName(), QStringLiteral("Ann"));
        QCOMPARE(list[2].profileFullName, std::nullopt);
        QVERIFY(members::distinctUserIds({}).isEmpty());
    }

    // A person's assignments are looked up by member and by user, and the same row can turn up in
    // both answers.
    void visibleAssignmentsMerged() {
        const auto a = arr(R"([{"id":"x","project_id":"p1","workspace_id":"w","notes":"by member"},
                                {"id":"y","project_id":"p2","workspace_id":"w"}])");
        const auto b = arr(R"([{"id":"z","project_id":"p3","workspace_id":"w"},
                                {"id":"x","project_id":"p1","workspace_id":"w","notes":"by user"}])");
        // Rows are merged by id. x keeps its place from the first list but takes its content from
        // the second, and z follows at the end: 2 + 2 rows with one shared give 3.
        const auto merged = members::mergeAssignmentRows(a, b);
        QCOMPARE(merged.size(), 3);
        QCOMPARE(merged[0].id, QStringLiteral("x"));
        QCOMPARE(merged[0].notes, std::optional<QString>("by user"));
        QCOMPARE(merged[2].id, QStringLiteral("z"));
        // Rows are parsed while merging, so a malformed one throws even when the other list is
        // empty.
        QVERIFY_THROWS_EXCEPTION(RowTypeError, members::mergeAssignmentRows(arr(R"([{"id":7}])"), {}));
    }

    void assignmentRowRestoresRevoked() {
        members::AssignmentDraft d;
        d.projectId = "p";
        d.workspaceId = "w";
        d.scope = ProjectAssignmentScope::sharedManager;
        const auto row = members::assignmentRow(d);
        // The key must be present with a null, not left out: assigning someone again has to clear
        // an earlier revocation, and a missing key would say nothing about it.
        QVERIFY(row.contains("revoked_at") && row.value("revoked_at").isNull());
        // The draft names no member, and this too is written as null.
        QVERIFY(row.value("member_id").isNull());
        QCOMPARE(row.value("assignment_scope").toString(), QStringLiteral("shared_manager"));
        // Defaults of the draft: reports are allowed from the start, while variations must be
        // granted.
        QCOMPARE(row.value("can_generate_reports"), QJsonValue(true));
        QCOMPARE(row.value("can_manage_variations"), QJsonValue(false));
    }

    void memberUpdateVerification_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("error");
        const QString notSaved = "Team member update was not saved. Check your company admin permissions.";
        // Both sides are trimmed and the addresses compared without regard to case, so a
        // difference in spelling is not taken for a failed save.
        QTest::newRow("ok, case and spaces differ")
            << QJsonValue(obj(R"({"id":"m1","contact_phone":" 0700 ","invited_email":"ANN@X.COM"})")) << "";
        // No row and a row with another id get the same message, because neither shows that member
        // m1 was updated.
        QTest::newRow("no row") << QJsonValue() << notSaved;
        QTest::newRow("other id") << QJsonValue(obj(R"({"id":"m2"})")) << notSaved;
        // The address matches here, so the missing phone is what is reported.
        QTest::newRow("phone not stored")
            << QJsonValue(obj(R"({"id":"m1","contact_phone":null,"invited_email":"ann@x.com"})"))
            << "The contact phone number was not saved. Apply the latest team contact database update before "
               "continuing.";
        QTest::newRow("email not stored")
            << QJsonValue(obj(R"({"id":"m1","contact_phone":"0700","invited_email":"old@x.com"})"))
            << "The contact email address was not saved.";
    }
    void memberUpdateVerification() {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, error);
        members::MemberEdit edit;
        edit.memberId = "m1";
        edit.contactPhone = "0700";
        edit.email = " Ann@x.com";
        QString actual;
        // Success throws nothing and leaves the text empty, which is what the first row expects.
        // An exception of another type is not caught and fails the test.
        try {
            members::verifyMemberUpdate(answer, edit);
        } catch (const AppError &e) {
            actual = e.message();
        }
        QCOMPARE(actual, error);
    }

    // Decides which name the contact copies get and under which names they are to be found. Both
    // the old and the new name are listed after a rename, since a copy may carry either.
    void contactCopyNames_data() {
        QTest::addColumn<QJsonValue>("previous");
        QTest::addColumn<QJsonValue>("display");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("renamed") << QJsonValue(" Old ") << QJsonValue(" New ") << "New" << QStringList{"Old", "New"};
        // The names are equal once trimmed, so the list holds one entry and not a duplicate.
        QTest::newRow("same") << QJsonValue("Ann") << QJsonValue("Ann ") << "Ann" << QStringList{"Ann"};
        // A blank new name does not erase the old one.
        QTest::newRow("blank new keeps old") << QJsonValue("Ann") << QJsonValue("  ") << "Ann" << QStringList{"Ann"};
        QTest::newRow("no names") << QJsonValue() << QJsonValue() << "" << QStringList{};
    }
    void contactCopyNames() {
        QFETCH(QJsonValue, previous);
        QFETCH(QJsonValue, display);
        QFETCH(QString, newName);
        QFETCH(QStringList, names);
        members::MemberEdit edit;
        // A null cell leaves the field unset, which is not the same as setting a blank text.
        if (previous.isString())
            edit.previousDisplayName = previous.toString();
        if (display.isString())
            edit.displayName = display.toString();
        // The address is trimmed and lowered, and a phone of one space becomes no phone at all.
        edit.email = " Ann@X.com ";
        edit.contactPhone = " ";
        const auto copy = members::contactCopyFor(edit);
        QCOMPARE(copy.newName, newName);
        QCOMPARE(copy.matchNames, names);
        QCOMPARE(copy.email, std::optional<QString>("ann@x.com"));
        QCOMPARE(copy.phone, std::nullopt);
    }

    // The border between success and failure lies between 399 and 400.
    void functionReplies_data() {
        QTest::addColumn<int>("status"); // -1: none
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("expected"); // empty: success
        const QString fallback = "The invitation email could not be sent.";
        // Without a status there is no failure to report, and an error text in the data does not
        // change that.
        QTest::newRow("no status") << -1 << QJsonValue(obj(R"({"error":"ignored"})")) << "";
        QTest::newRow("399") << 399 << QJsonValue() << "";
        QTest::newRow("409 with error") << 409 << QJsonValue(obj(R"({"error":"Already invited"})"))
                                        << "Already invited";
        QTest::newRow("500 no data") << 500 << QJsonValue() << fallback;
        // The data is text and not an object, so there is no "error" to read and the fallback is
        // used.
        QTest::newRow("400 text data") << 400 << QJsonValue("oops") << fallback;
    }
    void functionReplies() {
        QFETCH(int, status);
        QFETCH(QJsonValue, data);
        QFETCH(QString, expected);
        // The column is a plain int, so -1 stands for "no status" and is turned into an unset
        // optional here.
        const auto failure = members::functionReplyFailure(status < 0 ? std::nullopt : std::optional<int>(status), data,
                                                           "The invitation email could not be sent.");
        QCOMPARE(failure.value_or(QString()), expected);
    }

    // The server's own message is preferred. Where it says nothing useful, the user gets a plain
    // request to try again instead of the name of an exception.
    void invitationMessages() {
        const QString retry = "The invitation email could not be sent. Please try again.";
        QCOMPARE(members::functionErrorMessage("FunctionsHttpError", {}, true), retry);
        // An error whose text is "{}" is an empty object turned into text, so it counts as no
        // message.
        QCOMPARE(members::functionErrorMessage("FunctionsHttpError", obj(R"({"error":"{}"})"), true), retry);
        QCOMPARE(members::functionErrorMessage("x", obj(R"({"error":"Only administrators may invite"})"), true),
                 QStringLiteral("Only administrators may invite"));
        // A null error gives way to the message of the exception, which can be shown as it stands.
        QCOMPARE(members::functionErrorMessage("network down", obj(R"({"error":null})"), false),
                 QStringLiteral("network down"));
        // A blank id is treated as a missing one.
        QCOMPARE(members::invitationEmailId(obj(R"({"emailId":" "})")), std::nullopt);
        QCOMPARE(members::invitationEmailId(obj(R"({"emailId":"e-1"})")), std::optional<QString>("e-1"));
    }

    void inviteRedirect_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QString>("expected");
        // A configured address is used whatever the base is, after its outer spaces are removed.
        QTest::newRow("configured wins") << " https://app.example/join " << QUrl("https://x.y/")
                                         << "https://app.example/join";
        // Scheme, host and port are kept, while the page and its query are replaced by the reset
        // page.
        QTest::newRow("web origin") << "" << QUrl("https://app.example:8443/some/page?q=1")
                                    << "https://app.example:8443/reset-password?auth=reset-password";
        // A file address has no web origin to build on, so it is passed on unchanged. The
        // send-user-invite function refuses such a link, so an invitation from there needs a
        // configured address. The two spaces count as not configured.
        QTest::newRow("file address") << "  " << QUrl("file:///opt/pellorin/index.html")
                                      << "file:///opt/pellorin/index.html";
    }
    void inviteRedirect() {
        QFETCH(QString, configured);
        QFETCH(QUrl, base);
        QFETCH(QString, expected);
        QCOMPARE(members::inviteRedirectUrl(configured, base), expected);
    }

    // The body is cleaned before it is sent: the address is trimmed and lowered, and the job title
    // trimmed with its capitals kept.
    void invitationBodyTrimsAndLowers() {
        members::InvitationDraft d;
        d.workspaceId = "w";
        d.email = "  Ann@X.COM ";
        d.displayName = "  ";
        d.jobTitle = " QS ";
        d.companyRole = CompanyRole::manager;
        d.accessRole = AccessRole::qs;
        const auto body = members::invitationBody(d, "r");
        QCOMPARE(body.value("email").toString(), QStringLiteral("ann@x.com"));
        // A blank name is sent as null, not as an empty text that could be taken for a name.
        QVERIFY(body.value("displayName").isNull());
        QCOMPARE(body.value("jobTitle").toString(), QStringLiteral("QS"));
        // Both roles travel in their database form, the same text that the role parsers read back.
        QCOMPARE(body.value("companyRole").toString(), QStringLiteral("manager"));
        QCOMPARE(body.value("accessRole").toString(), QStringLiteral("qs"));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestPermissionsDomain)
#include "test_permissions_domain.moc"
