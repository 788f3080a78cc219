// Row edits and the programme's three-way merge: a reason is asked for only once work has started
// on site, a recorded change carries linked movements to its successors, segment links survive
// removed segments, the dependency editor cuts loops, and rows created at once on two machines
// both survive a merge.

#include "model/programme/domain/planner_merge.h"
#include "features/planner/domain/planner_updates.h"

#include "core/values/canonical_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// 6 July 2026 is a Monday, so 11 and 12 July are a weekend, which the expected dates below step
// over.
QDate julyDay(int day) { return QDate(2026, 7, day); }

// Type and lag keep their defaults, which work as finish to start in these tests: the successor
// begins on the working day after its predecessor ends. Without the second argument the link
// refers to the whole row, with it to one segment, counted from 0.
TaskDependency followsFinishOf(qint64 predecessor, std::optional<int> predecessorSegment = std::nullopt) {
    TaskDependency link;
    link.predecessorId = predecessor;
    link.predecessorSegmentIndex = predecessorSegment;
    return link;
}

// Start on site (row 1) on Monday 6 July; A (2) -> B (3) -> C (4).
PlannerProgramme updatesProgramme() {
    PlannerProgramme programme;
    // The id doubles as the order. B runs from Friday 10 to Monday 13 July, which is two working
    // days and not four; the test of recorded changes relies on that length.
    const auto row = [](qint64 id, const QString &name, const QDate &start, const QDate &end) {
        return PlannerItem::make(id, name, QStringLiteral("Joinery"), ItemType::task, start, end, 0, id, 0xFFB7791F);
    };
    programme.tasks = {row(1, QStringLiteral("Start on Site"), julyDay(6), julyDay(6)),
                       row(2, QStringLiteral("A"), julyDay(7), julyDay(9)),
                       row(3, QStringLiteral("B"), julyDay(10), julyDay(13)),
                       row(4, QStringLiteral("C"), julyDay(14), julyDay(14))};
    programme.tasks[2].dependencies = {followsFinishOf(2)};
    programme.tasks[3].dependencies = {followsFinishOf(3)};
    programme.tasks[0].type = ItemType::milestone;
    return programme;
}

// Text that does not parse gives an empty object and no error, so a slip in the JSON of a test
// shows up as a mismatch.
QJsonObject objectOf(const char *json) { return QJsonDocument::fromJson(json).object(); }

