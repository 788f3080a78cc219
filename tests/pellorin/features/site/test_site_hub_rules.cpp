// The rules behind the project picker and the project hub without widgets: the defects period alert,
// the picker's filtering and order, the creation gate and stages, the workflow cards and their grid,
// and the hub's contact rows.

#include "features/site/domain/site_defects_alerts.h"
#include "features/site/domain/site_hub_rules.h"
#include "features/site/domain/site_picker.h"

#include "site_fakes.h"

#include <QUrlQuery>

#include <ctime>

#include "scoped_time_zone.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

// Makes both optional types usable as column types in addColumn and QFETCH. The macro has to stand
// outside every namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<pellorin::site::SiteProjectFilter>)

namespace {

// Sets only the id, name and status. Other fields keep their defaults, so a test that needs a
// date, client or address has to set it.
Project hubRuleProject(const QString &id, const QString &name, ProjectStatus status = ProjectStatus::active) {
    Project project;
    project.id = id;
    project.projectName = name;
    project.status = status;
    return project;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which
// projects are there.
QStringList hubRuleIds(const QList<Project> &projects) {
    QStringList ids;
    for (const Project &project : projects) {
        ids << project.id;
    }
    return ids;
}

// The plain role text is the same for every caller. A gate that answers differently between two
// rows must therefore be reacting to the company role or the status.
WorkspaceMember hubRuleMember(CompanyRole role, const QString &status = QStringLiteral("active")) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.role = QStringLiteral("member");
    member.companyRole = role;
    member.status = status;
    return member;
}

// QtTest runs each slot that has a matching _data slot once per row. The rules that depend on the
// date take today as an argument, so the expected values hold on whatever day the tests run.
class SiteHubRulesTest : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // A zone with a spring clock change (29 March 2026), so that counting by elapsed time between
    // local midnights would lose a day across it.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    // Ends the zone's scope here rather than at the destruction of the test object. The optional
    // is there so that the zone can start in initTestCase and stop at this point.
    void cleanupTestCase() { m_zone.reset(); }

