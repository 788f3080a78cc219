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
    layOver(
        entries, [](const KeyedWidgetEntry &entry) { return entry.key; },
        [](const KeyedWidgetEntry &a, const KeyedWidgetEntry &b) { return a.shown == b.shown; });
}

KeyedWidgetsColumn::KeyedWidgetsColumn(KeyedWidgetsModel *model, Widgets widgets, int spacing, QWidget *parent)
    : QWidget(parent), m_model(model), m_make(std::move(widgets)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(insets::flush);
    m_column->setSpacing(spacing);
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

void KeyedWidgetsColumn::release(int row) {
    QWidget *widget = m_widgets.takeAt(row);
    if (widget) {
        m_column->removeWidget(widget);
        delete widget;
    }
}

void KeyedWidgetsColumn::insertRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QWidget *widget = m_make.make(m_model->row(row));
        m_widgets.insert(row, widget);
        m_column->insertWidget(row, widget);
        widget->show();
    }
}

void KeyedWidgetsColumn::removeRows(int first, int last) {
    for (int row = last; row >= first; --row) {
        release(row);
    }
}

void KeyedWidgetsColumn::moveRows(int first, int last, int destination) {
    const int count = last - first + 1;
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

void KeyedWidgetsColumn::changeRows(int first, int last) {
    for (int row = std::max(0, first); row <= last && row < m_widgets.size(); ++row) {
        const KeyedWidgetEntry &entry = m_model->row(row);
        if (m_widgets.at(row) && m_make.update && m_make.update(m_widgets.at(row), entry)) {
            continue;
        }
        release(row);
        QWidget *widget = m_make.make(entry);
        m_widgets.insert(row, widget);
        m_column->insertWidget(row, widget);
        widget->show();
    }
}

void KeyedWidgetsColumn::resetRows() {
    for (int row = int(m_widgets.size()) - 1; row >= 0; --row) {
        release(row);
    }
    if (m_model && m_model->rowCount() > 0) {
        insertRows(0, m_model->rowCount() - 1);
    }
}

} // namespace pellorin
