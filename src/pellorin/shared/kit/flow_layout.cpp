#include "shared/kit/flow_layout.h"

#include <QWidget>
#include "core/theme/metrics.h"

namespace pellorin {

FlowLayout::FlowLayout(QWidget *parent, int spacing, Qt::Alignment alignment)
    : QLayout(parent), m_gap(spacing), m_alignment(alignment) {
    setContentsMargins(insets::flush);
}

FlowLayout::~FlowLayout() {
    while (auto *item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::setRowAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (auto *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (auto *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_gap : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    return {width, height};
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    // Break the items into rows first, then place each row with its alignment.
    struct Row {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows;
    Row row;
    for (auto *item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        const int needed = row.items.isEmpty() ? hint.width() : row.width + m_gap + hint.width();
        if (!row.items.isEmpty() && needed > rect.width()) {
            rows.append(row);
            row = Row();
        }
        row.width = row.items.isEmpty() ? hint.width() : row.width + m_gap + hint.width();
        row.height = qMax(row.height, hint.height());
        row.items.append(item);
    }
    if (!row.items.isEmpty()) {
        rows.append(row);
    }
    int y = rect.y();
    for (const Row &r : rows) {
        int x = (m_alignment & Qt::AlignRight) ? rect.x() + qMax(0, rect.width() - r.width) : rect.x();
        for (auto *item : r.items) {
            const QSize hint = item->sizeHint();
            if (apply) {
                item->setGeometry(QRect(QPoint(x, y + (r.height - hint.height()) / 2), hint));
            }
            x += hint.width() + m_gap;
        }
        y += r.height + m_gap;
    }
    return rows.isEmpty() ? 0 : y - m_gap - rect.y();
}

} // namespace pellorin
