/*
 * Sets up the register's table and keeps its column widths and height in step with the model and
 * the viewport. The constructor gives the view its look, model and delegates, then turns the base
 * view's cell signals into signals that carry a record id, leaving the response to the receiver.
 * Widths are worked out on a resize or a model reset, the height when rows come, go or are reset.
 */
#include "features/design/presentation/design_register_table.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/text_labels.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_date_delegate.h"
#include "shared/register/register_header.h"
#include "shared/register/register_pill_delegate.h"
#include "shared/register/register_roles.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <array>

namespace pellorin::design {

namespace register_table {
namespace {

// Each column's share of the width and the least it reads in, by column.
struct Column {
    // Weight in the division of the free width; a column with 0 stays at its least width.
    int share;
    int least;
};
// The position in this array is the model's column number, so both must keep the same order. The
// shares are weights and not percentages: they add up to 136 with the revision column and to 129
// without it.
constexpr std::array<Column, DesignRegisterModel::columnCount_> columns{{
    {27, 220}, // title
    {14, 180}, // package: its title, "PACKAGE / DISCIPLINE", reads whole
    {14, 150}, // stage
    {13, 120}, // assigned to
    {10, 100}, // reference
    {7, 80},   // revision
    {11, 120}, // due
    {26, 220}, // update
    {14, 160}, // status
    {0, 116},  // buttons
}};

} // namespace
} // namespace register_table

DesignRegisterTable::DesignRegisterTable(DesignRegisterModel *model, QWidget *parent)
    : RegisterView(parent), m_model(model) {
    setObjectName(QStringLiteral("designRegisterTable"));
    setAccessibleName(QStringLiteral("Design register"));
    setFrameShape(QFrame::NoFrame);
    setStyleRole(this, "surface", QStringLiteral("clear"));
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelects(Selects::cells);

    RegisterHeaderLook header = registerHeaderLook(this);
    header.padding = QMargins(space::items, 0, space::related, 0);
    setHeaderLook(header, headerHeightPx);
    setUniformRowHeight(rowHeightPx);
    setModel(model);
    setFrozenColumns(1);
    // The frozen column is drawn by a view of its own, which needs the clear background as well.
    // It is asked for after setFrozenColumns and may still be null.
    if (QTableView *frozen = frozenView()) {
        setStyleRole(frozen, "surface", QStringLiteral("clear"));
        frozen->viewport()->setAutoFillBackground(false);
    }

    const PellorinTheme &theme = PellorinTheme::of(this);
    // Ink, rule and eliding are set before the first delegate is built, because the date, pill and
    // button delegates start from this same look.
    RegisterTextDelegate::Look text = registerTextLook(this);
    text.ink = theme.onSurface;
    text.rule = palette().color(QPalette::Mid);
    text.elide = true;
    auto *plain = new RegisterTextDelegate(text, this);
    setItemDelegate(plain);
    setColumnDelegate(DesignRegisterModel::titleColumn, plain);

    RegisterDateDelegate::Dates dates;
    dates.emptyToOpen = QStringLiteral("Choose date");
    dates.mutedInk = theme.mutedText;
    setColumnDelegate(DesignRegisterModel::dueColumn, new RegisterDateDelegate(text, dates, this));

    RegisterPillDelegate::Pill pill;
    setColumnDelegate(DesignRegisterModel::statusColumn, new RegisterPillDelegate(text, pill, this));

    RegisterActionsDelegate::Buttons buttons;
    buttons.size = 30;
    buttons.ink = text.ink;
    buttons.danger = QColor::fromRgba(PellorinTheme::danger);
    setColumnDelegate(DesignRegisterModel::actionsColumn, new RegisterActionsDelegate(text, buttons, this));

    connect(this, &RegisterView::openRequested, this, [this](const QModelIndex &index) {
        const QString id = idAt(index);
        // Three columns have a chooser that the receiver opens; a request from another column ends
        // here.
        switch (index.column()) {
        case DesignRegisterModel::stageColumn: Q_EMIT stageRequested(id); break;
        case DesignRegisterModel::dueColumn: Q_EMIT dueRequested(id); break;
        case DesignRegisterModel::statusColumn: Q_EMIT statusRequested(id); break;
        default: break;
        }
    });
    connect(this, &RegisterView::actionPressed, this, [this](const QModelIndex &index, int action) {
        const QString id = idAt(index);
        // A button is reported by its position, so the names are asked for again for this record
        // at the press. A position outside that list is dropped.
        const QStringList names = m_model->actionNames(id);
        if (action >= 0 && action < names.size()) {
            Q_EMIT actionRequested(id, names.at(action));
        }
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, &DesignRegisterTable::fitHeight);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &DesignRegisterTable::fitHeight);
    // fitColumns reads the model's options, so a reset settles the widths and the revision
    // column's visibility along with the height.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumns();
        fitHeight();
    });
    fitColumns();
    fitHeight();
}

