/*
 * Keeps an entry per connection and totals per client address, which must change together under
 * one mutex. A connection enters through opened, moves in and out of the waiting map, may be taken
 * once, and leaves through closed. The public methods lock a non-recursive mutex, so they must not
 * call one another while holding it.
 */
#include "client_ledger.h"

namespace localbase {

quint64 ClientLedger::opened(const QByteArray &peer, int thread, int fd) {
    QMutexLocker lock(&m_mutex);
    const quint64 id = ++m_ids;
    Entry e;
    e.peer = peer;
    e.place = Place{thread, fd, id};
    e.rank = ++m_ranks;
    Client &c = m_clients[peer];
    ++c.open;
    c.waiting.emplace(e.rank, id);
    m_entries.insert(id, std::move(e));
    return id;
}

// The caller holds the mutex. A second call changes nothing, which closed relies on for an entry
// that was already taken.
void ClientLedger::stopWaiting(Entry &e, Client &c) {
    if (e.rank != 0) {
        c.waiting.erase(e.rank);
        e.rank = 0;
    }
    if (e.begun) {
        --c.heads;
        e.begun = false;
    }
}

void ClientLedger::closed(quint64 id) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return;
    }
    const auto client = m_clients.find(it->peer);
    if (client != m_clients.end()) {
        stopWaiting(*it, *client);
        if (it->taken) {
            --client->taken;
            --m_taken;
        }
        // The last connection removes the client, so idle addresses take no room.
        if (--client->open <= 0) {
            m_clients.erase(client);
        }
    }
    m_entries.erase(it);
}

void ClientLedger::setWaiting(quint64 id, bool waiting, bool begun) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || it->taken) {
        return;
    }
    Client &c = m_clients[it->peer];
    if (!waiting) {
        stopWaiting(*it, c);
        return;
    }
    // A connection already waiting keeps its rank when its head begins.
    if (it->rank == 0) {
        it->rank = ++m_ranks;
        c.waiting.emplace(it->rank, id);
    }
    if (begun != it->begun) {
        c.heads += begun ? 1 : -1;
        it->begun = begun;
    }
}

int ClientLedger::connections(const QByteArray &peer) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_clients.constFind(peer);
    // With 5 open and 1 taken, this gives 4.
    return it == m_clients.cend() ? 0 : it->open - it->taken;
}

int ClientLedger::heads(const QByteArray &peer) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_clients.constFind(peer);
    return it == m_clients.cend() ? 0 : it->heads;
}

int ClientLedger::leaving() const {
    QMutexLocker lock(&m_mutex);
    return m_taken;
}

std::optional<ClientLedger::Place> ClientLedger::takeOldestHead(const QByteArray &peer) {
    QMutexLocker lock(&m_mutex);
    const auto client = m_clients.find(peer);
    if (client == m_clients.end() || client->waiting.empty()) {
        return std::nullopt;
    }
    // The map is sorted by rank, so its first item has waited longest.
    Entry &e = m_entries[client->waiting.begin()->second];
    stopWaiting(e, *client);
    e.taken = true;
    ++client->taken;
    ++m_taken;
    return e.place;
}

} // namespace localbase
