// The design workspace against the test backend, end to end: a design-and-build project's register
// seeded with three suggested items, one issued by an approver in the editor, found in the issued
// view, and the view exported as a PDF that the report export log records.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "core/platform/file_download.h"
#include "event_turns.h"
#include "core/session/auth_state.h"
#include "model/records/domain/design_management_templates.h"
#include "features/design/presentation/design_record_editor.h"
#include "features/design/presentation/design_register_dialogs.h"
#include "features/design/presentation/design_register_row.h"
#include "features/design/presentation/design_register_model.h"
#include "features/design/presentation/design_workspace_page.h"
#include "model/report_log/data/report_log_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "live_backend.h"
#include "shared/kit/buttons.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// One long test walks the whole path, each step building on the stored result of the one before.
// The setup signs in a company administrator, creates the project and hangs a provider container
// on a window, and the page placed in that window works against the backend through the client the
// container supplies.
class TestDesignWorkspaceLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Serves as the app platform's directory during the run and as the place where the exported
    // PDF is written.
    QTemporaryDir dir;
    QString workspaceId, projectId;
    // Declared before the container and the window because members are destroyed in reverse order:
    // the container holds only a raw pointer to this client, so the client has to go last.
    std::unique_ptr<backend::BackendClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(dir.path());
        const QString email = uniqueEmail("dw.admin");
        const QByteArray token =
            b.signUp(email, {{"full_name", "Dana Design"}, {"business_name", "Register Build"}}).first;
        workspaceId = b.workspaceOf(token);
        // Created with the administrator's own token. The client name set here comes back at the
        // end as the recipient in the export log.
        const Reply made = b.send("POST", "/rest/v1/projects?select=id",
                                  QJsonObject{{"workspace_id", workspaceId},
                                              {"project_name", "Quay Library"},
                                              {"client_name", "Quay Council"},
                                              {"procurement_route", "designBuild"}},
                                  token);
        QVERIFY2(made.status == 201, made.body.constData());
        projectId = made.rows().first()["id"].toString();
        client = liveClient(email);
        container = std::make_unique<testing::AppContainer>();
        // The provider hands out a plain pointer and does not own the client, which stays with the
        // test class.
        backend::BackendClient *raw = client.get();
        container->overrideProvider(backendClientProvider,
                                    state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        window = std::make_unique<QWidget>();
        // The layout belongs to the window. The test later adds the page through it, which also
        // makes the page a child of the window.
        new QVBoxLayout(window.get());
        // Attached to the window before a page exists, so the container is in place when the page
        // is added beneath it.
        state::attachProviderContainer(window.get(), container.get());
        window->resize(1280, 900);
        window->show();
    }
    // The window goes first, since its page uses the container, and the container goes before the
    // client it points to.
    void cleanupTestCase() {
        window.reset();
        container.reset();
        detail::resetAppPlatform({});
    }

    void seedIssueFindAndExport() {
        auto *page = new DesignWorkspacePage(DesignWorkspaceOpening{projectId, false, false, std::nullopt});
        window->layout()->addWidget(page);
        auto *add = page->findChild<PellorinButton *>("addRecord");
        // Asks whether the button would show within the page, whatever the state of the window.
        // The register loads from the backend, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(add->isVisibleTo(page), 15000);
        QCOMPARE(page->findChild<QLabel *>("countTag")->text(), QString("0 records"));

        // Three suggested items, ticked one by one.
        auto seeding = page->addSuggestedChecklist();
        // The task started above is kept and not waited for, because the dialog it opens has to be
        // answered by the clicks below.
        SuggestedDesignChecklistDialog *checklist = nullptr;
        // The assignment inside the condition repeats the search on each poll, so the pointer is
        // set as soon as the dialog exists.
        QTRY_VERIFY_WITH_TIMEOUT((checklist = page->findChild<SuggestedDesignChecklistDialog *>()), 15000);
        // Template ids depend only on the project and the template, so the ids worked out here
        // match the boxes in the dialog. The list must outlive the reference taken from it next.
        const QList<DesignRecord> templates = designManagementTemplates(projectId);
        const DesignRecord &issuedTemplate = *std::find_if(
            templates.begin(), templates.end(), [](const auto &r) { return r.kind == DesignRecordKind::deliverable; });
        // The deliverable to be issued is picked first, then the list is filled up to three with
        // the earliest other templates.
        QStringList picks{issuedTemplate.id};
        for (const DesignRecord &candidate : templates) {
            if (picks.size() < 3 && !picks.contains(candidate.id)) {
                picks.append(candidate.id);
            }
        }
        for (const QString &pick : picks) {
            checklist->box(pick)->click();
        }
        QCOMPARE(checklist->selection().size(), 3);
        checklist->addSelectedButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<SuggestedDesignChecklistDialog *>(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(page->visibleRecords().size(), 3, 15000);
        // The model must hold the record before it is dereferenced below. The copy made there
        // stays valid when the register reloads.
        QTRY_VERIFY(page->registerModel()->recordOf(issuedTemplate.id));

        // The approver issues the deliverable in the editor.
        const DesignRecord stored = *page->registerModel()->recordOf(issuedTemplate.id);
        auto editing = page->edit(stored, stored.kind);
        DesignRecordEditor *editor = nullptr;
        QTRY_VERIFY((editor = page->findChild<DesignRecordEditor *>()));
        // findText gives -1 when the entry is missing, so this checks that the status is offered
        // to this user at all.
        QVERIFY2(editor->statusBox()->findText("Issued for construction") >= 0,
                 "a company administrator may issue design information");
        // The details are filled in before the status is chosen and saved. The reference is looked
        // for again in the issued view.
        editor->field("owner")->setText("Ana Architect");
        editor->field("evidence")->setText("https://docs.example.com/transmittal-12");
        editor->field("reference")->setText("A-100");
        editor->field("revision")->setText("C1");
        // Qt sends activated for a user's choice and not for a change made in code, so the signal
        // is emitted by hand.
        Q_EMIT editor->statusBox()->activated(editor->statusBox()->findText("Issued for construction"));
        // Becomes null once the editor is destroyed, whereas the plain pointer would be left
        // dangling. The wait below can therefore end either with the editor closed or with an
        // error text, which the next check then prints.
        QPointer<DesignRecordEditor> open = editor;
        editor->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!open || !open->errorText().isEmpty(), 15000);
        QVERIFY2(!open, open ? qPrintable(open->errorText()) : "");
        // While the record is absent during a reload, the default record stands in, so the poll
        // goes on and does not dereference an empty result.
        QTRY_COMPARE_WITH_TIMEOUT(page->registerModel()->recordOf(issuedTemplate.id).value_or(DesignRecord()).status,
                                  DesignRecordStatus::issued, 15000);

        // The issued view lists it alone.
        page->setIssuedView(true);
        // One of the three seeded records remains, since the other two were never issued.
        QTRY_COMPARE_WITH_TIMEOUT(page->visibleRecords().size(), 1, 15000);
        QCOMPARE(page->visibleRecords().first().id, issuedTemplate.id);
        QCOMPARE(page->visibleRecords().first().reference, QString("A-100"));
        // The issued view offers no way to add records, unlike the working view where the same
        // button was visible.
        QVERIFY(!page->findChild<PellorinButton *>("addRecord")->isVisibleTo(page));

        // Exported: the file is written and the issue is in the export log.
        const QString target = dir.filePath("register.pdf");
        // Bound before the export is clicked, so the fixed path is returned in place of asking the
        // user. The path is captured by value because the chooser runs later.
        bindPort(*container, downloadSaveLocationPort,
                 SaveLocationChooser([target](QString, QString) -> QCoro::Task<std::optional<QString>> {
                     co_return std::optional<QString>(target);
                 }));
        page->findChild<PellorinButton *>("exportView")->click();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 45000);
        QFile pdf(target);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes are the standard PDF signature, so an empty file or an error text
        // saved under this name would fail.
        QVERIFY(pdf.read(5) == "%PDF-");
        QList<ReportExportLogEntry> log;
        // Reads the log again on each poll, because the entry may reach the backend after the file
        // is already on disk.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(log = async::waitForTask(loadReportExportLog(container->read(reportExportRemoteProvider), projectId)))
                 .isEmpty(),
            15000);
        QCOMPARE(log.first().reportType, QString("Design Management Register"));
        QCOMPARE(log.first().reference, QString("team"));
        QCOMPARE(log.first().issuedTo, QString("Quay Council"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDesignWorkspaceLive)
#include "test_design_workspace_live.moc"
