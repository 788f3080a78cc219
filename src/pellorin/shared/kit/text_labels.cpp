#include "shared/kit/text_labels.h"

#include <QLabel>

namespace pellorin {

QLabel *headingLabel(const QString &text) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 2);
    label->setFont(font);
    return label;
}

QLabel *wrappedLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace pellorin
