/*
 * Reads and writes project records in a remote table, with their photos in a storage bucket and
 * unsent writes in an offline queue. Full reads swap stored photo references for data URLs through
 * a shared cache, and the project lists then lay the signed-in user's queued writes over the rows.
 * Writes go the other way: photos are uploaded and replaced by references, the row is sent, and
 * after a passing failure the record goes into the queue. flushPendingWrites later replays that
 * queue in small batches. Updates are matched on the row's updated_at, and a conflict is settled
 * by rebasing the local changes onto the newest row.
 */
#include "model/records/data/project_action_items_repository.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/values/json_value_text.h"
#include "model/records/data/records_logging.h"
#include "model/records/domain/action_merge.h"
#include "model/records/domain/record_text_tidy.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/values/digest.h"

#include <QCborArray>
#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <vector>
#include <utility>

namespace pellorin {

namespace {

const QString mediaPrefix = QString::fromLatin1(storedMediaPrefix);

QString tableName() { return QString::fromLatin1(actionsdata::recordsTable); }
QString bucketName() { return QString::fromLatin1(actionsdata::mediaBucket); }

// 57014 is PostgreSQL's query_canceled, the code a statement gets when it runs past the server's
// time limit. An exception of another type makes the cast null and the answer false.
bool isStatementTimeout(const std::exception &error) {
    const auto *refused = dynamic_cast<const backend::PostgrestError *>(&error);
    return refused && refused->code() == QLatin1String("57014");
}

// The write paths keep a failure as an exception_ptr because co_await is not allowed inside a
// catch handler. Rethrowing it here is how its type is found out afterwards.
bool isConflict(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ActionSaveConflict &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString errorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return failureMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

ActionWriteFailure failureOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return classifyActionWriteError(e);
    } catch (...) {
        return ActionWriteFailure::other;
    }
}

template<typename T>
QCoro::Task<T> withinLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, const char *what) {
    co_return co_await async::withTimeout(std::move(task), limit, QString::fromLatin1(what));
}

QCoro::Task<> limitedVoid(QCoro::Task<> task, std::chrono::milliseconds limit, const char *what) {
    co_await async::withTimeout(std::move(task), limit, QString::fromLatin1(what));
}

// The summary rows of some projects, 500 a page in the order of the unique id, so that no row is
// read twice or left out.
QCoro::Task<QList<QJsonObject>> summaryRowsOf(std::shared_ptr<ActionRecordsRemote> remote, QString table,
                                              QStringList projectIds, std::chrono::milliseconds limit) {
    constexpr int rowsPerPage = 500;
    ActionRowMatch match;
    match.columns = actionsdata::summaryColumns();
    match.in = std::pair{QStringLiteral("project_id"), projectIds};
    match.newestFirstBy = QStringLiteral("id");
    match.limit = rowsPerPage;
    QList<QJsonObject> found;
    for (qint64 from = 0;; from += rowsPerPage) {
        match.from = from;
        auto reading = remote->select(table, match);
        const QJsonArray rows =
            co_await withinLimit(std::move(reading), limit, "Loading the project records timed out.");
        for (const QJsonValue &row : rows) {
            found.append(row.toObject());
        }
        // A page shorter than 500 rows is the last one. 1200 rows take three reads (500, 500,
        // 200); exactly 1000 also take three, the third of them empty.
        if (rows.size() < rowsPerPage) {
            break;
        }
    }
    co_return found;
}

// A lower rank is listed first. Overdue is tested before the status, so an overdue open record
// ranks 0 and not 1. A status that is neither named here nor closed gets 4, between "in review"
// and the closed records at 5.
int statusRank(const ProjectActionItem &item, const QDate &today) {
    if (item.isOverdue(today)) {
        return 0;
    }
    const QString status = item.status.toLower();
    if (status == QLatin1String("open")) {
        return 1;
    }
    if (status == QLatin1String("awaiting response")) {
        return 2;
    }
    if (status == QLatin1String("in review")) {
        return 3;
    }
    return item.isClosed() ? 5 : 4;
}

QList<ProjectActionItem> sortedRecords(QList<ProjectActionItem> records) {
    actionsdata::sortActionRecords(records, QDate::currentDate());
    return records;
}

// The order's keys of one record, worked out once instead of at every comparison.
struct RecordSortKey {
    int rank;
    QDate due;
    qint64 created;
    // The record's place in the unsorted list, from which sortActionRecords moves it once the keys
    // are in order.
    qsizetype index;
};

RecordSortKey sortKeyOf(const ProjectActionItem &item, const QDate &today, qsizetype index) {
    // A record without a due date sorts as if due on 1 January 2099, which puts it behind the
    // records of its rank that are due before then.
    static const QDate undated(2099, 1, 1);
    return RecordSortKey{statusRank(item, today), item.dueAt ? item.dueAt->calendarDate() : undated,
                         item.createdAt.utcMicroseconds(), index};
}

// Orders by rank, then by the earliest due date, then by the newest creation time. Two keys equal
// in all three compare false both ways, as std::stable_sort requires, and keep the order they came
// in.
bool keySortsBefore(const RecordSortKey &a, const RecordSortKey &b) {
    if (a.rank != b.rank) {
        return a.rank < b.rank;
    }
    if (a.due != b.due) {
        return a.due < b.due;
    }
    return a.created > b.created;
}

// The project id is checked again on the parsed record, so a row of another project in the answer
// does not reach the list.
QList<ProjectActionItem> recordsOfProject(const QList<QJsonObject> &rows, const QString &projectId) {
    QList<ProjectActionItem> records;
    for (const QJsonObject &row : rows) {
        ProjectActionItem record = ProjectActionItem::fromJson(row);
        if (record.projectId == projectId) {
            records.append(std::move(record));
        }
    }
    return records;
}

QList<QJsonObject> objectsOf(const QJsonArray &rows) {
    QList<QJsonObject> out;
    for (const QJsonValue &row : rows) {
        out.append(row.toObject());
    }
    return out;
}

// updateOnline matches this text against updated_at, so it names the version of the row that the
// edit started from.
QString baseTimeText(const ProjectActionItem &record) { return record.baseTime().toIsoUtc(); }

// Waits for a flag set by a hydration that may outlive the read that started it.
struct HydrationRun {
    bool done = false;
    QList<QJsonObject> rows;
    std::vector<std::coroutine_handle<>> waiters;
    // The awaiter shares ownership of the run, so the flag and the rows stay valid for a reader
    // even if the hydration's own frame has already gone.
    struct Awaiter {
        std::shared_ptr<HydrationRun> run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> h) { run->waiters.push_back(h); }
        void await_resume() const noexcept { }
    };
};

// An upload that other places of the same save wait for.
struct PendingUpload {
    bool done = false;
    QString reference;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiters;

