// How a stored lead row becomes the lead the pipeline holds and what the page derives from it:
// defaults, status, primary contact, anticipated tender date, fit score, temperature (counted on the
// local calendar across both clock changes), search, order and owner labels.

#include "features/preconstruction/domain/calendar_days.h"
#include "features/preconstruction/domain/lead_register.h"

#include "test_registry.h"

#include <QTimeZone>

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Over a year before each "now" the rows below use, so a lead stamped with it gets no lift from
// recent verification and the temperature rests on the tender date, contact or follow-up alone.
const QString oldUpdate = QStringLiteral("2025-01-01T10:00:00Z");

// The lead the page holds for a stored row, read as the register read gives it.
ManualLead readLead(const QJsonObject &row, const QDateTime &now) {
    // Two steps: the JSON row is parsed into a typed row, then the lead is built with now filling
    // the times the row lacks. An exception for an unreadable value passes straight through to the
    // caller.
    return manualLeadFrom(ManualLeadRow::fromRow(row), now);
}

// What one table row reads of the lead, as one text.
QString probeLead(const QString &probe, const ManualLead &built, const LeadRegisterState &state, const QDateTime &now) {
    const IntelligenceOpportunity &lead = built.lead;
    // Times are compared in local time to the minute, so the expected texts hold only under the
    // time zone set in initTestCase.
    const auto stamp = [](const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); };
    if (probe == QLatin1String("identity"))
        return QStringList{lead.canonicalName,
                           lead.sector,
                           lead.projectType,
                           lead.region,
                           lead.address,
                           QString::number(lead.estimatedValue),
                           opportunityStageKey(lead.stage)}
            .join(QLatin1Char('|'));
    if (probe == QLatin1String("defaults"))
        return QStringList{stamp(lead.expectedStart), lead.summary, stamp(lead.lastVerifiedAt),
                           built.metadata.clientName}
            .join(QLatin1Char('|'));
    // The time is dereferenced whenever a status is present, so this relies on the lead builder
    // filling both together.
    if (probe == QLatin1String("status"))
        return built.status ? *built.status + QStringLiteral(" @ ") + stamp(*built.statusAt) : QStringLiteral("none");
    // The probes above read the built lead directly; contact, anticipated and fit below read
    // values derived in the dossier, which needs the metadata as well as the lead.
    const OpportunityDossier dossier = dossierForLead(lead, built.metadata);
    if (probe == QLatin1String("contact"))
        return QStringList{dossier.primaryContact.name, dossier.primaryContact.role,
                           dossier.primaryContact.routeEvidence}
            .join(QLatin1Char('|'));
    // Reads the tender date twice, from the dossier field and from the last timeline entry, so the
    // two cannot drift apart unnoticed. The timeline must not be empty, and the tender entry must
    // stay last in it.
    if (probe == QLatin1String("anticipated"))
        return dossier.anticipatedTenderDate.toString(Qt::ISODate) + QLatin1Char('|') + dossier.timeline.last().title +
               QLatin1Char('|') + dossier.timeline.last().date.toString(Qt::ISODate);
    if (probe == QLatin1String("fit"))
        return QString::number(dossier.fitScore);
    if (probe == QLatin1String("temperature"))
        return leadTemperature(lead, state, now);
    // A mistyped probe name yields a text that no row expects, so the row fails instead of passing
    // by accident.
    return QStringLiteral("unknown probe");
}

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name ending in _data, running the test once per row of that table.
class TestLeadRegisterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the data functions and tests, so the local QDateTime values they
    // build are already London time. The zone matters: in 2026 its clocks change on 29 March and
    // 25 October, and the boundary rows are placed around those days. tzset makes the C library
    // read the new TZ value.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void leadBuilding_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("contactAt");  // recorded on the page; invalid = none
        QTest::addColumn<QDateTime>("followUpAt"); // recorded on the page; invalid = none
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // From 1 March a count of 60 days crosses the spring change, and from 1 September it
        // crosses the autumn one. Noon leaves half a day of slack, which shows up code that counts
        // elapsed hours instead of dates.
        const QDateTime winter(QDate(2026, 3, 1), QTime(12, 0));
        const QDateTime autumn(QDate(2026, 9, 1), QTime(12, 0));
        const QDateTime none;
        // Only the id is present, so whatever else a probe shows for this row is a default.
        const QJsonObject empty{{"id", "lead-1"}};
        // Copies the base row and overlays the extra fields; a key already present is replaced.
        // The id stays lead-1 unless extra overrides it.
        auto with = [&empty](const QJsonObject &extra) {
            QJsonObject row = empty;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                row.insert(it.key(), it.value());
            return row;
        };

        QTest::newRow("empty row: identity defaults")
            << empty << winter << none << none << "identity"
            << "Untitled lead|Unclassified|To be confirmed|Unclassified|Location to be confirmed|0|discovered";
        // 1 March plus 180 calendar days is 28 August, still at 12:00. Adding 180 times 24 hours
        // would give 13:00, because summer time starts in between.
        QTest::newRow("empty row: start 180 calendar days later, summary, verified now, client")
            << empty << winter << none << none << "defaults"
            << "2026-08-28 12:00|Client intelligence recorded in the forward opportunity register.|2026-03-01 "
               "12:00|Client not recorded";
        QTest::newRow("blank name reads as untitled")
            << with({{"canonical_name", " "}, {"stage", "pursuing"}, {"estimated_value", 1500.5}}) << winter << none
            << none << "identity"
            << "Untitled lead|Unclassified|To be confirmed|Unclassified|Location to be confirmed|1500.5|pursuing";
        QTest::newRow("empty row: status untouched") << empty << winter << none << none << "status"
                                                     << "none";
        // A next action of blanks counts as missing, so the trimmed notes take its place. In
        // February London time equals UTC, so 09:00Z reads as 09:00.
        QTest::newRow("notes as status at updated_at")
            << with({{"next_action", " "}, {"lead_notes", "  Called the QS  "}, {"updated_at", "2026-02-20T09:00:00Z"}})
            << winter << none << none << "status"
            << "Called the QS @ 2026-02-20 09:00";
        QTest::newRow("next action wins, recorded now without updated_at")
            << with({{"next_action", "Send pack"}, {"lead_notes", "notes"}}) << winter << none << none << "status"
            << "Send pack @ 2026-03-01 12:00";
        QTest::newRow("blank contact: primary contact named after the client")
            << with({{"client_name", " Harbour Estates "}, {"lead_contact_name", "   "}}) << winter << none << none
            << "contact"
            << "Harbour Estates|Company contact route|Organisation route recorded";
        // The blank e-mail adds neither text nor a separator to the route, and the phone number is
        // trimmed.
        QTest::newRow("phone only is the route") << with({{"lead_contact_name", "Jo Bloggs"},
                                                          {"lead_contact_phone", " 0161 496 0000 "},
                                                          {"lead_contact_email", "  "}})
                                                 << winter << none << none << "contact"
                                                 << "Jo Bloggs|Client contact|0161 496 0000";
        // From 7 December to 1 March is 24 + 31 + 28 + 1 = 84 days.
        QTest::newRow("anticipated tender 84 days before the expected start")
            << with({{"expected_start", "2027-03-01"}}) << winter << none << none << "anticipated"
            << "2026-12-07|Tender anticipated|2026-12-07";
        QTest::newRow("manual fit") << empty << winter << none << none << "fit"
                                    << "75";

        // The default start of 28 August less 84 days is 5 June, 96 days after 1 March. That lies
        // past the 60-day limit for Hot and within the 120-day limit for Warm.
        QTest::newRow("no dates at all: default start less 84 days is 96 days ahead")
            << with({{"updated_at", oldUpdate}}) << winter << none << none << "temperature"
            << "Warm";
        // The date is counted from the calendar date of now, and the old update leaves the tender
        // date as the only thing that can decide the temperature.
        const auto tenderIn = [&](int days, const QDateTime &now) {
            return with(
                {{"updated_at", oldUpdate}, {"expected_tender_at", now.date().addDays(days).toString(Qt::ISODate)}});
        };
        QTest::newRow("tender in 60 days, spring") << tenderIn(60, winter) << winter << none << none << "temperature"
                                                   << "Hot";
        // 1 March at noon to the start of 1 May is only 60 days and 11 hours elapsed. Whole
        // elapsed days would give 60 and Hot; counting dates gives 61 and Warm.
        QTest::newRow("tender in 61 days across the spring change")
            << tenderIn(61, winter) << winter << none << none << "temperature"
            << "Warm";
        QTest::newRow("tender in 120 days") << tenderIn(120, winter) << winter << none << none << "temperature"
                                            << "Warm";
        // The limits are inclusive: 60 is still Hot and 120 still Warm, and one day more drops a
        // step.
        QTest::newRow("tender in 121 days") << tenderIn(121, winter) << winter << none << none << "temperature"
                                            << "Cold";
        QTest::newRow("tender in 60 days, autumn") << tenderIn(60, autumn) << autumn << none << none << "temperature"
                                                   << "Hot";
        QTest::newRow("tender in 61 days across the autumn change")
            << tenderIn(61, autumn) << autumn << none << none << "temperature"
            << "Warm";
        // A negative day count also falls under the 60-day limit, so a tender date three days gone
        // does not cool the lead.
        QTest::newRow("tender date passed") << tenderIn(-3, winter) << winter << none << none << "temperature"
                                            << "Hot";
        // A tender 121 days ahead is Cold by itself, so a Warm result can only come from the
        // verification time. Converting to UTC puts the Z suffix on the stored text, which keeps
        // the instant unambiguous.
        const auto verifiedAgo = [&](const QDateTime &now, const QDateTime &verified) {
            return with({{"updated_at", verified.toUTC().toString(Qt::ISODate)},
                         {"expected_tender_at", now.date().addDays(121).toString(Qt::ISODate)}});
        };
        QTest::newRow("121 days, verified 29 days ago")
            << verifiedAgo(winter, calendarDaysLater(winter, -29)) << winter << none << none << "temperature"
            << "Warm";
        QTest::newRow("121 days, verified 31 days ago")
            << verifiedAgo(winter, calendarDaysLater(winter, -31)) << winter << none << none << "temperature"
            << "Cold";
        const QDateTime november(QDate(2026, 11, 10), QTime(12, 0));
        // 30 calendar days before 10 November 12:00 is 11 October 12:00, so 12:30 is inside. The
        // autumn change adds an hour, making the elapsed time 30 days and 30 minutes, which a
        // limit of 30 times 24 hours would reject.
        QTest::newRow("verified just inside 30 calendar days across the autumn change")
            << verifiedAgo(november, QDateTime(QDate(2026, 10, 11), QTime(12, 30))) << november << none << none
            << "temperature"
            << "Warm";

        const QDateTime april(QDate(2026, 4, 10), QTime(12, 0));
        // Cold on its own for the dates used below: the tender is over a year away and the update
        // is old. Hot in the following rows therefore comes from the contact or the follow-up.
        const QJsonObject farTender = with({{"updated_at", oldUpdate}, {"expected_tender_at", "2027-06-01"}});
        QTest::newRow("contact 30 days ago")
            << farTender << april << QDateTime(QDate(2026, 3, 11), QTime(12, 0)) << none << "temperature"
            << "Hot";
        // 10 March to 10 April is 31 dates but 30 days and 23 hours elapsed, so truncating hours
        // would wrongly keep the lead Hot.
        QTest::newRow("contact 31 days ago across the spring change")
            << farTender << april << QDateTime(QDate(2026, 3, 10), QTime(12, 0)) << none << "temperature"
            << "Cold";
        // There is no lower bound on the age of a contact: one dated ahead of now counts as
        // recent.
        QTest::newRow("contact in the future")
            << farTender << april << QDateTime(QDate(2026, 5, 1), QTime(9, 0)) << none << "temperature"
            << "Hot";
        const QDateTime march(QDate(2026, 3, 20), QTime(12, 0));
        QTest::newRow("follow-up 14 days ahead")
            << farTender << march << none << QDateTime(QDate(2026, 4, 3), QTime(23, 0)) << "temperature"
            << "Hot";
        // 4 April 00:30 summer time is 14 days and 11.5 hours after 20 March 12:00, yet it falls
        // on the 15th date, so it is outside the 14-day limit.
        QTest::newRow("follow-up 15 days ahead, just after midnight across the spring change")
            << farTender << march << none << QDateTime(QDate(2026, 4, 4), QTime(0, 30)) << "temperature"
            << "Cold";
        QTest::newRow("follow-up already past")
            << farTender << march << none << QDateTime(QDate(2026, 3, 1), QTime(9, 0)) << "temperature"
            << "Hot";
    }
    void leadBuilding() {
        QFETCH(QJsonObject, row);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, contactAt);
        QFETCH(QDateTime, followUpAt);
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        // Built first because its id is the key for each state entry below.
        const ManualLead built = readLead(row, now);
        LeadRegisterState state;
        state.metadata.insert(built.lead.id, built.metadata);
        // An invalid time means nothing was recorded, so the map gets no entry at all rather than
        // an entry holding an invalid date.
        if (contactAt.isValid())
            state.lastContactAt.insert(built.lead.id, contactAt);
        if (followUpAt.isValid())
            state.nextFollowUpAt.insert(built.lead.id, followUpAt);
        QCOMPARE(probeLead(probe, built, state, now), expected);
    }

    // A missing value defaults to 0, but one that is present and cannot be read as a number, here
    // because of the thousands comma, must throw instead of silently becoming a default.
    void unreadableValueRefusesTheRow() {
        QVERIFY_THROWS_EXCEPTION(
            std::exception, readLead({{"id", "lead-1"}, {"estimated_value", "1,000"}}, QDateTime::currentDateTime()));
    }

    void fitScoreIsClamped() {
        IntelligenceOpportunity lead;
        // The parts add up to 25 + 20 + 20 + 15 + 10 + 20 = 110, and the score is capped at 100.
        lead.fitBreakdown = FitBreakdown{25, 20, 20, 15, 10, 20};
        QCOMPARE(leadDossier(lead, std::nullopt).fitScore, 100);
        QCOMPARE(leadDossier(lead, std::nullopt).client, QStringLiteral("Client to be confirmed"));
        // With no client in the metadata, the relationship signal supplies the name; the
        // placeholder above appears only when that is missing too.
        lead.relationshipSignals = {RelationshipSignal{QStringLiteral("Northgate Homes")}};
        QCOMPARE(leadClient(lead, {}), QStringLiteral("Northgate Homes"));
    }

    // One state is built up step by step, so the order of the steps matters: each check adds a
    // source that takes over from, or extends, what the earlier ones gave.
    void currentStatus() {
        IntelligenceOpportunity lead;
        lead.id = "lead-1";
        LeadRegisterState state;
        QCOMPARE(leadCurrentStatus(lead, state), QStringLiteral("Not contacted · qualification required"));
        state.status.insert(lead.id, QStringLiteral("Awaiting drawings"));
        QCOMPARE(leadCurrentStatus(lead, state), QStringLiteral("Awaiting drawings"));
        // 23:30 UTC on 31 March is 00:30 on 1 April in London, so the label must use the local
        // date. Before this time was set, the status stood without an Updated line.
        state.statusAt.insert(lead.id, QDateTime(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC));
        QCOMPARE(leadCurrentStatus(lead, state), QStringLiteral("Awaiting drawings\nUpdated 1 Apr 2026"));
        LeadActionJournalEntry entry;
        entry.summary = QStringLiteral("Met the client");
        entry.recordedAt = QDateTime(QDate(2026, 4, 2), QTime(10, 0));
        // The stored status is still in place, so this shows the journal entry's summary and date
        // replacing it.
        state.journal.insert(lead.id, {entry});
        QCOMPARE(leadCurrentStatus(lead, state), QStringLiteral("Met the client\nUpdated 2 Apr 2026"));
    }

    // Four leads: two dated (in reverse order of entry), two undated whose names differ in case.
    void searchAndOrder_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        // The undated leads come last even though their derived tender date, 5 June, lies between
        // lead-b's 1 April and lead-a's 1 August: only stored dates count for the order.
        QTest::newRow("no search: dated first, then names ignoring case")
            << QString() << QStringList{"lead-b", "lead-a", "lead-d", "lead-c"};
        QTest::newRow("all blank lists every lead")
            << QStringLiteral("   \t ") << QStringList{"lead-b", "lead-a", "lead-d", "lead-c"};
        // The words match in different fields, Salford in the region and Harbour in the client
        // name, so each word is looked up across the whole lead.
        QTest::newRow("two mixed-case words, extra blanks, any order")
            << QStringLiteral("  SALFORD   harbour ") << QStringList{"lead-a"};
        QTest::newRow("unassigned finds leads without an owner")
            << QStringLiteral("unassigned") << QStringList{"lead-b", "lead-d", "lead-c"};
        // On 1 March lead-b's tender is 31 days off and Hot, lead-a's is 153 days off and Cold,
        // and the undated leads are 96 days off and Warm.
        QTest::newRow("hot finds the hot lead") << QStringLiteral("Hot") << QStringList{"lead-b"};
        QTest::newRow("owner name") << QStringLiteral("priya") << QStringList{"lead-a"};
        QTest::newRow("value without decimals") << QStringLiteral("1250000") << QStringList{"lead-c"};
        // The first word alone would find lead-a; every word has to match.
        QTest::newRow("nothing matches") << QStringLiteral("harbour zzz") << QStringList{};
    }
    void searchAndOrder() {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        LeadRegisterState state;
        QList<IntelligenceOpportunity> visible;
        // The metadata goes into the state as well as the lead into the list, because the client
        // name that the search must find is kept there.
        const auto add = [&](const QJsonObject &row) {
            const ManualLead built = readLead(row, now);
            state.metadata.insert(built.lead.id, built.metadata);
            visible << built.lead;
        };
        add({{"id", "lead-a"},
             {"canonical_name", "Quay offices"},
             {"client_name", "Harbour Estates"},
             {"region", "Salford"},
             {"expected_tender_at", "2026-08-01"},
             {"updated_at", oldUpdate}});
        add({{"id", "lead-b"},
             {"canonical_name", "Mill conversion"},
             {"expected_tender_at", "2026-04-01"},
             {"updated_at", oldUpdate}});
        add({{"id", "lead-c"},
             {"canonical_name", "zephyr school"},
             {"estimated_value", 1250000.4},
             {"updated_at", oldUpdate}});
        add({{"id", "lead-d"}, {"canonical_name", "Abbey depot"}, {"updated_at", oldUpdate}});
        // The other three leads have no owner entry, which is what the search for unassigned
        // matches.
        state.owners.insert("lead-a", QStringLiteral("Priya Shah"));
        QStringList ids;
        for (const auto &lead : listedLeads(visible, search, state, now))
            ids << lead.id;
        QCOMPARE(ids, listed);
    }

    // The option label adds the e-mail after the name to tell members apart in a choice, while the
    // owner name is the shorter form without it.
    void ownerLabels_data() {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("invited");
        QTest::addColumn<bool>("signedInSelf");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("owner");
        // A member without a name is already shown by the invited e-mail, never the placeholder.
        QTest::newRow("nameless member with invited e-mail")
            << QString() << QStringLiteral(" sam@example.test ") << false << QStringLiteral("sam@example.test")
            << QStringLiteral("sam@example.test");
        QTest::newRow("placeholder without any e-mail")
            << QString() << QString() << false << QStringLiteral("User ab12cd34") << QStringLiteral("User ab12cd34");
        // The placeholder takes the first eight characters of the user id. The signed-in e-mail
        // follows it in the option but replaces it entirely as the owner name.
        QTest::newRow("own membership takes the signed-in e-mail")
            << QString() << QString() << true << QStringLiteral("User ab12cd34 · me@example.test")
            << QStringLiteral("me@example.test");
        QTest::newRow("named member keeps the name as owner")
            << QStringLiteral("Priya Shah") << QStringLiteral("priya@example.test") << false
            << QStringLiteral("Priya Shah · priya@example.test") << QStringLiteral("Priya Shah");
        QTest::newRow("e-mail equal to the name is not repeated")
            << QStringLiteral("priya@example.test") << QStringLiteral("priya@example.test") << false
            << QStringLiteral("priya@example.test") << QStringLiteral("priya@example.test");
    }
    void ownerLabels() {
        QFETCH(QString, storedName);
        QFETCH(QString, invited);
        QFETCH(bool, signedInSelf);
        QFETCH(QString, option);
        QFETCH(QString, owner);
        WorkspaceMember member;
        member.id = "m-1";
        member.userId = "ab12cd34-0000-4000-8000-000000000000";
        // An empty column leaves the field unset, so the rows test an absent value rather than an
        // empty one.
        if (!storedName.isEmpty())
            member.storedDisplayName = storedName;
        if (!invited.isEmpty())
            member.invitedEmail = invited;
        // Left at its defaults, the user does not match the member's id, so no signed-in e-mail is
        // used. With the same id, the padded address must come out trimmed.
        preconstruction::SignedInUser user;
        if (signedInSelf)
            user = {member.userId, QStringLiteral(" me@example.test ")};
        QCOMPARE(leadOwnerOptionLabel(member, user), option);
        QCOMPARE(leadOwnerDisplayName(member, user), owner);
    }
};

} // namespace

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestLeadRegisterRules)
#include "test_lead_register_rules.moc"
