// The changes the team sheet makes to a week's rows: placing, moving, day cycles, texts, training and
// notes, site-manager rows and moves, leave, removed people and the pool's settings.

#include "features/team_plan/domain/team_sheet_edits.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::team_plan;

namespace {

// The week of Monday 10 March 2025.
const QDate editWeek(2025, 3, 10);

// One character per weekday, 1 for Monday to 7 for Sunday. A repeated digit counts once because
// the result is a set, and an empty text gives no days.
TeamSheetDaySet editDays(const QString &digits) {
    TeamSheetDaySet days;
    for (const QChar c : digits) {
        days.insert(c.digitValue());
    }
    return days;
}

// The digits come out in the set's own order, and the expected texts count on that being
// ascending: 45 united with 12 has to read 1245.
QString editDigits(const TeamSheetDaySet &days) {
    QString digits;
    for (int day : days) {
        digits += QString::number(day);
    }
    return digits;
}

// The same text serves as id and userId, so a row's operativeId matches the person whichever of
// the two an edit compares.
WorkspaceMember editPerson(const QString &id, const QString &name) {
    WorkspaceMember member;
    member.id = id;
    member.userId = id;
    member.storedDisplayName = name;
    member.accessRole = AccessRole::siteOperative;
    return member;
}

// Rows written with "ann" get this same display name from editRow. Leave periods carry a person's
// name and no id, so the two names must agree for leave to reach her rows.
const WorkspaceMember ann = editPerson(QStringLiteral("ann"), QStringLiteral("Ann Archer"));

// "project/person/days/nights/shift/hours/comment": "p1/ann/123/3/day//" is Ann on p1 Monday to
// Wednesday, Wednesday a night.
TeamSheetAssignment editRow(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    TeamSheetAssignment row;
    row.weekStart = editWeek;
    row.projectId = parts.at(0);
    row.operativeId = parts.at(1);
    // Anyone but Ann is named by the bare id. Bob's rows therefore never match leave recorded for
    // Ann Archer.
    row.operativeName = parts.at(1) == QLatin1String("ann") ? QStringLiteral("Ann Archer") : parts.at(1);
    row.jobDescription = QStringLiteral("Site Operative");
    // A night is written in both parts: the day is in days as well as in nightDays. "123/3" means
    // three worked days with Wednesday as the night, not four shifts.
    row.days = editDays(parts.at(2));
    row.nightDays = editDays(parts.at(3));
    row.shift = parts.at(4);
    // value() yields an empty text when the hours or comment are left off, while the five parts
    // before them are read with at() and must be present.
    row.workingHours = parts.value(5);
    row.comments = parts.value(6);
    return row;
}

// The reverse of editRow for what the tables compare. Week, name and job description are left out,
// so a difference in those does not show in these results.
QString editText(const TeamSheetAssignment &row) {
    return QStringList{row.projectId, row.operativeId,  editDigits(row.days), editDigits(row.nightDays),
                       row.shift,     row.workingHours, row.comments}
        .join(QLatin1Char('/'));
}

QStringList editTexts(const QList<TeamSheetAssignment> &rows) {
    QStringList texts;
    for (const TeamSheetAssignment &row : rows) {
        texts << editText(row);
    }
    return texts;
}

QList<TeamSheetAssignment> editRows(const QStringList &texts) {
    QList<TeamSheetAssignment> rows;
    for (const QString &text : texts) {
        rows << editRow(text);
    }
    return rows;
}

// "-" for no change.
QStringList editResult(const std::optional<QList<TeamSheetAssignment>> &rows) {
    // Keeps two outcomes apart: no change gives "-", whereas a change that removed the last row
    // gives an empty list.
    return rows ? editTexts(*rows) : QStringList{QStringLiteral("-")};
}

// Both dates belong to the leave, so a single day has the same start and end. The role tells the
// kinds apart: siteOperative for annual leave, siteOperativeSick for sick leave.
ResourceLeavePeriod editLeave(const QString &role, const QString &name, QDate from, QDate to) {
    ResourceLeavePeriod period;
    period.roleKey = role;
    period.personName = name;
    period.startDate = from;
    period.endDate = to;
    return period;
}

// Projects share workspace w1, which a manager's move requires, and start without cover periods. A
// test changes either one to reach the other cases.
MasterProgrammeProjectRow editProject(const QString &id, QDate start, QDate finish,
                                      std::optional<QString> manager = std::nullopt) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.workspaceId = QStringLiteral("w1");
    row.project.projectName = id.toUpper();
    row.project.siteManagerName = manager;
    row.start = start;
    row.finish = finish;
    return row;
}

} // namespace

