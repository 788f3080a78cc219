/*
 * Keeps a column of widgets in step with the rows of an item model. Entries laid over the model
 * come out as row signals, and the column applies each one to its list of widgets and to its box
 * layout. Both are addressed by the model's row numbers, so every handler changes them together.
 * The keyed column at the end handles no signals itself: it turns callbacks that take an entry
 * into callbacks that take a row number.
 */
#include "shared/kit/keyed_widgets_column.h"

#include "core/theme/metrics.h"

#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

QVariant KeyedWidgetsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return m_rows.at(index.row()).shown;
    case KeyRole: return m_rows.at(index.row()).key;
    default: return {};
    }
}

void KeyedWidgetsModel::setEntries(const QList<KeyedWidgetEntry> &entries) {
    // The second lambda is given entries whose keys were already found equal, so comparing the
    // shown text is enough.
    layOver(
        entries, [](const KeyedWidgetEntry &entry) { return entry.key; },
        [](const KeyedWidgetEntry &a, const KeyedWidgetEntry &b) { return a.shown == b.shown; });
}

ModelWidgetsColumn::ModelWidgetsColumn(QAbstractItemModel *model, Widgets widgets, int spacing, QWidget *parent)
    : QWidget(parent), m_model(model), m_make(std::move(widgets)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(spacing);
    // Insertions are heard once the rows are in the model, so `make` can read them; removals are
    // heard while the old rows are still there.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertRows(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeRows(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                moveRows(first, last, destination);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                changeRows(topLeft.row(), bottomRight.row());
            });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { resetRows(); });
    resetRows();
}

void ModelWidgetsColumn::release(int row) {
    // The place in the list goes even when its pointer is null, so the rows after it keep matching
    // the model.
    QWidget *widget = m_widgets.takeAt(row);
    if (!widget) {
        return;
    }
    m_column->removeWidget(widget);
    if (m_make.release) {
        m_make.release(widget);
    } else {
        delete widget;
    }
}

void ModelWidgetsColumn::place(int row) {
    QWidget *widget = m_make.make(row);
    m_widgets.insert(row, widget);
    if (widget) {
        m_column->insertWidget(row, widget);
        widget->show();
    }
}

void ModelWidgetsColumn::insertRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        place(row);
    }
}

void ModelWidgetsColumn::removeRows(int first, int last) {
    // From the last row down, so that taking one out does not renumber those still to be taken.
    for (int row = last; row >= first; --row) {
        release(row);
    }
}

void ModelWidgetsColumn::moveRows(int first, int last, int destination) {
    const int count = last - first + 1;
    // Qt numbers the destination as the rows stood before the move, so a move downwards subtracts
    // the rows lifted out: rows 1 to 2 moved to 5 land at 3.
    const int to = destination > last ? destination - count : destination;
    const QList<QPointer<QWidget>> moving = m_widgets.mid(first, count);
    m_widgets.remove(first, count);
    for (int i = 0; i < count; ++i) {
        m_widgets.insert(to + i, moving.at(i));
    }
    for (QWidget *widget : moving) {
        if (widget) {
            m_column->removeWidget(widget);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (QWidget *widget = moving.at(i)) {
            m_column->insertWidget(to + i, widget);
        }
    }
}

void ModelWidgetsColumn::changeRows(int first, int last) {
    // An invalid index has row -1: as `first` it is raised to 0, as `last` it ends the loop before
    // it starts.
    for (int row = std::max(0, first); row <= last && row < m_widgets.size(); ++row) {
        if (m_widgets.at(row) && m_make.update && m_make.update(m_widgets.at(row), row)) {
            continue;
        }
        release(row);
        place(row);
    }
}

void ModelWidgetsColumn::resetRows() {
    for (int row = int(m_widgets.size()) - 1; row >= 0; --row) {
        release(row);
    }
    if (m_model && m_model->rowCount() > 0) {
        insertRows(0, m_model->rowCount() - 1);
    }
}

// A missing `update` is passed on as an empty function. Wrapped in the lambda it would count as
// set, and changeRows would call it and get an exception instead of making the widget again.
KeyedWidgetsColumn::KeyedWidgetsColumn(KeyedWidgetsModel *model, Widgets widgets, int spacing, QWidget *parent)
    : ModelWidgetsColumn(
          model,
          ModelWidgetsColumn::Widgets{[model, make = widgets.make](int row) { return make(model->row(row)); },
                                      widgets.update ? std::function<bool(QWidget *, int)>(
                                                           [model, update = widgets.update](QWidget *widget, int row) {
                                                               return update(widget, model->row(row));
                                                           })
                                                     : std::function<bool(QWidget *, int)>(),
                                      {}},
          spacing, parent) { }

} // namespace pellorin
