#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <type_traits>
#include <utility>

namespace pellorin {

// A register's rows: records named by a key (the record's id), by a fixed set of columns, in the
// order given. A new list is laid over the rows shown as removals, insertions and moves of the rows
// it touches, each run of neighbouring rows in one signal: rows that go together are removed in one
// `rowsRemoved`, rows that come together inserted in one `rowsInserted`, rows that keep their order
// but move together moved in one `rowsMoved` (a view's work is per signal, not per row). A row whose
// record changed signals `dataChanged` only across the columns whose values changed. A refresh that
// brings the same records signals nothing, so a view keeps its current cell, its selection, its
// scroll position and an editor open in it.
//
// When the change is large next to what stays (a search that keeps a few rows of many, or lets them
// all back) and its rows come or go in more than a few runs, the list is laid in one model reset
// instead (a view that sizes rows one by one must size them again on a reset; a list filled from
// empty, emptied or replaced whole is a run or two, never a reset), but only when the reset loses
// nothing a view holds on a row that stays: no persistent index (a current cell, a selection's
// corners, an open editor, the hovered cell) lies on a row that stays or has one between its rows.
// Otherwise the runs are signalled. A view's current cell on a row that goes is dropped by a reset
// rather than handed to a neighbouring row.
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
        int coming = 0;
        int runs = 0; // of rows that come and of rows that go
        bool comes = false;
        for (const Record &next : std::as_const(records)) {
            const Key key = keyOf(next);
            wanted.insert(key, 0);
            const bool known = m_at.contains(key);
            coming += known ? 0 : 1;
            runs += !known && !comes ? 1 : 0;
            comes = !known;
        }
        int staying = 0;
        bool goes = false;
        for (const Record &shown : std::as_const(m_rows)) {
            const bool stays = wanted.contains(keyOf(shown));
            staying += stays ? 1 : 0;
            runs += !stays && !goes ? 1 : 0;
            goes = !stays;
        }
        const int going = int(m_rows.size()) - staying;
        if (resetLosesNothing(wanted, staying, going + coming, runs)) {
            beginResetModel();
            if constexpr (std::is_const_v<List>) {
                m_rows = records;
            } else {
                m_rows = std::move(records);
            }
            reindex();
            endResetModel();
            return;
        }
        for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
            if (wanted.contains(keyOf(m_rows.at(last)))) {
                continue;
            }
            int first = last;
            while (first > 0 && !wanted.contains(keyOf(m_rows.at(first - 1)))) {
                --first;
            }
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }
        // How many of the rows not yet laid show each key: a key with none left comes new.
        QHash<Key, int> unlaid;
        unlaid.reserve(m_rows.size());
        for (const Record &shown : std::as_const(m_rows)) {
            ++unlaid[keyOf(shown)];
        }
        const auto isNew = [&](int i) { return unlaid.value(keyOf(records.at(i))) == 0; };
        for (int i = 0; i < records.size();) {
            if (isNew(i)) {
                int end = i + 1;
                while (end < records.size() && isNew(end)) {
                    ++end;
                }
                beginInsertRows({}, i, end - 1);
                for (int at = i; at < end; ++at) {
                    m_rows.insert(at, take(at));
                }
                endInsertRows();
                i = end;
                continue;
            }
            // Rows keep their order in nearly every refresh, so the row sought is nearly always at `i`.
            const Key key = keyOf(records.at(i));
            int found = i;
            while (!(keyOf(m_rows.at(found)) == key)) {
                ++found;
            }
            int end = i + 1;
            if (found != i) {
                while (end < records.size() && found + (end - i) < m_rows.size() &&
                       keyOf(m_rows.at(found + (end - i))) == keyOf(records.at(end))) {
                    ++end;
                }
                beginMoveRows({}, found, found + (end - i) - 1, {}, i);
                for (int at = i; at < end; ++at) {
                    m_rows.move(found + (at - i), at);
                }
                endMoveRows();
            }
            for (int at = i; at < end; ++at) {
                --unlaid[keyOf(m_rows.at(at))];
                replaceAt(at, take(at));
            }
            i = end;
        }
        if (m_rows.size() > records.size()) { // a key that stood twice in the rows before
            beginRemoveRows({}, int(records.size()), int(m_rows.size()) - 1);
            m_rows.resize(records.size());
            endRemoveRows();
        }
        reindex();
    }

    // Whether laying a list in one reset is worth it (few rows stay next to the rows that go and
    // come, in more runs than a few signals) and loses nothing a view holds: see the class comment.
    bool resetLosesNothing(const QHash<Key, int> &wanted, int staying, int touched, int runs) const {
        constexpr int fewRuns = 8;
        if (runs <= fewRuns || staying * 4 > touched) {
            return false;
        }
        int first = int(m_rows.size());
        int last = -1;
        const QModelIndexList held = persistentIndexList();
        for (const QModelIndex &index : held) {
            if (index.isValid()) {
                first = std::min(first, index.row());
                last = std::max(last, index.row());
            }
        }
        for (int row = first; row <= last; ++row) {
            if (wanted.contains(keyOf(m_rows.at(row)))) {
                return false;
            }
        }
        return true;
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
