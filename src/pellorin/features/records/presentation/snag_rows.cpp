/*
 * Keeps a column of cards in step with the rows of a list model. The model's signals drive
 * handlers that change m_cards and the layout alike, so position i in both stands for row i. Card
 * presses travel the other way: they set the selection, and its change signal marks the cards
 * again.
 */
#include "features/records/presentation/snag_rows.h"

#include "core/theme/metrics.h"
#include "features/records/presentation/snag_row_card.h"

#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

SnagRowsView::SnagRowsView(SnagRowsModel *model, QString dateFormat, QWidget *parent)
    : QWidget(parent), m_model(model), m_dateFormat(std::move(dateFormat)) {
    setObjectName(QStringLiteral("snag-rows"));
    // Made before the connections below, so on a model reset it drops its selection before
    // resetCards reads it.
    m_selection = new QItemSelectionModel(model, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::items);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertCards(first, last); });
    // Connected to the signal sent before removal, while cards and model rows still line up.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeCards(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                moveCards(first, last, destination);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                changeCards(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { resetCards(); });
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
    resetCards();
}

// Each forwarder looks up m_commands when it is called, and does nothing if the view is gone or
// that command is not set.
DesktopSnagRowCard *SnagRowsView::makeCard(int row) {
    // The cards reach the commands through the view, so they use the newest the page has given.
    const QPointer<SnagRowsView> self(this);
    RecordRowCommands forward;
    forward.edit = [self](const ProjectActionItem &record) {
        if (self && self->m_commands.edit) {
            self->m_commands.edit(record);
        }
    };
    forward.remove = [self](const ProjectActionItem &record) {
        if (self && self->m_commands.remove) {
            self->m_commands.remove(record);
        }
    };
    forward.changeStatus = [self](const ProjectActionItem &record, const QString &status) {
        if (self && self->m_commands.changeStatus) {
            self->m_commands.changeStatus(record, status);
        }
    };
    auto *card = new DesktopSnagRowCard(m_model->record(row), m_dateFormat, std::move(forward), this);
    // The row is looked up at press time, because a row number captured here would go stale once
    // rows are inserted, moved or removed above it.
    connect(card, &DesktopSnagRowCard::pressed, this, [this, card] {
        const int at = int(m_cards.indexOf(card));
        if (at >= 0) {
            m_selection->setCurrentIndex(m_model->index(at), QItemSelectionModel::ClearAndSelect);
        }
    });
    return card;
}

void SnagRowsView::insertCards(int first, int last) {
    for (int row = first; row <= last; ++row) {
        DesktopSnagRowCard *card = makeCard(row);
        m_cards.insert(row, card);
        m_column->insertWidget(row, card);
    }
    showSelection();
}

void SnagRowsView::removeCards(int first, int last) {
    // Goes from last to first, so that taking one card does not shift the rows still to be taken.
    for (int row = last; row >= first; --row) {
        DesktopSnagRowCard *card = m_cards.takeAt(row);
        m_column->removeWidget(card);
        delete card;
    }
}

void SnagRowsView::moveCards(int first, int last, int destination) {
    const int count = last - first + 1;
    // Qt gives the destination as counted before the move. Moving rows 1 to 2 to destination 5
    // gives 5 - 2 = 3: A B C D E becomes A D E, then A D E B C.
    const int to = destination > last ? destination - count : destination;
    QList<DesktopSnagRowCard *> moving = m_cards.mid(first, count);
    m_cards.remove(first, count);
    for (int i = 0; i < count; ++i) {
        m_cards.insert(to + i, moving.at(i));
    }
    // All moving cards leave the layout before one goes back, so the insert positions count the
    // same cards as in m_cards.
    for (DesktopSnagRowCard *card : moving) {
        m_column->removeWidget(card);
    }
    for (int i = 0; i < count; ++i) {
        m_column->insertWidget(to + i, moving.at(i));
    }
}

void SnagRowsView::changeCards(int first, int last) {
    for (int row = std::max(0, first); row <= last && row < m_cards.size(); ++row) {
        m_cards.at(row)->setRecord(m_model->record(row));
    }
}

void SnagRowsView::resetCards() {
    qDeleteAll(m_cards);
    m_cards.clear();
    // m_model turns null when the model is destroyed; the column then stays empty.
    if (m_model && m_model->rowCount() > 0) {
        insertCards(0, m_model->rowCount() - 1);
    }
}

void SnagRowsView::showSelection() {
    for (int row = 0; row < m_cards.size(); ++row) {
        m_cards.at(row)->setSelected(m_selection->isRowSelected(row, {}));
    }
}

} // namespace pellorin
