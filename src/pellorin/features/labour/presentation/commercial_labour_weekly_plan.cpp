/*
 * Shows the commercial plan as a frozen labour type column beside scrolling week columns, filled
 * by one call, setPlan(). That call works out the week cells, adds up the budgets in pence, hands
 * finished rows to the table model and rebuilds the map from cell ids to model indexes. The
 * lookups by id or row then read this stored result. Row heights follow a text scale that
 * setPlan() reads again before layOutRows() fits the grid to its contents. Clicks leave as signals
 * carrying a labour type id, plus the date for a week cell.
 */
#include "features/labour/presentation/commercial_labour_weekly_plan.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/money.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_scale.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_header.h"
#include "shared/register/register_roles.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace pellorin::labour {

namespace lp = labourpalette;

namespace weekly_plan {
namespace {

// fromRgba() keeps the alpha byte of the palette value, which the plain QColor(QRgb) constructor
// would drop.
QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

// Rounds to pence before formatting, the same route the week totals take.
QString pounds(double pounds) { return labourMoney(penceOf(pounds)); }

constexpr int pad = 14;
constexpr int ratesButtonHeight = 28;

} // namespace
} // namespace weekly_plan

QColor labourStatusColour(LabourStatusTone tone) {
    switch (tone) {
    case LabourStatusTone::amber: return weekly_plan::colour(lp::statusAmber);
    case LabourStatusTone::red: return weekly_plan::colour(lp::statusRed);
    case LabourStatusTone::green: return weekly_plan::colour(lp::statusGreen);
    }
    // Reached only by a value outside the three tones. The switch has no default, so a compiler
    // can warn when a tone is added without a colour.
    return weekly_plan::colour(lp::statusAmber);
}

// The order of the lines is a contract: cellLineColour() addresses them by position, 0 for the
// operatives down to 5 for the status. One operative reads "1 operative", while 0 or 2 take the
// plural.
QStringList labourCommercialWeekLines(const LabourCommercialWeek &week) {
    QStringList lines;
    lines << QString::number(week.operatives) + QStringLiteral(" operative") +
                 (week.operatives == 1 ? QString() : QStringLiteral("s")) +
                 (week.overrun ? QStringLiteral(" \u00B7 overrun") : QString());
    lines << QString::number(week.days) + QStringLiteral(" days \u00B7 ") + QString::number(week.personDays()) +
                 QStringLiteral(" person-days");
    lines << (week.overrun ? QStringLiteral("Original budget ") : QStringLiteral("Budget ")) +
                 weekly_plan::pounds(week.budget);
    lines << QStringLiteral("Booked ") + QString::number(week.booked) + QStringLiteral(" / ") +
                 QString::number(week.personDays()) + QStringLiteral(" days");
    // A future week has its forecast here and other weeks their actual cost, so the cell keeps six
    // lines either way.
    lines << (week.future ? QStringLiteral("Forecast ") + weekly_plan::pounds(week.forecast)
                          : QStringLiteral("Actual ") + weekly_plan::pounds(week.actual));
    lines << week.status;
    return lines;
}

CommercialLabourPlanGrid::CommercialLabourPlanGrid(QWidget *parent)
    : RegisterView(parent), m_plan(new CommercialLabourPlanModel(this)) {
    setObjectName(QStringLiteral("commercial-labour-weeks"));
    setAccessibleName(QStringLiteral("Commercial weekly labour plan"));
    setFrameShape(QFrame::NoFrame);
    setStyleRole(this, "surface", QStringLiteral("clear"));
    viewport()->setAutoFillBackground(false);
    // layOutRows() fixes the grid's height to its contents, so only the weeks need a scroll bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalScrollBar()->setSingleStep(weekWidth / 2);
    // Must be set before headingHeight() and rowHeight() are called below, since both multiply by
    // it.
    m_scale = clampedTextScale(pellorinTextScale());

    RegisterHeaderLook header = registerHeaderLook(this);
    header.band = weekly_plan::colour(lp::headerBand);
    header.ink = weekly_plan::colour(lp::headerInk);
    header.mutedInk = weekly_plan::colour(lp::headerMutedInk);
    header.padding = QMargins(weekly_plan::pad, 0, weekly_plan::pad, 0);
    setHeaderLook(header, headingHeight());
    horizontalHeader()->setDefaultSectionSize(weekWidth);
    setUniformRowHeight(rowHeight());
    setModel(m_plan);

    RegisterTextDelegate::Look text = registerTextLook(this);
    text.ink = weekly_plan::colour(lp::roleInk);
    text.padding = QMargins(weekly_plan::pad, weekly_plan::pad, weekly_plan::pad, weekly_plan::pad);
    text.rule = weekly_plan::colour(lp::gridLine);
    setItemDelegate(new RegisterTextDelegate(text, this));
    RegisterActionsDelegate::Buttons buttons;
    buttons.placement = RegisterActionsDelegate::Placement::below;
    buttons.size = weekly_plan::ratesButtonHeight;
    buttons.ink = weekly_plan::colour(lp::plannedInk);
    buttons.border = weekly_plan::colour(lp::plannedCellBorder);
    buttons.danger = weekly_plan::colour(lp::deleteAction);
    // The column has to be frozen before frozenView() is asked for the view that is styled below.
    setFrozenColumns(1);
    setColumnDelegate(0, new RegisterActionsDelegate(text, buttons, this));
    if (QTableView *frozen = frozenView()) {
        frozen->setObjectName(QStringLiteral("commercial-labour-frozen-trades"));
        setStyleRole(frozen, "surface", QStringLiteral("clear"));
        frozen->viewport()->setAutoFillBackground(false);
    }
    // Column 0 holds the labour type, so column 1 is week 0 and the date is found at column - 1.
    // Column 0 and the totals row open nothing.
    connect(this, &RegisterView::openRequested, this, [this](const QModelIndex &index) {
        const CommercialLabourPlanRow &row = m_plan->record(index.row());
        if (!row.totals && index.column() >= 1) {
            Q_EMIT weekTapped(row.id, weeks().at(index.column() - 1));
        }
    });
    // The action number is ignored because a labour type row has a single button. The totals row
    // has no labour type id to send.
    connect(this, &RegisterView::actionPressed, this, [this](const QModelIndex &index, int) {
        const CommercialLabourPlanRow &row = m_plan->record(index.row());
        if (!row.totals) {
            Q_EMIT ratesRequested(row.id);
        }
    });
    // Gives the still empty grid its heading height before the first setPlan().
    layOutRows();
}

