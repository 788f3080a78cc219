// Team-sheet assignments turned into labour actual entries: which assignments become entries, the
// role and rate they are booked at, the source key that stops them coming back, and runs repeated
// over the same sheet or for another statement.

#include "features/labour/domain/labour_team_sheet_sync.h"

#include "labour_fixtures.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

// Runs hand-built team sheet assignments through syncTeamSheetToLabourActualsThroughWeek and
// checks the entries it appends to a project labour model. The small builders at the top supply an
// assignment, the operatives and the roles, and sheetDescribe flattens an entry to one string so
// that a table row can state the whole result. One test gives a fresh model a single assignment
// for each row. The other keeps one model through several runs, so the order of its steps and the
// running entry counts depend on each other.
Q_DECLARE_METATYPE(pellorin::TeamSheetAssignment)

namespace {

const QString sheetProject = QStringLiteral("p1");
const QString sheetMain = QStringLiteral("main-works");
const QDate sheetThrough(2025, 6, 11); // a Wednesday: the week of Monday 9 June

// The defaults describe an assignment that is booked: a week within the through date, three days
// and the right project. A row that expects no entry changes what it needs to and leaves the rest
// valid. The operative's name is Sam Lee whatever the id, which differs from the name in the
// operative records.
TeamSheetAssignment sheetAssignment(const QString &job, const QString &operativeId = QStringLiteral("op1"),
                                    const QDate &week = QDate(2025, 6, 9), QList<int> days = {1, 2, 3},
                                    const QString &projectId = sheetProject) {
    TeamSheetAssignment assignment;
    assignment.weekStart = week;
    assignment.projectId = projectId;
    assignment.operativeId = operativeId;
    assignment.operativeName = QStringLiteral("Sam Lee");
    assignment.jobDescription = job;
    assignment.days = TeamSheetDaySet::fromList(days);
    assignment.comments = QStringLiteral("Brought own tools");
    return assignment;
}

// Every record has the job Joiner, so a result with another trade, or none for Scaffolder, shows
// that the trade is taken from the assignment and not from this record.
TeamSheetOperative sheetOperative(const QString &id, const QString &resourceType,
                                  std::optional<QString> agencyName = std::nullopt) {
    TeamSheetOperative operative;
    operative.id = id;
    operative.name = QStringLiteral("Operative ") + id;
    operative.jobDescription = QStringLiteral("Joiner");
    operative.resourceType = resourceType;
    operative.agencyName = agencyName;
    return operative;
}

// The order of the roles matters, because the first one whose compared name fits is used. Joiner
// at 22.5 stands before Agency Joiner at 99, so a wrong pick shows in the rate. The Labour role is
// built without a statement and so has no costing.
ProjectLabourModel sheetModel() {
    ProjectLabourModel model = ProjectLabourModel::blank(sheetProject);
    model.roles = {labourRole(QStringLiteral("sm"), QStringLiteral("Site Managers"), sheetMain, 35),
                   labourRole(QStringLiteral("joiner"), QStringLiteral("Joiner"), sheetMain, 22.5),
                   labourRole(QStringLiteral("agency-joiner"), QStringLiteral("Agency Joiner"), sheetMain, 99),
                   labourRole(QStringLiteral("labour"), QStringLiteral("Labour"))};
    return model;
}

// The ids op4 and op9, used by some assignments, are left out on purpose of this list: an
// operative without a record is still booked. The two op3 records differ in agency name, which
// tells which of them was used.
const QList<TeamSheetOperative> sheetOperatives{
    sheetOperative(QStringLiteral("op1"), QStringLiteral("site_operative")),
    sheetOperative(QStringLiteral("op2"), QStringLiteral("agency_labour"), QStringLiteral("Hire Co")),
    sheetOperative(QStringLiteral("op3"), QStringLiteral("site_operative"), QStringLiteral("Old Agency")),
    sheetOperative(QStringLiteral("op3"), QStringLiteral("site_manager"), QStringLiteral("Crew Ltd")), // replaces it
};

// "role|trade|week|rate|hours|agency name|notes|key" of an entry.
QString sheetDescribe(const LabourActualEntry &entry) {
    // A dash marks a missing role or key, while an empty agency name leaves two bars side by side.
    // The entry's id is left out because its ending is not fixed; the test checks its prefix
    // instead.
    return QStringList{entry.sourceRoleId.value_or(QStringLiteral("-")),
                       entry.tradeName,
                       labourWeekKey(entry.weekStart),
                       QString::number(entry.hourlyRate),
                       QString::number(entry.hours),
                       entry.agencyName,
                       entry.notes,
                       entry.teamSheetSourceKey.value_or(QStringLiteral("-"))}
        .join(u'|');
}

class TestLabourTeamSheetSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void assignmentToEntry_data() {
        // A column type must be known to Qt's meta-type system, which is what the declaration at
        // the top of the file provides for the assignment.
        QTest::addColumn<TeamSheetAssignment>("assignment");
        QTest::addColumn<QString>("entry"); // empty: no entry