    // In the defects period the days left pick the case: below 0 is overdue, 0 to 21 asks for a
    // meeting, and 22 or more, or no date, is neither urgent nor due. The rows sit on both sides
    // of each limit. An empty label stands for no label at all.
    void defectsAlert_data() {
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<QDate>>("end");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("due");
        // June has 30 days, so 21 days from here is 1 July and 22 days is 2 July, the dates in the
        // labels below.
        const QDate today(2026, 6, 10);
        const auto defects = ProjectStatus::defectsPeriod;
        // Written as alpha, red, green, blue, the layout that QColor::rgba() returns, so the
        // values can be compared directly.
        const QRgb yellow = 0xFFFACC15;
        const QRgb blue = 0xFF20C7F4;
        const QRgb red = 0xFFEF4444;
        QTest::newRow("end today") << defects << today << std::optional(today) << "Arrange meeting 10 Jun" << yellow
                                   << true;
        QTest::newRow("21 days ahead") << defects << today << std::optional(today.addDays(21))
                                       << "Arrange meeting 01 Jul" << yellow << true;
        QTest::newRow("22 days ahead") << defects << today << std::optional(today.addDays(22)) << "Defects end 02 Jul"
                                       << blue << false;
        QTest::newRow("yesterday") << defects << today << std::optional(today.addDays(-1)) << "Overdue 09 Jun" << red
                                   << true;
        QTest::newRow("no end date") << defects << today << std::optional<QDate>() << "Date not set" << blue << false;
        // Across the spring clock change: 10 March to 1 April is 22 calendar days.
        QTest::newRow("22 days across the clock change")
            << defects << QDate(2026, 3, 10) << std::optional(QDate(2026, 4, 1)) << "Defects end 01 Apr" << blue
            << false;
        // The other side of the limit from the row above. That row spans 527 hours, as one was
        // lost, and whole 24-hour units would make it 21 days and turn it yellow. Only a count of
        // calendar days keeps 22 and 21 apart here.
        QTest::newRow("21 days across the clock change")
            << defects << QDate(2026, 3, 10) << std::optional(QDate(2026, 3, 31)) << "Arrange meeting 31 Mar" << yellow
            << true;
        // 29 March has 23 hours in this zone. Counted in whole 24-hour units the difference would
        // be 0 days, and the alert would say that the period ends today instead of being overdue.
        QTest::newRow("yesterday across the clock change")
            << defects << QDate(2026, 3, 30) << std::optional(QDate(2026, 3, 29)) << "Overdue 29 Mar" << red << true;
        // The clocks go back on 25 October, so this span is 529 hours. The extra hour must not
        // change the count of 22 days.
        QTest::newRow("autumn change, 22 days") << defects << QDate(2026, 10, 20) << std::optional(QDate(2026, 11, 11))
                                                << "Defects end 11 Nov" << blue << false;
        // Outside the defects period there is no label and the colour is that of the status, yet
        // the last column is true. isDefectsReviewNotificationDue looks at the end date alone; the
        // status is checked by showsDefectsReviewNotification.
        QTest::newRow("another status, end near")
            << ProjectStatus::active << today << std::optional(today.addDays(3)) << QString()
            << projectstatus::color(ProjectStatus::active).rgba() << true;
        QTest::newRow("another status, no end")
            << ProjectStatus::completed << today << std::optional<QDate>() << QString()
            << projectstatus::color(ProjectStatus::completed).rgba() << false;
    }
    void defectsAlert() {
        QFETCH(ProjectStatus, status);
        QFETCH(QDate, today);
        QFETCH(std::optional<QDate>, end);
        QFETCH(QString, label);
        QFETCH(QRgb, colour);
        QFETCH(bool, due);
        Project project = hubRuleProject(QStringLiteral("p"), QStringLiteral("P"), status);
        project.defectsEndDate = end;
        QCOMPARE(defectsAlertLabel(project, today).value_or(QString()), label);
        // The comparison above cannot tell a missing label from an empty one. This one insists
        // that no label is nullopt, so a caller may test the optional alone.
        QCOMPARE(defectsAlertLabel(project, today).has_value(), !label.isEmpty());
        QCOMPARE(defectsAlertColour(project, today).rgba(), colour);
        QCOMPARE(isDefectsReviewNotificationDue(project, today), due);
    }

    // Four things must hold together: an active member, a project in the defects period, an end
    // date at most 21 days ahead or already passed, and a stage other than completed. Each row
    // that expects false changes just one value of the first row, so a failure points at one
    // condition.
    void reviewNotification_data() {
        QTest::addColumn<QString>("memberStatus"); // "-": no member
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<int>("daysAhead"); // 999: no end date
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("shown");
        // Stages travel through the table as int and are cast back to the enum in the test.
        const int arrange = int(DefectsWorkflowStage::arrangeMeeting);
        const auto defects = ProjectStatus::defectsPeriod;
        QTest::newRow("due") << "active" << defects << 5 << arrange << true;
        // Spaces round the status and its case are ignored here, unlike in mayCreateSiteProject,
        // which takes only the exact text.
        QTest::newRow("member status written differently") << " Active " << defects << 5 << arrange << true;
        QTest::newRow("passed end") << "active" << defects << -3 << arrange << true;
        // A meeting that is merely scheduled does not silence the notification; of the stages
        // tried here only completed does.
        QTest::newRow("scheduled meeting still due")
            << "active" << defects << 5 << int(DefectsWorkflowStage::meetingScheduled) << true;
        QTest::newRow("inactive member") << "suspended" << defects << 5 << arrange << false;
        QTest::newRow("no member") << "-" << defects << 5 << arrange << false;
        QTest::newRow("no end date") << "active" << defects << 999 << arrange << false;
        QTest::newRow("22 days") << "active" << defects << 22 << arrange << false;
        QTest::newRow("completed stage") << "active" << defects << 5 << int(DefectsWorkflowStage::completed) << false;
        QTest::newRow("not in the defects period") << "active" << ProjectStatus::active << 5 << arrange << false;
    }
    void reviewNotification() {
        QFETCH(QString, memberStatus);
        QFETCH(ProjectStatus, status);
        QFETCH(int, daysAhead);
        QFETCH(int, stage);
        QFETCH(bool, shown);
        // With this date the 22-day row ends on 11 April and so crosses the clock change of 29
        // March. Counting elapsed time would make it 21 days and show the notification.
        const QDate today(2026, 3, 20);
        Project project = hubRuleProject(QStringLiteral("p"), QStringLiteral("P"), status);
        // 999 is a marker and not an offset; the end date is then left unset.
        if (daysAhead != 999) {
            project.defectsEndDate = today.addDays(daysAhead);
        }
        // No member and a member with another status are different inputs, so the dash becomes
        // nullopt instead of being passed on as text.
        const std::optional<QString> member =
            memberStatus == QLatin1String("-") ? std::nullopt : std::optional<QString>(memberStatus);
        QCOMPARE(showsDefectsReviewNotification(member, project, DefectsWorkflowStage(stage), today), shown);
    }

