// The company master programme page as a user meets it: who may add projects, what the search,
// filters and week controls show, and where a line leads.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/programme_providers.h"
#include "features/resource_plan/presentation/custom_resource_value_cell.h"
#include "features/master_programme/presentation/master_programme_resource_cells.h"
#include "model/programme/domain/master_programme_timeline.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "features/master_programme/presentation/master_programme_table.h"
#include "shared/kit/transient_message.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include "backend/errors.h"
#include "core/session/backend_client_provider.h"
#include "fake_accounts_backend.h"
#include "model/projects/domain/project_status.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QLabel>
#include <QScrollBar>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "composed_app.h"
#include "event_turns.h"
#include "fake_programme_remote.h"
#include "fake_navigation.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::BackendCall;
using pellorin::testing::day;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Every line built here runs from 3 March to 27 June 2025. projectStartDate, hasProgramme and the
// other fields stay at their defaults, so a test that depends on one of them sets it on the
// fixture's rows before the page opens.
MasterProgrammeProjectRow masterLineRow(const QString &id, const QString &name, ProjectStatus status) {
    MasterProgrammeProjectRow row;
    row.project.id = id;
    row.project.projectName = name;
    row.project.status = status;
    row.start = day(2025, 3, 3);
    row.finish = day(2025, 6, 27);
    return row;
}

// The optional return type lets a caller write a conditional with std::nullopt as its other
// branch, which is how the "no member" case is put together. The programme right is off unless
// asked for, so a role is tested on its own by default.
std::optional<WorkspaceMember> pageMember(CompanyRole role, bool programmeRight = false) {
    WorkspaceMember member;
    member.id = QStringLiteral("m1");
    member.companyRole = role;
    member.canManageProgramme = programmeRight;
    return member;
}

// The company's columns as the backend holds them, and every write the page makes; a value write
// may be told to fail.
class PageColumnsRemote : public MasterProgrammeResourceRemote {
public:
    // A test fills these two arrays before the page opens. The writes below never change them, so
    // a reload after an insert or a delete still serves the same columns and values; what the page
    // wrote is to be read from the log instead.
    QJsonArray columns;
    QJsonArray values;
    // One line of text per write, in the order the writes came. Tests compare the whole list,
    // which therefore also catches a write that was made twice or should not have been made.
    QStringList writes;
    // Only upsertValue looks at this flag; column writes and value deletes go on succeeding while
    // it is set.
    bool valueWriteFails = false;

    // The const view makes the task's result a copy, so the member keeps its contents for the next
    // read. The workspace id is ignored, as the fixture knows only one workspace.
    QCoro::Task<QJsonArray> selectColumns(QString) override { co_return std::as_const(columns); }
    QCoro::Task<QJsonArray> selectValues(QString) override { co_return std::as_const(values); }
    // The position goes into the log beside the name, because where a new column lands is part of
    // what the page decides. With two columns present, a third is logged as "insert H&S team at
    // 2".
    QCoro::Task<> insertColumn(QJsonObject row) override {
        writes << "insert " + row.value("name").toString() + " at " + QString::number(row.value("position").toInt());
        co_return;
    }
    QCoro::Task<> deleteColumn(QString id) override {
        writes << "delete column " + id;
        co_return;
    }
    // The throw happens inside a coroutine, so the error travels in the returned task and surfaces
    // where that task is awaited, not at the call. It also comes before the log line, so a failed
    // write leaves no entry in writes.
    QCoro::Task<> upsertValue(QJsonObject row) override {
        if (valueWriteFails) {
            throw AppError(QStringLiteral("The network is down."));
        }
        writes << "upsert " + row.value("column_id").toString() + "/" + row.value("project_id").toString() + "=" +
                      row.value("value").toString();
        co_return;
    }
    QCoro::Task<> deleteValue(QString column, QString project) override {
        writes << "delete value " + column + "/" + project;
        co_return;
    }
};

// The position is stored as a field of its own and is independent of the place the object takes in
// the array. The tests use that to hand columns over in an order that differs from their
// positions.
QJsonObject pageColumn(const QString &id, const QString &name, int position) {
    return {{"id", id}, {"name", name}, {"position", position}};
}

// The keys are the same three that upsertValue reads from the row it is given, so a stored value
// and a written one have the same shape.
QJsonObject pageValue(const QString &column, const QString &project, const QString &value) {
    return {{"column_id", column}, {"project_id", project}, {"value", value}};
}

// Sets up one page over a provider container whose sources are members of this object. A test
// changes rows, member or columns first, then calls open() and waits for loaded(). The provider
// lambdas capture this and read the members whenever they run, so a change made later takes effect
// at the next reload.
class MasterPageFixture {
public:
    // Declared first, so it is destroyed last: the host widget, and whatever is still parented to
    // it, is gone before the providers are.
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    // A QPointer turns null when the page is destroyed by someone else, which keeps loaded() and
    // the delete in the destructor correct in that case.
    QPointer<MasterProgrammePage> page;
    // One project per status, so each status filter has a single match. Index 1, Mill Lane or
    // "p2", is the line most tests press and alter; the order here is also the order in which the
    // page is expected to show the lines.
    QList<MasterProgrammeProjectRow> rows{masterLineRow("p1", "Quay House", ProjectStatus::active),
                                          masterLineRow("p2", "Mill Lane", ProjectStatus::planned),
                                          masterLineRow("p3", "Harbour Yard", ProjectStatus::defectsPeriod)};
    std::optional<WorkspaceMember> member = pageMember(CompanyRole::manager);
    // Counts runs of the rows provider. A test notes the value before an action and waits for it
    // to grow, which proves a reload even when the rows themselves come back unchanged.
    int rowLoads = 0;
    int formsOpened = 0;
    // Stands for the project form being on screen. The fake form below sets it and waits; a test
    // sets it to false to close the form.
    bool formOpen = false;
    std::optional<QString> formWorkspace;
    std::shared_ptr<PageColumnsRemote> columns = std::make_shared<PageColumnsRemote>();

