#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace pellorin {

// Rows named by a key, in the order given. A new list is laid over the rows as removals, insertions,
// moves and changes of the rows it touches (`same` tells a changed row from the one shown), so a
// refresh that brings the same rows changes nothing and views keep what they show.
template<typename Row>
class KeyedRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const Row &row(int at) const { return m_rows.at(at); }

protected:
    template<typename Key, typename Same>
    void layOver(const QList<Row> &target, Key key, Same same) {
        QSet<QString> wanted;
        for (const Row &row : target) {
            wanted.insert(key(row));
        }
        for (int at = int(m_rows.size()) - 1; at >= 0; --at) {
            if (!wanted.contains(key(m_rows.at(at)))) {
                beginRemoveRows({}, at, at);
                m_rows.removeAt(at);
                endRemoveRows();
            }
        }
        for (int i = 0; i < target.size(); ++i) {
            const QString name = key(target.at(i));
            int found = -1;
            for (int j = i; j < m_rows.size(); ++j) {
                if (key(m_rows.at(j)) == name) {
                    found = j;
                    break;
                }
            }
            if (found < 0) {
                beginInsertRows({}, i, i);
                m_rows.insert(i, target.at(i));
                endInsertRows();
                continue;
            }
            if (found != i) {
                beginMoveRows({}, found, found, {}, i);
                m_rows.move(found, i);
                endMoveRows();
            }
            if (!same(m_rows.at(i), target.at(i))) {
                m_rows[i] = target.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            }
        }
        if (m_rows.size() > target.size()) { // a repeated key in the rows before
            beginRemoveRows({}, int(target.size()), int(m_rows.size()) - 1);
            m_rows.resize(target.size());
            endRemoveRows();
        }
    }

    QList<Row> m_rows;
};

} // namespace pellorin
