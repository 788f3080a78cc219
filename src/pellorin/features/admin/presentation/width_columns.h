#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

namespace pellorin::admin {

// Lays its items out in as many columns as its own width allows: the first breakpoint whose width it
// reaches gives the count (one column below all of them). Items fill the rows in order with the given
// gaps, tops aligned; columns share the width by their stretch (equal unless told).
class WidthColumns : public QWidget {
    Q_OBJECT

public:
    struct Breakpoint {
        int minWidth = 0;
        int columns = 1;
    };
    WidthColumns(QList<QWidget *> items, QList<Breakpoint> breakpoints, int columnGap, int rowGap,
                 QList<int> stretches = {}, QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    // The column count for a width.
    int columnsFor(int width) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QList<QWidget *> m_items;
    QList<Breakpoint> m_breakpoints;
    QList<int> m_stretches;
    QGridLayout *m_grid;
    int m_columns = 0;
};

} // namespace pellorin::admin
