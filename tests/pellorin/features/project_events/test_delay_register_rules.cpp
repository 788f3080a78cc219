// The register's rules: the position figures and hand-over dates, the status colours, a potential
// event's communication status and its details line, the potential events' lists, a new
// submission's draft and the columns of a form.

#include "features/project_events/domain/delay_register_rules.h"

#include <QTest>
#include <QTimeZone>

#include "delay_test_types.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using pellorin::project_events::delayDateFieldFirstDay;
using pellorin::project_events::delayDateFieldLastDay;
using pellorin::project_events::delayStatusColour;
using pellorin::project_events::DelayTotals;
using pellorin::project_events::handoverAfter;
using pellorin::project_events::newDelayEventDraft;
using pellorin::project_events::normalisePotentialEventCommunicationStatus;
using pellorin::project_events::potentialEventAttachmentCount;
using pellorin::project_events::PotentialEventLists;
using pellorin::project_events::potentialEventLists;
using pellorin::project_events::potentialEventRecordLine;
using pellorin::project_events::replaceCommunicationStatus;
using pellorin::project_events::responsiveFieldColumns;
using pellorin::project_events::responsiveFieldWidth;

namespace {

// The id is built from the claimed days, so two submissions in one list need different claims to
// have different ids.
DelayEotEvent submission(qint64 claimed, qint64 agreed, double cost, const QString &status) {
    DelayEotEvent event;
    event.id = QStringLiteral("delay-") + QString::number(claimed);
    event.daysClaimed = claimed;
    event.daysAgreed = agreed;
    event.potentialCost = cost;
    event.status = status;
    return event;
}

// Movement is the item's cost figure in the totals below and may be negative.
LinkedCommercialEotItem linked(const QString &status, qint64 requested, qint64 agreed, double movement) {
    LinkedCommercialEotItem item;
    item.status = status;
    item.requestedDays = requested;
    item.agreedDays = agreed;
    item.movement = movement;
    return item;
}

// The reference is the id in capitals, so "ewn-4" becomes EWN-4. The raised time must be valid ISO
// text, since the parsed value is used without a check.
ProjectActionItem record(const QString &id, const QString &category, const QString &status, const QString &raised) {
    ProjectActionItem item;
    item.id = id;
    item.reference = id.toUpper();
    item.category = category;
    item.title = QStringLiteral("Record ") + id;
    item.status = status;
    item.raisedAt = *Instant::parse(raised);
    return item;
}

// Keeps the order of the list, so the comparisons below check the sorting as well as the
// selection.
QStringList idsOf(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &item : records) {
        ids << item.id;
    }
    return ids;
}

class TestDelayRegisterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void totals_data() {
        // The figures add up two sources with different rules: submissions count in full, while a
        // linked item's status decides which of its figures count.
        QTest::addColumn<QList<DelayEotEvent>>("events");
        QTest::addColumn<QList<LinkedCommercialEotItem>>("items");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<qint64>("agreed");
        QTest::addColumn<double>("cost");
        QTest::newRow("nothing") << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>() << qint64(0) << qint64(0)
                                 << 0.0;
        // An approved item counts its agreed days towards the claim as well, not its request.
        QTest::newRow("approved item") << QList<DelayEotEvent>()
                                       << QList<LinkedCommercialEotItem>{linked("Approved", 10, 8, 1200)} << qint64(8)
                                       << qint64(8) << 1200.0;
        // Still undecided, so the requested 10 days are claimed and none are agreed; the cost
        // counts already.
        QTest::newRow("pending item") << QList<DelayEotEvent>()
                                      << QList<LinkedCommercialEotItem>{linked("Pending", 10, 0, 500)} << qint64(10)
                                      << qint64(0) << 500.0;
        // A rejected item drops out entirely: its 4 agreed days and its cost of 900 count for
        // nothing.
        QTest::newRow("rejected item") << QList<DelayEotEvent>()
                                       << QList<LinkedCommercialEotItem>{linked("Rejected", 10, 4, 900)} << qint64(0)
                                       << qint64(0) << 0.0;
        // A status outside the known ones adds its cost of 300 but no days, neither the 6
        // requested nor the 2 agreed.
        QTest::newRow("item of another status")
            << QList<DelayEotEvent>() << QList<LinkedCommercialEotItem>{linked("Instructed", 6, 2, 300)} << qint64(0)
            << qint64(0) << 300.0;
        // Submissions count whatever their status.
        QTest::newRow("rejected and withdrawn submissions")
            << QList<DelayEotEvent>{submission(5, 2, 100.5, "Rejected"), submission(3, 1, 50.25, "Withdrawn")}
            << QList<LinkedCommercialEotItem>() << qint64(8) << qint64(3) << 150.75;
        // Claimed is 4 from the submission, 5 agreed from the first item and 3 requested from the
        // one under review, so 12. Agreed is 1 + 5 + 0 = 6. The cost is 1000 + 250 - 100 = 1150,
        // so a saving lowers the total.
        QTest::newRow("both sources") << QList<DelayEotEvent>{submission(4, 1, 1000, "Submitted")}
                                      << QList<LinkedCommercialEotItem>{linked("Agreed", 9, 5, 250),
                                                                        linked("Under review", 3, 0, -100)}
                                      << qint64(12) << qint64(6) << 1150.0;
    }
    void totals() {
        QFETCH(QList<DelayEotEvent>, events);
        QFETCH(QList<LinkedCommercialEotItem>, items);
        QFETCH(qint64, claimed);
        QFETCH(qint64, agreed);
        QFETCH(double, cost);
        const DelayTotals totals = DelayTotals::fromSources(events, items);
        QCOMPARE(totals.daysClaimed, claimed);
        QCOMPARE(totals.daysAgreed, agreed);
        QCOMPARE(totals.potentialCost, cost);
    }

    void handoverMovesByCalendarDays_data() {
        QTest::addColumn<std::optional<QDate>>("baseline");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<std::optional<QDate>>("expected");
        // Ten days after 25 March: six to the end of the month, then four into April.
        QTest::newRow("later across a month")
            << std::optional<QDate>(QDate(2026, 3, 25)) << qint64(10) << std::optional<QDate>(QDate(2026, 4, 4));
        // Days can be negative, and the date then crosses back into the year before.
        QTest::newRow("negative moves earlier")
            << std::optional<QDate>(QDate(2026, 1, 3)) << qint64(-5) << std::optional<QDate>(QDate(2025, 12, 29));
        // Without a baseline there is nothing to move, so the result stays empty whatever the
        // days.
        QTest::newRow("no baseline") << std::optional<QDate>() << qint64(10) << std::optional<QDate>();
    }
    void handoverMovesByCalendarDays() {
        QFETCH(std::optional<QDate>, baseline);
        QFETCH(qint64, days);
        QFETCH(std::optional<QDate>, expected);
        QCOMPARE(handoverAfter(baseline, days), expected);
    }

    void statusColours_data() {
        // Statuses of both kinds, submissions and potential events, go through one function. They
        // fall into four groups, and every status in a group must give the same colour.
        QTest::addColumn<QString>("status");
        QTest::addColumn<uint>("colour");
        QTest::newRow("agreed") << "Agreed" << 0xFF22C55Eu;
        QTest::newRow("closed") << "Closed" << 0xFF22C55Eu;
        QTest::newRow("accepted") << "Accepted / agreed" << 0xFF22C55Eu;
        QTest::newRow("rejected") << "Rejected" << 0xFFFF4D4Fu;
        QTest::newRow("withdrawn") << "Withdrawn" << 0xFFFF4D4Fu;
        QTest::newRow("client review") << "Client review" << 0xFF20A7DBu;
        QTest::newRow("eot submitted") << "EOT submitted" << 0xFF20A7DBu;
        QTest::newRow("submitted") << "Submitted" << 0xFF20A7DBu;
        QTest::newRow("acknowledged") << "Acknowledged" << 0xFF20A7DBu;
        QTest::newRow("under review") << "Under review" << 0xFF20A7DBu;
        QTest::newRow("notice issued") << "Notice issued" << 0xFFFFA000u;
        QTest::newRow("information") << "Further information requested" << 0xFFFFA000u;
        QTest::newRow("partially") << "Partially accepted" << 0xFFFFA000u;
        QTest::newRow("draft") << "Draft" << 0xFF6C63FFu;
        QTest::newRow("disputed") << "Disputed" << 0xFF6C63FFu;
        // The comparison is exact: "agreed" in small letters misses its group and gets the colour
        // that "Draft" and "Disputed" have.
        QTest::newRow("exact text only") << "agreed" << 0xFF6C63FFu;
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(uint, colour);
        // Cast so that both sides are plain uint, the type of the column.
        QCOMPARE(uint(delayStatusColour(status)), colour);
    }

    void communicationStatus_data() {
        // Older and freer wordings are brought down to four: closed, sent to client, acknowledged
        // and logged only. Blanks around the text and letter case do not matter.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("status");
        QTest::newRow("completed with blanks") << " Completed "
                                               << "Closed";
        QTest::newRow("complete upper") << "COMPLETE"
                                        << "Closed";
        QTest::newRow("closed") << "closed"
                                << "Closed";
        QTest::newRow("notice issued") << "notice issued"
                                       << "Sent to client";
        QTest::newRow("issued") << "Issued"
                                << "Sent to client";
        QTest::newRow("sent outside") << "Sent outside Pellorin"
                                      << "Sent to client";
        QTest::newRow("acknowledged") << " acknowledged"
                                      << "Acknowledged";
        // "Open" says nothing about the communication, so it gets the same answer as unknown or
        // blank text.
        QTest::newRow("open") << "Open"
                              << "Logged only";
        QTest::newRow("unknown") << "Awaiting a call"
                                 << "Logged only";
        QTest::newRow("blank") << ""
                               << "Logged only";
    }
    void communicationStatus() {
        QFETCH(QString, given);
        QFETCH(QString, status);
        QCOMPARE(normalisePotentialEventCommunicationStatus(given), status);
    }

    void detailsLine_data() {
        // Both columns are optional, because details that are missing and details that are blank
        // must each come back as they were.
        QTest::addColumn<std::optional<QString>>("details");
        QTest::addColumn<std::optional<QString>>("expected");
        // The old value is replaced up to the end of its line, and the lines before and after
        // stay.
        QTest::newRow("line in the middle")
            << std::optional<QString>("Subject: Late steel\nCommunication status: Logged only\nImpact: two weeks")
            << std::optional<QString>("Subject: Late steel\nCommunication status: Closed\nImpact: two weeks");
        // The label is found in any letter case and written back in its usual form. The carriage
        // return belongs to the line end, so it must survive the replacement.
        QTest::newRow("any letter case, to the line end only")
            << std::optional<QString>("COMMUNICATION STATUS: sent\r\nNext")
            << std::optional<QString>("Communication status: Closed\r\nNext");
        // A second status line further down is left alone, label and value both.
        QTest::newRow("only the first line")
            << std::optional<QString>("communication status: a\ncommunication status: b")
            << std::optional<QString>("Communication status: Closed\ncommunication "
                                      "status: b");
        // A label with no value after it still counts as the line, and the new status is added
        // after a space.
        QTest::newRow("at the end") << std::optional<QString>("Note\nCommunication status:")
                                    << std::optional<QString>("Note\nCommunication status: Closed");
        QTest::newRow("no line") << std::optional<QString>("Subject: Late steel")
                                 << std::optional<QString>("Subject: Late steel");
        // Blank details are returned with their two spaces, neither trimmed nor given a status
        // line.
        QTest::newRow("blank") << std::optional<QString>("  ") << std::optional<QString>("  ");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }
    void detailsLine() {
        QFETCH(std::optional<QString>, details);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(replaceCommunicationStatus(details, QStringLiteral("Closed")), expected);
    }

    // Candidates only, newest raised first, split by whether the notice was issued.
    void potentialEventListsSplitAndOrder() {
        const ProjectActionItem older = record("a", "Delay risk", "Open", "2026-03-01T09:00:00Z");
        const ProjectActionItem newer = record("b", "Delay risk", "Open", "2026-05-01T09:00:00Z");
        ProjectActionItem issued = record("c", "Early warning", "Notice issued", "2026-04-01T09:00:00Z");
        // The newest record of the four, but its category is not one for potential events, so it
        // must appear in neither list.
        const ProjectActionItem other = record("d", "Action", "Open", "2026-06-01T09:00:00Z");
        // Handed over out of order. The newer of the two pending records, from May, has to come
        // out before the one from March.
        const PotentialEventLists lists = potentialEventLists({older, issued, other, newer});
        QCOMPARE(idsOf(lists.pending), (QStringList{"b", "a"}));
        QCOMPARE(idsOf(lists.logged), QStringList{"c"});

        // With no candidates at all, both lists are empty.
        const PotentialEventLists none = potentialEventLists({other});
        QVERIFY(none.pending.isEmpty());
        QVERIFY(none.logged.isEmpty());
    }

    void recordLineAndAttachments() {
        // "Notice issued" appears in the line as "Sent to client": the stored status goes through
        // the same wording rule as above, and the reference is shown in capitals because record()
        // made it so.
        ProjectActionItem item = record("ewn-4", "Delay risk", "Notice issued", "2026-05-07T09:00:00Z");
        // Starts with an empty line and indented text, so the name shown must be the first line
        // that has any text, trimmed. The company on the next line is left out.
        item.ownerName = QStringLiteral("\n  Jane Client\nClient Ltd");
        QCOMPARE(potentialEventRecordLine(item),
                 QStringLiteral("EWN-4 | Sent to client | 07 May 2026 | To Jane Client"));

        // The one entry that counts: it has the right type and a storage path.
        QCborMap uploaded;
        uploaded.insert(QStringLiteral("type"), QStringLiteral("project-event-correspondence"));
        uploaded.insert(QStringLiteral("storage_path"), QStringLiteral("p/ewn/1-letter.pdf"));
        // The other two are copies that each differ in a single field, so each shows that its
        // condition alone is enough to leave an entry out.
        QCborMap blankPath = uploaded;
        blankPath.insert(QStringLiteral("storage_path"), QStringLiteral("  "));
        QCborMap otherType = uploaded;
        otherType.insert(QStringLiteral("type"), QStringLiteral("client-comment"));
        item.clientJournal = {uploaded, blankPath, otherType};
        // One of the three journal entries is an attachment.
        QCOMPARE(potentialEventAttachmentCount(item), qsizetype(1));
    }

    void draftReferencesFollowTheCount_data() {
        // The count is the number of submissions already there, and the new reference is one
        // higher.
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("reference");
        QTest::newRow("first") << qsizetype(0) << "PE-001";
        QTest::newRow("after three") << qsizetype(3) << "PE-004";
        // Three digits are the least, not the most: 1234 + 1 is written out as 1235.
        QTest::newRow("not cut past 999") << qsizetype(1234) << "PE-1235";
    }
    void draftReferencesFollowTheCount() {
        QFETCH(qsizetype, count);
        QFETCH(QString, reference);
        // A fresh draft has its reference, status and dates filled in and leaves the rest empty
        // for the member.
        const DelayEotEvent draft = newDelayEventDraft(count, *Instant::parse("2026-06-10T10:00:00Z"));
        QCOMPARE(draft.reference, reference);
        QCOMPARE(draft.status, QStringLiteral("Draft"));
        QCOMPARE(draft.title, QString());
        QCOMPARE(draft.affectedActivity, QString());
        QCOMPARE(draft.daysClaimed, qint64(0));
        QVERIFY(draft.attachments.isEmpty());
    }

    // Seven calendar days, whatever the clocks do: late on the evening before the clocks go
    // forward, a week of seconds would land on the day after.
    void draftDatesAreCalendarDays_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QDate>("today");
        // London is still on winter time, so it is 23:30 on 28 March. Seven times 24 hours later
        // the clocks there show 00:30 on 5 April, while seven calendar days give 4 April.
        QTest::newRow("before spring forward") << "2026-03-28T23:30:00Z" << QDate(2026, 3, 28);
        // Summer time still holds, so it is 23:30 on 24 October in London, the night before the
        // clocks go back.
        QTest::newRow("evening before fall back") << "2026-10-24T22:30:00Z" << QDate(2026, 10, 24);
        // The other trap: 23:30 UTC is already 00:30 in London, so today is 1 July and not the UTC
        // date of 30 June.
        QTest::newRow("after midnight in summer") << "2026-06-30T23:30:00Z" << QDate(2026, 7, 1);
    }
    void draftDatesAreCalendarDays() {
        QFETCH(QString, now);
        QFETCH(QDate, today);
        const Instant instant = *Instant::parse(now);
        // The zone is given explicitly, so the result does not depend on where the test runs.
        const DelayEotEvent draft = newDelayEventDraft(0, instant, QTimeZone("Europe/London"));
        QCOMPARE(draft.eventDate, std::optional<QDate>(today));
        QCOMPARE(draft.noticeDate, std::optional<QDate>(today));
        QCOMPARE(draft.responseDueDate, std::optional<QDate>(today.addDays(7)));
        QCOMPARE(draft.nextReviewDate, std::optional<QDate>(today.addDays(7)));
        // The id comes from the instant in microseconds and not from the local date, so it is the
        // same in every zone.
        QCOMPARE(draft.id, QStringLiteral("delay-") + QString::number(instant.utcMicroseconds()));
    }

    void fieldColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("columns");
        // 900 / 280 leaves room for three whole columns, fewer than the four fields.
        QTest::newRow("three fit") << 900 << 280 << 4 << 3;
        // 2000 / 200 would give ten columns, but three fields never need more than three.
        QTest::newRow("never more than the fields") << 2000 << 200 << 3 << 3;
        // The division gives 0 here, and a form still needs one column.
        QTest::newRow("narrower than the minimum") << 150 << 280 << 4 << 1;
        // The count leaves the gaps out: two columns of 280 fill 560 exactly, and the gap of 10 is
        // then taken from the fields, which may be at most 275 wide.
        QTest::newRow("exactly two") << 560 << 280 << 4 << 2;
    }
    void fieldColumns() {
        QFETCH(int, width);
        QFETCH(int, minimum);
        QFETCH(int, fields);
        QFETCH(int, columns);
        QCOMPARE(responsiveFieldColumns(width, minimum, fields), columns);
        const int each = responsiveFieldWidth(width, columns, 10);
        // The fields and the gaps between them, one fewer than the columns, must fit the width.
        // Rounding a field's width up would push the last one out of the row.
        QVERIFY(each * columns + (columns - 1) * 10 <= width);
    }

    // The range runs from 1 January eight years before the given date's year to 1 January eight
    // years after it: 2026 gives 2018 and 2034. The day and month given play no part.
    void datePickerRange() {
        QCOMPARE(delayDateFieldFirstDay(QDate(2026, 12, 18)), QDate(2018, 1, 1));
        QCOMPARE(delayDateFieldLastDay(QDate(2026, 12, 18)), QDate(2034, 1, 1));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDelayRegisterRules)
#include "test_delay_register_rules.moc"
