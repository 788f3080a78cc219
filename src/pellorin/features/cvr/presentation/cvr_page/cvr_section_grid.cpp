/*
 * Shows the cost lines of one summary as an editable table with a frozen description and remove
 * button. Edits go through the model, while opening a figure's details or removing a line is
 * passed on as a request with the line's id. The grid does not scroll vertically: its height
 * follows its rows, and only the figures scroll sideways.
 */
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_typing_delegate.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_header.h"

#include <QHeaderView>
#include <QScrollBar>

namespace pellorin::cvr {

CvrSectionGrid::CvrSectionGrid(CvrGridEdits edits, CvrSectionGridRequests requests, int rowHeight, QWidget *parent)
    : RegisterView(parent), m_lines(new CvrGridModel(std::move(edits), PellorinTheme::of(parent), this)),
      m_requests(std::move(requests)) {
    setObjectName(QStringLiteral("cvrSectionGrid"));
    setFrameShape(QFrame::NoFrame);
    // The tiles' tones are see-through tints laid over the summary's own surface, as the summary's
    // rows were: a view's white base under them turns a dark tint pale and its light text unreadable.
    setStyleRole(this, "surface", QStringLiteral("clear"));
    // The viewport paints its own background apart from the view's frame, so it has to be cleared
    // as well. The frozen view gets the same two steps below.
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The groups' bands over the titles, and the titles' room under them, as the summaries' tables have them.
    RegisterHeaderLook header = registerHeaderLook(this);
    header.padding = QMargins(10, space::items, 10, space::items);
    header.groupTop = space::related;
    header.groupHeight = 30;
    header.groupGap = 3;
    header.groupRadius = 6;
    header.groupTitleSize = 11;
    header.groupLetterSpacing = 1.1;
    setHeaderLook(header, cvrTableHeaderHeight);
    setUniformRowHeight(rowHeight);
    // The columns exist only once the model is set, so the column widths further down must come
    // after this.
    setModel(m_lines);

    RegisterTextDelegate::Look look = registerTextLook(this);
    look.padding = QMargins(space::related, space::related, space::none, space::related);
    RegisterTileDelegate::Tile tile;
    tile.trailingGap = 8; // tiles side by side stand apart
    tile.inset = QMargins(10, 2, 10, 2);
    auto *tiles = new CvrTypingDelegate(look, tile, this);
    setItemDelegate(tiles);
    RegisterActionsDelegate::Buttons buttons;
    buttons.ink = PellorinTheme::of(parent).onSurface; // the summary's look, not the view's default palette
    buttons.danger = QColor::fromRgba(PellorinTheme::danger);
    auto *withButtons = new RegisterActionsDelegate(look, buttons, this);
    // This column draws buttons instead of tiles, so its own delegate takes the place of the
    // general one.
    setColumnDelegate(CvrGridModel::remove, withButtons);
    // A count, not an index, hence the plus one: everything up to and including the remove column
    // stays put.
    setFrozenColumns(CvrGridModel::remove + 1);
    // The groups' titles stay clear of the frozen description while their bands show.
    if (auto *groups = qobject_cast<RegisterHeader *>(horizontalHeader())) {
        // The covered width must match the frozen columns, whose widths below add up to the same
        // constant.
        groups->setCoveredLeft(cvrFrozenColumnWidth);
        // Where the titles may be drawn changes with the scroll position, so the header is
        // repainted on each sideways move.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, groups->viewport(), qOverload<>(&QWidget::update));
    }
    frozenView()->setItemDelegate(tiles); // the description draws as the figures do
    setStyleRole(frozenView(), "surface", QStringLiteral("clear"));
    frozenView()->viewport()->setAutoFillBackground(false);
    // The description gets what the remove button leaves, so the two together fill
    // cvrFrozenColumnWidth exactly.
    setColumnWidth(CvrGridModel::description, cvrFrozenColumnWidth - cvrRemoveButtonWidth);
    setColumnWidth(CvrGridModel::remove, cvrRemoveButtonWidth);
    setColumnWidth(CvrGridModel::notes, cvrNotesColumnWidth);
    setFigureColumnWidth(cvrMinimumFigureColumn);

    connect(this, &RegisterView::openRequested, this, [this](const QModelIndex &index) {
        // Keeps record() from being asked for a row the model does not have.
        if (index.row() >= m_lines->rowCount()) {
            return;
        }
        // A copy of the id, so it stays good even if the request changes the lines.
        const QString id = m_lines->record(index.row()).line.id;
        // Requests are optional: one that was not supplied is skipped.
        const auto ask = [id](const std::function<void(const QString &)> &request) {
            if (request) {
                request(id);
            }
        };
        switch (index.column()) {
        case CvrGridModel::clientVariations: ask(m_requests.clientVariations); break;
        case CvrGridModel::adjustments: ask(m_requests.budgetAdjustments); break;
        case CvrGridModel::costToDate:
        // Cost to date and still to pay both lead to the cost history.
        case CvrGridModel::stillToPay: ask(m_requests.costHistory); break;
        default: break;
        }
    });
    connect(this, &RegisterView::actionPressed, this, [this](const QModelIndex &index, int) {
        if (index.row() >= m_lines->rowCount()) {
            return;
        }
        // The column tells which button was pressed. Removal is left to the owner through the
        // request, whereas restoring an accrual is done straight on the model.
        if (index.column() == CvrGridModel::remove && m_requests.removeLine) {
            m_requests.removeLine(m_lines->record(index.row()).line.id);
        } else if (index.column() == CvrGridModel::accrual) {
            m_lines->restoreAccrual(index.row());
        }
    });
    // With a fixed height and no vertical scroll bar, rows added without a new fit would be cut
    // off. The three signals cover added, removed and replaced lines.
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, &CvrSectionGrid::fitHeight);
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &CvrSectionGrid::fitHeight);
    connect(m_lines, &QAbstractItemModel::modelReset, this, &CvrSectionGrid::fitHeight);
    // The first height is set by hand, since the model was attached before these connections were
    // made.
    fitHeight();
}

// Gives one width to every column from client income up to, but not including, notes. It relies on
// the order of the model's columns: one added between those two becomes a figure column here. An
// unchanged width returns early and spares the resizing.
void CvrSectionGrid::setFigureColumnWidth(int width) {
    if (width == m_figureWidth) {
        return;
    }
    m_figureWidth = width;
    for (int column = CvrGridModel::clientIncome; column < CvrGridModel::notes; ++column) {
        setColumnWidth(column, width);
    }
}

// Must run again whenever the number of rows changes, as the height is fixed at the value found
// now.
void CvrSectionGrid::fitHeight() { setFixedHeight(contentHeight()); }

} // namespace pellorin::cvr
