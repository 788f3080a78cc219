// What the company master programme shows: which rows pass its status, team and search, who edits
// it, and its chart window of whole weeks.

#include "features/master_programme/domain/master_programme_view.h"

#include <QTest>

#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::day;

// These tests check which rows a master programme view keeps, who may edit the programme or add
// projects from it, and how the chart window and its week captions are worked out. The row filter
// runs over four fixed sample rows that carry different values, so each case names the exact ids
// it expects, in order. The permission cases build members that differ only in role, legacy role
// and programme right. The window cases turn a chosen date into a week start, then move it one
// week at a time. The metatype declarations let the filter, team and member values travel as test
// data columns.
Q_DECLARE_METATYPE(pellorin::master_programme::MasterProgrammeFilter)
Q_DECLARE_METATYPE(std::optional<pellorin::ResourcePersonFilter>)
Q_DECLARE_METATYPE(std::optional<pellorin::WorkspaceMember>)

namespace {

// Rows that don't set their own dates run from 6 January to 28 February 2025. Cases that search by
// month rely on that, so changing these defaults can change which rows match.
MasterProgrammeProjectRow rowOf(const QString &id, ProjectStatus status) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.projectName = QStringLiteral("Project ") + id.toUpper();
    row.project.status = status;
    row.start = day(2025, 1, 6);
    row.finish = day(2025, 2, 28);
    return row;
}

// Four rows, each findable by something of its own.
QList<MasterProgrammeProjectRow> sampleRows() {
    MasterProgrammeProjectRow planned = rowOf(QStringLiteral("a"), ProjectStatus::planned);
    planned.project.jobNumber = QStringLiteral("J-4410");
    planned.project.purchaseOrderReference = QStringLiteral("PO Received");
    planned.project.siteManagerName = QStringLiteral("Sam Reed");
    planned.plannedProgress = 0;
    MasterProgrammeProjectRow live = rowOf(QStringLiteral("b"), ProjectStatus::active);
    // Stored as a bare yes but found by its shown label: the search "po received" must return this
    // row as well as row a, which stores the label itself.
    live.project.purchaseOrderReference = QStringLiteral("yes");
    live.start = day(2025, 3, 3);
    live.finish = day(2025, 9, 26);
    live.plannedProgress = 55;
    live.actualProgress = 48;
    // Alice appears on this row only through a cover period, so finding the row by her name proves
    // that cover is matched, both by the team filter and by the search.
    live.siteManagerCoverPeriods = {{QStringLiteral("alice"), day(2025, 4, 1), day(2025, 4, 30)}};
    MasterProgrammeProjectRow defects = rowOf(QStringLiteral("c"), ProjectStatus::defectsPeriod);
    // The spelling is deliberate test data. The row must still be found by "LOI Received", and
    // correcting it here would leave that case proving nothing.
    defects.project.purchaseOrderReference = QStringLiteral("LOI recieved");
    defects.allocatedManager = QStringLiteral("Dana Holt");
    // Only the finish moves into March; the start stays at 6 January. The month search therefore
    // has one row that matches by its finish alone.
    defects.finish = day(2025, 3, 14);
    MasterProgrammeProjectRow unknownPo = rowOf(QStringLiteral("d"), ProjectStatus::active);
    // Neither empty nor a known reference, so it falls to the awaiting label.
    unknownPo.project.purchaseOrderReference = QStringLiteral("pending");
    unknownPo.project.projectManagerName = QStringLiteral("Priya Shah");
    // No planned figure is set on this row, so a search for 12 can match only through the actual
    // figure.
    unknownPo.actualProgress = 12;
    return {planned, live, defects, unknownPo};
}

// Keeps the order of the rows, so comparing the ids also checks that filtering doesn't reorder
// them.
QStringList viewRowIds(const QList<MasterProgrammeProjectRow> &rows) {
    QStringList ids;
    for (const MasterProgrammeProjectRow &row : rows) {
        ids << row.project.id;
    }
    return ids;
}

// The defaults describe a member with no special rights. The company role, the legacy role and the
// programme right are separate inputs, so a case can raise one and leave the others plain.
WorkspaceMember memberWith(CompanyRole role, const QString &legacyRole = QStringLiteral("member"),
                           bool programmeRight = false) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.companyRole = role;
    member.role = legacyRole;
    member.canManageProgramme = programmeRight;
    return member;
}

} // namespace

class TestCompanyMasterProgrammeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibleRows_data() {
        QTest::addColumn<MasterProgrammeFilter>("filter");
        QTest::addColumn<std::optional<ResourcePersonFilter>>("team");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const std::optional<ResourcePersonFilter> anyone;
        const auto all = MasterProgrammeFilter::all;
        QTest::newRow("everything") << all << anyone << "" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("planned") << MasterProgrammeFilter::planned << anyone << "" << QStringList{"a"};
        QTest::newRow("live") << MasterProgrammeFilter::live << anyone << "" << QStringList{"b", "d"};
        QTest::newRow("defects") << MasterProgrammeFilter::defectsPeriod << anyone << "" << QStringList{"c"};
        // Sam is the site manager of row a, which is planned. The search alone would find it, so
        // the empty result comes from the status also having to match.
        QTest::newRow("defects, nothing matches")
            << MasterProgrammeFilter::defectsPeriod << anyone << "Sam" << QStringList{};
        // The site-manager filter finds a manager who only covers the project.
        QTest::newRow("site manager by cover")
            << all << std::optional<ResourcePersonFilter>(ResourcePersonFilter{ResourceRole::siteManager, "ALICE"})
            << "" << QStringList{"b"};
        QTest::newRow("allocated manager")
            << all
            << std::optional<ResourcePersonFilter>(ResourcePersonFilter{ResourceRole::allocatedManager, "Dana Holt"})
            << "" << QStringList{"c"};
        // Alice covers row b, but that row is active, so asking for planned rows as well leaves
        // nothing: the filters narrow each other.
        QTest::newRow("team and status together")
            << MasterProgrammeFilter::planned
            << std::optional<ResourcePersonFilter>(ResourcePersonFilter{ResourceRole::siteManager, "alice"}) << ""
            << QStringList{};
        // A reference that is empty or unknown reads as awaiting its PO.
        QTest::newRow("awaiting") << all << anyone << "awaiting" << QStringList{"d"};
        QTest::newRow("shown PO label of a stored yes") << all << anyone << "po received" << QStringList{"a", "b"};
        QTest::newRow("LOI label of a misspelt reference") << all << anyone << "LOI Received" << QStringList{"c"};
        // Row b starts on 3 March and row c finishes on 14 March, while a and d end in February.
        QTest::newRow("month of start or finish") << all << anyone << "03/2025" << QStringList{"b", "c"};
        QTest::newRow("progress figure") << all << anyone << "55" << QStringList{"b"};
        QTest::newRow("actual figure only") << all << anyone << "12" << QStringList{"d"};
        QTest::newRow("job number") << all << anyone << "j-4410" << QStringList{"a"};
        QTest::newRow("status label") << all << anyone << "pre-start" << QStringList{"a"};
        QTest::newRow("defects status label") << all << anyone << "defects" << QStringList{"c"};
        // Outer spaces and capitals are ignored: the text still matches the stored "alice".
        QTest::newRow("cover name, spaces and capitals") << all << anyone << "  ALICE " << QStringList{"b"};
        QTest::newRow("project manager") << all << anyone << "priya" << QStringList{"d"};
        // Spaces alone count as no search, the same as the empty text in the first case.
        QTest::newRow("only spaces keep everything") << all << anyone << "   " << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no match") << all << anyone << "zzz" << QStringList{};
    }
    void visibleRows() {
        QFETCH(MasterProgrammeFilter, filter);
        QFETCH(std::optional<ResourcePersonFilter>, team);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const MasterProgrammeView view{filter, team, search};
        QCOMPARE(viewRowIds(masterProgrammeVisibleRows(sampleRows(), view)), expected);
    }

    void editorsAndProjectAdders_data() {
        QTest::addColumn<std::optional<WorkspaceMember>>("member");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("addsProjects");
        using Member = std::optional<WorkspaceMember>;
        QTest::newRow("manager") << Member(memberWith(CompanyRole::manager)) << true << true;
        QTest::newRow("administrator") << Member(memberWith(CompanyRole::companyAdmin)) << true << true;
        // The company role is a plain user here, so both rights come from the legacy role "owner"
        // alone.
        QTest::newRow("administrator by legacy role")
            << Member(memberWith(CompanyRole::user, QStringLiteral("owner"))) << true << true;
        // The two permissions part here: the programme right allows editing but not adding
        // projects.
        QTest::newRow("programme right only")
            << Member(memberWith(CompanyRole::user, QStringLiteral("member"), true)) << true << false;
        QTest::newRow("plain user") << Member(memberWith(CompanyRole::user)) << false << false;
        // An empty optional must be refused both rights rather than read as a member.
        QTest::newRow("no member") << Member() << false << false;
    }
    void editorsAndProjectAdders() {
        QFETCH(std::optional<WorkspaceMember>, member);
        QTEST(isMasterProgrammeEditor(member), "editor");
        QTEST(mayAddProjectsFromMasterProgramme(member), "addsProjects");
    }

    void windowStart_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QDate>("expected");
        // Five weeks on across the end of summer time stays on Mondays.
        QTest::newRow("five weeks on") << day(2025, 10, 20) << 5 << day(2025, 11, 24);
        QTest::newRow("a Wednesday chosen") << day(2025, 5, 14) << 0 << day(2025, 5, 12);
        QTest::newRow("a Sunday belongs to its week") << day(2025, 5, 18) << 0 << day(2025, 5, 12);
        // 6 January 2025 is already a Monday, so one week back is 30 December 2024.
        QTest::newRow("back over the new year") << day(2025, 1, 6) << -1 << day(2024, 12, 30);
        // Wednesday 2 April first snaps to Monday 31 March, then steps back to 24 March.
        QTest::newRow("back into summer time") << day(2025, 4, 2) << -1 << day(2025, 3, 24);
    }
    void windowStart() {
        QFETCH(QDate, from);
        QFETCH(int, weeks);
        QDate start = masterProgrammeWindowStart(from);
        // Moves one week per step, in the direction of the sign, so an error in a single step
        // would add up over five. With 0 weeks the loop is skipped and only the snap to the week
        // start is tested.
        for (int step = 0; step < qAbs(weeks); ++step) {
            start = masterProgrammeWindowMovedBy(start, weeks > 0 ? 1 : -1);
        }
        QTEST(start, "expected");
        // Qt numbers Monday as 1, so this holds the rule that a window starts on a Monday,
        // whatever the expected column says.
        QCOMPARE(start.dayOfWeek(), 1);
    }

    void weekCaptions() {
        // The day keeps its leading zero.
        QCOMPARE(masterProgrammeWeekCaption(day(2025, 1, 6)), QStringLiteral("w/c 06 Jan"));
        QCOMPARE(masterProgrammeWeekCaption(day(2025, 12, 29)), QStringLiteral("w/c 29 Dec"));
    }
};

PELLORIN_TEST_MAIN(TestCompanyMasterProgrammeView)
#include "test_company_master_programme_view.moc"
