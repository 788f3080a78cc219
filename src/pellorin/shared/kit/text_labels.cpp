#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"

#include <QLabel>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

QString literalText(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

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

QLabel *selectableLabel(const QString &text, const QString &role) {
    QLabel *label = role.isEmpty() ? wrappedLabel(text) : roleLabel(text, role);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *captionedControl(const QString &caption, QWidget *control) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    QLabel *label = roleLabel(caption, QStringLiteral("caption"), false);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

Pill::Pill(const QString &text, const QString &tone, QWidget *parent) : QLabel(text, parent) {
    setStyleRole(this, "pill", tone);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace pellorin
