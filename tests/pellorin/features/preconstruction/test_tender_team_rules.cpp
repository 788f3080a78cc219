// A tender's pre-construction team as rules: the role each member starts on and is offered, the
// rights a role gives, and what one save revokes, writes and counts; manager-scope and client rows
// are shown but never written.

#include "features/preconstruction/domain/tender_team.h"

#include "test_registry.h"

#include <QTest>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace tenderteamrules {

// Sets just what the rules read, with every member an ordinary user of ws-1. The status stays at
// its default, which tenderTeamCandidates accepts as active, so a test that needs an inactive
// member sets it afterwards.
WorkspaceMember person(const QString &id, const QString &name, const QString &jobTitle = {}) {
    WorkspaceMember m;
    m.id = id;
    m.workspaceId = QStringLiteral("ws-1");
    // Derived from the row id, so "m-4" gets "user-m-4"; aSaveWritesOnlyPlainAccess expects that
    // value on the draft of a member who had no row before.
    m.userId = QStringLiteral("user-") + id;
    m.storedDisplayName = name;
    m.accessRole = AccessRole::qs;
    m.companyRole = CompanyRole::user;
    // An empty title leaves the field at its default instead of storing an empty string, so "no
    // job title" is tested as a member who has none.
    if (!jobTitle.isEmpty())
        m.jobTitle = jobTitle;
    return m;
}

// A live row of the planning project; an empty member id stands for none.
ProjectAssignment row(const QString &id, const QString &memberId, const std::optional<QString> &notes,
                      ProjectAssignmentScope scope = ProjectAssignmentScope::assignedUser) {
    ProjectAssignment a;
    a.id = id;
    a.projectId = QStringLiteral("planning-a");
    if (!memberId.isEmpty())
        a.memberId = memberId;
    // A row without a member still gets the user id "user-", so it differs from the other rows by
    // its missing member id and not by a missing user.
    a.userId = QStringLiteral("user-") + memberId;
    a.assignmentScope = scope;
    a.notes = notes;
    return a;
}

// A draft as one line: "<id or new> <member> <notes> programme=<0|1> commercial=<0|1> by=<member>".
QString line(const members::AssignmentDraft &d) {
    // An absent optional prints as empty text, and the two rights print as 0 or 1 because
    // QString::number takes a bool as an integer. A mismatch in one field then shows up as a
    // readable difference in one string.
    return d.id.value_or(QStringLiteral("new")) + QLatin1Char(' ') + d.memberId.value_or(QString()) + QLatin1Char(' ') +
           d.notes.value_or(QString()) + QStringLiteral(" programme=") + QString::number(d.canUpdateProgramme) +
           QStringLiteral(" commercial=") + QString::number(d.canViewCommercial) + QStringLiteral(" by=") +
           d.assignedByMemberId;
}
// Keeps the order of the drafts, so comparing the result checks the order in which they are
// written as well as their content.
QStringList lines(const QList<members::AssignmentDraft> &drafts) {
    QStringList out;
    for (const members::AssignmentDraft &d : drafts)
        out << line(d);
    return out;
}

} // namespace tenderteamrules
} // namespace

using namespace tenderteamrules;