    // The three fields are set before a waiter resumes, because a resumed coroutine reads them at
    // once in await_resume. Taking the list out first lets the loop run over its own copy while
    // resumed code executes, and each handle is resumed once.
    void finish(QString stored, std::exception_ptr error) {
        reference = std::move(stored);
        failure = error;
        done = true;
        for (const auto waiter : std::exchange(waiters, {})) {
            waiter.resume();
        }
    }
    struct Awaiter {
        std::shared_ptr<PendingUpload> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) { pending->waiters.push_back(h); }
        // A place that waited for a shared photo fails with the uploader's own exception, so it
        // does not put a reference to a failed upload into the row.
        QString await_resume() const {
            if (pending->failure) {
                std::rethrow_exception(pending->failure);
            }
            return pending->reference;
        }
    };
};

// The wait is wrapped in a task of its own so that it can be handed to withTimeout, and holds the
// run by value so that it outlives a reader who gives up.
QCoro::Task<> waitForRun(std::shared_ptr<HydrationRun> run) {
    HydrationRun::Awaiter awaiter{run};
    co_await awaiter;
}

std::atomic<qint64> uploadCounter{0};

} // namespace

// The photo side of the repository, shared with late hydrations: caches (bounded, least recently
// used first out), the loader and the two callbacks (cleared when the repository goes).
struct ProjectActionItemsRepository::Media {
    std::function<void()> onRecordsChanged;
    std::function<void(bool)> onMediaUnavailable;
    // Maps a stored reference to its data URL. The count from additions() is compared before and
    // after a hydration to tell whether photos were added.
    LruTextCache hydrated{256, 96LL * 1024 * 1024};
    LruTextCache uploadedRefs{512, 512LL * 1024}; // project + hash of the data URL -> reference
    std::unique_ptr<StoredMediaLoader> loader;

    // The project id is part of the key, so a picture used in two projects is looked up separately
    // for each, and a save does not pick up a reference that was remembered for another project.
    // Hashing keeps the key short however large the photo is.
    static QString uploadedKey(const QString &projectId, const QString &dataUrl) {
        return projectId + u':' + sha256Hex(dataUrl);
    }
    void changed() const {
        if (onRecordsChanged) {
            onRecordsChanged();
        }
    }

    // Walks a JSON value recursively and returns a copy in which loadable references have become
    // data URLs. Plain text, numbers and photos for which the loader returns nothing come back as
    // they were, so a photo missing now keeps its reference and can be tried again on a later
    // read.
    QCoro::Task<QJsonValue> hydrate(QJsonValue value, QString projectFolder) {
        if (value.isString()) {
            const QString text = value.toString();
            if (!text.startsWith(mediaPrefix)) {
                co_return value;
            }
            if (auto cached = hydrated.get(text)) {
                co_return QJsonValue(*cached);
            }
            const QString path = text.mid(mediaPrefix.size());
            // Only objects under the record's own project folder are fetched.
            if (!path.startsWith(projectFolder + u'/')) {
                co_return value;
            }
            const std::optional<QByteArray> bytes = co_await loader->load(path);
            if (!bytes) {
                co_return value;
            }
            const QString dataUrl = actionsdata::dataUrlFor(path, *bytes);
            hydrated.put(text, dataUrl);
            // The opposite direction is remembered too: when a record that was just read is saved
            // again, prepareDatabaseJson finds the reference by the photo's hash and need not
            // upload it, as long as the entry is still cached. The project is the first part of
            // the path, so `p1/mobile-evidence/x.jpg` gives `p1`.
            uploadedRefs.put(uploadedKey(path.section(u'/', 0, 0), dataUrl), text);
            co_return QJsonValue(dataUrl);
        }
        if (value.isArray()) {
            const QJsonArray items = value.toArray();
            // A QCoro task starts running when it is called, so the loads of a list overlap.
            // Awaiting them in the order they were started keeps the photos in their original
            // order.
            std::vector<QCoro::Task<QJsonValue>> running;
            for (const QJsonValue &item : items) {
                running.push_back(hydrate(item, projectFolder));
            }
            QJsonArray out;
            for (auto &task : running) {
                out.append(co_await std::move(task));
            }
            co_return out;
        }
        if (value.isObject()) {
            // Held in a local so that the iterators below stay valid across the awaits.
            const QJsonObject object = value.toObject();
            QJsonObject out;
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                out.insert(it.key(), co_await hydrate(it.value(), projectFolder));
            }
            co_return out;
        }
        co_return value;
    }

    // The row's own project_id names the folder from which its photos may be fetched. The
    // unavailable flag is reported after each row, also when it is false, so it clears once
    // nothing is missing any more.
    QCoro::Task<QJsonObject> hydrateRow(QJsonObject row) {
        const QString project = row.value(QLatin1String("project_id")).toString();
        const QJsonValue walked = co_await hydrate(row, project);
        if (onMediaUnavailable) {
            onMediaUnavailable(loader->hasUnavailable());
        }
        co_return walked.toObject();
    }

    // Runs to its end even when the read stopped waiting; then tells the screens when it added
    // photos to the cache, so they read again and find them.
    static QCoro::Task<> refreshWhenDone(std::shared_ptr<Media> media, std::shared_ptr<HydrationRun> run,
                                         quint64 before) {
        co_await waitForRun(run);
        if (media->hydrated.additions() > before) {
            media->changed();
        }
    }

    // Static, with the media held by shared_ptr, so the run can go on after the repository has
    // been destroyed. If a row throws a std::exception, the whole list falls back to the rows as
    // they came, references included, so a photo problem does not cost the reader the records.
    static QCoro::Task<> runHydration(std::shared_ptr<Media> media, QList<QJsonObject> rows,
                                      std::shared_ptr<HydrationRun> run) {
        QList<QJsonObject> out;
        try {
            std::vector<QCoro::Task<QJsonObject>> running;
            for (const QJsonObject &row : std::as_const(rows)) {
                running.push_back(media->hydrateRow(row));
            }
            for (auto &task : running) {
                out.append(co_await std::move(task));
            }
        } catch (const std::exception &error) {
            qCDebug(lcRecords) << "photo hydration failed:" << error.what();
            out = rows;
        }
        // The rows must be in place before the waiters resume, because hydrateRows returns
        // run->rows as soon as its wait ends.
        run->rows = out;
        run->done = true;
        const auto waiters = std::exchange(run->waiters, {});
        for (const auto waiter : waiters) {
            waiter.resume();
        }
    }
};

