// A drawing and a snag pinned on it, both written with no network route: after the flush the
// stored drawing carries its creation id, and the snag, which holds the drawing's local id, finds
// it, counts on it and gets its plan snapshot from the stored picture.

#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/drawing_identity.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_snag_record.h"
#include "features/site/data/site_notes_port.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/snag_plan_snapshot.h"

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
#include "picture_data.h"

namespace {
namespace drawingslivetest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;

// Only the answer about the network route is replaced; the other requests stay those of the real
// client. One object can therefore go offline and back online in mid-test and still write to the
// backend.
class DrawingRouteRemote : public ClientActionRecordsRemote {
public:
    using ClientActionRecordsRemote::ClientActionRecordsRemote;
    bool online = true;
    // Both answers are engaged optionals: false means that there is known to be no route, which is
    // not the same as nullopt.
    QCoro::Task<std::optional<bool>> networkRoute() override { co_return std::as_const(online); }
};

// Returned as a data URL in a string, not as raw bytes, because that is how the picture travels
// inside the drawing record.
QString planPng() { return testing::imageDataUrl(testing::pictureBytes(QSize(400, 300), Qt::white)); }

class TestSiteDrawingsLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Holds the app platform's files and the queue's database, and is deleted with the test
    // object.
    QTemporaryDir dir;
    // Session token from the sign-up, passed with the raw requests that go round the repository.
    QByteArray admin;
    QString adminEmail, workspaceId, projectId;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        pellorin::detail::resetAppPlatform(dir.path());
        adminEmail = uniqueEmail("drawings.admin");
        QString adminId;
        std::tie(admin, adminId) =
            b.signUp(adminEmail, {{"full_name", "Dee Drawing"}, {"business_name", "Plan Build"}});
        // A failed check in initTestCase stops QtTest from running the test itself, so the test
        // can rely on the account and project below.
        QVERIFY(!admin.isEmpty());
        workspaceId = b.workspaceOf(admin);
        // The project is made by a direct request, so it already has its backend id before the
        // test goes offline. Only the two records under test go through the queue.
        const Reply p = b.send(
            "POST", "/rest/v1/projects?select=id",
            QJsonObject{{"workspace_id", workspaceId}, {"project_name", "Quay Street"}, {"status", "Planned"}}, admin);
        // Returns at once on any other status, so first() below is not called on the rows of a
        // refused request.
        QCOMPARE(p.status, 201);
        projectId = p.rows().first()["id"].toString();
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void snagOnAnOfflineDrawingFindsItAfterTheFlush() {
        auto client = liveClient(adminEmail);
        // The override captures this same instance, so setting online here changes what the
        // repository is told later.
        auto remote = std::make_shared<DrawingRouteRemote>(*client);
        state::ProviderContainer container;
        const QString folder = dir.path();
        container.overrideProvider(
            actionRecordsRemoteProvider,
            state::StateProvider<std::shared_ptr<ActionRecordsRemote>>{
                [remote](state::Ref &) -> std::shared_ptr<ActionRecordsRemote> { return remote; }});
        container.overrideProvider(
            offlineActionQueueProvider, state::Provider<std::shared_ptr<OfflineActionQueue>>{[folder](state::Ref &) {
                // The queue is handed a function that opens its database, not an open one. The
                // file lies in the test's own folder, so no writes from elsewhere are waiting in
                // it.
                return std::make_shared<OfflineActionQueue>(
                    [folder]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                        co_return store::DatabaseFactory(folder).open(QStringLiteral("drawings-queue.db"), 1);
                    });
            }});
        const auto repository = container.read(projectActionItemsRepositoryProvider);
        QVERIFY(repository);
        async::waitForTask(repository->queue()->initialise());
        // Built from the same container, so what the port creates ends up in the queue that the
        // repository flushes below.
        auto port = containerSiteNotesPort(container);

        Project project;
        project.id = projectId;
        project.workspaceId = workspaceId;
        project.projectName = QStringLiteral("Quay Street");

        // Changing the flag tells the repository nothing by itself, so it is asked for its route
        // straight after, here and again before the flush.
        remote->online = false;
        async::waitForTask(repository->hasNetworkRoute(true));
        const ProjectActionItem drawing = async::waitForTask(
            port->create(site::newDrawingRecord(site::DrawingLibraryKind::FloorPlans, project,
                                                site::PickedDrawing{QStringLiteral("Ground floor"), planPng()},
                                                QStringLiteral("DRG-001"), Instant::now())));
        const QString localId = drawing.id;
        // The id was given on the device; the snag is pinned to it before any backend id exists.
        QVERIFY(localId.startsWith(QLatin1String("mobile-project-drawing-")));

