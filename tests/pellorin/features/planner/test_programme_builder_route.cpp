// The planner's route page: what the programme starts from (an imported draft, a former project's
// programme, or the stored one) and the shell shown until the sources have arrived.

#include "core/platform/app_settings.h"
#include "features/planner/data/programme_pdf_import.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/domain/planner_document.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/planner/presentation/project_programme_builder_page.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/projects_repository.h"
#include "shared/portal/desktop_portal_shell.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_accounts_backend.h"

#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Both dates are fixed because savedProgrammeGivesBothHandoverDates expects them back as text: the
// start as 2026-07-06 and the finish as 2026-07-10.
ProgrammeTask routeTask(const QString &id, const QString &name) {
    ProgrammeTask task;
    task.id = id;
    task.taskName = name;
    task.summarySection = QStringLiteral("Works");
    task.startDate = QDate(2026, 7, 6);
    task.endDate = QDate(2026, 7, 10);
    return task;
}

// The former programme's rows, once `ready` is set. The read outlives a fixture that never set it
// and ends with it: its state is its own, not the fixture's.
QCoro::Task<QList<ProgrammeTask>> formerTasksOnceReady(std::weak_ptr<const bool> ready) {
    // The flag is polled. Each round locks it afresh and keeps it locked through the 5 ms sleep,
    // so the bool can outlast the fixture by one wait; the next lock then fails and ends the read.
    for (;;) {
        const std::shared_ptr<const bool> flag = ready.lock();
        if (!flag) {
            co_return {};
        }
        if (*flag) {
            break;
        }
        // Suspends the coroutine on a timer, so the event loop the page depends on keeps running
        // between looks.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    co_return QList<ProgrammeTask>{routeTask(QStringLiteral("9"), QStringLiteral("Former task"))};
}

// A provider scope with a project, and a former project whose rows and document arrive when told.
class RouteFixture {
public:
    QTemporaryDir dir;
    // Declared before host, so it is destroyed after the widget that it is attached to.
    testing::AppContainer container;
    QWidget host;
    // The fixture holds the lasting reference; the tasks override keeps a weak one, which is how a
    // pending read learns that the fixture has gone.
    std::shared_ptr<bool> sourceReady = std::make_shared<bool>(false);
    // The two levels differ: an outer value that holds an inner nullopt would be sent as an
    // arrival without a document.
    std::optional<std::optional<QString>> sourceState; // none: the former document never arrives
    // Read when the project override is evaluated, not when the fixture is built, so a test sets
    // it before open().
    std::optional<QString> projectFailure;             // the project cannot be read, for this reason
    // A QPointer turns null if the page is deleted elsewhere, for instance by its parent host, so
    // the delete in the destructor cannot free it twice.
    QPointer<ProjectProgrammeBuilderPage> page;

    RouteFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        container.overrideProvider(programmeRemoteProvider, state::Provider<std::shared_ptr<ProgrammeRemote>>(
                                                                [](state::Ref &) { return nullptr; }));
        // Any id that is asked for, p1 or p0 alike, gives a project called Quay House, unless
        // projectFailure is set.
        container.overrideFamily(
            programmeProjectProvider,
            state::ProviderFamily<state::AsyncValue<Project>, QString>([this](state::Ref &, QString id) {
                if (projectFailure) {
                    // Two texts travel with the error: the exception's own "project" and the
                    // readable reason. The unavailable shell is tested for the second.
                    return state::AsyncValue<Project>::error(std::make_exception_ptr(std::runtime_error("project")),
                                                             *projectFailure);
                }
                Project project;
                project.id = id;
                project.projectName = QStringLiteral("Quay House");
                return state::AsyncValue<Project>::data(project);
            }));
        container.overrideFamily(programmeTasksProvider,
                                 state::FutureProviderFamily<QList<ProgrammeTask>, QString>(
                                     [ready = std::weak_ptr<const bool>(sourceReady)](state::Ref &, QString) {
                                         // Passes on the weak pointer. Capturing sourceReady
                                         // itself would let the container keep the flag alive, and
                                         // a read that is never released would go on polling.
                                         return formerTasksOnceReady(ready);
                                     }));
        container.overrideFamily(programmeStateJsonProvider,
                                 state::StreamProviderFamily<std::optional<QString>, QString>(
                                     [this](state::Ref &, state::StreamSink<std::optional<QString>> sink, QString) {
                                         // sourceState is looked at once, when the stream starts.
                                         // Setting it later adds nothing to that stream, unlike
                                         // sourceReady, which is polled and may be set after
                                         // open().
                                         if (sourceState) {
                                             sink.add(*sourceState);
                                         }
                                     }));
        state::attachProviderContainer(&host, &container);
        host.resize(1400, 900);
    }
    ~RouteFixture() {
        // The page goes first, while host, the container and the platform set up on dir are all
        // still in place; the members are destroyed only after this body has run.
        delete page;
        pellorin::detail::resetAppPlatform({});
    }

    // Opens the page for project p1. The draft is put in its provider before the page is built, so
    // that it is there from the start; an empty list stands for no import. A source such as "p0"
    // names the project to copy from.
    void open(std::optional<QString> source, QList<ProgrammeTask> draft = {},
              std::optional<QString> backLocation = std::nullopt) {
        state::setState(container, programmePdfImportDraftProvider(QStringLiteral("p1")), draft);
        ProjectProgrammeBuilderPage::Options options;
        options.projectId = QStringLiteral("p1");
        options.source = std::move(source);
        options.backLocation = std::move(backLocation);
        page = new ProjectProgrammeBuilderPage(options, &host);
        host.show();
    }
};

