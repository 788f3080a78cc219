// The planning dashboard of a tender being tendered, driven as a user does on the pipeline page: its
// header and steps, the controls that open the tender dialogs, the workflow controls handed to the
// page, and the step operations that open a planning project's page and read back, once it closed,
// what was done there; live over a stand-in for the stored records, and on the demonstration page.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "fake_navigation.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "features/preconstruction/domain/pipeline_money.h"
#include "features/preconstruction/domain/tender_planning_project.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "shared/kit/kit_views.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QLabel>
#include <QMouseEvent>

#include <ctime>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace planningdashboardtest {

const QString tenderUnplanned = QStringLiteral("4b8f0000-0000-4000-8000-00000000000d");

// Polls for up to three seconds, because opening a tender does not promise that the dashboard is
// there on return. Gives null on a timeout, so a caller has to check the result before using it.
TenderPlanningDashboard *awaitDashboard(IntelligencePage *page) {
    TenderPlanningDashboard *dashboard = nullptr;
    // The assignment inside the condition is intended: the page is asked afresh on each poll, and
    // a null answer stops before isVisible is reached. The pointer returned is therefore the one
    // last seen visible.
    if (!waitFor([&] { return (dashboard = page->planningDashboard()) && dashboard->isVisible(); },
                 "the planning dashboard to show", 3000)) {
        return nullptr;
    }
    return dashboard;
}

// Finds a step by its object name, "planningStep:" plus the key, and waits until its row widget is
// visible and wider than 10 pixels. Existence alone is not enough, since a mouse click needs a row
// that has been laid out.
design::TenderWorkflowRow *stepRow(TenderPlanningDashboard *dashboard, const QString &key) {
    design::TenderWorkflowRow *found = nullptr;
    if (!waitFor(
            [&] {
                // A null dashboard is tolerated here: the wait runs out and null comes back. That
                // lets tests pass the result of open straight to tap without a check between them.
                found = dashboard
                            ? dashboard->findChild<design::TenderWorkflowRow *>(QStringLiteral("planningStep:") + key)
                            : nullptr;
                return found && found->row() && found->row()->isVisible() && found->row()->width() > 10;
            },
            QStringLiteral("the planning step %1 to show").arg(key), 3000)) {
        return nullptr;
    }
    return found;
}

// A tap on the step's row, away from its status control.
void tap(TenderPlanningDashboard *dashboard, const QString &key) {
    design::TenderWorkflowRow *row = stepRow(dashboard, key);
    // On failure the macro records the failing step key and returns from tap alone; the calling
    // test carries on with its next line.
    QVERIFY2(row, qPrintable(key));
    QWidget *target = row->row();
    // The click lands 24 pixels from the left edge at half the row's height, so a row 40 pixels
    // high is hit at (24, 20).
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(24, target->height() / 2));
}

// A live page over the stand-in records with tender A (estimating, planning project "planning-a")
// and a tender without a planning project, the app's navigation and the pipeline's ports played by
// stand-ins that record what they were asked.
struct PlanningPage : LivePage {
    testing::FakeNavigation navigation;
    QStringList healthChecks;   // "project stage"
    QStringList designRegister; // tender ids
    // What the overridden route provider answers, read each time that provider runs. Empty means
    // that there is no route row. It has an effect only with bindRoute, and a later change needs
    // the provider invalidated to be seen.
    std::optional<PreconstructionRouteRow> route;
    // Unset and empty differ: unset makes the overridden provider throw, as a failed read would,
    // while an empty list is a successful read without records.
    std::optional<QList<DesignRecord>> designRecords;

