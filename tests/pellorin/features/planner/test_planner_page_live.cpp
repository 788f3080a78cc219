// The planner screen against the test backend: a small programme built on screen, with a link drawn
// on the chart and a split bar, is saved to the backend and comes back whole in a planner opened
// afresh on another machine's empty cache; a tender's planning programme, saved from the planner's
// route as the app composes it, gives the tender its proposed start and handover.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "features/planner/data/planner_storage.h"
#include "model/programme/data/programme_state_storage.h"
#include "features/planner/data/trade_template_storage.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/planner/presentation/project_programme_builder_page.h"
#include "live_backend.h"
#include "state/provider_scope.h"

#include <QApplication>
#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;
using namespace pellorin::testing;

namespace {

// Finds an open dialog by its type, since the page opens dialogs itself and hands no pointer back.
// It returns the first visible match among the top-level widgets, or null when there is none, so
// callers poll it until the dialog appears.
template<typename Dialog>
Dialog *liveOpenDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The visibility check passes over a dialog that has been closed or hidden but not yet
        // deleted.
        if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// Both tests share the account, workspace and project made in initTestCase. Each opens its own
// client with the shared email, and the tender test makes its own tender and planning project, so
// it does not depend on the programme built in the first test.
class TestPlannerPageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Each folder stands in for one computer's local storage. Keeping them separate means nothing
    // cached under one can answer a read made under another.
    QTemporaryDir firstMachine;
    QTemporaryDir secondMachine;
    QTemporaryDir tenderMachine;
    QString email;
    QString workspaceId;
    Project project;