namespace actionsdata {

// Records read with these columns lack their long texts, photos and journal. The listing methods
// therefore mark them summaryOnly, and saveUpdate loads the full row before it saves such a
// record.
QString summaryColumns() {
    return QStringLiteral(
        "id,project_id,workspace_id,reference,source,category,title,owner_type,owner_name,owner_company,raised_by,"
        "raised_at,due_at,closed_at,status,priority,risk_allocation,linked_programme_task_id,"
        "linked_programme_activity,linked_commercial_reference,delay_days_claimed,delay_days_agreed,cost_impact,"
        "requires_client_response,client_status,client_comment,client_responder,client_signature,"
        "client_responded_at,client_submission_reviewed_at,tags,created_at,updated_at");
}

// The tag travels with the inserted row, so a later look at the row's tags can tell which create
// made it. Record `a1` gives `offline-write:create:a1`.
QString createTag(const QString &recordId) { return QStringLiteral("offline-write:create:") + recordId; }

// The first part of the path has to stay the project id, because hydrate fetches only from that
// folder. The counter sets apart two photos named in the same microsecond, giving names such as
// `p1/mobile-evidence/<microseconds>-7.png`. A type other than PNG or WebP gets the ending jpg,
// which dataUrlFor reads back as image/jpeg.
QString newMediaPath(const QString &projectId, const QString &contentType) {
    const qint64 counter = ++uploadCounter;
    const QString ending = contentType == QLatin1String("image/png")    ? QStringLiteral("png")
                           : contentType == QLatin1String("image/webp") ? QStringLiteral("webp")
                                                                        : QStringLiteral("jpg");
    // The stamp is the milliseconds times 1000 plus the microseconds within the millisecond: 5 ms
    // and 250 µs give 5250. The clock is read twice, so the number serves as a name and not as an
    // exact time.
    return QStringLiteral("%1/mobile-evidence/%2-%3.%4")
        .arg(projectId)
        .arg(QDateTime::currentMSecsSinceEpoch() * 1000 + (Instant::now().utcMicroseconds() % 1000))
        .arg(counter)
        .arg(ending);
}

// The type is taken from the ending of the path, not from the bytes. The same path and bytes must
// give the same text each time, because uploadedKey hashes it to recognise a photo that is already
// stored.
QString dataUrlFor(const QString &path, const QByteArray &bytes) {
    const QString lowered = path.toLower();
    const QString type = lowered.endsWith(QLatin1String(".png"))    ? QStringLiteral("image/png")
                         : lowered.endsWith(QLatin1String(".webp")) ? QStringLiteral("image/webp")
                                                                    : QStringLiteral("image/jpeg");
    return QStringLiteral("data:%1;base64,%2").arg(type, toBase64(bytes));
}

bool actionSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b, const QDate &today) {
    // Both indexes are 0 because keySortsBefore does not look at them.
    return keySortsBefore(sortKeyOf(a, today, 0), sortKeyOf(b, today, 0));
}

void sortActionRecords(QList<ProjectActionItem> &records, const QDate &today) {
    std::vector<RecordSortKey> keys;
    keys.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        keys.push_back(sortKeyOf(records.at(i), today, i));
    }
    // Only the small keys are shuffled, and each record is then moved once. A closed, an overdue
    // and an open record have the ranks 5, 0 and 1 at the indexes 0, 1 and 2, and are moved out in
    // the order 1, 2, 0.
    std::stable_sort(keys.begin(), keys.end(), keySortsBefore);
    QList<ProjectActionItem> sorted;
    sorted.reserve(records.size());
    for (const RecordSortKey &key : keys) {
        sorted.append(std::move(records[key.index]));
    }
    records = std::move(sorted);
}

} // namespace actionsdata

// Both the remote and the queue must be non-null, since the methods use them without a check. The
// provider does not build a repository when there is no remote.
ProjectActionItemsRepository::ProjectActionItemsRepository(std::shared_ptr<ActionRecordsRemote> remote,
                                                           std::shared_ptr<OfflineActionQueue> queue,
                                                           std::function<void()> onRecordsChanged,
                                                           std::function<void(bool)> onMediaUnavailable)
    : m_remote(std::move(remote)), m_queue(std::move(queue)), m_media(std::make_shared<Media>()) {
    m_media->onRecordsChanged = std::move(onRecordsChanged);
    m_media->onMediaUnavailable = std::move(onMediaUnavailable);
    // The loader belongs to the media, which a late hydration can keep alive after the repository.
    // With a weak pointer that hydration does not hold on to the remote; a download begun after
    // the remote has gone fails with an AppError.
    std::weak_ptr<ActionRecordsRemote> weakRemote = m_remote;
    m_media->loader = std::make_unique<StoredMediaLoader>([weakRemote](QString path) -> QCoro::Task<QByteArray> {
        const auto remote = weakRemote.lock();
        if (!remote) {
            throw AppError(QStringLiteral("The records store has closed."));
        }
        co_return co_await remote->download(bucketName(), path);
    });
}

// A detached hydration may still share the media at this point. Clearing the callbacks keeps it
// from reporting to whoever owned the repository.
ProjectActionItemsRepository::~ProjectActionItemsRepository() {
    m_media->onRecordsChanged = nullptr;
    m_media->onMediaUnavailable = nullptr;
}

QString ProjectActionItemsRepository::userId() const { return m_remote->signedInUserId().value_or(QString()); }

void ProjectActionItemsRepository::recordsChanged() const { m_media->changed(); }

// Tells whether a write is worth trying online. A known answer is reused for two seconds unless
// `force` is set. If the check gives no answer, times out or throws, the result is true and is not
// remembered, so the write is attempted and its own outcome decides whether it is queued.
QCoro::Task<bool> ProjectActionItemsRepository::hasNetworkRoute(bool force) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!force && m_lastRouteCheckAt && m_lastRouteCheckAt->msecsTo(now) < 2000) {
        co_return std::as_const(m_lastRouteAvailable);
    }
    try {
        auto asking = m_remote->networkRoute();
        const std::optional<bool> route =
            co_await withinLimit(std::move(asking), routeLimit, "The connection check timed out.");
        if (!route) {
            co_return true;
        }
        m_lastRouteAvailable = *route;
        m_lastRouteCheckAt = now;
        co_return *route;
    } catch (const std::exception &) {
        co_return true;
    }
}

// ---- media -------------------------------------------------------------------------------------

