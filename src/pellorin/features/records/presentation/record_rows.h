#pragma once

#include "features/records/domain/project_action_item.h"

#include <QAbstractListModel>
#include <QCborMap>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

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

// A record as a row: the record and how it reads back, to tell a changed record from the same one.
struct RecordRow {
    ProjectActionItem record;
    QCborMap stored;
};

// The records of one register list, one row each, in the order given. A new list is laid over the
// rows as moves, insertions, removals and changes of the rows it touches, so a refresh that brings
// the same records changes nothing and views keep what they show.
class RecordRowsModel : public KeyedRowsModel<RecordRow> {
    Q_OBJECT

public:
    enum Role { RecordIdRole = Qt::UserRole + 1 };

    explicit RecordRowsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const ProjectActionItem &record(int row) const { return m_rows.at(row).record; }
    QList<ProjectActionItem> records() const;
    // The row of the record with that id, -1 when there is none.
    int rowOf(const QString &id) const;
    void setRecords(const QList<ProjectActionItem> &records);
};

// The cards of a RecordRowsModel in a column, one per row, made by `makeCard`: a card is made when
// its row arrives, brought up to date when its row changes (by `refreshCard` when it can, else made
// again), moved with its row and removed with it; every other card stays as it is, with whatever has
// focus inside it. `cardsChanged` follows every such step.
class RecordRowsView : public QWidget {
    Q_OBJECT

public:
    using CardMaker = std::function<QWidget *(const ProjectActionItem &)>;
    // Shows the record on the card it was given; false when the card must be made again.
    using CardRefresher = std::function<bool(QWidget *card, const ProjectActionItem &)>;

    RecordRowsView(RecordRowsModel *model, CardMaker makeCard, int spacing, QWidget *parent = nullptr,
                   CardRefresher refreshCard = {});

    QWidget *card(int row) const { return m_cards.value(row); }
    int cardCount() const { return int(m_cards.size()); }
    int rowOfCard(const QWidget *card) const { return int(m_cards.indexOf(const_cast<QWidget *>(card))); }

Q_SIGNALS:
    void cardsChanged();

private:
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    void moveCards(int first, int last, int destination);
    void changeCards(int first, int last);
    void resetCards();

    QPointer<RecordRowsModel> m_model;
    CardMaker m_makeCard;
    CardRefresher m_refreshCard;
    QVBoxLayout *m_column = nullptr;
    QList<QWidget *> m_cards;
};

} // namespace pellorin