// Rows go in as short texts through editRow and come back through editText, so a table line can
// state a whole edit. Lists are compared in order, which also fixes where a new or moved row
// lands: at the end, after the rows left in place.
class TestTeamSheetEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placing_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("leaveDays"); // annual leave of Ann this week
        QTest::addColumn<QStringList>("result");
        // Tuesday is on leave, so 12345 becomes 1345. A day on leave is left out and the remaining
        // days are still placed.
        QTest::newRow("new row without leave days") << QStringList{} << "12345"
                                                    << "day"
                                                    << "2" << QStringList{"p1/ann/1345//day//"};
        // With nothing left to place, no row is made and the edit reports no change, not an empty
        // row.
        QTest::newRow("every proposed day on leave") << QStringList{} << "12345"
                                                     << "day"
                                                     << "12345" << QStringList{"-"};
        // Days unite to 12345, and nights become the old 1 plus the proposed 345. Tuesday was not
        // proposed and stays a day, while the row's shift turns to night and its hours and comment
        // are kept.
        QTest::newRow("again with nights: placed days become nights, others stay")
            << QStringList{"p1/ann/123/1/day/8-4/Gate"} << "345"
            << "night"
            << "" << QStringList{"p1/ann/12345/1345/night/8-4/Gate"};
        // Taking 2 and 3 out of the nights 123 leaves Monday as a night, although the row itself
        // is now a day-shift row.
        QTest::newRow("again on days takes the nights away") << QStringList{"p1/ann/123/123/night//"} << "23"
                                                             << "day"
                                                             << "" << QStringList{"p1/ann/123/1/day//"};
        // Ann is already on p2 that Wednesday, and placing her on p1 neither takes the day away
        // there nor is refused.
        QTest::newRow("another project's row is left alone")
            << QStringList{"p2/ann/12345//day//"} << "3"
            << "day"
            << "" << QStringList{"p2/ann/12345//day//", "p1/ann/3//day//"};
    }
    void placing() {
        QFETCH(QStringList, rows);
        QFETCH(QString, proposed);
        QFETCH(QString, shift);
        QFETCH(QString, leaveDays);
        QFETCH(QStringList, result);
        QList<ResourceLeavePeriod> leave;
        for (const QChar c : leaveDays) {
            // Digit 1 is the week's Monday itself, hence the minus one: "2" gives Tuesday 11
            // March.
            const QDate day = editWeek.addDays(c.digitValue() - 1);
            // The name is padded and in lower case to show that leave is matched to a person
            // without regard to case or outer spaces.
            leave << editLeave(QStringLiteral("siteOperative"), QStringLiteral(" ann archer "), day, day);
        }
        QCOMPARE(editResult(teamSheetPlaced(editRows(rows), ann, QStringLiteral("p1"), editDays(proposed), shift, leave,
                                            editWeek)),
                 result);
    }

    void moving_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("result");
        // The row keeps its days, night, hours and comment and changes just its project. It leaves
        // its old place and joins the end of the list.
        QTest::newRow("onto a project without the person")
            << QStringList{"p1/ann/12/2/day/7-5/Keys", "p2/bob/1//day//"} << "p1/ann/12/2/day/7-5/Keys"
            << "p3" << QStringList{"p2/bob/1//day//", "p3/ann/12/2/day/7-5/Keys"};
        // Days 12 and 45 unite to 1245, nights 2 and 5 to 25. Shift and hours come from the moved
        // row, but its comment is empty, so the "Gate" already on p2 is not wiped out.
        QTest::newRow("onto the person's row: united, the moved row's values win when set")
            << QStringList{"p1/ann/12/2/night/7-5/", "p2/ann/45/5/day/8-4/Gate"} << "p1/ann/12/2/night/7-5/"
            << "p2" << QStringList{"p2/ann/1245/25/night/7-5/Gate"};
        QTest::newRow("onto its own project") << QStringList{"p1/ann/1//day//"} << "p1/ann/1//day//"
                                              << "p1" << QStringList{"-"};
    }
    void moving() {
        QFETCH(QStringList, rows);
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QStringList, result);
        // The moved row is built separately from the list, so the edit has to find its counterpart
        // by value and cannot depend on both being one object.
        QCOMPARE(editResult(teamSheetMoved(editRows(rows), editRow(moved), target, editWeek)), result);
    }

    // A day-shift row cycles off, day, night, off; a night-shift row off, night, off; a row left
    // without a day goes.
    void dayCycles_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("day");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("day row: off to day") << "p1/ann/1//day//" << 2 << QStringList{"p1/ann/12//day//"};
        // Going to night adds the day to nightDays and leaves it in days. The step to off then has
        // to take it out of both.
        QTest::newRow("day row: day to night") << "p1/ann/12//day//" << 2 << QStringList{"p1/ann/12/2/day//"};
        QTest::newRow("day row: night to off") << "p1/ann/12/2/day//" << 2 << QStringList{"p1/ann/1//day//"};
        // A night-shift row has no plain day step, so the day enters days and nightDays at once.
        QTest::newRow("night row: off to night") << "p1/ann/1/1/night//" << 2 << QStringList{"p1/ann/12/12/night//"};
        QTest::newRow("night row: night to off") << "p1/ann/12/12/night//" << 2 << QStringList{"p1/ann/1/1/night//"};
        // The expected result is an empty list, a real change, and not the "-" of an edit that did
        // nothing.
        QTest::newRow("the only day off: row gone") << "p1/ann/3/3/day//" << 3 << QStringList{};
    }
    void dayCycles() {
        QFETCH(QString, row);
        QFETCH(int, day);
        QFETCH(QStringList, result);
        QCOMPARE(editResult(teamSheetDayCycled({editRow(row)}, editRow(row), day)), result);
        // A row that is no longer in the list is not brought back by cycling one of its days; the
        // edit reports no change.
        QCOMPARE(editResult(teamSheetDayCycled({}, editRow(row), day)), QStringList{"-"});
    }

    void rowTexts_data() {
        // The enum travels as an int, a type the test table already knows, and rowTexts turns it
        // back.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("hours trimmed") << int(TeamSheetRowText::workingHours) << " 6-2 "
                                       << QStringList{"p1/ann/1//day/6-2/Gate"};
        // The text is trimmed before it is compared with the stored "8-4", so retyping the same
        // hours with spaces does not count as an edit.
        QTest::newRow("hours differing only by spaces")
            << int(TeamSheetRowText::workingHours) << " 8-4 " << QStringList{"-"};
        // Blank text is a valid value that clears the comment. It is a change here because "Gate"
        // was stored.
        QTest::newRow("comment cleared") << int(TeamSheetRowText::comments) << "  "
                                         << QStringList{"p1/ann/1//day/8-4/"};
        QTest::newRow("comment only differing by spaces")
            << int(TeamSheetRowText::comments) << "Gate  " << QStringList{"-"};
    }
    void rowTexts() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QStringList, result);
        const TeamSheetAssignment row = editRow(QStringLiteral("p1/ann/1//day/8-4/Gate"));
        QCOMPARE(editResult(teamSheetRowTextSet({row}, row, TeamSheetRowText(field), text)), result);
    }

    // Training days and weekly notes share the person's training row.
    void trainingAndNotes_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("action"); // "days:<digits>" or "notes:<text>"
        QTest::addColumn<QStringList>("result");
        // Training rows are ordinary rows under this reserved project id, with "training" as their
        // shift. That is why the expected texts have the same shape as those for projects.
        const QString training = QString::fromLatin1(team_plan::trainingProjectId);
        QTest::newRow("days for someone without a row")
            << QStringList{} << "days:12" << QStringList{training + "/ann/12//training//"};
        // The row also carries the weekly note, so clearing the days must not delete it while
        // "Course" is still there. The next row has no note and does go.
        QTest::newRow("no days keeps a row with notes") << QStringList{training + "/ann/12//training//Course"}
                                                        << "days:" << QStringList{training + "/ann///training//Course"};
        QTest::newRow("no days removes a row without notes")
            << QStringList{training + "/ann/12//training//"} << "days:" << QStringList{};
        QTest::newRow("notes make a row without days")
            << QStringList{} << "notes: Off Friday " << QStringList{training + "/ann///training//Off Friday"};
        // The mirror of clearing the days: a training row goes once it has neither days nor notes,
        // whichever of the two is emptied last.
        QTest::newRow("clearing the notes removes a row without days")
            << QStringList{training + "/ann///training//Off Friday"} << "notes:" << QStringList{};
        QTest::newRow("clearing the notes keeps a row with days")
            << QStringList{training + "/ann/3//training//Off Friday"}
            << "notes:" << QStringList{training + "/ann/3//training//"};
        QTest::newRow("the same notes change nothing")
            << QStringList{training + "/ann///training//Off"} << "notes:Off " << QStringList{"-"};
        // Blank notes must not create an empty training row for someone who has none.
        QTest::newRow("empty notes without a row change nothing") << QStringList{} << "notes: " << QStringList{"-"};
    }
    void trainingAndNotes() {
        QFETCH(QStringList, rows);
        QFETCH(QString, action);
        QFETCH(QStringList, result);
        // Takes everything after the first colon, so a note could itself contain colons and would
        // still arrive whole.
        const QString value = action.section(QLatin1Char(':'), 1);
        if (action.startsWith(QLatin1String("days"))) {
            // Setting the days returns a plain list, never "no change", so editTexts is used here.
            // Setting the notes returns an optional and needs editResult.
            QCOMPARE(editTexts(teamSheetTrainingSet(editRows(rows), ann, editDays(value), editWeek)), result);
        } else {
            QCOMPARE(editResult(teamSheetWeeklyNotesSet(editRows(rows), ann, value, editWeek)), result);
        }
    }

    // A manager's line without a stored row starts from Monday to Friday on days; the row then cycles
    // day, night, off and stays without days; "Not assigned" changes nothing.
    void managerRows() {
        const SiteManagerDisplay line{QStringLiteral("Sam Stone"), QStringLiteral("Sam Stone · 0700")};
        // A manager's row is keyed by project and manager name, and the line's label, phone number
        // included, becomes the name shown. The same manager thus has a separate row on each
        // project.
        const QString id = siteManagerScheduleId(QStringLiteral("p1"), line.name);
        TeamSheetManagerChange monday;
        monday.day = 1;
        // With no stored row, the change is applied to an assumed Monday to Friday on days. Monday
        // moves on from day to night, so the new row has days 12345 and night 1.
        std::optional<QList<TeamSheetAssignment>> rows =
            teamSheetManagerRowChanged({}, line, QStringLiteral("p1"), monday, editWeek);
        QVERIFY(rows && rows->size() == 1);
        QCOMPARE(rows->first().operativeId, id);
        QCOMPARE(rows->first().operativeName, line.label);
        QCOMPARE(editDigits(rows->first().days), QStringLiteral("12345"));
        QCOMPARE(editDigits(rows->first().nightDays), QStringLiteral("1"));
        rows = teamSheetManagerRowChanged(*rows, line, QStringLiteral("p1"), monday, editWeek);
        QCOMPARE(editDigits(rows->first().days), QStringLiteral("2345"));
        // Two changes a day, day to night and then night to off, starting from 2345 because Monday
        // is already off.
        for (int day : {2, 3, 4, 5}) {
            TeamSheetManagerChange off;
            off.day = day;
            rows = teamSheetManagerRowChanged(*rows, line, QStringLiteral("p1"), off, editWeek);
            rows = teamSheetManagerRowChanged(*rows, line, QStringLiteral("p1"), off, editWeek);
        }
        // Unlike in teamSheetDayCycled, the row without days is kept. Were it deleted, the next
        // change would start again from Monday to Friday and the days switched off would return.
        QCOMPARE(rows->size(), 1);
        QVERIFY(rows->first().days.isEmpty());

        TeamSheetManagerChange hours;
        hours.field = TeamSheetRowText::workingHours;
        hours.text = QStringLiteral(" 6-6 ");
        rows = teamSheetManagerRowChanged(*rows, line, QStringLiteral("p1"), hours, editWeek);
        QCOMPARE(rows->first().workingHours, QStringLiteral("6-6"));
        // The text is still " 6-6 " with its spaces, but the trimmed value is already stored, so
        // nothing changes the second time.
        QVERIFY(!teamSheetManagerRowChanged(*rows, line, QStringLiteral("p1"), hours, editWeek));

        const SiteManagerDisplay nobody{QStringLiteral("Not assigned"), QStringLiteral("Not assigned")};
        // Neither a day nor a text may create a row when no manager is named, so both kinds of
        // change are tried.
        QVERIFY(!teamSheetManagerRowChanged({}, nobody, QStringLiteral("p1"), monday, editWeek));
        QVERIFY(!teamSheetManagerRowChanged({}, nobody, QStringLiteral("p1"), hours, editWeek));
    }

    // A manager moved to a project that starts on Wednesday covers it Wednesday to Sunday and leaves
    // the source for the whole week; the source's own manager hands over to another cover manager.
    void managerMove() {
        MasterProgrammeProjectRow source =
            editProject(QStringLiteral("p1"), QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("Sam Stone"));
        // Tia's three days lie within Sam's year. She is the one who can take over p1 in the week
        // he leaves, which the checks after the move depend on.
        source.siteManagerCoverPeriods = {{QStringLiteral("Sam Stone"), QDate(2025, 1, 1), QDate(2025, 12, 31)},
                                          {QStringLiteral("Tia Troy"), QDate(2025, 3, 12), QDate(2025, 3, 14)}};
        const MasterProgrammeProjectRow target =
            editProject(QStringLiteral("p2"), QDate(2025, 3, 12), QDate(2025, 6, 30));
        const std::optional<TeamSheetManagerMove> move =
            teamSheetManagerMove(source, target, QStringLiteral("Sam Stone"), editWeek);
        QVERIFY(move);
        // The move runs from the later of the week's Monday and the target's start, here 12 March,
        // to the week's Sunday, since p2 does not finish until 30 June.
        QCOMPARE(move->start, QDate(2025, 3, 12));
        QCOMPARE(move->end, QDate(2025, 3, 16));
        // The target had no cover of its own, so Sam does not join anyone there.
        QVERIFY(!move->additional);
        // Sam's year is cut around the week of 10 to 16 March; Tia's days inside it stay.
        QCOMPARE(move->sourceCover, (QList<SiteManagerCoverPeriod>{
                                        {QStringLiteral("Sam Stone"), QDate(2025, 1, 1), QDate(2025, 3, 9)},
                                        {QStringLiteral("Tia Troy"), QDate(2025, 3, 12), QDate(2025, 3, 14)},
                                        {QStringLiteral("Sam Stone"), QDate(2025, 3, 17), QDate(2025, 12, 31)}}));
        QCOMPARE(move->targetCover, (QList<SiteManagerCoverPeriod>{
                                        {QStringLiteral("Sam Stone"), QDate(2025, 3, 12), QDate(2025, 3, 16)}}));
        // The cover is passed in as it stands after the move, with Sam's week already cut out. Tia
        // is then the one left in the week. The name is given in another case and with a space,
        // and still has to match Sam.
        QCOMPARE(teamSheetSourceManagerAfterMove(source, move->sourceCover, QStringLiteral(" sam stone"), editWeek),
                 std::optional<QString>(QStringLiteral("Tia Troy")));

        // Without another cover manager the source keeps its manager; someone else's manager moving
        // changes nothing there.
        MasterProgrammeProjectRow alone = source;
        // With just Sam's period, cutting out the week leaves nobody covering p1. The empty answer
        // means leave the stored manager as is, not clear it.
        alone.siteManagerCoverPeriods = {source.siteManagerCoverPeriods.first()};
        const auto aloneMove = teamSheetManagerMove(alone, target, QStringLiteral("Sam Stone"), editWeek);
        QCOMPARE(teamSheetSourceManagerAfterMove(alone, aloneMove->sourceCover, QStringLiteral("Sam Stone"), editWeek),
                 std::nullopt);
        // Sam is the project's manager here, not Tia, so her moving away gives no reason to name a
        // new one.
        QCOMPARE(teamSheetSourceManagerAfterMove(source, move->sourceCover, QStringLiteral("Tia Troy"), editWeek),
                 std::nullopt);

        // Joining a target someone else already covers this week makes the move additional.
        MasterProgrammeProjectRow covered = target;
        // Una covers the whole of March, so her period overlaps Sam's 12 to 16 March, and that is
        // what turns the move into an additional one.
        covered.siteManagerCoverPeriods = {{QStringLiteral("Una Urr"), QDate(2025, 3, 1), QDate(2025, 3, 31)}};
        QVERIFY(teamSheetManagerMove(source, covered, QStringLiteral("Sam Stone"), editWeek)->additional);

        // No move onto the same project, another workspace's, or one not running this week.
        QVERIFY(!teamSheetManagerMove(source, source, QStringLiteral("Sam Stone"), editWeek));
        MasterProgrammeProjectRow elsewhere = target;
        elsewhere.project.workspaceId = QStringLiteral("w2");
        QVERIFY(!teamSheetManagerMove(source, elsewhere, QStringLiteral("Sam Stone"), editWeek));
        // A start on 1 April falls after the week's last day, 16 March, so there is no day on
        // which the manager could cover it.
        const MasterProgrammeProjectRow later = editProject(QStringLiteral("p3"), QDate(2025, 4, 1), QDate(2025, 5, 1));
        QVERIFY(!teamSheetManagerMove(source, later, QStringLiteral("Sam Stone"), editWeek));
    }

    void managerRowsMoved() {
        const QString name = QStringLiteral("Sam Stone");
        // The "x" only fills the id's place in the text. The real id is derived from project and
        // manager and is set on the next line.
        TeamSheetAssignment fromRow = editRow(QStringLiteral("p1/x/123/3/day/7-7/Keys"));
        fromRow.operativeId = siteManagerScheduleId(QStringLiteral("p1"), name);
        // An older row for the same manager on the target. It is replaced, not united as in
        // teamSheetMoved: the moved row ends with days 123, without the 5 from here.
        TeamSheetAssignment oldTarget = editRow(QStringLiteral("p2/x/5//day//"));
        oldTarget.operativeId = siteManagerScheduleId(QStringLiteral("p2"), name);
        const QList<TeamSheetAssignment> moved =
            teamSheetManagerRowsMoved({fromRow, oldTarget, editRow(QStringLiteral("p1/ann/1//day//"))}, name,
                                      QStringLiteral("p1"), QStringLiteral("p2"), editWeek);
        // Three rows go in and two come out: Ann's row stays, and the manager's two become one
        // under the p2 id at the end of the list.
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved.last().operativeId, siteManagerScheduleId(QStringLiteral("p2"), name));
        QCOMPARE(editDigits(moved.last().days), QStringLiteral("123"));
        QCOMPARE(moved.last().comments, QStringLiteral("Keys"));
        // With no row on the source, the target still gets one, starting from the same Monday to
        // Friday as a manager's line that has never been edited.
        const QList<TeamSheetAssignment> fresh =
            teamSheetManagerRowsMoved({}, name, QStringLiteral("p1"), QStringLiteral("p2"), editWeek);
        QCOMPARE(editDigits(fresh.first().days), QStringLiteral("12345"));
    }

    // Recording leave takes its days off every row of the person and drops their sick-leave rows.
    void leaveApplied_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("sickDays");
        QTest::addColumn<QStringList>("result");
        const QString sick = QString::fromLatin1(team_plan::sickLeaveProjectId);
        // Thursday comes off Ann's days and nights on each of her projects. That empties both p2
        // and p3, but p3 stays because its comment would be lost with it. Bob works the same
        // Thursday and is untouched.
        QTest::newRow("sick Thursday") << QStringList{"p1/ann/1234/4/day//", "p2/ann/4//day//", "p3/ann/4//day//Notes",
                                                      "p1/bob/4//day//"}
                                       << "4"
                                       << QStringList{"p1/ann/123//day//", "p3/ann///day//Notes", "p1/bob/4//day//"};
        QTest::newRow("no leave this week, no sick row") << QStringList{"p1/ann/1//day//"} << "" << QStringList{"-"};
        // The sick row goes because no leave recorded for this week supports it any more; the
        // project row keeps its day.
        QTest::newRow("no leave this week, a sick row goes")
            << QStringList{"p1/ann/1//day//", sick + "/ann/2//sickLeave//"} << "" << QStringList{"p1/ann/1//day//"};
    }
    void leaveApplied() {
        QFETCH(QStringList, rows);
        QFETCH(QString, sickDays);
        QFETCH(QStringList, result);
        QList<ResourceLeavePeriod> periods;
        for (const QChar c : sickDays) {
            const QDate day = editWeek.addDays(c.digitValue() - 1);
            periods << editLeave(QStringLiteral("siteOperativeSick"), QStringLiteral("Ann Archer"), day, day);
        }
        // Leave in August is always in the list, so the cases without sick days also show that a
        // period outside the week takes nothing away.
        periods << editLeave(QStringLiteral("siteOperative"), QStringLiteral("Ann Archer"), QDate(2025, 8, 1),
                             QDate(2025, 8, 8));
        QCOMPARE(editResult(teamSheetLeaveApplied(editRows(rows), ann, periods, editWeek)), result);
    }

    // A save takes the leave days out by the row's name.
    void savedWithoutLeaveDays() {
        // Tuesday 11 and Wednesday 12 March are days 2 and 3. Only the name is given, in capitals,
        // and the edit takes no person, so it must match each row by its own operative name.
        const QList<ResourceLeavePeriod> leave{editLeave(QStringLiteral("siteOperative"), QStringLiteral("ANN ARCHER"),
                                                         QDate(2025, 3, 11), QDate(2025, 3, 12))};
        // p1 loses both its nights but keeps the night shift for Monday, p2 has no day left and
        // goes, p3 is kept by its note, and Bob's Tuesday stays.
        QCOMPARE(editTexts(teamSheetWithoutLeaveDays(
                     editRows({"p1/ann/123/23/night//", "p2/ann/23//day//", "p3/ann/2//day//Note", "p1/bob/2//day//"}),
                     leave, editWeek)),
                 (QStringList{"p1/ann/1//night//", "p3/ann///day//Note", "p1/bob/2//day//"}));
        // Here the match is by id, not by name, and the row goes with its days still in it.
        QCOMPARE(editTexts(teamSheetWithoutOperatives(editRows({"p1/ann/1//day//", "p1/bob/2//day//"}), {"ann"})),
                 QStringList{"p1/bob/2//day//"});
    }

    void poolSettings_data() {
        QTest::addColumn<QString>("steps"); // w/d = weekend on/off, s/f = split/full, digit = toggle day
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("start") << "" << false << "12345";
        QTest::newRow("weekend") << "w" << false << "67";
        // Splitting starts from the first day of the block, 1 for weekdays and 6 for the weekend.
        // Days are then added one at a time.
        QTest::newRow("split weekdays") << "s" << true << "1";
        QTest::newRow("split weekend") << "ws" << true << "6";
        // The order of the steps matters: changing the block after splitting goes back to the full
        // block, while "ws" above ends split on Saturday.
        QTest::newRow("weekend resets split") << "sw" << false << "67";
        QTest::newRow("days added") << "s35" << true << "135";
        // Splitting gives 1, adding 3 gives 13, and toggling 1 again leaves 3. The first day has
        // no special standing once another is chosen.
        QTest::newRow("a day removed") << "s31" << true << "3";
        // Removing the sole remaining day is ignored, so a split week never ends up proposing
        // nothing.
        QTest::newRow("the last day stays") << "s1" << true << "1";
        // Saturday does not belong to the weekday block, so the toggle is ignored instead of
        // mixing the two blocks.
        QTest::newRow("outside the block") << "s6" << true << "1";
        // Single days can be toggled only while the week is split; otherwise the whole block
        // remains proposed.
        QTest::newRow("not split") << "3" << false << "12345";
        QTest::newRow("back to full") << "s3f" << false << "12345";
    }
    void poolSettings() {
        QFETCH(QString, steps);
        QFETCH(bool, split);
        QFETCH(QString, proposed);
        TeamSheetPoolSettings pool;
        for (const QChar step : steps) {
            if (step == QLatin1Char('w') || step == QLatin1Char('d')) {
                // Each step returns new settings and leaves the old ones as they were, so the
                // result has to be assigned back for the next letter to build on it.
                pool = pool.withWeekendAvailability(step == QLatin1Char('w'));
            } else if (step == QLatin1Char('s') || step == QLatin1Char('f')) {
                pool = pool.withSplitWeek(step == QLatin1Char('s'));
            } else {
                pool = pool.withProposedDayToggled(step.digitValue());
            }
        }
        QCOMPARE(pool.splitWeek, split);
        QCOMPARE(editDigits(pool.proposedDays), proposed);
    }
};

PELLORIN_TEST_MAIN(TestTeamSheetEdits)
#include "test_team_sheet_edits.moc"