QCoro::Task<ProjectActionItemsRepository::Prepared>
ProjectActionItemsRepository::prepareDatabaseJson(ProjectActionItem record) {
    // Keeps the repository alive until this coroutine ends, even if its last outside owner lets go
    // during an await. The same line opens the other long operations, and it requires that the
    // object is owned by a shared_ptr.
    auto self = shared_from_this();
    // uploadedPaths collects only what this call has uploaded. A reference reused from the cache
    // is not in it, so clearing up after a failed save leaves the photos of earlier saves alone.
    Prepared prepared;
    // One upload per distinct photo of this save, shared by every place that holds it.
    QHash<QString, std::shared_ptr<PendingUpload>> uploadedThisCall;
    const QString projectId = record.projectId;
    // Walks the row: the items of a list at the same time, the entries of a map one after another.
    std::function<QCoro::Task<QCborValue>(QCborValue)> walk = [&](QCborValue value) -> QCoro::Task<QCborValue> {
        if (value.isString()) {
            const QString text = value.toString();
            if (!text.startsWith(QLatin1String("data:image/"))) {
                co_return value;
            }
            // A photo already on its way in this save is looked for first, then one known from an
            // earlier read; only after both is it uploaded. A second copy of the same photo in the
            // row thus waits for the first upload and shares its reference.
            if (const auto pending = uploadedThisCall.value(text)) {
                PendingUpload::Awaiter awaiter{pending};
                co_return QCborValue(co_await awaiter);
            }
            if (auto known = m_media->uploadedRefs.get(Media::uploadedKey(projectId, text))) {
                co_return QCborValue(*known);
            }
            const qsizetype comma = text.indexOf(u',');
            if (comma < 0) {
                co_return value;
            }
            // Skips `data:` and takes the text up to the first semicolon. In
            // `data:image/png;base64,AAAA` the comma is at index 21, so mid(5, 16) is
            // `image/png;base64` and the type is `image/png`.
            const QString type = text.mid(5, comma - 5).section(u';', 0, 0);
            const std::optional<QByteArray> bytes = fromBase64(text.mid(comma + 1));
            // Text that cannot be decoded stays in the row as it is and does not fail the save.
            if (!bytes) {
                co_return value;
            }
            const auto pending = std::make_shared<PendingUpload>();
            // Entered before the first await, so that a sibling item with the same photo, started
            // while this upload is under way, finds the entry and waits instead of uploading
            // again.
            uploadedThisCall.insert(text, pending);
            const QString path = actionsdata::newMediaPath(projectId, type);
            try {
                auto upload = m_remote->upload(bucketName(), path, *bytes, type);
                co_await limitedVoid(std::move(upload), uploadLimit, "The photo upload timed out.");
                prepared.uploadedPaths.append(path);
                pending->finish(mediaPrefix + path, nullptr);
            } catch (...) {
                // The waiters have to be released on failure as well; without this they would stay
                // suspended and the save would not end.
                pending->finish(QString(), std::current_exception());
                throw;
            }
            co_return QCborValue(mediaPrefix + path);
        }
        if (value.isArray()) {
            const QCborArray items = value.toArray();
            std::vector<QCoro::Task<QCborValue>> running;
            for (const QCborValue &item : items) {
                running.push_back(walk(item));
            }
            // Every item is awaited, also after a failure, before the walk ends.
            QCborArray out;
            std::exception_ptr firstFailure;
            // The running items use this call's locals by reference, so the walk may not leave
            // while one of them is still going. Waiting for all of them also means that an upload
            // finishing after another has failed is still listed in uploadedPaths and can be
            // cleared up.
            for (auto &task : running) {
                try {
                    out.append(co_await std::move(task));
                } catch (...) {
                    if (!firstFailure) {
                        firstFailure = std::current_exception();
                    }
                }
            }
            if (firstFailure) {
                std::rethrow_exception(firstFailure);
            }
            co_return out;
        }
        if (value.isMap()) {
            QCborMap out;
            const QCborMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                out.insert(jsonValueText(it.key()), co_await walk(it.value()));
            }
            co_return out;
        }
        co_return value;
    };
    std::exception_ptr failure;
    try {
        const QCborValue row = record.toDatabaseJson();
        const QCborValue walked = co_await walk(row);
        prepared.json = walked.toMap().toJsonObject();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await discardUploadsAfter(failure, prepared.uploadedPaths);
        std::rethrow_exception(failure);
    }
    co_return prepared;
}

// A removal that fails is only logged, so the failure that led to it remains the one the caller
// sees.
QCoro::Task<> ProjectActionItemsRepository::removeUploaded(QStringList paths) {
    if (paths.isEmpty()) {
        co_return;
    }
    try {
        auto removing = m_remote->removeObjects(bucketName(), paths);
        co_await limitedVoid(std::move(removing), uploadLimit, "Removing photos timed out.");
    } catch (const std::exception &error) {
        qCDebug(lcRecords) << "uploaded photos not removed:" << error.what();
    }
}

QCoro::Task<> ProjectActionItemsRepository::discardUploadsAfter(std::exception_ptr error, QStringList paths) {
    // After a passing failure the write is retried from the queue, which still refers to them.
    if (!isTransientActionWriteError(error)) {
        co_await removeUploaded(paths);
    }
}

QCoro::Task<QJsonObject> ProjectActionItemsRepository::hydrateRow(QJsonObject row) {
    auto media = m_media;
    co_return co_await media->hydrateRow(std::move(row));
}

// Starts the photo loads detached and waits for them no longer than hydrationWait. In time, the
// caller gets rows with photos; otherwise it gets the plain rows, and refreshWhenDone stays behind
// to announce the photos. The count of cache additions has to be taken before the run starts, or
// photos added early on would not be noticed.
QCoro::Task<QList<QJsonObject>> ProjectActionItemsRepository::hydrateRows(QJsonArray rows) {
    auto media = m_media;
    const QList<QJsonObject> copies = objectsOf(rows);
    const quint64 before = media->hydrated.additions();
    auto run = std::make_shared<HydrationRun>();
    async::detach(Media::runHydration(media, copies, run), QCoreApplication::instance(), lcRecords);
    // The detached run goes on until it first has to wait, so with its photos cached it can be
    // finished by now and no timeout is needed.
    if (!run->done) {
        try {
            auto waiting = waitForRun(run);
            co_await async::withTimeout(std::move(waiting), hydrationWait, QStringLiteral("photos"));
        } catch (const async::TimeoutError &) {
            // The list shows now with its references; the screens read again once photos arrive.
            async::detach(Media::refreshWhenDone(media, run, before), QCoreApplication::instance(), lcRecords);
            co_return copies;
        }
    }
    co_return run->rows;
}

void ProjectActionItemsRepository::retryMedia() {
    // The loader's retry comes before the notice, because the reads that the notice sets off go
    // through the loader again.
    m_media->loader->retry();
    if (m_media->onMediaUnavailable) {
        m_media->onMediaUnavailable(false);
    }
    recordsChanged();
}

