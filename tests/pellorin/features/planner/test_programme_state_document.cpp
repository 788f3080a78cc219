// The saved programme state document as the screens outside the planner read and edit it: a stored
// document read and written back unchanged, the edits changing only what they name, the readings of
// one stored value by each rule the screens use (worked by hand for loosely written values), and
// the rows of a programme snapshot.

#include "model/programme/domain/planner_document.h"
#include "model/programme/domain/programme_snapshot_rows.h"
#include "model/programme/domain/programme_state_document.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"

#include "scoped_time_zone.h"
#include "test_registry.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pellorin;
using namespace pellorin::planner;

namespace {
namespace programmestatedocumenttest {

// A small stored document as a peer wrote it: the planner's keys, a key the planner does not know,
// keys of older copies and a list entry that is no row. Its text as Qt's JSON writer gives it back
// (keys sorted, no spaces) follows.
const QString storedDocument = QStringLiteral(R"({
  "version": 1, "projectName": "Dock Road", "workingWeekDays": 5, "workBankHolidays": false,
  "extraWorkingDates": ["2026-03-07T00:00:00.000"],
  "nonWorkingPeriods": [{"startDate": "2026-03-23T00:00:00.000", "endDate": "2026-03-27T00:00:00.000",
                         "reason": "Shutdown"}],
  "columnWidths": {"task": 150.5},
  "tasks": [
    {"id": 1, "name": "Groundworks", "trade": "Preliminaries", "type": "section",
     "startDate": "2026-03-02T00:00:00.000", "endDate": "2026-03-20T00:00:00.000", "actual": 0, "order": 1,
     "color": 4285293567, "pattern": "solid", "sectionId": null, "critical": false, "plannedOverride": null,
     "segments": [], "dependencies": []},
    {"id": 2, "name": "Walls", "trade": "Brickwork", "type": "task", "startDate": "2026-03-02T00:00:00.000",
     "endDate": "2026-03-13T00:00:00.000", "baselineStartDate": "2026-03-02T00:00:00.000",
     "baselineEndDate": "2026-03-13T00:00:00.000", "actual": 40, "order": 2, "color": 4294901760,
     "pattern": "brick", "sectionId": 1, "critical": true, "plannedOverride": null,
     "segments": [{"startDate": "2026-03-02T00:00:00.000", "endDate": "2026-03-04T00:00:00.000", "label": "A"},
                  {"startDate": "2026-03-09T00:00:00.000", "endDate": "2026-03-13T00:00:00.000", "label": "B"}],
     "dependencies": [{"predecessorId": 1, "type": "start_start", "lagDays": 2, "predecessorSegmentIndex": null,
                       "successorSegmentIndex": 1}],
     "siteNote": "kept as written"},
    "not a row",
    {"id": "3", "task_name": "Roof", "start_date": "2026-03-16", "end_date": "2026-03-18", "actual": "25"}
  ],
  "programmeMovements": [{"id": "m-1"}, "junk"],
  "nextId": 4})");

// The edit tests build their expected text by replacing fragments of this one. A fragment has to
// match to the character, spacing and key order included; if it doesn't, the replacement does
// nothing and the comparison fails.
const QString storedDocumentText = QStringLiteral(
    R"({"columnWidths":{"task":150.5},"extraWorkingDates":["2026-03-07T00:00:00.000"],"nextId":4,)"
    R"("nonWorkingPeriods":[{"endDate":"2026-03-27T00:00:00.000","reason":"Shutdown","startDate":"2026-03-23T00:00:00.000"}],)"
    R"("programmeMovements":[{"id":"m-1"},"junk"],"projectName":"Dock Road","tasks":[)"
    R"({"actual":0,"color":4285293567,"critical":false,"dependencies":[],"endDate":"2026-03-20T00:00:00.000","id":1,)"
    R"("name":"Groundworks","order":1,"pattern":"solid","plannedOverride":null,"sectionId":null,"segments":[],)"
    R"("startDate":"2026-03-02T00:00:00.000","trade":"Preliminaries","type":"section"},)"
    R"({"actual":40,"baselineEndDate":"2026-03-13T00:00:00.000","baselineStartDate":"2026-03-02T00:00:00.000",)"
    R"("color":4294901760,"critical":true,"dependencies":[{"lagDays":2,"predecessorId":1,)"
    R"("predecessorSegmentIndex":null,"successorSegmentIndex":1,"type":"start_start"}],)"
    R"("endDate":"2026-03-13T00:00:00.000","id":2,"name":"Walls","order":2,"pattern":"brick","plannedOverride":null,)"
    R"("sectionId":1,"segments":[{"endDate":"2026-03-04T00:00:00.000","label":"A","startDate":"2026-03-02T00:00:00.000"},)"
    R"({"endDate":"2026-03-13T00:00:00.000","label":"B","startDate":"2026-03-09T00:00:00.000"}],)"
    R"("siteNote":"kept as written","startDate":"2026-03-02T00:00:00.000","trade":"Brickwork","type":"task"},)"
    R"("not a row",{"actual":"25","end_date":"2026-03-18","id":"3","start_date":"2026-03-16","task_name":"Roof"}],)"
    R"("version":1,"workBankHolidays":false,"workingWeekDays":5})");

// Gives a new document on each call, so an edit in one test can't reach another. The result is
// taken without a check because the stored text is a valid JSON map.
ProgrammeStateDocument storedState() { return *ProgrammeStateDocument::fromText(storedDocument); }

// A large document as the planner writes it.
QString plannerWrittenText() {
    // The starter items serve as a full-sized programme. The indices 4 to 6 used below need at
    // least seven of them.
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    programme.tasks = starterItems();
    programme.tasks[4].actual = 60;
    programme.tasks[4].plannedOverride = 40;
    // Two bars on one task and a link from the next task to it bring the nested lists into the
    // text.
    programme.tasks[5].segments = {{QDate(2026, 6, 8), QDate(2026, 6, 9), QStringLiteral("First")},
                                   {QDate(2026, 6, 15), QDate(2026, 6, 16), QStringLiteral("Second")}};
    programme.tasks[6].dependencies = {{programme.tasks[5].id, DependencyType::finishStart, 2, 1, std::nullopt}};
    // One whole width and one fraction: the whole one is written as 150.0 by the planner and loses
    // its fraction when written back, which a test below checks.
    programme.columnWidths = {{PlannerColumn::task, 150.0}, {PlannerColumn::trade, 96.5}};
    programme.extraWorkingDates = {QDate(2026, 6, 13)};
    programme.nonWorkingPeriods = {{QDate(2026, 7, 27), QDate(2026, 7, 31), QStringLiteral("Client shutdown")}};
    return programmeStateText(programme);
}

// Parses and writes again with Qt, which sorts the keys and drops the spacing, so texts from
// different writers can be compared directly.
QString compactOf(const QString &text) {
    return QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact));
}

