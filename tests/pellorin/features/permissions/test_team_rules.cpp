// The team access rules on their own: job titles and access roles from project functions, the
// functions a member already has, failure wording, and who may invite, edit or remove whom.

#include "features/permissions/domain/team_rules.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::permissions;
using namespace pellorin::permissions::detail;

namespace {

// Functions written as letters: P preconstruction, A account manager, M project manager,
// Q quantity surveyor, E estimator, S site manager.
TeamSpecialisms fns(const QString &letters) {
    // A letter's position in "PAMQES" is used as an index into allSpecialisms(), so the string has
    // to follow that list's order. "Q" is at position 3 and gives the fourth entry; reordering the
    // enumeration means changing the string here and in letters().
    TeamSpecialisms set;
    for (QChar c : letters) {
        const int index = QStringLiteral("PAMQES").indexOf(c);
        // A letter outside the string has index -1 and is left out without an error, so a typing
        // mistake in a test row yields a smaller set. An empty string yields the empty set.
        if (index >= 0) {
            set.insert(allSpecialisms().at(index));
        }
    }
    return set;
}

QString letters(const TeamSpecialisms &set) {
    // The reverse of fns(). The letters come out in the order the set is walked, so expected texts
    // such as "PE" have to be written in that order and not as the title mentions them.
    QString text;
    for (TeamSpecialism s : set) {
        text += QStringLiteral("PAMQES").at(allSpecialisms().indexOf(s));
    }
    return text;
}

WorkspaceMember person(const QString &id, CompanyRole companyRole, const QString &status = "active",
                       const QString &legacyRole = "member") {
    // Everyone is placed in company w1 and gets an account id made from the row id, "A" becoming
    // "user-A", so that two people never look like the same account. The defaults describe an
    // active member without an administrator's legacy role.
    WorkspaceMember m;
    m.id = id;
    m.userId = "user-" + id;
    m.workspaceId = "w1";
    m.companyRole = companyRole;
    m.status = status;
    m.role = legacyRole;
    return m;
}

} // namespace

