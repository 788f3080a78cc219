#pragma once

#include "shared/kit/keyed_rows_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pellorin {

// One entry of a column of widgets: its key, and a text of what its widget shows, so that a changed
// entry is told from the same one.
struct KeyedWidgetEntry {
    QString key;
    QString shown;
};

// The entries of a column, in the order given. A new list is laid over them as moves, insertions,
// removals and changes of the entries it touches (KeyedRowsModel), so a layout that brings the same
// entries changes nothing.
class KeyedWidgetsModel : public KeyedRowsModel<KeyedWidgetEntry> {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    using KeyedRowsModel<KeyedWidgetEntry>::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setEntries(const QList<KeyedWidgetEntry> &entries);
};

// The widgets of a keyed model's rows in a column, one per row: a widget is made when its row
// arrives, brought up to date when its row changes (made again when `update` cannot), moved with its
// row and let go with it (deleted unless `release` says otherwise); every other widget stays as it
// is, with whatever has focus inside it.
class ModelWidgetsColumn : public QWidget {
    Q_OBJECT

public:
    struct Widgets {
        std::function<QWidget *(int row)> make;
        // Shows the changed row on its widget; false when the widget must be made again.
        std::function<bool(QWidget *, int row)> update;
        // Takes a widget whose row has gone, already out of the column; null deletes it.
        std::function<void(QWidget *)> release;
    };

    ModelWidgetsColumn(QAbstractItemModel *model, Widgets widgets, int spacing, QWidget *parent = nullptr);

    // The widget of the row at `row`, null when none.
    QWidget *widgetAt(int row) const { return m_widgets.value(row); }
    int widgetCount() const { return int(m_widgets.size()); }

private:
    void release(int row);
    void place(int row);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int first, int last, int destination);
    void changeRows(int first, int last);
    void resetRows();

    QPointer<QAbstractItemModel> m_model;
    Widgets m_make;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<QWidget>> m_widgets;
};

// A column of a KeyedWidgetsModel's entries.
class KeyedWidgetsColumn : public ModelWidgetsColumn {
    Q_OBJECT

public:
    struct Widgets {
        std::function<QWidget *(const KeyedWidgetEntry &)> make;
        // Shows the changed entry on its widget; false when the widget must be made again.
        std::function<bool(QWidget *, const KeyedWidgetEntry &)> update;
    };

    KeyedWidgetsColumn(KeyedWidgetsModel *model, Widgets widgets, int spacing, QWidget *parent = nullptr);
};

} // namespace pellorin
