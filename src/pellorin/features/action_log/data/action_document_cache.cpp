#include "features/action_log/data/action_document_cache.h"

#include "core/values/row_chunks.h"
#include "core/values/tolerant_json.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QSet>

#include <optional>
#include <vector>

namespace pellorin::action_log {

QList<QJsonObject> ActionDocumentCache::decodeColumn(const QString &table, QList<QJsonObject> rows,
                                                     const QString &column, QList<std::optional<Key>> *keys,
                                                     const Decode &decode) {
    QHash<Key, QJsonObject> previous;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_tables.value(table);
    }
    // Documents run to hundreds of kilobytes, so taking out their text, hashing it, decoding it
    // and putting the decoded object back are each spread over the cores.
    struct Cell {
        std::optional<Key> key;
        QString text; // kept only while the text may need decoding
    };
    std::vector<Cell> cells(rows.size());
    rows::inParallelChunks(rows.size(), 4, [&rows, &column, &cells, &previous](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QJsonValue value = rows.at(i).value(column);
            if (!value.isString()) {
                continue;
            }
            QString text = value.toString();
            const Key key{qHash(text, 0x51ed27u), qHash(text, 0x9e3779b9u) ^ size_t(text.size())};
            cells[i].key = key;
            if (!previous.contains(key)) {
                cells[i].text = std::move(text);
            }
        }
    });
    // Each text met for the first time is decoded once, however many rows carry it.
    QHash<Key, QJsonObject> kept;
    QSet<Key> pending;
    std::vector<qsizetype> toDecode;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!cells[i].key) {
            continue;
        }
        const Key key = *cells[i].key;
        if (kept.contains(key) || pending.contains(key)) {
            cells[i].text.clear();
            continue;
        }
        const auto earlier = previous.constFind(key);
        if (earlier != previous.cend()) {
            kept.insert(key, *earlier);
            continue;
        }
        pending.insert(key);
        toDecode.push_back(i);
    }
    std::vector<std::optional<QJsonObject>> decoded(toDecode.size());
    rows::inParallelChunks(qsizetype(toDecode.size()), 1,
                           [&toDecode, &cells, &decoded, &decode](qsizetype from, qsizetype to) {
                               for (qsizetype i = from; i < to; ++i) {
                                   QString &text = cells[toDecode[i]].text;
                                   decoded[i] = decode ? decode(text) : parseJsonObject(text);
                                   text = QString();
                               }
                           });
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i]) {
            kept.insert(*cells[toDecode[i]].key, *decoded[i]);
        }
    }
    QJsonObject *out = rows.data(); // the list is made this call's own here, before the threads write
    rows::inParallelChunks(rows.size(), 16, [out, &cells, &kept, &column](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (!cells[i].key) {
                continue;
            }
            const auto found = kept.constFind(*cells[i].key);
            if (found != kept.cend()) { // else left as text: its reader reports it
                out[i].insert(column, *found);
            }
        }
    });
    {
        QMutexLocker lock(&m_mutex);
        m_tables.insert(table, kept);
    }
    if (keys) {
        keys->clear();
        keys->reserve(rows.size());
        for (const Cell &cell : cells) {
            *keys << cell.key;
        }
    }
    return rows;
}

} // namespace pellorin::action_log