// Each test sets the fixture's fields, calls open() and lets the event loop run until the page
// shows a planner or a shell. The planner's inputs() then tell which start was chosen: an imported
// draft comes before a source, and a source is waited for until its rows and its document are both
// in.
class TestProgrammeBuilderRoute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A project that cannot be read leaves the page on a shell that says so, with the reason, and
    // never opens a planner over it, not even once a former programme has arrived.
    void unreadableProjectShowsTheUnavailableShell() {
        RouteFixture fixture;
        // The former rows and document are made ready as well, so the unreadable project is the
        // only thing left to keep the planner from opening.
        fixture.projectFailure = QStringLiteral("You no longer have access to this project.");
        *fixture.sourceReady = true;
        fixture.sourceState = std::optional<QString>(programmeStateText(PlannerProgramme()));
        fixture.open(QStringLiteral("p0"), {}, QStringLiteral("/dashboard?breakdown=live"));
        QTRY_COMPARE(fixture.page->shellSubtitle(), QStringLiteral("The project programme could not be loaded."));
        // The subtitle may settle before the former programme does. More queued work is run so
        // that a planner opened late would be caught by the next check.
        testing::runQueuedWork(5);
        QVERIFY(!fixture.page->planner());
        DesktopPortalShell *shell = nullptr;
        // findChildren also returns hidden shells and nested ones, so visibility decides, and a
        // second visible shell fails the test.
        for (DesktopPortalShell *candidate : fixture.page->findChildren<DesktopPortalShell *>()) {
            if (candidate->isVisible()) {
                QVERIFY2(!shell, "only one shell is shown");
                shell = candidate;
            }
        }
        QVERIFY(shell);
        // The tooltip follows from the back location given to open(), the dashboard with its
        // breakdown showing.
        QCOMPARE(shell->backButtonTooltip(), QStringLiteral("Back to programme breakdown"));
        QStringList texts;
        QLabel *reason = nullptr;
        for (QLabel *label : shell->findChildren<QLabel *>()) {
            if (label->isVisible()) {
                // A title cut to the bar's width keeps its whole text in its tooltip.
                texts << label->text() << label->toolTip();
                // Only the label's own text counts here, so a reason that was cut short and kept
                // whole in a tooltip would not pass.
                if (label->text() == QStringLiteral("You no longer have access to this project.")) {
                    reason = label;
                }
            }
        }
        QVERIFY2(texts.contains(QStringLiteral("Programme unavailable")), qPrintable(texts.join('|')));
        QVERIFY2(reason, qPrintable(texts.join('|')));
        QCOMPARE(reason->property("textRole").toString(), QStringLiteral("error"));
    }

    void exampleSourceLoadsTheStoredProgramme() {
        RouteFixture fixture;
        // This id is not treated as a project to copy. The fixture's former rows and document
        // never arrive here, so a page that waited for them would never show a planner.
        fixture.open(QStringLiteral("pellorin-example-programme"));
        QTRY_VERIFY(fixture.page->planner());
        const ProgrammePlannerInputs &inputs = fixture.page->planner()->inputs();
        QVERIFY(inputs.loadSavedProgramme);
        QVERIFY(!inputs.fromExistingProgramme);
        // No rows are handed over: loadSavedProgramme tells the planner to fetch them itself.
        QVERIFY(inputs.programmeTasks.isEmpty());
    }

    void copyWaitsForTheFormerProgramme() {
        RouteFixture fixture;
        fixture.open(QStringLiteral("p0"));
        // Neither rows nor document are there yet, so the page must rest on the copying shell. The
        // test then lets the rows in alone, to show that they are not enough.
        QTRY_COMPARE(fixture.page->shellSubtitle(), QStringLiteral("Copying former project programme."));
        testing::runQueuedWork();
        QVERIFY(!fixture.page->planner());
        *fixture.sourceReady = true;
        // The document never comes: still copying, with the rows in.
        testing::runQueuedWork(20);
        QVERIFY(!fixture.page->planner());
    }

    void copyOpensOnceRowsAndDocumentArrive() {
        RouteFixture fixture;
        *fixture.sourceReady = true;
        // The document holds row 7, while the task list from the fixture holds a task with id 9.
        // The different ids show which of the two a planner row came from.
        PlannerProgramme former;
        former.tasks = {PlannerItem::make(7, QStringLiteral("Former row"), QStringLiteral("Joinery"), ItemType::task,
                                          QDate(2026, 3, 2), QDate(2026, 3, 6), 40, 0, 0xFFB7791F)};
        fixture.sourceState = std::optional<QString>(programmeStateText(former));
        fixture.open(QStringLiteral("p0"));
        QTRY_VERIFY(fixture.page->planner());
        const ProgrammePlannerInputs &inputs = fixture.page->planner()->inputs();
        // The document reaches the planner's inputs as the exact text that was sent; what the copy
        // changes shows in programme().
        QCOMPARE(inputs.sourceStateJson, *fixture.sourceState);
        // This one task comes from the fixture's task list, not from the document.
        QCOMPARE(inputs.programmeTasks.size(), 1);
        QVERIFY(inputs.fromExistingProgramme);
        // The stored programme must not be loaded as well, or it would compete with the copy.
        QVERIFY(!inputs.loadSavedProgramme);
        // A copy starts without the former project's progress.
        const PlannerItem *copied = findPlannerItem(fixture.page->planner()->programme().tasks, 7);
        // Ends the test here if row 7 is absent, before the pointer is read.
        QVERIFY(copied);
        QCOMPARE(copied->actual, 0);
    }

    void importedDraftWinsOverASource() {
        RouteFixture fixture;
        *fixture.sourceReady = true;
        // The former programme is complete and ready, so the draft wins by precedence and not
        // because the source was late.
        fixture.sourceState = std::optional<QString>(programmeStateText(PlannerProgramme()));
        fixture.open(QStringLiteral("p0"), {routeTask(QStringLiteral("pdf-1"), QStringLiteral("Imported task"))});
        QTRY_VERIFY(fixture.page->planner());
        const ProgrammePlannerInputs &inputs = fixture.page->planner()->inputs();
        QCOMPARE(inputs.programmeTasks.first().taskName, QStringLiteral("Imported task"));
        // The former document is left out altogether, although it had arrived.
        QCOMPARE(inputs.sourceStateJson, std::nullopt);
        QVERIFY(!inputs.loadSavedProgramme);
        QVERIFY(inputs.hasImportedDraft);
    }

    // The planner gives the project its programme dates: the latest finish becomes both the proposed
    // and the forecast handover, so pushing the dates never clears the proposed handover.
    void savedProgrammeGivesBothHandoverDates() {
        RouteFixture fixture;
        auto accounts = std::make_shared<testing::FakeAccountsBackend>();
        // An update is answered with the written values plus an id and a name, in an array, so the
        // repository has a project row to read back. Other calls get a null value.
        accounts->answer = [](const testing::BackendCall &call) -> QJsonValue {
            if (call.kind == QLatin1String("update")) {
                QJsonObject row = call.values;
                row.insert(QStringLiteral("id"), QStringLiteral("p1"));
                row.insert(QStringLiteral("project_name"), QStringLiteral("Quay House"));
                return QJsonArray{row};
            }
            return QJsonValue();
        };
        // Replaced before open(), so the page's writes go to the same backend object that the test
        // inspects.
        fixture.container.overrideProvider(
            projectsRepositoryProvider, state::Provider<std::shared_ptr<ProjectsRepository>>([accounts](state::Ref &) {
                return std::make_shared<ProjectsRepository>(accounts);
            }));
        fixture.open(std::nullopt, {routeTask(QStringLiteral("pdf-1"), QStringLiteral("Imported task"))});
        // The planner is checked first because it is null until the page opens it; the Gantt panel
        // is waited for too.
        QTRY_VERIFY(fixture.page->planner() && fixture.page->planner()->ganttPanel());
        // Reads a column from the latest update of projects. It gives an empty text while there is
        // no such call or the column is absent, so it can be polled before the write has happened.
        const auto lastUpdate = [&accounts](const char *column) {
            const testing::BackendCall *call = accounts->last(QStringLiteral("update projects"));
            return call ? call->values.value(QLatin1String(column)).toString() : QString();
        };
        // The programme's dates reach the project once it opens: the draft's finish, in both.
        QTRY_COMPARE(lastUpdate("forecast_handover_date"), QStringLiteral("2026-07-10"));
        // These two are read without waiting because they belong to the same update as the
        // forecast date. Splitting the dates over several updates would leave some of them empty
        // here.
        QCOMPARE(lastUpdate("proposed_handover_date"), QStringLiteral("2026-07-10"));
        QCOMPARE(lastUpdate("project_start_date"), QStringLiteral("2026-07-06"));
    }

    void importedDraftOpensAsTheProgramme() {
        RouteFixture fixture;
        fixture.open(std::nullopt, {routeTask(QStringLiteral("pdf-1"), QStringLiteral("Imported task"))});
        QTRY_VERIFY(fixture.page->planner());
        const ProgrammePlannerInputs &inputs = fixture.page->planner()->inputs();
        QCOMPARE(inputs.programmeTasks.size(), 1);
        QVERIFY(inputs.hasImportedDraft);
        // Set for an import as well as for a copied project; hasImportedDraft marks the import.
        QVERIFY(inputs.fromExistingProgramme);
        QVERIFY(!inputs.loadSavedProgramme);
        QCOMPARE(inputs.sourceStateJson, std::nullopt);
        bool imported = false;
        // Looks for the task by name among all rows, so the test does not depend on its position
        // or on how many rows the planner holds.
        for (const PlannerItem &row : fixture.page->planner()->programme().tasks) {
            imported = imported || row.name == QStringLiteral("Imported task");
        }
        QVERIFY(imported);
    }
};

} // namespace

// The test class has Q_OBJECT inside a .cpp file, so its moc output has to be included below,
// after the class definition.
PELLORIN_TEST_MAIN(TestProgrammeBuilderRoute)

#include "test_programme_builder_route.moc"
