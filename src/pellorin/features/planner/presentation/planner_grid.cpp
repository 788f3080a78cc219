/*
 * Draws and edits the planner's table: a model turns programme rows into cell text, colours and
 * flags, a delegate paints the cells and opens their editors, and the view turns presses, drags
 * and keys into calls on the page. Data enters through refresh(), which sets the rows and then the
 * layout. Edits go the other way: they are written to the page's programme rather than to the
 * model, and show here at the next refresh(). Rows are known by id, so writers look the row up
 * again instead of trusting the one they were opened with. Column and row drags both go through
 * press, hold, carry and put down.
 */
#include "features/planner/presentation/planner_grid.h"
#include <QCoreApplication>
#include "model/programme/data/programme_logging.h"
#include "async/detach.h"

#include "core/theme/pellorin_theme.h"
#include "features/planner/domain/planner_editing.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_look.h"
#include "features/planner/presentation/planner_trade_panel.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/material_symbols.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace pellorin::planner {

namespace {

// Icon slots are not clamped to the cell. A task's five tools take 6 + 5 x 26 + 4 x 2 = 144
// pixels, so in a narrower actions column the last ones fall outside it.
constexpr int gridIconSize = 26;
constexpr int gridIconGap = 2;
// Used for the hit areas of minus and plus and for the space paint() leaves between them, so one
// change moves both.
constexpr int stepperWidth = 22;

// Matched against the whole trimmed name, case included. A changed letter here would leave such a
// name in the editor as if the user had typed it.
const QString legacyTaskPlaceholder = QStringLiteral("New task - type here");
const QString legacySectionPlaceholder = QStringLiteral("New summary section");

// Centres the symbol in the rect, which may be smaller than the symbol. The pixmap is requested at
// the device's pixel ratio so that it stays sharp on dense screens, and fromRgba keeps any alpha
// in the colour.
void drawSymbol(QPainter *painter, const QRect &rect, const QString &name, QRgb colour, int size = 18) {
    painter->drawPixmap(QRect(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size),
                        materialPixmap(name, QColor::fromRgba(colour), size, painter->device()->devicePixelRatioF()));
}

} // namespace

// The order here is the order on screen: controlRect() turns a control's place in this list into
// its x, and painting, hit testing and the spoken names follow it. A task's remove is at place 4,
// so it starts at 6 + 4 x 28 = 118; a section's is at place 3, so at 90.
QList<PlannerCellControl> PlannerGridModel::actionControls(bool section) {
    if (section) {
        return {PlannerCellControl::dragHandle, PlannerCellControl::collapse, PlannerCellControl::addBelow,
                PlannerCellControl::remove};
    }
    return {PlannerCellControl::dragHandle, PlannerCellControl::addBelow, PlannerCellControl::link,
            PlannerCellControl::split, PlannerCellControl::remove};
}

// Gives an empty text for a control the row does not have, and so for none as well.
// viewportEvent() relies on that to hide the tip between the icons.
QString PlannerGridModel::controlName(const PlannerGridRow &row, PlannerCellControl control) {
    const bool section = row.section;
    if (!actionControls(section).contains(control)) {
        return QString();
    }
    switch (control) {
    case PlannerCellControl::dragHandle: return QStringLiteral("Hold and drag to move row");
    case PlannerCellControl::addBelow:
        return section ? QStringLiteral("Add row to summary") : QStringLiteral("Add row below");
    case PlannerCellControl::remove: return section ? QStringLiteral("Delete summary") : QStringLiteral("Delete row");
    case PlannerCellControl::collapse:
        return row.collapsed ? QStringLiteral("Show summary rows") : QStringLiteral("Hide summary rows");
    case PlannerCellControl::link:
        // Checked before the dependencies, because while linking a press goes to
        // startDependencyLinking() even for a row that already has links.
        if (row.linking) {
            return QStringLiteral("Cancel dependency link mode");
        }
        return row.item.dependencies.isEmpty()
                   ? QStringLiteral("Create a dependency by selecting two Gantt bar handles")
                   : QStringLiteral("Edit or delete dependency links");
    case PlannerCellControl::split:
        // The icon is painted on milestones too; activate() ignores a press there, and this text
        // tells the user why.
        if (row.item.type != ItemType::task) {
            return QStringLiteral("Split bars are only available on task rows");
        }
        return row.item.segments.isEmpty() ? QStringLiteral("Split Gantt bar") : QStringLiteral("Edit split bar");
    default: return QString();
    }
}

// The task case leaves the switch for the common return, so a value outside the enum also reads as
// Task.
QString itemTypeChoiceLabel(ItemType type) {
    switch (type) {
    case ItemType::milestone: return QStringLiteral("Milestone");
    case ItemType::section: return QStringLiteral("Summary");
    case ItemType::task: break;
    }
    return QStringLiteral("Task");
}

PlannerGridModel::PlannerGridModel(QObject *parent) : KeyedTableModel(parent) { }

void PlannerGridModel::setRows(const QList<PlannerGridRow> &rows, const QList<PlannerColumn> &columns) {
    // Equal columns skip the reset on purpose: a reset makes the view close its open editors and
    // lose the current cell, which would interrupt typing whenever the rows are refreshed.
    if (columns != m_columns) {
        // The rows shown stay; the view learns of the new columns, then of the rows' changes.
        beginResetModel();
        m_columns = columns;
        endResetModel();
    }
    setRecords(rows);
}

// The one source of a cell's text for the display role, for most of what paint() writes and for
// the duration editor's first content. Whether a row is a section is taken from row.section, not
// from the item's type.
QString PlannerGridModel::cellText(const PlannerGridRow &row, PlannerColumn column) {
    const bool section = row.section;
    const PlannerItem &item = row.item;
    switch (column) {
    case PlannerColumn::type: return section ? QStringLiteral("Section") : itemTypeChoiceLabel(item.type);
    case PlannerColumn::summary:
        return section ? (row.activeSummary ? QStringLiteral("Active") : QStringLiteral("Set active"))
                       : row.summaryName;
    case PlannerColumn::task: return item.name;
    case PlannerColumn::trade: return section ? QStringLiteral("Summary") : row.trade.name;
    case PlannerColumn::start: return section ? QString() : plannerDateText(item.startDate);
    case PlannerColumn::finish: return section ? QString() : plannerDateText(item.endDate);
    case PlannerColumn::duration: return section ? QString() : QString::number(row.durationDays) + QLatin1Char('d');
    // Actual comes before planned: 40 done with 55 planned reads 40/55%. The numbers are not
    // clamped here, unlike the bars that paint() draws under them.
    case PlannerColumn::progress:
        return section ? QString()
                       : QString::number(item.actual) + QLatin1Char('/') + QString::number(row.plannedProgress) +
                             QLatin1Char('%');
    case PlannerColumn::status:
        return section ? QString() : programmeStatusFor(false, item.actual, row.plannedProgress).label;
    case PlannerColumn::actions: return QString();
    }
    return QString();
}

// The selection tint is laid over the row's own fill at 10%, so a selected section keeps its band
// colour. BackgroundRole and paint() both call this, which lets a change of selection be noticed
// as a change of cell data.
QColor PlannerGridModel::fillOf(const PlannerGridRow &row) {
    using namespace look;
    QColor fill = row.section ? sectionBand(row.item.color) : QColor::fromRgba(chartSurface);
    if (row.selected) {
        fill = over(QColor::fromRgba(accent), 0.10, fill);
    }
    return fill;
}