QString DesignRegisterTable::idAt(const QModelIndex &index) const {
    return index.isValid() ? m_model->idAt(index.row()) : QString();
}

QModelIndex DesignRegisterTable::cellOf(const QString &recordId, int column) const {
    return m_model->indexOf(recordId, column);
}

QPoint DesignRegisterTable::menuPoint(const QModelIndex &index) const {
    const QRect cell = visualRect(index);
    return viewport()->mapToGlobal(cell.bottomLeft());
}

QPoint DesignRegisterTable::cellCentre(const QModelIndex &index) {
    // Scrolling comes first because it moves the cell, and a rectangle read before it would be out
    // of date.
    scrollTo(index);
    if (index.column() < frozenColumns() && frozenView()) {
        return frozenView()->visualRect(index).center();
    }
    return visualRect(index).center();
}

void DesignRegisterTable::commitOpenEditor() {
    if (state() != EditingState) {
        return;
    }
    if (QWidget *editor = indexWidget(currentIndex())) {
        // commitData passes the editor's content to the model through the delegate and does not
        // close the editor.
        commitData(editor);
    }
}

void DesignRegisterTable::keyPressEvent(QKeyEvent *event) {
    const QModelIndex current = currentIndex();
    // While an editor is open these keys go to the base class, so they don't clear the date. A due
    // cell whose `opens` role is false is left alone too.
    const bool clearing = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (clearing && state() != EditingState && current.column() == DesignRegisterModel::dueColumn &&
        current.data(registerrole::opens).toBool()) {
        Q_EMIT dueCleared(idAt(current));
        event->accept();
        return;
    }
    RegisterView::keyPressEvent(event);
}

void DesignRegisterTable::resizeEvent(QResizeEvent *event) {
    RegisterView::resizeEvent(event);
    fitColumns();
}

// Columns without a share take their least width first, the others divide the rest by weight, and
// a result below the least is raised to it. With the revision column shown and a viewport of 1476,
// the buttons take 116 and 1360 is left: the title gets 1360 * 27 / 136 = 270, the revision 70,
// raised to 80. The sum can therefore exceed the viewport, and the table then scrolls sideways.
void DesignRegisterTable::fitColumns() {
    const bool editable = m_model->options().editable;
    // Hidden before the sums are made, so that its share goes to the other columns.
    setColumnHidden(DesignRegisterModel::revisionColumn, !editable);
    int fixed = 0;
    int shares = 0;
    for (int column = 0; column < int(register_table::columns.size()); ++column) {
        if (isColumnHidden(column)) {
            continue;
        }
        shares += register_table::columns.at(column).share;
        fixed += register_table::columns.at(column).share == 0 ? register_table::columns.at(column).least : 0;
    }
    const int room = std::max(0, viewport()->width() - fixed);
    for (int column = 0; column < int(register_table::columns.size()); ++column) {
        const register_table::Column &shape = register_table::columns.at(column);
        // Multiplying before dividing matters in whole numbers: 7 / 136 on its own is 0.
        const int share = shares > 0 ? room * shape.share / shares : 0;
        setColumnWidth(column, std::max(shape.least, share));
    }
}

void DesignRegisterTable::fitHeight() {
    // Every row is as high as the others, so the height follows from their count without reading
    // each row. It is worked out for each run of rows the model inserts or removes and once after
    // a reset (a search over thousands of rows lays them in a few runs or one reset); rows that
    // move leave it as it was.
    const int header = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    // Room for the bar is kept whether or not it is showing, so the height does not change as the
    // bar comes and goes.
    const int bar =
        horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : horizontalScrollBar()->sizeHint().height();
    // With a header of 40, ten rows of 64 and no frame this gives 680 plus the bar.
    setFixedHeight(header + m_model->rowCount() * verticalHeader()->defaultSectionSize() + 2 * frameWidth() + bar);
}

} // namespace pellorin::design