        records::MobileSnagMeta meta;
        meta.listTitle = QStringLiteral("Level 1");
        // The local id is written twice, here and in linkedCommercialReference below, as the snag
        // has no other id to name its drawing by.
        meta.drawingId = localId;
        meta.drawingTitle = QStringLiteral("Ground floor");
        meta.location = QPointF(0.5, 0.5);
        ProjectActionItem snag;
        snag.id = QStringLiteral("mobile-snag-") + QString::number(Instant::now().utcMicroseconds());
        snag.projectId = projectId;
        snag.workspaceId = workspaceId;
        snag.reference = QStringLiteral("SG-001");
        snag.category = QStringLiteral("Snag");
        snag.source = QStringLiteral("Level 1");
        snag.title = QStringLiteral("Chipped skirting");
        snag.status = QStringLiteral("Open");
        snag.tags = {QStringLiteral("mobile"), QStringLiteral("snag-list")};
        snag.linkedCommercialReference = localId;
        // The journal's one entry carries the list title, drawing and location as JSON;
        // snagMetaFor reads them back at the end.
        snag.clientJournal = {meta.toJson()};
        async::waitForTask(port->create(snag));
        // Asked of the backend directly, because the repository could answer with its own pending
        // records. No rows means that both creates were held back.
        QCOMPARE(b.get("/rest/v1/project_action_items?project_id=eq." + projectId, admin).rows().size(), 0);

        remote->online = true;
        async::waitForTask(repository->hasNetworkRoute(true));
        // One write for the drawing and one for the snag.
        QCOMPARE(async::waitForTask(repository->flushPendingWrites(true)), 2);

        const QList<ProjectActionItem> stored = async::waitForTask(repository->listForProject(projectId));
        QCOMPARE(stored.size(), 2);
        // Found by kind, since neither the order of the list nor the drawing's id after the flush
        // is assumed. The iterators point into stored, which must stay unchanged while they are
        // used.
        const auto storedDrawing = std::find_if(stored.cbegin(), stored.cend(),
                                                [](const ProjectActionItem &r) { return records::isDrawingItem(r); });
        const auto storedSnag = std::find_if(stored.cbegin(), stored.cend(),
                                             [](const ProjectActionItem &r) { return records::isSnagItem(r); });
        QVERIFY(storedDrawing != stored.cend() && storedSnag != stored.cend());
        // The stored drawing carries the id it was created under; the snag holds that id.
        QVERIFY(records::creationIdsOf(*storedDrawing).contains(localId));
        // The flush does not rewrite the snag's reference. The link holds because the drawing
        // remembers its creation id, so dropping that id would orphan the snag.
        QCOMPARE(records::heldDrawingId(*storedSnag), std::optional<QString>(localId));
        QVERIFY(site::snagUsesDrawing(*storedSnag, *storedDrawing));
        // The list searched also contains the drawing itself, which must not be counted as its own
        // link.
        QCOMPARE(site::linkedDrawingCount(site::DrawingLibraryKind::FloorPlans, *storedDrawing, stored), 1);
        QCOMPARE(records::drawingNamedBy(stored, localId, records::DrawingNaming::ByIdentity)->id, storedDrawing->id);

        // The stored drawing's picture, loaded as the screens load it, gives the snag its snapshot.
        const QList<ProjectActionItem> resolved = async::waitForTask(repository->resolveMediaForExport(stored));
        // The snag comes from the list as stored and the picture from the resolved one, so the
        // snapshot can only be taken from the drawing.
        const ProjectActionItem withSnapshot = site::mobileSnagWithPlanSnapshot(*storedSnag, resolved);
        const records::MobileSnagMeta read = records::snagMetaFor(withSnapshot);
        QVERIFY(read.planImage && read.planImage->startsWith(QLatin1String("data:image/jpeg;base64,")));
        // The location set on the snag comes back unchanged as the marker on the snapshot.
        QCOMPARE(read.planMarker, std::optional<QPointF>(QPointF(0.5, 0.5)));
        QCOMPARE(read.drawingId, std::optional<QString>(localId));
    }
};

} // namespace drawingslivetest

using drawingslivetest::TestSiteDrawingsLive;

} // namespace

PELLORIN_TEST_MAIN(TestSiteDrawingsLive)
#include "test_site_drawings_live.moc"
