// Reading a printed programme's text into draft tasks: dates, durations (including a number run into
// the column before it), names, summaries, milestones, trades and predecessor links, and the rows
// that must never become tasks.

#include "features/planner/domain/programme_text_parser.h"

#include "programme_pdf_fixtures.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Runs the whole parser and writes each task as id|name|kind|trade|section|start|end|links, so a
// table row can state its full result as text. The project id "p1" is not part of that line;
// draftTaskFields checks how it is carried.
QStringList parsedTaskLines(const QString &text) { return testing::programmeTaskLines(parseExtractedText(text, "p1")); }

// Each _data slot fills the table for the slot of the same name, which Qt Test runs once per row.
// The small readers for dates, durations, trades and links are tested by themselves first, then
// documents runs them together, so a failure in both places points to the reader.
class TestProgrammeTextParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: no date
        QTest::newRow("numeric, two-digit year") << "12/01/26" << QDate(2026, 1, 12);
        QTest::newRow("month abbreviation") << "12 Jan 26" << QDate(2026, 1, 12);
        QTest::newRow("full month name, dots") << " 7 March 2026 " << QDate(2026, 3, 7);
        QTest::newRow("dots and four-digit year") << "07.03.2026" << QDate(2026, 3, 7);
        // The day comes first. The 13 is not a valid month, and the parser must not swap the two
        // numbers to make a date of it.
        QTest::newRow("month first is no date") << "01/13/26" << QDate();
        QTest::newRow("no 29 February in 2025") << "29/02/25" << QDate();
        QTest::newRow("no 31 February") << "31/02/26" << QDate();
        // Two-digit years split between 69 and 70: 69 gives 2069 and 70 gives 1970. These two rows
        // hold both sides of that boundary.
        QTest::newRow("69 is this century") << "05/06/69" << QDate(2069, 6, 5);
        QTest::newRow("70 is the last century") << "05/06/70" << QDate(1970, 6, 5);
        QTest::newRow("unknown month word") << "12 Foo 26" << QDate();
    }
    void dates() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // An absent result is turned into an invalid QDate, so that it compares equal to the
        // table's mark for "no date".
        QCOMPARE(planner::detail::parseProgrammeDate(text).value_or(QDate()), expected);
    }

    // A duration counts here only with a number, a unit and a weekday after it. The start column
    // is a zero-based index into the text: in "Groundworks 10 days" the word takes 0 to 10 and the
    // space 11, so the number begins at 12.
    void durations_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("days");  // -1: none
        QTest::addColumn<int>("start"); // where the kept number begins
        QTest::newRow("days") << "Groundworks 10 days Mon " << 10 << 12;
        // A week is five days, so 2 wks gives 10.
        QTest::newRow("weeks count five days") << "Brickwork 2 wks Tue" << 10 << 10;
        // 1.5 weeks is 7.5 days, rounded up to 8.
        QTest::newRow("part weeks round up") << "Screed 1.5w Wed" << 8 << 7;
        // The 45 belongs to the column before, printed without a gap. Of 4510 the last two digits
        // are kept, giving 10, and the start moves from 8 to 10 so that the cut-off digits stay
        // with the text before the duration.
        QTest::newRow("run-in keeps two digits") << "Fit out 4510 days Mon" << 10 << 10;
        // In 4503 the last two digits would be 03, so only the 3 is kept and the start is 11, not
        // 10.
        QTest::newRow("run-in keeps one digit") << "Fit out 4503 days Mon" << 3 << 11;
        // Three digits are not in themselves a sign of a run-in number: 365 stays whole, starting
        // at 5.
        QTest::newRow("365 is still a duration") << "Year 365 days Mon" << 365 << 5;
        QTest::newRow("no weekday after it") << "Groundworks 10 days" << -1 << 0;
        QTest::newRow("no unit") << "Groundworks 10 Mon" << -1 << 0;
    }
    void durations() {
        QFETCH(QString, text);
        QFETCH(int, days);
        QFETCH(int, start);
        const auto duration = planner::detail::programmeDurationInfo(text);
        // Zero is a real duration, as in "Handover 0 days" below, so -1 marks the rows where none
        // is expected.
        QCOMPARE(duration.has_value(), days >= 0);
        if (duration) {
            QCOMPARE(duration->days, days);
            QCOMPARE(duration->start, start);
        }
    }

    // The trade is chosen by the first match in a fixed order, so moving an entry in that order
    // can change results even when no keyword changes. These rows pin the cases where two answers
    // are possible.
    void trades_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("milestone");
        QTest::addColumn<QString>("trade");
        QTest::newRow("milestone wins") << "Strip out"
                                        << "" << true << "Milestone";
        // The name holds both "clean" and "snag"; snagging is tried earlier and wins.
        QTest::newRow("earlier row wins: snag before clean") << "Clean & de-snag"
                                                             << "" << false << "Snagging";
        // Matching is by substring, so the "tile" inside "Textile" is enough to give Ceramic
        // Tiling.
        QTest::newRow("substring inside a word") << "Textile wall panels"
                                                 << "" << false << "Ceramic Tiling";
        QTest::newRow("ampersand read as and") << "Mastic & silicone"
                                               << "" << false << "Silicone";
        // The name alone says nothing about a trade, so the match comes from the section's words.
        QTest::newRow("section lends its words") << "Level 1"
                                                 << "Demolitions" << false << "Demolition";
        QTest::newRow("case ignored") << "MEP Commissioning"
                                      << "" << false << "Testing & Commissioning";
        // Preliminaries is the fallback, which is why it appears so often in the expected lines of
        // documents_data.
        QTest::newRow("nothing matches") << "Site set-up"
                                         << "" << false << "Preliminaries";
    }
    void trades() {
        QFETCH(QString, name);
        QFETCH(QString, section);
        QFETCH(bool, milestone);
        QFETCH(QString, trade);
        // The table uses empty text for "no section", while the function takes an absent optional.
        const std::optional<QString> inSection = section.isEmpty() ? std::nullopt : std::optional<QString>(section);
        QCOMPARE(planner::detail::inferProgrammeTrade(name, milestone, inSection), trade);
    }

    void dependencyReferences_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // reference:type:lag, comma-joined
        // The 5 at the start of the line is the row's own number and is not taken as a link, since
        // reading begins after the label. 2FS+3d gives row 2, finish to start, lag 3; without a
        // lag, as in 4SS, it is 0.
        QTest::newRow("codes and lag") << "5 Strip out Predecessors: 2FS+3d, 4SS"
                                       << "2:finish_start:3,4:start_start:0";
        // The outline number 1.2 stays one reference and is not split at its dot.
        QTest::newRow("negative lag, outline") << "Pred = 1.2FF-2d"
                                               << "1.2:finish_finish:-2";
        // A bare number means finish to start, the second 3 is dropped, and the type may be in
        // lower case.
        QTest::newRow("repeats skipped") << "depends on: 3, 3, 4sf"
                                         << "3:finish_start:0,4:start_finish:0";
        // The 7 is still taken, but the percent sign ends the list, so the 9 after it is not a
        // link.
        QTest::newRow("stops at a percentage") << "Dependencies: 7% 9"
                                               << "7:finish_start:0";
        // Without a label a code such as 2FS is just text.
        QTest::newRow("no label, no links") << "Strip out 2FS"
                                            << "";
    }
    void dependencyReferences() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QStringList found;
        for (const auto &reference : planner::detail::programmeDependencyReferences(line)) {
            found << QStringLiteral("%1:%2:%3").arg(reference.reference, reference.type).arg(reference.lagDays);
        }
        QCOMPARE(found.join(','), expected);
    }

    // Whole documents go in and full task lines come out. The ids, sections and links depend on
    // the rows around a task, so they can only be checked here and not in the tests of the single
    // readers.
    void documents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tasks");
        // The end is worked out from the duration with the first day counted: 12 + 10 - 1 = 21
        // January. The leading 3 is a row number and does not reach the name.
        QTest::newRow("one date and a duration")
            << "3 Groundworks 10 days Mon 12/01/26"
            << QStringList{"pdf-import-1|Groundworks|task|Preliminaries|Imported programme|2026-01-12|2026-01-21|"};
        // Two weeks count as 10 days, so the end is 2 + 10 - 1 = 11 March.
        QTest::newRow("weeks from one date")
            << "Brickwork 2 wks Mon 02/03/26"
            << QStringList{"pdf-import-1|Brickwork|task|Brickwork|Imported programme|2026-03-02|2026-03-11|"};
        QTest::newRow("anchor with duration stays a milestone")
            << "Handover 0 days Fri 24/07/26 24/07/26"
            << QStringList{"pdf-import-1|Handover|milestone|Milestone|Imported programme|2026-07-24|2026-07-24|"};
        // Like the handover above, this row prints the same date twice, yet it is a task: equal
        // dates alone do not make a milestone when a duration of one day is given.
        QTest::newRow("one-day task")
            << "Final clean 1 day Fri 24/07/26 24/07/26"
            << QStringList{"pdf-import-1|Final clean|task|Cleaning|Imported programme|2026-07-24|2026-07-24|"};
        // The same evidence without a weekday after it: "1 day" between the dates keeps the first
        // row a task, while the second, with equal dates and no duration, becomes a milestone. The
        // row also covers Windows line ends.
        QTest::newRow("duration between the dates is evidence")
            << "Pour slab 12/01/26 1 day 12/01/26\r\nContract award 12/01/26 12/01/26"
            << QStringList{"pdf-import-1|Pour slab|task|Preliminaries|Imported programme|2026-01-12|2026-01-12|",
                           "pdf-import-2|Contract award|milestone|Milestone|Imported programme|2026-01-12|2026-01-12|"};
        // The end of 12 January lies before the start, so it is replaced by 20 January. The dates
        // are then equal with no duration, which makes the row a milestone.
        QTest::newRow("end before start becomes the start")
            << "Set out 20/01/26 12/01/26"
            << QStringList{"pdf-import-1|Set out|milestone|Milestone|Imported programme|2026-01-20|2026-01-20|"};
        QTest::newRow("one date without duration is skipped") << "Site meeting 12/01/26" << QStringList{};
        // The summary gives its name to the rows after it, yields no task and uses up no id, so
        // Partitions is number 2. Soft strip, read before it, keeps the default section. Printed
        // dates win over the duration: 3 wks is 15 days and would end on 16 February, but the
        // printed 20 February stays.
        QTest::newRow("dated summary opens a section")
            << "Soft strip 12/01/26 16/01/26\nFit Out Works 01/02/26 30/03/26\nPartitions 3 wks Mon 02/02/26 20/02/26"
            << QStringList{"pdf-import-1|Soft strip|task|Preliminaries|Imported programme|2026-01-12|2026-01-16|",
                           "pdf-import-2|Partitions|task|Drylining|Fit Out Works|2026-02-02|2026-02-20|"};
        // A later summary replaces the earlier one, and the section keeps the spelling printed in
        // the document even though the comparison ignores it.
        QTest::newRow("summary names compared without case, \"&\" or punctuation")
            << "Fit-Out Works: 01/02/26 30/03/26\nCOMPLETION & HANDOVER 01/07/26 24/07/26\n"
               "Snagging 2 days Mon 20/07/26 21/07/26"
            << QStringList{"pdf-import-1|Snagging|task|Snagging|COMPLETION & HANDOVER|2026-07-20|2026-07-21|"};
        // Without dates the heading opens no section, so the row after it stays in the default
        // one.
        QTest::newRow("undated heading is no summary")
            << "Fit Out Works\nCeiling grid 02/02/26 06/02/26"
            << QStringList{"pdf-import-1|Ceiling grid|task|Ceilings|Imported programme|2026-02-02|2026-02-06|"};
        // Once the row number and dates are removed nothing is left for a name, so the line above
        // supplies it.
        QTest::newRow("wrapped name from the line above")
            << "Kitchen installation and extract\n7 12/01/26 16/01/26"
            << QStringList{"pdf-import-1|Kitchen installation and extract|task|Joinery|Imported programme|2026-01-12|"
                           "2026-01-16|"};
        // Each line has two valid dates and would pass as a task by its dates alone; the wording
        // is what rules it out.
        QTest::newRow("title block and page lines")
            << "Revision B 01/03/26 02/03/26\nPage 2 of 5 12/01/26 19/01/26\nTask Name 12/01/26 19/01/26"
            << QStringList{};
        QTest::newRow("percentage, outline and code removed")
            << "1.2 Electrical first fix 25% 10 days Mon 12/01/26 23/01/26\nA12 - Drainage runs 01/02/26 05/02/26"
            << QStringList{
                   "pdf-import-1|Electrical first fix|task|Electrical|Imported programme|2026-01-12|2026-01-23|",
                   "pdf-import-2|Drainage runs|task|Drainage|Imported programme|2026-02-01|2026-02-05|"};
        // Links name the printed row number, not the position: 2 leads to the first task and 4 to
        // the second. The 9 matches no row and the 5 is the row itself, so both are left out.
        QTest::newRow("predecessors by outline number")
            << "2 Soft strip 5 days Mon 05/01/26 09/01/26\n4 Survey 2 days Mon 05/01/26 06/01/26\n"
               "5 Strip out 5 days Mon 12/01/26 16/01/26 Predecessors: 2FS+3d, 4SS, 9, 5"
            << QStringList{"pdf-import-1|Soft strip|task|Preliminaries|Imported programme|2026-01-05|2026-01-09|",
                           "pdf-import-2|Survey|task|Preliminaries|Imported programme|2026-01-05|2026-01-06|",
                           "pdf-import-3|Strip out|task|Demolition|Imported programme|2026-01-12|2026-01-16|"
                           "pdf-import-1:finish_start:3,pdf-import-2:start_start:0"};
        // The repeat differs only in case. It has already taken id 2 when it is dropped, so
        // Snagging is number 3, and its link to printed row 3 is led to the kept row,
        // pdf-import-1.
        QTest::newRow("repeats dropped, ids keep their gap, links follow the kept row")
            << QString("2 Final clean 1 day Fri 24/07/26 24/07/26\n3 FINAL CLEAN 1 day Fri 24/07/26 24/07/26\n"
                       "4 Snagging 2 days Mon 27/07/26 28/07/26 Pred: 3")
            << QStringList{"pdf-import-1|Final clean|task|Cleaning|Imported programme|2026-07-24|2026-07-24|",
                           "pdf-import-3|Snagging|task|Snagging|Imported programme|2026-07-27|2026-07-28|"
                           "pdf-import-1:finish_start:0"};
        // The length of 39 is given because the text contains a NUL; without it QByteArray would
        // stop after "Ceiling". It must be changed along with the text.
        QTest::newRow("NUL characters and odd spacing")
            << QString::fromUtf8(QByteArray("Ceiling\0 grid\t  02/02/26   06/02/26\r\r\n\n", 39))
            << QStringList{"pdf-import-1|Ceiling grid|task|Ceilings|Imported programme|2026-02-02|2026-02-06|"};
    }
    void documents() {
        QFETCH(QString, text);
        QFETCH(QStringList, tasks);
        QCOMPARE(parsedTaskLines(text), tasks);
    }

    // The fields every draft task carries whatever its row said.
    void draftTaskFields() {
        const auto tasks =
            parseExtractedText("Fit Out Works 01/02/26 30/03/26\nPartitions 2 days Mon 02/02/26 03/02/26\n"
                               "Ceilings 2 days Wed 04/02/26 05/02/26",
                               "project-7");
        // Three lines give two tasks, since the first is a summary.
        QCOMPARE(tasks.size(), 2);
        const ProgrammeTask &second = tasks.at(1);
        QCOMPARE(second.projectId, QString("project-7"));
        QCOMPARE(second.sectionOrder, std::optional<int>(1));
        // The baseline starts as a copy of the imported dates, so a new import shows no drift from
        // its own plan.
        QCOMPARE(second.baselineStartDate, second.startDate);
        QCOMPARE(second.baselineEndDate, second.endDate);
        QCOMPARE(second.progressPercentage, 0);
        QCOMPARE(second.status, QString("not_started"));
        QCOMPARE(second.notes, std::optional<QString>("Imported from programme PDF"));
        // These stay absent rather than zero or empty: progress is known to be 0, for example,
        // while planned progress is simply not set.
        QVERIFY(!second.workspaceId && !second.barColor && !second.plannedProgressPercentage && !second.createdAt);
        QVERIFY(second.segments.isEmpty() && second.predecessorIds.isEmpty() && !second.isCritical);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProgrammeTextParser)
#include "test_programme_text_parser.moc"