namespace {

// Whether a cell's text is drawn in the muted ink: a section's fixed labels, an unnamed row's hint,
// a finish a milestone cannot move and a duration that cannot be typed.
bool drawnMuted(const PlannerGridRow &row, PlannerColumn column) {
    const PlannerItem &item = row.item;
    switch (column) {
    case PlannerColumn::task: return item.name.trimmed().isEmpty();
    case PlannerColumn::type:
    case PlannerColumn::trade: return row.section;
    case PlannerColumn::finish: return !row.section && item.type == ItemType::milestone;
    // The exact reverse of the duration rule in flags(). Change both together, or a cell will look
    // typable when it is not.
    case PlannerColumn::duration: return row.section || item.type != ItemType::task || !item.segments.isEmpty();
    default: return false;
    }
}

} // namespace

// The column must lie within m_columns, since it is read with at(). paint() takes its data from
// the record, so several of these roles serve the comparison of old and new cells and
// accessibility rather than the drawing.
QVariant PlannerGridModel::cell(const PlannerGridRow &row, int column, int role) const {
    const PlannerColumn shown = m_columns.at(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(row, shown);
    case RowIdRole: return row.item.id;
    case ColumnRole: return int(shown);
    case SectionRole: return row.section;
    case Qt::BackgroundRole: return fillOf(row);
    case Qt::ForegroundRole: return QColor::fromRgba(drawnMuted(row, shown) ? look::mutedText : look::ink);
    case Qt::DecorationRole:
        // The colour a cell carries: a task's trade dot, a section's swatch.
        if (shown == PlannerColumn::trade && !row.section) {
            return QColor::fromRgba(row.trade.color);
        }
        if (shown == PlannerColumn::summary && row.section) {
            return QColor::fromRgba(row.item.color);
        }
        return {};
    case Qt::ToolTipRole:
        if (shown == PlannerColumn::trade && !row.section) {
            return QStringLiteral("Choose trade - searchable A to Z list");
        }
        return {};
    case Qt::AccessibleTextRole:
        // The tools cell is read out as its controls, in their order.
        if (shown == PlannerColumn::actions) {
            QStringList names;
            for (PlannerCellControl control : actionControls(row.section)) {
                names << controlName(row, control);
            }
            return names.join(QStringLiteral(", "));
        }
        return {};
    default: return {};
    }
}

// EditRole is left out because it returns the same text as DisplayRole. The actions cell has no
// text, so its state is covered by AccessibleTextRole: folding a summary changes a name from "Hide
// summary rows" to "Show summary rows". Anything new that paint() draws from the row needs a role
// here that changes with it.
QList<int> PlannerGridModel::comparedRoles() const {
    return {Qt::DisplayRole, Qt::BackgroundRole,     Qt::ForegroundRole, Qt::DecorationRole,
            Qt::ToolTipRole, Qt::AccessibleTextRole, SectionRole};
}

// An index outside the columns gives an empty value. The header's pickUp() also reads its chip
// title from here.
QVariant PlannerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        return plannerColumnSpec(m_columns.at(section)).headerTitle;
    }
    return {};
}

// Decides which cells get an in-place editor. Trade, start and finish are left out because they
// open dialogs through activate(), and mousePressEvent() selects the row only for cells that are
// not editable. The index is checked first, as record() needs a row of this model.
Qt::ItemFlags PlannerGridModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags flags = KeyedTableModel::flags(index);
    if (!index.isValid() || index.model() != this) {
        return flags;
    }
    const PlannerGridRow &row = record(index.row());
    const bool section = row.section;
    switch (m_columns.at(index.column())) {
    case PlannerColumn::task: return flags | Qt::ItemIsEditable;
    case PlannerColumn::duration:
        return !section && row.item.type == ItemType::task && row.item.segments.isEmpty() ? flags | Qt::ItemIsEditable
                                                                                          : flags;
    case PlannerColumn::type:
    case PlannerColumn::summary: return section ? flags : flags | Qt::ItemIsEditable;
    default: return flags;
    }
}

// Lists the cells whose dialog openCell() may ask activate() for, so it has to match the picker
// branches there. The summary column is absent because it is editable and opens a drop-down in
// place.
bool PlannerGridModel::hasPicker(const PlannerGridRow &row, PlannerColumn column) {
    if (row.section) {
        return false;
    }
    switch (column) {
    case PlannerColumn::trade:
    case PlannerColumn::start: return true;
    case PlannerColumn::finish: return row.item.type != ItemType::milestone;
    default: return false;
    }
}

// Joins the two ways a cell can be opened from the keyboard. moveCursor() uses it to choose where
// Tab stops, so progress, status and the tools are passed over.
bool PlannerGridModel::isKeyboardEditable(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this) {
        return false;
    }
    return flags(index).testFlag(Qt::ItemIsEditable) || hasPicker(record(index.row()), columnAt(index.column()));
}

