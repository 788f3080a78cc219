#pragma once

#include "model/records/domain/design_record.h"
#include "shared/kit/keyed_rows_model.h"
#include "shared/kit/keyed_widgets_column.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin {

// One entry of the register's column: the heading of a RIBA stage, or a record under it.
struct DesignRegisterEntry {
    bool heading = false;
    std::optional<DesignStage> stage; // the stage a heading heads
    DesignRecord record;              // a record entry's record
    QString key;                      // "stage:..." for a heading (counted when a stage heads twice), the record id
};

// The register's column as rows: each run of records of one stage under its heading, in the order
// given. A new list is laid over the rows as moves, insertions, removals and changes of the rows it
// touches, so a refresh that brings the same records changes nothing and views keep what they show.
class DesignRegisterRowsModel : public KeyedRowsModel<DesignRegisterEntry> {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit DesignRegisterRowsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRecords(const QList<DesignRecord> &records);
    // The row of the record with that id, -1 when it is not shown.
    int rowOf(const QString &recordId) const;
};

// What the register's column does with a record's row: the page keeps the rows, with their unsaved
// edits, while their record is listed, and gives a row its changed record in place.
struct DesignRegisterRows {
    std::function<QWidget *(const DesignRecord &)> acquire;
    std::function<void(QWidget *, const DesignRecord &)> update;
};

// The rows of a DesignRegisterRowsModel in a column. Headings are the column's own labels; a record's
// widget comes from `acquire`. A record row the model drops leaves the column hidden, for its owner
// to keep or delete; every other row stays where it is, with whatever has focus inside it.
ModelWidgetsColumn *designRegisterRowsColumn(DesignRegisterRowsModel *model, DesignRegisterRows rows, int spacing,
                                             QWidget *parent = nullptr);

} // namespace pellorin
