#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <concepts>
#include <iterator>
#include <type_traits>
#include <utility>

namespace pellorin {

// A register's rows: records named by a key (the record's id), by a fixed set of columns, in the
// order given. A new list is laid over the rows shown as removals, insertions and moves of the rows
// it touches, and a row whose record changed signals `dataChanged` only across the columns whose
// values changed. A refresh that brings the same records signals nothing, so a view keeps its
// current cell, its selection, its scroll position and an editor open in it.
//
// A subclass says what a record's key is, how many columns there are and what a cell holds for a
// role; `comparedRoles` are the roles a change is looked for in (what the kit's delegates draw). A
// record type with `==` is compared whole first, so an unchanged record costs no cell reads.
//
// A register with many rows of which a change touches few need not lay a whole list: while the
// rows show the keys it would show (showsKeys), it puts in only the records it knows changed
// (setRecord), and the untouched rows cost nothing.
template<typename Record, typename Key = qint64>
class KeyedTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columns(); }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        return cell(m_rows.at(index.row()), index.column(), role);
    }

    const QList<Record> &records() const { return m_rows; }
    const Record &record(int row) const { return m_rows.at(row); }
    // The row showing the record with `key`, or -1 when none does.
    int rowOf(const Key &key) const { return m_at.value(key, -1); }
    QModelIndex indexOf(const Key &key, int column = 0) const {
        const int row = rowOf(key);
        return row < 0 ? QModelIndex() : index(row, column);
    }

    // Shows `records`, in their order (see the class comment for what is signalled).
    void setRecords(const QList<Record> &records) { layRecords(records); }
    // The same, taking the records over: a row that is new or changed is moved in, never copied.
    void setRecords(QList<Record> &&records) { layRecords(records); }

    // Puts `changed` in place of the shown record with its key; false when no row shows it.
    bool setRecord(const Record &changed) {
        const int row = rowOf(keyOf(changed));
        if (row < 0) {
            return false;
        }
        replaceAt(row, changed);
        return true;
    }
    // The same, taking `changed` over.
    bool setRecord(Record &&changed) {
        const int row = rowOf(keyOf(changed));
        if (row < 0) {
            return false;
        }
        replaceAt(row, std::move(changed));
        return true;
    }

    // Whether the rows show exactly the records with these keys, in this order (any range of keys).
    template<typename Keys>
    bool showsKeys(const Keys &keys) const {
        if (qsizetype(std::size(keys)) != m_rows.size()) {
            return false;
        }
        int row = 0;
        for (const auto &key : keys) {
            if (!(keyOf(m_rows.at(row)) == key)) {
                return false;
            }
            ++row;
        }
        return true;
    }

protected:
    virtual Key keyOf(const Record &record) const = 0;
    virtual int columns() const = 0;
    virtual QVariant cell(const Record &record, int column, int role) const = 0;
    virtual QList<int> comparedRoles() const {
        return {Qt::DisplayRole,    Qt::EditRole,       Qt::ToolTipRole,    Qt::DecorationRole,
                Qt::ForegroundRole, Qt::BackgroundRole, Qt::CheckStateRole, Qt::AccessibleTextRole};
    }

private:
    // Lays `records` over the rows; out of a list it may take over (not const) rows are moved.
    template<typename List>
    void layRecords(List &records) {
        const auto take = [&records](int i) -> decltype(auto) {
            if constexpr (std::is_const_v<List>) {
                return records.at(i);
            } else {
                return std::move(records[i]);
            }
        };
        QHash<Key, int> wanted;
        wanted.reserve(records.size());
        for (const Record &next : std::as_const(records)) {
            wanted.insert(keyOf(next), 0);
        }
        for (int at = int(m_rows.size()) - 1; at >= 0; --at) {
            if (!wanted.contains(keyOf(m_rows.at(at)))) {
                beginRemoveRows({}, at, at);
                m_rows.removeAt(at);
                endRemoveRows();
            }
        }
        for (int i = 0; i < records.size(); ++i) {
            const Key key = keyOf(records.at(i));
            // Rows keep their order in nearly every refresh, so the row sought is nearly always at `i`.
            int found = -1;
            for (int j = i; j < m_rows.size(); ++j) {
                if (keyOf(m_rows.at(j)) == key) {
                    found = j;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, take(i));
                endInsertRows();
                continue;
            }
            if (found != i) {
                beginMoveRows({}, found, found, {}, i);
                m_rows.move(found, i);
                endMoveRows();
            }
            replaceAt(i, take(i));
        }
        if (m_rows.size() > records.size()) { // a key that stood twice in the rows before
            beginRemoveRows({}, int(records.size()), int(m_rows.size()) - 1);
            m_rows.resize(records.size());
            endRemoveRows();
        }
        reindex();
    }

    template<typename Next>
    void replaceAt(int row, Next &&next) {
        if constexpr (std::equality_comparable<Record>) {
            if (m_rows.at(row) == next) {
                return;
            }
        }
        const QList<int> roles = comparedRoles();
        int first = -1;
        int last = -1;
        for (int column = 0; column < columns(); ++column) {
            for (const int role : roles) {
                if (cell(m_rows.at(row), column, role) != cell(next, column, role)) {
                    first = first < 0 ? column : first;
                    last = column;
                    break;
                }
            }
        }
        m_rows[row] = std::forward<Next>(next);
        if (first >= 0) {
            Q_EMIT dataChanged(index(row, first), index(row, last));
        }
    }

    void reindex() {
        m_at.clear();
        m_at.reserve(m_rows.size());
        for (int row = int(m_rows.size()) - 1; row >= 0; --row) { // the first of a repeated key wins
            m_at.insert(keyOf(m_rows.at(row)), row);
        }
    }

    QList<Record> m_rows;
    QHash<Key, int> m_at;
};

} // namespace pellorin
