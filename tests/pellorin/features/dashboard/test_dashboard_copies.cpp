// The dashboard's offline copies read back, the open leads it prepares and the manager names.

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/account_manager_names.h"
#include "features/dashboard/domain/dashboard_copies.h"

#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Exercises the functions behind the dashboard's stored copies: decoding and encoding leads,
// tenders and members, name keys, the preparation of open leads, manager names and the age of a
// stamp. The builders at the top fill in the few fields a case depends on, and the test slots pass
// those records to the dashboard functions and compare the results. Slots whose names end in _data
// supply the rows for the slot of the same name. London time is set once before the tests run,
// because the zone-less stamps near the end are compared with London times.
PotentialLeadSummary copiesLead(const QString &id, const QString &name) {
    PotentialLeadSummary lead;
    lead.id = id;
    lead.name = name;
    lead.client = QStringLiteral("Harbour Trust");
    lead.stage = QStringLiteral("qualified");
    return lead;
}

// The id comes from the name, so "Quay Works" gets "t-Quay Works". Without a lead id the tender
// has no link, and only its name can tie it to a lead.
PreconstructionTenderSummary copiesTender(const QString &name, std::optional<QString> leadId = std::nullopt) {
    PreconstructionTenderSummary tender;
    tender.id = QStringLiteral("t-") + name;
    tender.name = name;
    tender.opportunityId = std::move(leadId);
    return tender;
}

// Leaves userId unset, so a case that looks a manager up by user fills it in itself, as the p-7
// case does.
ProjectAssignment managerAssignment(const QString &project, const QString &member, ProjectAssignmentScope scope,
                                    bool revoked = false) {
    ProjectAssignment assignment;
    assignment.projectId = project;
    assignment.memberId = member;
    assignment.assignmentScope = scope;
    if (revoked) {
        assignment.revokedAt = londonTime(2026, 1, 1);
    }
    return assignment;
}

// The user id is the member id with "u-" in front: "m-new" becomes "u-m-new", the value
// managerPrecedence uses to find a member by user.
WorkspaceMember namedMember(const QString &id, const QString &name) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.workspaceId = QStringLiteral("w-1");
    member.storedDisplayName = name;
    return member;
}

