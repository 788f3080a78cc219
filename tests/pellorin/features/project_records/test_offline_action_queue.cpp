// The offline queue of record writes: folding, same-draft protection, failures, persistence,
// per-user entries, unreadable stored records, and the classification of failures.

#include "model/records/data/offline_action_queue.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "store/store_error.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

#include "test_registry.h"

using namespace pellorin;

// Runs the offline queue against real database files in a temporary folder, and checks both what
// it holds in memory and what it leaves on disk. Each test gets its own file, and queues made
// within one test open the same file, which is how persistence is checked. Some tests bypass the
// queue and read or write the store directly, to see the stored form or to plant damaged records.
// Queue operations are coroutines and are run to their end one at a time. The final tests cover
// the sorting of exceptions into failure kinds and the texts shown for waiting writes.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

ProjectActionItem queuedRecord(const QString &id, const QString &title,
                               const QString &project = QStringLiteral("p-1")) {
    QCborMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("project_id"), project);
    row.insert(QStringLiteral("title"), title);
    // The seven microseconds at the end are deliberate: a later test checks that they survive
    // storage, which a time kept to milliseconds would lose.
    row.insert(QStringLiteral("updated_at"), QStringLiteral("2026-06-01T10:00:00.000007Z"));
    return ProjectActionItem::fromJson(row);
}

// Waits for a coroutine from ordinary test code and returns its value. An exception thrown inside
// the task comes out of this call, which the failed-open test depends on.
template<typename T>
T run(QCoro::Task<T> task) {
    return async::waitForTask(std::move(task));
}

const QString alice = QStringLiteral("user-a");
const QString bob = QStringLiteral("user-b");

class TestOfflineActionQueue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Grows with each test so that file names do not repeat while the temporary folder is shared
    // by the whole class.
    int m_files = 0;
    QString m_name;

    // Folder and name are copied into the function, so a queue goes on opening the file that was
    // current when its opener was made, even after m_name changes.
    OfflineActionQueue::Opener opener() {
        const QString folder = m_dir.path();
        const QString name = m_name;
        return [folder, name]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
            co_return store::DatabaseFactory(folder).open(name, 1);
        };
    }
    // The database is returned through `holder`, so the caller keeps it open while using the store
    // and can let go of it before a queue opens the same file.
    store::DocumentStore rawStore(std::shared_ptr<store::DocumentDatabase> &holder) {
        holder = store::DatabaseFactory(m_dir.path()).open(m_name, 1);
        return holder->store(QString::fromLatin1(pendingActionWritesStore));
    }

