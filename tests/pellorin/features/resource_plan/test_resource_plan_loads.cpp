// The weekly resource plan's loads worked by hand: who is listed, what each week cell says and how
// many projects run at once, with leave and cover; and the rules of its dialogs.

#include "model/programme/domain/resource_plan.h"
#include "model/programme/domain/resource_plan_pdf_records.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {

// Monday 13 May 2024; offsets below count days from it (-1 is the Sunday before, 6 the Sunday).
const QDate planMonday = day(2024, 5, 13);

// "id person from to" with day offsets from the Monday; the person "-" means nobody. For the
// site-manager role a fifth field "A:0:2,B:3:5" gives the row's cover periods.
MasterProgrammeProjectRow weekRow(const QString &spec, ResourceRole role) {
    // Splits at single spaces, so a name must be one word and a doubled space would shift the
    // fields; at least four fields are needed. "a Sam 0 2" gives project "a", called "Project A",
    // run by Sam from Monday 13 to Wednesday 15 May.
    const QStringList parts = spec.split(QLatin1Char(' '));
    MasterProgrammeProjectRow row;
    row.project.id = parts.at(0);
    row.project.projectName = QStringLiteral("Project ") + parts.at(0).toUpper();
    row.project.workspaceId = QStringLiteral("w1");
    // "-" leaves the name unset, which is not the same as a text like "TBC": that one is kept as a
    // name and gets its own line.
    const std::optional<QString> person =
        parts.at(1) == QLatin1String("-") ? std::nullopt : std::optional<QString>(parts.at(1));
    // Only the field of the given role is filled. The allocated manager sits on the row itself,
    // the other three on its project. A role without a case here would leave the row with nobody.
    switch (role) {
    case ResourceRole::allocatedManager: row.allocatedManager = person; break;
    case ResourceRole::projectManager: row.project.projectManagerName = person; break;
    case ResourceRole::quantitySurveyor: row.project.quantitySurveyorName = person; break;
    case ResourceRole::siteManager: row.project.siteManagerName = person; break;
    }
    // Both dates count as days of the project: "0 2" is three days, and "6 6" would be the Sunday
    // alone.
    row.start = planMonday.addDays(parts.at(2).toInt());
    row.finish = planMonday.addDays(parts.at(3).toInt());
    if (parts.size() > 4) {
        // "Ann:0:2,Bo:3:6" becomes Ann from 13 to 15 May and Bo from 16 to 19 May. The list must
        // not contain spaces, as these would split it into further fields.
        for (const QString &cover : parts.at(4).split(QLatin1Char(','))) {
            const QStringList c = cover.split(QLatin1Char(':'));
            row.siteManagerCoverPeriods.append(
                {c.at(0), planMonday.addDays(c.at(1).toInt()), planMonday.addDays(c.at(2).toInt())});
        }
    }
    return row;
}

// "person from to [cover]" in the role.
ResourceLeavePeriod planLeave(const QString &spec, ResourceRole role) {
    // "Sam 2 4 Cat" is leave from 15 to 17 May covered by Cat. Without the fourth field the cover
    // stays unset, which is what the "AL!" cells are about.
    const QStringList parts = spec.split(QLatin1Char(' '));
    ResourceLeavePeriod period{resourceRoleName(role), parts.at(0), planMonday.addDays(parts.at(1).toInt()),
                               planMonday.addDays(parts.at(2).toInt()), std::nullopt};
    if (parts.size() > 3) {
        period.coverPersonName = parts.at(3);
    }
    return period;
}

// Keeps the order of the specs, and callers rely on it: availableCandidates takes the first row as
// the selected project.
QList<MasterProgrammeProjectRow> weekRows(const QStringList &specs, ResourceRole role) {
    QList<MasterProgrammeProjectRow> rows;
    for (const QString &spec : specs) {
        rows.append(weekRow(spec, role));
    }
    return rows;
}

// All periods get the one role given; the test of leave in another role calls planLeave itself.
QList<ResourceLeavePeriod> planLeaves(const QStringList &specs, ResourceRole role) {
    QList<ResourceLeavePeriod> leave;
    for (const QString &spec : specs) {
        leave.append(planLeave(spec, role));
    }
    return leave;
}

// Compares the name exactly, although the plan matches names without case, so it must be asked for
// the spelling the line shows. The pointer leads into the caller's list and is valid only while
// that list lives; it is null when no line has the name.
const ResourcePersonLoad *lineOf(const QList<ResourcePersonLoad> &loads, const QString &name) {
    for (const ResourcePersonLoad &load : loads) {
        if (load.name == name) {
            return &load;
        }
    }
    return nullptr;
}