    void pickerMatches_data() {
        QTest::addColumn<std::optional<SiteProjectFilter>>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        const std::optional<SiteProjectFilter> none;
        // Without a category the list is empty even though the search is blank, so the picker
        // starts with nothing listed.
        QTest::newRow("no category lists nothing") << none << QString() << QStringList();
        // The rank runs active, defects period, planned, completed. Inside a rank the names are
        // compared by character code, where capitals come before small letters: "Zulu Yard" is
        // placed before "alpha Depot".
        QTest::newRow("all: rank, then name by character code")
            << std::optional(SiteProjectFilter::all) << QString() << QStringList{"zulu", "alpha", "def", "pre", "done"};
        QTest::newRow("active") << std::optional(SiteProjectFilter::active) << QString()
                                << QStringList{"zulu", "alpha"};
        QTest::newRow("defects") << std::optional(SiteProjectFilter::defects) << QString() << QStringList{"def"};
        QTest::newRow("planned") << std::optional(SiteProjectFilter::planned) << QString() << QStringList{"pre"};
        // The search is trimmed and ignores case. It finds the clients "Acme Homes" and "ACME", in
        // order of rank. The on-hold project "Acme Held" would match by name but was removed
        // beforehand.
        QTest::newRow("client name, any case")
            << std::optional(SiteProjectFilter::all) << QStringLiteral("  ACME ") << QStringList{"def", "done"};
        // One query may span two fields: "depot" occurs only in the name and "j-77" only in the
        // job number.
        QTest::newRow("query across name and job number")
            << std::optional(SiteProjectFilter::all) << QStringLiteral("depot j-77") << QStringList{"alpha"};
        QTest::newRow("site address") << std::optional(SiteProjectFilter::all) << QStringLiteral("harbour")
                                      << QStringList{"pre"};
        // Two projects match "acme", but neither is active. The search narrows the chosen category
        // and does not reach beyond it.
        QTest::newRow("within a category")
            << std::optional(SiteProjectFilter::active) << QStringLiteral("acme") << QStringList();
        QTest::newRow("no match") << std::optional(SiteProjectFilter::all) << QStringLiteral("nowhere")
                                  << QStringList();
    }
    void pickerMatches() {
        QFETCH(std::optional<SiteProjectFilter>, category);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        Project alpha = hubRuleProject(QStringLiteral("alpha"), QStringLiteral("alpha Depot"));
        alpha.jobNumber = QStringLiteral("J-77");
        Project zulu = hubRuleProject(QStringLiteral("zulu"), QStringLiteral("Zulu Yard"));
        Project def = hubRuleProject(QStringLiteral("def"), QStringLiteral("Quay"), ProjectStatus::defectsPeriod);
        def.clientName = QStringLiteral("Acme Homes");
        Project pre = hubRuleProject(QStringLiteral("pre"), QStringLiteral("School"), ProjectStatus::planned);
        pre.siteAddress = QStringLiteral("1 Harbour Road");
        Project done = hubRuleProject(QStringLiteral("done"), QStringLiteral("Old Mill"), ProjectStatus::completed);
        done.clientName = QStringLiteral("ACME");
        Project held = hubRuleProject(QStringLiteral("held"), QStringLiteral("Acme Held"), ProjectStatus::onHold);
        // The input is deliberately out of order and includes a project on hold, so that the two
        // steps can be checked apart.
        const QList<Project> site = pickerSiteProjects({done, pre, held, def, alpha, zulu});
        // This step drops the project on hold and leaves the rest in the order given. Ranking and
        // sorting are the work of pickerMatches.
        QCOMPARE(hubRuleIds(site), (QStringList{"done", "pre", "def", "alpha", "zulu"}));
        // The qualifier is needed: inside the class the plain name would find this test slot. The
        // local variable called site does not get in the way, because lookup before :: ignores
        // variables.
        QCOMPARE(hubRuleIds(site::pickerMatches(site, category, search)), ids);
    }

