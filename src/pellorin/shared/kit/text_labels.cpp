#include "shared/kit/text_labels.h"

#include "core/theme/pellorin_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

QString literalText(const QString &text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QString writtenText(const QAbstractButton *button) {
    return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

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

namespace {

QLabel *sizedText(const QString &text, int points, QFont::Weight weight, bool wrap) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(points);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

QLabel *sizedLabel(const QString &text, int points, QFont::Weight weight, const QString &role, bool wrap) {
    QLabel *label = sizedText(text, points, weight, wrap);
    setStyleRole(label, "textRole", role);
    return label;
}

QLabel *tintedLabel(const QString &text, int points, QFont::Weight weight, const QColor &colour, bool wrap) {
    QLabel *label = sizedText(text, points, weight, wrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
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

Pill::Pill(const QString &text, QColor fill, QColor border, QColor ink, int points, QFont::Weight weight,
           QWidget *parent)
    : QLabel(text, parent), m_fill(std::move(fill)), m_border(std::move(border)) {
    QFont font = this->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    setContentsMargins(space::related, space::hairline, space::related, space::hairline);
}

void Pill::paintEvent(QPaintEvent *event) {
    if (m_fill.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    QLabel::paintEvent(event);
}

} // namespace pellorin
