/*
 * Lays a list of project records over a row model and keeps a column of card widgets in step with
 * it. A new list enters through setRecords, which turns each record into a comparable row and
 * hands the difference to the shared keyed model; the model's signals then drive the view's
 * insert, remove, move, change and reset steps. The view's card list and its layout hold the same
 * cards in the same order, so a step that touches one must touch the other.
 */
#include "features/project_records/presentation/record_rows.h"

#include "core/theme/metrics.h"

#include <QVBoxLayout>

#include <algorithm>

namespace pellorin::project_records {

RecordRowsModel::RecordRowsModel(QObject *parent) : KeyedRowsModel<RecordRow>(parent) { }

QVariant RecordRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const ProjectActionItem &record = m_rows.at(index.row()).record;
    switch (role) {
    case Qt::DisplayRole: return record.displayReference() + QStringLiteral(" ") + record.title;
    case RecordIdRole: return record.id;
    default: return {};
    }
}

QList<ProjectActionItem> RecordRowsModel::records() const {
    QList<ProjectActionItem> records;
    records.reserve(m_rows.size());
    for (const RecordRow &row : m_rows) {
        records.append(row.record);
    }
    return records;
}

int RecordRowsModel::rowOf(const QString &id) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).record.id == id) {
            return row;
        }
    }
    return -1;
}

void RecordRowsModel::setRecords(const QList<ProjectActionItem> &records) {
    QList<RecordRow> target;
    target.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        // Rows with equal maps count as unchanged, so a field that is left out of this map can
        // differ without its card being brought up to date.
        QCborMap stored = record.toRowWithIdentity();
        // A summary-only copy of a record shows less than the whole record.
        stored.insert(QStringLiteral("\x1fsummaryOnly"), record.summaryOnly);
        target.append(RecordRow{record, stored});
    }
    layOver(
        target, [](const RecordRow &row) { return row.record.id; },
        [](const RecordRow &a, const RecordRow &b) { return a.stored == b.stored; });
}

RecordRowsView::RecordRowsView(RecordRowsModel *model, CardMaker makeCard, int spacing, QWidget *parent,
                               CardRefresher refreshCard)
    : QWidget(parent), m_model(model), m_makeCard(std::move(makeCard)), m_refreshCard(std::move(refreshCard)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(spacing);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertCards(first, last); });
    // Removal is the one step taken before the model acts, so the model still holds the rows when
    // cardsChanged is emitted for it.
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
    resetCards();
}

// Runs upwards so that each insert position already exists: with two cards, rows 2 to 3 go in at 2
// and then at 3.
void RecordRowsView::insertCards(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QWidget *card = m_makeCard(m_model->record(row));
        m_cards.insert(row, card);
        m_column->insertWidget(row, card);
    }
    Q_EMIT cardsChanged();
}

void RecordRowsView::removeCards(int first, int last) {
    // Runs downwards so that taking one card does not shift the rows still to be taken.
    for (int row = last; row >= first; --row) {
        QWidget *card = m_cards.takeAt(row);
        m_column->removeWidget(card);
        delete card;
    }
    Q_EMIT cardsChanged();
}

void RecordRowsView::moveCards(int first, int last, int destination) {
    const int count = last - first + 1;
    // The destination counts rows as they stood before the move, so a move down must subtract the
    // cards taken out first. Moving rows 1 to 2 of five to destination 5 gives 5 - 2 = 3, the end
    // of the three cards left; a move up uses the destination as it is.
    const int to = destination > last ? destination - count : destination;
    QList<QWidget *> moving = m_cards.mid(first, count);
    m_cards.remove(first, count);
    for (int i = 0; i < count; ++i) {
        m_cards.insert(to + i, moving.at(i));
    }
    for (QWidget *card : moving) {
        m_column->removeWidget(card);
    }
    for (int i = 0; i < count; ++i) {
        m_column->insertWidget(to + i, moving.at(i));
    }
    Q_EMIT cardsChanged();
}

void RecordRowsView::changeCards(int first, int last) {
    // A changed record is shown on its card, or gets a new card in the old one's place; the cards
    // around it stay.
    for (int row = std::max(0, first); row <= last && row < m_cards.size(); ++row) {
        QWidget *old = m_cards.at(row);
        // The refresher has the first try, and true means the old card now shows the record and
        // stays; without a refresher, or on false, a new card is made.
        if (m_refreshCard && m_refreshCard(old, m_model->record(row))) {
            continue;
        }
        QWidget *card = m_makeCard(m_model->record(row));
        m_cards[row] = card;
        m_column->replaceWidget(old, card);
        delete old;
    }
    Q_EMIT cardsChanged();
}

void RecordRowsView::resetCards() {
    qDeleteAll(m_cards);
    m_cards.clear();
    // A model that has been destroyed counts as empty. insertCards emits cardsChanged itself, so
    // only the empty case emits it here and a reset gives one signal either way.
    if (m_model && m_model->rowCount() > 0) {
        insertCards(0, m_model->rowCount() - 1);
    } else {
        Q_EMIT cardsChanged();
    }
}

} // namespace pellorin::project_records
