#pragma once
// The connections of each client address over every connection thread, and those of them that wait
// for a request head, ranked by when they began to wait. A connection thread that must make room for
// a newcomer takes the client's oldest waiting head from here, wherever it lives, and asks the thread
// that owns it to close it; until that thread has, the head is counted as leaving, so the newcomer
// is let in at once and no second newcomer picks the same head.
//
// It is told only when a connection opens or closes and when it starts or stops waiting for a head:
// a request that arrives whole on a kept-alive connection never takes its lock.

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <map>
#include <optional>

namespace localbase {

class ClientLedger {
public:
    // Where a connection lives: its connection thread, its socket and its number here.
    struct Place {
        int thread = -1;
        int fd = -1;
        quint64 id = 0;
    };

    // A new connection of `peer` on `thread`: counted, and waiting for its first head from now.
    quint64 opened(const QByteArray &peer, int thread, int fd);
    // The connection is gone: every count of it goes.
    void closed(quint64 id);
    // Whether the connection waits for a head, and whether that head has begun without being whole
    // yet (`begun`: counted against its client's budget of heads). A connection that starts to wait
    // again ranks behind every head waiting now. Nothing changes for a connection already taken.
    void setWaiting(quint64 id, bool waiting, bool begun);

    // The client's connections, less those taken to make room.
    int connections(const QByteArray &peer) const;
    // The client's heads that have begun and are not whole yet.
    int heads(const QByteArray &peer) const;
    // Connections of every client taken to make room and not closed yet.
    int leaving() const;

    // The client's head that has waited longest, taken: no longer waiting, counted as leaving until
    // it is closed. None when the client has no head waiting.
    std::optional<Place> takeOldestHead(const QByteArray &peer);

private:
    struct Entry {
        QByteArray peer;
        Place place;
        quint64 rank = 0; // when it began to wait; 0 while it does not
        bool begun = false;
        bool taken = false;
    };
    struct Client {
        int open = 0;
        int heads = 0;
        int taken = 0;
        std::map<quint64, quint64> waiting; // rank -> id, oldest first
    };
    void stopWaiting(Entry &e, Client &c);

    mutable QMutex m_mutex;
    quint64 m_ids = 0;
    quint64 m_ranks = 0;
    int m_taken = 0;
    QHash<quint64, Entry> m_entries;
    QHash<QByteArray, Client> m_clients;
};

} // namespace localbase
