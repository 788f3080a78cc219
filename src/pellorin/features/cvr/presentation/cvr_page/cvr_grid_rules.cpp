/*
 * Works out the CVR grid's column widths, row heights, breakpoints and fixed texts from plain
 * values, without touching a widget. Column sizing is a chain: the largest amount in the record
 * becomes a sample text, the measured sample gives a minimum column width, and the table split
 * takes that minimum and stretches the columns over the panel. Texts come from the section
 * definitions and from two constant lists, the column guide and the table columns, which are tied
 * together only by their header wording. The functions keep no state apart from those lists, each
 * built on first use and then shared by reference.
 */
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"

#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/text_scale.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pellorin::cvr {

// The result is in pounds, so the pence figures are divided by 100 before they are compared with
// the fields already held in pounds. Signs are dropped: a loss of 8,000 needs as much room as a
// gain of 8,000.
double cvrLargestRowAmount(const CvrRecord &record) {
    double largest = 0;
    for (const CvrCostLine &line : record.lines) {
        const qint64 revised = line.revisedBudgetPence();
        const qint64 forecast = line.forecastFinalCostPence();
        // Derived amounts are listed beside their parts because they can be larger than either: a
        // revised budget of 1,000 and a forecast of -500 give a variance of 1,500.
        const double amounts[] = {
            line.clientValue,
            line.originalBudget,
            double(revised) / 100,
            line.actualCost,
            line.accruedCost,
            line.forecastToComplete,
            double(forecast) / 100,
            double(revised - forecast) / 100,
            line.approvedChanges,
            line.clientValue + double(line.manualClientVariationsPence()) / 100 + line.incomeTransfer,
        };
        for (const double amount : amounts) {
            // One infinite amount would otherwise become the largest and set the width of every
            // figure column.
            if (std::isfinite(amount)) {
                largest = std::max(largest, std::abs(amount));
            }
        }
    }
    return largest;
}

// The largest amount need not be the widest text, since digits such as 1 can be narrower than
// others in a proportional font. Replacing the digits keeps the sign and separators, so only the
// length of the number matters and not which digits it holds.
QString cvrMoneyColumnSample(const CvrRecord &record) {
    QString sample = cvrMoney(-cvrLargestRowAmount(record));
    for (QChar &c : sample) {
        if (c.isDigit()) {
            c = QLatin1Char('8');
        }
    }
    return sample;
}

double cvrMoneyColumnWidth(const CvrRecord &record, double textScale) {
    QFont font;
    // Qt needs a pixel size above zero, hence the floor of 1. A scale of 1.25 gives 16.25, rounded
    // to 16.
    font.setPixelSize(std::max(1, int(std::lround(13 * textScale))));
    font.setWeight(QFont::ExtraBold);
    const double width = QFontMetricsF(font).horizontalAdvance(cvrMoneyColumnSample(record));
    // A sample 100 wide gives 164 and is raised to 180; one 150 wide gives 214 and is kept.
    return std::max<double>(cvrMinimumFigureColumn, width + 64);
}

// With a minimum column of 180 the figures block needs 13 × 180 + 220 = 2560. A panel of 1500
// leaves only 1188 beside the frozen column, so the block stays at 2560, wider than its space,
// with scale 1. A panel of 3132 leaves 2820, which makes each column 200 wide and the scale about
// 1.11.
CvrTableSplit cvrTableSplit(double panelWidth, double minimumColumn) {
    const double notes = cvrNotesColumnWidth + 20;
    CvrTableSplit split;
    split.figuresWidth = std::max(panelWidth - cvrFrozenColumnWidth, cvrFigureColumns * minimumColumn + notes);
    // The scale is relative to 180, not to minimumColumn, because columnWidth() multiplies by 180
    // again. A minimum of 234 in a narrow panel therefore gives scale 1.3. The notes are taken off
    // first, as they do not stretch.
    split.columnScale = (split.figuresWidth - notes) / cvrFigureColumns / cvrMinimumFigureColumn;
    return split;
}