    void pickerCountsAndCards() {
        Project held = hubRuleProject(QStringLiteral("h"), QStringLiteral("H"), ProjectStatus::onHold);
        // A project on hold is dropped each time it occurs, which can leave the picker with
        // nothing.
        QVERIFY(pickerSiteProjects({held, held}).isEmpty());
        const QList<Project> site = {
            hubRuleProject(QStringLiteral("a"), QStringLiteral("A")),
            hubRuleProject(QStringLiteral("b"), QStringLiteral("B")),
            hubRuleProject(QStringLiteral("d"), QStringLiteral("D"), ProjectStatus::defectsPeriod),
            hubRuleProject(QStringLiteral("c"), QStringLiteral("C"), ProjectStatus::completed)};
        // Two active and one in the defects period. The completed project is in the list but adds
        // to none of the counts, which sum to 3 for 4 projects.
        QCOMPARE(siteProjectCounts(site), (SiteProjectCounts{2, 1, 0}));

        // Blank text does not count as typing, so no category is opened. The first real character
        // opens all projects, so that a search has something to look through.
        QCOMPARE(pickerCategoryAfterTyping(std::nullopt, QStringLiteral(" ")), std::optional<SiteProjectFilter>());
        QCOMPARE(pickerCategoryAfterTyping(std::nullopt, QStringLiteral("a")), std::optional(SiteProjectFilter::all));
        // A category already chosen is kept, also when the search field is emptied.
        QCOMPARE(pickerCategoryAfterTyping(SiteProjectFilter::defects, QString()),
                 std::optional(SiteProjectFilter::defects));

        Project card = hubRuleProject(QStringLiteral("x"), QStringLiteral("X"), ProjectStatus::defectsPeriod);
        // With neither a job number nor an address there is no line at all, rather than an empty
        // one.
        QCOMPARE(pickerCardDetailLine(card), std::optional<QString>());
        card.siteAddress = QStringLiteral(" 1 High St ");
        QCOMPARE(*pickerCardDetailLine(card), QStringLiteral("1 High St"));
        card.jobNumber = QStringLiteral("42");
        // The job number comes first. The separator, a middle dot with two spaces on each side,
        // appears only when both parts are there.
        QCOMPARE(*pickerCardDetailLine(card), QStringLiteral("Job no. 42  \u00B7  1 High St"));
        card.projectStartDate = QDate(2026, 1, 2);
        // The start date is set, but a project in the defects period shows only its defects end
        // date, so there is no pill yet.
        QCOMPARE(pickerCardDatePill(card), std::optional<QString>());
        card.defectsEndDate = QDate(2027, 3, 5);
        QCOMPARE(*pickerCardDatePill(card), QStringLiteral("Release 05 Mar 27"));
        card.status = ProjectStatus::planned;
        // Both dates are set by now; the status decides which one is shown. A planned project
        // shows its start.
        QCOMPARE(*pickerCardDatePill(card), QStringLiteral("Starts 02 Jan 26"));
    }

