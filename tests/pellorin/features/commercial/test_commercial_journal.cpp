// A line's response journal: which stored entries are one, when an answer or a reply is appended,
// what is shown and in which order, which entry is the latest, and the texts made from them.
// Times are shown in Europe/London, where May is an hour ahead of UTC.

#include "model/commercial/domain/commercial_journal.h"

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

// Exercises the journal functions on lines built in memory, mostly through tables of rows that
// each vary one thing. The helpers build entries and lines from plain text, so blank, padded and
// unreadable values can be passed in as they might be stored. The tests go from the identity of an
// entry, through appending, ordering and finding the latest, to the summary and export texts built
// on those. The time zone is set once before the first test, as the logged times are local. The
// metatype declaration lets whole entries be columns of a test table.
Q_DECLARE_METATYPE(pellorin::CommercialJournalEntry)

namespace {

// The time stays raw text so that a row can hold a zone offset, a bare date or nonsense. The
// rejected value note is not a parameter; the one row that needs it sets it afterwards.
CommercialJournalEntry journalEntry(const QString &role, const QString &status, const QString &comment,
                                    const QString &createdAt, const QString &responder = QString(),
                                    const QString &signature = QString()) {
    CommercialJournalEntry entry;
    entry.role = role;
    entry.status = status;
    entry.comment = comment;
    entry.createdAt = createdAt;
    entry.responder = responder;
    entry.signature = signature;
    return entry;
}

CommercialLine journalLine(const QList<CommercialJournalEntry> &journal = {}) {
    CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
    line.communicationJournal = journal;
    return line;
}

// Comments serve as labels, so an expected order can be written as a short list of words.
QStringList commentsOf(const QList<CommercialJournalEntry> &entries) {
    QStringList out;
    for (const CommercialJournalEntry &entry : entries) {
        out.append(entry.comment);
    }
    return out;
}

// Qt Test runs a slot ending in _data before the slot it is named after, then runs that slot once
// for each row. The column names and types must therefore match the QFETCH lines.
class TestCommercialJournal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
    }

    // Each row changes one aspect of the base entry. Role, status, comment and responder are
    // compared without regard to case or surplus blanks, the time to the minute, and the signature
    // counts too.
    void duplicateKey_data() {
        QTest::addColumn<CommercialJournalEntry>("a");
        QTest::addColumn<CommercialJournalEntry>("b");
        QTest::addColumn<bool>("same");
        const QString at = QStringLiteral("2024-05-03T10:15:05Z");
        const auto base = journalEntry("client", "Approved", "Go ahead", at, "Ann");
        QTest::newRow("letter case") << base << journalEntry("Client", "APPROVED", "go ahead", at, "ann") << true;
        QTest::newRow("inner and outer blanks")
            << base << journalEntry(" client", "Approved", " Go    ahead ", at, "Ann ") << true;
        QTest::newRow("seconds of one minute")
            << base << journalEntry("client", "Approved", "Go ahead", "2024-05-03T10:15:59Z", "Ann") << true;
        // 11:15:30 at +01:00 is 10:15:30 UTC, the same minute as the base entry's 10:15:05, so
        // zones are resolved before the time is cut.
        QTest::newRow("same minute in another zone")
            << base << journalEntry("client", "Approved", "Go ahead", "2024-05-03T11:15:30+01:00", "Ann") << true;
        // The time is cut to its minute, not compared within a tolerance: 10:15:59 and 10:16:01
        // are two seconds apart yet give different keys, while 10:15:05 and 10:15:59 give the same
        // one.
        QTest::newRow("two seconds apart across a minute")
            << journalEntry("client", "Approved", "Go ahead", "2024-05-03T10:15:59Z", "Ann")
            << journalEntry("client", "Approved", "Go ahead", "2024-05-03T10:16:01Z", "Ann") << false;
        QTest::newRow("another signature")
            << base << journalEntry("client", "Approved", "Go ahead", at, "Ann", "A") << false;
        // A time that cannot be parsed still takes part in the key as trimmed text in one letter
        // case, so such entries can be duplicates as well.
        QTest::newRow("unreadable times compared as text")
            << journalEntry("client", "Approved", "", " Yesterday ")
            << journalEntry("client", "Approved", "", "yesterday") << true;
    }
    void duplicateKey() {
        QFETCH(CommercialJournalEntry, a);
        QFETCH(CommercialJournalEntry, b);
        QFETCH(bool, same);
        QCOMPARE(a.duplicateKey() == b.duplicateKey(), same);
        // The list function has to agree with the key: a pair with equal keys shrinks to one
        // entry, any other pair stays at two.
        QCOMPARE(withoutDuplicateEntries({a, b}).size(), same ? 1 : 2);
    }

    // Successive client submissions on one line: what each appends.
    void clientAnswersAppendOnlyWhatIsNew() {
        // The line is carried from step to step, so each expected size depends on what the calls
        // before it appended.
        CommercialLine line = journalLine();
        line.clientStatus = QStringLiteral("Pending");
        commercial::appendClientResponseEntry(line, "2024-05-03T10:00:00Z", "  ", "");
        QCOMPARE(line.communicationJournal.size(), 0); // pending and blank says nothing

        line.clientStatus = QStringLiteral("Approved");
        line.clientComment = QStringLiteral(" Fine ");
        commercial::appendClientResponseEntry(line, "2024-05-03T10:00:00Z", "Ann", "");
        // An hour later the same answer adds nothing. Time is not part of this comparison, unlike
        // duplicateKey, under which 10:00 and 11:00 would be two entries.
        commercial::appendClientResponseEntry(line, "2024-05-03T11:00:00Z", "Ann", "");
        QCOMPARE(line.communicationJournal.size(), 1);
        QCOMPARE(line.communicationJournal[0].comment, QStringLiteral("Fine"));

        // The answer is unchanged, but a signature the journal does not have yet is new
        // information and earns an entry.
        commercial::appendClientResponseEntry(line, "2024-05-03T12:00:00Z", "Ann", "A. Smith");
        QCOMPARE(line.communicationJournal.size(), 2);
        // A blank name and signature after a signed entry with the same answer appends nothing.
        commercial::appendClientResponseEntry(line, "2024-05-03T13:00:00Z", "", "");
        QCOMPARE(line.communicationJournal.size(), 2);

        line.clientStatus = QStringLiteral("Rejected");
        line.omit = QStringLiteral("100");
        commercial::appendClientResponseEntry(line, "2024-05-03T14:00:00Z", "Ann", "A. Smith");
        QCOMPARE(line.communicationJournal.size(), 3);
        // The note is worked out from the line's amounts at the time of appending and kept in the
        // entry. Omit 100 gives GBP 100.00, and as add was never set there is no add part.
        QCOMPARE(line.communicationJournal[2].rejectedValueNote, QStringLiteral("Rejected omit value: GBP 100.00"));
    }

    // A comment of blanks appends nothing. The second call is 40 seconds after the first, within
    // the same minute and with the same text, so the journal stays at one entry. Role, status and
    // responder are filled in by the function, and the comment is stored trimmed.
    void contractorRepliesAppendOnce() {
        CommercialLine line = journalLine();
        line.comments = QStringLiteral("   ");
        commercial::appendContractorJournalEntry(line, "2024-05-03T09:15:00Z");
        QCOMPARE(line.communicationJournal.size(), 0);
        line.comments = QStringLiteral(" Revised ");
        commercial::appendContractorJournalEntry(line, "2024-05-03T09:15:00Z");
        commercial::appendContractorJournalEntry(line, "2024-05-03T09:15:40Z");
        QCOMPARE(line.communicationJournal.size(), 1);
        const CommercialJournalEntry &entry = line.communicationJournal[0];
        QCOMPARE(entry.role, QStringLiteral("contractor"));
        QCOMPARE(entry.status, QStringLiteral("Contractor comment"));
        QCOMPARE(entry.responder, QStringLiteral("Contractor"));
        QCOMPARE(entry.comment, QStringLiteral("Revised"));
    }

    void displayedJournal() {
        // The blanks and capitals in this status check that link-issue entries are recognised by
        // normalised text.
        const auto linkIssued = journalEntry("contractor", " Client Link Issued ", "sent", "2024-05-04T09:00:00Z");
        CommercialLine line = journalLine({
            journalEntry("contractor", "Contractor comment", "late", "2024-05-03T12:00:00Z"),
            linkIssued,
            journalEntry("client", "Approved", "undated", "sometime"),
            journalEntry("contractor", "Contractor comment", "early", "2024-05-03T08:00:00Z"),
            journalEntry("contractor", "Contractor comment", "LATE", "2024-05-03T12:00:30Z"),
        });
        // Five stored entries give three rows: the link-issue entry is hidden and "LATE" at
        // 12:00:30 duplicates "late" at 12:00. Entries without a readable time come first, then
        // the rest from oldest to newest.
        QCOMPARE(commentsOf(commercial::journalEntriesForDisplay(line)), (QStringList{"undated", "early", "late"}));

        // The line's own client fields make an entry when the journal lacks it ...
        line.clientStatus = QStringLiteral("Disputed");
        line.clientComment = QStringLiteral("Too dear");
        line.clientRespondedAt = QStringLiteral("2024-05-03T10:00:00Z");
        // The entry made from the line's fields is sorted by its own time: 10:00 falls between
        // 08:00 and 12:00, so it is not simply added at the end.
        QCOMPARE(commentsOf(commercial::journalEntriesForDisplay(line)),
                 (QStringList{"undated", "early", "Too dear", "late"}));
        // ... and none once a stored entry says the same, whatever its time.
        line.communicationJournal.append(journalEntry("client", "Disputed", "Too dear", "2024-05-03T10:30:00Z"));
        // The count stays at four because the stored entry at 10:30 replaces the one made from the
        // line at 10:00. Five would mean the client's answer was shown twice.
        QCOMPARE(commercial::journalEntriesForDisplay(line).size(), 4);
        QVERIFY(commercial::fallbackClientJournalEntry(journalLine()) == std::nullopt);

        // The latest contractor entry counts the link-issue entry; the display never shows it.
        QCOMPARE(commercial::latestJournalEntry(line, " Contractor ")->comment, QStringLiteral("sent"));
        // A role with no entries gives -1, so an index must be checked before it is used on the
        // journal.
        QCOMPARE(commercial::latestJournalEntryIndex(journalLine(), "client"), -1);
    }

    // Readable times beat unreadable ones and the later readable time wins. The expected number is
    // a position in the stored journal, not in the sorted display.
    void latestEntry_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("latest");
        QTest::newRow("latest readable time") << QStringList{"2024-05-03T12:00:00Z", "2024-05-03T09:00:00Z"} << 0;
        // 13:00 at +01:00 is 12:00 UTC, a tie, and a tie keeps the earlier position.
        QTest::newRow("first of equals") << QStringList{"2024-05-03T12:00:00Z", "2024-05-03T13:00:00+01:00"} << 0;
        QTest::newRow("an unreadable candidate is replaced") << QStringList{"soon", "2024-05-03T09:00:00Z"} << 1;
        QTest::newRow("a readable candidate is kept over unreadable")
            << QStringList{"2024-05-03T09:00:00Z", "later"} << 0;
        // With nothing readable to compare, storage order decides: of a, b and c the last, index
        // 2, is taken.
        QTest::newRow("none readable gives the last") << QStringList{"a", "b", "c"} << 2;
    }
    void latestEntry() {
        QFETCH(QStringList, times);
        QFETCH(int, latest);
        QList<CommercialJournalEntry> journal;
        for (const QString &time : times) {
            // The comment is the entry's position, read before the append, which keeps the entries
            // distinct from one another.
            journal.append(journalEntry("client", "Approved", QString::number(journal.size()), time));
        }
        QCOMPARE(commercial::latestJournalEntryIndex(journalLine(journal), "client"), qsizetype(latest));
    }

    // The flags are not opposites: both can be false, as in the last two rows. Each asks whether
    // one side has acted later than the other side's latest action.
    void activityFlags_data() {
        QTest::addColumn<QString>("client");      // a client entry's time, "" for none
        QTest::addColumn<QString>("respondedAt"); // the line's client responded time
        QTest::addColumn<QString>("contractor");  // a contractor entry's time, "" for none
        QTest::addColumn<bool>("contractorSince");
        QTest::addColumn<bool>("clientSince");
        QTest::newRow("contractor replied after") << "2024-05-03T10:00:00Z"
                                                  << ""
                                                  << "2024-05-03T11:00:00Z" << true << false;
        QTest::newRow("client answered after") << "2024-05-03T12:00:00Z"
                                               << ""
                                               << "2024-05-03T11:00:00Z" << false << true;
        // With no contractor entry to compare against, a client answer counts as new.
        QTest::newRow("no contractor entry") << "2024-05-03T12:00:00Z"
                                             << ""
                                             << "" << false << true;
        // The line's responded time is used when the journal holds no client entry, so 11:00 from
        // the contractor is still after 10:00 from the client.
        QTest::newRow("responded time stands in") << ""
                                                  << "2024-05-03T10:00:00Z"
                                                  << "2024-05-03T11:00:00Z" << true << false;
        // The reverse of a missing contractor entry does not hold: without a client response there
        // is nothing to be since, and a contractor entry alone raises neither flag.
        QTest::newRow("nothing from the client") << ""
                                                 << ""
                                                 << "2024-05-03T11:00:00Z" << false << false;
        // 12:00 at +01:00 is 11:00 UTC. The comparison is strict, so equal moments raise neither
        // flag.
        QTest::newRow("same moment") << "2024-05-03T11:00:00Z"
                                     << ""
                                     << "2024-05-03T12:00:00+01:00" << false << false;
    }
    void activityFlags() {
        QFETCH(QString, client);
        QFETCH(QString, respondedAt);
        QFETCH(QString, contractor);
        QFETCH(bool, contractorSince);
        QFETCH(bool, clientSince);
        QList<CommercialJournalEntry> journal;
        // An empty column means no entry at all, not an entry with a blank time, which would be a
        // different case.
        if (!client.isEmpty()) {
            journal.append(journalEntry("client", "Approved", "", client));
        }
        if (!contractor.isEmpty()) {
            journal.append(journalEntry("contractor", "Contractor comment", "x", contractor));
        }
        CommercialLine line = journalLine(journal);
        line.clientRespondedAt = respondedAt;
        QCOMPARE(commercial::hasContractorUpdateSinceClientResponse(line), contractorSince);
        QCOMPARE(commercial::hasClientUpdateSinceContractorResponse(line), clientSince);
    }

    // A summary is built from parts joined by " | ", and a blank part is dropped together with its
    // label. Client entries end in "Submitted", contractor entries in "Logged".
    void entrySummaries_data() {
        QTest::addColumn<CommercialJournalEntry>("entry");
        QTest::addColumn<QString>("summary");
        // A missing responder reads as "Client" and a missing status as "Pending", so the sentence
        // stays whole.
        QTest::newRow("bare client entry") << journalEntry("client", "", "", "") << "Client replied: Pending";
        QTest::newRow("contractor comment in summer time")
            << journalEntry("contractor", "Contractor comment", "Revised", "2024-05-03T09:15:00Z")
            << "Contractor comment | Comment: Revised | Logged: 03/05/24 10:15";
        // A bare date must not gain a time such as 00:00 or 01:00, which the client never gave.
        QTest::newRow("a date-only answer shows no time") << journalEntry("client", "Approved", "", "2024-05-03", "Ann")
                                                          << "Ann replied: Approved | Submitted: 03/05/24";
        QTest::newRow("a timed answer shows the local time")
            << journalEntry("client", "Approved", "", "2024-05-03T14:20:00Z", "Ann", "A. Smith")
            << "Ann replied: Approved | Signed: A. Smith | Submitted: 03/05/24 15:20";
        // The time cannot be parsed, so the whole "Submitted" part goes instead of the raw text
        // being shown. The name and the note are padded to check that both are trimmed.
        auto rejected = journalEntry("client", "Rejected", "No", "nonsense", " Bob ");
        rejected.rejectedValueNote = QStringLiteral(" Rejected add value: GBP 50.00 ");
        QTest::newRow("unreadable time left out, note kept")
            << rejected << "Bob replied: Rejected | Comment: No | Rejected add value: GBP 50.00";
    }
    void entrySummaries() {
        QFETCH(CommercialJournalEntry, entry);
        QFETCH(QString, summary);
        QCOMPARE(commercial::journalEntrySummary(entry), summary);
    }

    void gridSummaryShowsFourNewestFirst() {
        QList<CommercialJournalEntry> journal;
        // The hours run from 10 to 14 so that each fills the two digits the timestamp needs; a
        // single digit would not form a valid time here.
        for (int hour = 10; hour < 15; ++hour) {
            journal.append(journalEntry("contractor", "Contractor comment", QString::number(hour),
                                        QStringLiteral("2024-01-03T%1:00:00Z").arg(hour)));
        }
        const CommercialLine line = journalLine(journal);
        const QStringList rows = commercial::journalSummary(line).split('\n');
        QCOMPARE(rows.size(), 4);
        // The grid text runs newest first, the opposite of journalEntriesForDisplay: 14, 13, 12,
        // 11, with the oldest, 10, cut off.
        QVERIFY(rows.first().contains("Comment: 14") && rows.last().contains("Comment: 11"));
        // The export has no such limit and keeps all five rows. An empty journal exports as an
        // empty string, not as a placeholder.
        QCOMPARE(commercial::journalForExport(line).split('\n').size(), 5);
        QCOMPARE(commercial::journalForExport(journalLine()), QString());
    }

    // Omit is 100 in each row, so the rows differ in status and add. A blank add leaves its part
    // out, and a status other than rejected gives no note even with both amounts set.
    void rejectedValueNote_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("note");
        QTest::newRow("omit only") << "Rejected"
                                   << ""
                                   << "Rejected omit value: GBP 100.00";
        QTest::newRow("omit and add") << "Rejected"
                                      << "50"
                                      << "Rejected omit value: GBP 100.00 | Rejected add value: GBP 50.00";
        QTest::newRow("not rejected") << "Approved"
                                      << "50"
                                      << "";
    }
    void rejectedValueNote() {
        QFETCH(QString, status);
        QFETCH(QString, add);
        QFETCH(QString, note);
        CommercialLine line = journalLine();
        // The line's own status is enough for the note here; in the client answer test above it
        // was the client status that was Rejected.
        line.status = status;
        line.omit = QStringLiteral("100");
        line.add = add;
        QCOMPARE(commercial::rejectedValueNote(line), note);
    }

    // The order is the line's comment, then the journal, each on its own line. A comment the
    // journal already contains is not repeated.
    void commentsForExports_data() {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        const QString journalText =
            QStringLiteral("Contractor comment | Comment: Priced per drawing | Logged: 03/05/24 10:15");
        QTest::newRow("nothing") << "" << false << "Pending"
                                 << "";
        QTest::newRow("comment alone") << " Awaiting drawing " << false << "Pending"
                                       << "Awaiting drawing";
        // The letter case differs from the stored "Priced per drawing", so the match ignores case,
        // and the journal's spelling is the one printed.
        QTest::newRow("comment the journal holds") << "priced PER drawing" << true << "Pending" << journalText;
        QTest::newRow("comment the journal lacks") << "Site visit booked" << true << "Pending"
                                                   << "Site visit booked\n" + journalText;
        // With no journal entry to carry the rejected amounts, the note is added from the line
        // itself.
        QTest::newRow("rejected line without journal") << "Too late" << false << "Rejected"
                                                       << "Too late\nRejected omit value: GBP 100.00";
    }
    void commentsForExports() {
        QFETCH(QString, comments);
        QFETCH(bool, withJournal);
        QFETCH(QString, status);
        QFETCH(QString, text);
        CommercialLine line = journalLine();
        line.comments = comments;
        line.status = status;
        // Set for each row on purpose: the amount may appear in the text for the rejected row and
        // in no other.
        line.omit = QStringLiteral("100");
        if (withJournal) {
            line.communicationJournal = {
                journalEntry("contractor", "Contractor comment", "Priced per drawing", "2024-05-03T09:15:00Z")};
        }
        QCOMPARE(commercial::commentsWithClientResponse(line), text);
    }

    // A blank description becomes "-". Request details go on a second line, which is left out when
    // there is nothing to put on it, as when the requester is hidden and the date is blank. The
    // date is printed as stored.
    void descriptionWithRequest_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("requestedBy");
        QTest::addColumn<QString>("requestedDate");
        QTest::addColumn<bool>("showRequester");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank description") << "  "
                                           << ""
                                           << "" << true << "-";
        QTest::newRow("both") << "Extra door"
                              << " Ann "
                              << "05/03/24" << true << "Extra door\nRequested by: Ann | Requested: 05/03/24";
        QTest::newRow("requester hidden") << "Extra door"
                                          << "Ann"
                                          << "05/03/24" << false << "Extra door\nRequested: 05/03/24";
        QTest::newRow("requester hidden and no date") << "Extra door"
                                                      << "Ann"
                                                      << "" << false << "Extra door";
    }
    void descriptionWithRequest() {
        QFETCH(QString, description);
        QFETCH(QString, requestedBy);
        QFETCH(QString, requestedDate);
        QFETCH(bool, showRequester);
        QFETCH(QString, text);
        CommercialLine line = journalLine();
        line.description = description;
        line.requestedBy = requestedBy;
        line.requestedDate = requestedDate;
        QCOMPARE(commercial::descriptionWithRequest(line, showRequester), text);
    }

    // Covers what a snapshot takes from a line when a link goes out, and how the contractor's side
    // of the journal is condensed into it.
    void issueLogItemAndContractorSummary() {
        CommercialLine line = journalLine({
            journalEntry("contractor", "Contractor comment", "Second", "2024-05-03T12:00:00Z"),
            journalEntry("contractor", "Client link issued", "", "2024-05-04T12:00:00Z"),
            journalEntry("contractor", "Contractor comment", "First", "2024-05-03T09:15:00Z"),
        });
        line.description = QStringLiteral("Extra door");
        line.omit = QStringLiteral("100");
        line.add = QStringLiteral("250");
        line.status = QStringLiteral("Approved");
        line.clientStatus = QStringLiteral("Rejected");
        const CommercialIssueLogItem item = commercial::issueLogItemFromLine(line, QStringLiteral("Variations"));
        QCOMPARE(item.lineId, line.id);
        QCOMPARE(item.section, QStringLiteral("Variations"));
        // The client's rejection outranks the line's own Approved: the status becomes Rejected,
        // and the amounts 100 and 250 are both recorded as GBP 0.00.
        QCOMPARE(item.omit, QStringLiteral("GBP 0.00"));
        QCOMPARE(item.add, QStringLiteral("GBP 0.00"));
        QCOMPARE(item.status, QStringLiteral("Rejected"));
        QCOMPARE(item.clientStatus, QStringLiteral("Rejected"));
        // The entries are stored out of order and come out oldest first. The link-issue entry is
        // skipped although it is the newest, and 12:00 UTC prints as 13:00.
        QCOMPARE(
            item.contractorComment,
            QStringLiteral("Contractor: First | Logged: 03/05/24 10:15\nContractor: Second | Logged: 03/05/24 13:00"));

        CommercialLine quiet = journalLine();
        // With an empty journal the summary falls back on the line's comment, and with no comment
        // either it is empty. The "Logged" part needs contractorUpdatedAt; in January 09:15 UTC is
        // also 09:15 local time.
        QCOMPARE(commercial::issueContractorSummary(quiet), QString());
        quiet.comments = QStringLiteral(" Awaiting drawing ");
        QCOMPARE(commercial::issueContractorSummary(quiet), QStringLiteral("Contractor: Awaiting drawing"));
        quiet.contractorUpdatedAt = QStringLiteral("2024-01-03T09:15:00Z");
        QCOMPARE(commercial::issueContractorSummary(quiet),
                 QStringLiteral("Contractor: Awaiting drawing | Logged: 03/01/24 09:15"));
    }

    // One filled field is enough for a line to be listed. Two things do not count as content: a
    // client status of Pending, and a journal holding nothing but a link-issue entry, as otherwise
    // sending a link would itself make a blank line qualify.
    void whichLinesAnIssueLogLists_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("included");
        QTest::newRow("a blank line") << "" << false;
        QTest::newRow("a description") << "description" << true;
        QTest::newRow("a B/Q reference") << "bq" << true;
        QTest::newRow("a value") << "rate" << true;
        QTest::newRow("an omit") << "omit" << true;
        QTest::newRow("a client answer") << "client" << true;
        QTest::newRow("a client answer of pending") << "pending" << false;
        QTest::newRow("only a link-issue entry") << "link" << false;
        QTest::newRow("a contractor entry") << "journal" << true;
    }
    // The field column names the single field to fill. The blank row matches no branch and leaves
    // the line as journalLine built it.
    void whichLinesAnIssueLogLists() {
        QFETCH(QString, field);
        QFETCH(bool, included);
        CommercialLine line = journalLine();
        if (field == "description") {
            line.description = "Door";
        } else if (field == "bq") {
            line.bqRef = "B/12";
        } else if (field == "rate") {
            line.rate = "10";
        } else if (field == "omit") {
            line.omit = "5";
        } else if (field == "client") {
            line.clientStatus = "Disputed";
        } else if (field == "pending") {
            line.clientStatus = "Pending";
        } else if (field == "link") {
            // The lower-case status checks again that this entry is recognised whatever its letter
            // case.
            line.communicationJournal = {journalEntry("contractor", "client link issued", "", "2024-05-04T12:00:00Z")};
        } else if (field == "journal") {
            line.communicationJournal = {journalEntry("contractor", "Contractor comment", "x", "2024-05-04T12:00:00Z")};
        }
        QCOMPARE(commercial::shouldIncludeIssueItem(line), included);
    }

    void adjudicationJoin() {
        // Absent and blank parts are both dropped before joining, so no stray separators appear,
        // and the parts kept are trimmed: " a " and "b" give "a | b".
        QCOMPARE(commercial::adjudicationLikeJoin(
                     {QStringLiteral(" a "), std::nullopt, QStringLiteral("  "), QStringLiteral("b")}),
                 QStringLiteral("a | b"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCommercialJournal)
#include "test_commercial_journal.moc"
