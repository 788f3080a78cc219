// The master programme's rows from tender rows, members and assignments: which tenders are live,
// labels, durations, starts, account managers; weeks, activity, workload counts and colours; bars
// across the clock changes (London time).

#include "model/preconstruction/domain/preconstruction_programme.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Feeds hand-built tender JSON, members and assignments to the master programme's domain functions
// and compares the rows, weeks, bars, counts, colours and money texts that come back. Tests of the
// reading path start from rowsTender(), whose defaults are replaced key by key, and pass through
// TenderRegisterRow into preconstructionProgrammeRows(). Tests of counts and bars skip that path
// and build rows directly with spanRow(). Expected times are local, so the whole class relies on
// initTestCase() having set London time first.
QJsonObject rowsTender(const QString &id, QJsonObject extra = {}) {
    QJsonObject tender{{"id", id},
                       {"tender_name", "Tender " + id},
                       {"status", "received"},
                       {"tender_return_at", "2026-08-14T14:30:00Z"},
                       {"received_at", "2026-07-01T09:00:00Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        tender.insert(it.key(), it.value());
    }
    return tender;
}

// The user id differs from the member id on purpose: assignments refer to members by the latter,
// and a lookup by the wrong one would find nobody.
WorkspaceMember rowsMember(const QString &id, const QString &name) {
    WorkspaceMember member;
    member.id = id;
    member.userId = "user-" + id;
    member.storedDisplayName = name;
    return member;
}

// Only whether revokedAt is set matters to these tests, so the current time will do.
ProjectAssignment rowsAssignment(const QString &project, const QString &member, const QString &notes,
                                 bool revoked = false) {
    ProjectAssignment assignment;
    assignment.projectId = project;
    assignment.memberId = member;
    assignment.notes = notes;
    if (revoked) {
        assignment.revokedAt = QDateTime::currentDateTimeUtc();
    }
    return assignment;
}

// A tender that the programme leaves out comes back as a default row, so a caller sees wrong field
// values rather than a read past the end of an empty list.
PreconstructionProgrammeRow rowsOne(const QJsonObject &tender, const QList<WorkspaceMember> &members = {},
                                    const QList<ProjectAssignment> &assignments = {}) {
    const auto rows = preconstructionProgrammeRows({TenderRegisterRow::fromRow(tender)}, members, assignments);
    return rows.isEmpty() ? PreconstructionProgrammeRow() : rows.first();
}

// The time is in the process's zone, not UTC: local(2026, 8, 14, 15, 30) is 14:30 UTC because
// August is in summer time.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// No manual duration is set, so the row runs from the start of its first day to its return. The
// return at 12:00 is later than the receipt at 09:00, which keeps a span of a single day in the
// right order.
PreconstructionProgrammeRow spanRow(QDate start, QDate end, std::optional<QString> estimator = std::nullopt) {
    PreconstructionProgrammeRow row;
    row.receivedAt = QDateTime(start, QTime(9, 0));
    row.returnAt = QDateTime(end, QTime(12, 0));
    row.estimator = estimator;
    return row;
}

class TestMasterProgrammeRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Must run before any local time is made: the return stored as 14:30Z is expected as 15:30
        // on the clock.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void liveTendersAndLabels_data() {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QString>("label"); // empty: left out
        // The check for finished tenders trims and ignores case, so this odd spelling is still
        // left out.
        QTest::newRow("submitted in capitals and spaces") << QJsonValue(" SUBMITTED ") << QString();
        QTest::newRow("won") << QJsonValue("won") << QString();
        QTest::newRow("tender_submitted") << QJsonValue("tender_submitted") << QString();
        QTest::newRow("lost") << QJsonValue("lost") << QString();
        QTest::newRow("withdrawn") << QJsonValue("Withdrawn") << QString();
        QTest::newRow("missing counts as received") << QJsonValue() << QString("Tender received");
        QTest::newRow("internal review") << QJsonValue("internal_review") << QString("Internal review");
        // A code without a label of its own is not dropped: its underscores become spaces and its
        // case is kept.
        QTest::newRow("unknown code in words") << QJsonValue("awaiting_client_call") << QString("awaiting client call");
        // The capitalised form is not the known code, but as an unknown one it is printed as it
        // stands, which gives the same text as the lower-case code in the next row.
        QTest::newRow("labels match exactly") << QJsonValue("Estimating") << QString("Estimating");
        QTest::newRow("lower-case estimating") << QJsonValue("estimating") << QString("Estimating");
    }
    void liveTendersAndLabels() {
        QFETCH(QJsonValue, status);
        QFETCH(QString, label);
        QJsonObject tender = rowsTender("t1");
        if (status.isUndefined()) {
            tender.remove("status");
        } else {
            tender.insert("status", status);
        }
        const auto rows = preconstructionProgrammeRows({TenderRegisterRow::fromRow(tender)}, {}, {});
        // An empty label stands for a tender that must not appear, so a single comparison covers
        // both outcomes.
        QCOMPARE(rows.isEmpty(), label.isEmpty());
        if (!label.isEmpty()) {
            QCOMPARE(rows.first().statusLabel, label);
        }
    }

    // Computed durations are days from receipt to return, divided by seven, rounded up and held
    // between 1 and 26. Ten days give 1.4 and so 2 weeks; 200 days give 28.6, which would be 29
    // and is held at 26.
    void durations_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("manual"); // workflow entry, empty for none
        QTest::addColumn<int>("weeks");
        QTest::addColumn<bool>("isManual");
        QTest::newRow("10 days: 2 weeks") << "2026-08-04T10:00:00Z" << QString() << 2 << false;
        QTest::newRow("same day: 1 week") << "2026-08-14T08:00:00Z" << QString() << 1 << false;
        QTest::newRow("after the return: 1 week") << "2026-08-20T08:00:00Z" << QString() << 1 << false;
        QTest::newRow("200 days: held at 26") << "2026-01-26T10:00:00Z" << QString() << 26 << false;
        QTest::newRow("manual 0: 1") << "2026-08-04T10:00:00Z"
                                     << "0" << 1 << true;
        // A manual entry is held to the same limits but still counts as manual, as the flag beside
        // the 26 shows.
        QTest::newRow("manual 40: 26") << "2026-08-04T10:00:00Z"
                                       << "40" << 26 << true;
        // An entry that is not a whole number is ignored rather than rounded: the result is the
        // computed 2 weeks and the row is not marked manual.
        QTest::newRow("manual 4.5 is not whole") << "2026-08-04T10:00:00Z"
                                                 << "4.5" << 2 << false;
        // From the creation date, 28 Jul, to 14 Aug is 17 days, or 2.4 weeks, rounded up to 3.
        QTest::newRow("missing received: created") << QString() << QString() << 3 << false;
    }
    void durations() {
        QFETCH(QString, received);
        QFETCH(QString, manual);
        QFETCH(int, weeks);
        QFETCH(bool, isManual);
        QJsonObject tender = rowsTender("t1", {{"created_at", "2026-07-28T10:00:00Z"}});
        // An empty value writes a JSON null over the default receipt date. Leaving the default of
        // 1 Jul in place would give 44 days and 7 weeks, and the fallback to created_at would
        // never be reached.
        tender.insert("received_at", received.isEmpty() ? QJsonValue() : QJsonValue(received));
        if (!manual.isEmpty()) {
            tender.insert("workflow_exceptions", QJsonObject{{"preconstruction_programme_duration_weeks", manual}});
        }
        const PreconstructionProgrammeRow row = rowsOne(tender);
        QCOMPARE(row.durationWeeks, weeks);
        QCOMPARE(row.hasManualDuration, isManual);
    }

    // The workflow is given here as JSON text, while durations() gives it as an object; both forms
    // must be read. With a manual duration the start is counted back from the return and keeps its
    // time of day.
    void manualStartAndItsWeeks() {
        // Return Friday 14 Aug 2026 15:30 (BST), four weeks by hand: Friday 17 Jul 15:30.
        const PreconstructionProgrammeRow row = rowsOne(
            rowsTender("t1", {{"workflow_exceptions", "{\"preconstruction_programme_duration_weeks\":\"4\"}"}}));
        QCOMPARE(row.returnAt, local(2026, 8, 14, 15, 30));
        QCOMPARE(row.startDate(), local(2026, 7, 17, 15, 30));
        // This week ends on Sunday 12 Jul, five days before the start.
        QVERIFY(!row.isActiveDuringWeek(local(2026, 7, 6)));
        // Four weeks of work touch five calendar weeks, since the bar starts on a Friday and ends
        // on a Friday: the Mondays run from 13 Jul to 10 Aug.
        for (QDate monday(2026, 7, 13); monday <= QDate(2026, 8, 10); monday = monday.addDays(7)) {
            QVERIFY2(row.isActiveDuringWeek(QDateTime(monday, QTime(0, 0))), qPrintable(monday.toString()));
        }
        QVERIFY(!row.isActiveDuringWeek(local(2026, 8, 17)));

        // A start on a Sunday after 00:00 is past that week's end bound: it counts from the next week.
        PreconstructionProgrammeRow sunday = row;
        // The copy is still marked manual, so its start follows the new return: one week back from
        // 16 Aug 10:00 is 9 Aug 10:00, and the receipt date plays no part.
        sunday.returnAt = local(2026, 8, 16, 10, 0);
        sunday.durationWeeks = 1;
        QCOMPARE(sunday.startDate(), local(2026, 8, 9, 10, 0));
        QVERIFY(!sunday.isActiveDuringWeek(local(2026, 8, 3)));
        QVERIFY(sunday.isActiveDuringWeek(local(2026, 8, 10)));

        // Without a manual duration the bar starts at 00:00 of the day of receipt.
        const PreconstructionProgrammeRow computed = rowsOne(rowsTender("t2"));
        // Receipt was at 09:00Z, 10:00 in London, but the time of day is dropped.
        QCOMPARE(computed.startDate(), local(2026, 7, 1));
    }

    // Weeks run from Monday to Sunday, so a Sunday evening belongs to the Monday six days earlier,
    // and a Monday maps to its own midnight.
    void weekStarts_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QDateTime>("monday");
        QTest::newRow("Sunday evening") << local(2026, 7, 19, 18) << local(2026, 7, 13);
        QTest::newRow("Monday morning") << local(2026, 7, 13, 9) << local(2026, 7, 13);
        QTest::newRow("Wednesday across the autumn change") << local(2026, 10, 28, 1) << local(2026, 10, 26);
    }
    void weekStarts() {
        QFETCH(QDateTime, at);
        QFETCH(QDateTime, monday);
        QCOMPARE(preconstructionWeekStart(at), monday);
    }

    // Each tender sets up a different mix of missing, blank and malformed fields, and the expected
    // values show which source wins. The rows come back by return date, so they are looked up by
    // their place in that order, not in the input.
    void fieldsAndFallbacks() {
        const QList<WorkspaceMember> members{rowsMember("m1", "Ann Manager"), rowsMember("m2", "Bo Builder")};
        // Assignments newest first: the oldest account-manager assignment wins; others are skipped.
        const QList<ProjectAssignment> assignments{
            rowsAssignment("p1", "m2", "Pre-construction role: Account Manager"),
            rowsAssignment("p1", "m1", "Pre-construction role: Account Manager"),
            rowsAssignment("p2", "m2", "Pre-construction role: Account Manager", true),
            rowsAssignment("p3", "m1", "Site lead")};
        const QJsonArray tenders{
            rowsTender("a", {{"planning_project_id", "p1"},
                             {"tender_return_at", "2026-09-01T10:00:00Z"},
                             {"tender_name", "  "},
                             {"workstream", " Education "},
                             {"lead_estimator_name", "  "},
                             {"proposed_start_date", "2026-10-05T23:30:00Z"},
                             {"proposed_handover_date", "2027-03-01"}}),
            // A departed member's id and no stored name: no account manager, whatever the project has.
            rowsTender("b", {{"planning_project_id", "p1"},
                             {"tender_return_at", "2026-08-20T10:00:00Z"},
                             {"workflow_exceptions", QJsonObject{{"preconstruction_account_manager_member_id", "gone"},
                                                                 {"preconstruction_programme_scope", " Fit-out "}}}}),
            rowsTender("c", {{"planning_project_id", "p2"},
                             {"tender_value", 1250000},
                             {"workflow_exceptions", QJsonObject{{"preconstruction_account_manager_name", "Cy"}}}}),
            rowsTender("d", {{"tender_return_at", "not a date"}}),
            rowsTender("e", {{"planning_project_id", "p3"}, {"workflow_exceptions", "[1]"}})};
        const auto rows = preconstructionProgrammeRows(TenderRegisterRow::fromRows(tenders), members, assignments);
        QStringList order;
        for (const auto &row : rows) {
            order << row.id;
        }
        // Tender "d" is gone because its return date cannot be read. Tenders "c" and "e" share the
        // default return of 14 Aug and stand in input order; "b" follows on 20 Aug and "a" on 1
        // Sep.
        QCOMPARE(order, (QStringList{"c", "e", "b", "a"}));
        const auto &a = rows.at(3);
        // A name of spaces only counts as missing.
        QCOMPARE(a.name, QString("Untitled tender"));
        // With no programme scope in the workflow, the workstream is used, and unlike a stored
        // scope it is trimmed.
        QCOMPARE(a.scope, QString("Education"));
        QCOMPARE(a.accountManager, std::optional<QString>("Ann Manager"));
        // A blank name becomes no estimator at all, which is what puts the tender among the
        // unallocated ones.
        QCOMPARE(a.estimator, std::nullopt);
        QCOMPARE(a.value, 0.0);
        // The date part is taken as written. Converted to London time, 23:30Z on 5 Oct would be
        // 00:30 on 6 Oct and the start would move by a day.
        QCOMPARE(a.proposedStartDate, std::optional<QDate>(QDate(2026, 10, 5)));
        QCOMPARE(a.proposedHandoverDate, std::optional<QDate>(QDate(2027, 3, 1)));
        const auto &b = rows.at(2);
        QCOMPARE(b.accountManager, std::nullopt);
        QCOMPARE(b.scope, QString(" Fit-out ")); // the stored value, unchanged
        const auto &c = rows.at(0);
        // The name stored in the workflow is enough by itself; no member id is needed.
        QCOMPARE(c.accountManager, std::optional<QString>("Cy"));
        QCOMPARE(c.value, 1250000.0);
        // Neither a programme scope nor a workstream is given, so the standing text is used.
        QCOMPARE(c.scope, QString("Scope summary to be confirmed"));
        // The project cannot supply a name either, since the note on its only assignment is not
        // the account manager role.
        QCOMPARE(rows.at(1).accountManager, std::nullopt); // a workflow that is not an object reads empty

        // A value sent as text is refused with an exception, not converted, even though "12" reads
        // as a number.
        QVERIFY_THROWS_EXCEPTION(std::exception, TenderRegisterRow::fromRow(rowsTender("x", {{"tender_value", "12"}})));
    }

    // With nine colours, index 0 is kept for tenders without an estimator and names share 1 to 8.
    // The index comes from a hash of the trimmed, lower-cased name, so different names can
    // collide, and estimatorColourAssignments() moves the later one on.
    void countsAndColours() {
        QCOMPARE(estimatorColourIndex(QString("abc"), 9), 3);
        QCOMPARE(estimatorColourIndex(QString("  ABC "), 9), 3);
        QCOMPARE(estimatorColourIndex(QString("abc"), 1), 0);
        QCOMPARE(estimatorColourIndex(QString("   "), 9), 0);

        // Keys hashing alike: the first in order keeps its index, the next takes the next free one,
        // and 8 wraps to 1.
        QString clash;
        // The colliding name is searched for, so the test does not carry a hand-picked one. It
        // must also sort after "abc", which makes "abc" the first of the two whether names are
        // taken as given or in sorted order.
        for (int i = 0; i < 2000 && clash.isEmpty(); ++i) {
            const QString candidate = "est" + QString::number(i);
            if (candidate > QString("abc") && estimatorColourIndex(candidate, 9) == 3) {
                clash = candidate;
            }
        }
        QString atEight;
        for (int i = 0; i < 2000 && atEight.isEmpty(); ++i) {
            const QString candidate = "zz" + QString::number(i);
            if (estimatorColourIndex(candidate, 9) == 8) {
                atEight = candidate;
            }
        }
        QString secondEight;
        for (int i = 0; i < 2000 && secondEight.isEmpty(); ++i) {
            // Extending the first name makes the second sort after it, so the first keeps index 8
            // and the second is the one that has to move.
            const QString candidate = atEight + "y" + QString::number(i);
            if (estimatorColourIndex(candidate, 9) == 8) {
                secondEight = candidate;
            }
        }
        QHash<QString, int> assigned =
            estimatorColourAssignments({QString("ABC "), clash, std::nullopt, QString("abc")}, 9);
        // "ABC " and "abc" fall together under one key and the missing name gets no entry, which
        // leaves two.
        QCOMPARE(assigned.size(), 2);
        QCOMPARE(assigned.value("abc"), 3);
        QCOMPARE(assigned.value(clash), 4);
        assigned = estimatorColourAssignments({atEight, secondEight}, 9);
        QCOMPARE(assigned.value(atEight), 8);
        // The step after 8 skips 0, because that index would make the name look unallocated.
        QCOMPARE(assigned.value(secondEight), 1);

        // Nine estimators: eight distinct colours, the ninth keeps its hash.
        QList<std::optional<QString>> nine;
        for (int i = 0; i < 9; ++i) {
            nine << QString("name%1").arg(i);
        }
        assigned = estimatorColourAssignments(nine, 9);
        // A set drops repeats, so a size of 8 means that the first eight names all received
        // different indexes.
        QSet<int> firstEight;
        for (int i = 0; i < 8; ++i) {
            firstEight.insert(assigned.value(QString("name%1").arg(i)));
        }
        QCOMPARE(firstEight.size(), 8);
        // With all eight indexes taken there is no free one to move to, so this name shares a
        // colour with an earlier one.
        QCOMPARE(assigned.value("name8"), estimatorColourIndex(QString("name8"), 9));

        // Names differing in case and spaces share a colour and a count; no name never matches.
        const QList<PreconstructionProgrammeRow> rows{spanRow({2026, 7, 1}, {2026, 7, 20}, QString("Eve")),
                                                      spanRow({2026, 7, 6}, {2026, 7, 8}, QString(" eve ")),
                                                      spanRow({2026, 7, 6}, {2026, 7, 8})};
        // In the week of 6 Jul both spellings of Eve are active. By 13 Jul the one returned on 8
        // Jul has ended, and only the tender running to 20 Jul is left.
        QCOMPARE(estimatorTenderCountForWeek(rows, "EVE", local(2026, 7, 6)), 2);
        QCOMPARE(estimatorTenderCountForWeek(rows, "Eve", local(2026, 7, 13)), 1);
        // An empty name does not stand for the unallocated tenders; those have a count of their
        // own.
        QCOMPARE(estimatorTenderCountForWeek(rows, "", local(2026, 7, 6)), 0);
        QCOMPARE(unallocatedTenderCountForWeek(rows, local(2026, 7, 6)), 1);
        const EstimatorColours colours(rows);
        QCOMPARE(colours.index(QString("Eve")), colours.index(QString("  EVE")));
        QCOMPARE(colours.index(std::nullopt), 0);
        QCOMPARE(colours.index(QString("   ")), 0);
        // The list of names is trimmed but keeps its case, so "Eve" and "eve" stay two entries
        // here although they share a colour and a count. The unallocated entry comes last.
        QCOMPARE(programmeWorkloadNames(rows), (QStringList{"Eve", "eve", "Unallocated"}));
    }

    // Days are counted from 0 at the window's Monday, and the day count includes both ends: 27 Mar
    // is day 11, and up to 2 Apr it covers 7 days. Counting in hours would go wrong, as 16 Mar to
    // 2 Apr is 17 days but only 407 hours, which is 16 full days of 24.
    void barsAcrossClockChanges_data() {
        QTest::addColumn<QDate>("windowMonday");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("dayCount");
        QTest::newRow("across 29 March") << QDate(2026, 3, 16) << QDate(2026, 3, 27) << QDate(2026, 4, 2) << 11 << 7;
        QTest::newRow("across 25 October")
            << QDate(2026, 10, 19) << QDate(2026, 10, 24) << QDate(2026, 10, 30) << 5 << 7;
        // The days before the window are cut off, so the bar starts at 0 and covers 16 to 18 Mar.
        QTest::newRow("starts before the window")
            << QDate(2026, 3, 16) << QDate(2026, 2, 1) << QDate(2026, 3, 18) << 0 << 3;
        QTest::newRow("same day") << QDate(2026, 3, 16) << QDate(2026, 3, 20) << QDate(2026, 3, 20) << 4 << 1;
        // The last day of the window is day 69, Sunday 24 May, so a bar from day 65 keeps 5 days
        // whatever its return.
        QTest::newRow("cut at the last Sunday")
            << QDate(2026, 3, 16) << QDate(2026, 5, 20) << QDate(2026, 7, 1) << 65 << 5;
    }
    void barsAcrossClockChanges() {
        QFETCH(QDate, windowMonday);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, startDay);
        QFETCH(int, dayCount);
        const auto span = programmeBarSpan(spanRow(start, end), QDateTime(windowMonday, QTime(0, 0)));
        // Stops the test when there is no bar, before the span is read.
        QVERIFY(span);
        QCOMPARE(span->totalDays, 70);
        QCOMPARE(span->startDay, startDay);
        QCOMPARE(span->dayCount, dayCount);
    }

    // The screen format differs from the printed one: a pound sign, grouped thousands and the
    // minus before the sign, where print gives "GBP -1500". Both choose the unit before rounding,
    // so 999,999 stays in thousands as £1000k.
    void screenMoney_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("999,999") << 999999.0 << "£1000k";
        QTest::newRow("1,000,000") << 1000000.0 << "£1.0m";
        QTest::newRow("2,400,000") << 2400000.0 << "£2.4m";
        QTest::newRow("999") << 999.0 << "£999";
        QTest::newRow("negative") << -1500.0 << "-£1,500";
    }
    void screenMoney() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(programmeMoney(value), text);
    }

    void barsOutsideTheWindow() {
        const QDateTime window = local(2026, 3, 16);
        // The two cases lie just outside the edges: a return on the Friday before the first
        // Monday, and a start on 25 May, the day after the last Sunday.
        QVERIFY(!programmeBarSpan(spanRow({2026, 2, 1}, {2026, 3, 13}), window));
        QVERIFY(!programmeBarSpan(spanRow({2026, 5, 25}, {2026, 6, 1}), window));
        QCOMPARE(programmeWindowWeeks(local(2026, 10, 21, 15)).first(), QDate(2026, 10, 19));
        // Ten weeks have their last Monday 63 days after the first: 19 Oct gives 21 Dec.
        QCOMPARE(programmeWindowWeeks(local(2026, 10, 21, 15)).last(), QDate(2026, 12, 21));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestMasterProgrammeRows)
#include "test_preconstruction_programme_rows.moc"
