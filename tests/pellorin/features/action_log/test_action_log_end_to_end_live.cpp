// A manager's pass through the portfolio log against the test backend, through the app's own
// providers and the page as a person drives it: the log shows two projects and a lead, a lead
// follow-up is saved, a design record is closed, a commercial action is added and the view it then
// shows is built as the portfolio review PDF. Each step is checked in the database, not in the page.

#include "action_log_fixtures.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/file_download.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/presentation/global_design_action_log_page.h"
#include "features/action_log/presentation/project_action_dialog.h"
#include "core/session/auth_state.h"
#include "live_backend.h"
#include "pdf_readback.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::testing;
using namespace pellorin::actionlog_testing;

namespace {

class TestActionLogEndToEndLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString workspaceId, managerEmail, managerId, quayId, millId, leadId;
    const QString designId = QStringLiteral("e2e-fire-strategy");
    const QString millActionRowId = log_types::actionRowId(QStringLiteral("e2e-mill-scaffold"));

    QString createProject(const QString &name) {
        const Reply r = b.send("POST", "/rest/v1/projects",
                               QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}}, b.serviceKey);
        return r.status == 201 ? r.rows().first()["id"].toString() : QString();
    }
    QJsonArray rowsOf(const QString &query) { return b.get("/rest/v1/" + query, b.serviceKey).rows(); }

    // The row the page shows for `id`, as laid out now.
    static std::optional<DesignRecord> shownRow(const GlobalDesignActionLogPage *page, const QString &id) {
        for (const DesignActionGroup &group : page->view().groups) {
            for (const DesignRecord &row : group.allRows()) {
                if (row.id == id) {
                    return row;
                }
            }
        }
        return std::nullopt;
    }

    // The groups and row ids laid out now, for a failure's message.
    static QString shownGroups(const GlobalDesignActionLogPage *page) {
        QStringList groups;
        for (const DesignActionGroup &group : page->view().groups) {
            QStringList ids;
            for (const DesignRecord &row : group.allRows()) {
                ids << row.id;
            }
            groups << group.project.projectName + ": " + ids.join(", ");
        }
        return groups.join("; ");
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        const QString adminEmail = uniqueEmail("e2e.admin");
        managerEmail = uniqueEmail("e2e.manager");
        const auto [adminToken, adminId] =
            b.signUp(adminEmail, {{"full_name", "Ada Admin"}, {"business_name", "Quay Build"}});
        workspaceId = b.workspaceOf(adminToken);
        managerId = b.join(adminId, workspaceId, managerEmail, "Mia Manager", "manager").second;
        QVERIFY(!workspaceId.isEmpty() && !managerId.isEmpty());
        // The member's name, which the log shows as the lead's owner.
        const Reply named = b.send("PATCH", "/rest/v1/workspace_members?id=eq." + b.memberRowOf(managerId),
                                   QJsonObject{{"display_name", "Mia Manager"}}, b.serviceKey);
        QVERIFY2(named.status == 200, named.body.constData());
        quayId = createProject("Quay House");
        millId = createProject("Mill Yard");
        QVERIFY(!quayId.isEmpty() && !millId.isEmpty());
        const Reply record = b.send("POST", "/rest/v1/project_design_records",
                                    QJsonObject{{"id", designId},
                                                {"project_id", quayId},
                                                {"kind", "deliverable"},
                                                {"title", "Fire strategy"},
                                                {"owner", "Sam Designer"},
                                                {"status", "open"},
                                                {"due_date", QDate::currentDate().addDays(3).toString(Qt::ISODate)}},
                                    b.serviceKey);
        QVERIFY2(record.status == 201, record.body.constData());
        const Reply action = b.send("POST", "/rest/v1/project_action_items",
                                    QJsonObject{{"id", "e2e-mill-scaffold"},
                                                {"project_id", millId},
                                                {"source", "Project Action Log"},
                                                {"title", "Confirm scaffold design"},
                                                {"owner_name", "Sam Scaffold"},
                                                {"due_at", QDate::currentDate().addDays(2).toString(Qt::ISODate)}},
                                    b.serviceKey);
        QVERIFY2(action.status == 201, action.body.constData());
        // The lead's follow-up is the manager's and due with its tender, so the log's default view
        // (dated and assigned rows) shows it.
        const Reply lead = b.send(
            "POST", "/rest/v1/intelligence_opportunities?select=id",
            QJsonObject{{"workspace_id", workspaceId},
                        {"canonical_name", "Harbour Lofts"},
                        {"origin", "manual_client"},
                        {"next_action", "Call the client"},
                        {"owner_member_id", b.memberRowOf(managerId)},
                        {"expected_tender_at", QDateTime::currentDateTimeUtc().addDays(5).toString(Qt::ISODate)}},
            b.serviceKey);
        QVERIFY2(lead.status == 201, lead.body.constData());
        leadId = lead.rows().first()["id"].toString();
    }

    void managerWorksThroughThePortfolioLog() {
        auto client = liveClient(managerEmail);
        backend::BackendClient *raw = client.get();
        testing::AppContainer container;
        container.overrideProvider(backendClientProvider,
                                   state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        QWidget window;
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
        auto *page = new GlobalDesignActionLogPage(std::nullopt);
        window.layout()->addWidget(page);
        window.show();

        // Two projects and the lead, each in its own group.
        const QString leadRowId = log_types::leadRowId(leadId);
        QTRY_VERIFY2_WITH_TIMEOUT(shownRow(page, designId) && shownRow(page, leadRowId) &&
                                      shownRow(page, millActionRowId),
                                  qPrintable(shownGroups(page)), 20000);
        QStringList projects;
        for (const DesignActionGroup &group : page->view().groups) {
            if (!group.leadAction) {
                projects << group.project.projectName;
            }
        }
        projects.sort();
        QCOMPARE(projects, (QStringList{"Mill Yard", "Quay House"}));
        QCOMPARE(shownRow(page, leadRowId)->currentUpdate, QString("Call the client"));

        // The lead's follow-up: one journal entry in the manager's name, and the lead's next action.
        const DesignRecord leadRow = *shownRow(page, leadRowId);
        QVERIFY(async::waitForTask(page->save(leadRow, QJsonObject{{"current_update", "Quote sent"}})));
        const QJsonArray journal =
            rowsOf("intelligence_pursuit_activities?select=summary,created_by&opportunity_id=eq." + leadId);
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal.first()["summary"].toString(), QString("Quote sent"));
        QCOMPARE(journal.first()["created_by"].toString(), managerId);
        QCOMPARE(
            rowsOf("intelligence_opportunities?select=next_action&id=eq." + leadId).first()["next_action"].toString(),
            QString("Quote sent"));
        QTRY_COMPARE_WITH_TIMEOUT(shownRow(page, leadRowId).value_or(DesignRecord()).currentUpdate,
                                  QString("Quote sent"), 20000);

        // The design record closed from the log, under the version the page read.
        const DesignRecord designRow = *shownRow(page, designId);
        QCOMPARE(designRow.version, 1);
        QVERIFY(async::waitForTask(page->save(designRow, QJsonObject{{"status", "complete"}})));
        const QJsonObject closed =
            rowsOf("project_design_records?select=status,version&id=eq." + designId).first().toObject();
        QCOMPARE(closed["status"].toString(), QString("complete"));
        QCOMPARE(closed["version"].toInteger(), 2);

        // A commercial action added to Quay House through the add dialog.
        auto adding = page->addAction();
        ProjectActionDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<ProjectActionDialog *>()));
        const int quay = dialog->groupBox()->findText("Quay House", Qt::MatchContains);
        QVERIFY(quay >= 0);
        dialog->chooseGroup(quay);
        dialog->chooseArea(QStringLiteral("Commercial"));
        dialog->actionField()->setText(QStringLiteral("Price the change to the roof"));
        auto submitting = dialog->submit();
        QTRY_VERIFY_WITH_TIMEOUT(submitting.isReady() && adding.isReady(), 20000);
        const QJsonArray added = rowsOf("project_action_items?select=title,project_id,workspace_id&title=eq.Price%"
                                        "20the%20change%20to%20the%20roof");
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()["project_id"].toString(), quayId);
        QCOMPARE(added.first()["workspace_id"].toString(), workspaceId);

        // The view exported through the page's own button: a PDF naming both projects and the lead,
        // from the groups the page shows after its writes, written where the save panel points.
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("review.pdf"));
        QString suggested;
        bindPort(container, downloadSaveLocationPort,
                 SaveLocationChooser([&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
                     suggested = fileName;
                     co_return std::optional<QString>(target);
                 }));
        const auto buttonNamed = [page](const QString &text) -> QPushButton * {
            for (QPushButton *button : page->findChildren<QPushButton *>()) {
                if (QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) {
                    return button;
                }
            }
            return nullptr;
        };
        QPushButton *filters = buttonNamed(QStringLiteral("Filters & export"));
        QVERIFY(filters);
        QTest::mouseClick(filters, Qt::LeftButton);
        QPushButton *exportButton = buttonNamed(QStringLiteral("Export this view"));
        QVERIFY(exportButton && exportButton->isVisible() && exportButton->isEnabled());
        QTest::mouseClick(exportButton, Qt::LeftButton);
        // The button is disabled while the PDF is built and saved, and usable again once it is.
        QTRY_VERIFY_WITH_TIMEOUT(!suggested.isEmpty() && QFile::exists(target) &&
                                     buttonNamed(QStringLiteral("Export this view"))->isEnabled(),
                                 30000);
        QVERIFY(suggested.startsWith("Pellorin-portfolio-review-"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        const QString text = pdfPageTexts(bytes).join(QLatin1Char('\n'));
        QVERIFY2(text.contains("Quay House") && text.contains("Mill Yard") && text.contains("Harbour Lofts"),
                 qPrintable(text.left(400)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestActionLogEndToEndLive)
#include "test_action_log_end_to_end_live.moc"
