// Adding a lead and keeping its journal, as pure rules: what the add dialog refuses and in which
// order, how the value reads, the row a demonstration lead gets, the first journal entries, the owner
// a dialog starts on, what a deleted lead leaves, the dated history and what a capture records.

#include "features/preconstruction/domain/lead_capture.h"
#include "features/preconstruction/domain/lead_journal.h"

#include "test_registry.h"

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Carries what the dialog insists on, with the value and the tender date left unset because both
// may stay blank. The tests change only what their case is about, so if the rules came to require
// a further field it has to be filled here too, or the rows that expect no message would fail.
NewLeadEntry completeEntry() {
    NewLeadEntry entry;
    entry.name = QStringLiteral("Canal flats");
    entry.location = QStringLiteral("Leeds");
    entry.client = QStringLiteral("Quay Trust");
    entry.ownerMemberId = QStringLiteral("m-1");
    entry.statusNote = QStringLiteral("Awaiting outline scope");
    return entry;
}

// Leaves the contact flag, the contact's name and the follow-up at the type's defaults. Whole
// entries are compared in the tests below, so two entries built from the same three values count
// as equal.
LeadActionJournalEntry entryAt(const QString &id, const QString &summary, const QDateTime &at) {
    LeadActionJournalEntry entry;
    entry.id = id;
    entry.summary = summary;
    entry.recordedAt = at;
    return entry;
}

// Fills the two values the preselection cases tell members apart by; the match there is made on
// the display name, not on the id.
WorkspaceMember ownerChoice(const QString &id, const QString &name) {
    WorkspaceMember m;
    m.id = id;
    m.storedDisplayName = name;
    return m;
}