    // All overrides are in place before open() creates the page, so the page's first reads already
    // go to the fixture's sources.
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
                                           // The value is copied out of the fixture, so the
                                           // provider's result stays as it was loaded even if the
                                           // test then changes the member.
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [this](state::Ref &ref) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           // What the real rows follow: the projects' and the plan's writes.
                                           projectsChanged.watch(ref);
                                           resourcePlanChanged.watch(ref);
                                           // Counted after both watches are registered, so a
                                           // counted run is one that will be repeated when
                                           // projects or the resource plan change.
                                           ++rowLoads;
                                           const QList<MasterProgrammeProjectRow> copy = rows;
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        bindPort(container, masterProgrammePagePort,
                 MasterProgrammePagePorts{[this](QWidget *, std::optional<QString> workspaceId) -> QCoro::Task<> {
                     // The count and the workspace are recorded before the first suspension, so a
                     // test can check them while the form is still open.
                     ++formsOpened;
                     formWorkspace = workspaceId;
                     formOpen = true;
                     // Sleeping between checks gives control back to the event loop. The page
                     // therefore stays responsive while its form is open, and the test can look at
                     // the button in that state and press it again.
                     while (formOpen) {
                         co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                     }
                     // The form created a project: the projects' store tells their readers.
                     projectsChanged.notifier(container).notifyChanged(QStringLiteral("p-new"));
                 }});
        // The real repository runs here over the fake remote, so its trimming and notifying take
        // part in the tests. The lambda holds its own pointer to the same remote object: changing
        // what columns points at is seen by the page, but assigning a new pointer to columns later
        // would not be.
        container.overrideProvider(
            masterProgrammeResourceRepositoryProvider,
            state::Provider<std::shared_ptr<MasterProgrammeResourceRepository>>([r = columns](state::Ref &ref) {
                return std::make_shared<MasterProgrammeResourceRepository>(r, resourcePlanChanged.notifier(ref));
            }));
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        // A default size only. A test that needs another width resizes the host before open(),
        // which copies the host's size to the page.
        host.resize(1400, 900);
    }
    ~MasterPageFixture() {
        formOpen = false;
        // The page goes first, while the navigation, the rows and the remote it may still use
        // exist. Deleting it also takes it out of the host's children, so the host does not delete
        // it a second time.
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // The page is created before host.show() because a child that exists by then is shown together
    // with its parent, while one added to a visible parent would need its own show(). The page is
    // sized by hand since no layout in the host does it.
    MasterProgrammePage *open() {
        page = new MasterProgrammePage(&host);
        page->resize(host.size());
        host.show();
        return page;
    }
    // True as soon as one line is shown. It can't be used to wait when there are no rows or when
    // loading fails; such tests wait for the body message or the tiles.
    bool loaded() const { return page && !page->shownProjectIds().isEmpty(); }
    // Gives an empty string when no message is showing, so it can be polled with QTRY_COMPARE
    // until the expected text appears.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&host);
        return shown ? shown->text() : QString();
    }
};

} // namespace

