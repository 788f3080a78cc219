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

// One column of a row, read where the row stores it: asking its type, number or text makes no
// QJsonValue first, and a column never asked for costs nothing. Answers as `row.value(name)` would.
// Valid while the StoredValues it came from lives.
class StoredValue {
public:
    QJsonValue::Type type() const { return m_at < 0 ? QJsonValue::Undefined : ref().type(); }
    bool isUndefined() const { return type() == QJsonValue::Undefined; }
    bool isNull() const { return type() == QJsonValue::Null; }
    bool isBool() const { return type() == QJsonValue::Bool; }
    bool isDouble() const { return type() == QJsonValue::Double; }
    bool isString() const { return type() == QJsonValue::String; }
    bool toBool(bool defaultValue = false) const { return m_at < 0 ? defaultValue : ref().toBool(defaultValue); }
    double toDouble(double defaultValue = 0) const { return m_at < 0 ? defaultValue : ref().toDouble(defaultValue); }
    QString toString() const { return m_at < 0 ? QString() : ref().toString(); }
    QJsonValue value() const { return m_at < 0 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(ref()); }

private:
    friend class StoredValues;
    StoredValue(const QJsonObject *row, qsizetype at) : m_row(row), m_at(at) { }
    QJsonValueConstRef ref() const { return *(m_row->constBegin() + m_at); }

    const QJsonObject *m_row;
    qsizetype m_at; // -1: the row has no such member
};

// A row's columns in the order of their set. Shares the row, so it may outlive the object read.
class StoredValues {
public:
    qsizetype size() const { return m_positions.size(); }
    StoredValue operator[](qsizetype column) const { return StoredValue(&m_row, m_positions[column]); }

private:
    friend class ColumnSet;
    QJsonObject m_row;
    QVarLengthArray<qsizetype, 64> m_positions;
};

// Reads a fixed set of columns from rows without making a string of any member's name.
//
// Walking a QJsonObject's members makes a QString of every key it passes, and a lookup by name is
// a binary search over the members; both cost more than the values read when thousands of wide
// rows arrive at once. The rows of one result share a layout or two, so each column remembers where
// the last two layouts held it and how many members they had, and checks the key there in place
// (only in the layout of the row's size when one matches); a column that moved or is missing is
// looked for only among the members no column claimed. A column reads exactly what
// `row.value(name)` gives, whether read at once (`read`) or left in the row (`stored`).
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
    // The same columns left where the row stores them, each read only when asked for.
    StoredValues stored(const QJsonObject &row) const;

private:
    void setColumn(qsizetype index, QLatin1StringView name);
    // Where each column is among the row's members; -1 when the row has none of that name.
    void locate(const QJsonObject &row, QVarLengthArray<qsizetype, 64> &positions) const;

    struct Column {
        QString name;
        QCborValue key;
        // Where the last two layouts read held this column, and how many members each layout had;
        // only guesses, always checked.
        mutable std::atomic<qsizetype> positions[2]{0, 0};
        mutable std::atomic<qsizetype> memberCounts[2]{-1, -1};
    };

    std::unique_ptr<Column[]> m_columns;
    qsizetype m_size = 0;
};

} // namespace pellorin::rows