// Exercises the rules without a window, a page or a backend: the current time is handed in
// wherever a rule needs it. Qt Test calls each slot in turn and runs one that has a matching _data
// slot once for each row of that table.
class TestLeadCaptureRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test. The zone is fixed because local times are
    // built below and one falls on the night of the clock change; tzset makes the C library read
    // the new TZ value.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Each row blanks the fields named and expects the first message in the dialog's order.
    void validationOrder_data() {
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Shared by the rows whose only problem is the value. The rows above them give "abc" as
        // well and still expect another message, which pins the value check as the last one.
        const QString invalid = QStringLiteral("Enter a valid estimated value or leave it blank.");
        QTest::newRow("everything empty") << QStringList{"name", "location", "client", "owner", "status"} << ""
                                          << "Enter the project / opportunity name.";
        QTest::newRow("name only given") << QStringList{"location", "client", "owner", "status"} << ""
                                         << "Enter the location or area.";
        // The name is replaced by three spaces rather than removed, so this row fails if the rule
        // tests for an empty string without trimming.
        QTest::newRow("name of blanks") << QStringList{"name"} << ""
                                        << "Enter the project / opportunity name.";
        // The status is blank and the value unreadable as well, yet the client is reported: one
        // message is given at a time, and it is the earliest in the order.
        QTest::newRow("client missing") << QStringList{"client", "status"} << "abc"
                                        << "Enter the client / organisation.";
        QTest::newRow("owner missing") << QStringList{"owner", "status"} << "abc"
                                       << "Select the lead owner.";
        QTest::newRow("status missing") << QStringList{"status"} << "abc"
                                        << "Enter a current status note.";
        QTest::newRow("letters") << QStringList() << "abc" << invalid;
        // A unit suffix is refused as a whole; the text is read neither as 1.2 nor as 1,200,000.
        QTest::newRow("a million as 1.2m") << QStringList() << "1.2m" << invalid;
        QTest::newRow("negative") << QStringList() << "-5" << invalid;
        QTest::newRow("pounds and commas") << QStringList() << "£2,500"
                                           << "";
        QTest::newRow("commas") << QStringList() << "2,500"
                                << "";
        // Spaces alone count as a value left blank, which is allowed.
        QTest::newRow("blank value") << QStringList() << "   "
                                     << "";
        // With -5 refused above and 0 accepted here, the lower limit is zero itself.
        QTest::newRow("zero") << QStringList() << "0"
                              << "";
    }
    // Starts from a complete entry and damages it as the row says. Name and status are filled with
    // white space while location and client are emptied, so both kinds of blank text are covered.
    void validationOrder() {
        QFETCH(QStringList, blank);
        QFETCH(QString, value);
        QFETCH(QString, message);
        NewLeadEntry entry = completeEntry();
        entry.value = value;
        if (blank.contains("name"))
            entry.name = QStringLiteral("   ");
        if (blank.contains("location"))
            entry.location.clear();
        if (blank.contains("client"))
            entry.client.clear();
        if (blank.contains("owner"))
            entry.ownerMemberId.reset();
        if (blank.contains("status"))
            entry.statusNote = QStringLiteral("\n ");
        // The rule answers nothing for an acceptable entry, which value_or turns into an empty
        // string; an empty expected message therefore means "accepted".
        QCOMPARE(newLeadProblem(entry).value_or(QString()), message);
    }

    void storedValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("pound sign and separators") << "£2,500" << 2500.0;
        QTest::newRow("separators") << "2,500" << 2500.0;
        // Surrounding spaces are dropped and the decimals kept, so " 1250000.50 " becomes
        // 1250000.5.
        QTest::newRow("decimal") << " 1250000.50 " << 1250000.5;
        QTest::newRow("empty") << "" << 0.0;
        // Unreadable text gives 0, just as empty text does. The result alone cannot tell the two
        // apart, so text has to pass newLeadProblem before it is converted.
        QTest::newRow("unreadable") << "abc" << 0.0;
    }
    void storedValue() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(newLeadValue(text), value);
    }

    void previewRowAndFirstJournal() {
        // 00:30 is still summer time and noon the same day is winter time, 12.5 hours later
        // instead of 11.5. Adding 11.5 hours of elapsed time would give 11:00, so the expected
        // noon below needs calendar arithmetic.
        const QDateTime now(QDate(2026, 10, 25), QTime(0, 30)); // the night the clocks go back
        NewLeadEntry entry = completeEntry();
        entry.value = QStringLiteral("£2,500");
        entry.expectedTender = QDate(2026, 11, 3);
        const ManualLeadRow row = previewLeadRow(entry, now);
        // The id comes from the moment passed in, as milliseconds since the epoch times 1000, so a
        // fixed time makes it predictable.
        QCOMPARE(row.id, QStringLiteral("manual-") + QString::number(now.toMSecsSinceEpoch() * 1000));
        QCOMPARE(row.stage, QStringLiteral("qualified"));
        // The entry says nothing about sector, region or project type; the row gets fixed wording
        // for them rather than empty values.
        QCOMPARE(row.sector, std::optional<QString>(QStringLiteral("Unclassified")));
        QCOMPARE(row.region, std::optional<QString>(QStringLiteral("Unclassified")));
        QCOMPARE(row.projectType, std::optional<QString>(QStringLiteral("To be confirmed")));
        QCOMPARE(row.estimatedValue, std::optional<double>(2500));
        // A tender is chosen as a day, and the row stores it as local midnight at the start of
        // that day.
        QCOMPARE(row.expectedTenderAt, std::optional<QDateTime>(QDateTime(QDate(2026, 11, 3), QTime(0, 0))));
        QCOMPARE(row.nextAction, std::optional<QString>(entry.statusNote));

        const QDateTime statusAt = firstStatusTime(now);
        QCOMPARE(statusAt, QDateTime(QDate(2026, 10, 25), QTime(12, 0)));
        // The backend's entry carries the note: nothing is added.
        const auto stored = entryAt(QStringLiteral("stored-1"), entry.statusNote, statusAt);
        // The stored entry comes back unchanged, with the backend's id, so the note is not listed
        // twice.
        QCOMPARE(firstLeadJournal(stored, entry.statusNote, statusAt, now), QList<LeadActionJournalEntry>{stored});
        // None stored (preview, or the write failed), or one with another text: a local one follows.
        for (const auto &backend : {std::optional<LeadActionJournalEntry>(),
                                    std::optional(entryAt(QStringLiteral("stored-2"), QStringLiteral("Other"), now))}) {
            const QList<LeadActionJournalEntry> journal = firstLeadJournal(backend, entry.statusNote, statusAt, now);
            // With nothing from the backend the local entry stands alone; with a different text it
            // is appended after the stored one, giving two. In both cases last() is the local
            // entry checked below.
            QCOMPARE(journal.size(), backend ? 2 : 1);
            QVERIFY(journal.last().id.startsWith(QLatin1String("local-status-")));
            QCOMPARE(journal.last().summary, entry.statusNote);
            // The local entry takes the status time, noon, and not the 00:30 at which the lead was
            // added.
            QCOMPARE(journal.last().recordedAt, statusAt);
            QVERIFY(!journal.last().contacted);
            QVERIFY(!journal.last().contactName && !journal.last().nextFollowUpAt);
        }
    }

    void ownerPreselection() {
        const QList<WorkspaceMember> choices{ownerChoice("m-1", "Ann Able"), ownerChoice("m-2", "Ben Best")};
        // The result is a position in the list, not a member id: the second choice gives 1.
        QCOMPARE(preselectedOwner(choices, QStringLiteral("Ben Best"), {}), std::optional<qsizetype>(1));
        // A name that matches nobody falls back to the first choice, as does having no name at
        // all.
        QCOMPARE(preselectedOwner(choices, QStringLiteral("Someone gone"), {}), std::optional<qsizetype>(0));
        QCOMPARE(preselectedOwner(choices, std::nullopt, {}), std::optional<qsizetype>(0));
        // An empty list has no first choice to fall back on, so there is no position even though a
        // name was given.
        QCOMPARE(preselectedOwner({}, QStringLiteral("Ann Able"), {}), std::nullopt);
    }

    void aDeletedLeadLeavesNothing() {
        LeadRegisterState state;
        const QDateTime at(QDate(2026, 5, 1), QTime(9, 0));
        // Both leads get a value in each of the seven maps, so a map that the removal skipped
        // would still hold the key "gone" below.
        for (const QString &id : {QStringLiteral("gone"), QStringLiteral("kept")}) {
            state.metadata.insert(id, LeadMetadata{QStringLiteral("Client")});
            state.owners.insert(id, QStringLiteral("Ann"));
            state.status.insert(id, QStringLiteral("Open"));
            state.statusAt.insert(id, at);
            state.lastContactAt.insert(id, at);
            state.nextFollowUpAt.insert(id, at);
            state.journal.insert(id, {entryAt(id, QStringLiteral("Open"), at)});
        }
        const LeadRegisterState left = withoutLead(state, QStringLiteral("gone"));
        // The key lists are what is compared.
        for (const QStringList &keys : // clazy:exclude=container-anti-pattern
             {left.metadata.keys(), left.owners.keys(), left.status.keys(), left.statusAt.keys(),
              left.lastContactAt.keys(), left.nextFollowUpAt.keys(), left.journal.keys()})
            QCOMPARE(keys, QStringList{"kept"});
        // The full wording is spelled out here; the deletion dialog's own test compares its text
        // with this function.
        QCOMPARE(leadDeletionText(QStringLiteral("Canal flats")),
                 QStringLiteral("Canal flats will be permanently removed from Leads, including its status and contact "
                                "journal. This cannot be undone."));
    }

    void datedHistory() {
        IntelligenceOpportunity lead;
        lead.id = QStringLiteral("lead-1");
        lead.lastVerifiedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        LeadRegisterState state;
        // Neither entries nor a status: nothing.
        QVERIFY(datedLeadHistory(lead, state).isEmpty());
        // A status of spaces counts as no status, so it yields no entry.
        state.status.insert(lead.id, QStringLiteral("   "));
        QVERIFY(datedLeadHistory(lead, state).isEmpty());

        // A stored status alone: one entry, dated by the lead's verification without a status time.
        state.status.insert(lead.id, QStringLiteral("Awaiting scope"));
        const QDateTime followUp(QDate(2026, 4, 2), QTime(0, 0));
        state.nextFollowUpAt.insert(lead.id, followUp);
        QList<LeadActionJournalEntry> history = datedLeadHistory(lead, state);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().id, QStringLiteral("initial-lead-1"));
        QCOMPARE(history.first().summary, QStringLiteral("Awaiting scope"));
        QCOMPARE(history.first().recordedAt, lead.lastVerifiedAt);
        QCOMPARE(history.first().nextFollowUpAt, std::optional<QDateTime>(followUp));
        QVERIFY(!history.first().contacted);
        const QDateTime statusAt(QDate(2026, 3, 5), QTime(12, 0));
        state.statusAt.insert(lead.id, statusAt);
        // A status time takes precedence over the verification: the entry moves from 1 March to 5
        // March.
        QCOMPARE(datedLeadHistory(lead, state).first().recordedAt, statusAt);

        // Once the journal has entries it alone is the history, oldest first.
        const auto late = entryAt("b", "Late", QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
        const auto early = entryAt("a", "Early", QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        // The later entry is inserted first, so the expected order can only come from sorting by
        // time. The stored status is still set and must not appear as a third entry.
        state.journal.insert(lead.id, {late, early});
        QCOMPARE(datedLeadHistory(lead, state), (QList<LeadActionJournalEntry>{early, late}));
    }

    void captureKinds_data() {
        QTest::addColumn<bool>("contacted");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("recordedPerson");
        // The texts stand in the order title, summary label, person label, save button, saved
        // kind, which is the order the test reads them back in.
        const QStringList contact{"Record client contact", "Contact outcome", "Person contacted", "Save contact",
                                  "Contact"};
        // The empty third text stands for no person label at all, since a status update does not
        // ask for one.
        const QStringList status{"Update lead status", "Current status", "", "Save status update", "Status update"};
        QTest::newRow("contact with a person") << true << "  Dana Reed " << contact << "Dana Reed";
        QTest::newRow("contact with a blank person") << true << "   " << contact << "";
        QTest::newRow("status never records a person") << false << "Dana Reed" << status << "";
    }
    void captureKinds() {
        QFETCH(bool, contacted);
        QFETCH(QString, person);
        QFETCH(QStringList, texts);
        QFETCH(QString, recordedPerson);
        const LeadCaptureTexts shown = leadCaptureTexts(contacted);
        QCOMPARE((QStringList{shown.title, shown.summaryLabel, shown.personLabel.value_or(QString()), shown.saveButton,
                              shown.savedKind}),
                 texts);
        // The explanatory note accompanies a status update and is absent for a contact.
        QCOMPARE(shown.note.has_value(), !contacted);
        const QDateTime capturedAt(QDate(2026, 6, 1), QTime(15, 20));
        const LeadCapture capture{QStringLiteral("Spoke to the client"), person, QDate(2026, 6, 8)};
        const LeadActionJournalEntry entry = localJournalEntry(contacted, capture, capturedAt);
        QCOMPARE(entry.id, QStringLiteral("local-") + QString::number(capturedAt.toMSecsSinceEpoch() * 1000));
        // The person is trimmed, blank text becomes no name, and a status update drops the name
        // even when one is handed in.
        QCOMPARE(entry.contactName.value_or(QString()), recordedPerson);
        QCOMPARE(entry.contacted, contacted);
        QCOMPARE(entry.recordedAt, capturedAt);
        QCOMPARE(entry.nextFollowUpAt, std::optional<QDateTime>(QDateTime(QDate(2026, 6, 8), QTime(0, 0))));
    }

    void followUpPickerEndsFiveYearsAhead() {
        // The end is 1 January of the year five ahead, whatever the day: from 31 December 2026
        // that is little more than four years away.
        QCOMPARE(lastFollowUpDay(QDate(2026, 12, 31)), QDate(2031, 1, 1));
        // 29 February has no counterpart in 2033; taking 1 January means no such day has to be
        // worked out.
        QCOMPARE(lastFollowUpDay(QDate(2028, 2, 29)), QDate(2033, 1, 1));
    }

    void entryCounts() {
        // One alone takes the singular, so zero reads as a plural.
        QCOMPARE(journalEntryCount(0), QStringLiteral("0 entries"));
        QCOMPARE(journalEntryCount(1), QStringLiteral("1 entry"));
        QCOMPARE(journalEntryCount(2), QStringLiteral("2 entries"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLeadCaptureRules)
#include "test_lead_capture_rules.moc"
