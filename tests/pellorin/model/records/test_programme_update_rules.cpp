// The rules of the site app's programme update, worked by hand: the screen's figures and texts, the
// date changes and their follow-on rows, the write into the programme state document and the
// programme update record.

#include "model/records/domain/programme_actuals.h"
#include "model/programme/domain/programme_date_adjustment.h"
#include "model/programme/domain/programme_update_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "scoped_time_zone.h"
#include "test_registry.h"

namespace {
namespace programmeupdaterulestest {

using namespace pellorin;
using namespace pellorin::site;

// The name is built from the id, so row "1" is called "Row 1"; the expected follow-on reasons
// further down depend on that wording. Passing std::nullopt for a date makes a row without it, and
// a row names the rows it follows, not those that follow it.
MobileProgrammeTask purRow(const QString &id, std::optional<QDate> start, std::optional<QDate> end,
                           QStringList predecessors = {}) {
    MobileProgrammeTask row;
    row.id = id;
    row.name = QStringLiteral("Row ") + id;
    row.startDate = start;
    row.endDate = end;
    row.predecessorIds = predecessors;
    return row;
}

// Both dates of the row are dereferenced here, so the row must have a start and an end. The shifts
// are calendar days added to the row as it is passed in: give it the untouched row and the old
// dates are those from before any change. The moment of change is fixed, so two changes built for
// one row carry the same time.
MobileProgrammeDateAdjustment purChange(const MobileProgrammeTask &row, int startShift, int endShift, bool linked,
                                        QStringList followers = {}) {
    MobileProgrammeDateAdjustment change;
    change.taskId = row.id;
    change.taskName = row.name;
    change.trade = QStringLiteral("Groundworks");
    change.oldStart = *row.startDate;
    change.oldEnd = *row.endDate;
    change.revisedStart = row.startDate->addDays(startShift);
    change.revisedEnd = row.endDate->addDays(endShift);
    change.reason = QStringLiteral("Rain");
    change.responsibility = QStringLiteral("Weather");
    change.changedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    change.moveLinkedRows = linked;
    change.linkedRowIds = followers;
    return change;
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// membership.
QStringList purIds(const QList<MobileProgrammeTask> &rows) {
    QStringList ids;
    for (const MobileProgrammeTask &row : rows) {
        ids << row.id;
    }
    return ids;
}

// A write that gave no text is parsed as empty text and becomes an empty object, so a later
// look-up finds no row and the date comparison fails instead of the test dereferencing an empty
// optional.
QJsonObject purDocument(const std::optional<QString> &text) {
    return QJsonDocument::fromJson(text.value_or(QString()).toUtf8()).object();
}

// Gives the first row with this id, or an empty object, whose values read as empty text. The array
// is held in a const local so that looping over it does not detach the shared data.
QJsonObject purRowOf(const QJsonObject &document, const QString &id) {
    for (const auto array = document.value(QStringLiteral("tasks")).toArray(); const QJsonValue &row : array) {
        if (row.toObject().value(QStringLiteral("id")).toString() == id) {
            return row.toObject();
        }
    }
    return {};
}

// Passed wherever a rule needs the current day, so results don't depend on when the tests run. It
// is the same day as the change time in purChange and falls inside the dates of row 1.
const QDate today(2026, 3, 4);

// A chain 1 → 2 → 3, dated 2–6, 9–13 and 16–20 March 2026.
ProgrammeDateEdits purChain() {
    // Each row runs Monday to Friday, and row 3 names only row 2 as its predecessor, so row 1
    // reaches it through row 2. A fresh chain is returned at each call, which lets a test start
    // again from unmoved dates.
    ProgrammeDateEdits edits;
    edits.tasks = {purRow("1", QDate(2026, 3, 2), QDate(2026, 3, 6)),
                   purRow("2", QDate(2026, 3, 9), QDate(2026, 3, 13), {"1"}),
                   purRow("3", QDate(2026, 3, 16), QDate(2026, 3, 20), {"2"})};
    return edits;
}

// The stored twin of purChain: same ids and dates, but no predecessor links, so the write can
// learn of follow-on rows only from the linked ids in a change. Row 3 has no name, to bring out
// the fallback text in its movement, and the movement list holds one readable entry and one that
// is not an object.
const char *chainState = R"({"tasks":[
  {"id":"1","name":"Dig","startDate":"2026-03-02","endDate":"2026-03-06","actual":10},
  {"id":"2","name":"Pour","startDate":"2026-03-09","endDate":"2026-03-13"},
  {"id":"3","startDate":"2026-03-16","endDate":"2026-03-20"}],
  "programmeMovements":[{"id":"desk-1"},"junk"]})";