class TestDashboardCopies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void leadCopyDefaults() {
        // The array has three entries and yields two leads. The text entry is skipped without
        // failing the list, the numeric id 7 is read as the text "7", and a null value is
        // accepted.
        const auto leads = dashboard::decodeLeads(R"([{"id": "l-1"}, "skipped", {"id": 7, "value": null}])");
        QVERIFY(leads);
        QCOMPARE(leads->size(), 2);
        const PotentialLeadSummary &lead = leads->first();
        QCOMPARE(lead.id, QStringLiteral("l-1"));
        // Fields missing from a copy take these texts, while a missing owner stays nullopt, so "no
        // owner" remains distinct from a name.
        QCOMPARE(lead.name, QStringLiteral("Lead opportunity"));
        QCOMPARE(lead.client, QStringLiteral("Client to be confirmed"));
        QCOMPARE(lead.value, 0.0);
        QCOMPARE(lead.stage, QStringLiteral("discovered"));
        QCOMPARE(lead.origin, QStringLiteral("ai_discovered"));
        QCOMPARE(lead.contactRoute, QStringLiteral("Route to confirm"));
        QCOMPARE(lead.ownerName, std::nullopt);
        QCOMPARE(leads->at(1).id, QStringLiteral("7"));
    }

    // One number field of the wrong type rejects the whole list: in the first row t-1 is fine, yet
    // the text "12" in t-2 leaves nothing to return. Lead entries that are not objects are treated
    // more gently and merely skipped.
    void unreadableCopies_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("value as text") << R"([{"id": "t-1"}, {"id": "t-2", "value": "12"}])" << false;
        QTest::newRow("progress as a list") << R"([{"id": "t-1", "progress": [1]}])" << false;
        QTest::newRow("probability as text") << R"([{"master_programme_probability": "60"}])" << false;
        QTest::newRow("an object") << R"({"id": "t-1"})" << false;
        QTest::newRow("not JSON") << R"([{"id": )" << false;
        // Blank text counts as unreadable; it is not taken for an empty list.
        QTest::newRow("blank") << "  " << false;
        // Whole numbers, fractions and null are accepted in number fields.
        QTest::newRow("numbers and nulls") << R"([{"value": 12, "progress": null, "tender_margin": 4.5}])" << true;
    }
    void unreadableCopies() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QCOMPARE(dashboard::decodeTenders(text).has_value(), readable);
    }

    // The margin is set to 12.5 before encoding and comes back as nullopt, because the encoder
    // writes the key with null in place of the figure. The other fields compared here survive the
    // trip.
    void tenderCopyRoundTripWithoutMargin() {
        PreconstructionTenderSummary tender = copiesTender("Quay Works", "l-9");
        tender.value = 250000;
        tender.tenderMargin = 12.5;
        // Noon UTC is 13:00 in London in July, so a copy written in local time would show up in
        // the text comparison below.
        tender.returnDate = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
        tender.masterProgrammeProbability = 60;
        tender.status = QStringLiteral("estimating");
        const QString text = dashboard::encodeTenders({tender});
        // Qt's own parser shows what was stored, without the decoder's defaults. A missing key
        // would read as undefined, for which isNull() is false, so the two checks on the margin
        // prove that the key is present and null.
        const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).array().first().toObject();
        QVERIFY(stored.contains("tender_margin"));
        QVERIFY(stored.value("tender_margin").isNull());
        QCOMPARE(stored.value("return_date").toString(), QStringLiteral("2026-07-01T12:00:00.000Z"));

        const auto read = dashboard::decodeTenders(text);
        QVERIFY(read);
        const PreconstructionTenderSummary &back = read->first();
        QCOMPARE(back.tenderMargin, std::nullopt);
        QCOMPARE(back.value, 250000.0);
        QCOMPARE(back.returnDate, tender.returnDate);
        QCOMPARE(back.opportunityId, std::optional<QString>("l-9"));
        QCOMPARE(back.masterProgrammeProbability, std::optional<int>(60));
        QCOMPARE(back.status, QStringLiteral("estimating"));

        // An empty object is a readable tender, and its missing texts are filled with defaults.
        const auto defaults = dashboard::decodeTenders(R"([{}])");
        QCOMPARE(defaults->first().name, QStringLiteral("Tender"));
        QCOMPARE(defaults->first().status, QStringLiteral("received"));
        QCOMPARE(defaults->first().masterProgrammeStatus, QStringLiteral("provisional"));
        QCOMPARE(defaults->first().bidGateStatus, QStringLiteral("not_requested"));
    }

    // memberJson writes the copy and WorkspaceMember::fromJson reads it, so both must agree on the
    // keys and on how the role and the time are written. Change them together.
    void memberCopyReadsBack() {
        WorkspaceMember member = namedMember("m-1", "Sam Site");
        member.companyRole = CompanyRole::manager;
        member.canViewCommercial = true;
        member.lastSeenAt = QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
        const WorkspaceMember back = WorkspaceMember::fromJson(dashboard::memberJson(member));
        QCOMPARE(back.id, member.id);
        QCOMPARE(back.companyRole, CompanyRole::manager);
        QVERIFY(back.canViewCommercial);
        QCOMPARE(back.displayName(), QStringLiteral("Sam Site"));
        QCOMPARE(back.lastSeenAt, member.lastSeenAt);
    }

    // The expected keys follow from an order of steps: outer white space is trimmed, letters are
    // lowered, then each run of characters outside a-z and 0-9 becomes one space. Since trimming
    // comes first, "Acme Ltd." keeps the space its full stop turns into, while "  North   Depot "
    // has none at its ends.
    void nameKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("trailing punctuation keeps its space") << "Acme Ltd."
                                                              << "acme ltd ";
        QTest::newRow("same key as another punctuation") << "acme ltd!"
                                                         << "acme ltd ";
        QTest::newRow("hyphen") << "north-depot"
                                << "north depot";
        QTest::newRow("spaces and case") << "  North   Depot "
                                         << "north depot";
        // The é and the space after it form one run, so a single space stands between "caf" and
        // "row".
        QTest::newRow("accents are not letters") << "Café Row"
                                                 << "caf row";
        QTest::newRow("a run of punctuation and space is one space") << "Quay — Build, Ltd"
                                                                     << "quay build ltd";
        QTest::newRow("leading punctuation keeps its space") << "--Pier 4--"
                                                             << " pier 4 ";
        QTest::newRow("tabs and line breaks inside") << "Dock\t\n Side"
                                                     << "dock side";
        // This character takes two UTF-16 units in a QString; together with the space after it
        // they still give one space.
        QTest::newRow("a character outside the basic plane")
            << QString::fromUtf8("\xF0\x9F\x8F\x97 Yard 7") << " yard 7";
        QTest::newRow("capitals outside ASCII lower to non-letters") << QString::fromUtf8("\xC3\x89LAN") << " lan";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("white space only") << " \t "
                                          << "";
    }
    void nameKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(dashboard::opportunityNameKey(name), key);
    }

    // Of six leads four remain. l-1 goes because a tender links to its id, although their names
    // differ; l-2 goes because "north-depot" and "North Depot" share the key "north depot". l-3
    // stays, as "north depot 2" is a different key and a partial match is not enough. The tender
    // with an empty name and an empty link removes none of them.
    void preparedOpenLeads() {
        const QDateTime now = londonTime(2026, 6, 10);
        PotentialLeadSummary persisted = copiesLead("l-5", "Canal Basin");
        persisted.latestActionSummary = QStringLiteral("  Called the client  ");
        persisted.latestActionContactName = QStringLiteral("Jo");
        PotentialLeadSummary blank = copiesLead("l-6", "Mill Yard");
        // White space does not count as an action: latestLeadAction returns nothing for this lead,
        // and prepareOpenLeads leaves the text as it was.
        blank.latestActionSummary = QStringLiteral("   ");
        const QList<PotentialLeadSummary> leads{copiesLead("l-1", "Linked lead"),
                                                copiesLead("l-2", "north-depot"),
                                                copiesLead("l-3", "North Depot 2"),
                                                copiesLead("l-4", "Owned"),
                                                persisted,
                                                blank};
        const QList<PreconstructionTenderSummary> tenders{copiesTender("Other name", "l-1"),
                                                          copiesTender("North Depot"), copiesTender("", "")};
        // The older entry comes first in the journal, so taking the first one would give "First
        // call" where "Site visit" is expected.
        LeadActionJournalEntry older{"j-1", "First call", londonTime(2026, 5, 1), std::nullopt, true, "Ann"};
        LeadActionJournalEntry newer{"j-2", "Site visit", londonTime(2026, 5, 20), londonTime(2026, 6, 20),
                                     false, std::nullopt};
        const LeadJournalMap journal{{"l-4", {older, newer}}};
        // Owner names are trimmed, and one that is blank after trimming leaves the lead without an
        // owner.
        const LeadOwnerMap owners{{"l-4", "  Pat Owner "}, {"l-3", "   "}};

        const QList<PotentialLeadSummary> prepared = dashboard::prepareOpenLeads(leads, tenders, journal, owners, now);
        QStringList ids;
        for (const PotentialLeadSummary &lead : prepared) {
            ids << lead.id;
        }
        // The leads keep their input order. A mismatch ends the test here, so the indexed reads
        // below stay within the list.
        QCOMPARE(ids, (QStringList{"l-3", "l-4", "l-5", "l-6"}));
        QCOMPARE(prepared.at(0).ownerName, std::nullopt);
        QCOMPARE(prepared.at(1).ownerName, std::optional<QString>("Pat Owner"));
        QCOMPARE(prepared.at(1).latestActionSummary, std::optional<QString>("Site visit"));
        QCOMPARE(prepared.at(1).nextFollowUpAt, std::optional<QDateTime>(londonTime(2026, 6, 20)));
        QCOMPARE(prepared.at(2).latestActionSummary, std::optional<QString>("Called the client"));
        // The lead's own action has no time set, so it takes the time passed in as now.
        QCOMPARE(prepared.at(2).latestActionAt, std::optional<QDateTime>(now));
        QCOMPARE(prepared.at(3).latestActionSummary, std::optional<QString>("   "));

        // With no journal, the entry is built from the lead's own summary and contact. Its id is
        // "persisted-" followed by the lead id, and it is not marked as contacted.
        const auto entry = dashboard::latestLeadAction(std::nullopt, persisted, now);
        QVERIFY(entry);
        QCOMPARE(entry->id, QStringLiteral("persisted-l-5"));
        QCOMPARE(entry->summary, QStringLiteral("Called the client"));
        QCOMPARE(entry->contactName, std::optional<QString>("Jo"));
        QVERIFY(!entry->contacted);
        QCOMPARE(dashboard::latestLeadAction(std::nullopt, blank, now), std::nullopt);
        // Journal entries are used even though the lead's own summary is blank, and the entry of
        // 20 May wins over that of 1 May.
        QCOMPARE(dashboard::latestLeadAction(QList<LeadActionJournalEntry>{older, newer}, blank, now)->id,
                 QStringLiteral("j-2"));
    }

    // A primary manager beats a shared one, even a newer one, as p-1 shows. Between two primary
    // managers the older assignment wins (p-2 gives Olive), but between two shared managers the
    // newer one does (p-3 gives Nel). p-4 to p-6 get no name: blank or unknown members, a plain
    // assigned user and a revoked assignment.
    void managerPrecedence() {
        WorkspaceMember blankMember = namedMember("m-blank", "  ");
        // The user id is blanked along with the name, so neither can serve as a name for p-4.
        blankMember.userId = QStringLiteral(" ");
        const QList<WorkspaceMember> members{namedMember("m-shared", "Shay Shared"),
                                             namedMember("m-old", "Olive Primary"), namedMember("m-new", "Nia Primary"),
                                             blankMember, namedMember("m-newer-shared", "Nel Shared")};
        // Newest first, as the assignments are read.
        const QList<ProjectAssignment> assignments{
            managerAssignment("p-1", "m-shared", ProjectAssignmentScope::sharedManager),
            managerAssignment("p-1", "m-old", ProjectAssignmentScope::primaryManager),
            managerAssignment("p-2", "m-new", ProjectAssignmentScope::primaryManager),
            managerAssignment("p-2", "m-old", ProjectAssignmentScope::primaryManager),
            managerAssignment("p-3", "m-newer-shared", ProjectAssignmentScope::sharedManager),
            managerAssignment("p-3", "m-shared", ProjectAssignmentScope::sharedManager),
            managerAssignment("p-4", "m-blank", ProjectAssignmentScope::primaryManager),
            managerAssignment("p-4", "m-gone", ProjectAssignmentScope::primaryManager),
            managerAssignment("p-5", "m-old", ProjectAssignmentScope::assignedUser),
            managerAssignment("p-6", "m-old", ProjectAssignmentScope::primaryManager, true)};
        const QMap<QString, QString> names = dashboard::managerNames(assignments, members);
        QCOMPARE(names,
                 (QMap<QString, QString>{{"p-1", "Olive Primary"}, {"p-2", "Olive Primary"}, {"p-3", "Nel Shared"}}));

        // Found by user id when the member id is unknown.
        ProjectAssignment byUser = managerAssignment("p-7", "m-unknown", ProjectAssignmentScope::sharedManager);
        byUser.userId = QStringLiteral("u-m-new");
        QCOMPARE(dashboard::managerNames({byUser}, members).value("p-7"), QStringLiteral("Nia Primary"));

        // An allocation replaces the name found from the assignments (p-1) and adds projects that
        // had none (p-9); projects it does not mention keep their name.
        const QMap<QString, QString> laid =
            dashboard::withAllocations(names, {{"p-1", "Tentative Tia"}, {"p-9", "New Ned"}});
        QCOMPARE(laid.value("p-1"), QStringLiteral("Tentative Tia"));
        QCOMPARE(laid.value("p-9"), QStringLiteral("New Ned"));
        QCOMPARE(laid.value("p-3"), QStringLiteral("Nel Shared"));
    }

    // The time compared against is noon in London, and the limit of 15 minutes is inclusive:
    // 11:45:00 is fresh and 11:44:59 is not. The stamps carry no zone and must be read as local
    // time; read as UTC, 11:44:59 would be 12:44:59 in London, and so fresh.
    void freshStamps_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("14 min 59 s") << "2026-06-10T11:45:01.000" << true;
        QTest::newRow("exactly 15 min") << "2026-06-10T11:45:00.000" << true;
        QTest::newRow("15 min 1 s") << "2026-06-10T11:44:59.000" << false;
        QTest::newRow("with microseconds") << "2026-06-10T11:50:00.123456" << true;
        // A stamp an hour ahead counts as fresh, so a negative age does not make a copy stale.
        QTest::newRow("in the future") << "2026-06-10T13:00:00.000" << true;
        QTest::newRow("unreadable") << "yesterday" << false;
        QTest::newRow("empty") << "" << false;
    }
    void freshStamps() {
        QFETCH(QString, stamp);
        QFETCH(bool, fresh);
        QCOMPARE(dashboard::isFreshStamp(stamp, londonTime(2026, 6, 10)), fresh);
        // The stamp comes from cachedAtText here, which ties the writer's format to what
        // isFreshStamp can read: 11:50 is ten minutes before noon.
        QCOMPARE(
            dashboard::isFreshStamp(dashboard::cachedAtText(londonTime(2026, 6, 10, 11, 50)), londonTime(2026, 6, 10)),
            true);
    }
};

} // namespace

// The test class declares Q_OBJECT inside a .cpp, so moc's output has to be included in this same
// file, below the class.
PELLORIN_TEST_GUILESS_MAIN(TestDashboardCopies)
#include "test_dashboard_copies.moc"
