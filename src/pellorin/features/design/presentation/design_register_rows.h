#pragma once

#include "features/design/domain/design_record.h"
#include "shared/kit/keyed_rows_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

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

// The rows of a DesignRegisterRowsModel in a column. Headings are the view's own labels; a record's
// widget comes from `acquire` (the page keeps them, with their unsaved edits, while their record is
// listed) and is given the changed record through `update` in place. A row the model drops leaves the
// column hidden, for its owner to keep or delete; every other row stays where it is, with whatever
// has focus inside it.
class DesignRegisterRowsView : public QWidget {
    Q_OBJECT

public:
    struct Rows {
        std::function<QWidget *(const DesignRecord &)> acquire;
        std::function<void(QWidget *, const DesignRecord &)> update;
    };

    DesignRegisterRowsView(DesignRegisterRowsModel *model, Rows rows, int spacing, QWidget *parent = nullptr);

    // The widget shown at a model row, null when none.
    QWidget *widgetAt(int row) const { return m_widgets.value(row); }
    int widgetCount() const { return int(m_widgets.size()); }

private:
    QWidget *make(const DesignRegisterEntry &entry);
    void release(int row);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int first, int last, int destination);
    void changeRows(int first, int last);
    void resetRows();

    QPointer<DesignRegisterRowsModel> m_model;
    Rows m_rows;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<QWidget>> m_widgets;
};

} // namespace pellorin
