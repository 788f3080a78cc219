// The site workforce view: who of the team sheet is shown for a project and week, with which
// contact, the allowance texts, the load with and without a workspace, and the view over fake
// sources (tabs, history, cumulative figures, the refresh counter and dialling).

#include "features/site/data/site_workforce_providers.h"
#include "features/site/domain/site_workforce.h"
#include "features/site/presentation/mobile_programme_workforce.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "event_turns.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "test_registry.h"
#include "condition_wait.h"

namespace {
namespace workforcetest {

using namespace pellorin;
using namespace pellorin::site;
using pellorin::testing::runQueuedWork;

// Wednesday: this week's Monday is 9 March, next week's 16 March.
const QDate wfToday(2026, 3, 11);
// Days are numbered from Monday as 1 to Sunday as 7, so wfToday is day 3 of the week starting
// here.
const QDate wfMonday(2026, 3, 9);

// Builds one team sheet row for a week, given by its Monday. The default days {1, 2} are Monday
// and Tuesday, and the default project is the one wfProject() makes, so a row for another project
// has to say so.
TeamSheetAssignment wfRow(const QString &name, const QString &job, const QDate &week, TeamSheetDaySet days = {1, 2},
                          const QString &id = {}, const QString &project = QStringLiteral("p1")) {
    TeamSheetAssignment row;
    row.weekStart = week;
    row.projectId = project;
    // An empty id is derived from the name, so "Ann" becomes "op-ann" and two rows with the same
    // name belong to the same operative.
    row.operativeId = id.isEmpty() ? QStringLiteral("op-") + name.toLower() : id;
    row.operativeName = name;
    row.jobDescription = job;
    row.days = days;
    return row;
}

TeamSheetOperative wfOperative(const QString &id, const QString &name) {
    TeamSheetOperative operative;
    operative.id = id;
    operative.name = name;
    return operative;
}

// The dates cut into two weeks: the start is a Tuesday and the hand-over the Thursday of the week
// after. A generated site manager therefore works days 2 to 5 in the first week and 1 to 4 in the
// second. The phone is padded with spaces on purpose, as a later check expects it trimmed.
Project wfProject(std::optional<QString> workspace = QStringLiteral("w1")) {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = std::move(workspace);
    project.projectStartDate = QDate(2026, 3, 10);
    project.proposedHandoverDate = QDate(2026, 3, 19);
    project.siteManagerName = QStringLiteral("Sam Site");
    project.siteManagerPhone = QStringLiteral(" 07000 000001 ");
    return project;
}

// What the fake sources answer, and how often each was asked.
struct FakeWorkforce {
    // The sources and the test share this object through a shared_ptr, so a field changed after
    // the sources are built still alters the next answer.
    Project project = wfProject();
    TeamSheetWorkspaceState teamSheet;
    QList<WorkspaceMember> members;
    bool projectFails = false;
    bool labourFails = false;
    bool membersFail = false;
    bool managerOnLeave = false;
    // Only the leave source waits for this; the other sources answer without delay.
    std::chrono::milliseconds sideDelay{0};
    int projectReads = 0;
    int labourReads = 0;
    QList<QUrl> opened;
    bool openAnswer = true;
};

// The fake is taken by value so that the coroutine holds its own reference to it; the same goes
// for the other readers.
QCoro::Task<Project> wfReadProject(std::shared_ptr<FakeWorkforce> fake, QString) {
    // Counted before the failure is thrown, so a failed read counts as a read too.
    ++fake->projectReads;
    if (fake->projectFails) {
        throw std::runtime_error("offline");
    }
    // Returns a copy, which leaves the fake's own project in place for the next read.
    co_return Project(fake->project);
}
QCoro::Task<TeamSheetWorkspaceState> wfReadSheet(std::shared_ptr<FakeWorkforce> fake, QString) {
    co_return TeamSheetWorkspaceState(fake->teamSheet);
}
QCoro::Task<QHash<QString, QList<SiteManagerCoverPeriod>>> wfReadCover(std::shared_ptr<FakeWorkforce>, QString) {
    co_return QHash<QString, QList<SiteManagerCoverPeriod>>();
}
// Answers with no leave, or with one period in which Cora Cover stands in for the site manager.
// The delay comes first in both cases.
QCoro::Task<QList<ResourceLeavePeriod>> wfReadLeave(std::shared_ptr<FakeWorkforce> fake, QString) {
    if (fake->sideDelay.count() > 0) {
        co_await async::delay(fake->sideDelay);
    }
    if (!fake->managerOnLeave) {
        co_return QList<ResourceLeavePeriod>();
    }
    ResourceLeavePeriod leave;
    leave.roleKey = QStringLiteral("siteManager");
    leave.personName = QStringLiteral("Sam Site");
    leave.startDate = wfMonday;
    // Thirteen days after Monday 9 March is Sunday 22 March, so the leave spans both weeks in
    // which the project runs and no generated day is left to Sam Site.
    leave.endDate = wfMonday.addDays(13);
    leave.coverPersonName = QStringLiteral("Cora Cover");
    co_return QList<ResourceLeavePeriod>{leave};
}
QCoro::Task<QList<WorkspaceMember>> wfReadMembers(std::shared_ptr<FakeWorkforce> fake, QString) {
    if (fake->membersFail) {
        throw std::runtime_error("offline");
    }
    co_return QList<WorkspaceMember>(fake->members);
}
// Gives an empty model or fails. The counter goes up before the throw, which lets a test wait for
// a read that is going to fail.
QCoro::Task<ProjectLabourModel> wfReadLabour(std::shared_ptr<FakeWorkforce> fake, QString) {
    ++fake->labourReads;
    if (fake->labourFails) {
        throw std::runtime_error("offline");
    }
    co_return ProjectLabourModel();
}
// Records the address before answering, so a refused call still shows what was asked for.
QCoro::Task<bool> wfOpen(std::shared_ptr<FakeWorkforce> fake, QUrl url) {
    fake->opened.append(url);
    co_return bool(fake->openAnswer);
}

// Binds the shared fake as the first argument of each reader, which leaves the id as the only
// argument for the caller to give. The time limit for side loads keeps its default; a test that
// needs another one copies the result, since it is handed out as const.
std::shared_ptr<const MobileWorkforceSources> wfSources(const std::shared_ptr<FakeWorkforce> &fake) {
    auto sources = std::make_shared<MobileWorkforceSources>();
    sources->project = std::bind_front(wfReadProject, fake);
    sources->teamSheet = std::bind_front(wfReadSheet, fake);
    sources->cover = std::bind_front(wfReadCover, fake);
    sources->leave = std::bind_front(wfReadLeave, fake);
    sources->members = std::bind_front(wfReadMembers, fake);
    sources->labourModel = std::bind_front(wfReadLabour, fake);
    // A fixed clock keeps this week, next week and history the same whatever day the tests run.
    sources->now = [] { return QDateTime(wfToday, QTime(10, 0)); };
    return sources;
}

// The view over fake sources in a phone-sized window.
struct WorkforceFixture {
    // Members are destroyed in reverse order: the window goes first and takes the view with it,
    // then the container it is attached to, and the fake last. Moving the container below the
    // window would leave the window attached to a container already gone.
    std::shared_ptr<FakeWorkforce> fake = std::make_shared<FakeWorkforce>();
    state::ProviderContainer container;
    QWidget window;
    MobileProgrammeWorkforce *view = nullptr;

