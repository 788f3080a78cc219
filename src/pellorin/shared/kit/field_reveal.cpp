#include "shared/kit/field_reveal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace pellorin {

namespace {

// What takes the focus for the field: the field itself, else the first focusable widget in it.
QWidget *focusTarget(QWidget *field) {
    if (field->focusPolicy() != Qt::NoFocus) {
        return field;
    }
    for (QWidget *child : field->findChildren<QWidget *>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(field) && child->isEnabled()) {
            return child;
        }
    }
    return field;
}

} // namespace

void revealField(QWidget *field) {
    if (!field) {
        return;
    }
    // Messages shown or hidden just now move the field only once the layouts have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QScrollArea *> areas;
    for (QWidget *above = field->parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(above);
            area && area->widget() && area->widget()->isAncestorOf(field)) {
            areas.append(area);
        }
    }
    for (QScrollArea *area : areas) {
        area->ensureWidgetVisible(field);
    }
    focusTarget(field)->setFocus(Qt::OtherFocusReason);
}

} // namespace pellorin
