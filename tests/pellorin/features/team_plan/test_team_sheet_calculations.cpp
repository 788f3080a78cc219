// What the team sheet works out for one week: leave and sick days by name, free days, who may be
// placed and in what order, the site-manager lines of a project, the sheet's own people as members,
// removing a manager's days, the PDF's unplaced people and the small labels.

#include "model/programme/domain/company_staff.h"
#include "model/programme/domain/team_sheet_calculations.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::team_plan::detail;
using pellorin::testing::day;

namespace {

// The week of Monday 9 March 2026.
const QDate calcWeek(2026, 3, 9);

// The id doubles as the user id, and the status keeps its default, which staffList shows counts as
// active. Tests that need an inactive person set the status themselves. The name goes into
// storedDisplayName and is read back through displayName().
WorkspaceMember calcMember(const QString &id, const QString &name, AccessRole access = AccessRole::siteOperative,
                           const std::optional<QString> &title = std::nullopt) {
    WorkspaceMember m;
    m.id = id;
    m.userId = id;
    m.storedDisplayName = name;
    m.accessRole = access;
    m.jobTitle = title;
    return m;
}

// Leave of `person` from day `from` to day `to` of the week.
ResourceLeavePeriod calcLeave(const QString &role, const QString &person, int from, int to,
                              const std::optional<QString> &cover = std::nullopt) {
    // Days are numbered from 1 for Monday, hence the minus one. Numbers outside 1 to 7 are allowed
    // and reach into the neighbouring weeks: -3 gives Thursday 5 March and 9 gives Tuesday 17
    // March, so a test can check that a period is cut to the week.
    return {role, person, calcWeek.addDays(from - 1), calcWeek.addDays(to - 1), cover};
}

// nightDays is not set here, so a row means day work until a test fills it in. The operative's id
// and name are separate arguments because some calculations match by id and others by name.
TeamSheetAssignment calcRow(const QString &operativeId, const QString &name, const QString &project,
                            TeamSheetDaySet days, const QString &comments = {}) {
    TeamSheetAssignment row;
    row.weekStart = calcWeek;
    row.projectId = project;
    row.operativeId = operativeId;
    row.operativeName = name;
    row.jobDescription = QStringLiteral("Joiner");
    row.days = days;
    row.comments = comments;
    return row;
}

// The dates span all of 2026, so the tested week always falls inside the project and only the
// cover periods, the manager and the phone decide the result.
MasterProgrammeProjectRow calcProject(const QList<SiteManagerCoverPeriod> &cover, const std::optional<QString> &manager,
                                      const std::optional<QString> &phone = std::nullopt) {
    MasterProgrammeProjectRow row;
    row.project.id = QStringLiteral("p1");
    row.project.siteManagerName = manager;
    row.project.siteManagerPhone = phone;
    row.start = day(2026, 1, 1);
    row.finish = day(2026, 12, 31);
    row.siteManagerCoverPeriods = cover;
    return row;
}

// Writes the periods as one text, such as "Sam 1/3-4/3, Lou 20/3-25/3", so that a single
// comparison checks names, dates and order. Names are not trimmed, which lets stored spaces show
// up in the expected text.
QString calcPeriods(const QList<SiteManagerCoverPeriod> &periods) {
    QStringList parts;
    for (const auto &p : periods) {
        parts << QStringLiteral("%1 %2-%3").arg(p.managerName, p.startDate.toString("d/M"), p.endDate.toString("d/M"));
    }
    return parts.join(", ");
}

} // namespace

// QTest::addColumn and QFETCH handle these types through Qt's metatype system, so each needs a
// declaration. The macro must stand at global scope, outside the anonymous namespace. Lists of
// these types need no declaration of their own.
Q_DECLARE_METATYPE(TeamSheetDaySet)
Q_DECLARE_METATYPE(WorkspaceMember)
Q_DECLARE_METATYPE(ResourceLeavePeriod)
Q_DECLARE_METATYPE(MasterProgrammeProjectRow)