// The word for a reading that gave nothing. The overloads of shown below turn each kind of
// optional into text, so that all the readings of a value fit in one list of strings.
QString none() { return QStringLiteral("none"); }
// The angle brackets keep an empty text, <>, apart from no text, none, and make leading and
// trailing spaces visible.
QString shown(const std::optional<QString> &text) {
    return text ? QLatin1Char('<') + *text + QLatin1Char('>') : none();
}
QString shown(const std::optional<qint64> &number) { return number ? QString::number(*number) : none(); }
QString shown(const std::optional<int> &number) { return number ? QString::number(*number) : none(); }
// The shortest form that reads back as the same number, so 40.6 is shown as 40.6 and not with its
// binary rounding error.
QString shown(const std::optional<double> &number) {
    return number ? QString::number(*number, 'g', QLocale::FloatingPointShortest) : none();
}
QString shown(const std::optional<QDate> &day) { return day ? day->toString(Qt::ISODate) : none(); }

// A stored value from JSON text; "missing" for a key that is not there.
ProgrammeStateValue storedValue(const QString &json) {
    // A value made without an argument stands for a missing key, which is not the same as a stored
    // null.
    if (json == QLatin1String("missing")) {
        return ProgrammeStateValue();
    }
    // The value is wrapped in a list because QJsonDocument holds only a map or a list at the top;
    // a bare 40.6 or null could not be parsed alone.
    const QJsonArray holder = QJsonDocument::fromJson((QLatin1Char('[') + json + QLatin1Char(']')).toUtf8()).array();
    return ProgrammeStateValue(holder.at(0));
}

// A task with nearly all its fields filled, for the round trip through a snapshot row. The second
// bar has no label and the created and updated times are left unset, to show how empty fields are
// written.
ProgrammeTask snapshotTask() {
    ProgrammeTask task;
    task.id = QStringLiteral("7");
    task.projectId = QStringLiteral("p-1");
    task.workspaceId = QStringLiteral("w-1");
    task.taskName = QStringLiteral("Walls");
    task.taskType = QStringLiteral("task");
    task.plannedProgressPercentage = 45;
    task.summarySection = QStringLiteral("Groundworks");
    task.sectionOrder = 2;
    task.trade = QStringLiteral("Brickwork");
    task.barColor = QStringLiteral("#FF0000");
    task.barPattern = QStringLiteral("brick");
    task.startDate = QDate(2026, 3, 2);
    task.endDate = QDate(2026, 3, 13);
    task.baselineStartDate = QDate(2026, 3, 2);
    task.baselineEndDate = QDate(2026, 3, 13);
    task.segments = {{QDate(2026, 3, 2), QDate(2026, 3, 4), QStringLiteral("A")},
                     {QDate(2026, 3, 9), QDate(2026, 3, 13), std::nullopt}};
    task.predecessorIds = {QStringLiteral("1")};
    task.dependencies = {{QStringLiteral("1"), QStringLiteral("start_start"), 2, std::nullopt, std::nullopt}};
    task.isCritical = true;
    task.progressPercentage = 40;
    task.status = QStringLiteral("behind");
    task.notes = QStringLiteral("Scaffold late");
    return task;
}

class TestProgrammeStateDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStoredDocumentIsWrittenBackAsStored() {
        // The unknown siteNote key, the older keys and the entry that is no row must all still be
        // in the text: the document keeps the stored JSON and doesn't rebuild it from the fields
        // it knows.
        const ProgrammeStateDocument document = storedState();
        QCOMPARE(document.text(), storedDocumentText);
        // The stored text has line breaks and its own key order, so this comparison goes by
        // content and not by characters.
        QVERIFY(sameProgrammeJson(document.text(), storedDocument));
        // The text written back reads as the same document again.
        QCOMPARE(ProgrammeStateDocument::fromText(document.text())->text(), storedDocumentText);
    }

    void aPlannerWrittenDocumentIsWrittenBackAsTheEditorsAlwaysWroteIt() {
        const QString planned = plannerWrittenText();
        const ProgrammeStateDocument document = *ProgrammeStateDocument::fromText(planned);
        // The editors write compact text with sorted keys, whatever layout the planner used.
        QCOMPARE(document.text(), compactOf(planned));
        // The same JSON; only a whole real the planner writes as such ("150.0") comes back without its
        // fraction, as the site app and the master programme have always written it back.
        QCOMPARE(QJsonDocument::fromJson(document.text().toUtf8()), QJsonDocument::fromJson(planned.toUtf8()));
        QVERIFY(planned.contains(QLatin1String(R"("task":150.0)")));
        // The comma belongs to the check, since "task":150 alone would also be found in
        // "task":150.0. It is there because the trade width follows in key order.
        QVERIFY(document.text().contains(QLatin1String(R"("task":150,)")));
        // The planner reads the text written back as the programme it wrote.
        const std::optional<SavedProgrammeState> before = decodeProgrammeState(planned);
        const std::optional<SavedProgrammeState> after = decodeProgrammeState(document.text());
        QVERIFY(before && after);
        // Comparing the decoded programmes shows that the lost fraction has no effect on what the
        // planner reads.
        QCOMPARE(after->tasks, before->tasks);
        QCOMPARE(after->nonWorkingPeriods, before->nonWorkingPeriods);
        QCOMPARE(after->extraWorkingDates, before->extraWorkingDates);
        QCOMPARE(after->columnWidths, before->columnWidths);
    }

    void theRowsAreTheMapEntriesOfTheTaskList() {
        const QList<ProgrammeStateRow> rows = storedState().rows();
        QCOMPARE(rows.size(), 3);
        // The position is the index in the stored list, entries that are no rows included. "not a
        // row" holds index 2, so the third row is at 3. Edits take these positions, not the index
        // in rows().
        QCOMPARE(rows.at(0).position(), 0);
        QCOMPARE(rows.at(1).position(), 1);
        QCOMPARE(rows.at(2).position(), 3);
        const ProgrammeStateRow &walls = rows.at(1);
        // The id is stored as the number 2 and still reads as text, so ids written either way can
        // be compared.
        QCOMPARE(walls.id().text(), QStringLiteral("2"));
        QCOMPARE(walls.name().text(), QStringLiteral("Walls"));
        QCOMPARE(walls.type().text(), QStringLiteral("task"));
        QCOMPARE(walls.trade().text(), QStringLiteral("Brickwork"));
        QCOMPARE(walls.startDate().day(), QDate(2026, 3, 2));
        QCOMPARE(walls.endDate().day(), QDate(2026, 3, 13));
        QCOMPARE(walls.baselineEndDate().day(), QDate(2026, 3, 13));
        QCOMPARE(walls.actual().wholeNumber(), 40);
        QCOMPARE(walls.order().wholeNumber(), 2);
        // 4294901760 is FFFF0000 in hexadecimal. The top byte is dropped and the low 24 bits give
        // #FF0000.
        QCOMPARE(walls.color().colourText(), QStringLiteral("#FF0000"));
        QCOMPARE(walls.pattern().text(), QStringLiteral("brick"));
        QCOMPARE(walls.sectionId().wholeNumber(), 1);
        QVERIFY(walls.critical().isTrue());
        // A stored null is absent but not missing, since the key is there. Notes has no key at all
        // and is missing.
        QVERIFY(walls.plannedOverride().isAbsent());
        QVERIFY(!walls.plannedOverride().isMissing());
        QVERIFY(walls.notes().isMissing());
        QCOMPARE(walls.segments().size(), 2);
        QCOMPARE(walls.segments().at(1).startDate().day(), QDate(2026, 3, 9));
        QCOMPARE(walls.segments().at(0).label().text(), QStringLiteral("A"));
        QCOMPARE(walls.dependencies().size(), 1);
        const ProgrammeStateLink link = walls.dependencies().first();
        QCOMPARE(link.predecessorId().wholeNumber(), 1);
        QCOMPARE(link.type().text(), QStringLiteral("start_start"));
        QCOMPARE(link.lagDays().wholeNumber(), 2);
        // The link's null index reads as absent, while the other end of the link names the second
        // bar, index 1.
        QVERIFY(link.predecessorSegmentIndex().isAbsent());
        QCOMPARE(link.successorSegmentIndex().wholeNumber(), 1);
        // The row older copies wrote, by the task rows' keys.
        const ProgrammeStateRow &roof = rows.at(2);
        // name() looks at its own key only. nameValue() and displayName() go on to the older keys
        // and find task_name.
        QVERIFY(roof.name().isMissing());
        QCOMPARE(roof.nameValue().text(), QStringLiteral("Roof"));
        QCOMPARE(roof.displayName(), QStringLiteral("Roof"));
        QVERIFY(roof.startDate().isMissing());
        // The fallback is chosen by the caller: startDate() stays missing on its own, and the
        // older key is passed in as the value to use instead.
        QCOMPARE(roof.startDate().orIfMissing(roof.legacyStartDate()).day(), QDate(2026, 3, 16));
        QCOMPARE(roof.legacyEndDate().day(), QDate(2026, 3, 18));
        // The text "25" reads as the whole number 25, as older copies wrote it.
        QCOMPARE(roof.actual().wholeNumber(), 25);
        // A row without a segments key gives an empty list, so callers can loop without asking
        // first.
        QVERIFY(roof.segments().isEmpty());
        // Index 2 exists but holds a text, so there is no row there. Index 4 below is past the end
        // of the four entries and gives the same answer.
        QVERIFY(!storedState().rowAt(2));
        QCOMPARE(storedState().rowAt(3)->id().text(), QStringLiteral("3"));
        QVERIFY(!storedState().rowAt(4));
    }

    void theCalendarAndMovementsAreTheDocuments() {
        const ProgrammeStateDocument document = storedState();
        const ProgrammeWorkingCalendar calendar = document.calendar();
        QCOMPARE(calendar.workingWeekDays, 5);
        QVERIFY(!calendar.workBankHolidays);
        // The stored local midnight is reduced to its day, 7 March 2026, a Saturday that the
        // five-day week would leave out.
        QCOMPARE(calendar.extraWorkingDates, QSet<QDate>{QDate(2026, 3, 7)});
        QCOMPARE(calendar.nonWorkingPeriods.size(), 1);
        QCOMPARE(calendar.nonWorkingPeriods.first().reason, QStringLiteral("Shutdown"));
        // The "junk" entry has no id and is passed over.
        QCOMPARE(document.movementIds(), QStringList{QStringLiteral("m-1")});
    }

    // Three questions are kept apart: whether the text is a document, whether that document has a
    // task list, and how many rows the list gives.
    void documentShapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("taskList");
        QTest::addColumn<int>("rows");
        QTest::newRow("blank") << "  " << false << false << 0;
        QTest::newRow("not JSON") << "{tasks" << false << false << 0;
        // Valid JSON, but the top level has to be a map.
        QTest::newRow("a list") << "[{}]" << false << false << 0;
        QTest::newRow("no tasks") << "{}" << true << false << 0;
        // The document is read even though its tasks are no list; it then has no task list and no
        // rows.
        QTest::newRow("tasks not a list") << R"({"tasks": {"id": 1}})" << true << false << 0;
        QTest::newRow("an empty list") << R"({"tasks": []})" << true << true << 0;
        // The list exists, so hasTaskList() is true, but none of its entries is a map and the rows
        // are empty.
        QTest::newRow("no map in the list") << R"({"tasks": [1, "a", null, []]})" << true << true << 0;
    }
    void documentShapes() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(bool, taskList);
        QFETCH(int, rows);
        const std::optional<ProgrammeStateDocument> document = ProgrammeStateDocument::fromText(text);
        QCOMPARE(document.has_value(), read);
        // Where nothing was read, a default document stands in; it has neither a list nor rows,
        // which the expected values of the unread rows rely on.
        QCOMPARE(document.value_or(ProgrammeStateDocument()).hasTaskList(), taskList);
        QCOMPARE(document.value_or(ProgrammeStateDocument()).rows().size(), rows);
        // No stored text at all is answered like an unreadable one: with no document.
        QVERIFY(!ProgrammeStateDocument::fromText(std::nullopt));
    }

    // A caller can tell three outcomes apart: an error text for broken JSON, neither error nor
    // document for JSON of the wrong shape, and a document without an error.
    void aTextThatIsNoJsonSaysWhy() {
        const ProgrammeStateParse broken = parseProgrammeStateText(QStringLiteral("{tasks"));
        QVERIFY(!broken.document);
        QVERIFY(broken.jsonError && !broken.jsonError->isEmpty());
        // A list is sound JSON, so there is no parse error to report, yet it is no state document.
        const ProgrammeStateParse list = parseProgrammeStateText(QStringLiteral("[]"));
        QVERIFY(!list.document && !list.jsonError);
        const ProgrammeStateParse document = parseProgrammeStateText(storedDocument);
        QVERIFY(document.document && !document.jsonError);
        QCOMPARE(document.document->text(), storedDocumentText);
    }

    void anActualChangesOnlyItsRow() {
        ProgrammeStateDocument document = storedState();
        // Position 3 is the Roof row. Its actual was the text "25" and becomes the number 80; its
        // older keys stay as they are.
        document.setRowActual(3, 80);
        document.setRowActual(2, 80); // no row there
        // Past the end of the list: like the text entry at 2, it is ignored without an error and
        // adds nothing.
        document.setRowActual(9, 80);
        QString expected = storedDocumentText;
        // The opening brace and the quoted 25 tie the fragment to the Roof row; the actual values
        // of the other rows are numbers.
        expected.replace(QStringLiteral(R"({"actual":"25","end_date")"), QStringLiteral(R"({"actual":80,"end_date")"));
        QCOMPARE(document.text(), expected);
    }

    void aMoveTakesTheSplitBarsWithIt() {
        ProgrammeStateDocument document = storedState();
        // Position 1 is Walls, 2 to 13 March. Both ends move by seven days, so bar A goes from 2-4
        // to 9-11 March and bar B from 9-13 to 16-20.
        document.moveRowDates(1, QDate(2026, 3, 9), QDate(2026, 3, 20));
        QString expected = storedDocumentText;
        expected.replace(
            QStringLiteral(
                R"("segments":[{"endDate":"2026-03-04T00:00:00.000","label":"A","startDate":"2026-03-02T00:00:00.000"},)"
                R"({"endDate":"2026-03-13T00:00:00.000","label":"B","startDate":"2026-03-09T00:00:00.000"}],)"
                R"("siteNote":"kept as written","startDate":"2026-03-02T00:00:00.000")"),
            QStringLiteral(
                R"("segments":[{"endDate":"2026-03-11T00:00:00.000","label":"A","startDate":"2026-03-09T00:00:00.000"},)"
                R"({"endDate":"2026-03-20T00:00:00.000","label":"B","startDate":"2026-03-16T00:00:00.000"}],)"
                R"("siteNote":"kept as written","startDate":"2026-03-09T00:00:00.000")"));
        // The id after the date ties this to the row's own end. The baseline dates are not
        // replaced in the expected text: a move leaves them where they were, and the section row
        // above keeps its dates too.
        expected.replace(QStringLiteral(R"("endDate":"2026-03-13T00:00:00.000","id":2)"),
                         QStringLiteral(R"("endDate":"2026-03-20T00:00:00.000","id":2)"));
        QCOMPARE(document.text(), expected);
    }

    void aSplitRowThatWouldStretchIsRefusedWhole() {
        ProgrammeStateDocument document = storedState();
        // The start would move by 7 days and the finish by 14. The bars can't follow both, so the
        // move is refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(AppError, document.moveRowDates(1, QDate(2026, 3, 9), QDate(2026, 3, 27)));
        QCOMPARE(document.text(), storedDocumentText);
    }

    void movementsFollowTheStoredOnes() {
        ProgrammeStateDocument document = storedState();
        // The movement matches a move of Walls by a week: 2 to 9 March and 13 to 20 March are
        // seven days each.
        ProgrammeMovement movement;
        movement.id = QStringLiteral("m-2");
        movement.taskId = 2;
        movement.taskName = QStringLiteral("Walls");
        movement.oldStartDate = QDate(2026, 3, 2);
        movement.oldEndDate = QDate(2026, 3, 13);
        movement.newStartDate = QDate(2026, 3, 9);
        movement.newEndDate = QDate(2026, 3, 20);
        movement.startDeltaDays = 7;
        movement.finishDeltaDays = 7;
        movement.reason = QStringLiteral("Rain");
        movement.changedAt = *Instant::parse(QStringLiteral("2026-03-04T09:00:00.000Z"));
        document.appendMovements({movement});
        // mid(1) takes off the opening bracket and leaves the object with the closing one, ready
        // to follow the stored m-1 entry.
        const QString movementText =
            QString::fromUtf8(QJsonDocument(QJsonArray{movement.toJson()}).toJson(QJsonDocument::Compact)).mid(1);
        QString expected = storedDocumentText;
        // The appended list keeps the entries that are maps: m-1 stays in front, the "junk" text
        // is gone, and the new movement comes last.
        expected.replace(QStringLiteral(R"("programmeMovements":[{"id":"m-1"},"junk"])"),
                         QStringLiteral(R"("programmeMovements":[{"id":"m-1"},)") + movementText);
        QCOMPARE(document.text(), expected);
        QCOMPARE(document.movementIds(), (QStringList{QStringLiteral("m-1"), QStringLiteral("m-2")}));
        // Without a list the movements start one.
        ProgrammeStateDocument bare(QJsonObject{{QStringLiteral("tasks"), QJsonArray()}});
        // Appending nothing still writes the key, with an empty list.
        bare.appendMovements({});
        QCOMPARE(bare.text(), QStringLiteral(R"({"programmeMovements":[],"tasks":[]})"));
    }

    void rewritingDatesTouchesTaskDatesOnly() {
        ProgrammeStateDocument document = storedState();
        QStringList seen;
        // The callback decides for each date: no value leaves the stored one as it is, and a text
        // replaces it. It is also called for dates the row doesn't have, which is why it must cope
        // with a missing value.
        document.rewriteTaskDates([&seen](const ProgrammeStateValue &date) -> std::optional<QString> {
            seen << date.text().value_or(QStringLiteral("(missing)"));
            // writtenText() gives text values only, so a missing date ends here and is left alone.
            const std::optional<QString> text = date.writtenText();
            if (!text || !text->startsWith(QLatin1String("2026-03-13"))) {
                return std::nullopt;
            }
            return QStringLiteral("moved");
        });
        // Each row's four dates, then its bars' two.
        QCOMPARE(seen.size(), 4 + 4 + 2 * 2 + 4);
        QString expected = storedDocumentText;
        // This date occurs three times, as the end, the baseline end and the end of bar B of
        // Walls, and all three are rewritten. The replacement covers the whole text, which works
        // because nothing outside the task dates holds it.
        expected.replace(QStringLiteral("2026-03-13T00:00:00.000"), QStringLiteral("moved"));
        QCOMPARE(document.text(), expected);
        // The dates of the older keys are not task dates of the document.
        QVERIFY(document.text().contains(QLatin1String(R"("start_date":"2026-03-16")")));
        // A document without a list of rows is written back as it was.
        ProgrammeStateDocument bare(QJsonObject{{QStringLiteral("tasks"), 5}});
        // The callback would change any date it was given, so the unchanged text shows that it had
        // no effect here.
        bare.rewriteTaskDates([](const ProgrammeStateValue &) { return std::optional<QString>(QStringLiteral("x")); });
        QCOMPARE(bare.text(), QStringLiteral(R"({"tasks":5})"));
    }

    // Every reading of one stored value, worked by hand. The screens that read each way: text —
    // the site app, procurement, the CVR, the action log; trimmedText — the dashboard and reports;
    // writtenText — the site app's follow-on rows, the snapshot rows of reports, the master
    // programme's shift; scalarText — the retained tender programme; displayText — the site app's
    // names and trades; wholeNumber — the dashboard, reports, the site app; truncatedWholeNumber —
    // the action log's percentages; number — the retained programme's percentage; day — every
    // screen but the two below; writtenDay — the labour plan; plannerDay — the CVR.
    void readings_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // text | trimmedText | writtenText | scalarText | displayText | wholeNumber |
        // truncatedWholeNumber | number | colourText | day | writtenDay | plannerDay | isTrue |
        // isFlagOrAbsent
        const auto row = [](const char *tag, const char *stored, QStringList expected) {
            // The expected list has one entry for each reading, in the order of the note above;
            // readings() builds its own list in that same order, and the two must be changed
            // together.
            QTest::newRow(tag) << QString::fromUtf8(stored) << expected;
        };
        // A missing key and a stored null give the same fourteen readings. They differ in
        // isMissing() and in the choice of a fallback.
        row("missing", "missing",
            {"none", "none", "none", "none", "", "none", "none", "none", "none", "none", "none", "none", "false",
             "true"});
        row("null", "null",
            {"none", "none", "none", "none", "", "none", "none", "none", "none", "none", "none", "none", "false",
             "true"});
        // An empty text is a stored value: only trimmedText() turns it into nothing, and it
        // doesn't count as an absent flag.
        row("empty text", R"("")",
            {"<>", "none", "<>", "<>", "", "none", "none", "none", "none", "none", "none", "none", "false", "false"});
        // Whole numbers are read from text with its padding ignored, but number() takes JSON
        // numbers only. As a colour, 40 is 28 in hexadecimal.
        row("number as padded text", R"(" 40 ")",
            {"< 40 >", "<40>", "< 40 >", "< 40 >", "40", "40", "40", "none", "<#000028>", "none", "none", "none",
             "false", "false"});
        // wholeNumber() rounds to 41 and truncatedWholeNumber() cuts to 40. The colour follows the
        // rounded value: 41 is 29 in hexadecimal. A number is no name, so displayText() is empty.
        row("fraction", "40.6",
            {"<40.6>", "<40.6>", "none", "<40.6>", "", "41", "40", "40.6", "<#000029>", "none", "none", "none", "false",
             "false"});
        // A half rounds up to 3, not to the even 2.
        row("half", "2.5",
            {"<2.5>", "<2.5>", "none", "<2.5>", "", "3", "2", "2.5", "<#000003>", "none", "none", "none", "false",
             "false"});
        // Text has to be a whole number to be read as one. A fraction in text is neither rounded
        // nor cut, unlike the JSON number 40.6.
        row("fraction as text", R"("40.6")",
            {"<40.6>", "<40.6>", "<40.6>", "<40.6>", "40.6", "none", "none", "none", "none", "none", "none", "none",
             "false", "false"});
        // 0x1F is 16 + 15 = 31. The truncated reading takes decimal text only and gives nothing.
        row("hexadecimal text", R"("0x1F")",
            {"<0x1F>", "<0x1F>", "<0x1F>", "<0x1F>", "0x1F", "31", "none", "none", "<#00001F>", "none", "none", "none",
             "false", "false"});
        // Read as decimal 55, which is 37 in hexadecimal; the leading zero doesn't make it octal,
        // which would give 45.
        row("leading zero", R"("055")",
            {"<055>", "<055>", "<055>", "<055>", "055", "55", "55", "none", "<#000037>", "none", "none", "none",
             "false", "false"});
        // The colour keeps the low 24 bits of the negative number: 1000000 less 5 in hexadecimal
        // is FFFFFB.
        row("negative", "-5",
            {"<-5>", "<-5>", "none", "<-5>", "", "-5", "-5", "-5", "<#FFFFFB>", "none", "none", "none", "false",
             "false"});
        // A colour whose alpha byte made it negative in 32 bits: its low 24 bits.
        row("colour as a negative number", "-65536",
            {"<-65536>", "<-65536>", "none", "<-65536>", "", "-65536", "-65536", "-65536", "<#FF0000>", "none", "none",
             "none", "false", "false"});
        // The prefix is understood, so the text is 255 * 65536 = 16711680 and comes back as the
        // same colour.
        row("colour as text", R"("0xFF0000")",
            {"<0xFF0000>", "<0xFF0000>", "<0xFF0000>", "<0xFF0000>", "0xFF0000", "16711680", "none", "none",
             "<#FF0000>", "none", "none", "none", "false", "false"});
        // A flag has a text, but scalarText() covers texts and numbers only and gives nothing.
        row("true", "true",
            {"<true>", "<true>", "none", "none", "", "none", "none", "none", "none", "none", "none", "none", "true",
             "true"});
        // isTrue() is false here as it is for a missing key; text() is what tells a stored false
        // from no value.
        row("false", "false",
            {"<false>", "<false>", "none", "none", "", "none", "none", "none", "none", "none", "none", "none", "false",
             "true"});
        // Only a JSON true or false is a flag. The word "yes" is neither true nor a flag, so a
        // caller can spot a wrongly typed value.
        row("flag as text", R"("yes")",
            {"<yes>", "<yes>", "<yes>", "<yes>", "yes", "none", "none", "none", "none", "none", "none", "none", "false",
             "false"});
        row("day", R"("2026-03-02")",
            {"<2026-03-02>", "<2026-03-02>", "<2026-03-02>", "<2026-03-02>", "2026-03-02", "none", "none", "none",
             "none", "2026-03-02", "2026-03-02", "2026-03-02", "false", "false"});
        // Without an offset the time is local. London is on UTC in early March, so the three day
        // readings agree.
        row("local midnight", R"("2026-03-02T00:00:00.000")",
            {"<2026-03-02T00:00:00.000>", "<2026-03-02T00:00:00.000>", "<2026-03-02T00:00:00.000>",
             "<2026-03-02T00:00:00.000>", "2026-03-02T00:00:00.000", "none", "none", "none", "none", "2026-03-02",
             "2026-03-02", "2026-03-02", "false", "false"});
        // West of UTC late in the evening: the next day in UTC, the day written to the labour plan.
        row("evening west of UTC", R"("2026-03-02T23:30:00-05:00")",
            {"<2026-03-02T23:30:00-05:00>", "<2026-03-02T23:30:00-05:00>", "<2026-03-02T23:30:00-05:00>",
             "<2026-03-02T23:30:00-05:00>", "2026-03-02T23:30:00-05:00", "none", "none", "none", "none", "2026-03-03",
             "2026-03-02", "2026-03-03", "false", "false"});
        // East of UTC just after midnight: the day before in UTC.
        row("night east of UTC", R"("2026-03-03T00:30:00+02:00")",
            {"<2026-03-03T00:30:00+02:00>", "<2026-03-03T00:30:00+02:00>", "<2026-03-03T00:30:00+02:00>",
             "<2026-03-03T00:30:00+02:00>", "2026-03-03T00:30:00+02:00", "none", "none", "none", "none", "2026-03-02",
             "2026-03-03", "2026-03-02", "false", "false"});
        // The day is read with the padding ignored, while text() and writtenText() keep it.
        row("padded day", R"(" 2026-03-04 ")",
            {"< 2026-03-04 >", "<2026-03-04>", "< 2026-03-04 >", "< 2026-03-04 >", "2026-03-04", "none", "none", "none",
             "none", "2026-03-04", "2026-03-04", "2026-03-04", "false", "false"});
        // A number reads as its digits, a basic ISO date, where text is read; never where only text is.
        row("day as a number", "20260303",
            {"<20260303>", "<20260303>", "none", "<20260303>", "", "20260303", "20260303", "20260303", "<#3525CF>",
             "2026-03-03", "none", "none", "false", "false"});
        // A day that doesn't exist gives no date; it is not carried over into March.
        row("no such day", R"("2026-02-30")",
            {"<2026-02-30>", "<2026-02-30>", "<2026-02-30>", "<2026-02-30>", "2026-02-30", "none", "none", "none",
             "none", "none", "none", "none", "false", "false"});
        // Only the ISO order is read. Guessing at 02/03 could give either 2 March or 3 February.
        row("day written the British way", R"("02/03/2026")",
            {"<02/03/2026>", "<02/03/2026>", "<02/03/2026>", "<02/03/2026>", "02/03/2026", "none", "none", "none",
             "none", "none", "none", "none", "false", "false"});
        // trimmedText() cuts the ends only and keeps the three spaces in the middle; displayText()
        // also reduces them to one.
        row("name with spaces", R"("  Walls   east ")",
            {"<  Walls   east >", "<Walls   east>", "<  Walls   east >", "<  Walls   east >", "Walls east", "none",
             "none", "none", "none", "none", "none", "none", "false", "false"});
        // A map reads as its compact JSON, and displayText() takes the name from inside it. It is
        // no written text and no scalar.
        row("a map", R"({"name": "Nested"})",
            {R"(<{"name":"Nested"}>)", R"(<{"name":"Nested"}>)", "none", "none", "Nested", "none", "none", "none",
             "none", "none", "none", "none", "false", "false"});
        // The same map stored as text: displayText() parses it and tidies the name, while the
        // other text readings return the stored characters unchanged, inner spaces included.
        row("text holding a map", "\"{\\\"name\\\": \\\" Inner  name \\\"}\"",
            {R"(<{"name": " Inner  name "}>)", R"(<{"name": " Inner  name "}>)", R"(<{"name": " Inner  name "}>)",
             R"(<{"name": " Inner  name "}>)", "Inner name", "none", "none", "none", "none", "none", "none", "none",
             "false", "false"});
        // A list has a text form, its compact JSON, but no name to display.
        row("a list", "[1, 2]",
            {"<[1,2]>", "<[1,2]>", "none", "none", "", "none", "none", "none", "none", "none", "none", "none", "false",
             "false"});
    }
    void readings() {
        // Fixes the zone, since a time without an offset is local and its day could otherwise
        // depend on the machine that runs the test.
        testing::ScopedTimeZone london("Europe/London");
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        const ProgrammeStateValue value = storedValue(stored);
        // All the readings are compared as one list, so a failure names the index of the first
        // that differs. The index counts along the order given in readings_data().
        const QStringList actual{shown(value.text()),
                                 shown(value.trimmedText()),
                                 shown(value.writtenText()),
                                 shown(value.scalarText()),
                                 value.displayText(),
                                 shown(value.wholeNumber()),
                                 shown(value.truncatedWholeNumber()),
                                 shown(value.number()),
                                 shown(value.colourText()),
                                 shown(value.day()),
                                 shown(value.writtenDay()),
                                 shown(value.plannerDay()),
                                 value.isTrue() ? QStringLiteral("true") : QStringLiteral("false"),
                                 value.isFlagOrAbsent() ? QStringLiteral("true") : QStringLiteral("false")};
        QCOMPARE(actual, expected);
    }

    void fallbacksToTheOlderKeys() {
        const ProgrammeStateValue missing;
        const ProgrammeStateValue null{QJsonValue(QJsonValue::Null)};
        const ProgrammeStateValue older(QJsonValue(QStringLiteral("older")));
        QCOMPARE(missing.orIfMissing(older).text(), QStringLiteral("older"));
        // orIfMissing() falls back only when the key isn't there. A stored null is an answer of
        // its own and is kept.
        QVERIFY(null.orIfMissing(older).isAbsent());
        // orIfAbsent() goes further and treats null like a missing key; a value that is present,
        // such as the 5 below, is still kept.
        QCOMPARE(null.orIfAbsent(older).text(), QStringLiteral("older"));
        QCOMPARE(ProgrammeStateValue(QJsonValue(5)).orIfAbsent(older).wholeNumber(), 5);
    }

    // nameValue() stops at the first key that isn't absent, whatever it holds. displayName() goes
    // on until a key gives a text that can be shown.
    void namesByTheirKeys_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("nameValue");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("name") << R"({"name": " Walls ", "task_name": "Other"})"
                              << "< Walls >"
                              << "Walls";
        // Null counts as absent, so both readings go on to task_name.
        QTest::newRow("null name") << R"({"name": null, "task_name": "Roof"})"
                                   << "<Roof>"
                                   << "Roof";
        // The two spaces are a stored value and nameValue() returns them, but they leave nothing
        // to show, so displayName() takes taskName.
        QTest::newRow("blank name") << R"({"name": "  ", "taskName": "Fit out"})"
                                    << "<  >"
                                    << "Fit out";
        // 5 is a value with a text, which is enough for nameValue(), but a number is not shown as
        // a name.
        QTest::newRow("a number") << R"({"name": 5, "taskName": "Fit out"})"
                                  << "<5>"
                                  << "Fit out";
        QTest::newRow("none") << R"({"id": 1})"
                              << "none"
                              << "";
    }
    void namesByTheirKeys() {
        QFETCH(QString, row);
        QFETCH(QString, nameValue);
        QFETCH(QString, displayName);
        const ProgrammeStateRow stored(QJsonDocument::fromJson(row.toUtf8()).object(), 0);
        QCOMPARE(shown(stored.nameValue().text()), nameValue);
        QCOMPARE(stored.displayName(), displayName);
    }

    void aSnapshotRowHoldsTheTaskInTheTaskRowForm() {
        const ProgrammeTask task = snapshotTask();
        // Empty fields are written in two ways: a bar without a label and the unset times appear
        // as null, while the link's unset bar indices are left out. The keys are in sorted order,
        // as Qt writes them.
        const QString written =
            QString::fromUtf8(QJsonDocument(programmeTaskSnapshotJson(task)).toJson(QJsonDocument::Compact));
        QCOMPARE(
            written,
            QStringLiteral(
                R"({"bar_color":"#FF0000","bar_pattern":"brick","baseline_end_date":"2026-03-13T00:00:00.000",)"
                R"("baseline_start_date":"2026-03-02T00:00:00.000","created_at":null,"dependencies":[{"lag_days":2,)"
                R"("predecessor_id":"1","type":"start_start"}],"end_date":"2026-03-13T00:00:00.000","id":"7",)"
                R"("is_critical":true,"notes":"Scaffold late","planned_progress_percentage":45,"predecessor_ids":["1"],)"
                R"("progress_percentage":40,"project_id":"p-1","section_order":2,"segments":[{"end_date":)"
                R"("2026-03-04T00:00:00.000","label":"A","start_date":"2026-03-02T00:00:00.000"},{"end_date":)"
                R"("2026-03-13T00:00:00.000","label":null,"start_date":"2026-03-09T00:00:00.000"}],)"
                R"("start_date":"2026-03-02T00:00:00.000","status":"behind","summary_section":"Groundworks",)"
                R"("task_name":"Walls","task_type":"task","trade":"Brickwork","updated_at":null,"workspace_id":"w-1"})"));

        QCborMap entry{{QStringLiteral("type"), QStringLiteral("programme_snapshot")}};
        ProgrammeTask unsaved = task;
        // A task without an id can't be found again from a snapshot, so its row is left out: two
        // tasks go in and one row comes back.
        unsaved.id.clear();
        writeProgrammeSnapshotRows(entry, {task, unsaved});
        // The rows are added to the entry that the caller has begun, after its type, and the keys
        // already there are kept.
        QCOMPARE(entry.keys().last().toString(), QStringLiteral("tasks"));
        const std::optional<QList<QJsonObject>> rows = programmeSnapshotRows(entry);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        // Both ways of reading texts must give the same task, as the writer stores its texts as
        // texts. The project id p-x passed in is a fallback only, and the row's own p-1 stays.
        for (const ProgrammeSnapshotRowTexts texts :
             {ProgrammeSnapshotRowTexts::anyValue, ProgrammeSnapshotRowTexts::textOnly}) {
            ProgrammeTask read =
                programmeTaskFromSnapshotRow(rows->first(), {QStringLiteral("p-x"), std::nullopt}, texts);
            QCOMPARE(read, task);
        }
        // Tasks that are no list, and an entry without the key, both give no value. That differs
        // from a list without usable rows.
        QVERIFY(!programmeSnapshotRows(QCborMap{{QStringLiteral("tasks"), 5}}));
        QVERIFY(!programmeSnapshotRows(QCborMap()));
        // Within a list the entries that are no maps are skipped: the 5 is dropped and the map
        // with the id is kept.
        const QCborMap mixed{{QStringLiteral("tasks"), QCborArray{5, QCborMap{{QStringLiteral("id"), 1}}}}};
        QCOMPARE(programmeSnapshotRows(mixed)->size(), 1);
    }

    // anyValue turns a number into its text, while textOnly treats it as not there. What is
    // lacking comes from the project, and a row without a name gets a fixed one.
    void aSnapshotRowTakesFromItsProjectWhatItLacks_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("anyValue");
        QTest::addColumn<QString>("expected"); // id | project | workspace | name
        const QString numbers = R"({"id": 5, "project_id": 9, "workspace_id": 3, "task_name": 7})";
        const QString nulls = R"({"id": null, "project_id": null, "workspace_id": null, "task_name": null})";
        const QString texts = R"({"id": "a", "project_id": "p-2", "workspace_id": "w-2", "task_name": "  Walls "})";
        // The workspace is optional and so appears in angle brackets; 5, 9, 3 and 7 have all
        // become text.
        QTest::newRow("numbers, any value") << numbers << true << "5|9|<3>|7";
        // None of the numbers counts: the id stays empty, and the project and workspace are those
        // passed in.
        QTest::newRow("numbers, text only") << numbers << false << "|p-1|<w-1>|Unnamed programme row";
        QTest::newRow("nulls, any value") << nulls << true << "|p-1|<w-1>|Unnamed programme row";
        QTest::newRow("nulls, text only") << nulls << false << "|p-1|<w-1>|Unnamed programme row";
        // The name loses its padding, and the row's own project and workspace go ahead of those
        // passed in.
        QTest::newRow("texts, any value") << texts << true << "a|p-2|<w-2>|Walls";
        QTest::newRow("texts, text only") << texts << false << "a|p-2|<w-2>|Walls";
        QTest::newRow("nothing") << "{}" << true << "|p-1|<w-1>|Unnamed programme row";
    }
    void aSnapshotRowTakesFromItsProjectWhatItLacks() {
        QFETCH(QString, row);
        QFETCH(bool, anyValue);
        QFETCH(QString, expected);
        const ProgrammeTask task = programmeTaskFromSnapshotRow(
            QJsonDocument::fromJson(row.toUtf8()).object(), {QStringLiteral("p-1"), QStringLiteral("w-1")},
            anyValue ? ProgrammeSnapshotRowTexts::anyValue : ProgrammeSnapshotRowTexts::textOnly);
        QCOMPARE(QStringList({task.id, task.projectId, shown(task.workspaceId), task.taskName}).join(QLatin1Char('|')),
                 expected);
        // Without a workspace of the project's the row's stays null.
        const ProgrammeTask bare = programmeTaskFromSnapshotRow(QJsonObject(), {QStringLiteral("p-1"), std::nullopt},
                                                                ProgrammeSnapshotRowTexts::anyValue);
        QVERIFY(!bare.workspaceId);
    }

    // Null and missing fields are filled in quietly, but a number where the list of bars belongs
    // is an error: read as an empty list, it would silently turn a split task into a single bar.
    void aSnapshotRowOfTheWrongShapeIsRefused() {
        QVERIFY_THROWS_EXCEPTION(RowTypeError,
                                 programmeTaskFromSnapshotRow(QJsonObject{{QStringLiteral("segments"), 5}},
                                                              {QStringLiteral("p-1"), std::nullopt},
                                                              ProgrammeSnapshotRowTexts::anyValue));
    }
};

} // namespace programmestatedocumenttest

using programmestatedocumenttest::TestProgrammeStateDocument;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestProgrammeStateDocument)
#include "test_programme_state_document.moc"
