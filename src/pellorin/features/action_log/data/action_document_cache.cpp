#include "features/action_log/data/action_document_cache.h"

#include <QJsonDocument>
#include <QMutexLocker>

namespace pellorin {

QList<QJsonObject> ActionDocumentCache::decodeColumn(const QString &table, QList<QJsonObject> rows,
                                                     const QString &column) {
    QMutexLocker lock(&m_mutex);
    const QHash<Key, QJsonObject> previous = m_tables.value(table);
    QHash<Key, QJsonObject> kept;
    for (QJsonObject &row : rows) {
        const QJsonValue value = row.value(column);
        if (!value.isString()) {
            continue;
        }
        const QString text = value.toString();
        const Key key{qHash(text, 0x51ed27u), qHash(text, 0x9e3779b9u) ^ size_t(text.size())};
        auto found = kept.constFind(key);
        if (found == kept.cend()) {
            const auto earlier = previous.constFind(key);
            if (earlier != previous.cend()) {
                found = kept.insert(key, *earlier);
            } else {
                const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
                if (!document.isObject()) {
                    continue; // left as text: its reader reports it
                }
                found = kept.insert(key, document.object());
            }
        }
        row.insert(column, *found);
    }
    m_tables.insert(table, kept);
    return rows;
}

} // namespace pellorin
