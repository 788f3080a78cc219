#pragma once

#include "features/records/domain/project_action_item.h"
#include "features/records/presentation/record_row_card.h"

#include <QAbstractListModel>
#include <QCborMap>
#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace pellorin {

class DesktopSnagRowCard;

// The snags of one group of an open snag list, one row each, in the order given. A new list is
// laid over the rows as moves, insertions, removals and changes of the rows it touches, so a
// refresh that brings the same snags changes nothing and views keep what they show.
class SnagRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RecordIdRole = Qt::UserRole + 1 };

    explicit SnagRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const ProjectActionItem &record(int row) const { return m_rows.at(row).record; }
    // The row of the snag with that id, -1 when there is none.
    int rowOf(const QString &id) const;
    void setSnags(const QList<ProjectActionItem> &snags);

private:
    struct Row {
        ProjectActionItem record;
        QCborMap stored; // the record as it reads back, to tell a changed snag from the same one
    };
    static Row rowFor(const ProjectActionItem &record);

    QList<Row> m_rows;
};

// The snag row cards of a SnagRowsModel, 12 apart, one per row: a card is made when its row
// arrives, redrawn when its row changes, moved with its row and removed with it; every other card
// stays as it is, with whatever has focus inside it. A press on a card selects its row.
class SnagRowsView : public QWidget {
    Q_OBJECT

public:
    SnagRowsView(SnagRowsModel *model, QString dateFormat, QWidget *parent = nullptr);

    // The commands the cards hand their snag to; a refresh may give newer ones.
    void setCommands(RecordRowCommands commands) { m_commands = std::move(commands); }
    QItemSelectionModel *selectionModel() const { return m_selection; }
    SnagRowsModel *model() const { return m_model; }
    DesktopSnagRowCard *card(int row) const { return m_cards.value(row); }
    int cardCount() const { return int(m_cards.size()); }

private:
    DesktopSnagRowCard *makeCard(int row);
    void insertCards(int first, int last);
    void removeCards(int first, int last);
    void moveCards(int first, int last, int destination);
    void changeCards(int first, int last);
    void resetCards();
    void showSelection();

    QPointer<SnagRowsModel> m_model;
    QString m_dateFormat;
    RecordRowCommands m_commands;
    QItemSelectionModel *m_selection = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<DesktopSnagRowCard *> m_cards;
};

} // namespace pellorin
