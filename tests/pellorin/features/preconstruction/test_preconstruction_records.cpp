// Lead and tender records as the lists and dashboards read them: defaults, contact routes, the
// contact marker in journal texts, the app's local copies, tender summaries with their deadline,
// revision and bid gate rules, and the priority order of tenders. Run in London time so that local
// midnights and clock changes are real.

#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/manual_lead_row.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/preconstruction/domain/tender_row.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <random>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Text that does not parse gives an empty object rather than a failure, so a typing slip in a
// fixture shows up as a row of defaults and not as a parse error.
QJsonObject recordsJson(const char *text) { return QJsonDocument::fromJson(text).object(); }

// Stands in for the clock wherever a reader needs a fallback time. It is given in UTC, so its
// value does not depend on the zone that initTestCase sets later, after this constant has been
// built.
const QDateTime recordsNow = QDateTime(QDate(2026, 6, 1), QTime(9, 0), Qt::UTC);

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to fill the
// table for the slot of the same name. The column names there must match the QFETCH names in the
// test.
class TestPreconstructionRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other slots and their tables. tzset makes the C library read
    // TZ again; without it the local times built below could still follow the zone of the machine.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // The margin read answers only for tenders the member may see the margin of; only those are
    // marked, so a page never sends back a margin it was not shown.
    void tenderMarginsMarkWhatTheReadAnswered() {
        // There are four cases: a margin answered with a number, one answered with null, a row
        // that carries its own 9.5 but gets no answer, and a row with neither.
        const QJsonArray rows{QJsonObject{{"id", "t-shown"}}, QJsonObject{{"id", "t-null"}},
                              QJsonObject{{"id", "t-hidden"}, {"tender_margin", 9.5}}, QJsonObject{{"id", "t-bare"}}};
        const QJsonArray margins{QJsonObject{{"tender_id", "t-shown"}, {"tender_margin", 12.5}},
                                 QJsonObject{{"tender_id", "t-null"}, {"tender_margin", QJsonValue()}}};
        const QJsonArray merged = withTenderMargins(rows, margins);
        QCOMPARE(merged.at(0).toObject(),
                 (QJsonObject{{"id", "t-shown"}, {"tender_margin", 12.5}, {"margin_visible", true}}));
        // An answered null is still an answer: the tender is marked visible although no margin has
        // been entered.
        QCOMPARE(merged.at(1).toObject(),
                 (QJsonObject{{"id", "t-null"}, {"tender_margin", QJsonValue()}, {"margin_visible", true}}));
        // The 9.5 already in the row is replaced by null and no margin_visible key is added, so an
        // unanswered figure does not get through the merge.
        QCOMPARE(merged.at(2).toObject(), (QJsonObject{{"id", "t-hidden"}, {"tender_margin", QJsonValue()}}));
        // A row without a margin column does not gain one, which keeps "not loaded" apart from
        // "loaded as null".
        QCOMPARE(merged.at(3).toObject(), (QJsonObject{{"id", "t-bare"}}));
        QList<bool> visible;
        // Reading the merged rows back shows that a missing margin_visible counts as false, so the
        // last two rows come out as not visible.
        for (const TenderRegisterRow &row : TenderRegisterRow::fromRows(merged))
            visible << row.marginVisible;
        QCOMPARE(visible, (QList<bool>{true, true, false, false}));
    }

    void leadSummaryReadsDefaults_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("expected"); // name, client, workstream, region, contact route, stage, origin
        // A column holding just spaces counts as blank, the same as an empty one. Region is left
        // out of this row altogether and ends in the same default as the blank sector.
        QTest::newRow("blank columns")
            << R"({"id":"a","canonical_name":"  ","client_name":"","sector":" ","lead_contact_name":" "})"
            << QStringList{"Untitled lead", "Client to be confirmed",   "Unclassified",
                           "Unclassified",  "Contact route to confirm", "discovered",
                           "ai_discovered"};
        QTest::newRow("phone only, trimmed")
            << R"({"id":"a","canonical_name":"Mill","lead_contact_phone":" 0161 ","stage":"pursuing","origin":"imported"})"
            << QStringList{"Mill",    "Client to be confirmed", "Unclassified", "Unclassified", "0161", "pursuing",
                           "imported"};
        // The parts are joined as name, phone, e-mail with " · " between them. The row lists them
        // in another order to show that the order of the columns plays no part.
        QTest::newRow("full contact route in order")
            << R"({"id":"a","lead_contact_email":"e@x","lead_contact_name":"Nia","lead_contact_phone":"1","sector":"Health","region":"North"})"
            << QStringList{"Untitled lead", "Client to be confirmed", "Health", "North", "Nia · 1 · e@x",
                           "discovered",    "ai_discovered"};
    }
    void leadSummaryReadsDefaults() {
        QFETCH(QString, row);
        QFETCH(QStringList, expected);
        const PotentialLeadSummary s = PotentialLeadSummary::fromRow(recordsJson(row.toUtf8()));
        QCOMPARE((QStringList{s.name, s.client, s.workstream, s.region, s.contactRoute, s.stage, s.origin}), expected);
    }

    void leadSummaryTakesOwnerAndLatestAction() {
        // The value is stored as text here and must still read as the number 2500.5.
        const QJsonObject row = recordsJson(R"({"id":" lead-1 ","owner_member_id":"m1","estimated_value":"2500.5"})");
        const PotentialLeadSummary s = PotentialLeadSummary::fromRow(row, {{"m1", "Ola Owner"}});
        QCOMPARE(s.id, QStringLiteral(" lead-1 ")); // ids are not trimmed
        QCOMPARE(s.value, 2500.5);
        // The name comes from the map passed to fromRow, looked up by owner_member_id. Without the
        // map, as on the next line, the owner stays unset instead of showing the raw id.
        QCOMPARE(s.ownerName, std::optional<QString>("Ola Owner"));
        QCOMPARE(PotentialLeadSummary::fromRow(row).ownerName, std::nullopt);

        // No latest action leaves the summary as it was; nothing is cleared.
        QCOMPARE(s.withLatestAction(std::nullopt), s);
        // This entry has no recorded_at, so it takes recordsNow, and its blank summary turns into
        // the default wording. Both then pass through withLatestAction into the lead summary.
        const LeadActionJournalEntry blank = LeadActionJournalEntry::fromRow(
            recordsJson(R"({"id":"j","summary":"  ","activity_type":"contact","due_at":"2026-06-03T10:00:00Z"})"),
            recordsNow);
        const PotentialLeadSummary withAction = s.withLatestAction(blank);
        QCOMPARE(withAction.latestActionSummary, std::optional<QString>("Lead action updated"));
        QCOMPARE(withAction.latestActionAt, std::optional<QDateTime>(recordsNow));
        QVERIFY(blank.contacted);
        // The due time becomes the next follow-up. It is compared in UTC because London is on
        // summer time in June, where the same moment reads 11:00.
        QCOMPARE(withAction.nextFollowUpAt->toUTC().time(), QTime(10, 0));

        // A blank name does not erase the owner already known. A real name replaces it, trimmed: "
        // Ben  " is kept as "Ben".
        QCOMPARE(s.withOwnerName(QString("   ")), s);
        QCOMPARE(s.withOwnerName(QString("Ola Owner")), s);
        QCOMPARE(s.withOwnerName(QString("  Ben  ")).ownerName, std::optional<QString>("Ben"));
    }

    void ownerNames_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");
        // All three columns are filled in, so this row fixes the precedence: display name, then
        // invited e-mail, then job title. The rows below blank them one after another to reach the
        // next choice.
        QTest::newRow("display name") << R"({"display_name":" Dee ","invited_email":"d@x","job_title":"QS"})"
                                      << "Dee";
        QTest::newRow("invited e-mail") << R"({"display_name":" ","invited_email":"d@x"})"
                                        << "d@x";
        QTest::newRow("job title") << R"({"display_name":"","invited_email":" ","job_title":"Estimator"})"
                                   << "Estimator";
        QTest::newRow("nothing") << R"({"display_name":""})"
                                 << "";
    }
    void ownerNames() {
        QFETCH(QString, member);
        QFETCH(QString, expected);
        // value_or folds "no name" into an empty string so that one text column can hold the
        // expected result. The check therefore does not tell an unset name from an empty one.
        QCOMPARE(leadOwnerName(recordsJson(member.toUtf8())).value_or(QString()), expected);
    }

    void leadStatusNeedsAPhoneOrAnEmail_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone, no e-mail") << "0161"
                                          << ""
                                          << "contactable_lead";
        QTest::newRow("e-mail only") << ""
                                     << "a@b"
                                     << "contactable_lead";
        // Spaces do not count as a contact route, so a lead with just blanks in both columns stays
        // in the research queue.
        QTest::newRow("blank") << "  "
                               << " "
                               << "research_queue";
    }
    void leadStatusNeedsAPhoneOrAnEmail() {
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        QCOMPARE(leadStatusFor(phone, email), expected);
    }

    void contactMarker_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("name"); // empty: none
        // The marker sits on a line of its own after the text. Decoding removes the marker and the
        // line break before it, so the summary is "Called" with nothing trailing.
        QTest::newRow("marker") << "Called\n[[pellorin-contact:TmlhbSBCb3dlbg==]]"
                                << "Called"
                                << "Niam Bowen";
        // One marker is taken off, the one at the end. The earlier one stays in the summary as
        // ordinary text.
        QTest::newRow("last marker wins") << "a\n[[pellorin-contact:QQ==]]\n[[pellorin-contact:Qg==]]"
                                          << "a\n[[pellorin-contact:QQ==]]"
                                          << "B";
        // From here to the end of the table nothing is decoded, and the text must come back whole:
        // a marker that cannot be read is kept in view instead of being cut away with its content
        // lost.
        QTest::newRow("ends with brackets, no marker") << "See [[note]]"
                                                       << "See [[note]]"
                                                       << "";
        QTest::newRow("marker not at the end") << "x\n[[pellorin-contact:QQ==]] later"
                                               << "x\n[[pellorin-contact:QQ==]] later"
                                               << "";
        QTest::newRow("not base64url") << "x\n[[pellorin-contact:**]]"
                                       << "x\n[[pellorin-contact:**]]"
                                       << "";
        // The + and / of standard base64 are refused, as the marker uses the URL alphabet, which
        // has - and _ in their place.
        QTest::newRow("standard alphabet refused") << "x\n[[pellorin-contact:+/8=]]"
                                                   << "x\n[[pellorin-contact:+/8=]]"
                                                   << "";
        // The payload passes the alphabet check, so this row reaches the later step, where the
        // decoded bytes must also be valid UTF-8.
        QTest::newRow("invalid UTF-8") << "x\n[[pellorin-contact:_w==]]"
                                       << "x\n[[pellorin-contact:_w==]]"
                                       << "";
    }
    void contactMarker() {
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QFETCH(QString, name);
        const DecodedLeadActivity decoded = decodeLeadActivitySummary(text);
        QCOMPARE(decoded.summary, summary);
        QCOMPARE(decoded.contactName.value_or(QString()), name);
    }

    void contactMarkerRoundTrips() {
        // Letters outside ASCII show that the name goes through UTF-8 on the way in and out. The
        // spaces put round it in the next line must be gone after decoding.
        const QString name = QStringLiteral("Zoë Ó Briain ✓");
        const QString encoded = encodeLeadActivitySummary("Site walk", QString("  " + name + " "));
        QVERIFY(encoded.startsWith("Site walk\n[[pellorin-contact:"));
        // These two characters belong to the standard alphabet, which the decoder refuses, so an
        // encoder that wrote them would lose the name on reading.
        QVERIFY(!encoded.contains('+') && !encoded.contains('/'));
        QCOMPARE(decodeLeadActivitySummary(encoded).contactName, std::optional<QString>(name));
        QCOMPARE(decodeLeadActivitySummary(encoded).summary, QStringLiteral("Site walk"));
        // A blank name, like no name at all, adds no marker, so the text is stored exactly as
        // typed.
        QCOMPARE(encodeLeadActivitySummary("Site walk", QString("   ")), QStringLiteral("Site walk"));
        QCOMPARE(encodeLeadActivitySummary("Site walk", std::nullopt), QStringLiteral("Site walk"));
    }

    void localJournalCopy_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "lead:id:summary" per entry, in order
        // Damage inside a list costs just the damaged item: the 7 is skipped and the entries on
        // both sides are kept. An entry without an id gets a fixed placeholder id.
        QTest::newRow("number among objects") << R"({"l1":[{"id":"a","summary":"One"},7,{"summary":" "}]})"
                                              << QStringList{"l1:a:One", "l1:local-journal-entry:Lead action updated"};
        QTest::newRow("null list") << R"({"l1":null})" << QStringList{};
        QTest::newRow("not JSON") << "{nope" << QStringList{};
        QTest::newRow("not an object") << "[1,2]" << QStringList{};
        // Damage at the level of a lead costs the whole copy: "l2" holds text instead of a list,
        // and the good entry under "l1" is dropped with it. A null list, as above, is not treated
        // this way.
        QTest::newRow("value that is not a list") << R"({"l1":[{"id":"a"}],"l2":"x"})" << QStringList{};
        QTest::newRow("blank") << "  " << QStringList{};
    }
    void localJournalCopy() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList got;
        const LeadJournalMap journal = leadJournalFromText(text, recordsNow);
        // Entries are flattened to text, so a lead with an empty list and a lead that is absent
        // look the same here.
        for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
            for (const LeadActionJournalEntry &e : it.value()) {
                got.append(it.key() + ":" + e.id + ":" + e.summary);
            }
        }
        QCOMPARE(got, expected);
    }

    void localCopiesRoundTrip() {
        // One entry is in UTC and the other in local time, to show that both kinds come back as
        // the same moments.
        LeadActionJournalEntry utc{"a", "Called", recordsNow, std::nullopt, true, QString("Nia")};
        // The first time is half an hour before the clocks go forward on 29 March 2026, the second
        // is a midnight in summer time. Their offsets differ, 0 and +1 hour, so writing local
        // times as if they were UTC would move the second by an hour.
        LeadActionJournalEntry local{
            "b",   "Wrote",     QDateTime(QDate(2026, 3, 29), QTime(0, 30)), QDateTime(QDate(2026, 4, 2), QTime(0, 0)),
            false, std::nullopt};
        const LeadJournalMap journal{{"l1", {utc, local}}};
        const QString text = leadJournalText(journal);
        // The closing quote is left out on purpose of the match: what follows the seconds, such as
        // a fraction or a zone, is not fixed by this check.
        QVERIFY(text.contains("\"recorded_at\":\"2026-06-01T09:00:00"));
        QCOMPARE(leadJournalFromText(text, recordsNow), journal);

        const LeadOwnerMap owners{{"l1", "m1"}, {"l2", "m2"}};
        QCOMPARE(leadOwnersFromText(leadOwnersText(owners)), owners);
        // Null and empty owners are dropped, while a number is kept as its text, so 5 becomes "5".
        // One odd value does not empty the map, unlike a value that is not a list in the journal
        // copy.
        QCOMPARE(leadOwnersFromText(R"({"l1":"m1","l2":null,"l3":"","l4":5})"),
                 (LeadOwnerMap{{"l1", "m1"}, {"l4", "5"}}));
        QCOMPARE(leadOwnersFromText("[]"), LeadOwnerMap{});
    }

    void tenderSummary_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("won with project is not live") << R"({"id":"t","status":"won","won_project_id":"p"})"
                                                      << "live"
                                                      << "false";
        // The project id is a single space, which counts as none. A won tender stays live until it
        // really has a project to continue in.
        QTest::newRow("won without project is live") << R"({"id":"t","status":"won","won_project_id":" "})"
                                                     << "live"
                                                     << "true";
        QTest::newRow("no status reads approved to contact, live") << R"({"id":"t"})"
                                                                   << "status+live"
                                                                   << "approved_to_contact true";
        QTest::newRow("withdrawn") << R"({"id":"t","status":"withdrawn"})"
                                   << "live"
                                   << "false";
        // Return and submission both fall on 4 May and the lead gives 8 May, so the lead's date is
        // taken. It has no time, so it reads as local midnight, and the ISO text carries no Z.
        QTest::newRow("submitted on submission day takes the lead's date")
            << R"({"status":"submitted","tender_return_at":"2026-05-04T16:00:00Z","submitted_at":"2026-05-04T09:00:00Z","intelligence_opportunities":{"tender_date":"2026-05-08"}})"
            << "returnDate"
            << "2026-05-08T00:00:00";
        // The lead's date is the day of submission too, so it offers no other day and the more
        // exact 16:00 return time is kept. The same rule is reached here with a won tender.
        QTest::newRow("lead's date on submission day keeps the return time")
            << R"({"status":"won","tender_return_at":"2026-05-04T16:00:00Z","submitted_at":"2026-05-04T09:00:00Z","intelligence_opportunities":{"tender_date":"2026-05-04"}})"
            << "returnDate"
            << "2026-05-04T16:00:00Z";
        // The dates are those of the first submitted row; just the status differs. A tender not
        // yet submitted keeps its own return time whatever the lead says.
        QTest::newRow("open tender keeps its return time")
            << R"({"status":"received","tender_return_at":"2026-05-04T16:00:00Z","submitted_at":"2026-05-04T09:00:00Z","intelligence_opportunities":{"tender_date":"2026-05-08"}})"
            << "returnDate"
            << "2026-05-04T16:00:00Z";
        // Midnight exists on this day, as the London clocks jump at 01:00, so the date can be
        // turned into a local time without moving.
        QTest::newRow("no return time takes the lead's date")
            << R"({"intelligence_opportunities":{"tender_date":"2026-03-29"}})"
            << "returnDate"
            << "2026-03-29T00:00:00";
        QTest::newRow("neither") << R"({"intelligence_opportunities":null})"
                                 << "returnDate"
                                 << "";
        // The phrase is found inside a longer text with a leading space, so it is searched for and
        // not compared whole. A revision lifts progress to at least 0.9: 0.5 becomes 0.9, while
        // 0.95 below is already higher and stays.
        QTest::newRow("reopened at 0.5 reads 0.9")
            << R"({"status":"estimating","progress":0.5,"follow_up_status":" Reopened for revision by client"})"
            << "progress"
            << "0.9";
        QTest::newRow("reopened at 0.95 keeps it")
            << R"({"status":"estimating","progress":0.95,"follow_up_status":"Reopened for revision"})"
            << "progress"
            << "0.95";
        // A submitted tender is no longer in a revision, so the 0.9 floor does not apply even
        // though the phrase is there. Progress stored as text is read as a number.
        QTest::newRow("submitted keeps its progress")
            << R"({"status":"submitted","progress":"0.4","follow_up_status":"Reopened for revision"})"
            << "progress"
            << "0.4";
        QTest::newRow("phrase in lower case is no revision")
            << R"({"status":"estimating","progress":0.4,"follow_up_status":"reopened for revision"})"
            << "progress"
            << "0.4";
        // For a tender of external origin a "bid" decision counts just when someone is named as
        // approver, and a blank name is nobody. The gate then reads as not requested.
        QTest::newRow("external bid without approver")
            << R"({"origin":"external","bid_gate_status":"bid","approver_name":" "})"
            << "bidGate"
            << "not_requested";
        QTest::newRow("external bid with approver")
            << R"({"origin":"external","bid_gate_status":"bid","approver_name":"Ann"})"
            << "bidGate"
            << "bid";
        // The approver rule depends on the origin: with this one the stored decision stands
        // without a name.
        QTest::newRow("lead's tender at bid without approver") << R"({"origin":"pellorin","bid_gate_status":"bid"})"
                                                               << "bidGate"
                                                               << "bid";
        // The half is rounded up, so the probability is held as a whole number.
        QTest::newRow("probability 62.5 reads 63") << R"({"master_programme_probability":62.5})"
                                                   << "probability"
                                                   << "63";
        // Provisional comes from the programme status alone and does not need a probability.
        QTest::newRow("no probability") << R"({"master_programme_status":"provisional"})"
                                        << "probability+provisional"
                                        << "none true";
        // The blank name falls back to the lead's canonical_name, and workstream and region come
        // from the lead's sector and region.
        QTest::newRow("blank name takes the lead's")
            << R"({"tender_name":" ","intelligence_opportunities":{"canonical_name":"Mill Lane","sector":"Health","region":"North"}})"
            << "name+workstream+region"
            << "Mill Lane Health North";
        QTest::newRow("no names") << R"({"client_name":" "})"
                                  << "name+client"
                                  << "Untitled tender Client not recorded";
    }
    void tenderSummary() {
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const PreconstructionTenderSummary s = PreconstructionTenderSummary::fromRow(recordsJson(row.toUtf8()));
        // The ISO text ends in Z for a UTC time and has no suffix for a local one, so the expected
        // strings also check which kind of time was produced. No date gives an empty string.
        const auto iso = [](const std::optional<QDateTime> &t) { return t ? t->toString(Qt::ISODate) : QString(); };
        // Each entry is worked out for each row and the field column picks one. A field name that
        // is not a key here yields an empty string, which would pass unnoticed beside an empty
        // expected value.
        const QMap<QString, QString> fields{
            {"live", s.isLive() ? "true" : "false"},
            {"status+live", s.status + (s.isLive() ? " true" : " false")},
            {"returnDate", iso(s.returnDate)},
            {"progress", QString::number(s.progress)},
            {"bidGate", s.bidGateStatus},
            {"probability", s.masterProgrammeProbability ? QString::number(*s.masterProgrammeProbability) : "none"},
            {"probability+provisional",
             (s.masterProgrammeProbability ? QString::number(*s.masterProgrammeProbability) : "none") +
                 (s.isProvisional() ? " true" : " false")},
            {"name+workstream+region", s.name + " " + s.workstream + " " + s.region},
            {"name+client", s.name + " " + s.client},
        };
        QCOMPARE(fields.value(field), expected);
    }

    // The register's rows are read once at the repository; what a column may hold and still be read.
    void registerRows_data() {
        // This flag picks the reader, lead or tender. Words in the row names then pick which
        // columns are checked, so renaming a row can move it to another branch of the test.
        QTest::addColumn<bool>("isLead");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tender: text margin reads as a number, blank name as none")
            << false << R"({"id":"t","tender_margin":"7.5","tender_name":"  ","tender_value":250000})"
            << "t 7.5 none 250000";
        // A missing margin is "none", but a missing value is 0: the margin is optional and the
        // value is a plain number.
        QTest::newRow("tender: no margin, no value") << false << R"({"id":"t","tender_margin":null})"
                                                     << "t none none 0";
        QTest::newRow("tender: unreadable return time is none, a zoneless one stays local")
            << false << R"({"id":"t","tender_return_at":"not a date","received_at":"2026-05-04T09:30:00"})"
            << "return none, received 2026-05-04T09:30:00 zoneless";
        // The column holds JSON as text inside JSON, hence the doubled escapes. The nested object
        // is kept as compact text, {"b":1}, and the number becomes "2".
        QTest::newRow("tender: workflow stored as JSON text, nested entries as compact JSON")
            << false << "{\"id\":\"t\",\"workflow_exceptions\":\"{\\\"a\\\":{\\\"b\\\":1},\\\"c\\\":2}\"}"
            << "a={\"b\":1};c=2";
        QTest::newRow("tender: workflow that is not an object reads empty")
            << false << R"({"id":"t","workflow_exceptions":"[1]"})"
            << "";
        QTest::newRow("lead: text value, blank texts none, date-only start")
            << true
            << R"({"id":"l","estimated_value":"125000","canonical_name":" ","owner_member_id":"","expected_start":"2026-09-01","stage":" pursuing "})"
            << "l 125000 none none 2026-09-01 pursuing";
        // Stage is a plain text, not an optional, so a missing one is empty. The expected line
        // therefore ends with the space that join puts before it.
        QTest::newRow("lead: missing columns") << true << R"({"id":"l"})"
                                               << "l none none none none ";
        // The stamp must keep its text unchanged and also give whole microseconds: 1777887000
        // seconds and 123456 microseconds. A QDateTime holds milliseconds, so going through one
        // would lose the final 456.
        QTest::newRow("lead: revision stamp kept to the microsecond, flag read")
            << true << R"({"id":"l","updated_at":"2026-05-04T09:30:00.123456+00:00","action_listed":true})"
            << "2026-05-04T09:30:00.123456+00:00 1777887000123456 listed";
    }
    void registerRows() {
        QFETCH(bool, isLead);
        QFETCH(QString, row);
        QFETCH(QString, expected);
        const QJsonObject stored = recordsJson(row.toUtf8());
        const auto text = [](const std::optional<QString> &value) { return value.value_or("none"); };
        const auto number = [](const std::optional<double> &value) {
            // Twelve digits keep large sums in plain form; the default of six would write 1234567
            // as 1.23457e+06.
            return value ? QString::number(*value, 'g', 12) : QString("none");
        };
        if (isLead) {
            const ManualLeadRow lead = ManualLeadRow::fromRow(stored);
            const QString tag = QTest::currentDataTag();
            // The stamp row checks other columns than the rest of the leads and returns early, so
            // it does not reach the joined comparison below.
            if (tag.contains("stamp")) {
                // QVERIFY leaves the test when it fails, so the stamp is not dereferenced when it
                // could not be read.
                QVERIFY(lead.updatedAt);
                QCOMPARE(lead.updatedAt->raw() + " " + QString::number(lead.updatedAt->utcMicroseconds()) +
                             (lead.actionListed ? " listed" : ""),
                         expected);
                return;
            }
            QCOMPARE(QStringList({lead.id, number(lead.estimatedValue), text(lead.name), text(lead.ownerMemberId),
                                  lead.expectedStart ? lead.expectedStart->toString(Qt::ISODate) : "none", lead.stage})
                         .join(' '),
                     expected);
            return;
        }
        const TenderRegisterRow tender = TenderRegisterRow::fromRow(stored);
        const QString tag = QTest::currentDataTag();
        if (tag.contains("workflow")) {
            QStringList entries;
            for (auto it = tender.workflow.cbegin(); it != tender.workflow.cend(); ++it) {
                entries << it.key() + "=" + it.value();
            }
            QCOMPARE(entries.join(';'), expected);
        } else if (tag.contains("return time")) {
            QVERIFY(tender.receivedAt);
            // hadZone reports whether the stored text named a zone. The received time did not, and
            // its clock reading of 09:30 must come back unshifted.
            QCOMPARE(QString("return ") + (tender.returnAt ? "read" : "none") + ", received " +
                         tender.receivedAt->toDateTime().toString(Qt::ISODate) +
                         (tender.receivedAt->hadZone() ? " zoned" : " zoneless"),
                     expected);
        } else {
            QCOMPARE(QStringList(
                         {tender.id, number(tender.margin), text(tender.name), QString::number(tender.value, 'g', 12)})
                         .join(' '),
                     expected);
        }
    }

    void tenderValueMustBeANumber_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("number") << QJsonValue(12.5) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        // Text is refused even when it spells a number, unlike the margin, where "7.5" is read. A
        // wrong type in the value raises an error instead of counting as 0.
        QTest::newRow("text of a number") << QJsonValue("12") << true;
        QTest::newRow("flag") << QJsonValue(true) << true;
    }
    void tenderValueMustBeANumber() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, refused);
        const QJsonObject row{{"id", "t"}, {"tender_value", value}};
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(std::exception, TenderRegisterRow::fromRow(row));
        } else {
            QCOMPARE(TenderRegisterRow::fromRow(row).value, value.toDouble());
        }
    }

    void revisionCycleNeedsTheExactPhrase_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("followUp");
        QTest::addColumn<bool>("expected");
        QTest::newRow("reopened") << "estimating"
                                  << "Reopened for revision (v2)" << true;
        QTest::newRow("submitted") << "submitted"
                                   << "Reopened for revision" << false;
        QTest::newRow("lower case") << "estimating"
                                    << "reopened for revision" << false;
        QTest::newRow("none") << "estimating"
                              << "" << false;
    }
    void revisionCycleNeedsTheExactPhrase() {
        QFETCH(QString, status);
        QFETCH(QString, followUp);
        QFETCH(bool, expected);
        QJsonObject row{{"status", status}};
        // An empty text leaves the column out, so the last row of the table tests a missing
        // follow-up status and not an empty one.
        if (!followUp.isEmpty()) {
            row.insert("follow_up_status", followUp);
        }
        QCOMPARE(PreconstructionTenderSummary::fromRow(row).isRevisionCycle(), expected);
    }

    // Live tenders before archived ones; within each, dated before undated, earlier first, then the
    // name without regard to case.
    void priorityOrderOverAShuffledFixture() {
        QJsonArray rows;
        // Builds a tender and, as a side effect, appends its JSON to rows, so the summaries and
        // the listing's input come from the same data. A further call would add a further row to
        // both.
        const auto t = [&rows](const char *id, const char *name, const char *status, const char *returnAt) {
            QJsonObject row{{"id", id}, {"tender_name", name}, {"status", status}};
            // No return time means that the column is left out, which makes the tender undated.
            if (*returnAt) {
                row.insert("tender_return_at", returnAt);
            }
            // Tenders 5 and 9 are both won. The project id given to 9 alone is what archives it,
            // while 5 stays live.
            if (QByteArray(id) == "9") {
                row.insert("won_project_id", "p");
            }
            rows.append(row);
            return PreconstructionTenderSummary::fromRow(row);
        };
        // Tenders 3 and 4 share a return time, so the name decides: "apple" comes before "Banana",
        // which a comparison by character code would turn round. Tender 10 is last although its
        // name is first in the alphabet, since being archived and undated weighs more.
        const QList<PreconstructionTenderSummary> expected{
            t("1", "alpha", "received", "2026-03-29T00:30:00Z"), // the night the clocks change
            t("2", "Beta", "estimating", "2026-03-29T01:30:00Z"),
            t("3", "apple", "submitted", "2026-04-02T12:00:00Z"),
            t("4", "Banana", "received", "2026-04-02T12:00:00Z"),
            t("5", "cherry", "won", ""),
            t("6", "Damson", "received", ""),
            t("7", "elder", "lost", "2026-01-10T12:00:00Z"),
            t("8", "Fig", "withdrawn", "2026-02-10T12:00:00Z"),
            t("9", "grape", "won", "2026-01-01T12:00:00Z"),
            t("10", "Aardvark", "lost", ""),
        };
        // The won tender that already continues as a project (9) sorts with the archived ones.
        QList<PreconstructionTenderSummary> shuffled = expected;
        QList<QString> want;
        // The numbers are positions in the list above. Position 8, tender 9, moves ahead of 6 and
        // 7 because it is archived and its date, 1 January, is the earliest of that group. The
        // resulting ids are 1 to 6, then 9, 7, 8, 10.
        for (const auto &s : {0, 1, 2, 3, 4, 5, 8, 6, 7, 9}) {
            want.append(expected[s].id);
        }
        // The seed is fixed, so a failing round comes up again when the test is repeated with the
        // same standard library.
        std::mt19937 random(45);
        for (int round = 0; round < 20; ++round) {
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            // The comparison is three-way and std::sort needs a strict "less than"; accepting 0 as
            // well would break its rules. No two tenders here tie, so a single order is right
            // whatever the shuffle.
            std::sort(shuffled.begin(), shuffled.end(),
                      [](const auto &a, const auto &b) { return compareTenderPriority(a, b) < 0; });
            QList<QString> got;
            for (const auto &s : shuffled) {
                got.append(s.id);
            }
            QCOMPARE(got, want);

            // The listing's own sort agrees.
            QList<QJsonValue> order(rows.begin(), rows.end());
            // A copy is shuffled, with the same generator running on, so the listing gets a
            // different starting order from the one the summaries had.
            std::shuffle(order.begin(), order.end(), random);
            QJsonArray shuffledRows;
            for (const QJsonValue &row : order) {
                shuffledRows.append(row);
            }
            got.clear();
            for (const auto &s : sortedTenderSummaries(shuffledRows)) {
                got.append(s.id);
            }
            QCOMPARE(got, want);
        }
        // A tender compared with itself must give 0, or the strict "less than" used in the sort
        // above would not hold.
        QCOMPARE(compareTenderPriority(expected[0], expected[0]), 0);
    }

    void tenderEventDefaults() {
        // An unreadable time falls back to the time passed in, just as the blank type and summary
        // fall back to their defaults, so the event is kept and not dropped.
        const auto blank = PreconstructionTenderEvent::fromRow(
            recordsJson(R"({"event_type":" ","summary":"","recorded_at":"bad"})"), recordsNow);
        QCOMPARE(blank, (PreconstructionTenderEvent{"update", "Tender updated.", recordsNow}));
        const auto kept = PreconstructionTenderEvent::fromRow(
            recordsJson(R"({"event_type":"tender_won","summary":"Won.","recorded_at":"2026-05-01T10:00:00+01:00"})"),
            recordsNow);
        // QDateTime compares moments, so 10:00 at +01:00 equals 09:00 UTC whichever zone the value
        // carries. The next line is needed to show that it was really converted to UTC.
        QCOMPARE(kept.recordedAt, QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(kept.recordedAt.timeSpec(), Qt::UTC);
    }
};

} // namespace

// The .moc include that follows is needed because the Q_OBJECT class is declared in a source file;
// without it the class would lack its meta-object code and would not link.
PELLORIN_TEST_GUILESS_MAIN(TestPreconstructionRecords)
#include "test_preconstruction_records.moc"