// A list may show references for a while, but an export needs the pictures themselves. This
// therefore waits for each record's photos without the hydrationWait limit, and
// requireResolvedActionMedia checks the rebuilt records before they are returned. Records that are
// already resolved come back without a download.
QCoro::Task<QList<ProjectActionItem>>
ProjectActionItemsRepository::resolveMediaForExport(QList<ProjectActionItem> records) {
    auto self = shared_from_this();
    if (actionMediaResolved(records)) {
        co_return records;
    }
    m_media->loader->retry();
    std::vector<QCoro::Task<QJsonObject>> running;
    for (const ProjectActionItem &record : std::as_const(records)) {
        running.push_back(hydrateRow(record.toRowWithIdentity().toJsonObject()));
    }
    QList<ProjectActionItem> rebuilt;
    for (auto &task : running) {
        rebuilt.append(ProjectActionItem::fromJson(co_await std::move(task)));
    }
    requireResolvedActionMedia(rebuilt);
    co_return rebuilt;
}

// ---- reading -----------------------------------------------------------------------------------

QCoro::Task<QList<ProjectActionItem>> ProjectActionItemsRepository::listForProject(QString projectId) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.eq(QStringLiteral("project_id"), projectId);
    QJsonArray rows;
    for (int attempt = 0;; ++attempt) {
        try {
            auto reading = m_remote->select(tableName(), match);
            rows = co_await withinLimit(std::move(reading), readLimit, "Loading the project records timed out.");
            break;
        } catch (const std::exception &error) {
            // Allows one retry, and only after a statement timeout: attempt 0 may go round again,
            // while attempt 1 rethrows whatever it meets.
            if (attempt > 0 || !isStatementTimeout(error)) {
                throw;
            }
        }
    }
    const QList<QJsonObject> hydrated = co_await hydrateRows(rows);
    const QList<ProjectActionItem> records = recordsOfProject(hydrated, projectId);
    co_return co_await withPendingLocalEdits(projectId, records);
}

QCoro::Task<QList<ProjectActionItem>> ProjectActionItemsRepository::listSummariesForProject(QString projectId) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.columns = actionsdata::summaryColumns();
    match.eq(QStringLiteral("project_id"), projectId);
    const QJsonArray rows = co_await m_remote->select(tableName(), match);
    const QList<ProjectActionItem> records = recordsOfProject(objectsOf(rows), projectId);
    QList<ProjectActionItem> listed = co_await withPendingLocalEdits(projectId, records);
    // Set after the queued writes have been merged in, so that it also covers records that came
    // from the queue.
    for (ProjectActionItem &record : listed) {
        record.summaryOnly = true;
    }
    co_return listed;
}

QCoro::Task<QHash<QString, QList<ProjectActionItem>>>
ProjectActionItemsRepository::listSummariesForProjects(QStringList projectIds) {
    auto self = shared_from_this();
    constexpr qsizetype projectsPerRead = 100;
    // An id that appeared in two of the reads would have its rows appended twice to the same
    // project. 250 distinct ids make three reads, of 100, 100 and 50 projects.
    projectIds.removeDuplicates();
    // A hundred projects a read, every read under way at once.
    std::vector<QCoro::Task<QList<QJsonObject>>> reads;
    for (qsizetype start = 0; start < projectIds.size(); start += projectsPerRead) {
        reads.push_back(summaryRowsOf(m_remote, tableName(), projectIds.mid(start, projectsPerRead), readLimit));
    }
    QHash<QString, QList<QJsonObject>> rowsByProject;
    for (QCoro::Task<QList<QJsonObject>> &read : reads) {
        for (QJsonObject &row : co_await std::move(read)) {
            rowsByProject[row.value(QLatin1StringView("project_id")).toString()].append(std::move(row));
        }
    }
    QHash<QString, QList<ProjectActionItem>> listed;
    // Goes through the ids asked for and not the rows found, so a project without rows still gets
    // an entry, which holds only what the queue adds.
    for (const QString &projectId : std::as_const(projectIds)) {
        const QList<ProjectActionItem> records = recordsOfProject(rowsByProject.value(projectId), projectId);
        QList<ProjectActionItem> withEdits = co_await withPendingLocalEdits(projectId, records);
        for (ProjectActionItem &record : withEdits) {
            record.summaryOnly = true;
        }
        listed.insert(projectId, std::move(withEdits));
    }
    co_return listed;
}

// Shows what the server holds: queued writes are not laid over this list. The newest rows are
// chosen by creation time, but the result is then put into the usual record order, so overdue
// records come first.
QCoro::Task<QList<ProjectActionItem>> ProjectActionItemsRepository::listPhotoLogForProject(QString projectId,
                                                                                           int limit) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.eq(QStringLiteral("project_id"), projectId);
    // In PostgREST's filter syntax: the photo array is not the empty array, or the tags contain
    // site-report.
    match.anyOf = QStringLiteral("photo_urls.not.eq.{},tags.cs.{site-report}");
    match.notIn = std::pair{QStringLiteral("category"),
                            QStringList{QStringLiteral("Site survey drawing"), QStringLiteral("Project drawing"),
                                        QStringLiteral("Snag drawing")}};
    match.newestFirstBy = QStringLiteral("created_at");
    match.limit = limit;
    auto reading = m_remote->select(tableName(), match);
    const QJsonArray rows = co_await withinLimit(std::move(reading), readLimit, "Loading the photo log timed out.");
    const QList<QJsonObject> hydrated = co_await hydrateRows(rows);
    QList<ProjectActionItem> records;
    for (ProjectActionItem &record : recordsOfProject(hydrated, projectId)) {
        // Drawings are recognised by their tags as well as by the category in the query, so one
        // filed under another category is dropped here. This happens after the limit was applied,
        // so fewer than `limit` records may come back.
        const bool drawing = record.tags.contains(QStringLiteral("site-survey-drawing")) ||
                             record.tags.contains(QStringLiteral("project-drawing")) ||
                             record.tags.contains(QStringLiteral("snag-drawing"));
        if ((!record.photoUrls.isEmpty() || record.tags.contains(QStringLiteral("site-report"))) && !drawing) {
            records.append(std::move(record));
        }
    }
    co_return sortedRecords(records);
}

// Server records come first, then the signed-in user's queued writes in the order the queue gives
// them. An update is rebased onto the record as it stands so far, and skipped if the list does not
// hold that record. A create is laid in whole, unless a server record already carries its tag,
// which shows that the insert has arrived.
QCoro::Task<QList<ProjectActionItem>>
ProjectActionItemsRepository::withPendingLocalEdits(QString projectId, QList<ProjectActionItem> records) {
    try {
        // A queue that cannot be loaded must not hide the server's records, so the failure is
        // logged and the list goes on.
        co_await m_queue->initialise();
    } catch (const std::exception &error) {
        qCDebug(lcRecords) << "queued writes not shown:" << error.what();
    }
    // Remembers the ids in the order first seen, because a QHash has no order of its own and the
    // stable sort keeps ties as they come in. A repeated id keeps its first place and takes the
    // last value.
    QList<QString> order;
    QHash<QString, ProjectActionItem> byId;
    QSet<QString> serverTags;
    for (const ProjectActionItem &record : std::as_const(records)) {
        if (!byId.contains(record.id)) {
            order.append(record.id);
        }
        byId.insert(record.id, record);
        for (const QString &tag : record.tags) {
            serverTags.insert(tag);
        }
    }
    const QList<PendingActionWrite> writes = m_queue->pendingWritesOf(userId());
    for (const PendingActionWrite &write : writes) {
        if (write.item.projectId != projectId) {
            continue;
        }
        if (write.type == OfflineActionWriteType::update) {
            if (byId.contains(write.item.id)) {
                byId.insert(write.item.id, rebaseActionChanges(byId.value(write.item.id), write.item));
            }
        } else if (!serverTags.contains(write.idempotencyTag())) {
            if (!byId.contains(write.item.id)) {
                order.append(write.item.id);
            }
            byId.insert(write.item.id, write.item);
        }
    }
    QList<ProjectActionItem> merged;
    for (const QString &id : std::as_const(order)) {
        merged.append(byId.value(id));
    }
    co_return sortedRecords(merged);
}

