// The weekly resource plan page and its dialogs as a user meets them: what the plan shows for each
// role and week, who may change it, and what the week detail, the direct allocation and the annual
// leave dialogs offer and write.

#include "core/pdf/pdf_output.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "features/resource_plan/data/resource_plan_providers.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "features/resource_plan/presentation/master_resource_plan_page.h"
#include "features/resource_plan/presentation/resource_plan_dialogs.h"
#include "features/resource_plan/presentation/resource_plan_grid.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "composed_app.h"
#include "event_turns.h"
#include "fake_navigation.h"
#include "pdf_readback.h"
#include "programme_test_helpers.h"
#include "recording_resource_plan_writer.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::resource_plan;
using pellorin::testing::day;
using pellorin::testing::RecordingWriter;

namespace {

// Qt numbers Monday 1 and Sunday 7, so a Wednesday (3) moves back two days, a Sunday (7) six, and
// a Monday stays put. Worked out once at start-up, so the fixtures and the expected dates share
// the same base.
const QDate thisMonday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());

// A project over the first three weeks of the plan, its site run by `siteManager`.
MasterProgrammeProjectRow resourceProject(const QString &id, const QString &name,
                                          const std::optional<QString> &siteManager, int fromDay = 0, int toDay = 20) {
    // `fromDay` and `toDay` are offsets from `thisMonday`, and both ends count. The defaults 0 and
    // 20 make 21 days, from the first Monday to the third Sunday; 7 and 30 run from the second
    // Monday to the Wednesday of the fifth week.
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.workspaceId = QStringLiteral("w1");
    row.project.projectName = name;
    row.project.siteManagerName = siteManager;
    // Every project has the same project manager, so under that role they all gather on Pam's
    // line, whoever runs the site.
    row.project.projectManagerName = QStringLiteral("Pam");
    row.start = thisMonday.addDays(fromDay);
    row.finish = thisMonday.addDays(toDay);
    return row;
}

// The two roles do different work: `accessRole` decides under which plan role the person gets a
// line, while `companyRole` decides whether they may change the plan. The default, `user`, may
// not.
WorkspaceMember planMember(const QString &id, const QString &name, AccessRole role,
                           CompanyRole company = CompanyRole::user) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = role;
    member.companyRole = company;
    return member;
}

