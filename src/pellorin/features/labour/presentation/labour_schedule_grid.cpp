/*
 * Shows the weekly labour schedule as a table: a frozen first column with the role and its two
 * controls, then one column per week, so week i sits in column i + 1. setWeeks() and refresh()
 * load the callback's current model into the table model, then restore the label column's width
 * and fix the height to the content. Row and button events from the base view are translated into
 * signals that carry the role's id, so receivers do not depend on row numbers.
 */
#include "features/labour/presentation/labour_schedule_grid.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/presentation/labour_week_cell_delegate.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_header.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace pellorin::labour {

namespace lp = labourpalette;

namespace schedule_grid {
namespace {

QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

} // namespace
} // namespace schedule_grid

LabourScheduleGrid::LabourScheduleGrid(std::function<const ProjectLabourModel *()> model, QWidget *parent)
    : RegisterView(parent), m_model(std::move(model)), m_schedule(new LabourScheduleModel(this)) {
    setObjectName(QStringLiteral("labourScheduleGrid"));
    setAccessibleName(QStringLiteral("Weekly labour schedule"));
    setFrameShape(QFrame::NoFrame);
    // The panel behind shows past the last week.
    setStyleRole(this, "surface", QStringLiteral("clear"));
    viewport()->setAutoFillBackground(false);
    // The height is fixed to the full content on each load, so the grid scrolls sideways only and
    // the page around it handles the rest.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalScrollBar()->setSingleStep(weekWidth / 2);

    // Starts from the shared header look and overrides just the colours and padding.
    RegisterHeaderLook header = registerHeaderLook(this);
    header.band = schedule_grid::colour(lp::headerBand);
    header.ink = schedule_grid::colour(lp::headerInk);
    header.mutedInk = schedule_grid::colour(lp::headerMutedInk);
    header.padding = QMargins(space::groups, 0, space::tight, 0);
    setHeaderLook(header, headerHeight);
    setUniformRowHeight(rowHeight);
    horizontalHeader()->setDefaultSectionSize(weekWidth);
    setModel(m_schedule);

    RegisterTextDelegate::Look text = registerTextLook(this);
    text.ink = schedule_grid::colour(lp::roleInk);
    text.padding = QMargins(space::groups, space::groups / 2, space::related, space::groups / 2);
    text.rule = schedule_grid::colour(lp::gridLine);
    text.elide = true;
    RegisterActionsDelegate::Buttons buttons;
    buttons.size = controlSize;
    buttons.ink = schedule_grid::colour(lp::roleMutedInk);
    buttons.danger = schedule_grid::colour(lp::deleteAction);
    setFrozenColumns(1);
    setColumnDelegate(0, new RegisterActionsDelegate(text, buttons, this));
    // Serves the week columns; column 0 has its own delegate, set above.
    setItemDelegate(new LabourWeekCellDelegate(this));
    // The frozen column is a table view of its own with its own viewport, so the clear background
    // has to be applied again.
    if (QTableView *frozen = frozenView()) {
        setStyleRole(frozen, "surface", QStringLiteral("clear"));
        frozen->viewport()->setAutoFillBackground(false);
    }

    connect(this, &RegisterView::openRequested, this, [this](const QModelIndex &index) {
        // Column 0 is the role, not a week, and would give index -1 below. Column 1 maps to the
        // first week. The row check keeps record() within the model's rows.
        if (index.column() >= 1 && index.row() < m_schedule->rowCount()) {
            Q_EMIT weekTapped(m_schedule->record(index.row()).id, weeks().at(index.column() - 1));
        }
    });
    connect(this, &RegisterView::actionPressed, this, [this](const QModelIndex &index, int action) {
        const QString id = m_schedule->record(index.row()).id;
        // Action 0 is edit and anything else is delete, the same numbering editControl() and
        // deleteControl() use.
        if (action == 0) {
            Q_EMIT editRequested(id);
        } else {
            Q_EMIT deleteRequested(id);
        }
    });
    refresh();
}

void LabourScheduleGrid::setWeeks(QList<QDate> next) {
    m_schedule->setSchedule(m_model ? m_model() : nullptr, next);
    setColumnWidth(0, labelWidth); // a new week list lays the columns out afresh
    // Comes after the schedule is loaded, since the height depends on its rows.
    setFixedHeight(contentHeight());
}

// Does the same as setWeeks() but hands back the weeks already shown. A missing callback or a null
// answer reaches the table model as nullptr.
void LabourScheduleGrid::refresh() {
    m_schedule->setSchedule(m_model ? m_model() : nullptr, weeks());
    setColumnWidth(0, labelWidth);
    setFixedHeight(contentHeight());
}

// Asks for eight weeks at most; a longer schedule scrolls sideways, a narrower table asks for its
// own width.
QSize LabourScheduleGrid::sizeHint() const {
    return {std::min(tableWidth(), labelWidth + weekWidth * 8), contentHeight()};
}

QSize LabourScheduleGrid::minimumSizeHint() const { return {labelWidth + weekWidth, headerHeight}; }

QWidget *LabourScheduleGrid::frozenColumn() const { return frozenView() ? frozenView()->viewport() : nullptr; }

// Not const because it scrolls the cell into view, and the rectangle must be read after that. The
// point is in the main viewport's coordinates.
QPoint LabourScheduleGrid::cellCentre(int roleIndex, int weekIndex) {
    const QModelIndex index = m_schedule->index(roleIndex, weekIndex + 1);
    scrollTo(index);
    return visualRect(index).center();
}

// The point is in the coordinates of frozenColumn(), unlike cellCentre(). Answers (-1, -1) when
// the column has no actions delegate or there is no frozen view.
QPoint LabourScheduleGrid::controlCentre(int roleIndex, int action) const {
    const auto *delegate = qobject_cast<RegisterActionsDelegate *>(itemDelegateForColumn(0));
    QTableView *frozen = frozenView();
    if (!delegate || !frozen) {
        return {-1, -1};
    }
    return delegate->buttonRects(frozen->visualRect(m_schedule->index(roleIndex, 0)), 2).value(action).center();
}

QPoint LabourScheduleGrid::editControl(int roleIndex) const { return controlCentre(roleIndex, 0); }
QPoint LabourScheduleGrid::deleteControl(int roleIndex) const { return controlCentre(roleIndex, 1); }

} // namespace pellorin::labour
