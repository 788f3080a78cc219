// The actual labour log and the additional future labour of a statement: the weeks the log lists,
// the dialogs' checks, and what a saved or deleted entry or forecast does to the model and its
// forecast.

#include "features/labour/domain/labour_tracking.h"

#include "features/labour/domain/labour_team_sheet_sync.h"

#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

namespace {

// Checks the labour tracking functions on small models built in each test, with a fixed today so
// that the current week does not move. Dialog input travels as a form of plain text fields, first
// through the acceptance checks and then through the save functions, which write an entry or an
// override into the model. The forecast tests then read the model back through
// labourForecastLines, so an override is judged by the lines it yields. The team sheet sync is
// used as well, to show that a deletion outlasts the next run.
const QString trackStatement = QStringLiteral("s1");
const QDate trackToday(2027, 5, 12); // the week of 10 May

// Hours and rate stay text, as typed, so that unreadable input can reach the check. The date is a
// Wednesday and the notes are padded with spaces, which lets the save test show that the week is
// moved to its Monday and the notes are trimmed.
LabourActualForm actualForm(const QString &trade, const QString &operative, const QString &hours, const QString &rate,
                            bool agency = false, const QString &agencyName = {}) {
    return {QDate(2027, 5, 12), trade, operative, hours, rate, agency, agencyName, QStringLiteral(" ref 12 ")};
}

LabourForecastForm forecastForm(const QString &trade, const QString &operatives, const QString &hours,
                                const QString &rate, bool agency = false, const QString &agencyName = {}) {
    return {QDate(2027, 5, 24), trade, operatives, hours, rate, agency, agencyName, QString()};
}

// Gives the first match, or null when there is none. The pointer refers into the caller's list, so
// it may be used only while that list lives and is unchanged.
const LabourForecastLine *lineFor(const QList<LabourForecastLine> &lines, const QDate &week, const QString &trade) {
    for (const LabourForecastLine &line : lines) {
        if (line.weekStart == week && line.tradeName == trade) {
            return &line;
        }
    }
    return nullptr;
}

class TestLabourTracking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The current week is always listed, newest first, each week once; entries sorted latest first.
    void theLogListsTheCurrentWeekAndEveryEntrysWeek() {
        // With no entries the list still holds one key, the Monday of today's week.
        QCOMPARE(labourActualWeekKeys({}, trackToday), QStringList{"2027-05-10"});
        ProjectLabourModel model;
        // Two entries share the week of 26 April, and one belongs to another statement, to be
        // filtered out with its week of 1 March.
        model.actualEntries = {labourEntry(trackStatement, QDate(2027, 4, 26), "Joiner", 8, 20),
                               labourEntry(trackStatement, QDate(2027, 5, 17), "Joiner", 8, 20),
                               labourEntry(QStringLiteral("s2"), QDate(2027, 3, 1), "Joiner", 8, 20),
                               labourEntry(trackStatement, QDate(2027, 4, 26), "Labourer", 8, 20)};
        const QList<LabourActualEntry> entries = labourStatementEntries(model, trackStatement);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).weekStart, QDate(2027, 5, 17));
        QCOMPARE(entries.at(1).tradeName, QStringLiteral("Joiner"));
        QCOMPARE(entries.at(2).tradeName, QStringLiteral("Labourer"));
        const QStringList keys = labourActualWeekKeys(entries, trackToday);
        // 10 May has no entry and is listed as the current week; 26 April has two and appears
        // once.
        QCOMPARE(keys, (QStringList{"2027-05-17", "2027-05-10", "2027-04-26"}));
        // No chosen week stays no chosen week; it is not replaced by the current one.
        QCOMPARE(labourActualWeekInForce(std::nullopt, keys, trackToday), std::nullopt);
        QCOMPARE(labourActualWeekInForce(QStringLiteral("2027-04-26"), keys, trackToday), QStringLiteral("2027-04-26"));
        // A week no longer listed (another statement chosen) reads as the current week.
        QCOMPARE(labourActualWeekInForce(QStringLiteral("2027-03-01"), keys, trackToday), QStringLiteral("2027-05-10"));
    }

    void theActualDialogChecksItsInput_data() {
        QTest::addColumn<LabourActualForm>("form");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("complete") << actualForm("Joiner", "Sam Lee", "37.5", "18") << true;
        // A rate may be 0, but the hours of an actual entry must be above 0.
        QTest::newRow("a rate of 0") << actualForm("Joiner", "Sam Lee", "8", "0") << true;
        QTest::newRow("no trade") << actualForm("  ", "Sam Lee", "8", "18") << false;
        QTest::newRow("no operative") << actualForm("Joiner", " ", "8", "18") << false;
        QTest::newRow("0 hours") << actualForm("Joiner", "Sam Lee", "0", "18") << false;
        // The comma is refused, not read as a decimal point or a thousands mark.
        QTest::newRow("hours with a comma") << actualForm("Joiner", "Sam Lee", "1,5", "18") << false;
        QTest::newRow("no rate") << actualForm("Joiner", "Sam Lee", "8", "") << false;
        // A name made of spaces counts as no name. It matters here because the agency flag is set;
        // the rows without the flag pass with an empty name.
        QTest::newRow("agency unnamed") << actualForm("Joiner", "Sam Lee", "8", "18", true, " ") << false;
        QTest::newRow("agency named") << actualForm("Joiner", "Sam Lee", "8", "18", true, "Hire Co") << true;
    }
    void theActualDialogChecksItsInput() {
        QFETCH(LabourActualForm, form);
        QFETCH(bool, accepted);
        QCOMPARE(labourActualFormAccepted(form), accepted);
    }

    void theForecastDialogChecksItsInput_data() {
        QTest::addColumn<LabourForecastForm>("form");
        QTest::addColumn<bool>("accepted");
        // Unlike the actual dialog, a forecast may have 0 hours, so a predicted line can be
        // overridden down to nothing.
        QTest::newRow("0 operatives, 0 hours, rate 0") << forecastForm("Joiner", "0", "0", "0") << true;
        // Operatives are counted in whole numbers.
        QTest::newRow("1.5 operatives") << forecastForm("Joiner", "1.5", "40", "18") << false;
        QTest::newRow("negative hours") << forecastForm("Joiner", "1", "-1", "18") << false;
        QTest::newRow("no rate") << forecastForm("Joiner", "1", "40", "x") << false;
        QTest::newRow("no trade") << forecastForm("", "1", "40", "18") << false;
        QTest::newRow("agency unnamed") << forecastForm("Joiner", "1", "40", "18", true) << false;
    }
    void theForecastDialogChecksItsInput() {
        QFETCH(LabourForecastForm, form);
        QFETCH(bool, accepted);
        QCOMPARE(labourForecastFormAccepted(form), accepted);
    }

    // The drop-down's items by character code, each once; a trade finds its role through the
    // compared form of the names.
    void tradesMatchRolesByTheirComparedName() {
        ProjectLabourModel model;
        model.roles = {labourRole("r1", "joiner"), labourRole("r2", "Site Manager"), labourRole("r3", "Joiner")};
        // The trade being edited is trimmed and added to the role names, so that its text can be
        // shown even without a role spelled that way. Capitals sort before small letters, which
        // puts joiner last, and Joiner and joiner remain two items because their text differs.
        QCOMPARE(labourTradeItems(model, " Agency Joiner "),
                 (QStringList{"Agency Joiner", "Joiner", "Site Manager", "joiner"}));
        QCOMPARE(labourTradeItems(model, "Joiner"), (QStringList{"Joiner", "Site Manager", "joiner"}));
        // The compared form drops the agency prefix and the case, so r1 and r3 both fit and the
        // first in the model wins, although r3 is spelled more closely.
        QCOMPARE(labourRoleForTrade(model, "Agency Joiner")->id, QStringLiteral("r1"));
        // The hyphen and the plural make no difference either.
        QCOMPARE(labourRoleForTrade(model, "site-managers")->id, QStringLiteral("r2"));
        QVERIFY(!labourRoleForTrade(model, "Scaffolder"));
    }

    // A changed team sheet entry keeps its id and key and goes to the end; a trade without a role
    // keeps its text; switching the agency off saves direct labour.
    void aSavedEntryIsMatchedToItsRoleAndKeepsItsKey() {
        ProjectLabourModel model;
        model.roles = {labourRole("r1", "Joiner", trackStatement, 20)};
        // Booked the way the sync does it, with 0 hours and a source key; the dialog is then used
        // to fill in the hours.
        LabourActualEntry booked =
            labourEntry(trackStatement, QDate(2027, 5, 10), "Joiner", 0, 20, QStringLiteral("r1"));
        booked.teamSheetSourceKey = QStringLiteral("s1:2027-05-10:p1:o1");
        model.actualEntries = {booked, labourEntry(trackStatement, QDate(2027, 5, 3), "Joiner", 8, 20)};
        // Passing the entry being edited makes this a change and not an addition: the count stays
        // at two. The agency flag is off, so the name Hire Co must not be saved.
        saveLabourActualEntry(model, trackStatement,
                              actualForm(" agency joiner ", " Sam Lee ", "37.5", "18.5", false, "Hire Co"), booked);
        QCOMPARE(model.actualEntries.size(), 2);
        // This reference is read only up to the next save, which appends to the same list and may
        // move its elements.
        const LabourActualEntry &saved = model.actualEntries.last();
        QCOMPARE(saved.id, booked.id);
        QCOMPARE(saved.teamSheetSourceKey, booked.teamSheetSourceKey);
        // The typed agency joiner is replaced by the name of the role it matched.
        QCOMPARE(saved.tradeName, QStringLiteral("Joiner"));
        QCOMPARE(saved.sourceRoleId, QStringLiteral("r1"));
        QCOMPARE(saved.operativeName, QStringLiteral("Sam Lee"));
        QCOMPARE(saved.hours, 37.5);
        QCOMPARE(saved.weekStart, QDate(2027, 5, 10));
        QCOMPARE(saved.agencyName, QString());
        QCOMPARE(saved.notes, QStringLiteral("ref 12"));

        // Without an entry to replace, a new one is made with an id of its own and no source key.
        saveLabourActualEntry(model, trackStatement, actualForm(" Scaffolder ", "Ann", "8", "20", true, " Hire Co "),
                              std::nullopt);
        const LabourActualEntry &added = model.actualEntries.last();
        QVERIFY(added.id.startsWith(QStringLiteral("labour-entry-")));
        QCOMPARE(added.tradeName, QStringLiteral("Scaffolder"));
        QVERIFY(!added.sourceRoleId);
        QVERIFY(!added.teamSheetSourceKey);
        QCOMPARE(added.agencyName, QStringLiteral("Hire Co"));
    }

    // A deleted team sheet entry stays away from that statement's sync, not from another's.
    void aDeletedTeamSheetEntryIsNotBookedAgain() {
        ProjectLabourModel model;
        model.projectId = QStringLiteral("p1");
        model.roles = {labourRole("r1", "Joiner", trackStatement, 20)};
        TeamSheetAssignment assignment;
        assignment.weekStart = QDate(2027, 5, 10);
        assignment.projectId = QStringLiteral("p1");
        assignment.operativeId = QStringLiteral("o1");
        assignment.operativeName = QStringLiteral("Sam Lee");
        assignment.jobDescription = QStringLiteral("Joiner");
        // An assignment without days would not be booked, and the test would have nothing to
        // delete.
        assignment.days = {1, 2};
        TeamSheetOperative operative;
        operative.id = QStringLiteral("o1");
        operative.resourceType = QStringLiteral("site_operative");
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek({assignment}, trackToday, model, {operative}, "p1",
                                                        trackStatement));
        // Besides removing the entry, the deletion must leave its source key excluded, or the sync
        // below would book the assignment again.
        QVERIFY(deleteLabourActualEntry(model, model.actualEntries.first().id));
        QVERIFY(model.actualEntries.isEmpty());
        QVERIFY(!deleteLabourActualEntry(model, QStringLiteral("gone")));
        QVERIFY(!syncTeamSheetToLabourActualsThroughWeek({assignment}, trackToday, model, {operative}, "p1",
                                                         trackStatement));
        // The key begins with the statement id, so the exclusion made for s1 does not match the
        // one for s2.
        QVERIFY(syncTeamSheetToLabourActualsThroughWeek({assignment}, trackToday, model, {operative}, "p1", "s2"));
        QVERIFY(model.archivedActualEntries.isEmpty());
    }

    // Overrides as the forecast shows them: another trade on a role's override stays under the
    // role; restoring it brings the predicted line back; an extra forecast goes with its line; an
    // override of a deleted role stands under its own trade.
    void overridesReplaceAndRestoreTheirLines() {
        ProjectLabourModel model;
        model.roles = {labourRole("r1", "Joiner", trackStatement, 20)};
        // Two commercial operatives in the week of 24 May give the forecast a predicted line to
        // override.
        model.roles[0].commercialWeeks[trackStatement].insert(labourWeek(QDate(2027, 5, 24), 2));
        const QList<QDate> weeks{QDate(2027, 5, 24)};
        // The line is copied before the temporary list it points into is destroyed at the end of
        // this statement.
        const LabourForecastLine predicted =
            *lineFor(labourForecastLines(model, trackStatement, weeks, trackToday), weeks[0], "Joiner");
        QVERIFY(!predicted.isOverride);

        // Handing over the predicted line ties the override to role r1, so it replaces that line
        // instead of standing beside it.
        saveLabourForecastOverride(model, trackStatement, forecastForm("Carpenter", "3", "30", "25"), predicted);
        QList<LabourForecastLine> lines = labourForecastLines(model, trackStatement, weeks, trackToday);
        QCOMPARE(lines.size(), 1);
        const LabourForecastLine manual = lines.first();
        QVERIFY(manual.isOverride);
        QCOMPARE(manual.tradeName, QStringLiteral("Joiner"));
        QCOMPARE(model.forecastOverrides.first().tradeName, QStringLiteral("Carpenter"));
        // Hours are for each operative: 3 operatives at 30 hours make 90, and 90 at a rate of 25
        // costs 2250.
        QCOMPARE(manual.hours, 90.0);
        QCOMPARE(manual.cost, 2250.0);

        // With no line given, the override belongs to no role and adds a line of its own.
        saveLabourForecastOverride(model, trackStatement, forecastForm("Plasterer", "1", "40", "15"), std::nullopt);
        lines = labourForecastLines(model, trackStatement, weeks, trackToday);
        const LabourForecastLine *extra = lineFor(lines, weeks[0], "Plasterer");
        QVERIFY(extra && extra->isOverride && !extra->sourceRoleId);
        // The pointer still holds after this call, since lines is a separate list and the deletion
        // works on the model.
        QVERIFY(deleteLabourForecastOverride(model, *extra));
        QVERIFY(!lineFor(labourForecastLines(model, trackStatement, weeks, trackToday), weeks[0], "Plasterer"));

        QVERIFY(deleteLabourForecastOverride(model, manual));
        QVERIFY(!deleteLabourForecastOverride(model, manual)); // already gone: nothing happens
        lines = labourForecastLines(model, trackStatement, weeks, trackToday);
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().isOverride);
        QCOMPARE(lines.first().cost, predicted.cost);

        // The earlier copy of the predicted line serves again, because it still names the role r1.
        saveLabourForecastOverride(model, trackStatement, forecastForm("Carpenter", "1", "40", "25"), predicted);
        // Without the role there is no role name to show, so the line falls back to the stored
        // trade Carpenter but keeps r1 as its source.
        model.roles.clear();
        lines = labourForecastLines(model, trackStatement, weeks, trackToday);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().tradeName, QStringLiteral("Carpenter"));
        QCOMPARE(lines.first().sourceRoleId, QStringLiteral("r1"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourTracking)
#include "test_labour_tracking.moc"