// QTest runs each private slot as a test and calls the slot of the same name ending in _data first
// to fill its table. The class has no fields: every test builds its own rows and changes, so the
// slots don't depend on the order they run in.
class TestProgrammeUpdateRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 7 lies two from 5 and three from 10, so it goes down; 8 lies two from 10, so it goes up.
    void snapsToFive_data() {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("snapped");
        QTest::newRow("7") << 7.0 << 5;
        QTest::newRow("8") << 8.0 << 10;
        // 2.5 is exactly half a step. Rounding half to even would give 0, so this row pins the
        // rounding mode.
        QTest::newRow("half step rounds away from zero") << 2.5 << 5;
        QTest::newRow("98") << 98.0 << 100;
        // The nearest step to 103 is 105, which is past the end of the scale; the expected 100
        // shows that the result is also held to the range.
        QTest::newRow("103") << 103.0 << 100;
        // The nearest step to -4 is -5, and the lower limit brings it to 0.
        QTest::newRow("below zero") << -4.0 << 0;
    }
    void snapsToFive() {
        QFETCH(double, typed);
        QFETCH(int, snapped);
        QCOMPARE(snapProgressToFive(typed), snapped);
    }

    void totalsReadAsTheScreenShowsThem_data() {
        QTest::addColumn<double>("planned");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("plannedText");
        QTest::addColumn<QString>("actualText");
        QTest::addColumn<QString>("variance");
        QTest::addColumn<int>("band");
        // The variance comes from the unrounded figures: 37.46 less 40.02 is -2.56, shown as 2.6.
        // Subtracting the two displayed texts would give 2.5. The sign is U+2212, the true minus,
        // so a plain hyphen in the text would fail.
        QTest::newRow("behind by more than a sliver")
            << 40.02 << 37.46 << "40%"
            << "37.5%" << QString(QChar(0x2212)) + "2.6%" << int(ProgrammeProgressBand::withinFivePointsBehind);
        // Both totals read 37.5%, yet the difference is 0.04. One decimal would print it as 0.0,
        // so a small gap gets the "<0.1%" form, and the band still counts it as behind.
        QTest::newRow("a sliver behind") << 37.5 << 37.46 << "37.5%"
                                         << "37.5%" << QString(QChar(0x2212)) + "<0.1%"
                                         << int(ProgrammeProgressBand::withinFivePointsBehind);
        // No difference prints without a sign, and belongs with being ahead as far as the band is
        // concerned.
        QTest::newRow("equal") << 25.0 << 25.0 << "25%"
                               << "25%"
                               << "0%" << int(ProgrammeProgressBand::onOrAhead);
        // A lead carries an explicit plus sign. The half survives in 32.5% and 12.5%, while whole
        // figures such as 20% drop their decimal.
        QTest::newRow("ahead") << 20.0 << 32.5 << "20%"
                               << "32.5%"
                               << "+12.5%" << int(ProgrammeProgressBand::onOrAhead);
    }
    // The band travels through the table as an int and is cast back for the comparison, so a
    // mismatch is reported as two plain numbers.
    void totalsReadAsTheScreenShowsThem() {
        QFETCH(double, planned);
        QFETCH(double, actual);
        QFETCH(QString, plannedText);
        QFETCH(QString, actualText);
        QFETCH(QString, variance);
        QFETCH(int, band);
        QCOMPARE(programmePercentageText(planned), plannedText);
        QCOMPARE(programmePercentageText(actual), actualText);
        QCOMPARE(programmeVarianceText(planned, actual), variance);
        QCOMPARE(int(programmeProgressBandFor(planned, actual)), band);
    }

    // Planned is a whole number and actual a fraction here. The label is worked out from the band
    // and the actual figure together, so the test chains the two functions.
    void statusLabels_data() {
        QTest::addColumn<int>("planned");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("label");
        // 46 is four points short and 44 in the next row is six, one on each side of the
        // five-point line. The label doesn't tell them apart, though the band may.
        QTest::newRow("46 of 50") << 50 << 46.0 << "Behind Plan";
        QTest::newRow("44 of 50") << 50 << 44.0 << "Behind Plan";
        QTest::newRow("50 of 50") << 50 << 50.0 << "In Progress";
        // Planned equals actual here, as it does in the rows for 50 and 100, so all three have the
        // same band. The three different labels can therefore only come from the actual figure.
        QTest::newRow("0 of 0") << 0 << 0.0 << "Not Started";
        QTest::newRow("100 behind no plan") << 100 << 100.0 << "Complete";
    }
    void statusLabels() {
        QFETCH(int, planned);
        QFETCH(double, actual);
        QFETCH(QString, label);
        QCOMPARE(programmeStatusLabel(programmeProgressBandFor(planned, actual), actual), label);
    }

    void dateRanges_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("text");
        // 3 March 2026 is a Tuesday and the 14th a Saturday: four working days in the first week
        // and five in the second make nine. Within one month the first date shrinks to its day and
        // the dash has no spaces around it.
        QTest::newRow("one month") << QDate(2026, 3, 3) << QDate(2026, 3, 14)
                                   << QString::fromUtf8("03\u201314 Mar 2026 \u00b7 9 working days");
        // 28 February 2026 is a Saturday, so only Monday 2 and Tuesday 3 March count. Across
        // months the start keeps its month, but the year is printed once.
        QTest::newRow("two months") << QDate(2026, 2, 28) << QDate(2026, 3, 3)
                                    << QString::fromUtf8("28 Feb \u2013 03 Mar 2026 \u00b7 2 working days");
        // New Year's Day is a bank holiday.
        QTest::newRow("two years") << QDate(2025, 12, 30) << QDate(2026, 1, 2)
                                   << QString::fromUtf8("30 Dec 2025 \u2013 02 Jan 2026 \u00b7 3 working days");
        // There are no working days in this range, and the count is raised to one. A start equal
        // to the end is printed as a single date.
        QTest::newRow("a Sunday alone still counts one")
            << QDate(2026, 3, 8) << QDate(2026, 3, 8) << QString::fromUtf8("08 Mar 2026 \u00b7 1 working day");
        // With one date missing there is no length to count, so the text is a plain sentence
        // without working days.
        QTest::newRow("start only") << QDate(2026, 3, 8) << QDate() << "Starts 08 Mar 2026";
        QTest::newRow("finish only") << QDate() << QDate(2026, 3, 8) << "Finishes 08 Mar 2026";
        QTest::newRow("none") << QDate() << QDate() << "No programme dates recorded";
    }
    // The table can't leave a date out, so an invalid QDate stands for a missing one. It has to
    // become std::nullopt before it reaches the row; otherwise the row would hold a date that is
    // present but invalid.
    void dateRanges() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, text);
        const MobileProgrammeTask row = purRow("1", start.isValid() ? std::optional<QDate>(start) : std::nullopt,
                                               end.isValid() ? std::optional<QDate>(end) : std::nullopt);
        QCOMPARE(programmeDateRange(row), text);
    }

    // Follow-on rows at any depth, each once, never the row itself, undated ones last.
    void followOnRowsAreFoundThroughTheLinks() {
        // The list is deliberately out of date order. Row 3 is reachable from row 1 directly and
        // through row 2, and row 4 only through row 3, although it starts before all the others.
        const QList<MobileProgrammeTask> rows{
            purRow("1", QDate(2026, 3, 2), QDate(2026, 3, 6)),
            purRow("late", std::nullopt, std::nullopt, {"1"}),
            purRow("3", QDate(2026, 3, 16), QDate(2026, 3, 20), {"2", "1"}),
            purRow("2", QDate(2026, 3, 9), QDate(2026, 3, 13), {"1"}),
            purRow("4", QDate(2026, 3, 1), QDate(2026, 3, 1), {"3"}),
        };
        // The result is sorted by start date, not by depth or list position: 4 on 1 March, 2 on
        // the 9th, 3 on the 16th, then the undated row. Row 3 appears once in spite of its two
        // links.
        QCOMPARE(purIds(linkedProgrammeSuccessors(rows, rows.first())), (QStringList{"4", "2", "3", "late"}));
        // The two rows follow each other. The search has to stop at rows it has already met, or it
        // would go round for ever, and the row it started from must not come back as its own
        // follower.
        const QList<MobileProgrammeTask> pair{purRow("a", QDate(2026, 3, 2), QDate(2026, 3, 3), {"b"}),
                                              purRow("b", QDate(2026, 3, 4), QDate(2026, 3, 5), {"a"})};
        QCOMPARE(purIds(linkedProgrammeSuccessors(pair, pair.first())), QStringList{"b"});
        QCOMPARE(purIds(linkedProgrammeSuccessors(pair, pair.last())), QStringList{"a"});
    }

    void theSheetsTexts() {
        // The text shows the size of the shift without its sign, so -1 reads "1 day", and it uses
        // the singular for one. A shift of zero has no number to show and gets a different
        // sentence.
        QCOMPARE(programmeFollowOnSwitchText(3), QStringLiteral("Move linked follow-on trades by 3 days"));
        QCOMPARE(programmeFollowOnSwitchText(-1), QStringLiteral("Move linked follow-on trades by 1 day"));
        QCOMPARE(programmeFollowOnSwitchText(0), QStringLiteral("Also review linked follow-on trades"));
        // The arguments pair up first with third and second with fourth. Here the finish stays on
        // the 6th and the start goes from the 3rd to the 1st, so the followers' shift is -2. In
        // the next call the finish moves four days and the start one, and the answer is 4.
        QCOMPARE(
            programmeSuccessorShiftDays(QDate(2026, 3, 6), QDate(2026, 3, 1), QDate(2026, 3, 6), QDate(2026, 3, 3)),
            -2);
        QCOMPARE(
            programmeSuccessorShiftDays(QDate(2026, 3, 10), QDate(2026, 3, 4), QDate(2026, 3, 6), QDate(2026, 3, 3)),
            4);
        // A row without dates starts from today.
        const ProgrammeDateSheetStart undated =
            programmeDateSheetStart(purRow("1", std::nullopt, std::nullopt), nullptr, today);
        // The null pointer says that the row has no earlier change to reopen, so with no dates on
        // the row either, both ends of the sheet are filled from the day passed in.
        QCOMPARE(undated.currentStart, today);
        QCOMPARE(undated.revisedEnd, today);
    }

    // The follow-on rows move with the change and return when it is made again without them; a row
    // with its own change stays; an uneven split bar is refused; a change of nothing is recorded.
    void applyingAChangeMovesItsFollowOnRows() {
        ProgrammeDateEdits edits = purChain();
        const QList<MobileProgrammeTask> followers = linkedProgrammeSuccessors(edits.tasks, edits.tasks[0]);
        // Only the finish of row 1 moves, from 6 to 9 March. The followers take those three days
        // on both of their dates: row 2 starts on the 12th instead of the 9th, and row 3 ends on
        // the 23rd instead of the 20th.
        MobileProgrammeDateAdjustment change = purChange(edits.tasks[0], 0, 3, true, purIds(followers));
        // The result is a new set of edits, or no value when the change is refused, so the input
        // edits remain as they were. Each follow-on step must pass in the previous result to build
        // on it.
        std::optional<ProgrammeDateEdits> applied = applyProgrammeDateAdjustment(edits, followers, change, today);
        QVERIFY(applied);
        QCOMPARE(applied->tasks[0].endDate, std::optional<QDate>(QDate(2026, 3, 9)));
        QCOMPARE(applied->tasks[1].startDate, std::optional<QDate>(QDate(2026, 3, 12)));
        QCOMPARE(applied->tasks[2].endDate, std::optional<QDate>(QDate(2026, 3, 23)));
        // One linked change per follower; the change to row 1 itself is kept apart in the direct
        // list.
        QCOMPARE(applied->linked.list().size(), 2);
        QVERIFY(
            applied->linked.find("2")->reason.startsWith(QStringLiteral("Linked follow-on adjustment from Row 1. ")));
        // The linked change remembers the date from before the move, which is where the row must
        // return if the link is dropped.
        QCOMPARE(applied->linked.find("2")->oldStart, QDate(2026, 3, 9));

        // Made again without the switch: the followers go back, their changes go.
        MobileProgrammeDateAdjustment again = change;
        // The copy still lists the follower ids, and only the switch is turned off. The switch
        // therefore decides, not the presence of ids.
        again.moveLinkedRows = false;
        applied = applyProgrammeDateAdjustment(*applied, followers, again, today);
        QCOMPARE(applied->tasks[1].startDate, std::optional<QDate>(QDate(2026, 3, 9)));
        QCOMPARE(applied->tasks[2].startDate, std::optional<QDate>(QDate(2026, 3, 16)));
        QVERIFY(applied->linked.isEmpty());
        // The second change to row 1 takes the place of the first instead of joining it, so a row
        // has one direct change however often it is adjusted.
        QCOMPARE(applied->direct.list().size(), 1);

        // A follower changed directly first is left alone.
        edits = purChain();
        // Row 2 gets its own change first, from 9 to 10 March. When row 1 then moves its followers
        // by three days, row 2 stays on the 10th and gets no linked change, while row 3 still goes
        // from the 16th to the 19th even though it hangs on row 2.
        applied = applyProgrammeDateAdjustment(edits, {}, purChange(edits.tasks[1], 1, 1, false), today);
        applied = applyProgrammeDateAdjustment(*applied, followers, change, today);
        QCOMPARE(applied->tasks[1].startDate, std::optional<QDate>(QDate(2026, 3, 10)));
        QVERIFY(!applied->linked.find("2"));
        QCOMPARE(applied->tasks[2].startDate, std::optional<QDate>(QDate(2026, 3, 19)));

        // A split bar moves only when both ends move alike; a change of nothing is still a change.
        edits = purChain();
        // The two pieces cover 2–3 and 5–6 March, with a gap on the 4th.
        edits.tasks[0].segments = {{QDate(2026, 3, 2), QDate(2026, 3, 3), std::nullopt},
                                   {QDate(2026, 3, 5), QDate(2026, 3, 6), std::nullopt}};
        // Start plus two and finish plus three would make the bar a day longer, and nothing says
        // which piece should take that day. The whole change is refused and no edits come back.
        QVERIFY(!applyProgrammeDateAdjustment(edits, {}, purChange(edits.tasks[0], 2, 3, false), today));
        applied = applyProgrammeDateAdjustment(edits, {}, purChange(edits.tasks[0], 2, 2, false), today);
        QVERIFY(applied);
        // Equal shifts move every piece by the same amount, so the second piece goes from the 5th
        // to the 7th and the gap keeps its length.
        QCOMPARE(applied->tasks[0].segments[1].startDate, QDate(2026, 3, 7));
        applied = applyProgrammeDateAdjustment(purChain(), {}, purChange(purChain().tasks[0], 0, 0, false), today);
        // The dates are the same before and after, but the entry must still exist, since it
        // carries the reason and responsibility that were given.
        QCOMPARE(applied->direct.list().size(), 1);
        QCOMPARE(applied->direct.list().first().startDeltaDays(), 0);
    }

    // Made again on the same row, a change is measured from the row's dates before the visit, so
    // the screen, the stored rows and the movement agree.
    void aRepeatedChangeIsMeasuredFromTheDatesBeforeTheVisit() {
        ProgrammeDateEdits edits = purChain();
        const QList<MobileProgrammeTask> followers = linkedProgrammeSuccessors(edits.tasks, edits.tasks[0]);
        std::optional<ProgrammeDateEdits> applied =
            applyProgrammeDateAdjustment(edits, followers, purChange(edits.tasks[0], 2, 2, true, {"2", "3"}), today);
        // Row 1 now starts on 4 March, but the reopened sheet takes its current date from the
        // stored change, which still says the 2nd. The 4th is shown as the revised date, and the
        // switch is restored as it was left.
        const ProgrammeDateSheetStart start =
            programmeDateSheetStart(applied->tasks[0], applied->direct.find("1"), today);
        QCOMPARE(start.currentStart, QDate(2026, 3, 2));
        QCOMPARE(start.revisedStart, QDate(2026, 3, 4));
        QVERIFY(start.moveLinkedRows);
        // Built from the untouched edits, so its old dates are the ones from before the visit, as
        // the sheet would give them.
        MobileProgrammeDateAdjustment second = purChange(edits.tasks[0], 5, 5, true, {"2", "3"});
        applied = applyProgrammeDateAdjustment(*applied, linkedProgrammeSuccessors(applied->tasks, applied->tasks[0]),
                                               second, today);
        // Five days are counted from 2 March, which gives the 7th. Adding them to the first change
        // would have given the 9th.
        QCOMPARE(applied->tasks[0].startDate, std::optional<QDate>(QDate(2026, 3, 7)));
        // Row 2 is first taken back to the 9th and then moved by five to the 14th; adding to its
        // earlier move to the 11th would give the 16th.
        QCOMPARE(applied->tasks[1].startDate, std::optional<QDate>(QDate(2026, 3, 14)));
        QCOMPARE(applied->linked.find("2")->oldStart, QDate(2026, 3, 9));

        // The write of that change lands on the same dates.
        const QJsonObject document =
            purDocument(programmeStateWithActuals(QString::fromUtf8(chainState), {}, {second}));
        // Only the second change is handed to the write, and the stored rows still have their
        // first dates. Written dates carry a time as well, hence the comparison of the beginning
        // alone.
        QVERIFY(purRowOf(document, "1").value("startDate").toString().startsWith("2026-03-07"));
        QVERIFY(purRowOf(document, "2").value("startDate").toString().startsWith("2026-03-14"));
    }

    void movements_data() {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("responsibility");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("movementReason");
        QTest::newRow("numeric id") << "42"
                                    << "Weather"
                                    << "Rain"
                                    << "Responsibility: Weather. Reason: Rain";
        // A text of spaces and an empty text are both treated as not given, and each is replaced
        // by its own fallback wording.
        QTest::newRow("blank texts") << "row-a"
                                     << " "
                                     << ""
                                     << "Responsibility: Unallocated. Reason: No reason recorded";
    }
    void movements() {
        QFETCH(QString, taskId);
        QFETCH(QString, responsibility);
        QFETCH(QString, reason);
        QFETCH(QString, movementReason);
        MobileProgrammeDateAdjustment change =
            purChange(purRow(taskId, QDate(2026, 3, 2), QDate(2026, 3, 6)), 1, 3, false);
        change.responsibility = responsibility;
        change.reason = reason;
        const ProgrammeMovement movement = change.toMovement();
        // The id joins the time of the change, in milliseconds times a thousand, with the task id,
        // so changes to different rows at the same moment have different ids.
        QCOMPARE(movement.id, QStringLiteral("mobile-programme-move-") +
                                  QString::number(change.changedAt.toMSecsSinceEpoch() * 1000) + "-" + taskId);
        QCOMPARE(movement.reason, movementReason);
        QCOMPARE(movement.startDeltaDays, 1);
        QCOMPARE(movement.finishDeltaDays, 3);
        bool whole = false;
        // The movement needs a numeric task id. An id that is wholly a number, such as "42", is
        // used as it is; other text is turned into a number in the branch below.
        const qint64 number = taskId.toLongLong(&whole);
        if (whole) {
            QCOMPARE(movement.taskId, number);
        } else {
            // The same in every run (unlike a seeded hash): the id text's SHA-256, first four bytes, 31 bits.
            QCOMPARE(movement.taskId, qint64(267890616));
        }
        // Start and finish are worded separately, so one day and three days each get the right
        // singular or plural.
        QCOMPARE(programmeDateMovementSummary(change),
                 QStringLiteral("Start moved 1 day later - finish moved 3 days later"));
    }

    // The write: percentages clamped, the direct change and its follow-on rows moved with their
    // movements, unreadable entries of the stored list dropped.
    void theStateWriteMovesRowsAndRecordsMovements() {
        const MobileProgrammeTask dig = purRow("1", QDate(2026, 3, 2), QDate(2026, 3, 6));
        // Besides the two real followers, the change names an id that is not in the stored rows.
        // It has to be passed over without stopping the write or leaving a movement behind.
        const MobileProgrammeDateAdjustment change = purChange(dig, 0, 3, true, {"2", "3", "missing"});
        // 120 and -5 lie outside the percentage scale and must be stored as 100 and 0. These rows
        // are also the ones being moved, so both kinds of edit meet in one row.
        const QMap<QString, int> percentages{{"1", 120}, {"2", -5}};
        const QJsonObject document =
            purDocument(programmeStateWithActuals(QString::fromUtf8(chainState), percentages, {change}));
        QCOMPARE(purRowOf(document, "1").value("actual").toInt(), 100);
        QCOMPARE(purRowOf(document, "2").value("actual").toInt(), 0);
        // The stored date had no time; the write puts back midnight with milliseconds. The finish
        // is 6 March plus three days.
        QCOMPARE(purRowOf(document, "1").value("endDate").toString(), QStringLiteral("2026-03-09T00:00:00.000"));
        QCOMPARE(purRowOf(document, "3").value("startDate").toString(), QStringLiteral("2026-03-19T00:00:00.000"));
        const QJsonArray movements = document.value("programmeMovements").toArray();
        // The four are the stored "desk-1", then row 1, row 2 and row 3 in that order. The text
        // entry "junk" is dropped, and "missing" adds nothing.
        QCOMPARE(movements.size(), 4);
        QCOMPARE(movements.at(0).toObject().value("id").toString(), QStringLiteral("desk-1"));
        QCOMPARE(movements.at(2).toObject().value("taskName").toString(), QStringLiteral("Pour"));
        QVERIFY(movements.at(2).toObject().value("reason").toString().contains(
            "Linked follow-on adjustment from Row 1. Rain"));
        // The stored row 3 has no name, so its movement gets a general one.
        QCOMPARE(movements.at(3).toObject().value("taskName").toString(), QStringLiteral("Linked programme row"));

        // No state, blank state and a state whose "tasks" is not a list all give no value, which
        // tells the caller that there is nothing to write. Text that is not valid JSON is
        // different: it raises AppError, so damaged state isn't taken for an empty one.
        QVERIFY(!programmeStateWithActuals(std::nullopt, percentages, {}));
        QVERIFY(!programmeStateWithActuals(QStringLiteral("  "), percentages, {}));
        QVERIFY(!programmeStateWithActuals(QStringLiteral(R"({"tasks":{}})"), percentages, {}));
        QVERIFY_THROWS_EXCEPTION(AppError, programmeStateWithActuals(QStringLiteral("{"), percentages, {}));
    }

    // A follow-on row changed directly in the same save ends at its own revised dates whichever row
    // was changed first, as the screen shows it.
    void aFollowerWithItsOwnChangeEndsWhereTheScreenShowsIt_data() {
        QTest::addColumn<bool>("followerFirst");
        QTest::newRow("follower adjusted first") << true;
        QTest::newRow("follower adjusted last") << false;
    }
    void aFollowerWithItsOwnChangeEndsWhereTheScreenShowsIt() {
        QFETCH(bool, followerFirst);
        ProgrammeDateEdits edits = purChain();
        // Row 1 names row 2 among its followers, and row 2 also has a change of its own by one
        // day. Its expected start is 10 March; letting both changes count would give 13 March, and
        // letting the link win would give the 12th.
        const MobileProgrammeDateAdjustment lead = purChange(edits.tasks[0], 0, 3, true, {"2", "3"});
        const MobileProgrammeDateAdjustment own = purChange(edits.tasks[1], 1, 1, false);
        const QList<MobileProgrammeDateAdjustment> order = followerFirst
                                                               ? QList<MobileProgrammeDateAdjustment>{own, lead}
                                                               : QList<MobileProgrammeDateAdjustment>{lead, own};
        std::optional<ProgrammeDateEdits> screen = edits;
        for (const MobileProgrammeDateAdjustment &change : order) {
            // The row is looked up again on each pass because applying a change replaces the whole
            // set of edits. The iterator points into the current set, so it is used before that
            // set is assigned over. Both ids exist in the chain, so the search finds a row.
            const auto row = std::find_if(screen->tasks.cbegin(), screen->tasks.cend(),
                                          [&change](const MobileProgrammeTask &r) { return r.id == change.taskId; });
            screen =
                applyProgrammeDateAdjustment(*screen, linkedProgrammeSuccessors(screen->tasks, *row), change, today);
        }
        const QJsonObject document = purDocument(programmeStateWithActuals(QString::fromUtf8(chainState), {}, order));
        // The stored text includes a time, so its first ten characters are compared with the plain
        // date.
        QCOMPARE(purRowOf(document, "2").value("startDate").toString().left(10),
                 screen->tasks[1].startDate->toString(Qt::ISODate));
        // The line above only shows that screen and storage agree; this one fixes the date they
        // must agree on.
        QCOMPARE(screen->tasks[1].startDate, std::optional<QDate>(QDate(2026, 3, 10)));
    }

    // Writing the same changes again (a save repeated after its record could not be filed) moves
    // nothing twice and records nothing twice.
    void aRepeatedWriteMovesNothingTwice() {
        const MobileProgrammeDateAdjustment change =
            purChange(purRow("1", QDate(2026, 3, 2), QDate(2026, 3, 6)), 0, 3, true, {"2"});
        // The second write starts from the output of the first, where row 1 already ends on 9
        // March. Setting the revised date again changes nothing, whereas adding the three days
        // again would give the 12th. Whole documents are compared, so an extra movement would fail
        // the test too.
        const std::optional<QString> once = programmeStateWithActuals(QString::fromUtf8(chainState), {}, {change});
        const std::optional<QString> twice = programmeStateWithActuals(once, {}, {change});
        QCOMPARE(purDocument(twice), purDocument(once));
    }

    // The summary and photo lines, photos numbered in row order.
    void theRecordsTexts() {
        ProgrammeUpdateInputs inputs;
        inputs.project.id = QStringLiteral("p1");
        MobileProgrammeTask dig = purRow("1", QDate(2026, 3, 2), QDate(2026, 3, 6));
        dig.name = QStringLiteral("Dig");
        dig.actual = 20;
        dig.plannedProgress = 30;
        MobileProgrammeTask pour = purRow("2", QDate(2026, 3, 9), QDate(2026, 3, 13));
        pour.name = QStringLiteral("Pour");
        inputs.tasks = {dig, pour};
        // Row 2's photos are given first on purpose. The texts must follow the order of the tasks
        // instead, so Dig comes before Pour.
        inputs.photos = {{"2", {"p1", "p2"}}, {"1", {"d1"}}};
        QCOMPARE(programmeUpdateSummaryLines(inputs),
                 (QStringList{"Programme photo evidence attached without percentage changes.", "Dig: 1 photo attached",
                              "Pour: 2 photos attached"}));
        // The numbers run on across rows: Dig has photo 1, and Pour has 2 and 3. The list of
        // photos below has the same order, so "Photo 2" is the second image, "p1".
        QCOMPARE(programmeUpdatePhotoLines(inputs),
                 (QStringList{"Photo 1: Programme update - Dig", "Photo 2: Programme update - Pour",
                              "Photo 3: Programme update - Pour"}));
        QCOMPARE(programmeUpdatePhotos(inputs), (QStringList{"d1", "p1", "p2"}));

        // The same inputs are reused with the photos gone, so the next lines come from the dates
        // and percentages alone.
        inputs.photos.clear();
        inputs.direct.put(purChange(dig, 0, 3, true, {"2"}));
        // The new figure has a fraction and the summary shows whole percentages, so 44.5 appears
        // as 45%. The starting figure of 20% is the row's stored actual.
        inputs.progress = {{"1", 44.5}};
        // For one row, the percentage line comes before the date line. A start that didn't move is
        // worded as "unchanged", and the finish goes from 6 to 9 March.
        QCOMPARE(programmeUpdateSummaryLines(inputs),
                 (QStringList{"Dig: 20% to 45% actual against 30% planned",
                              "Dig: Start moved unchanged - finish moved 3 days later. Dates adjusted from 02 Mar 26 - "
                              "06 Mar 26 to 02 Mar 26 - 09 Mar 26. Responsibility: Weather. Reason: Rain"}));
        // Without percentages the list opens with a general line, so that a record of date changes
        // alone still says what it is.
        inputs.progress.clear();
        QCOMPARE(programmeUpdateSummaryLines(inputs).first(),
                 QStringLiteral("Programme dates adjusted without percentage changes."));
    }

    void theRecordLinksTheWeeksReport_data() {
        QTest::addColumn<QList<QDateTime>>("raised");
        QTest::addColumn<QList<QDateTime>>("created");
        QTest::addColumn<int>("linked"); // -1: none
        const QDateTime saved(QDate(2026, 3, 3), QTime(14, 5));
        // Both reports were raised on the day of saving, at 13:05 and 12:05. The second was
        // created a day after the first and wins, although the first was raised later.
        QTest::newRow("two today: created last") << QList<QDateTime>{saved.addSecs(-3600), saved.addSecs(-7200)}
                                                 << QList<QDateTime>{saved.addDays(-2), saved.addDays(-1)} << 1;
        // With no report from the same day, the one raised two days earlier beats the one from
        // seven days earlier, and the one dated three days ahead is passed over. All were created
        // at the same moment, so creation can't decide it.
        QTest::newRow("none today: raised latest before")
            << QList<QDateTime>{saved.addDays(-7), saved.addDays(-2), saved.addDays(3)}
            << QList<QDateTime>{saved, saved, saved} << 1;
        // With nothing from today or earlier, a future report is still linked. Report order puts
        // the latest first, so the one nine days ahead is taken, not the one five days ahead.
        QTest::newRow("only future: first in report order")
            << QList<QDateTime>{saved.addDays(5), saved.addDays(9)} << QList<QDateTime>{saved, saved} << 1;
        QTest::newRow("none") << QList<QDateTime>{} << QList<QDateTime>{} << -1;
    }
    void theRecordLinksTheWeeksReport() {
        QFETCH(QList<QDateTime>, raised);
        QFETCH(QList<QDateTime>, created);
        QFETCH(int, linked);
        // Must be the same moment as in the data slot, because the table's times are offsets from
        // it.
        const QDateTime saved(QDate(2026, 3, 3), QTime(14, 5));
        QList<ProjectActionItem> records;
        // The position in the table becomes part of the id, which is how the expected index is
        // matched later.
        for (qsizetype i = 0; i < raised.size(); ++i) {
            ProjectActionItem report;
            report.id = QStringLiteral("report-%1").arg(i);
            report.category = QStringLiteral("Site meeting report");
            report.title = QStringLiteral("Site visit");
            report.raisedAt = Instant::fromDateTime(raised[i]);
            report.createdAt = Instant::fromDateTime(created[i]);
            records << report;
        }
        ProgrammeUpdateInputs inputs;
        inputs.project.id = QStringLiteral("p1");
        inputs.project.projectManagerName = QStringLiteral("Pat Manager");
        const std::optional<ProjectActionItem> report = programmeReportForProgrammeUpdate(saved, records);
        const ProjectActionItem record = programmeUpdateRecord(inputs, saved, report, {});
        // The reference is made from the save time as day, month, two-digit year, then hour and
        // minute: 3 March 2026 at 14:05 gives 030326-1405.
        QCOMPARE(record.reference, std::optional<QString>(QStringLiteral("PROG-030326-1405")));
        QCOMPARE(record.ownerName, std::optional<QString>(QStringLiteral("Pat Manager")));
        QCOMPARE(record.clientJournal.size(), 1);
        // Without a report, the journal entry leaves the report keys out altogether instead of
        // storing them empty, and no report tag is added. The return matters: the checks after it
        // dereference the report.
        if (linked < 0) {
            QVERIFY(!report);
            QCOMPARE(record.tags, (QStringList{"mobile", "programme-update"}));
            QVERIFY(!record.clientJournal.first().contains(QStringLiteral("site_report_id")));
            QVERIFY(!record.clientJournal.first().contains(QStringLiteral("visit_date")));
            return;
        }
        QVERIFY(report);
        QCOMPARE(report->id, QStringLiteral("report-%1").arg(linked));
        // The link is the last tag, after the fixed ones.
        QCOMPARE(record.tags.last(), QStringLiteral("site-report:report-%1").arg(linked));
    }

    // Reports come back from the backend in UTC: one raised at 00:30 on a summer morning is stored
    // as 23:30 the day before, and is still one of today's reports where it was raised.
    void aReportRaisedJustAfterLocalMidnightIsTodays() {
        // The zone must be set before any local time is made or compared. London is an hour ahead
        // of UTC in June, which is what puts 23:30 UTC at 00:30 on the next day.
        const testing::ScopedTimeZone london("Europe/London");
        const QDateTime saved(QDate(2026, 6, 3), QTime(14, 5));
        ProjectActionItem earlyToday;
        earlyToday.id = QStringLiteral("early-today");
        earlyToday.category = QStringLiteral("Site meeting report");
        earlyToday.title = QStringLiteral("Site visit");
        earlyToday.raisedAt = *Instant::parse(QStringLiteral("2026-06-02T23:30:00Z"));
        earlyToday.createdAt = *Instant::parse(QStringLiteral("2026-06-03T10:00:00Z")); // created last
        // A copy that differs in id and times. It was raised at 09:00 London time on the same day
        // but created two hours before the other report.
        ProjectActionItem morning = earlyToday;
        morning.id = QStringLiteral("morning");
        morning.raisedAt = *Instant::parse(QStringLiteral("2026-06-03T08:00:00Z"));
        morning.createdAt = *Instant::parse(QStringLiteral("2026-06-03T08:00:00Z"));
        // Both count as today's in local time, so the later creation wins. Judged by UTC dates,
        // the early report would belong to 2 June, and "morning" would be linked instead.
        const std::optional<ProjectActionItem> linked = programmeReportForProgrammeUpdate(saved, {morning, earlyToday});
        QVERIFY(linked);
        QCOMPARE(linked->id, QStringLiteral("early-today"));
    }
};

} // namespace programmeupdaterulestest

using programmeupdaterulestest::TestProgrammeUpdateRules;

} // namespace

// The using declaration above lets this name the class without its namespace. The moc include has
// to come after the class, since Q_OBJECT stands in a source file and the generated code needs the
// full definition.
PELLORIN_TEST_MAIN(TestProgrammeUpdateRules)
#include "test_programme_update_rules.moc"