// ---- writing -----------------------------------------------------------------------------------

QCoro::Task<ProjectActionItem> ProjectActionItemsRepository::queueRecord(ProjectActionItem record,
                                                                         OfflineActionWriteType type) {
    if (type == OfflineActionWriteType::create) {
        // The baseline is taken from the record as it is queued, so fields changed after this
        // point can be told from those the create itself carries.
        record.baseFieldHashes = captureActionBaseline(record.toDatabaseJson());
        const QString user = userId();
        co_await m_queue->enqueueCreate(record, user);
    } else {
        const QString user = userId();
        co_await m_queue->enqueueUpdate(record, user);
    }
    recordsChanged();
    co_return record;
}

// Sends one prepared insert or update and clears up its uploads if it fails. `send` makes the
// request only when called, so the request starts inside the try, and a failure at the start is
// handled like one in the answer or in reading the row back.
QCoro::Task<std::optional<ProjectActionItem>>
ProjectActionItemsRepository::sendPrepared(Prepared prepared, std::function<QCoro::Task<QJsonArray>()> send,
                                           bool readBack, bool noRowIsConflict) {
    std::exception_ptr failure;
    std::optional<ProjectActionItem> stored;
    try {
        auto sending = send();
        const QJsonArray rows = co_await withinLimit(std::move(sending), writeLimit, "Saving the record timed out.");
        // What an empty answer means depends on the caller. For an update it means that no row
        // matched the expected version, which is a conflict. For a create with read-back it means
        // that nothing was saved. A create without read-back asks for no rows, so there it is
        // normal.
        if (rows.isEmpty() && noRowIsConflict) {
            throw ActionSaveConflict();
        }
        if (readBack) {
            if (rows.isEmpty()) {
                throw AppError(QStringLiteral("The record was not saved. Please try again."));
            }
            const QJsonObject firstRow = rows.first().toObject();
            stored = ProjectActionItem::fromJson(co_await hydrateRow(firstRow));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await discardUploadsAfter(failure, prepared.uploadedPaths);
        std::rethrow_exception(failure);
    }
    co_return stored;
}

QCoro::Task<std::optional<ProjectActionItem>> ProjectActionItemsRepository::createOnline(ProjectActionItem record,
                                                                                         bool readBack) {
    const QString tag = actionsdata::createTag(record.id);
    // A record may already carry the tag from an earlier attempt, and it should appear only once.
    if (!record.tags.contains(tag)) {
        record.tags.append(tag);
    }
    const Prepared prepared = co_await prepareDatabaseJson(record);
    QJsonObject row = prepared.json;
    // The id is the record's own and not one handed out by the database, so the queued write, the
    // tag and the row all name the same record.
    row.insert(QStringLiteral("id"), record.id);
    const std::optional<QString> returning = readBack ? std::optional<QString>(QStringLiteral("*")) : std::nullopt;
    auto remote = m_remote;
    std::function<QCoro::Task<QJsonArray>()> send = [remote, row, returning] {
        return remote->insert(tableName(), row, returning);
    };
    auto saving = sendPrepared(prepared, std::move(send), readBack, false);
    co_return co_await std::move(saving);
}

QCoro::Task<std::optional<ProjectActionItem>> ProjectActionItemsRepository::updateOnline(ProjectActionItem record,
                                                                                         bool readBack) {
    const Prepared prepared = co_await prepareDatabaseJson(record);
    ActionRowMatch match;
    // Matching on updated_at turns the update into a compare-and-set: if the row was saved by
    // someone else since this record was read, nothing matches and sendPrepared throws
    // ActionSaveConflict. For the same reason `id` is asked back even without read-back, since an
    // empty answer is the only sign of a conflict.
    match.eq(QStringLiteral("id"), record.id).eq(QStringLiteral("updated_at"), baseTimeText(record));
    const QString returning = readBack ? QStringLiteral("*") : QStringLiteral("id");
    auto remote = m_remote;
    const QJsonObject values = prepared.json;
    std::function<QCoro::Task<QJsonArray>()> send = [remote, match, values, returning] {
        return remote->update(tableName(), match, values, returning);
    };
    auto saving = sendPrepared(prepared, std::move(send), readBack, true);
    co_return co_await std::move(saving);
}

QCoro::Task<std::optional<ProjectActionItem>>
ProjectActionItemsRepository::updateWithAutomaticSync(ProjectActionItem record, bool readBack) {
    std::optional<PendingActionWrite> queued;
    // Notes a queued update of the same record before anything is sent. Once the online save
    // succeeds that entry is out of date and is removed, but only if unchanged, so an edit queued
    // in the meantime is kept.
    for (const PendingActionWrite &write : m_queue->pendingWritesOf(userId())) {
        if (write.type == OfflineActionWriteType::update && write.item.id == record.id) {
            queued = write;
            break;
        }
    }
    ProjectActionItem current = record;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            std::optional<ProjectActionItem> stored = co_await updateOnline(current, readBack);
            if (queued) {
                co_await m_queue->removeIfUnchanged(*queued);
            }
            co_return stored;
        } catch (...) {
            failure = std::current_exception();
        }
        // Three attempts at most. After the first and the second conflict the newest row is loaded
        // and the changes are rebased; a third conflict, or a failure of another kind, goes to the
        // caller.
        if (attempt >= 3 || !isConflict(failure)) {
            std::rethrow_exception(failure);
        }
        const ProjectActionItem newest = co_await loadLatestForSync(record);
        // Starts from the original `record` and not from `current`, so the user's own changes are
        // laid onto the newest row, without the values that an earlier round had merged in.
        current = rebaseActionChanges(newest, record);
    }
}