// Searches all descendants for an exact match of the written text, and gives null when there is
// none. Callers click the result at once, so a changed label in a dialog has to be changed in the
// test too.
QPushButton *planButtonLabelled(QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// Gives the first visible dialog of the type, or null, which lets QTRY_VERIFY poll it until the
// dialog comes up. Visibility matters because a closed dialog may still exist as an object. With
// plain `QDialog` as the type it matches dialogs of every kind, so the caller must check which one
// it got.
template<typename Dialog>
Dialog *shownDialog(QWidget *owner) {
    for (Dialog *dialog : owner->findChildren<Dialog *>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    // A dialog that is not a descendant of `owner` is still found among the application's windows.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Stands in for the date picker and finishes without waiting for a user; an empty optional means
// nothing was picked. The date is taken by value, so the coroutine keeps its own copy. The lambdas
// that call it just return its task and are not coroutines themselves, so the task does not depend
// on their captures.
QCoro::Task<std::optional<QDate>> pickedDate(std::optional<QDate> date) { co_return date; }

// The page with its data sources replaced by fields of this object. The provider callbacks capture
// `this` and read the fields at load time, so a test can change a field before open(), or change
// it later and then refresh or invalidate to have it read again. The fixture must therefore
// outlive the loads it starts.
class PlanPageFixture {
public:
    // Declared before `host`, so it is destroyed after it; `host` is given a pointer to it.
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    // Becomes null by itself if the page is deleted elsewhere, which loaded() checks before it
    // touches the grid.
    QPointer<MasterResourcePlanPage> page;
    // Shared with the page through the provider, so a test can set `failOn` beforehand and read
    // the log afterwards.
    std::shared_ptr<RecordingWriter> writer = std::make_shared<RecordingWriter>();
    // Quay House takes days 0 to 20 under Ann. Mill Lane takes days 7 to 30 with no site manager,
    // which is what produces the "Unassigned" line. The two overlap from the second week.
    QList<MasterProgrammeProjectRow> rows{resourceProject("p1", "Quay House", "Ann"),
                                          resourceProject("p2", "Mill Lane", std::nullopt, 7, 30)};
    // Bo has no project, so his line comes from the staff list alone. Pam is a project manager and
    // stays out of the site manager lines.
    QList<WorkspaceMember> staff{planMember("m1", "Ann", AccessRole::siteManager),
                                 planMember("m2", "Bo", AccessRole::siteManager),
                                 planMember("m3", "Pam", AccessRole::projectManager)};
    QList<ResourceLeavePeriod> leave;
    // A company manager by default, so tests that change the plan need no further set-up.
    std::optional<WorkspaceMember> member = planMember("m9", "Me", AccessRole::director, CompanyRole::manager);
    bool memberNeverLoads = false;
    // When set, the project reader throws an error with this text, which the tests then look for
    // in what the page shows.
    std::optional<QString> rowsFail;
    bool staffAndLeaveFail = false;
    // Counts of reads begun, failed ones included, since the readers add to them before they
    // throw. Tests compare them before and after a step to see whether a source was read again.
    int rowLoads = 0;
    int staffLoads = 0;
    int leaveLoads = 0;

    PlanPageFixture() {
        // The id matches the `workspaceId` given to the projects and members above.
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                Workspace workspace;
                workspace.id = QStringLiteral("w1");
                co_return std::optional<Workspace>(workspace);
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           // The flag is looked at again after each sleep, so the
                                           // destructor can end the loop by clearing it.
                                           while (memberNeverLoads) {
                                               co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                                           }
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [this](state::Ref &ref) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           // Watching the change notice makes this source load
                                           // again after a write. The leave reader does the same;
                                           // the staff reader does not, so a write's notice does
                                           // not reach it directly.
                                           resourcePlanChanged.watch(ref); // as the real readers do
                                           ++rowLoads;
                                           if (rowsFail) {
                                               throw AppError(*rowsFail);
                                           }
                                           co_return QList<MasterProgrammeProjectRow>(rows);
                                       },
                                       state::Lifetime::AutoDispose));
        container.overrideProvider(companyStaffMembersProvider,
                                   state::FutureProvider<QList<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> {
                                           // Takes no part in the change notice, so the refresh
                                           // test is what shows this source being read again.
                                           ++staffLoads;
                                           if (staffAndLeaveFail) {
                                               throw AppError(QStringLiteral("no staff"));
                                           }
                                           co_return QList<WorkspaceMember>(staff);
                                       },
                                       state::Lifetime::AutoDispose));
        container.overrideProvider(companyResourceLeaveProvider,
                                   state::FutureProvider<QList<ResourceLeavePeriod>>(
                                       [this](state::Ref &ref) -> QCoro::Task<QList<ResourceLeavePeriod>> {
                                           resourcePlanChanged.watch(ref);
                                           ++leaveLoads;
                                           if (staffAndLeaveFail) {
                                               throw AppError(QStringLiteral("no leave"));
                                           }
                                           co_return QList<ResourceLeavePeriod>(leave);
                                       },
                                       state::Lifetime::AutoDispose));
        container.overrideProvider(resourcePlanWriterProvider,
                                   state::Provider<std::shared_ptr<ResourcePlanWriter>>([this](state::Ref &ref) {
                                       // Hands the writer the notifier that the project and leave
                                       // readers watch, so a recorded write can make them reload
                                       // as a stored one would. The annual leave test relies on
                                       // this.
                                       writer->readers = resourcePlanChanged.notifier(ref);
                                       return std::shared_ptr<ResourcePlanWriter>(writer);
                                   }));
        // Done before open() builds the page under `host`, so the page's widgets can find the
        // replaced providers through their parent.
        state::attachProviderContainer(&host, &container);
        // A static setting, not tied to this fixture, so the destructor has to clear it before the
        // next test.
        AppNavigation::setCurrent(&navigation);
        host.resize(1400, 900);
    }
    ~PlanPageFixture() {
        // Ends the loop in the member reader, which looks at the flag every 20 ms. The 60 ms wait
        // leaves room for about three looks while the captured fixture is still alive.
        memberNeverLoads = false;
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(60);
        // Deleted here, while the container, the navigation and the host still exist. Deleting a
        // child also takes it out of its parent, so `host` does not delete it a second time; if a
        // test never opened the page, this deletes null, which does nothing.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // Returns before the sources have answered, so callers wait for loaded() before they read the
    // grid.
    MasterResourcePlanPage *open() {
        page = new MasterResourcePlanPage(&host);
        page->resize(host.size());
        host.show();
        return page;
    }
    ResourcePlanGrid *grid() const { return page->grid(); }
    // Names in line order, so a position in this list is also the line number the grid's methods
    // take.
    QStringList names() const {
        QStringList shown;
        for (const ResourcePersonLoad &load : grid()->loads()) {
            shown << load.name;
        }
        return shown;
    }
    // Gives -1 when the person has no line. Line numbers change with the role and the data, so
    // look them up again after either changes.
    int lineOf(const QString &name) const { return int(names().indexOf(name)); }
    // Asks whether the grid is hidden relative to the page, not whether it is on screen. It is
    // hidden when a message takes the place of the plan, so lines alone are not enough.
    bool loaded() const { return page && grid()->lineCount() > 0 && grid()->isVisibleTo(page); }
    // Empty when no message is showing, so QTRY_COMPARE can poll it until one appears.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&host);
        return shown ? shown->text() : QString();
    }
    // Line and week both count from 0, so week 1 means days 7 to 13. The click goes to the grid
    // itself, at the middle of the cell.
    void clickCell(int line, int week) {
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cellRect(line, week).center());
    }
};

