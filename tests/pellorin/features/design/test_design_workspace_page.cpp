// The design workspace page over an in-memory repository: what each opening and right shows, the
// visible rows and their count, rows kept across a refresh, the export and its log entry, evidence
// links, row status changes, the stage dialog, deleting, both ways of seeding the register, and the
// register table driven by the keyboard alone.

#include "design_test_types.h"
#include "fake_design_repository.h"

#include "core/platform/file_download.h"
#include "event_turns.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/records/domain/design_management_templates.h"
#include "features/design/presentation/design_register_dialogs.h"
#include "features/design/presentation/design_register_details.h"
#include "features/design/presentation/design_register_model.h"
#include "features/design/presentation/design_register_table.h"
#include "features/design/presentation/design_workspace_page.h"
#include "shared/kit/buttons.h"
#include "shared/kit/transient_message.h"
#include "shared/register/register_roles.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// The same id goes on the stored project and on an opening that names none, so the page asks for
// the project the fakes hold.
const QString workspaceProjectId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000d1");
const QString workspaceTenderId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000e1");

// One build of the PDF as the page asked for it. A build made to fail throws before it is
// recorded, so the list of calls holds completed builds alone.
struct ExportCall {
    QList<DesignRecord> rows;
    DesignRegisterPdfOptions options;
};

// Everything one test needs: the provider container, the fakes, the window and the page in it. The
// window is declared after the container, the repository and the recording lists, so it is
// destroyed before them, and the page can still reach them through its services while it goes. The
// services and the override hold a pointer to the fixture, so it has to stay where it was built.
struct WorkspaceFixture {
    testing::AppContainer container;
    std::shared_ptr<FakeDesignRepository> repository = std::make_shared<FakeDesignRepository>();
    std::shared_ptr<Project> project = std::make_shared<Project>();
    // Read when the overridden provider runs, not when the override is made, so a test can set it
    // after construction.
    bool logAccess = true;
    // What the page is told when it asks for a link to be opened; false makes it report that the
    // link could not be opened.
    bool openAnswer = true;
    QList<QUrl> opened;
    QList<ExportCall> builds;
    // The exports handed over for the action log, in order. A cancelled save panel or a failed
    // build leaves it empty.
    QList<PdfReportExport> logged;
    // Makes the PDF build throw. It is read at each build, so it may be set before or after the
    // page opens.
    bool failBuild = false;
    QWidget window;
    // Null until open() is called; the window's layout then gives the window ownership, so nothing
    // here deletes it.
    DesignWorkspacePage *page = nullptr;

    // Prepares the data without creating the page, so a test can change the project, the stored
    // records or the failure switches before it calls open().
    WorkspaceFixture() {
        project->id = workspaceProjectId;
        project->projectName = QStringLiteral("Harbour Clinic");
        project->workspaceId = QStringLiteral("w1");
        project->clientName = QStringLiteral("Harbour Trust");
        project->procurementRoute = ProcurementRoute::designBuild;
        project->designStage = QStringLiteral("Technical design");
        project->designApproach = QStringLiteral("Single-stage");
        // Tests reach these by position as well as by id: stored[0] is r1 and stored[1] is r2.
        // Each record falls under a different heading, and r3, given no stage, stands under "Stage
        // not assigned".
        repository->stored = {
            fakeDesignRecord("r1", "Fire strategy", DesignRecordKind::team, DesignStage::conceptDesign),
            fakeDesignRecord("r2", "Roof drainage", DesignRecordKind::deliverable, DesignStage::technical),
            fakeDesignRecord("r3", "Design meeting 1", DesignRecordKind::meeting),
        };
        // The overrides go in before the container is attached and the page exists, so the page's
        // first reads already meet the fakes.
        useFakeDesignData(container, repository, project);
        container.overrideProvider(
            projectActionLogAccessProvider,
            state::FutureProvider<bool>([this](state::Ref &) -> QCoro::Task<bool> { co_return bool(logAccess); },
                                        state::Lifetime::AutoDispose));
        state::attachProviderContainer(&window, &container);
        // A layout built with a parent installs itself on that widget and belongs to it, which is
        // what lets open() use window.layout() without a null check.
        new QVBoxLayout(&window);
        // The fixed size matters to the scrolling tests: their registers of 30 and 450 records
        // must be taller than the window.
        window.resize(1280, 800);
    }

    // Builds the page with every outside service below replaced, then shows it. Call it once for
    // each fixture: a second call would put another page in the same layout and move the page
    // pointer to it. The page may still be loading on return, so tests wait on shown() next.
    DesignWorkspacePage *open(DesignWorkspaceOpening opening = {}) {
        if (opening.projectId.isEmpty()) {
            opening.projectId = workspaceProjectId;
        }
        DesignWorkspaceServices services;
        // The address is recorded before the answer is given, so a refused link is still seen in
        // the opened list.
        services.openEvidence = [this](const QUrl &url) {
            opened.append(url);
            return openAnswer;
        };
        // Built-in title defaults keep the export independent of any saved settings.
        services.titleDefaults = [](QWidget *) -> QCoro::Task<ProgrammeTitleDefaults> {
            co_return ProgrammeTitleDefaults::builtIn();
        };
        // This lambda is not a coroutine itself. It passes the fixture as an argument to a static
        // coroutine, whose frame keeps its own copy of the arguments, so a suspended build would
        // not depend on the lambda still existing.
        services.buildPdf = [this](ProgrammeTitleDefaults, Project, QList<DesignRecord> rows,
                                   DesignRegisterPdfOptions options) -> QCoro::Task<QByteArray> {
            return fakeBuild(this, std::move(rows), std::move(options));
        };
        services.recordExport = [this](PdfReportExport pdf) -> QCoro::Task<> { return fakeRecord(this, pdf); };
        // A fixed clock, 1 April 2026 at 09:00, so nothing the page derives from the current time
        // changes with the day the tests run.
        services.now = [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 0)); };
        page = new DesignWorkspacePage(opening, services);
        // Adding the page to the layout makes it a child of the window, and so part of the widget
        // tree the container was attached to.
        window.layout()->addWidget(page);
        window.show();
        return page;
    }

    // Stands in for the PDF builder. It records the rows and options it was given and answers with
    // fixed bytes that the export test later finds in the log entry.
    static QCoro::Task<QByteArray> fakeBuild(WorkspaceFixture *fixture, QList<DesignRecord> rows,
                                             DesignRegisterPdfOptions options) {
        // Because this function is a coroutine, the exception is kept in the task and reaches the
        // page where it awaits the result, not where it makes the call.
        if (fixture->failBuild) {
            throw std::runtime_error("fonts");
        }
        fixture->builds.append({rows, options});
        co_return QByteArray("%PDF-1.4 design");
    }
    // Keeps the log entry and finishes at once, so the page meets no delay or failure when it
    // records an export.
    static QCoro::Task<> fakeRecord(WorkspaceFixture *fixture, PdfReportExport pdf) {
        fixture->logged.append(pdf);
        co_return;
    }

    // Waits until the register is on screen.
    bool shown() {
        // Gives false when the wait times out, so callers wrap it in QVERIFY. It needs open() to
        // have run and the count label to exist from the page's construction, since neither
        // pointer is checked. Visibility is asked relative to the page, so it does not depend on
        // the window itself being on screen.
        return QTest::qWaitFor([this] { return page->findChild<QLabel *>("countTag")->isVisibleTo(page); });
    }
};

