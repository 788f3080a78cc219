// The company master programme page as a user meets it: who may add projects, what the search,
// filters and week controls show, and where a line leads.

#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "features/programme/data/company_programme_providers.h"
#include "features/programme/domain/master_programme_timeline.h"
#include "features/programme/presentation/master_programme_page.h"
#include "features/programme/presentation/master_programme_table.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include "backend/errors.h"
#include "core/session/backend_client_provider.h"
#include "fake_accounts_backend.h"
#include "features/projects/domain/project_status.h"

#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "composed_app.h"
#include "event_turns.h"
#include "fake_navigation.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::BackendCall;
using pellorin::testing::day;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Sets only the id, name, status and a fixed period from 3 March to 27 June 2025. Fields left
// unset matter too: linePartsFollowTheEditorFlag expects the texts shown for a missing job number
// and a missing site manager.
MasterProgrammeProjectRow masterLineRow(const QString &id, const QString &name, ProjectStatus status) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.projectName = name;
    row.project.status = status;
    row.start = day(2025, 3, 3);
    row.finish = day(2025, 6, 27);
    return row;
}

// Returns an optional so that the result fits the fixture's member field and can stand beside
// std::nullopt in a conditional expression.
std::optional<WorkspaceMember> pageMember(CompanyRole role, bool programmeRight = false) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.companyRole = role;
    member.canManageProgramme = programmeRight;
    return member;
}

class MasterPageFixture {
public:
    // Declared first and so destroyed last, after the host widget that is attached to it.
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    // The page is a child of host. QPointer turns null if the page is destroyed by another route,
    // which keeps loaded() and the delete in the destructor valid.
    QPointer<MasterProgrammePage> page;
    // The three statuses differ so that a status filter can pick out a single line, and all of
    // them belong to the default "All current" view.
    QList<MasterProgrammeProjectRow> rows{masterLineRow("p1", "Quay House", ProjectStatus::active),
                                          masterLineRow("p2", "Mill Lane", ProjectStatus::planned),
                                          masterLineRow("p3", "Harbour Yard", ProjectStatus::defectsPeriod)};
    std::optional<WorkspaceMember> member = pageMember(CompanyRole::manager);
    // Counts how often the rows were read. A test notes the number before an action and waits for
    // it to grow, which shows a reload even when the rows themselves are unchanged.
    int rowLoads = 0;
    int formsOpened = 0;
    bool formOpen = false;
    std::optional<QString> formWorkspace;

    MasterPageFixture() {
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
                                           // Read when the provider runs and not when the override
                                           // is set up, so a member assigned after the fixture is
                                           // built still takes effect.
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [this](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           ++rowLoads;
                                           // Copies the list as it stands at this read. Later
                                           // changes to rows reach the page only through another
                                           // read, which is what the refresh tests depend on.
                                           const QList<MasterProgrammeProjectRow> copy = rows;
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        bindPort(container, masterProgrammePagePort,
                 MasterProgrammePagePorts{[this](QWidget *, std::optional<QString> workspaceId) -> QCoro::Task<> {
                     // Stands in for the project form: it records the call and the workspace it
                     // was given, then stays unfinished for as long as formOpen is true, so the
                     // page can be examined while it waits.
                     ++formsOpened;
                     formWorkspace = workspaceId;
                     formOpen = true;
                     while (formOpen) {
                         // The wait goes back to the event loop every 5 ms, so the page goes on
                         // handling presses and repaints while the form is open.
                         co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                     }
                 }});
        // Attached to the host before any page exists, because the page is created as the host's
        // child and works with the container attached there.
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // Set before open(), which copies this size to the page. The tests press at real
        // positions, so the columns need room to be laid out.
        host.resize(1400, 900);
    }
    ~MasterPageFixture() {
        formOpen = false;
        // The page goes first, while the container, the host and the navigation it uses are all
        // still alive. The current navigation is then cleared, since it points at a member that is
        // about to be destroyed.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    MasterProgrammePage *open() {
        // Created as a child before the host is shown, so showing the host shows the page too. The
        // rows may not have arrived on return, which is why tests wait for loaded().
        page = new MasterProgrammePage(&host);
        page->resize(host.size());
        host.show();
        return page;
    }
    // Means that at least one line is on screen. It stays false for an empty or failed load, so a
    // test of those cases has to wait for the body message instead.
    bool loaded() const { return page && !page->shownProjectIds().isEmpty(); }
    // Gives an empty string when no message is showing, so it can be polled until the expected
    // text appears.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&host);
        return shown ? shown->text() : QString();
    }
};

} // namespace

class TestCompanyMasterProgrammePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addProjectFollowsTheCompanyRole_data() {
        QTest::addColumn<bool>("hasMember");
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<bool>("programmeRight");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("editor");
        QTest::newRow("manager") << true << CompanyRole::manager << false << true << true;
        QTest::newRow("administrator") << true << CompanyRole::companyAdmin << false << true << true;
        // Editing and adding are separate rights: the programme right makes this user an editor of
        // the page but does not let them add a project.
        QTest::newRow("programme right only") << true << CompanyRole::user << true << false << true;
        QTest::newRow("plain user") << true << CompanyRole::user << false << false << false;
        // The role and the right in this row would both grant access, but hasMember is false, so
        // neither is ever given to the page.
        QTest::newRow("no member") << false << CompanyRole::manager << true << false << false;
    }
    void addProjectFollowsTheCompanyRole() {
        QFETCH(bool, hasMember);
        QFETCH(CompanyRole, role);
        QFETCH(bool, programmeRight);
        QFETCH(bool, opens);
        MasterPageFixture f;
        f.member = hasMember ? pageMember(role, programmeRight) : std::nullopt;
        f.open();
        QTRY_VERIFY(f.loaded());
        // QTEST reads the expected value from the "editor" column itself, so that column needs no
        // QFETCH.
        QTEST(f.page->isEditor(), "editor");
        QTest::mouseClick(f.page->addProjectButton(), Qt::LeftButton);
        testing::runQueuedWork(5);
        // The button can be pressed by everyone. Without the right role, the press leads to a
        // message and the form is never called.
        QCOMPARE(f.formsOpened, opens ? 1 : 0);
        if (opens) {
            QCOMPARE(f.formWorkspace, std::optional<QString>(QStringLiteral("w1")));
            QCOMPARE(f.page->addProjectButton()->text(), QStringLiteral("Opening..."));
            // A disabled button ignores mouse presses, so the next step emits clicked directly.
            // That checks that the page itself refuses a second form and does not rely on the
            // button's state alone.
            QVERIFY(!f.page->addProjectButton()->isEnabled());
            // A second press while the form opens opens nothing more.
            QMetaObject::invokeMethod(f.page->addProjectButton(), "clicked");
            testing::runQueuedWork(5);
            QCOMPARE(f.formsOpened, 1);
            // Noted before the form closes, because the reload may follow at once and would
            // otherwise already be in the count.
            const int loadsBefore = f.rowLoads;
            f.formOpen = false;
            QTRY_COMPARE(f.page->addProjectButton()->text(), QStringLiteral("Add project"));
            QVERIFY(f.page->addProjectButton()->isEnabled());
            // The rows are read again for the project just added.
            QTRY_VERIFY(f.rowLoads > loadsBefore);
        } else {
            // The user with only the programme right gets the same refusal as a plain user,
            // although the page treats that user as an editor.
            QTRY_COMPARE(f.message(), QStringLiteral("Only company admins and managers can add projects."));
        }
    }

    void searchAndFiltersNarrowTheLines() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p1", "p2", "p3"}));
        // The leading space and the capitals must not matter: " QUAY" still finds "Quay House".
        QTest::keyClicks(f.page->searchField(), QStringLiteral(" QUAY"));
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p1"}));
        // A line that is filtered out has no place in the table, which shows as an empty
        // rectangle.
        QVERIFY(f.page->lineRect(QStringLiteral("p2")).isEmpty());
        f.page->searchField()->clear();
        QComboBox *status = f.page->statusFilterBox();
        QCOMPARE(status->itemText(0), QStringLiteral("All current"));
        const int defects = status->findText(QStringLiteral("Defects Period"));
        status->setCurrentIndex(defects);
        // Setting the index from code does not emit activated, which Qt sends only for a choice
        // made by the user. The test emits it to stand for that choice.
        Q_EMIT status->activated(defects);
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p3"}));
        // The search and the status filter apply together. Mill Lane matches the text but is
        // planned, not in its defects period, so no line is left and the page explains the empty
        // list.
        QTest::keyClicks(f.page->searchField(), QStringLiteral("Mill"));
        QCOMPARE(f.page->shownProjectIds(), QStringList());
        QCOMPARE(f.page->bodyMessage(), QStringLiteral("No current projects match this view."));
        QCOMPARE(f.page->teamFilterBox()->itemText(0), QStringLiteral("All project team"));
    }

    void aLineOpensItsProgramme() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        const QRect line = f.page->lineRect(QStringLiteral("p2"));
        QVERIFY(!line.isEmpty());
        // Only the height is taken from the line. The press at x = 200 has to fall on a part of
        // the line that leads to the programme.
        QTest::mouseClick(f.page->table()->viewport(), Qt::LeftButton, {}, QPoint(200, line.center().y()));
        // Comparing the whole log also shows that one press navigates only once.
        QCOMPARE(f.navigation.log, QStringList({"go /projects/p2/programme"}));
    }

    // What each part of a line offers an editor and a reader: the hover texts, and where a press goes.
    void linePartsFollowTheEditorFlag_data() {
        QTest::addColumn<bool>("editor");
        QTest::newRow("manager") << true;
        QTest::newRow("plain user") << false;
    }
    void linePartsFollowTheEditorFlag() {
        QFETCH(bool, editor);
        MasterPageFixture f;
        f.member = pageMember(editor ? CompanyRole::manager : CompanyRole::user);
        // Gives Mill Lane a detailed programme before the page loads. This is what locks its
        // finish date in the checks below.
        f.rows[1].hasProgramme = true;
        f.open();
        QTRY_VERIFY(f.loaded());
        // The member and the rows come from separate providers, so lines on screen do not yet mean
        // that the role has been applied.
        QTRY_COMPARE(f.page->isEditor(), editor);
        MasterProgrammeTableView *table = f.page->table();
        // Index 1 is p2, Mill Lane, since the lines keep the order of the fixture's rows. The line
        // and its context are copies, so the checks below work on the same state throughout.
        const MasterProgrammeLine line = table->lines()->lines().at(1);
        const MasterProgrammeCellContext context = table->lines()->context();
        // Takes the centre of a part's own rectangle and asks which text belongs at that point.
        // The check therefore fails if the layout and the hover logic disagree about where the
        // part is.
        const auto hover = [&](MasterProgrammeColumn column, MasterProgrammeTarget target) {
            const QRect part = masterProgrammeTargetRect(target, line, context);
            return masterProgrammeHoverText(column, part.center(), line, context);
        };
        QCOMPARE(hover(MasterProgrammeColumn::project, MasterProgrammeTarget::statusPill),
                 editor ? QStringLiteral("Change project status")
                        : QStringLiteral("Admin or Manager access is required to change project status."));
        QCOMPARE(hover(MasterProgrammeColumn::purchaseOrder, MasterProgrammeTarget::purchaseOrder),
                 editor ? QStringLiteral("Change PO status")
                        : QStringLiteral("Admin or Manager access is required to update this status."));
        // The same text for editors and readers, because the lock comes from the detailed
        // programme and not from the role.
        QCOMPARE(hover(MasterProgrammeColumn::finish, MasterProgrammeTarget::finishDate),
                 QStringLiteral("Controlled by the detailed project programme"));
        QCOMPARE(hover(MasterProgrammeColumn::deliveryTeam, MasterProgrammeTarget::siteManager),
                 QStringLiteral("SM • Not assigned"));
        // The fixture row has no job number, so the second line of the text falls back to "TBC".
        QCOMPARE(hover(MasterProgrammeColumn::project, MasterProgrammeTarget::projectName),
                 QStringLiteral("Mill Lane\nJob no. TBC"));
        // A detailed programme locks the finish for everyone; a reader's start is the line.
        QCOMPARE(masterProgrammeTargetAt(MasterProgrammeColumn::finish, {10, 10}, line, context),
                 MasterProgrammeTarget::line);
        // The same point in the start column is a date to edit for a manager and an ordinary part
        // of the line for a reader. The detailed programme locks the finish but leaves the start
        // open to editors.
        QCOMPARE(masterProgrammeTargetAt(MasterProgrammeColumn::start, {10, 10}, line, context),
                 editor ? MasterProgrammeTarget::startDate : MasterProgrammeTarget::line);

        // A reader's status pill opens the programme; the purchase-order pill takes the press.
        const QRect pill =
            table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project, MasterProgrammeTarget::statusPill);
        // These rectangles come from the table and are in viewport coordinates, so their centres
        // can be handed straight to mouseClick.
        const QRect order = table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::purchaseOrder,
                                              MasterProgrammeTarget::purchaseOrder);
        // Pressed before the status pill, while the log is still empty, so any navigation found
        // here could only come from this press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, order.center());
        QCOMPARE(f.navigation.log, QStringList());
        // Only a reader's press is tried here. For an editor the pill opens the status chooser,
        // which statusAndDeleteWriteThroughTheProjectsRepository covers.
        if (!editor) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, pill.center());
            QCOMPARE(f.navigation.log, QStringList({"go /projects/p2/programme"}));
        }
    }

    // The status pill and the project menu's delete, answered the way a user answers their dialogs.
    void statusAndDeleteWriteThroughTheProjectsRepository() {
        MasterPageFixture f;
        auto backend = std::make_shared<FakeAccountsBackend>();
        // The pointer is converted to the interface type that the provider holds, and it is put in
        // place before the page opens. The test keeps its own pointer so that it can read the
        // recorded calls.
        state::setState(f.container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        // Plays the server. A delete is refused with PostgreSQL's insufficient privilege code,
        // 42501, and HTTP status 403. Any other call gets back one row that repeats the id and
        // status it was sent, as a successful update would.
        backend->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.target == QLatin1String("delete_project")) {
                throw backend::PostgrestError(QStringLiteral("42501"),
                                              QStringLiteral("Only a company administrator can delete a project."), {},
                                              {}, 403);
            }
            return QJsonArray{
                QJsonObject{{"id", call.values.value("p_project_id")}, {"status", call.values.value("p_status")}}};
        };
        f.open();
        QTRY_VERIFY(f.loaded());
        MasterProgrammeTableView *table = f.page->table();
        // Looks the dialog up by name on every call and does not keep a pointer, because each
        // dialog goes away once answered. A null result therefore means that it is not there.
        const auto dialogNamed = [&](const QString &name) { return f.page->findChild<QDialog *>(name); };
        // Works out the pill's position at each press, since the table may have been laid out
        // again after a reload.
        const auto pressPill = [&] {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table
                                  ->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project,
                                               MasterProgrammeTarget::statusPill)
                                  .center());
        };

        // The current status is no change: nothing is written.
        pressPill();
        // The chooser may appear a few event loop turns after the press, so the test waits for it
        // before using it.
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        dialogNamed(QStringLiteral("masterProgrammeStatusChooser"))
            ->findChild<QPushButton *>(QStringLiteral("currentStatusRow"))
            ->click();
        // Waits until the first chooser no longer exists. Otherwise the next lookup by the same
        // name could return the old dialog.
        QTRY_VERIFY(!dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        testing::runQueuedWork();
        // No calls at all also shows that loading the page does not use this backend, because the
        // rows come from the fixture. The single call counted further down is therefore the status
        // update itself.
        QCOMPARE(backend->calls.size(), 0);

        pressPill();
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        const int loadsBefore = f.rowLoads;
        // Finds the entry by its label. If no entry carried that label nothing would be clicked,
        // and the wait for the message below would time out.
        for (QPushButton *entry :
             dialogNamed(QStringLiteral("masterProgrammeStatusChooser"))->findChildren<QPushButton *>()) {
            if (entry->text() == projectstatus::label(ProjectStatus::onHold)) {
                entry->click();
            }
        }
        QTRY_COMPARE(f.message(), QStringLiteral("Mill Lane moved to ") + projectstatus::label(ProjectStatus::onHold) +
                                      QStringLiteral("."));
        QCOMPARE(backend->calls.size(), 1);
        QCOMPARE(backend->calls.first().target, QStringLiteral("update_project_status"));
        // The rows are read again after the write. The fixture still returns Mill Lane as planned,
        // so the read count is checked and not the status on screen.
        QTRY_VERIFY(f.rowLoads > loadsBefore);

        // A refused delete says why, once, and never that the project went.
        const QRect actions =
            table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project, MasterProgrammeTarget::actions);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, actions.center());
        QMenu *menu = nullptr;
        // The assignment sits inside the condition so that the lookup is repeated until the menu
        // exists, leaving menu set for the lines below.
        QTRY_VERIFY((menu = f.page->findChild<QMenu *>(QStringLiteral("masterProgrammeProjectActions"))));
        QStringList entries;
        for (QAction *action : menu->actions()) {
            entries << action->text();
        }
        // Checks the order as well as the entries, because the delete below is picked by its
        // index, 2.
        QCOMPARE(entries, QStringList({"Open programme", "Change status", "Delete project"}));
        menu->actions().at(2)->trigger();
        // Triggering an action from code does not close its menu as a user's click would, so the
        // menu is closed by hand before the confirmation is answered.
        menu->close();
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeConfirm")));
        QDialog *confirm = dialogNamed(QStringLiteral("masterProgrammeConfirm"));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete project permanently?"));
        confirm->accept();
        // The page puts its own sentence in front of the server's reason, so the user learns both
        // that the delete failed and why.
        QTRY_COMPARE(f.message(), QStringLiteral("The project could not be deleted. Only a company administrator can "
                                                 "delete a project."));
    }

    void weekControlsMoveByWholeWeeks() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        const QDate thisWeek = f.page->windowStart();
        // Qt numbers the days of the week from Monday as 1, so the page opens on a window that
        // starts on a Monday.
        QCOMPARE(thisWeek.dayOfWeek(), 1);
        QVERIFY(thisWeek.daysTo(QDate::currentDate()) < 7);
        for (int press = 0; press < 5; ++press) {
            QTest::mouseClick(f.page->nextWeekButton(), Qt::LeftButton);
        }
        // Five presses of seven days make 35, and one step back leaves 28. Every position is
        // therefore still a Monday.
        QCOMPARE(f.page->windowStart(), thisWeek.addDays(35));
        QTest::mouseClick(f.page->previousWeekButton(), Qt::LeftButton);
        QCOMPARE(f.page->windowStart(), thisWeek.addDays(28));
        // The expected caption comes from the same function that formats a window, so this checks
        // that the button follows the move and does not fix the wording.
        QCOMPARE(f.page->weekChooserButton()->text(),
                 timelineWindowCaption(TimelineWindow::fromStart(thisWeek.addDays(28))));
        // Goes straight back to the starting week, however far the window has moved.
        QTest::mouseClick(f.page->thisWeekButton(), Qt::LeftButton);
        QCOMPARE(f.page->windowStart(), thisWeek);
    }

    void refreshAndTheRefreshPulseReadTheRowsAgain() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        // Changes what the next read returns. The page still shows three lines until something
        // makes it read again.
        f.rows.append(masterLineRow("p4", "New Wharf", ProjectStatus::active));
        QTest::mouseClick(f.page->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(f.page->shownProjectIds(), QStringList({"p1", "p2", "p3", "p4"}));
        f.rows.removeFirst();
        // The other way to reload: a new value of the shared refresh pulse makes the page read the
        // rows again without its own button being pressed.
        state::setState(f.container, manualRefreshPulseProvider, 1);
        QTRY_COMPARE(f.page->shownProjectIds(), QStringList({"p2", "p3", "p4"}));
        // A line whose project left is gone, not kept hidden.
        QTRY_VERIFY(f.page->lineRect(QStringLiteral("p1")).isEmpty());
    }

    void rowsThatCannotBeReadSaySo() {
        MasterPageFixture f;
        // Replaces the fixture's working row provider. This has to happen before open(), so that
        // the page's first read is the one that fails.
        f.container.overrideProvider(companyMasterProgrammeProvider,
                                     state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                         [](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                             throw std::runtime_error("The network is down.");
                                             // Never reached, but co_return is what makes this
                                             // lambda a coroutine. The exception is therefore held
                                             // in the task and comes out when the task is awaited,
                                             // as with a real failed read, and is not thrown by
                                             // the call itself.
                                             co_return QList<MasterProgrammeProjectRow>();
                                         }));
        f.open();
        // Waits for the message and not for loaded(), which never becomes true without lines. The
        // page adds the exception's own text to its sentence.
        QTRY_COMPARE(f.page->bodyMessage(),
                     QStringLiteral("The Master Programme could not be loaded. The network is down."));
        QVERIFY(!f.page->table()->isVisible());
    }
};

// The class is defined in this .cpp file with Q_OBJECT, so its moc output has to be included below
// for the test to link.
PELLORIN_TEST_MAIN(TestCompanyMasterProgrammePage)
#include "test_company_master_programme_page.moc"