    WorkforceFixture() {
        // The override is in place before open() creates the view, so the view finds the fake
        // sources from its first load. The lambda captures a copy of the shared_ptr and not the
        // fixture itself.
        container.overrideProvider(mobileWorkforceSourcesProvider,
                                   state::Provider<std::shared_ptr<const MobileWorkforceSources>>(
                                       [fake = fake](state::Ref &) { return wfSources(fake); },
                                       state::Lifetime::KeepAlive, QStringLiteral("fakeWorkforceSources")));
        state::attachProviderContainer(&window, &container);
        // A layout constructed with a widget installs itself there and belongs to it; open()
        // reaches it through window.layout().
        new QVBoxLayout(&window);
        window.resize(390, 844);
    }
    // Creates and shows the view, then runs queued work so that the first load can finish.
    // Whatever the fake should answer on that load has to be set before this call. texts() and
    // cards() read the view pointer, so they need open() first.
    MobileProgrammeWorkforce *open(std::optional<QDate> initialWeek = std::nullopt) {
        MobileProgrammeWorkforce::Options options;
        options.projectId = QStringLiteral("p1");
        options.initialWeek = initialWeek;
        MobileProgrammeWorkforce::Services services;
        services.openUrl = std::bind_front(wfOpen, fake);
        view = new MobileProgrammeWorkforce(options, services);
        // Adding the view to the layout makes it a child of the window, which then owns it; the
        // fixture's pointer only refers to it.
        window.layout()->addWidget(view);
        window.show();
        runQueuedWork(10);
        return view;
    }
    // Gives the texts of the labels with this object name that can be seen within the view. Queued
    // work runs first so that a change just made has reached the labels.
    QStringList texts(const QString &name) const {
        runQueuedWork();
        QStringList found;
        for (const QLabel *label : view->findChildren<QLabel *>(name)) {
            // isVisibleTo(view) looks at hidden parents up to the view, so labels on a tab that is
            // not selected are left out, whether or not the window itself is on screen.
            if (label->isVisibleTo(view)) {
                found << label->text();
            }
        }
        return found;
    }
    // Lists the visible week cards by identity, with a "+" behind an expanded one: "current-0+" is
    // this week's card open, "current-0" the same card closed.
    QStringList cards() const {
        runQueuedWork();
        QStringList found;
        for (const QWidget *card : view->findChildren<QWidget *>(QStringLiteral("workforceWeekCard"))) {
            if (card->isVisibleTo(view)) {
                found << card->property("identity").toString() +
                             (card->property("expanded").toBool() ? QStringLiteral("+") : QString());
            }
        }
        return found;
    }
};

} // namespace workforcetest
} // namespace

