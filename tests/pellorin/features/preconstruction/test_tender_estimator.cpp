// A tender's lead estimator: the rules (which estimator the dialog starts on, what allocating one
// writes, the bid-approved tender moved to estimating) and the "Estimating" step of the planning
// dashboard as a user drives it, with and without an active estimator.

#include "pipeline_fixtures.h"
#include "pipeline_page_driving.h"

#include "fake_navigation.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/preconstruction/domain/tender_estimator.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"

#include "tender_test_types.h"
#include "test_registry.h"
#include "condition_wait.h"

#include <QComboBox>
#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::intelligence_testing;

namespace {
namespace tenderestimatortest {

// Takes the fixtures' member and sets only the job title. With two of these in the registers, the
// estimating step opens the assign dialog instead of the one that reports no estimator.
WorkspaceMember estimatorMember(const QString &id, const QString &name) {
    WorkspaceMember m = member(id, name);
    m.jobTitle = QStringLiteral("Senior Estimator");
    return m;
}

// The defaults serve the preselection test, which does not vary status or bid; the allocation test
// passes both.
TenderRecord allocationTender(TenderWorkStatus status = TenderWorkStatus::received,
                              BidGateDecision bid = BidGateDecision::notRequested) {
    TenderRecord tender;
    tender.id = tenderA;
    tender.name = QStringLiteral("Quay offices");
    tender.status = status;
    tender.bidDecision = bid;
    // An entry that has nothing to do with the estimator, there so that allocation can show it
    // adds its own key without dropping others.
    tender.workflowExceptions.insert(QStringLiteral("bid_decision_pack"), QStringLiteral("{}"));
    return tender;
}

// Clicks the estimating step once it can really be clicked. The pointers live outside the lambda
// so that the last lookup is still at hand for the click.
void tapEstimating(IntelligencePage *page) {
    TenderPlanningDashboard *dashboard = nullptr;
    design::TenderWorkflowRow *row = nullptr;
    PELLORIN_WAIT_FOR(
        [&] {
            // Dashboard and step are looked up afresh on each check, as neither needs to exist
            // when the wait starts.
            dashboard = page->planningDashboard();
            row = dashboard
                      ? dashboard->findChild<design::TenderWorkflowRow *>(QStringLiteral("planningStep:estimating"))
                      : nullptr;
            // Being visible is not enough: the width shows that the row has been laid out, so that
            // the click position is worked out from a real size.
            return row && row->row() && row->row()->isVisible() && row->row()->width() > 10;
        },
        "the planning dashboard's estimating step to show", 3000);
    QTest::mouseClick(row->row(), Qt::LeftButton, {}, QPoint(24, row->row()->height() / 2));
}

} // namespace tenderestimatortest
} // namespace

using namespace tenderestimatortest;

