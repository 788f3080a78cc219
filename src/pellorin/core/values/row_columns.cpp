#include "core/values/row_columns.h"

#include <QCborMap>

namespace pellorin::rows {

ColumnSet::ColumnSet(std::initializer_list<const char *> columns)
    : m_columns(std::make_unique<Column[]>(columns.size())), m_size(qsizetype(columns.size())) {
    qsizetype i = 0;
    for (const char *column : columns) {
        setColumn(i++, QLatin1StringView(column));
    }
}

ColumnSet::ColumnSet(std::span<const std::string_view> columns)
    : m_columns(std::make_unique<Column[]>(columns.size())), m_size(qsizetype(columns.size())) {
    qsizetype i = 0;
    for (const std::string_view column : columns) {
        setColumn(i++, QLatin1StringView(column.data(), qsizetype(column.size())));
    }
}

void ColumnSet::setColumn(qsizetype index, QLatin1StringView name) {
    // Members have unique keys, and reading relies on each key answering one column.
    for (qsizetype i = 0; i < index; ++i) {
        Q_ASSERT_X(m_columns[i].name != name, "ColumnSet", "a column is named twice");
    }
    m_columns[index].name = QString(name);
    m_columns[index].key = QCborValue(name);
}

ColumnSet::Values ColumnSet::read(const QJsonObject &row) const {
    // A guess that the column was missing costs no comparison: pass 2 settles it.
    constexpr qsizetype missing = -1;
    Values values(m_size, QJsonValue(QJsonValue::Undefined));
    // The map shares the object's members, so its keys are compared where they are stored.
    const QCborMap members = QCborMap::fromJsonObject(row);
    const qsizetype count = members.size();
    const auto firstKey = members.constBegin();
    const auto firstValue = row.constBegin();
    const auto keyAt = [&](qsizetype at) { return (*(firstKey + at)).first; };

    // Pass 1: each column where one of the last two layouts held it. Rows of one result usually
    // come in one or two layouts (an optional member shifts the ones after it).
    QVarLengthArray<bool, 64> claimed(count, false);
    QVarLengthArray<qsizetype, 64> unresolved;
    for (qsizetype i = 0; i < m_size; ++i) {
        const Column &column = m_columns[i];
        bool found = false;
        for (const std::atomic<qsizetype> &guess : column.positions) {
            const qsizetype at = guess.load(std::memory_order_relaxed);
            if (at != missing && at < count && keyAt(at) == column.key) {
                values[i] = (firstValue + at).value();
                claimed[at] = true;
                found = true;
                break;
            }
        }
        if (!found) {
            unresolved.append(i);
        }
    }
    if (unresolved.isEmpty()) {
        return values;
    }

    // Pass 2: keys are unique, so a column not found yet can only be among the members no column
    // claimed. With none left over it is missing without any search; with a few, comparing them
    // is cheaper than a lookup by name.
    QVarLengthArray<qsizetype, 64> unclaimed;
    for (qsizetype at = 0; at < count; ++at) {
        if (!claimed[at]) {
            unclaimed.append(at);
        }
    }
    constexpr qsizetype scanLimit = 8;
    for (const qsizetype i : unresolved) {
        const Column &column = m_columns[i];
        qsizetype at = missing;
        if (unclaimed.size() <= scanLimit) {
            for (const qsizetype candidate : unclaimed) {
                if (keyAt(candidate) == column.key) {
                    at = candidate;
                    break;
                }
            }
        } else if (const auto found = row.constFind(column.name); found != row.constEnd()) {
            at = found - firstValue;
        }
        if (at != missing) {
            values[i] = (firstValue + at).value();
        }
        // Keep the layout seen before as the second guess. A column missing from one layout comes
        // here on every row of it (missing is never taken on a guess); shifting again then would
        // push the other layout's position out and send its rows here too.
        const qsizetype newest = column.positions[0].load(std::memory_order_relaxed);
        if (at != newest) {
            column.positions[1].store(newest, std::memory_order_relaxed);
            column.positions[0].store(at, std::memory_order_relaxed);
        }
    }
    return values;
}

} // namespace pellorin::rows
