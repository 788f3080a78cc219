// Programme rows read from a programme state document for the dashboard's figures.

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/programme_state_tasks.h"

#include "test_registry.h"

#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// The document built below names neither a project nor a workspace, so taskMembers can check that
// p-9 and w-1 on a task were taken from this project.
Project stateProject() {
    Project project;
    project.id = QStringLiteral("p-9");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Dock Road");
    return project;
}

QList<ProgrammeTask> stateTasksOf(const QString &document) {
    return dashboard::tasksFromState(stateProject(), document);
}

// A task object with the given members over the smallest readable one (id 7 unless given).
QString stateTaskDocument(const QString &members) {
    // The search is for the quoted key anywhere in members. A row that supplies its own id
    // therefore suppresses the default, which would otherwise put the same key in the object
    // twice.
    const QString id = members.contains(QLatin1String("\"id\"")) ? QString() : QStringLiteral("\"id\": 7, ");
    // Both values go through one two-argument arg call, which substitutes in a single pass, so a
    // percent marker inside members would be left as text.
    return QStringLiteral(R"({"tasks": [{%1"startDate": "2026-03-02", "endDate": "2026-03-20"%2}]})")
        .arg(id, members.isEmpty() ? QString() : QStringLiteral(", ") + members);
}

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added. Column names and types must match the QFETCH lines in that slot.
class TestProgrammeStateTasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the other slots, so the time zone setup is done
    // before a document is read.
    void initTestCase() { useLondonTime(); }

    // Each row gives JSON members for one task, the key of a field in the table built by
    // taskMembers, and that field's value as text. Numbers, dates and flags are all compared as
    // strings so that one set of columns serves them all.
    void taskMembers_data() {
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
        // This row and the next share one input: 0.6 gives progress 1 and also counts as started,
        // so the task is in progress.
        QTest::newRow("actual 0.6 rounds to 1") << R"("actual": 0.6)"
                                                << "progress"
                                                << "1";
        QTest::newRow("actual 0.6 is in progress") << R"("actual": 0.6)"
                                                   << "status"
                                                   << "in_progress";
        QTest::newRow("actual as text") << R"("actual": " 40 ")"
                                        << "progress"
                                        << "40";
        QTest::newRow("Summary is a section") << R"("type": "Summary")"
                                              << "type"
                                              << "section";
        QTest::newRow("type lower-cased") << R"("type": "Milestone")"
                                          << "type"
                                          << "milestone";
        QTest::newRow("blank type is a task") << R"("type": "  ")"
                                              << "type"
                                              << "task";
        // The number is read as red, green, blue from high byte to low, so 255 fills only blue,
        // and the hex text is padded to six digits.
        QTest::newRow("colour 255") << R"("color": 255)"
                                    << "colour"
                                    << "#0000FF";
        // 4281908728 is FF38BDF8 in hexadecimal. The top byte FF is dropped and 38BDF8 remains.
        QTest::newRow("colour keeps the low 24 bits") << R"("color": 4281908728)"
                                                      << "colour"
                                                      << "#38BDF8";
        QTest::newRow("unreadable colour") << R"("color": "teal")"
                                           << "colour"
                                           << "#6C63FF";
        // The 7 is the id that stateTaskDocument puts in when a row gives none.
        QTest::newRow("order defaults to the id") << ""
                                                  << "order"
                                                  << "7";
        QTest::newRow("order as given") << R"("order": 3)"
                                        << "order"
                                        << "3";
        QTest::newRow("blank name") << R"("name": " ")"
                                    << "name"
                                    << "Programme item";
        QTest::newRow("name trimmed") << R"("name": " Roof ")"
                                      << "name"
                                      << "Roof";
        QTest::newRow("trade default") << ""
                                       << "trade"
                                       << "Not set";
        QTest::newRow("baseline defaults to the bar") << ""
                                                      << "baseline"
                                                      << "2026-03-02/2026-03-20";
        // The start carries a time and a UTC marker, the end is a bare date, and both must be
        // accepted. London is on GMT in February, so 23:30Z still falls on the 1st; a zone an hour
        // ahead would already be on the 2nd.
        QTest::newRow("baseline as stored")
            << R"("baselineStartDate": "2026-02-01T23:30:00Z", "baselineEndDate": "2026-02-10")"
            << "baseline"
            << "2026-02-01/2026-02-10";
        QTest::newRow("critical true") << R"("critical": true)"
                                       << "critical"
                                       << "true";
        // Null reads as false and the task is kept, unlike a text value, which empties the whole
        // list in the documents rows.
        QTest::newRow("critical null") << R"("critical": null)"
                                       << "critical"
                                       << "false";
        QTest::newRow("id as text") << R"("id": "12")"
                                    << "id"
                                    << "12";
        // A half goes up: 12.5 becomes 13, where rounding halves to even would give 12.
        QTest::newRow("id rounded") << R"("id": 12.5)"
                                    << "id"
                                    << "13";
        QTest::newRow("planned override") << R"("plannedOverride": 35)"
                                          << "planned"
                                          << "35";
    }
    void taskMembers() {
        QFETCH(QString, members);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QList<ProgrammeTask> tasks = stateTasksOf(stateTaskDocument(members));
        // QCOMPARE returns from the slot on failure, so first() below is never reached with an
        // empty list.
        QCOMPARE(tasks.size(), 1);
        const ProgrammeTask &task = tasks.first();
        // The whole table is built for every row, whichever field is checked. Unset optionals show
        // as "none", or as an empty date in the baseline pair, so a missing value gives a readable
        // mismatch.
        const QHash<QString, QString> fields{
            {"status", task.status},
            {"progress", QString::number(task.progressPercentage)},
            {"type", task.taskType},
            {"colour", task.barColor.value_or("none")},
            {"order", task.sectionOrder ? QString::number(*task.sectionOrder) : "none"},
            {"name", task.taskName},
            {"trade", task.trade.value_or("none")},
            {"baseline", task.baselineStartDate.value_or(QDate()).toString(Qt::ISODate) + "/" +
                             task.baselineEndDate.value_or(QDate()).toString(Qt::ISODate)},
            {"critical", task.isCritical ? "true" : "false"},
            {"id", task.id},
            {"planned", QString::number(task.plannedProgressAsOf(londonTime(2026, 3, 10)))}};
        // A misspelt field name in a row stops here; value() would return an empty string for it
        // and the mismatch would seem to come from the reader.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), expected);
        QCOMPARE(task.projectId, QStringLiteral("p-9"));
        QCOMPARE(task.workspaceId, std::optional<QString>("w-1"));
    }

    void documents_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("ids");
        // Task 1 is readable by itself, yet it is lost too: a wrongly typed critical rejects the
        // document, not just its own task.
        QTest::newRow("critical as text empties the list")
            << R"({"tasks": [{"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-03"},
                             {"id": 2, "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": "yes"}]})"
            << QStringList{};
        // A missing id, a non-numeric id, an unreadable start, a missing end and a non-object
        // entry each drop only themselves. Task 6 shows that a start with a time of day is still
        // readable.
        QTest::newRow("unreadable tasks are skipped, the rest kept")
            << R"({"tasks": [{"startDate": "2026-03-02", "endDate": "2026-03-03"},
                             {"id": "x", "startDate": "2026-03-02", "endDate": "2026-03-03"},
                             {"id": 3, "startDate": "someday", "endDate": "2026-03-03"},
                             {"id": 4, "startDate": "2026-03-02"},
                             "not an object",
                             {"id": 5, "startDate": "2026-03-02", "endDate": "2026-03-03"},
                             {"id": 6, "startDate": "2026-03-02T08:00:00", "endDate": "2026-03-03"}]})"
            << QStringList{"5", "6"};
        QTest::newRow("no tasks list") << R"({"workingWeekDays": 5})" << QStringList{};
        QTest::newRow("not an object") << R"([{"id": 1}])" << QStringList{};
        QTest::newRow("not JSON") << R"({"tasks": [)" << QStringList{};
        QTest::newRow("blank") << "   " << QStringList{};
    }
    void documents() {
        QFETCH(QString, document);
        QFETCH(QStringList, ids);
        QStringList read;
        for (const ProgrammeTask &task : stateTasksOf(document)) {
            read << task.id;
        }
        // Comparing whole lists checks the document order and the number of tasks as well as the
        // ids.
        QCOMPARE(read, ids);
    }

    void plannedProgressCountsTheDocumentsWorkingDays() {
        // Monday 2 March to Friday 13 March: ten working days on a five-day week, twelve calendar
        // days. By Sunday 8 March five working days have passed (half), seven calendar days (more).
        const QString fiveDay = R"({"workingWeekDays": 5, "tasks": [
            {"id": 1, "startDate": "2026-03-02", "endDate": "2026-03-13"}]})";
        const QList<ProgrammeTask> tasks = stateTasksOf(fiveDay);
        QCOMPARE(tasks.size(), 1);
        // Confirms that the document's working week reached the task; without a calendar the two
        // figures compared below would be the same.
        QVERIFY(tasks.first().workingCalendar.has_value());
        // A copy, so that clearing its calendar leaves the original task's in place and the two
        // differ in nothing else.
        ProgrammeTask calendarDays = tasks.first();
        calendarDays.workingCalendar.reset();
        QVERIFY(tasks.first().plannedProgressAsOf(londonTime(2026, 3, 8)) <
                calendarDays.plannedProgressAsOf(londonTime(2026, 3, 8)));
    }
};

} // namespace

// The test class is defined in a .cpp, so its moc output must be included after the class; without
// it the members declared by Q_OBJECT would have no definitions.
PELLORIN_TEST_GUILESS_MAIN(TestProgrammeStateTasks)
#include "test_programme_state_tasks.moc"