PlannerGridDelegate::PlannerGridDelegate(ProgrammePlannerPage *page, PlannerGridModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_page(page), m_model(model) { }

// Holds the geometry for painting, hit testing and tool tips, so that what is seen is what reacts.
// The result is in the coordinates of the cell passed in: paint() gives the cell's place in the
// view, controlAt() a cell at 0,0. An empty rect means the row has no such control, and it
// contains no point.
QRect PlannerGridDelegate::controlRect(PlannerColumn column, bool section, PlannerCellControl control,
                                       const QRect &cell) {
    const int top = cell.center().y() - gridIconSize / 2;
    switch (column) {
    case PlannerColumn::actions: {
        const QList<PlannerCellControl> controls = PlannerGridModel::actionControls(section);
        const qsizetype at = controls.indexOf(control);
        if (at < 0) {
            return {};
        }
        // For a task, link is at place 2, so in a cell at 0 it starts at 6 + 2 x (26 + 2) = 62 and
        // covers 62 to 87.
        return QRect(cell.left() + 6 + int(at) * (gridIconSize + gridIconGap), top, gridIconSize, gridIconSize);
    }
    case PlannerColumn::progress:
        if (section) {
            return {};
        }
        if (control == PlannerCellControl::minus) {
            return QRect(cell.left() + 2, top, stepperWidth, gridIconSize);
        }
        if (control == PlannerCellControl::plus) {
            // QRect::right() is the last pixel inside, hence the extra 1. In a cell 100 wide, plus
            // starts at 99 - 22 - 1 = 76 and ends at 97, leaving the same 2 pixels that minus
            // leaves on the left.
            return QRect(cell.right() - stepperWidth - 1, top, stepperWidth, gridIconSize);
        }
        return {};
    case PlannerColumn::summary:
        if (!section) {
            return control == PlannerCellControl::picker ? cell : QRect();
        }
        if (control == PlannerCellControl::colour) {
            return QRect(cell.right() - gridIconSize - 4, top, gridIconSize, gridIconSize);
        }
        if (control == PlannerCellControl::setActive) {
            // Stops short of the swatch. At 120 wide the swatch covers 89 to 114 and this area 0
            // to 85, so a press on the colour cannot also switch the active summary.
            return QRect(cell.left(), cell.top(), cell.width() - gridIconSize - 8, cell.height());
        }
        return {};
    case PlannerColumn::trade:
    case PlannerColumn::start:
    // A milestone's finish is included, as this function knows the row kind only as section or
    // not. activate() checks the type and opens nothing there.
    case PlannerColumn::finish: return !section && control == PlannerCellControl::picker ? cell : QRect();
    default: return {};
    }
}

// Takes a point relative to the cell's top left and returns the first control whose rect holds it.
// The order matters where rects overlap: in a progress cell 40 wide, minus covers 2 to 23 and plus
// 16 to 37, and the shared strip counts as minus.
PlannerCellControl PlannerGridDelegate::controlAt(PlannerColumn column, bool section, const QPoint &local, int width) {
    // Must be the same height the grid gives its rows, because the icons are centred on it;
    // otherwise the hit areas would sit above or below the drawn icons.
    const QRect cell(0, 0, width, int(plannerRowHeight));
    const QList<PlannerCellControl> candidates{
        PlannerCellControl::dragHandle, PlannerCellControl::addBelow, PlannerCellControl::link,
        PlannerCellControl::split,      PlannerCellControl::remove,   PlannerCellControl::collapse,
        PlannerCellControl::minus,      PlannerCellControl::plus,     PlannerCellControl::colour,
        PlannerCellControl::setActive,  PlannerCellControl::picker};
    for (PlannerCellControl control : candidates) {
        if (controlRect(column, section, control, cell).contains(local)) {
            return control;
        }
    }
    return PlannerCellControl::none;
}

// Saves the painter first and restores it last, since the view uses the same painter for the cells
// that follow and the branches change its pen, brush, font and opacity.
void PlannerGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    using namespace look;
    // Everything drawn comes from the row, so a cell the model did not signal never shows stale.
    const PlannerGridRow &shown = m_model->record(index.row());
    const PlannerItem &row = shown.item;
    const PlannerColumn column = m_model->columnAt(index.column());
    const bool section = shown.section;
    const QRect cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    painter->fillRect(cell, PlannerGridModel::fillOf(shown));
    // The view's own grid is turned off, so each cell draws its bottom and right edge. Both lie
    // inside the cell and come after the fill, which would otherwise cover them.
    painter->setPen(QColor::fromRgba(gridLine));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());

    const QRect text = cell.adjusted(8, 0, -8, 0);
    QFont font = option.font;
    const QColor ink = QColor::fromRgba(look::ink);
    const QColor muted = QColor::fromRgba(mutedText);
    painter->setPen(ink);
    switch (column) {
    case PlannerColumn::task: {
        font.setWeight(section ? QFont::Bold : QFont::Normal);
        painter->setFont(font);
        const bool empty = row.name.trimmed().isEmpty();
        painter->setPen(empty ? muted : ink);
        const QString shown =
            empty ? (section ? QStringLiteral("Summary name") : QStringLiteral("Task name")) : row.name;
        // The text may wrap, so it is shortened to about two lines' worth: with a text area 150
        // wide, to 300 pixels.
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                          painter->fontMetrics().elidedText(shown, Qt::ElideRight, text.width() * 2));
        break;
    }
    case PlannerColumn::type:
    case PlannerColumn::trade:
        if (section) {
            painter->setPen(muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, PlannerGridModel::cellText(shown, column));
        } else if (column == PlannerColumn::trade) {
            const TradeStyle &trade = shown.trade;
            painter->setBrush(QColor::fromRgba(trade.color));
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(QRectF(text.left(), text.center().y() - 5, 10, 10));
            painter->setPen(ink);
            // Leaves 16 on the left for the 10-pixel dot and its gap, and 14 on the right for the
            // arrow.
            const QRect name = text.adjusted(16, 0, -14, 0);
            painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(trade.name, Qt::ElideRight, name.width()));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        } else {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, PlannerGridModel::cellText(shown, column));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        }
        break;
    case PlannerColumn::summary:
        if (section) {
            const bool active = shown.activeSummary;
            // Only the drawing is inset. Hit testing uses the full rect, so a press above or below
            // the label still sets the active summary.
            const QRect pill = controlRect(column, true, PlannerCellControl::setActive, cell).adjusted(4, 14, 0, -14);
            painter->setPen(active ? QColor::fromRgba(accent) : muted);
            drawSymbol(painter, QRect(pill.left(), pill.top(), 18, pill.height()),
                       active ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                       active ? accent : mutedText, 16);
            painter->drawText(pill.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              active ? QStringLiteral("Active") : QStringLiteral("Set active"));
            const QRect swatch = controlRect(column, true, PlannerCellControl::colour, cell);
            painter->setBrush(QColor::fromRgba(row.color));
            painter->setPen(QPen(sectionAccent(row.color), 1.5));
            painter->drawEllipse(swatch.adjusted(2, 2, -2, -2));
            drawSymbol(painter, swatch, QStringLiteral("palette"), labelColourFor(row.color).rgba(), 14);
        } else {
            painter->drawText(text.adjusted(0, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(PlannerGridModel::cellText(shown, column),
                                                                Qt::ElideRight, text.width() - 14));
            drawSymbol(painter, QRect(text.right() - 14, text.top(), 14, text.height()),
                       QStringLiteral("arrow_drop_down"), mutedText, 16);
        }
        break;
    case PlannerColumn::start:
    case PlannerColumn::finish:
        if (!section) {
            // Follows hasPicker(): a milestone's finish is muted and has no calendar symbol, as no
            // date can be picked for it.
            const bool enabled = column == PlannerColumn::start || row.type != ItemType::milestone;
            painter->setPen(enabled ? ink : muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, PlannerGridModel::cellText(shown, column));
            if (enabled) {
                drawSymbol(painter, QRect(text.right() - 16, text.top(), 16, text.height()),
                           QStringLiteral("calendar_today"), mutedText, 14);
            }
        }
        break;
    case PlannerColumn::duration:
        if (!section) {
            // Asks the model rather than testing the type again, so the ink shows exactly whether
            // the cell can be typed in.
            painter->setPen(m_model->flags(index).testFlag(Qt::ItemIsEditable) ? ink : muted);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, PlannerGridModel::cellText(shown, column));
        }
        break;
    case PlannerColumn::progress:
        if (!section) {
            const int planned = shown.plannedProgress;
            drawSymbol(painter, controlRect(column, false, PlannerCellControl::minus, cell), QStringLiteral("remove"),
                       mutedText, 16);
            drawSymbol(painter, controlRect(column, false, PlannerCellControl::plus, cell), QStringLiteral("add"),
                       mutedText, 16);
            const QRect middle = cell.adjusted(stepperWidth + 4, 10, -stepperWidth - 4, -14);
            painter->setPen(ink);
            painter->drawText(middle, Qt::AlignHCenter | Qt::AlignTop, PlannerGridModel::cellText(shown, column));
            // Planned and actual share this strip. The pale planned bar goes first and the actual
            // one on top, so a shortfall stays visible: 80 wide with 60 planned and 45 done gives
            // 48 and 36 pixels, and the pale part shows from 36 to 48. Clamping keeps a value
            // above 100 within the strip.
            const QRectF bar(middle.left(), middle.bottom() - 2, middle.width(), 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(QColor::fromRgba(accent), 0.28));
            painter->drawRoundedRect(
                QRectF(bar.left(), bar.top(), bar.width() * std::clamp(planned, 0, 100) / 100.0, bar.height()), 2, 2);
            painter->setBrush(QColor::fromRgba(success));
            painter->drawRoundedRect(
                QRectF(bar.left(), bar.top(), bar.width() * std::clamp(row.actual, 0, 100) / 100.0, bar.height()), 2,
                2);
        }
        break;
    case PlannerColumn::status:
        if (!section) {
            // Called with the same arguments as in cellText(), so the pill and the cell's text
            // name the same status. The pill is as wide as its label plus 18, not as wide as the
            // cell.
            const ProgrammeStatus status = programmeStatusFor(false, row.actual, shown.plannedProgress);
            const QColor colour = statusToneColour(status.tone);
            const int width = painter->fontMetrics().horizontalAdvance(status.label) + 18;
            const QRectF pill(text.left(), cell.center().y() - 12, width, 24);
            painter->setPen(QPen(withAlpha(colour, 0.35), 1));
            painter->setBrush(withAlpha(colour, 0.12));
            painter->drawRoundedRect(pill, 12, 12);
            painter->setPen(colour);
            painter->drawText(pill, Qt::AlignCenter, status.label);
        }
        break;
    case PlannerColumn::actions: {
        const bool collapsed = shown.collapsed;
        for (PlannerCellControl control : PlannerGridModel::actionControls(section)) {
            const QRect rect = controlRect(column, section, control, cell);
            switch (control) {
            case PlannerCellControl::dragHandle:
                // An empty m_carriedRow equals no id, so nothing is faded outside a drag. The
                // opacity is set back right after the handle, or the row's other tools would fade
                // as well.
                if (m_carriedRow == row.id) {
                    painter->setOpacity(0.35);
                }
                drawSymbol(painter, rect, QStringLiteral("drag_indicator"), mutedIcon);
                painter->setOpacity(1.0);
                break;
            case PlannerCellControl::addBelow: drawSymbol(painter, rect, QStringLiteral("add"), mutedText); break;
            case PlannerCellControl::link:
                drawSymbol(painter, rect, QStringLiteral("account_tree"),
                           shown.linking || !row.dependencies.isEmpty() ? accent : mutedIcon);
                break;
            case PlannerCellControl::split:
                drawSymbol(painter, rect, QStringLiteral("call_split"),
                           row.type == ItemType::task && !row.segments.isEmpty() ? accent : mutedIcon);
                break;
            case PlannerCellControl::remove:
                drawSymbol(painter, rect, QStringLiteral("delete_outline"), section ? criticalRed : mutedText);
                break;
            case PlannerCellControl::collapse:
                drawSymbol(painter, rect, collapsed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"),
                           mutedText);
                break;
            default: break;
            }
        }
        break;
    }
    }
    // The current cell, where the keys act, is outlined while the grid has the focus.
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(QColor::fromRgba(accent), 2));
        painter->setBrush(Qt::NoBrush);
        // Pulled in by one pixel because a 2-pixel pen is centred on the line; half of it would
        // otherwise fall on the neighbouring cells.
        painter->drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

