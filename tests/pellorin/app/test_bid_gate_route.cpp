// A tender's bid gate as a company administrator reaches it in the app, against the test backend: on
// "/pre-construction?tender=<id>" the "Bid / no-bid" step issues the decision pack, which the named
// approver then finds in the dashboard's notifications and opens as its decision review; the same step
// afterwards records the director's response on the tender.

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "model/members/data/auth_repository.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/presentation/bid_gate_dialogs.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "features/preconstruction/presentation/tender_workflow_operations.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/transient_message.h"
#include "async/detach.h"
#include "backend_http.h"
#include "live_backend.h"
#include "routing/router.h"
#include "routing/router_view.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::testing;

namespace {
namespace bidgateroute {

template<typename T = QDialog>
T *visibleDialog(const QString &name) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(top); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

QString messageOn(QWidget *page) {
    TransientMessage *shown = TransientMessage::current(page);
    return shown ? shown->text() : QString();
}

} // namespace bidgateroute
} // namespace

using namespace bidgateroute;

// The planning dashboard's "Bid / no-bid" step, tapped as a user does (away from its status control).
bool pressBidStep(preconstruction::IntelligencePage *page) {
    design::TenderWorkflowRow *row = nullptr;
    if (!waitFor(
            [&] {
                preconstruction::TenderPlanningDashboard *dashboard = page->planningDashboard();
                row = dashboard
                          ? dashboard->findChild<design::TenderWorkflowRow *>(QStringLiteral("planningStep:bid_no_bid"))
                          : nullptr;
                return row && row->row() && row->row()->isVisible() && row->row()->width() > 10;
            },
            "the planning dashboard's bid / no-bid step to show", 10000)) {
        return false;
    }
    QTest::mouseClick(row->row(), Qt::LeftButton, {}, QPoint(24, row->row()->height() / 2));
    return true;
}

