/*
 * Compares the widgets showing in a box layout with a wanted list and, when they differ, appends
 * the wanted ones again in turn.
 */
#include "features/programme/presentation/team_sheet_widget_order.h"

#include <QBoxLayout>
#include <QWidget>

namespace pellorin {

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
    // Each widget moves to the end: A, B wanted as B, A becomes A, B and then B, A.
    for (QWidget *widget : widgets) {
        layout->removeWidget(widget);
        layout->addWidget(widget);
    }
}

} // namespace pellorin