    // The order matters: the extra tender, the navigation, the ports and the overrides are all in
    // place before holdReads is cleared and the page settles, so the load meets the finished
    // setup. Pass bindRoute to let a test supply the route and design records itself.
    explicit PlanningPage(bool bindRoute = false) : LivePage({}, true) {
        records->registers.tenders << registerTender(tenderUnplanned, "Mill lofts", "received", {}, false);
        AppNavigation::setCurrent(&navigation);
        IntelligencePagePorts ports;
        // Notes the call as "planning-a 2" for project planning-a at stage 2. The coroutine awaits
        // nothing, so the note is complete as soon as the call returns.
        ports.openHealthCheck = [this](QWidget *, QString projectId, int stage) -> QCoro::Task<> {
            healthChecks << projectId + QLatin1Char(' ') + QString::number(stage);
            co_return;
        };
        // A label takes the place of the real card, and its text carries the arguments: "route of"
        // and the tender id, with " with steps" added when the steps were asked for. Tests find it
        // by object name and so check what the dashboard passed.
        ports.tenderDesignCard = [](QString tenderId, bool withSteps) -> QWidget * {
            auto *card = new QLabel(QStringLiteral("route of ") + tenderId + (withSteps ? " with steps" : ""));
            card->setObjectName(QStringLiteral("fakeRouteCard"));
            return card;
        };
        // The text joins the first step number and the project id, so 4 and planning-a read "4
        // planning-a". Without a project the part after the space is empty.
        ports.tenderDesignSteps = [](QString, std::optional<QString> projectId, ProcurementRoute,
                                     int first) -> QWidget * {
            auto *steps = new QLabel(QString::number(first) + QLatin1Char(' ') + projectId.value_or(QString()));
            steps->setObjectName(QStringLiteral("fakeDesignSteps"));
            return steps;
        };
        ports.openTenderDesignRegister = [this](QWidget *, QString tenderId) -> QCoro::Task<> {
            designRegister << tenderId;
            co_return;
        };
        state::ProviderContainer &c = host.container();
        bindPort(c, intelligencePagePort, ports);
        // Without the flag both providers keep the definitions they already have, and the route
        // and designRecords fields are not consulted.
        if (bindRoute) {
            c.overrideFamily(
                preconstructionRouteProvider,
                state::FutureProviderFamily<std::optional<PreconstructionRouteRow>, std::pair<QString, bool>>{
                    [this](state::Ref &,
                           std::pair<QString, bool>) -> QCoro::Task<std::optional<PreconstructionRouteRow>> {
                        // The field is read when the provider runs, not when the override is
                        // installed, which is what lets a test set live.route after construction.
                        const std::optional<PreconstructionRouteRow> copy = route;
                        co_return copy;
                    },
                    state::Lifetime::AutoDispose, QStringLiteral("testRoute")});
            c.overrideFamily(designRecordsProvider,
                             state::FutureProviderFamily<QList<DesignRecord>, QString>{
                                 [this](state::Ref &, QString) -> QCoro::Task<QList<DesignRecord>> {
                                     // Throwing ends the provider with an error, which is how a
                                     // test gets the state where design records could not be read.
                                     if (!designRecords)
                                         throw AppError(QStringLiteral("records unavailable"));
                                     const QList<DesignRecord> copy = *designRecords;
                                     co_return copy;
                                 },
                                 state::Lifetime::AutoDispose, QStringLiteral("testDesignRecords")});
        }
        // The load asks for the planning projects tenders lack; refused here, so one stays without.
        records->failEnsure = true;
        // Clearing holdReads lets the load run while failEnsure still refuses new projects.
        // Afterwards failEnsure is cleared so that a test can have a project made, and ensured is
        // emptied because refused requests are recorded there too. Otherwise the exact comparisons
        // of ensured in the tests would include the requests of this load.
        records->holdReads = false;
        settle();
        records->failEnsure = false;
        records->ensured.clear();
    }
    // The destructor body runs before the members are destroyed, so the global pointer is
    // withdrawn while navigation still exists.
    ~PlanningPage() { AppNavigation::setCurrent(nullptr); }

    // Opens the tender through the controller and waits for its dashboard. Meant for tenders that
    // are being tendered: for others no dashboard shows and the result is null after the wait.
    TenderPlanningDashboard *open(const QString &tenderId) {
        page->controller()->openTender(tenderId);
        return awaitDashboard(page);
    }
    TenderRecord tender(const QString &id) const {
        for (const TenderRecord &held : state().liveTenders) {
            if (held.id == id)
                return held;
        }
        return {};
    }
    // The page pushed until closed, closed by the user.
    void closePushedPage() {
        // The push may come some time after the tap, so this waits for it. Taking the entry out
        // before calling it closes the pages in the order they were opened and keeps one from
        // being closed twice.
        QTRY_VERIFY(!navigation.openPages.isEmpty());
        navigation.openPages.takeFirst()();
    }
};