class TestTeamSheetCalculations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this function with leaveDays by the _data suffix and runs the test once for
    // each row below. The first two day sets are expected for a workspace member, whose access
    // role counts, the last two for a sheet row, which has only a name to go by.
    void leaveDays_data() {
        QTest::addColumn<WorkspaceMember>("member");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<ResourceLeavePeriod>("period");
        QTest::addColumn<TeamSheetDaySet>("memberLeave");
        QTest::addColumn<TeamSheetDaySet>("memberSick");
        QTest::addColumn<TeamSheetDaySet>("rowLeave");
        QTest::addColumn<TeamSheetDaySet>("rowSick");
        const WorkspaceMember operative = calcMember("o", "Ann Lee");
        const WorkspaceMember manager = calcMember("m", "Ann Lee", AccessRole::siteManager);
        // A manager's leave does not touch a member who is a site operative, even with the same
        // name. The sheet row carries no access role, so there the name is enough and days 2 and 3
        // are taken.
        QTest::newRow("manager leave, operative member")
            << operative << "Ann Lee" << calcLeave("siteManager", "Ann Lee", 2, 3) << TeamSheetDaySet{}
            << TeamSheetDaySet{} << TeamSheetDaySet{2, 3} << TeamSheetDaySet{};
        QTest::newRow("manager leave, manager member")
            << manager << "Ann Lee" << calcLeave("siteManager", "Ann Lee", 2, 3) << TeamSheetDaySet{2, 3}
            << TeamSheetDaySet{} << TeamSheetDaySet{2, 3} << TeamSheetDaySet{};
        // Names match whatever their case and outer spaces. The period runs from day 5 to day 9,
        // and the days past Sunday are dropped, leaving 5, 6 and 7.
        QTest::newRow("case and spaces") << operative << "  ann LEE " << calcLeave("siteOperative", " ANN lee ", 5, 9)
                                         << TeamSheetDaySet{5, 6, 7} << TeamSheetDaySet{} << TeamSheetDaySet{5, 6, 7}
                                         << TeamSheetDaySet{};
        QTest::newRow("initial is not the full name")
            << operative << "Ann Lee" << calcLeave("siteOperative", "A Lee", 1, 5) << TeamSheetDaySet{}
            << TeamSheetDaySet{} << TeamSheetDaySet{} << TeamSheetDaySet{};
        // The period runs from Thursday 5 March to Monday 9 March, so only day 1 lies in the week.
        // The role ending in Sick sends it to the sick days and leaves the leave days empty.
        QTest::newRow("sick, starting the week before")
            << operative << "Ann Lee" << calcLeave("siteOperativeSick", "Ann Lee", -3, 1) << TeamSheetDaySet{}
            << TeamSheetDaySet{1} << TeamSheetDaySet{} << TeamSheetDaySet{1};
        QTest::newRow("manager sick, operative member")
            << operative << "Ann Lee" << calcLeave("siteManagerSick", "Ann Lee", 4, 4) << TeamSheetDaySet{}
            << TeamSheetDaySet{} << TeamSheetDaySet{} << TeamSheetDaySet{4};
        // Leave recorded for a project manager counts neither for the member nor for the row,
        // although the name matches both.
        QTest::newRow("another role's leave")
            << manager << "Ann Lee" << calcLeave("projectManager", "Ann Lee", 1, 5) << TeamSheetDaySet{}
            << TeamSheetDaySet{} << TeamSheetDaySet{} << TeamSheetDaySet{};
    }
    void leaveDays() {
        QFETCH(WorkspaceMember, member);
        QFETCH(QString, rowName);
        QFETCH(ResourceLeavePeriod, period);
        QFETCH(TeamSheetDaySet, memberLeave);
        QFETCH(TeamSheetDaySet, memberSick);
        QFETCH(TeamSheetDaySet, rowLeave);
        QFETCH(TeamSheetDaySet, rowSick);
        const QList<ResourceLeavePeriod> leave{period};
        QCOMPARE(operativeLeaveDays(member, leave, calcWeek).toList(), memberLeave.toList());
        QCOMPARE(operativeSickLeaveDays(member, leave, calcWeek).toList(), memberSick.toList());
        // Unavailable days are the union of leave and sick days, so the expected value is built
        // from the two columns and needs no column of its own.
        QCOMPARE(operativeUnavailableDays(member, leave, calcWeek).toList(), memberLeave.united(memberSick).toList());
        // The operative id "x" belongs to neither member, which proves that leave reaches a sheet
        // row through its name alone.
        const TeamSheetAssignment row = calcRow("x", rowName, "p1", {1});
        QCOMPARE(assignmentLeaveDays(row, leave, calcWeek).toList(), rowLeave.toList());
        QCOMPARE(assignmentSickLeaveDays(row, leave, calcWeek).toList(), rowSick.toList());
        QCOMPARE(assignmentUnavailableDays(row, leave, calcWeek).toList(), rowLeave.united(rowSick).toList());
        // A generated manager row is never on leave.
        const TeamSheetAssignment generated = calcRow(siteManagerScheduleId("p1", rowName), rowName, "p1", {1});
        // The row has the same name and day as the one above and differs only in its operative id,
        // made by siteManagerScheduleId. That id alone must keep it free of leave, for every data
        // row.
        QVERIFY(assignmentUnavailableDays(generated, leave, calcWeek).isEmpty());
    }

    // The weekend flag picks the days to start from, 6 and 7 or else 1 to 5. Allocated, leave and
    // sick days are then taken away.
    void availableDays_data() {
        QTest::addColumn<TeamSheetDaySet>("allocated");
        QTest::addColumn<TeamSheetDaySet>("leave");
        QTest::addColumn<TeamSheetDaySet>("sick");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<TeamSheetDaySet>("free");
        QTest::newRow("weekend, weekdays allocated")
            << TeamSheetDaySet{1, 2} << TeamSheetDaySet{} << TeamSheetDaySet{} << true << TeamSheetDaySet{6, 7};
        QTest::newRow("weekend all taken")
            << TeamSheetDaySet{6} << TeamSheetDaySet{} << TeamSheetDaySet{7} << true << TeamSheetDaySet{};
        // From 1 to 5, day 1 goes as allocated, 2 as leave and 5 as sick, which leaves 3 and 4.
        // The allocated Saturday has no effect on a weekday result.
        QTest::newRow("weekdays less each kind")
            << TeamSheetDaySet{1, 6} << TeamSheetDaySet{2} << TeamSheetDaySet{5} << false << TeamSheetDaySet{3, 4};
    }
    void availableDays() {
        QFETCH(TeamSheetDaySet, allocated);
        QFETCH(TeamSheetDaySet, leave);
        QFETCH(TeamSheetDaySet, sick);
        QFETCH(bool, weekend);
        QFETCH(TeamSheetDaySet, free);
        QCOMPARE(teamSheetAvailableDays(allocated, leave, sick, weekend).toList(), free.toList());
    }

    void allocationCounts() {
        TeamSheetAssignment nights = calcRow("o", "Ann", "p2", {2, 3});
        // Night days are also listed in days, and must not be counted a second time.
        nights.nightDays = {2, 3};
        const QList<TeamSheetAssignment> rows{calcRow("o", "Ann", "p1", {1, 2}), nights, calcRow("x", "Bo", "p1", {4})};
        // Day 2 counts twice because the person is on p1 by day and on p2 by night; days 1 and 3
        // count once. Bo's day 4 has another id and stays out. The extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE(teamSheetAllocationCountsFor(rows, "o"), (QMap<int, int>{{1, 1}, {2, 2}, {3, 1}}));
        QVERIFY(teamSheetAllocationCountsFor(rows, "nobody").isEmpty());
    }

    void availableOperatives_data() {
        QTest::addColumn<QList<SiteManagerCoverPeriod>>("cover");
        QTest::addColumn<QStringList>("offered");
        // This cover starts on Wednesday 11 March and runs past Sunday, so a partial overlap with
        // the week is enough to take Sam Hill off the list. The other one starts on Monday 16
        // March, the first day after the week.
        const QList<SiteManagerCoverPeriod> thisWeek{{"Sam Hill", calcWeek.addDays(2), calcWeek.addDays(20)}};
        const QList<SiteManagerCoverPeriod> nextWeek{{"Sam Hill", calcWeek.addDays(7), calcWeek.addDays(20)}};
        QTest::newRow("cover manager this week not offered")
            << thisWeek << QStringList{"Zed Able", "Ann Lee", "Kim Lee"};
        // The order follows the surname first and then the whole name: Able, Hill, then the two
        // Lees with Ann before Kim.
        QTest::newRow("cover in another week offered")
            << nextWeek << QStringList{"Zed Able", "Sam Hill", "Ann Lee", "Kim Lee"};
    }
    void availableOperatives() {
        QFETCH(QList<SiteManagerCoverPeriod>, cover);
        QFETCH(QStringList, offered);
        WorkspaceMember inactive = calcMember("i", "Ivy Out");
        inactive.status = " Removed ";
        // Quin Office is left out because a project manager does not belong on site, while Zed
        // Able has the same access role and gets in through his site title. The members are given
        // out of order on purpose, so the result also proves the sorting.
        QList<WorkspaceMember> members{
            calcMember("k", "Kim Lee"),
            calcMember("s", "Sam Hill", AccessRole::siteManager),
            calcMember("a", "ann lee"),
            inactive,
            calcMember("q", "Quin Office", AccessRole::projectManager),
            calcMember("z", "Zed Able", AccessRole::projectManager, QStringLiteral(" Senior Site Lead ")),
            calcMember("a", "Ann Lee"), // the same id again takes the first one's place
        };
        QStringList names;
        for (const WorkspaceMember &m :
             availableTeamSheetOperatives(members, {calcProject(cover, "Pat Site")}, calcWeek)) {
            names << m.displayName();
        }
        QCOMPARE(names, offered);
    }

    void surnameKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        // The key is the last word, a null character and then the whole name, in lower case with
        // single spaces. As the null character sorts before any letter, "Lee" comes before "Leeds"
        // whatever the first names are. It is appended as a QChar because a plain string literal
        // would end at it.
        QTest::newRow("three words") << " Mary  Ann\tLee " << QString("lee") + QChar(u'\0') + "mary ann lee";
        QTest::newRow("one word") << "Bo" << QString("bo") + QChar(u'\0') + "bo";
        // A name of spaces only gives an empty key, without the null character.
        QTest::newRow("blank") << "   " << QString();
    }
    void surnameKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(surnameSortKey(name), key);
    }

    void siteManagerLineTexts_data() {
        QTest::addColumn<MasterProgrammeProjectRow>("row");
        QTest::addColumn<QStringList>("labels");
        const QDate mon = calcWeek;
        // The cover ends on Sunday 8 March, the day before the week, so the project's own manager
        // would be next. His name is blank once trimmed, which leaves the fixed text.
        QTest::newRow("cover outside the week, blank manager")
            << calcProject({{"Old", mon.addDays(-10), mon.addDays(-1)}}, QStringLiteral("  "))
            << QStringList{"Not assigned"};
        // Neither member in the test is called Pat Site, so the phone comes from the project. Name
        // and phone are both trimmed before they are joined.
        QTest::newRow("project manager with the project's phone")
            << calcProject({}, QStringLiteral(" Pat Site "), QStringLiteral(" 0700 "))
            << QStringList{"Pat Site  |  0700"};
        // Sam covers Monday to Tuesday and Thursday to Friday but gets one line, with his own
        // number. Lou covers only the Sunday of this week, and his blank number falls back to the
        // project's 0700. Pat does not appear, because cover in the week replaces the project's
        // manager.
        QTest::newRow("member's phone wins, duplicates once")
            << calcProject({{" Sam Hill ", mon, mon.addDays(1)},
                            {"Sam Hill", mon.addDays(3), mon.addDays(4)},
                            {"Lou", mon.addDays(6), mon.addDays(9)}},
                           QStringLiteral("Pat"), QStringLiteral("0700"))
            << QStringList{"Sam Hill  |  0799", "Lou  |  0700"};
        // A blank phone counts as none, and the separator is then dropped as well.
        QTest::newRow("no phone anywhere")
            << calcProject({}, QStringLiteral("Pat"), QStringLiteral(" ")) << QStringList{"Pat"};
    }
    void siteManagerLineTexts() {
        QFETCH(MasterProgrammeProjectRow, row);
        QFETCH(QStringList, labels);
        // The stored name is in lower case while the cover period says " Sam Hill ", so the phone
        // lookup has to ignore case and outer spaces. The label still shows the name as the cover
        // period spells it.
        WorkspaceMember sam = calcMember("s", "sam hill", AccessRole::siteManager);
        sam.contactPhone = QStringLiteral(" 0799 ");
        WorkspaceMember lou = calcMember("l", "Lou", AccessRole::siteManager);
        lou.contactPhone = QStringLiteral("  ");
        QStringList seen;
        for (const SiteManagerDisplay &line : siteManagerLines(row, {sam, lou}, calcWeek)) {
            seen << line.label;
        }
        QCOMPARE(seen, labels);
    }

    void customMembers() {
        // The values are given by position, so a change in the order of the struct's fields means
        // changing every such list in this file. The resource type, the fifth value, decides which
        // kind of member comes out.
        TeamSheetOperative agency{"op1",        "Bo",         "Labourer",   "",           "agency_labour", " 07 ",
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        TeamSheetOperative manager{"op2",          "Di",         "Site Manager", "Leeds",
                                   "site_manager", std::nullopt, "di@x.test",    std::nullopt,
                                   std::nullopt,   std::nullopt, std::nullopt};
        TeamSheetOperative named = agency;
        named.id = "op3";
        named.agencyName = "Crew Ltd";
        const QList<WorkspaceMember> members = customOperativeMembers({agency, manager, named}, "ws");
        // Checked before the indexing below: QCOMPARE leaves the function when it fails, so
        // members[2] is reached only with three entries.
        QCOMPARE(members.size(), 3);
        // An agency worker's title gets the agency added, with a fixed text when no name was
        // recorded. The middle dot makes the file's UTF-8 encoding matter.
        QCOMPARE(members[0].jobTitle, std::optional<QString>("Labourer · Agency: Not recorded"));
        QCOMPARE(members[0].accessRole, AccessRole::siteOperative);
        QCOMPARE(members[0].role, QStringLiteral("team_sheet_operative"));
        // The "site_manager" type yields manager access and a role that marks a person without a
        // login, whereas agency labour becomes a site operative under another role.
        QCOMPARE(members[1].accessRole, AccessRole::siteManager);
        QCOMPARE(members[1].role, QStringLiteral("non_login_site_resource"));
        QCOMPARE(members[1].invitedEmail, std::optional<QString>("di@x.test"));
        QCOMPARE(members[1].displayName(), QStringLiteral("Di"));
        QCOMPARE(members[1].userId, QStringLiteral("op2"));
        QCOMPARE(members[1].workspaceId, QStringLiteral("ws"));
        QCOMPARE(members[2].jobTitle, std::optional<QString>("Labourer · Agency: Crew Ltd"));
        // People who exist only on the sheet must not gain administration or programme rights
        // through the conversion.
        QVERIFY(!members[2].isCompanyAdmin() && !members[2].canManageProgramme);
    }

    void removeManagerDays_data() {
        QTest::addColumn<QList<SiteManagerCoverPeriod>>("cover");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");
        const QList<SiteManagerCoverPeriod> march{{" Sam ", day(2026, 3, 1), day(2026, 3, 31)}};
        // Both ends of the removed range are inclusive: taking out 10 to 12 March leaves 1 to 9
        // and 13 to 31. The name matches without regard to case or spaces, but both pieces keep
        // the stored " Sam ", hence the double spaces in the expected text.
        QTest::newRow("middle cut out") << march << "SAM" << day(2026, 3, 10) << day(2026, 3, 12)
                                        << " Sam  1/3-9/3,  Sam  13/3-31/3";
        // When the range reaches the period's last day, only the earlier piece remains and no
        // empty later one is added.
        QTest::newRow("range to the last day leaves the earlier part")
            << march << "Sam" << day(2026, 3, 20) << day(2026, 3, 31) << " Sam  1/3-19/3";
        QTest::newRow("range from the first day leaves the later part")
            << march << "Sam" << day(2026, 3, 1) << day(2026, 3, 10) << " Sam  11/3-31/3";
        QTest::newRow("inside the range disappears")
            << QList<SiteManagerCoverPeriod>{{"Sam", day(2026, 3, 5), day(2026, 3, 6)}} << "sam" << day(2026, 3, 1)
            << day(2026, 3, 31) << "";
        // Sam's first period ends on 4 March, the day before the range, and stays whole. The
        // second loses 10 to 12 March and keeps 13 to 15. Lou is given first but comes last, as
        // the result is ordered by start date.
        QTest::newRow("others and non-overlapping kept, sorted")
            << QList<SiteManagerCoverPeriod>{{"Lou", day(2026, 3, 20), day(2026, 3, 25)},
                                             {"Sam", day(2026, 3, 1), day(2026, 3, 4)},
                                             {"Sam", day(2026, 3, 10), day(2026, 3, 15)}}
            << "Sam" << day(2026, 3, 5) << day(2026, 3, 12) << "Sam 1/3-4/3, Sam 13/3-15/3, Lou 20/3-25/3";
    }
    void removeManagerDays() {
        QFETCH(QList<SiteManagerCoverPeriod>, cover);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        QCOMPARE(calcPeriods(removeNamedManagerRange(cover, name, from, to)), expected);
    }

    void unplacedRows_data() {
        QTest::addColumn<QList<TeamSheetAssignment>>("rows");
        QTest::addColumn<QList<ResourceLeavePeriod>>("leave");
        QTest::addColumn<QString>("expected"); // name|toPlace|training|sick|leave, or empty when left out
        // Rows on these two reserved project ids fill the training and sick columns, while rows on
        // other projects count as placed.
        const QString training = QString::fromLatin1(team_plan::trainingProjectId);
        const QString sick = QString::fromLatin1(team_plan::sickLeaveProjectId);
        // Only Monday to Friday have to be filled, so a free weekend is never asked for.
        QTest::newRow("nothing placed") << QList<TeamSheetAssignment>{} << QList<ResourceLeavePeriod>{}
                                        << "Ann Lee|Mon, Tue, Wed, Thu, Fri|||";
        QTest::newRow("fully placed") << QList<TeamSheetAssignment>{calcRow("a", "Ann Lee", "p1", {1, 2, 3, 4, 5})}
                                      << QList<ResourceLeavePeriod>{} << "";
        // The training row has no days, yet its remark is enough to keep Ann on the list with all
        // four columns empty. The next case drops the remark, and she disappears.
        QTest::newRow("fully placed, training remark")
            << QList<TeamSheetAssignment>{calcRow("a", "Ann Lee", "p1", {1, 2, 3, 4, 5}),
                                          calcRow("a", "Ann Lee", training, {}, "CSCS card")}
            << QList<ResourceLeavePeriod>{} << "Ann Lee||||";
        QTest::newRow("fully placed, training row without remark")
            << QList<TeamSheetAssignment>{calcRow("a", "Ann Lee", "p1", {1, 2, 3, 4, 5}),
                                          calcRow("a", "Ann Lee", training, {}, "")}
            << QList<ResourceLeavePeriod>{} << "";
        // Of the weekdays, 1 is placed, 2 is training, 3 is a sick row and 5 is leave, so only
        // Thursday is left to place. Sick days join the sick row's Wednesday with Saturday from
        // the leave list. Saturday shows under both sick and leave, since one does not cancel the
        // other.
        QTest::newRow("each kind") << QList<TeamSheetAssignment>{calcRow("a", "Ann Lee", "p1", {1}),
                                                                 calcRow("a", "Ann Lee", training, {2}),
                                                                 calcRow("a", "Ann Lee", sick, {3})}
                                   << QList<ResourceLeavePeriod>{calcLeave("siteOperative", "ann lee", 5, 7),
                                                                 calcLeave("siteOperativeSick", "Ann Lee", 6, 6)}
                                   << "Ann Lee|Thu|Tue|Wed, Sat|Fri, Sat, Sun";
    }
    void unplacedRows() {
        QFETCH(QList<TeamSheetAssignment>, rows);
        QFETCH(QList<ResourceLeavePeriod>, leave);
        QFETCH(QString, expected);
        QStringList seen;
        for (const TeamSheetPdfUnplaced &u :
             teamSheetUnplacedPdfRows(rows, leave, {calcMember("a", "Ann Lee")}, calcWeek)) {
            seen << QStringList{u.name, dayNames(u.daysToPlace), dayNames(u.trainingDays), dayNames(u.sickDays),
                                dayNames(u.leaveDays)}
                        .join('|');
        }
        // Joining by line makes an unexpected extra person fail the comparison, and no rows at all
        // gives the empty text.
        QCOMPARE(seen.join('\n'), expected);
    }

    void tradeTexts_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("initial");
        // The marker is removed and the rest trimmed, so the initial comes from "Joiner".
        QTest::newRow("trial marker") << std::optional<QString>(" Joiner (trial resource)") << "Joiner"
                                      << "J";
        QTest::newRow("blank") << std::optional<QString>("  ") << "Site Operative"
                               << "S";
        QTest::newRow("none") << std::optional<QString>() << "Site Operative"
                              << "S";
        // The default text is only for a missing or blank title. Here the title has content until
        // the marker is removed, so the job stays empty, and the initial falls back to "O" instead
        // of the "S" of the default.
        QTest::newRow("only the marker") << std::optional<QString>("(trial resource)") << ""
                                         << "O";
        // A marker in other letter case is kept as part of the job. The initial is still turned
        // into a capital.
        QTest::newRow("marker is case-sensitive")
            << std::optional<QString>("plasterer (Trial Resource)") << "plasterer (Trial Resource)"
            << "P";
    }
    void tradeTexts() {
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, job);
        QFETCH(QString, initial);
        const WorkspaceMember m = calcMember("a", "Ann", AccessRole::siteOperative, title);
        QCOMPARE(teamSheetJobDescription(m), job);
        QCOMPARE(teamSheetTradeInitial(m), initial);
    }

    void siteResourceMembers_data() {
        // The access role travels as an int, so the enum needs no metatype declaration, and the
        // test casts it back.
        QTest::addColumn<int>("access");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("site");
        QTest::newRow("operative") << int(AccessRole::siteOperative) << std::optional<QString>() << true;
        QTest::newRow("manager") << int(AccessRole::siteManager) << std::optional<QString>() << true;
        QTest::newRow("office") << int(AccessRole::projectManager) << std::optional<QString>("Planner") << false;
        // A quantity outside the two site roles can still qualify by title, whatever its case and
        // spaces. The office row above shows that a title without such words does not help.
        QTest::newRow("title") << int(AccessRole::qs) << std::optional<QString>(" Lead SITE Operative ") << true;
    }
    void siteResourceMembers() {
        QFETCH(int, access);
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, site);
        QCOMPARE(isSiteResourceMember(calcMember("a", "A", AccessRole(access), title)), site);
    }

    // The pickers' people: active members and the sheet's site managers without a login, by name.
    void staffList() {
        WorkspaceMember away = calcMember("w", "Al Away");
        away.status = QStringLiteral("suspended");
        WorkspaceMember invited = calcMember("v", "bea Invited");
        // The status is compared without regard to case and outer spaces, so this person counts as
        // active although the name says invited.
        invited.status = QStringLiteral(" Active ");
        const TeamSheetOperative manager{"op1",          "Cal Site",   " Site Manager", "Hull",
                                         "site_manager", "0700",       "cal@x.test",    std::nullopt,
                                         std::nullopt,   std::nullopt, std::nullopt};
        // Only the id, name and resource type change; the title stays " Site Manager". As this
        // person must not be listed, the resource type decides and not the title.
        TeamSheetOperative agencyManager = manager;
        agencyManager.id = "op2";
        agencyManager.name = "Ada Agency";
        agencyManager.resourceType = "agency_labour";
        const QList<WorkspaceMember> staff =
            companyStaffMembers({calcMember("z", "Zoe Zed"), away, invited}, {manager, agencyManager}, "ws");
        QStringList names;
        for (const WorkspaceMember &m : staff) {
            names << m.displayName();
        }
        // The order ignores case: a plain comparison would put "bea Invited" last, because small
        // letters sort after capitals.
        QCOMPARE(names, (QStringList{"bea Invited", "Cal Site", "Zoe Zed"}));
        // Cal is at index 1 only because of the order just checked, and a failed check above ends
        // the test before this line.
        const WorkspaceMember &cal = staff[1];
        QCOMPARE(cal.role, QStringLiteral("non_login_site_resource"));
        QCOMPARE(cal.accessRole, AccessRole::siteManager);
        // Manager access on site does not bring a higher company role: someone without a login
        // stays an ordinary user.
        QCOMPARE(cal.companyRole, CompanyRole::user);
        QCOMPARE(cal.id, QStringLiteral("op1"));
        QCOMPARE(cal.workspaceId, QStringLiteral("ws"));
        QCOMPARE(cal.contactPhone, std::optional<QString>("0700"));
        QCOMPARE(cal.invitedEmail, std::optional<QString>("cal@x.test"));
    }

    void labels() {
        TeamSheetAssignment row = calcRow("a", "A", "p1", {1, 2});
        QCOMPARE(assignmentPatternLabel(std::nullopt), QStringLiteral("Days"));
        QCOMPARE(assignmentPatternLabel(row), QStringLiteral("Days"));
        // The label compares night days with all days: 1 and 2 both at night give "Nights", while
        // only day 2 at night gives the mixed label. Each call to changed starts from the same
        // row, so the cases do not build on each other.
        QCOMPARE(assignmentPatternLabel(row.changed({.nightDays = TeamSheetDaySet{1, 2}})), QStringLiteral("Nights"));
        QCOMPARE(assignmentPatternLabel(row.changed({.nightDays = TeamSheetDaySet{2}})),
                 QStringLiteral("Days / nights"));
        // A row without days reads "Off", whereas no row at all reads "Days", as the first check
        // shows.
        QCOMPARE(assignmentPatternLabel(row.changed({.days = TeamSheetDaySet{}})), QStringLiteral("Off"));
        // The names come out in week order, whatever order the days are given in.
        QCOMPARE(dayNames({5, 1, 3}), QStringLiteral("Mon, Wed, Fri"));
        QCOMPARE(dayNames({}), QString());
    }
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in this source
// file and not in a header. Without it the class's meta-object code would be missing at link time.
PELLORIN_TEST_MAIN(TestTeamSheetCalculations)
#include "test_team_sheet_calculations.moc"