class TestBidGateRoute : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    std::unique_ptr<PellorinApp> m_app;
    QString m_tenderId;

    preconstruction::IntelligencePage *openTender() {
        m_app->router()->go(QStringLiteral("/pre-construction?tender=") + m_tenderId);
        preconstruction::IntelligencePage *page = nullptr;
        if (!waitFor(
                [&] {
                    page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage());
                    return page && page->shownBody() == QLatin1String("tender") &&
                           page->controller()->state().selectedTender();
                },
                "the tender's page to open", 15000)) {
            return nullptr;
        }
        return page;
    }
    QJsonObject storedTender() {
        return b
            .get("/rest/v1/intelligence_tenders?select=bid_gate_status,approver_name,workflow_exceptions&id=eq." +
                     m_tenderId,
                 b.serviceKey)
            .rows()
            .first()
            .toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        prepareApplication();
        backend::BackendClient *client = liveProcessClient();
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signUp(true, QStringLiteral("Gate Route Build"), uniqueEmail("gate.route"),
                                       QStringLiteral("Gwen Gatekeeper"), testPassword, QStringLiteral("0700 9")));
        detail::resetAppPlatform(m_dir.filePath("route"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        // The register the dashboard keeps loaded holds its read from before the tender exists, as
        // it does whenever the dashboard's reads win the race with the write below.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app->container().read(preconstructionRegisterTendersProvider(workspace->id)).hasValue(), 30000);
        ExternalTenderInput input;
        input.workspaceId = workspace->id;
        input.name = QStringLiteral("Gate quay");
        input.clientName = QStringLiteral("Harbour Estates");
        input.value = 900000;
        input.returnAt = QDateTime::currentDateTimeUtc().addDays(30);
        input.status = QStringLiteral("estimating");
        input.progress = 0.25;
        // Written through the app's own repository, which tells the register the dashboard keeps
        // loaded: a repository of the test's own would leave that register as read before the write,
        // and the page's first load, reading it, would not find the tender to open.
        const std::shared_ptr<PreconstructionRepository> repository =
            m_app->container().read(preconstructionRepositoryProvider);
        QVERIFY(repository);
        m_tenderId = async::waitForTask(repository->createExternalTender(input)).id;
        QVERIFY(!m_tenderId.isEmpty());
    }
    void cleanupTestCase() {
        m_app.reset();
        detail::resetAppPlatform({});
    }

    // The pack is issued to the administrator as approver; their notifications list it and open its
    // review with the pack's recommendation and approver.
    void aPackIssuedOnThePipelineOpensInTheInbox() {
        preconstruction::IntelligencePage *page = openTender();
        QVERIFY(page);
        const preconstruction::TenderRecord tender = *page->controller()->state().selectedTender();
        QCOMPARE(tender.bidDecision, preconstruction::BidGateDecision::notRequested);
        QVERIFY(pressBidStep(page));
        preconstruction::BidDecisionPackDialog *pack = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (pack = visibleDialog<preconstruction::BidDecisionPackDialog>(QStringLiteral("bidDecisionPackDialog"))),
            10000);
        QCOMPARE(pack->approverChoice()->currentText(), QStringLiteral("Gwen Gatekeeper"));
        for (QCheckBox *declaration : pack->declarations())
            declaration->setChecked(true);
        // A tender without estimator, workstream or site opens with the preparer and scope to write.
        pack->field(preconstruction::BidDecisionPackDialog::preparedBy)
            ->setText(QStringLiteral("Gwen Gatekeeper, director"));
        pack->field(preconstruction::BidDecisionPackDialog::scopeAndProcurement)
            ->setText(QStringLiteral("Fit-out · Harbour quay"));
        pack->issueButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(messageOn(page), QStringLiteral("Formal Bid/No-Bid pack issued to Gwen Gatekeeper."),
                                  10000);
        const QJsonObject stored = storedTender();
        QCOMPARE(stored["bid_gate_status"].toString(), QStringLiteral("awaiting_approval"));
        QCOMPARE(stored["approver_name"].toString(), QStringLiteral("Gwen Gatekeeper"));
        QCOMPARE(page->controller()->state().selectedTender()->bidDecision,
                 preconstruction::BidGateDecision::awaitingApproval);

        m_app->router()->go(QStringLiteral("/dashboard"));
        notifications::BidApprovalNotificationButton *notifications = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notifications = m_app->findChild<notifications::BidApprovalNotificationButton *>()) &&
                                     notifications->isVisible(),
                                 15000);
        notifications->button()->click();
        QDialog *inbox = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((inbox = visibleDialog(QStringLiteral("bidApprovalInbox"))), 10000);
        QPushButton *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = inbox->findChild<QPushButton *>(QStringLiteral("approvalRow"))), 10000);
        row->click();
        QDialog *review = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((review = visibleDialog(QStringLiteral("bidDecisionReviewDialog"))), 10000);
        QCOMPARE(review->findChild<QLabel *>(QStringLiteral("bidPackTitle"))->text(), QStringLiteral("Gate quay"));
        QStringList facts;
        for (QLabel *value : review->findChildren<QLabel *>(QStringLiteral("bidFactValue")))
            facts << value->text();
        QVERIFY2(facts.contains(QStringLiteral("Conditional Bid")) && facts.contains(QStringLiteral("Gwen Gatekeeper")),
                 qPrintable(facts.join(" | ")));
        review->reject();
        QTRY_VERIFY_WITH_TIMEOUT((inbox = visibleDialog(QStringLiteral("bidApprovalInbox"))), 10000);
        inbox->reject();
    }

    // The administrator records the director's support on the page: stored through the gate's own
    // procedure, with the pack's summary shown in the response.
    void theDirectorsResponseIsRecordedOnThePipeline() {
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(300);
        preconstruction::IntelligencePage *page = openTender();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->state().selectedTender()->bidDecision,
                                  preconstruction::BidGateDecision::awaitingApproval, 10000);
        QVERIFY(pressBidStep(page));
        preconstruction::BidGateDialog *response = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (response = visibleDialog<preconstruction::BidGateDialog>(QStringLiteral("bidGateDialog"))), 10000);
        QVERIFY(response->packSummary());
        QVERIFY(response->templateBar());
        for (int i = 0; i < 3; ++i)
            response->questionBoxes().at(i)->setChecked(true);
        response->supportButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(messageOn(page), QStringLiteral("Gate quay: Bid approved recorded."), 10000);
        const QJsonObject stored = storedTender();
        QCOMPARE(stored["bid_gate_status"].toString(), QStringLiteral("bid"));
        QVERIFY(stored["workflow_exceptions"].toObject().contains("bid_director_response"));
    }
};

PELLORIN_TEST_MAIN(TestBidGateRoute)
#include "test_bid_gate_route.moc"
