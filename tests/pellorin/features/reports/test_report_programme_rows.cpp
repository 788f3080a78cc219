// The programme rows a report prints, read from a saved programme state document: sections from a
// first pass over the rows, split bars, links and the readers shared with the dashboard.

#include "features/reports/data/report_programme_rows.h"

#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The id and workspace id set here reappear as literals in sectionRowsNameThemselves, so the two
// places must change together.
Project rowsProject() {
    Project project;
    project.id = QStringLiteral("p-4");
    project.workspaceId = QStringLiteral("w-2");
    project.projectName = QStringLiteral("Mill Lane");
    return project;
}

// The argument is the raw JSON text of the "tasks" value, not necessarily a list: the "tasks not a
// list" row passes an object through here.
QList<ProgrammeTask> rowsOf(const QString &tasks) {
    return report_programme_rows::tasksFromSavedState(rowsProject(), QStringLiteral(R"({"tasks": %1})").arg(tasks));
}

// The row with id 7 of a plan that also holds section 1 "Groundworks" and summary 2 "Frame".
QString planWith(const QString &members) {
    // The padding in " Groundworks " and " Summary " is deliberate: the tests expect both to be
    // read trimmed, and the type in any letter case. The extra members land inside row 7 after its
    // endDate, with the comma added only when there are some, so an empty argument still gives
    // valid JSON.
    return QStringLiteral(
               R"([{"id": 1, "type": "section", "name": " Groundworks ", "startDate": "2026-03-02", "endDate": "2026-03-30"},
                              {"id": 2, "type": " Summary ", "name": "Frame", "startDate": "2026-03-02", "endDate": "2026-03-30"},
                              {"id": 7, "startDate": "2026-03-02", "endDate": "2026-03-20"%1}])")
        .arg(members.isEmpty() ? QString() : QStringLiteral(", ") + members);
}

// Returns a copy of the first match, so the result stays valid after the temporary list that
// rowMembers passes in is gone.
std::optional<ProgrammeTask> taskWithId(const QList<ProgrammeTask> &tasks, const QString &id) {
    for (const ProgrammeTask &task : tasks) {
        if (task.id == id) {
            return task;
        }
    }
    return std::nullopt;
}