// Most slots come in pairs: the one ending in _data fills a table, and Qt Test runs its partner
// once for each row. The class has no fields, so no slot relies on another having run. Functions
// are written as letters and turned into sets by fns(), and a rule that answers with an optional
// refusal is compared as text, where "" stands for permitted.
class TestTeamRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobTitle_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<QString>("expected");
        // The label "Project Manager" is taken out of the typed text, leaving "Senior", and the
        // ticked functions are then appended. The label therefore appears once although it was
        // both typed and ticked.
        QTest::newRow("title kept before labels") << "Senior Project Manager"
                                                  << "MS"
                                                  << "Senior \u2022 Project Manager \u2022 Site Manager";
        // Removal works on plain text and not on whole words: "Estimators Lead" loses "Estimator"
        // and keeps the "s".
        QTest::newRow("labels removed inside words") << "Estimators Lead"
                                                     << "E"
                                                     << "s Lead \u2022 Estimator";
        // Slash and comma turn into single spaces. "PM" and "QS" are not labels, so they stay even
        // though Quantity Surveyor is ticked and appended.
        QTest::newRow("separators collapse") << "PM / QS, Site"
                                             << "Q"
                                             << "PM QS Site \u2022 Quantity Surveyor";
        // A label is removed from the typed text even if its function is not ticked, and an empty
        // result carries no stray bullet.
        QTest::newRow("nothing ticked, only labels typed") << "Site Manager"
                                                           << ""
                                                           << "";
        // Matching ignores case and outer spaces; what is shown is the label's own spelling.
        QTest::newRow("repeated label, any case") << "  project MANAGER  "
                                                  << "M"
                                                  << "Project Manager";
        // "Manager" by itself is no label, so "Contracts Manager" survives once the bullet, the
        // bar and the doubled spaces have been collapsed.
        QTest::newRow("bullets and bars") << "Contracts \u2022 Manager |  Lead"
                                          << ""
                                          << "Contracts Manager Lead";
        // The order comes from the enumeration and not from the order of ticking: S, A, P is
        // written out as P, A, S.
        QTest::newRow("labels in enumeration order") << ""
                                                     << "SAP"
                                                     << "Preconstruction \u2022 Account Manager \u2022 Site Manager";
    }
    void jobTitle() {
        QFETCH(QString, typed);
        QFETCH(QString, functions);
        QFETCH(QString, expected);
        QCOMPARE(jobTitleWithSpecialisms(typed, fns(functions)), expected);
    }

    void accessRole_data() {
        QTest::addColumn<CompanyRole>("companyRole");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<AccessRole>("expected");
        // With no function ticked the company role decides, and these three rows fix the fallback
        // for each one.
        QTest::newRow("admin, none") << CompanyRole::companyAdmin << "" << AccessRole::director;
        QTest::newRow("manager, none") << CompanyRole::manager << "" << AccessRole::projectManager;
        QTest::newRow("user, none") << CompanyRole::user << "" << AccessRole::siteOperative;
        // Estimator and preconstruction appear in the job title but carry no access role, so the
        // company role's fallback still applies, for one of them or both together.
        QTest::newRow("estimator alone decides nothing") << CompanyRole::user << "E" << AccessRole::siteOperative;
        QTest::newRow("preconstruction alone decides nothing")
            << CompanyRole::manager << "PE" << AccessRole::projectManager;
        // The precedence is A, M, Q, S. Each of the next rows drops the leading letter and shows
        // the following one taking over, whatever the company role is.
        QTest::newRow("account manager first") << CompanyRole::user << "AMQS" << AccessRole::seniorManager;
        QTest::newRow("project manager before qs") << CompanyRole::user << "MQS" << AccessRole::projectManager;
        QTest::newRow("qs before site") << CompanyRole::manager << "QS" << AccessRole::qs;
        // A deciding function outranks the company role, so an administrator who ticks only site
        // manager gets that role and not director.
        QTest::newRow("site manager over admin") << CompanyRole::companyAdmin << "S" << AccessRole::siteManager;
    }
    void accessRole() {
        QFETCH(CompanyRole, companyRole);
        QFETCH(QString, functions);
        QFETCH(AccessRole, expected);
        QCOMPARE(accessRoleForSpecialisms(companyRole, fns(functions)), expected);
    }

    void memberFunctions_data() {
        QTest::addColumn<AccessRole>("accessRole");
        QTest::addColumn<QString>("jobTitle");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown role reads as site manager") << AccessRole::siteManager << ""
                                                            << "S";
        // "QS" is found in any case as long as it stands as a word of its own. "PM" is not read as
        // project manager, so M is absent from the result.
        QTest::newRow("qs as a word") << AccessRole::siteOperative << "PM / QS"
                                      << "Q";
        QTest::newRow("qs at the end") << AccessRole::siteOperative << "Senior QS"
                                       << "Q";
        QTest::newRow("qs inside a word") << AccessRole::siteOperative << "Requests Lead"
                                          << "";
        // An underscore counts as part of the word, so "qs_lead" does not contain "qs" as a
        // separate word.
        QTest::newRow("qs joined by underscore") << AccessRole::siteOperative << "qs_lead"
                                                 << "";
        QTest::newRow("commercial manager") << AccessRole::commercialManager << ""
                                            << "Q";
        // The director role contributes no function, so the Q here comes from the title alone.
        QTest::newRow("quantity surveyor title") << AccessRole::director << "Quantity Surveyor"
                                                 << "Q";
        QTest::newRow("account manager role") << AccessRole::accountManager << ""
                                              << "A";
        // "Senior Manager" in a title is read as account manager, the same function that the
        // accountManager role gives.
        QTest::newRow("senior manager title") << AccessRole::siteOperative << "Senior Manager"
                                              << "A";
        QTest::newRow("project manager role") << AccessRole::projectManager << ""
                                              << "M";
        QTest::newRow("site lead title") << AccessRole::siteOperative << "Site Lead"
                                         << "S";
        // The hyphenated spelling is recognised too, and one title can yield several functions.
        QTest::newRow("preconstruction estimator") << AccessRole::siteOperative << "Pre-construction Estimator"
                                                   << "PE";
        // The title names five functions and leaves out quantity surveyor; the Q comes from the
        // access role. The result is thus the union of both sources and not the first one that
        // matches.
        QTest::newRow("every function") << AccessRole::qs
                                        << "Preconstruction Account Manager, Project Manager, Estimator, Site Manager"
                                        << "PAMQES";
    }
    void memberFunctions() {
        QFETCH(AccessRole, accessRole);
        QFETCH(QString, jobTitle);
        QFETCH(QString, expected);
        WorkspaceMember m = person("m", CompanyRole::user);
        m.accessRole = accessRole;
        // An empty column leaves the member without a title at all, instead of giving them an
        // empty one.
        if (!jobTitle.isEmpty())
            m.jobTitle = jobTitle;
        QCOMPARE(letters(memberSpecialisms(m)), expected);
    }

    void changeRefusals_data() {
        QTest::addColumn<TeamChange>("change");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString pending = "That email already has a pending invitation for this company team.";
        const QString permission = "You do not have permission to make that change.";
        const QString duplicate = "duplicate key value violates unique constraint \"some_idx\"";
        // 23505 is PostgreSQL's unique violation. The same code and words give three results: a
        // pending invitation when inviting, a login already in use when editing, and the
        // database's own text when removing.
        QTest::newRow("duplicate invitation") << TeamChange::invite << "23505" << duplicate << pending;
        QTest::newRow("duplicate login on an edit is no invitation")
            << TeamChange::editMember << "23505" << duplicate
            << "That email address is already used by another Pellorin login.";
        QTest::newRow("duplicate elsewhere keeps its words")
            << TeamChange::removeMember << "23505" << duplicate << duplicate;
        // 42501 is replaced by the general permission text on a removal, an edit and a
        // cancellation alike, whether the database spoke of a policy or gave a sentence of its
        // own.
        QTest::newRow("policy on a removal") << TeamChange::removeMember << "42501"
                                             << "new row violates row-level security policy" << permission;
        QTest::newRow("guard on an edit") << TeamChange::editMember << "42501"
                                          << "Managers cannot edit contractor admin users." << permission;
        QTest::newRow("cancel refused") << TeamChange::cancelInvitation << "42501"
                                        << "Only a pending invitation can be cancelled." << permission;
        // 42703 means an undefined column. Only an edit turns it into the hint about the name
        // field; a cancellation passes the database's words on.
        QTest::newRow("missing name column on an edit")
            << TeamChange::editMember << "42703"
            << "column \"display_name\" does not exist"
            << "The team member name field needs the small Supabase update before it can save.";
        QTest::newRow("missing column elsewhere keeps its words") << TeamChange::cancelInvitation << "42703"
                                                                  << "column \"x\" does not exist"
                                                                  << "column \"x\" does not exist";
        // P0001 is what a procedure's RAISE EXCEPTION gives by default, so its message is already
        // written for the reader and passes through unchanged.
        QTest::newRow("raised by a procedure") << TeamChange::removeMember << "P0001"
                                               << "Refused for a reason."
                                               << "Refused for a reason.";
        // The code has no wording of its own here. The database's sentence equals the one
        // removalRefusal gives for the last administrator, so the user reads the same text from
        // either side.
        QTest::newRow("last administrator") << TeamChange::editMember << "23514"
                                            << "Add another company admin before removing the last admin."
                                            << "Add another company admin before removing the last admin.";
        // The text contains "duplicate", "policy" and "permission", yet P0001 lets it through: the
        // decision rests on the code and the kind of change, never on words found in the message.
        QTest::newRow("words alone decide nothing") << TeamChange::editMember << "P0001"
                                                    << "duplicate entry refused by policy: permission"
                                                    << "duplicate entry refused by policy: permission";
    }
    void changeRefusals() {
        QFETCH(TeamChange, change);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(teamChangeRefusal(change, code, message), expected);
    }

    void inviteChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<bool>("viewerAdmin");
        QTest::addColumn<QString>("refusal");
        const QString badEmail = "Enter a valid email address.";
        const QString noPhone = "Enter a contact phone number.";
        const QString adminOnly = "Only contractor admins can invite another admin.";
        const QString noFunction = "Select at least one project function, such as Estimator, Project Manager, "
                                   "Quantity Surveyor or Site Manager.";
        // An address needs both an "@" and a dot; this row and the next each lack one of them.
        QTest::newRow("no dot") << "ann@site"
                                << "07" << CompanyRole::user << "E" << true << badEmail;
        QTest::newRow("no at") << "ann.site.com"
                               << "07" << CompanyRole::user << "E" << true << badEmail;
        // E-mail, phone and functions are all missing, and only the e-mail is reported. The checks
        // stop at the first failure, in the order e-mail, phone, role, functions.
        QTest::newRow("e-mail before phone") << ""
                                             << "" << CompanyRole::user << "" << true << badEmail;
        // The refusal names the phone, which shows that the address passed in spite of its outer
        // spaces and capitals. A phone made only of spaces counts as missing.
        QTest::newRow("blank phone") << " Ann@Site.CO "
                                     << "   " << CompanyRole::user << "E" << true << noPhone;
        // A viewer who is no administrator is also inviting one here, but the phone is checked
        // before that.
        QTest::newRow("phone before role") << "a@b.co"
                                           << "" << CompanyRole::companyAdmin << "" << false << noPhone;
        // A function is ticked, so the viewer's standing is the only thing left to refuse.
        QTest::newRow("manager invites admin") << "a@b.co"
                                               << "07" << CompanyRole::companyAdmin << "M" << false << adminOnly;
        // Administrators are exempt from ticking a function; the two rows below show that users
        // and managers are not.
        QTest::newRow("admin invites admin without functions") << "a@b.co"
                                                               << "07" << CompanyRole::companyAdmin << "" << true << "";
        QTest::newRow("user without functions") << "a@b.co"
                                                << "07" << CompanyRole::user << "" << true << noFunction;
        QTest::newRow("manager without functions") << "a@b.co"
                                                   << "07" << CompanyRole::manager << "" << false << noFunction;
        QTest::newRow("user with a function") << "a@b.co"
                                              << "07" << CompanyRole::user << "E" << false << "";
    }
    void inviteChecks() {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(CompanyRole, role);
        QFETCH(QString, functions);
        QFETCH(bool, viewerAdmin);
        QFETCH(QString, refusal);
        // The form is filled by position: e-mail, name, phone, typed title, role, functions.
        // E-mail, name, phone and title are all texts, so a swap would still compile and only show
        // up as a wrong refusal.
        const InviteForm form{email, "Ann", phone, "", role, fns(functions)};
        // A permitted invitation gives no value, which is compared as "" so that the table needs
        // only a text column.
        QCOMPARE(inviteRefusal(form, viewerAdmin).value_or(QString()), refusal);
    }

    void invitationSent_data() {
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<AccessRole>("accessRole");
        QTest::addColumn<QString>("jobTitle");
        // Estimator adds its label to the title but does not decide the access role, so the user
        // fallback is sent.
        QTest::newRow("user, estimator only") << CompanyRole::user << "Lead"
                                              << "E" << AccessRole::siteOperative << "Lead \u2022 Estimator";
        // The label goes although its function is not ticked, and the slash goes with it, leaving
        // "Director".
        QTest::newRow("admin, no function") << CompanyRole::companyAdmin << "Director / Site Manager"
                                            << "" << AccessRole::director << "Director";
        QTest::newRow("admin titled with a label only") << CompanyRole::companyAdmin << "Site Manager"
                                                        << "" << AccessRole::director << "";
    }
    void invitationSent() {
        QFETCH(CompanyRole, role);
        QFETCH(QString, typedTitle);
        QFETCH(QString, functions);
        QFETCH(AccessRole, accessRole);
        QFETCH(QString, jobTitle);
        // Padding and capitals are put in on purpose. The e-mail is trimmed and put in lower case,
        // the name is trimmed with its capitals kept, and the phone loses its outer spaces but
        // keeps the inner one.
        const InviteForm form{" Ann.Lee@Site.CO ", "  Ann Lee ", " 0700 1 ", typedTitle, role, fns(functions)};
        const members::InvitationDraft draft = invitationDraft(form, "w1");
        QCOMPARE(draft.email, QStringLiteral("ann.lee@site.co"));
        QCOMPARE(draft.displayName, std::optional<QString>("Ann Lee"));
        QCOMPARE(draft.contactPhone, std::optional<QString>("0700 1"));
        QCOMPARE(draft.companyRole, role);
        QCOMPARE(draft.accessRole, accessRole);
        // A title reduced to nothing may be unset or empty; both compare as "" here.
        QCOMPARE(draft.jobTitle.value_or(QString()), jobTitle);
        QCOMPARE(draft.workspaceId, QStringLiteral("w1"));
    }

    void sentMessage() {
        QCOMPARE(invitationSentMessage(std::nullopt),
                 QStringLiteral(
                     "Invitation email sent. Allocate their projects from the Master Programme after they join."));
        // When there is an id, it takes the place of the hint about allocating projects instead of
        // being added to it.
        QCOMPARE(invitationSentMessage(QString("re_123")), QStringLiteral("Invitation email sent. Resend ID: re_123"));
    }

    // Members: A and B active administrators, C an invited administrator, O an owner by legacy
    // role only, M a manager, U a user.
    void removal_data() {
        QTest::addColumn<QString>("viewer"); // "" for none
        QTest::addColumn<QString>("target");
        // The members the rule may count, one letter each. The viewer need not be among them.
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("refusal");
        // Kept apart from the refusal because the two can differ: the button may be enabled for a
        // removal that is then refused.
        QTest::addColumn<bool>("buttonEnabled");
        const QString own = "You cannot remove your own access.";
        const QString managers = "Managers cannot remove contractor admin users.";
        const QString last = "Add another company admin before removing the last admin.";
        // B is listed as a second administrator, so the refusal cannot be due to the
        // last-administrator rule; it comes from the viewer being the target.
        QTest::newRow("own row") << "A"
                                 << "A"
                                 << "ABU" << own << false;
        QTest::newRow("own row of a manager") << "M"
                                              << "M"
                                              << "AMU" << own << false;
        QTest::newRow("manager removes admin") << "M"
                                               << "A"
                                               << "ABM" << managers << false;
        // O's company role is only user, but the legacy role "owner" protects them from managers
        // like any administrator.
        QTest::newRow("manager removes legacy owner") << "M"
                                                      << "O"
                                                      << "AOM" << managers << false;
        // An unknown viewer is treated as someone who is not an administrator, with the same
        // wording a manager gets.
        QTest::newRow("no viewer removes admin") << ""
                                                 << "A"
                                                 << "AB" << managers << false;
        QTest::newRow("admin removes one of two") << "A"
                                                  << "B"
                                                  << "AB"
                                                  << "" << true;
        // B is the only active administrator listed, since C is still invited and A is not in the
        // list. The refusal comes on the attempt, while the button stays enabled because
        // canRemoveMember is not given the list.
        QTest::newRow("invited admin does not count") << "A"
                                                      << "B"
                                                      << "BCU" << last << true;
        // The same removal as above, but O's legacy role makes them a remaining administrator, so
        // B may go.
        QTest::newRow("legacy owner counts") << "A"
                                             << "B"
                                             << "BO"
                                             << "" << true;
        QTest::newRow("manager removes user") << "M"
                                              << "U"
                                              << "AMU"
                                              << "" << true;
        // For a target who is no administrator, even an unknown viewer is let through by these
        // rules.
        QTest::newRow("no viewer removes user") << ""
                                                << "U"
                                                << "AU"
                                                << "" << true;
    }
    void removal() {
        QFETCH(QString, viewer);
        QFETCH(QString, target);
        QFETCH(QString, listed);
        QFETCH(QString, refusal);
        QFETCH(bool, buttonEnabled);
        // Since the hash is const, looking up a letter that is not in it returns a default member
        // and inserts nothing. A new letter used in the table therefore needs an entry here.
        const QHash<QString, WorkspaceMember> all{
            {"A", person("A", CompanyRole::companyAdmin)},
            {"B", person("B", CompanyRole::companyAdmin)},
            {"C", person("C", CompanyRole::companyAdmin, "invited")},
            {"O", person("O", CompanyRole::user, "active", "owner")},
            {"M", person("M", CompanyRole::manager)},
            {"U", person("U", CompanyRole::user)},
        };
        QList<WorkspaceMember> members;
        for (QChar c : listed)
            members << all[c];
        // The viewer is optional in the rules themselves, so the empty column becomes nullopt and
        // not a blank member.
        const auto who = viewer.isEmpty() ? std::nullopt : std::optional<WorkspaceMember>(all[viewer]);
        QCOMPARE(removalRefusal(who, all[target], members).value_or(QString()), refusal);
        QCOMPARE(canRemoveMember(who, all[target]), buttonEnabled);
    }

    void editControlsAndRefusals() {
        const auto admin = person("A", CompanyRole::companyAdmin);
        const auto manager = person("M", CompanyRole::manager);
        const auto user = person("U", CompanyRole::user);
        const auto legacyAdmin = person("L", CompanyRole::user, "active", "admin");
        QVERIFY(!canEditMember(manager, admin));
        // The company role of this member is user; the legacy role "admin" alone is enough to keep
        // a manager out.
        QVERIFY(!canEditMember(manager, legacyAdmin));
        QVERIFY(canEditMember(manager, user));
        // An administrator may edit their own row, although removing it is refused.
        QVERIFY(canEditMember(admin, admin));
        QVERIFY(!canEditMember(std::nullopt, admin));
        // Checked before the editor opens, when only the viewer and the member are known. The role
        // chosen in the editor can be judged only after it closes, by editRefusalAfterEditor.
        QCOMPARE(editRefusalBeforeEditor(manager, admin),
                 std::optional<QString>("Managers cannot edit contractor admin users."));
        QCOMPARE(editRefusalBeforeEditor(std::nullopt, legacyAdmin),
                 std::optional<QString>("Managers cannot edit contractor admin users."));
        QCOMPARE(editRefusalBeforeEditor(admin, admin), std::nullopt);
        MemberEditResult makeAdmin;
        makeAdmin.companyRole = CompanyRole::companyAdmin;
        QCOMPARE(editRefusalAfterEditor(manager, makeAdmin),
                 std::optional<QString>("Only contractor admins can create another admin."));
        QCOMPARE(editRefusalAfterEditor(admin, makeAdmin), std::nullopt);
        // With the default role left as it is, a manager's edit passes, so the refusal above
        // depends on the chosen role and not on the manager.
        MemberEditResult keepUser;
        QCOMPARE(editRefusalAfterEditor(manager, keepUser), std::nullopt);
    }

    void editPlan_data() {
        QTest::addColumn<CompanyRole>("memberRole");
        QTest::addColumn<QString>("legacyRole");
        QTest::addColumn<CompanyRole>("chosen");
        QTest::addColumn<bool>("chosenManageUsers");
        QTest::addColumn<QString>("others"); // statuses of the other administrators listed
        QTest::addColumn<CompanyRole>("savedRole");
        QTest::addColumn<bool>("manageUsers");
        QTest::addColumn<bool>("assignProjects");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("savedLegacy");
        // No other administrator is listed, so the chosen manager role is not saved. The member
        // stays company administrator with both rights on, although managing users was switched
        // off in the editor.
        QTest::newRow("last admin made manager")
            << CompanyRole::companyAdmin << "member" << CompanyRole::manager << false << "" << CompanyRole::companyAdmin
            << true << true << true << "member";
        QTest::newRow("invited admin does not count")
            << CompanyRole::companyAdmin << "member" << CompanyRole::user << false << "invited"
            << CompanyRole::companyAdmin << true << true << true << "member";
        // A second active administrator lets the demotion through. Managing users follows the
        // editor's switch, while allocating projects comes with the manager role.
        QTest::newRow("one of two made manager")
            << CompanyRole::companyAdmin << "member" << CompanyRole::manager << false << "active"
            << CompanyRole::manager << false << true << false << "member";
        // Administrator only by legacy role. With another active one present, the edit saves them
        // as a user and writes the legacy role as "member", which ends their administrator
        // standing.
        QTest::newRow("legacy admin stays user")
            << CompanyRole::user << "admin" << CompanyRole::user << false << "active" << CompanyRole::user << false
            << false << false << "member";
        // The same edit with nobody else to take over raises the company role to administrator,
        // because the legacy role is rewritten to "member" and would otherwise leave the company
        // without one.
        QTest::newRow("legacy admin, last one") << CompanyRole::user << "admin" << CompanyRole::user << false << ""
                                                << CompanyRole::companyAdmin << true << true << true << "member";
        // Nothing had to be held back, so kept is false even for the only administrator, and
        // "owner" is not lowered to "member".
        QTest::newRow("owner stays owner") << CompanyRole::companyAdmin << "owner" << CompanyRole::companyAdmin << true
                                           << "" << CompanyRole::companyAdmin << true << true << false << "owner";
        QTest::newRow("user edited") << CompanyRole::user << "member" << CompanyRole::manager << true << ""
                                     << CompanyRole::manager << true << true << false << "member";
    }
    void editPlan() {
        QFETCH(CompanyRole, memberRole);
        QFETCH(QString, legacyRole);
        QFETCH(CompanyRole, chosen);
        QFETCH(bool, chosenManageUsers);
        QFETCH(QString, others);
        QFETCH(CompanyRole, savedRole);
        QFETCH(bool, manageUsers);
        QFETCH(bool, assignProjects);
        QFETCH(bool, kept);
        QFETCH(QString, savedLegacy);

        WorkspaceMember member = person("X", memberRole, "active", legacyRole);
        member.storedDisplayName = "Old Name";
        // The edited member is in the list too, as an active administrator in the first row, and
        // the guard still acts there. The count therefore has to leave out the person being
        // edited.
        QList<WorkspaceMember> members{member};
        if (!others.isEmpty())
            members << person("Y", CompanyRole::companyAdmin, others);

        MemberEditorValues values = MemberEditorValues::startFor(member, person("A", CompanyRole::companyAdmin));
        // Has to come before the switch is set, because choosing a role changes the switches:
        // administrator turns them on and user turns them off.
        values.chooseCompanyRole(chosen);
        values.canManageUsers = chosenManageUsers || chosen == CompanyRole::companyAdmin;
        values.name = " New Name ";
        values.phone = " 0711 ";
        values.email = " New@Site.co ";
        values.jobTitle = "Lead";
        // The single function accounts for two expectations below: the access role qs, and the
        // label appended to "Lead".
        values.functions = fns("Q");
        const MemberEditPlan plan = memberEditPlan("w1", member, values.result(), members);

        QCOMPARE(plan.keptAdmin, kept);
        QCOMPARE(plan.edit.companyRole, savedRole);
        QCOMPARE(plan.edit.canManageUsers, manageUsers);
        QCOMPARE(plan.edit.canAssignProjects, assignProjects);
        QCOMPARE(plan.edit.legacyRole, savedLegacy);
        // Everything else is saved as edited, whatever the guard did.
        QCOMPARE(plan.edit.accessRole, AccessRole::qs);
        QCOMPARE(plan.edit.displayName, std::optional<QString>("New Name"));
        QCOMPARE(plan.edit.contactPhone, std::optional<QString>("0711"));
        QCOMPARE(plan.edit.email, std::optional<QString>("new@site.co"));
        QCOMPARE(plan.edit.jobTitle, std::optional<QString>("Lead \u2022 Quantity Surveyor"));
        // The stored name goes along with the new one, so the saving side knows what the member
        // was called before the edit.
        QCOMPARE(plan.edit.previousDisplayName, std::optional<QString>("Old Name"));
        QCOMPARE(plan.edit.memberId, QStringLiteral("X"));
        QCOMPARE(plan.edit.workspaceId, QStringLiteral("w1"));
        QCOMPARE(
            memberUpdatedMessage(plan.keptAdmin),
            kept ? QStringLiteral("Job title updated. Kept as Admin because every company needs at least one admin.")
                 : QStringLiteral("Team member updated."));
    }

    void editorStartValues() {
        WorkspaceMember legacyAdmin = person("L", CompanyRole::user, "active", "admin");
        // A stored name made only of spaces counts as missing, so the editor falls back to the
        // name in the profile.
        legacyAdmin.storedDisplayName = "  ";
        legacyAdmin.profileFullName = "Pat Profile";
        legacyAdmin.invitedEmail = "pat@site.co";
        legacyAdmin.accessRole = AccessRole::qs;
        const MemberEditorValues start = MemberEditorValues::startFor(legacyAdmin, person("M", CompanyRole::manager));
        QCOMPARE(start.name, QStringLiteral("Pat Profile"));
        QCOMPARE(start.companyRole, CompanyRole::user); // opens as "User" although an administrator
        QVERIFY(start.canManageUsers);                  // because an administrator
        // The right to allocate does not follow from the legacy role, unlike the right to manage
        // users just above.
        QVERIFY(!start.canAssignProjects);
        QVERIFY(!start.viewerIsAdmin);
        // No job title is set, so this function is derived from the access role alone.
        QCOMPARE(letters(start.functions), QStringLiteral("Q"));
        QCOMPARE(start.email, QStringLiteral("pat@site.co"));

        WorkspaceMember invited = person("I", CompanyRole::manager);
        invited.invitedEmail = "ivy@site.co"; // the e-mail is not a name
        const MemberEditorValues manager = MemberEditorValues::startFor(invited, std::nullopt);
        // With neither a stored name nor a profile name the field opens empty, and the user has to
        // type one; the address is offered only as the e-mail.
        QCOMPARE(manager.name, QString());
        QVERIFY(manager.canAssignProjects);
        QVERIFY(!manager.canManageUsers);
    }

    void editorRoleChoices() {
        // One object goes through all the choices, so each check depends on the switches left by
        // the step before it.
        MemberEditorValues values;
        values.chooseCompanyRole(CompanyRole::companyAdmin);
        QVERIFY(values.canManageUsers && values.canAssignProjects);
        values.chooseCompanyRole(CompanyRole::manager);
        QVERIFY(values.canManageUsers && values.canAssignProjects); // left on
        values.chooseCompanyRole(CompanyRole::user);
        // Choosing user clears both switches, including those an earlier choice had turned on.
        QVERIFY(!values.canManageUsers && !values.canAssignProjects);
        values.canManageUsers = false;
        values.chooseCompanyRole(CompanyRole::manager);
        // Manager turns on allocating but leaves managing users as it finds it: on after
        // administrator, off here after user.
        QVERIFY(!values.canManageUsers && values.canAssignProjects);
    }

    void editorSave_data() {
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<QString>("functions");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("complete") << CompanyRole::user << "E"
                                  << "07"
                                  << "a@b.co" << true;
        // A single space is no phone number, as in the invitation form.
        QTest::newRow("no phone") << CompanyRole::user << "E"
                                  << " "
                                  << "a@b.co" << false;
        QTest::newRow("no function") << CompanyRole::manager << ""
                                     << "07"
                                     << "a@b.co" << false;
        // The exemption for administrators holds in the editor as well.
        QTest::newRow("admin needs no function") << CompanyRole::companyAdmin << ""
                                                 << "07"
                                                 << "a@b.co" << true;
        // The address rule matches the one for invitations: "a@bco" lacks the dot and "ab.co"
        // lacks the "@".
        QTest::newRow("no dot") << CompanyRole::user << "S"
                                << "07"
                                << "a@bco" << false;
        QTest::newRow("no at") << CompanyRole::user << "S"
                               << "07"
                               << "ab.co" << false;
    }
    void editorSave() {
        QFETCH(CompanyRole, role);
        QFETCH(QString, functions);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(bool, canSave);
        // The role is set directly, because the switches that chooseCompanyRole would change are
        // not under test. The name is never filled in, so the complete row also shows that a
        // missing name does not prevent saving.
        MemberEditorValues values;
        values.companyRole = role;
        values.functions = fns(functions);
        values.phone = phone;
        values.email = email;
        QCOMPARE(values.canSave(), canSave);
    }

    void invitationsListed() {
        // The time is built as local 09:05 and stored as UTC, while the pill is expected to show
        // local time again. That keeps the expected text the same in whatever time zone the test
        // runs.
        WorkspaceInvitation pending{"1",
                                    "ann@site.co",
                                    CompanyRole::manager,
                                    AccessRole::qs,
                                    "pending",
                                    QString("Ann"),
                                    QString("  "),
                                    QString(" 0700 "),
                                    QDateTime(QDate(2026, 3, 4), QTime(9, 5), Qt::LocalTime).toUTC()};
        WorkspaceInvitation accepted{"2",         "bo@site.co", CompanyRole::user,  AccessRole::siteManager,
                                     "accepted",  std::nullopt, QString("Foreman"), std::nullopt,
                                     std::nullopt};
        WorkspaceInvitation cancelled = pending;
        cancelled.id = "3";
        cancelled.status = "cancelled";
        // Only the cancelled invitation drops out. The accepted one stays, and the order is kept,
        // so "2" moves up to index 1.
        const auto listed = listedInvitations({pending, cancelled, accepted});
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[1].id, QStringLiteral("2"));
        // The invitation has a name, so the address appears as a pill of its own. The job title is
        // only spaces and gives way to the access role "QS", the phone is trimmed, and the date is
        // written day first.
        QCOMPARE(invitationPills(pending),
                 (QStringList{"ann@site.co", "Manager", "QS", "0700", "pending", "04/03/26 09:05"}));
        // The address is the label already; the job title stands in for the access role.
        QCOMPARE(invitationPills(accepted), (QStringList{"User", "Foreman", "accepted", "Not dated"}));
    }

    void memberLines() {
        WorkspaceMember m = person("m", CompanyRole::manager);
        m.invitedEmail = " meg@site.co ";
        m.contactPhone = "  ";
        m.accessRole = AccessRole::projectManager;
        m.canAssignProjects = true;
        m.canManageUsers = true;
        // The e-mail is trimmed and the blank phone leaves no trace in the first line. Without a
        // job title, the access role stands beside the company role.
        QCOMPARE(memberDetailLines(m), (QStringList{"meg@site.co", "Manager \u00B7 Project Manager",
                                                    "Can allocate projects \u00B7 Can manage users"}));
        m.jobTitle = " Site Lead ";
        m.canAssignProjects = false;
        m.invitedEmail.reset();
        // With neither e-mail nor phone the contact line is left out altogether instead of being
        // empty, so the list has two entries. The trimmed job title takes the place of the access
        // role.
        QCOMPARE(memberDetailLines(m), (QStringList{"Manager \u00B7 Site Lead", "Can manage users"}));
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestTeamRules)
#include "test_team_rules.moc"
