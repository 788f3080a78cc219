// What one team sheet week shows: its projects, and its rows from the page's own last save, the
// stored week or last week carried forward, each with the people's leave taken out.

#include "features/team_plan/domain/team_sheet_week_plan.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::team_plan;

namespace {

// The week of Monday 10 March 2025; the week before starts on 3 March.
const QDate planWeek(2025, 3, 10);
const QDate planLastWeek(2025, 3, 3);

// The user id repeats the member id, so a row's operativeId finds the person whichever of the two
// is compared. The display name matters as well, because the leave periods in these tests name
// people and carry no id.
WorkspaceMember planPerson(const QString &id, const QString &name) {
    WorkspaceMember member;
    member.id = id;
    member.userId = id;
    member.storedDisplayName = name;
    member.accessRole = AccessRole::siteOperative;
    return member;
}

// Cat is the person without leave, so her days come through unchanged. The id "gone" used in some
// rows is deliberately missing here.
const QList<WorkspaceMember> planPeople{planPerson("ann", "Ann Archer"), planPerson("bob", "Bob Baker"),
                                        planPerson("cat", "Cat Cole")};

// "week/project/person/days/comment", days as digits: "w1/p1/ann/12345/" is this week's row of Ann on
// p1 Monday to Friday without a comment; "w0" is last week.
TeamSheetAssignment planRow(const QString &text) {
    // The text must have five parts, as parts.at() asserts on a missing one, so the last slash is
    // needed even without a comment. A comment can't hold a slash or a bar itself, as these split
    // the parts and the rows.
    const QStringList parts = text.split(QLatin1Char('/'));
    TeamSheetAssignment row;
    // Anything other than "w1" becomes last week, so a mistyped week would not be reported.
    row.weekStart = parts.at(0) == QLatin1String("w1") ? planWeek : planLastWeek;
    row.projectId = parts.at(1);
    row.operativeId = parts.at(2);
    row.operativeName = parts.at(2) == QLatin1String("ann")   ? QStringLiteral("Ann Archer")
                        : parts.at(2) == QLatin1String("bob") ? QStringLiteral("Bob Baker")
                                                              : parts.at(2);
    // Each character is one weekday: "135" gives Monday, Wednesday and Friday, and an empty part
    // gives a row without days.
    for (const QChar digit : parts.at(3)) {
        row.days.insert(digit.digitValue());
    }
    row.comments = parts.at(4);
    return row;
}

QList<TeamSheetAssignment> planRows(const QString &text) {
    QList<TeamSheetAssignment> rows;
    // Skipping empty parts makes "" an empty list. Without it the split would give one empty part,
    // and planRow would assert when it asks for the project.
    for (const QString &part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        rows << planRow(part);
    }
    return rows;
}

// The reverse of planRow, so that a failed comparison prints readable rows. Row order is part of
// the text. The person's name is left out, so these tests don't check it.
QString planText(const QList<TeamSheetAssignment> &rows) {
    QStringList parts;
    for (const TeamSheetAssignment &row : rows) {
        QString days;
        for (int day : row.days) {
            days += QString::number(day);
        }
        // Any week other than the planned one prints as "w0", so a row that was carried but not
        // re-dated would show up in the comparison.
        parts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(row.weekStart == planWeek ? QStringLiteral("w1") : QStringLiteral("w0"), row.projectId,
                          row.operativeId, days, row.comments);
    }
    return parts.join(QLatin1Char('|'));
}

MasterProgrammeProjectRow planProject(const QString &id, ProjectStatus status, QDate start, QDate finish) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.status = status;
    row.start = start;
    row.finish = finish;
    return row;
}

} // namespace

class TestTeamSheetWeekPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks both edges of the week. "early" finishes on Monday 10 March and "sunday" starts on
    // Sunday 16 March, so both are in; "ended" finishes on 9 March and "next" starts on 17 March,
    // so both are out. "held" and "done" cover the whole week and drop out by their status alone.
    void projectsOfTheWeek() {
        const QList<MasterProgrammeProjectRow> rows{
            planProject("late", ProjectStatus::active, QDate(2025, 3, 5), QDate(2025, 6, 1)),
            planProject("held", ProjectStatus::onHold, QDate(2025, 1, 1), QDate(2025, 6, 1)),
            planProject("done", ProjectStatus::completed, QDate(2025, 1, 1), QDate(2025, 6, 1)),
            planProject("ended", ProjectStatus::active, QDate(2025, 1, 1), QDate(2025, 3, 9)),
            planProject("sunday", ProjectStatus::planned, QDate(2025, 3, 16), QDate(2025, 4, 1)),
            planProject("next", ProjectStatus::planned, QDate(2025, 3, 17), QDate(2025, 4, 1)),
            planProject("early", ProjectStatus::defectsPeriod, QDate(2024, 11, 1), QDate(2025, 3, 10)),
        };
        QStringList ids;
        for (const MasterProgrammeProjectRow &row : teamSheetProjectsForWeek(rows, planWeek)) {
            ids << row.project.id;
        }
        // The input order is late, sunday, early, so the result is sorted: the starts are 1
        // November, 5 March and 16 March. The extra parentheses keep the commas in the braces from
        // being read as macro arguments.
        QCOMPARE(ids, (QStringList{"early", "late", "sunday"}));
    }

    void shownRows_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pending"); // "-" for none
        QTest::addColumn<QString>("expected");
        // Ann is on leave Tuesday this week, Bob Monday to Friday; Cat has none; "gone" is nobody's id.
        QTest::newRow("the page's own list wins") << "w1/p1/cat/12345/"
                                                  << "w1/p2/cat/12/"
                                                  << "w1/p2/cat/12/";
        // An empty own list differs from "-": the page has saved a week with no rows, and the
        // stored row of Cat must not come back.
        QTest::newRow("an empty own list shows nothing") << "w1/p1/cat/12345/"
                                                         << ""
                                                         << "";
        // Tuesday is day 2, so Ann's 12345 becomes 1345 while Cat's row stays whole.
        QTest::newRow("stored week loses leave days") << "w1/p1/ann/12345/|w1/p1/cat/12345/"
                                                      << "-"
                                                      << "w1/p1/ann/1345/|w1/p1/cat/12345/";
        QTest::newRow("a row on leave every day goes") << "w1/p1/bob/12345/|w1/p1/cat/1/"
                                                       << "-"
                                                       << "w1/p1/cat/1/";
        // The days still go, which leaves an empty days part between the two slashes.
        QTest::newRow("unless it has a comment") << "w1/p1/bob/12345/Away"
                                                 << "-"
                                                 << "w1/p1/bob//Away";
        QTest::newRow("a person no longer available goes") << "w1/p1/gone/12345/"
                                                           << "-"
                                                           << "";
        // This id is not among planPeople, yet the row stays, unlike the "gone" row above.
        QTest::newRow("a site manager row stays whoever it names") << "w1/p1/site-manager-schedule:p1:max-mole/12345/"
                                                                   << "-"
                                                                   << "w1/p1/site-manager-schedule:p1:max-mole/12345/";
        // Last week's row for Cat would be carried if this week had nothing stored. A single row
        // of this week is enough to stop that, even one that is not on a project.
        QTest::newRow("one training row stops the carrying")
            << "w0/p1/cat/12345/|w1/pellorin-team-sheet-training/cat/3/"
            << "-"
            << "w1/pellorin-team-sheet-training/cat/3/";
        // Of seven rows two survive. Training and sick leave are not carried, "unlisted" is not
        // among the week's projects and "gone" is not available. Ann's 12 loses Tuesday, and Bob
        // loses all five days. Leave is taken out by this week's dates: by last week's, Bob would
        // have lost Friday 7 March alone.
        QTest::newRow("last week carried and re-dated")
            << "w0/p1/cat/12345/Keep|w0/pellorin-team-sheet-training/cat/1/|w0/pellorin-team-sheet-sick-leave/cat/2/"
               "|w0/unlisted/cat/12345/|w0/p2/gone/12345/|w0/p2/ann/12/|w0/p2/bob/12345/"
            << "-"
            << "w1/p1/cat/12345/Keep|w1/p2/ann/1/";
        // The stored column is empty, so the one row the function gets is the older one that
        // shownRows adds.
        QTest::newRow("two weeks back is not carried") << ""
                                                       << "-"
                                                       << "";
    }
    void shownRows() {
        QFETCH(QString, stored);
        QFETCH(QString, pending);
        QFETCH(QString, expected);
        // The second name differs from "Bob Baker" in case and has a trailing space, and it must
        // still match. That period starts in the week before and ends on Friday 14 March, so it
        // covers all of Bob's working days this week.
        const QList<ResourceLeavePeriod> leave{
            {QStringLiteral("siteOperative"), QStringLiteral("Ann Archer"), QDate(2025, 3, 11), QDate(2025, 3, 11), {}},
            {QStringLiteral("siteOperativeSick"),
             QStringLiteral("bob baker "),
             QDate(2025, 3, 7),
             QDate(2025, 3, 14),
             {}},
        };
        // No value means the page has not saved yet; an empty list means it saved no rows.
        std::optional<QList<TeamSheetAssignment>> own;
        if (pending != QLatin1String("-")) {
            own = planRows(pending);
        }
        QList<TeamSheetAssignment> storedRows = planRows(stored);
        // A row two weeks back never reaches this week.
        TeamSheetAssignment old = planRow(QStringLiteral("w0/p1/cat/12345/"));
        // Set by hand because planRow knows two weeks only. The row goes into every case, and
        // planText would print it as "w0" if it were ever shown.
        old.weekStart = QDate(2025, 2, 24);
        storedRows << old;
        const QList<TeamSheetAssignment> shown =
            teamSheetShownAssignments(storedRows, own, QStringList{"p1", "p2"}, planPeople, leave, planWeek);
        QCOMPARE(planText(shown), expected);
    }
};

PELLORIN_TEST_MAIN(TestTeamSheetWeekPlan)
#include "test_team_sheet_week_plan.moc"
