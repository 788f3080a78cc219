// The programme print sheet's own rules: the sheet it starts on, the range it covers, the range it
// refuses and the name an issued file is logged under.

#include "features/programme_print/domain/programme_print_rules.h"

#include "print_test_types.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::programme_print;

namespace {

// Either date may be left out, which lets a row of the table hold half a pair.
ProgrammeTask rangeTask(std::optional<QDate> start, std::optional<QDate> end) {
    ProgrammeTask task;
    task.taskName = QStringLiteral("Row");
    task.startDate = start;
    task.endDate = end;
    return task;
}

using RangeTasks = QList<ProgrammeTask>;
using OptionalDate = std::optional<QDate>;

// The slots call plain functions with values and compare what comes back, with no window or stored
// state, so they don't depend on one another's order.
class TestProgrammePrintRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageSetupFromDefaults_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<ProgrammePageSize>("expectedSize");
        QTest::addColumn<ProgrammePageOrientation>("expectedOrientation");
        // Surrounding spaces and letter case are ignored, so "a4 " and " A1" both name a size.
        QTest::newRow("a4 with a space, Portrait")
            << "a4 "
            << "Portrait" << ProgrammePageSize::a4 << ProgrammePageOrientation::portrait;
        QTest::newRow("A1 landscape") << " A1"
                                      << "Landscape" << ProgrammePageSize::a1 << ProgrammePageOrientation::landscape;
        // Size and orientation each have their own fallback, A3 and landscape. Unknown words and
        // blank text end at the same values.
        QTest::newRow("unrecognised: Letter, sideways")
            << "Letter"
            << "sideways" << ProgrammePageSize::a3 << ProgrammePageOrientation::landscape;
        QTest::newRow("blank") << ""
                               << "" << ProgrammePageSize::a3 << ProgrammePageOrientation::landscape;
    }
    void pageSetupFromDefaults() {
        QFETCH(QString, size);
        QFETCH(QString, orientation);
        QFETCH(ProgrammePageSize, expectedSize);
        QFETCH(ProgrammePageOrientation, expectedOrientation);
        // Comparing the whole struct checks both fields at once. The extra parentheses keep the
        // comma inside the braces from splitting the macro's arguments.
        QCOMPARE(programmePageSetupFromDefaults(size, orientation),
                 (ProgrammePageSetup{expectedSize, expectedOrientation}));
    }

    void printRange_data() {
        QTest::addColumn<RangeTasks>("tasks");
        QTest::addColumn<OptionalDate>("from");
        QTest::addColumn<OptionalDate>("to");
        const QDate mar2(2026, 3, 2);
        const QDate jun30(2026, 6, 30);
        QTest::newRow("no tasks") << RangeTasks{} << OptionalDate() << OptionalDate();
        // One task has just a start and the other just an end. They are not joined into a range,
        // so both sides stay unset.
        QTest::newRow("no task with both dates")
            << RangeTasks{rangeTask(mar2, std::nullopt), rangeTask(std::nullopt, jun30)} << OptionalDate()
            << OptionalDate();
        // The start of 2 March comes from the third task and the end of 30 June from the second,
        // so the two ends may belong to different tasks. The lone start on 5 January and the lone
        // end on 1 December lie further out but are ignored, because their tasks lack the other
        // date.
        QTest::newRow("earliest start and latest end of complete pairs only")
            << RangeTasks{rangeTask(QDate(2026, 1, 5), std::nullopt), rangeTask(QDate(2026, 4, 1), jun30),
                          rangeTask(mar2, QDate(2026, 3, 20)), rangeTask(std::nullopt, QDate(2026, 12, 1))}
            << OptionalDate(mar2) << OptionalDate(jun30);
    }
    void printRange() {
        QFETCH(RangeTasks, tasks);
        QFETCH(OptionalDate, from);
        QFETCH(OptionalDate, to);
        QCOMPARE(programmePrintRange(tasks), (ProgrammePrintRange{from, to}));
    }

    void rangeProblems_data() {
        QTest::addColumn<OptionalDate>("from");
        QTest::addColumn<OptionalDate>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("end before start") << OptionalDate(QDate(2026, 3, 3)) << OptionalDate(QDate(2026, 3, 2)) << true;
        // Equal dates pass: 3 March to 3 March is a print of one day. Only an end earlier than the
        // start is refused.
        QTest::newRow("one day") << OptionalDate(QDate(2026, 3, 3)) << OptionalDate(QDate(2026, 3, 3)) << false;
        // With one side unset there is nothing to compare, so the range is accepted however old
        // the date is.
        QTest::newRow("only an end") << OptionalDate() << OptionalDate(QDate(2020, 1, 1)) << false;
        QTest::newRow("unset") << OptionalDate() << OptionalDate() << false;
    }
    void rangeProblems() {
        QFETCH(OptionalDate, from);
        QFETCH(OptionalDate, to);
        QFETCH(bool, refused);
        const std::optional<QString> problem = programmePrintRangeProblem({from, to});
        QCOMPARE(problem.has_value(), refused);
        // The text is compared only when there is a problem, as an accepted range carries none to
        // read.
        if (problem) {
            QCOMPARE(*problem, QStringLiteral("Print end date must be after start date"));
        }
    }

    void loggedFileNames_data() {
        QTest::addColumn<QString>("projectName");
        QTest::addColumn<QString>("fileName");
        // A run of replaced characters becomes one hyphen, so the space, slash and space between
        // "2" and "Block" give "2-Block" and not three hyphens.
        QTest::newRow("slash and spaces") << "Phase 2 / Block A"
                                          << "programme-Phase-2-Block-A.pdf";
        // Nothing is left of this name once its symbols are replaced and trimmed, so the word
        // "programme" stands in for it, after the usual prefix.
        QTest::newRow("only symbols") << "£%&*"
                                      << "programme-programme.pdf";
        QTest::newRow("blank") << "   "
                               << "programme-programme.pdf";
        // Spaces and hyphens at the edges are dropped, while underscores, dots and inner digits
        // are kept.
        QTest::newRow("edges and kept marks") << " -Riverside_v1.2- "
                                              << "programme-Riverside_v1.2.pdf";
        // The first "é" and the space after it become a single hyphen. The last "é" becomes a
        // hyphen at the edge and is trimmed away, leaving "Caf-R".
        QTest::newRow("accented letters are replaced") << "Café Ré"
                                                       << "programme-Caf-R.pdf";
    }
    void loggedFileNames() {
        QFETCH(QString, projectName);
        QFETCH(QString, fileName);
        QCOMPARE(programmeReportFileName(projectName), fileName);
    }

    void textsWithFallbacks() {
        // Each of these functions trims its text and uses a fallback only when nothing remains.
        // The fallback is fixed for the revision and the reference, but for a contact title the
        // caller supplies it.
        QCOMPARE(initialProgrammePrintRevision(QStringLiteral("  ")), QStringLiteral("Draft 1"));
        QCOMPARE(initialProgrammePrintRevision(QStringLiteral(" Rev C ")), QStringLiteral("Rev C"));
        QCOMPARE(programmeContactTitle(QStringLiteral(" "), QStringLiteral("Site Manager")),
                 QStringLiteral("Site Manager"));
        QCOMPARE(programmeContactTitle(QStringLiteral(" Contracts Lead "), QStringLiteral("Project Manager")),
                 QStringLiteral("Contracts Lead"));
        QCOMPARE(programmeReportReference(QStringLiteral("  ")), QStringLiteral("Programme"));
        QCOMPARE(programmeReportReference(QStringLiteral(" Rev B ")), QStringLiteral("Rev B"));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProgrammePrintRules)
#include "test_programme_print_rules.moc"