namespace {

// The row a name editor renames and the name it opened with, put back when it is closed with Escape.
constexpr char nameRowProperty[] = "plannerNameRow";
constexpr char nameBeforeProperty[] = "plannerNameBefore";

// Empty when the box has no current entry. For a type that means nothing was chosen, and
// setModelData() then writes nothing.
std::optional<ItemType> chosenType(const QComboBox *box) {
    const QVariant chosen = box->currentData();
    return chosen.isValid() ? std::optional<ItemType>(ItemType(chosen.toInt())) : std::nullopt;
}

// Here an empty result is a real choice: the "No summary" entry carries an invalid value, so it
// comes back as no section.
std::optional<qint64> chosenSection(const QComboBox *box) {
    const QVariant chosen = box->currentData();
    return chosen.isValid() ? std::optional<qint64>(chosen.toLongLong()) : std::nullopt;
}

// Copies the stored item and changes the copy, because the pointer leads into the page's own list.
// The update is detached, so this returns without waiting for it.
void writeType(ProgrammePlannerPage *page, qint64 id, ItemType type) {
    const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
    if (!stored) {
        return;
    }
    PlannerItem changed = *stored;
    changed.type = type;
    // A milestone is a single day, so its finish falls back to its start: 3 to 14 March becomes 3
    // March on both. The old finish is not kept, and turning the row into a task again does not
    // bring it back.
    if (changed.type == ItemType::milestone) {
        changed.endDate = changed.startDate;
    }
    async::detach(page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
}

// Selects the summary first and looks the row up afterwards, so the copy is taken from the
// programme as it stands after that call. No section id clears both the selection and the row's
// section.
void writeSection(ProgrammePlannerPage *page, qint64 id, std::optional<qint64> sectionId) {
    page->selectSummary(sectionId);
    const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
    if (stored) {
        PlannerItem changed = *stored;
        changed.sectionId = sectionId;
        async::detach(page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
    }
}

// Moves a closed drop-down's choice as its own keys would, without choosing it: the choice is
// written when the editor commits, so Escape still leaves the row as it was. False for a key that is
// not a move.
bool browseClosedBox(QComboBox *box, const QKeyEvent *key) {
    // An open list handles its own keys, and Alt is left alone because Alt+Down opens the list. An
    // empty box has no index to move to.
    if (box->view()->isVisible() || box->count() == 0 || key->modifiers().testFlag(Qt::AltModifier)) {
        return false;
    }
    const int last = box->count() - 1;
    const int at = box->currentIndex();
    int next = -1;
    switch (key->key()) {
    case Qt::Key_Up:
    // At either end the index stays put but the key still counts as handled. With no current
    // entry, index -1, both Up and Down land on the first.
    case Qt::Key_PageUp: next = std::max(0, at - 1); break;
    case Qt::Key_Down:
    case Qt::Key_PageDown: next = std::min(last, at + 1); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = last; break;
    default: {
        const QString typed = key->text();
        // Enter, Tab and Escape carry no letter or digit, so they return false here and go on to
        // commit, move or close the editor.
        if (typed.isEmpty() || !typed.at(0).isLetterOrNumber()) {
            return false;
        }
        // The next choice after the current one that starts with the letter, round to the first.
        for (int step = 1; step <= box->count() && next < 0; ++step) {
            // Wraps round: from the last of three entries, index 2, step 1 gives 3 % 3 = 0. The
            // final step comes back to the current entry, so a letter that only it starts with
            // leaves the choice alone.
            const int candidate = (at + step) % box->count();
            if (box->itemText(candidate).startsWith(typed, Qt::CaseInsensitive)) {
                next = candidate;
            }
        }
        if (next < 0) {
            return true; // no choice starts so: the key does nothing
        }
    }
    }
    // setCurrentIndex() does not emit activated, which is what the editors write on. Browsing
    // therefore stores nothing until setModelData() runs.
    box->setCurrentIndex(next);
    return true;
}

} // namespace

// The editors write at different moments. A name is written with each edit of the text, a type or
// summary when an entry is activated or the editor commits, and a duration only on commit. Columns
// without an editor get a null pointer, which the view takes as no editing.
QWidget *PlannerGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const {
    const PlannerGridRow &shown = m_model->record(index.row());
    const PlannerItem row = shown.item;
    const PlannerColumn column = m_model->columnAt(index.column());
    QPointer<ProgrammePlannerPage> page = m_page;
    const qint64 id = row.id;
    if (column == PlannerColumn::task) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("programme-name-") + QString::number(id));
        edit->setPlaceholderText(shown.section ? QStringLiteral("Summary name") : QStringLiteral("Task name"));
        edit->setProperty(nameRowProperty, id);
        // Keeps the stored name, not the text shown, since the two differ when a placeholder is
        // cleared just below. putBackName() needs the stored one.
        edit->setProperty(nameBeforeProperty, row.name);
        const QString trimmed = row.name.trimmed();
        // Names older programmes used as placeholders are cleared when the field is entered.
        edit->setText(trimmed == legacyTaskPlaceholder || trimmed == legacySectionPlaceholder ? QString() : row.name);
        // textEdited reports the user's changes and not setText(), so opening a field and clearing
        // its placeholder writes nothing by itself.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [page, id](const QString &text) {
            if (!page) {
                return;
            }
            // Called with each change of the text, before the update, so that even the first
            // letter falls inside the edit session. The session is ended when the field is
            // destroyed.
            page->session().beginEditSession();
            const PlannerItem *stored = findPlannerItem(page->programme().tasks, id);
            if (stored) {
                PlannerItem renamed = *stored;
                renamed.name = text;
                async::detach(page->updateTask(renamed), QCoreApplication::instance(), lcProgramme);
            }
        });
        // The session, not the page: an editor still open when the page goes is destroyed with the
        // page's children, after the page has let its session go.
        QPointer<ProgrammePlannerSession> session = &m_page->session();
        // Runs however the editor goes away, whether by commit, Escape or the loss of its view,
        // and also when nothing was typed.
        QObject::connect(edit, &QObject::destroyed, session, [session]() {
            if (session) {
                session->endEditSession();
            }
        });
        return edit;
    }
    if (column == PlannerColumn::duration) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("duration-") + QString::number(id));
        // Opens with the cell's own text, unit included, such as 5d, so parseDurationText() gets
        // that form back if the user commits without typing.
        edit->setText(PlannerGridModel::cellText(shown, column));
        return edit;
    }
    if (column == PlannerColumn::type) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("programme-type-") + QString::number(id));
        box->addItem(QStringLiteral("Task"), int(ItemType::task));
        box->addItem(QStringLiteral("Milestone"), int(ItemType::milestone));
        box->addItem(QStringLiteral("Section"), int(ItemType::section));
        // Set before the signal is connected, and by a call that does not emit activated, so
        // opening the box does not write the type back.
        box->setCurrentIndex(box->findData(int(row.type)));
        QObject::connect(box, &QComboBox::activated, box, [page, id, box](int at) {
            if (page) {
                writeType(page, id, ItemType(box->itemData(at).toInt()));
            }
        });
        return box;
    }
    if (column == PlannerColumn::summary) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("programme-section-") + QString::number(id));
        // Must stay first: index 0 is the fallback below, and its invalid value is what
        // chosenSection() reads as no section.
        box->addItem(QStringLiteral("No summary"), QVariant());
        for (const PlannerItem &section : plannerSections(m_page->programme().tasks)) {
            box->addItem(section.name, section.id);
        }
        // findData() gives -1 for a section that is not among the entries, and the next line then
        // shows "No summary".
        const int current = row.sectionId ? box->findData(*row.sectionId) : 0;
        box->setCurrentIndex(current < 0 ? 0 : current);
        QObject::connect(box, &QComboBox::activated, box, [page, id, box](int at) {
            if (page) {
                const QVariant chosen = box->itemData(at);
                writeSection(page, id, chosen.isValid() ? std::optional<qint64>(chosen.toLongLong()) : std::nullopt);
            }
        });
        return box;
    }
    // Trade and date cells end here as well; openCell() sends them to their dialogs instead.
    return nullptr;
}

