// The texts of the Project Evidence Report's cells: the cap on a cell, dates, money, statuses and
// signed days, a record's owner and notes, an RFI's supply time and days late, its journal, a task's
// slip, a snag's completion position, a variation's time to hand-over and matching evidence, and the
// weather row's texts. Day counts are taken across the spring clock change too.

#include "features/reports/domain/evidence_report_cells.h"

#include "reports_test_types.h"
#include "scoped_time_zone.h"
#include "test_registry.h"

#include <QCborArray>
#include <QCborMap>

using namespace pellorin;
using namespace pellorin::reports;
namespace ec = evidence_report_cells;

// Lets the weather table carry a whole ProjectWeatherDay in one column, since addColumn and QFETCH
// pass values by their meta-type. The macro specialises a Qt template, so it has to stand at
// global scope, outside the namespace below.
Q_DECLARE_METATYPE(ProjectWeatherDay)

namespace {

// The date and time are read as local wall-clock time, so the instant depends on the zone in force
// at the moment of the call. Tests that set London time must call this after the zone is set; that
// is why their tables hold plain QDates and convert them in the test body.
Instant cellsLocalAt(const QDate &date, const QTime &time = QTime(0, 0)) {
    return Instant::fromDateTime(QDateTime(date, time));
}

// Builds one journal entry as it sits in clientJournal. Plain literals turn into CBOR strings, and
// a QCborArray or an undefined value can be passed as well. A key given twice keeps the later
// value, as insert replaces.
QCborMap cellJournal(std::initializer_list<std::pair<const char *, QCborValue>> values) {
    QCborMap entry;
    for (const auto &[key, value] : values) {
        entry.insert(QString::fromLatin1(key), value);
    }
    return entry;
}

// The starting point for the "nothing recorded" cases: owner type cleared, still open, client
// answer pending. "Pending" on its own must not count as a client response, or the notes and
// journal of this record would no longer be "-".
ProjectActionItem bareRecord() {
    ProjectActionItem record;
    record.ownerType = QString();
    record.status = QStringLiteral("Open");
    record.clientStatus = QStringLiteral("Pending");
    return record;
}

// An absent reading stays absent and is not turned into 0, which matters because 0.0 is a real
// temperature. Empty conditions leave the field unset as well.
ProjectWeatherDay weatherReading(std::optional<double> rain, std::optional<double> low, std::optional<double> high,
                                 std::optional<double> wind, std::optional<double> gust,
                                 const QString &conditions = {}) {
    ProjectWeatherDay day;
    day.weatherDate = QDateTime(QDate(2026, 2, 2), QTime(0, 0));
    day.rainfallMm = rain;
    day.temperatureMinC = low;
    day.temperatureMaxC = high;
    day.windSpeedMph = wind;
    day.windGustMph = gust;
    if (!conditions.isEmpty()) {
        day.conditions = conditions;
    }
    return day;
}

} // namespace

