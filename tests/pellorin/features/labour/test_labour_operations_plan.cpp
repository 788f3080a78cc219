// The operations plan of the labour model page: the weeks it shows, the planned working days, the
// days texts, and how adding, renaming and deleting labour types and saving a week change the model.

#include "features/labour/domain/labour_operations_plan.h"

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

using DateList = QList<QDate>;
using DayList = QList<int>;

namespace {

// All four dates are Mondays, the form in which weeks are stored and returned. 18 March and 1
// April leave 25 March out between them, which shows whether gaps get filled.
const QDate mar4(2024, 3, 4);
const QDate mar11(2024, 3, 11);
const QDate mar18(2024, 3, 18);
const QDate apr1(2024, 4, 1);

// Two programme weeks, 4 and 11 March 2024, worked Monday to Friday.
const QString twoWeekProgramme = QStringLiteral(R"({"tasks":[{"startDate":"2024-03-04","endDate":"2024-03-15"}]})");

// Data rows write "no programme" as an empty string; it is passed on as a missing state and not as
// empty JSON to be parsed.
LabourProgrammeCalendar calendarOf(const QString &state) {
    return LabourProgrammeCalendar::fromStateJson(state.isEmpty() ? std::nullopt : std::optional<QString>(state));
}

// Leaving out the forecast leaves it unset, so only the rows about the fallback to it need to name
// one.
Project datedProject(std::optional<QDate> start, std::optional<QDate> proposed, std::optional<QDate> forecast = {}) {
    Project project;
    project.id = QStringLiteral("p-ops");
    project.projectName = QStringLiteral("Kings Road");
    project.projectStartDate = start;
    project.proposedHandoverDate = proposed;
    project.forecastHandoverDate = forecast;
    return project;
}

// Needs no backend: each test builds a model in memory, calls the plan's functions on it and
// compares the result or the changed model. Slots ending in _data supply the rows for the slot of
// the same name.
class TestLabourOperationsPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows go down the order of precedence: the programme first, then the planning weeks, then
    // the weeks found in plans, entries and overrides, and last the project's dates. A source
    // further down counts only when those above it are empty.
    void projectWeeks_data() {
        QTest::addColumn<QString>("programme");
        QTest::addColumn<DateList>("planning");
        QTest::addColumn<DateList>("roleWeeks");
        QTest::addColumn<DateList>("entryWeeks");
        QTest::addColumn<Project>("project");
        QTest::addColumn<DateList>("expected");
        // Has no dates, so in the rows that use it the weeks can only come from the programme or
        // the model.
        const Project undated = datedProject(std::nullopt, std::nullopt);
        // 1 April and 18 March are set in the model, yet only the programme's own two weeks come
        // back.
        QTest::newRow("the programme wins over a role's other weeks")
            << twoWeekProgramme << DateList{apr1} << DateList{apr1, mar18} << DateList{} << undated
            << DateList{mar4, mar11};
        // 18 March is given twice and comes back once.
        QTest::newRow("planning weeks, sorted, without a programme")
            << QString() << DateList{mar18, mar4, mar18} << DateList{apr1} << DateList{} << undated
            << DateList{mar4, mar18};
        // 1 April becomes an entry and 4 March an override, while 18 March is a role's week. The
        // three are merged in date order, and the weeks of 11 and 25 March between them are not
        // filled in.
        QTest::newRow("plan, entry and override weeks")
            << QString() << DateList{} << DateList{mar18} << DateList{apr1, mar4} << undated
            << DateList{mar4, mar18, apr1};
        // Wednesday 6 March to Tuesday 19 March touches three weeks, and each is given by its
        // Monday: 4, 11 and 18 March.
        QTest::newRow("nothing but dates")
            << QString() << DateList{} << DateList{} << DateList{}
            << datedProject(QDate(2024, 3, 6), QDate(2024, 3, 19)) << DateList{mar4, mar11, mar18};
        // Reversed dates give no weeks; they are not swapped.
        QTest::newRow("hand-over before start") << QString() << DateList{} << DateList{} << DateList{}
                                                << datedProject(QDate(2024, 3, 19), QDate(2024, 3, 6)) << DateList{};
        // The end date is itself a Monday and its week still counts, so 4 to 11 March makes two
        // weeks.
        QTest::newRow("no proposed hand-over: the forecast one")
            << QString() << DateList{} << DateList{} << DateList{}
            << datedProject(QDate(2024, 3, 4), std::nullopt, QDate(2024, 3, 11)) << DateList{mar4, mar11};
        QTest::newRow("no end at all") << QString() << DateList{} << DateList{} << DateList{}
                                       << datedProject(QDate(2024, 3, 4), std::nullopt) << DateList{};
    }
    void projectWeeks() {
        QFETCH(QString, programme);
        QFETCH(DateList, planning);
        QFETCH(DateList, roleWeeks);
        QFETCH(DateList, entryWeeks);
        QFETCH(Project, project);
        QFETCH(DateList, expected);
        // The blank model comes with at least one role, which the loop below needs in order to
        // call first().
        ProjectLabourModel model = ProjectLabourModel::blank(project.id);
        model.planningWeeks = planning;
        for (const QDate &week : roleWeeks) {
            model.roles.first().weeks.insert(labourWeek(week, 2));
        }
        for (qsizetype i = 0; i < entryWeeks.size(); ++i) {
            // Even positions become entries and odd ones overrides, so a row with two dates covers
            // both lists.
            if (i % 2 == 0) {
                model.actualEntries.append(labourEntry(QStringLiteral("s"), entryWeeks.at(i), "Joiner", 8, 20));
            } else {
                model.forecastOverrides.append(
                    labourOverride(QStringLiteral("s"), entryWeeks.at(i), "Joiner", 1, 8, 20));
            }
        }
        QCOMPARE(labourProjectWeeks(model, calendarOf(programme), project), expected);
    }

