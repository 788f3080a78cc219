#include "features/site/presentation/site_lazy_column.h"

#include "core/theme/metrics.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pellorin::site {

MobileLazyColumn::MobileLazyColumn(qsizetype count, Factory factory, QScrollArea *area, qsizetype atLeast, int spacing,
                                   QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_factory(std::move(factory)), m_area(area), m_count(count) {
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(spacing);
    buildThrough(std::max(batch, atLeast));
    if (m_area) {
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, &MobileLazyColumn::fillSoon);
    }
}

void MobileLazyColumn::buildThrough(qsizetype end) {
    for (end = std::min(end, m_count); m_built < end; ++m_built) {
        m_layout->addWidget(m_factory(m_built));
    }
}

void MobileLazyColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fillSoon();
}

void MobileLazyColumn::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fillSoon();
}

void MobileLazyColumn::fillSoon() {
    if (m_fillPending || m_built >= m_count) {
        return;
    }
    m_fillPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fillPending = false;
        fill();
    });
}

// Asked after the column took its new height (a resize) or the area scrolled,
// so the column's bottom is where its built items end; a batch built here
// resizes it again once laid out.
void MobileLazyColumn::fill() {
    if (!m_area || !m_area->widget() || m_built >= m_count || !isVisible()) {
        return;
    }
    const int viewport = m_area->viewport()->height();
    const int bottomShown = m_area->verticalScrollBar()->value() + viewport;
    const int builtBottom = mapTo(m_area->widget(), QPoint(0, height())).y();
    if (builtBottom - bottomShown < viewport) {
        buildThrough(m_built + batch);
    }
}

} // namespace pellorin::site
