// The record editor's data path against the test backend: the register's edit command opens the
// editor, RFI evidence goes to file storage at once, a removed file stays until the record is
// saved, and files uploaded in an editor that is cancelled are taken away again.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "model/records/data/project_action_items_repository.h"
#include "features/project_records/presentation/action_edit_dialog.h"
#include "features/project_records/presentation/record_commands.h"
#include "live_backend.h"
#include "register_page_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

namespace {

// The list is a by-value parameter, so the coroutine frame owns its own copy and does not depend
// on the lambda that started it.
QCoro::Task<QList<PickedFile>> scriptedEvidencePick(QList<PickedFile> files) { co_return files; }

// The app's editor over `where`, with the file picker answering `files`.
QCoro::Task<std::optional<ActionEditResult>> editorWithScriptedPick(QWidget *where, ActionEditRequest request,
                                                                    QList<PickedFile> files) {
    // Starts from the standard services and replaces the file picker alone, so upload, save and
    // removal still run for real. A picker window would wait for a person and block the test.
    ActionEditorServices services = ActionEditorServices::standard(where);
    services.pickEvidenceFiles = [files](QWidget *) { return scriptedEvidencePick(files); };
    return showActionEditDialogWith(where, std::move(request.record), std::move(request.linkableTasks),
                                    std::move(request.surveyDrawings), std::move(request.dateFormat),
                                    std::move(services));
}

// Returns null until an editor is on screen, which is why callers poll it with QTRY_VERIFY.
// findChildren does not return the widget it is called on, so the dialog is found through its
// parent. The visibility check passes over a dialog that is closed but not yet deleted.
ActionEditDialog *openEditor() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        for (auto *dialog : widget->findChildren<ActionEditDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
    }
    return nullptr;
}