        // Follows the hours in the expected text: the first two bars enclose an empty agency name,
        // then come the notes and the bar before the key.
        const QString notes = QStringLiteral("||Brought own tools|");
        // The assignment is stored under Wednesday 11 June. The entry's week is moved back to
        // Monday 9 June, but the key keeps the 11th. The key reads statement, stored date,
        // project, operative, and the spaces around the job are trimmed.
        QTest::newRow("booked to the role at its rate, keyed by the stored date")
            << sheetAssignment(" Joiner ", "op1", QDate(2025, 6, 11))
            << "joiner|Joiner|2025-06-09|22.5|0||Brought own tools|main-works:2025-06-11:p1:op1";
        QTest::newRow("site manager booked to site managers")
            << sheetAssignment("Site Manager")
            << "sm|Site Managers|2025-06-09|35|0" + notes + "main-works:2025-06-09:p1:op1";
        QTest::newRow("first role of the trade: agency joiner compares as joiner")
            << sheetAssignment("Agency Joiner")
            << "joiner|Joiner|2025-06-09|22.5|0" + notes + "main-works:2025-06-09:p1:op1";
        QTest::newRow("blank job is labour, a role without costing gives rate 0")
            << sheetAssignment("  ") << "labour|Labour|2025-06-09|0|0" + notes + "main-works:2025-06-09:p1:op1";
        QTest::newRow("an earlier week") << sheetAssignment("Joiner", "op1", QDate(2025, 5, 26))
                                         << "joiner|Joiner|2025-05-26|22.5|0" + notes + "main-works:2025-05-26:p1:op1";
        QTest::newRow("unknown operative still booked, no agency name")
            << sheetAssignment("Joiner", "op9")
            << "joiner|Joiner|2025-06-09|22.5|0" + notes + "main-works:2025-06-09:p1:op9";
        // The name comes from the second op3 record; Old Agency here would mean that the first one
        // was used.
        QTest::newRow("known operative's agency name, the later record winning")
            << sheetAssignment("Joiner", "op3")
            << "joiner|Joiner|2025-06-09|22.5|0|Crew Ltd|Brought own tools|"
               "main-works:2025-06-09:p1:op3";
        QTest::newRow("no role of the trade") << sheetAssignment("Scaffolder") << QString();
        QTest::newRow("agency operative") << sheetAssignment("Joiner", "op2") << QString();
        QTest::newRow("after the through week") << sheetAssignment("Joiner", "op1", QDate(2025, 6, 16)) << QString();
        QTest::newRow("no days") << sheetAssignment("Joiner", "op1", QDate(2025, 6, 9), {}) << QString();
        QTest::newRow("another project") << sheetAssignment("Joiner", "op1", QDate(2025, 6, 9), {1},
                                                            QStringLiteral("p2"))
                                         << QString();
        QTest::newRow("training row") << sheetAssignment("Joiner", "op1", QDate(2025, 6, 9), {1},
                                                         QString::fromLatin1(team_plan::trainingProjectId))
                                      << QString();
        QTest::newRow("sick-leave row") << sheetAssignment("Joiner", "op1", QDate(2025, 6, 9), {1},
                                                           QString::fromLatin1(team_plan::sickLeaveProjectId))
                                        << QString();
    }
    void assignmentToEntry() {
        QFETCH(TeamSheetAssignment, assignment);
        QFETCH(QString, entry);
        ProjectLabourModel model = sheetModel();
        // Returns whether anything was added, and changes the model in place.
        const bool added = syncTeamSheetToLabourActualsThroughWeek({assignment}, sheetThrough, model, sheetOperatives,
                                                                   sheetProject, sheetMain);
        QCOMPARE(added, !entry.isEmpty());
        QCOMPARE(model.roles.size(), 4); // no role is ever made
        QStringList entries;
        for (const LabourActualEntry &made : model.actualEntries) {
            entries.append(sheetDescribe(made));
            QVERIFY(made.id.startsWith(QStringLiteral("labour-entry-")));
            // Holds for the op3 row too: an agency name on a site manager's record does not make
            // the entry agency labour. Operatives of the type agency_labour get no entry at all.
            QVERIFY(!made.isAgency);
            QCOMPARE(made.operativeName, QStringLiteral("Sam Lee"));
            QCOMPARE(made.statementId, sheetMain);
        }
        // Comparing whole lists also catches a second entry made from the same assignment.
        QCOMPARE(entries, entry.isEmpty() ? QStringList() : QStringList{entry});
    }