using namespace workforcetest;

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to fill its table. The tests build their own fake or fixture, so no state passes from one to the
// next.
class TestSiteWorkforce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unfilledAgencyRequirements_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("unfilled");
        // The placeholder name and this id only count together: "Agency Labourer" under "op" is
        // not unfilled, and neither is "Ann Agency" under this id. The "to source" and "to be
        // sourced" wordings count by name alone, in upper or lower case.
        const QString agency = QStringLiteral("pellorin-team-sheet-agency:l1");
        QTest::newRow("admin to source") << "Admin to source"
                                         << "Labourer"
                                         << "op" << true;
        QTest::newRow("to be sourced") << "Joiner TO BE SOURCED"
                                       << "Joiner"
                                       << "op" << true;
        // The spaces around the name show that it is trimmed before it is compared.
        QTest::newRow("agency placeholder") << " Agency Labourer "
                                            << "Labourer" << agency << true;
        QTest::newRow("placeholder under another id") << "Agency Labourer"
                                                      << "Labourer"
                                                      << "op" << false;
        QTest::newRow("named agency worker") << "Ann Agency"
                                             << "Labourer" << agency << false;
        QTest::newRow("a person") << "Ann Smith"
                                  << "Labourer"
                                  << "op" << false;
    }
    void unfilledAgencyRequirements() {
        QFETCH(QString, name);
        QFETCH(QString, job);
        QFETCH(QString, id);
        QFETCH(bool, unfilled);
        QCOMPARE(isMobileUnfilledAgencyRequirement(wfRow(name, job, wfMonday, {1}, id)), unfilled);
    }

    // Contacts: the site manager, then operatives, then members, a later source winning; a site
    // manager's row is cleaned and finds its phone by name; agency contacts stand in.
    void membersCarryTheirContacts() {
        // Sam Site has a phone in all three places, the project, the operatives and the members,
        // each with a different number, so the number found tells which source won.
        MobileWorkforceSourcesData sources;
        TeamSheetOperative ann = wfOperative(QStringLiteral("op-ann"), QStringLiteral("Ann Smith"));
        ann.contactPhone = QStringLiteral("07111 111111");
        TeamSheetOperative agency = wfOperative(QStringLiteral("op-amy"), QStringLiteral("Amy Agency"));
        agency.resourceType = QStringLiteral("agency_labour");
        // This operative has no contact phone of its own, so the agency's number is used, trimmed,
        // and flagged as an agency contact.
        agency.agencyPhone = QStringLiteral(" 0800 123 ");
        agency.agencyEmail = QStringLiteral("desk@agency.test");
        TeamSheetOperative samOperative = wfOperative(QStringLiteral("op-sam-sheet"), QStringLiteral("Sam Site"));
        samOperative.contactPhone = QStringLiteral("07222 222222");
        sources.teamSheet.operatives = {ann, agency, samOperative};
        WorkspaceMember sam;
        // Written in lower case while the project and the team sheet write "Sam Site": the contact
        // maps use lower-case names as keys, so all three meet under one entry.
        sam.storedDisplayName = QStringLiteral("sam site");
        sam.contactPhone = QStringLiteral("07333 333333");
        // An email of spaces only must give no entry at all, not an empty one.
        sam.invitedEmail = QStringLiteral("   ");
        // A member whose name is only spaces has nothing to be found by; its phone must not end up
        // under an empty key.
        WorkspaceMember blank;
        blank.storedDisplayName = QStringLiteral("  ");
        blank.contactPhone = QStringLiteral("07999");
        sources.members = {sam, blank};
        // The manager's row has an id no operative carries, so its phone can only be found by
        // name, after "Sam Site | cover" is cut to "Sam Site". "SITE-MANAGER" is likewise turned
        // into "Site Management".
        sources.teamSheet.assignments = {
            wfRow(QStringLiteral("Ann Smith"), QStringLiteral("Labourer"), wfMonday, {1}, QStringLiteral("op-ann")),
            wfRow(QStringLiteral("Amy Agency"), QStringLiteral("Labourer"), wfMonday, {2}, QStringLiteral("op-amy")),
            wfRow(QStringLiteral("Sam Site | cover"), QStringLiteral("SITE-MANAGER"), wfMonday, {1},
                  QStringLiteral("op-unknown")),
            wfRow(QStringLiteral("Nobody"), QStringLiteral("Labourer"), wfMonday, {}),
            wfRow(QStringLiteral("Other"), QStringLiteral("Labourer"), wfMonday, {1}, {}, QStringLiteral("p2")),
        };
        const MobileWorkforceData data = mobileWorkforceData(wfProject(), QStringLiteral("p1"), sources, wfToday);
        QCOMPARE(data.phonesByName.value(QStringLiteral("sam site")), QStringLiteral("07333 333333"));
        QCOMPARE(data.phonesByName.value(QStringLiteral("ann smith")), QStringLiteral("07111 111111"));
        QVERIFY(!data.phonesByName.contains(QString()));
        QVERIFY(!data.emailsByName.contains(QStringLiteral("sam site")));

        // The weeks are keyed by their Monday as an ISO date. Within a week site management comes
        // first and the others follow by name, so Amy stands before Ann although her row was added
        // later.
        const QList<MobileTeamMember> week = mobileWorkforceWeeks(data, QStringLiteral("p1")).value("2026-03-09");
        QStringList shown;
        for (const MobileTeamMember &member : week) {
            shown << member.assignment.operativeName + QLatin1Char('/') + member.assignment.jobDescription;
        }
        // The stored manager row stops a generated one; the empty row and the other project's are gone.
        QCOMPARE(shown, QStringList({"Sam Site/Site Management", "Amy Agency/Labourer", "Ann Smith/Labourer"}));
        QCOMPARE(week.at(0).phone, std::optional<QString>(QStringLiteral("07333 333333")));
        QVERIFY(!week.at(0).phoneIsAgencyContact);
        QCOMPARE(week.at(1).phone, std::optional<QString>(QStringLiteral("0800 123")));
        QVERIFY(week.at(1).isAgency && week.at(1).phoneIsAgencyContact && week.at(1).emailIsAgencyContact);
        QCOMPARE(week.at(2).phone, std::optional<QString>(QStringLiteral("07111 111111")));
        // Ann has no email in any source, so the optional stays empty.
        QVERIFY(!week.at(2).email);
    }

    // The tabs are 0 for this week, 1 for next week and 2 for history. The Sundays test the edge
    // of the week: 15 March still belongs to the week of 9 March, while 8 March belongs to the
    // week of 2 March and so to history.
    void initialTab_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<int>("tab");
        QTest::newRow("none") << QDate() << 0;
        QTest::newRow("this week's Sunday") << QDate(2026, 3, 15) << 0;
        QTest::newRow("last week's Sunday") << QDate(2026, 3, 8) << 2;
        // Any later week lands on the next-week tab: 31 March is in the week of 30 March, not that
        // of 16 March, and still gives 1.
        QTest::newRow("three weeks ahead") << QDate(2026, 3, 31) << 1;
    }
    void initialTab() {
        QFETCH(QDate, initial);
        QFETCH(int, tab);
        // An invalid date in the table stands for no initial week.
        const std::optional<QDate> week = initial.isValid() ? std::optional<QDate>(initial) : std::nullopt;
        QCOMPARE(mobileWorkforceInitialTab(week, wfToday), tab);
    }

    void texts_data() {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dial spaces brackets hyphens") << mobileDialledNumber("+44 (0)7700-900 123") << "+4407700900123";
        QTest::newRow("dial keeps pauses") << mobileDialledNumber("0800 1*2#3,4;5") << "08001*2#3,4;5";
        // A text without any character that can be dialled gives an empty number, which is what
        // keeps callMember() from opening anything in dialling().
        QTest::newRow("dial nothing") << mobileDialledNumber("ext. n/a") << "";
        // The initials come from the first two words, not the first and last, and extra spaces
        // make no empty word.
        QTest::newRow("initials") << mobileInitials("  ann   marie smith ") << "AM";
        QTest::newRow("one initial") << mobileInitials("bob") << "B";
        QTest::newRow("days weekdays and Sat") << workforceBudgetDaysText({1, 2, 3, 4, 5, 6}) << "Mon–Fri + Sat";
        QTest::newRow("days whole week") << workforceBudgetDaysText({1, 2, 3, 4, 5, 6, 7}) << "Mon–Fri + Sat + Sun";
        // "Mon–Fri" is used only when all five weekdays are there; otherwise the days are listed
        // one by one in week order, so {3, 1} reads "Mon, Wed".
        QTest::newRow("days weekend") << workforceBudgetDaysText({6, 7}) << "Sat, Sun";
        QTest::newRow("days Mon Wed") << workforceBudgetDaysText({3, 1}) << "Mon, Wed";
        QTest::newRow("days none") << workforceBudgetDaysText({}) << "None";
        // The sign is allowance minus allocation: 10 allowed and 12 allocated give -2, two days
        // over.
        QTest::newRow("balance over") << workforceBalanceText(-2) << "2 days over";
        QTest::newRow("balance remaining") << workforceBalanceText(3) << "3 days remaining";
        QTest::newRow("balance even") << workforceBalanceText(0) << "On allowance";
    }
    void texts() {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // 12 allocated against 10 allowed this week is highlighted; next week on allowance is not.
    void allowanceLines() {
        TeamPlanLabourAllowance allowance;
        allowance.asOf = wfToday;
        for (int day = 0; day < 5; ++day) {
            // Two a day over five weekdays allow 10 days this week, and one a day allows 5 next
            // week, which makes the 15 of the whole job. One person a day next week uses exactly
            // those 5.
            allowance.allowanceByDate.insert(wfMonday.addDays(day), 2);
            allowance.allowanceByDate.insert(wfMonday.addDays(7 + day), 1);
            allowance.allocatedByDate[wfMonday.addDays(7 + day)] = {QStringLiteral("a")};
        }
        for (int person = 0; person < 12; ++person) {
            // Spreads twelve different people over the weekdays: Monday and Tuesday get three
            // each, the other days two, 12 person-days in all. The names must differ, because a
            // day holds a set and would count a repeated name once.
            allowance.allocatedByDate[wfMonday.addDays(person % 5)].insert(QString::number(person));
        }
        const QList<WorkforceAllowanceLine> lines = workforceAllowanceLines(allowance, wfToday);
        // The lines are found by position: 0 to 2 are this week's allocation, days and balance, 3
        // to 5 the same for next week, and 8 to 10 the whole job.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.at(0).value, QStringLiteral("12 allocated / 10 allowed"));
        QCOMPARE(lines.at(1).value, QStringLiteral("Mon–Fri"));
        QCOMPARE(lines.at(2).value, QStringLiteral("2 days over"));
        QVERIFY(lines.at(2).highlighted && !lines.at(2).muted);
        QCOMPARE(lines.at(3).label, QStringLiteral("Next week"));
        QCOMPARE(lines.at(5).value, QStringLiteral("On allowance"));
        QVERIFY(!lines.at(5).highlighted && lines.at(5).muted);
        QCOMPARE(lines.at(8).label, QStringLiteral("Whole-job allowance"));
        QVERIFY(lines.at(8).dividerBefore);
        QCOMPARE(lines.at(8).value, QStringLiteral("15 days"));
        // Projected: the week's 12 allocated so far are not all to date (Wed), the rest take the larger.
        QCOMPARE(lines.at(9).value, QString::number(allowance.projectedDays()) + QStringLiteral(" days"));
        // The last line is highlighted only when the projection exceeds the 15 allowed days; 15
        // itself would not light it.
        QCOMPARE(lines.at(10).highlighted, allowance.projectedDays() > 15);
    }

    // Without a workspace anywhere only the project's own site manager is generated, on the
    // weekdays inside its start and hand-over; nothing of a workspace is read.
    void withoutAWorkspaceOnlyTheSiteManager() {
        auto fake = std::make_shared<FakeWorkforce>();
        fake->project = wfProject(std::nullopt);
        // Ann's row is there to be ignored: had the sheet been read, there would be three
        // assignments and not two.
        fake->teamSheet.assignments = {wfRow(QStringLiteral("Ann"), QStringLiteral("Labourer"), wfMonday)};
        const MobileWorkforceData data =
            async::waitForTask(loadMobileProgrammeWorkforce(wfSources(fake), QStringLiteral("p1"), std::nullopt));
        QCOMPARE(data.assignments.size(), 2);
        QCOMPARE(data.assignments.at(0).weekStart, wfMonday);
        // Tuesday 10 March to Friday. The week after runs from Monday to the hand-over on Thursday
        // 19 March, and the hand-over day itself counts.
        QCOMPARE(data.assignments.at(0).days, TeamSheetDaySet({2, 3, 4, 5}));
        QCOMPARE(data.assignments.at(1).weekStart, wfMonday.addDays(7));
        QCOMPARE(data.assignments.at(1).days, TeamSheetDaySet({1, 2, 3, 4}));
        QCOMPARE(data.assignments.at(0).operativeName, QStringLiteral("Sam Site"));
        QCOMPARE(data.phonesByName.value(QStringLiteral("sam site")), QStringLiteral("07000 000001"));
        QVERIFY(data.operatives.isEmpty());
    }

    // Slow leave counts as none (the manager keeps the days); failing members give no contacts.
    void slowOrFailingSideLoadsCountAsNone() {
        auto fake = std::make_shared<FakeWorkforce>();
        WorkspaceMember cora;
        cora.storedDisplayName = QStringLiteral("Cora Cover");
        cora.contactPhone = QStringLiteral("07444");
        fake->members = {cora};
        fake->managerOnLeave = true;
        // wfSources() hands out a const object, so a copy is made to set the limit. The copied
        // readers still share the same fake, which is why later changes to it take effect without
        // new sources.
        auto sources = std::make_shared<MobileWorkforceSources>(*wfSources(fake));
        sources->sideLimit = std::chrono::milliseconds(30);
        const MobileWorkforceData covered =
            async::waitForTask(loadMobileProgrammeWorkforce(sources, QStringLiteral("p1"), std::nullopt));
        // value(0) gives a default assignment for an empty list, so a missing row fails the
        // comparison instead of stopping the run on an index out of range.
        QCOMPARE(covered.assignments.value(0).operativeName, QStringLiteral("Cora Cover"));
        QCOMPARE(covered.phonesByName.value(QStringLiteral("cora cover")), QStringLiteral("07444"));

        // 300 ms is ten times the limit of 30 ms, so the leave cannot arrive in time and Sam Site
        // keeps both weeks although the fake still has him on leave.
        fake->sideDelay = std::chrono::milliseconds(300);
        fake->membersFail = true;
        const MobileWorkforceData late =
            async::waitForTask(loadMobileProgrammeWorkforce(sources, QStringLiteral("p1"), std::nullopt));
        QCOMPARE(late.assignments.size(), 2);
        QCOMPARE(late.assignments.value(0).operativeName, QStringLiteral("Sam Site"));
        QVERIFY(!late.phonesByName.contains(QStringLiteral("cora cover")));
    }

    // The key's workspace stands in for a project without one; a failing project read fails.
    void theKeysWorkspaceAndAFailedProject() {
        auto fake = std::make_shared<FakeWorkforce>();
        // A workspace id of one space counts as none, so the key's "w1" is used. The sheet is then
        // read and Ann's row joins the manager's two generated weeks, three in all.
        fake->project = wfProject(QStringLiteral(" "));
        fake->teamSheet.assignments = {wfRow(QStringLiteral("Ann"), QStringLiteral("Labourer"), wfMonday)};
        const MobileWorkforceData data = async::waitForTask(
            loadMobileProgrammeWorkforce(wfSources(fake), QStringLiteral("p1"), QStringLiteral("w1")));
        QCOMPARE(data.assignments.size(), 3);
        fake->projectFails = true;
        // The project is not a side load: its failure reaches the caller, unlike that of leave or
        // members.
        QVERIFY_THROWS_EXCEPTION(std::exception, async::waitForTask(loadMobileProgrammeWorkforce(
                                                     wfSources(fake), QStringLiteral("p1"), QStringLiteral("w1"))));
    }

    void theWeekTabsShowTheirCards() {
        WorkforceFixture fixture;
        // The past weeks are added out of order, so the history list shows its own sorting, newest
        // first.
        fixture.fake->teamSheet.assignments = {
            wfRow(QStringLiteral("Ann"), QStringLiteral("Labourer"), wfMonday, {1, 2}),
            wfRow(QStringLiteral("Old"), QStringLiteral("Joiner"), wfMonday.addDays(-14)),
            wfRow(QStringLiteral("Older"), QStringLiteral("Joiner"), wfMonday.addDays(-21)),
            wfRow(QStringLiteral("Last"), QStringLiteral("Joiner"), wfMonday.addDays(-7)),
        };
        // Tuesday becomes a night for Ann. It has to be set before open(), which starts the load.
        fixture.fake->teamSheet.assignments[0].nightDays = {2};
        MobileProgrammeWorkforce *view = fixture.open();
        QCOMPARE(view->selectedWeek(), 0);
        QCOMPARE(fixture.cards(), QStringList({"current-0+"}));
        QCOMPARE(fixture.texts(QStringLiteral("workforceName")), QStringList({"Sam Site", "Ann"}));
        QList<bool> nights;
        for (const QWidget *chip : view->findChildren<QWidget *>(QStringLiteral("workforceDay"))) {
            if (chip->isVisibleTo(view)) {
                nights << chip->property("night").toBool();
            }
        }
        // Sam Site has four chips, Tuesday to Friday, and Ann two, Monday and Tuesday. Only the
        // last chip, Ann's Tuesday, is a night.
        QCOMPARE(nights, QList<bool>({false, false, false, false, false, true}));

        view->selectWeek(MobileProgrammeWorkforce::nextWeek);
        // No row was stored for next week, so only the generated site manager is shown.
        QCOMPARE(fixture.texts(QStringLiteral("workforceName")), QStringList({"Sam Site"}));
        view->selectWeek(MobileProgrammeWorkforce::history);
        QCOMPARE(fixture.cards(), QStringList({"history-2026-03-02", "history-2026-02-23", "history-2026-02-16"}));
        // Cards opened or closed by hand keep that state while other tabs are shown: this one is
        // still open on return, and this week's card, open at first, stays closed.
        view->toggleCard(QStringLiteral("history-2026-02-23"));
        view->selectWeek(MobileProgrammeWorkforce::thisWeek);
        view->toggleCard(QStringLiteral("current-0"));
        view->selectWeek(MobileProgrammeWorkforce::history);
        QCOMPARE(fixture.cards(), QStringList({"history-2026-03-02", "history-2026-02-23+", "history-2026-02-16"}));
        view->selectWeek(MobileProgrammeWorkforce::thisWeek);
        QCOMPARE(fixture.cards(), QStringList({"current-0"}));
    }

    void aPublishedWeekOpensItsTab() {
        {
            WorkforceFixture fixture;
            fixture.fake->teamSheet.assignments = {
                wfRow(QStringLiteral("Old"), QStringLiteral("Joiner"), wfMonday.addDays(-14))};
            // 25 February is a Wednesday in the week of 23 February, so history opens with that
            // week's card already expanded. Without an initial week the history cards start
            // closed.
            MobileProgrammeWorkforce *view = fixture.open(QDate(2026, 2, 25));
            QCOMPARE(view->selectedWeek(), 2);
            QVERIFY(view->findChild<QAbstractButton *>(QStringLiteral("workforceHistory"))->isChecked());
            QCOMPARE(fixture.cards(), QStringList({"history-2026-02-23+"}));
        }
        {
            WorkforceFixture fixture;
            MobileProgrammeWorkforce *view = fixture.open(QDate(2026, 4, 1));
            QCOMPARE(view->selectedWeek(), 1);
            view->selectWeek(MobileProgrammeWorkforce::history);
            // The manager's generated rows lie in this week and next, so they do not count as
            // history.
            QCOMPARE(fixture.texts(QStringLiteral("workforceNoHistory")),
                     QStringList({"No previous allocations recorded."}));
        }
    }

    void anEmptyWeekAndAFailedLoad() {
        {
            WorkforceFixture fixture;
            // A start after the hand-over leaves the site manager no day, and the sheet has no
            // rows, so the week is empty.
            fixture.fake->project.projectStartDate = QDate(2027, 1, 1);
            fixture.open();
            QCOMPARE(fixture.texts(QStringLiteral("workforceNoTeam")),
                     QStringList({"The Team Plan has not been compiled for this project for the selected week."}));
        }
        {
            WorkforceFixture fixture;
            fixture.fake->projectFails = true;
            fixture.open();
            QCOMPARE(fixture.texts(QStringLiteral("workforceFailed")),
                     QStringList({"The labour plan could not be loaded."}));
        }
    }

    // The labour model is read only once the figures are shown; its failure leaves no allowance;
    // a raised counter reads both again.
    void cumulativeFiguresAndTheRefreshCounter() {
        WorkforceFixture fixture;
        fixture.fake->teamSheet.assignments = {
            wfRow(QStringLiteral("Ann"), QStringLiteral("Labourer"), wfMonday, {1, 2, 3, 4}),
            wfRow(QStringLiteral("Admin to source"), QStringLiteral("Labourer"), wfMonday, {1, 2, 3, 4})};
        fixture.fake->labourFails = true;
        MobileProgrammeWorkforce *view = fixture.open();
        QCOMPARE(fixture.fake->labourReads, 0);
        view->setShowCumulative(true);
        PELLORIN_WAIT_FOR([&] { return fixture.fake->labourReads == 1; }, "the labour model to be read");
        // The counter rises as the read begins, so its failure may not have reached the view yet;
        // more queued work runs before the cards are examined.
        runQueuedWork(10);
        QStringList trades;
        QStringList figures;
        for (const QWidget *card : view->findChildren<QWidget *>(QStringLiteral("workforceTradeCard"))) {
            if (card->isVisibleTo(view)) {
                trades << card->property("trade").toString();
                for (const QLabel *figure : card->findChildren<QLabel *>(QStringLiteral("workforceFigure"))) {
                    figures << figure->text();
                }
            }
        }
        QCOMPARE(trades, QStringList({"Site Management", "Labourer"}));
        // Ann's Monday to Wednesday are to date, Thursday ahead; the unfilled row counts nowhere.
        QCOMPARE(figures.mid(3), QStringList({"3", "1", "4"}));
        QCOMPARE(fixture.texts(QStringLiteral("allowanceEmpty")).value(1),
                 QStringLiteral("No commercial allowance available for this trade."));

        // The count is taken here so that the check holds however many reads the first load
        // needed.
        const int projectReads = fixture.fake->projectReads;
        view->setRefreshToken(1);
        PELLORIN_WAIT_FOR([&] { return fixture.fake->projectReads == projectReads + 1; },
                          "the project to be read again");
        PELLORIN_WAIT_FOR([&] { return fixture.fake->labourReads == 2; }, "the labour model to be read again");
        // The same token again must start nothing, so the number of project reads stays at one
        // more than before.
        view->setRefreshToken(1);
        runQueuedWork(10);
        QCOMPARE(fixture.fake->projectReads, projectReads + 1);
    }

    void dialling() {
        WorkforceFixture fixture;
        MobileProgrammeWorkforce *view = fixture.open();
        // No character of "n/a" can be dialled, so no address may be opened.
        async::waitForTask(view->callMember(QStringLiteral("n/a")));
        QVERIFY(fixture.fake->opened.isEmpty());
        fixture.fake->openAnswer = false;
        async::waitForTask(view->callMember(QStringLiteral("07000 (000) 001")));
        // One entry only: the first call added nothing, and the refused second call was still
        // passed on with its spaces and brackets removed.
        QCOMPARE(fixture.fake->opened, QList<QUrl>({QUrl(QStringLiteral("tel:07000000001"))}));
        runQueuedWork();
        bool told = false;
        // Searches the whole window and not just the view, so the message is found also if it is
        // placed beside the view.
        for (const QLabel *label : fixture.window.findChildren<QLabel *>()) {
            told = told || label->text() == QStringLiteral("This device could not open the phone app.");
        }
        QVERIFY(told);
    }
};

PELLORIN_TEST_MAIN(TestSiteWorkforce)
#include "test_site_workforce.moc"
