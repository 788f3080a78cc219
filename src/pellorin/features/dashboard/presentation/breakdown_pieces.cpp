/*
 * Builds the heading widgets of the breakdown tables and creates long tables' rows in batches
 * through a callback. BatchedRows passes the callback ascending indices, starting in its
 * constructor and going on as the scroll bar's value or range changes near the end of what is
 * built. The position reached is the one piece of state that both ways of building share.
 */
#include "features/dashboard/presentation/breakdown_pieces.h"

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/domain/project_controls.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

QLabel *breakdownHeaderCell(const QString &text) {
    auto *cell = new ElidingLabel(text);
    cell->setObjectName(QStringLiteral("breakdownHeaderCell"));
    setStyleRole(cell, "textRole", QStringLiteral("caption"));
    QFont font = cell->font();
    font.setBold(true);
    cell->setFont(font);
    return cell;
}

QWidget *breakdownHeaderRow(const QList<HeaderColumn> &columns) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("breakdownHeaderRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(space::items, space::none, space::items, space::none);
    layout->setSpacing(space::related);
    for (const HeaderColumn &column : columns) {
        layout->addWidget(breakdownHeaderCell(column.label), column.flex);
    }
    layout->addSpacing(chevronWidth);
    return row;
}

BreakdownStatusHeader::BreakdownStatusHeader(ProjectStatus status, qsizetype count, QWidget *parent)
    : QWidget(parent), m_status(status), m_count(roleLabel(projectCount(count), QStringLiteral("caption"), false)) {
    setObjectName(QStringLiteral("breakdownStatusHeader"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::items, space::related, space::items, space::tight);
    layout->setSpacing(space::related);
    auto *dot = new QLabel;
    const QColor colour = projectstatus::color(status);
    dot->setPixmap(dotIcon(colour, 10, 8).pixmap(10, 10));
    dot->setFixedSize(10, 10);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel *label = roleLabel(projectstatus::label(status), QStringLiteral("title"), false);
    label->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(label);
    m_count->setObjectName(QStringLiteral("statusCount"));
    layout->addWidget(m_count);
    layout->addStretch();
}

QString BreakdownStatusHeader::countText() const { return m_count->text(); }

// The first batch runs inside the constructor, so whatever `build` uses must be ready before this
// object is made. Without a scroll area no signal asks for more, and the remaining rows come only
// from calls to buildMore().
BatchedRows::BatchedRows(QScrollArea *area, qsizetype count, std::function<void(qsizetype)> build, QObject *parent)
    : QObject(parent), m_area(area), m_count(count), m_build(std::move(build)) {
    if (m_area) {
        const QScrollBar *bar = m_area->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { buildMoreWhenNearTheEnd(); });
        // New rows lengthen the range without moving the bar, so the range is watched too; batches
        // can then follow one another until the end is more than a screen away.
        connect(bar, &QScrollBar::rangeChanged, this, [this] { buildMoreWhenNearTheEnd(); });
    }
    buildMore(firstBatch);
}

void BatchedRows::buildMore(qsizetype batch) {
    // The end is capped at the count: with 130 entries, 60 of them built and a batch of 100,
    // indices 60 to 129 are built. Once all are built, the loop does nothing.
    for (const qsizetype end = std::min(m_count, m_next + batch); m_next < end; ++m_next) {
        m_build(m_next);
    }
}

void BatchedRows::buildMoreWhenNearTheEnd() {
    const QScrollBar *bar = m_area->verticalScrollBar();
    // Only the bar's signals lead here, so m_area is set. With a maximum of 3000 and a viewport
    // 600 high, the next batch is due from a value of 2400.
    if (m_next < m_count && bar->value() >= bar->maximum() - m_area->viewport()->height()) {
        buildMore(nextBatch);
    }
}

} // namespace pellorin::dashboard
