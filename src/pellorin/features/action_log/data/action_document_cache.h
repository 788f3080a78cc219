#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin::action_log {

// Decoded document columns (programme, delay and commercial documents stored as JSON text), kept
// while their text stays the same: the log re-reads its batches on every refresh pulse, and most
// documents have not changed since the last one. Keyed by two independent hashes and the length of
// the text; each read keeps only the documents it met, so the cache never outgrows one read.
class ActionDocumentCache {
public:
    // A text's key: two independent hashes, the length folded into the second.
    using Key = QPair<size_t, size_t>;

    // How a text is decoded: the map it holds, or none.
    using Decode = std::function<std::optional<QJsonObject>(const QString &text)>;

    // The rows with `column` decoded from JSON text where it holds an object (by `decode` when
    // given, else as any JSON text). With `keys`, the key of each row's text (none where the column
    // holds no text), in the rows' order.
    QList<QJsonObject> decodeColumn(const QString &table, QList<QJsonObject> rows, const QString &column,
                                    QList<std::optional<Key>> *keys = nullptr, const Decode &decode = {});

private:
    QMutex m_mutex;
    QHash<QString, QHash<Key, QJsonObject>> m_tables;
};

} // namespace pellorin::action_log