// Finds a descendant by both its type and its object name. The result is null when either does not
// match, and most callers use it directly, so renaming a widget in the page means renaming it
// here.
template<typename T>
T *named(const QWidget *root, const QString &name) {
    return root->findChild<T *>(name);
}

// A widget that does not exist counts as not visible, so the checks hold whether the page hides a
// control or never creates it.
bool visibleIn(const QWidget *root, const QString &name) {
    const QWidget *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root);
}

// Gives an empty string when no message is up, which lets a test compare with "" to say that
// nothing was reported.
QString shownMessage(const QWidget *page) {
    const TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// Collects the stage headings in order. Headings and records share the model's rows, and an empty
// id is what tells a heading apart.
QStringList headingTexts(const DesignWorkspacePage *page) {
    const DesignRegisterModel *model = page->registerModel();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->idAt(row).isEmpty()) {
            texts.append(model->index(row, DesignRegisterModel::titleColumn).data().toString());
        }
    }
    return texts;
}

// The record ids of the register's rows, in order.
QStringList shownIds(const DesignWorkspacePage *page) {
    QStringList ids;
    for (int row = 0; row < page->registerModel()->rowCount(); ++row) {
        // Skips the heading rows, which have no record id.
        if (const QString id = page->registerModel()->idAt(row); !id.isEmpty()) {
            ids.append(id);
        }
    }
    return ids;
}

// Asks the register's model and not the repository, so a stored record that the search filters out
// counts as not shown.
bool isShown(const DesignWorkspacePage *page, const QString &id) {
    return page->registerModel()->recordOf(id).has_value();
}

// An id that is not in the register gives a default record. A polling comparison can then simply
// fail and try again while the record is still on its way.
DesignRecord shownRecord(const DesignWorkspacePage *page, const QString &id) {
    return page->registerModel()->recordOf(id).value_or(DesignRecord());
}

// Looks the cell up afresh on each call. A refresh or a filter can move rows, and a plain model
// index must not be kept across such a change.
QModelIndex cellOf(const DesignWorkspacePage *page, const QString &id, int column) {
    return page->registerModel()->indexOf(id, column);
}

// Stores an edit as the table's editor commits it.
void commitEdit(DesignWorkspacePage *page, const QString &id, int column, const QString &text) {
    // The result of setData is not used: saving goes on afterwards, and callers wait for the saved
    // record or the error text instead.
    page->registerModel()->setData(cellOf(page, id, column), text, Qt::EditRole);
}