private Q_SLOTS:
    // Sets the name once per test: queue-1.db, then queue-2.db and so on. Within a test the name
    // stays fixed, so a second queue finds what the first one wrote.
    void init() { m_name = QStringLiteral("queue-%1.db").arg(++m_files); }

    void foldsWritesOfOneRecord() {
        const auto queue = std::make_shared<OfflineActionQueue>(opener());
        run(queue->enqueueCreate(queuedRecord("a-1", "first"), alice));
        const Instant firstQueued = queue->pendingWrites().first().queuedAt;
        // The record is still waiting to be created, so the edit goes into that create and does
        // not become an update of its own. The title is the newest, while the queue id and time
        // stay those of the first write.
        run(queue->enqueueUpdate(queuedRecord("a-1", "second"), alice));
        QCOMPARE(queue->pendingCount(), 1);
        const PendingActionWrite create = queue->pendingWrites().first();
        QCOMPARE(create.queueId, QStringLiteral("create:a-1"));
        QCOMPARE(create.item.title, QStringLiteral("second"));
        QCOMPARE(create.queuedAt, firstQueued);
        // The tag is built from the queue id, so it stays the same when later edits are folded in.
        QCOMPARE(create.idempotencyTag(), QStringLiteral("offline-write:create:a-1"));

        run(queue->enqueueUpdate(queuedRecord("b-1", "one"), alice));
        const Instant updateQueued = queue->find(alice, "update:b-1")->queuedAt;
        // Two updates of one record also become one entry, with the latest content and the
        // original time, so repeated editing does not move a write to the back.
        run(queue->enqueueUpdate(queuedRecord("b-1", "two"), alice));
        QCOMPARE(queue->pendingCount(), 2);
        QCOMPARE(queue->find(alice, "update:b-1")->item.title, QStringLiteral("two"));
        QCOMPARE(queue->find(alice, "update:b-1")->queuedAt, updateQueued);
        // The list starts with the oldest write, which is the create queued before the updates.
        QCOMPARE(queue->pendingWrites().first().queueId, QStringLiteral("create:a-1"));
    }

    void protectsANewerDraftAndCountsFailures() {
        const auto queue = std::make_shared<OfflineActionQueue>(opener());
        run(queue->enqueueUpdate(queuedRecord("a-1", "sent"), alice));
        // This copy plays the part of a write taken up for sending while the queue stays open to
        // further edits.
        const PendingActionWrite sent = queue->pendingWrites().first();
        run(queue->markFailed(sent, QStringLiteral("first"), ActionWriteFailure::network));
        // The same copy is accepted a second time, so recording a failure does not itself count as
        // a change of the draft. Attempts go from 0 to 2 and the last message wins.
        run(queue->markFailed(sent, QStringLiteral("second"), ActionWriteFailure::permission));
        const PendingActionWrite failed = *queue->find(alice, "update:a-1");
        QCOMPARE(failed.attempts, 2);
        QCOMPARE(failed.lastError, std::optional<QString>(QStringLiteral("second")));
        QCOMPARE(failed.queuedAt, sent.queuedAt);

        run(queue->enqueueUpdate(queuedRecord("a-1", "edited while sending"), alice));
        // The entry now holds newer content than the copy that was sent. Removing it would lose
        // the edit, so the queue refuses and answers false.
        QVERIFY(!run(queue->removeIfUnchanged(sent)));
        run(queue->markFailed(sent, QStringLiteral("stale"), ActionWriteFailure::other));
        // The late failure belongs to the old content and is ignored, so the message from the
        // earlier attempt remains.
        QCOMPARE(queue->find(alice, "update:a-1")->lastError, std::optional<QString>(QStringLiteral("second")));

        PendingActionWrite rebased = *queue->find(alice, "update:a-1");
        // Only the baseline time differs here and the title is the same, yet the copy no longer
        // matches the queued entry.
        rebased.item.baseUpdatedAt = Instant::now();
        QVERIFY(!run(queue->removeIfUnchanged(rebased)));

        QVERIFY(run(queue->removeIfUnchanged(*queue->find(alice, "update:a-1"))));
        QCOMPARE(queue->pendingCount(), 0);
        // Removing an entry that has already gone answers true. False is kept for the case where a
        // different draft is still waiting.
        QVERIFY(run(queue->removeIfUnchanged(sent)));

        // A second queue on the same file shows that the removal reached the disk and not just the
        // memory of the first one.
        const auto reopened = std::make_shared<OfflineActionQueue>(opener());
        run(reopened->initialise());
        QCOMPARE(reopened->pendingCount(), 0);
    }

    void keepsEachUsersDraftsApart() {
        const auto queue = std::make_shared<OfflineActionQueue>(opener());
        run(queue->enqueueUpdate(queuedRecord("a-1", "alice's", "p-1"), alice));
        // Both users queue the id update:a-1, so an entry must be told apart by user as well as
        // queue id, or the second draft would replace the first.
        run(queue->enqueueUpdate(queuedRecord("a-1", "bob's", "p-2"), bob));
        QCOMPARE(queue->pendingCount(), 2);
        QCOMPARE(queue->pendingWritesOf(alice).size(), 1);
        QCOMPARE(queue->pendingWritesOf(alice).first().item.title, QStringLiteral("alice's"));
        QCOMPARE(queue->pendingProjectIds(), (QSet<QString>{QStringLiteral("p-1"), QStringLiteral("p-2")}));
        // Dropping goes by record id and ignores the owner, so both users' entries are removed and
        // counted.
        QCOMPARE(run(queue->dropWritesForRecords({QStringLiteral("a-1")})), 2);
        QCOMPARE(queue->pendingCount(), 0);
    }

    void persistsWritesWithTheirBaselineAndOwner() {
        {
            // The inner scope ends the queue before the store is opened directly, so what is read
            // next comes from the file.
            const auto queue = std::make_shared<OfflineActionQueue>(opener());
            run(queue->enqueueUpdate(queuedRecord("a-1", "server copy"), alice));
            ProjectActionItem fresh = queuedRecord("n-1", "new");
            // Without hashes and a baseline time the record looks like one that was made on the
            // device and has no server copy.
            fresh.baseFieldHashes.reset();
            fresh.baseUpdatedAt.reset();
            run(queue->enqueueCreate(fresh, bob));
        }
        std::shared_ptr<store::DocumentDatabase> holder;
        auto records = rawStore(holder);
        // The stored key is the user id, a slash and the queue id, which keeps users apart on disk
        // too.
        const QJsonObject update = records.get(QStringLiteral("user-a/update:a-1"))->toObject();
        const QJsonObject create = records.get(QStringLiteral("user-b/create:n-1"))->toObject();
        QCOMPARE(update.value("queue_id").toString(), QStringLiteral("update:a-1"));
        QCOMPARE(update.value("user_id").toString(), alice);
        QCOMPARE(update.value("item").toObject().value("_base_updated_at").toString(),
                 QStringLiteral("2026-06-01T10:00:00.000007Z"));
        QVERIFY(update.value("item").toObject().contains("_base_field_hashes"));
        QVERIFY(!create.value("item").toObject().contains("_base_field_hashes"));
        // The two missing baselines are stored differently: the hashes key is left out, while the
        // time key is written even though it has no value.
        QVERIFY(create.value("item").toObject().contains("_base_updated_at"));
        QVERIFY(create.value("queued_at").toString().endsWith(u'Z'));
        // Lets go of the direct handle before a queue opens the same file. The JSON objects read
        // above are separate values and remain usable.
        holder.reset();

        const auto reopened = std::make_shared<OfflineActionQueue>(opener());
        run(reopened->initialise());
        const PendingActionWrite back = *reopened->find(alice, "update:a-1");
        // The remainder keeps the digits below a millisecond, 7 for a time ending in .000007.
        // Losing them would make the baseline differ from the server's own time.
        QCOMPARE(back.item.baseUpdatedAt->utcMicroseconds() % 1000, 7);
        QVERIFY(back.item.baseFieldHashes);
        QVERIFY(!reopened->find(bob, "create:n-1")->item.baseFieldHashes);
    }

    void readsStoredRecordsAndSetsAsideUnreadableOnes() {
        {
            std::shared_ptr<store::DocumentDatabase> holder;
            auto records = rawStore(holder);
            // The empty baseline time is acceptable and must not cause the record to be set aside.
            const QJsonObject item{{"id", "a-1"}, {"project_id", "p-1"}, {"_base_updated_at", QJsonValue()}};
            // This record is odd but usable: the capitalised type ends up as a create, the
            // unreadable time is replaced by the time of reading, and 2.9 attempts are cut to 2.
            records.put("u/create:a-1", QJsonObject{{"queue_id", "create:a-1"},
                                                    {"type", "UPDATE"},
                                                    {"item", item},
                                                    {"queued_at", "whenever"},
                                                    {"attempts", 2.9},
                                                    {"user_id", "u"}});
            // A number written as text is refused here, although a fractional number is accepted
            // above.
            records.put("u/bad-attempts", QJsonObject{{"queue_id", "x"}, {"item", item}, {"attempts", "2"}});
            // The item names no project, so it cannot be turned into a record and is set aside.
            records.put("u/bad-item", QJsonObject{{"queue_id", "y"}, {"item", QJsonObject{{"id", "no project"}}}});
            records.put("u/not-object", QJsonValue(QStringLiteral("junk")));
        }
        const auto queue = std::make_shared<OfflineActionQueue>(opener());
        QSignalSpy setAside(queue.get(), &OfflineActionQueue::recordsSetAside);
        // Taken before loading, so the replaced queue time can be checked as no earlier than this.
        const qint64 before = Instant::now().utcMicroseconds();
        run(queue->initialise());
        // The second call must not load again; otherwise the signal would come twice and the entry
        // could be doubled.
        run(queue->initialise());
        // One signal covers all three unreadable records; their keys are listed separately.
        QCOMPARE(setAside.count(), 1);
        QCOMPARE(queue->setAsideKeys().size(), 3);
        QCOMPARE(queue->pendingCount(), 1);
        const PendingActionWrite write = queue->pendingWrites().first();
        QCOMPARE(write.type, OfflineActionWriteType::create);
        QCOMPARE(write.attempts, 2);
        QVERIFY(write.queuedAt.utcMicroseconds() >= before);

        run(queue->enqueueUpdate(queuedRecord("z-1", "still works"), QStringLiteral("u")));
        QCOMPARE(queue->pendingCount(), 2);
        std::shared_ptr<store::DocumentDatabase> holder;
        // Records set aside stay in the file, so content that cannot be read now is not destroyed.
        QVERIFY(rawStore(holder).contains(QStringLiteral("u/bad-item")));
    }

    void aFailedOpenFailsEveryOperation() {
        int opens = 0;
        const auto queue =
            std::make_shared<OfflineActionQueue>([&opens]() -> QCoro::Task<std::shared_ptr<store::DocumentDatabase>> {
                ++opens;
                // The co_return after the throw is not reached, but its presence makes the lambda
                // a coroutine, so the error travels inside the task instead of escaping when the
                // opener is called.
                throw store::StoreError(QStringLiteral("disk gone"));
                co_return std::shared_ptr<store::DocumentDatabase>();
            });
        QVERIFY_THROWS_EXCEPTION(store::StoreError, run(queue->initialise()));
        QVERIFY_THROWS_EXCEPTION(store::StoreError, run(queue->enqueueCreate(queuedRecord("a", "t"), alice)));
        // The second operation met the same error without another attempt, so a failed open is
        // remembered by that queue.
        QCOMPARE(opens, 1);
        QCOMPARE(queue->pendingCount(), 0);
    }

    void classifiesFailures_data() {
        // Each row holds a function that throws, so the test catches the exception with its full
        // type. Such a column needs the metatype declaration near the top.
        QTest::addColumn<std::function<void()>>("raise");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<int>("failure");
        using Kind = backend::NetworkError::Kind;
        QTest::newRow("time-out") << std::function<void()>([] { throw async::TimeoutError("slow"); }) << true
                                  << int(ActionWriteFailure::network);
        QTest::newRow("connection closed") << std::function<void()>([] {
            throw backend::NetworkError(Kind::ConnectionClosed, "Connection closed before full header was received");
        }) << true << int(ActionWriteFailure::network);
        QTest::newRow("host lookup") << std::function<void()>([] {
            throw backend::NetworkError(Kind::HostLookup, "Failed host lookup");
        }) << true << int(ActionWriteFailure::network);
        // Unavailability reported as a network error is worth retrying, while the plain 500 in the
        // next row counts as other and is not.
        QTest::newRow("503") << std::function<void()>([] {
            throw backend::NetworkError(Kind::ServiceUnavailable, "unavailable", 503);
        }) << true << int(ActionWriteFailure::network);
        QTest::newRow("500") << std::function<void()>([] {
            throw backend::PostgrestError("XX000", "internal error", {}, {}, 500);
        }) << false << int(ActionWriteFailure::other);
        // A refusal by the database's access rules would be repeated on every attempt, so it is
        // not transient and gets its own kind.
        QTest::newRow("row security") << std::function<void()>([] {
            throw backend::PostgrestError("42501", "new row violates row-level security policy", {}, {}, 403);
        }) << false << int(ActionWriteFailure::permission);
        QTest::newRow("expired sign-in") << std::function<void()>([] {
            throw backend::PostgrestError("PGRST301", "JWT expired", {}, {}, 401);
        }) << false << int(ActionWriteFailure::signIn);
        QTest::newRow("conflict") << std::function<void()>([] { throw ActionSaveConflict(); }) << false
                                  << int(ActionWriteFailure::conflict);
        // The kind of exception decides, not its wording: this message speaks of a time-out, but a
        // general AppError must not set off automatic retries.
        QTest::newRow("timeout words are not a time-out")
            << std::function<void()>([] { throw AppError(QStringLiteral("The request timed out")); }) << false
            << int(ActionWriteFailure::other);
    }
    void classifiesFailures() {
        QFETCH(std::function<void()>, raise);
        QFETCH(bool, transient);
        QFETCH(int, failure);
        try {
            raise();
            // Without this a row whose function threw nothing would pass unnoticed, since the
            // checks are in the handler.
            QFAIL("nothing thrown");
        } catch (const std::exception &error) {
            QCOMPARE(isTransientActionWriteError(error), transient);
            QCOMPARE(int(classifyActionWriteError(error)), failure);
        }
    }

    void explainsWaitingWrites() {
        // No failure kind means that nothing has gone wrong so far, and the text only says that
        // the upload is waiting.
        QCOMPARE(pendingActionSyncExplanation(std::nullopt),
                 QStringLiteral("Waiting to upload. Sync retries automatically while the app is open."));
        QCOMPARE(pendingActionSyncExplanation(ActionWriteFailure::signIn),
                 QStringLiteral("Your sign-in needs refreshing. Your saved update is retained."));
        // Only the opening words are fixed here, so the rest of these two messages can be reworded
        // without touching the test.
        QVERIFY(pendingActionSyncExplanation(ActionWriteFailure::conflict).startsWith("Another save completed"));
        QVERIFY(pendingActionSyncExplanation(ActionWriteFailure::other).startsWith("The server could not accept"));
    }
};

} // namespace

// Nothing here creates a widget, so the variant without a graphical application is enough.
PELLORIN_TEST_GUILESS_MAIN(TestOfflineActionQueue)
#include "test_offline_action_queue.moc"
