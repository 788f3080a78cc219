// The small text, date and journal rules that the register, the editor and the record documents
// share.

#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_text.h"
#include "record_fixtures.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace helperstest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, so a table there runs the test once per row. Tables and tests must keep matching names
// and column names, because QFETCH looks columns up by text at run time.
class TestRecordHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test. The sign in a POSIX zone is what must be added to
    // local time to reach UTC, so minus one means a zone at +01:00, and 08:05Z reads as 09:05 in
    // the local time checks below.
    void initTestCase() {
        // One hour ahead of UTC all year, so local times are not the UTC ones.
        qputenv("TZ", "UTC-1");
        // The C library may hold on to the zone it read earlier; this makes it read TZ again
        // before a test converts a time.
        tzset();
    }

    // Blank and absent texts both come back as nullopt, and other texts come back trimmed.
    // fallback() gives its second value only when the first has no text, so " Sam " wins as "Sam"
    // while " \n" gives way to "Unassigned".
    void optionalTexts() {
        QCOMPARE(text(QStringLiteral("  ")), std::nullopt);
        QCOMPARE(text(std::nullopt), std::nullopt);
        QCOMPARE(text(QStringLiteral(" A1 ")), std::optional<QString>(QStringLiteral("A1")));
        QCOMPARE(fallback(QStringLiteral(" \n"), QStringLiteral("Unassigned")),
                 std::optional<QString>(QStringLiteral("Unassigned")));
        QCOMPARE(fallback(QStringLiteral(" Sam "), QStringLiteral("Unassigned")),
                 std::optional<QString>(QStringLiteral("Sam")));
        // With nothing on either side the result stays absent; it does not turn into an empty
        // string.
        QCOMPARE(fallback(std::nullopt, std::nullopt), std::nullopt);
        // The fallback is handed back as it is, untrimmed.
        QCOMPARE(fallback(std::nullopt, QStringLiteral(" x ")), std::optional<QString>(QStringLiteral(" x ")));
        QVERIFY(!hasText(QStringLiteral(" \n \t")));
        // The letter after the no-break space is what gives this value text.
        QVERIFY(hasText(QStringLiteral("\u00a0a")));
    }

    // A run of other characters becomes one hyphen, and none is left at the ends: " / " between
    // "Road" and "Phase" is three characters but yields a single hyphen. When nothing usable is
    // left, the result is the fixed word "pellorin" and not an empty slug.
    void slugs_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "pellorin";
        QTest::newRow("only separators") << "--"
                                         << "pellorin";
        QTest::newRow("spaces and slash") << "  Kings Road / Phase 2 "
                                          << "kings-road-phase-2";
        // The accented letter is not turned into a plain "e". It joins the underscore in one run
        // of separators, so "é_" becomes a single hyphen.
        QTest::newRow("accent and underscore") << "Café_Block"
                                               << "caf-block";
        QTest::newRow("digits kept") << "RFIs 2026"
                                     << "rfis-2026";
    }
    void slugs() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(slug(input), expected);
    }

    // Letter case and surrounding spaces do not matter. High and critical give Red, green gives
    // Green, and the other priorities listed, the empty one included, settle on Amber.
    void ragRatings_data() {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("expected");
        QTest::newRow("high padded") << " HIGH "
                                     << "Red";
        QTest::newRow("critical") << "Critical"
                                  << "Red";
        QTest::newRow("normal") << "normal"
                                << "Amber";
        // Low is not read as Green: it has no rating of its own and ends up with the same Amber as
        // an empty priority.
        QTest::newRow("low is unknown") << "Low"
                                        << "Amber";
        QTest::newRow("empty") << ""
                               << "Amber";
        QTest::newRow("green") << "GREEN"
                               << "Green";
    }
    void ragRatings() {
        QFETCH(QString, priority);
        QFETCH(QString, expected);
        QCOMPARE(normalisedRag(priority), expected);
    }

    // An invalid QDate in the expected column stands for "no date", since the column type has no
    // other way to say it.
    void datesFromLooseValues_data() {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("iso date") << QCborValue(QStringLiteral("2024-03-05")) << QDate(2024, 3, 5);
        // The day comes first in slashed and dotted dates, so 05/03 is 5 March and not 3 May; a
        // two-digit year 24 means 2024.
        QTest::newRow("day first") << QCborValue(QStringLiteral("05/03/2024")) << QDate(2024, 3, 5);
        QTest::newRow("two-digit year") << QCborValue(QStringLiteral("05/03/24")) << QDate(2024, 3, 5);
        QTest::newRow("dotted") << QCborValue(QStringLiteral("5.3.2024")) << QDate(2024, 3, 5);
        // A UTC instant keeps its UTC day although it is 00:30 on the 6th here.
        QTest::newRow("utc late evening") << QCborValue(QStringLiteral("2024-03-05T23:30:00Z")) << QDate(2024, 3, 5);
        // 01:30 at three hours ahead of UTC is 22:30 UTC on the day before, so the result is the
        // 4th although the text says the 5th.
        QTest::newRow("offset") << QCborValue(QStringLiteral("2024-03-05T01:30:00+03:00")) << QDate(2024, 3, 4);
        // Padding, a space in place of the T and a six-digit fraction must all be accepted
        // together.
        QTest::newRow("space and fraction")
            << QCborValue(QStringLiteral(" 2024-03-05 10:20:30.123456 ")) << QDate(2024, 3, 5);
        QTest::newRow("words") << QCborValue(QStringLiteral("next week")) << QDate();
        // A day the month does not have gives no date; it does not roll over into March.
        QTest::newRow("impossible day") << QCborValue(QStringLiteral("31/02/2024")) << QDate();
        QTest::newRow("blank") << QCborValue(QStringLiteral("  ")) << QDate();
        QTest::newRow("absent") << QCborValue() << QDate();
    }
    void datesFromLooseValues() {
        QFETCH(QCborValue, value);
        QFETCH(QDate, expected);
        // The absent result is folded into an invalid date so that it can be compared with the
        // expected column.
        QCOMPARE(dateOnlyFromValue(value).value_or(QDate()), expected);
    }

    // A time marked Z moves by the hour set in initTestCase, from 08:05 to 09:05. A time without a
    // zone counts as local already, so 21:40 stays 21:40.
    void recordTimesAreLocal() {
        QCOMPARE(recordTime(at(QStringLiteral("2026-01-05T08:05:00Z"))), QStringLiteral("09:05"));
        QCOMPARE(recordTime(at(QStringLiteral("2026-01-05T21:40:00"))), QStringLiteral("21:40"));
    }

    void journalSentences_data() {
        QTest::addColumn<QCborMap>("journalEntry");
        QTest::addColumn<QString>("expected");
        // The full form: 13:05Z is written as 14:05 local time, the date is day, month and
        // two-digit year, and the signer comes before the organisation.
        QTest::newRow("client signed off")
            << entry({{"type", "client"},
                      {"status", "Signed off"},
                      {"signature", "J Smith"},
                      {"responder", "Acme"},
                      {"comment", "Fine"},
                      {"created_at", "2026-02-03T13:05:00Z"}})
            << "Client signed off by J Smith on behalf of Acme on 03/02/26 14:05. Comment: Fine";
        // Without a signature the responder moves into the "by" place, where the row above had "on
        // behalf of".
        QTest::newRow("client rejected") << entry({{"type", "client"}, {"status", "Rejected"}, {"responder", "Acme"}})
                                         << "Client requested further action by Acme.";
        // For a contractor entry this status replaces the usual label and status wording. Only the
        // signature is named; the responder "Site" is left out.
        QTest::newRow("link issued by contractor") << entry({{"type", "contractor"},
                                                             {"status", "Client link issued"},
                                                             {"signature", "PM"},
                                                             {"responder", "Site"}})
                                                   << "Client sign-off link issued by PM.";
        // The response method changes the label, while the status still follows after the dash.
        QTest::newRow("verbal sign-off label")
            << entry({{"type", "contractor"}, {"status", "Noted"}, {"response_method", "verbal"}})
            << "Verbal client sign-off - Noted.";
        // The same status on a client entry gets the ordinary client wording, so the special
        // sentence depends on type and status together.
        QTest::newRow("link issued as a client entry")
            << entry({{"type", "client"}, {"status", "Client link issued"}}) << "Client response - Client link issued.";
        QTest::newRow("rejected alone") << entry({{"type", "client"}, {"status", "Rejected"}})
                                        << "Client requested further action.";
        QTest::newRow("approved alone") << entry({{"type", "client"}, {"status", "Approved"}})
                                        << "Client response - Approved.";
        // A type without a label of its own still gets a sentence, so its comment is not lost.
        QTest::newRow("unknown type") << entry({{"type", "other"}, {"comment", "Seen"}})
                                      << "Review update. Comment: Seen";
    }
    void journalSentences() {
        QFETCH(QCborMap, journalEntry);
        QFETCH(QString, expected);
        // The sentence is built from a display entry, not from the raw map, so each row also
        // passes through the filter that drops entries with nothing to show.
        const auto entries = actionJournalDisplayEntries(withJournal(record("a"), {journalEntry}));
        // QCOMPARE leaves the test when it fails, which keeps first() from being called on an
        // empty list.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(actionJournalSentence(entries.first()), expected);
    }

    void journalFormatting() {
        QCOMPARE(formatActionJournal(record("empty")), QString());
        // Five entries but only three lines: snag-meta is not for display, and the client entry
        // without status or comment has nothing to say. The rest keep their journal order.
        const ProjectActionItem three =
            withJournal(record("three"), {entry({{"type", "snag-meta"}, {"list_title", "L1"}}),
                                          entry({{"type", "client"}, {"status", "Approved"}}),
                                          entry({{"type", "trade"}, {"comment", "Done"}}), entry({{"type", "client"}}),
                                          entry({{"type", "project-action-update"}, {"status", "Discussed"}})});
        QCOMPARE(formatActionJournal(three), QStringLiteral("Client response - Approved.\nTrade update. Comment: "
                                                            "Done\nProject meeting update - Discussed."));
        // Passing false leaves out the trade update and keeps the client and project meeting
        // lines.
        QCOMPARE(formatActionJournal(three, false),
                 QStringLiteral("Client response - Approved.\nProject meeting update - Discussed."));
        // Nothing displayable in the journal: the record's own client fields speak.
        ProjectActionItem answered = withJournal(record("answered"), {entry({{"type", "snag-meta"}})});
        // The record's own fields produce the same wording as a client journal entry would, so a
        // reader cannot tell which of the two the line came from.
        answered.clientStatus = QStringLiteral("Approved");
        answered.clientComment = QStringLiteral("OK");
        QCOMPARE(formatActionJournal(answered), QStringLiteral("Client response - Approved. Comment: OK"));
    }

    // A response needs a status other than pending or a comment with text in it. Pending is
    // matched in any letter case, and a comment of spaces does not count.
    void clientResponses_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("expected");
        QTest::newRow("pending, nothing") << "Pending"
                                          << "" << false;
        QTest::newRow("pending with comment") << "Pending"
                                              << "Seen" << true;
        QTest::newRow("other status") << "Approved"
                                      << "" << true;
        QTest::newRow("blank comment") << "pending"
                                       << "  " << false;
    }
    void clientResponses() {
        QFETCH(QString, status);
        QFETCH(QString, comment);
        QFETCH(bool, expected);
        ProjectActionItem item = record("r");
        item.clientStatus = status;
        item.clientComment = comment;
        QCOMPARE(hasClientActionResponse(item), expected);
    }
};

} // namespace helperstest

using helperstest::TestRecordHelpers;

} // namespace

// The .moc include that follows holds the meta-object code for the Q_OBJECT class defined above.
// It has to be here, after the class, because the class is declared in a source file and not in a
// header.
PELLORIN_TEST_GUILESS_MAIN(TestRecordHelpers)
#include "test_record_helpers.moc"
