// Loading stored photos: four downloads at once in arrival order, shared loads, back-offs by
// kind of failure, lists that do not wait for slow photos; and the photos of a review link.

#include "fake_action_records_remote.h"

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "model/records/data/action_review_calls.h"
#include "model/records/data/project_action_items_repository.h"
#include "model/records/data/stored_media_loader.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <coroutine>
#include <map>
#include <vector>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Downloads that wait until the test lets them finish, each with its outcome.
class HeldDownloads {
public:
    // The state of one path. The coroutine handles do not own their coroutines; they are only kept
    // so that finish() can resume them. Once released is set it stays set, together with the
    // outcome.
    struct Held {
        bool released = false;
        std::exception_ptr failure;
        std::vector<std::coroutine_handle<>> waiting;
    };
    QStringList started;
    int running = 0;
    // The highest value running has reached. It lets a test check the limit after all downloads
    // have ended, when running itself is back at 0.
    int mostRunning = 0;

    // Notes the path, then suspends until finish() is called for it. The path is taken by value so
    // that the coroutine keeps its own copy while suspended. The result is the path as bytes,
    // which lets a test tell whose download it received.
    QCoro::Task<QByteArray> download(QString path) {
        started.append(path);
        mostRunning = std::max(mostRunning, ++running);
        // This reference is used again after the suspension. That works because a std::map leaves
        // its elements where they are when other paths are added.
        Held &held = m_held[path];
        struct Awaiter {
            Held *held;
            // A path that is already released does not suspend at all, so finish() may also come
            // before the download begins.
            bool await_ready() const noexcept { return held->released; }
            void await_suspend(std::coroutine_handle<> h) { held->waiting.push_back(h); }
            void await_resume() const noexcept { }
        };
        Awaiter awaiter{&held};
        co_await awaiter;
        // The count goes down before the failure is thrown, so failed downloads give up their
        // place as well.
        --running;
        if (held.failure) {
            std::rethrow_exception(held.failure);
        }
        co_return path.toUtf8();
    }
    // Sets the outcome first and resumes afterwards, because a resumed download reads the failure
    // at once. resume() runs the coroutine right here, so whatever follows directly from the end
    // of a download, such as the start of the next one, has happened when this returns.
    void finish(const QString &path, std::exception_ptr failure = nullptr) {
        Held &held = m_held[path];
        held.released = true;
        held.failure = failure;
        // The list is emptied before the loop, so a resumed coroutine that leads to another wait
        // cannot change the vector being walked.
        for (const auto waiter : std::exchange(held.waiting, {})) {
            waiter.resume();
        }
    }

private:
    std::map<QString, Held> m_held;
};

// Starts a load and keeps its outcome once it ends.
struct LoadResult {
    bool done = false;
    // Empty once done is set means the load ended without a photo. While done is false it says
    // nothing yet.
    std::optional<QByteArray> bytes;
};
// The tests drop the returned task. QCoro starts a coroutine at once and lets it run on without
// its task object, so the shared result is the only place to read the outcome. The loader is held
// by reference and must outlive the load.
QCoro::Task<> startLoad(StoredMediaLoader &loader, QString path, std::shared_ptr<LoadResult> result) {
    result->bytes = co_await loader.load(path);
    result->done = true;
}

// A failure that concerns one object only: the loader holds back that path and goes on loading
// others.
std::exception_ptr missingObject() {
    return std::make_exception_ptr(backend::StorageError(QStringLiteral("Object not found"), 404, "not_found"));
}
// A failure of the connection, not of one photo: the loader holds back all paths for a while.
std::exception_ptr unreachable() {
    return std::make_exception_ptr(backend::NetworkError(backend::NetworkError::Kind::NetworkUnreachable,
                                                         QStringLiteral("Network is unreachable")));
}

