// A project's team-sheet rows as its site view reads them: the site managers generated from cover,
// project and leave, which rows count as managers and under which trade, the display order, and the
// person-days per trade up to the horizon.

#include "model/programme/domain/team_plan_allocated_totals.h"
#include "model/programme/domain/team_plan_managers.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::day;

namespace {

// The week of Monday 9 March 2026.
const QDate mgrWeek(2026, 3, 9);

// Week and project default to the values most cases need. Fields not set here, such as the shift,
// keep the defaults of the type.
TeamSheetAssignment mgrRow(const QString &operativeId, const QString &name, const QString &job, TeamSheetDaySet days,
                           const QDate &week = mgrWeek, const QString &project = QStringLiteral("p1")) {
    TeamSheetAssignment row;
    row.weekStart = week;
    row.projectId = project;
    row.operativeId = operativeId;
    row.operativeName = name;
    row.jobDescription = job;
    row.days = days;
    return row;
}

// "name:days" of each generated (appended) row.
QString generatedRows(const QList<TeamSheetAssignment> &result, qsizetype given) {
    QStringList out;
    // The first `given` rows are the ones the test passed in, so reading starts after them. When
    // nothing was appended the loop never runs and the result is an empty string, which is how a
    // case expects no generated row.
    for (qsizetype i = given; i < result.size(); ++i) {
        const TeamSheetAssignment &row = result[i];
        QStringList days;
        for (int d : row.days) {
            days << QString::number(d);
        }
        out << row.operativeName + ':' + days.join(',');
        // A generated row must carry the manager job title, the id built from project and name, a
        // Monday week start and the day shift. A row that breaks one of these adds the word
        // "malformed", so the comparison with the expected text fails. The id check assumes
        // project "p1".
        if (row.jobDescription != "Site Manager" || row.operativeId != siteManagerScheduleId("p1", row.operativeName) ||
            row.weekStart.dayOfWeek() != 1 || row.shift != "day") {
            out << "malformed";
        }
    }
    return out.join(' ');
}

// "trade=toDate/ahead" of each total.
QString describeTotals(const QList<TeamPlanTradeTotal> &totals) {
    QStringList out;
    for (const TeamPlanTradeTotal &t : totals) {
        // The sizes count person-days, not hours or rows: "Joiner=4/3" is four days up to the
        // as-of date and three after it.
        out << QStringLiteral("%1=%2/%3").arg(t.trade).arg(t.daysToDate.size()).arg(t.daysAhead.size());
    }
    return out.join(", ");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestTeamPlanManagers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatedManagerRows_data() {
        QTest::addColumn<QList<SiteManagerCoverPeriod>>("cover");
        QTest::addColumn<QList<ResourceLeavePeriod>>("leave");
        QTest::addColumn<QList<TeamSheetAssignment>>("stored");
        QTest::addColumn<QDate>("projectStart");
        QTest::addColumn<QString>("expected");
        using Cover = QList<SiteManagerCoverPeriod>;
        using Leave = QList<ResourceLeavePeriod>;
        using Rows = QList<TeamSheetAssignment>;
        const QDate tue = mgrWeek.addDays(1);
        // The start is Wednesday 11 March, so Monday and Tuesday stay out and the project's own
        // manager gets days 3 to 5.
        QTest::newRow("project manager from a Wednesday start")
            << Cover{} << Leave{} << Rows{} << mgrWeek.addDays(2) << "Mo Site:3,4,5";
        // The cover runs from 6 to 19 March and so spans the whole week. Its name is trimmed
        // before it reaches the row.
        QTest::newRow("cover all week replaces the project manager")
            << Cover{{" Nia ", mgrWeek.addDays(-3), mgrWeek.addDays(10)}} << Leave{} << Rows{} << QDate()
            << "Nia:1,2,3,4,5";
        // Once a cover period touches the week, the project's manager does not fill the days it
        // leaves open: Tuesday to Friday have no row at all.
        QTest::newRow("cover on Monday alone leaves the rest empty")
            << Cover{{"Nia", mgrWeek, mgrWeek}} << Leave{} << Rows{} << QDate() << "Nia:1";
        // The leave names the manager in another case and with outer spaces and still matches.
        // Tuesday moves to the cover person as a second row, and the other weekdays stay with the
        // manager.
        QTest::newRow("leave with a cover person")
            << Cover{} << Leave{{"siteManager", " mo site ", tue, tue, QStringLiteral(" Cy ")}} << Rows{} << QDate()
            << "Mo Site:1,3,4,5 Cy:2";
        QTest::newRow("leave without a cover person")
            << Cover{} << Leave{{"siteManagerSick", "Mo Site", tue, tue, std::nullopt}} << Rows{} << QDate()
            << "Mo Site:1,3,4,5";
        // Tuesday passes from Mo Site to Cy, and since "cy" is on leave that day too, on to Di. Cy
        // ends with no day and so with no row.
        QTest::newRow("a cover on leave hands on in turn")
            << Cover{}
            << Leave{{"siteManager", "Mo Site", tue, tue, QStringLiteral("Cy")},
                     {"siteManager", "cy", tue, tue, QStringLiteral("Di")}}
            << Rows{} << QDate() << "Mo Site:1,3,4,5 Di:2";
        QTest::newRow("operative leave is not a manager's")
            << Cover{} << Leave{{"siteOperative", "Mo Site", tue, tue, std::nullopt}} << Rows{} << QDate()
            << "Mo Site:1,2,3,4,5";
        // Only the name before the bar counts, ignoring case. The stored row has no days and still
        // blocks generation, so a week emptied by hand stays empty.
        QTest::newRow("a stored empty row stops the generated one")
            << Cover{} << Leave{} << Rows{mgrRow("m1", "MO SITE | 0700", "Site Manager", {})} << QDate() << "";
        QTest::newRow("a stored row of another week does not")
            << Cover{} << Leave{} << Rows{mgrRow("m1", "Mo Site", "Site Manager", {1}, mgrWeek.addDays(7))} << QDate()
            << "Mo Site:1,2,3,4,5";
        // Here neither the name nor the job matches; the schedule id alone marks the manager's
        // week as stored.
        QTest::newRow("a stored generated row by id")
            << Cover{} << Leave{} << Rows{mgrRow(siteManagerScheduleId("p1", "Mo Site"), "Someone", "Joiner", {})}
            << QDate() << "";
    }
    void generatedManagerRows() {
        QFETCH(QList<SiteManagerCoverPeriod>, cover);
        QFETCH(QList<ResourceLeavePeriod>, leave);
        QFETCH(QList<TeamSheetAssignment>, stored);
        QFETCH(QDate, projectStart);
        QFETCH(QString, expected);
        Project project;
        project.id = "p1";
        project.siteManagerName = QStringLiteral(" Mo Site ");
        // An invalid QDate in the table stands for a project without a start date, so the field is
        // left unset.
        if (projectStart.isValid()) {
            project.projectStartDate = projectStart;
        }
        // Two dates of one week fill it once.
        const auto result =
            teamPlanWithSiteManagers(stored, cover, leave, project, {mgrWeek.addDays(3), mgrWeek.addDays(6)});
        // Stored rows must come back first and unchanged. The next check relies on that when it
        // skips them by count.
        QCOMPARE(result.mid(0, stored.size()), stored);
        QCOMPARE(generatedRows(result, stored.size()), expected);
    }

    void handoverEndsTheRows() {
        Project project;
        project.id = "p1";
        project.siteManagerName = QStringLiteral("Mo Site");
        // The handover is on Tuesday 10 March and that day still counts. The second week lies
        // wholly after it and adds no row; otherwise the text would hold a second entry.
        project.proposedHandoverDate = mgrWeek.addDays(1);
        QCOMPARE(generatedRows(teamPlanWithSiteManagers({}, {}, {}, project, {mgrWeek, mgrWeek.addDays(7)}), 0),
                 QStringLiteral("Mo Site:1,2"));
    }

    void siteManagerRowsAndTrades_data() {
        QTest::addColumn<QString>("operativeId");
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("trade");
        QTest::newRow("spelled with spaces") << "o"
                                             << " Site  manager " << true << "Site Management";
        QTest::newRow("underscore") << "o"
                                    << "site_management" << true << "Site Management";
        QTest::newRow("joined") << "o"
                                << "SiteManager" << true << "Site Management";
        // The job has to match as a whole. Containing "Site Manager" is not enough, so an
        // assistant keeps a trade of their own.
        QTest::newRow("assistant") << "o"
                                   << "Assistant Site Manager" << false << "Assistant Site Manager";
        // The id prefix alone makes a row a manager's, while the trade is still read from the job
        // text.
        QTest::newRow("generated row") << "site-manager-schedule:p1:x"
                                       << "Joiner" << true << "Joiner";
        QTest::newRow("white space runs") << "o"
                                          << "  Dry \t lining " << false << "Dry lining";
    }
    void siteManagerRowsAndTrades() {
        QFETCH(QString, operativeId);
        QFETCH(QString, job);
        QFETCH(bool, manager);
        QFETCH(QString, trade);
        const TeamSheetAssignment row = mgrRow(operativeId, "Mo | 0700", job, {1});
        QCOMPARE(isTeamPlanSiteManager(row), manager);
        QCOMPARE(teamPlanTradeName(job), trade);
        // A manager's key comes from the lower-cased name before the bar, so rows with different
        // ids join as one person; other rows are keyed by operative id.
        QCOMPARE(teamPlanPersonKey(row), manager ? QStringLiteral("manager:mo") : operativeId);
    }

    void displayOrder() {
        QList<TeamSheetAssignment> rows{mgrRow("a", "zed", "Joiner", {1}), mgrRow("b", "Amy", "joiner", {1}),
                                        mgrRow("c", "Bo", "Bricklayer", {1}), mgrRow("d", "Yan", "Site Manager", {1})};
        std::sort(rows.begin(), rows.end(), [](const TeamSheetAssignment &a, const TeamSheetAssignment &b) {
            return compareTeamPlanAssignments(a, b) < 0;
        });
        QStringList names;
        for (const auto &row : rows) {
            names << row.operativeName;
        }
        // Managers lead, then trades in order, then names within a trade, ignoring case. If
        // "Joiner" and "joiner" were different trades, zed would come before Amy.
        QCOMPARE(names, (QStringList{"Yan", "Bo", "Amy", "zed"}));
        QCOMPARE(compareTeamPlanAssignments(rows[2], rows[2]), 0);
    }

    void allocatedTotals_data() {
        QTest::addColumn<QList<TeamSheetAssignment>>("rows");
        QTest::addColumn<QString>("expected");
        using Rows = QList<TeamSheetAssignment>;
        const QDate next = mgrWeek.addDays(7);
        const QDate after = mgrWeek.addDays(14);
        // To date: days 1 to 3 of this week and one day ten weeks back, 4. Ahead: days 4 and 7 and
        // next week's Sunday, 3. The row on Monday 23 March falls on the horizon, which is
        // excluded.
        QTest::newRow("to date, ahead and beyond the horizon")
            << Rows{mgrRow("a", "Ann", "Joiner", {1, 2, 3, 4, 7}), mgrRow("a", "Ann", "Joiner", {7}, next),
                    mgrRow("a", "Ann", "Joiner", {1}, after), mgrRow("a", "Ann", "Joiner", {1}, mgrWeek.addDays(-70))}
            << "Joiner=4/3";
        // Both manager rows share one person key, so days {1,2} and {2,3} join into three days,
        // with Tuesday counted once.
        QTest::newRow("site managers first and counted once")
            << Rows{mgrRow(siteManagerScheduleId("p1", "Mo"), "Mo", "Site Manager", {1, 2}),
                    mgrRow("m", "mo | 0700", "Site  manager", {2, 3}), mgrRow("b", "Bo", "bricklayer", {1})}
            << "Site Management=3/0, bricklayer=1/0";
        // The spellings fall under one trade, shown as first met, and the shared Monday counts
        // once.
        QTest::newRow("two rows of one person on one day")
            << Rows{mgrRow("a", "Ann", "Joiner", {1}), mgrRow("a", "Ann", "joiner", {1})} << "Joiner=1/0";
        QTest::newRow("blank trade and other projects")
            << Rows{mgrRow("a", "Ann", "   ", {1}), mgrRow("b", "Bo", "Joiner", {1}, mgrWeek, "p2")}
            << "Other allocated labour=1/0";
    }
    void allocatedTotals() {
        QFETCH(QList<TeamSheetAssignment>, rows);
        QFETCH(QString, expected);
        // As of the Wednesday: the horizon is the Monday two weeks after this week's.
        QCOMPARE(describeTotals(teamPlanAllocatedTotals(rows, "p1", mgrWeek.addDays(2))), expected);
    }
};

PELLORIN_TEST_MAIN(TestTeamPlanManagers)
#include "test_team_plan_managers.moc"
