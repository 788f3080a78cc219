/*
 * Rearranges a fixed list of widgets in a grid whose column count follows the container's width. A
 * resize asks columnsFor for the count, and arrange rebuilds the grid when it differs from
 * m_columns. The constructor starts with one column, so the items are in the layout before the
 * first resize.
 */
#include "features/admin/presentation/width_columns.h"

#include "core/theme/metrics.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace pellorin::admin {

WidthColumns::WidthColumns(QList<QWidget *> items, QList<Breakpoint> breakpoints, int columnGap, int rowGap,
                           QList<int> stretches, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_breakpoints(std::move(breakpoints)),
      m_stretches(std::move(stretches)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(insets::flush);
    m_grid->setHorizontalSpacing(columnGap);
    m_grid->setVerticalSpacing(rowGap);
    for (QWidget *item : std::as_const(m_items)) {
        item->setParent(this);
        QSizePolicy policy = item->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored); // the stretches alone share the width
        item->setSizePolicy(policy);
    }
    arrange(1);
}

// The first match wins, so breakpoints must run from widest to narrowest: with {900, 3} then {600,
// 2}, a width of 700 gives 2 and 500 gives 1.
int WidthColumns::columnsFor(int width) const {
    for (const Breakpoint &breakpoint : m_breakpoints) {
        if (width >= breakpoint.minWidth) {
            // At least 1, because arrange divides by the count.
            return std::max(breakpoint.columns, 1);
        }
    }
    return 1;
}

void WidthColumns::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int wanted = columnsFor(event->size().width());
    if (wanted != m_columns) {
        arrange(wanted);
    }
}

void WidthColumns::arrange(int columns) {
    while (m_grid->count() > 0) {
        delete m_grid->takeAt(0); // the layout item only; the widget stays
    }
    // QGridLayout keeps its column count after items leave, so without this reset a change from 3
    // columns to 1 would leave two empty columns claiming width.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        m_grid->setColumnStretch(column, 0);
    }
    for (int index = 0; index < m_items.size(); ++index) {
        m_grid->addWidget(m_items[index], index / columns, index % columns, Qt::AlignTop);
    }
    for (int column = 0; column < columns; ++column) {
        m_grid->setColumnStretch(column, m_stretches.value(column, 1));
    }
    m_columns = columns;
}

} // namespace pellorin::admin
