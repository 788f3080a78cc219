// A tender's pre-construction team as an estimator reaches it in the app, against the test backend:
// on "/pre-construction?tender=<id>" the "Pre-construction team & mobile access" step opens the team
// dialog, where the administrator who made the planning project is listed as its primary manager and
// cannot be taken off; a colleague added as quantity surveyor is stored with commercial access, the
// manager's access stays as it was, and the tender counts both; a plan added there is stored as a
// drawing record of the planning project with its image moved into the project's media.

#include "app/pellorin_app.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/tender_planning_dashboard.h"
#include "features/preconstruction/presentation/tender_team_operations.h"
#include "model/records/data/action_records_remote.h"
#include "model/records/data/project_action_items_providers.h"
#include "state/container.h"
#include "live_backend.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/transient_message.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::preconstruction;
using namespace pellorin::testing;

namespace {
namespace tenderteamroute {

// Returns null until a visible dialog of that name exists, so callers can poll it; a hidden dialog
// with the same name is passed over.
QDialog *shownTeamDialog(const QString &name) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible() && dialog->objectName() == name)
            return dialog;
    }
    return nullptr;
}

// An empty string stands for no message on show, which lets a caller poll until the expected text
// turns up.
QString teamMessageOn(QWidget *page) {
    TransientMessage *shown = TransientMessage::current(page);
    return shown ? shown->text() : QString();
}

// The planning dashboard's team step, tapped as a user does (away from its status control).
bool pressTeamStep(preconstruction::IntelligencePage *page) {
    // Looked up afresh on every poll, since the dashboard and its rows may not exist yet; after a
    // successful wait it holds the row that passed the last check.
    design::TenderWorkflowRow *row = nullptr;
    if (!waitFor(
            [&] {
                preconstruction::TenderPlanningDashboard *dashboard = page->planningDashboard();
                row = dashboard ? dashboard->findChild<design::TenderWorkflowRow *>(QStringLiteral("planningStep:team"))
                                : nullptr;
                // A visible row can still lack its final size; waiting for more than 10 pixels of
                // width keeps the click from landing on a row that is not laid out.
                return row && row->row() && row->row()->isVisible() && row->row()->width() > 10;
            },
            "the planning dashboard's team step to show", 15000))
        return false;
    // Clicks 24 pixels from the left edge at half height, which keeps to the row's own area.
    QTest::mouseClick(row->row(), Qt::LeftButton, {}, QPoint(24, row->row()->height() / 2));
    return true;
}

// The records remote of the app, with a network route whatever the test machine's network says.
class RoutedRecordsRemote : public ClientActionRecordsRemote {
public:
    using ClientActionRecordsRemote::ClientActionRecordsRemote;
    // Answers at once with true, so saving the plan does not depend on what the machine reports
    // about its connection.
    QCoro::Task<std::optional<bool>> networkRoute() override { co_return true; }
};

} // namespace tenderteamroute
} // namespace

using namespace tenderteamroute;

