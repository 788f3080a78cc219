// A tender's planning checklist as pure rules: the planning project id a tender without one is
// known by, step keys made from titles, the three layouts and their numbering, the optional modules
// marked not required, the subtitles and status labels that follow the tender, and the saves the
// planning operations make once the user is back from the planning project's pages.

#include "features/preconstruction/domain/tender_planning_project.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "routing/location.h"

#include "tender_test_types.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>
#include <optional>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace tenderplanningrules {

// The base tender for the cases below. It has a client, value and return date but no site address,
// estimator, project manager or proposed dates, and a case sets whichever of those it needs. The
// id matches the one in routeRow, so tender and route row belong together.
TenderRecord planningTender(TenderWorkStatus status = TenderWorkStatus::estimating) {
    TenderRecord tender;
    tender.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
    tender.name = QStringLiteral("Quay offices");
    tender.client = QStringLiteral("Harbour Estates");
    tender.tenderValue = 1500000;
    // Local time, so it depends on the zone that initTestCase sets. procurementAddress swaps it
    // for a time with a fixed offset.
    tender.returnDate = QDateTime(QDate(2027, 1, 20), QTime(12, 0));
    tender.status = status;
    return tender;
}

PreconstructionRouteRow routeRow(ProcurementRoute route, bool contractorDesign) {
    PreconstructionRouteRow row;
    row.id = QStringLiteral("4b8f0000-0000-4000-8000-00000000000a");
    row.route = route;
    row.contractorDesign = contractorDesign;
    row.planningProjectId = QStringLiteral("4b8f0000-0000-4000-8000-0000000000c9");
    return row;
}

// Only the status is filled in, because the register label is worked out from statuses and the
// number of records.
DesignRecord designRecord(DesignRecordStatus status) {
    DesignRecord record;
    record.status = status;
    return record;
}

// A copy, so a step looked up in a checklist made for the lookup outlives it.
std::optional<PlanningStep> stepTitled(const PlanningChecklist &checklist, const QString &title) {
    // The first step with exactly this title wins. A title that no step has gives nullopt, which
    // notRequired checks before it reads the step.
    for (const PlanningStep &step : checklist.steps) {
        if (step.title == title)
            return step;
    }
    return std::nullopt;
}

// QJsonObject keeps its keys sorted, so the compact text is the same however the columns were
// inserted. Expected strings must therefore list their keys alphabetically, as the programme row
// in readBackSaves_data does.
QString plannedColumns(const QJsonObject &columns) {
    return QString::fromUtf8(QJsonDocument(columns).toJson(QJsonDocument::Compact));
}

} // namespace tenderplanningrules
} // namespace

using namespace tenderplanningrules;

// Test data columns are stored by metatype, so these optional types must be declared before
// addColumn and QFETCH use them. The macro specialises a Qt template, which is why it stands at
// global scope outside the namespaces above.
Q_DECLARE_METATYPE(std::optional<pellorin::PreconstructionRouteRow>)
Q_DECLARE_METATYPE(std::optional<QList<pellorin::DesignRecord>>)

class TestTenderPlanningRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots and fixes the local zone to one with summer time. Midnight
    // on 5 April 2027 in London is 23:00 UTC on 4 April, so a save that took the date from UTC
    // would write 2027-04-04 and fail readBackSaves on any machine.
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        // The C runtime may already have read TZ, and tzset makes it read the new value.
        tzset();
    }

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // Rows with an expected id pin the exact result, so a change in how ids are derived shows up
    // here. Rows with a blank one check only the shape and repeatability.
    void workspaceProjectId_data() {
        QTest::addColumn<QString>("tenderId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("preview tender") << "preview-tender-1"
                                        << "1688c7cd-5209-55ff-be9b-2be39acbd13e";
        QTest::newRow("stored id") << "3f2a9c1e-0000-4000-8000-000000000001"
                                   << "202f9235-d446-585c-b899-96471cc864a2";
        // The euro sign lies outside Latin-1, so this id can't be narrowed to one byte per
        // character without loss.
        QTest::newRow("beyond latin-1") << QStringLiteral("tender-\u00e9\u20ac") << QString();
        // An empty tender id must still give a well-formed project id.
        QTest::newRow("empty") << "" << QString();
    }
    void workspaceProjectId() {
        QFETCH(QString, tenderId);
        QFETCH(QString, expected);
        const QString id = tenderWorkspaceProjectId(tenderId);
        if (!expected.isEmpty())
            QCOMPARE(id, expected);
        // The 5 that opens the third group is the UUID version for name-based ids, and 8, 9, a or
        // b opening the fourth is the standard variant. A random id would have a 4 in the third
        // group and fail.
        static const QRegularExpression shape(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        // The same tender must give the same id on every call, since nothing is stored for a
        // tender without a planning project. One more character must give another id, so two
        // tenders don't share a project.
        QCOMPARE(tenderWorkspaceProjectId(tenderId), id);
        QVERIFY(tenderWorkspaceProjectId(tenderId + QLatin1Char('x')) != id);
    }

    // Checks both sources of the id and workspace. With neither set on the tender, the id is
    // derived from the tender's id and the workspace is the one passed in. Once the tender has its
    // own, as in the second half, those win.
    void planningProjectOfATender() {
        TenderRecord tender = planningTender();
        tender.siteAddress = QStringLiteral("1 Quay Street");
        tender.proposedStartDate = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
        tender.projectManager = QStringLiteral("Pat Manager");
        Project project = tenderPlanningProject(tender, QStringLiteral("ws-page"));
        QCOMPARE(project.id, tenderWorkspaceProjectId(tender.id));
        QCOMPARE(project.workspaceId, std::optional<QString>(QStringLiteral("ws-page")));
        QCOMPARE(project.projectName, tender.name);
        QCOMPARE(project.clientName, std::optional<QString>(tender.client));
        QCOMPARE(project.siteAddress, tender.siteAddress);
        // The tender holds a date with a time and the project holds a plain date, so only the day
        // carries over.
        QCOMPARE(project.projectStartDate, std::optional<QDate>(QDate(2027, 3, 1)));
        // The tender has no hand-over date, and the project leaves its own empty instead of
        // filling in a default.
        QVERIFY(!project.proposedHandoverDate);
        // The single tender value fills both the contract value and the original tender sum.
        QCOMPARE(project.contractValue, std::optional<double>(1500000));
        QCOMPARE(project.originalTenderSum, std::optional<double>(1500000));
        QCOMPARE(project.projectManagerName, tender.projectManager);
        QVERIFY(!project.isTenderWorkspace);
        QCOMPARE(project.procurementRoute, ProcurementRoute::unconfirmed);

        // Both fields are set before the second call, so the derived id and the ws-page argument
        // must now be ignored.
        tender.planningProjectId = QStringLiteral("planning-a");
        tender.workspaceId = QStringLiteral("ws-tender");
        project = tenderPlanningProject(tender, QStringLiteral("ws-page"));
        QCOMPARE(project.id, QStringLiteral("planning-a"));
        QCOMPARE(project.workspaceId, std::optional<QString>(QStringLiteral("ws-tender")));
    }

    void stepKeys_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        // The space, slash and space form one run of characters outside a-z and 0-9, and a run
        // becomes a single underscore. The hyphen is a run of its own, and capitals are lowered.
        QTest::newRow("slash and hyphen") << "Bid / no-bid"
                                          << "bid_no_bid";
        QTest::newRow("award") << "Award / move to delivery"
                               << "award_move_to_delivery";
        // Underscores at the ends are not trimmed: the opening bracket gives the first, the
        // closing bracket and space give one between them, and the exclamation mark gives the
        // last.
        QTest::newRow("digits kept, ends kept") << "(ISV) 2nd visit!"
                                                << "_isv_2nd_visit_";
        // The accented letter is not folded to a plain e. It joins the space after it in one run,
        // so "Café fit" becomes caf_fit.
        QTest::newRow("accents are outside a-z") << QStringLiteral("Caf\u00e9 fit") << "caf_fit";
    }
    void stepKeys() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(stepKeyFromTitle(title), key);
    }

    // The three layouts: which steps there are, how they are numbered and where the design steps go.
    void layouts_data() {
        QTest::addColumn<std::optional<PreconstructionRouteRow>>("row");
        // Counts the entries in the steps list. The design steps block is not one of them, though
        // it uses up a number.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("designAfter"); // -1: no design steps block
        QTest::addColumn<int>("documentsNumber");
        QTest::addColumn<int>("submittedNumber");
        QTest::addColumn<int>("lastNumber");
        // Without a route row the checklist matches the plain traditional one: twelve steps
        // numbered 1 to 12.
        QTest::newRow("no route row") << std::optional<PreconstructionRouteRow>() << 12 << -1 << 4 << 12 << 12;
        QTest::newRow("traditional, no design")
            << std::optional(routeRow(ProcurementRoute::traditional, false)) << 12 << -1 << 4 << 12 << 12;
        // Still twelve steps, but the design steps block after the third takes number 4. Tender
        // documents moves from 4 to 5 and the last step from 12 to 13.
        QTest::newRow("contractor design on a traditional route")
            << std::optional(routeRow(ProcurementRoute::traditional, true)) << 12 << 3 << 5 << 13 << 13;
        // Two more steps and no block. The design register comes before Tender submitted and moves
        // it from 12 to 13, and the award step follows as 14.
        QTest::newRow("design and build")
            << std::optional(routeRow(ProcurementRoute::designBuild, false)) << 14 << -1 << 4 << 13 << 14;
    }
    void layouts() {
        QFETCH(std::optional<PreconstructionRouteRow>, row);
        QFETCH(int, count);
        QFETCH(int, designAfter);
        QFETCH(int, documentsNumber);
        QFETCH(int, submittedNumber);
        QFETCH(int, lastNumber);
        const PlanningChecklist checklist =
            planningChecklist(planningTender(), planningRoute(row), QList<DesignRecord>());
        QCOMPARE(checklist.steps.size(), count);
        // Turns a missing block into -1 so that it can be compared with the int column.
        QCOMPARE(checklist.designStepsAfter.value_or(-1), designAfter);
        QCOMPARE(stepTitled(checklist, "Tender documents")->number, documentsNumber);
        QCOMPARE(stepTitled(checklist, "Tender submitted")->number, submittedNumber);
        QCOMPARE(checklist.steps.last().number, lastNumber);
        // Bid / no-bid is third in all these layouts, because the design steps only come after it.
        QCOMPARE(stepTitled(checklist, "Bid / no-bid")->number, 3);
        QCOMPARE(stepTitled(checklist, "Bid / no-bid")->stepKey(), QStringLiteral("bid_no_bid"));
        // Numbers climb by one, leaving only the design steps' number out.
        for (qsizetype i = 1; i < checklist.steps.size(); ++i) {
            // designStepsAfter is the number of steps before the block, which is also the index of
            // the first step after it. With a value of 3, step index 2 has number 3 and index 3
            // has number 5, a gap of 2.
            const int gap = checklist.designStepsAfter && i == *checklist.designStepsAfter ? 2 : 1;
            QCOMPARE(checklist.steps.at(i).number, checklist.steps.at(i - 1).number + gap);
        }
    }

    void designAndBuildSteps() {
        const PlanningRoute route = planningRoute(routeRow(ProcurementRoute::designBuild, false));
        const PlanningChecklist estimating = planningChecklist(planningTender(), route, QList<DesignRecord>());
        // Index 6 is the seventh step. It is looked up by position to pin where design and build
        // inserts the register.
        QCOMPARE(estimating.steps.at(6).title, QStringLiteral("Design Management Register"));
        // This step carries a key of its own. One made from the title would be
        // design_management_register.
        QCOMPARE(estimating.steps.at(6).stepKey(), QStringLiteral("design:team"));
        // An empty list means the register was read and holds nothing, so the step asks to be
        // completed.
        QCOMPARE(estimating.steps.at(6).statusLabel, std::optional<QString>(QStringLiteral("To complete")));
        QVERIFY(!estimating.steps.at(6).completed);
        const PlanningStep award = estimating.steps.last();
        QCOMPARE(award.title, QStringLiteral("Award / move to delivery"));
        QCOMPARE(award.stepKey(), QStringLiteral("award_move_to_delivery"));
        QCOMPARE(award.action, PlanningStepAction::award);
        QVERIFY(!award.completed);
        // Winning the tender is what completes the award step. Passing nullopt for the records in
        // the same call checks that an unread register is reported as unavailable, not as empty.
        const PlanningChecklist won = planningChecklist(planningTender(TenderWorkStatus::won), route, std::nullopt);
        QVERIFY(won.steps.last().completed);
        QCOMPARE(won.steps.at(6).statusLabel, std::optional<QString>(QStringLiteral("Progress unavailable")));
    }

    void designRegisterLabel_data() {
        QTest::addColumn<std::optional<QList<DesignRecord>>>("records");
        // A plain literal streamed into a row is read as UTF-8 and stored as a QString, so the
        // column must be QString and the middle dot in the labels survives.
        QTest::addColumn<QString>("label");
        QTest::newRow("not available") << std::optional<QList<DesignRecord>>() << "Progress unavailable";
        QTest::newRow("empty register") << std::optional(QList<DesignRecord>()) << "To complete";
        // Open and revise count as open, while approved, issued and complete do not, which gives 2
        // open out of 5.
        QTest::newRow("two of five still open")
            << std::optional(QList<DesignRecord>{
                   designRecord(DesignRecordStatus::open), designRecord(DesignRecordStatus::approved),
                   designRecord(DesignRecordStatus::revise), designRecord(DesignRecordStatus::issued),
                   designRecord(DesignRecordStatus::complete)})
            << "2 open · 5 records";
        // A withdrawn record is not open but still counts in the total, hence 1 open and 2
        // records.
        QTest::newRow("in review counts as open")
            << std::optional(QList<DesignRecord>{designRecord(DesignRecordStatus::inReview),
                                                 designRecord(DesignRecordStatus::withdrawn)})
            << "1 open · 2 records";
    }
    void designRegisterLabel() {
        QFETCH(std::optional<QList<DesignRecord>>, records);
        QFETCH(QString, label);
        QCOMPARE(designRegisterStatusLabel(records), label);
    }

    // The optional modules marked not required in the workflow map, by status entry or bare key.
    void notRequired_data() {
        QTest::addColumn<QString>("title");
        // The key inserted with the value "na". Blank means the row relies on the bare module key
        // alone.
        QTest::addColumn<QString>("statusKey");
        QTest::addColumn<QString>("bareNote"); // "-": no bare entry
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("team by status, no note") << "Pre-construction team & mobile access"
                                                 << "step:team:status"
                                                 << "-"
                                                 << "Not required";
        // The status entry marks the module and the bare isv entry supplies the note, whose outer
        // spaces are trimmed before it joins the subtitle.
        QTest::newRow("isv by status with a note") << "Initial Site Visit (ISV)"
                                                   << "step:isv:status"
                                                   << "  Site demolished  "
                                                   << "Not required · Site demolished";
        // The bare key's presence alone marks the module not required. A note of only spaces adds
        // nothing to the subtitle.
        QTest::newRow("programme by bare key, blank note") << "Programme of Works"
                                                           << ""
                                                           << "  "
                                                           << "Not required";
        QTest::newRow("labour model by bare key with a note") << "Operations Labour Model"
                                                              << ""
                                                              << "Client provides"
                                                              << "Not required · Client provides";
    }
    void notRequired() {
        QFETCH(QString, title);
        QFETCH(QString, statusKey);
        QFETCH(QString, bareNote);
        QFETCH(QString, subtitle);
        TenderRecord tender = planningTender();
        // Finds the module's key from the start of the title. A title matching none of the three
        // falls through to labour_model, so a row for another module needs its own branch here.
        const QString module = title.startsWith("Pre-construction") ? QStringLiteral("team")
                               : title.startsWith("Initial")        ? QStringLiteral("isv")
                               : title.startsWith("Programme")      ? QStringLiteral("programme")
                                                                    : QStringLiteral("labour_model");
        if (!statusKey.isEmpty())
            tender.workflowExceptions.insert(statusKey, QStringLiteral("na"));
        // A dash inserts nothing, while a blank note still inserts the key. The two must stay
        // distinct, because the key alone changes the result.
        if (bareNote != QLatin1String("-"))
            tender.workflowExceptions.insert(module, bareNote);
        const std::optional<PlanningStep> step =
            stepTitled(planningChecklist(tender, {}, QList<DesignRecord>()), title);
        QVERIFY(step);
        QCOMPARE(step->subtitle, subtitle);
        QVERIFY(step->notRequired);
        // A module that is not required counts as done.
        QVERIFY(step->completed);

        // A status other than "na" leaves the module required, its own test deciding.
        TenderRecord open = planningTender();
        // Builds the same form of key as the rows above, such as step:isv:status, but with a value
        // other than "na".
        open.workflowExceptions.insert(QStringLiteral("step:") + module + QStringLiteral(":status"),
                                       QStringLiteral("open"));
        const std::optional<PlanningStep> required =
            stepTitled(planningChecklist(open, {}, QList<DesignRecord>()), title);
        QVERIFY(!required->notRequired);
        // The base tender has none of these modules done, so a required one stays incomplete.
        QVERIFY(!required->completed);
    }

    void subtitlesFollowTheTender_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("members"); // -1: no team allocated
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("completed");
        QTest::newRow("no team") << "Pre-construction team & mobile access" << -1
                                 << "Allocate the PM, QS, estimator or ISV attendee" << false;
        // One member takes the singular wording, and the next row checks the plural.
        QTest::newRow("one member") << "Pre-construction team & mobile access" << 1
                                    << "1 team member allocated with mobile access" << true;
        QTest::newRow("three members") << "Pre-construction team & mobile access" << 3
                                       << "3 team members allocated with mobile access" << true;
        // The base tender already has a client, so a missing address is enough to keep the step
        // open.
        QTest::newRow("no site address") << "Project information" << -1
                                         << "Complete client, address, proposed delivery manager and dates" << false;
        QTest::newRow("no estimator") << "Estimating" << -1 << "Assign the lead estimator" << false;
        QTest::newRow("health check never done")
            << "Project Health Check" << -1
            << "Track milestones, responsibilities and linked completion through tendering and delivery" << false;
    }
    void subtitlesFollowTheTender() {
        QFETCH(QString, title);
        QFETCH(int, members);
        QFETCH(QString, subtitle);
        QFETCH(bool, completed);
        TenderRecord tender = planningTender();
        // A count of 0 or more means a team is allocated. The -1 rows clear the flag, and the next
        // line raises their count to 0 so that no negative number reaches the checklist.
        tender.teamAllocated = members >= 0;
        tender.teamMemberCount = std::max(members, 0);
        const std::optional<PlanningStep> step =
            stepTitled(planningChecklist(tender, {}, QList<DesignRecord>()), title);
        QCOMPARE(step->subtitle, subtitle);
        QCOMPARE(step->completed, completed);
    }

    // The counterpart of the prompts above: with each field set, the subtitle reports the state
    // instead of asking for it, and the step is complete.
    void fieldsSetOnTheTender() {
        TenderRecord tender = planningTender();
        // The address becomes the subtitle and completes Project information, even though the
        // proposed dates and project manager are still unset.
        tender.siteAddress = QStringLiteral("1 Quay Street");
        tender.estimator = QStringLiteral("Eve Estimator");
        tender.isvCompleted = true;
        tender.programmePrepared = true;
        tender.labourModelPrepared = true;
        // Awaiting approval already completes the bid step, under the wording that no objection
        // has been made.
        tender.bidDecision = BidGateDecision::awaitingApproval;
        const PlanningChecklist checklist = planningChecklist(tender, {}, QList<DesignRecord>());
        const QList<std::pair<QString, QString>> expected{
            {"Project information", "1 Quay Street"},
            {"Bid / no-bid", "Director notified · no objection"},
            {"Initial Site Visit (ISV)", "Open the desktop ISV register and branded reports"},
            {"Estimating", "Lead estimator · Eve Estimator"},
            {"Programme of Works", "Full Pellorin programme · branded PDF ready"},
            {"Operations Labour Model", "Weekly labour model · branded PDF ready"}};
        for (const auto &[title, subtitle] : expected) {
            const std::optional<PlanningStep> step = stepTitled(checklist, title);
            QCOMPARE(step->subtitle, subtitle);
            QVERIFY2(step->completed, qPrintable(title));
        }
        QCOMPARE(stepTitled(checklist, "Project Health Check")->statusLabel,
                 std::optional<QString>(QStringLiteral("Open checklist")));
        // Preparing every module does not submit the tender. The status is still estimating, so
        // this step stays open.
        QVERIFY(!stepTitled(checklist, "Tender submitted")->completed);
    }

    void tenderDocumentsByStatus_data() {
        QTest::addColumn<TenderWorkStatus>("status");
        QTest::addColumn<bool>("received");
        // The three statuses before received leave the documents step open. From received on it is
        // complete, and a lost tender keeps it complete.
        QTest::newRow("decision required") << TenderWorkStatus::decisionRequired << false;
        QTest::newRow("approved to contact") << TenderWorkStatus::approvedToContact << false;
        QTest::newRow("tender requested") << TenderWorkStatus::tenderRequested << false;
        QTest::newRow("received") << TenderWorkStatus::received << true;
        QTest::newRow("internal review") << TenderWorkStatus::internalReview << true;
        QTest::newRow("won") << TenderWorkStatus::won << true;
        QTest::newRow("lost") << TenderWorkStatus::lost << true;
    }
    void tenderDocumentsByStatus() {
        QFETCH(TenderWorkStatus, status);
        QFETCH(bool, received);
        const std::optional<PlanningStep> step =
            stepTitled(planningChecklist(planningTender(status), {}, QList<DesignRecord>()), "Tender documents");
        QCOMPARE(step->subtitle, received ? QStringLiteral("Documents received and controlled")
                                          : QStringLiteral("Request and record tender issue"));
        QCOMPARE(step->completed, received);
        // Of the statuses listed, only internal review is followed by submission, so only it
        // changes the button's wording.
        QCOMPARE(advanceButtonLabel(status), status == TenderWorkStatus::internalReview
                                                 ? QStringLiteral("Submit tender")
                                                 : QStringLiteral("Move to next stage"));
        // Won is at stage 4 and the other rows are at stage 2, lost included. Stage 3 belongs to
        // submitted, which has its own test below.
        const int stage = status == TenderWorkStatus::won ? 4 : 2;
        QCOMPARE(tenderHealthCheckStage(status), stage);
    }

    void healthCheckStageWhenSubmitted() {
        QCOMPARE(tenderHealthCheckStage(TenderWorkStatus::submitted), 3);
        QCOMPARE(advanceButtonLabel(TenderWorkStatus::internalReview), QStringLiteral("Submit tender"));
    }

    // The saves after a planning project's page closed: the held copy, the columns and the journal entry.
    void readBackSaves_data() {
        QTest::addColumn<int>("which"); // 0 ISV read back, 1 ISV by hand, 2 labour model, 3 programme
        QTest::addColumn<bool>("value");
        // The exact columns to be written, so a column added to or dropped from a save fails the
        // comparison.
        QTest::addColumn<QString>("columns");
        // Blank means the save makes no journal entry.
        QTest::addColumn<QString>("eventType");
        QTest::newRow("ISV found") << 0 << true << R"({"initial_site_visit_status":"completed"})"
                                   << "initial_site_visit_completed";
        // Finding no visit writes not_started instead of skipping the save, so an earlier
        // completed status is undone, but nothing goes in the journal.
        QTest::newRow("no ISV") << 0 << false << R"({"initial_site_visit_status":"not_started"})"
                                << "";
        QTest::newRow("ISV by hand") << 1 << true << R"({"initial_site_visit_status":"completed"})"
                                     << "initial_site_visit_completed";
        QTest::newRow("labour model found") << 2 << true << R"({"labour_model_prepared":true})"
                                            << "tender_labour_model_saved";
        QTest::newRow("no labour model") << 2 << false << R"({"labour_model_prepared":false})"
                                         << "";
        // The hand-over date is written as null, not left out, because an omitted column would
        // keep its old value.
        QTest::newRow("programme found, start only")
            << 3 << true
            << R"({"programme_prepared":true,"proposed_handover_date":null,"proposed_start_date":"2027-04-05","tender_programme_source":"blank"})"
            << "tender_programme_saved";
        // Only the flag is written here. The date and source columns are left out and so stay as
        // stored.
        QTest::newRow("no programme") << 3 << false << R"({"programme_prepared":false})"
                                      << "";
    }
    void readBackSaves() {
        QFETCH(int, which);
        QFETCH(bool, value);
        QFETCH(QString, columns);
        QFETCH(QString, eventType);
        TenderRecord tender = planningTender();
        tender.proposedStartDate = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
        tender.proposedHandoverDate = QDateTime(QDate(2027, 9, 1), QTime(0, 0));
        // Starts from the opposite of the expected value, so the check on the held copy passes
        // only if the update changed it.
        tender.isvCompleted = !value;
        TenderUpdate update;
        switch (which) {
        case 0: update = initialSiteVisitUpdate(tender, value); break;
        // Takes no value, since marking a visit by hand can only complete it.
        case 1: update = manualSiteVisitUpdate(tender); break;
        case 2: update = labourModelUpdate(tender, value); break;
        default:
            // Read back prepared: the project's start and no hand-over; not prepared: the tender's own dates.
            update = programmeUpdate(tender, value,
                                     value ? PlanningDates{QDateTime(QDate(2027, 4, 5), QTime(0, 0)), std::nullopt}
                                           : PlanningDates{tender.proposedStartDate, tender.proposedHandoverDate});
        }
        QCOMPARE(plannedColumns(update.columns), columns);
        QCOMPARE(update.eventType, eventType);
        // The summary and the event type come together: both filled or both empty.
        QCOMPARE(update.summary.isEmpty(), eventType.isEmpty());
        switch (which) {
        case 0:
        case 1: QCOMPARE(update.tender.isvCompleted, value); break;
        case 2: QCOMPARE(update.tender.labourModelPrepared, value); break;
        default:
            QCOMPARE(update.tender.programmePrepared, value);
            // Checked for both programme rows, so the held copy names this source whether or not a
            // programme was found.
            QCOMPARE(update.tender.programmeSource,
                     std::optional<QString>(QStringLiteral("Pellorin Programme of Works")));
            if (value) {
                QCOMPARE(update.tender.proposedStartDate->date(), QDate(2027, 4, 5));
                QVERIFY(!update.tender.proposedHandoverDate); // a missing date clears the field
            } else {
                // The tender's own dates were passed in for this row and must come back unchanged.
                QCOMPARE(update.tender.proposedStartDate, tender.proposedStartDate);
                QCOMPARE(update.tender.proposedHandoverDate, tender.proposedHandoverDate);
            }
        }
    }

    void procurementAddress() {
        TenderRecord tender = planningTender();
        // The space and ampersand must be escaped in the address. A bare ampersand would end the
        // value early and the tender would read back as "tender a".
        tender.id = QStringLiteral("tender a&b");
        // A fixed offset of 3600 seconds, one hour ahead of UTC, so the return time differs from
        // London winter time and a lost offset shows.
        tender.returnDate = QDateTime(QDate(2027, 1, 20), QTime(12, 0), QTimeZone(3600));
        const QString address = tenderProcurementAddress(QStringLiteral("planning-a"), tender);
        QVERIFY2(address.startsWith(QStringLiteral("/projects/planning-a/procurement-schedule?")), qPrintable(address));
        const routing::ParsedLocation parsed = routing::parseLocation(address);
        QCOMPARE(parsed.queryValue(QStringLiteral("tender")), std::optional<QString>(tender.id));
        // A missing parameter becomes an empty string, which parses to an invalid date and fails
        // the comparison below.
        const QString returnAt = parsed.queryValue(QStringLiteral("returnAt")).value_or(QString());
        // QDateTime equality compares moments, so 12:00 at one hour ahead equals 11:00 UTC and the
        // address may use either form.
        QCOMPARE(QDateTime::fromString(returnAt, Qt::ISODateWithMs), tender.returnDate);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output must be included here,
// after the definition, or the test won't link.
PELLORIN_TEST_MAIN(TestTenderPlanningRules)
#include "test_tender_planning_rules.moc"
