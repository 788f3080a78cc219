#include "features/design/presentation/design_register_rows.h"

#include "core/theme/metrics.h"
#include "features/design/domain/design_workspace_rules.h"
#include "shared/kit/text_labels.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pellorin {

namespace {

QString stageKey(const std::optional<DesignStage> &stage, int occurrence) {
    const QString name = stage ? QString::number(int(*stage)) : QStringLiteral("none");
    return QStringLiteral("stage:") + name + QLatin1Char('#') + QString::number(occurrence);
}

} // namespace

DesignRegisterRowsModel::DesignRegisterRowsModel(QObject *parent) : KeyedRowsModel<DesignRegisterEntry>(parent) { }

QVariant DesignRegisterRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const DesignRegisterEntry &entry = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return entry.heading ? designStageHeading(entry.stage) : entry.record.title;
    case KeyRole: return entry.key;
    default: return {};
    }
}

void DesignRegisterRowsModel::setRecords(const QList<DesignRecord> &records) {
    QList<DesignRegisterEntry> target;
    target.reserve(records.size() + 8);
    QHash<QString, int> headed; // how often each stage has headed a run so far
    std::optional<std::optional<DesignStage>> previous;
    for (const DesignRecord &record : records) {
        if (!previous || *previous != record.ribaStage) {
            const QString stage = record.ribaStage ? QString::number(int(*record.ribaStage)) : QString();
            DesignRegisterEntry heading;
            heading.heading = true;
            heading.stage = record.ribaStage;
            heading.key = stageKey(record.ribaStage, headed[stage]++);
            target.append(heading);
            previous = record.ribaStage;
        }
        DesignRegisterEntry row;
        row.record = record;
        row.key = record.id;
        target.append(row);
    }
    layOver(
        target, [](const DesignRegisterEntry &entry) { return entry.key; },
        [](const DesignRegisterEntry &a, const DesignRegisterEntry &b) {
            return a.heading == b.heading && a.stage == b.stage && a.record == b.record;
        });
}

int DesignRegisterRowsModel::rowOf(const QString &recordId) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows.at(row).heading && m_rows.at(row).key == recordId) {
            return row;
        }
    }
    return -1;
}

DesignRegisterRowsView::DesignRegisterRowsView(DesignRegisterRowsModel *model, Rows rows, int spacing, QWidget *parent)
    : QWidget(parent), m_model(model), m_rows(std::move(rows)) {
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

QWidget *DesignRegisterRowsView::make(const DesignRegisterEntry &entry) {
    if (entry.heading) {
        QLabel *heading = roleLabel(designStageHeading(entry.stage), QStringLiteral("section"));
        heading->setObjectName(QStringLiteral("stageHeading"));
        return heading;
    }
    return m_rows.acquire(entry.record);
}

void DesignRegisterRowsView::release(int row) {
    QWidget *widget = m_widgets.takeAt(row);
    if (!widget) {
        return;
    }
    m_column->removeWidget(widget);
    if (widget->objectName() == QLatin1String("stageHeading")) {
        delete widget;
    } else {
        widget->hide();
    }
}

void DesignRegisterRowsView::insertRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        QWidget *widget = make(m_model->row(row));
        m_widgets.insert(row, widget);
        m_column->insertWidget(row, widget);
        widget->show();
    }
}

void DesignRegisterRowsView::removeRows(int first, int last) {
    for (int row = last; row >= first; --row) {
        release(row);
    }
}

void DesignRegisterRowsView::moveRows(int first, int last, int destination) {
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

void DesignRegisterRowsView::changeRows(int first, int last) {
    // A changed record is given to its row in place: the row keeps what is typed in it.
    for (int row = std::max(0, first); row <= last && row < m_widgets.size(); ++row) {
        const DesignRegisterEntry &entry = m_model->row(row);
        if (!entry.heading && m_widgets.at(row)) {
            m_rows.update(m_widgets.at(row), entry.record);
        }
    }
}

void DesignRegisterRowsView::resetRows() {
    for (int row = int(m_widgets.size()) - 1; row >= 0; --row) {
        release(row);
    }
    if (m_model && m_model->rowCount() > 0) {
        insertRows(0, m_model->rowCount() - 1);
    }
}

} // namespace pellorin