    // Dates three years apart give two years of Mondays, from the start's Monday.
    void projectDatesGiveAtMost104Weeks() {
        const ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        // 7 March 2024 is a Thursday, so counting starts on Monday 4 March. Up to 7 March 2027
        // there would be 157 Mondays, and the limit cuts them to 104.
        const QList<QDate> weeks = labourProjectWeeks(model, {}, datedProject(QDate(2024, 3, 7), QDate(2027, 3, 7)));
        QCOMPARE(weeks.size(), 104);
        QCOMPARE(weeks.first(), mar4);
        // The 104th week lies 103 steps after the first, 721 days on, which is 23 February 2026.
        QCOMPARE(weeks.last(), mar4.addDays(7 * 103));
    }

    // The commercial view adds the statement's forecast weeks to the programme's.
    void theCommercialViewAddsTheStatementsWeeks() {
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        // The role has an operational week on 1 April and an extension week for s1 on 18 March,
        // both outside the programme's two weeks.
        model.roles.first().weeks.insert(labourWeek(apr1, 1));
        model.roles.first().commercialExtensionWeeks[QStringLiteral("s1")].insert(labourWeek(mar18, 1));
        const LabourProgrammeCalendar calendar = calendarOf(twoWeekProgramme);
        // Both weeks outside the programme join its own, in date order.
        QCOMPARE(labourProjectWeeks(model, calendar, {}, true, QStringLiteral("s1")),
                 (DateList{mar4, mar11, mar18, apr1}));
        // With the commercial view off the same model gives the programme's weeks alone, even
        // though a statement is named.
        QCOMPARE(labourProjectWeeks(model, calendar, {}, false, QStringLiteral("s1")), (DateList{mar4, mar11}));
    }

    void plannedWorkingDays_data() {
        QTest::addColumn<QString>("programme");
        QTest::addColumn<int>("roles");
        QTest::addColumn<DayList>("plannedDays");
        QTest::addColumn<int>("expected");
        // Six-day programme weeks: 4 and 11 March 2024.
        const QString sixDays =
            QStringLiteral(R"({"workingWeekDays":6,"tasks":[{"startDate":"2024-03-04","endDate":"2024-03-16"}]})");
        // Five days in each of two weeks make 10. The programme's sixth day is not counted,
        // because the role and not the programme decides here.
        QTest::newRow("a role without a plan counts Monday to Friday") << sixDays << 1 << DayList{} << 10;
        // Saturday and Sunday from the first role and Monday to Friday from the second cover all
        // seven days, so 7 x 2 = 14. A day worked by several roles counts once.
        QTest::newRow("a plan's weekend days join the other role's weekdays") << sixDays << 2 << DayList{6, 7} << 14;
        // With no role to go by, the programme's six days count: 6 x 2 = 12.
        QTest::newRow("no roles: the programme's days") << sixDays << 0 << DayList{} << 12;
        QTest::newRow("no roles, no programme: five a week") << QString() << 0 << DayList{} << 10;
    }
    void plannedWorkingDays() {
        QFETCH(QString, programme);
        QFETCH(int, roles);
        QFETCH(DayList, plannedDays);
        QFETCH(int, expected);
        // Starts from a model without roles instead of the blank one, since the number of roles is
        // what the rows vary.
        ProjectLabourModel model;
        for (int i = 0; i < roles; ++i) {
            model.roles.append(labourRole(QStringLiteral("r%1").arg(i), QStringLiteral("Role %1").arg(i)));
        }
        // Rows that plan days must have at least one role, as first() needs one.
        if (!plannedDays.isEmpty()) {
            // The first role works only these days in the first week; the second has no plan.
            model.roles.first().weeks.insert(labourWeek(mar4, 2, plannedDays));
            // The same days are planned for the second week, so each of the two weeks comes to
            // seven days.
            model.roles.first().weeks.insert(labourWeek(mar11, 2, plannedDays));
        }
        QCOMPARE(labourPlannedWorkingDays(model, calendarOf(programme), {mar4, mar11}), expected);
    }