// The tests share one admin, project and client, set up once in initTestCase(). Each uses a record
// id of its own, so the RFI of one does not affect the other.
class TestRecordEditorLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QTemporaryDir dir;
    QByteArray admin;
    QString adminEmail, workspaceId, projectId;
    std::unique_ptr<backend::BackendClient> client;

    // Reads the row over REST instead of through the app, so the check sees what the database
    // holds. A missing row gives an empty object, whose title is empty, and a polling check then
    // simply tries again.
    QJsonObject storedRecord(const QString &id) {
        const Reply reply = b.get("/rest/v1/project_action_items?id=eq." + id, admin);
        return reply.rows().isEmpty() ? QJsonObject() : reply.rows().first().toObject();
    }
    // A file counts as stored when the admin can fetch it with status 200; any other status counts
    // as absent.
    bool stored(const QString &path) {
        return b.get("/storage/v1/object/commercial-breakdown-attachments/" + path, admin).status == 200;
    }
    // Lists the evidence files the saved journal refers to, in journal order. This is separate
    // from stored(), since a file can exist without being referred to.
    static QStringList evidencePaths(const QJsonObject &row) {
        QStringList paths;
        for (const auto entries = row["client_journal"].toArray(); const QJsonValue &entry : entries) {
            if (entry["type"].toString() == "rfi-evidence") {
                paths << entry["storage_path"].toString();
            }
        }
        return paths;
    }

    // A register harness whose editor picks `files`, and an RFI stored through it.
    struct Bench {
        // Declared before the commands on purpose: members are destroyed in reverse order, and the
        // commands hold a pointer to the harness's host. Holding the harness by pointer also keeps
        // that address valid when a Bench is moved.
        std::unique_ptr<RegisterPageHarness> harness;
        std::unique_ptr<RecordCommands> commands;
        ProjectActionItem rfi;
        Project project;
    };
    Bench bench(const QString &recordId, QList<PickedFile> files) {
        Bench made;
        made.harness = std::make_unique<RegisterPageHarness>(std::make_shared<ClientActionRecordsRemote>(*client));
        backend::BackendClient *raw = client.get();
        // The provider hands out a plain pointer while the test class keeps ownership, so the
        // client has to outlive every bench. cleanupTestCase() releases it after the last test.
        made.harness->container.overrideProvider(
            backendClientProvider, state::Provider<backend::BackendClient *>([raw](state::Ref &) { return raw; }));
        // A child widget counts as visible only when its ancestors are shown, and openEditor()
        // depends on visibility.
        made.harness->host.show();
        const auto repository = made.harness->container.read(projectActionItemsRepositoryProvider);
        ProjectActionItem rfi;
        rfi.id = recordId;
        rfi.projectId = projectId;
        rfi.workspaceId = workspaceId;
        rfi.category = QStringLiteral("RFI");
        rfi.title = QStringLiteral("Door schedule");
        rfi.reference = QStringLiteral("RFI-001");
        rfi.raisedAt = *Instant::parse(QDate::currentDate().toString(Qt::ISODate));
        // The record the repository returns is kept rather than the local one, so the edit starts
        // from what creation produced.
        made.rfi = async::waitForTask(repository->create(rfi));
        made.project.id = projectId;
        made.project.workspaceId = workspaceId;
        RecordCommands::Services services = RecordCommands::Services::standard(&made.harness->host);
        // The files are captured by value because the editor asks for them after bench() has
        // returned.
        services.editRecord = [files](QWidget *where, ActionEditRequest request) {
            return editorWithScriptedPick(where, std::move(request), files);
        };
        made.commands = std::make_unique<RecordCommands>(&made.harness->host, services);
        return made;
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Points the app's platform settings at the temporary folder before the client is made.
        detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("editor.admin");
        QString adminId;
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Eddie Editor"}, {"business_name", "Ed Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        const Reply p = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Ed Yard"}, {"status", "Planned"}}, admin);
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
        client = liveClient(adminEmail);
    }
    // The client goes first, while the platform settings it was made under are still in place.
    void cleanupTestCase() {
        client.reset();
        detail::resetAppPlatform({});
    }

    // Two files uploaded (a third without bytes skipped), one removed and the title changed: the
    // save stores the title and the one entry left, and only then is the removed file deleted.
    void evidenceUploadedRemovedAndSaved() {
        Bench made = bench(QStringLiteral("live-edit-rfi-1"), {{QStringLiteral("spec.pdf"), "%PDF-1.4 spec"},
                                                               {QStringLiteral("empty.pdf"), {}},
                                                               {QStringLiteral("reply.eml"), "From: client"}});
        // The command does not wait for the dialog to close, so the test carries on and polls
        // until the editor appears.
        made.commands->showEditDialog(made.project, made.rfi, {made.rfi});
        ActionEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openEditor()) != nullptr);
        dialog->pickRfiEvidenceFiles();
        // Two, not three, because the empty file is skipped. The long limit allows for real
        // uploads.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state().rfiEvidenceFiles.size(), 2, 30000);
        QStringList paths;
        // The paths are noted before the removal, since the state will then hold only the second
        // entry.
        for (const QCborMap &entry : dialog->state().rfiEvidenceFiles) {
            paths << entry.value(QStringLiteral("storage_path")).toString();
        }
        // The project id and the action- folder are the same shape that isOwnRecordEvidencePath
        // accepts.
        QVERIFY2(paths[0].startsWith(projectId + "/action-"), qPrintable(paths[0]));
        QVERIFY(stored(paths[0]) && stored(paths[1]));

        dialog->removeRfiEvidenceFile(dialog->state().rfiEvidenceFiles.first());
        QVERIFY(stored(paths[0])); // kept until the record is saved
        dialog->findChild<QLineEdit *>(QStringLiteral("edit-title"))->setText(QStringLiteral("Door schedule rev B"));
        dialog->findChild<QPushButton *>(QStringLiteral("edit-save"))->click();

        // The click returns before the save is finished, so the stored title is polled. Once it
        // has changed, the journal of the same row can be read straight away.
        QTRY_COMPARE_WITH_TIMEOUT(storedRecord(made.rfi.id)["title"].toString(), QStringLiteral("Door schedule rev B"),
                                  15000);
        QCOMPARE(evidencePaths(storedRecord(made.rfi.id)), QStringList{paths[1]});
        // The file is deleted after the record is saved, so it needs a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!stored(paths[0]), 15000);
        QVERIFY(stored(paths[1]));
    }

    // Files uploaded in an editor that is then cancelled belong to no record: they are removed, and
    // the record is left as it was.
    void cancelledEditorLeavesNoFiles() {
        Bench made = bench(QStringLiteral("live-edit-rfi-2"), {{QStringLiteral("notes.pdf"), "%PDF-1.4 notes"}});
        made.commands->showEditDialog(made.project, made.rfi, {made.rfi});
        ActionEditDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openEditor()) != nullptr);
        dialog->pickRfiEvidenceFiles();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state().rfiEvidenceFiles.size(), 1, 30000);
        // Read before cancelling, while the dialog and its state still exist.
        const QString path = dialog->state().rfiEvidenceFiles.first().value(QStringLiteral("storage_path")).toString();
        QVERIFY(stored(path));
        // This click does not close the editor by itself: an unsaved upload brings up the question
        // answered below.
        dialog->findChild<QPushButton *>(QStringLiteral("edit-cancel"))->click();
        // An editor holding a new file asks before it discards it.
        const auto discardButton = [] {
            // The question is found by the text of its button, because the test holds no pointer
            // to that window.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                for (QPushButton *button : window->findChildren<QPushButton *>()) {
                    if (button->isVisible() && button->text() == QStringLiteral("Discard")) {
                        return button;
                    }
                }
            }
            // The cast gives both returns the type QPushButton pointer; a bare nullptr would have
            // another type and the lambda's return type could not be deduced.
            return static_cast<QPushButton *>(nullptr);
        };
        QPushButton *discard = nullptr;
        QTRY_VERIFY((discard = discardButton()) != nullptr);
        discard->click();
        QTRY_VERIFY_WITH_TIMEOUT(!stored(path), 15000);
        // The upload put the file in storage without touching the record, so after cancelling
        // there is neither an entry to clear nor a changed title.
        QVERIFY(evidencePaths(storedRecord(made.rfi.id)).isEmpty());
        QCOMPARE(storedRecord(made.rfi.id)["title"].toString(), QStringLiteral("Door schedule"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestRecordEditorLive)
#include "test_record_editor_live.moc"
