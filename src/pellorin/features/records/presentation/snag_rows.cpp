#include "features/records/presentation/snag_rows.h"

#include "core/theme/metrics.h"
#include "features/records/presentation/snag_row_card.h"

#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

SnagRowsModel::SnagRowsModel(QObject *parent) : QAbstractListModel(parent) { }

int SnagRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant SnagRowsModel::data(const QModelIndex &index, int role) const {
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

int SnagRowsModel::rowOf(const QString &id) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).record.id == id) {
            return row;
        }
    }
    return -1;
}

SnagRowsModel::Row SnagRowsModel::rowFor(const ProjectActionItem &record) {
    return Row{record, record.toRowWithIdentity()};
}

void SnagRowsModel::setSnags(const QList<ProjectActionItem> &snags) {
    QList<Row> target;
    QSet<QString> wanted;
    target.reserve(snags.size());
    for (const ProjectActionItem &snag : snags) {
        target.append(rowFor(snag));
        wanted.insert(snag.id);
    }
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(m_rows.at(row).record.id)) {
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (int i = 0; i < target.size(); ++i) {
        int found = -1;
        for (int j = i; j < m_rows.size(); ++j) {
            if (m_rows.at(j).record.id == target.at(i).record.id) {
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
        if (m_rows.at(i).stored != target.at(i).stored) {
            m_rows[i] = target.at(i);
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    if (m_rows.size() > target.size()) { // a repeated id in the rows before
        beginRemoveRows({}, int(target.size()), int(m_rows.size()) - 1);
        m_rows.resize(target.size());
        endRemoveRows();
    }
}

SnagRowsView::SnagRowsView(SnagRowsModel *model, QString dateFormat, QWidget *parent)
    : QWidget(parent), m_model(model), m_dateFormat(std::move(dateFormat)) {
    setObjectName(QStringLiteral("snag-rows"));
    m_selection = new QItemSelectionModel(model, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(space::items);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertCards(first, last); });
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
    for (int row = last; row >= first; --row) {
        DesktopSnagRowCard *card = m_cards.takeAt(row);
        m_column->removeWidget(card);
        delete card;
    }
}

void SnagRowsView::moveCards(int first, int last, int destination) {
    const int count = last - first + 1;
    const int to = destination > last ? destination - count : destination;
    QList<DesktopSnagRowCard *> moving = m_cards.mid(first, count);
    m_cards.remove(first, count);
    for (int i = 0; i < count; ++i) {
        m_cards.insert(to + i, moving.at(i));
    }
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