    // Opens a planner on the shared project, either blank or loaded from the saved programme,
    // never both. The caller keeps the client and declares it before the page, so that at scope
    // end the page is destroyed first.
    std::unique_ptr<ProgrammePlannerPage> openPlanner(backend::BackendClient &client, bool blank) {
        auto remote = std::make_shared<ClientProgrammeRemote>(client);
        ProgrammePlannerInputs inputs;
        inputs.project = project;
        inputs.blankProgramme = blank;
        inputs.loadSavedProgramme = !blank;
        ProgrammePlannerServices services;
        services.storage = std::make_shared<ProgrammePlannerStorage>(ProgrammeStateStorage::create(remote),
                                                                     std::make_shared<TradeTemplateStorage>(remote));
        services.today = []() { return QDate(2026, 6, 1); }; // before the start on site: no reasons asked
        auto page = std::make_unique<ProgrammePlannerPage>(inputs, services);
        page->resize(1500, 1000);
        page->show();
        return page;
    }

private Q_SLOTS:
    // Storage is pointed at the first folder before anything else runs. The sign-up token then
    // gives the workspace, and the project row is created in it with that same token.
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(firstMachine.path());
        email = uniqueEmail("planner.page");
        QByteArray token;
        QString userId;
        std::tie(token, userId) = b.signUp(email, {{"full_name", "Paula Planner"}, {"business_name", "Plan Build"}});
        QVERIFY(!token.isEmpty());
        workspaceId = b.workspaceOf(token);
        // The select=id query makes the insert return the new row's id, which the local project
        // needs so that the planner saves against a real backend row.
        const Reply created = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", workspaceId},
                                                 {"project_name", "Quay House"},
                                                 {"project_start_date", "2026-07-06"},
                                                 {"status", "Planned"}},
                                     token);
        QVERIFY2(created.status == 201, created.body.constData());
        project.id = created.rows().first()["id"].toString();
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Quay House");
        project.projectStartDate = QDate(2026, 7, 6);
    }
    // Moves the app off the last temporary folder, which is removed when the test object is
    // destroyed.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void programmeBuiltOnScreenComesBackFromTheBackend() {
        auto client = liveClient(email);
        auto page = openPlanner(*client, true);
        QTRY_VERIFY(page->ganttPanel());
        qint64 first = 0;
        // The blank programme may hold rows that are not tasks, so the loop filters by type and
        // keeps the id of the last task. Zero means none was found.
        for (const PlannerItem &row : page->programme().tasks) {
            if (row.type == ItemType::task) {
                first = row.id;
            }
        }
        QVERIFY(first > 0);
        // The row is copied, changed and handed back through updateTask, so the edit goes through
        // the page and not straight into its task list.
        PlannerItem strip = *findPlannerItem(page->programme().tasks, first);
        strip.name = QStringLiteral("Strip out");
        page->updateTask(strip);
        page->addTaskBelow(first);
        // The new row's id is taken from the selection, so this must be read straight after
        // addTaskBelow, before anything else is selected.
        const qint64 second = *page->selectedItemId();
        PlannerItem fit = *findPlannerItem(page->programme().tasks, second);
        fit.name = QStringLiteral("Fit out");
        page->updateTask(fit);
        page->setDuration(second, 5);

        // Draws a finish-to-start link: the first point picked is the end of the first task, the
        // second is the start of the other.
        page->startDependencyLinking(first);
        page->selectDependencyLinkPoint(DependencyLinkPoint{first, DependencyEndpoint::finish, {}});
        page->selectDependencyLinkPoint(DependencyLinkPoint{second, DependencyEndpoint::start, {}});
        DependencyTimingDialog *timing = nullptr;
        // The assignment sits inside the polled condition, so each retry searches again and the
        // pointer is set once the dialog shows.
        QTRY_VERIFY((timing = liveOpenDialog<DependencyTimingDialog>()) != nullptr);
        timing->set(1);
        timing->createButton()->click();
        QTRY_COMPARE(findPlannerItem(page->programme().tasks, second)->dependencies.size(), 1);

        page->splitTask(second);
        SplitTaskDialog *split = nullptr;
        QTRY_VERIFY((split = liveOpenDialog<SplitTaskDialog>()) != nullptr);
        // Bar 0 is cut to 2 of the task's 5 days. The added bar becomes index 1, so addBar has to
        // come before its label is set.
        split->typeDuration(0, QStringLiteral("2"));
        split->addBar();
        split->setLabel(1, QStringLiteral("Snag"));
        split->save();
        QTRY_COMPARE(findPlannerItem(page->programme().tasks, second)->segments.size(), 2);
        // Taken by value because the page and its task list are destroyed before the comparison.
        const PlannerItem built = *findPlannerItem(page->programme().tasks, second);
        // Waits until no save is scheduled and no text is pending. Closing the page or switching
        // folders earlier could leave the backend without the last edits.
        QTRY_VERIFY(!page->session().isSaveScheduled() && !page->session().pendingText());
        page.reset();

        // Another machine: nothing cached, everything read from the backend.
        pellorin::detail::resetAppPlatform(secondMachine.path());
        auto again = liveClient(email);
        auto reopened = openPlanner(*again, false);
        QTRY_VERIFY_WITH_TIMEOUT(!reopened->isShowingLoadingPanel() && reopened->ganttPanel(), 15000);
        const PlannerItem *back = findPlannerItem(reopened->programme().tasks, second);
        QVERIFY(back);
        QCOMPARE(back->name, QStringLiteral("Fit out"));
        // Comparing with the built copy covers whole links and bars, while the literal checks
        // below pin the values entered, such as a lag of 1.
        QCOMPARE(back->dependencies, built.dependencies);
        QCOMPARE(back->dependencies.first().predecessorId, first);
        QCOMPARE(back->dependencies.first().lagDays, 1);
        QCOMPARE(back->segments, built.segments);
        QCOMPARE(back->segments.last().label, QStringLiteral("Snag"));
        QCOMPARE(findPlannerItem(reopened->programme().tasks, first)->name, QStringLiteral("Strip out"));
    }

    // The planner's save pushes the programme's start and latest finish to the tender whose planning
    // project it edits, through the tender update the preconstruction records own.
    void savedProgrammeGivesItsTenderTheDates() {
        pellorin::detail::resetAppPlatform(tenderMachine.path());
        auto client = liveClient(email);
        PreconstructionRepository precon(*client);
        ExternalTenderInput input;
        input.workspaceId = workspaceId;
        input.name = QStringLiteral("Mill Lane Tender");
        input.clientName = QStringLiteral("Mill Lane Homes");
        input.status = QStringLiteral("received");
        // These dates differ from the ones the programme will give, so a tender left untouched
        // cannot pass the checks at the end.
        input.proposedStart = QDate(2030, 1, 7);
        input.proposedHandover = QDate(2030, 6, 28);
        const PreconstructionTenderSummary tender = async::waitForTask(precon.createExternalTender(input));
        QVERIFY(tender.planningProjectId && !tender.planningProjectId->isEmpty());
        const QString planningId = *tender.planningProjectId;

        testing::AppContainer container;
        // The provider gets only a plain pointer; the client variable keeps ownership and, being
        // declared before the container, outlives it.
        backend::BackendClient *raw = client.get();
        container.overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        QWidget window;
        // The container is attached before the route is created as a child of this window.
        state::attachProviderContainer(&window, &container);
        window.resize(1500, 1000);
        ProjectProgrammeBuilderPage::Options options;
        options.projectId = planningId;
        options.blankProgramme = true;
        auto *route = new ProjectProgrammeBuilderPage(options, &window);
        window.show();
        // The route's planner may still be null at first, so it is tested before its chart panel
        // is asked for.
        QTRY_VERIFY_WITH_TIMEOUT(route->planner() && route->planner()->ganttPanel(), 15000);
        ProgrammePlannerPage *page = route->planner();
        std::optional<PlannerItem> task;
        for (const PlannerItem &row : page->programme().tasks) {
            if (row.type == ItemType::task) {
                task = row;
            }
        }
        QVERIFY(task);
        task->name = QStringLiteral("Groundworks");
        // The end date, 19 October 2029, is the one expected back as the handover on both the
        // tender and its planning project.
        task->startDate = QDate(2029, 9, 3);
        task->endDate = QDate(2029, 10, 19);
        page->updateTask(*task);

        const QString tenderPath =
            QStringLiteral("/rest/v1/intelligence_tenders?select=proposed_start_date,proposed_handover_date&id=eq.") +
            tender.id;
        // Fetches the row anew on every call, so the polling below sees changes. A missing row
        // gives an empty object, whose fields read as empty strings and fail the comparison
        // without a crash.
        const auto tenderRow = [&]() {
            const QJsonArray rows = b.get(tenderPath, b.serviceKey).rows();
            return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
        };
        // The tender begins with a handover of 28 June 2030, so this can only match once the save
        // has reached it. The single reads that follow rely on that wait.
        QTRY_COMPARE_WITH_TIMEOUT(tenderRow().value("proposed_handover_date").toString(), QStringLiteral("2029-10-19"),
                                  15000);
        // The start is the programme's start on site, as the project was given it.
        const QJsonArray projects =
            b.get("/rest/v1/projects?select=project_start_date,forecast_handover_date&id=eq." + planningId,
                  b.serviceKey)
                .rows();
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first()["forecast_handover_date"].toString(), QStringLiteral("2029-10-19"));
        QCOMPARE(tenderRow().value("proposed_start_date").toString(),
                 projects.first()["project_start_date"].toString());
        // Rules out the tender and project agreeing merely because both still hold the original
        // start.
        QVERIFY(tenderRow().value("proposed_start_date").toString() != QStringLiteral("2030-01-07"));
        // Deleted while the window, container and client are still alive. Deleting a child also
        // removes it from its parent, so the window does not delete it again.
        delete route;
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerPageLive)

#include "test_planner_page_live.moc"