// The same reference appears in three places: the photos of two actions and the journal of a
// third. One download has to serve them all.
QJsonObject reviewPayload(const QJsonObject &media) {
    const QString ref = QStringLiteral("storage://project-media/p-1/a.png");
    QJsonObject payload{
        {"ok", true},
        {"project", QJsonObject{{"id", "p-1"}, {"project_name", "Quay"}}},
        {"actions", QJsonArray{QJsonObject{{"id", "1"}, {"project_id", "p-1"}, {"photo_urls", QJsonArray{ref}}},
                               QJsonObject{{"id", "2"}, {"project_id", "p-1"}, {"photo_urls", QJsonArray{ref}}},
                               QJsonObject{{"id", "3"},
                                           {"project_id", "p-1"},
                                           {"client_journal", QJsonArray{QJsonObject{{"photos", QJsonArray{ref}}}}}}}}};
    // Without links the "media" key is left out altogether, which differs from sending an empty
    // object.
    if (!media.isEmpty()) {
        payload.insert("media", media);
    }
    return payload;
}

// Turns the outcome into text so that a table can hold it: the message of an AppError, or
// "loaded". Other exception types pass through and fail the test.
QString reviewFailure(QCoro::Task<ActionReviewPayload> task) {
    try {
        async::waitForTask(std::move(task));
        return QStringLiteral("loaded");
    } catch (const AppError &error) {
        return error.message();
    }
}

