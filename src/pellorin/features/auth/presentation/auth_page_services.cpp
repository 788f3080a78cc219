#include "features/auth/presentation/auth_page_services.h"

#include "core/errors/app_error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QPixmap>

namespace pellorin::authpages {

QString errorText(const std::exception &error) {
    if (const auto *account = dynamic_cast<const AppError *>(&error)) {
        return account->message();
    }
    return QString::fromUtf8(error.what());
}

QPushButton *textButton(const QString &text) {
    auto *button = new QPushButton(text);
    button->setProperty("authRole", "text");
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    return button;
}

QWidget *footerLine(const QString &question, const QString &linkText, std::function<void()> onClick) {
    auto *footer = new QWidget;
    auto *layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(new QLabel(question));
    auto *link = textButton(linkText);
    link->setObjectName(QStringLiteral("footerLink"));
    QObject::connect(link, &QPushButton::clicked, footer, std::move(onClick));
    layout->addWidget(link);
    layout->addStretch();
    return footer;
}

QIcon glyphIcon(const QString &glyph, const QColor &colour) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

} // namespace pellorin::authpages
