/*
 * Takes items from the front until none is left, detaching widgets and recursing into nested
 * layouts before deleting the item that held them.
 */
#include "core/widgets/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace pellorin {

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace pellorin