// Each test builds its own fixture, so no state passes between tests. Loading and saving finish in
// later event loop turns, so the tests poll with QTRY macros for those and use plain comparisons
// for what must hold at once. A test that edits cells first waits until the record is shown and
// the page is editable, because the edit right may arrive after the rows.
class TestDesignWorkspacePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first six columns set the page up and the last five say what it should show. Values are
    // streamed by position, so a new column has to be added at the same place in every row.
    void gating_data() {
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("contractorDesign");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("issuedView");
        QTest::addColumn<bool>("fromActionLog");
        QTest::addColumn<bool>("tenderPlanning");
        QTest::addColumn<bool>("notEnabled");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("stageLine");
        QTest::addColumn<bool>("workflow");
        QTest::addColumn<QString>("kindCaption");
        const int traditional = int(ProcurementRoute::traditional);
        const int designBuild = int(ProcurementRoute::designBuild);
        // On this route, with no contractor design, even a member who may edit gets the "not
        // enabled" notice, no editing and no stage line, while the workflow status stays.
        QTest::newRow("traditional without contractor design")
            << traditional << false << true << false << false << false << true << false << false << true << "Item type";
        // The same route as the row above with contractor design switched on: that one flag
        // removes the notice and brings back editing and the stage line.
        QTest::newRow("contractor design on a traditional route")
            << traditional << true << true << false << false << false << false << true << true << true << "Item type";
        QTest::newRow("design and build editor")
            << designBuild << false << true << false << false << false << false << true << true << true << "Item type";
        // The right to edit is still there, so the read-only notice stays hidden and the stage can
        // still be set; only the register's own editing is withdrawn.
        QTest::newRow("issued view is read-only")
            << designBuild << false << true << true << false << false << false << false << true << true << "Item type";
        // Here the right itself is missing, so the read-only notice appears and the stage line
        // remains without its button.
        QTest::newRow("member without edit right") << designBuild << false << false << false << false << false << false
                                                   << false << true << true << "Item type";
        QTest::newRow("tender planning hides the stage line")
            << designBuild << false << true << false << false << true << false << true << false << true << "Item type";
        // Tender planning is on here as well, which already removes the stage line. Coming from
        // the action log also removes the workflow status and changes the filter's wording from
        // item types to sections.
        QTest::newRow("from the action log")
            << designBuild << false << true << false << true << true << false << true << false << false << "Section";
    }
    // Opens the page for one row of the table and checks the page's controls first, then what a
    // single register row offers, since both must agree on whether the register can be edited.
    void gating() {
        QFETCH(int, route);
        QFETCH(bool, contractorDesign);
        QFETCH(bool, canEdit);
        QFETCH(bool, issuedView);
        QFETCH(bool, fromActionLog);
        QFETCH(bool, tenderPlanning);
        QFETCH(bool, notEnabled);
        QFETCH(bool, editing);
        QFETCH(bool, stageLine);
        QFETCH(bool, workflow);
        QFETCH(QString, kindCaption);
        WorkspaceFixture f;
        f.project->procurementRoute = ProcurementRoute(route);
        f.project->contractorDesign = contractorDesign;
        f.repository->editAnswer = canEdit;
        // The issued view needs a record of its own, or the later check that some record is
        // visible would fail for that case.
        f.repository->issued = {fakeDesignRecord("r2", "Roof drainage", DesignRecordKind::deliverable,
                                                 DesignStage::technical, DesignRecordStatus::issued)};
        DesignWorkspaceOpening opening;
        opening.fromActionLog = fromActionLog;
        opening.tenderPlanning = tenderPlanning;
        // A tender is given in every case, so the workflow status missing from the action log case
        // cannot be put down to there being no tender.
        opening.tenderId = workspaceTenderId;
        DesignWorkspacePage *page = f.open(opening);
        QVERIFY(f.shown());
        page->setIssuedView(issuedView);
        // Waits for the edit right to arrive before judging what it allows.
        QTRY_COMPARE(visibleIn(page, "designReadOnly"), !canEdit);
        // Polled for the same reason as the read-only notice: editing depends on the right that
        // has just arrived. The plain comparisons that follow rely on these two waits.
        QTRY_COMPARE(visibleIn(page, "addRecord"), editing);
        QCOMPARE(visibleIn(page, "designNotEnabled"), notEnabled);
        QCOMPARE(visibleIn(page, "suggestedChecklist"), editing);
        // Project actions follow whether design is enabled, not whether the register can be
        // edited, so they stay in the issued view and for a member without the right.
        QCOMPARE(visibleIn(page, "projectActions"), !notEnabled);
        QCOMPARE(visibleIn(page, "designStageLine"), stageLine);
        // Setting the stage takes both the line and the right. The issued view case passes with
        // the button visible, because that view does not touch the right.
        QCOMPARE(visibleIn(page, "setDesignStage"), stageLine && canEdit);
        QCOMPARE(visibleIn(page, "designReadOnly"), !canEdit);
        QCOMPARE(visibleIn(page, "workflowStepStatus"), workflow);
        auto *kinds = named<QComboBox>(page, "kindFilter");
        QCOMPARE(kinds->itemText(0), fromActionLog ? QString("All design sections") : QString("All item types"));
        // The caption has no name of its own, so it is found as the first label inside the
        // filter's parent. Another label placed before it there would break this lookup.
        QCOMPARE(page->findChild<QWidget *>("kindFilter")->parentWidget()->findChild<QLabel *>()->text(), kindCaption);
        // Rows offer their actions, edits and status menu only on an editable register.
        QVERIFY(!page->visibleRecords().isEmpty());
        const QString first = page->visibleRecords().first().id;
        // The row's actions are polled because they live in the model, which may learn of the
        // right later than the page's controls do.
        QTRY_COMPARE(page->registerModel()->actionNames(first).contains("Edit / review"), editing);
        QCOMPARE(page->registerModel()->actionNames(first).contains("Delete record"), editing);
        QCOMPARE(bool(cellOf(page, first, DesignRegisterModel::titleColumn).flags() & Qt::ItemIsEditable), editing);
        // This role tells whether the status cell opens a menu, so it has to switch off together
        // with the cell's edit flag.
        QCOMPARE(cellOf(page, first, DesignRegisterModel::statusColumn).data(registerrole::opens).toBool(), editing);
        if (stageLine) {
            // The project stores "Technical design", which the page shows as its numbered stage
            // name, followed by a middle dot and the design approach.
            QCOMPARE(named<QLabel>(page, "designStageLine")->text(),
                     QString("Design stage: Stage 4 - Technical Design \u00B7 Single-stage"));
        }
    }

    // Checks the count, the headings and the empty notice under a search, then compares a register
    // that a search has emptied with one that has no records at all.
    void visibleRowsCountAndHeadings() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto *count = named<QLabel>(page, "countTag");
        QTRY_COMPARE(count->text(), QString("3 records"));
        QCOMPARE(headingTexts(page), (QStringList{"RIBA Stage 2 - Concept Design", "RIBA Stage 4 - Technical Design",
                                                  "Stage not assigned"}));
        // The search takes effect within the call, so the count is compared without waiting. One
        // match must also read "1 record", not "1 records".
        page->setSearchText("roof");
        QCOMPARE(count->text(), QString("1 record"));
        QVERIFY(!visibleIn(page, "designEmpty"));
        page->setSearchText("nothing like this");
        QCOMPARE(count->text(), QString("0 records"));
        QVERIFY(visibleIn(page, "designEmpty"));
        // A filtered-empty list still exports (an empty register).
        QVERIFY(named<PellorinButton>(page, "exportView")->isEnabled());

        // A second fixture with nothing stored. The search above also came to 0 records yet left
        // the export enabled; here there is nothing to export, so the button is off.
        WorkspaceFixture empty;
        empty.repository->stored.clear();
        DesignWorkspacePage *bare = empty.open();
        QVERIFY(empty.shown());
        QTRY_COMPARE(named<QLabel>(bare, "countTag")->text(), QString("0 records"));
        QVERIFY(!named<PellorinButton>(bare, "exportView")->isEnabled());
    }

    // A save that fails keeps what was typed, shown over the stored record through a refresh, until
    // a later save takes it.
    void aFailedSaveKeepsItsEditsAcrossRefresh() {
        WorkspaceFixture f;
        // Set before the page opens, so the first commit already fails.
        f.repository->failSaves = true;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        // Both conditions are needed: the commit must find the row, and the register must already
        // accept edits.
        QTRY_VERIFY(isShown(page, "r2") && page->editable());
        DesignRegisterModel *model = page->registerModel();
        commitEdit(page, "r2", DesignRegisterModel::updateColumn, "Chased the drainage engineer");
        QTRY_COMPARE(model->errorText("r2"), QString("Not saved. Copy your update before refreshing, then try again."));
        QVERIFY(model->isDirty("r2"));
        QVERIFY(page->hasUnsavedWork());
        // The error is also part of the update cell's displayed text, placed after the update, so
        // it can be read in the table itself.
        QVERIFY(cellOf(page, "r2", DesignRegisterModel::updateColumn)
                    .data()
                    .toString()
                    .endsWith("Not saved. Copy your update before refreshing, then try again."));
        // The read count is taken before the refresh, so that the wait below recognises a new read
        // and is not satisfied by the one made on opening.
        const int reads = f.repository->reads;
        // Changes a different field of r2 in the store, as another user might, to show that fresh
        // stored values and the unsaved text are combined field by field.
        f.repository->stored[1].package = "Drainage";
        page->refresh();
        QTRY_VERIFY(f.repository->reads > reads);
        QTRY_COMPARE(shownRecord(page, "r2").package, QString("Drainage"));
        QCOMPARE(model->shownUpdate("r2"), QString("Chased the drainage engineer"));
        f.repository->failSaves = false;
        // Editing the owner saves the whole record. The save has to carry the earlier failed
        // update, the new owner and the package that came with the refresh, which the next
        // comparisons check in turn.
        commitEdit(page, "r2", DesignRegisterModel::ownerColumn, "Ada");
        QTRY_VERIFY(!f.repository->saves.isEmpty());
        QCOMPARE(f.repository->saves.last().currentUpdate, QString("Chased the drainage engineer"));
        QCOMPARE(f.repository->saves.last().owner, QString("Ada"));
        QCOMPARE(f.repository->saves.last().package, QString("Drainage"));
        // The row is clean again only after the save has finished, which can be later than the
        // moment the repository receives it.
        QTRY_VERIFY(!model->isDirty("r2"));
        QVERIFY(model->errorText("r2").isEmpty());
        QTRY_COMPARE(shownRecord(page, "r2").currentUpdate, QString("Chased the drainage engineer"));
        QVERIFY(!page->hasUnsavedWork());
    }

    // A refresh lays the new list over the rows shown: what did not change keeps its widget, the
    // scroll position and the focus (with what is typed there), and only the changed rows differ.
    void refreshKeepsWhatDidNotChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("touched"); // the record whose row may differ afterwards
        QTest::newRow("same records") << "none"
                                      << "";
        QTest::newRow("a record changed") << "package"
                                          << "d04";
        QTest::newRow("a record deleted") << "delete"
                                          << "d04";
        QTest::newRow("a record added") << "add"
                                        << "d99";
    }
    // Opens an editor in a scrolled register, changes the store beneath it and refreshes, then
    // checks that the editor and its surroundings are the very same ones.
    void refreshKeepsWhatDidNotChange() {
        QFETCH(QString, change);
        QFETCH(QString, touched);
        WorkspaceFixture f;
        f.repository->stored.clear();
        const DesignStage stages[] = {DesignStage::conceptDesign, DesignStage::coordination, DesignStage::technical};
        // Dividing by 10 gives ten records to each stage: d00 to d09, d10 to d19 and d20 to d29.
        // That makes three headings and puts d15 in the middle, with d04 above it.
        for (int i = 0; i < 30; ++i) {
            f.repository->stored.append(fakeDesignRecord(QString("d%1").arg(i, 2, 10, QChar('0')),
                                                         QString("Sheet %1").arg(i, 2, 10, QChar('0')),
                                                         DesignRecordKind::deliverable, stages[i / 10]));
        }
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_COMPARE(page->visibleRecords().size(), 30);
        // The page's scroll area is what moves, not the table inside it, so positions are read
        // from this scroll bar.
        auto *scroll = page->findChild<QScrollArea *>();
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        DesignRegisterTable *table = page->registerTable();
        QTRY_VERIFY(page->editable());
        // Keyboard focus needs an active window, so activation is awaited before the table takes
        // the focus.
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        table->setFocus();
        const QModelIndex update = cellOf(page, "d15", DesignRegisterModel::updateColumn);
        table->setCurrentIndex(update);
        QTest::keyClick(table, Qt::Key_F2);
        // A QPointer becomes null when its widget is destroyed. The check after the refresh
        // therefore proves that this same editor survived, not that another was opened in its
        // place.
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(table->indexWidget(update));
        QVERIFY(editor);
        QTest::keyClicks(editor, "Chasing the engineer");
        QVERIFY(page->hasUnsavedWork());                       // typed, not yet committed
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0); // the page keeps the cell in view
        const int scrolled = scroll->verticalScrollBar()->value();
        QCOMPARE(headingTexts(page).size(), 3);
        // Kept to show later that the refresh did not commit the half-typed text as a side effect.
        const int savesBefore = int(f.repository->saves.size());

        if (change == "package") {
            // Position 4 is d04, the record the table names as touched; the deletion below uses
            // the same position.
            f.repository->stored[4].package = "Drainage";
        } else if (change == "delete") {
            f.repository->stored.removeAt(4);
        } else if (change == "add") {
            // The added record belongs to the last stage, below d15, so the rows above the editor
            // do not move and the scroll position can still be compared.
            f.repository->stored.append(
                fakeDesignRecord("d99", "Sheet 99", DesignRecordKind::deliverable, DesignStage::technical));
        }
        const int reads = f.repository->reads;
        page->refresh();
        // The read count shows only that the repository was asked. The queued work run next lets
        // the answer reach the register, which matters for the unchanged case, where there is no
        // visible difference to wait for.
        QTRY_VERIFY(f.repository->reads > reads);
        runQueuedWork();

        if (change == "package") {
            QTRY_COMPARE(shownRecord(page, touched).package, QString("Drainage"));
        } else if (change == "delete") {
            QTRY_VERIFY(!isShown(page, touched));
        } else if (change == "add") {
            QTRY_VERIFY(isShown(page, touched));
        }
        // The open editor, what is typed in it, the current cell and the scroll position stay.
        QVERIFY(editor);
        // The current index is asked for again, because the index taken before the refresh may no
        // longer be valid.
        QCOMPARE(table->indexWidget(table->currentIndex()), editor.data());
        QCOMPARE(page->registerModel()->idAt(table->currentIndex().row()), QString("d15"));
        QCOMPARE(table->currentIndex().column(), int(DesignRegisterModel::updateColumn));
        QCOMPARE(editor->text(), QString("Chasing the engineer"));
        // The text is still in the editor and no save was made for it, so the refresh neither lost
        // nor committed it.
        QCOMPARE(int(f.repository->saves.size()), savesBefore);
        QCOMPARE(headingTexts(page).size(), 3);
        // Deleting d04 takes away a row above the editor, so the same view can need a smaller
        // scroll value; the other changes leave everything above d15 in place.
        if (change != "delete") {
            QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
        }
        // The rows stand in the order of the visible records.
        QStringList visible;
        for (const DesignRecord &record : page->visibleRecords()) {
            visible.append(record.id);
        }
        // Compares the whole list, so a record inserted or removed in the wrong place fails here
        // even when the total is right.
        QCOMPARE(shownIds(page), visible);
        // Enter commits the edit, and the record is saved with it.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(shownRecord(page, "d15").currentUpdate, QString("Chasing the engineer"));
    }

    // A failed edit must outlive the row that shows it: a search takes r2 out of the register, and
    // clearing the search brings it back with the text still there.
    void rowFilteredOutKeepsItsEdits() {
        WorkspaceFixture f;
        f.repository->failSaves = true;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2") && page->editable());
        commitEdit(page, "r2", DesignRegisterModel::updateColumn, "Level 3 outlets moved");
        QTRY_VERIFY(!page->registerModel()->errorText("r2").isEmpty());
        page->setSearchText("fire");
        QVERIFY(!isShown(page, "r2"));
        // Unsaved work is counted for filtered-out records too, so hiding a row does not make the
        // page look saved.
        QVERIFY(page->hasUnsavedWork());
        page->setSearchText("");
        QVERIFY(isShown(page, "r2"));
        QCOMPARE(page->registerModel()->shownUpdate("r2"), QString("Level 3 outlets moved"));
    }

    // A long register is one table the keyboard crosses: Ctrl+End reaches its last record and the
    // page scrolls it into view.
    void longRegisterIsCrossedByKeys() {
        WorkspaceFixture f;
        f.repository->stored.clear();
        // All 450 records share one stage, so the model has exactly one row more than there are
        // records.
        for (int i = 0; i < 450; ++i) {
            f.repository->stored.append(fakeDesignRecord(QString("bulk-%1").arg(i, 3, 10, QChar('0')),
                                                         QString("Sheet %1").arg(i), DesignRecordKind::deliverable,
                                                         DesignStage::technical));
        }
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_COMPARE(page->visibleRecords().size(), 450);
        QCOMPARE(named<QLabel>(page, "countTag")->text(), QString("450 records"));
        QCOMPARE(page->registerModel()->rowCount(), 451); // one heading
        DesignRegisterTable *table = page->registerTable();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // The focus reason is given as Tab, to enter the table the way the keyboard does; no cell
        // has been chosen by the test at this point.
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->currentIndex().isValid()); // entering the table puts the keyboard on a cell
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(page->registerModel()->idAt(table->currentIndex().row()), page->visibleRecords().last().id);
        auto *scroll = page->findChild<QScrollArea *>();
        // Scrolling can follow the key press in a later turn, so it is awaited before the cell's
        // position is measured.
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // The cell's rectangle is in the table's own coordinates and has to be mapped to the
        // page's scroll area. The whole cell must fit: in a viewport 600 high, a cell 40 high
        // passes with its top anywhere from 0 to 560.
        const QRect cell = table->visualRect(table->currentIndex());
        const QPoint top = table->viewport()->mapTo(scroll->viewport(), cell.topLeft());
        QVERIFY(top.y() >= 0 && top.y() + cell.height() <= scroll->viewport()->height());
    }

    // A user opens the page and works the register with the keyboard alone: into the table, down to
    // a record, across to its current update, Enter to edit, Escape to drop what was typed, F2 and
    // Enter to save; then End to the row's buttons, Left to its status and Enter for the status menu,
    // whose entries the arrows and Enter choose.
    void keyboardAloneEditsAndChangesStatus() {
        // The steps build on each other: each relies on the focus and the current cell left by the
        // one before, so a new step must leave both as the next expects.
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->editable());
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        DesignRegisterTable *table = page->registerTable();
        DesignRegisterModel *model = page->registerModel();
        const auto currentId = [&] { return model->idAt(table->currentIndex().row()); };
        // Keys go to whichever widget has the focus at that moment, as real typing does, so a step
        // that loses the focus shows up as a failure in the next one.
        const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), pressed, modifiers);
        };
        // Tab from the search field reaches the register past the controls between them.
        named<QLineEdit>(page, "designSearch")->setFocus();
        // The limit of 40 presses ends the loop when the Tab order never reaches the table; the
        // comparison after it then fails instead of the test hanging.
        for (int step = 0; step < 40 && QApplication::focusWidget() != table; ++step) {
            key(Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(currentId(), QString("r1")); // the first record, under its stage heading
        key(Qt::Key_Down);
        QCOMPARE(currentId(), QString("r2")); // over the next heading
        key(Qt::Key_Home);
        // Starts from the first column and presses Right once for each column before the update,
        // so the check that follows fails if a press skips a column or stays put.
        for (int column = 0; column < DesignRegisterModel::updateColumn; ++column) {
            key(Qt::Key_Right);
        }
        QCOMPARE(table->currentIndex().column(), int(DesignRegisterModel::updateColumn));

        key(Qt::Key_Return);
        // Enter puts the focus into a line editor, and the typing that follows depends on it.
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "Not this");
        key(Qt::Key_Escape);
        // Escape must give the focus back to the table and leave nothing behind, otherwise the F2
        // below would go elsewhere or the record would count as unsaved.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));
        QVERIFY(!model->isDirty("r2"));
        QVERIFY(!page->hasUnsavedWork());

        key(Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 500);
        QCOMPARE(editor->placeholderText(), QString("Add a meeting update\u2026"));
        // Selecting everything first makes the typing replace any update already in the cell.
        editor->selectAll();
        QTest::keyClicks(editor, "Outlets agreed with the engineer");
        key(Qt::Key_Return);
        // Exactly one save also proves that the text dropped with Escape was never sent.
        QTRY_COMPARE(f.repository->saves.size(), 1);
        QCOMPARE(f.repository->saves.first().id, QString("r2"));
        QCOMPARE(f.repository->saves.first().currentUpdate, QString("Outlets agreed with the engineer"));
        QTRY_COMPARE(shownRecord(page, "r2").currentUpdate, QString("Outlets agreed with the engineer"));
        QTRY_VERIFY(!model->isDirty("r2"));

        // Sets the current cell directly, so the End and Left steps start from a known place in
        // r2's row after the save.
        table->setCurrentIndex(cellOf(page, "r2", DesignRegisterModel::titleColumn));
        key(Qt::Key_End);
        QCOMPARE(table->currentIndex().column(), int(DesignRegisterModel::actionsColumn));
        key(Qt::Key_Left);
        QCOMPARE(table->currentIndex().column(), int(DesignRegisterModel::statusColumn));
        key(Qt::Key_Return);
        QMenu *menu = nullptr;
        // The doubled parentheses hold an assignment that is tried again on each poll, so the menu
        // pointer is set as soon as the popup opens.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QStringList entries;
        for (const QAction *entry : menu->actions()) {
            entries << entry->text();
        }
        QCOMPARE(entries, (QStringList{"Open", "In review", "Revise", "Complete", "N/A"}));
        // The menu starts on "Open", the first entry, so one Down reaches "In review", the status
        // checked in the second save.
        QCOMPARE(menu->activeAction()->text(), QString("Open"));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(f.repository->saves.size(), 2);
        QCOMPARE(f.repository->saves.last().status, DesignRecordStatus::inReview);
        QTRY_COMPARE(shownRecord(page, "r2").status, DesignRecordStatus::inReview);
    }

    // Closing the page with an editor open saves what was typed into it.
    void typedTextIsSavedWhenThePageCloses() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2") && page->editable());
        DesignRegisterTable *table = page->registerTable();
        table->setFocus();
        table->setCurrentIndex(cellOf(page, "r2", DesignRegisterModel::ownerColumn));
        QTest::keyClick(table, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->currentIndex()));
        QVERIFY(editor);
        QTest::keyClicks(editor, "Ada Byrne");
        // No Enter is pressed: hiding the window is all that happens to the open editor, and it
        // has to commit the text by itself.
        f.window.hide();
        // One save and no more, so losing the focus and being hidden do not both commit the same
        // text.
        QTRY_COMPARE(f.repository->saves.size(), 1);
        QCOMPARE(f.repository->saves.first().owner, QString("Ada Byrne"));
    }

    // Cancelling is not an error, so its expected message is empty like that of a written file;
    // the number of log entries is what separates the two.
    void exportWritesThenRecords_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("failBuild");
        QTest::addColumn<int>("logged");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << false << false << 1 << "";
        QTest::newRow("cancelled panel records nothing") << true << false << 0 << "";
        QTest::newRow("build fails") << false << true << 0 << "Could not export the design register. Please retry.";
    }
    // Follows an export from the button through the build, the save panel and the file to the log
    // entry, and checks how far each case gets.
    void exportWritesThenRecords() {
        QFETCH(bool, cancel);
        QFETCH(bool, failBuild);
        QFETCH(int, logged);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString target = folder.filePath("register.pdf");
        QString suggested;
        // Declared after the values the save panel callback captures by reference, so the fixture
        // and its container are destroyed before those values are.
        WorkspaceFixture f;
        // Bound before the page opens, so no real save panel can appear.
        bindPort(f.container, downloadSaveLocationPort,
                 SaveLocationChooser([&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     // Keeping the offered name also serves as the sign that the panel was
                     // reached, which the wait below uses.
                     suggested = fileName;
                     // An empty optional means the user cancelled; otherwise the panel answers
                     // with a path in the temporary folder.
                     co_return cancel ? std::nullopt : std::optional<QString>(target);
                 }));
        f.failBuild = failBuild;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        page->setSearchText("r");
        QTest::mouseClick(named<PellorinButton>(page, "exportView"), Qt::LeftButton);
        // A failed build never gets as far as the panel, so that case waits for the message and
        // the others for the offered name. The queued work run next gives the writing and logging
        // their turns.
        QTRY_VERIFY(failBuild ? !shownMessage(page).isEmpty() : !suggested.isEmpty());
        runQueuedWork();
        QCOMPARE(shownMessage(page), message);
        QCOMPARE(f.logged.size(), logged);
        // Nothing below applies without a build: no name was offered and no file or log entry
        // exists.
        if (failBuild) {
            return;
        }
        QCOMPARE(suggested, QString("Pellorin-design-management-register.pdf"));
        QCOMPARE(f.builds.size(), 1);
        // The export takes the rows left by the search, not the whole register.
        QCOMPARE(f.builds.first().rows.size(), page->visibleRecords().size());
        QVERIFY(f.builds.first().options.combined);
        QVERIFY(f.builds.first().options.groupByStage);
        QCOMPARE(f.builds.first().options.reportTitle, QString("Design Management Register"));
        // The file has to be there when a path was chosen and absent after a cancel.
        QCOMPARE(QFile::exists(target), !cancel);
        if (logged) {
            const PdfReportExport &pdf = f.logged.first();
            // The logged bytes are those the builder returned, so the log holds the same document
            // that was written to disk.
            QCOMPARE(pdf.bytes, QByteArray("%PDF-1.4 design"));
            QCOMPARE(pdf.fileName, QString("Pellorin-design-management-register.pdf"));
            // The recipient comes from the project's client name.
            QCOMPARE(pdf.issuedTo, QString("Harbour Trust"));
            QCOMPARE(pdf.projectId, workspaceProjectId);
            QCOMPARE(pdf.reference, QString("team"));
            QCOMPARE(pdf.reportType, QString("Design Management Register"));
            QCOMPARE(pdf.title, QString("Design Management Register"));
            QCOMPARE(pdf.workspaceId, QString("w1"));
        }
    }

    void evidenceLinkOpensOrSaysSo() {
        WorkspaceFixture f;
        f.repository->stored[1].evidence = "https://docs.example.com/roof";
        // This address has no scheme, and the page shows it as plain text; only the full https
        // address on r2 becomes a link.
        f.repository->stored[0].evidence = "www.example.com/fire";
        f.openAnswer = false;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2"));
        page->toggleDetails("r1");
        QVERIFY(page->details()->isVisibleTo(page));
        QVERIFY(!page->details()->findChild<PellorinButton *>("evidenceLink"));
        QCOMPARE(page->details()->findChild<QLabel *>("evidenceText")->text(),
                 QString("Evidence: www.example.com/fire"));
        // The details switch is the last action of a row, and its wording follows whether that
        // row's details are open.
        QCOMPARE(page->registerModel()->actionNames("r1").last(), QString("Hide details"));
        // There is one details panel for the register: opening r2 closes r1, so r1's action reads
        // "Show details" again.
        page->toggleDetails("r2");
        QCOMPARE(page->registerModel()->actionNames("r1").last(), QString("Show details"));
        auto *link = page->details()->findChild<PellorinButton *>("evidenceLink");
        QVERIFY(link);
        QCOMPARE(link->text(), QString("https://docs.example.com/roof"));
        QCOMPARE(page->details()->findChild<QLabel *>("designDetailsTitle")->text(), QString("Roof drainage"));
        link->click();
        // The address was passed on once although the answer was false; the message that follows
        // comes from that answer.
        QCOMPARE(f.opened, (QList<QUrl>{QUrl("https://docs.example.com/roof")}));
        QTRY_COMPARE(shownMessage(page), QString("Could not open this evidence link."));
    }

    void statusChangeFromRow_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saved");
        // Approval is checked before saving: r2 lacks the responsible person or evidence it needs,
        // so the page explains and the repository receives nothing.
        QTest::newRow("approval without evidence")
            << DesignRecordStatus::approved << false
            << "Approval or issue requires a responsible person and an evidence reference. Use Edit / review to add "
               "the missing information."
            << false;
        QTest::newRow("save refused") << DesignRecordStatus::inReview << true
                                      << "Status could not be saved. The record or your access may have changed. "
                                         "Refresh and try again."
                                      << false;
        QTest::newRow("saved") << DesignRecordStatus::inReview << false << "" << true;
    }
    // Changes r2's status through the page and checks that either a message or a save results,
    // never both.
    void statusChangeFromRow() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(bool, failSave);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        WorkspaceFixture f;
        // Grants the right to approve, so the approval case is stopped by the missing information
        // and not by missing permission.
        f.repository->approveAnswer = true;
        f.repository->failSaves = failSave;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2"));
        auto change = page->changeStatus("r2", status);
        // Waits for whichever result the case expects: the exact message, or a save when no
        // message is due.
        QTRY_VERIFY(!message.isEmpty() ? shownMessage(page) == message : !f.repository->saves.isEmpty());
        QCOMPARE(f.repository->saves.size(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(f.repository->saves.first().status, status);
            QCOMPARE(f.repository->saves.first().version, 1);
            QTRY_COMPARE(shownRecord(page, "r2").status, status);
        }
    }

    void inlineSaveValidatesFirst() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2"));
        // A title made only of spaces counts as blank, so the page must trim it before deciding.
        auto blank = page->saveInlineFields("r2", QJsonObject{{"title", "  "}});
        QTRY_COMPARE(shownMessage(page), QString("Enter a title."));
        QVERIFY(f.repository->saves.isEmpty());
        // A current update is not checked by the page: the repository refuses an invalid record.
        f.repository->stored[1].status = DesignRecordStatus::approved;
        page->refresh();
        QTRY_COMPARE(shownRecord(page, "r2").status, DesignRecordStatus::approved);
        // Starts as true so that a false answer can only come from the finished call.
        bool answer = true;
        // The coroutine lambda takes the page and the result pointer as parameters, which are
        // copied into its frame. Captures would be lost with the temporary lambda once the call
        // suspends.
        [](DesignWorkspacePage *screen, bool *out) -> QCoro::Task<> {
            *out = co_await screen->saveUpdate("r2", "Sent to client");
        }(page, &answer);
        QTRY_VERIFY(!answer);
        // The refused update never enters the list of saves, so an empty list here means that
        // nothing was stored.
        QVERIFY(f.repository->saves.isEmpty());
    }

    // A refused deletion has to leave the dialog usable: the first confirmation fails, and the
    // same dialog then carries out the second.
    void deleteRefusedKeepsDialogOpen() {
        WorkspaceFixture f;
        f.repository->failDeletes = true;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(isShown(page, "r2"));
        auto removal = page->deleteRecord("r2");
        QDialog *dialog = nullptr;
        // The dialog may open in a later turn, so it is polled for; the assignment inside the
        // check keeps the pointer.
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designDeleteDialog")));
        named<PellorinButton>(dialog, "confirmDelete")->click();
        auto *error = named<QLabel>(dialog, "deleteError");
        QTRY_VERIFY(error->isVisibleTo(dialog));
        QCOMPARE(error->text(), QString("Could not delete. The record may have changed or your access may have "
                                        "changed. Reload and try again."));
        // The button must be enabled again after the refusal, or the retry below could not be made
        // without reopening the dialog.
        QVERIFY(named<PellorinButton>(dialog, "confirmDelete")->isEnabled());
        f.repository->failDeletes = false;
        named<PellorinButton>(dialog, "confirmDelete")->click();
        // The dialog goes first and the row follows once the register has caught up, so each is
        // awaited separately.
        QTRY_VERIFY(!page->findChild<QDialog *>("designDeleteDialog"));
        QTRY_VERIFY(!isShown(page, "r2"));
    }

    void designStageSaveWithoutRowBack() {
        WorkspaceFixture f;
        // The repository answers the save without giving a row back, and the page has to treat
        // that as a failure even though no error was raised.
        f.repository->stageRowBack = false;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto setting = page->setDesignStage();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designStageDialog")));
        auto *stage = named<QComboBox>(dialog, "designStage");
        // The dialog opens on the project's current stage, so saving without a choice sends that
        // stage again.
        QCOMPARE(stage->currentText(), QString("Stage 4 - Technical Design"));
        named<PellorinButton>(dialog, "saveDesignStage")->click();
        QTRY_COMPARE(shownMessage(page), QString("Could not save the design stage. Please retry."));
    }

    // Covers the whole life of the checklist dialog: selecting, clearing, a failed addition that
    // keeps the selection, and a retry that adds the items in the order they were ticked.
    void suggestedChecklistAddsInTickOrder() {
        WorkspaceFixture f;
        const QList<DesignRecord> templates = designManagementTemplates(workspaceProjectId);
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto seeding = page->addSuggestedChecklist();
        SuggestedDesignChecklistDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<SuggestedDesignChecklistDialog *>()));
        const int candidates = int(templates.size());
        QVERIFY(!dialog->addSelectedButton()->isEnabled());
        dialog->box(templates[5].id)->click();
        dialog->box(templates[2].id)->click();
        dialog->box(templates[9].id)->click();
        QCOMPARE(dialog->countText(), QString("3 of %1 selected").arg(candidates));
        // Clearing also has to forget the earlier tick order, since the order of the additions is
        // checked after the boxes are ticked again.
        dialog->clearButton()->click();
        QCOMPARE(dialog->countText(), QString("0 of %1 selected").arg(candidates));
        // Item 5 is ticked before item 2, the reverse of their order in the templates, so the two
        // orders can be told apart in the result.
        dialog->box(templates[5].id)->click();
        dialog->box(templates[2].id)->click();
        f.repository->failAdds = true;
        dialog->addSelectedButton()->click();
        QTRY_COMPARE(dialog->errorText(), QString("Could not add responsibilities. Please try again."));
        // The failed addition keeps both ticks, so the user can try again without choosing anew.
        QCOMPARE(dialog->selection().size(), 2);
        f.repository->failAdds = false;
        dialog->addSelectedButton()->click();
        QTRY_VERIFY(!page->findChild<SuggestedDesignChecklistDialog *>());
        // The failed attempt is not recorded as an addition, so the single entry is the retry.
        QCOMPARE(f.repository->additions.size(), 1);
        QCOMPARE(f.repository->additions.first().first().id, templates[5].id);
        QCOMPARE(f.repository->additions.first().last().id, templates[2].id);
        QTRY_VERIFY(isShown(page, templates[5].id));
    }

    void suggestedChecklistWhenEverythingIsThere() {
        WorkspaceFixture f;
        // The register already holds every template, so the dialog has no candidate left to offer.
        f.repository->stored = designManagementTemplates(workspaceProjectId);
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto seeding = page->addSuggestedChecklist();
        SuggestedDesignChecklistDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<SuggestedDesignChecklistDialog *>()));
        QVERIFY(dialog->findChild<QLabel *>("nothingToAdd"));
        QCOMPARE(dialog->findChild<QLabel *>("nothingToAdd")->text(),
                 QString("All suggested items have already been added."));
        QVERIFY(!dialog->addSelectedButton()->isEnabled());
        // Ends the dialog that the task started above is waiting on, before the fixture goes away.
        dialog->reject();
    }

    // Applying the same company template again must add nothing, and a template with a bad entry
    // must add nothing at all, not even its good entries.
    void companyTemplateAppliedTwiceAddsOnce() {
        WorkspaceFixture f;
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        const QList<QJsonObject> entries{
            QJsonObject{{"key", "k1"}, {"title", "Acoustic report"}, {"kind", "deliverable"}, {"package", "MEP"}},
            QJsonObject{{"key", "k2"}, {"title", "fire strategy"}, {"kind", "team"}}};
        bool done = false;
        const auto apply = [&](QList<QJsonObject> chosen) {
            // Reset on every use, so the second wait cannot be satisfied by the first apply.
            done = false;
            // The page, the entries and the flag are passed as parameters so that the coroutine's
            // frame holds them; a capture would not outlive this temporary lambda.
            [](DesignWorkspacePage *screen, QList<QJsonObject> items, bool *finished) -> QCoro::Task<> {
                co_await screen->applyCompanyTemplate(items);
                *finished = true;
            }(page, chosen, &done);
        };
        apply(entries);
        QTRY_VERIFY(done);
        // "fire strategy" differs in case from the stored "Fire strategy": the template adds it.
        QCOMPARE(f.repository->additions.size(), 1);
        QCOMPARE(f.repository->additions.first().size(), 2);
        apply(entries);
        QTRY_VERIFY(done);
        // Still the one addition from before: both entries were recognised as already present.
        QCOMPARE(f.repository->additions.size(), 1);
        // An entry naming no kind fails the whole apply before anything is written.
        QList<QJsonObject> broken = entries;
        broken.prepend(QJsonObject{{"key", "k3"}, {"title", "New"}, {"kind", "drawing"}});
        broken.append(QJsonObject{{"key", "k4"}, {"title", "Another"}, {"kind", "brief"}});
        bool failed = false;
        [](DesignWorkspacePage *screen, QList<QJsonObject> items, bool *refused) -> QCoro::Task<> {
            // The exception comes out where the task is awaited, so it has to be caught inside the
            // coroutine. Only an AppError sets the flag; anything else leaves the wait below to
            // fail.
            try {
                co_await screen->applyCompanyTemplate(items);
            } catch (const AppError &) {
                *refused = true;
            }
        }(page, broken, &failed);
        QTRY_VERIFY(failed);
        // The two original entries are already present, so the unchanged count shows that neither
        // of the new ones was written.
        QCOMPARE(f.repository->additions.size(), 1);
    }

    // The history must open even when the authors' names cannot be loaded, while a failure to load
    // the history itself ends in a message.
    void revisionHistoryNamesAuthors() {
        WorkspaceFixture f;
        f.repository->failNames = true;
        // The entry changes only the project's design stage and names no record, so its card
        // carries the general settings title in place of a record's.
        f.repository->historyEntries = {
            DesignHistoryEntry::fromJson(QJsonObject{{"changed_at", "2026-03-05T09:07:00Z"},
                                                     {"changed_by", "u1"},
                                                     {"previous", QJsonObject{{"design_stage", "Briefing"}}},
                                                     {"current", QJsonObject{{"design_stage", "Technical design"}}}})};
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        auto showing = page->showHistory();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<QDialog *>("designHistoryDialog")));
        auto *card = dialog->findChild<DesignHistoryCard *>();
        QVERIFY(card);
        QCOMPARE(card->badgeText(), QString("Updated"));
        QCOMPARE(card->findChild<QLabel *>("historyTitle")->text(), QString("Project design settings"));
        QStringList texts;
        for (const QLabel *label : card->findChildren<QLabel *>()) {
            texts << label->text();
        }
        // The name lookup failed, so the card shows a placeholder and does not expose the raw user
        // id "u1".
        QVERIFY(texts.contains("Changed by Name unavailable"));
        QVERIFY(texts.contains("Design stage"));
        // The widget for a changed field is named after the field's key, so a test can find it
        // without depending on the translated label.
        QVERIFY(card->findChild<QWidget *>("field:design_stage"));
        dialog->reject();

        // The first dialog is closed before this, so the second request stands alone and its only
        // result is the message.
        f.repository->failHistory = true;
        auto failing = page->showHistory();
        QTRY_COMPARE(shownMessage(page), QString("Could not load revision history."));
    }

    void registerWorkflowStepForTheTender() {
        WorkspaceFixture f;
        // The page is opened without a tender id, so it has to find the tender through the project
        // before it can look up a workflow status.
        f.repository->tenderOfProject = workspaceTenderId;
        // The key joins the step's parts with colons, and the stored "completed" is what the
        // button shows as "Completed".
        f.repository->workflowMap = QJsonObject{{"step:design:team:status", "completed"}};
        DesignWorkspacePage *page = f.open();
        QVERIFY(f.shown());
        QTRY_VERIFY(page->findChild<WorkflowStepStatusButton *>());
        auto *button = page->findChild<WorkflowStepStatusButton *>();
        // Polled separately from the button's existence, because the status can arrive after the
        // button has been created.
        QTRY_COMPARE(button->statusText(), QString("Completed"));
        QCOMPARE(button->toolTip(), QString("Design Management Register status"));
    }
};

} // namespace

// The test class is declared in a source file, so its generated meta-object code has to be
// included here, after the class definition, for the test slots to be found and linked.
PELLORIN_TEST_MAIN(TestDesignWorkspacePage)
#include "test_design_workspace_page.moc"