    void daysText_data() {
        QTest::addColumn<DayList>("days");
        QTest::addColumn<QString>("text");
        // Sunday comes first in the list, so the text must not depend on the order the days are
        // given in.
        QTest::newRow("every day") << DayList{7, 1, 2, 3, 4, 5, 6} << QStringLiteral("MON\u2013SUN");
        QTest::newRow("Monday to Saturday") << DayList{1, 2, 3, 4, 5, 6} << QStringLiteral("MON\u2013SAT");
        QTest::newRow("Monday to Friday") << DayList{1, 2, 3, 4, 5} << QStringLiteral("MON\u2013FRI");
        // The days are put in week order before they are written: 5, 1, 3 reads Monday, Wednesday,
        // Friday.
        QTest::newRow("Monday, Wednesday, Friday") << DayList{5, 1, 3} << QStringLiteral("M \u00B7 W \u00B7 F");
        // Two days in a row are still listed singly, and Saturday and Sunday share the letter S.
        QTest::newRow("weekend") << DayList{6, 7} << QStringLiteral("S \u00B7 S");
        // The unbroken run from Monday to Friday is not shortened once Sunday follows it after a
        // gap; all six days are listed.
        QTest::newRow("weekdays and Sunday")
            << DayList{1, 2, 3, 4, 5, 7} << QStringLiteral("M \u00B7 T \u00B7 W \u00B7 T \u00B7 F \u00B7 S");
        QTest::newRow("none") << DayList{} << QString();
    }
    void daysText() {
        QFETCH(DayList, days);
        QFETCH(QString, text);
        QCOMPARE(labourDaysText(days), text);
    }

