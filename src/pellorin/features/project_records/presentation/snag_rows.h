#pragma once

#include "model/records/domain/project_action_item.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/project_records/presentation/record_rows.h"

#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace pellorin::project_records {

class DesktopSnagRowCard;

// The snags of one group of an open snag list, one row each, in the order given; a refresh that
// brings the same snags changes nothing (RecordRowsModel).
class SnagRowsModel : public RecordRowsModel {
    Q_OBJECT

public:
    using RecordRowsModel::RecordRowsModel;
    void setSnags(const QList<ProjectActionItem> &snags) { setRecords(snags); }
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
    DesktopSnagRowCard *card(int row) const;
    int cardCount() const { return m_rows->cardCount(); }

private:
    QWidget *makeCard(const ProjectActionItem &snag);
    void showSelection();

    QPointer<SnagRowsModel> m_model;
    QString m_dateFormat;
    RecordRowCommands m_commands;
    QItemSelectionModel *m_selection = nullptr;
    RecordRowsView *m_rows = nullptr;
};

} // namespace pellorin::project_records