    // The two gates differ. Offering the action depends on the company role alone, while creating
    // also needs the status to be exactly "active". A row with true and false is a member who is
    // offered the action but may not carry it out.
    void creationGate_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("creates");
        QTest::newRow("administrator") << int(CompanyRole::companyAdmin) << "active" << true << true;
        QTest::newRow("manager") << int(CompanyRole::manager) << "active" << true << true;
        QTest::newRow("user") << int(CompanyRole::user) << "active" << false << false;
        // The status is neither trimmed nor lowered in case before it is compared, as this row and
        // the next one show.
        QTest::newRow("status with a capital") << int(CompanyRole::manager) << "Active" << true << false;
        QTest::newRow("status with a space") << int(CompanyRole::companyAdmin) << "active " << true << false;
        QTest::newRow("invited") << int(CompanyRole::companyAdmin) << "invited" << true << false;
    }
    void creationGate() {
        QFETCH(int, role);
        QFETCH(QString, status);
        QFETCH(bool, offered);
        QFETCH(bool, creates);
        const std::optional<WorkspaceMember> member = hubRuleMember(CompanyRole(role), status);
        QCOMPARE(mayOfferSiteProjectCreation(member), offered);
        QCOMPARE(mayCreateSiteProject(member), creates);
        // Does not depend on the row: without a member nothing may be created.
        QVERIFY(!mayCreateSiteProject(std::nullopt));
    }

    // Stage names are matched exactly, hyphen and case included. A stage without a project status
    // and a text that is no stage at all both give nullopt, so the result alone does not tell them
    // apart.
    void creationStage_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("status"); // -1: none
        QTest::newRow("Lead") << "Lead" << -1;
        QTest::newRow("Tendering") << "Tendering" << -1;
        QTest::newRow("Tender Submitted") << "Tender Submitted" << -1;
        QTest::newRow("Pre-start") << "Pre-start" << int(ProjectStatus::planned);
        QTest::newRow("Active") << "Active" << int(ProjectStatus::active);
        QTest::newRow("Defects Period") << "Defects Period" << int(ProjectStatus::defectsPeriod);
        QTest::newRow("On-Hold") << "On-Hold" << int(ProjectStatus::onHold);
        QTest::newRow("Completed") << "Completed" << int(ProjectStatus::completed);
        // The stage is spelled "On-Hold"; with a space instead of the hyphen it is not recognised.
        QTest::newRow("no hyphen") << "On Hold" << -1;
        QTest::newRow("other case") << "active" << -1;
    }
    void creationStage() {
        QFETCH(QString, stage);
        QFETCH(int, status);
        // None is marked by a negative number, since 0 may itself be the value of a status.
        const std::optional<ProjectStatus> expected =
            status < 0 ? std::nullopt : std::optional<ProjectStatus>(ProjectStatus(status));
        QCOMPARE(initialStatusForStage(stage), expected);
    }

    // The tender flag is looked at before the status: a tender project has the survey card alone,
    // even in the defects period. Otherwise the defects period cuts the cards to two, and the
    // other statuses listed here have all eight.
    void workflowCards_data() {
        QTest::addColumn<bool>("tender");
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QStringList>("titles");
        // The order matters, because the test compares the titles as a list.
        const QStringList eight{
            "Initial Site Survey", "Programme & Resources", "Daily Site Diary", "Site Meeting Notes", "Photo Log",
            "Snag List",           "Change Control",        "Progress Reports"};
        QTest::newRow("tender") << true << ProjectStatus::planned << QStringList{"Initial Site Survey"};
        QTest::newRow("tender in the defects period")
            << true << ProjectStatus::defectsPeriod << QStringList{"Initial Site Survey"};
        QTest::newRow("defects period") << false << ProjectStatus::defectsPeriod
                                        << QStringList{"Site Meeting Notes", "Snag List"};
        QTest::newRow("active") << false << ProjectStatus::active << eight;
        QTest::newRow("on hold") << false << ProjectStatus::onHold << eight;
        QTest::newRow("completed") << false << ProjectStatus::completed << eight;
    }
    void workflowCards() {
        QFETCH(bool, tender);
        QFETCH(ProjectStatus, status);
        QFETCH(QStringList, titles);
        Project project = hubRuleProject(QStringLiteral("p"), QStringLiteral("P"), status);
        project.isTenderWorkspace = tender;
        QStringList shown;
        QSet<int> screens;
        for (const SiteWorkflowCard &card : siteWorkflowCards(project)) {
            shown << card.title;
            // A set drops repeats, so two cards opening the same screen would make it smaller than
            // the list of titles. The enum is stored as int, which already has a hash.
            screens.insert(int(card.opens));
        }
        QCOMPARE(shown, titles);
        QCOMPARE(screens.size(), titles.size()); // each card opens a screen of its own
        // The cards are shown on the hub, so none of them may lead back to it.
        QVERIFY(!screens.contains(int(SiteScreen::projectHub)));
    }

    // With compact and wide both false the layout is medium. The rows take one layout at a time,
    // and the expected width is what is left of the grid after the gap, divided by the columns.
    // For compact that is (358 - 8) / 2 = 175.
    void workflowGrid_data() {
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("gridWidth");
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        QTest::addColumn<double>("cardHeight");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("large");
        // Compact: 18 × 2.4 + 54 = 97.2 a card, 8 between rows.
        QTest::newRow("compact, two defects cards side by side")
            << 2 << true << false << 358.0 << 390.0 << 1.0 << 2 << 175.0 << 97.2 << 97.2 << false;
        // Eight cards in two columns make four rows with three gaps between them: 4 × 97.2 + 3 × 8
        // = 412.8. No gap is added after the last row.
        QTest::newRow("compact, eight cards")
            << 8 << true << false << 358.0 << 390.0 << 1.0 << 2 << 175.0 << 97.2 << 4 * 97.2 + 3 * 8 << false;
        // Only the text part grows with the scale; the 54 stays fixed. That gives 18 × 1.5 × 2.4 +
        // 54 = 118.8 and not 1.5 × 97.2.
        QTest::newRow("compact, larger text") << 2 << true << false << 358.0 << 390.0 << 1.5 << 2 << 175.0
                                              << 18 * 1.5 * 2.4 + 54 << 18 * 1.5 * 2.4 + 54 << false;
        // Medium: 21 × 2.1 + 84 + 12.5 × 2.36 = 157.6 a card.
        QTest::newRow("medium tender card takes the usable width")
            << 1 << false << false << 560.0 << 600.0 << 1.0 << 1 << 560.0 << 157.6 << 157.6 << false;
        // The gap here is 8, so a card is (360 - 8) / 2 = 176 wide. The wider medium rows below
        // use 10.
        QTest::newRow("medium narrow gap")
            << 2 << false << false << 360.0 << 400.0 << 1.0 << 2 << 176.0 << 157.6 << 157.6 << false;
        // The grid offers 1000, but only 900 of it is used: (900 - 10) / 2 = 445. The height does
        // not depend on the width.
        QTest::newRow("medium, usable width at most 900")
            << 8 << false << false << 1000.0 << 1000.0 << 1.0 << 2 << 445.0 << 157.6 << 4 * 157.6 + 3 * 10 << false;
        // The grid is narrower than the screen by 56, and the cards must fit the grid: (644 - 10)
        // / 2 = 317.
        QTest::newRow("medium, held to the grid inside larger margins")
            << 8 << false << false << 644.0 << 700.0 << 1.0 << 2 << 317.0 << 157.6 << 4 * 157.6 + 3 * 10 << false;
        // The limit itself still has two columns: (420 - 14) / 2 = 203. That is too narrow for
        // large titles.
        QTest::newRow("wide, two columns from 420")
            << 8 << false << true << 420.0 << 700.0 << 1.0 << 2 << 203.0 << 144.0 << 4 * 144.0 + 3 * 14 << false;
        // One unit less gives a single column over the full 419, and eight rows: 8 × 144 + 7 × 14
        // = 1250. A narrower grid thus has wider cards, and its titles become large.
        QTest::newRow("wide, one column below 420")
            << 8 << false << true << 419.0 << 700.0 << 1.0 << 1 << 419.0 << 144.0 << 8 * 144.0 + 7 * 14 << true;
        // Chosen to land on the limit: (654 - 14) / 2 = 320, and 320 already counts as large.
        QTest::newRow("wide, large titles from 320 a column")
            << 8 << false << true << 654.0 << 1024.0 << 1.0 << 2 << 320.0 << 144.0 << 4 * 144.0 + 3 * 14 << true;
        // In the wide layout the whole card height is multiplied by the factor, which stops at 2:
        // a scale of 3 gives 144 × 2 = 288 and not 432.
        QTest::newRow("wide, factor held at 2")
            << 2 << false << true << 700.0 << 1024.0 << 3.0 << 2 << 343.0 << 288.0 << 288.0 << true;
        // A scale below 1 does not shrink the card; it keeps its 144.
        QTest::newRow("wide, factor never below 1")
            << 2 << false << true << 700.0 << 1024.0 << 0.8 << 2 << 343.0 << 144.0 << 144.0 << true;
    }
    void workflowGrid() {
        QFETCH(int, cards);
        QFETCH(bool, compact);
        QFETCH(bool, wide);
        QFETCH(double, gridWidth);
        QFETCH(double, screenWidth);
        QFETCH(double, scale);
        QFETCH(int, columns);
        QFETCH(double, cardWidth);
        QFETCH(double, cardHeight);
        QFETCH(double, height);
        QFETCH(bool, large);
        const WorkflowGridMeasures measures = workflowGridMeasures(cards, compact, wide, gridWidth, screenWidth, scale);
        QCOMPARE(measures.columns, columns);
        QCOMPARE(measures.cardWidth, cardWidth);
        // The heights come from products such as 18 × 2.4 + 54, which binary doubles do not hold
        // exactly, so a small difference is allowed.
        QVERIFY(qAbs(measures.cardHeight - cardHeight) < 1e-9);
        // QVERIFY2 adds the measured height to the failure message; a plain QVERIFY would show
        // only the condition.
        QVERIFY2(qAbs(measures.height - height) < 1e-9, qPrintable(QString::number(measures.height)));
        QCOMPARE(measures.largeTitles, large);
    }

    // Client name, telephone and email have a row even when nothing is recorded. Site address,
    // client contact and client address appear only when they are filled in. The table writes a
    // row as one string, with the action after ">" when there is one.
    void contactRows_data() {
        QTest::addColumn<QStringList>("texts"); // site, client, contact, phone, email, client address
        QTest::addColumn<QStringList>("rows");  // label=value[>action]
        QTest::newRow("nothing recorded")
            << QStringList{"", "", "", "", "", ""}
            << QStringList{"Client name=Not recorded", "Client telephone=Not recorded", "Client email=Not recorded"};
        // Of the two addresses only the site address offers directions; the client address is
        // plain text.
        QTest::newRow("everything") << QStringList{"1 Quay St", "Acme", "Jo", "0161 555", "jo@acme.test", "2 Mill Lane"}
                                    << QStringList{"Site address=1 Quay St>Directions",
                                                   "Client name=Acme",
                                                   "Client contact=Jo",
                                                   "Client telephone=0161 555>Call",
                                                   "Client email=jo@acme.test>Email",
                                                   "Client address=2 Mill Lane"};
        // The texts are trimmed before the two addresses are compared, so the spaces make no
        // difference and the repeated address is left out.
        QTest::newRow("client address equal to the site address")
            << QStringList{"1 Quay St", "Acme", "", "", "", " 1 Quay St "}
            << QStringList{"Site address=1 Quay St>Directions", "Client name=Acme", "Client telephone=Not recorded",
                           "Client email=Not recorded"};
        // The comparison does respect case, so a difference in capitals alone keeps the client
        // address as a row of its own.
        QTest::newRow("client address differing in case is shown")
            << QStringList{"1 Quay St", "", "", "", "", "1 quay st"}
            << QStringList{"Site address=1 Quay St>Directions", "Client name=Not recorded",
                           "Client telephone=Not recorded", "Client email=Not recorded", "Client address=1 quay st"};
    }
    void contactRows() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, rows);
        Project project = hubRuleProject(QStringLiteral("p"), QStringLiteral("P"));
        // The pointers must stand in the same order as the texts in the table, as the loop below
        // pairs them by index.
        std::optional<QString> *fields[] = {&project.siteAddress, &project.clientName,  &project.clientContactName,
                                            &project.clientPhone, &project.clientEmail, &project.clientAddress};
        // An empty text is stored as two spaces rather than as nullopt, so the rows also prove
        // that a blank field counts as not recorded. The bound 6 matches the number of pointers
        // and the texts in a row.
        for (int i = 0; i < 6; ++i) {
            *fields[i] = texts.at(i).isEmpty() ? std::optional<QString>(QStringLiteral("  ")) : texts.at(i);
        }
        const ProjectContactTexts contact = ProjectContactTexts::of(project);
        // any() is false only when all six fields are blank, which in this table is the first row.
        QCOMPARE(contact.any(), texts.join(QString()) != QString());
        QStringList shown;
        for (const ProjectContactRow &row : projectContactRows(contact)) {
            shown << row.label + QLatin1Char('=') + row.value +
                         (row.actionLabel ? QLatin1Char('>') + *row.actionLabel : QString());
            // A link and its label come as a pair: a label without a link would be a button that
            // does nothing, and a link without a label could not be shown.
            QCOMPARE(row.link.has_value(), row.actionLabel.has_value());
        }
        QCOMPARE(shown, rows);
    }

    void contactLinks() {
        // The number goes into the link as it was typed, with its plus sign and spaces, and is not
        // reduced to digits.
        QCOMPARE(telephoneLink(QStringLiteral("+44 161 555")).toString(), QStringLiteral("tel:+44 161 555"));
        QCOMPARE(emailLink(QStringLiteral("jo@acme.test")).toString(), QStringLiteral("mailto:jo@acme.test"));
        // The address is a query value: its "&" and "#" cannot start another parameter or a fragment.
        const QUrl map = mapSearchLink(QStringLiteral("maps.example.test"), QStringLiteral("Unit 4 & 5 #2, Leeds"));
        QCOMPARE(map.scheme(), QStringLiteral("https"));
        QCOMPARE(map.host(), QStringLiteral("maps.example.test"));
        QCOMPARE(map.path(), QStringLiteral("/maps/search/"));
        // An unescaped "#" would end the query there and leave "2, Leeds" as the fragment.
        QVERIFY(map.fragment().isEmpty());
        const QUrlQuery query(map);
        QCOMPARE(query.queryItemValue(QStringLiteral("api")), QStringLiteral("1"));
        // Full decoding is asked for because the default form may leave the escaped "&" and "#" as
        // percent codes, and the comparison with the typed address would fail.
        QCOMPARE(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
                 QStringLiteral("Unit 4 & 5 #2, Leeds"));
        // Just api and query. An unescaped "&" would split the address and add a third item.
        QCOMPARE(query.queryItems().size(), 2);
    }
};

} // namespace

// The macro runs without a GUI application, which is enough for dates, strings, links and plain
// colour values. The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
PELLORIN_TEST_GUILESS_MAIN(SiteHubRulesTest)
#include "test_site_hub_rules.moc"