int cvrRowHeight(double textScale) { return int(std::lround(80 * clampedTextScale(textScale))); }
// Tile and top line use the same held scale, so their proportion stays put apart from rounding: at
// 1.25 they are 120 and 45.
int cvrMetricTileHeight(double textScale) { return int(std::lround(96 * clampedTextScale(textScale))); }
int cvrMetricTopLineHeight(double textScale) { return int(std::lround(36 * clampedTextScale(textScale))); }

// Breakpoints are tested from the widest down and include their own value: 1500 gives 8 tiles,
// 1499 gives 4.
int cvrMetricColumns(int width) {
    if (width >= 1500) {
        return 8;
    }
    if (width >= 1050) {
        return 4;
    }
    return width >= 680 ? 2 : 1;
}

int cvrGuideColumns(int width) {
    if (width >= 1100) {
        return 3;
    }
    return width >= 700 ? 2 : 1;
}

// Expects at least one column, which both column functions above guarantee. Three columns at width
// 1100 have two gaps, so each item gets (1100 - 24) / 3, about 358.7. A width smaller than the
// gaps gives 0 rather than a negative size.
double cvrFlowItemWidth(int width, int columns) {
    return std::max(0.0, double(width - (columns - 1) * cvrGridSpacing) / columns);
}

// Sums whole pence and converts once at the end, so rounding errors do not build up over many
// lines and the variance agrees with the two totals. The pointers must not be null; an empty list
// gives zeros.
CvrSectionTotals cvrSectionTotals(const QList<const CvrCostLine *> &lines) {
    qint64 budget = 0;
    qint64 forecast = 0;
    for (const CvrCostLine *line : lines) {
        budget += line->revisedBudgetPence();
        forecast += line->forecastFinalCostPence();
    }
    return {double(budget) / 100, double(forecast) / 100, double(budget - forecast) / 100};
}

QString cvrSectionDetail(const CvrSectionDefinition &section) {
    // A custom summary still carries a base section, so it has to be caught here by its differing
    // id before the switch gives it the built-in section's text.
    if (section.id != cvrSectionKey(section.baseSection)) {
        return QStringLiteral("Custom cost summary for this CVR.");
    }
    switch (section.baseSection) {
    case CvrSection::provisionalSums: return QStringLiteral("Pulled directly from the selected Financial Statement.");
    case CvrSection::preliminaries: return QStringLiteral("Project overheads, management and site establishment.");
    case CvrSection::subcontractors: return QStringLiteral("Programme trades, kept locally editable for this CVR.");
    case CvrSection::materials: return QStringLiteral("Direct materials and project purchases.");
    case CvrSection::plant: return QStringLiteral("Owned and hired plant, equipment and access.");
    case CvrSection::labour: return QStringLiteral("Direct labour and labour-only resources.");
    case CvrSection::contingency:
        return QStringLiteral("Project risk allowances that can be transferred to live cost lines.");
    }
    return {};
}

QString cvrLinePlaceholder(const CvrSectionDefinition &section) {
    return QStringLiteral("New ") + section.name.toLower() + QStringLiteral(" item");
}

QString cvrEmptySectionText(const CvrSectionDefinition &section) {
    // Tests the base section and not the id, so a custom summary based on provisional sums gets
    // this text too.
    if (section.baseSection == CvrSection::provisionalSums) {
        return QStringLiteral("No provisional sums are included in this Financial Statement.");
    }
    return QStringLiteral("No ") + section.name.toLower() + QStringLiteral(" costs have been added.");
}