// Data for the leave dialogs with traps built in: "ann" and "cy" are spelt in lower case and must
// still match Ann and Cy, and Ann is among her own cover names but must not be offered. Quay House
// takes days 0 to 20, Dock Road days 2 to 4, Cy is away on day 17, and Di is away throughout but
// in another role.
AnnualLeaveInputs leaveInputs() {
    AnnualLeaveInputs inputs;
    inputs.personName = QStringLiteral("Ann");
    inputs.role = ResourceRole::siteManager;
    inputs.rows = {resourceProject("p1", "Quay House", "Ann"), resourceProject("p3", "Dock Road", "ann", 2, 4)};
    inputs.coverNames = {"Bo", "Ann", "Cy", "Di"};
    inputs.allLeave = {
        {QStringLiteral("siteManager"), QStringLiteral("cy"), thisMonday.addDays(17), thisMonday.addDays(17),
         std::nullopt},
        {QStringLiteral("projectManager"), QStringLiteral("Di"), thisMonday, thisMonday.addDays(20), std::nullopt}};
    return inputs;
}

} // namespace

// Each private slot is a test, and a slot ending in `_data` supplies the rows for the test of the
// same name. The page tests build a fixture of their own, so no data or counts carry over; the
// dialog tests construct the dialog directly, without a page.
class TestResourcePlanPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each data row. The preview callback holds references
    // to locals of the PDF test, so it must not stay registered once that test has returned.
    void cleanup() { PdfOutput::unregisterPreview(this); }

    // "Resource PDF" opens the shown role's weeks in the review page; a failure says why.
    void resourcePdfOpensInTheReview_data() {
        QTest::addColumn<bool>("rowsFail");
        QTest::newRow("built") << false;
        QTest::newRow("rows fail") << true;
    }
    void resourcePdfOpensInTheReview() {
        QFETCH(bool, rowsFail);
        PlanPageFixture f;
        std::optional<PdfPreviewRequest> shown;
        bool building = false;
        PdfOutput::registerPreview(
            this, [&shown, &f, &building](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
                // Read inside the callback because that is the moment the work is under way: the
                // button must be disabled here and enabled again at the end of the test.
                building = !f.page->pdfButton()->isEnabled();
                shown = request;
                co_return false;
            });
        f.open();
        QTRY_VERIFY(f.loaded());
        if (rowsFail) {
            // The page has already loaded with good rows. Setting the error and invalidating the
            // source makes the next read fail, so the error belongs to the PDF and not to opening
            // the page.
            f.rowsFail = QStringLiteral("Rows are unavailable.");
            f.container.invalidate(companyMasterProgrammeProvider);
        }
        QCOMPARE(writtenText(f.page->pdfButton()), QStringLiteral("Resource PDF"));
        f.page->pdfButton()->click();
        if (rowsFail) {
            QTRY_COMPARE(f.message(), QStringLiteral("Resource Plan PDF could not open. Rows are unavailable."));
            QVERIFY(!shown);
        } else {
            // Building a PDF may take longer than the five seconds QTRY_VERIFY allows by default.
            QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 20000);
            QVERIFY(building);
            QCOMPARE(shown->name, QStringLiteral("Pellorin report"));
            // The pages are joined with a space, so the last word of one does not run into the
            // first word of the next.
            const QString text = testing::pdfPageTexts(shown->bytes).join(u' ');
            QVERIFY2(text.contains(QStringLiteral("Weekly Resource Plan - Site Manager")), qPrintable(text));
            // Bo has no projects, yet his line must be in the PDF as it is on the page.
            QVERIFY(text.contains(QStringLiteral("Ann")) && text.contains(QStringLiteral("Bo")));
            QVERIFY(text.contains(thisMonday.toString(QStringLiteral("dd MMM yyyy"))));
        }
        // Checked after both outcomes: a failed build must release the button as well.
        QTRY_VERIFY(f.page->pdfButton()->isEnabled());
        QCOMPARE(writtenText(f.page->pdfButton()), QStringLiteral("Resource PDF"));
    }

    void theRoleDecidesWhatThePlanShows() {
        PlanPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.page->role(), ResourceRole::siteManager);
        QCOMPARE(f.page->firstWeek(), thisMonday);
        // Bo is listed although he has nothing allocated, and Mill Lane, which has no site
        // manager, goes to the "Unassigned" line.
        QCOMPARE(f.names(), (QStringList{"Ann", "Bo", "Unassigned"}));
        QCOMPARE(f.page->clashBadgeText(), QStringLiteral("No Site Manager clashes"));
        QVERIFY(f.page->footnoteShown());
        QCOMPARE(f.grid()->cellState(f.lineOf("Ann"), 0).text, QStringLiteral("1"));
        QCOMPARE(f.grid()->peakText(f.lineOf("Bo")), QStringLiteral("Available • no projects allocated"));

        f.page->roleButton(ResourceRole::projectManager)->click();
        QCOMPARE(f.page->role(), ResourceRole::projectManager);
        QCOMPARE(f.names(), QStringList{"Pam"});
        // In week 1, days 7 to 13, both Quay House (0 to 20) and Mill Lane (7 to 30) are running,
        // hence 2.
        QCOMPARE(f.grid()->cellState(0, 1).text, QStringLiteral("2"));
        // Pam's two projects overlap, yet the badge is empty: under this role an overlap is not
        // reported as a clash.
        QCOMPARE(f.page->clashBadgeText(), QString());
        QVERIFY(!f.page->footnoteShown());

        f.page->roleButton(ResourceRole::quantitySurveyor)->click();
        // The projects name no quantity surveyor and the staff has none, so the work lands on one
        // "Unassigned" line.
        QCOMPARE(f.names(), QStringList{"Unassigned"});
        // Without projects even that line goes, and the page shows a message in place of the grid.
        f.rows.clear();
        f.page->refreshButton()->click();
        QTRY_COMPARE(f.page->bodyMessage(),
                     QStringLiteral("No available quantity surveyors have been added to the company team."));
        QVERIFY(!f.grid()->isVisibleTo(f.page));
    }

    // The leave and allocate buttons need a manager or administrator, and a real person.
    void whoMayChangeThePlan_data() {
        QTest::addColumn<bool>("hasMember");
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("manager") << true << CompanyRole::manager << true << true;
        QTest::newRow("administrator") << true << CompanyRole::companyAdmin << true << true;
        QTest::newRow("plain user") << true << CompanyRole::user << true << false;
        // This row and the next keep the manager role, so the refusal can come only from the
        // missing or unfinished member and not from the role.
        QTest::newRow("no member") << false << CompanyRole::manager << true << false;
        QTest::newRow("member still loading") << true << CompanyRole::manager << false << false;
    }
    void whoMayChangeThePlan() {
        QFETCH(bool, hasMember);
        QFETCH(CompanyRole, role);
        QFETCH(bool, loads);
        QFETCH(bool, enabled);
        PlanPageFixture f;
        // Must come before the reset below, since it writes through the optional.
        f.member->companyRole = role;
        if (!hasMember) {
            f.member.reset();
        }
        f.memberNeverLoads = !loads;
        f.open();
        // The plan has to appear even when the member never loads; only the right to change it
        // waits for that.
        QTRY_VERIFY(f.loaded());
        // Gives the member's answer time to reach the page. For the refused rows there is no
        // visible change to wait for.
        testing::runQueuedWork(5);
        QCOMPARE(f.page->mayManage(), enabled);
        const int ann = f.lineOf("Ann");
        QCOMPARE(f.grid()->leaveButton(ann)->isEnabled(), enabled);
        QCOMPARE(f.grid()->allocateButton(ann)->isEnabled(), enabled);
        QCOMPARE(f.grid()->leaveButton(ann)->toolTip(), enabled
                                                            ? QStringLiteral("Manage annual leave for Ann")
                                                            : QStringLiteral("Admin or Manager access is required"));
        QCOMPARE(f.grid()->allocateButton(ann)->toolTip(), enabled
                                                               ? QStringLiteral("Allocate a project to Ann")
                                                               : QStringLiteral("Admin or Manager access is required"));
        // This line stands for no person, so its buttons stay disabled even for a manager, with
        // the same tooltip as for a refused user.
        const int unassigned = f.lineOf("Unassigned");
        QVERIFY(!f.grid()->leaveButton(unassigned)->isEnabled());
        QVERIFY(!f.grid()->allocateButton(unassigned)->isEnabled());
        QCOMPARE(f.grid()->allocateButton(unassigned)->toolTip(),
                 QStringLiteral("Admin or Manager access is required"));
    }

    void theWeekControlsMoveTheTwelveWeeks() {
        PlanPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        QTest::mouseClick(f.page->weekChooserButton(), Qt::LeftButton);
        QDialog *picker = nullptr;
        // Matches any visible dialog, so the object name is checked next to make sure it is the
        // date picker.
        QTRY_VERIFY((picker = shownDialog<QDialog>(f.page)) != nullptr);
        QCOMPARE(picker->objectName(), QStringLiteral("pellorinDatePicker"));
        // 15 May 2024 is a Wednesday, and the plan must start on that week's Monday, 13 May.
        // Twelve weeks are 84 days, so the last one shown is 83 days later, Sunday 4 August.
        picker->findChild<QCalendarWidget *>()->setSelectedDate(day(2024, 5, 15));
        picker->accept();
        // The picker's answer reaches the page in a later event turn, so this has to wait. The
        // week buttons below act at once and are compared directly.
        QTRY_COMPARE(f.page->firstWeek(), day(2024, 5, 13));
        QCOMPARE(writtenText(f.page->weekChooserButton()), QStringLiteral("13 May – 04 Aug 2024"));
        QCOMPARE(f.grid()->loads().first().weeks.first().weekStart, day(2024, 5, 13));
        f.page->nextWeekButton()->click();
        QCOMPARE(f.page->firstWeek(), day(2024, 5, 20));
        // Twice, from 20 May past 13 May to 6 May, so the step back is seen to go beyond the week
        // that was picked.
        f.page->previousWeekButton()->click();
        f.page->previousWeekButton()->click();
        QCOMPARE(f.page->firstWeek(), day(2024, 5, 6));
        f.page->thisWeekButton()->click();
        QCOMPARE(f.page->firstWeek(), thisMonday);
        f.page->backButton()->click();
        QCOMPARE(f.navigation.log, QStringList{"go /master-programme"});
    }

    void failedSourcesAndRefresh() {
        PlanPageFixture f;
        // Projects are the one source the plan cannot do without: their failure replaces the whole
        // plan with a message. Failures of staff and leave, set further down, leave the plan
        // standing with less in it.
        f.rowsFail = QStringLiteral("The projects could not be read.");
        f.open();
        QTRY_COMPARE(f.page->bodyMessage(),
                     QStringLiteral("The resource plan could not be loaded. The projects could not be read."));
        f.rowsFail.reset();
        f.staffAndLeaveFail = true;
        // Ann's leave covers the whole first week, but the reader throws before returning it. Her
        // cell must therefore read "1", without the "AL" mark that leave would add.
        f.leave = {
            {QStringLiteral("siteManager"), QStringLiteral("Ann"), thisMonday, thisMonday.addDays(6), std::nullopt}};
        // Taken just before the click, so loads from opening the page do not count as a refresh.
        const int rows = f.rowLoads;
        const int staff = f.staffLoads;
        const int leave = f.leaveLoads;
        f.page->refreshButton()->click();
        QTRY_VERIFY(f.loaded());
        QVERIFY(f.rowLoads > rows && f.staffLoads > staff && f.leaveLoads > leave);
        // Without staff and leave: only the names the projects carry, and nobody on leave.
        QCOMPARE(f.names(), (QStringList{"Ann", "Unassigned"}));
        QCOMPARE(f.grid()->cellState(0, 0).text, QStringLiteral("1"));
    }

    // A week cell opens its detail; a site manager chosen there covers the chosen days.
    void weekDetailFromACell() {
        PlanPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        f.clickCell(f.lineOf("Ann"), 1);
        ResourceWeekDetailDialog *detail = nullptr;
        QTRY_VERIFY((detail = shownDialog<ResourceWeekDetailDialog>(f.page)) != nullptr);
        QCOMPARE(detail->windowTitle(), QStringLiteral("Ann • Weekly projects"));
        // Ann is the person being replaced and Pam is no site manager, which leaves Bo.
        QCOMPARE(detail->offeredNames(), QStringList{"Bo"});
        // Quay House runs through the whole of week 1, so the proposed cover is the full week,
        // days 7 to 13.
        QCOMPARE(detail->startDate(), thisMonday.addDays(7));
        QCOMPARE(detail->endDate(), thisMonday.addDays(13));
        planButtonLabelled(detail, QStringLiteral("Use Bo for these dates"))->click();
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Bo will cover Quay House from ")));
        // Covering the middle week splits Ann's 21 days in three: Ann 0 to 6, Bo 7 to 13, Ann 14
        // to 20. The periods must join without a gap or a shared day. The log holds days of the
        // month, so the expected text is computed from `thisMonday`.
        QCOMPARE(f.writer->log.first(), QStringLiteral("cover Ann %1-%2, Bo %3-%4, Ann %5-%6")
                                            .arg(thisMonday.day())
                                            .arg(thisMonday.addDays(6).day())
                                            .arg(thisMonday.addDays(7).day())
                                            .arg(thisMonday.addDays(13).day())
                                            .arg(thisMonday.addDays(14).day())
                                            .arg(thisMonday.addDays(20).day()));
        // A cell without projects opens nothing.
        f.clickCell(f.lineOf("Bo"), 0);
        // Nothing can be polled for when no dialog is expected, so queued work is run first. The
        // check that follows also needs the first detail to have closed after its cover was
        // written.
        testing::runQueuedWork(5);
        QVERIFY(!shownDialog<ResourceWeekDetailDialog>(f.page));
    }

    void weekDetailOffers_data() {
        QTest::addColumn<ResourceRole>("role");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("message");
        QTest::newRow("site managers, free") << ResourceRole::siteManager << true << QStringList{"Bo"} << "";
        QTest::newRow("site managers, busy")
            << ResourceRole::siteManager << true << QStringList{}
            << "No other team member with this specialism is free for the complete project period.";
        QTest::newRow("not managing") << ResourceRole::siteManager << false << QStringList{}
                                      << "Admin or Manager access is required to reallocate projects.";
        // This role offers nobody and gives no reason, even though the user may manage; the test
        // then checks the list differently and returns early.
        QTest::newRow("managers list projects only") << ResourceRole::allocatedManager << true << QStringList{} << "";
    }
    void weekDetailOffers() {
        QFETCH(ResourceRole, role);
        QFETCH(bool, canManage);
        QFETCH(QString, message);
        // The row's name switches the data: renaming it so that it no longer ends in "busy" would
        // quietly drop Bo's project.
        const bool busy = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("busy"));
        // In the first week Mill Lane takes days 0 to 3 and Quay House days 2 to 6, so they share
        // days 2 and 3. That overlap is the clash reported at the end.
        QList<MasterProgrammeProjectRow> rows{resourceProject("p1", "Quay House", "Ann", 2, 20),
                                              resourceProject("p2", "Mill Lane", "Ann", -3, 3)};
        // The same two projects then also fall to Ann under the allocated manager role.
        for (MasterProgrammeProjectRow &row : rows) {
            row.allocatedManager = QStringLiteral("Ann");
        }
        if (busy) {
            // A single day is enough: day 1 lies within Mill Lane's days, -3 to 3, so Bo is not
            // free for its complete period.
            rows << resourceProject("p4", "Dock Road", "Bo", 1, 1);
        }
        const auto loads = resourceLoads(rows, resourceWeeks(thisMonday), role, {}, {});
        const ResourcePersonLoad ann = loads.first();
        QList<WorkspaceMember> staff{planMember("m1", "Ann", AccessRole::siteManager),
                                     planMember("m2", "Bo", AccessRole::siteManager)};
        QList<StaffCandidate> candidates;
        // A role without a matching staff role leaves the list of candidates empty.
        if (const auto staffRole = staffRoleOf(role)) {
            candidates = resourceWeekCandidates(staff, *staffRole, ann.name);
        }
        ResourceWeekDetailDialog dialog(
            ann, ann.weeks.first(), candidates, rows, canManage, nullptr,
            [](QWidget *, QString, QDate, QDate, QDate) { return pickedDate(std::nullopt); });
        QCOMPARE(dialog.projectList()->count(), 2);
        // Mill Lane comes second in `rows` but starts earlier, on day -3 against day 2, and is the
        // one selected at first.
        QCOMPARE(dialog.selectedProjectId(), QStringLiteral("p2"));
        QTEST(dialog.offeredNames(), "offered");
        QCOMPARE(dialog.candidatesMessage(), message);
        if (role == ResourceRole::allocatedManager) {
            // Exactly this flag and no other: the entry can be read but not selected, as there is
            // nothing to reallocate.
            QCOMPARE(dialog.projectList()->item(0)->flags(), Qt::ItemIsEnabled);
            QVERIFY(dialog.statusText().startsWith(QStringLiteral("2 projects")));
            return;
        }
        // Choosing the other project resets the period to its days in the week.
        dialog.selectProject(QStringLiteral("p1"));
        // The period is the part of the project inside the week: the start comes from the project,
        // day 2, and the end from the week's Sunday, day 6, although the project goes on to day
        // 20.
        QCOMPARE(dialog.startDate(), thisMonday.addDays(2));
        QCOMPARE(dialog.endDate(), thisMonday.addDays(6));
        QCOMPARE(dialog.statusText(), QStringLiteral("Date clash: 2 projects overlap on at least one day."));
    }

    // The cover dates stay within the project and in order.
    void weekDetailDates() {
        const QList<MasterProgrammeProjectRow> rows{resourceProject("p1", "Quay House", "Ann", 2, 20)};
        const auto loads = resourceLoads(rows, resourceWeeks(thisMonday), ResourceRole::siteManager, {}, {});
        // Taken in the order of asking: first the end, then the start. Picking in another order
        // below would hand the dates to the wrong fields.
        QList<std::optional<QDate>> answers{thisMonday.addDays(5), thisMonday.addDays(3)};
        QStringList asked;
        ResourceWeekDetailDialog dialog(loads.first(), loads.first().weeks.first(), {}, rows, true, nullptr,
                                        [&](QWidget *, QString help, QDate, QDate first, QDate last) {
                                            // Keeps the heading and the limits the dialog passes
                                            // to the picker, to be checked at the end.
                                            asked << help + QStringLiteral(" ") + first.toString(Qt::ISODate) +
                                                         QStringLiteral(" ") + last.toString(Qt::ISODate);
                                            return pickedDate(answers.takeFirst());
                                        });
        auto end = dialog.pickEnd();
        // Waits until the first answer is in place before asking for the second. Starting from
        // days 2 to 6, the end becomes day 5 and then the start day 3, so the period stays in
        // order throughout.
        QTRY_COMPARE(dialog.endDate(), thisMonday.addDays(5));
        auto start = dialog.pickStart();
        QTRY_COMPARE(dialog.startDate(), thisMonday.addDays(3));
        // The limits are the project's own days, 2 to 20, and not the week the dialog was opened
        // from.
        QCOMPARE(asked.first(), QStringLiteral("Choose cover end date ") + rows.first().start.toString(Qt::ISODate) +
                                    QStringLiteral(" ") + rows.first().finish.toString(Qt::ISODate));
        QVERIFY(asked.last().startsWith(QStringLiteral("Choose replacement cover start")));
    }

    void directAllocationDialog() {
        MasterProgrammeProjectRow covered = resourceProject("p1", "Quay House", "Ann", 0, 20);
        // The spaces around the number must be gone from the list text, while a project without a
        // number shows its name alone.
        covered.project.jobNumber = QStringLiteral(" J-101 ");
        // Cover for days 0 to 4 of a project that lasts to day 20 leaves one unallocated range,
        // days 5 to 20, which is where the dialog has to open.
        covered.siteManagerCoverPeriods = {{QStringLiteral("Ann"), thisMonday, thisMonday.addDays(4)}};
        const MasterProgrammeProjectRow full = resourceProject("p2", "Mill Lane", "Ann", 7, 9);
        // One answer for the single pick below; takeFirst() needs a non-empty list, so a further
        // pick needs another entry here.
        QList<std::optional<QDate>> answers{thisMonday.addDays(1)};
        DirectResourceAllocationDialog dialog(
            QStringLiteral("Bo"), ResourceRole::siteManager, {covered, full}, nullptr,
            [&](QWidget *, QString, QDate, QDate, QDate) { return pickedDate(answers.takeFirst()); });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Allocate project to Bo"));
        QCOMPARE(dialog.projectList()->item(0)->text(), QStringLiteral("Quay House • J-101"));
        QCOMPARE(dialog.projectList()->item(1)->text(), QStringLiteral("Mill Lane"));
        // Replace mode opens on the first unallocated range.
        QCOMPARE(dialog.uncoveredTexts().size(), 1);
        QCOMPARE(dialog.startDate(), thisMonday.addDays(5));
        QCOMPARE(dialog.endDate(), thisMonday.addDays(20));
        QVERIFY(dialog.noteText().startsWith(QStringLiteral("Unallocated dates are shown first.")));
        // A picked end before the start moves the start.
        auto pick = dialog.pickEnd();
        // Day 1 is before the current start, day 5, so the start is pulled back and the period
        // becomes that one day.
        QTRY_COMPARE(dialog.endDate(), thisMonday.addDays(1));
        QCOMPARE(dialog.startDate(), thisMonday.addDays(1));
        // Changing the mode resets the dates to the bar.
        dialog.setMode(SiteManagerAllocationMode::additional);
        // In this mode the unallocated ranges play no part: the dates return to the full 0 to 20
        // and the list of ranges is empty.
        QCOMPARE(dialog.startDate(), thisMonday);
        QCOMPARE(dialog.endDate(), thisMonday.addDays(20));
        QVERIFY(dialog.uncoveredTexts().isEmpty());
        QCOMPARE(dialog.allocation()->mode, SiteManagerAllocationMode::additional);
        dialog.selectProject(QStringLiteral("p2"));
        QCOMPARE(dialog.allocation()->row.project.id, QStringLiteral("p2"));
        // Selecting another project also resets the dates, here to Mill Lane's first day, 7.
        QCOMPARE(dialog.allocation()->startDate, thisMonday.addDays(7));
        // With no projects there is nothing to select, so allocation() is empty and the button
        // stays disabled. Code that reads the allocation must check for that first.
        DirectResourceAllocationDialog none(QStringLiteral("Bo"), ResourceRole::projectManager, {}, nullptr);
        QVERIFY(!none.allocateButton()->isEnabled());
        QVERIFY(!none.allocation());
    }

    // The allocate button of a project manager's line names them the project's project manager.
    void directAllocationFromALine() {
        PlanPageFixture f;
        // Added before the page opens. Quinn has no project, so the staff list is what gives a
        // line and a button to click.
        f.staff << planMember("m4", "Quinn", AccessRole::projectManager);
        f.open();
        QTRY_VERIFY(f.loaded());
        f.page->roleButton(ResourceRole::projectManager)->click();
        f.grid()->allocateButton(f.lineOf("Quinn"))->click();
        DirectResourceAllocationDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<DirectResourceAllocationDialog>(f.page)) != nullptr);
        // Mill Lane is chosen explicitly, so the result does not depend on which project the
        // dialog selects first.
        dialog->selectProject(QStringLiteral("p2"));
        dialog->allocateButton()->click();
        QTRY_COMPARE(f.message(), QStringLiteral("Quinn is now the Project Manager for Mill Lane."));
        // For a project manager the change is logged as a contact and not as a cover, unlike the
        // site manager's change in the week detail test.
        QCOMPARE(f.writer->log.first(), QStringLiteral("contact Project Manager Quinn - -"));
    }

    // The leave button edits the person's leave; what the dialog returns replaces it.
    void annualLeaveFromALine_data() {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("message");
        // The first column names the write that the recording writer must refuse; empty lets them
        // through.
        QTest::newRow("removed") << ""
                                 << "Annual leave removed for Ann.";
        QTest::newRow("refused") << "leave"
                                 << "Annual leave could not be saved. refused";
    }
    void annualLeaveFromALine() {
        QFETCH(QString, failOn);
        PlanPageFixture f;
        f.writer->failOn = failOn;
        // The lower-case "ann" must still count as Ann's leave. The second entry has her name but
        // another role, so the dialog opened from the site manager line must list one period and
        // not two.
        f.leave = {{QStringLiteral("siteManager"), QStringLiteral("ann"), thisMonday, thisMonday.addDays(2),
                    QStringLiteral("Bo")},
                   {QStringLiteral("projectManager"), QStringLiteral("Ann"), thisMonday, thisMonday, std::nullopt}};
        f.open();
        QTRY_VERIFY(f.loaded());
        // Leave may arrive after the projects, and loaded() does not wait for it. The text shows
        // both facts for the week: annual leave, and one project still allocated.
        QTRY_COMPARE(f.grid()->cellState(f.lineOf("Ann"), 0).text, QStringLiteral("AL·1"));
        // Read after the leave has arrived, so that the first load is not mistaken for a reload
        // caused by saving.
        const int leaveLoads = f.leaveLoads;
        f.grid()->leaveButton(f.lineOf("Ann"))->click();
        AnnualLeavePlanDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<AnnualLeavePlanDialog>(f.page)) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Annual leave — Ann"));
        QCOMPARE(dialog->periods().size(), 1);
        QVERIFY(dialog->lineTexts().first().endsWith(QStringLiteral("Covered by Bo")));
        // Changes the dialog's own list; the write comes with the save button.
        dialog->removePeriod(0);
        QCOMPARE(dialog->lineTexts(), QStringList{"No annual leave recorded."});
        planButtonLabelled(dialog, QStringLiteral("Save annual leave"))->click();
        QFETCH(QString, message);
        QTRY_COMPARE(f.message(), message);
        if (failOn.isEmpty()) {
            // The person's leave is written as a whole: 0 periods remain after the removal, so an
            // empty list is a valid write and clears the leave.
            QCOMPARE(f.writer->log, QStringList{"leave 0 Ann siteManager"});
            QTRY_VERIFY(f.leaveLoads > leaveLoads); // the store told the leave's readers
        } else {
            // Gives an unwanted reload the chance to show itself before the counts are compared.
            testing::runQueuedWork();
            QCOMPARE(f.leaveLoads, leaveLoads); // a refused write tells nobody
        }
    }

    void leavePeriodDialog() {
        // The start comes first, then the end. Day 15 lies before day 17 on purpose, to test how
        // the end pulls the start along.
        QList<std::optional<QDate>> answers{thisMonday.addDays(17), thisMonday.addDays(15)};
        AnnualLeavePeriodDialog dialog(
            leaveInputs(), std::nullopt, nullptr,
            [&](QWidget *, QString, QDate, QDate, QDate) { return pickedDate(answers.takeFirst()); });
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add annual leave"));
        // With no existing period the dialog begins on today, which need not be `thisMonday`.
        QCOMPARE(dialog.start(), QDate::currentDate());
        QCOMPARE(dialog.end(), QDate::currentDate());
        // Cy is away in this role on the day picked; Di's leave is in another role.
        auto start = dialog.pickStart();
        QTRY_COMPARE(dialog.start(), thisMonday.addDays(17));
        // Today is at most day 6, so a start on day 17 passes the old end, and the end has to move
        // with it.
        QCOMPARE(dialog.end(), thisMonday.addDays(17));
        QCOMPARE(dialog.offeredCover(), (QStringList{"Bo", "Di"}));
        // On day 17 Quay House (0 to 20) is running and Dock Road (2 to 4) is over, so one project
        // is affected and cover becomes required.
        QCOMPARE(dialog.noticeText(),
                 QStringLiteral("1 allocated project is affected: Quay House. Select cover before saving."));
        QCOMPARE(dialog.coverCaption(), QStringLiteral("Cover person (required)"));
        QVERIFY(!dialog.confirmButton()->isEnabled());
        dialog.chooseCover(QStringLiteral("Bo"));
        QVERIFY(dialog.confirmButton()->isEnabled());
        // An end before the start moves the start, and clears the cover.
        auto end = dialog.pickEnd();
        // The end moves to day 15, before the start at day 17, so both become day 15. A cover was
        // checked against the old dates, so it is dropped and has to be chosen again.
        QTRY_COMPARE(dialog.end(), thisMonday.addDays(15));
        QCOMPARE(dialog.start(), thisMonday.addDays(15));
        QCOMPARE(dialog.cover(), std::nullopt);
        QVERIFY(!dialog.confirmButton()->isEnabled());
        // Cy is away on day 17 alone and is therefore offered again for day 15.
        QCOMPARE(dialog.offeredCover(), (QStringList{"Bo", "Cy", "Di"}));
        const ResourceLeavePeriod period = dialog.period();
        QCOMPARE(period.roleKey, QStringLiteral("siteManager"));
        QCOMPARE(period.personName, QStringLiteral("Ann"));
    }

    void leavePeriodNotices_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("coverNames");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("noCover");
        QTest::addColumn<bool>("confirm");
        // Days 2 to 4 touch both of Ann's projects, including the one stored under "ann". Cover is
        // required and none is chosen yet, so confirming stays disabled.
        QTest::newRow("two projects") << 2 << 4 << QStringList{"Bo"}
                                      << "2 allocated projects are affected: Quay House, Dock Road. Select cover "
                                         "before saving."
                                      << "" << false;
        // The one cover name is Ann herself. She cannot cover her own leave, so the dialog must
        // say that nobody is available.
        QTest::newRow("nobody to cover") << 2 << 4 << QStringList{"Ann"}
                                         << "2 allocated projects are affected: Quay House, Dock Road. Select cover "
                                            "before saving."
                                         << "No available person with this specialism can cover these dates. Adjust "
                                            "the leave dates or add another team member first."
                                         << false;
        // Days 30 and 31 come after both projects have ended. Cover is then optional, so the empty
        // list brings no warning and the leave can be confirmed.
        QTest::newRow("no projects") << 30 << 31 << QStringList{}
                                     << "No allocated projects are affected. Cover is optional."
                                     << "" << true;
    }
    void leavePeriodNotices() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, coverNames);
        AnnualLeaveInputs inputs = leaveInputs();
        inputs.coverNames = coverNames;
        const ResourceLeavePeriod existing{QStringLiteral("siteManager"), QStringLiteral("Ann"),
                                           thisMonday.addDays(from), thisMonday.addDays(to), std::nullopt};
        // Passing an existing period turns the dialog from adding to editing. No picker is given,
        // as the dates are not changed here.
        AnnualLeavePeriodDialog dialog(inputs, existing, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit annual leave"));
        QTEST(dialog.noticeText(), "notice");
        QTEST(dialog.noCoverText(), "noCover");
        QTEST(dialog.confirmButton()->isEnabled(), "confirm");
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, after the class.
PELLORIN_TEST_MAIN(TestResourcePlanPage)
#include "test_resource_plan_page.moc"