// Turns one field into text so that a single data table can check fields of different types. A
// misspelt field name comes back as "unknown field" and fails the comparison instead of passing
// unnoticed.
QString fieldOf(const ProgrammeTask &task, const QString &field) {
    if (field == QLatin1String("status")) {
        return task.status;
    }
    if (field == QLatin1String("progress")) {
        return QString::number(task.progressPercentage);
    }
    if (field == QLatin1String("section")) {
        // The brackets tell a section with an empty name, "[]", from a row without a section,
        // "none".
        return task.summarySection ? QStringLiteral("[") + *task.summarySection + QStringLiteral("]")
                                   : QStringLiteral("none");
    }
    if (field == QLatin1String("colour")) {
        return task.barColor.value_or(QString());
    }
    if (field == QLatin1String("type")) {
        return task.taskType;
    }
    if (field == QLatin1String("links")) {
        QStringList links;
        for (const ProgrammeTaskDependency &link : task.dependencies) {
            // Each link prints as predecessor, type and lag, and the plain predecessor id list
            // follows after the slash. One finish-start link to row 3 gives "3 finish_start 0 /
            // 3", so both members are checked together; no links at all gives " / ".
            links << link.predecessorId + QLatin1Char(' ') + link.type + QLatin1Char(' ') +
                         QString::number(link.lagDays);
        }
        return links.join(QStringLiteral("; ")) + QStringLiteral(" / ") + task.predecessorIds.join(QLatin1Char(','));
    }
    if (field == QLatin1String("segments")) {
        QStringList segments;
        for (const ProgrammeTaskSegment &segment : task.segments) {
            // An absent label prints as "-", while a label that is present but empty prints as
            // nothing after the space.
            segments << segment.startDate.toString(Qt::ISODate) + QLatin1Char('>') +
                            segment.endDate.toString(Qt::ISODate) + QLatin1Char(' ') + segment.label.value_or("-");
        }
        return segments.join(QStringLiteral("; "));
    }
    return QStringLiteral("unknown field");
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two names of a pair must stay in step.
class TestReportProgrammeRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row holds extra JSON members for row 7, the field to look at, and the text fieldOf must
    // give for it.
    void rowMembers_data() {
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("actual 100 is complete") << R"("actual": 100)"
                                                << "status"
                                                << "complete";
        QTest::newRow("actual 0 is not started") << R"("actual": 0)"
                                                 << "status"
                                                 << "not_started";
        QTest::newRow("no actual is not started") << ""
                                                  << "status"
                                                  << "not_started";
        // Progress is not capped at 100, and the next row shows that a value above 100 still
        // counts as complete.
        QTest::newRow("actual 150 stays 150") << R"("actual": 150)"
                                              << "progress"
                                              << "150";
        QTest::newRow("actual 150 is complete") << R"("actual": 150)"
                                                << "status"
                                                << "complete";
        QTest::newRow("actual 40 is in progress") << R"("actual": 40)"
                                                  << "status"
                                                  << "in_progress";
        QTest::newRow("section named by its id") << R"("sectionId": 1)"
                                                 << "section"
                                                 << "[Groundworks]";
        QTest::newRow("summary named by its id as text") << R"("sectionId": "2")"
                                                         << "section"
                                                         << "[Frame]";
        // A section id that matches no row leaves the task without a section; the row itself is
        // kept.
        QTest::newRow("unknown section id gives none") << R"("sectionId": 99)"
                                                       << "section"
                                                       << "none";
        // Id 7 is the row itself, a plain task. Only section and summary rows can be named as a
        // section, so the id finds nothing although such a row exists.
        QTest::newRow("a task row's id is no section") << R"("sectionId": 7)"
                                                       << "section"
                                                       << "none";
        QTest::newRow("the dashboard's section name is not read") << R"("sectionName": "Roof")"
                                                                  << "section"
                                                                  << "none";
        // 4285293567 is 0xFF6C63FF. The top byte is dropped and the lower three become #6C63FF,
        // the same as 7103487, which is 0x6C63FF, in the next row.
        QTest::newRow("colour with an alpha byte") << R"("color": 4285293567)"
                                                   << "colour"
                                                   << "#6C63FF";
        QTest::newRow("the same colour without it") << R"("color": 7103487)"
                                                    << "colour"
                                                    << "#6C63FF";
        QTest::newRow("missing colour") << ""
                                        << "colour"
                                        << "#6C63FF";
        // 255 is 0xFF, so the hex text must be filled with zeros on the left to six digits.
        QTest::newRow("small colour padded") << R"("color": 255)"
                                             << "colour"
                                             << "#0000FF";
        // A link needs only its predecessor: the type falls back to finish_start, the lag to 0,
        // and the numeric id is read as text.
        QTest::newRow("dependency defaults") << R"("dependencies": [{"predecessorId": 3}])"
                                             << "links"
                                             << "3 finish_start 0 / 3";
        QTest::newRow("start-start without lag") << R"("dependencies": [{"predecessorId": "4", "type": "start_start"}])"
                                                 << "links"
                                                 << "4 start_start 0 / 4";
        // The first link has a valid type and lag but no predecessor, so it is dropped. In the
        // second, 5.4 rounds to 5, the lag is read from text, and the missing type takes its
        // default.
        QTest::newRow("dependency without predecessor dropped")
            << R"("dependencies": [{"type": "finish_finish", "lagDays": 2}, {"predecessorId": 5.4, "lagDays": "-1"}])"
            << "links"
            << "5 finish_start -1 / 5";
        // An object where a list belongs is read as no links, and the row survives.
        QTest::newRow("dependencies not a list") << R"("dependencies": {"predecessorId": 3})"
                                                 << "links"
                                                 << " / ";
        // The second segment has no end and is dropped without touching its neighbours. The third
        // loses its time of day, and its blank label is kept as an empty one, hence the trailing
        // space in the expected text; an absent label would print "-".
        QTest::newRow("segments with labels, one without an end dropped")
            << R"("segments": [{"startDate": "2026-03-02", "endDate": "2026-03-05", "label": " Phase 1 "},
                               {"startDate": "2026-03-09"},
                               {"startDate": "2026-03-10T08:00:00", "endDate": "2026-03-12", "label": "  "}])"
            << "segments"
            << "2026-03-02>2026-03-05 Phase 1; 2026-03-10>2026-03-12 ";
    }
    void rowMembers() {
        QFETCH(QString, members);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const std::optional<ProgrammeTask> task = taskWithId(rowsOf(planWith(members)), QStringLiteral("7"));
        // Must come before the dereference below: a failed QVERIFY leaves the method, so an absent
        // row is reported instead of read.
        QVERIFY(task);
        QCOMPARE(fieldOf(*task, field), expected);
    }

    // A summary row becomes a section named after itself; a blank-named section is named "".
    void sectionRowsNameThemselves() {
        const QList<ProgrammeTask> tasks = rowsOf(planWith(QString()));
        // The size is checked first because at() needs a valid index.
        QCOMPARE(tasks.size(), 3);
        // Row 2 is stored as " Summary ", so this covers the trimming and the letter case as well
        // as the change of type.
        QCOMPARE(fieldOf(tasks.at(1), QStringLiteral("type")), QStringLiteral("section"));
        QCOMPARE(fieldOf(tasks.at(1), QStringLiteral("section")), QStringLiteral("[Frame]"));
        QCOMPARE(fieldOf(tasks.at(0), QStringLiteral("section")), QStringLiteral("[Groundworks]"));
        // The ids come from the project handed in, since the document's rows carry neither.
        QCOMPARE(tasks.at(0).projectId, QStringLiteral("p-4"));
        QCOMPARE(tasks.at(0).workspaceId, std::optional<QString>(QStringLiteral("w-2")));

        // Task 4 refers to a section whose name is blank. It must still get that section, with an
        // empty name, and not be treated as having none.
        const QList<ProgrammeTask> blank = rowsOf(QStringLiteral(
            R"([{"id": 3, "type": "section", "name": " ", "startDate": "2026-03-02", "endDate": "2026-03-03"},
                {"id": 4, "sectionId": 3, "startDate": "2026-03-02", "endDate": "2026-03-03"}])"));
        QCOMPARE(blank.size(), 2);
        QCOMPARE(fieldOf(blank.at(0), QStringLiteral("section")), QStringLiteral("[]"));
        QCOMPARE(fieldOf(blank.at(1), QStringLiteral("section")), QStringLiteral("[]"));
        // Only the row's own name falls back to a default text; the section name taken from the
        // same blank value stays empty.
        QCOMPARE(blank.at(0).taskName, QStringLiteral("Programme item"));
    }

    // Which rows the document gives, in stored order.
    void rowsKept_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<QStringList>("ids");
        // Fractional ids round to the nearest whole number with halves going away from zero: 12.6
        // gives 13 and -2.5 gives -3. Text that is no number drops its row only.
        QTest::newRow("id 12.6 rounds, abc dropped")
            << R"([{"id": 12.6, "startDate": "2026-03-02", "endDate": "2026-03-03"},
                   {"id": "abc", "startDate": "2026-03-02", "endDate": "2026-03-03"},
                   {"id": -2.5, "startDate": "2026-03-02", "endDate": "2026-03-03"}])"
            << QStringList{"13", "-3"};
        QTest::newRow("rows without an end give nothing")
            << R"([{"id": 1, "startDate": "2026-03-02"}, {"id": 2, "startDate": "2026-03-04"}])" << QStringList{};
        // The fault sits in row 2, yet row 1 is lost too: a "critical" of the wrong type rejects
        // the whole document, unlike a bad id.
        QTest::newRow("critical as text voids the document")
            << R"([{"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-03"},
                   {"id": 2, "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": "yes"}])"
            << QStringList{};
        // A null "critical" is accepted, and a list entry that is not an object is skipped without
        // voiding the rest.
        QTest::newRow("critical true, false and null are read")
            << R"([{"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": true},
                   {"id": 2, "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": null}, "not a row"])"
            << QStringList{"1", "2"};
        QTest::newRow("tasks not a list") << R"({"id": 1})" << QStringList{};
    }
    void rowsKept() {
        QFETCH(QString, tasks);
        QFETCH(QStringList, ids);
        QStringList read;
        for (const ProgrammeTask &task : rowsOf(tasks)) {
            read << task.id;
        }
        // Comparing the whole list checks the stored order as well as which rows were kept.
        QCOMPARE(read, ids);
    }

    void documentsWithoutRows_data() {
        QTest::addColumn<std::optional<QString>>("document");
        // The empty optional stands for a project with no saved document at all, apart from one
        // whose text is blank.
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  "));
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{tasks"));
        // Valid JSON, but the root must be an object for "tasks" to be found.
        QTest::newRow("a list") << std::optional<QString>(QStringLiteral("[]"));
    }
    void documentsWithoutRows() {
        QFETCH(std::optional<QString>, document);
        QVERIFY(report_programme_rows::tasksFromSavedState(rowsProject(), document).isEmpty());
    }

    // The rows count working days by the document's own calendar.
    void rowsCarryTheDocumentsCalendar() {
        // The number under "critical" at the root is not a row's flag, so it must not void the
        // document as a wrongly typed flag inside a row does.
        const QList<ProgrammeTask> tasks = report_programme_rows::tasksFromSavedState(
            rowsProject(), QStringLiteral(R"({"workingWeekDays": 7, "critical": 1,
                 "tasks": [{"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-08", "critical": true}]})"));
        QCOMPARE(tasks.size(), 1);
        QVERIFY(tasks.first().isCritical);
        // Checked first because the next line dereferences the calendar and calls it.
        QVERIFY(tasks.first().workingCalendar);
        QVERIFY((*tasks.first().workingCalendar)(QDate(2026, 3, 8))); // a Sunday, worked on a seven-day week
    }
};

} // namespace

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
PELLORIN_TEST_MAIN(TestReportProgrammeRows)
#include "test_report_programme_rows.moc"
