// Site notes: the category functions, the note record each category writes and its refusals, the
// response history of the detail sheet, and the grouping and chips of the site items screen.

#include "model/records/domain/site_notes.h"
#include "site_record_fixtures.h"

#include <QCborArray>
#include <QTest>

#include "test_registry.h"

namespace {
namespace notesrulestest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// Copies braced key and value pairs into a map in the order they are written. QCborMap compares
// its entries in sequence, so two maps with the same pairs in a different order are unequal: an
// expected entry built here has to list its keys in the order the code under test inserts them. A
// repeated key would overwrite the earlier value.
QCborMap journalEntry(std::initializer_list<std::pair<QString, QCborValue>> values) {
    QCborMap map;
    for (const auto &[key, value] : values) {
        map.insert(key, value);
    }
    return map;
}

// Checks the site note rules as plain functions, with the time passed in wherever a result depends
// on it. Each slot whose name has a twin ending in _data runs once per row of that table, Qt Test
// pairing the two by name, so renaming one without the other breaks the pair. No state is kept
// between slots: records come fresh from the fixtures and are altered locally.
class TestSiteNotesRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Text cells written as plain literals reach the QString columns because Qt Test converts a
    // char pointer to QString. The other cells must have exactly the column's type, or the run
    // aborts at that row.
    void categoryFunctions_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("colour");
        QTest::addColumn<QString>("titleHint");
        QTest::addColumn<QString>("ownerHint");
        QTest::addColumn<QString>("dueLabel");
        QTest::addColumn<bool>("needsDue");
        QTest::newRow("site note") << "Site note"
                                   << "Site note" << 0xFF22C55Eu << "Short note title"
                                   << "Owner / trade"
                                   << "Action due by" << false;
        QTest::newRow("RFI") << "RFI"
                             << "RFI" << 0xFF20C7F4u << "Information needed"
                             << "Responder"
                             << "Response required by" << true;
        QTest::newRow("variation") << "Variation"
                                   << "Variation" << 0xFF14B8A6u << "Variation summary"
                                   << "Requested by"
                                   << "Approval required by" << true;
        // "Early warning" is a second spelling of the potential event category: it shares that
        // label, colour and hints, and it too needs a due date.
        QTest::newRow("early warning styled as event") << "Early warning"
                                                       << "Potential event" << 0xFFFACC15u << "Potential event summary"
                                                       << "Client / contract contact"
                                                       << "Review / response due" << true;
        // Two look-ups with different strictness meet here. The style ignores case, so the
        // lower-case name still gets the potential event look, while the due date rule matches the
        // exact spelling and answers false.
        QTest::newRow("event in lower case") << "potential event"
                                             << "Potential event" << 0xFFFACC15u << "Potential event summary"
                                             << "Client / contract contact"
                                             << "Review / response due" << false;
        QTest::newRow("H&S") << "H&S"
                             << "H&S / incident" << 0xFFEC4899u << "H&S observation / incident / inspection"
                             << "Assessor / incident reporter"
                             << "Close-out required by" << true;
        QTest::newRow("weather") << "Weather"
                                 << "Weather impact" << 0xFF20C7F4u << "Affected works"
                                 << "Owner / trade"
                                 << "Weather date" << true;
        QTest::newRow("photo evidence") << "Photo evidence"
                                        << "Photo evidence" << 0xFF6C63FFu << "Photo title"
                                        << "Owner / trade"
                                        << "Action due by" << false;
        QTest::newRow("survey") << "Site survey"
                                << "Site survey" << 0xFF14B8A6u << "Survey item title"
                                << "Owner / trade"
                                << "Action due by" << false;
        // A category without a style of its own shows its raw text as the label, with the general
        // hints. The due date rule again fails on the lower-case spelling, although "Action" gets
        // a due date in the record table further down.
        QTest::newRow("action in lower case is other") << "action"
                                                       << "action" << 0xFF6C63FFu << "Title"
                                                       << "Owner / trade"
                                                       << "Action due by" << false;
    }
    void categoryFunctions() {
        QFETCH(QString, category);
        const SiteCategoryStyle style = siteCategoryStyle(category);
        QTEST(style.label, "label");
        // QTEST reads the stored cell as the type of its first argument, so the cast has to match
        // the uint declared for the column.
        QTEST(uint(style.colour), "colour");
        QTEST(style.titleHint, "titleHint");
        QTEST(style.ownerHint, "ownerHint");
        QTEST(style.dueDateLabel, "dueLabel");
        QTEST(categoryNeedsDueDate(category), "needsDue");
    }

    // The current time is an argument, which lets the date be checked exactly. Weather is recorded
    // for the moment itself, an action for a week later at the same time of day: 16 December 10:30
    // becomes 23 December 10:30.
    void initialDueDates() {
        const QDateTime now(QDate(2026, 12, 16), QTime(10, 30));
        QCOMPARE(initialDateForCategory(QStringLiteral("Weather"), now), now);
        QCOMPARE(initialDateForCategory(QStringLiteral("Action"), now), now.addDays(7));
    }

    // Each row lists what the category alone decides, since the draft is otherwise the same. Among
    // these rows only the RFI asks for a client response, and only the variation and the potential
    // event start with a status other than "Open".
    void noteRecordsByCategory_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ownerType");
        QTest::addColumn<QString>("risk");
        QTest::addColumn<bool>("hasDue");
        QTest::addColumn<bool>("clientResponse");
        // Numbering runs per prefix: the one earlier record holds SN-001, so this note becomes
        // SN-002 while the other categories start at 001. The draft's due date is dropped, because
        // a plain site note carries none.
        QTest::newRow("site note") << "Site note"
                                   << "SN-002"
                                   << "Open"
                                   << "Contractor"
                                   << "TBC / under review" << false << false;
        QTest::newRow("action") << "Action"
                                << "ACT-001"
                                << "Open"
                                << "Contractor"
                                << "TBC / under review" << true << false;
        QTest::newRow("RFI") << "RFI"
                             << "RFI-001"
                             << "Open"
                             << "Client"
                             << "TBC / under review" << true << true;
        QTest::newRow("variation") << "Variation"
                                   << "VAR-001"
                                   << "Pending"
                                   << "Client"
                                   << "Client risk" << true << false;
        QTest::newRow("potential event") << "Potential event"
                                         << "PE-001"
                                         << "Logged only"
                                         << "Client"
                                         << "Client risk" << true << false;
        QTest::newRow("H&S") << "H&S"
                             << "HS-001"
                             << "Open"
                             << "Contractor"
                             << "TBC / under review" << true << false;
    }
    // Runs one draft through every category, so a difference between rows can only come from the
    // category. Title and owner carry outer spaces to show that both are trimmed on the way into
    // the record.
    void noteRecordsByCategory() {
        QFETCH(QString, category);
        SiteNoteDraft draft;
        draft.category = category;
        draft.title = QStringLiteral("  Blocked drain  ");
        draft.owner = QStringLiteral(" Acme ");
        // Only the potential event needs a contract type, but setting it on every row lets one
        // draft serve them all.
        draft.contractType = QStringLiteral("JCT");
        draft.dueDate = QDateTime(QDate(2026, 12, 23), QTime(9, 0));
        ProjectActionItem earlier = siteRecord("sn1", "Site note");
        earlier.reference = QStringLiteral("SN-001");
        const Instant now = at(QStringLiteral("2026-12-16T10:00:00.123456Z"));
        const ProjectActionItem note =
            siteNoteRecord(siteNotesProject(), {earlier}, QStringLiteral("r-9"), draft, now, QStringLiteral("fs-1"));
        // The id is the creation instant in microseconds behind a fixed prefix, so two notes
        // written at the same microsecond would share an id.
        QCOMPARE(note.id, QStringLiteral("mobile-") + QString::number(now.utcMicroseconds()));
        QTEST(note.displayReference(), "reference");
        QTEST(note.status, "status");
        QTEST(note.ownerType, "ownerType");
        QTEST(note.riskAllocation, "risk");
        QTEST(note.dueAt.has_value(), "hasDue");
        QTEST(note.requiresClientResponse, "clientResponse");
        QCOMPARE(note.title, QStringLiteral("Blocked drain"));
        QCOMPARE(note.ownerName.value_or(QString()), QStringLiteral("Acme"));
        QCOMPARE(note.raisedBy.value_or(QString()), QStringLiteral("Sam Site"));
        QCOMPARE(note.source, QStringLiteral("Mobile site capture"));
        QCOMPARE(note.tags.first(), QStringLiteral("mobile"));
        // The report tag comes last whatever tags the category adds in between. It is what ties
        // the note to report r-9.
        QCOMPARE(note.tags.last(), QStringLiteral("site-report:r-9"));
        // A financial statement id is handed over on every row, yet only the variation turns it
        // into a tag.
        QCOMPARE(note.tags.contains(QStringLiteral("financial-statement:fs-1")), category == "Variation");
        // The H&S note gets a journal entry although no score was typed, because the owner is
        // enough to fill one. The other categories start with an empty journal.
        QCOMPARE(note.clientJournal.size(), category == "H&S" ? 1 : 0);
    }

    // Follows a potential event through both places its contract data goes: the tags, where it is
    // lower-cased, and the details text, where the typed capitals stay.
    void potentialEventDetailsAndTags() {
        SiteNoteDraft draft;
        draft.category = QStringLiteral("Potential event");
        draft.title = QStringLiteral("Late steel");
        draft.details = QStringLiteral(" Crane booked twice ");
        draft.contractType = QStringLiteral("JCT");
        draft.notificationType = QStringLiteral("JCT delay / potential Relevant Event");
        draft.delayDays = QStringLiteral(" 4 ");
        draft.costImpact = QStringLiteral("12,500");
        const ProjectActionItem note =
            siteNoteRecord(siteNotesProject(), {}, QStringLiteral("r"), draft, Instant::now());
        // The whole list is compared, so order counts as well as content: general tags first, then
        // framework and purpose, then the report link.
        QCOMPARE(note.tags,
                 (QStringList{"mobile", "potential-contract-event", "contract-framework:jct",
                              "communication-purpose:jct delay / potential relevant event", "site-report:r"}));
        // Three generated lines come before the typed details, which are trimmed and placed last.
        // Code that reads or edits the details of such a note meets these lines first.
        QCOMPARE(note.details.value_or(QString()),
                 QStringLiteral("Contract framework: JCT\nCommunication purpose: JCT delay / potential Relevant "
                                "Event\nCommunication status: Logged only\nCrane booked twice"));
        // The typed " 4 " is read as a number despite its spaces. The cast gives both sides the
        // same type, which QCOMPARE requires.
        QCOMPARE(note.delayDaysClaimed, qint64(4));
        // A whole amount is stored as a CBOR integer. QCborValue treats an integer and a double as
        // different types, so storing 12500.0 would fail here even though the amount is the same.
        QCOMPARE(note.costImpact, QCborValue(qint64(12500)));
    }

    // The comma counts as a thousands separator and the point as the decimal mark, so "1,250.50"
    // reads as 1250.5. Words and blanks give 0 and are not refused.
    void costImpactReading_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands") << "12,500" << 12500.0;
        QTest::newRow("pence") << "1,250.50" << 1250.5;
        QTest::newRow("words") << "abc" << 0.0;
        QTest::newRow("blank") << "  " << 0.0;
    }
    void costImpactReading() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QCOMPARE(siteCostImpact(typed).toDouble(), value);
    }

    // Each part of the entry is optional: a value that cannot be read, or is blank, leaves its key
    // out altogether and is not stored as zero or empty text.
    void healthSafetyEntries_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QCborMap>("entry");
        // The percent sign is dropped and the score stored as the integer 85, not as text.
        QTest::newRow("percent")
            << "85%"
            << "Jo" << journalEntry({{"type", "health-safety-meta"}, {"score", 85}, {"assessor_or_reporter", "Jo"}});
        QTest::newRow("no score") << "n/a"
                                  << "Jo"
                                  << journalEntry({{"type", "health-safety-meta"}, {"assessor_or_reporter", "Jo"}});
        QTest::newRow("no assessor") << "70"
                                     << "  " << journalEntry({{"type", "health-safety-meta"}, {"score", 70}});
    }
    // Compares the complete journal with a single expected entry, which also fixes the order of
    // the keys and shows that nothing else is added.
    void healthSafetyEntries() {
        QFETCH(QString, score);
        QFETCH(QString, owner);
        QFETCH(QCborMap, entry);
        SiteNoteDraft draft;
        draft.category = QStringLiteral("H&S");
        draft.title = QStringLiteral("Scaffold tag");
        draft.healthSafetyScore = score;
        draft.owner = owner;
        // A score that is not a number, such as "n/a", passes the refusal check and is then left
        // out of the entry. The range is enforced only on scores that can be read.
        QVERIFY(!siteNoteRefusal(draft));
        const ProjectActionItem note =
            siteNoteRecord(siteNotesProject(), {}, QStringLiteral("r"), draft, Instant::now());
        QCOMPARE(note.clientJournal, QList<QCborMap>{entry});
    }

    // An empty message column stands for a draft that is accepted. The inSheet value then has no
    // meaning, as the test reads it only when a refusal came back.
    void refusals_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("contract");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("inSheet");
        // Three spaces count as no title. This is the one refusal in the table flagged for the
        // sheet itself; the others have inSheet false.
        QTest::newRow("blank title") << "Action"
                                     << "   "
                                     << "" << true << "Enter a title before saving the site note." << true;
        QTest::newRow("score above 100") << "H&S"
                                         << "Fall"
                                         << "105" << true << "H&S score must be between 0 and 100." << false;
        QTest::newRow("negative score") << "H&S"
                                        << "Fall"
                                        << "-1" << true << "H&S score must be between 0 and 100." << false;
        // The same 105 that is refused for H&S goes through for an action, so the range check
        // depends on the category.
        QTest::newRow("score only checked for H&S") << "Action"
                                                    << "Fall"
                                                    << "105" << true << "" << false;
        // The only row that leaves the contract type unset. Title and score are acceptable here,
        // so the missing contract type must be what causes the refusal.
        QTest::newRow("no contract type") << "Potential event"
                                          << "Late"
                                          << "" << false << "Choose the contract type first." << false;
    }
    void refusals() {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QString, score);
        QFETCH(bool, contract);
        QFETCH(QString, message);
        SiteNoteDraft draft;
        draft.category = category;
        draft.title = title;
        draft.healthSafetyScore = score;
        if (contract) {
            draft.contractType = QStringLiteral("NEC");
        }
        const std::optional<SiteNoteRefusal> refusal = siteNoteRefusal(draft);
        // Mapping "no refusal" to an empty string lets accepted and refused rows share one
        // comparison. It works only as long as no refusal has an empty message.
        QCOMPARE(refusal ? refusal->message : QString(), message);
        if (refusal) {
            QTEST(refusal->inSheet, "inSheet");
        }
    }

    // Each journal entry becomes one line: a heading chosen from its type, then the parts that are
    // present, joined with " | ".
    void responseHistory_data() {
        QTest::addColumn<QList<QCborMap>>("journal");
        QTest::addColumn<QString>("clientComment");
        QTest::addColumn<QString>("text");
        // Programme snapshots sit in the same journal but are not responses, so a journal holding
        // nothing else reads as empty.
        QTest::newRow("snapshot only") << QList<QCborMap>{journalEntry({{"type", "programme_snapshot"}})} << ""
                                       << "No response history recorded.";
        // An entry type without a heading of its own falls back to "Review update". Its score is
        // not printed, as only status, comment and responder form parts in these rows.
        QTest::newRow("meta entry") << QList<QCborMap>{journalEntry({{"type", "health-safety-meta"}, {"score", 80}})}
                                    << ""
                                    << "Review update";
        // The response method changes the heading: a client entry marked verbal becomes a
        // sign-off. Missing parts leave no empty label behind, so the second line has neither
        // comment nor name.
        QTest::newRow("contractor and verbal")
            << QList<QCborMap>{journalEntry({{"type", "contractor"},
                                             {"status", "Closed"},
                                             {"comment", " Done "},
                                             {"responder", "Sam"}}),
                               journalEntry(
                                   {{"type", "client"}, {"response_method", "verbal"}, {"status", "Signed off"}})}
            << ""
            << "Contractor update | Status: Closed | Comment: Done | By: Sam\nVerbal client sign-off | Status: Signed "
               "off";
        // The record's own client comment is compared with the journal after trimming. " Agreed "
        // matches "Agreed", so the answer is not listed twice.
        QTest::newRow("client comment not repeated")
            << QList<QCborMap>{journalEntry({{"type", "client"}, {"comment", "Agreed"}})} << " Agreed "
            << "Client response | Comment: Agreed";
        // A comment the journal lacks is added as a line of its own, and takes its status from the
        // record's client status.
        QTest::newRow("client comment added") << QList<QCborMap>{} << "Use the red brick"
                                              << "Client response | Status: Approved | Comment: Use the red brick";
    }
    void responseHistory() {
        QFETCH(QList<QCborMap>, journal);
        QFETCH(QString, clientComment);
        ProjectActionItem record = siteRecord("r1", "RFI");
        record.clientJournal = journal;
        // Set on every row, yet it shows up only next to an added comment: a client status alone
        // does not create a history line.
        record.clientStatus = QStringLiteral("Approved");
        // An empty cell leaves the optional comment unset, as on a record the client never
        // commented on.
        if (!clientComment.isEmpty()) {
            record.clientComment = clientComment;
        }
        QTEST(siteJournalText(record), "text");
    }

    // Covers the values the detail sheet opens with. "Pending" is replaced by "Open" while
    // "Approved" is kept, and the responder is the trimmed owner company when there is one,
    // otherwise a general text.
    void detailSheetStart() {
        ProjectActionItem record = siteRecord("r1", "RFI");
        record.status = QStringLiteral("Pending");
        QCOMPARE(initialSiteResponseStatus(record), QStringLiteral("Open"));
        QCOMPARE(initialSiteResponder(record), QStringLiteral("Client / Designer"));
        record.status = QStringLiteral("Approved");
        record.ownerCompany = QStringLiteral(" Acme ");
        QCOMPARE(initialSiteResponseStatus(record), QStringLiteral("Approved"));
        QCOMPARE(initialSiteResponder(record), QStringLiteral("Acme"));
        QCOMPARE(photosAddedMessage(1, QStringLiteral("ACT-004")), QStringLiteral("Photo added to ACT-004."));
        QCOMPARE(photosAddedMessage(3, QStringLiteral("ACT-004")), QStringLiteral("3 photos added to ACT-004."));
    }

    // Mixes spellings, ages and categories in one list to show which records the site items screen
    // groups, and in what order.
    void categoryGroups() {
        const QList<ProjectActionItem> records{
            siteRecord("a-old", "action", "2026-12-10", "2026-12-10T09:00:00Z"),
            siteRecord("a-new", "Action", "2026-12-11", "2026-12-11T09:00:00Z"),
            siteRecord("note", "Site note"),
            tagged(siteRecord("prog", "Site note"), {"programme-update"}),
            siteRecord("warn", "Early warning"),
            siteRecord("hs", "H&S"),
        };
        // "action" and "Action" fall into one group, newest first. The group order is not that of
        // the input, which starts with the actions. The note tagged as a programme update and the
        // early warning are left out of the groups.
        const QList<RecordGroup> groups = groupSiteRecords(records);
        QStringList headings;
        for (const RecordGroup &group : groups) {
            headings << categoryReportHeading(group.first) + QLatin1Char(':') + recordIdsOf(group.second).join(',');
        }
        QCOMPARE(headings, (QStringList{"Site Notes:note", "Actions:a-new,a-old", "H&S:hs"}));
        // Headings exist for categories the grouping above skips, so having a heading does not
        // mean a category appears on the site items screen.
        QCOMPARE(categoryReportHeading(QStringLiteral("Early warning")), QStringLiteral("Potential Events"));
        QCOMPARE(categoryReportHeading(QStringLiteral("Variation")), QStringLiteral("Variations"));
    }

    // A record is grouped under its owner name or, without one, its owner company; with neither it
    // goes to "Unassigned". The site note has an owner but no due date, so no "Zed" group appears.
    void ownerGroups() {
        ProjectActionItem bravo = siteRecord("b", "Action");
        bravo.ownerName = QStringLiteral("bravo");
        ProjectActionItem alpha = siteRecord("a", "RFI");
        alpha.ownerCompany = QStringLiteral("Alpha");
        ProjectActionItem nobody = siteRecord("n", "Action");
        nobody.dueAt = at(QStringLiteral("2026-12-20"));
        ProjectActionItem note = siteRecord("s", "Site note");
        note.ownerName = QStringLiteral("Zed");
        ProjectActionItem photo = siteRecord("ph", "Photo evidence");
        photo.dueAt = at(QStringLiteral("2026-12-20"));
        QList<QString> names;
        for (const RecordGroup &group : groupOwnerActions({nobody, bravo, note, alpha, photo})) {
            names << group.first;
        }
        // Plain character order would put the capital U of "Unassigned" before the small b of
        // "bravo", so the names are not simply sorted by code.
        QCOMPARE(names, (QStringList{"Alpha", "bravo", "Unassigned"}));
        // A site note with an owner becomes an owner action once it has a due date.
        note.dueAt = at(QStringLiteral("2026-12-21"));
        QVERIFY(isOwnerActionItem(note));
    }

    // Chips name the trades from the tags first, then the owner. Blank names and "TBC" in any case
    // are treated as nobody.
    void rowChips_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("ownerName");
        QTest::addColumn<QString>("ownerCompany");
        QTest::addColumn<QStringList>("chips");
        // Tag prefixes are matched without regard to case and values are trimmed, but the values
        // keep their own case. "Electrical" and "electrical" therefore stay two chips.
        QTest::newRow("trades differing in case") << QStringList{"Trade: Electrical", "trade:electrical "} << "Acme"
                                                  << "" << QStringList{"Trade: Electrical", "Trade: electrical"};
        // Name and company are both candidates for the owner chip, and equal ones are shown once.
        QTest::newRow("same owner once") << QStringList{} << "Acme"
                                         << "Acme" << QStringList{"Owner / trade: Acme"};
        QTest::newRow("TBC dropped") << QStringList{} << "tbc"
                                     << "Beta Ltd" << QStringList{"Owner / trade: Beta Ltd"};
        QTest::newRow("nothing to name") << QStringList{"trade:  "} << " "
                                         << "TBC" << QStringList{};
    }
    void rowChips() {
        QFETCH(QStringList, tags);
        QFETCH(QString, ownerName);
        QFETCH(QString, ownerCompany);
        ProjectActionItem record = tagged(siteRecord("r", "Action"), tags);
        record.ownerName = ownerName;
        record.ownerCompany = ownerCompany;
        QTEST(siteRecordChips(record), "chips");
    }

    // Passing the day in keeps the overdue rule independent of the clock. A due date of 15
    // December is overdue on the 16th, and this replaces the status in both the text and the
    // colour.
    void statusChips() {
        const QDate today(2026, 12, 16);
        ProjectActionItem overdue = siteRecord("o", "Action");
        overdue.dueAt = at(QStringLiteral("2026-12-15"));
        QCOMPARE(siteStatusChipText(overdue, today), QStringLiteral("Overdue"));
        QCOMPARE(siteStatusChipColour(overdue, today), QRgb(0xFFFF4D4F));
        ProjectActionItem approved = siteRecord("a", "RFI");
        approved.status = QStringLiteral("Approved");
        QCOMPARE(siteStatusChipText(approved, today), QStringLiteral("Approved"));
        QCOMPARE(siteStatusChipColour(approved, today), QRgb(0xFF22C55E));
        // An RFI that is neither overdue nor approved gets the amber colour.
        QCOMPARE(siteStatusChipColour(siteRecord("p", "RFI"), today), QRgb(0xFFFACC15));
    }

    void openRfis() {
        QList<ProjectActionItem> records{siteRecord("r1", "RFI"), siteRecord("r2", "RFI"), siteRecord("r3", "Action")};
        // An action counts as an RFI through its reference alone, and the prefix is matched
        // without regard to case. With r1 and r2 that makes three; the closed r4 is not counted.
        records[2].reference = QStringLiteral("rfi-003");
        ProjectActionItem closed = siteRecord("r4", "RFI");
        closed.status = QStringLiteral("Closed");
        records.append(closed);
        QCOMPARE(rfiLinkButtonText(openRfiCount(records)), QStringLiteral("Send client RFI link · 3 open"));
    }
};

} // namespace notesrulestest

using notesrulestest::TestSiteNotesRules;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestSiteNotesRules)
#include "test_site_notes_rules.moc"
