/*
 * Keeps photo texts in a bounded cache and downloads stored photos under a shared limit. A load
 * joins the running download of its path or starts one through guardedDownload, which waits for a
 * slot, checks the back-off times, downloads and records the outcome. The finish callback then
 * wakes the callers that share the result. Coroutines that can outlive the loader hold its alive
 * flag and test it after the download before touching members.
 */
#include "model/records/data/stored_media_loader.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "model/records/data/records_logging.h"

#include <vector>

namespace pellorin {

std::optional<QString> LruTextCache::get(const QString &key) {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) {
        return std::nullopt;
    }
    // Splicing moves the list node without invalidating iterators, so the one stored in m_index
    // stays right.
    m_order.splice(m_order.begin(), m_order, *it);
    return (*it)->second;
}

void LruTextCache::put(const QString &key, const QString &value) {
    // The old entry goes first, so its characters are not counted twice and its key has one list
    // node.
    if (auto it = m_index.find(key); it != m_index.end()) {
        m_chars -= (*it)->second.size();
        m_order.erase(*it);
        m_index.erase(it);
    }
    m_order.emplace_front(key, value);
    m_index.insert(key, m_order.begin());
    m_chars += value.size();
    ++m_additions;
    // The newest entry stays even when it alone exceeds the limit. With maxChars 10, adding 6
    // characters to an existing 6 gives 12 and evicts the older entry, while a single value of 15
    // remains.
    while (m_order.size() > 1 && (int(m_order.size()) > m_maxEntries || m_chars > m_maxChars)) {
        m_chars -= m_order.back().second.size();
        m_index.remove(m_order.back().first);
        m_order.pop_back();
    }
}

// One running load shared by every caller of the same path.
struct StoredMediaLoader::Shared {
    bool done = false;
    std::optional<QByteArray> result;
    std::vector<std::coroutine_handle<>> waiters;

    struct Awaiter {
        std::shared_ptr<Shared> shared;
        // A load that ended before the caller got here is answered without suspending.
        bool await_ready() const noexcept { return shared->done; }
        void await_suspend(std::coroutine_handle<> h) { shared->waiters.push_back(h); }
        std::optional<QByteArray> await_resume() const { return shared->result; }
    };
};

struct StoredMediaLoader::SlotAwaiter {
    StoredMediaLoader *loader;
    bool await_ready() noexcept {
        // The slot is counted here, before the coroutine goes on. A waiter that suspends instead
        // is not counted, because it inherits the slot of the load that wakes it.
        if (loader->m_active < maxActive) {
            ++loader->m_active;
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> h) { loader->m_waiters.push_back(h); }
    void await_resume() const noexcept { }
};

namespace {

bool isMissingObject(const std::exception &error) {
    if (const auto *storage = dynamic_cast<const backend::StorageError *>(&error)) {
        return storage->statusCode() == 404 || storage->statusCode() == 403 ||
               storage->error() == QLatin1String("not_found");
    }
    return false;
}

QCoro::Task<> runShared(StoredMediaLoader *loader, std::shared_ptr<bool> alive,
                        QCoro::Task<std::optional<QByteArray>> work, std::shared_ptr<void> sharedHandle,
                        std::function<void(std::optional<QByteArray>)> finish) {
    std::optional<QByteArray> result = co_await std::move(work);
    // The finish callback uses the loader's m_inFlight, so it must not run once the destructor has
    // cleared the flag.
    if (*alive) {
        finish(std::move(result));
    }
    Q_UNUSED(loader);
    Q_UNUSED(sharedHandle);
}

} // namespace

StoredMediaLoader::StoredMediaLoader(Download download, Clock clock)
    : m_download(std::move(download)), m_clock(std::move(clock)) { }

StoredMediaLoader::~StoredMediaLoader() { *m_alive = false; }

QCoro::Task<std::optional<QByteArray>> StoredMediaLoader::load(QString path) {
    std::shared_ptr<Shared> shared = m_inFlight.value(path);
    if (!shared) {
        shared = std::make_shared<Shared>();
        m_inFlight.insert(path, shared);
        async::detach(runShared(this, m_alive, guardedDownload(path), shared,
                                [this, path, shared](std::optional<QByteArray> bytes) {
                                    // The entry leaves m_inFlight before the waiters run, so one
                                    // that asks for the path again starts a new load instead of
                                    // joining this finished one.
                                    if (m_inFlight.value(path) == shared) {
                                        m_inFlight.remove(path);
                                    }
                                    shared->result = std::move(bytes);
                                    shared->done = true;
                                    // Resumed waiters run right here, so the list is moved out
                                    // first and the loop does not depend on shared->waiters.
                                    const auto waiters = std::exchange(shared->waiters, {});
                                    for (const auto waiter : waiters) {
                                        waiter.resume();
                                    }
                                }),
                      QCoreApplication::instance(), lcRecords);
    }
    Shared::Awaiter awaiter{shared};
    co_return co_await awaiter;
}

QCoro::Task<std::optional<QByteArray>> StoredMediaLoader::guardedDownload(QString path) {
    const std::shared_ptr<bool> alive = m_alive;
    SlotAwaiter slot{this};
    co_await slot;
    const QDateTime now = m_clock();
    // Checked after the slot wait, so loads that queued behind a failing download see the back-off
    // it set and return without a download of their own.
    if ((m_blockedUntil && *m_blockedUntil > now) ||
        (m_missingUntil.contains(path) && m_missingUntil.value(path) > now)) {
        m_unavailable.insert(path);
        releaseSlot();
        co_return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    bool missing = false;
    try {
        auto download = m_download(path);
        bytes = co_await async::withTimeout(std::move(download), downloadLimit,
                                            QStringLiteral("The photo download timed out."));
    } catch (const std::exception &error) {
        // An error other than a missing or refused object, such as a timeout, leaves this false
        // and so blocks all paths below.
        missing = isMissingObject(error);
    } catch (...) {
        qCWarning(lcRecords) << "A photo download failed:" << failureMessage(std::current_exception());
    }
    if (!*alive) {
        co_return std::nullopt;
    }
    if (bytes) {
        m_unavailable.remove(path);
        m_missingUntil.remove(path);
    } else {
        m_unavailable.insert(path);
        // The clock is read again so the pause counts from the failure: one at 12:00:04 holds
        // until 12:00:34, however long the download took.
        const QDateTime until = m_clock().addMSecs(backOffMs);
        if (missing) {
            m_missingUntil.insert(path, until);
        } else {
            m_blockedUntil = until;
        }
    }
    releaseSlot();
    co_return bytes;
}

void StoredMediaLoader::releaseSlot() {
    // The slot passes straight to the oldest waiter and m_active stays unchanged, so a new load
    // cannot slip in between. The waiter is popped before it resumes, because it may reach
    // releaseSlot itself during that call.
    if (!m_waiters.empty()) {
        const std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        next.resume();
        return;
    }
    --m_active;
}

// Running downloads go on, and a failure among them sets a new back-off.
void StoredMediaLoader::retry() {
    m_blockedUntil.reset();
    m_missingUntil.clear();
    m_unavailable.clear();
}

} // namespace pellorin
