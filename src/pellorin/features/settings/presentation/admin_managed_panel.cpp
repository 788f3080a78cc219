#include "features/settings/presentation/admin_managed_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace pellorin {

namespace {

// A small padlock, drawn so that it shows whatever fonts the machine has.
QPixmap lockIcon(const QColor &colour) {
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(16, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(4, 1.5, 8, 10), 0, 180 * 16);
    painter.drawLine(QPointF(4, 6.5), QPointF(4, 8));
    painter.drawLine(QPointF(12, 6.5), QPointF(12, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 8, 12, 9), 2, 2);
    return pixmap;
}

} // namespace

AdminManagedPanel::AdminManagedPanel(QWidget *panel, QWidget *parent) : QWidget(parent), m_panel(panel) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_notice = new QWidget;
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(4, 0, 4, 0);
    auto *lock = new QLabel;
    lock->setObjectName(QStringLiteral("lockIcon"));
    lock->setPixmap(lockIcon(QColor(0xFF946000)));
    noticeRow->addWidget(lock, 0, Qt::AlignTop);
    auto *text = new QLabel(
        QStringLiteral("Managed by your company administrator and applied automatically to every team member."));
    text->setObjectName(QStringLiteral("adminManagedNotice"));
    text->setWordWrap(true);
    noticeRow->addWidget(text, 1);
    column->addWidget(m_notice);
    column->addWidget(m_panel);
    setEditable(false);
}

void AdminManagedPanel::setEditable(bool editable) {
    m_editable = editable;
    m_notice->setVisible(!editable);
    // Disabled, the panel ignores the mouse and the keyboard alike.
    m_panel->setEnabled(editable);
    if (editable) {
        m_panel->setGraphicsEffect(nullptr);
    } else if (!m_panel->graphicsEffect()) {
        auto *dim = new QGraphicsOpacityEffect(m_panel);
        dim->setOpacity(0.78);
        m_panel->setGraphicsEffect(dim);
    }
}

} // namespace pellorin