class TestRecordMedia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Seven loads are requested for six paths, but only four downloads may run. As each one ends,
    // the path that has waited longest takes its place.
    void fourDownloadsRunAndWaitersGoInOrder() {
        HeldDownloads held;
        StoredMediaLoader loader([&held](QString path) { return held.download(path); });
        std::vector<std::shared_ptr<LoadResult>> results;
        for (int i = 1; i <= 6; ++i) {
            results.push_back(std::make_shared<LoadResult>());
            startLoad(loader, QStringLiteral("p/%1.jpg").arg(i), results.back());
        }
        auto same = std::make_shared<LoadResult>();
        // The first load of this path is still suspended, so this one must join it and not take a
        // place or a turn in the queue.
        startLoad(loader, QStringLiteral("p/1.jpg"), same);
        QCOMPARE(held.started, (QStringList{"p/1.jpg", "p/2.jpg", "p/3.jpg", "p/4.jpg"}));
        // Ending the third download, not the first, shows that any free place goes to the next
        // waiter: p/5 starts now, and p/6 after the next one ends.
        held.finish("p/3.jpg");
        QCOMPARE(held.started.last(), QStringLiteral("p/5.jpg"));
        held.finish("p/1.jpg");
        QCOMPARE(held.started.last(), QStringLiteral("p/6.jpg"));
        for (const char *path : {"p/2.jpg", "p/4.jpg", "p/5.jpg", "p/6.jpg"}) {
            held.finish(QString::fromLatin1(path));
        }
        QCOMPARE(held.mostRunning, 4);
        QCOMPARE(held.started.size(), 6); // the second load of p/1 shared the first
        QVERIFY(same->done && same->bytes == QByteArray("p/1.jpg"));
        for (const auto &result : results) {
            QVERIFY(result->done && result->bytes);
        }
        // No place may stay occupied after the last load, or later loads would have fewer than
        // four.
        QCOMPARE(loader.active(), 0);
    }

    void failuresHoldBackOnePathOrEveryPath() {
        HeldDownloads held;
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The loader asks this function for the time, and it reads the local variable by
        // reference. Moving now forward lets a hold expire without waiting.
        StoredMediaLoader loader([&held](QString path) { return held.download(path); }, [&now] { return now; });
        auto load = [&](const QString &path, std::exception_ptr failure = nullptr) {
            auto result = std::make_shared<LoadResult>();
            startLoad(loader, path, result);
            // A load that is held back ends at once without a download, so there is nothing to
            // finish. Only loads that really started are given an outcome here.
            if (!result->done) {
                held.finish(path, failure);
            }
            return result;
        };
        QVERIFY(!load("p/missing.jpg", missingObject())->bytes);
        QVERIFY(loader.hasUnavailable());
        const int started = int(held.started.size());
        QVERIFY(!load("p/missing.jpg")->bytes); // held back, not asked again
        QCOMPARE(held.started.size(), started);
        QVERIFY(load("p/other.jpg")->bytes); // other photos still load

        QVERIFY(!load("p/slow.jpg", unreachable())->bytes);
        QVERIFY(!load("p/fine.jpg")->bytes); // every load waits 30 s now
        // The two new downloads are p/other and p/slow. p/fine ended without one because of the
        // general hold.
        QCOMPARE(held.started.size(), started + 2);
        // One second past the 30-second hold, so the same path that was refused above is now
        // downloaded.
        now = now.addSecs(31);
        QVERIFY(load("p/fine.jpg")->bytes);

        QVERIFY(!load("p/slow2.jpg", unreachable())->bytes);
        // The clock has not moved since the last failure, so the load below succeeds only because
        // retry() lifts the general hold. It also forgets the missing path, which clears
        // hasUnavailable().
        loader.retry();
        QVERIFY(!loader.hasUnavailable());
        QVERIFY(load("p/fine2.jpg")->bytes);
    }

    // A list returns with the references it has while the photos load behind it. Each finished
    // photo that brings something new calls the change callback, and the next read finds it in the
    // cache.
    void listsDoNotWaitForSlowPhotos() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        HeldDownloads held;
        remote->downloadWith = [&held](QString path) { return held.download(path); };
        const QString folder = dir.path();
        auto queue = offlineQueueIn(folder);
        int changes = 0;
        bool unavailable = false;
        auto repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [&changes] { ++changes; }, [&unavailable](bool flag) { unavailable = flag; });
        const QString ok = QStringLiteral("storage://project-media/p-1/mobile-evidence/1-1.png");
        const QString broken = QStringLiteral("storage://project-media/p-1/mobile-evidence/2-2.png");
        remote->rows.append(QJsonObject{
            {"id", "a-1"}, {"project_id", "p-1"}, {"photo_urls", QJsonArray{ok}}, {"updated_at", remote->stamp()}});

        // The download is still held at this point, so waiting here would never end if the list
        // waited for its photos.
        const QList<ProjectActionItem> first = async::waitForTask(repository->listForProject("p-1"));
        QCOMPARE(first.first().photoUrls.first(), ok); // shown at once with its reference
        QCOMPARE(changes, 0);
        // The remote is asked for the path without the scheme and bucket in front, so this is the
        // name to finish.
        held.finish("p-1/mobile-evidence/1-1.png");
        QCOMPARE(changes, 1); // the late photo makes the lists read again
        const QList<ProjectActionItem> second = async::waitForTask(repository->listForProject("p-1"));
        // The bytes are only the path as text, so the image type cannot have been worked out from
        // the content.
        QVERIFY(second.first().photoUrls.first().startsWith("data:image/png;base64,"));

        // The row now points to a photo that has not been loaded before, so the cached one cannot
        // answer for it.
        remote->otherSave("a-1", {{"photo_urls", QJsonArray{broken}}});
        async::waitForTask(repository->listForProject("p-1"));
        held.finish("p-1/mobile-evidence/2-2.png", missingObject());
        QCOMPARE(changes, 1); // nothing new in the cache: no second read
        QVERIFY(unavailable);
        // An export is stricter than a list: a single photo that cannot be loaded makes it throw,
        // whereas the list simply shows the reference.
        QVERIFY_THROWS_EXCEPTION(AppError, async::waitForTask(repository->resolveMediaForExport(
                                               second + async::waitForTask(repository->listForProject("p-1")))));
        // Clears the flag and reports a change straight away, so that lists read again and ask for
        // the missing photo once more.
        repository->retryMedia();
        QVERIFY(!unavailable);
        QCOMPARE(changes, 2);
    }

    void photosOfOneSaveUploadTogetherAndOnce() {
        QTemporaryDir dir;
        auto remote = std::make_shared<FakeActionRecordsRemote>();
        HeldDownloads held;
        // The held download also serves as an upload: it records the path and waits in the same
        // way, and its count shows how many uploads overlap.
        remote->uploadWith = [&held](QString path) { return held.download(path); };
        const QString folder = dir.path();
        auto queue = offlineQueueIn(folder);
        auto repository = std::make_shared<ProjectActionItemsRepository>(
            remote, queue, [] {}, [](bool) {});
        const auto image = [](const char *bytes) {
            return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray(bytes).toBase64());
        };
        ProjectActionItem record;
        record.id = QStringLiteral("a-1");
        record.projectId = QStringLiteral("p-1");
        // The first and third photos have the same bytes, so two uploads must be enough for three
        // entries.
        record.photoUrls = {image("first"), image("second"), image("first")};
        bool saved = false;
        // The captures belong to the lambda object and not to the coroutine frame, so the lambda
        // is kept in a variable that lives until the save has ended. A temporary would leave the
        // suspended coroutine with dangling references.
        auto save = [&]() -> QCoro::Task<> {
            co_await repository->createWithoutResponse(record);
            saved = true;
        };
        save();
        // The uploads do not have to start within the call, so this keeps the event loop running
        // until both are there.
        QTRY_COMPARE(held.started.size(), 2); // both photos on their way at once, the repeat waits
        QCOMPARE(held.mostRunning, 2);
        QVERIFY(!saved);
        // The uploads end in reverse order on purpose: the saved row must list the photos as the
        // record did, not in the order they arrived.
        held.finish(held.started.at(1));
        held.finish(held.started.at(0));
        QTRY_VERIFY(saved);
        const QJsonArray photos = remote->row("a-1")->value("photo_urls").toArray();
        QCOMPARE(photos.at(0).toString(), "storage://project-media/" + held.started.at(0));
        QCOMPARE(photos.at(1).toString(), "storage://project-media/" + held.started.at(1));
        // The repeated photo gets the reference of the first upload.
        QCOMPARE(photos.at(2), photos.at(0));
    }

    void reviewPhotosAreInlinedOnce() {
        int fetches = 0;
        const ReviewMediaFetch fetch = [&fetches](QUrl link) -> QCoro::Task<QByteArray> {
            ++fetches;
            // Returns the path of the link as the photo's bytes. The query is not part of it, so
            // the link ending in "/a.png?t=1" gives "/a.png", the text encoded in the expected
            // value.
            co_return link.path().toUtf8();
        };
        // An answer with neither photos nor a "media" key is valid and must not cause a fetch.
        const QJsonObject bare{{"ok", true}, {"actions", QJsonArray{QJsonObject{{"id", "1"}, {"project_id", "p-1"}}}}};
        const ActionReviewPayload plain = async::waitForTask(hydrateReviewMedia(bare, fetch));
        QCOMPARE(fetches, 0);
        QCOMPARE(plain.actions.size(), 1);
        QVERIFY(plain.inlined.isEmpty());

        const QJsonObject media{{"storage://project-media/p-1/a.png", "https://files.example/a.png?t=1"}};
        const ActionReviewPayload loaded = async::waitForTask(hydrateReviewMedia(reviewPayload(media), fetch));
        // Three uses of one reference, but one fetch; each use then holds the same data URL, the
        // journal entry included.
        QCOMPARE(fetches, 1);
        const QString inlined =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("/a.png").toBase64());
        QCOMPARE(loaded.actions.size(), 3);
        QCOMPARE(loaded.actions[0].photoUrls, QStringList{inlined});
        QCOMPARE(loaded.actions[1].photoUrls, QStringList{inlined});
        QCOMPARE(loaded.actions[2].clientJournal.size(), 1);
        QCOMPARE(loaded.actions[2].clientJournal[0].value(QStringLiteral("photos")).toArray().at(0).toString(),
                 inlined);
        // The map goes from the stored reference to the data URL, so a reference can still be
        // matched after the records no longer hold it.
        QCOMPARE(loaded.inlined, (QHash<QString, QString>{{"storage://project-media/p-1/a.png", inlined}}));
        QVERIFY(loaded.project);
        QCOMPARE(loaded.project->id, QStringLiteral("p-1"));
    }

    // The review answer is read once: what a link without a project, settings or rows shows.
    void reviewAnswerIsReadOnce_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("project"); // "-" for none; "row type" or "record format": refused
        QTest::addColumn<QString>("company"); // "-" for no stored defaults
        QTest::addColumn<QStringList>("actions");
        const QJsonObject project{{"id", "p-1"}, {"project_name", "Quay"}};
        QTest::newRow("everything") << QJsonObject{{"project", project},
                                                   {"settings", QJsonObject{{"companyName", "Build Co"}}},
                                                   {"actions",
                                                    QJsonArray{QJsonObject{{"id", "a"}, {"project_id", "p-1"}}}}}
                                    << "p-1"
                                    << "Build Co" << QStringList{"a"};
        QTest::newRow("nothing") << QJsonObject{{"ok", true}} << "-"
                                 << "-" << QStringList{};
        QTest::newRow("null project and settings")
            << QJsonObject{{"project", QJsonValue::Null}, {"settings", QJsonValue::Null}} << "-"
            << "-" << QStringList{};
        // A list entry that is not an object is passed over, and the rows beside it are still
        // read.
        QTest::newRow("entries that are not rows are skipped")
            << QJsonObject{{"project", project},
                           {"actions",
                            QJsonArray{"a", QJsonValue::Null, QJsonObject{{"id", "b"}, {"project_id", "p-1"}}}}}
            << "p-1"
            << "-" << QStringList{"b"};
        QTest::newRow("actions that are no list read as none")
            << QJsonObject{{"project", project}, {"actions", QJsonObject{{"id", "a"}}}} << "p-1"
            << "-" << QStringList{};
        // Refusals concern the whole answer. A project without a name raises RowTypeError, and an
        // action object without project_id raises ActionFormatError; such an object is not skipped
        // like the text and null entries above.
        QTest::newRow("project without a name is refused")
            << QJsonObject{{"project", QJsonObject{{"id", "p-1"}}}} << "row type"
            << "-" << QStringList{};
        QTest::newRow("record without its project is refused")
            << QJsonObject{{"project", project}, {"actions", QJsonArray{QJsonObject{{"id", "a"}}}}} << "record format"
            << "-" << QStringList{};
    }
    void reviewAnswerIsReadOnce() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, project);
        const ReviewMediaFetch fetch = [](QUrl) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        try {
            const ActionReviewPayload read = async::waitForTask(hydrateReviewMedia(answer, fetch));
            // For a refused row this column holds words such as "row type", so an answer that
            // loads by mistake fails here. The catch blocks check the opposite case, and the other
            // two columns are then not compared.
            QCOMPARE(read.project ? read.project->id : QStringLiteral("-"), project);
            QTEST(read.settings ? read.settings->companyName : QStringLiteral("-"), "company");
            QStringList ids;
            for (const ProjectActionItem &action : read.actions) {
                ids << action.id;
            }
            QTEST(ids, "actions");
        } catch (const RowTypeError &) {
            QCOMPARE(QStringLiteral("row type"), project);
        } catch (const ActionFormatError &) {
            QCOMPARE(QStringLiteral("record format"), project);
        }
    }

    void reviewPhotoFailures_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("body"); // "403" fails the fetch
        QTest::addColumn<QString>("expected");
        const QString unavailable =
            QStringLiteral("A snag photo is unavailable. Please reopen the link or contact the project team.");
        QTest::newRow("no link") << "" << QByteArray("x") << unavailable;
        // Plain http is refused for other hosts. It is accepted for the backend address passed in
        // by the test and for localhost, as the later rows show.
        QTest::newRow("plain http elsewhere") << "http://files.example/a.png" << QByteArray("x") << unavailable;
        QTest::newRow("not a link") << "::" << QByteArray("x") << unavailable;
        QTest::newRow("refused") << "https://files.example/a.png" << QByteArray("403")
                                 << "A snag photo could not be loaded. Please reopen the link and try again.";
        // A fetch that succeeds without any bytes counts as a failure and has its own wording.
        QTest::newRow("empty") << "https://files.example/a.png" << QByteArray()
                               << "A snag photo could not be loaded. Please try again.";
        QTest::newRow("own backend over http")
            << "http://127.0.0.1:5000/storage/v1/object/sign/a.png" << QByteArray("x") << "loaded";
        QTest::newRow("this machine's web front over http")
            << "http://localhost:3000/a.png" << QByteArray("x") << "loaded";
        // The host has to match as a whole. One that merely begins with "localhost" is treated
        // like any other and needs https.
        QTest::newRow("a name that starts like this machine")
            << "http://localhost.files.example/a.png" << QByteArray("x") << unavailable;
    }
    void reviewPhotoFailures() {
        QFETCH(QString, link);
        QFETCH(QByteArray, body);
        const ReviewMediaFetch fetch = [body](QUrl) -> QCoro::Task<QByteArray> {
            if (body == "403") {
                // This text must reach the caller unchanged, which is what the "refused" row
                // compares.
                throw AppError(
                    QStringLiteral("A snag photo could not be loaded. Please reopen the link and try again."));
            }
            co_return body;
        };
        QJsonObject media;
        // An empty link stands for no link: the photo is still in the records, but the answer has
        // no "media" entry for it.
        if (!link.isEmpty()) {
            media.insert("storage://project-media/p-1/a.png", link);
        }
        QTEST(reviewFailure(hydrateReviewMedia(reviewPayload(media), fetch, QUrl("http://127.0.0.1:5000"))),
              "expected");
    }

    void atMostFourReviewPhotosAtOnce() {
        HeldDownloads held;
        QJsonObject media;
        QJsonArray photos;
        for (int i = 0; i < 6; ++i) {
            // Each photo has its own reference and link, so none can share a download and all six
            // count towards the limit.
            const QString ref = QStringLiteral("storage://project-media/p-1/%1.jpg").arg(i);
            photos.append(ref);
            media.insert(ref, QStringLiteral("https://files.example/%1.jpg").arg(i));
        }
        const QJsonObject payload{
            {"actions", QJsonArray{QJsonObject{{"id", "1"}, {"project_id", "p-1"}, {"photo_urls", photos}}}},
            {"media", media}};
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await hydrateReviewMedia(payload, [&held](QUrl link) { return held.download(link.path()); });
            done = true;
        };
        run();
        // run() returns at its first suspension, with four fetches under way and two waiting.
        QCOMPARE(held.started.size(), 4);
        for (int i = 0; i < 6; ++i) {
            // Finishing /0.jpg starts /4.jpg and finishing /1.jpg starts /5.jpg before the loop
            // goes on, so both are already waiting when their turn comes. The names begin with a
            // slash because they are the paths of the links.
            held.finish(QStringLiteral("/%1.jpg").arg(i));
        }
        QVERIFY(done);
        QCOMPARE(held.mostRunning, 4);
    }

    void reviewCallsRefuseAndExplain() {
        int calls = 0;
        ActionReviewBackend review;
        // Both ways of calling the backend raise the same counter, so a count of 0 proves that
        // neither was used. Unless it throws, each answers with ok set to false, a refusal without
        // a reason.
        review.invoke = [&calls](QString, QJsonObject) -> QCoro::Task<QJsonValue> {
            ++calls;
            co_return QJsonObject{{"ok", false}};
        };
        review.rpc = [&calls](QString procedure, QJsonObject) -> QCoro::Task<QJsonValue> {
            ++calls;
            if (procedure == QLatin1String("submit_project_trade_snag_review")) {
                // PGRST202 is the PostgREST code for a function it cannot find. The caller has to
                // turn it into the setup hint expected at the end.
                throw backend::PostgrestError("PGRST202", "Could not find the function", {}, {}, 404);
            }
            co_return QJsonObject{{"ok", false}};
        };
        QCOMPARE(reviewFailure(loadProjectActionReviewPayload(review, "p-1", "  ")),
                 QStringLiteral("This review link is missing its secure token."));
        // A token of spaces is refused before the backend is called.
        QCOMPARE(calls, 0);
        QCOMPARE(reviewFailure(loadProjectActionReviewPayload(review, "p-1", "t")),
                 QStringLiteral("This action review link is invalid or no longer available."));
        // A submission has no result value, so an empty string stands for success. Each check
        // below expects a message and would fail on that.
        auto submitted = [](QCoro::Task<> task) {
            try {
                async::waitForTask(std::move(task));
                return QString();
            } catch (const AppError &error) {
                return error.message();
            }
        };
        QCOMPARE(submitted(submitProjectActionReview(review, "p-1", "Org", "Sig", "t", {})),
                 QStringLiteral("The client responses could not be submitted."));
        QCOMPARE(submitted(submitProjectTradeSnagReview(review, "p-1", "Org", "Sig", "", {})),
                 QStringLiteral("This trade snagging link is missing its secure token."));
        QCOMPARE(submitted(submitProjectTradeSnagReview(review, "p-1", "Org", "Sig", "t", {})),
                 QStringLiteral("Trade snagging submissions are not enabled in Supabase yet. Run "
                                "supabase/add-project-action-trade-snag-review.sql once, then try the trade link "
                                "again."));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRecordMedia)
#include "test_record_media.moc"