// The row tests each take a new updatesProgramme() and change it, while the merge tests work on
// plain JSON. In that programme tasks.at(n) holds the row with id n + 1, so A is at 1, B at 2 and
// C at 3.
class TestPlannerUpdates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Row 1 puts the start on site on 6 July, and that day already counts. Being past it is not
    // enough: the dates must change, and the row must not be a section.
    void reasonNeededOnlyFromTheStartOnSite_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("moveDates");
        QTest::addColumn<bool>("section");
        QTest::addColumn<bool>("needed");
        QTest::newRow("before the start on site") << julyDay(3) << true << false << false;
        QTest::newRow("on the start-on-site day") << julyDay(6) << true << false << true;
        QTest::newRow("later") << julyDay(20) << true << false << true;
        QTest::newRow("renamed only") << julyDay(20) << false << false << false;
        QTest::newRow("a section") << julyDay(20) << true << true << false;
    }
    void reasonNeededOnlyFromTheStartOnSite() {
        QFETCH(QDate, today);
        QFETCH(bool, moveDates);
        QFETCH(bool, section);
        const PlannerProgramme programme = updatesProgramme();
        PlannerItem stored = programme.tasks.at(1);
        stored.type = section ? ItemType::section : ItemType::task;
        PlannerItem edited = stored;
        // The name changes in every case, so the renamed-only row proves that a new name alone
        // asks for no reason.
        edited.name = QStringLiteral("Renamed");
        if (moveDates) {
            edited.startDate = edited.startDate.addDays(1);
        }
        QTEST(shouldCaptureProgrammeMovement(programme, stored, edited, today), "needed");
    }

    void linkedRowDraggedLaterSnapsBack() {
        const PlannerProgramme programme = updatesProgramme();
        // The drag moves B by a week and keeps its length, but B follows A, which still ends on 9
        // July. taskUpdateCandidate applies the link, which puts B back on 10 July, and the
        // comparison with the stored row then finds nothing to explain.
        PlannerItem dragged = programme.tasks.at(2);
        dragged.startDate = julyDay(17);
        dragged.endDate = julyDay(20);
        const PlannerItem candidate = taskUpdateCandidate(programme, dragged);
        QCOMPARE(candidate.startDate, julyDay(10));
        QCOMPARE(candidate.endDate, julyDay(13));
        QVERIFY(!shouldCaptureProgrammeMovement(programme, programme.tasks.at(2), candidate, julyDay(20)));
    }

    void recordedChangeCarriesLinkedMovements() {
        PlannerProgramme programme = updatesProgramme();
        const PlannerItem stored = programme.tasks.at(1);
        PlannerItem edited = stored;
        edited.endDate = julyDay(14); // A finishes three working days later
        const PlannerItem candidate = taskUpdateCandidate(programme, edited);
        // A fixed time makes the id predictable, as it is built from the microseconds and the row
        // id. finishDeltaDays counts calendar days: from Thursday 9 to Tuesday 14 July is five,
        // although just three of them are working days.
        const Instant savedAt = Instant::fromUtcMicroseconds(1783000000123456);
        const ProgrammeMovement movement =
            programmeMovementFor(stored, candidate, QStringLiteral("  Late delivery  "), savedAt);
        QCOMPARE(movement.id, QStringLiteral("programme-move-1783000000123456-2"));
        QCOMPARE(movement.finishDeltaDays, 5);
        QCOMPARE(movement.reason, QStringLiteral("Late delivery"));
        QVERIFY(applyTaskUpdate(programme, candidate, {movement, {}}));
        // B keeps its two working days (Wednesday and Thursday), so C follows on the Friday.
        QCOMPARE(programme.tasks.at(2).startDate, julyDay(15));
        QCOMPARE(programme.tasks.at(2).endDate, julyDay(16));
        QCOMPARE(programme.tasks.at(3).startDate, julyDay(17));
        // One edit leaves three records, A's own first and then B and C along the chain. They
        // share savedAt, so the rest of the id tells them apart: C, the second linked row, ends in
        // -4-1.
        QCOMPARE(programme.programmeMovements.size(), 3);
        QCOMPARE(programme.programmeMovements.at(0), movement);
        QCOMPARE(programme.programmeMovements.at(1).taskId, 3);
        QCOMPARE(programme.programmeMovements.at(2).taskId, 4);
        QVERIFY(programme.programmeMovements.at(2).id.endsWith(QStringLiteral("-4-1")));
        QCOMPARE(programme.programmeMovements.at(2).changedAt, savedAt);

        // Without a reason the successors still move, and nothing is recorded.
        PlannerProgramme quiet = updatesProgramme();
        QVERIFY(applyTaskUpdate(quiet, candidate));
        QCOMPARE(quiet.tasks.at(3).startDate, julyDay(17));
        QVERIFY(quiet.programmeMovements.isEmpty());
        // An id that is not in the programme makes the update return false; it does not add a row.
        PlannerItem stranger = candidate;
        stranger.id = 77;
        QVERIFY(!applyTaskUpdate(quiet, stranger));
    }

    void removedSegmentKeepsLinksOnTheirBars() {
        PlannerProgramme programme = updatesProgramme();
        PlannerItem &split = programme.tasks[1];
        // Three kinds of segment link are set up: A's own link arrives at its middle segment, B
        // follows A's last one, and C follows A's middle one besides its plain link to B.
        split.segments = {{julyDay(7), julyDay(7), {}}, {julyDay(8), julyDay(8), {}}, {julyDay(9), julyDay(9), {}}};
        split.dependencies = {followsFinishOf(1)};
        split.dependencies.first().successorSegmentIndex = 1;
        programme.tasks[2].dependencies = {followsFinishOf(2, 2)};
        programme.tasks[3].dependencies = {followsFinishOf(3), followsFinishOf(2, 1)};
        PlannerItem edited = split;
        // With segment 1 gone, the old segment 2 is now number 1, so B's index drops from 2 to 1
        // and stays on the same bar. The two links to the removed segment are kept but lose their
        // index, and so refer to the whole row. The edit is made on a copy, so the stored row
        // still has the three segments to compare with.
        edited.segments.removeAt(1);
        QVERIFY(applyTaskUpdate(programme, edited));
        QCOMPARE(programme.tasks.at(1).dependencies.first().successorSegmentIndex, std::nullopt);
        QCOMPARE(programme.tasks.at(2).dependencies.first().predecessorSegmentIndex, std::optional<int>(1));
        QCOMPARE(programme.tasks.at(3).dependencies.at(1).predecessorSegmentIndex, std::nullopt);
        QCOMPARE(programme.tasks.at(3).dependencies.at(0), followsFinishOf(3));
    }

    void dependencyEditorCutsTheReverseLink() {
        PlannerProgramme programme = updatesProgramme();
        // A (2) is to follow C (4), which follows A through B: the editor cuts B's link to A.
        PlannerItem edited = programme.tasks.at(1);
        // Left alone, the new link would close a ring from 2 to 3 to 4 and back to 2, in which no
        // row could start first. The newest link wins, and B's older one is removed.
        edited.dependencies = dependencyEditorResult({followsFinishOf(4)});
        QVERIFY(applyTaskUpdate(programme, edited, {std::nullopt, edited.dependencies}));
        QVERIFY(programme.tasks.at(2).dependencies.isEmpty());
        QCOMPARE(programme.tasks.at(1).dependencies, QList<TaskDependency>{followsFinishOf(4)});

        // A row is not offered as its own predecessor, which leaves 1, 3 and 4. In the last check
        // the editor's result puts predecessor 3 before 9, although they are given the other way
        // round.
        const QList<PlannerItem> candidates = dependencyEditorCandidates(programme.tasks, programme.tasks.at(1));
        QCOMPARE(candidates.size(), 3);
        QCOMPARE(candidates.first().id, 1);
        QCOMPARE(dependencyEditorResult({followsFinishOf(9), followsFinishOf(3)}).first().predecessorId, 3);
    }

    void mergeKeepsRowsAddedOnBothSides() {
        const QJsonObject base = objectOf(R"({"nextId":3,"startOnSiteAnchorItemId":1,"tasks":[
            {"id":1,"name":"Start on Site"},{"id":2,"name":"Walls"}]})");
        const QJsonObject local = objectOf(R"({"nextId":5,"startOnSiteAnchorItemId":3,"collapsedSummaryIds":[3],
            "programmeMovements":[{"id":"m1","taskId":3}],
            "tasks":[{"id":1,"name":"Start on Site"},{"id":2,"name":"Walls","dependencies":[{"predecessorId":3}]},
            {"id":3,"name":"Local section"},{"id":4,"name":"Local task","sectionId":3,
             "dependencies":[{"predecessorId":3}]}]})");
        const QJsonObject remote = objectOf(R"({"nextId":4,"startOnSiteAnchorItemId":1,"tasks":[
            {"id":1,"name":"Start on Site"},{"id":2,"name":"Walls","endDate":"2026-07-10"},{"id":3,"name":"Remote task"}]})");
        // Both sides used id 3 for different new rows. The remote row keeps it, and the local one
        // moves to 5, which neither side has taken; local row 4 clashes with nothing and stays.
        // The result lists the shared rows first, then the remote addition, then the local ones.
        const QJsonObject merged = mergeProgrammeDocuments(base, local, remote).toObject();
        const QJsonArray rows = merged.value("tasks").toArray();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(2).toObject(), objectOf(R"({"id":3,"name":"Remote task"})"));
        // Walls: the server's new end and the local link, now to the renumbered local section.
        QCOMPARE(rows.at(1).toObject(),
                 objectOf(R"({"id":2,"name":"Walls","endDate":"2026-07-10","dependencies":[{"predecessorId":5}]})"));
        QCOMPARE(rows.at(3).toObject(), objectOf(R"({"id":5,"name":"Local section"})"));
        QCOMPARE(rows.at(4).toObject(), objectOf(R"({"id":4,"name":"Local task","sectionId":5,
            "dependencies":[{"predecessorId":5}]})"));
        // The renumbering has to reach each place that held the local 3: the section link and
        // dependencies above, and here the anchor, the collapsed list and the movement's taskId.
        // One left behind would point at the remote task. nextId ends at 6, beyond the highest id
        // in use.
        QCOMPARE(merged.value("startOnSiteAnchorItemId").toInteger(), 5);
        QCOMPARE(merged.value("collapsedSummaryIds").toArray(), QJsonArray{5});
        QCOMPARE(merged.value("programmeMovements").toArray().first().toObject().value("taskId").toInteger(), 5);
        QCOMPARE(merged.value("nextId").toInteger(), 6);
    }

    void mergeKeepsOneCopyOfARowAlreadySent() {
        // Row 2 went up with the last save (the base); since then this machine renamed it and
        // another moved it: still one row, with both changes.
        const QJsonObject base = objectOf(R"({"tasks":[{"id":2,"name":"B","end":"1"}]})");
        // Id 2 is in the base, so it is the same row on both sides and is merged member by member:
        // name differs from the base here and end differs there, so neither change displaces the
        // other.
        const QJsonObject local = objectOf(R"({"tasks":[{"id":2,"name":"B2","end":"1"}]})");
        const QJsonObject remote = objectOf(R"({"tasks":[{"id":2,"name":"B","end":"5"}]})");
        QCOMPARE(mergeProgrammeDocuments(base, local, remote).toObject(),
                 objectOf(R"({"tasks":[{"id":2,"name":"B2","end":"5"}]})"));
    }

    void mergeJoinsTheSameRowAddedTwice() {
        const QJsonObject base = objectOf(R"({"nextId":2,"tasks":[{"id":1,"name":"A"}]})");
        const QJsonObject both = objectOf(R"({"nextId":3,"tasks":[{"id":1,"name":"A"},{"id":2,"name":"B"}]})");
        // Row 2 is new on both sides, but with the same content, so it is joined and not
        // renumbered as in the clash above. nextId stays at 3.
        QCOMPARE(mergeProgrammeDocuments(base, both, both).toObject(), both);
    }

    void sharedMergeRules_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("merged");
        QTest::newRow("members from both sides") << R"({"a":1,"b":1})"
                                                 << R"({"a":2,"b":1})"
                                                 << R"({"a":1,"b":3})"
                                                 << R"({"a":2,"b":3})";
        // A deletion holds against a change on the other side: b is gone although the remote set
        // it to 5.
        QTest::newRow("deleted locally") << R"({"a":1,"b":1})"
                                         << R"({"a":1})"
                                         << R"({"a":1,"b":5})"
                                         << R"({"a":1})";
        QTest::newRow("unchanged locally gives the server's") << R"({"x":1})"
                                                              << R"({"x":1})"
                                                              << "[7]"
                                                              << "[7]";
        QTest::newRow("scalar over object") << R"({"x":1})"
                                            << "5"
                                            << R"({"x":2})"
                                            << "5";
        // The result follows the remote list, with local additions at the end: 1 with its local
        // text, 4, then 3. Row 2 is absent from the local list and unchanged remotely, so it goes.
        QTest::newRow("lists by id") << R"([{"id":1,"t":"a"},{"id":2,"t":"b"}])"
                                     << R"([{"id":1,"t":"c"},{"id":3,"t":"d"}])"
                                     << R"([{"id":2,"t":"b"},{"id":1,"t":"a"},{"id":4,"t":"e"}])"
                                     << R"([{"id":1,"t":"c"},{"id":4,"t":"e"},{"id":3,"t":"d"}])";
        // One element without an id is enough to stop matching by id. The list is then a single
        // value, and the remote's new row 2 does not come through.
        QTest::newRow("a list without ids: local wins") << R"([{"id":1}])"
                                                        << R"([{"id":1},{"x":2}])"
                                                        << R"([{"id":1},{"id":2}])"
                                                        << R"([{"id":1},{"x":2}])";
        QTest::newRow("row deleted on the server stays deleted") << R"({"tasks":[{"id":1,"n":"a"}]})"
                                                                 << R"({"tasks":[{"id":1,"n":"b"}]})"
                                                                 << R"({"tasks":[]})"
                                                                 << R"({"tasks":[]})";
    }
    void sharedMergeRules() {
        QFETCH(QString, base);
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QFETCH(QString, merged);
        // QJsonDocument takes an object or a list at the top level, so a bare 5 is wrapped in
        // brackets and taken out again. Both sides of the comparison go through canonicalJson and
        // are compared in the same form.
        const auto value = [](const QString &text) {
            return QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]").array().at(0);
        };
        QCOMPARE(canonicalJson(mergeProgrammeDocuments(value(base), value(local), value(remote))),
                 canonicalJson(value(merged)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerUpdates)
#include "test_planner_updates.moc"
