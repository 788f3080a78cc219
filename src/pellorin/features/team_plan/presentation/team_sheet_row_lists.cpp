#include "features/team_plan/presentation/team_sheet_row_lists.h"

#include <QBoxLayout>
#include <QWidget>

#include <optional>

namespace pellorin::team_plan {

void placeTeamSheetWidgetsInOrder(QBoxLayout *layout, const QList<QWidget *> &widgets) {
    QList<QWidget *> current;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        if (widget && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            current << widget;
        }
    }
    if (current == widgets) {
        return;
    }
    for (QWidget *widget : widgets) {
        layout->removeWidget(widget);
        layout->addWidget(widget);
    }
}

QRect teamSheetViewAround(const QWidget *widget) {
    if (!widget->isVisible() || !widget->parentWidget()) {
        return {};
    }
    std::optional<QRect> view;
    for (const QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const QRect area(widget->mapFrom(outer, QPoint(0, 0)), outer->size());
        view = view ? *view & area : area;
        if (outer->isWindow()) {
            break;
        }
    }
    return *view;
}

namespace {

// The widget Tab reaches after `from`; `from` itself when there is none.
QWidget *teamSheetNextTabStop(QWidget *from) {
    QWidget *next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus)) {
        next = next->nextInFocusChain();
    }
    return next;
}

} // namespace

void placeTeamSheetPartsInTabOrder(QWidget *row, const QList<QWidget *> &parts) {
    // After the row when Tab reaches it, else after the last stop before it, and after that stop's
    // own parts (a row built earlier keeps its fields before what follows it).
    QWidget *previous = row;
    while (!(previous->focusPolicy() & Qt::TabFocus)) {
        previous = previous->previousInFocusChain();
        if (previous == row) {
            return;
        }
    }
    if (previous != row) {
        const QWidget *owner = previous;
        for (QWidget *next = teamSheetNextTabStop(previous); next != owner && owner->isAncestorOf(next);
             next = teamSheetNextTabStop(next)) {
            previous = next;
        }
    }
    for (QWidget *part : parts) {
        if (part->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(previous, part);
            previous = part;
        }
    }
}

bool teamSheetRowIsNearView(const QWidget *row, const QWidget *list, const QRect &view) {
    // A row not placed yet, or squeezed by a layout still settling, waits for the next pass.
    if (row->isHidden() || !row->testAttribute(Qt::WA_Resized) || row->height() < row->sizeHint().height()) {
        return false;
    }
    const QRect placed(row->mapTo(list, QPoint(0, 0)), row->size());
    // A list still squeezed by the layout around it does not hold its rows yet.
    if (placed.top() < 0 || placed.bottom() >= list->height()) {
        return false;
    }
    return placed.intersects(view.adjusted(0, -view.height(), 0, view.height()));
}

} // namespace pellorin::team_plan