    void repeatedRuns() {
        ProjectLabourModel model = sheetModel();
        const QList<TeamSheetAssignment> sheet{sheetAssignment("Joiner"),
                                               sheetAssignment("Joiner", "op1", QDate(2025, 6, 16)),
                                               sheetAssignment("Labour", "op4")};
        // The through date lies in the week of 9 June, so the assignment of 16 June waits and two
        // of the three are booked.
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek(sheet, sheetThrough, model, sheetOperatives, sheetProject,
                                                        sheetMain));
        QCOMPARE(model.actualEntries.size(), 2);
        // The same sheet again adds nothing.
        QVERIFY(!syncTeamSheetToLabourActualsThroughWeek(sheet, sheetThrough, model, sheetOperatives, sheetProject,
                                                         sheetMain));
        QCOMPARE(model.actualEntries.size(), 2);
        // Its week reached, the later assignment comes in.
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek(sheet, QDate(2025, 6, 22), model, sheetOperatives, sheetProject,
                                                        sheetMain));
        QCOMPARE(model.actualEntries.size(), 3);
        // Another statement has entries of its own for the same assignments.
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek(sheet, QDate(2025, 6, 22), model, sheetOperatives, sheetProject,
                                                        QStringLiteral("loi-works")));
        // Three entries for each statement. The statement id is the first part of the key, so the
        // keys of the main works do not block these.
        QCOMPARE(model.actualEntries.size(), 6);
        QCOMPARE(model.actualEntries.at(3).hourlyRate, 0.0); // no costing for that statement

        // A deleted entry's key is excluded: it never comes back. Archived entries do not count.
        const LabourActualEntry deleted = model.actualEntries.takeFirst();
        model.excludedTeamSheetSourceKeys.insert(*deleted.teamSheetSourceKey);
        // With the first entry gone, this takes the next one of the main works, leaving four
        // active entries.
        const LabourActualEntry archived = model.actualEntries.takeFirst();
        model.archivedActualEntries.append(archived);
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek(sheet, QDate(2025, 6, 22), model, sheetOperatives, sheetProject,
                                                        sheetMain));
        // Four plus one: the archived assignment is booked again, while the deleted one is held
        // back by its key. Six would mean the exclusion was ignored, four that the archive was
        // counted.
        QCOMPARE(model.actualEntries.size(), 5);
        QCOMPARE(model.actualEntries.last().teamSheetSourceKey, archived.teamSheetSourceKey);
        QVERIFY(!syncTeamSheetToLabourActualsThroughWeek(sheet, QDate(2025, 6, 22), model, sheetOperatives,
                                                         sheetProject, sheetMain));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourTeamSheetSync)
#include "test_labour_team_sheet_sync.moc"
