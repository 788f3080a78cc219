// The records repository over an in-memory backend: offline queueing and the overlay, guarded
// saves with re-basing, the flush, deletes, photo uploads and hydration, and the record order.

#include "fake_action_records_remote.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "model/records/data/project_action_items_repository.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

const QByteArray repoPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// Blocks until the task is done and hands back its result. A failure inside the task comes out
// here as an exception, which the throwing checks and the catch in the delete test depend on.
template<typename T>
T await(QCoro::Task<T> task) {
    return async::waitForTask(std::move(task));
}

// Builds the inline form in which a record carries a photo before it is stored and after it is
// read back.
QString pngUrl(const QByteArray &bytes = repoPng) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The workspace is fixed to "w-1", which is why a flush limited to another workspace finds nothing
// to send.
ProjectActionItem draft(const QString &id, const QString &title = QStringLiteral("Pour slab"),
                        const QString &project = QStringLiteral("p-1")) {
    ProjectActionItem record;
    record.id = id;
    record.projectId = project;
    record.workspaceId = QStringLiteral("w-1");
    record.title = title;
    return record;
}

// A repository over a fake backend, with its own queue file and a count of change callbacks.
struct RepositoryRig {
    // Declared before the queue so that it is destroyed after it: members go in reverse order, and
    // the folder holds the queue's file.
    QTemporaryDir dir;
    std::shared_ptr<FakeActionRecordsRemote> remote = std::make_shared<FakeActionRecordsRemote>();
    std::shared_ptr<OfflineActionQueue> queue;
    std::shared_ptr<ProjectActionItemsRepository> repository;
    int changes = 0;
    // Stays empty until the repository first reports on its media, so "not reported" differs from
    // false.
    std::optional<bool> mediaUnavailable;

    // The queue is made once, here, and not in rebuild(), so waiting writes outlast a change of
    // repository.
    RepositoryRig() {
        const QString folder = dir.path();
        queue = offlineQueueIn(folder);
        rebuild();
    }
    // A new repository forgets the route it last saw, so the fake's route counts at once.
    void goOffline() {
        remote->route = false;
        rebuild();
    }
    // The callbacks capture this rig's address, so the rig must stay where it was built for as
    // long as the repository is in use.
    void rebuild() {
        repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [this] { ++changes; }, [this](bool flag) { mediaUnavailable = flag; });
    }
    // Reads the server row directly, without queued edits laid over it or photos loaded. The row
    // must exist, as the result of the lookup is dereferenced unchecked.
    ProjectActionItem stored(const QString &id) { return ProjectActionItem::fromJson(*remote->row(id)); }
};

class TestRecordsRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follows one record from an offline create, through an edit that is merged into it, to the
    // flush that inserts it. The route can be set directly here because the repository has not
    // asked for it yet.
    void savesOfflineAndShowsTheDraftUntilTheServerHasIt() {
        RepositoryRig rig;
        rig.remote->route = false;
        const ProjectActionItem queued = await(rig.repository->create(draft("a-1", "pour  slab.")));
        // The title is tidied before it is queued: the double space is collapsed, the first letter
        // raised and the full stop dropped.
        QCOMPARE(queued.title, QStringLiteral("Pour slab"));
        QCOMPARE(rig.remote->inserts, 0);
        QCOMPARE(rig.changes, 1);
        QCOMPARE(await(rig.repository->listForProject("p-1")).size(), 1);
        QCOMPARE(await(rig.repository->listForProject("p-2")).size(), 0);

        // An edit while the create waits joins the create, even once the network is back.
        rig.remote->route = true;
        ProjectActionItem edit = queued.editedCopy();
        edit.status = QStringLiteral("In review");
        await(rig.repository->update(edit));
        // Sending the edit as an update would fail, since the server has no such row yet. It
        // changes the queued create instead, so one write is still pending and it carries the new
        // status.
        QCOMPARE(rig.remote->updates, 0);
        QCOMPARE(rig.queue->pendingCount(), 1);
        QCOMPARE(rig.queue->pendingWrites().first().item.status, QStringLiteral("In review"));

        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 1);
        QCOMPARE(rig.remote->inserts, 1);
        QCOMPARE(rig.queue->pendingCount(), 0);
        const QList<ProjectActionItem> listed = await(rig.repository->listForProject("p-1"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().status, QStringLiteral("In review"));
        // The tag names the queued write and stays on the saved row. A later attempt can recognise
        // by it that the create already arrived.
        QVERIFY(listed.first().tags.contains("offline-write:create:a-1"));
    }

    // Covers an insert that succeeded although its answer did not arrive. Sending the create again
    // must not make a second row.
    void aCreateWhoseAnswerWasLostIsFoundByItsTag() {
        RepositoryRig rig;
        // The hook runs once the row is stored, so the server has the record while the repository
        // sees a timeout and queues the create.
        rig.remote->afterInsert = [] { throw async::TimeoutError(QStringLiteral("Saving the record timed out.")); };
        const ProjectActionItem queued = await(rig.repository->create(draft("a-1")));
        QCOMPARE(rig.queue->pendingCount(), 1);
        QCOMPARE(rig.remote->rows.size(), 1);
        // The server row is shown once, not beside its queued copy.
        QCOMPARE(await(rig.repository->listForProject("p-1")).size(), 1);

        rig.remote->afterInsert = nullptr;
        ProjectActionItem edit = queued.editedCopy();
        edit.title = QStringLiteral("Pour slab two");
        rig.goOffline();
        await(rig.repository->update(edit));
        // The queued create now holds the edited title. The flush finds the tagged row and brings
        // it up to date: the insert count stays at 1, yet the stored title changes.
        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 1);
        QCOMPARE(rig.remote->inserts, 1);
        QCOMPARE(rig.remote->rows.size(), 1);
        QCOMPARE(rig.stored("a-1").title, QStringLiteral("Pour slab two"));
    }

    // An update is tried three times in all. With two lost races the third try succeeds; with
    // three there is no try left and the edit is queued.
    void conflictsAreRebasedThenQueued_data() {
        QTest::addColumn<int>("otherSaves");
        QTest::addColumn<bool>("queued");
        QTest::newRow("one lost race") << 1 << false;
        QTest::newRow("two lost races") << 2 << false;
        QTest::newRow("three lost races") << 3 << true;
    }
    void conflictsAreRebasedThenQueued() {
        QFETCH(int, otherSaves);
        QFETCH(bool, queued);
        RepositoryRig rig;
        const ProjectActionItem stored = await(rig.repository->create(draft("a-1")));
        int raced = 0;
        // Runs just before the update reaches the row and changes it as another user would, so the
        // guard no longer matches. It stops after the wanted number of races.
        rig.remote->before = [&](const QString &call) {
            if (call == QLatin1String("update") && raced < otherSaves) {
                ++raced;
                rig.remote->otherSave("a-1",
                                      {{"status", QStringLiteral("Closed")}, {"priority", QString::number(raced)}});
            }
        };
        ProjectActionItem edit = stored.editedCopy();
        edit.title = QStringLiteral("Mine");
        const ProjectActionItem saved = await(rig.repository->update(edit));
        // The caller gets its own title back in either case; only the stored row tells whether the
        // edit was sent or queued.
        QCOMPARE(saved.title, QStringLiteral("Mine"));
        QCOMPARE(rig.queue->pendingCount(), queued ? 1 : 0);
        QCOMPARE(rig.stored("a-1").title, queued ? QStringLiteral("Pour slab") : QStringLiteral("Mine"));
        if (!queued) {
            // Re-basing keeps the other user's columns and lays just the edited title over them.
            // After two races the priority is "2", so the last re-base started from the newest
            // row.
            QCOMPARE(saved.status, QStringLiteral("Closed"));
            QCOMPARE(saved.priority, QString::number(otherSaves));
        } else {
            rig.remote->before = nullptr;
            // The queued edit is re-based in the same way when it is flushed: the title becomes
            // "Mine" and the other user's "Closed" remains.
            QCOMPARE(await(rig.repository->flushPendingWrites(true)), 1);
            QCOMPARE(rig.stored("a-1").title, QStringLiteral("Mine"));
            QCOMPARE(rig.stored("a-1").status, QStringLiteral("Closed"));
        }
    }

    // Six edits of one user and one of another pass through several flushes. Each count depends on
    // what the flush before it left behind, so the order of the steps matters.
    void flushSendsFourOldestOfTheUsersWritesAndStopsOnPassingFailures() {
        RepositoryRig rig;
        for (int i = 1; i <= 6; ++i) {
            await(rig.repository->create(draft(QStringLiteral("a-%1").arg(i))));
        }
        rig.goOffline();
        for (int i = 1; i <= 6; ++i) {
            ProjectActionItem edit = rig.stored(QStringLiteral("a-%1").arg(i)).editedCopy();
            edit.title = QStringLiteral("Edited %1").arg(i);
            await(rig.repository->update(edit));
        }
        ProjectActionItem foreign = rig.stored("a-1").editedCopy();
        foreign.title = QStringLiteral("Someone else's");
        // Put straight into the queue because the repository writes for its own user. It targets
        // a-1 as well, so sending it by mistake would show in that record's title.
        await(rig.queue->enqueueUpdate(foreign, QStringLiteral("user-2")));
        QCOMPARE(rig.queue->pendingCount(), 7);

        QCOMPARE(await(rig.repository->flushPendingWrites(false)), 0); // no route, not forced
        // Forcing skips the route check but not the workspace filter: all the drafts belong to
        // "w-1", so nothing is sent.
        QCOMPARE(await(rig.repository->flushPendingWrites(true, QStringLiteral("w-other"))), 0);

        // A passing failure on the second write stops the flush; later writes stay untouched.
        int calls = 0;
        // A queued update reads its record before writing, so the second select belongs to a-2.
        // The counter moves on selects alone, because && stops at the first false operand.
        rig.remote->before = [&](const QString &call) {
            if (call == QLatin1String("select") && ++calls == 2) {
                throw backend::NetworkError(backend::NetworkError::Kind::ConnectionClosed, "Connection closed");
            }
        };
        // Only a-1 was sent. a-2 has one failed attempt on record, and a-3 shows none because the
        // flush ended before reaching it.
        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 1);
        QCOMPARE(rig.queue->find("user-1", "update:a-2")->attempts, 1);
        QCOMPARE(rig.queue->find("user-1", "update:a-2")->lastFailure, std::optional(ActionWriteFailure::network));
        QCOMPARE(rig.queue->find("user-1", "update:a-3")->attempts, 0);

        // A refused write is marked and the flush goes on; at most four per flush.
        calls = 0;
        rig.remote->before = [&](const QString &call) {
            if (call == QLatin1String("update") && ++calls == 1) {
                throw backend::PostgrestError("23514", "check violated", {}, {}, 400);
            }
        };
        // Five writes are left, a-2 to a-6, and this flush takes the oldest four. a-2 is refused,
        // while a-3, a-4 and a-5 are sent, which gives 3.
        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 3);
        QCOMPARE(rig.queue->find("user-1", "update:a-2")->attempts, 2);
        QCOMPARE(rig.queue->find("user-1", "update:a-2")->lastFailure, std::optional(ActionWriteFailure::other));
        rig.remote->before = nullptr;
        // Sends a-2, which stayed queued after its refusal, and a-6, which was beyond the limit of
        // four.
        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 2);
        QCOMPARE(rig.queue->pendingWritesOf("user-1").size(), 0);
        QCOMPARE(rig.queue->pendingCount(), 1); // the other user's write waits for them
        QCOMPARE(rig.stored("a-1").title, QStringLiteral("Edited 1"));
        QCOMPARE(rig.stored("a-6").title, QStringLiteral("Edited 6"));
    }

    // An edit must not be lost silently when its record is deleted elsewhere, nor may it bring the
    // record back.
    void aQueuedEditOfAVanishedRecordStaysQueued() {
        RepositoryRig rig;
        await(rig.repository->create(draft("a-1")));
        rig.goOffline();
        ProjectActionItem edit = rig.stored("a-1").editedCopy();
        edit.title = QStringLiteral("Gone soon");
        await(rig.repository->update(edit));
        // The list shows the queued edit laid over the newest server copy.
        rig.remote->otherSave("a-1", {{"status", QStringLiteral("Closed")}});
        const ProjectActionItem shown = await(rig.repository->listForProject("p-1")).first();
        QCOMPARE(shown.title, QStringLiteral("Gone soon"));
        QCOMPARE(shown.status, QStringLiteral("Closed"));
        rig.remote->rows.clear();
        // Nothing counts as sent. The write stays in the queue with a message that tells the user
        // why.
        QCOMPARE(await(rig.repository->flushPendingWrites(true)), 0);
        QCOMPARE(rig.queue->pendingCount(), 1);
        QCOMPARE(rig.queue->pendingWrites().first().lastError,
                 std::optional<QString>(QString::fromLatin1(recordNoLongerAvailableMessage)));
        // A queued update is shown on top of a server row. With the row gone there is nothing to
        // lay it over, so the list is empty although the write still waits.
        QVERIFY(await(rig.repository->listForProject("p-1")).isEmpty());
    }

    void deletesCheckTheirRecords() {
        RepositoryRig rig;
        for (const char *id : {"a-1", "a-2", "a-3"}) {
            await(rig.repository->create(draft(QString::fromLatin1(id))));
        }
        // Turns the outcome into text: the message of an AppError, or an empty string when the
        // delete went through. Any other exception leaves the lambda and fails the test.
        const auto message = [&](QList<ProjectActionItem> records) {
            try {
                await(rig.repository->deleteRecordsForProject("p-1", records));
                return QString();
            } catch (const AppError &error) {
                return error.message();
            }
        };
        // One record from another project is enough to refuse the whole group.
        QCOMPARE(message({rig.stored("a-1"), draft("x", "x", "p-2")}),
                 QStringLiteral("All records must belong to the selected project."));
        rig.goOffline();
        ProjectActionItem edit = rig.stored("a-3").editedCopy();
        edit.title = QStringLiteral("pending");
        await(rig.repository->update(edit));
        // A group delete is refused while one of its records has an unsent edit, in contrast to
        // the single delete at the end of this test.
        QCOMPARE(message({rig.stored("a-3")}), QStringLiteral("Sync pending edits before deleting these records."));
        const ProjectActionItem first = rig.stored("a-1");
        rig.remote->rows.removeIf([](const QJsonObject &r) { return r.value("id") == QStringLiteral("a-2"); });
        // a-2 has just gone from the server and a-1 is listed twice. The repeated entry must not
        // make up for the missing row.
        QCOMPARE(message({first, draft("a-2"), first}),
                 QStringLiteral("Some records were unavailable or deletion was not permitted."));
        // All or none: the record still there is kept with the group.
        QVERIFY(rig.remote->row("a-1"));
        // An empty list is accepted as nothing to do, not reported as an error.
        QCOMPARE(message({}), QString());

        // A single delete drops the record's queued write.
        await(rig.repository->deleteForProject("a-3", "p-1"));
        QCOMPARE(rig.queue->pendingCount(), 0);
    }

    // Inline photos are replaced by storage references on save and turned back into inline data on
    // read. The same image is uploaded once, however often the record uses it.
    void photosAreStoredOnceUnderTheirProject() {
        RepositoryRig rig;
        const QString png = pngUrl();
        const QString gif =
            QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(QByteArray("GIF89a").toBase64());
        ProjectActionItem record = draft("a-1");
        // Two usable images, one of them repeated, then two malformed entries: one has no comma,
        // the other has a body that is not base64.
        record.photoUrls = {png, gif, png, QStringLiteral("data:image/png;base64"),
                            QStringLiteral("data:image/png;base64,%%%")};
        QCborMap entry;
        entry.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        entry.insert(QStringLiteral("completion_photos"), QCborArray{png});
        record.clientJournal = {entry};
        const ProjectActionItem stored = await(rig.repository->create(record));

        // The PNG occurs three times, twice in the photo list and once in the journal, but is
        // uploaded once. With the GIF that makes two uploads; the malformed entries add none.
        QCOMPARE(rig.remote->uploadedPaths.size(), 2);
        QCOMPARE(rig.remote->uploadedTypes, (QStringList{"image/png", "image/gif"}));
        static const QRegularExpression pathShape(QStringLiteral("^p-1/mobile-evidence/\\d+-\\d+\\.(png|jpg)$"));
        for (const QString &path : rig.remote->uploadedPaths) {
            QVERIFY2(pathShape.match(path).hasMatch(), qPrintable(path));
        }
        // The GIF keeps its own content type but is stored under a .jpg name, which is why it
        // comes back as JPEG when read.
        QVERIFY(rig.remote->uploadedPaths.at(1).endsWith(".jpg"));
        const QJsonArray rowPhotos = rig.remote->row("a-1")->value("photo_urls").toArray();
        QCOMPARE(rowPhotos.at(0).toString(), "storage://project-media/" + rig.remote->uploadedPaths.at(0));
        QCOMPARE(rowPhotos.at(2), rowPhotos.at(0));
        // Entries that cannot be decoded are saved as they were given, so the list keeps its
        // length and order.
        QCOMPARE(rowPhotos.at(3).toString(), QStringLiteral("data:image/png;base64"));
        QCOMPARE(rowPhotos.at(4).toString(), QStringLiteral("data:image/png;base64,%%%"));
        QCOMPARE(rig.remote->row("a-1")->value("client_journal")[0]["completion_photos"][0], rowPhotos.at(0));

        // Read back, the photos are inline again (a gif comes back as jpeg); saving the record
        // unchanged stores nothing new.
        QCOMPARE(stored.photoUrls.at(0), png);
        QVERIFY(stored.photoUrls.at(1).startsWith("data:image/jpeg;base64,"));
        const QList<ProjectActionItem> listed = await(rig.repository->listForProject("p-1"));
        // The listed record holds inline data, so the repository has to map it back to the
        // references it came from. Otherwise this save would upload both images again and change
        // the row.
        await(rig.repository->update(listed.first().editedCopy()));
        QCOMPARE(rig.remote->uploadedPaths.size(), 2);
        QCOMPARE(rig.remote->row("a-1")->value("photo_urls").toArray(), rowPhotos);

        // A reference into another project's folder is never fetched.
        rig.remote->objects.insert("p-2/mobile-evidence/x.png", repoPng);
        rig.remote->otherSave("a-1", {{"photo_urls", QJsonArray{"storage://project-media/p-2/mobile-evidence/x.png"}}});
        // Emptied so that the check below sees just the downloads of the next read.
        rig.remote->downloads.clear();
        const ProjectActionItem foreign = await(rig.repository->listForProject("p-1")).first();
        QCOMPARE(foreign.photoUrls.first(), QStringLiteral("storage://project-media/p-2/mobile-evidence/x.png"));
        QVERIFY(rig.remote->downloads.isEmpty());
    }

    // A refusal is final, so the uploaded photo would belong to no record and is removed. After a
    // connection failure the write is still pending, so its upload stays.
    void aRefusedSaveRemovesItsUploadsAPassingFailureKeepsThem() {
        RepositoryRig rig;
        rig.remote->before = [](const QString &call) {
            if (call == QLatin1String("insert")) {
                throw backend::PostgrestError("42501", "denied", {}, {}, 403);
            }
        };
        ProjectActionItem record = draft("a-1");
        record.photoUrls = {pngUrl()};
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, await(rig.repository->create(record)));
        QVERIFY(rig.remote->objects.isEmpty());
        // A refused create is passed on to the caller and not queued, since sending it again would
        // not change the answer.
        QCOMPARE(rig.queue->pendingCount(), 0);

        rig.remote->before = [](const QString &call) {
            if (call == QLatin1String("insert")) {
                throw backend::NetworkError(backend::NetworkError::Kind::ConnectionRefused, "refused");
            }
        };
        // The same record now fails in a passing way: the call returns normally, with one object
        // stored and one write queued.
        await(rig.repository->create(record));
        QCOMPARE(rig.remote->objects.size(), 1);
        QCOMPARE(rig.queue->pendingCount(), 1);
    }

    // Summaries leave out the long columns. Saving one must not take those gaps for deletions and
    // erase what the server holds.
    void aSummaryRecordSavedKeepsTheStoredLongColumns() {
        RepositoryRig rig;
        ProjectActionItem record = draft("a-1");
        record.details = QStringLiteral("Long description.");
        record.photoUrls = {pngUrl()};
        await(rig.repository->create(record));
        const ProjectActionItem summary = await(rig.repository->listSummariesForProject("p-1")).first();
        QVERIFY(summary.summaryOnly);
        QVERIFY(!summary.details && summary.photoUrls.isEmpty());
        ProjectActionItem edit = summary.editedCopy();
        edit.status = QStringLiteral("Closed");
        await(rig.repository->update(edit));
        const ProjectActionItem stored = rig.stored("a-1");
        QCOMPARE(stored.status, QStringLiteral("Closed"));
        QCOMPARE(stored.details, std::optional<QString>(QStringLiteral("Long description.")));
        // The details and the photo are still there, although the edited copy had neither.
        QCOMPARE(stored.photoUrls.size(), 1);
    }

    // The cache has two limits, three entries and ten characters in total, and whichever is
    // exceeded drops the entries unused for longest.
    void theMediaCachesForgetTheLeastRecentlyUsed() {
        LruTextCache cache(3, 10);
        cache.put("a", "1");
        cache.put("b", "2");
        cache.put("c", "3");
        // This read makes "a" newer than "b", so the fourth entry pushes out "b" although "a" was
        // added first.
        QVERIFY(cache.get("a"));
        cache.put("d", "4");
        QVERIFY(!cache.contains("b"));
        QVERIFY(cache.contains("a") && cache.contains("c") && cache.contains("d"));
        cache.put("e", "123456789");
        // Three single characters and nine more make 12, over the limit of 10, so two old entries
        // go. "d" and the new value then fill it exactly, 1 + 9; keys are not counted.
        QCOMPARE(cache.size(), 2); // "a" and "c" went for the long value's room
        QVERIFY(cache.contains("e") && cache.contains("d"));
        QCOMPARE(cache.chars(), qint64(10));
        // Counts the five puts, whatever has been dropped since.
        QCOMPARE(cache.additions(), quint64(5));
    }

    // One timeout is hidden by a second read, while a second timeout in the same call reaches the
    // caller.
    void aStatementTimeoutIsReadOnceMore() {
        RepositoryRig rig;
        await(rig.repository->create(draft("a-1")));
        int timeouts = 1;
        rig.remote->before = [&](const QString &call) {
            // The decrement happens on selects alone. With 1 the first read fails and the second
            // passes; with 2 both fail.
            if (call == QLatin1String("select") && timeouts-- > 0) {
                throw backend::PostgrestError("57014", "canceling statement due to statement timeout", {}, {}, 500);
            }
        };
        QCOMPARE(await(rig.repository->listForProject("p-1")).size(), 1);
        timeouts = 2;
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, await(rig.repository->listForProject("p-1")));
    }

    // The third argument is the submission time the reader saw. The mark is written when it equals
    // the stored one, so a response that arrived meanwhile is not marked as seen.
    void marksASubmissionSeenOnlyForTheResponseRead() {
        RepositoryRig rig;
        await(rig.repository->create(draft("a-1")));
        // This record has no submission, so a real time does not match and the column stays unset.
        // The empty value passed next does match.
        await(rig.repository->markClientSubmissionReviewed("a-1", "p-1", Instant::now()));
        QVERIFY(rig.remote->row("a-1")->value("client_submission_reviewed_at").isUndefined());
        await(rig.repository->markClientSubmissionReviewed("a-1", "p-1", std::nullopt));
        QVERIFY(rig.remote->row("a-1")->value("client_submission_reviewed_at").isString());
    }

    // Overdue records come first, then open, awaiting response, other statuses and closed. Within
    // open, the nearest due date leads and undated records follow, newest first.
    void ordersRecords() {
        const QDate today(2026, 6, 10);
        auto at = [](const QString &id, const QString &status, const QString &due, const QString &created) {
            ProjectActionItem record = draft(id);
            record.status = status;
            // An empty text gives no due date, while the creation time has to parse because its
            // value is taken directly.
            record.dueAt = Instant::parse(due);
            record.createdAt = Instant::parse(created).value();
            return record;
        };
        QList<ProjectActionItem> records{
            at("closed", "Closed", "2026-06-01", "2026-01-01"),
            at("other", "On hold", "", "2026-01-01"),
            at("open-late", "open", "2026-06-20", "2026-01-01"),
            at("open-undated-new", "Open", "", "2026-03-01"),
            at("overdue", "In review", "2026-06-09", "2026-01-01"),
            at("open-soon", "Open", "2026-06-12", "2026-01-01"),
            at("open-undated-old", "Open", "", "2026-02-01"),
            at("awaiting", "Awaiting response", "", "2026-01-01"),
        };
        // With today as 10 June, "overdue" was due on the 9th and so passes the open records
        // despite its status. "closed" was due even earlier but stays last, and lower-case "open"
        // ranks with "Open".
        actionsdata::sortActionRecords(records, today);
        QStringList ids;
        for (const ProjectActionItem &record : records) {
            ids.append(record.id);
        }
        QCOMPARE(ids, (QStringList{"overdue", "open-soon", "open-late", "open-undated-new", "open-undated-old",
                                   "awaiting", "other", "closed"}));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordsRepository)
#include "test_records_repository.moc"