// Rounded to whole pixels: at a scale of 1.25 the heading is 64 × 1.25 = 80 high and a labour type
// row 164 × 1.25 = 205.
int CommercialLabourPlanGrid::headingHeight() const { return int(std::lround(headingRowHeight * m_scale)); }
int CommercialLabourPlanGrid::rowHeight() const { return int(std::lround(roleRowHeight * m_scale)); }

// Builds the key for both filling and searching m_cellById, so a change of format here also
// changes the ids that callers must pass.
QString CommercialLabourPlanGrid::cellId(const QString &roleId, const QDate &week) {
    return QStringLiteral("commercial-week-") + roleId + u'-' + labourWeekKey(week);
}

// Leaves out the totals row, which setPlan() puts last. Before the first plan the model has no
// rows, and the clamp turns -1 into 0.
int CommercialLabourPlanGrid::roleCount() const { return std::max(0, m_plan->rowCount() - 1); }

void CommercialLabourPlanGrid::setPlan(const ProjectLabourModel &model, const QString &statementId, QList<QDate> weeks,
                                       const QList<TeamSheetAssignment> &assignments, const QDate &today) {
    // Read again here, so a changed text scale takes effect with the next plan.
    m_scale = clampedTextScale(pellorinTextScale());
    const LabourCommercialWeekIndex index(model, statementId, weeks, assignments, today);
    m_lines = index.forecastLines();
    QList<CommercialLabourPlanRow> rows;
    rows.reserve(model.roles.size() + 1);
    // One sum per week in whole pence, so adding many labour types gathers no floating point
    // error.
    QList<qint64> totals(weeks.size(), 0);
    for (const LabourRolePlan &role : model.roles) {
        const LabourRoleCosting costing = role.costing(statementId);
        CommercialLabourPlanRow row;
        row.id = role.id;
        // The day cost is hours per day times the hourly rate: 8 hours at 25 pounds gives 200 a
        // day beside 25 an hour.
        row.lines << role.name
                  << QStringLiteral("Total budget ") +
                         labourMoney(penceOf(role.totalHours(statementId) * costing.hourlyRate))
                  << weekly_plan::pounds(costing.hoursPerDay * costing.hourlyRate) + QStringLiteral("/day \u00B7 ") +
                         weekly_plan::pounds(costing.hourlyRate) + QStringLiteral("/hour");
        row.cells.reserve(weeks.size());
        for (qsizetype w = 0; w < weeks.size(); ++w) {
            const LabourCommercialWeek week = index.week(role, weeks.at(w));
            // The totals row counts the commercial plan's budget alone, never an extension.
            totals[w] += penceOf(week.budget);
            row.cells.append(
                {labourCommercialWeekLines(week),
                 week.overBooked() ? weekly_plan::colour(lp::statusRed) : weekly_plan::colour(lp::roleMutedInk),
                 labourStatusColour(week.tone)});
        }
        rows.append(std::move(row));
    }
    // Has to be appended last, because roleCount() and totalText() both find the totals by that
    // position.
    CommercialLabourPlanRow totalRow;
    totalRow.totals = true;
    for (const qint64 pence : std::as_const(totals)) {
        totalRow.weekTotals << labourMoney(pence);
    }
    rows.append(std::move(totalRow));
    // The move empties the parameter, so the code below reads the dates back through
    // this->weeks().
    m_plan->setPlan(std::move(weeks), rows);
    // Plain model indexes do not follow row or column changes, so the map is rebuilt for the new
    // plan.
    m_cellById.clear();
    for (int r = 0; r < roleCount(); ++r) {
        const QString &roleId = m_plan->record(r).id;
        for (int w = 0; w < this->weeks().size(); ++w) {
            m_cellById.insert(cellId(roleId, this->weeks().at(w)), m_plan->index(r, w + 1));
        }
    }
    layOutRows();
}