// Qt Test runs a slot ending in _data first, then the slot of the same name once for each row it
// added. The names given to addColumn must equal the QFETCH variables and the types must agree, so
// a renamed column has to be changed in both places.
class TestEvidenceReportCells : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Lengths are UTF-16 units, not characters. A text of 320 passes untouched; at 321 it is cut
    // to 317 so that the three dots bring it back to 320. A cut that would split a surrogate pair
    // moves back one unit, giving 316 + 3 = 319.
    void aCellIsCappedWithoutBreakingACharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("-");
        QTest::newRow("trimmed") << QStringLiteral("  Lintel ") << QStringLiteral("Lintel");
        QTest::newRow("320 whole") << QString(320, QLatin1Char('a')) << QString(320, QLatin1Char('a'));
        QTest::newRow("321 cut") << QString(321, QLatin1Char('a')) << QString(317, QLatin1Char('a')) + "...";
        // The 317th unit would be the first half of the pair: the cut is one unit earlier.
        QTest::newRow("pair at 317") << QString(316, QLatin1Char('a')) + emoji + QString(10, QLatin1Char('b'))
                                     << QString(316, QLatin1Char('a')) + "...";
        // A pair ending at 317 is kept whole.
        QTest::newRow("pair ending at 317") << QString(315, QLatin1Char('a')) + emoji + QString(10, QLatin1Char('b'))
                                            << QString(315, QLatin1Char('a')) + emoji + "...";
    }
    void aCellIsCappedWithoutBreakingACharacter() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString cell = ec::cellText(text);
        QCOMPARE(cell, shown);
        QVERIFY(cell.size() <= ec::cellLimit);
        // back() needs a non-empty string, which holds because blank text gives "-" and not an
        // empty cell.
        QVERIFY(!cell.back().isHighSurrogate());
    }

    void datesMoneyStatusesAndDays() {
        QCOMPARE(ec::date(std::optional<QDate>()), QStringLiteral("-"));
        QCOMPARE(ec::date(std::optional<QDate>(QDate(2026, 3, 9))), QStringLiteral("09.03.2026"));
        // A time of day is dropped by date(), even one late in the evening; the day must not roll
        // over to the 10th.
        QCOMPARE(ec::date(std::optional<QDateTime>(QDateTime(QDate(2026, 3, 9), QTime(23, 15)))),
                 QStringLiteral("09.03.2026"));
        // dateTime() shows a time only when there is one: midnight is taken as a date alone, while
        // one minute past it brings the time back. The journal headings further down rely on the
        // same rule.
        QCOMPARE(evidence_report_data::dateTime(QDateTime(QDate(2026, 3, 9), QTime(0, 0))),
                 QStringLiteral("09.03.2026"));
        QCOMPARE(evidence_report_data::dateTime(QDateTime(QDate(2026, 3, 9), QTime(0, 1))),
                 QStringLiteral("09.03.2026 00:01"));

        QCOMPARE(ec::money(1234.5), QStringLiteral("GBP 1,234.50"));
        // The minus goes before the currency, not between it and the figure.
        QCOMPARE(ec::money(-1234.5), QStringLiteral("-GBP 1,234.50"));
        // The double nearest to 1.005 lies just under it, so rounding the raw value to two places
        // would give 1.00. The expected 1.01 holds the code to rounding the decimal amount as
        // written.
        QCOMPARE(ec::money(1.005), QStringLiteral("GBP 1.01")); // half a penny goes up
        // Halves round away from zero, so a negative half penny becomes a whole penny owed the
        // other way and keeps its sign.
        QCOMPARE(ec::money(-0.005), QStringLiteral("-GBP 0.01"));
        QCOMPARE(ec::money(0), QStringLiteral("GBP 0.00"));

        // Underscores and hyphens both become spaces, outer blanks go, and capitals are kept for
        // the first letter alone. Blank text gets words of its own and not the "-" used by other
        // cells.
        QCOMPARE(ec::statusLabel(QStringLiteral("IN_PROGRESS")), QStringLiteral("In progress"));
        QCOMPARE(ec::statusLabel(QStringLiteral("part-approved")), QStringLiteral("Part approved"));
        QCOMPARE(ec::statusLabel(QStringLiteral(" no_action-required ")), QStringLiteral("No action required"));
        QCOMPARE(ec::statusLabel(QStringLiteral("  ")), QStringLiteral("Not recorded"));

        // Zero carries no sign; a positive count gets an explicit plus so that late and early can
        // be told apart in the slip column.
        QCOMPARE(ec::signedDays(0), QStringLiteral("0d"));
        QCOMPARE(ec::signedDays(3), QStringLiteral("+3d"));
        QCOMPARE(ec::signedDays(-2), QStringLiteral("-2d"));
    }

    void ownerAndNotes() {
        ProjectActionItem record = bareRecord();
        // With no owner parts the result is empty, unlike the notes, which give "-" themselves. A
        // caller that wants a dash for the owner has to supply it.
        QCOMPARE(ec::actionOwner(record), QString());
        QCOMPARE(ec::actionNotes(record), QStringLiteral("-"));
        record.ownerName = QStringLiteral("Sam Reid");
        // A blank part is skipped together with its separator; otherwise the expected text would
        // hold an empty place between "Sam Reid" and "Client".
        record.ownerCompany = QStringLiteral(" ");
        record.ownerType = QStringLiteral("Client");
        record.raisedBy = QStringLiteral("Jo");
        QCOMPARE(ec::actionOwner(record), QStringLiteral("Sam Reid / Client / Jo"));

        record.details = QStringLiteral("Bearing detail needed");
        record.evidenceNote = QStringLiteral("Drawing 104 rev B");
        record.linkedProgrammeActivity = QStringLiteral("Lintels");
        record.clientStatus = QStringLiteral("Answered");
        record.clientComment = QStringLiteral("Use 150mm bearing");
        record.delayDaysClaimed = 2;
        record.delayDaysAgreed = 0; // below one: left out
        record.photoUrls = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")};
        // Two of the three entries have the type "rfi-evidence", so the notes count 2 files. The
        // client entry adds nothing to that count.
        record.clientJournal = {cellJournal({{"type", "rfi-evidence"}}), cellJournal({{"type", "client"}}),
                                cellJournal({{"type", "rfi-evidence"}})};
        const QStringList lines = ec::actionNotes(record).split(QLatin1Char('\n'));
        // Seven lines: details, evidence, activity, client response, delay claimed, photos and
        // files. An eighth would mean that the agreed delay of 0 had been printed.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(QStringLiteral("Bearing detail needed")));
        QVERIFY(lines[1].startsWith(QStringLiteral("Evidence: Drawing 104 rev B")));
        QCOMPARE(lines.mid(2), (QStringList{"Linked activity: Lintels", "Client response (Answered): Use 150mm bearing",
                                            "Delay claimed: 2d", "2 photo(s)", "2 uploaded RFI evidence file(s)"}));
        // One day is the smallest agreed delay that is shown. The newline on both sides of the
        // expected text also proves that the line stands between others and is neither first nor
        // last.
        record.delayDaysAgreed = 1;
        QVERIFY(ec::actionNotes(record).contains(QStringLiteral("\nDelay agreed: 1d\n")));
    }

    // The body passes 12 March 2026 as today, so a due date of 10 March is two days past. An
    // invalid QDate in suppliedDay means that nothing was supplied.
    void daysLate_data() {
        QTest::addColumn<std::optional<QDate>>("due");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QDate>("suppliedDay");
        QTest::addColumn<QString>("shown");
        const std::optional<QDate> twoDaysAgo = QDate(2026, 3, 10);
        QTest::newRow("no due date") << std::optional<QDate>() << false << QDate() << "-";
        QTest::newRow("open, two days past") << twoDaysAgo << false << QDate() << "2 d outstanding";
        // With no supply date the count still runs to today, 10 to 12 March = 2, but a closed
        // record loses the word "outstanding".
        QTest::newRow("closed, no closed date") << twoDaysAgo << true << QDate() << "2 d";
        QTest::newRow("supplied a day late") << twoDaysAgo << true << QDate(2026, 3, 11) << "1 d";
        QTest::newRow("supplied on the due date") << twoDaysAgo << true << QDate(2026, 3, 10) << "0d";
        // A supply date decides the result even while the record is open: the count stops there,
        // and an early supply gives 0d, not a negative number.
        QTest::newRow("supplied early") << twoDaysAgo << false << QDate(2026, 3, 1) << "0d";
        QTest::newRow("not yet due") << std::optional<QDate>(QDate(2026, 3, 20)) << false << QDate() << "0d";
    }
    void daysLate() {
        QFETCH(std::optional<QDate>, due);
        QFETCH(bool, closed);
        QFETCH(QDate, suppliedDay);
        QFETCH(QString, shown);
        // Supply is put at 16:00 while the due time is midnight, so the result must come from
        // calendar dates. Supply on 11 March is 40 hours after the due midnight and still "1 d";
        // on 10 March it is 16 hours after and "0d".
        const std::optional<QDateTime> supplied =
            suppliedDay.isValid() ? std::optional<QDateTime>(QDateTime(suppliedDay, QTime(16, 0))) : std::nullopt;
        const std::optional<Instant> dueAt = due ? std::optional<Instant>(cellsLocalAt(*due)) : std::nullopt;
        QCOMPARE(ec::daysLate(dueAt, closed, supplied, QDate(2026, 3, 12)), shown);
    }

    // The supply time: the latest reply that is not a link issue, else the response, else the close.
    void theInformationSuppliedTime() {
        // One record is filled from the weakest source to the strongest, and each step must
        // override the one before. The order of the assignments is part of the test.
        ProjectActionItem record = bareRecord();
        QCOMPARE(ec::informationSuppliedAt(record), std::optional<QDateTime>());
        record.closedAt = Instant::parse(QStringLiteral("2026-03-14T10:00:00Z"));
        QCOMPARE(ec::informationSuppliedAt(record)->date(), QDate(2026, 3, 14));
        record.clientRespondedAt = Instant::parse(QStringLiteral("2026-03-13T10:00:00Z"));
        QCOMPARE(ec::informationSuppliedAt(record)->date(), QDate(2026, 3, 13));
        // Only the second and third entries count. The link issue is left out whatever the case of
        // its status, the unreadable time is skipped, and a review is not a reply although it is
        // the latest. Of 11 and 12 March the later wins. It is earlier than the response of 13
        // March, so a reply in the journal wins by rank and not by date.
        record.clientJournal = {
            cellJournal({{"type", "Client"}, {"status", "Answer LINK ISSUED"}, {"created_at", "2026-03-20T10:00:00Z"}}),
            cellJournal({{"type", "contractor"}, {"created_at", "2026-03-11T09:00:00Z"}}),
            cellJournal({{"type", "client"}, {"created_at", "2026-03-12T09:00:00Z"}}),
            cellJournal({{"type", "client"}, {"created_at", "not a time"}}),
            cellJournal({{"type", "review"}, {"created_at", "2026-03-25T09:00:00Z"}}),
        };
        QCOMPARE(ec::informationSuppliedAt(record)->date(), QDate(2026, 3, 12));
    }

    void theJournalSummary() {
        ProjectActionItem record = bareRecord();
        QCOMPARE(ec::journalSummary(record), QStringLiteral("-"));
        // A record with nothing gives two lines of "-" in the RFI's journal column.
        QCOMPARE(evidence_report_data::join({ec::actionNotes(record), ec::journalSummary(record)}),
                 QStringLiteral("-\n-"));

        // With no journal entries, the client fields on the record itself are laid out as one
        // "Client response" entry.
        record.clientComment = QStringLiteral("Approved as drawn");
        record.clientStatus = QStringLiteral("Accepted");
        record.clientResponder = QStringLiteral("A. Client");
        record.clientRespondedAt = cellsLocalAt(QDate(2026, 3, 12), QTime(14, 5));
        QCOMPARE(ec::journalSummary(record),
                 QStringLiteral("12.03.2026 14:05 - Client response\nStatus: Accepted\nBy: A. Client\n"
                                "Comment: Approved as drawn"));

        // Once the journal has entries they replace the record's own response, so "Approved as
        // drawn" is absent from the expected text although the field is still set. The types are
        // trimmed and compared without case, evidence takes its time from uploaded_at, and a file
        // may be named by name or file_name. An entry without a time starts with "-", and an empty
        // map still gives a "Review update" line.
        record.clientJournal = {
            cellJournal({{"type", " Contractor "},
                         {"created_at", QDateTime(QDate(2026, 3, 10), QTime(9, 0)).toString(Qt::ISODate)},
                         {"comment", "Sketch sent"}}),
            cellJournal({{"type", "rfi-evidence"},
                         {"uploaded_at", QDateTime(QDate(2026, 3, 11), QTime(0, 0)).toString(Qt::ISODate)},
                         {"name", "detail.pdf"},
                         {"content_type", "application/pdf"}}),
            cellJournal({{"type", "client"}, {"status", "Answered"}, {"responder", "Jo"}, {"file_name", "reply.png"}}),
            QCborMap(),
        };
        QCOMPARE(ec::journalSummary(record),
                 QStringLiteral("10.03.2026 09:00 - Contractor update\nComment: Sketch sent\n"
                                "11.03.2026 - Uploaded RFI evidence\nFile: detail.pdf (application/pdf)\n"
                                "- - Client response\nStatus: Answered\nBy: Jo\nFile: reply.png\n"
                                "- - Review update"));
    }

    // Slip is the end date less the baseline end: 14 less 10 March is +4d, 8 less 10 is -2d.
    // Without a baseline there is nothing to measure from and the cell is "-", which differs from
    // the "0d" of a task on time.
    void theTaskSlip_data() {
        QTest::addColumn<std::optional<QDate>>("baselineEnd");
        QTest::addColumn<std::optional<QDate>>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("four days late") << std::optional<QDate>(QDate(2026, 3, 10))
                                        << std::optional<QDate>(QDate(2026, 3, 14)) << "+4d";
        QTest::newRow("on time") << std::optional<QDate>(QDate(2026, 3, 10)) << std::optional<QDate>(QDate(2026, 3, 10))
                                 << "0d";
        QTest::newRow("early") << std::optional<QDate>(QDate(2026, 3, 10)) << std::optional<QDate>(QDate(2026, 3, 8))
                               << "-2d";
        QTest::newRow("no baseline") << std::optional<QDate>() << std::optional<QDate>(QDate(2026, 3, 10)) << "-";
        // Across the spring clock change: calendar days, not a day short.
        QTest::newRow("across 30 March 2025")
            << std::optional<QDate>(QDate(2025, 3, 20)) << std::optional<QDate>(QDate(2025, 4, 2)) << "+13d";
    }
    void theTaskSlip() {
        QFETCH(std::optional<QDate>, baselineEnd);
        QFETCH(std::optional<QDate>, end);
        QFETCH(QString, shown);
        // Fixes the zone so that the March 2025 row crosses a clock change on any machine. From 20
        // March to 2 April is 13 days but only 311 hours between local midnights, and 311 / 24 cut
        // to a whole number would give 12. It is a named local so that it lives until the slot
        // ends.
        const testing::ScopedTimeZone london("Europe/London");
        ProgrammeTask task;
        task.baselineEndDate = baselineEnd;
        task.endDate = end;
        QCOMPARE(ec::taskSlip(task), shown);
    }

    // Today is 15 March 2026 in the body. Completed snags are measured from the target to the
    // close, open ones from the target to today, so the overdue row is 15 - 10 = 5 days.
    void theSnagPosition_data() {
        QTest::addColumn<std::optional<QDate>>("due");
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QDate>>("closed");
        QTest::addColumn<QDate>("updated");
        QTest::addColumn<QString>("shown");
        const std::optional<QDate> due = QDate(2026, 3, 10);
        // Fills the last-update column where that date must play no part. Were it taken for the
        // close, 1 January would turn "one day late" into "within target date".
        const QDate unused(2026, 1, 1);
        QTest::newRow("closed, no target") << std::optional<QDate>() << "Closed" << std::optional<QDate>() << unused
                                           << "Completed - no target date recorded";
        QTest::newRow("open, no target") << std::optional<QDate>() << "Open" << std::optional<QDate>() << unused
                                         << "Open - no target date recorded";
        QTest::newRow("on time") << due << "Closed" << std::optional<QDate>(QDate(2026, 3, 10)) << unused
                                 << "Completed within target date";
        QTest::newRow("one day late") << due << "Closed" << std::optional<QDate>(QDate(2026, 3, 11)) << unused
                                      << "Completed 1 day late";
        // "Complete" counts as finished just as "Closed" does. This row also holds the plural,
        // against "1 day" in the row before.
        QTest::newRow("two days late") << due << "Complete" << std::optional<QDate>(QDate(2026, 3, 12)) << unused
                                       << "Completed 2 days late";
        // A finished snag with no close date falls back to its last update: 13 less 10 March is 3
        // days.
        QTest::newRow("last update for the close")
            << due << "Closed" << std::optional<QDate>() << QDate(2026, 3, 13) << "Completed 3 days late";
        QTest::newRow("open, within") << std::optional<QDate>(QDate(2026, 3, 20)) << "Open" << std::optional<QDate>()
                                      << unused << "Outstanding - still within target date";
        QTest::newRow("open, overdue") << due << "Open" << std::optional<QDate>() << unused
                                       << "Outstanding and overdue by 5 days";
        // Across the spring clock change the local midnights are 71 hours apart: still three days.
        QTest::newRow("across 30 March 2025")
            << std::optional<QDate>(QDate(2025, 3, 28)) << "Closed" << std::optional<QDate>(QDate(2025, 3, 31))
            << unused << "Completed 3 days late";
    }
    void theSnagPosition() {
        QFETCH(std::optional<QDate>, due);
        QFETCH(QString, status);
        QFETCH(std::optional<QDate>, closed);
        QFETCH(QDate, updated);
        QFETCH(QString, shown);
        const testing::ScopedTimeZone london("Europe/London");
        ProjectActionItem record = bareRecord();
        record.status = status;
        // The conversion to instants happens here, after London time is set; done earlier, the
        // midnights would belong to the machine's own zone.
        record.dueAt = due ? std::optional<Instant>(cellsLocalAt(*due)) : std::nullopt;
        record.closedAt = closed ? std::optional<Instant>(cellsLocalAt(*closed)) : std::nullopt;
        // 08:00 on the update day is 80 hours after the target's midnight in the fallback row. The
        // part of a day must not add to the 3.
        record.updatedAt = cellsLocalAt(updated, QTime(8, 0));
        QCOMPARE(ec::snagCompletionPosition(record, QDate(2026, 3, 15)), shown);
    }

    void theSnagEvidence() {
        ProjectActionItem record = bareRecord();
        QCOMPARE(ec::snagCompletionEvidence(record), QStringLiteral("-"));
        record.photoUrls = {QStringLiteral("a.jpg")};
        // Only the later snag-meta entry is counted: adding "old.jpg" from the first would give 3.
        // Within the later one the blank and the undefined value are skipped, which leaves x.jpg
        // and y.jpg.
        record.clientJournal = {cellJournal({{"type", "snag-meta"}, {"completion_photos", QCborArray{"old.jpg"}}}),
                                cellJournal({{"type", "snag-meta"},
                                             {"completion_photos", QCborArray{"x.jpg", " ", QCborValue(), "y.jpg"}}})};
        record.closedAt = cellsLocalAt(QDate(2026, 3, 11), QTime(15, 30));
        QCOMPARE(ec::snagCompletionEvidence(record),
                 QStringLiteral("1 original snag photo(s)\n2 completion photo(s)\nClosed: 11.03.2026 15:30"));
    }

    // Days run from submission to approval, or to the hand-over when no approval date is known: 1
    // to 11 May is 10, 1 to 31 May is 30. The status chooses the wording, not the end of the
    // count.
    void variationToHandover_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QDate>>("submitted");
        QTest::addColumn<std::optional<QDate>>("approved");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<QString>("shown");
        const std::optional<QDate> handover = QDate(2026, 5, 31);
        const std::optional<QDate> submitted = QDate(2026, 5, 1);
        QTest::newRow("approved") << "Approved" << submitted << std::optional<QDate>(QDate(2026, 5, 11)) << handover
                                  << "Approved after 10d";
        QTest::newRow("pending") << "Pending" << submitted << std::optional<QDate>() << handover
                                 << "Outstanding 30d to handover";
        // Submitted three days after the hand-over, the raw count would be -3; it is held at 0.
        QTest::newRow("submitted after the hand-over")
            << "Pending" << std::optional<QDate>(QDate(2026, 6, 3)) << std::optional<QDate>() << handover
            << "Outstanding 0d to handover";
        // A part approval is worded as approved. With no approval date the hand-over ends the
        // count, hence 30d.
        QTest::newRow("approved without a date")
            << "Part Approved" << submitted << std::optional<QDate>() << handover << "Approved after 30d";
        // With neither an approval date nor a hand-over the count has no end, so even an approved
        // variation gives "-".
        QTest::newRow("no hand-over date")
            << "Approved" << submitted << std::optional<QDate>() << std::optional<QDate>() << "-";
        QTest::newRow("not submitted") << "Pending" << std::optional<QDate>() << std::optional<QDate>() << handover
                                       << "-";
        QTest::newRow("across 30 March 2025")
            << "Pending" << std::optional<QDate>(QDate(2025, 3, 20)) << std::optional<QDate>()
            << std::optional<QDate>(QDate(2025, 4, 2)) << "Outstanding 13d to handover";
    }
    void variationToHandover() {
        QFETCH(QString, status);
        QFETCH(std::optional<QDate>, submitted);
        QFETCH(std::optional<QDate>, approved);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(QString, shown);
        const testing::ScopedTimeZone london("Europe/London");
        VariationLog log;
        // The table holds status texts as the database has them, so these rows also depend on that
        // mapping: a change there can alter the wording expected here.
        log.approvalStatus = variations::approvalStatusFromDatabase(status);
        if (submitted) {
            log.submittedDate = QDateTime(*submitted, QTime(0, 0));
        }
        if (approved) {
            log.approvalDate = QDateTime(*approved, QTime(0, 0));
        }
        QCOMPARE(ec::variationOutstandingToHandover(log, handover), shown);
    }

    void variationEvidenceMatchesByReferenceOrTitle() {
        // The fields are set by position: reference, title, breakdown, approval, supporting.
        // Swapping two of the last three would put a file under the wrong label. The blanks and
        // lower case show that references and titles are compared trimmed and without case.
        AdjudicationVariationEvidence byReference{QStringLiteral(" vo-07 "), QStringLiteral("Other"),
                                                  QStringLiteral("bq.pdf"), QString(), QStringLiteral("photo")};
        AdjudicationVariationEvidence byTitle{QString(), QStringLiteral("extra lintel "), QString(),
                                              QStringLiteral("email.pdf"), QString()};
        AdjudicationVariationEvidence unrelated{QStringLiteral("VO-99"), QStringLiteral("Gates"),
                                                QStringLiteral("x.pdf"), QString(), QString()};
        VariationLog log;
        log.title = QStringLiteral("Extra Lintel");
        log.reference = QStringLiteral("VO-07");
        // One record matches by reference and the other by title, and both are gathered. The lines
        // go record by record in list order, which is why "Supporting" comes before "Approval"
        // here. Empty evidence fields give no line.
        QCOMPARE(ec::matchingVariationEvidence(log, {unrelated, byReference, byTitle}),
                 std::optional<QString>(QStringLiteral("Breakdown evidence: bq.pdf\nSupporting evidence: photo\n"
                                                       "Approval evidence: email.pdf")));
        log.reference.reset();
        // The source reference matches as well when the variation has no reference of its own, so
        // the record that was unrelated above is now the one found.
        log.sourceReference = QStringLiteral("vo-99");
        log.title = QStringLiteral("Something else");
        QCOMPARE(ec::matchingVariationEvidence(log, {byTitle, unrelated}),
                 std::optional<QString>(QStringLiteral("Breakdown evidence: x.pdf")));
        log.sourceReference.reset();
        // No match gives an absent value, not an empty text. The variation now has no reference
        // and byTitle has an empty one: two missing references must not count as equal.
        QCOMPARE(ec::matchingVariationEvidence(log, {byReference, byTitle, unrelated}), std::optional<QString>());
    }

    // The body passes limits of 3, 3 and 23, the last being for wind. Numbers are rounded for
    // show: 2.04 to 2.0, 12.6 to 13, and 11.25, which a double holds exactly, up to 11.3.
    void weatherTexts_data() {
        QTest::addColumn<ProjectWeatherDay>("day");
        QTest::addColumn<bool>("nonWorking");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("wind");
        QTest::addColumn<QString>("status");
        using D = std::optional<double>;
        QTest::newRow("only a minimum") << weatherReading(D(), D(2.04), D(), D(12.6), D()) << false << "Min 2.0 C"
                                        << "13 / - mph"
                                        << "Cold/frost";
        QTest::newRow("nothing") << weatherReading(D(), D(), D(), D(), D()) << false << "-"
                                 << "-"
                                 << "Below thresholds";
        // The gust alone brings "Wind": 30 is over 23 although no wind speed was read. Rain of 1.0
        // and a low of 6.0 stay clear of their limits.
        QTest::newRow("a range") << weatherReading(D(1.0), D(6.0), D(11.25), D(), D(30)) << false << "6.0-11.3 C"
                                 << "- / 30 mph"
                                 << "Wind";
        // Rain of exactly 3.0 counts, so the limit itself is included.
        QTest::newRow("only a maximum") << weatherReading(D(3.0), D(), D(9.0), D(), D()) << false << "Max 9.0 C"
                                        << "-"
                                        << "Rain";
        // A low of 8.0 is well above the cold limit; the word in the conditions is enough to give
        // "Cold/frost".
        QTest::newRow("frost words") << weatherReading(D(), D(8.0), D(), D(), D(), QStringLiteral("Light Snow"))
                                     << false << "Min 8.0 C"
                                     << "-"
                                     << "Cold/frost";
        // The low of 0 must print as 0.0 and count as cold, so a test for zero cannot stand in for
        // a test for a missing reading. The reasons keep the order rain, wind, cold.
        QTest::newRow("all three") << weatherReading(D(20), D(0), D(4), D(25), D()) << false << "0.0-4.0 C"
                                   << "25 / - mph"
                                   << "Rain, Wind, Cold/frost";
        // A non-working day hides the weather reasons: 20 mm of rain would otherwise give "Rain".
        QTest::newRow("non-working") << weatherReading(D(20), D(), D(), D(), D()) << true << "-"
                                     << "-"
                                     << "Non-working day";
    }
    void weatherTexts() {
        QFETCH(ProjectWeatherDay, day);
        QFETCH(bool, nonWorking);
        QFETCH(QString, temperature);
        QFETCH(QString, wind);
        QFETCH(QString, status);
        QCOMPARE(ec::weatherTemperature(day), temperature);
        QCOMPARE(ec::weatherWind(day), wind);
        QCOMPARE(ec::weatherStatus(day, nonWorking, 3, 3, 23), status);
    }
};

// A class with Q_OBJECT declared in a .cpp needs its moc output included after the class, as is
// done below. Without that include the meta-object is undefined and the test does not link.
PELLORIN_TEST_MAIN(TestEvidenceReportCells)
#include "test_evidence_report_cells.moc"
