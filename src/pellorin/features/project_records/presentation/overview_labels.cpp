/*
 * Builds word-wrapped labels and named command buttons for overviews; the labels have no parent
 * until the caller places them.
 */
#include "features/project_records/presentation/overview_labels.h"

#include "shared/kit/buttons.h"

#include <QFont>
#include <QLabel>

namespace pellorin::project_records::overview_labels {

QLabel *boldLabel(const QString &text, qreal grow) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    // `grow` is added to the label's own point size: 2 on a 9-point font gives 11.
    font.setPointSizeF(font.pointSizeF() + grow);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *plainLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

PellorinButton *commandButton(const QString &name, const QString &text, bool primary) {
    PellorinButton *button = primary ? primaryButton(text) : outlinedButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace pellorin::project_records::overview_labels
