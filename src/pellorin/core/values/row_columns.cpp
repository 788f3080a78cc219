#include "core/values/row_columns.h"

#include <algorithm>

namespace pellorin::rows {

ColumnSet::ColumnSet(std::initializer_list<const char *> columns) {
    for (const char *column : columns) {
        m_index.insert(QString::fromLatin1(column), m_size++);
    }
}

ColumnSet::Values ColumnSet::read(const QJsonObject &row) const {
    Values values;
    values.resize(m_size);
    std::fill(values.begin(), values.end(), QJsonValue(QJsonValue::Undefined));
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const auto slot = m_index.constFind(it.key());
        if (slot != m_index.constEnd()) {
            values[*slot] = it.value();
        }
    }
    return values;
}

} // namespace pellorin::rows
