#pragma once

#include <QCborValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

namespace pellorin::rows {

// Reads a fixed set of columns from rows without making a string of any member's name.
//
// Walking a QJsonObject's members makes a QString of every key it passes, and a lookup by name is
// a binary search over the members; both cost more than the values read when thousands of wide
// rows arrive at once. The rows of one result share a layout or two, so each column remembers where
// the last two layouts held it and checks the key there in place; a column that moved or is
// missing is looked for only among the members no column claimed. A column reads exactly what
// `row.value(name)` gives.
//
// Declare the set once (a function-local static) with the columns in the order of an enum, then
// index the values read from each row by that enum. A set may be read from several threads.
class ColumnSet {
public:
    using Values = QVarLengthArray<QJsonValue, 64>;

    ColumnSet(std::initializer_list<const char *> columns);
    explicit ColumnSet(std::span<const std::string_view> columns);
    ColumnSet(const ColumnSet &) = delete;
    ColumnSet &operator=(const ColumnSet &) = delete;

    qsizetype size() const { return m_size; }

    // The row's values in the order the columns were given; a missing column reads as undefined.
    Values read(const QJsonObject &row) const;

private:
    void setColumn(qsizetype index, QLatin1StringView name);

    struct Column {
        QString name;
        QCborValue key;
        // Where the last two layouts read held this column; only guesses, always checked.
        mutable std::atomic<qsizetype> positions[2]{0, 0};
    };

    std::unique_ptr<Column[]> m_columns;
    qsizetype m_size = 0;
};

} // namespace pellorin::rows
