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
    m_columns[index].name = QString(name);
    m_columns[index].key = QCborValue(name);
}

ColumnSet::Values ColumnSet::read(const QJsonObject &row) const {
    Values values(m_size, QJsonValue(QJsonValue::Undefined));
    // The map shares the object's members, so its keys are compared where they are stored.
    const QCborMap members = QCborMap::fromJsonObject(row);
    const qsizetype count = members.size();
    const auto firstKey = members.constBegin();
    const auto firstValue = row.constBegin();
    for (qsizetype i = 0; i < m_size; ++i) {
        const Column &column = m_columns[i];
        const qsizetype at = column.position.load(std::memory_order_relaxed);
        if (at < count && (*(firstKey + at)).first == column.key) {
            values[i] = (firstValue + at).value();
            continue;
        }
        const auto found = row.constFind(column.name);
        if (found != row.constEnd()) {
            values[i] = found.value();
            column.position.store(found - firstValue, std::memory_order_relaxed);
        }
    }
    return values;
}

} // namespace pellorin::rows
