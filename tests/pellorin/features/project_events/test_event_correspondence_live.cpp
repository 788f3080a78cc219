// Correspondence files against the test backend: the bucket refuses what is not a PDF and a name
// with a backslash; the repository refuses, before asking, a path of another shape and, for a
// caller acting for one project, a path of another project the same user may open; the potential-event
// dialog stores a new event's PDF under its "new-" folder and removes a dropped one only after its save.

#include "live_backend.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "shared/kit/form_fields.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "features/project_events/presentation/early_warning_notice_dialog.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::project_events;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Starts with the PDF signature and is uploaded unchanged, so downloads can be compared with it
// byte for byte.
const QByteArray letterPdf = "%PDF-1.4\n% letter\n";

// Any failure gives false, whether the file is gone, access is refused or the backend can't be
// reached. A false result says something only after the same path has been read successfully.
bool readable(ProjectEventCorrespondenceRepository &files, const QString &path, const QString &projectId) {
    try {
        waitForTask(files.downloadPdf(path, projectId));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

class TestEventCorrespondenceLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QByteArray admin;
    QString adminId, adminEmail, workspaceId;
    std::unique_ptr<backend::BackendClient> client;

    // An empty id means the project was not created. Callers don't check it, so a failure here
    // shows up later as a path without its project part.
    QString newProject(const char *name) {
        const Reply p =
            b.send("POST", "/rest/v1/projects?select=id",
                   QJsonObject{{"workspace_id", workspaceId}, {"project_name", name}, {"status", "Planned"}}, admin);
        return p.status == 201 ? p.rows().first()["id"].toString() : QString();
    }
    // Goes straight to the bucket and past the repository, whose own path check would otherwise
    // refuse first and hide what the bucket does.
    bool stores(const QString &path, const QByteArray &bytes, const QString &type) {
        backend::StorageBucket bucket = client->storage().from(QString::fromLatin1(projectEventCorrespondenceBucket));
        try {
            waitForTask(bucket.upload(path, bytes, type, false));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        adminEmail = uniqueEmail("letters.admin");
        std::tie(admin, adminId) =
            b.signUp(adminEmail, {{"full_name", "Les Admin"}, {"business_name", "Letters Build"}});
        // A failed check in initTestCase keeps the tests below from running, so none of them
        // starts without a signed-in user.
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // Signed in as the same user that creates projects over HTTP, so both routes act with the
        // same rights.
        client = liveClient(adminEmail);
    }

    void theBucketKeepsPdfsOnly() {
        const QString projectId = newProject("Bucket Yard");
        // The accepted upload is the yardstick: it shows that the refusals below come from the
        // type or the name and not from the project or the sign-in.
        QVERIFY(stores(projectId + "/e1/1-letter.pdf", letterPdf, "application/pdf"));
        QVERIFY(!stores(projectId + "/e1/2-notes.txt", "plain notes", "text/plain"));
        // Bytes and type are those of the accepted file; only the backslash differs, once in the
        // folder and once, in the next line, in the file name.
        QVERIFY(!stores(projectId + "/e1\\..\\x/3-letter.pdf", letterPdf, "application/pdf"));
        QVERIFY(!stores(projectId + "/e1/4-a\\b.pdf", letterPdf, "application/pdf"));
    }

    void theRepositoryKeepsToItsProject() {
        const QString mine = newProject("Mine Yard");
        const QString other = newProject("Other Yard");
        ProjectEventCorrespondenceRepository files(*client);
        const QString own = waitForTask(files.uploadPdf(letterPdf, "e1", "Letter.pdf", mine));
        const QString elsewhere = waitForTask(files.uploadPdf(letterPdf, "e2", "Letter.pdf", other));
        QCOMPARE(waitForTask(files.downloadPdf(own, mine)), letterPdf);
        // The same user may open both projects, but a caller acting for one reaches only its own.
        QVERIFY_THROWS_EXCEPTION(CorrespondencePathError, waitForTask(files.downloadPdf(elsewhere, mine)));
        // One foreign path refuses the whole list, and before anything is removed: the project's
        // own file comes first in the list, yet the downloads below still find it.
        QVERIFY_THROWS_EXCEPTION(CorrespondencePathError, waitForTask(files.deleteFiles({own, elsewhere}, mine)));
        // With no project given, only the shape of the path is checked, so the same call reaches
        // files of both projects.
        QCOMPARE(waitForTask(files.downloadPdf(own)), letterPdf); // nothing was removed
        QCOMPARE(waitForTask(files.downloadPdf(elsewhere)), letterPdf);
        // The paths try a parent step in place of the folder, a parent step before the project,
        // one folder too many, and backslashes around a parent step.
        for (const QString &bad : {mine + "/../" + elsewhere.section('/', 2), QString("../" + own),
                                   mine + "/e1/x/y.pdf", mine + "/e1\\..\\e2/1-Letter.pdf"}) {
            QVERIFY_THROWS_EXCEPTION(CorrespondencePathError, waitForTask(files.downloadPdf(bad)));
        }
        // A blank entry is passed over instead of refusing the list, so the real path beside it is
        // still removed.
        waitForTask(files.deleteFiles({" ", own}, mine));
        // Any exception will do here: the path is well formed and belongs to the project, so the
        // failure comes from the file being gone, not from the path check.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitForTask(files.downloadPdf(own, mine)));
        QCOMPARE(waitForTask(files.downloadPdf(elsewhere, other)), letterPdf);
    }

    // A new potential event stores its PDF under its "new-" folder; the PDF taken off it is removed
    // from storage once the save has completed.
    void aNewPotentialEventKeepsItsPdfUntilSaved() {
        const QString projectId = newProject("Event Yard");
        ProjectEventCorrespondenceRepository files(*client);
        EarlyWarningNoticeServices services;
        services.pickFiles = [](QWidget *) -> QCoro::Task<QList<PickedCorrespondence>> {
            co_return QList<PickedCorrespondence>{PickedCorrespondence{"Letter.pdf", letterPdf}};
        };
        // This and the next callback hold files by reference, so it must outlive the dialog that
        // calls them.
        services.uploadPdf = [&files](QByteArray bytes, QString folder, QString name, QString project) {
            return files.uploadPdf(std::move(bytes), folder, name, project);
        };
        services.deleteFiles = [&files](QStringList paths, QString project) {
            return files.deleteFiles(paths, project);
        };
        EarlyWarningNoticeRequest request;
        request.project.id = projectId;
        request.project.projectName = "Event Yard";
        int saves = 0;
        // Stands in for the real save: it counts the calls and hands the record back unchanged, so
        // no event is stored in the backend.
        request.save = [&saves](ProjectActionItem record) -> QCoro::Task<ProjectActionItem> {
            ++saves;
            co_return record;
        };
        QWidget window;
        // The window owns the dialog. It is declared after files and saves, so it is destroyed
        // before them and takes the dialog along while its callbacks are still valid.
        auto *dialog = new EarlyWarningNoticeDialog(&window, request, services);
        waitForTask(dialog->uploadCorrespondence());
        QCOMPARE(dialog->form().attachments.size(), 1);
        const QString path = dialog->form().attachments.first().storagePath;
        // The event isn't saved yet, so its folder is the provisional record id beginning with
        // "new-".
        QVERIFY(path.startsWith(projectId + "/" + dialog->recordId() + "/"));
        QVERIFY(dialog->recordId().startsWith("new-"));
        QCOMPARE(waitForTask(files.downloadPdf(path, projectId)), letterPdf);

        // Takes the file off the form only. If it were deleted at once, closing the dialog without
        // saving would leave an event pointing at a file that no longer exists.
        dialog->removeCorrespondence(path);
        QVERIFY(readable(files, path, projectId)); // still stored
        // These texts are filled in before the save is asked for; the count below shows that it
        // went through.
        for (const char *name : {"brief", "description", "impact", "mitigation"}) {
            dialog->findChild<TextField *>(name)->setText("Stated.");
        }
        waitForTask(dialog->save());
        QTRY_COMPARE(saves, 1);
        // The removal may finish after save() does, so the check polls; each try is a real
        // download.
        QTRY_VERIFY(!readable(files, path, projectId));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestEventCorrespondenceLive)
#include "test_event_correspondence_live.moc"