const QList<CvrGuideEntry> &cvrColumnGuide() {
    // Titles double as lookup keys for cvrColumnHelp, so rewording one means updating its alias or
    // the matching table header, or that column loses its help. Budget transfers and Forecast
    // final have no column of their own in the table.
    static const QList<CvrGuideEntry> guide{
        {QStringLiteral("Client income"),
         QStringLiteral("The baseline amount payable by the client for this package before variations.")},
        {QStringLiteral("Approved client variations"),
         QStringLiteral("Approved Financial Statement variations linked to subcontractor trades, plus approved manual "
                        "client variations entered against any CVR row. Open the total to see the full ledger.")},
        {QStringLiteral("Current client value"),
         QStringLiteral("Baseline client income + approved client variations. This is calculated automatically and is "
                        "used for forecast profit and margin.")},
        {QStringLiteral("Baseline cost budget"),
         QStringLiteral("The initial amount budgeted to pay the subcontractor or deliver this cost package.")},
        {QStringLiteral("Budget adjustment"),
         QStringLiteral("The increase or reduction applied to the baseline budget, not the full revised budget. "
                        "Positive adds allowance; negative reduces it.")},
        {QStringLiteral("Budget transfers"),
         QStringLiteral("Money moved between CVR lines; the overall budget does not change.")},
        {QStringLiteral("Revised budget"),
         QStringLiteral("Baseline budget + budget adjustments + budget transfers. This is calculated automatically.")},
        {QStringLiteral("Costs to date"),
         QStringLiteral("Dated invoices, payments and cost adjustments entered so far. Click the total to add or "
                        "review every entry.")},
        {QStringLiteral("Work completed"),
         QStringLiteral("The weighted percentage of work actually recorded as complete against that trade\u2019s "
                        "activities. It is not calculated from programme time elapsed.")},
        {QStringLiteral("Accruals"),
         QStringLiteral("Suggested automatically as the revised budget \u00D7 work completed \u2212 costs to date. A "
                        "negative value means costs have been paid ahead of the recorded work.")},
        {QStringLiteral("Still to pay"),
         QStringLiteral("Forecast final cost less costs paid to date. This includes both accrued work not yet paid "
                        "and forecast future work.")},
        {QStringLiteral("Forecast final"),
         QStringLiteral("The expected final cost: costs to date + accruals + forecast to complete, never below costs "
                        "already entered unless an agreed contra-charge recovery applies.")},
        {QStringLiteral("Variance"),
         QStringLiteral("Revised budget less forecast final cost. Positive is under budget; negative is over budget.")},
        {QStringLiteral("Forecast profit"),
         QStringLiteral("Current client income less the forecast final cost for this package.")},
    };
    return guide;
}

// Matching ignores case and outer spaces but is otherwise exact. "Cost to date" is lowered,
// swapped for "costs to date" and then finds the guide entry; "Margin" and "Notes" match nothing
// and give no help.
std::optional<QString> cvrColumnHelp(const QString &label) {
    QString wanted = label.trimmed().toLower();
    // Header labels that are shorter than the guide title they stand for.
    static const QList<std::pair<QString, QString>> aliases{
        {QStringLiteral("client variations"), QStringLiteral("approved client variations")},
        {QStringLiteral("baseline budget"), QStringLiteral("baseline cost budget")},
        {QStringLiteral("cost to date"), QStringLiteral("costs to date")},
        {QStringLiteral("accrual"), QStringLiteral("accruals")},
        {QStringLiteral("cost variance"), QStringLiteral("variance")},
    };
    for (const auto &[header, title] : aliases) {
        if (wanted == header) {
            wanted = title;
            break;
        }
    }
    for (const CvrGuideEntry &entry : cvrColumnGuide()) {
        if (entry.title.toLower() == wanted) {
            return entry.text;
        }
    }
    return std::nullopt;
}

const QList<CvrTableColumn> &cvrTableColumns() {
    const QString income = QStringLiteral("Income");
    const QString outgoings = QStringLiteral("Outgoings");
    const QString profitability = QStringLiteral("Profitability");
    // The order follows CvrGridModel::Column from clientIncome on, after the description and
    // remove columns. The entries before Notes must number cvrFigureColumns, since cvrTableSplit
    // shares the width by that count.
    static const QList<CvrTableColumn> columns{
        {QStringLiteral("Client income"), income},        {QStringLiteral("Client variations"), income},
        {QStringLiteral("Current client value"), income}, {QStringLiteral("Baseline budget"), outgoings},
        {QStringLiteral("Budget adjustment"), outgoings}, {QStringLiteral("Revised budget"), outgoings},
        {QStringLiteral("Cost to date"), outgoings},      {QStringLiteral("Work completed"), outgoings},
        {QStringLiteral("Accrual"), outgoings},           {QStringLiteral("Still to pay"), outgoings},
        {QStringLiteral("Cost variance"), outgoings},     {QStringLiteral("Forecast profit"), profitability},
        {QStringLiteral("Margin"), profitability},        {QStringLiteral("Notes"), QStringLiteral("Record")},
    };
    return columns;
}

} // namespace pellorin::cvr
