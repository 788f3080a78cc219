/*
 * Draws a symbol into a pixmap and fixes its label to that square; the label is returned without a
 * parent.
 */
#include "shared/kit/symbol_label.h"

#include "shared/kit/material_symbols.h"

#include <QLabel>

namespace pellorin {

QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace pellorin
