#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace pellorin {

// Text by key, holding at most `maxEntries` entries and `maxChars` characters of values; the
// least recently used entries go first. Record photos are large inline images, so the caches of
// hydrated and uploaded photos must not grow with every photo ever seen.
class LruTextCache {
public:
    LruTextCache(int maxEntries, qint64 maxChars) : m_maxEntries(maxEntries), m_maxChars(maxChars) { }

    std::optional<QString> get(const QString &key);
    void put(const QString &key, const QString &value);
    bool contains(const QString &key) const { return m_index.contains(key); }
    int size() const { return int(m_index.size()); }
    qint64 chars() const { return m_chars; }
    // Grows by one for every value stored, never shrinks: tells whether anything was added.
    quint64 additions() const { return m_additions; }

private:
    using Entry = std::pair<QString, QString>;
    int m_maxEntries;
    qint64 m_maxChars;
    qint64 m_chars = 0;
    quint64 m_additions = 0;
    std::list<Entry> m_order; // most recent first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

// Downloads of stored photos with a bound: at most four at once (later loads wait in arrival
// order and each finishing load hands its slot to the oldest waiter), one download per path at a
// time, four seconds each. A path that is missing or refused is held back for 30 s on its own; any
// other failure (slow or unreachable storage) holds back every load for 30 s.
class StoredMediaLoader {
public:
    using Download = std::function<QCoro::Task<QByteArray>(QString path)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int maxActive = 4;
    static constexpr std::chrono::milliseconds downloadLimit{4000};
    static constexpr qint64 backOffMs = 30000;

    explicit StoredMediaLoader(
        Download download, Clock clock = [] { return QDateTime::currentDateTimeUtc(); });
    ~StoredMediaLoader();

    // The bytes, or none when the download failed or was held back.
    QCoro::Task<std::optional<QByteArray>> load(QString path);
    // Lifts every back-off and forgets which paths failed.
    void retry();
    bool hasUnavailable() const { return !m_unavailable.isEmpty(); }
    int active() const { return m_active; }

private:
    struct Shared;
    struct SlotAwaiter;
    QCoro::Task<std::optional<QByteArray>> guardedDownload(QString path);
    void releaseSlot();

    Download m_download;
    Clock m_clock;
    QHash<QString, std::shared_ptr<Shared>> m_inFlight;
    QSet<QString> m_unavailable;
    std::deque<std::coroutine_handle<>> m_waiters;
    int m_active = 0;
    std::optional<QDateTime> m_blockedUntil;
    QHash<QString, QDateTime> m_missingUntil;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pellorin
