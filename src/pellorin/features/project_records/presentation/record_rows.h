#pragma once

#include "model/records/domain/project_action_item.h"
#include "shared/kit/keyed_rows_model.h"

#include <QCborMap>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pellorin::project_records {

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

} // namespace pellorin::project_records