    // Added in the operations view after pricing in two statements, a type gets an empty plan in
    // both, so they do not take over its operational weeks; in the commercial view the statement's
    // plan is ensured. A blank name adds nothing.
    void addingALabourType() {
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        // The plan is empty, but its key is what marks the role as priced in s1, and addLabourRole
        // takes the statements for a new type from such keys.
        model.roles.first().commercialWeeks.insert(QStringLiteral("s1"), {});
        model.roles.first().commercialWeeks.insert(QStringLiteral("s2"), {});
        // Returns no id, and the next check shows that the model did not grow either.
        QVERIFY(!addLabourRole(model, QStringLiteral("   "), false, QStringLiteral("s1")));
        QCOMPARE(model.roles.size(), 1);

        // The name is stored without the spaces around it. No statement is named, so both plans
        // below come from the other role.
        const std::optional<QString> id = addLabourRole(model, QStringLiteral("  Scaffolder "), false, QString());
        QVERIFY(id);
        const LabourRolePlan *added = model.roleById(*id);
        QCOMPARE(added->name, QStringLiteral("Scaffolder"));
        QCOMPARE(added->commercialWeeks.keys(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")}));
        QVERIFY(added->commercialWeeks.value(QStringLiteral("s1")).isEmpty());

        ProjectLabourModel priced;
        // The only planning week, and so the one from which the baseline end of s3 is set below.
        priced.planningWeeks = {mar4};
        const std::optional<QString> commercialId =
            addLabourRole(priced, QStringLiteral("Labourer"), true, QStringLiteral("s3"));
        // The role gets a plan for s3 although no other role in this model had one.
        QVERIFY(priced.roleById(*commercialId)->commercialWeeks.contains(QStringLiteral("s3")));
        QCOMPARE(priced.commercialBaselineEnds.value(QStringLiteral("s3")), QStringLiteral("2024-03-04"));
    }

    // Renaming to blanks keeps the name; deleting takes the type's plans and keeps the entries.
    void renamingAndDeleting() {
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), QStringLiteral("s1"), 30),
                       labourRole(QStringLiteral("r2"), QStringLiteral("Labourer"))};
        model.actualEntries = {labourEntry(QStringLiteral("s1"), mar4, "Joiner", 8, 30, QStringLiteral("r1"))};
        model.forecastOverrides = {
            labourOverride(QStringLiteral("s1"), mar4, "Joiner", 1, 8, 30, QStringLiteral("r1"))};
        // Spaces alone trim to nothing, so the old name stays; the next call shows that a real
        // name is trimmed as well.
        renameLabourRole(model, QStringLiteral("r1"), QStringLiteral("  "));
        QCOMPARE(model.roles.first().name, QStringLiteral("Joiner"));
        renameLabourRole(model, QStringLiteral("r1"), QStringLiteral(" Carpenter "));
        QCOMPARE(model.roles.first().name, QStringLiteral("Carpenter"));
        QVERIFY(removeLabourRole(model, QStringLiteral("r1")));
        // The result tells whether a role was removed, so a second call with the same id gives
        // false.
        QVERIFY(!removeLabourRole(model, QStringLiteral("r1")));
        QCOMPARE(model.roles.size(), 1);
        // The entry carries the id r1 and stays although that role no longer exists, so code
        // reading entries must cope with an id that has no role.
        QCOMPARE(model.actualEntries.size(), 1);
        QCOMPARE(model.forecastOverrides.size(), 1);
    }

    void weekDialogFigures_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three on five days") << "3" << 5 << "3 operatives \u00D7 5 days = 15 operative days";
        // No days does not mean no allowance: the product is still written out, as 0.
        QTest::newRow("three on no days") << "3" << 0 << "3 operatives \u00D7 0 days = 0 operative days";
        // The text must be a whole number. "2.5" is not rounded or cut to 2 but read as 0.
        QTest::newRow("a decimal reads 0") << "2.5" << 5 << "No allowance this week.";
        QTest::newRow("letters read 0") << "two" << 5 << "No allowance this week.";
        QTest::newRow("empty reads 0") << "" << 5 << "No allowance this week.";
        // Only a quantity of 0 gives the "No allowance" text. A negative one is multiplied as it
        // is, -2 x 5 = -10; saving it would remove the week, as savingAWeek shows.
        QTest::newRow("negative shows its product") << "-2" << 5 << "-2 operatives \u00D7 5 days = -10 operative days";
    }
    void weekDialogFigures() {
        QFETCH(QString, typed);
        QFETCH(int, days);
        QFETCH(QString, summary);
        // The typed text goes through the parser and then the summary, so each row covers the two
        // together.
        QCOMPARE(labourWeekSummary(labourOperativesFromText(typed), days), summary);
    }

    // Saved quantities are capped at 999; 0 or fewer removes the week; the chosen days are kept,
    // none included.
    void savingAWeek_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<DayList>("days");
        QTest::addColumn<int>("stored"); // -1: no entry
        QTest::newRow("capped") << 1500 << DayList{1, 2, 3, 4, 5} << 999;
        // An empty list of days is stored as empty and not replaced by Monday to Friday.
        QTest::newRow("no days") << 3 << DayList{} << 3;
        QTest::newRow("zero removes") << 0 << DayList{1} << -1;
        QTest::newRow("negative removes") << -4 << DayList{1} << -1;
    }
    void savingAWeek() {
        QFETCH(int, quantity);
        QFETCH(DayList, days);
        QFETCH(int, stored);
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"))};
        // The week exists beforehand with 2 operatives, so a removal can be told from an edit that
        // did nothing.
        model.roles.first().weeks.insert(labourWeek(mar4, 2));
        // The edit names Wednesday 6 March, but it must land on the week of Monday 4 March. The
        // call returns true for removals too, as these also change the model.
        QVERIFY(applyLabourWeekEdit(model, {QStringLiteral("r1"), mar4.addDays(2), quantity, days}, false, QString(),
                                    false));
        // The lookup gives null for a missing week, which the next line turns into the -1 of the
        // data rows.
        const LabourWeekPlan *plan = model.roles.first().weeks.find(mar4);
        QCOMPARE(plan ? plan->quantity : -1, stored);
        if (plan) {
            QCOMPARE(plan->workingDays, days);
            QCOMPARE(plan->weekStart, mar4);
        }
        // An id that matches no role changes nothing and returns false.
        QVERIFY(!applyLabourWeekEdit(model, {QStringLiteral("gone"), mar4, 1, days}, false, QString(), false));
    }

    // In the commercial view a week after the baseline end goes to the extension plan and is marked
    // reviewed with the operational week it was offered as; other weeks go to the statement's plan.
    void savingACommercialWeek() {
        const QString s1 = QStringLiteral("s1");
        ProjectLabourModel model;
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), s1, 30)};
        model.roles.first().weeks.insert(labourWeek(mar4, 2));
        // This operational week lies after the baseline end set below, so it is offered to the
        // statement as an extension.
        model.roles.first().weeks.insert(labourWeek(mar18, 4));
        // The end is the Monday of the last baseline week. 4 March equals it and still belongs to
        // the baseline, while 18 March is past it.
        model.commercialBaselineEnds.insert(s1, QStringLiteral("2024-03-04"));
        QVERIFY(applyLabourWeekEdit(model, {QStringLiteral("r1"), mar4, 3, {1, 2, 3}}, true, s1, false));
        QCOMPARE(model.roles.first().commercialWeeks.value(s1).find(mar4)->quantity, 3);
        QCOMPARE(model.roles.first().weeks.find(mar4)->quantity, 2); // the operational plan stays
        QVERIFY(isLabourExtensionWeek(model, s1, mar18));

        // Five operatives are saved for a week whose operational plan has four; the two numbers
        // differ so that the review mark below shows which one it holds.
        QVERIFY(applyLabourWeekEdit(model, {QStringLiteral("r1"), mar18, 5, {1, 2, 3, 4, 5}}, true, s1, true));
        QCOMPARE(model.roles.first().commercialExtensionWeeks.value(s1).find(mar18)->quantity, 5);
        // An extension week must not turn up in the statement's baseline plan as well.
        QVERIFY(!model.roles.first().commercialWeeks.value(s1).contains(mar18));
        // The key joins statement, role and week. The value holds the operational quantity and
        // days as they were offered, so it begins with 4 and not with the 5 just saved.
        QCOMPARE(model.extensionReviews.value(s1 + QStringLiteral("|r1|2024-03-18")), QStringLiteral("4:1,2,3,4,5"));
        // 18 March was the only operational week past the baseline, and its review mark takes it
        // off the list of proposals.
        QVERIFY(labourExtensionProposals(model, s1).isEmpty());
    }

    // Weeks laid out from the dates become the model's planning weeks at the first edit, once.
    void theShownWeeksAreKept() {
        ProjectLabourModel model;
        // An empty list is not kept, so a later call can still set the weeks.
        QVERIFY(!keepLabourPlanningWeeks(model, {}));
        // Given in reverse order, the weeks are stored sorted.
        QVERIFY(keepLabourPlanningWeeks(model, {mar11, mar4}));
        QCOMPARE(model.planningWeeks, (DateList{mar4, mar11}));
        // Weeks that are already set are neither replaced nor added to, and the result says that
        // nothing changed.
        QVERIFY(!keepLabourPlanningWeeks(model, {apr1}));
        QCOMPARE(model.planningWeeks, (DateList{mar4, mar11}));
    }

    // The dialog opens on the plan's own figures, or on the programme's days for an empty week.
    void theWeekDialogStart() {
        LabourRolePlan role = labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"));
        role.weeks.insert(labourWeek(mar4, 2, {1, 2, 6}));
        const LabourProgrammeCalendar sixDays = calendarOf(
            QStringLiteral(R"({"workingWeekDays":6,"tasks":[{"startDate":"2024-03-04","endDate":"2024-03-16"}]})"));
        // The programme works six days, but the week has a plan, so its own days are shown.
        QCOMPARE(labourWeekDialogStart(role, mar4, sixDays, false, QString()).workingDays, (DayList{1, 2, 6}));
        // 11 March has no plan: the quantity starts at 0 and the days are those of the six-day
        // programme.
        const LabourWeekPlan empty = labourWeekDialogStart(role, mar11, sixDays, false, QString());
        QCOMPARE(empty.quantity, 0);
        QCOMPARE(empty.workingDays, (DayList{1, 2, 3, 4, 5, 6}));
        // Without a programme an empty week falls back to Monday to Friday.
        QCOMPARE(labourWeekDialogStart(role, mar18, {}, false, QString()).workingDays, (DayList{1, 2, 3, 4, 5}));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourOperationsPlan)
#include "test_labour_operations_plan.moc"