// A design record with nothing but its status set, enough for tests that look at how many records
// count as open.
DesignRecord withStatus(DesignRecordStatus status) {
    DesignRecord record;
    record.status = status;
    return record;
}

} // namespace planningdashboardtest
} // namespace

using namespace planningdashboardtest;

class TestTenderPlanningDashboard : public QObject {
    Q_OBJECT

    int m_case = 0;

private Q_SLOTS:
    void initTestCase() {
        // Fixes the time zone so that expected dates do not depend on the machine. London is on
        // UTC in January, which is why a return at 12:00 on 20 January 2027 is shown as 12:00 and
        // also appears as 12:00 with a Z in the procurement address. The tzset call makes the C
        // library take up the new value.
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void init() { m_case++; }

    // A tender being tendered opens its planning dashboard; a submitted one does not.
    void aTenderBeingTenderedShowsItsChecklist() {
        PlanningPage live;
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        QVERIFY(dashboard);
        // Twelve is the count without a route that adds design steps; the route test below reaches
        // 14 with design and build.
        QCOMPARE(dashboard->stepRows().size(), 12);
        QCOMPARE(child<QLabel>(dashboard, "dashboardTenderName")->text(), QStringLiteral("Quay offices"));
        // The amount goes through the same formatting function as the dashboard's other money, so
        // this checks which value is shown and where, not how money is written.
        QCOMPARE(child<QLabel>(dashboard, "dashboardTenderLine")->text(),
                 QStringLiteral("Harbour Estates · ") + pipelineMoney(1500000) +
                     QStringLiteral(" · Return 20 Jan 2027 · 12:00"));
        QCOMPARE(child<QLabel>(dashboard, "fakeRouteCard")->text(), QStringLiteral("route of ") + tenderA);
        QVERIFY(!dashboard->findChild<QWidget *>(QStringLiteral("fakeDesignSteps")));
        QCOMPARE(dashboard->stepRows().first()->state().description,
                 QStringLiteral("Complete client, address, proposed delivery manager and dates"));
        // Every step's pill says where the step stands: a step without a status text of its own
        // reads its progress, never an empty box.
        for (design::TenderWorkflowRow *row : dashboard->stepRows()) {
            // Not required is tested before completed, so a step that is both is expected to read
            // "Not required", not "Ready".
            const QString progress = row->state().notApplicable ? QStringLiteral("Not required")
                                     : row->state().completed   ? QStringLiteral("Ready")
                                                                : QStringLiteral("To complete");
            // A status text of the step's own wins; the progress word is the fallback when that
            // text is empty.
            QCOMPARE(row->row()->statusText(), row->state().statusText.isEmpty() ? progress : row->state().statusText);
        }
        // The stage button is the workflow's, which the page gives it.
        QVERIFY(dashboard->advanceButton());
        QVERIFY(dashboard->archiveButton());

        // A change of the held tender is followed in place: the same dashboard, its marks updated.
        TenderChanges changes;
        // Only the address is put into the changes; copyWith carries over the rest of the held
        // tender, so the first step's description is the difference to look for.
        changes.siteAddress = QStringLiteral("1 Quay Street");
        live.page->controller()->holdStoredTender(copyWith(live.tender(tenderA), changes));
        // Compares pointers: the dashboard must be the same object after the change, not a rebuilt
        // one. The text is awaited separately because the update may arrive later.
        QCOMPARE(live.page->planningDashboard(), dashboard);
        QTRY_COMPARE(dashboard->stepRows().first()->state().description, QStringLiteral("1 Quay Street"));

        // Tender B is the submitted one, so the dashboard has to go and the page's body becomes
        // the ordinary tender view.
        live.page->controller()->openTender(tenderB);
        QTRY_VERIFY(!live.page->planningDashboard());
        QCOMPARE(live.page->shownBody(), QStringLiteral("tender"));
    }

    // The app's own composition gives the dashboard the design feature's route card.
    void theComposedAppGivesTheRouteCard() {
        LivePage live({}, false);
        live.settle();
        live.page->controller()->openTender(tenderA);
        TenderPlanningDashboard *dashboard = awaitDashboard(live.page);
        QVERIFY(dashboard);
        QVERIFY(dashboard->findChild<design::PreconstructionDesignCard *>());
        QCOMPARE(dashboard->stepRows().size(), 12);
    }

    // Contractor design on a traditional route and design and build, as the route row gives them.
    void theRouteShapesTheChecklist() {
        // Passing true installs the route and design record overrides, without which live.route
        // would have no effect.
        PlanningPage live(true);
        PreconstructionRouteRow row;
        row.id = tenderA;
        row.route = ProcurementRoute::traditional;
        row.contractorDesign = true;
        row.planningProjectId = QStringLiteral("planning-a");
        live.route = row;
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        // The label may not exist yet on the first attempts, so a missing one is compared as an
        // empty string and the check is tried again. The expected text says that the design steps
        // start at number 4 and were given the planning project from the route row.
        QTRY_COMPARE(child<QLabel>(dashboard, "fakeDesignSteps") ? child<QLabel>(dashboard, "fakeDesignSteps")->text()
                                                                 : QString(),
                     QStringLiteral("4 planning-a"));
        QCOMPARE(stepRow(dashboard, "tender_submitted")->state().description.isEmpty(), false);
        // With the contractor design steps counted in from number 4, the last step of the
        // checklist is numbered 13.
        QCOMPARE(dashboard->checklist().steps.last().number, 13);

        // The tender is closed before the route changes, so the second half opens it anew with the
        // design and build row.
        live.page->controller()->closeTender();
        row.route = ProcurementRoute::designBuild;
        row.contractorDesign = false;
        live.route = row;
        // Five records with five different statuses. Two of them count as open and all five count
        // towards the total, which gives "2 open · 5 records" below.
        live.designRecords =
            QList<DesignRecord>{withStatus(DesignRecordStatus::open), withStatus(DesignRecordStatus::approved),
                                withStatus(DesignRecordStatus::revise), withStatus(DesignRecordStatus::issued),
                                withStatus(DesignRecordStatus::complete)};
        // The providers may still hold the answers of the first half, so both are invalidated
        // under the keys the dashboard uses: the tender id paired with false, and the planning
        // project id. Changing the fields alone does not make a provider run again.
        live.host.container().invalidate(preconstructionRouteProvider(std::pair(tenderA, false)));
        live.host.container().invalidate(designRecordsProvider(QStringLiteral("planning-a")));
        dashboard = live.open(tenderA);
        QTRY_COMPARE(dashboard->stepRows().size(), 14);
        QTRY_COMPARE(stepRow(dashboard, "design:team")->state().statusText, QStringLiteral("2 open · 5 records"));
        QVERIFY(!dashboard->findChild<QWidget *>(QStringLiteral("fakeDesignSteps")));
        // The section below the steps opens the register; the register step too.
        auto *meeting = dashboard->findChild<PellorinButton *>(QStringLiteral("designRegister:meeting"));
        QVERIFY(meeting);
        meeting->click();
        tap(dashboard, "design:team");
        // Two identical entries, one from the button and one from the step. Both pass the tender's
        // id, not the planning project's.
        QTRY_COMPARE(live.designRegister, (QStringList{tenderA, tenderA}));
        // The award step is the hand-over.
        tap(dashboard, "award_move_to_delivery");
        auto *handover = awaitDialog(QStringLiteral("handoverDialog"));
        QVERIFY(handover);
        // Dismissed so that the dialog is not still open when the page is torn down.
        handover->reject();
    }

    // The controls this dashboard owns open the tender dialogs.
    void ownedControlsOpenTheirDialogs_data() {
        // A value starting with "step:" names a checklist step to tap; any other is the object
        // name of a button to press. The workflow test below uses the same form.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("project information step") << "step:project_information"
                                                  << "projectInformationDialog";
        QTest::newRow("lost / withdraw") << "dashboardArchive"
                                         << "archiveTenderDialog";
        QTest::newRow("ISV step") << "step:isv"
                                  << "initialSiteVisitDialog";
    }
    void ownedControlsOpenTheirDialogs() {
        QFETCH(QString, control);
        QFETCH(QString, dialog);
        PlanningPage live;
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        // Dropping the first five characters removes the prefix, so "step:isv" becomes the key
        // "isv".
        if (control.startsWith(QLatin1String("step:")))
            tap(dashboard, control.mid(5));
        else
            press(dashboard, control);
        auto *shown = awaitDialog(dialog);
        QVERIFY(shown);
        shown->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        // Opening a dialog and rejecting it must not write to the tender.
        QVERIFY(live.records->updates.isEmpty());
    }

    // The workflow's controls call the page's actions with the tender.
    void workflowControlsCallTheirActions_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("action");
        QTest::newRow("stage button") << "dashboardAdvance"
                                      << "advance";
        QTest::newRow("bid / no-bid step") << "step:bid_no_bid"
                                           << "bid";
        QTest::newRow("tender submitted step") << "step:tender_submitted"
                                               << "submission";
    }
    void workflowControlsCallTheirActions() {
        QFETCH(QString, control);
        QFETCH(QString, action);
        PlanningPage live;
        QStringList called;
        // Starts from the actions the page already has and replaces three, so the remaining ones
        // stay as they were. They are set before the tender is opened.
        TenderDashboardActions actions = live.page->dashboardActions();
        // Builds an action that notes its name and the tender's id. The name is captured by value
        // because the inner function lives on after this call has returned, while the list is
        // shared by reference so that all three write to one place.
        const auto record = [&called](QString name) {
            return [&called, name](const TenderRecord &tender) { called << name + QLatin1Char(' ') + tender.id; };
        };
        actions.advanceTender = record("advance");
        actions.handleBidApproval = record("bid");
        actions.openTenderSubmission = record("submission");
        live.page->setDashboardActions(actions);
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        QCOMPARE(dashboard->advanceButton()->text(), QStringLiteral("Move to next stage"));
        if (control.startsWith(QLatin1String("step:")))
            tap(dashboard, control.mid(5));
        else
            press(dashboard, control);
        // The whole list is compared, so a second call or a call to one of the other recorded
        // actions fails the test as well.
        QTRY_COMPARE(called, QStringList{action + QLatin1Char(' ') + tenderA});
    }

