#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <list>
#include <optional>
#include <utility>

namespace pellorin {

// A memo of costly results (decoded images, crops) kept within a budget of bytes: looking an
// entry up makes it the most recently used, and the least recently used entries go first when a
// new one would pass the budget. A result larger than the whole budget is not kept. Safe to use
// from several threads.
template<typename Key, typename Value>
class BoundedMemo {
public:
    explicit BoundedMemo(qint64 budgetBytes) : m_budget(budgetBytes) { }

    std::optional<Value> find(const Key &key) {
        QMutexLocker lock(&m_mutex);
        const auto found = m_index.constFind(key);
        if (found == m_index.cend()) {
            return std::nullopt;
        }
        m_entries.splice(m_entries.begin(), m_entries, *found);
        return (*found)->value;
    }

    void insert(const Key &key, Value value, qint64 cost) {
        QMutexLocker lock(&m_mutex);
        if (const auto found = m_index.constFind(key); found != m_index.cend()) {
            m_total -= (*found)->cost;
            m_entries.erase(*found);
            m_index.remove(key);
        }
        if (cost > m_budget) {
            return;
        }
        while (!m_entries.empty() && m_total + cost > m_budget) {
            m_total -= m_entries.back().cost;
            m_index.remove(m_entries.back().key);
            m_entries.pop_back();
        }
        m_entries.push_front(Entry{key, std::move(value), cost});
        m_index.insert(key, m_entries.begin());
        m_total += cost;
    }

    qint64 totalCost() const {
        QMutexLocker lock(&m_mutex);
        return m_total;
    }
    qsizetype size() const {
        QMutexLocker lock(&m_mutex);
        return m_index.size();
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
        m_index.clear();
        m_total = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        qint64 cost;
    };
    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, typename std::list<Entry>::iterator> m_index;
    qint64 m_budget;
    qint64 m_total = 0;
};

} // namespace pellorin