// Plain rules without backend or event loop. The class has no fields: each slot builds its own
// members, rows and selection, so the slots can run alone or in any order. Qt Test runs a slot
// once for each row of the slot with the same name and the suffix _data.
class TestTenderTeamRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roleFromNotes_data() {
        QTest::addColumn<QString>("notes"); // "<none>" for no notes
        QTest::addColumn<QString>("role");
        QTest::newRow("a stored role") << "Pre-construction role: Quantity Surveyor"
                                       << "Quantity Surveyor";
        // The prefix is taken out once. With two of them in the notes the second stays as part of
        // the role's text, so replacing every occurrence would break this row.
        QTest::newRow("only the first prefix goes") << "Pre-construction role: Pre-construction role: Operations"
                                                    << "Pre-construction role: Operations";
        // The prefix need not stand at the start. Taking "Pre-construction role: " out of the
        // middle leaves "  x Estimator ", and trimming the ends gives "x Estimator".
        QTest::newRow("prefix in the middle, trimmed") << "  x Pre-construction role: Estimator "
                                                       << "x Estimator";
        // The notes end in two spaces. Removing the prefix with its own space leaves one, which
        // trims to nothing, so the default role is returned and not an empty one.
        QTest::newRow("nothing left") << "Pre-construction role:  "
                                      << "ISV attendee";
        QTest::newRow("empty notes") << ""
                                     << "ISV attendee";
        QTest::newRow("no notes") << "<none>"
                                  << "ISV attendee";
    }
    void roleFromNotes() {
        QFETCH(QString, notes);
        QFETCH(QString, role);
        const std::optional<QString> stored = notes == "<none>" ? std::nullopt : std::optional<QString>(notes);
        QCOMPARE(tenderRoleFromNotes(stored), role);
    }

    // The lists are compared with their order, so these rows also fix where an extra role is put
    // among the four that everybody is offered.
    void roleChoices_data() {
        QTest::addColumn<QString>("jobTitle");
        QTest::addColumn<QStringList>("choices");
        const QStringList plain{"Project Manager", "Quantity Surveyor", "ISV attendee", "Operations"};
        QTest::newRow("no job title") << "" << plain;
        // Estimator goes between Quantity Surveyor and ISV attendee and is not appended at the
        // end.
        QTest::newRow("an estimator") << "Senior Estimator"
                                      << QStringList{"Project Manager", "Quantity Surveyor", "Estimator",
                                                     "ISV attendee", "Operations"};
        // This title does not contain the word "Estimator", so the rule has to recognise
        // estimating in a title more widely than by the name of the role.
        QTest::newRow("head of estimating")
            << "Head of Estimating"
            << QStringList{"Project Manager", "Quantity Surveyor", "Estimator", "ISV attendee", "Operations"};
        // Account Manager comes first, ahead of the plain roles, and the words before it in the
        // job title do not matter.
        QTest::newRow("an account manager")
            << "Client Account Manager"
            << QStringList{"Account Manager", "Project Manager", "Quantity Surveyor", "ISV attendee", "Operations"};
        // "Manager" alone is not enough to be offered Account Manager, and a title that equals a
        // plain role does not list that role twice.
        QTest::newRow("a project manager is offered no more") << "Project Manager" << plain;
    }
    void roleChoices() {
        QFETCH(QString, jobTitle);
        QFETCH(QStringList, choices);
        QCOMPARE(tenderRoleChoices(person("m-1", "Ann", jobTitle)), choices);
    }

    // Programme and commercial rights are separate, and no role in this table gives both.
    void rights_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("programme");
        QTest::addColumn<bool>("commercial");
        QTest::newRow("project manager") << "Project Manager" << true << false;
        QTest::newRow("operations") << "Operations" << true << false;
        QTest::newRow("quantity surveyor") << "Quantity Surveyor" << false << true;
        QTest::newRow("account manager") << "Account Manager" << false << false;
        QTest::newRow("estimator") << "Estimator" << false << false;
        QTest::newRow("isv attendee") << "ISV attendee" << false << false;
        // A role outside the known list gives neither right. This matters because savedTenderRole
        // can write back a stored role that is no longer offered, such as "Site lead".
        QTest::newRow("anything else") << "Director" << false << false;
    }
    void rights() {
        QFETCH(QString, role);
        QFETCH(bool, programme);
        QFETCH(bool, commercial);
        const TenderRoleRights rights = tenderRoleRights(role);
        QCOMPARE(rights.canUpdateProgramme, programme);
        QCOMPARE(rights.canViewCommercial, commercial);
    }

    // Ticked from the live rows; a later row of a member overrides the earlier one's role; a manager
    // or client row locks its member with the scope's label.
    void theStartingSelection() {
        // Ann's member id m-1 is on a-1 as Operations and on a-3 as Project Manager, so the order
        // of the rows decides her role. Row a-7 has no member and must add nothing to the
        // selection.
        const TenderTeamSelection selection = initialTeamSelection(
            {row("a-1", "m-1", QStringLiteral("Pre-construction role: Operations")), row("a-2", "m-2", std::nullopt),
             row("a-3", "m-1", QStringLiteral("Pre-construction role: Project Manager")),
             row("a-4", "m-3", std::nullopt, ProjectAssignmentScope::primaryManager),
             row("a-5", "m-4", std::nullopt, ProjectAssignmentScope::sharedManager),
             row("a-6", "m-5", std::nullopt, ProjectAssignmentScope::clientViewer),
             row("a-7", QString(), std::nullopt)});
        // Locked members count as selected too, and m-1 is there once in spite of two rows. An
        // empty id from a-7 would make the sets differ.
        QCOMPARE(selection.selected, (QSet<QString>{"m-1", "m-2", "m-3", "m-4", "m-5"}));
        QCOMPARE(selection.roles.value("m-1"), QStringLiteral("Project Manager"));
        // QMap and QHash return an empty string for a missing key, so this passes only if the
        // default role is really recorded for a row without notes.
        QCOMPARE(selection.roles.value("m-2"), QStringLiteral("ISV attendee"));
        // The whole map is compared, so it also proves that the assigned-user members m-1 and m-2
        // are not locked.
        QCOMPARE(
            selection.lockedScopes,
            (QMap<QString, QString>{{"m-3", "Primary manager"}, {"m-4", "Shared manager"}, {"m-5", "Client viewer"}}));
    }

    // The role a row shows and the role it saves.
    void shownAndSavedRoles_data() {
        QTest::addColumn<QString>("jobTitle");
        QTest::addColumn<QString>("recorded"); // "" for none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        QTest::newRow("a stored role offered") << ""
                                               << "Quantity Surveyor"
                                               << "Quantity Surveyor"
                                               << "Quantity Surveyor";
        // Estimator is the exception among roles that are not offered: for a member whose title
        // does not give it, it is replaced by ISV attendee on saving as well as on display.
        QTest::newRow("estimator saved by a non-estimator") << ""
                                                            << "Estimator"
                                                            << "ISV attendee"
                                                            << "ISV attendee";
        // The same recorded role as in the row above, but here the job title offers it, so it
        // survives both ways.
        QTest::newRow("estimator kept for an estimator") << "Estimator"
                                                         << "Estimator"
                                                         << "Estimator"
                                                         << "Estimator";
        // Shown and saved differ here on purpose: the list cannot display "Site lead", yet saving
        // the team without touching this member must not lose the stored role.
        QTest::newRow("a role not offered is shown as ISV, written back") << ""
                                                                          << "Site lead"
                                                                          << "ISV attendee"
                                                                          << "Site lead";
        QTest::newRow("none") << ""
                              << ""
                              << "ISV attendee"
                              << "ISV attendee";
    }
    void shownAndSavedRoles() {
        QFETCH(QString, jobTitle);
        QFETCH(QString, recorded);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        const WorkspaceMember m = person("m-1", "Ann", jobTitle);
        TenderTeamSelection selection;
        // An empty column means that the member has no entry in the map at all, not an entry with
        // an empty role.
        if (!recorded.isEmpty())
            selection.roles.insert(m.id, recorded);
        QCOMPARE(shownTenderRole(m, selection), shown);
        QCOMPARE(savedTenderRole(m, selection), saved);
    }

    // Ticking records the row's role once; unticking keeps it; a locked row stays ticked.
    void tickingAndChoosing() {
        const WorkspaceMember ann = person("m-1", "Ann");
        const WorkspaceMember mia = person("m-2", "Mia");
        TenderTeamSelection selection;
        // Ann has a role recorded but is not ticked yet. "Site lead" is not among her choices, so
        // if ticking recorded the shown role over it, the check below would find "ISV attendee".
        selection.roles.insert(ann.id, QStringLiteral("Site lead"));
        selection.lockedScopes.insert(mia.id, QStringLiteral("Primary manager"));
        selection.selected.insert(mia.id);
        tickTeamMember(selection, ann, true);
        QVERIFY(selection.selected.contains(ann.id));
        QCOMPARE(selection.roles.value(ann.id), QStringLiteral("Site lead"));
        // Choosing an empty role records the default, so the map does not end up with a blank
        // role.
        chooseTenderRole(selection, ann.id, QString());
        QCOMPARE(selection.roles.value(ann.id), QStringLiteral("ISV attendee"));
        chooseTenderRole(selection, ann.id, QStringLiteral("Operations"));
        tickTeamMember(selection, ann, false);
        QVERIFY(!selection.selected.contains(ann.id));
        // The role outlives the untick, so ticking Ann again would bring back Operations and not
        // the default.
        QCOMPARE(selection.roles.value(ann.id), QStringLiteral("Operations"));
        // The request to untick is ignored because Mia has an entry in lockedScopes; being
        // selected would not protect her by itself.
        tickTeamMember(selection, mia, false);
        QVERIFY(selection.selected.contains(mia.id));
        const WorkspaceMember cal = person("m-3", "Cal");
        tickTeamMember(selection, cal, true);
        // Cal had no recorded role, so the tick itself must store the one his row shows.
        QCOMPARE(selection.roles.value(cal.id), QStringLiteral("ISV attendee"));
    }

    void candidatesAreActiveByName() {
        // By name this member would come first, so a missing status filter would show at the head
        // of the list.
        WorkspaceMember gone = person("m-9", "Aaron Away");
        gone.status = QStringLiteral("suspended");
        // Given out of order and in mixed case. A case-sensitive sort would put "Bob Brown" before
        // "ann Ash", since capitals come before small letters.
        const QList<WorkspaceMember> candidates = tenderTeamCandidates(
            {person("m-1", "zoe Zed"), gone, person("m-2", "Bob Brown"), person("m-3", "ann Ash")});
        QStringList names;
        for (const WorkspaceMember &m : candidates)
            names << m.displayName();
        QCOMPARE(names, (QStringList{"ann Ash", "Bob Brown", "zoe Zed"}));
    }

    // One save: the unticked assigned-user rows revoked, each ticked member written over their first
    // assigned-user row (or added), the manager and client rows left alone but counted, as is a
    // member no longer active.
    void aSaveWritesOnlyPlainAccess() {
        const WorkspaceMember ann = person("m-1", "Ann");
        const WorkspaceMember bob = person("m-2", "Bob");
        const WorkspaceMember cal = person("m-3", "Cal");
        const WorkspaceMember dee = person("m-4", "Dee");
        // Ann has two assigned-user rows, Cal has a manager row and an assigned-user row, m-gone
        // is not in the member list passed below, and a-7 has no member. Of these, just a-1 may be
        // written over.
        const QList<ProjectAssignment> rows{
            row("a-1", "m-1", QStringLiteral("Pre-construction role: Estimator")),
            row("a-2", "m-2", std::nullopt),
            row("a-3", "m-3", std::nullopt, ProjectAssignmentScope::primaryManager),
            row("a-4", "m-3", QStringLiteral("Pre-construction role: Operations")),
            row("a-5", "m-gone", std::nullopt),
            row("a-6", "m-1", std::nullopt),
            row("a-7", QString(), std::nullopt),
        };
        // Starts with m-1, m-2, m-3 and m-gone ticked and m-3 locked. Ann's role is ISV attendee,
        // because a-6 comes after a-1 and has no notes.
        TenderTeamSelection selection = initialTeamSelection(rows);
        tickTeamMember(selection, bob, false);
        tickTeamMember(selection, cal, false); // locked: stays
        tickTeamMember(selection, dee, true);
        chooseTenderRole(selection, dee.id, QStringLiteral("Quantity Surveyor"));
        const TenderTeamWrite write =
            tenderTeamWrite({ann, bob, cal, dee}, rows, selection, QStringLiteral("planning-a"), QStringLiteral("ws-1"),
                            QStringLiteral("m-me"));
        // Just Bob's row goes. Ann's second row a-6 stays since she is still ticked, a-4 stays
        // since Cal is locked, a-5 since its member is still selected, and a-7 since it belongs to
        // no member.
        QCOMPARE(write.revokedIds, QStringList{"a-2"});
        // Ann's draft reuses the id a-1, the first of her rows, while its role comes from the
        // selection. Dee has no row, so her draft has no id and is added, and Quantity Surveyor
        // turns on the commercial right.
        QCOMPARE(lines(write.saved),
                 (QStringList{"a-1 m-1 Pre-construction role: ISV attendee programme=0 commercial=0 by=m-me",
                              "new m-4 Pre-construction role: Quantity Surveyor programme=0 commercial=1 by=m-me"}));
        QCOMPARE(write.memberCount, 4); // Ann, Cal (locked), Dee and the member no longer active
        // Dee's draft is the last one, as the comparison above has just fixed, so the fields that
        // line() leaves out are checked on an added row.
        const members::AssignmentDraft &added = write.saved.last();
        QCOMPARE(added.projectId, QStringLiteral("planning-a"));
        QCOMPARE(added.workspaceId, QStringLiteral("ws-1"));
        QCOMPARE(added.userId, std::optional<QString>(QStringLiteral("user-m-4")));
        QCOMPARE(added.scope, ProjectAssignmentScope::assignedUser);
        QCOMPARE(added.accessRole, AccessRole::qs);
        // A team save gives at most the programme and commercial rights; the wider ones stay off
        // on each draft it creates.
        QVERIFY(!added.canAssignUsers && !added.canManageDelays && !added.canManageVariations &&
                !added.canSendClientLinks);
    }

    // Everybody unticked: every assigned-user row of a member revoked, nothing written, 0 counted.
    void untickingEverybody() {
        const WorkspaceMember ann = person("m-1", "Ann");
        const WorkspaceMember bob = person("m-2", "Bob");
        // Ann has two rows again. While she was ticked the second was left alone, but once she is
        // unticked both have to go, or she would keep access through the one left.
        const QList<ProjectAssignment> rows{row("a-1", "m-1", std::nullopt), row("a-2", "m-2", std::nullopt),
                                            row("a-3", "m-1", std::nullopt)};
        TenderTeamSelection selection = initialTeamSelection(rows);
        tickTeamMember(selection, ann, false);
        tickTeamMember(selection, bob, false);
        // No assigning member is passed, which is harmless to the result here because there is no
        // draft to carry one.
        const TenderTeamWrite write = tenderTeamWrite({ann, bob}, rows, selection, "planning-a", "ws-1", std::nullopt);
        // The ids follow the order of the rows and are not grouped by member: Bob's a-2 stands
        // between Ann's two.
        QCOMPARE(write.revokedIds, (QStringList{"a-1", "a-2", "a-3"}));
        QVERIFY(write.saved.isEmpty());
        QCOMPARE(write.memberCount, 0);
        // Zero takes the plural, and zero drawings drop the "with" part of the sentence.
        QCOMPARE(tenderTeamSummary(write.memberCount, 0), QStringLiteral("0 pre-construction team members allocated."));
    }

    void summaryAndMessage_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("drawings");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("message");
        // Without drawings the saved message changes to another sentence and does not say "0 GA
        // drawings".
        QTest::newRow("one member") << 1 << 0 << "1 pre-construction team member allocated."
                                    << "Pre-construction team and mobile ISV access updated.";
        // The two nouns are counted separately: three members with one drawing gives a plural and
        // a singular in the same sentence.
        QTest::newRow("members and a drawing")
            << 3 << 1 << "3 pre-construction team members allocated with 1 GA drawing."
            << "Team access and 1 GA drawing updated.";
        QTest::newRow("drawings") << 1 << 2 << "1 pre-construction team member allocated with 2 GA drawings."
                                  << "Team access and 2 GA drawings updated.";
    }
    void summaryAndMessage() {
        QFETCH(int, members);
        QFETCH(int, drawings);
        QFETCH(QString, summary);
        QFETCH(QString, message);
        QCOMPARE(tenderTeamSummary(members, drawings), summary);
        QCOMPARE(tenderTeamSavedMessage(drawings), message);
    }
};

// The .moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
PELLORIN_TEST_MAIN(TestTenderTeamRules)
#include "test_tender_team_rules.moc"