QCoro::Task<std::optional<ProjectActionItem>> ProjectActionItemsRepository::saveCreate(ProjectActionItem record,
                                                                                       bool readBack) {
    auto self = shared_from_this();
    const ProjectActionItem tidied = tidyProjectRecordText(record);
    const bool route = co_await hasNetworkRoute();
    if (!route) {
        co_return co_await queueRecord(tidied, OfflineActionWriteType::create);
    }
    std::exception_ptr failure;
    try {
        std::optional<ProjectActionItem> stored = co_await createOnline(tidied, readBack);
        recordsChanged();
        // Without read-back there is no server row to return, so the tidied record takes its
        // place. Together with the queued paths this means the method either throws or returns a
        // value, which create relies on when it dereferences the result.
        co_return stored ? stored : std::optional<ProjectActionItem>(tidied);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a passing failure leads to the queue. A failure of another kind reaches the caller now
    // instead of coming up later during a replay.
    if (!isTransientActionWriteError(failure)) {
        std::rethrow_exception(failure);
    }
    co_return co_await queueRecord(tidied, OfflineActionWriteType::create);
}

QCoro::Task<std::optional<ProjectActionItem>> ProjectActionItemsRepository::saveUpdate(ProjectActionItem record,
                                                                                       bool readBack) {
    auto self = shared_from_this();
    if (record.summaryOnly) {
        // Its omitted columns read as empty and unchanged: laid over the full row they keep the
        // stored texts, photos and journal.
        const ProjectActionItem full = co_await loadLatestForSync(record);
        record = rebaseActionChanges(full, record);
    }
    const ProjectActionItem tidied = tidyProjectRecordText(record);
    try {
        co_await m_queue->initialise();
    } catch (const std::exception &error) {
        qCDebug(lcRecords) << "queue unavailable:" << error.what();
    }
    // While the create is still queued the server may have no row to update, so the edit has to
    // join the queue even when there is a connection. The route is asked for only if this has not
    // already settled the matter.
    const bool createQueued =
        m_queue->find(userId(), PendingActionWrite::queueIdFor(OfflineActionWriteType::create, tidied.id)).has_value();
    bool queued = createQueued;
    if (!queued) {
        queued = !(co_await hasNetworkRoute());
    }
    if (queued) {
        co_return co_await queueRecord(tidied, OfflineActionWriteType::update);
    }
    std::exception_ptr failure;
    try {
        std::optional<ProjectActionItem> stored = co_await updateWithAutomaticSync(tidied, readBack);
        recordsChanged();
        co_return stored ? stored : std::optional<ProjectActionItem>(tidied);
    } catch (...) {
        failure = std::current_exception();
    }
    // A conflict that is left after the three attempts is queued as well and rebased again at the
    // next replay, so the user's edit is not lost.
    if (!isConflict(failure) && !isTransientActionWriteError(failure)) {
        std::rethrow_exception(failure);
    }
    co_return co_await queueRecord(tidied, OfflineActionWriteType::update);
}

QCoro::Task<ProjectActionItem> ProjectActionItemsRepository::create(ProjectActionItem record) {
    co_return *(co_await saveCreate(std::move(record), true));
}

QCoro::Task<> ProjectActionItemsRepository::createWithoutResponse(ProjectActionItem record) {
    co_await saveCreate(std::move(record), false);
}

QCoro::Task<ProjectActionItem> ProjectActionItemsRepository::update(ProjectActionItem record) {
    co_return *(co_await saveUpdate(std::move(record), true));
}

QCoro::Task<> ProjectActionItemsRepository::updateWithoutResponse(ProjectActionItem record) {
    co_await saveUpdate(std::move(record), false);
}

// The photos are hydrated because the result is merged or compared with a local record that may
// hold data URLs, next to which a bare reference could look like a different photo. There is no
// hydrationWait limit here. A row that is no longer there, or not visible to this user, ends in an
// AppError.
QCoro::Task<ProjectActionItem> ProjectActionItemsRepository::loadLatestForSync(ProjectActionItem record) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.eq(QStringLiteral("id"), record.id).eq(QStringLiteral("project_id"), record.projectId);
    match.limit = 1;
    auto reading = m_remote->select(tableName(), match);
    const QJsonArray rows = co_await withinLimit(std::move(reading), writeLimit, "Loading the record timed out.");
    if (rows.isEmpty()) {
        throw AppError(QString::fromLatin1(recordNoLongerAvailableMessage));
    }
    const QJsonObject firstRow = rows.first().toObject();
    co_return ProjectActionItem::fromJson(co_await hydrateRow(firstRow));
}

QCoro::Task<> ProjectActionItemsRepository::deleteMatching(QString id, std::optional<QString> projectId) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.eq(QStringLiteral("id"), id);
    if (projectId) {
        match.eq(QStringLiteral("project_id"), *projectId);
    }
    auto removing = m_remote->remove(tableName(), match, QStringLiteral("id"));
    const QJsonArray removed = co_await withinLimit(std::move(removing), writeLimit, "Deleting the record timed out.");
    if (removed.isEmpty()) {
        // The database deletes only what the member may delete and says nothing of the rest: a record
        // still there after a delete that removed nothing was refused, not deleted.
        ActionRowMatch stored = match;
        stored.columns = QStringLiteral("id");
        auto reading = m_remote->select(tableName(), stored);
        const QJsonArray still = co_await withinLimit(std::move(reading), readLimit, "Deleting the record timed out.");
        if (!still.isEmpty()) {
            throw AppError(QStringLiteral("You do not have permission to delete this record."));
        }
    }
    // Also reached when the record was already gone, which counts as deleted. Its queued writes
    // are dropped so that a later flush does not replay them.
    const QStringList dropped{id};
    co_await m_queue->dropWritesForRecords(dropped);
    recordsChanged();
}

QCoro::Task<> ProjectActionItemsRepository::deleteRecord(QString id) { co_await deleteMatching(id, std::nullopt); }

QCoro::Task<> ProjectActionItemsRepository::deleteForProject(QString id, QString projectId) {
    co_await deleteMatching(id, projectId);
}

