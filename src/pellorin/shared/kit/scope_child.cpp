/*
 * Swaps the child a wrapper widget shows and updates the caller's pointer through the reference;
 * the scope must already have a layout.
 */
#include "shared/kit/scope_child.h"

#include <QLayout>
#include <QWidget>

namespace pellorin {

void replaceScopeChild(QWidget *scope, QWidget *&current, QWidget *next) {
    if (current == next) {
        return;
    }
    if (current) {
        scope->layout()->removeWidget(current);
        current->deleteLater();
    }
    current = next;
    if (next) {
        scope->layout()->addWidget(next);
    }
}

} // namespace pellorin
