// A meeting created offline keeps the notes filed under it once the queue has been sent: the notes
// carry the meeting's creation id, the stored meeting the backend's own id and that creation id in
// its create tag. Records repository over the in-memory backend of the records tests.

#include "../../features/project_records/fake_action_records_remote.h"

#include "async/wait_for.h"
#include "model/records/data/project_action_items_repository.h"
#include "model/records/domain/site_notes.h"
#include "model/records/domain/site_reports.h"
#include "site_record_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include "test_registry.h"

namespace {
namespace meetingflushtest {

using namespace pellorin;
using namespace pellorin::testing;
using namespace pellorin::sitefixtures;
using pellorin::async::waitForTask;

class TestSiteMeetingFlush : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offlineMeetingKeepsItsNotes() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        int stored = 0;
        // The backend gives every stored row an id of its own.
        remote->afterInsert = [remote, &stored] {
            remote->rows.last().insert(QStringLiteral("id"), QStringLiteral("db-%1").arg(++stored));
        };
        remote->route = false;
        auto queue = offlineQueueIn(dir.path());
        auto repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [] {}, [](bool) {});
        Project project = siteNotesProject();
        project.id = QStringLiteral("p-1");

        const site::SiteReportSetup setup{QStringLiteral("5"), QString(), QString(), QStringLiteral("Roof review"),
                                          QDate::currentDate()};
        const ProjectActionItem meeting = waitForTask(
            repository->create(site::siteMeetingReportRecord(project, {}, setup, Instant::now(), std::nullopt)));
        site::SiteNoteDraft draft;
        draft.category = QStringLiteral("Action");
        draft.title = QStringLiteral("Replace the flashing");
        draft.dueDate = QDateTime::currentDateTime().addDays(7);
        const ProjectActionItem note = site::siteNoteRecord(project, {meeting}, meeting.id, draft, Instant::now());
        waitForTask(repository->createWithoutResponse(note));
        QCOMPARE(remote->inserts, 0);

        // Offline, the queued meeting is listed under its creation id with its note.
        QList<ProjectActionItem> listed = waitForTask(repository->listForProject(project.id));
        QCOMPARE(recordIdsOf(site::siteReportItems(listed, site::orderedSiteReports(listed).first())),
                 QStringList{note.id});

        remote->route = true;
        QCOMPARE(waitForTask(repository->flushPendingWrites(true)), 2);
        listed = waitForTask(repository->listForProject(project.id));
        const QList<ProjectActionItem> meetings = site::orderedSiteReports(listed);
        QCOMPARE(meetings.size(), 1);
        QVERIFY(meetings.first().id != meeting.id);
        const QList<ProjectActionItem> notes = site::siteReportItems(listed, meetings.first());
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().title, QStringLiteral("Replace the flashing"));
        // Its own note is never carried forward into it.
        QVERIFY(site::carriedForwardItems(listed, meetings.first()).isEmpty());
    }
};

} // namespace meetingflushtest

using meetingflushtest::TestSiteMeetingFlush;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestSiteMeetingFlush)
#include "test_site_meeting_flush.moc"
