#include "core/values/row_columns.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QVarLengthArray>

#include <algorithm>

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
    QVarLengthArray<qsizetype, 64> found;
    locate(row, found);
    Values values;
    values.reserve(m_size);
    const auto firstValue = row.constBegin();
    for (const qsizetype at : found) {
        values.append(at < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue((firstValue + at).value()));
    }
    return values;
}

StoredValues ColumnSet::stored(const QJsonObject &row) const {
    StoredValues values;
    values.m_row = row;
    locate(row, values.m_positions);
    return values;
}

void ColumnSet::locate(const QJsonObject &row, QVarLengthArray<qsizetype, 64> &found) const {
    // A guess that the column was missing costs no comparison: pass 2 settles it.
    constexpr qsizetype missing = -1;
    // The map shares the object's members, so its keys are compared where they are stored.
    const QCborMap members = QCborMap::fromJsonObject(row);
    const qsizetype count = members.size();
    const auto firstKey = members.constBegin();
    const auto firstValue = row.constBegin();
    const auto keyAt = [&](qsizetype at) { return (*(firstKey + at)).first; };

    found.resize(m_size);
    std::fill(found.begin(), found.end(), missing);

    // Pass 1: each column where one of the last two layouts held it. Rows of one result usually
    // come in one or two layouts (an optional member shifts the ones after it), told apart by
    // their number of members: a layout of this row's size is the only one worth checking, and a
    // wrong guess costs a key comparison.
    QVarLengthArray<bool, 64> claimed(count, false);
    QVarLengthArray<qsizetype, 64> unresolved;
    for (qsizetype i = 0; i < m_size; ++i) {
        const Column &column = m_columns[i];
        const bool sized[2] = {column.memberCounts[0].load(std::memory_order_relaxed) == count,
                               column.memberCounts[1].load(std::memory_order_relaxed) == count};
        qsizetype tried = missing;
        for (int slot = 0; slot < 2 && found[i] == missing; ++slot) {
            if (!sized[slot] && sized[1 - slot]) {
                continue;
            }
            const qsizetype at = column.positions[slot].load(std::memory_order_relaxed);
            if (at != missing && at != tried && at < count && keyAt(at) == column.key) {
                found[i] = at;
                claimed[at] = true;
            }
            tried = at;
        }
        if (found[i] == missing) {
            unresolved.append(i);
        }
    }

    if (!unresolved.isEmpty()) {
        // Pass 2: keys are unique, so a column not found yet can only be among the members no
        // column claimed. With none left over it is missing without any search; with a few,
        // comparing them is cheaper than a lookup by name, and each of their keys is taken once.
        constexpr qsizetype scanLimit = 8;
        QVarLengthArray<qsizetype, scanLimit + 1> unclaimed;
        QVarLengthArray<QCborValue, scanLimit> unclaimedKeys;
        for (qsizetype at = 0; at < count && unclaimed.size() <= scanLimit; ++at) {
            if (!claimed[at]) {
                unclaimed.append(at);
            }
        }
        const bool scan = unclaimed.size() <= scanLimit;
        if (scan) {
            for (const qsizetype at : unclaimed) {
                unclaimedKeys.append(keyAt(at));
            }
        }
        for (const qsizetype i : unresolved) {
            const Column &column = m_columns[i];
            qsizetype at = missing;
            if (scan) {
                for (qsizetype k = 0; k < unclaimed.size(); ++k) {
                    if (unclaimedKeys[k] == column.key) {
                        at = unclaimed[k];
                        break;
                    }
                }
            } else if (const auto match = row.constFind(column.name); match != row.constEnd()) {
                at = match - firstValue;
            }
            found[i] = at;
            // Keep the layout seen before as the second guess. A column missing from one layout
            // comes here on every row of it (missing is never taken on a guess); shifting again
            // then would push the other layout's position out and send its rows here too.
            const qsizetype newest = column.positions[0].load(std::memory_order_relaxed);
            const qsizetype newestCount = column.memberCounts[0].load(std::memory_order_relaxed);
            if (at != newest || count != newestCount) {
                column.positions[1].store(newest, std::memory_order_relaxed);
                column.memberCounts[1].store(newestCount, std::memory_order_relaxed);
                column.positions[0].store(at, std::memory_order_relaxed);
                column.memberCounts[0].store(count, std::memory_order_relaxed);
            }
        }
    }
}

} // namespace pellorin::rows
