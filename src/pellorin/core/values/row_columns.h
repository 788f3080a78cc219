#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

#include <initializer_list>

namespace pellorin::rows {

// Reads a fixed set of columns from rows with one walk over each row's members. QJsonObject finds
// a key by walking its members and comparing each in turn, so a reader that asks a wide row for
// twenty columns walks it twenty times; with a column set it walks it once.
//
// Declare the set once (a function-local static) with the columns in the order of an enum, then
// index the values read from each row by that enum.
class ColumnSet {
public:
    using Values = QVarLengthArray<QJsonValue, 32>;

    ColumnSet(std::initializer_list<const char *> columns);

    qsizetype size() const { return m_size; }

    // The row's values in the order the columns were given; a missing column reads as undefined.
    Values read(const QJsonObject &row) const;

private:
    QHash<QString, qsizetype> m_index;
    qsizetype m_size = 0;
};

} // namespace pellorin::rows
