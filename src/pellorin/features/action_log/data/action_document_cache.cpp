#include "features/action_log/data/action_document_cache.h"

#include "core/values/row_chunks.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QSet>

#include <optional>
#include <vector>

namespace pellorin {

QList<QJsonObject> ActionDocumentCache::decodeColumn(const QString &table, QList<QJsonObject> rows,
                                                     const QString &column) {
    QMutexLocker lock(&m_mutex);
    const QHash<Key, QJsonObject> previous = m_tables.value(table);
    QHash<Key, QJsonObject> kept;
    // Each row's text key; the texts met for the first time are decoded together below.
    std::vector<std::optional<Key>> rowKeys(rows.size());
    QSet<Key> pending;
    std::vector<QString> pendingTexts;
    std::vector<Key> pendingKeys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonValue value = rows[i].value(column);
        if (!value.isString()) {
            continue;
        }
        const QString text = value.toString();
        const Key key{qHash(text, 0x51ed27u), qHash(text, 0x9e3779b9u) ^ size_t(text.size())};
        rowKeys[i] = key;
        if (kept.contains(key) || pending.contains(key)) {
            continue;
        }
        const auto earlier = previous.constFind(key);
        if (earlier != previous.cend()) {
            kept.insert(key, *earlier);
            continue;
        }
        pending.insert(key);
        pendingTexts.push_back(text);
        pendingKeys.push_back(key);
    }
    std::vector<std::optional<QJsonObject>> decoded(pendingTexts.size());
    rows::inParallelChunks(qsizetype(pendingTexts.size()), 4, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QJsonDocument document = QJsonDocument::fromJson(pendingTexts[i].toUtf8());
            if (document.isObject()) {
                decoded[i] = document.object();
            }
        }
    });
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i]) {
            kept.insert(pendingKeys[i], *decoded[i]);
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rowKeys[i]) {
            continue;
        }
        const auto found = kept.constFind(*rowKeys[i]);
        if (found != kept.cend()) { // else left as text: its reader reports it
            rows[i].insert(column, *found);
        }
    }
    m_tables.insert(table, kept);
    return rows;
}

} // namespace pellorin
