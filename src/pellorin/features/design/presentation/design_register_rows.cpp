/*
 * Turns a list of design records into rows in which each run of one stage follows a heading, and
 * shows those rows as widgets in a column. setRecords builds the complete target list and hands it
 * to layOver with a key and an equality test, so row identity and what counts as a change are both
 * settled here. The column's callbacks read the row back from the model by number, so the model
 * has to live as long as they may be called.
 */
#include "features/design/presentation/design_register_rows.h"

#include "features/design/domain/design_workspace_rules.h"
#include "shared/kit/text_labels.h"

#include <QHash>
#include <QLabel>

namespace pellorin {

namespace {

// The occurrence keeps keys apart when a stage heads more than one run: stages numbered 2, 3, 2
// give "stage:2#0", "stage:3#0" and "stage:2#1".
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
    // The outer optional says whether a record has been seen yet, the inner one whether that
    // record had a stage. With a single optional, a first record without a stage would pass for
    // the continuation of a run and get no heading.
    std::optional<std::optional<DesignStage>> previous;
    for (const DesignRecord &record : records) {
        if (!previous || *previous != record.ribaStage) {
            const QString stage = record.ribaStage ? QString::number(int(*record.ribaStage)) : QString();
            DesignRegisterEntry heading;
            heading.heading = true;
            heading.stage = record.ribaStage;
            // QHash starts an absent count at 0 and the increment comes after the read, so a
            // stage's first heading gets occurrence 0.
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

ModelWidgetsColumn *designRegisterRowsColumn(DesignRegisterRowsModel *model, DesignRegisterRows rows, int spacing,
                                             QWidget *parent) {
    ModelWidgetsColumn::Widgets widgets;
    widgets.make = [model, acquire = std::move(rows.acquire)](int row) -> QWidget * {
        const DesignRegisterEntry &entry = model->row(row);
        if (!entry.heading) {
            return acquire(entry.record);
        }
        QLabel *heading = roleLabel(designStageHeading(entry.stage), QStringLiteral("section"));
        heading->setObjectName(QStringLiteral("stageHeading"));
        return heading;
    };
    // A heading's key names its stage, so a changed heading row shows the same text.
    widgets.update = [model, update = std::move(rows.update)](QWidget *widget, int row) {
        const DesignRegisterEntry &entry = model->row(row);
        if (!entry.heading) {
            update(widget, entry.record);
        }
        return true;
    };
    // No row number arrives here, so the object name given in `make` is what tells a heading from
    // a record's widget.
    widgets.release = [](QWidget *widget) {
        if (widget->objectName() == QLatin1String("stageHeading")) {
            delete widget;
        } else {
            widget->hide();
        }
    };
    return new ModelWidgetsColumn(model, std::move(widgets), spacing, parent);
}

} // namespace pellorin
