/*
 * Small widgets that turn a value into a mark: a count pill over another widget, a coloured status
 * pill and a sector tile. The count pill is a label kept outside the layout, so a change of count
 * or size has to place it again by hand. The other two paint themselves from members set in their
 * constructors. The status pill's size hint and painting use the same paddings and must change
 * together.
 */
#include "shared/kit/badges.h"
#include "core/theme/contrast.h"
#include "core/theme/kit_palette.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/metrics.h"

namespace pellorin {

// ---- HeaderCountBadge ----

HeaderCountBadge::HeaderCountBadge(int count, QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    auto *layout = new QGridLayout(this);
    // Room above and to the right so that the pill overlaps the child's corner without being clipped.
    layout->setContentsMargins(space::none, space::related, space::tight, space::none);
    // The layout makes the child a child of this widget, which then owns it; the pill stays out of
    // the layout, so placeBadge() alone decides where it stands.
    layout->addWidget(child, 0, 0);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("headerCountBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(25, 25);
    setStyleRole(m_badge, "pill", QStringLiteral("count"));
    m_badge->setProperty("overlay", true); // over the button's corner, on purpose
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCount(count);
}

QString HeaderCountBadge::countText() const {
    if (m_count <= 0) {
        return {};
    }
    return m_count > 99 ? QStringLiteral("99+") : QString::number(m_count);
}

// Asks whether the pill itself was hidden, not whether it is on screen, so the answer also holds
// before the window is shown.
bool HeaderCountBadge::badgeShown() const { return !m_badge->isHidden(); }

void HeaderCountBadge::setCount(int count) {
    m_count = count;
    // The text has to be set before placeBadge(), which sizes the pill to it.
    m_badge->setText(countText());
    m_badge->setVisible(count > 0);
    placeBadge();
}

void HeaderCountBadge::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void HeaderCountBadge::placeBadge() {
    m_badge->adjustSize();
    const QRect child = m_child->geometry();
    // right() is the last column inside the child, hence the + 1. With right() at 39 and a pill 25
    // wide, x is 39 + 5 - 25 + 1 = 20: the pill covers 20 to 44, and a wider one grows to the
    // left.
    m_badge->move(child.right() + 5 - m_badge->width() + 1, child.top() - 7);
    m_badge->raise();
}

// ---- StatusBadge ----

StatusBadge::StatusBadge(QColor colour, QString label, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_label(std::move(label)), m_onTap(std::move(onTap)) {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::ExtraBold);
    setFont(f);
    setAccessibleName(m_label);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor StatusBadge::labelColourFor(const QColor &background) {
    const double luminance = contrast::relativeLuminance(background);
    // The limit lies at a luminance of about 0.337: 0.30 gives 0.1225 and the ink for dark
    // colours, 0.35 gives 0.16 and the ink for light ones.
    const bool light = (luminance + 0.05) * (luminance + 0.05) > 0.15;
    return QColor::fromRgba(light ? kitRole::inkOnLight : kitRole::inkOnDark);
}

QColor StatusBadge::labelColour() const { return labelColourFor(m_colour); }

QSize StatusBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    // A label 60 wide with a tap action asks for 60 + 28 + 14 = 102; paintEvent() then insets 14
    // on the left and 28 on the right, which leaves exactly 60 for the text.
    const int chevron = m_onTap ? 14 : 0;
    return {metrics.horizontalAdvance(m_label) + 28 + chevron, metrics.height() + 16};
}

void StatusBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(labelColour());
    const QRectF text = box.adjusted(14, 0, m_onTap ? -28 : -14, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_label);
    if (m_onTap) {
        const QPointF c(box.right() - 18, box.center().y());
        QPainterPath chevron;
        chevron.moveTo(c + QPointF(-4, -2));
        chevron.lineTo(c + QPointF(0, 2));
        chevron.lineTo(c + QPointF(4, -2));
        painter.setPen(QPen(labelColour(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(chevron);
    }
}

void StatusBadge::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the pill does not count, so a press can be taken back by dragging off it.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- ProjectSectorBadge ----

QString sectorIconGlyph(SectorIcon icon) {
    switch (icon) {
    case SectorIcon::Hospital: return QStringLiteral("local_hospital");
    case SectorIcon::Bed: return QStringLiteral("hotel");
    case SectorIcon::Cutlery: return QStringLiteral("restaurant");
    case SectorIcon::ShopFront: return QStringLiteral("storefront");
    case SectorIcon::Stadium: return QStringLiteral("stadium");
    case SectorIcon::Attractions: return QStringLiteral("attractions");
    case SectorIcon::School: return QStringLiteral("school");
    case SectorIcon::House: return QStringLiteral("house");
    case SectorIcon::Warehouse: return QStringLiteral("warehouse");
    case SectorIcon::PublicBuilding: return QStringLiteral("account_balance");
    case SectorIcon::OfficeBlock: return QStringLiteral("business");
    case SectorIcon::Construction: return QStringLiteral("construction");
    }
    return {};
}

// The classification takes the client before the name, unlike this constructor. It is worked out
// once, so a project whose details change needs a new badge.
ProjectSectorBadge::ProjectSectorBadge(QColor colour, QString name, std::optional<QString> client,
                                       std::optional<QString> projectType, std::optional<QString> sector, int size,
                                       int radius, QWidget *parent)
    : QWidget(parent), m_colour(colour),
      m_classification(projectSectorClassification(client, name, projectType, sector)), m_size(size), m_radius(radius) {
    setFixedSize(size, size);
    setToolTip(m_classification.label);
    setAccessibleName(sectorAccessibleLabel(m_classification.label));
}

void ProjectSectorBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is 1 wide and centred on its path, so half a pixel of inset keeps it inside the
    // widget instead of cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    QColor from = m_colour;
    from.setAlphaF(0.20);
    QColor to = m_colour;
    to.setAlphaF(0.09);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    QColor border = m_colour;
    border.setAlphaF(0.25);
    painter.setPen(QPen(border, 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, m_radius, m_radius);
    // A tile of 44 gets a symbol of 22 at offset 11; below a size of 12 the symbol stays at 6.
    const int glyph = qMax(6, m_size / 2);
    const QPixmap icon = materialPixmap(sectorIconGlyph(m_classification.icon), m_colour, glyph, devicePixelRatioF());
    if (!icon.isNull()) {
        painter.drawPixmap(QPoint((m_size - glyph) / 2, (m_size - glyph) / 2), icon);
    }
}

} // namespace pellorin