// Each test that needs a page builds its own fixture in the function body, so no rows, writes or
// navigation carry over from one test or data row to the next. Slots ending in _data supply the
// rows for the slot of the same name.
class TestCompanyMasterProgrammePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "opens" and "editor" are separate columns because the rights differ: a plain user with the
    // programme right may edit the page and yet not add a project. In the "no member" row the role
    // and the right go unused, since the test then supplies no member at all.
    void addProjectFollowsTheCompanyRole_data() {
        QTest::addColumn<bool>("hasMember");
        QTest::addColumn<CompanyRole>("role");
        QTest::addColumn<bool>("programmeRight");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("editor");
        QTest::newRow("manager") << true << CompanyRole::manager << false << true << true;
        QTest::newRow("administrator") << true << CompanyRole::companyAdmin << false << true << true;
        QTest::newRow("programme right only") << true << CompanyRole::user << true << false << true;
        QTest::newRow("plain user") << true << CompanyRole::user << false << false << false;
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
        QTEST(f.page->isEditor(), "editor");
        QTest::mouseClick(f.page->addProjectButton(), Qt::LeftButton);
        // Queued work gets its turn before the count is read, so a count of 0 means the press was
        // refused, not that the form had yet to open.
        testing::runQueuedWork(5);
        QCOMPARE(f.formsOpened, opens ? 1 : 0);
        if (opens) {
            QCOMPARE(f.formWorkspace, std::optional<QString>(QStringLiteral("w1")));
            QCOMPARE(f.page->addProjectButton()->text(), QStringLiteral("Opening..."));
            QVERIFY(!f.page->addProjectButton()->isEnabled());
            // A second press while the form opens opens nothing more.
            QMetaObject::invokeMethod(f.page->addProjectButton(), "clicked");
            // Emitting the signal directly gets past the disabled button, which would swallow a
            // real mouse press. It is thus the page's own guard that must keep the count at 1.
            testing::runQueuedWork(5);
            QCOMPARE(f.formsOpened, 1);
            // Taken before the form closes, because closing it is what sends the notification that
            // makes the rows load again.
            const int loadsBefore = f.rowLoads;
            f.formOpen = false;
            QTRY_COMPARE(f.page->addProjectButton()->text(), QStringLiteral("Add project"));
            QVERIFY(f.page->addProjectButton()->isEnabled());
            // The rows are read again for the project just added.
            QTRY_VERIFY(f.rowLoads > loadsBefore);
        } else {
            QTRY_COMPARE(f.message(), QStringLiteral("Only company admins and managers can add projects."));
        }
    }

    void searchAndFiltersNarrowTheLines() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p1", "p2", "p3"}));
        // The leading space and the capitals are deliberate input: " QUAY" must still find "Quay
        // House", so the search has to trim and ignore case. The result is compared without
        // waiting, so filtering must happen as the text changes.
        QTest::keyClicks(f.page->searchField(), QStringLiteral(" QUAY"));
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p1"}));
        QVERIFY(f.page->lineRect(QStringLiteral("p2")).isEmpty());
        f.page->searchField()->clear();
        // The status filter is a row of segments, exactly one of them chosen.
        const auto segmentTexts = [&f] {
            // Marks the checked segment with " *", so a single list comparison covers the
            // captions, their order and the fact that exactly one is chosen.
            QStringList texts;
            for (const QPushButton *segment : f.page->statusSegments()) {
                texts << segment->text() + (segment->isChecked() ? QStringLiteral(" *") : QString());
            }
            return texts;
        };
        QCOMPARE(segmentTexts(), QStringList({"All current *", "Planned", "Live", "Defects Period"}));
        f.page->statusSegments().at(3)->click();
        QCOMPARE(segmentTexts(), QStringList({"All current", "Planned", "Live", "Defects Period *"}));
        QCOMPARE(f.page->shownProjectIds(), QStringList({"p3"}));
        QCOMPARE(f.page->previousWeekButton()->toolTip(), QStringLiteral("Show the previous week first"));
        QCOMPARE(f.page->nextWeekButton()->toolTip(), QStringLiteral("Show the next week first"));
        // The search and the status filter apply together. Mill Lane matches the text but is
        // planned, and the Defects Period filter is still on, so no line is left.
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
        // Only the height comes from the line; the x of 200 has to land on a plain part of it. A
        // press on a part with its own action, such as an editor's status pill, would not open the
        // programme.
        QTest::mouseClick(f.page->table()->viewport(), Qt::LeftButton, {}, QPoint(200, line.center().y()));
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
        // Set before the page opens, because this is what locks the finish date in the checks
        // below. The project's own fields are left without a job number or a site manager, which
        // gives the "TBC" and "Not assigned" texts.
        f.rows[1].hasProgramme = true;
        f.open();
        QTRY_VERIFY(f.loaded());
        // The member comes from a provider of its own, separate from the rows, so lines being
        // visible does not yet mean that the editor flag has settled. The context copied below
        // would otherwise risk holding the wrong flag.
        QTRY_COMPARE(f.page->isEditor(), editor);
        MasterProgrammeTableView *table = f.page->table();
        const MasterProgrammeLine line = table->lines()->lines().at(1);
        const MasterProgrammeCellContext context = table->lines()->context();
        // The hover point is the centre of the target's own rectangle, worked out from the same
        // line and context. The checks therefore follow the layout if the parts of a cell are
        // moved or resized.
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
        QCOMPARE(hover(MasterProgrammeColumn::finish, MasterProgrammeTarget::finishDate),
                 QStringLiteral("Controlled by the detailed project programme"));
        QCOMPARE(hover(MasterProgrammeColumn::deliveryTeam, MasterProgrammeTarget::siteManager),
                 QStringLiteral("SM • Not assigned"));
        QCOMPARE(hover(MasterProgrammeColumn::project, MasterProgrammeTarget::projectName),
                 QStringLiteral("Mill Lane\nJob no. TBC"));
        // A detailed programme locks the finish for everyone; a reader's start is the line.
        QCOMPARE(masterProgrammeTargetAt(MasterProgrammeColumn::finish, {10, 10}, line, context),
                 MasterProgrammeTarget::line);
        QCOMPARE(masterProgrammeTargetAt(MasterProgrammeColumn::start, {10, 10}, line, context),
                 editor ? MasterProgrammeTarget::startDate : MasterProgrammeTarget::line);

        // A reader's status pill opens the programme; the purchase-order pill takes the press.
        const QRect pill =
            table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project, MasterProgrammeTarget::statusPill);
        const QRect order = table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::purchaseOrder,
                                              MasterProgrammeTarget::purchaseOrder);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, order.center());
        QCOMPARE(f.navigation.log, QStringList());
        // Only the reader presses the status pill here. For an editor the same press opens the
        // status chooser, which has a test of its own.
        if (!editor) {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, pill.center());
            QCOMPARE(f.navigation.log, QStringList({"go /projects/p2/programme"}));
        }
    }

    // The status pill and the project menu's delete, answered the way a user answers their dialogs.
    void statusAndDeleteWriteThroughTheProjectsRepository() {
        // The order of the steps matters: choosing the current status comes first, while the list
        // of backend calls is still empty, so that a count of 0 proves nothing was written. The
        // one call counted after the second choice is then the real change.
        MasterPageFixture f;
        auto backend = std::make_shared<FakeAccountsBackend>();
        state::setState(f.container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        // Deletes are refused with the backend's own error type. Any other call gets back one row
        // that echoes the id and status it was sent, as if the update had been stored.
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
        // Searches the page's children anew at each call. It gives null once a dialog has been
        // destroyed, so waiting for null means the dialog is really gone, not merely hidden.
        const auto dialogNamed = [&](const QString &name) { return f.page->findChild<QDialog *>(name); };
        // The rectangle is asked for at each press, so the second press still hits the pill if the
        // table has been laid out again since the first.
        const auto pressPill = [&] {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table
                                  ->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project,
                                               MasterProgrammeTarget::statusPill)
                                  .center());
        };

        // The current status is no change: nothing is written.
        pressPill();
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        dialogNamed(QStringLiteral("masterProgrammeStatusChooser"))
            ->findChild<QPushButton *>(QStringLiteral("currentStatusRow"))
            ->click();
        // The first chooser has to be gone before the pill is pressed again, or the next search by
        // name could find the old dialog.
        QTRY_VERIFY(!dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        testing::runQueuedWork();
        QCOMPARE(backend->calls.size(), 0);

        pressPill();
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeStatusChooser")));
        const int loadsBefore = f.rowLoads;
        // The entry is found by its label, so the test does not depend on the order in which the
        // chooser lists the statuses.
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
        // The write reaches the rows only through the projects' change notification, which the
        // rows provider watches. A status saved without that notification would leave the old
        // status on the line and fail here.
        QTRY_VERIFY(f.rowLoads > loadsBefore);

        // A refused delete says why, once, and never that the project went.
        const QRect actions =
            table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::project, MasterProgrammeTarget::actions);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, actions.center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = f.page->findChild<QMenu *>(QStringLiteral("masterProgrammeProjectActions"))));
        QStringList entries;
        for (QAction *action : menu->actions()) {
            entries << action->text();
        }
        // This check also guards the next step, which picks the delete entry by its index, 2.
        QCOMPARE(entries, QStringList({"Open programme", "Change status", "Delete project"}));
        // Triggering an action from code does not close the menu the way a user's click would, so
        // it is closed by hand.
        menu->actions().at(2)->trigger();
        menu->close();
        QTRY_VERIFY(dialogNamed(QStringLiteral("masterProgrammeConfirm")));
        QDialog *confirm = dialogNamed(QStringLiteral("masterProgrammeConfirm"));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete project permanently?"));
        confirm->accept();
        QTRY_COMPARE(f.message(), QStringLiteral("The project could not be deleted. Only a company administrator can "
                                                 "delete a project."));
    }

    // The start cell moves the whole programme: the document is worked out first, then one
    // procedure moves task rows, dates, status and cover, then the document is saved.
    void startDateMovesTheWholeProgramme_data() {
        // Each row names what goes in and what must come out at each stage. An empty string in an
        // expected column means that the stage is never reached, so the rows also show where the
        // move stops.
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("chosen");
        QTest::addColumn<QString>("document"); // "" none, else the stored text
        QTest::addColumn<bool>("procedureFails");
        // Matched as a part of the dialog's text, so a row may give the full wording or just "Mill
        // Lane" when the wording is not its point.
        QTest::addColumn<QString>("confirmation");   // "" no dialog
        QTest::addColumn<QString>("sentStatus");     // "" no procedure call
        QTest::addColumn<QString>("savedTaskStart"); // "" no document saved
        QTest::addColumn<QString>("message");
        const QString document = QStringLiteral(R"({"tasks":[{"id":"t1","startDate":"2025-03-03T00:00:00.000"}]})");
        // 1 March to 1 April is 31 days. The finish goes from 27 June to 28 July and the task from
        // 3 March to 3 April. The task must stay at midnight although European clocks change on 30
        // March: adding the move as hours instead of calendar days would shift it by an hour.
        QTest::newRow("31 days later across the clock change")
            << ProjectStatus::active << day(2025, 3, 1) << day(2025, 4, 1) << document << false
            << "Mill Lane will move by 31 days later.\n\nStart: 01 Apr 2025\nCompletion: 28 Jul 2025\n\nEvery "
               "programme activity and baseline date will move by the same amount."
            << "Active"
            << "2025-04-03T00:00:00.000"
            << "Mill Lane moved 31 days later.";
        // 2025 is not a leap year, so 28 February is one day before 1 March; the text must then
        // say "day" and not "days". With no stored document, the procedure still runs and nothing
        // is uploaded.
        QTest::newRow("one day earlier") << ProjectStatus::active << day(2025, 3, 1) << day(2025, 2, 28) << QString()
                                         << false << "Mill Lane will move by 1 day earlier."
                                         << "Active" << QString() << "Mill Lane moved 1 day earlier.";
        // The two planned rows depend on which side of today the new start falls, so their dates
        // are counted from the current date. From 10 days ahead to 5 days ago is 15 days earlier
        // and makes the project active; from 10 to 20 days ahead is 10 days later and leaves it
        // planned.
        const QDate today = QDate::currentDate();
        QTest::newRow("planned moved into the past starts")
            << ProjectStatus::planned << today.addDays(10) << today.addDays(-5) << QString() << false << "Mill Lane"
            << "Active" << QString() << "Mill Lane moved 15 days earlier.";
        QTest::newRow("planned moved further out stays planned")
            << ProjectStatus::planned << today.addDays(10) << today.addDays(20) << QString() << false << "Mill Lane"
            << "Planned" << QString() << "Mill Lane moved 10 days later.";
        QTest::newRow("same start does nothing")
            << ProjectStatus::active << day(2025, 3, 1) << day(2025, 3, 1) << document << false << QString()
            << QString() << QString() << QString();
        // The user still confirms the move, but no status is sent: the document is read before the
        // procedure is called, so an unreadable one stops the move while nothing has changed yet.
        QTest::newRow("a document that is not JSON stops everything")
            << ProjectStatus::active << day(2025, 3, 1) << day(2025, 4, 1) << "{not json" << false << "Mill Lane"
            << QString() << QString()
            << "Programme dates could not be moved. The saved programme could not be read: unterminated object";
        // A status is expected although the move fails, because the fake backend logs the call
        // before refusing it. No saved task start is expected, since the document is uploaded only
        // after the procedure has succeeded.
        QTest::newRow("a refused procedure saves no document")
            << ProjectStatus::active << day(2025, 3, 1) << day(2025, 4, 1) << document << true << "Mill Lane"
            << "Active" << QString() << "Programme dates could not be moved. The project's dates changed meanwhile.";
    }
    void startDateMovesTheWholeProgramme() {
        QFETCH(ProjectStatus, status);
        QFETCH(QDate, start);
        QFETCH(QDate, chosen);
        QFETCH(QString, document);
        QFETCH(bool, procedureFails);
        QFETCH(QString, confirmation);
        QFETCH(QString, sentStatus);
        QFETCH(QString, savedTaskStart);
        QFETCH(QString, message);
        MasterPageFixture f;
        f.rows[1].project.status = status;
        // Both start fields get the same date, so the line shows the date that the project itself
        // holds and the move is measured from one start. The finish stays at 27 June for every
        // row.
        f.rows[1].project.projectStartDate = start;
        f.rows[1].start = start;
        auto backend = std::make_shared<FakeAccountsBackend>();
        state::setState(f.container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        backend->answer = [&](const BackendCall &call) -> QJsonValue {
            if (procedureFails) {
                throw backend::PostgrestError(QStringLiteral("40001"),
                                              QStringLiteral("The project's dates changed meanwhile."), {}, {}, 409);
            }
            return QJsonObject{{"id", call.values.value("p_project_id")},
                               {"project_name", "Mill Lane"},
                               {"status", call.values.value("p_status")},
                               {"project_start_date", call.values.value("p_new_start")}};
        };
        auto remote = std::make_shared<programme_testing::FakeProgrammeRemote>();
        // An empty array means that the project has no stored programme. Otherwise the document is
        // served as text, which is what allows a row to supply something that is not JSON.
        remote->answer = [&](const ProgrammeRowRead &) {
            return document.isEmpty() ? QJsonArray() : QJsonArray{QJsonObject{{"state_json", document}}};
        };
        f.container.overrideProvider(programmeRemoteProvider,
                                     state::Provider<std::shared_ptr<ProgrammeRemote>>(
                                         [remote](state::Ref &) { return std::shared_ptr<ProgrammeRemote>(remote); }));
        f.open();
        QTRY_VERIFY(f.loaded());
        MasterProgrammeTableView *table = f.page->table();
        const QRect cell = table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::start);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QDialog *picker = nullptr;
        QTRY_VERIFY((picker = f.page->findChild<QDialog *>(QStringLiteral("pellorinDatePicker"))));
        // The date is set on the calendar and the dialog accepted in code, so the test does not
        // depend on which month is showing or where a day is drawn.
        picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))->setSelectedDate(chosen);
        picker->accept();
        if (confirmation.isEmpty()) {
            testing::runQueuedWork(5);
            QVERIFY(!f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeConfirm")));
        } else {
            QDialog *confirm = nullptr;
            QTRY_VERIFY((confirm = f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeConfirm"))));
            QCOMPARE(confirm->windowTitle(), QStringLiteral("Move the full project programme?"));
            QStringList texts;
            // The labels' texts are joined before the search, so it does not matter which label
            // holds the wording. The joined text is also printed if the check fails.
            for (QLabel *label : confirm->findChildren<QLabel *>()) {
                texts << label->text();
            }
            QVERIFY2(texts.join('|').contains(confirmation), qPrintable(texts.join('|')));
            confirm->accept();
        }
        // When no message is expected there is nothing to wait for, so queued work is run instead;
        // a wrong procedure call or upload would then be in the lists checked below.
        if (message.isEmpty()) {
            testing::runQueuedWork(5);
        } else {
            QTRY_COMPARE(f.message(), message);
        }
        // The name and the status go into one string, so comparing the list proves both what was
        // sent and that it was sent once.
        QStringList procedures;
        for (const BackendCall &call : backend->calls) {
            if (call.target != QLatin1String("project_commercial_values")) { // the moved row's figures, read back
                procedures << call.target + " " + call.values.value("p_status").toString();
            }
        }
        QCOMPARE(procedures,
                 sentStatus.isEmpty() ? QStringList() : QStringList{"shift_project_schedule " + sentStatus});
        // The upload inserts or updates the row; either carries the moved document.
        QList<QJsonObject> written;
        for (const auto &insert : remote->inserts) {
            written << insert.second;
        }
        for (const auto &update : remote->updates) {
            written << update.values;
        }
        QStringList savedStarts;
        for (const QJsonObject &values : written) {
            // The document may be written as text or as an object. Text is parsed first, so both
            // forms are read the same way below.
            QJsonValue state = values.value("state_json");
            if (state.isString()) {
                state = QJsonDocument::fromJson(state.toString().toUtf8()).object();
            }
            // Adds one entry per write, even when the path is missing and gives an empty string.
            // The comparison below thus fails on a second upload as well as on a wrong date.
            savedStarts << state.toObject().value("tasks").toArray().first().toObject().value("startDate").toString();
        }
        QCOMPARE(savedStarts, savedTaskStart.isEmpty() ? QStringList() : QStringList{savedTaskStart});
    }

    // A detailed programme drives the completion: the edit only says so, with nothing opened or written.
    void completionFollowsTheDetailedProgramme() {
        MasterPageFixture f;
        f.rows[1].hasProgramme = true;
        auto backend = std::make_shared<FakeAccountsBackend>();
        state::setState(f.container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        f.open();
        QTRY_VERIFY(f.loaded());
        // The returned task is kept in a variable while the checks run. They do not wait, so the
        // message must be shown by the time the call returns.
        auto edit = f.page->editCompletionDate(QStringLiteral("p2"));
        QCOMPARE(f.message(), QStringLiteral("Completion is controlled by the latest activity end date in the "
                                             "detailed project programme."));
        QVERIFY(!f.page->findChild<QDialog *>(QStringLiteral("pellorinDatePicker")));
        QCOMPARE(backend->calls.size(), 0);
    }

    void resourceSummaryCountsFilledFields_data() {
        QTest::addColumn<QStringList>("values"); // one per column, in column order
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("nothing filled") << QStringList{"", "  ", ""} << "No resources recorded" << QString();
        // The middle value is only spaces and must count as blank: it is left out of the number
        // and of the text, and the third column moves up beside the first.
        QTest::newRow("first and third, blank second")
            << QStringList{"2 vans", "   ", "Yes"} << "2 resource fields active"
            << "Plant: 2 vans  •  Welfare: Yes";
        QTest::newRow("one filled") << QStringList{"", "", "Yes"} << "1 resource field active"
                                    << "Welfare: Yes";
        // The second line has room for the first two filled fields, while the count in the first
        // line still covers all three.
        QTest::newRow("three filled, two shown")
            << QStringList{"2 vans", "Scaffold", "Yes"} << "3 resource fields active"
            << "Plant: 2 vans  •  Access: Scaffold";
    }
    void resourceSummaryCountsFilledFields() {
        QFETCH(QStringList, values);
        MasterProgrammeResourceData data;
        data.columns = {{"c1", "Plant"}, {"c2", "Access"}, {"c3", "Welfare"}};
        for (qsizetype index = 0; index < values.size(); ++index) {
            // Values are keyed by column id and then by project id. A blank is stored as an entry
            // too, so the summary must look at the text and not just at whether an entry exists.
            data.values[data.columns.at(index).id]["p1"] = values.at(index);
        }
        const ResourceSummary summary = resourceSummary(data, "p1");
        QTEST(summary.firstLine, "first");
        QTEST(summary.secondLine, "second");
        QCOMPARE(resourceHeaderCaption(data.columns), QStringLiteral("Plant  •  Access  •  Welfare"));
        QCOMPARE(resourceHeaderCaption({}), QStringLiteral("No resource fields"));
    }

    // The resources cell opens the project's fields only when the company has columns; an editor
    // edits them there, a reader only reads them.
    void siteResourcesDialogFollowsTheEditorFlag_data() {
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("hasColumns");
        QTest::newRow("editor") << true << true;
        QTest::newRow("reader") << false << true;
        QTest::newRow("no columns") << true << false;
    }
    void siteResourcesDialogFollowsTheEditorFlag() {
        QFETCH(bool, editor);
        QFETCH(bool, hasColumns);
        MasterPageFixture f;
        f.member = pageMember(editor ? CompanyRole::manager : CompanyRole::user);
        if (hasColumns) {
            // Welfare is handed over first although its position is 1. The dialog's cells are
            // expected in this same order, c2 before c1, so the order given by the remote is kept.
            f.columns->columns = {pageColumn("c2", "Welfare", 1), pageColumn("c1", "Plant", 0)};
            f.columns->values = {pageValue("c1", "p2", "2 vans")};
        }
        f.open();
        QTRY_VERIFY(f.loaded());
        // Columns load apart from the rows, so lines being shown does not mean that the columns
        // are there. The header and cell checks below rely on this wait.
        QTRY_COMPARE(f.page->table()->lines()->context().resources.columns.size(), hasColumns ? 2 : 0);
        // The column menus are an editor's, and the header's only when there are columns to remove.
        QCOMPARE(f.page->columnMenu() != nullptr, editor);
        QCOMPARE(f.page->table()->resourceHeaderWidget() != nullptr, editor && hasColumns);
        MasterProgrammeTableView *table = f.page->table();
        const QRect cell = table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::siteResources);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // With no columns the cell has nothing of its own to open, so the press counts as a press
        // on the line and leads to the programme.
        if (!hasColumns) {
            testing::runQueuedWork(5);
            QVERIFY(!f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeSiteResources")));
            QCOMPARE(f.navigation.log, QStringList({"go /projects/p2/programme"}));
            return;
        }
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeSiteResources"))));
        QCOMPARE(f.navigation.log, QStringList());
        const auto cells = dialog->findChildren<resource_plan::CustomResourceValueCell *>();
        QCOMPARE(cells.size(), 2);
        QStringList names;
        // Each cell's object name holds its column, project and current text, so one list checks
        // all three. Welfare has no stored value, hence the name that ends in a colon.
        for (const resource_plan::CustomResourceValueCell *valueCell : cells) {
            names << valueCell->objectName();
            QCOMPARE(valueCell->field()->isEnabled(), editor);
        }
        QCOMPARE(names, QStringList({"dialog:c2:p2:", "dialog:c1:p2:2 vans"}));
        if (editor) {
            // Each cell saves on its own, trimmed; the dialog's "Done" only closes it.
            QLineEdit *field = cells.first()->field();
            field->setText(QStringLiteral(" Yes "));
            // setText does not emit editingFinished, so the signal is sent by hand to stand for
            // the user leaving the field.
            Q_EMIT field->editingFinished();
            QTRY_COMPARE(f.columns->writes, QStringList({"upsert c2/p2=Yes"}));
        }
        dialog->accept();
        QTRY_VERIFY(!f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeSiteResources")));
    }

    void columnEditsWriteAndReport() {
        MasterPageFixture f;
        f.columns->columns = {pageColumn("c2", "Welfare", 1), pageColumn("c1", "Plant", 0)};
        f.open();
        QTRY_VERIFY(f.loaded());
        QTRY_COMPARE(f.page->table()->lines()->context().resources.columns.size(), 2);

        // A name with spaces around it goes in trimmed, after the columns there are.
        auto add = f.page->addResourceColumn();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeAddColumn"))));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("resourceColumnName"));
        name->setText(QStringLiteral("   "));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(dialog->isVisible()); // a blank name keeps it open
        name->setText(QStringLiteral("  H&S team "));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(f.message(), QStringLiteral("H&S team was added to this company programme."));
        // The position 2 is one past the existing positions 0 and 1. The insert is logged before
        // the message appears, so it can be compared at once after the wait above.
        QCOMPARE(f.columns->writes, QStringList({"insert H&S team at 2"}));

        auto remove = f.page->removeResourceColumn({"c1", "Plant"});
        QDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = f.page->findChild<QDialog *>(QStringLiteral("masterProgrammeConfirm"))));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Remove Plant?"));
        confirm->accept();
        QTRY_COMPARE(f.message(), QStringLiteral("Plant was removed."));
        QCOMPARE(f.columns->writes.last(), QStringLiteral("delete column c1"));

        // A value that cannot be saved says so and reaches the cell that asked, which keeps the text.
        f.columns->valueWriteFails = true;
        QString passedBack;
        try {
            // Waits for the save to end and lets its error out here. The error has to reach the
            // caller as well as the message, because the cell that asked needs to know that its
            // text was not saved.
            async::waitForTask(f.page->saveResourceValue({"c2", "Welfare"}, f.rows.at(0), QStringLiteral("Yes")));
        } catch (const AppError &error) {
            passedBack = error.message();
        }
        QCOMPARE(passedBack, QStringLiteral("The network is down."));
        QCOMPARE(f.message(), QStringLiteral("Welfare could not be saved. The network is down."));
    }

    // The table scrolls sideways as one piece: at its far end the chart's last week ends at the
    // view's right edge, under its own caption, in a window of any width.
    void tableScrollsToTheWindowsLastWeek_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1280 wide") << 1280;
        QTest::newRow("1600 wide") << 1600;
    }
    void tableScrollsToTheWindowsLastWeek() {
        QFETCH(int, width);
        MasterPageFixture f;
        // Must come before open(), which takes the page's size from the host.
        f.host.resize(width, 1000);
        f.open();
        QTRY_VERIFY(f.loaded());
        MasterProgrammeTableView *table = f.page->table();
        QTRY_VERIFY(table->isVisible());
        QScrollBar *across = table->horizontalScrollBar();
        // The maximum is read only once the table is visible; before that, the scroll range would
        // not yet reflect the real viewport width.
        across->setValue(across->maximum());
        QCoreApplication::processEvents();
        const int gantt = int(MasterProgrammeColumn::gantt);
        const QRect cell = table->visualRect(table->lines()->index(0, gantt));
        // The chart column keeps its 1200 pixels at either window width, so a wider window shows
        // more of the other columns and does not stretch the weeks.
        QCOMPARE(cell.width(), 1200);
        // QRect::right() is the last pixel inside the rectangle, hence the minus one. The header
        // check below adds position and size, which gives the edge itself and needs no correction.
        QCOMPARE(cell.right(), table->viewport()->width() - 1);
        QHeaderView *header = table->horizontalHeader();
        QCOMPARE(header->sectionViewportPosition(gantt) + header->sectionSize(gantt), header->viewport()->width());
        // The table keeps to the page's width; only its own bar scrolls it.
        QVERIFY2(table->mapTo(f.page, QPoint(table->width(), 0)).x() <= f.page->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(table->width()).arg(f.page->width())));
    }

    void summaryTilesCountEveryRow() {
        MasterPageFixture f;
        // The earliest start and the latest finish are put on different rows, so the range tile
        // must look across all of them: 6 January comes from the first row and 30 September from
        // the third.
        f.rows[2].finish = day(2025, 9, 30);
        f.rows[0].start = day(2025, 1, 6);
        f.open();
        QTRY_VERIFY(f.loaded());
        QCOMPARE(f.page->summaryValues(), QStringList({"3", "1", "1", "1", "06 Jan 25 – 30 Sep 25"}));
        // The search narrows the lines, never the tiles.
        QTest::keyClicks(f.page->searchField(), QStringLiteral("nothing like it"));
        QCOMPARE(f.page->summaryValues().first(), QStringLiteral("3"));
        // With the rows emptied, a refresh must bring the counts to zero and replace the range
        // with words, not with a range made from invalid dates.
        f.rows.clear();
        QTest::mouseClick(f.page->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(f.page->summaryValues(), QStringList({"0", "0", "0", "0", "No dates"}));
    }

    void weekControlsMoveByWholeWeeks() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        const QDate thisWeek = f.page->windowStart();
        // Qt counts weekdays from Monday as 1, so the window opens on a Monday, and the next line
        // ties it to the current week.
        QCOMPARE(thisWeek.dayOfWeek(), 1);
        QVERIFY(thisWeek.daysTo(QDate::currentDate()) < 7);
        for (int press = 0; press < 5; ++press) {
            QTest::mouseClick(f.page->nextWeekButton(), Qt::LeftButton);
        }
        // Five presses of 7 days make 35; one press back leaves 28. The presses come without a
        // wait between them, so each must build on the window start left by the one before.
        QCOMPARE(f.page->windowStart(), thisWeek.addDays(35));
        QTest::mouseClick(f.page->previousWeekButton(), Qt::LeftButton);
        QCOMPARE(f.page->windowStart(), thisWeek.addDays(28));
        QCOMPARE(f.page->weekChooserButton()->text(),
                 timelineWindowCaption(TimelineWindow::fromStart(thisWeek.addDays(28))));
        QTest::mouseClick(f.page->thisWeekButton(), Qt::LeftButton);
        QCOMPARE(f.page->windowStart(), thisWeek);
    }

    void refreshAndTheRefreshPulseReadTheRowsAgain() {
        MasterPageFixture f;
        f.open();
        QTRY_VERIFY(f.loaded());
        f.rows.append(masterLineRow("p4", "New Wharf", ProjectStatus::active));
        QTest::mouseClick(f.page->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(f.page->shownProjectIds(), QStringList({"p1", "p2", "p3", "p4"}));
        // The refresh button is left alone this time: the provider's new value alone must make the
        // page read the rows again.
        f.rows.removeFirst();
        state::setState(f.container, manualRefreshPulseProvider, 1);
        QTRY_COMPARE(f.page->shownProjectIds(), QStringList({"p2", "p3", "p4"}));
        // A line whose project left is gone, not kept hidden.
        QTRY_VERIFY(f.page->lineRect(QStringLiteral("p1")).isEmpty());
    }

    void rowsThatCannotBeReadSaySo() {
        MasterPageFixture f;
        // Replaces the override made by the fixture's constructor, and has to do so before open()
        // starts the first load.
        f.container.overrideProvider(companyMasterProgrammeProvider,
                                     state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                         [](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                             throw std::runtime_error("The network is down.");
                                             // Never reached, but a co_return in the body is what
                                             // makes the lambda a coroutine. Without it the
                                             // exception would leave the call itself instead of
                                             // arriving through the task, as a failed load does.
                                             co_return QList<MasterProgrammeProjectRow>();
                                         }));
        f.open();
        // loaded() would never become true here, since no line is shown, so the test waits for the
        // message that takes the table's place.
        QTRY_COMPARE(f.page->bodyMessage(),
                     QStringLiteral("The Master Programme could not be loaded. The network is down."));
        QVERIFY(!f.page->table()->isVisible());
    }
};

PELLORIN_TEST_MAIN(TestCompanyMasterProgrammePage)
#include "test_company_master_programme_page.moc"
