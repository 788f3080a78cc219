// The programme state document: what the planner writes, and what its reader accepts of what others
// (and older versions) wrote, down to the rule that makes a whole document unreadable.

#include "model/programme/domain/planner_document.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"

#include "core/values/canonical_json.h"

#include <QCborArray>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// A row with what the reader requires and no more than a name besides. It must keep ending in its
// closing brace, because some tests cut off the last character and add further members.
const char *validRow =
    R"({"id":1,"name":"Strip out","startDate":"2026-06-08","endDate":"2026-06-12","color":4285293567})";

// A document holding the rows (JSON list text) and further top-level members (JSON member text).
QString documentWith(const QString &rows, const QString &members = {}) {
    // The text is joined without any checking, so a test can build rows the reader should refuse.
    // Rows "[]" and members "\"revision\":\"B\"" give {"tasks":[],"revision":"B"}.
    return QStringLiteral("{\"tasks\":") + rows + (members.isEmpty() ? QString() : QStringLiteral(",") + members) +
           QStringLiteral("}");
}

// Text that does not parse becomes an undefined value instead of stopping the test, so the reader
// under test has to refuse it.
QCborValue jsonValue(const QString &text) { return parseKindedJson(text.toUtf8()).value_or(QCborValue()); }

// Fills many members with values that differ from an empty programme, so one that was not written
// or not read shows up in the round trip. The lists are deliberately out of order, such as 33
// before 6, because their order must survive. The starter items must stay long enough for the
// indexes used here and in the text writer test.
PlannerProgramme sampleProgramme() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.tasks = starterItems();
    programme.tasks[4].actual = 60;
    programme.tasks[4].plannedOverride = 40;
    programme.selectedSummaryId = 6;
    programme.startOnSiteAnchorItemId = 24;
    programme.plannerMode = PlannerMode::progress;
    programme.visibleColumns = {PlannerColumn::progress, PlannerColumn::task};
    programme.columnOrder = {PlannerColumn::status, PlannerColumn::task};
    programme.columnWidths = {{PlannerColumn::task, 150.0}, {PlannerColumn::trade, 96.5}};
    programme.collapsedSummaryIds = {33, 6};
    programme.extraWorkingDates = {QDate(2026, 6, 13)};
    programme.nonWorkingPeriods = {{QDate(2026, 7, 27), QDate(2026, 7, 31), QStringLiteral("Client shutdown")}};
    ProgrammeMovement movement;
    movement.id = QStringLiteral("programme-move-1-5");
    movement.taskId = 5;
    movement.taskName = QStringLiteral("Mobilisation");
    movement.oldStartDate = movement.newStartDate = QDate(2026, 6, 1);
    movement.oldEndDate = QDate(2026, 6, 5);
    movement.newEndDate = QDate(2026, 6, 8);
    // The difference is in calendar days: Friday 5 June to Monday 8 June is 3, though only one
    // working day apart.
    movement.finishDeltaDays = 3;
    movement.reason = QStringLiteral("Late access");
    // The parse result is dereferenced directly, so this text has to stay in a form that
    // Instant::parse accepts.
    movement.changedAt = *Instant::parse(QStringLiteral("2026-06-02T09:00:00.000Z"));
    programme.programmeMovements = {movement};
    programme.nextId = 140;
    return programme;
}

class TestPlannerDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryField() {
        const PlannerProgramme programme = sampleProgramme();
        const QString text = programmeStateText(programme);
        const auto saved = decodeProgrammeState(text);
        // QVERIFY leaves the test when it fails, so the lines below do not dereference an empty
        // result.
        QVERIFY(saved);
        QCOMPARE(saved->tasks, programme.tasks);
        QCOMPARE(saved->trades, programme.trades);
        QCOMPARE(saved->programmeMovements, programme.programmeMovements);
        QCOMPARE(saved->nonWorkingPeriods, programme.nonWorkingPeriods);
        QCOMPARE(saved->extraWorkingDates, programme.extraWorkingDates);
        QCOMPARE(saved->collapsedSummaryIds, programme.collapsedSummaryIds);
        QCOMPARE(saved->columnWidths, programme.columnWidths);
        // These members are optional in the decoded state, so that "not given" can be told from a
        // real value; the programme holds plain values, hence the wrapping.
        QCOMPARE(saved->visibleColumns, std::optional(programme.visibleColumns));
        QCOMPARE(saved->columnOrder, std::optional(programme.columnOrder));
        QCOMPARE(saved->plannerMode, std::optional(PlannerMode::progress));
        QCOMPARE(saved->selectedSummaryId, std::optional<qint64>(6));
        // The sample leaves the filter unset. It is written as null and must come back as no
        // value, not as 0.
        QCOMPARE(saved->selectedSummaryFilterId, std::nullopt);
        QCOMPARE(saved->startOnSiteAnchorItemId, std::optional<qint64>(24));
        QCOMPARE(saved->nextId, std::optional<qint64>(140));
        // The sample does not set this or the week length, so the two checks show that defaults
        // are written out and read back as real values.
        QCOMPARE(saved->showCritical, std::optional(true));
        QCOMPARE(saved->workingWeekDays, std::optional<qint64>(5));
    }

    // There are two ways to the same text: the direct writer, and building the JSON map and then
    // printing it. They must agree character for character, so a member added, moved or formatted
    // differently in one has to change in the other.
    void textWriterMatchesTheDocumentMap() {
        PlannerProgramme programme = sampleProgramme();
        // Covers the cases a hand-written escaper can miss: quote, backslash, newline, tab,
        // another control character, accented and Japanese letters, and a character that takes two
        // UTF-16 units. The space after \x01 matters, since a hex digit there would be read as
        // part of the escape.
        programme.projectName = QStringLiteral("Quote \" back \\ line\n tab\t bell\x01 é – 日本 \U0001F3D7");
        programme.tasks[7].segments = {{QDate(2026, 6, 1), QDate(2026, 6, 2), QStringLiteral("\"1st\"")}};
        // A negative lag and segment indexes 0 and 1 are used because 0 is a real index and must
        // not be mistaken for "none".
        programme.tasks[7].dependencies.append(TaskDependency{3, DependencyType::startFinish, -2, 0, 1});
        programme.selectedSummaryFilterId = 33;
        QCOMPARE(programmeStateText(programme), QString::fromUtf8(kindedJsonText(programmeStateToJson(programme))));
        QCOMPARE(decodeProgrammeState(programmeStateText(programme))->projectName,
                 std::optional(programme.projectName));
    }

    // Compares pieces of literal text, since a round trip alone would not notice a changed key
    // order or number format if writer and reader changed together.
    void writtenForm() {
        PlannerProgramme programme;
        programme.tasks = blankProgrammeItems(QDate(2026, 6, 8));
        programme.columnWidths = {{PlannerColumn::task, 150.0}};
        const QString text = programmeStateText(programme);
        // Keys in their documented order; widths as reals; dates as local midnight; colours as ARGB integers.
        QVERIFY(text.startsWith(QStringLiteral("{\"version\":1,\"projectName\":\"Pellorin\",\"projectAddress\"")));
        // A whole width keeps its ".0". The document tells integers from reals, so 150 and 150.0
        // are not the same text.
        QVERIFY(text.contains(QStringLiteral("\"columnWidths\":{\"task\":150.0}")));
        QVERIFY(text.contains(QStringLiteral("\"startDate\":\"2026-06-08T00:00:00.000\"")));
        QVERIFY(text.contains(QStringLiteral("\"color\":4285293567")));
        // An unset id is written as null; the key is not left out.
        QVERIFY(text.contains(QStringLiteral("\"selectedSummaryId\":null")));
        QVERIFY(text.endsWith(QStringLiteral("\"programmeMovements\":[],\"nextId\":100}")));
    }

    // Colours are held as 32-bit ARGB in a 64-bit column, which leaves -1 free to mean that the
    // value could not be read.
    void colours_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected"); // -1: unreadable
        QTest::newRow("integer") << "4285293567" << qint64(0xFF6C63FF);
        QTest::newRow("hash text") << "\"#6C63FF\"" << qint64(0xFF6C63FF);
        // Six digits carry no alpha, so the colour is made opaque: 6C63FF becomes FF6C63FF. Eight
        // digits keep their own alpha, as 80FF0000 does.
        QTest::newRow("six digits") << "\"6C63FF\"" << qint64(0xFF6C63FF);
        QTest::newRow("eight digits") << "\"FF6C63FF\"" << qint64(0xFF6C63FF);
        QTest::newRow("0x prefix") << "\"0xFF6C63FF\"" << qint64(0xFF6C63FF);
        // Digits in quotes are always hex, even when they would pass as decimal. Only a bare JSON
        // integer is taken as a decimal number.
        QTest::newRow("digits read as hex") << "\"123456\"" << qint64(0xFF123456);
        QTest::newRow("translucent") << "\"80FF0000\"" << qint64(0x80FF0000);
        QTest::newRow("spaces trimmed") << "\"  #6C63FF \"" << qint64(0xFF6C63FF);
        // 8580260863 is 4285293567 plus 4294967296, which is 2 to the power 32. Dropping the
        // higher bits gives the same colour as the first row.
        QTest::newRow("integer keeps its low 32 bits") << "8580260863" << qint64(0xFF6C63FF);
        // A real is refused even when its value is whole, unlike a row id, where 7.0 is accepted.
        QTest::newRow("number with a fraction") << "4285293567.0" << qint64(-1);
        QTest::newRow("empty text") << "\"  \"" << qint64(-1);
        QTest::newRow("not a colour") << "\"purple\"" << qint64(-1);
        QTest::newRow("null") << "null" << qint64(-1);
    }
    void colours() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        // The value is put in a one-element list and taken out again, so numbers, quoted text and
        // null all reach colorFromState in parsed form.
        const auto colour =
            colorFromState(jsonValue(QStringLiteral("[") + value + QStringLiteral("]")).toArray().at(0));
        QCOMPARE(colour ? qint64(*colour) : qint64(-1), expected);
    }

    // Id, colour and both dates are required, and a row lacking one is refused. Other members have
    // defaults: the order follows the id, the trade is Preliminaries and the type is task. The
    // refused rows carry filler values that are not compared.
    void rowReader_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<int>("type");
        const QString dates = QStringLiteral("\"startDate\":\"2026-06-08\",\"endDate\":\"2026-06-12\"");
        // The members are added straight after the dates, so the text passed in must begin with a
        // comma.
        const auto row = [&dates](const QString &members) { return QStringLiteral("{") + dates + members + "}"; };
        QTest::newRow("id as text") << row(",\"id\":\"7\",\"color\":1") << true << qint64(7) << qint64(7)
                                    << "Preliminaries" << int(ItemType::task);
        QTest::newRow("id as real") << row(",\"id\":7.0,\"color\":1,\"order\":3") << true << qint64(7) << qint64(3)
                                    << "Preliminaries" << int(ItemType::task);
        // Type names are trimmed and their case ignored, and "summary" in the document stands for
        // ItemType::section.
        QTest::newRow("Summary type") << row(",\"id\":2,\"color\":1,\"type\":\" Summary \",\"trade\":\"Summary\"")
                                      << true << qint64(2) << qint64(2) << "Summary" << int(ItemType::section);
        // A number where the name should be text does not cost the row; it is still read.
        QTest::newRow("milestone, number as name")
            << row(",\"id\":3,\"color\":1,\"type\":\"MILESTONE\",\"name\":12") << true << qint64(3) << qint64(3)
            << "Preliminaries" << int(ItemType::milestone);
        QTest::newRow("no colour") << row(",\"id\":4") << false << qint64(0) << qint64(0) << "" << 0;
        QTest::newRow("no id") << row(",\"color\":1") << false << qint64(0) << qint64(0) << "" << 0;
        // The date has the right shape but February has no 30th day, so the row is refused and the
        // date is not rolled into March.
        QTest::newRow("no such day")
            << QStringLiteral("{\"id\":5,\"color\":1,\"startDate\":\"2026-02-30\",\"endDate\":\"2026-06-12\"}") << false
            << qint64(0) << qint64(0) << "" << 0;
        QTest::newRow("unreadable date")
            << QStringLiteral("{\"id\":5,\"color\":1,\"startDate\":\"soon\",\"endDate\":\"2026-06-12\"}") << false
            << qint64(0) << qint64(0) << "" << 0;
    }
    void rowReader() {
        QFETCH(QString, row);
        QFETCH(bool, readable);
        const auto item = plannerItemFromStateJson(jsonValue(row));
        QCOMPARE(item.has_value(), readable);
        // A refused row has no item to look at, so the checks below must not run for it.
        if (!readable) {
            return;
        }
        QTEST(item->id, "id");
        QTEST(item->order, "order");
        QTEST(item->trade, "trade");
        QTEST(int(item->type), "type");
        QCOMPARE(item->baselineStartDate, QDate(2026, 6, 8)); // baseline defaults to the bar
        QCOMPARE(item->baselineEndDate, QDate(2026, 6, 12));
    }

    // A document is refused as a whole when no usable row remains, when it is not a JSON object,
    // or when a boolean member holds something other than a boolean. The last rule is strict on
    // purpose of the format: one such member loses all rows, while most other bad members are
    // dropped alone.
    void unreadableDocuments_data() {
        QTest::addColumn<QString>("text");
        const QString row = QString::fromLatin1(validRow);
        QTest::newRow("empty tasks") << documentWith(QStringLiteral("[]"), QStringLiteral("\"revision\":\"B\""));
        QTest::newRow("no tasks") << QStringLiteral("{\"revision\":\"B\"}");
        // Its single row lacks a colour and is dropped, which leaves the same situation as an
        // empty list.
        QTest::newRow("rows without colour")
            << documentWith(QStringLiteral("[{\"id\":1,\"startDate\":\"2026-06-08\",\"endDate\":\"2026-06-08\"}]"));
        QTest::newRow("boolean as text") << documentWith("[" + row + "]", QStringLiteral("\"showBaseline\":\"true\""));
        QTest::newRow("boolean as number") << documentWith("[" + row + "]", QStringLiteral("\"workBankHolidays\":1"));
        // The rule for booleans reaches into the rows: a wrong "critical" refuses the document and
        // not just its row. The closing brace is cut off to make room for the member.
        QTest::newRow("critical as text")
            << documentWith(QStringLiteral("[") + row.chopped(1) + QStringLiteral(",\"critical\":\"yes\"}]"));
        QTest::newRow("not JSON") << QStringLiteral("{\"tasks\":[");
        QTest::newRow("a list") << QStringLiteral("[1,2]");
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void unreadableDocuments() {
        QFETCH(QString, text);
        QVERIFY(!decodeProgrammeState(text));
    }

    // One readable row and a set of members that are each partly wrong. The document must still be
    // read, with every bad part dropped or replaced by its default and the good parts beside it
    // kept.
    void tolerantMembers() {
        const QString row = QString::fromLatin1(validRow).chopped(1) +
                            QStringLiteral(",\"pattern\":\"Cross-Hatch\",\"critical\":null,\"dependencies\":["
                                           "{\"predecessorId\":2,\"type\":\"SS\"},{\"predecessorId\":\"3\","
                                           "\"type\":\"start-start\",\"lagDays\":\"-1\"},{\"type\":\"FF\"},"
                                           "{\"predecessorId\":4,\"type\":\"FS\",\"successorSegmentIndex\":1}]}");
        const QString members = QStringLiteral(
            "\"showBaseline\":null,\"plannerMode\":\" PROGRESS \",\"visibleColumns\":[\"TASK\",\" trade \",\"walls\","
            "\"task\"],\"columnOrder\":[\"walls\"],\"columnWidths\":{\"task\":\"250\",\"trade\":\"wide\","
            "\"colour\":90},\"nonWorkingPeriods\":[{\"startDate\":\"2026-08-03\",\"endDate\":\"2026-08-07\","
            "\"reason\":\" Shutdown \"},{\"startDate\":\"2026-08-03\",\"endDate\":\"2026-08-07\",\"reason\":\"  \"},"
            "{\"startDate\":\"2026-08-03\",\"endDate\":\"2026-08-01\",\"reason\":\"Back\"},{\"startDate\":"
            "\"2026-08-03\",\"endDate\":\"2026-08-07\"}],\"extraWorkingDates\":[\"2026-06-13\",\"2026-06-13T00:00:00."
            "000\",\"2026-06-20T09:30:00Z\",\"never\"],\"trades\":[{\"name\":\" Joinery \",\"color\":\"#B7791F\","
            "\"pattern\":\"timber\"},{\"name\":\"\",\"color\":1},{\"name\":\"Paint\"}],\"workingWeekDays\":6.4,"
            "\"collapsedSummaryIds\":[1,\"2\",2,\"x\"],\"selectedSummaryId\":\"none\",\"nextId\":\"0x20\"");
        const auto saved = decodeProgrammeState(documentWith("[" + row + "]", members));
        QVERIFY(saved);
        const PlannerItem &item = saved->tasks.first();
        QCOMPARE(item.pattern, BarPattern::crossHatched);
        QCOMPARE(item.critical, false);
        // Four dependencies are written, and the one without a predecessor is dropped. The fourth
        // therefore moves up to index 2.
        QCOMPARE(item.dependencies.size(), 3);
        QCOMPARE(item.dependencies.at(0).type, DependencyType::startStart);
        // "start-start" is not a known type name, so the link falls back to finish-start; the code
        // "SS" is known. The link itself is kept, with its id and lag read from text.
        QCOMPARE(item.dependencies.at(1).type, DependencyType::finishStart);
        QCOMPARE(item.dependencies.at(1).lagDays, -1);
        QCOMPARE(item.dependencies.at(2).successorSegmentIndex, std::optional<int>(1));
        // Null counts as not given, so it passes where text or a number in a boolean would refuse
        // the document.
        QCOMPARE(saved->showBaseline, std::nullopt);
        QCOMPARE(saved->plannerMode, std::optional(PlannerMode::progress));
        // Names are trimmed and matched without case, "walls" is unknown, and the second "task" is
        // a repeat; the first occurrence sets the position.
        QCOMPARE(saved->visibleColumns, std::optional(QList<PlannerColumn>{PlannerColumn::task, PlannerColumn::trade}));
        // No known column is left in the order, so it reads as not given. An empty order would be
        // a different statement.
        QCOMPARE(saved->columnOrder, std::nullopt);
        // A width written as the text "250" is accepted. "wide" is not a number and "colour" is
        // not a column, so both go.
        QCOMPARE(saved->columnWidths, (QList<QPair<PlannerColumn, double>>{{PlannerColumn::task, 250.0}}));
        // This reader is stricter than ProgrammeWorkingCalendar::fromStateJson: it also drops
        // periods with a blank or missing reason and those whose end lies before their start. Only
        // the first of the four remains.
        QCOMPARE(saved->nonWorkingPeriods,
                 (QList<NonWorkingPeriod>{{QDate(2026, 8, 3), QDate(2026, 8, 7), QStringLiteral("Shutdown")}}));
        // Two spellings of 13 June give one date, the time on 20 June is ignored and "never" is
        // skipped.
        QCOMPARE(saved->extraWorkingDates, (QList<QDate>{QDate(2026, 6, 13), QDate(2026, 6, 20)}));
        // A trade needs a name and a readable colour, so the unnamed one and "Paint" are dropped.
        // The six-digit colour becomes opaque and "timber" reads as wood.
        QCOMPARE(saved->trades, (QList<TradeStyle>{{QStringLiteral("Joinery"), 0xFFB7791F, BarPattern::wood}}));
        // 6.4 becomes 6 here, whereas the calendar's own reader refuses a fraction and uses 5.
        QCOMPARE(saved->workingWeekDays, std::optional<qint64>(6));
        // The text "2" and the number 2 are the same id and are kept once; "x" is dropped.
        QCOMPARE(saved->collapsedSummaryIds, (QList<qint64>{1, 2}));
        QCOMPARE(saved->selectedSummaryId, std::nullopt);
        // Ids in text may be hex: 0x20 is 32.
        QCOMPARE(saved->nextId, std::optional<qint64>(32));
    }

    // Pattern names are matched loosely: case, outer spaces, and dashes or spaces in place of
    // underscores do not matter, and several words lead to one pattern. An unknown or empty name
    // gives solid, so a bad pattern does not lose its row.
    void patterns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pattern");
        QTest::newRow("written") << "cross_hatched" << int(BarPattern::crossHatched);
        QTest::newRow("dash and case") << "Cross-Hatch" << int(BarPattern::crossHatched);
        QTest::newRow("space") << " Diagonal Hatch " << int(BarPattern::hatched);
        QTest::newRow("ampersand") << "M&E" << int(BarPattern::electric);
        QTest::newRow("m e") << "m e" << int(BarPattern::electric);
        QTest::newRow("chequered") << "Chequered" << int(BarPattern::checkered);
        QTest::newRow("timber") << "timber" << int(BarPattern::wood);
        QTest::newRow("hvac") << "HVAC" << int(BarPattern::ducting);
        QTest::newRow("unknown") << "stripes" << int(BarPattern::solid);
        QTest::newRow("empty") << "" << int(BarPattern::solid);
    }
    void patterns() {
        QFETCH(QString, name);
        QFETCH(int, pattern);
        QCOMPARE(int(patternFromName(name)), pattern);
        // Every pattern reads back from its written name.
        const auto written = static_cast<BarPattern>(pattern);
        // Checks the way back from the loose name: "timber" reads as wood, and the name written
        // for wood must read as wood again.
        QCOMPARE(patternFromName(patternName(written)), written);
    }

    void datesReadToTheirCalendarDay() {
        const QString row =
            QStringLiteral("{\"id\":1,\"color\":1,\"startDate\":\"2026-06-08\",\"endDate\":\"2026-06-08T00:00:00.000\","
                           "\"baselineStartDate\":\"2026-06-08T23:30:00Z\",\"baselineEndDate\":\"soon\"}");
        const auto saved = decodeProgrammeState(documentWith("[" + row + "]"));
        QVERIFY(saved);
        const PlannerItem &item = saved->tasks.first();
        QCOMPARE(item.startDate, QDate(2026, 6, 8));
        QCOMPARE(item.endDate, QDate(2026, 6, 8));
        QCOMPARE(item.baselineStartDate, QDate(2026, 6, 8));
        QCOMPARE(item.baselineEndDate, QDate(2026, 6, 8)); // unreadable: the bar's end
        PlannerProgramme programme;
        programme.tasks = saved->tasks;
        QVERIFY(programmeStateText(programme).contains(QStringLiteral("\"endDate\":\"2026-06-08T00:00:00.000\"")));
    }

    // When a row has segments, the bar runs from the first segment's start to the last one's end
    // and the row's own dates give way: 1 to 20 March becomes 3 to 12 March. The third segment has
    // no readable start and is dropped, so its end on 30 March does not stretch the bar.
    void readSegmentsSetTheBar() {
        const QString row = QStringLiteral(
            "{\"id\":1,\"color\":1,\"startDate\":\"2026-03-01\",\"endDate\":\"2026-03-20\",\"segments\":["
            "{\"startDate\":\"2026-03-03\",\"endDate\":\"2026-03-05\",\"label\":\"A\"},{\"startDate\":\"2026-03-10\","
            "\"endDate\":\"2026-03-12\"},{\"startDate\":\"later\",\"endDate\":\"2026-03-30\"}]}");
        const auto item = plannerItemFromStateJson(jsonValue(row));
        QVERIFY(item);
        QCOMPARE(item->startDate, QDate(2026, 3, 3));
        QCOMPARE(item->endDate, QDate(2026, 3, 12));
        QCOMPARE(item->segments.size(), 2);
        QCOMPARE(item->segments.at(1).label, QString());
    }

    // The comparison is of content: the order of keys and the spacing are ignored, while the order
    // of a list counts because it carries meaning. Text that does not parse is not equal to a
    // readable document.
    void sameJsonIgnoresKeyOrderAndSpacing_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("key order and spaces") << "{\"a\":1,\"b\":[{\"x\":1,\"y\":2}]}"
                                              << "{ \"b\": [ {\"y\":2, \"x\":1} ], \"a\": 1 }" << true;
        QTest::newRow("list order counts") << "{\"a\":[1,2]}"
                                           << "{\"a\":[2,1]}" << false;
        QTest::newRow("value differs") << "{\"a\":1}"
                                       << "{\"a\":2}" << false;
        QTest::newRow("not JSON") << "{\"a\":1"
                                  << "{\"a\":1}" << false;
    }
    void sameJsonIgnoresKeyOrderAndSpacing() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameProgrammeJson(a, b), same);
        // Two absent documents count as the same, and an absent one differs from any text in these
        // rows, even text that is not JSON.
        QVERIFY(sameProgrammeJson(std::nullopt, std::nullopt));
        QVERIFY(!sameProgrammeJson(a, std::nullopt));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerDocument)
#include "test_planner_document.moc"
