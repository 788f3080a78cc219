// Recorded programme movements (reading, types, labels, windows, round trip) and the small readers
// that name programme rows and offer them as link targets.

#include "model/programme/domain/programme_display_text.h"
#include "model/programme/domain/programme_movement.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "test_registry.h"

using namespace pellorin;

namespace {
// Checks how recorded programme movements are read from JSON, named, placed in a window of days
// and written back, and how programme rows get a display text, become link targets or pass as
// database ids. movementJson holds one valid movement and the tests change single keys of it, so a
// failure points to the changed key. withShifts goes a step further and overwrites the shifts
// after reading. Qt Test runs a slot once for each row its _data partner sets up, and QFETCH finds
// columns by name and type, so the two must stay in step.
QJsonObject movementJson(QJsonObject changes = {}) {
    // Start and end both move by seven days (3 to 10 March, 10 to 17 March) and no shift is
    // stored, so a reading of these values has to work out the 7 from the dates.
    QJsonObject json{{"id", "m1"},
                     {"taskId", 17},
                     {"taskName", "Frame"},
                     {"oldStartDate", "2026-03-03T00:00:00.000"},
                     {"oldEndDate", "2026-03-10T00:00:00.000"},
                     {"newStartDate", "2026-03-10T00:00:00.000"},
                     {"newEndDate", "2026-03-17T00:00:00.000"},
                     {"changedAt", "2026-03-31T23:30:00.000Z"}};
    // insert replaces a key that is present and adds one that is not, so a test can spoil a value
    // or supply one such as startDeltaDays. A null QJsonValue leaves the key in place with a null
    // value.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return json;
}
// The dates still say seven days afterwards, so type and label can match the expected rows only if
// they come from the two delta fields. The optional is dereferenced unchecked, which relies on the
// base movement being readable.
ProgrammeMovement withShifts(qint64 start, qint64 finish) {
    ProgrammeMovement movement = *ProgrammeMovement::fromJson(movementJson());
    movement.startDeltaDays = start;
    movement.finishDeltaDays = finish;
    return movement;
}
} // namespace

class TestProgrammeMovementsAndTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingMovements_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("taskId");
        QTest::addColumn<qint64>("startShift");
        QTest::newRow("shift from the dates") << QJsonObject{} << true << qint64(17) << qint64(7);
        QTest::newRow("task id as text") << QJsonObject{{"taskId", " 17 "}} << true << qint64(17) << qint64(7);
        // A JSON number is rounded, 17.5 to 18, while the same value as text in the next row makes
        // the whole movement unreadable.
        QTest::newRow("task id rounded") << QJsonObject{{"taskId", 17.5}} << true << qint64(18) << qint64(7);
        QTest::newRow("task id as fractional text")
            << QJsonObject{{"taskId", "17.5"}} << false << qint64(0) << qint64(0);
        // The dates give a start shift of 7, yet the stored 3 is taken, even as text. Nothing is
        // stored for the finish, so that one still comes out as 7.
        QTest::newRow("stored shift wins") << QJsonObject{{"startDeltaDays", "3"}} << true << qint64(17) << qint64(3);
        // In refused rows the two zeros are fillers; the test compares them for valid rows only.
        QTest::newRow("empty task name") << QJsonObject{{"taskName", "  "}} << false << qint64(0) << qint64(0);
        QTest::newRow("no time of change")
            << QJsonObject{{"changedAt", QJsonValue()}} << false << qint64(0) << qint64(0);
        QTest::newRow("unreadable date") << QJsonObject{{"newEndDate", "later"}} << false << qint64(0) << qint64(0);
    }
    void readingMovements() {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, valid);
        QFETCH(qint64, taskId);
        QFETCH(qint64, startShift);
        const auto movement = ProgrammeMovement::fromJson(movementJson(changes));
        // QCOMPARE leaves the slot when it fails, so the dereferences below are reached only if a
        // movement was really read.
        QCOMPARE(movement.has_value(), valid);
        if (valid) {
            QCOMPARE(movement->taskId, taskId);
            QCOMPARE(movement->startDeltaDays, startShift);
            QCOMPARE(movement->finishDeltaDays, qint64(7));
            QCOMPARE(movement->trade, QString());
        }
    }

    // A zero shift does not count against a direction, so 3 and 0 is still a delay, while opposite
    // signs give the neutral type. The number in the label follows the finish shift and turns to
    // the start shift when the finish is zero: 2 and -1 gives 1 day, not 2, and 3 and 0 gives 3
    // days.
    void typesAndLabels_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("finish");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << qint64(0) << qint64(0) << "Date adjusted"
                              << "Date adjusted";
        QTest::newRow("start later") << qint64(3) << qint64(0) << "Delayed"
                                     << "Delayed by 3 days";
        QTest::newRow("both later") << qint64(2) << qint64(5) << "Delayed"
                                    << "Delayed by 5 days";
        QTest::newRow("finish earlier") << qint64(0) << qint64(-1) << "Brought forward"
                                        << "Brought forward by 1 day";
        QTest::newRow("opposite ways") << qint64(2) << qint64(-1) << "Date adjusted"
                                       << "Date adjusted by 1 day";
        QTest::newRow("opposite the other way") << qint64(-2) << qint64(3) << "Date adjusted"
                                                << "Date adjusted by 3 days";
    }
    void typesAndLabels() {
        QFETCH(qint64, start);
        QFETCH(qint64, finish);
        QFETCH(QString, type);
        QFETCH(QString, label);
        QCOMPARE(withShifts(start, finish).movementType(), type);
        QCOMPARE(withShifts(start, finish).movementLabel(), label);
    }

    void changedWithinUsesTheUtcDay() {
        const auto late = *ProgrammeMovement::fromJson(movementJson());
        // The change was made at 23:30 UTC on 31 March, which is already 1 April on a clock ahead
        // of UTC. The window must not move with the machine's time zone.
        QVERIFY(!late.changedWithin(QDate(2026, 4, 1), QDate(2026, 4, 7)));
        QVERIFY(late.changedWithin(QDate(2026, 3, 31), QDate(2026, 3, 31)));
        // Half past midnight at +02:00 is 22:30 UTC the day before, so the change belongs to 31
        // March. A window whose first and last day are the same also shows that both ends are
        // included.
        const auto offset = *ProgrammeMovement::fromJson(movementJson({{"changedAt", "2026-04-01T00:30:00+02:00"}}));
        QVERIFY(offset.changedWithin(QDate(2026, 3, 31), QDate(2026, 3, 31)));
    }

    void roundTrip() {
        const auto movement = *ProgrammeMovement::fromJson(movementJson(
            {{"trade", " Roofing "}, {"reason", "Steel late"}, {"changedAt", "2026-03-04T10:15:00.000123+01:00"}}));
        const QJsonObject written = movement.toJson();
        // The time comes back in UTC, an hour earlier than the +01:00 text, with all six decimals.
        // QDateTime holds milliseconds only, so the last three digits would be lost if the text
        // were rebuilt from it alone.
        QCOMPARE(written.value("changedAt").toString(), QStringLiteral("2026-03-04T09:15:00.000123Z"));
        QCOMPARE(written.value("oldStartDate").toString(), QStringLiteral("2026-03-03T00:00:00.000"));
        // toInteger gives 0 for a JSON string, so this also requires the id to be written as a
        // number.
        QCOMPARE(written.value("taskId").toInteger(), qint64(17));
        QCOMPARE(written.value("trade").toString(), QStringLiteral("Roofing"));
        QCOMPARE(ProgrammeMovement::fromJson(written), std::optional<ProgrammeMovement>(movement));
    }

    void movementsOfDocuments_data() {
        QTest::addColumn<std::optional<QString>>("document");
        QTest::addColumn<int>("count");
        const QString good = QString::fromUtf8(QJsonDocument(movementJson()).toJson(QJsonDocument::Compact));
        QTest::newRow("absent") << std::optional<QString>() << 0;
        QTest::newRow("blank") << std::optional<QString>("  ") << 0;
        QTest::newRow("broken") << std::optional<QString>("{\"programmeMovements\": [") << 0;
        QTest::newRow("a list") << std::optional<QString>("[]") << 0;
        QTest::newRow("movements as a map") << std::optional<QString>(R"({"programmeMovements":{}})") << 0;
        // The one argument fills both %1 places, so the same movement stands in the list twice and
        // both copies count. The number and the map without the needed keys are skipped without
        // spoiling the rest.
        QTest::newRow("mixed entries") << std::optional<QString>(
                                              QString(R"({"programmeMovements":[%1, 3, {"id":"x"}, %1]})").arg(good))
                                       << 2;
    }
    void movementsOfDocuments() {
        QFETCH(std::optional<QString>, document);
        QFETCH(int, count);
        QCOMPARE(programmeMovementsFromStateJson(document).size(), count);
    }

    void displayText_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        // An empty name does not end the search; the title is used next, with its inner runs of
        // blanks and the line break reduced to single spaces.
        QTest::newRow("nested map") << QJsonValue(QJsonObject{{"name", ""}, {"title", "  Level 2   slab \n"}})
                                    << "Level 2 slab";
        QTest::newRow("map inside a map")
            << QJsonValue(QJsonObject{{"label", QJsonObject{{"text", "Deep"}}}}) << "Deep";
        QTest::newRow("JSON inside text") << QJsonValue(R"( {"taskName": "Roof"} )") << "Roof";
        // Text that parses as a JSON list yields the fallback, whereas the next row's text does
        // not parse at all and is shown as plain text.
        QTest::newRow("list inside text") << QJsonValue("[1, 2]") << "fallback";
        QTest::newRow("broken JSON text") << QJsonValue("{oops  now") << "{oops now";
        QTest::newRow("number") << QJsonValue(12) << "fallback";
        QTest::newRow("blank") << QJsonValue("   ") << "fallback";
        QTest::newRow("map without a name") << QJsonValue(QJsonObject{{"id", 4}}) << "fallback";
    }
    void displayText() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(programmeDisplayText(value, QStringLiteral("fallback")), expected);
    }

    void linkTasks() {
        const auto tasks = programmeActionLinkTasks(QStringLiteral(R"({"tasks":[
            {"id":7,"name":" First "}, {"id":"7","name":"Second"}, {"id":"8","name":"Sec","type":"Section"},
            {"id":"9","task_name":"Clad","actual":"55.9","type":"milestone"},
            {"id":"10","taskName":"Roof","actual":140},
            {"id":"11","name":"Paint","actual":"n/a"}, {"id":"","name":"Blank id"}, {"id":"12"}, "not a row"]})"),
                                                    QStringLiteral("p1"));
        QVERIFY(tasks.has_value());
        // Four of nine entries remain: 7, 9, 10 and 11. The number 7 and the text "7" are one id
        // and the first entry keeps it; the section, the blank id, the entry without a name and
        // the bare string drop out.
        QCOMPARE(tasks->size(), 4);
        QCOMPARE(tasks->at(0).id, QStringLiteral("7"));
        QCOMPARE(tasks->at(0).taskName, QStringLiteral("First"));
        QCOMPARE(tasks->at(0).projectId, QStringLiteral("p1"));
        QCOMPARE(tasks->at(0).taskType, QStringLiteral("task"));
        // Progress loses its decimals (55.9 gives 55), stops at 100 (140 gives 100) and is 0 for
        // text that is not a number.
        QCOMPARE(tasks->at(1).progressPercentage, 55);
        QCOMPARE(tasks->at(1).taskType, QStringLiteral("milestone"));
        QCOMPARE(tasks->at(2).progressPercentage, 100);
        QCOMPARE(tasks->at(3).progressPercentage, 0);
        QCOMPARE(tasks->at(3).status, QStringLiteral("not_started"));

        // No value means the document holds no list of tasks. An empty list, checked last, is a
        // real answer with zero tasks, and callers can tell the two apart.
        QCOMPARE(programmeActionLinkTasks(QStringLiteral("[]"), "p1"), std::nullopt);
        QCOMPARE(programmeActionLinkTasks(QStringLiteral(" "), "p1"), std::nullopt);
        QCOMPARE(programmeActionLinkTasks(QStringLiteral("{\"tasks\":{}}"), "p1"), std::nullopt);
        QCOMPARE(programmeActionLinkTasks(QStringLiteral("{\"tasks\":[]}"), "p1")->size(), 0);
    }

    void databaseTaskIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("kept");
        QTest::newRow("state row id") << "7" << false;
        QTest::newRow("upper-case UUID") << "0F8FAD5B-D9CB-469F-A165-70867728950E" << true;
        QTest::newRow("leading space") << " 0f8fad5b-d9cb-469f-a165-70867728950e" << false;
        QTest::newRow("trailing text") << "0f8fad5b-d9cb-469f-a165-70867728950e-x" << false;
    }
    void databaseTaskIds() {
        QFETCH(QString, id);
        QFETCH(bool, kept);
        // A kept id comes back exactly as given, upper case included. The whole text must be a
        // UUID: a leading blank is not trimmed away and a tail is not cut off.
        QCOMPARE(programmeDatabaseTaskId(id), kept ? std::optional<QString>(id) : std::nullopt);
    }
};

PELLORIN_TEST_MAIN(TestProgrammeMovementsAndTexts)
#include "test_programme_movements_and_texts.moc"