// Keeps the order of the lines, so comparing the result checks the sorting as well as who is
// listed.
QStringList loadNames(const QList<ResourcePersonLoad> &loads) {
    QStringList names;
    for (const ResourcePersonLoad &load : loads) {
        names << load.name;
    }
    return names;
}

// Also in list order, so the comparisons in oneWeekCell cover the order of a week's projects.
QStringList projectIds(const QList<MasterProgrammeProjectRow> &rows) {
    QStringList ids;
    for (const MasterProgrammeProjectRow &row : rows) {
        ids << row.project.id;
    }
    return ids;
}

StaffCandidate candidateNamed(const QString &name) {
    StaffCandidate candidate;
    candidate.name = name;
    return candidate;
}

} // namespace

// addColumn and QFETCH pass these enums as meta-types. The macro has to stand at global scope,
// outside any namespace, and before the test class uses the types.
Q_DECLARE_METATYPE(pellorin::ResourceRole)
Q_DECLARE_METATYPE(pellorin::ResourceCellTone)

class TestResourcePlanLoads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void weeksStartOnTheMondayOfTheChosenDay_data() {
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QDate>("first");
        QTest::newRow("a Wednesday") << day(2024, 5, 15) << day(2024, 5, 13);
        QTest::newRow("a Monday") << day(2024, 5, 13) << day(2024, 5, 13);
        // Sunday 19 May belongs to the week that began six days earlier, not to the one starting
        // the next day.
        QTest::newRow("a Sunday") << day(2024, 5, 19) << day(2024, 5, 13);
        // 1 January 2025 is a Wednesday, so its week begins two days earlier, in the old year.
        QTest::newRow("across a year") << day(2025, 1, 1) << day(2024, 12, 30);
    }
    void weeksStartOnTheMondayOfTheChosenDay() {
        QFETCH(QDate, chosen);
        QFETCH(QDate, first);
        const QList<QDate> weeks = resourceWeeks(chosen);
        QCOMPARE(weeks.size(), 12);
        QCOMPARE(weeks.first(), first);
        // The twelfth week begins 11 × 7 = 77 days after the first: 13 May gives 29 July.
        QCOMPARE(weeks.last(), first.addDays(77));
    }

    // Every staff name of the role, then every name the rows carry, once each: "TBC" first and
    // "Unassigned" last, whether or not they are members.
    void peopleListed_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("names");
        // " ann " is trimmed, the empty name is dropped, and Bob, who is both staff and on a
        // project, gets one line. The names between "TBC" and "Unassigned" sort without case; a
        // plain character sort would put "ann" after "Zoe". Project p2 has nobody and brings in
        // "Unassigned".
        QTest::newRow("staff and project names")
            << ResourceRole::projectManager << QStringList{"Zoe", " ann ", "", "Bob"}
            << QStringList{"p1 Carl 0 3", "p2 - 0 3", "p3 TBC 0 3", "p4 Bob 9 12"}
            << QStringList{"TBC", "ann", "Bob", "Carl", "Zoe", "Unassigned"};
        // Where a row has cover periods, their names stand in for its site manager: Sam is not
        // listed. Project p3 has no periods, so its own manager Cal is.
        QTest::newRow("cover periods name the site managers")
            << ResourceRole::siteManager << QStringList{}
            << QStringList{"p1 Sam 0 20 Ann:0:9,Ben:10:20", "p2 - 0 3", "p3 Cal 0 3"}
            << QStringList{"Ann", "Ben", "Cal", "Unassigned"};
        // "Unassigned" is not a fixed line: with no project lacking a person, the list stays
        // empty.
        QTest::newRow("no staff, no projects")
            << ResourceRole::quantitySurveyor << QStringList{} << QStringList{} << QStringList{};
    }
    void peopleListed() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, staff);
        QFETCH(QStringList, rows);
        const auto loads = resourceLoads(weekRows(rows, role), resourceWeeks(planMonday), role, staff, {});
        // QTEST compares with the named column of the current data row, here the names in their
        // order.
        QTEST(loadNames(loads), "names");
        for (const ResourcePersonLoad &load : loads) {
            // A line has a cell for each of the twelve weeks, also for people without projects, so
            // weeks.first() and at(1) can be used on it in the tests below.
            QCOMPARE(load.weeks.size(), 12);
        }
    }

    // One person's first week: the cell's text and tone, the most projects on one day, and the
    // rows it carries. Offsets are days from Monday 13 May 2024.
    void oneWeekCell_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("leave");
        QTest::addColumn<QString>("person");
        // For a person not on leave the text counts the projects that touch the week, which can be
        // more than run on any one day.
        QTest::addColumn<QString>("text");
        QTest::addColumn<ResourceCellTone>("tone");
        // The most projects on a single day, as opposed to the number in the whole week. For a
        // site manager, two or more make the clash.
        QTest::addColumn<int>("concurrent");
        QTest::addColumn<QStringList>("projects");
        const auto sm = ResourceRole::siteManager;
        const auto pm = ResourceRole::projectManager;
        // Monday to Wednesday, then Thursday to Saturday: two projects in the week, but never more
        // than one on a day.
        QTest::newRow("back to back: no clash") << sm << QStringList{"a Sam 0 2", "b Sam 3 5"} << QStringList{} << "Sam"
                                                << "2" << ResourceCellTone::several << 1 << QStringList{"a", "b"};
        // End dates are inclusive, so offset 2 belongs to both projects and Wednesday carries two.
        QTest::newRow("both on Wednesday: clash")
            << sm << QStringList{"a Sam 0 2", "b Sam 2 5"} << QStringList{} << "Sam"
            << "2" << ResourceCellTone::clash << 2 << QStringList{"a", "b"};
        // The same dates as the clash above. The day count is still 2, but the tone stays
        // "several", as only site managers can clash.
        QTest::newRow("overlap is no clash for project managers")
            << pm << QStringList{"a Pam 0 2", "b Pam 2 5"} << QStringList{} << "Pam"
            << "2" << ResourceCellTone::several << 2 << QStringList{"a", "b"};
        QTest::newRow("one project") << pm << QStringList{"a Pam -30 30"} << QStringList{} << "Pam"
                                     << "1" << ResourceCellTone::single << 1 << QStringList{"a"};
        // Offset 6 is the last day of the week. With the next two rows this fixes the edges: a
        // project counts if it has even one day from Monday to Sunday.
        QTest::newRow("starts on the Sunday") << sm << QStringList{"a Sam 6 40"} << QStringList{} << "Sam"
                                              << "1" << ResourceCellTone::single << 1 << QStringList{"a"};
        QTest::newRow("ends on the Monday") << sm << QStringList{"a Sam -40 0"} << QStringList{} << "Sam"
                                            << "1" << ResourceCellTone::single << 1 << QStringList{"a"};
        // Offset -1 is the day before the week begins, so the project is not in the cell at all.
        QTest::newRow("ended the Sunday before") << sm << QStringList{"a Sam -40 -1"} << QStringList{} << "Sam"
                                                 << "0" << ResourceCellTone::none << 0 << QStringList{};
        // Leave that meets a project with no cover named gives "AL!" in place of the count. The
        // project stays on Sam's line, so the day count is still 1.
        QTest::newRow("leave without cover on a project")
            << sm << QStringList{"a Sam -10 30"} << QStringList{"Sam 0 6"} << "Sam"
            << "AL!" << ResourceCellTone::leaveClash << 1 << QStringList{"a"};
        // With a cover person the warning goes, and the number after the dot is the count of Sam's
        // projects; being covered does not take the project off his line.
        QTest::newRow("leave with cover") << sm << QStringList{"a Sam -10 30"} << QStringList{"Sam 0 6 Cat"} << "Sam"
                                          << "AL·1" << ResourceCellTone::onLeave << 1 << QStringList{"a"};
        // The project begins at offset 20, two weeks later, so nothing in this week needs cover
        // and plain "AL" is enough.
        QTest::newRow("leave without projects") << sm << QStringList{"a Sam 20 30"} << QStringList{"Sam 0 6"} << "Sam"
                                                << "AL" << ResourceCellTone::onLeave << 0 << QStringList{};
        // Cat covers Sam from Wednesday to Friday; the covered project counts on every day of it
        // inside the week, beside Cat's own Monday-Tuesday job.
        QTest::newRow("the cover person carries the project")
            << sm << QStringList{"a Sam -10 30", "b Cat 0 1"} << QStringList{"Sam 2 4 Cat"} << "Cat"
            << "2" << ResourceCellTone::clash << 2 << QStringList{"a", "b"};
        // Cover periods decide the days a site manager runs: Ann's two projects never meet.
        QTest::newRow("by the cover periods")
            << sm << QStringList{"a Sam 0 6 Ann:0:2,Bo:3:6", "b Sam 0 6 Ann:3:6"} << QStringList{} << "Ann"
            << "2" << ResourceCellTone::several << 1 << QStringList{"a", "b"};
        // The project says "pam" and the staff list "PAM": they share one line, which the test
        // looks up in the staff spelling.
        QTest::newRow("names compare without case") << pm << QStringList{"a pam 0 3"} << QStringList{} << "PAM"
                                                    << "1" << ResourceCellTone::single << 1 << QStringList{"a"};
    }
    void oneWeekCell() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, leave);
        QFETCH(QString, person);
        // The person is passed as the only staff name, so they have a line even when no project
        // names them.
        const auto loads =
            resourceLoads(weekRows(rows, role), resourceWeeks(planMonday), role, {person}, planLeaves(leave, role));
        const ResourcePersonLoad *line = lineOf(loads, person);
        // lineOf may give null, and the line is dereferenced next, so the test must stop here if
        // the person is missing.
        QVERIFY(line);
        // Only the week of 13 May is looked at; projects and leave that run on show up in later
        // cells not checked here.
        const ResourceWeekLoad &week = line->weeks.first();
        const ResourceCellState cell = resourceCellState(week);
        QTEST(cell.text, "text");
        QTEST(cell.tone, "tone");
        QTEST(week.maxConcurrentProjects, "concurrent");
        QTEST(projectIds(week.rows), "projects");
        // hasProjects goes by the rows and not by the text, so it also holds for an "AL!" cell
        // with a project behind it.
        QCOMPARE(cell.hasProjects, !week.rows.isEmpty());
    }

    void coverIsCountedOnTheCoverPersonOnly() {
        const auto role = ResourceRole::siteManager;
        const auto loads = resourceLoads(weekRows({"a Sam -10 30"}, role), resourceWeeks(planMonday), role, {},
                                         planLeaves({"Sam 2 4 cat"}, role));
        // Being named as cover does not put a person on the list: "cat" is neither staff nor on a
        // project here.
        QCOMPARE(loadNames(loads), QStringList{"Sam"});
        // Now Cat is staff and has a line, and the leave's "cat" finds it although the case
        // differs.
        const auto withCat = resourceLoads(weekRows({"a Sam -10 30"}, role), resourceWeeks(planMonday), role, {"Cat"},
                                           planLeaves({"Sam 2 4 cat"}, role));
        const ResourceWeekLoad &cat = lineOf(withCat, "Cat")->weeks.first();
        QCOMPARE(cat.coverProjectIds, QSet<QString>{"a"});
        // The leave ends on Friday 17 May while the project runs on to offset 30, so Cat carries
        // nothing in the second week.
        QVERIFY(lineOf(withCat, "Cat")->weeks.at(1).rows.isEmpty());
        const ResourceWeekLoad &sam = lineOf(withCat, "Sam")->weeks.first();
        // The project is Sam's own, so it is not marked as cover on his line although someone
        // covers it.
        QVERIFY(sam.coverProjectIds.isEmpty());
        // Offsets 2 and 4 give 15 and 17 May. The cover name is shown as the leave spells it, not
        // as the staff list does.
        QCOMPARE(resourceCellState(sam).hoverText,
                 QStringLiteral("Annual leave 15 May–17 May • Cover: cat\n1 allocated project in this week"));
    }

    // The badge counts (person, week) clashes across every line; only site managers have one.
    void clashesAndPeaks_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("clashes");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("peakOfFirst");
        // Both projects run on offsets 2 to 9, which touches the first week (2 to 6) and the
        // second (7 to 9). Each week counts once, however many days overlap, so the total is 2.
        QTest::newRow("two weeks of one person")
            << ResourceRole::siteManager << QStringList{"a Sam 0 10", "b Sam 2 9"} << 2 << "2 Site Manager week clashes"
            << "Peak 2 concurrent projects";
        // Neither project has a person, so both sit on the "Unassigned" line and meet on offset 3,
        // Thursday. One clash also takes the singular wording.
        QTest::newRow("unassigned lines count")
            << ResourceRole::siteManager << QStringList{"a - 0 3", "b - 3 5"} << 1 << "1 Site Manager week clash"
            << "Peak 2 concurrent projects";
        QTest::newRow("none") << ResourceRole::siteManager << QStringList{"a Sam 0 2", "b Sam 3 5"} << 0
                              << "No Site Manager clashes"
                              << "Peak 1 concurrent project";
        // The same dates as the first row. Clashes are zero for this role, but the peak still
        // reports two at once, and the badge names site managers whatever the role.
        QTest::newRow("other roles never clash")
            << ResourceRole::quantitySurveyor << QStringList{"a Sam 0 10", "b Sam 2 9"} << 0
            << "No Site Manager clashes"
            << "Peak 2 concurrent projects";
    }
    void clashesAndPeaks() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, rows);
        QFETCH(int, clashes);
        const auto loads = resourceLoads(weekRows(rows, role), resourceWeeks(planMonday), role, {}, {});
        QCOMPARE(resourceClashCount(loads, role), clashes);
        // The badge is built from the expected number, which the line above has already matched to
        // the loads.
        QTEST(resourceClashBadgeText(clashes), "badge");
        QTEST(resourcePeakText(loads.first()), "peakOfFirst");
    }

    void staffWithoutProjects() {
        const auto loads = resourceLoads({}, resourceWeeks(planMonday), ResourceRole::projectManager, {"Pam"}, {});
        QCOMPARE(loads.size(), 1);
        // A person with no projects in any week gets a wording of their own instead of a peak of
        // zero.
        QCOMPARE(resourcePeakText(loads.first()), QStringLiteral("Available • no projects allocated"));
        for (const ResourceWeekLoad &week : loads.first().weeks) {
            const ResourceCellState cell = resourceCellState(week);
            QCOMPARE(cell.text, QStringLiteral("0"));
            QCOMPARE(cell.hoverText, QStringLiteral("No projects this week"));
            QVERIFY(!cell.hasProjects);
        }
        QCOMPARE(resourceEmptyPlanText(ResourceRole::projectManager),
                 QStringLiteral("No available project managers have been added to the company team."));
        QCOMPARE(resourceEmptyPlanText(ResourceRole::siteManager),
                 QStringLiteral("No available site managers have been added to the company team."));
    }

    void hoverListsTheWeeksProjects() {
        const auto role = ResourceRole::projectManager;
        // Project "b" is given before "a" but listed after it, so the hover does not simply follow
        // the input order.
        const auto loads =
            resourceLoads(weekRows({"b Pam 2 9", "a Pam 2 4"}, role), resourceWeeks(planMonday), role, {}, {});
        // The dates are the project's own and not cut to the week: offset 9 is 22 May, in the
        // following week.
        QCOMPARE(resourceCellState(loads.first().weeks.first()).hoverText,
                 QStringLiteral("Project A (15 May–17 May)\nProject B (15 May–22 May)\nClick to view details"));
    }

    // The week detail starts on the selected row's days inside the week, and says what the week is.
    void weekDetail_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The two projects share offset 3 only. The detail covers the first row's days, offsets 1
        // to 3, which are 14 to 16 May.
        QTest::newRow("clash") << ResourceRole::siteManager << QStringList{"a Sam 1 3", "b Sam 3 5"}
                               << "Date clash: 2 projects overlap on at least one day." << true << day(2024, 5, 14)
                               << day(2024, 5, 16);
        // The project runs from offset -5 to 20, so its period is cut to the week at both ends: 13
        // to 19 May.
        QTest::newRow("one project") << ResourceRole::siteManager << QStringList{"a Sam -5 20"}
                                     << "One project is allocated during this week." << false << day(2024, 5, 13)
                                     << day(2024, 5, 19);
        // Monday to Tuesday and Thursday to Friday: two projects for a site manager without a
        // shared day, so the text says so and there is no warning.
        QTest::newRow("short projects") << ResourceRole::siteManager << QStringList{"a Sam 0 1", "b Sam 3 4"}
                                        << "2 short projects are in this week, but their dates do not overlap." << false
                                        << day(2024, 5, 13) << day(2024, 5, 14);
        // These two do share Monday and Tuesday, but for a surveyor the status gives the number
        // only and does not warn.
        QTest::newRow("two for a surveyor")
            << ResourceRole::quantitySurveyor << QStringList{"a Sam 0 1", "b Sam 0 4"}
            << "2 projects are allocated during this week." << false << day(2024, 5, 13) << day(2024, 5, 14);
    }
    void weekDetail() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, rows);
        const auto loads = resourceLoads(weekRows(rows, role), resourceWeeks(planMonday), role, {}, {});
        const ResourceWeekLoad &week = loads.first().weeks.first();
        const ResourceWeekStatus status = resourceWeekStatus(week);
        QTEST(status.text, "status");
        QTEST(status.warning, "warning");
        // rows.first() needs a week with at least one project, so each data row must place one in
        // the first week.
        const auto [from, to] = resourceWeekDetailPeriod(week.rows.first(), week.weekStart);
        QTEST(from, "from");
        QTEST(to, "to");
    }

    // Who is free to take the selected project: site managers over the chosen days only, the other
    // roles over the whole project.
    void availableCandidates_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("available");
        const auto sm = ResourceRole::siteManager;
        const auto pm = ResourceRole::projectManager;
        // Bo's other job, offsets 10 to 12, lies inside the selected project but outside the
        // chosen days 0 to 6, so he is free.
        QTest::newRow("busy on another day of the project only")
            << sm << QStringList{"sel Sam 0 20", "x Bo 10 12"} << 0 << 6 << QStringList{"Bo", "Cy"};
        // The job begins on offset 6, the last chosen day, and that one shared day is enough to
        // rule Bo out.
        QTest::newRow("busy on one chosen day")
            << sm << QStringList{"sel Sam 0 20", "x Bo 6 12"} << 0 << 6 << QStringList{"Cy"};
        // Project x names Zed, but its cover period puts Cy there on offsets 5 to 8, so Cy is busy
        // on two of the chosen days.
        QTest::newRow("by cover periods")
            << sm << QStringList{"sel Sam 0 20", "x Zed 0 20 Cy:5:8"} << 0 << 6 << QStringList{"Bo"};
        // Bo already runs the selected project itself; counting it would make him unavailable for
        // the whole of it.
        QTest::newRow("the selected project does not count")
            << sm << QStringList{"sel Bo 0 20"} << 0 << 6 << QStringList{"Bo", "Cy"};
        // The chosen days 0 to 6 are passed here too but do not decide: the job from offset 18
        // meets the project's last days, 18 to 20. "bo" is matched to Bo without case.
        QTest::newRow("project managers over the whole project")
            << pm << QStringList{"sel Sam 0 20", "x bo 18 30"} << 0 << 6 << QStringList{"Cy"};
        // Offset 21 is the first day after the project's end, so the two only touch and Bo is
        // free.
        QTest::newRow("project managers after it")
            << pm << QStringList{"sel Sam 0 20", "x Bo 21 30"} << 0 << 6 << QStringList{"Bo", "Cy"};
    }
    void availableCandidates() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, rows);
        QFETCH(int, from);
        QFETCH(int, to);
        const QList<MasterProgrammeProjectRow> plan = weekRows(rows, role);
        // The first spec in each data row must be the selected project. The star needs a role that
        // has a staff role; only site and project managers are used here.
        const auto available =
            availableResourceCandidates({candidateNamed("Bo"), candidateNamed("Cy")}, *staffRoleOf(role), plan.first(),
                                        plan, planMonday.addDays(from), planMonday.addDays(to));
        QStringList names;
        for (const StaffCandidate &candidate : available) {
            names << candidate.name;
        }
        QTEST(names, "available");
    }

    void weekCandidatesLeaveOutThePlaceholderAndThePerson() {
        WorkspaceMember sam;
        sam.id = QStringLiteral("m1");
        sam.accessRole = AccessRole::siteManager;
        sam.storedDisplayName = QStringLiteral("Sam");
        // Copied from the first member so that both have the same access role and differ only in
        // id and name.
        WorkspaceMember bo = sam;
        bo.id = QStringLiteral("m2");
        bo.storedDisplayName = QStringLiteral("Bo");
        const auto candidates = resourceWeekCandidates({sam, bo}, ProjectStaffRole::siteManager, QStringLiteral("sam"));
        // One entry left checks both removals at once: "sam" takes out "Sam" without regard to
        // case, and a placeholder in the list would make the count 2.
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates.first().name, QStringLiteral("Bo"));
    }

    // A direct allocation starts on the first stretch nobody covers in replace mode, else on the bar.
    void directAllocationDates_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("gaps");
        QTest::newRow("no cover: the whole bar") << "a Sam 0 20" << true << 0 << 20 << 1;
        // Ann has offsets 0 to 4 and Bo 10 to 12 of a bar from 0 to 20. That leaves two gaps, 5 to
        // 9 and 13 to 20, and the first one is offered.
        QTest::newRow("the first gap") << "a Sam 0 20 Ann:0:4,Bo:10:12" << true << 5 << 9 << 2;
        // With no gap left, replace mode falls back to the whole bar.
        QTest::newRow("covered throughout") << "a Sam 0 20 Ann:0:20" << true << 0 << 20 << 0;
        // There is a gap, 5 to 20, but it plays no part when working alongside.
        QTest::newRow("work alongside: the bar") << "a Sam 0 20 Ann:0:4" << false << 0 << 20 << 1;
    }
    void directAllocationDates() {
        QFETCH(QString, row);
        QFETCH(bool, replace);
        QFETCH(int, from);
        QFETCH(int, to);
        const MasterProgrammeProjectRow planned = weekRow(row, ResourceRole::siteManager);
        const auto mode = replace ? SiteManagerAllocationMode::replace : SiteManagerAllocationMode::additional;
        // The namespace is spelled out because this slot has the same name; unqualified, the call
        // would find the slot itself.
        const auto [start, end] = pellorin::directAllocationDates(planned, mode);
        QCOMPARE(start, planMonday.addDays(from));
        QCOMPARE(end, planMonday.addDays(to));
        // The column was added as int and QTEST needs the same type on both sides, so the size is
        // cast.
        QTEST(int(resourceUncoveredRanges(planned).size()), "gaps");
    }

    void directAllocationNotes() {
        // In replace mode the second argument chooses the note: with true it speaks of unallocated
        // dates being shown first, with false only of replacing existing cover.
        QCOMPARE(directAllocationNote(SiteManagerAllocationMode::replace, false),
                 QStringLiteral("The selected Site Manager will replace existing cover for these dates."));
        QCOMPARE(directAllocationNote(SiteManagerAllocationMode::replace, true),
                 QStringLiteral("Unallocated dates are shown first. Selecting dates already covered will replace the "
                                "existing Site Manager."));
        QCOMPARE(
            directAllocationNote(SiteManagerAllocationMode::additional, true),
            QStringLiteral("The selected Site Manager will work alongside the existing Site Manager for these dates."));
    }

    // The leave period dialog's projects affected and who may cover.
    void leaveAffectedAndCover_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("leave");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("cover");
        // Sam is the one taking leave, on offsets 2 and 3, so Bo's project b is not affected. Bo
        // is still offered as cover: a project of his own does not rule him out.
        QTest::newRow("one project") << QStringList{"a Sam 0 20", "b Bo 0 20"} << QStringList{} << 2 << 3
                                     << "1 allocated project is affected: Project A. Select cover before saving."
                                     << QStringList{"Bo", "Cy"};
        // Project B meets the leave on offset 3 only, which is enough to be affected.
        QTest::newRow("two projects") << QStringList{"a Sam 0 20", "b Sam 3 4"} << QStringList{} << 2 << 3
                                      << "2 allocated projects are affected: Project A, Project B. Select cover "
                                         "before saving."
                                      << QStringList{"Bo", "Cy"};
        QTest::newRow("none") << QStringList{"a Sam 10 20"} << QStringList{} << 2 << 3
                              << "No allocated projects are affected. Cover is optional." << QStringList{"Bo", "Cy"};
        // The cover person's own leave begins on offset 3, the last day to be covered, so one
        // shared day removes Bo. The leave's "bo" matches him without case.
        QTest::newRow("a cover person on leave that day")
            << QStringList{"a Sam 0 20"} << QStringList{"bo 3 9"} << 2 << 3
            << "1 allocated project is affected: Project A. Select "
               "cover before saving."
            << QStringList{"Cy"};
        // Here Bo's leave begins on offset 4, the day after, so he may cover.
        QTest::newRow("leave on other days")
            << QStringList{} << QStringList{"Bo 4 9"} << 2 << 3
            << "No allocated projects are affected. Cover is optional." << QStringList{"Bo", "Cy"};
    }
    void leaveAffectedAndCover() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, leave);
        QFETCH(int, from);
        QFETCH(int, to);
        const auto role = ResourceRole::siteManager;
        const QDate start = planMonday.addDays(from);
        const QDate end = planMonday.addDays(to);
        // The person is given as "sam" here and "SAM" below while the rows and names have "Sam",
        // so both calls have to match without case.
        QTEST(leaveAffectedNotice(leaveAffectedRows(weekRows(rows, role), "sam", role, start, end)), "notice");
        // The list holds Cy twice and the person on leave; the result has each name once, in
        // alphabetical order, without Sam.
        QTEST(leaveCoverNames({"Cy", "Sam", "Bo", "Cy"}, "SAM", role, planLeaves(leave, role), start, end), "cover");
    }

    // The PDF's cells: the label, the week's projects by start and the distinct cover names.
    void pdfCells_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("leave");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<bool>("onLeave");
        QTest::addColumn<bool>("clash");
        QTest::addColumn<QStringList>("cover");
        const auto sm = ResourceRole::siteManager;
        QTest::newRow("free") << sm << QStringList{} << QStringList{} << "0" << QStringList{} << false << false
                              << QStringList{};
        // Project B begins on Tuesday and A on Thursday, so B stands first although A comes first
        // by name. They share offsets 3 to 5, which makes the clash.
        QTest::newRow("clash, by start") << sm << QStringList{"b Sam 1 5", "a Sam 3 5"} << QStringList{} << "2"
                                         << QStringList{"Project B", "Project A"} << false << true << QStringList{};
        QTest::newRow("no clash for surveyors")
            << ResourceRole::quantitySurveyor << QStringList{"b Sam 1 5", "a Sam 3 5"} << QStringList{} << "2"
            << QStringList{"Project B", "Project A"} << false << false << QStringList{};
        // Two leave periods in one week, the first covered by Cy and the second by nobody. One
        // uncovered period that meets the project is enough for "AL!", and Cy is still named. The
        // clash flag stays false, as it is about overlapping projects.
        QTest::newRow("leave nobody covers") << sm << QStringList{"a Sam 0 6"} << QStringList{"Sam 0 1 Cy", "Sam 3 4"}
                                             << "AL!" << QStringList{"Project A"} << true << false << QStringList{"Cy"};
        // The number in "AL - 1" counts projects, not cover people, of whom there are two. Cy
        // covers twice but is named once, and the names follow the order of the periods, not the
        // alphabet.
        QTest::newRow("covered twice by two")
            << sm << QStringList{"a Sam 0 6"} << QStringList{"Sam 0 1 Cy", "Sam 2 2 Bo", "Sam 4 4 Cy"} << "AL - 1"
            << QStringList{"Project A"} << true << false << QStringList{"Cy", "Bo"};
        QTest::newRow("leave without projects")
            << sm << QStringList{} << QStringList{"Sam 0 6"} << "AL" << QStringList{} << true << false << QStringList{};
    }
    void pdfCells() {
        QFETCH(ResourceRole, role);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, leave);
        // Sam is the only staff name and the only person on the projects, so exactly one line is
        // expected; Cy and Bo, named only as cover, add none.
        const auto loads =
            resourceLoads(weekRows(rows, role), resourceWeeks(planMonday), role, {"Sam"}, planLeaves(leave, role));
        const QList<ResourcePlanPdfRow> pdf = resourcePlanPdfRows(loads, role);
        QCOMPARE(pdf.size(), 1);
        QCOMPARE(pdf.first().name, QStringLiteral("Sam"));
        QCOMPARE(pdf.first().cells.size(), 12);
        const ResourcePlanPdfCell &cell = pdf.first().cells.first();
        QTEST(cell.label, "label");
        QTEST(cell.projectNames, "projects");
        QTEST(cell.onLeave, "onLeave");
        QTEST(cell.clash, "clash");
        QTEST(cell.coverNames, "cover");
    }

    void leaveInAnotherRoleLeavesTheCoverFree() {
        // Bo's leave is held against the project manager role, from offset 0 to 9.
        const QList<ResourceLeavePeriod> away{planLeave("Bo 0 9", ResourceRole::projectManager)};
        // Leave counts only in the role it was entered for, so Bo may still cover a site manager
        // on the same Monday. Start and end are the same date, a period of one day.
        QCOMPARE(leaveCoverNames({"Bo"}, "Sam", ResourceRole::siteManager, away, planMonday, planMonday),
                 QStringList{"Bo"});
        // Asked for the role his leave belongs to, Bo drops out and nobody is left to offer.
        QCOMPARE(leaveCoverNames({"Bo"}, "Sam", ResourceRole::projectManager, away, planMonday, planMonday),
                 QStringList{});
    }
};

PELLORIN_TEST_MAIN(TestResourcePlanLoads)
#include "test_resource_plan_loads.moc"