// The view calls this again when the row's data changes under an open editor, which the name field
// causes itself by writing as the user types. Putting text back then would move the cursor.
void PlannerGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    // While the user types, the field keeps what was typed.
    if (editor->hasFocus()) {
        return;
    }
    // Only an untouched duration field follows the row. Once typed in, it keeps the user's text
    // even without the focus; names and drop-downs keep what createEditor() gave them.
    if (auto *edit = qobject_cast<QLineEdit *>(editor);
        edit && !edit->isModified() && m_model->columnAt(index.column()) == PlannerColumn::duration) {
        edit->setText(PlannerGridModel::cellText(m_model->record(index.row()), PlannerColumn::duration));
    }
}

// Writes to the page, not to the model passed in. Values are compared with the stored item, since
// the model's row may be older. Names do not pass through here, having been written while they
// were typed.
void PlannerGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const {
    const PlannerColumn column = m_model->columnAt(index.column());
    const qint64 id = m_model->rowAt(index.row()).id;
    const PlannerItem *stored = findPlannerItem(m_page->programme().tasks, id);
    if (!stored) {
        return;
    }
    // A drop-down writes what it shows when that differs from the row: a choice made in its list was
    // written as it was made and is not reported twice.
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (column == PlannerColumn::type) {
            if (const auto type = chosenType(box); type && *type != stored->type) {
                writeType(m_page, id, *type);
            }
        } else if (column == PlannerColumn::summary) {
            // Compares two optionals, so moving a row from a section to none counts as a change,
            // while none to none writes nothing.
            if (const auto section = chosenSection(box); section != stored->sectionId) {
                writeSection(m_page, id, section);
            }
        }
        return;
    }
    if (column != PlannerColumn::duration) {
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const auto days = edit ? parseDurationText(edit->text(), m_page->programme().workingWeekDays) : std::nullopt;
    // Text that cannot be read as a duration gives no value, and the row keeps the one it had.
    if (days) {
        m_page->setDuration(id, *days);
    }
}

// Sees the editor's keys before the base class does. Moves within a closed drop-down end here;
// other keys go on to the base, which commits or closes.
bool PlannerGridDelegate::eventFilter(QObject *editor, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (auto *box = qobject_cast<QComboBox *>(editor); box && browseClosedBox(box, key)) {
            return true;
        }
        // The name goes back before the base class closes the editor, while the field and the
        // properties stored on it still exist.
        if (key->key() == Qt::Key_Escape) {
            putBackName(qobject_cast<QWidget *>(editor));
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

// Does nothing for a null editor, a drop-down or a duration field, because only the name field
// carries the stored name as a property.
void PlannerGridDelegate::putBackName(QWidget *editor) const {
    const QVariant before = editor ? editor->property(nameBeforeProperty) : QVariant();
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit || !before.isValid()) {
        return;
    }
    const qint64 id = edit->property(nameRowProperty).toLongLong();
    const PlannerItem *stored = findPlannerItem(m_page->programme().tasks, id);
    // Skipped when the stored name is already the old one, so Escape without typing starts no
    // update.
    if (stored && stored->name != before.toString()) {
        PlannerItem restored = *stored;
        restored.name = before.toString();
        // Inside the edit the typing opened, so the row ends as it was and nothing is saved.
        async::detach(m_page->updateTask(restored), QCoreApplication::instance(), lcProgramme);
    }
}

void PlannerGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &) const {
    editor->setGeometry(option.rect.adjusted(4, 10, -4, -10));
}

// Sets up moving a column by holding it. A press fills m_pressed and starts the timer, pickUp()
// turns that into m_carried, moveChip() keeps m_target, and the release reports both. In these
// fields -1 means none.
PlannerGridHeader::PlannerGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    m_hold.setSingleShot(true);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, &PlannerGridHeader::pickUp);
    m_chip = new QLabel(viewport());
    m_chip->setObjectName(QStringLiteral("programme-column-drag-chip"));
    m_chip->setAlignment(Qt::AlignCenter);
    setStyleRole(m_chip, "pill", QStringLiteral("accent"));
    // The chip lies under the pointer during a drag; without this it would take the mouse events
    // the header needs.
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chip->hide();
    viewport()->setMouseTracking(true);
}

// Switching off in the middle of a hold or a drag drops it without reporting a move. Switching on
// leaves a running drag alone, which matters because applyLayout() calls this at each refresh.
void PlannerGridHeader::setReorderable(bool reorderable) {
    m_reorderable = reorderable;
    if (!reorderable) {
        m_hold.stop();
        m_pressed = -1;
        putDown();
    }
}

// Tells whether a press belongs to resizing. With a grip of 4 and a column from 100 to 180, that
// is x from 176 on, its own edge, and x below 104, the edge of the column before. The first shown
// column has none before it, so its left edge is no grip.
bool PlannerGridHeader::onGrip(int x) const {
    const int section = logicalIndexAt(x);
    if (section < 0) {
        return false;
    }
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(section);
    return x >= left + sectionSize(section) - grip || (x < left + grip && visualIndex(section) > 0);
}

