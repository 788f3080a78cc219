#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"

#include <QLabel>

namespace pellorin {

QLabel *headingLabel(const QString &text) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() + 2);
    label->setFont(font);
    label->setWordWrap(true);
    setStyleRole(label, "textRole", QStringLiteral("title"));
    return label;
}

QLabel *wrappedLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QLabel *roleLabel(const QString &text, const QString &role, bool wrap) {
    auto *label = new QLabel(text);
    label->setWordWrap(wrap);
    setStyleRole(label, "textRole", role);
    return label;
}

Pill::Pill(const QString &text, const QString &tone, QWidget *parent) : QLabel(text, parent) {
    setStyleRole(this, "pill", tone);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace pellorin