class TestTenderEstimator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected number is an index into the three estimators of the test: Ada 0, Bo 1, Cal 2.
    void preselection_data() {
        QTest::addColumn<QString>("memberId"); // the workflow entry; "" for none
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("expected");
        QTest::newRow("by member id") << "m-e2"
                                      << "" << 1;
        // The id names Bo and the stored name names Ada. The id has no priority: the list is
        // searched in order for a member matching either, so Ada at 0 wins.
        QTest::newRow("id and name differ: the first either names") << "m-e2"
                                                                    << "Ada Estimator" << 0;
        QTest::newRow("by name, member id missing") << ""
                                                    << "Cal Estimator" << 2;
        // Stored details that match nobody give the first estimator, just as if nothing were
        // stored.
        QTest::newRow("neither: the first") << "m-gone"
                                            << "Nobody" << 0;
        QTest::newRow("nothing stored: the first") << ""
                                                   << "" << 0;
    }
    void preselection() {
        QFETCH(QString, memberId);
        QFETCH(QString, storedName);
        QFETCH(int, expected);
        const QList<WorkspaceMember> estimators{estimatorMember("m-e1", "Ada Estimator"),
                                                estimatorMember("m-e2", "Bo Estimator"),
                                                estimatorMember("m-e3", "Cal Estimator")};
        TenderRecord tender = allocationTender();
        // An empty column means that the entry is missing, so it is not inserted as empty text;
        // the name below is treated the same way.
        if (!memberId.isEmpty())
            tender.workflowExceptions.insert(QStringLiteral("lead_estimator_member_id"), memberId);
        if (!storedName.isEmpty())
            tender.estimator = storedName;
        QCOMPARE(preselectedEstimator(tender, estimators), qsizetype(expected));
        // With no estimators there is no first one to fall back to, and the index is -1. A caller
        // has to check for it before using it on the list.
        QCOMPARE(preselectedEstimator(tender, {}), qsizetype(-1));
    }

    // The bid decision alone decides whether the status moves. With an approved bid both statuses
    // tried become estimating, even internal review, which lies further along; with the other
    // decisions the status stays as it was.
    void allocation_data() {
        QTest::addColumn<TenderWorkStatus>("status");
        QTest::addColumn<BidGateDecision>("bid");
        QTest::addColumn<TenderWorkStatus>("expected");
        QTest::newRow("bid, received") << TenderWorkStatus::received << BidGateDecision::bid
                                       << TenderWorkStatus::estimating;
        QTest::newRow("bid, further along")
            << TenderWorkStatus::internalReview << BidGateDecision::bid << TenderWorkStatus::estimating;
        QTest::newRow("awaiting approval keeps it")
            << TenderWorkStatus::tenderRequested << BidGateDecision::awaitingApproval
            << TenderWorkStatus::tenderRequested;
        QTest::newRow("not asked keeps it")
            << TenderWorkStatus::received << BidGateDecision::notRequested << TenderWorkStatus::received;
        QTest::newRow("no bid keeps it") << TenderWorkStatus::internalReview << BidGateDecision::noBid
                                         << TenderWorkStatus::internalReview;
    }
    void allocation() {
        QFETCH(TenderWorkStatus, status);
        QFETCH(BidGateDecision, bid);
        QFETCH(TenderWorkStatus, expected);
        const TenderRecord tender = allocationTender(status, bid);
        const TenderUpdate update = estimatorAllocation(tender, estimatorMember("m-e2", "Bo Estimator"));
        QCOMPARE(update.tender.status, expected);
        QCOMPARE(update.tender.estimator, std::optional<QString>(QStringLiteral("Bo Estimator")));
        // The member's id goes into the workflow entries and the name into the estimator field;
        // preselectedEstimator reads both back the next time the dialog opens.
        QCOMPARE(update.tender.workflowExceptions.value("lead_estimator_member_id"), QStringLiteral("m-e2"));
        QCOMPARE(update.tender.workflowExceptions.value("bid_decision_pack"), QStringLiteral("{}")); // kept
        QCOMPARE(update.columns.value("lead_estimator_name").toString(), QStringLiteral("Bo Estimator"));
        // The status column is written even when it does not change, as in the rows that keep it.
        QCOMPARE(update.columns.value("status").toString(), tenderStatusDatabaseValue(expected));
        QCOMPARE(update.eventType, QStringLiteral("estimator_allocated"));
        QCOMPARE(update.summary, QStringLiteral("Bo Estimator allocated as lead estimator."));
        QCOMPARE(estimatorAllocatedMessage(tender, estimatorMember("m-e2", "Bo Estimator")),
                 QStringLiteral("Bo Estimator allocated to Quay offices."));
    }

    // Without an active estimator the step offers Team Access instead.
    void noEstimatorLeadsToTeamAccess_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("open team access") << true;
        QTest::newRow("cancel") << false;
    }
    void noEstimatorLeadsToTeamAccess() {
        QFETCH(bool, open);
        LivePage live({}, true);
        testing::FakeNavigation navigation;
        // The current navigation is global and points to a local object here, so it is set back to
        // null at the end, before that object is destroyed.
        AppNavigation::setCurrent(&navigation);
        live.records->holdReads = false;
        live.settle();
        live.page->controller()->openTender(tenderA);
        tapEstimating(live.page);
        auto *dialog = awaitDialog(QStringLiteral("noEstimatorDialog"));
        QVERIFY(dialog);
        // Only one of the two dialogs may open; the assign dialog would have nobody to offer.
        QVERIFY(!shownDialog(QStringLiteral("assignEstimatorDialog")));
        if (open)
            press(dialog, "openTeamAccess");
        else
            dialog->reject();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        // Opening Team Access navigates exactly once and cancelling not at all. Neither may write
        // anything to the tender.
        QCOMPARE(navigation.log, open ? QStringList{"go /team-access"} : QStringList());
        QVERIFY(live.records->updates.isEmpty());
        AppNavigation::setCurrent(nullptr);
    }

    // With estimators: the dialog starts on the stored one, and the chosen one is saved and said.
    void assigningAnEstimator_data() {
        // A pick of -1 leaves the dialog on its preselected estimator; 0 chooses the first in the
        // list.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pick");
        QTest::newRow("the preselected one") << "assignEstimator" << -1;
        QTest::newRow("another one") << "assignEstimator" << 0;
        QTest::newRow("team access instead") << "openTeamAccess" << -1;
    }
    void assigningAnEstimator() {
        QFETCH(QString, button);
        QFETCH(int, pick);
        LivePage live({}, true);
        testing::FakeNavigation navigation;
        AppNavigation::setCurrent(&navigation);
        live.records->registers.members << estimatorMember("m-e1", "Ada Estimator")
                                        << estimatorMember("m-e2", "Bo Estimator");
        // No member id is stored, so Bo can only be preselected by name. Internal review with an
        // approved bid is the case in which allocation must change the status, which the saved
        // update shows as "estimating".
        QJsonObject row{{"id", tenderA},
                        {"tender_name", "Quay offices"},
                        {"status", "internal_review"},
                        {"bid_gate_status", "bid"},
                        {"client_name", "Harbour Estates"},
                        {"tender_value", 1500000},
                        {"planning_project_id", "planning-a"},
                        {"lead_estimator_name", "Bo Estimator"}};
        // The row and the members are put in place before reads are let through and the page
        // settles, so that the page is filled from them.
        live.records->registers.tenders[0] = TenderRegisterRow::fromRow(row);
        live.records->holdReads = false;
        live.settle();
        live.page->controller()->openTender(tenderA);
        tapEstimating(live.page);
        auto *dialog = awaitDialog(QStringLiteral("assignEstimatorDialog"));
        QVERIFY(dialog);
        QComboBox *box = child<Dropdown>(dialog, "leadEstimator")->box();
        // Bo is second in the list, which shows that the box follows the stored name and does not
        // simply start on its first entry.
        QCOMPARE(box->currentText(), QStringLiteral("Bo Estimator"));
        if (pick >= 0)
            box->setCurrentIndex(pick);
        press(dialog, button);
        // Leaving for Team Access drops the choice in the box: nothing is saved, so the checks on
        // the saved update are skipped.
        if (button == QLatin1String("openTeamAccess")) {
            QTRY_COMPARE(navigation.log, QStringList{"go /team-access"});
            QVERIFY(live.records->updates.isEmpty());
            AppNavigation::setCurrent(nullptr);
            return;
        }
        const QString chosen = pick == 0 ? QStringLiteral("Ada Estimator") : QStringLiteral("Bo Estimator");
        const QString chosenId = pick == 0 ? QStringLiteral("m-e1") : QStringLiteral("m-e2");
        // The save finishes some time after the press. Waiting for exactly one update also makes
        // the calls to first() below valid.
        QTRY_COMPARE(live.records->updates.size(), 1);
        QCOMPARE(live.records->updates.first().value("lead_estimator_name").toString(), chosen);
        QCOMPARE(live.records->updates.first().value("status").toString(), QStringLiteral("estimating"));
        // The workflow entries are not sent as a whole column. The member id travels as a patch
        // that sets its key, checked below.
        QVERIFY(!live.records->updates.first().contains("workflow_exceptions"));
        QVERIFY(live.records->patches.first());
        QCOMPARE(live.records->patches.first()->set.value("lead_estimator_member_id"), chosenId);
        // The message names the chosen estimator, so after another pick it must say Ada although
        // the tender was loaded with Bo.
        QTRY_COMPARE(shownMessage(live.page), chosen + QStringLiteral(" allocated to Quay offices."));
        AppNavigation::setCurrent(nullptr);
    }
};

PELLORIN_TEST_MAIN(TestTenderEstimator)
#include "test_tender_estimator.moc"
