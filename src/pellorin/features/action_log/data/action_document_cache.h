#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

namespace pellorin {

// Decoded document columns (programme, delay and commercial documents stored as JSON text), kept
// while their text stays the same: the log re-reads its batches on every refresh pulse, and most
// documents have not changed since the last one. Keyed by two independent hashes and the length of
// the text; each read keeps only the documents it met, so the cache never outgrows one read.
class ActionDocumentCache {
public:
    // The rows with `column` decoded from JSON text where it holds an object.
    QList<QJsonObject> decodeColumn(const QString &table, QList<QJsonObject> rows, const QString &column);

private:
    using Key = QPair<size_t, size_t>;
    QMutex m_mutex;
    QHash<QString, QHash<Key, QJsonObject>> m_tables;
};

} // namespace pellorin