QCoro::Task<> ProjectActionItemsRepository::deleteRecordsForProject(QString projectId,
                                                                    QList<ProjectActionItem> records) {
    auto self = shared_from_this();
    if (records.isEmpty()) {
        co_return;
    }
    QStringList ids;
    for (const ProjectActionItem &record : std::as_const(records)) {
        // All records are checked before the request is made, so a single one from another project
        // stops the whole group with nothing deleted.
        if (record.projectId != projectId) {
            throw AppError(QStringLiteral("All records must belong to the selected project."));
        }
        if (!ids.contains(record.id)) {
            ids.append(record.id);
        }
    }
    co_await m_queue->initialise();
    // The check is not narrowed to the signed-in user's writes. An edit still waiting for one of
    // these records would have no row left to go to after the deletion.
    for (const PendingActionWrite &write : m_queue->pendingWrites()) {
        if (ids.contains(write.item.id)) {
            throw AppError(QStringLiteral("Sync pending edits before deleting these records."));
        }
    }
    // One procedure deletes them all or none, so a failure part-way never leaves half a report.
    QJsonObject params;
    params.insert(QStringLiteral("p_project_id"), projectId);
    params.insert(QStringLiteral("p_ids"), QJsonArray::fromStringList(ids));
    auto removing = m_remote->rpc(QStringLiteral("delete_project_record_group"), params);
    bool unavailable = false;
    try {
        co_await withinLimit(std::move(removing), writeLimit, "Deleting the records timed out.");
    } catch (const backend::PostgrestError &error) {
        // P0002 is PL/pgSQL's no_data_found. It is kept as a flag so that the readers are told
        // before the error is thrown, since the list that offered these records may be out of
        // date.
        if (error.code() != QLatin1String("P0002")) {
            throw;
        }
        unavailable = true;
    }
    recordsChanged();
    if (unavailable) {
        throw AppError(QStringLiteral("Some records were unavailable or deletion was not permitted."));
    }
}

QCoro::Task<> ProjectActionItemsRepository::markClientSubmissionReviewed(QString id, QString projectId,
                                                                         std::optional<Instant> respondedAt) {
    auto self = shared_from_this();
    ActionRowMatch match;
    match.eq(QStringLiteral("id"), id).eq(QStringLiteral("project_id"), projectId);
    // Marks only the response the reader has seen: if a newer one has arrived since,
    // client_responded_at differs, no row matches and the new response stays unreviewed. A missing
    // time needs its own null test, because in SQL an equality with NULL matches nothing. No rows
    // are asked back, so an update that matched nothing is not reported.
    if (respondedAt) {
        match.eq(QStringLiteral("client_responded_at"), respondedAt->toIsoUtc());
    } else {
        match.isNull.append(QStringLiteral("client_responded_at"));
    }
    const QJsonObject values{{QStringLiteral("client_submission_reviewed_at"), Instant::now().toIsoUtc()}};
    auto updating = m_remote->update(tableName(), match, values, std::nullopt);
    co_await withinLimit(std::move(updating), reviewMarkLimit, "Marking the response as seen timed out.");
    recordsChanged();
}

// ---- synchronising -----------------------------------------------------------------------------

QCoro::Task<> ProjectActionItemsRepository::syncPendingWrite(PendingActionWrite write) {
    if (write.type == OfflineActionWriteType::update) {
        const ProjectActionItem newest = co_await loadLatestForSync(write.item);
        // The server may already hold the edit, for instance when an earlier attempt arrived but
        // its answer was lost; then there is nothing to send.
        if (sameActionContent(newest, write.item)) {
            co_return;
        }
        const ProjectActionItem tidiedQueued = tidyProjectRecordText(write.item);
        // Both sides are tidied before the second comparison, so records that differ only in what
        // the tidying changes do not cause a write.
        if (sameActionContent(tidyProjectRecordText(newest), tidiedQueued)) {
            co_return;
        }
        co_await updateWithAutomaticSync(tidiedQueued, false);
        co_return;
    }
    ActionRowMatch match;
    match.eq(QStringLiteral("project_id"), write.item.projectId);
    // The tag is looked for before anything is inserted: a row that carries it was stored by an
    // earlier attempt, and another insert would repeat the record.
    match.arrayContains = std::pair{QStringLiteral("tags"), write.idempotencyTag()};
    match.limit = 1;
    auto reading = m_remote->select(tableName(), match);
    const QJsonArray rows = co_await withinLimit(std::move(reading), writeLimit, "Loading the record timed out.");
    if (!rows.isEmpty()) {
        const QJsonObject firstRow = rows.first().toObject();
        const ProjectActionItem server = ProjectActionItem::fromJson(co_await hydrateRow(firstRow));
        // For a create that has already arrived, the queued content is rebased onto the stored row
        // and sent as an update only if it changes something.
        const ProjectActionItem merged = rebaseActionChanges(server, write.item);
        if (!sameActionContent(merged, server)) {
            co_await updateWithAutomaticSync(merged, false);
        }
        co_return;
    }
    co_await createOnline(write.item, false);
}

QCoro::Task<int> ProjectActionItemsRepository::flushPendingWrites(bool force, std::optional<QString> workspaceId) {
    auto self = shared_from_this();
    co_await m_queue->initialise();
    const QString user = userId();
    // Nothing to do while another flush runs, when nobody is signed in or when this user has
    // nothing queued. The queue has to be loaded first, or it could look empty here.
    if (m_queue->isSyncing() || user.isEmpty() || m_queue->pendingWritesOf(user).isEmpty()) {
        co_return 0;
    }
    if (!force) {
        const bool routed = co_await hasNetworkRoute(force);
        if (!routed) {
            co_return 0;
        }
    }
    // Asked again because another flush may have begun while the route check was awaited. Nothing
    // is awaited between this test and setSyncing(true), so two flushes on the same thread cannot
    // both get past it.
    if (m_queue->isSyncing()) {
        co_return 0;
    }
    m_queue->setSyncing(true);
    int synced = 0;
    QList<PendingActionWrite> writes = m_queue->pendingWritesOf(user);
    if (workspaceId) {
        writes.removeIf([&workspaceId](const PendingActionWrite &write) {
            return write.item.workspaceId.value_or(QString()) != *workspaceId;
        });
    }
    std::exception_ptr unexpected;
    try {
        // At most four writes are replayed in one call. With six queued, four are tried now and
        // two are left for a later call.
        for (const PendingActionWrite &write : writes.mid(0, 4)) {
            std::exception_ptr failure;
            try {
                co_await syncPendingWrite(write);
                // A write that was edited in the queue while it was being sent stays there for the
                // next flush and is not counted.
                if (co_await m_queue->removeIfUnchanged(write)) {
                    ++synced;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure) {
                continue;
            }
            const QString text = errorText(failure);
            // The failure is noted on the queued write, which stays in the queue. A passing
            // failure then ends the batch, since the writes after it would probably meet the same
            // trouble; another kind concerns this record alone, so the loop goes on.
            co_await m_queue->markFailed(write, text, failureOf(failure));
            if (isTransientActionWriteError(failure)) {
                break;
            }
        }
    } catch (...) {
        unexpected = std::current_exception();
    }
    // Cleared on every way out of the loop, which is why an exception from the queue itself is
    // held in `unexpected` and rethrown only afterwards. If the flag stayed set, later flushes
    // would return 0 without sending anything.
    m_queue->setSyncing(false);
    if (synced > 0) {
        recordsChanged();
    }
    if (unexpected) {
        std::rethrow_exception(unexpected);
    }
    co_return synced;
}

} // namespace pellorin
