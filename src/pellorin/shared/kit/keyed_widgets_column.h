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

// The widgets of a KeyedWidgetsModel in a column, one per entry: a widget is made when its entry
// arrives, brought up to date when its entry changes (made again when `update` cannot), moved with
// its entry and deleted with it; every other widget stays as it is, with whatever has focus inside it.
class KeyedWidgetsColumn : public QWidget {
    Q_OBJECT

public:
    struct Widgets {
        std::function<QWidget *(const KeyedWidgetEntry &)> make;
        // Shows the changed entry on its widget; false when the widget must be made again.
        std::function<bool(QWidget *, const KeyedWidgetEntry &)> update;
    };

    KeyedWidgetsColumn(KeyedWidgetsModel *model, Widgets widgets, int spacing, QWidget *parent = nullptr);

    // The widget of the entry at `row`, null when none.
    QWidget *widgetAt(int row) const { return m_widgets.value(row); }
    int widgetCount() const { return int(m_widgets.size()); }

private:
    void release(int row);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void moveRows(int first, int last, int destination);
    void changeRows(int first, int last);
    void resetRows();

    QPointer<KeyedWidgetsModel> m_model;
    Widgets m_make;
    QVBoxLayout *m_column = nullptr;
    QList<QPointer<QWidget>> m_widgets;
};

} // namespace pellorin