    // The ISV dialog: cancel stops, "complete" marks it without pushing, "open" pushes the register
    // and reads back what it holds once closed.
    void siteVisitChoices_data() {
        QTest::addColumn<QString>("button"); // "" cancels
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("pushed");
        // The exact columns expected in the single write, as compact JSON; an empty text means
        // that no write may happen.
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << "" << false << false << ""
                                << "";
        QTest::newRow("mark complete") << "markIsvComplete" << false << false
                                       << R"({"initial_site_visit_status":"completed"})"
                                       << "Quay offices: Initial Site Visit marked complete.";
        QTest::newRow("register with a visit")
            << "openIsvRegister" << true << true << R"({"initial_site_visit_status":"completed"})"
            << "Quay offices: Initial Site Visit is linked to the pre-construction record.";
        QTest::newRow("register without one")
            << "openIsvRegister" << false << true << R"({"initial_site_visit_status":"not_started"})"
            << "Quay offices: no ISV was saved.";
    }
    void siteVisitChoices() {
        QFETCH(QString, button);
        QFETCH(bool, found);
        QFETCH(bool, pushed);
        QFETCH(QString, columns);
        QFETCH(QString, message);
        PlanningPage live;
        // Sets what the read-back finds after the register closes. It plays no part where the
        // register is not opened.
        live.records->siteVisitFound = found;
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        tap(dashboard, "isv");
        auto *dialog = awaitDialog(QStringLiteral("initialSiteVisitDialog"));
        QVERIFY(dialog);
        if (button.isEmpty())
            dialog->reject();
        else
            press(dialog, button);
        if (pushed) {
            // The log entry names the type of the object pushed along with the address; the next
            // check makes sure that the object is the planning project itself.
            QTRY_COMPARE(live.navigation.log, QStringList{"push /projects/planning-a/site-survey?tender=" + tenderA +
                                                          " with pellorin::Project"});
            QCOMPARE(live.navigation.handedOver.first().value<Project>().id, QStringLiteral("planning-a"));
            QVERIFY(live.records->updates.isEmpty()); // nothing before the register closes
            live.closePushedPage();
        }
        if (columns.isEmpty()) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(100);
            QVERIFY(live.records->updates.isEmpty());
            QVERIFY(live.navigation.log.isEmpty());
            return;
        }
        QTRY_COMPARE(live.records->updates.size(), 1);
        // Qt writes the keys of a JSON object in sorted order, so comparing text is dependable and
        // also catches a column that should not be there.
        QCOMPARE(QString::fromUtf8(QJsonDocument(live.records->updates.first()).toJson(QJsonDocument::Compact)),
                 columns);
        // The records are asked about a visit only when the register was opened; marking it
        // complete by hand goes straight to the write.
        QCOMPARE(live.records->checks, pushed ? QStringList{"isv planning-a"} : QStringList());
        QTRY_COMPARE(shownMessage(live.page), message);
        // Marked by hand, found and pushed are both false, which gives true. With the register
        // opened the result follows found: true with a visit, false without one.
        QCOMPARE(live.tender(tenderA).isvCompleted, found || !pushed);
        if (!pushed)
            QVERIFY(live.navigation.log.isEmpty());
    }

    // A visit marked complete by hand is undone when the register then closes without one.
    void aManualVisitIsUndoneByAnEmptyRegister() {
        PlanningPage live;
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        tap(dashboard, "isv");
        press(awaitDialog(QStringLiteral("initialSiteVisitDialog")), "markIsvComplete");
        // The held tender has to show the visit as complete before the next tap, since that is
        // what makes the step skip the dialog.
        QTRY_VERIFY(live.tender(tenderA).isvCompleted);
        dashboard = awaitDashboard(live.page);
        QTRY_COMPARE(stepRow(dashboard, "isv")->state().description,
                     QStringLiteral("Open the desktop ISV register and branded reports"));
        tap(dashboard, "isv"); // no dialog now: straight to the register
        live.closePushedPage();
        // The first write is the manual completion and the second comes from the read-back, so the
        // last one must set the visit back to not started.
        QTRY_COMPARE(live.records->updates.size(), 2);
        QCOMPARE(live.records->updates.last().value("initial_site_visit_status").toString(),
                 QStringLiteral("not_started"));
        QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Quay offices: no ISV was saved."));
        QVERIFY(!live.tender(tenderA).isvCompleted);
        QVERIFY(!shownDialog(QStringLiteral("initialSiteVisitDialog")));
    }

    // The labour model and programme pages, read back once closed; a failing read-back ends quietly.
    void readBackOnceThePageCloses_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("message");
        const QString labourMessage =
            QStringLiteral("Quay offices: full Operations Labour Model retained, including branded PDF output.");
        const QString programmeMessage =
            QStringLiteral("Quay offices: full tender Programme of Works retained, including branded PDF output.");
        QTest::newRow("labour model found")
            << "labour_model" << true << false << "labour-model" << QStringList{"labour planning-a"}
            << R"({"labour_model_prepared":true})" << labourMessage;
        QTest::newRow("no labour model, message all the same")
            << "labour_model" << false << false << "labour-model" << QStringList{"labour planning-a"}
            << R"({"labour_model_prepared":false})" << labourMessage;
        // The project's dates are read only after a programme was found, so this row expects two
        // checks in that order and the date columns in the same write. A missing handover date is
        // written as null.
        QTest::newRow("programme with the project's dates")
            << "programme" << true << false << "programme" << QStringList{"programme planning-a", "dates planning-a"}
            << R"({"programme_prepared":true,"proposed_handover_date":null,"proposed_start_date":"2027-04-05","tender_programme_source":"blank"})"
            << programmeMessage;
        // Without a programme the dates are not asked for and the flag is the only column written,
        // which leaves the tender's dates alone.
        QTest::newRow("no programme") << "programme" << false << false << "programme"
                                      << QStringList{"programme planning-a"} << R"({"programme_prepared":false})"
                                      << programmeMessage;
        QTest::newRow("read-back fails") << "programme" << true << true << "programme"
                                         << QStringList{"programme planning-a"} << ""
                                         << "";
    }
    void readBackOnceThePageCloses() {
        QFETCH(QString, step);
        QFETCH(bool, found);
        QFETCH(bool, fails);
        QFETCH(QString, page);
        QFETCH(QStringList, checks);
        QFETCH(QString, columns);
        QFETCH(QString, message);
        PlanningPage live;
        // One flag feeds both kinds of record; the step under test decides which of them is read.
        live.records->labourModelFound = found;
        live.records->programmeFound = found;
        live.records->failChecks = fails;
        // Midnight on 5 April 2027 falls in British Summer Time and is 23:00 on 4 April in UTC.
        // The expected column is "2027-04-05", so the date must be written by its local day.
        live.records->projectDates = PlanningDates{QDateTime(QDate(2027, 4, 5), QTime(0, 0)), std::nullopt};
        TenderPlanningDashboard *dashboard = live.open(tenderA);
        tap(dashboard, step);
        QTRY_COMPARE(live.navigation.log, QStringList{"push /projects/planning-a/" + page + "?tender=" + tenderA +
                                                      " with pellorin::Project"});
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(live.records->checks.isEmpty()); // nothing is read while the page is open
        live.closePushedPage();
        QTRY_COMPARE(live.records->checks, checks);
        if (columns.isEmpty()) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(100);
            QVERIFY(live.records->updates.isEmpty());
            QCOMPARE(shownMessage(live.page), QString());
            return;
        }
        // Exactly one write is expected, so the prepared flag and any dates must go together and
        // not as separate updates.
        QTRY_COMPARE(live.records->updates.size(), 1);
        QCOMPARE(QString::fromUtf8(QJsonDocument(live.records->updates.first()).toJson(QJsonDocument::Compact)),
                 columns);
        QTRY_COMPARE(shownMessage(live.page), message);
        if (step == QLatin1String("programme") && found) {
            QCOMPARE(live.tender(tenderA).proposedStartDate->date(), QDate(2027, 4, 5));
            QVERIFY(!live.tender(tenderA).proposedHandoverDate);
        }
    }

    // The demonstration page: a visited labour model or programme is prepared without a check; the
    // documents and the procurement schedule say why they cannot open.
    void thePreviewMarksWithoutACheck_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("labour model") << "labour_model"
                                      << "Park Row office refurbishment: full Operations Labour Model retained, "
                                         "including branded PDF output.";
        QTest::newRow("programme") << "programme"
                                   << "Park Row office refurbishment: full tender Programme of Works retained, "
                                      "including branded PDF output.";
        QTest::newRow("tender documents") << "tender_documents"
                                          << "The tender document workspace is not available yet.";
        QTest::newRow("procurement") << "tender_procurement_schedule"
                                     << "Tender procurement is available on the connected company workspace.";
        QTest::newRow("team") << "team"
                              << "Team allocation is available on the connected company workspace.";
    }
    void thePreviewMarksWithoutACheck() {
        QFETCH(QString, step);
        QFETCH(QString, message);
        testing::ComposedHost host;
        testing::FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        // The window is the page's parent and deletes it, so the page needs no deletion of its own
        // here.
        auto *page = new IntelligencePage(false, true, {}, host.window());
        host.window()->resize(1280, 900);
        page->resize(1280, 900);
        host.window()->show();
        const QString previewId = QStringLiteral("tender-preview-leeds");
        page->controller()->openTender(previewId);
        TenderPlanningDashboard *dashboard = awaitDashboard(page);
        tap(dashboard, step);
        // These two steps push a page and give their message after it closes. The other three
        // answer with a message straight away, so there is no page to wait for.
        if (step == QLatin1String("labour_model") || step == QLatin1String("programme")) {
            QTRY_COMPARE(navigation.openPages.size(), 1);
            // The demonstration tender's address uses a project id derived from the tender's id.
            // Only the start is compared, which leaves the page name and the query out of the
            // check.
            QVERIFY(navigation.log.first().startsWith("push /projects/" + tenderWorkspaceProjectId(previewId) + "/"));
            navigation.openPages.takeFirst()();
        }
        QTRY_COMPARE(shownMessage(page), message);
        const TenderRecord held = page->controller()->state().liveTenders.first();
        QCOMPARE(held.id, previewId);
        // Each flag may be set by its own step alone. For the other three rows both comparisons
        // expect false, so a step that cannot open must leave the tender unmarked.
        QCOMPARE(held.labourModelPrepared, step == QLatin1String("labour_model"));
        QCOMPARE(held.programmePrepared, step == QLatin1String("programme"));
        AppNavigation::setCurrent(nullptr);
    }

    // "Tender documents": a tender without a planning project gets one first and holds it.
    void tenderDocumentsOpenTheReports_data() {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("pushed");
        QTest::addColumn<QString>("message");
        QTest::newRow("planning project held")
            << tenderA << false << "/projects/planning-a/reports?tender=" + tenderA << "";
        QTest::newRow("made first") << tenderUnplanned << false
                                    << "/projects/planning-d/reports?tender=" + tenderUnplanned << "";
        QTest::newRow("refused") << tenderUnplanned << true << ""
                                 << "Could not open tender documents. Check your connection and retry.";
    }
    void tenderDocumentsOpenTheReports() {
        QFETCH(QString, tender);
        QFETCH(bool, fails);
        QFETCH(QString, pushed);
        QFETCH(QString, message);
        PlanningPage live;
        // Has to come after construction, because the PlanningPage constructor ends with
        // failEnsure cleared.
        live.records->failEnsure = fails;
        tap(live.open(tender), "tender_documents");
        if (!message.isEmpty()) {
            QTRY_COMPARE(shownMessage(live.page), message);
            QVERIFY(live.navigation.log.isEmpty());
            return;
        }
        // The entry has no " with" part, unlike the labour model and programme pages: this page is
        // pushed by address alone.
        QTRY_COMPARE(live.navigation.log, QStringList{"push " + pushed});
        // A tender that already holds a project must not ask for another, while the unplanned one
        // asks exactly once.
        QCOMPARE(live.records->ensured, tender == tenderA ? QStringList() : QStringList{tender});
        // The new project's id must also be held on the tender, not just used for the address.
        QCOMPARE(live.tender(tender).planningProjectId.value_or(QString()),
                 tender == tenderA ? QStringLiteral("planning-a") : QStringLiteral("planning-d"));
        live.closePushedPage();
    }

    // The procurement schedule: pushed at its exact address, the tender's planning project made first
    // where it has none; a refusal says so.
    void procurementSchedule_data() {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        // The return time is part of the address in UTC with milliseconds, its colons
        // percent-encoded: 12:00 on 20 January 2027 becomes 2027-01-20T12%3A00%3A00.000Z.
        QTest::newRow("held project") << tenderA << false
                                      << "push /projects/planning-a/procurement-schedule?tender=" + tenderA +
                                             "&returnAt=2027-01-20T12%3A00%3A00.000Z";
        QTest::newRow("made first") << tenderUnplanned << false
                                    << "push /projects/planning-d/procurement-schedule?tender=" + tenderUnplanned +
                                           "&returnAt=2027-01-20T12%3A00%3A00.000Z";
        QTest::newRow("refused") << tenderUnplanned << true
                                 << "The tender procurement schedule could not be opened. Please try again.";
    }
    void procurementSchedule() {
        QFETCH(QString, tender);
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        PlanningPage live;
        live.records->failEnsure = fails;
        tap(live.open(tender), "tender_procurement_schedule");
        if (fails) {
            QTRY_COMPARE(shownMessage(live.page), expected);
            QVERIFY(live.navigation.log.isEmpty());
            return;
        }
        QTRY_COMPARE(live.navigation.log, QStringList{expected});
        // Holds for both rows: tender A had a project from the start, and the unplanned tender
        // must have kept the one just made.
        QVERIFY(live.tender(tender).planningProjectId);
    }

    // The health check asks for the planning project every time and opens at the tender's stage.
    void healthCheck_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("opened") << false;
        QTest::newRow("refused") << true;
    }
    void healthCheck() {
        QFETCH(bool, fails);
        PlanningPage live;
        live.records->failEnsure = fails;
        tap(live.open(tenderA), "project_health_check");
        // Tender A already has a planning project and is still asked for, unlike with the
        // documents step. The request is recorded even when refused, so this check comes before
        // the two outcomes part.
        QTRY_COMPARE(live.records->ensured, QStringList{tenderA});
        if (fails) {
            QTRY_COMPARE(shownMessage(live.page), QStringLiteral("Could not open the health check. Please retry."));
            QVERIFY(live.healthChecks.isEmpty());
            return;
        }
        // Stage 2 is what the tender's estimating stage is passed on as, next to the id of the
        // project that came back.
        QTRY_COMPARE(live.healthChecks, QStringList{"planning-a 2"});
    }

    // The master programme is shared between tenders, so its address carries neither a project nor
    // a tender id.
    void masterProgramme() {
        PlanningPage live;
        tap(live.open(tenderA), "pre_construction_master_programme");
        QTRY_COMPARE(live.navigation.log, QStringList{"push /pre-construction/master-programme"});
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
PELLORIN_TEST_MAIN(TestTenderPlanningDashboard)
#include "test_tender_planning_dashboard.moc"
