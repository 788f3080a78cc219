#pragma once

#include <QColor>
#include <QString>

class QLabel;

namespace pellorin {

// A material symbol drawn in `colour` as a label of `size` x `size` pixels, for a row's or a card's
// leading icon.
QLabel *symbolLabel(const QString &symbol, const QColor &colour, int size);

} // namespace pellorin
