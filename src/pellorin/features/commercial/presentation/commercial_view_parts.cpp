/*
 * Provides the small widgets the statement view is put together from, two of which rearrange
 * themselves to the width they get. The grid and the wrap row share one pattern: a resize hands
 * the new width to a method that works out the arrangement, compares it with the present one and
 * touches the layout only on a difference. The accent bar paints itself, and the label helper
 * returns a label without a parent, which the caller has to place.
 */
#include "features/commercial/presentation/commercial_view_parts.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace pellorin::commercial {

CommercialAccentBar::CommercialAccentBar(QColor colour, int width, QWidget *parent)
    : QWidget(parent), m_colour(std::move(colour)) {
    setFixedWidth(width);
    setMinimumHeight(width * 6);
}

void CommercialAccentBar::setColour(QColor colour) {
    if (colour != m_colour) {
        m_colour = std::move(colour);
        update();
    }
}

void CommercialAccentBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawRoundedRect(rect(), width() / 2.0, width() / 2.0);
}

CommercialResponsiveGrid::CommercialResponsiveGrid(std::function<int(int)> columnsFor, int spacing, QWidget *parent)
    : QWidget(parent), m_columnsFor(std::move(columnsFor)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(insets::flush);
    m_grid->setSpacing(spacing);
}

void CommercialResponsiveGrid::addCell(QWidget *cell) {
    m_cells.append(cell);
    // Zero is a count placeFor cannot arrive at, so its comparison fails and the new cell is
    // placed even when the column count stays the same.
    m_columns = 0; // place again
    placeFor(width());
}

void CommercialResponsiveGrid::placeFor(int width) {
    // At least one column, since the count divides the cell index below.
    const int columns = std::max(1, m_columnsFor(width));
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (QWidget *cell : std::as_const(m_cells)) {
        m_grid->removeWidget(cell);
    }
    // QGridLayout keeps its columns once made, so after going from 3 to 2 the third would still
    // claim a share of the width if its stretch were not cleared.
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        m_grid->setColumnStretch(c, 0);
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
    }
    for (int c = 0; c < columns; ++c) {
        m_grid->setColumnStretch(c, 1);
    }
}

void CommercialResponsiveGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFor(event->size().width());
}

CommercialWrapRow::CommercialWrapRow(QWidget *lead, QWidget *trail, int leadRoom, QWidget *parent)
    : QWidget(parent), m_lead(lead), m_trail(trail), m_leadRoom(leadRoom) {
    auto *layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(lead, 1);
    layout->addWidget(trail, 0, Qt::AlignTop);
}

bool CommercialWrapRow::stacked() const {
    return static_cast<const QBoxLayout *>(layout())->direction() == QBoxLayout::TopToBottom;
}

QSize CommercialWrapRow::sizeHint() const {
    // The width both parts want side by side, whichever way they stand now, so that a row that
    // holds this one offers it the room to stand them side by side again.
    const int spacing = static_cast<const QBoxLayout *>(layout())->spacing();
    return {std::max(m_leadRoom, m_lead->sizeHint().width()) + spacing + m_trail->sizeHint().width(),
            QWidget::sizeHint().height()};
}

QSize CommercialWrapRow::minimumSizeHint() const {
    // Stacked, the row needs only the wider of its parts; the height is that of the present
    // arrangement.
    return {std::max(m_lead->minimumSizeHint().width(), m_trail->minimumSizeHint().width()),
            QWidget::minimumSizeHint().height()};
}

void CommercialWrapRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void CommercialWrapRow::arrange(int width) {
    auto *row = static_cast<QBoxLayout *>(layout());
    const int lead = std::max(m_leadRoom, m_lead->minimumSizeHint().width());
    // With a leadRoom of 200, a spacing of 8 and a trailing part 120 wide, the parts stand side by
    // side from 328 on, provided the leading part's own minimum is not above 200.
    const bool beside = width >= lead + row->spacing() + m_trail->sizeHint().width();
    const QBoxLayout::Direction direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (row->direction() != direction) {
        row->setDirection(direction);
        // Stretch acts along the layout's direction: kept while stacked, it would give the leading
        // part spare height instead of spare width.
        row->setStretch(0, beside ? 1 : 0);
        row->setAlignment(m_trail, beside ? Qt::AlignTop : Qt::AlignLeft);
        updateGeometry();
    }
}

QLabel *commercialPlainLabel(const QString &text, const QString &role) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

} // namespace pellorin::commercial
