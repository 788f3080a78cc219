#include "shared/kit/flow_layout.h"

#include <algorithm>

#include <QWidget>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {

// Whether an item takes room in the flow. A widget counts unless it was hidden on purpose: one added
// under a shown parent stays hidden until the layout shows it on the next turn of the event loop, and
// a height asked for meanwhile (a dialog fitting itself to a new tile) must already hold it.
bool takesRoom(QLayoutItem *item) {
    QWidget *widget = item->widget();
    if (!widget) {
        return !item->isEmpty();
    }
    if (widget->isWindow()) {
        return false;
    }
    const bool hiddenOnPurpose =
        widget->testAttribute(Qt::WA_WState_Hidden) && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    return !hiddenOnPurpose || widget->sizePolicy().retainSizeWhenHidden();
}

// The room an item takes: its size hint; for a widget Qt has not shown yet (whose layout item
// answers an empty size) the hint the widget will have once shown. An item whose text wraps takes
// the height it needs at that width.
QSize roomOf(QLayoutItem *item) {
    QWidget *widget = item->widget();
    QSize room = !widget || !item->isEmpty()
                     ? item->sizeHint()
                     : widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
    if (item->hasHeightForWidth()) {
        room.setHeight(std::max(room.height(), item->heightForWidth(room.width())));
    } else if (widget && item->isEmpty() && widget->hasHeightForWidth()) {
        room.setHeight(std::max(room.height(), widget->heightForWidth(room.width())));
    }
    return room;
}

} // namespace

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

void FlowLayout::insertWidget(int index, QWidget *widget) {
    addChildWidget(widget);
    m_items.insert(index >= 0 && index <= m_items.size() ? index : m_items.size(), new QWidgetItem(widget));
    invalidate();
}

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
        if (!takesRoom(item)) {
            continue;
        }
        const QSize hint = roomOf(item);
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
        if (!takesRoom(item)) {
            continue;
        }
        const QSize hint = roomOf(item);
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
            const QSize hint = roomOf(item);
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