// Runs one long scenario over a fixture built once: initTestCase makes the accounts, the tender
// and the running app, and the test then works through the dialog in the order a user would. What
// was saved is read back over HTTP, apart from the app's own state, so a change that only reached
// the screen would be noticed.
class TestTenderTeamRoute : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    // Held by pointer because it can only be built after sign-in and platform setup, and has to go
    // before the platform is reset.
    std::unique_ptr<PellorinApp> m_app;
    // Filled in by initTestCase. The two row values identify workspace memberships, not users; the
    // dialog's row names and the stored assignments both use them.
    QString m_tenderId, m_projectId, m_adminRow, m_colleagueRow;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        prepareApplication();
        const auto [admin, adminId] =
            b.signUp(uniqueEmail("ttr.admin"), {{"full_name", "Ada Admin"}, {"business_name", "Team Route Build"}});
        QVERIFY(!admin.isEmpty());
        const QString workspaceId = b.workspaceOf(admin);
        m_adminRow = b.memberRowOf(adminId);
        const QString estimatorEmail = uniqueEmail("ttr.estimator");
        // Joined as a plain user; this is the account the app signs in with, so the dialog is used
        // by someone other than the project's maker.
        const QString estimatorId = b.join(adminId, workspaceId, estimatorEmail, "Eve Estimator", "user").second;
        const QString colleagueId =
            b.join(adminId, workspaceId, uniqueEmail("ttr.colleague"), "Cal Colleague", "user").second;
        QVERIFY(!estimatorId.isEmpty() && !colleagueId.isEmpty());
        m_colleagueRow = b.memberRowOf(colleagueId);
        // Sent with the administrator's token before the app starts, so the estimator already has
        // the job title when the app first reads the membership.
        QCOMPARE(b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(estimatorId),
                        QJsonObject{{"job_title", "Senior Estimator"}}, admin)
                     .status,
                 200);
        // The administrator's tender, whose planning project they made.
        const Reply made = b.send(
            "POST", "/rest/v1/intelligence_tenders?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"tender_name", "Team quay"}, {"status", "estimating"}}, admin);
        QCOMPARE(made.status, 201);
        m_tenderId = made.rows().first()["id"].toString();
        // Called as the administrator, which makes them the planning project's maker and so its
        // primary manager in the checks below. The reply is a bare JSON string holding the
        // project's id.
        m_projectId = b.rpc("ensure_tender_planning_workspace", {{"p_tender_id", m_tenderId}}, admin).json().toString();
        QVERIFY(!m_projectId.isEmpty());

        backend::BackendClient *client = liveProcessClient();
        // Signing in comes before the app is built, so that it starts with the estimator's session
        // rather than at the sign-in page.
        async::waitForTask(client->auth().signInWithPassword(estimatorEmail, testPassword));
        detail::resetAppPlatform(m_dir.filePath("route"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        // Replaces the records remote before the window shows, ahead of any plan being saved. The
        // previous remote is ignored and a new one is built on the same signed-in client.
        state::updateState(
            m_app->container(), actionRecordsRemoteProvider,
            [client](const std::shared_ptr<ActionRecordsRemote> &) -> std::shared_ptr<ActionRecordsRemote> {
                return std::make_shared<RoutedRecordsRemote>(*client);
            });
        m_app->resize(1280, 900);
        m_app->show();
    }
    void cleanupTestCase() {
        // The app is destroyed first, while the platform state it was started with is still in
        // place.
        m_app.reset();
        detail::resetAppPlatform({});
    }

    void theTeamStepSavesTheTeamAndLeavesTheManager() {
        m_app->router()->go(QStringLiteral("/pre-construction?tender=") + m_tenderId);
        preconstruction::IntelligencePage *page = nullptr;
        // The macro evaluates its condition repeatedly, so the assignment inside it leaves page
        // pointing at the page from the last try. The null check comes first in the condition,
        // which keeps shownBody() from being called on another kind of page.
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage())) &&
                page->shownBody() == QLatin1String("tender"),
            15000);
        // The platform's file picker, played by a stand-in that picks one PNG plan.
        page->teamOperations()->setPlanPicker([](QWidget *) -> QCoro::Task<QList<preconstruction::PendingGaDrawing>> {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(Qt::white);
            QByteArray png;
            QBuffer buffer(&png);
            // The buffer writes straight into png, so the byte array holds the encoded image once
            // save() returns.
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            const QList<preconstruction::PendingGaDrawing> plans{
                preconstruction::imageGaDrawing(QStringLiteral("Ground floor.png"), png)};
            co_return plans;
        });
        QVERIFY(pressTeamStep(page));
        QDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownTeamDialog(QStringLiteral("tenderTeamDialog"))), 15000);

        // Row names end in the membership's id, so the administrator is found without relying on
        // the order of the list.
        QWidget *adminRow = dialog->findChild<QWidget *>(QStringLiteral("teamMember:") + m_adminRow);
        QVERIFY(adminRow);
        QVERIFY(adminRow->findChild<QCheckBox *>(QStringLiteral("teamTick"))->isChecked());
        // Ticked yet disabled: the manager is counted in the team but cannot be removed from it.
        QVERIFY(!adminRow->findChild<QCheckBox *>(QStringLiteral("teamTick"))->isEnabled());
        QCOMPARE(adminRow->findChild<QLabel *>(QStringLiteral("teamScope"))->text(), QStringLiteral("Primary manager"));

        dialog->findChild<QAbstractButton *>(QStringLiteral("addPlans"))->click();
        // The picker is a coroutine, so the plan may be listed some time after the click; saving
        // earlier could leave it out.
        QTRY_VERIFY(dialog->findChild<QWidget *>(QStringLiteral("pendingPlan")));

        QWidget *colleagueRow = dialog->findChild<QWidget *>(QStringLiteral("teamMember:") + m_colleagueRow);
        QVERIFY(colleagueRow);
        colleagueRow->findChild<QCheckBox *>(QStringLiteral("teamTick"))->setChecked(true);
        Dropdown *role = nullptr;
        // The role list is expected only once the member is ticked, and the row may be rebuilt by
        // then, so both are looked up again instead of using the earlier pointer.
        QTRY_VERIFY((colleagueRow = dialog->findChild<QWidget *>(QStringLiteral("teamMember:") + m_colleagueRow)) &&
                    (role = colleagueRow->findChild<Dropdown *>(QStringLiteral("tenderRole"))));
        const int qs = role->box()->findText(QStringLiteral("Quantity Surveyor"));
        role->box()->setCurrentIndex(qs);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to let the dialog take up the role.
        Q_EMIT role->box()->activated(qs);
        dialog->findChild<QAbstractButton *>(QStringLiteral("saveTeamAccess"))->click();
        // This message marks the end of the save; the reads below would otherwise race with it.
        QTRY_COMPARE_WITH_TIMEOUT(teamMessageOn(page), QStringLiteral("Team access and 1 GA drawing updated."), 15000);

        QStringList rows;
        // The array is named in the loop's initialiser so that it outlives the temporary reply
        // while its rows are visited.
        for (const auto assignments =
                 b.get("/rest/v1/"
                       "project_assignments?select=member_id,assignment_scope,notes,can_view_commercial,revoked_at&"
                       "project_id=eq." +
                           m_projectId + "&order=created_at",
                       b.serviceKey)
                     .rows();
             const QJsonValue &value : assignments) {
            const QJsonObject row = value.toObject();
            // Builds one line per assignment: who, scope, notes, commercial access as 1 or 0, and
            // "revoked" if a revocation time is set. For the manager the notes are empty, which
            // leaves two spaces: "admin primary_manager  1".
            rows << (row["member_id"].toString() == m_adminRow ? QStringLiteral("admin")
                                                               : QStringLiteral("colleague")) +
                        " " + row["assignment_scope"].toString() + " " + row["notes"].toString() + " " +
                        QString::number(row["can_view_commercial"].toBool()) +
                        (row["revoked_at"].isNull() ? QString() : QStringLiteral(" revoked"));
        }
        // The rows come ordered by creation, so the manager, assigned along with the planning
        // project, precedes the colleague. Comparing the whole list also rules out duplicate or
        // extra assignments.
        QCOMPARE(rows, (QStringList{"admin primary_manager  1",
                                    "colleague assigned_user Pre-construction role: Quantity Surveyor 1"}));
        const QJsonObject tender =
            b.get("/rest/v1/intelligence_tenders?select=team_allocated,team_member_count&id=eq." + m_tenderId,
                  b.serviceKey)
                .rows()
                .first()
                .toObject();
        QCOMPARE(tender["team_allocated"].toBool(), true);
        QCOMPARE(tender["team_member_count"].toInt(), 2);
        // The page must hold the new count as well, without the tender being opened again.
        QCOMPARE(page->controller()->state().selectedTender()->teamMemberCount, 2);

        const QJsonArray plans =
            b.get("/rest/v1/project_action_items?select=reference,title,tags,photo_urls&project_id=eq." + m_projectId,
                  b.serviceKey)
                .rows();
        // Exactly one record: the single picked plan must not be stored twice.
        QCOMPARE(plans.size(), 1);
        const QJsonObject plan = plans.first().toObject();
        QCOMPARE(plan["reference"].toString(), QStringLiteral("GA-001"));
        // The title is the picked file's name without its extension: "Ground floor.png" gives
        // "Ground floor".
        QCOMPARE(plan["title"].toString(), QStringLiteral("Ground floor"));
        QVERIFY(plan["tags"].toArray().contains(QJsonValue("ga-drawing")));
        const QJsonArray photos = plan["photo_urls"].toArray();
        QCOMPARE(photos.size(), 1);
        // An address starting with "data:" would mean the image is still embedded in the record
        // instead of uploaded; the address is printed if the check fails.
        QVERIFY2(!photos.first().toString().startsWith(QLatin1String("data:")), qPrintable(photos.first().toString()));
    }
};

PELLORIN_TEST_MAIN(TestTenderTeamRoute)
#include "test_tender_team_route.moc"