void PlannerGridHeader::mousePressEvent(QMouseEvent *event) {
    const int x = event->position().toPoint().x();
    // Grips, other buttons and the space past the last column keep QHeaderView's own behaviour. A
    // press taken for a hold is not passed on, so the base class does not begin anything with it
    // as well.
    if (!m_reorderable || event->button() != Qt::LeftButton || onGrip(x) || logicalIndexAt(x) < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_pressed = logicalIndexAt(x);
    m_pressPos = event->position().toPoint();
    m_hold.start();
    event->accept();
}

// Three states in order: a carried column moves the chip, a press still waiting may be given up,
// and otherwise the base class handles the move, including its resizing.
void PlannerGridHeader::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (m_carried >= 0) {
        moveChip(at.x());
        return;
    }
    if (m_pressed >= 0) {
        // Moving away before the hold is over is not a hold.
        if ((at - m_pressPos).manhattanLength() > QApplication::startDragDistance()) {
            m_hold.stop();
            m_pressed = -1;
        }
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void PlannerGridHeader::mouseReleaseEvent(QMouseEvent *event) {
    // Stopped before anything else, so that a press let go early cannot pick the column up after
    // the button is already released.
    m_hold.stop();
    if (m_carried >= 0) {
        // Updates the target for the place of release, which may differ from that of the last
        // move.
        moveChip(event->position().toPoint().x());
        // Both values are copied because putDown() clears them. It runs before the signal, since
        // the receiver changes the programme and the header should no longer be in a drag by then.
        const int moved = m_carried;
        const int target = m_target;
        putDown();
        if (target >= 0) {
            Q_EMIT sectionDropped(moved, target);
        }
        return;
    }
    if (m_pressed >= 0) {
        m_pressed = -1;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// Runs when the hold time is over. The press may have been given up in the meantime, hence the
// check.
void PlannerGridHeader::pickUp() {
    if (m_pressed < 0 || !m_reorderable) {
        return;
    }
    // Set before moveChip() is called, which compares the column under the pointer with it.
    m_carried = m_pressed;
    m_pressed = -1;
    const QString title =
        model() ? model()->headerData(m_carried, orientation(), Qt::DisplayRole).toString() : QString();
    // The chip is no wider than the column or chipMaxWidth, whichever is less, and the title gets
    // 20 pixels less than that as room at the sides.
    const int width = std::min(sectionSize(m_carried), chipMaxWidth);
    m_chip->setFixedWidth(width);
    m_chip->setText(m_chip->fontMetrics().elidedText(title, Qt::ElideRight, width - 20));
    m_chip->adjustSize();
    m_chip->show();
    m_chip->raise();
    moveChip(m_pressPos.x());
}

void PlannerGridHeader::moveChip(int x) {
    // Centres the chip on the pointer and keeps it in view: with 400 visible and a chip of 100, x
    // = 20 gives 0 and x = 390 gives 300. The inner max covers a view narrower than the chip, as
    // std::clamp must not get an upper limit below the lower.
    const int left = std::clamp(x - m_chip->width() / 2, 0, std::max(0, viewport()->width() - m_chip->width()));
    m_chip->move(left, (height() - m_chip->height()) / 2);
    const int under = logicalIndexAt(x);
    // The carried column itself is no target, and past the last column logicalIndexAt() gives -1.
    // Letting go in either place moves nothing.
    const int target = under == m_carried ? -1 : under;
    // Repaints only when the marked column changes; the chip is a widget of its own and needs no
    // repaint of the header to move.
    if (target != m_target) {
        m_target = target;
        viewport()->update();
    }
}

// Ends a drag without reporting it. It also runs when nothing is carried, so it must not count on
// a column being set.
void PlannerGridHeader::putDown() {
    m_carried = -1;
    m_target = -1;
    m_chip->hide();
    viewport()->update();
}

// Lets the base class draw first, then veils the carried column or frames the one it would be
// dropped on. Outside a drag both fields are -1 and match no column.
void PlannerGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (logicalIndex == m_carried) {
        QColor veil = palette().color(QPalette::Base);
        veil.setAlphaF(0.6f);
        painter->fillRect(rect, veil);
    } else if (logicalIndex == m_target) {
        painter->save();
        painter->setPen(QPen(QColor::fromRgba(look::accent), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

PlannerGrid::PlannerGrid(ProgrammePlannerPage *page, QWidget *parent) : QTableView(parent), m_page(page) {
    setObjectName(QStringLiteral("programme-grid"));
    m_header = new PlannerGridHeader(this);
    setHorizontalHeader(m_header);
    m_model = new PlannerGridModel(this);
    m_delegate = new PlannerGridDelegate(page, m_model, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(int(plannerRowHeight));
    // Equal to PlannerGanttChart::headerHeight. The two have to stay the same for the rows here to
    // line up with the bars beside them.
    horizontalHeader()->setFixedHeight(74);
    horizontalHeader()->setMinimumSectionSize(40);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(false);
    // The view selects nothing itself: the selected row is kept by the page and comes back with
    // the rows as a tint from fillOf().
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both bars are hidden because the panel owns the vertical one that grid and chart share.
    // Scrolling by pixel lets the two stop at the same offset.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, mouseMoveEvent() would see moves only while a button is down, and the drag
    // handle could not show its cursor on hover.
    setMouseTracking(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &PlannerGrid::onSectionResized);
    connect(m_header, &PlannerGridHeader::sectionDropped, this, &PlannerGrid::onSectionDropped);
    m_rowHold.setSingleShot(true);
    m_rowHold.setInterval(rowHoldMs);
    connect(&m_rowHold, &QTimer::timeout, this, &PlannerGrid::pickUpRow);
    m_rowChip = new QLabel(viewport());
    m_rowChip->setObjectName(QStringLiteral("programme-row-drag-chip"));
    m_rowChip->setAlignment(Qt::AlignCenter);
    setStyleRole(m_rowChip, "pill", QStringLiteral("accent"));
    // Keeps the mouse events going to the grid while the chip sits under the pointer.
    m_rowChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rowChip->setPixmap(materialPixmap(u"drag_indicator", palette().color(QPalette::WindowText), 18));
    m_rowChip->setFixedSize(gridIconSize + 12, gridIconSize);
    m_rowChip->hide();
}

// Gives the columns the widths the layout worked out. Only build mode lets the user resize or
// reorder them; otherwise the sections are fixed.
void PlannerGrid::applyLayout(const GanttLayout &layout) {
    // Resizing a section from code emits sectionResized just as a user's drag does. Without this
    // flag onSectionResized() would write the layout's own widths back to the programme as
    // changes.
    m_applyingLayout = true;
    QHeaderView *header = horizontalHeader();
    const bool build = m_page->programme().plannerMode == PlannerMode::build;
    m_header->setReorderable(build);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const PlannerColumn planner = m_model->columnAt(column);
        header->setSectionResizeMode(column, build ? QHeaderView::Interactive : QHeaderView::Fixed);
        header->resizeSection(column, int(std::round(layout.width(planner))));
    }
    // Rounded up, so that a fraction does not cost the last column a pixel: 301.2 becomes 302.
    setFixedWidth(int(std::ceil(layout.tableWidth)));
    m_applyingLayout = false;
}

// Sets the rows before the layout, because applyLayout() walks the model's columns and needs the
// new ones in place.
void PlannerGrid::refresh(const GanttLayout &layout) {
    const PlannerGridView view{m_page->today(), m_page->selectedItemId(), m_page->dependencyLinking()};
    // The model signals the cells that changed, which repaints them; nothing else is drawn anew.
    m_model->setRows(plannerGridRows(m_page->programme(), view), layout.columns);
    applyLayout(layout);
}

void PlannerGrid::onSectionResized(int logical, int oldSize, int newSize) {
    if (m_applyingLayout || logical >= m_model->columnCount()) {
        return;
    }
    const PlannerColumn column = m_model->columnAt(logical);
    // Passes the difference, not the new size: a drag from 120 to 135 is +15. The size on screen
    // is a rounded layout width, so it is not written as a width itself.
    const double delta = newSize - oldSize;
    m_page->change(
        [&](PlannerProgramme &programme, std::optional<qint64> &) { resizePlannerColumn(programme, column, delta); });
}

// Turns both positions into columns before the change is made, since a position would mean another
// column once the order has changed.
void PlannerGrid::onSectionDropped(int moved, int target) {
    const PlannerColumn column = m_model->columnAt(moved);
    const PlannerColumn before = m_model->columnAt(target);
    m_page->change(
        [&](PlannerProgramme &programme, std::optional<qint64> &) { reorderPlannerColumn(programme, column, before); });
}

// In viewport coordinates. Empty when the row is not among the rows shown or the column is not in
// the layout.
QRect PlannerGrid::cellRect(qint64 rowId, PlannerColumn column) const {
    const int row = m_model->rowOf(rowId);
    const int col = m_model->columnIndex(column);
    if (row < 0 || col < 0) {
        return {};
    }
    return visualRect(m_model->index(row, col));
}

// Gives single controls their own tips, which a tip for the whole cell could not do. Events it
// does not answer go on to QTableView, which shows the model's ToolTipRole.
bool PlannerGrid::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::actions) {
            const PlannerGridRow &row = m_model->record(index.row());
            const bool section = row.section;
            const QRect cell = visualRect(index);
            // The event's position is relative to the viewport and controlAt() wants it relative
            // to the cell, hence the subtraction. controlRect() below gets the real cell and
            // answers in viewport coordinates again.
            const PlannerCellControl control = PlannerGridDelegate::controlAt(
                PlannerColumn::actions, section, help->pos() - cell.topLeft(), cell.width());
            const QString name = PlannerGridModel::controlName(row, control);
            if (name.isEmpty()) {
                QToolTip::hideText();
            } else {
                // The rect ties the tip to one icon: Qt hides it once the pointer leaves that
                // area, so the next icon gets a tip of its own.
                QToolTip::showText(help->globalPos(), name, viewport(),
                                   PlannerGridDelegate::controlRect(PlannerColumn::actions, section, control, cell));
            }
            return true;
        }
        // A summary row's colour swatch.
        if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::summary &&
            m_model->record(index.row()).section) {
            const QRect cell = visualRect(index);
            const QRect swatch =
                PlannerGridDelegate::controlRect(PlannerColumn::summary, true, PlannerCellControl::colour, cell);
            if (swatch.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Summary colour"), viewport(), swatch);
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

void PlannerGrid::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // The keypad's Enter arrives with KeypadModifier set, so that one is masked out before
    // checking that no modifier is held.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // While an editor is open its own Enter reaches the grid too, after it has committed.
    if (plain && state() != EditingState && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) &&
        openCell(currentIndex())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Changes Tab and Shift+Tab only; arrows and paging keep the table's own steps.
QModelIndex PlannerGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action != MoveNext && action != MovePrevious) {
        return QTableView::moveCursor(action, modifiers);
    }
    // Tab and Shift+Tab step through the cells that can be edited, row by row in the shown column
    // order; past either end they give none, so the focus leaves the grid.
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    const QHeaderView *header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const int step = action == MoveNext ? 1 : -1;
    // Counts cells as one number, row by row: with 9 columns, row 2 and shown column 4 give 22,
    // and Tab tries 23 next. Without a current cell it starts one place outside, so the first step
    // lands on the first or the last cell. With no rows or columns the loop does not run, so
    // nothing is divided by zero.
    qint64 at = current.isValid() ? qint64(current.row()) * columns + header->visualIndex(current.column())
                                  : (step > 0 ? -1 : qint64(rows) * columns);
    for (at += step; at >= 0 && at < qint64(rows) * columns; at += step) {
        // The remainder is a place on screen, which a reordered header may map to another logical
        // column.
        const QModelIndex candidate = m_model->index(int(at / columns), header->logicalIndex(int(at % columns)));
        if (m_model->isKeyboardEditable(candidate)) {
            return candidate;
        }
    }
    return {};
}

// Opens a cell from the keyboard, by editor or by dialog. False means there is nothing to open,
// and keyPressEvent() then leaves the key to the table.
bool PlannerGrid::openCell(const QModelIndex &index) {
    if (!index.isValid()) {
        return false;
    }
    if (m_model->flags(index).testFlag(Qt::ItemIsEditable)) {
        // AllEditTriggers opens the editor whichever triggers the grid is set to, since the key
        // was already accepted here.
        return edit(index, AllEditTriggers, nullptr);
    }
    const PlannerGridRow &row = m_model->record(index.row());
    const PlannerColumn column = m_model->columnAt(index.column());
    if (!PlannerGridModel::hasPicker(row, column)) {
        return false;
    }
    activate(row.item.id, column, PlannerCellControl::picker);
    return true;
}

// Sorts a left press into four cases, in this order: the drag handle begins a hold, another
// control acts at once, a cell without an editor selects its row, and what remains goes to the
// table. Only the last two reach QTableView, so pressing a control does not move the current cell
// or open an editor.
void PlannerGrid::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Held as a copy, because activate() may change the programme and with it the model's rows.
    const PlannerItem row = m_model->rowAt(index.row());
    const PlannerColumn column = m_model->columnAt(index.column());
    const QRect rect = visualRect(index);
    const PlannerCellControl control = PlannerGridDelegate::controlAt(
        column, m_model->record(index.row()).section, event->position().toPoint() - rect.topLeft(), rect.width());
    if (control == PlannerCellControl::dragHandle) {
        // The drag starts once the handle has been held; until then a move or a release is no drag.
        m_heldRow = row.id;
        m_heldAt = event->position().toPoint();
        m_rowHold.start();
        event->accept();
        return;
    }
    if (control != PlannerCellControl::none) {
        event->accept();
        activate(row.id, column, control, event->globalPosition().toPoint());
        return;
    }
    // A press on a name, type or duration that can be edited leaves the selection alone. After
    // selectItem() the event still goes on to the table.
    if (!(m_model->flags(index) & Qt::ItemIsEditable)) {
        m_page->selectItem(row.id);
    }
    QTableView::mousePressEvent(event);
}

// A carried row and a waiting hold keep the move to themselves; only with neither does the
// pointer's cursor get looked at.
void PlannerGrid::mouseMoveEvent(QMouseEvent *event) {
    const QPoint at = event->position().toPoint();
    if (m_dragRow) {
        moveRowChip(at);
        event->accept();
        return;
    }
    if (m_heldRow) {
        // A pointer that travels this far before the hold is over was not holding, so the press is
        // dropped and the rest of the movement does nothing.
        if ((at - m_heldAt).manhattanLength() > QApplication::startDragDistance()) {
            m_rowHold.stop();
            m_heldRow.reset();
        }
        event->accept();
        return;
    }
    // The handle shows the grab cursor.
    const QModelIndex index = indexAt(at);
    bool onHandle = false;
    if (index.isValid() && m_model->columnAt(index.column()) == PlannerColumn::actions) {
        const QRect cell = visualRect(index);
        onHandle = PlannerGridDelegate::controlAt(PlannerColumn::actions, m_model->record(index.row()).section,
                                                  at - cell.topLeft(), cell.width()) == PlannerCellControl::dragHandle;
    }
    if (onHandle) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    QTableView::mouseMoveEvent(event);
}

void PlannerGrid::mouseReleaseEvent(QMouseEvent *event) {
    m_rowHold.stop();
    if (m_dragRow) {
        // Copied first, since putDownRow() clears it. The drag is over before the page moves the
        // row, so a refresh caused by the move finds none in progress.
        const qint64 id = *m_dragRow;
        putDownRow();
        // Whole rows travelled, halves away from zero; within half a row of the start nothing moves.
        const int rows = int(std::lround((event->position().toPoint().y() - m_dragStartY) / plannerRowHeight));
        // Downwards is positive. If rows were 60 high, 95 pixels down would be 1.58 rows and move
        // the row by 2, 95 up would give -2, and 29 would round to 0 and call nothing.
        if (rows != 0) {
            m_page->moveRowBy(id, rows);
        }
        event->accept();
        return;
    }
    if (m_heldRow) {
        m_heldRow.reset();
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void PlannerGrid::pickUpRow() {
    if (!m_heldRow) {
        return;
    }
    // The id passes from held to dragged, so the two are not set together and the move and release
    // handlers can tell the states apart.
    m_dragRow = m_heldRow;
    m_heldRow.reset();
    // Measured from the press, not from where the pointer is when the hold ends, so the small
    // movement allowed during the hold counts as travel.
    m_dragStartY = m_heldAt.y();
    m_delegate->setCarriedRow(m_dragRow);
    viewport()->setCursor(Qt::ClosedHandCursor);
    m_rowChip->show();
    m_rowChip->raise();
    moveRowChip(m_heldAt);
    // The carried row belongs to the delegate and not to the model, so no cell is signalled as
    // changed and the faded handle needs this repaint.
    viewport()->update();
}

void PlannerGrid::moveRowChip(const QPoint &at) {
    m_rowChip->move(at.x() - m_rowChip->width() / 2, at.y() - m_rowChip->height() / 2);
}

// Clears the drag without moving anything; the caller decides about the move. The repaint brings
// the faded handle back to full strength.
void PlannerGrid::putDownRow() {
    m_dragRow.reset();
    m_delegate->setCarriedRow(std::nullopt);
    m_rowChip->hide();
    viewport()->unsetCursor();
    viewport()->update();
}

// Carries out a control for a press and for openCell() alike. The row is found again by id, and
// one that has been deleted is ignored. The drag handle has no case here because mousePressEvent()
// takes it earlier.
void PlannerGrid::activate(qint64 rowId, PlannerColumn column, PlannerCellControl control, const QPoint &) {
    const PlannerItem *found = findPlannerItem(m_page->programme().tasks, rowId);
    if (!found) {
        return;
    }
    // A copy, since the calls below may change the list the pointer leads into and the dialogs
    // need the values after this function has returned.
    const PlannerItem row = *found;
    const bool section = isSectionRow(m_page->programme().tasks, row);
    QPointer<ProgrammePlannerPage> page = m_page;
    switch (control) {
    case PlannerCellControl::addBelow: m_page->addTaskBelow(rowId); return;
    case PlannerCellControl::remove: m_page->deleteRow(rowId); return;
    case PlannerCellControl::collapse: m_page->toggleSummaryCollapsed(rowId); return;
    case PlannerCellControl::link:
        // The list of links opens only for a row that has some and while no linking is under way.
        // In the other cases, linking mode included, the press goes to startDependencyLinking().
        if (!row.dependencies.isEmpty() && !m_page->dependencyLinking()) {
            async::detach(m_page->editDependencies(rowId), QCoreApplication::instance(), lcProgramme);
        } else {
            m_page->startDependencyLinking(rowId);
        }
        return;
    case PlannerCellControl::split:
        if (row.type == ItemType::task) {
            async::detach(m_page->splitTask(rowId), QCoreApplication::instance(), lcProgramme);
        }
        return;
    case PlannerCellControl::minus:
    case PlannerCellControl::plus: {
        PlannerItem changed = row;
        // Steps by 5 from the present value without rounding to a multiple: 42 becomes 47, 98
        // becomes 100 and 3 goes down to 0.
        changed.actual = std::clamp(row.actual + (control == PlannerCellControl::plus ? 5 : -5), 0, 100);
        async::detach(m_page->updateTask(changed), QCoreApplication::instance(), lcProgramme);
        return;
    }
    case PlannerCellControl::setActive:
        // Works as a switch: pressing the summary that is already active leaves none active.
        m_page->selectSummary(m_page->programme().selectedSummaryId == rowId ? std::nullopt
                                                                             : std::optional<qint64>(rowId));
        return;
    case PlannerCellControl::colour:
        // The lambda captures nothing and gets its data as arguments. A coroutine copies its
        // arguments into its own frame, while captures would vanish with the lambda at the end of
        // this statement, before the dialog has been answered.
        async::detach(
            [](QPointer<ProgrammePlannerPage> page, PlannerItem row) -> QCoro::Task<> {
                const auto colour = co_await showSummaryPastelDialog(page, row.color);
                // The dialog may be cancelled, and the page may be gone by the time it closes.
                if (!colour || !page) {
                    co_return;
                }
                // Looked up anew because the row can change or disappear while the dialog is open.
                // Only the colour is put on the fresh copy, so edits made meanwhile survive.
                const PlannerItem *stored = findPlannerItem(page->programme().tasks, row.id);
                if (stored) {
                    PlannerItem changed = *stored;
                    changed.color = *colour;
                    co_await page->updateTask(changed);
                }
            }(page, row),
            m_page, lcProgramme);
        return;
    case PlannerCellControl::picker:
        if (section) {
            return;
        }
        if (column == PlannerColumn::summary) {
            // Opens the drop-down from createEditor() in the cell itself, which then does the
            // writing.
            edit(m_model->index(m_model->rowOf(rowId), m_model->columnIndex(column)));
            return;
        }
        if (column == PlannerColumn::trade) {
            async::detach(
                [](QPointer<ProgrammePlannerPage> page, PlannerItem row) -> QCoro::Task<> {
                    const auto choice =
                        co_await showSearchableTradePicker(page, sortedTrades(page->programme().trades), row.trade);
                    if (!page || !choice) {
                        co_return;
                    }
                    // Asking for a new trade only opens the trade key; the row keeps its trade.
                    if (choice->addNew) {
                        page->openTradeKey();
                        co_return;
                    }
                    const PlannerItem *stored = findPlannerItem(page->programme().tasks, row.id);
                    if (stored) {
                        PlannerItem changed = *stored;
                        changed.trade = choice->name;
                        co_await page->updateTask(changed);
                    }
                }(page, row),
                m_page, lcProgramme);
            return;
        }
        // Leaves out a milestone's finish, which can still be pressed because controlRect() does
        // not know the type.
        if (column == PlannerColumn::start || (column == PlannerColumn::finish && row.type != ItemType::milestone)) {
            async::detach(
                [](QPointer<ProgrammePlannerPage> page, PlannerItem row, bool start) -> QCoro::Task<> {
                    const QDate date = start ? row.startDate : row.endDate;
                    DatePickerOptions options;
                    options.helpText = QStringLiteral("Select programme date");
                    // The choice runs from 1 January five years before the present date to 31
                    // December eight years after it: for a day in 2025, from 2020 to 2033.
                    const auto picked = co_await showPellorinDatePicker(page, date, QDate(date.year() - 5, 1, 1),
                                                                        QDate(date.year() + 8, 12, 31), options);
                    if (!page || !picked) {
                        co_return;
                    }
                    // Hands over only the id and the new date, so the page applies it to the row
                    // as it is now and not to the copy taken before the dialog.
                    if (start) {
                        page->setStartDate(row.id, *picked);
                    } else {
                        page->setFinishDate(row.id, *picked);
                    }
                }(page, row, column == PlannerColumn::start),
                m_page, lcProgramme);
        }
        return;
    default: return;
    }
}

} // namespace pellorin::planner
