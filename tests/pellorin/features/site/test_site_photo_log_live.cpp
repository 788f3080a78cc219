// A photo log batch against the test backend: three photos written with no network route are queued,
// and once the route is back the flush stores them as three records with their batch's tags, each
// under the member's own session.

#include "model/records/data/project_action_items_providers.h"
#include "features/site/data/photo_log_batch.h"

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/platform/app_settings.h"
#include "live_backend.h"
#include "state/provider_scope.h"
#include "store/document_database.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

namespace {

// The member's backend, with a network route the test switches off and on.
class SwitchedRouteRemote : public ClientActionRecordsRemote {
public:
    using ClientActionRecordsRemote::ClientActionRecordsRemote;
    // The test flips this flag directly and networkRoute() reads it on each call, so a change
    // counts from the next time the route is asked for. The answer is never an empty optional.
    bool online = true;
    QCoro::Task<std::optional<bool>> networkRoute() override { co_return std::as_const(online); }
};

// Encodes a 24 x 18 picture in memory as a JPEG data URL. A different colour for each photo keeps
// the three sources of the batch distinct.
QString smallJpeg(QColor colour) {
    QImage image(24, 18, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 70);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

class TestSitePhotoLogLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Holds both the app settings and the queue's database file, so it has to outlive the test
    // function that opens them.
    QTemporaryDir dir;
    QByteArray admin;
    QString adminEmail, workspaceId, projectId;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Point the app platform at the temporary folder before an account or a client exists;
        // cleanupTestCase() undoes this.
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("photolog.admin");
        QString adminId;
        std::tie(admin, adminId) = b.signUp(adminEmail, {{"full_name", "Pia Photo"}, {"business_name", "Photo Build"}});
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // The project is inserted straight over REST, because the photo records need a real
        // project id. Asking for the id in the query makes the reply carry the new row, which is
        // read below.
        const Reply p = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Dock Road"}, {"status", "Planned"}}, admin);
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void offlineBatchLandsAfterTheFlush() {
        auto client = liveClient(adminEmail);
        // The remote is built on the client, which is declared first and so is destroyed after it.
        auto remote = std::make_shared<SwitchedRouteRemote>(*client);
        state::ProviderContainer container;
        const QString folder = dir.path();
        // The container gets the same remote object the test holds, so switching online here
        // reaches the repository under test.
        container.overrideProvider(
            actionRecordsRemoteProvider,
            state::StateProvider<std::shared_ptr<ActionRecordsRemote>>{
                [remote](state::Ref &) -> std::shared_ptr<ActionRecordsRemote> { return remote; }});
        // The queue opens its database in the temporary folder. The folder path is copied into
        // both lambdas, so opening does not depend on a reference to a local.
        container.overrideProvider(
            offlineActionQueueProvider, state::Provider<std::shared_ptr<OfflineActionQueue>>{[folder](state::Ref &) {
                return std::make_shared<OfflineActionQueue>(
                    [folder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                        co_return store::DatabaseFactory(folder).open(QStringLiteral("photo-log-queue.db"), 1);
                    });
            }});
        // Read after both overrides are in place, so that the repository is built on them.
        const auto repository = container.read(projectActionItemsRepositoryProvider);
        QVERIFY(repository);
        async::waitForTask(repository->queue()->initialise());
        auto port = containerSiteNotesPort(container);

        Project project;
        project.id = projectId;
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Dock Road");
        project.siteManagerName = QStringLiteral("Sam Site");
        ProjectActionItem visit;
        visit.id = QStringLiteral("mobile-site-report-1");
        visit.projectId = projectId;
        visit.title = QStringLiteral("Week 2 - Site visit");
        // The second photo has an empty text, so the batch covers photos with and without one.
        const site::PhotoCaptureBatch batch{QStringLiteral("Week 2"),
                                            {{smallJpeg(Qt::red), QStringLiteral("north")},
                                             {smallJpeg(Qt::green), QString()},
                                             {smallJpeg(Qt::blue), QStringLiteral("south")}}};

        remote->online = false;
        // The repository is asked about the route after each flip, so it has met the new answer
        // before the write or flush that follows.
        async::waitForTask(repository->hasNetworkRoute(true));
        const PhotoBatchOutcome outcome = async::waitForTask(writePhotoLogBatch(port, project, batch, visit, {}));
        // Queued photos count as saved: the outcome is 3 although the next check finds no row on
        // the backend.
        QCOMPARE(outcome.saved, 3);
        // This read goes over the test's own HTTP helper, not the switched remote, so it still
        // works while the route is off.
        QCOMPARE(b.get("/rest/v1/project_action_items?project_id=eq." + projectId, admin).rows().size(), 0);

        remote->online = true;
        async::waitForTask(repository->hasNetworkRoute(true));
        QCOMPARE(async::waitForTask(repository->flushPendingWrites(true)), 3);
        // Sorting by reference makes the row order fixed for the comparison with PH-001 to PH-003.
        const QJsonArray rows =
            b.get("/rest/v1/project_action_items?project_id=eq." + projectId + "&order=reference.asc", admin).rows();
        QCOMPARE(rows.size(), 3);
        QStringList references;
        QString session;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            references << row["reference"].toString();
            const QJsonArray tags = row["tags"].toArray();
            QCOMPARE(tags.size(), 5);
            QCOMPARE(tags[0].toString(), QStringLiteral("mobile"));
            QCOMPARE(tags[1].toString(), QStringLiteral("photo-log"));
            QVERIFY(tags[2].toString().startsWith(QStringLiteral("photo-session:")));
            // The first row supplies the session tag and the later rows must repeat it, which
            // shows that the three records belong to one batch.
            if (session.isEmpty()) {
                session = tags[2].toString();
            }
            QCOMPARE(tags[2].toString(), session);
            // The visit's id, mobile-site-report-1, follows the site-report: prefix and ties the
            // photo to that visit.
            QCOMPARE(tags[3].toString(), QStringLiteral("site-report:mobile-site-report-1"));
            QVERIFY(tags[4].toString().startsWith(QStringLiteral("offline-write:create:mobile-photo-log-")));
            QCOMPARE(row["category"].toString(), QStringLiteral("Photo evidence"));
            QCOMPARE(row["photo_urls"].toArray().size(), 1);
        }
        // Three photos queued offline in a project without items still get separate, consecutive
        // references.
        QCOMPARE(references, (QStringList{"PH-001", "PH-002", "PH-003"}));
    }
};

} // namespace

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
PELLORIN_TEST_MAIN(TestSitePhotoLogLive)
#include "test_site_photo_log_live.moc"