// Applies the scaled heights to the main and the frozen header, then to the rows. The uniform
// height comes first, because the loop then gives the totals row its lower one.
void CommercialLabourPlanGrid::layOutRows() {
    horizontalHeader()->setFixedHeight(headingHeight());
    if (QTableView *frozen = frozenView()) {
        frozen->horizontalHeader()->setFixedHeight(headingHeight());
    }
    setUniformRowHeight(rowHeight());
    setColumnWidth(0, frozenWidth); // new weeks lay the columns out afresh
    for (int row = 0; row < m_plan->rowCount(); ++row) {
        setRowHeightAt(row, m_plan->record(row).totals ? headingHeight() : rowHeight());
    }
    // Must come last, as the content height depends on the rows set above.
    setFixedHeight(contentHeight());
}

// An unknown id yields a default QModelIndex, which is invalid; the callers below test for that.
QModelIndex CommercialLabourPlanGrid::cellIndex(const QString &id) const { return m_cellById.value(id); }

QStringList CommercialLabourPlanGrid::cellIds() const {
    QStringList ids;
    for (int r = 0; r < roleCount(); ++r) {
        for (const QDate &week : weeks()) {
            ids << cellId(m_plan->record(r).id, week);
        }
    }
    return ids;
}

// The record's cells start at the first week, so the model column is lowered by one.
QStringList CommercialLabourPlanGrid::cellLines(const QString &id) const {
    const QModelIndex index = cellIndex(id);
    return index.isValid() ? m_plan->record(index.row()).cells.at(index.column() - 1).lines : QStringList();
}

// Asks the model for the line colours instead of reading the record, so the answer is what the
// model gives out for that cell.
QColor CommercialLabourPlanGrid::cellLineColour(const QString &id, int line) const {
    const QModelIndex index = cellIndex(id);
    if (!index.isValid() || line < 0 || line > 5) {
        return {};
    }
    return index.data(registerrole::lineColours).toList().value(line).value<QColor>();
}

// Bounded by roleCount(), so the index of the totals row gives an empty list.
QStringList CommercialLabourPlanGrid::roleLines(int roleIndex) const {
    return roleIndex >= 0 && roleIndex < roleCount() ? m_plan->record(roleIndex).lines : QStringList();
}

// A week index out of range gives an empty string, as does a grid without a plan.
QString CommercialLabourPlanGrid::totalText(int weekIndex) const {
    return m_plan->rowCount() > 0 ? m_plan->records().last().weekTotals.value(weekIndex) : QString();
}

QWidget *CommercialLabourPlanGrid::frozenColumn() const { return frozenView() ? frozenView()->viewport() : nullptr; }

// The point is in the frozen viewport's coordinates, matching frozenColumn(). (-1, -1) means there
// is no button delegate or frozen view.
QPoint CommercialLabourPlanGrid::ratesControl(int roleIndex) const {
    const auto *delegate = qobject_cast<RegisterActionsDelegate *>(itemDelegateForColumn(0));
    QTableView *frozen = frozenView();
    if (!delegate || !frozen) {
        return {-1, -1};
    }
    return delegate->buttonRects(frozen->visualRect(m_plan->index(roleIndex, 0)), 1).value(0).center();
}

QPoint CommercialLabourPlanGrid::cellCentre(const QString &id) {
    const QModelIndex index = cellIndex(id);
    if (!index.isValid()) {
        return {-1, -1};
    }
    // Scrolling has to come first, since visualRect() depends on the scroll position.
    scrollTo(index);
    return visualRect(index).center();
}

// Asks for room for at most five weeks: 280 + 5 × 204 = 1300 wide, or 688 for two weeks. Further
// weeks are reached by scrolling.
QSize CommercialLabourPlanGrid::sizeHint() const {
    return {frozenWidth + weekWidth * int(std::min<qsizetype>(weeks().size(), 5)), contentHeight()};
}

// Room for the frozen column and one week, 280 + 204 = 484 wide.
QSize CommercialLabourPlanGrid::minimumSizeHint() const { return {frozenWidth + weekWidth, 2 * headingHeight()}; }

CommercialLabourWeeklyPlan::CommercialLabourWeeklyPlan(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("commercialLabourWeeklyPlan"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    m_add = primaryButton(QStringLiteral("Add in-house labour type"), QStringLiteral("add"));
    m_add->setObjectName(QStringLiteral("commercialLabourAddRole"));
    connect(m_add, &QPushButton::clicked, this, &CommercialLabourWeeklyPlan::addRequested);
    column->addWidget(new LabourTableHeading(
        QStringLiteral("Commercial weekly labour plan"),
        QStringLiteral("In-house labour \u00B7 QS allowance, Team Plan allocations and weekly cost position"), m_add));
    // Created without a parent; adding it to the layout makes this panel its owner.
    m_grid = new CommercialLabourPlanGrid;
    column->addWidget(m_grid);
}

} // namespace pellorin::labour
