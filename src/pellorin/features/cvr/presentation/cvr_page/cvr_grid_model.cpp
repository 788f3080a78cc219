/*
 * Serves the rows of the CVR grid to a table view and carries edits back to the cost lines.
 * cvrGridRow computes a row's figures once, and cell() then answers each role from them through
 * display, toolTip, tone, symbol and look. Edits take the other direction: setData and
 * restoreAccrual find the line by its id through the callbacks in m_edits, change that line and
 * then call changed(). Neither recomputes the figures of the row held here, so a row with new
 * figures has to be built by cvrGridRow. Whether a line is labour-managed or a provisional sum
 * decides which cells can be edited or opened.
 */
#include "features/cvr/presentation/cvr_page/cvr_grid_model.h"

#include "core/values/en_gb_format.h"
#include "features/cvr/presentation/cvr_page/cvr_cell_states.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/kit_views.h"
#include "shared/register/register_header.h"
#include "shared/register/register_roles.h"

#include <QFont>
#include <QTextDocument>
#include <QVariantMap>

namespace pellorin::cvr {

namespace {

using Tone = CvrFigureCell::Tone;

// Escapes the text, so that a description containing "<" is shown as typed and not read as markup.
// The result is rich text with normal white space, which lets a long tooltip wrap.
QString cgmTip(const QString &text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }

// The figures are held in whole pence, and cvrMoney takes pounds: 12345 is passed on as 123.45.
QString cgmPence(qint64 pence) { return cvrMoney(double(pence) / 100); }

// Zero counts as positive, so a variance of exactly 0 is shown green.
Tone cgmSigned(qint64 pence) { return pence >= 0 ? Tone::positive : Tone::negative; }

// The tint of a column group's band: income green, outgoings amber, profitability violet, the record neutral.
QColor cgmGroupTint(const PellorinTheme &theme, const QString &group) {
    if (group == QLatin1String("Income")) {
        return theme.tone(QStringLiteral("success")).fill;
    }
    if (group == QLatin1String("Outgoings")) {
        return theme.tone(QStringLiteral("warning")).fill;
    }
    if (group == QLatin1String("Profitability")) {
        return theme.tone(QStringLiteral("accent")).fill;
    }
    return theme.tone(QStringLiteral("neutral")).fill;
}

// A two-line cell travels as one string with a line break in it. The first part is drawn with the
// first entry of the line sizes, weights and colours from look(), the second with the second
// entry.
QString cgmLines(const QString &main, const QString &subtitle) {
    return subtitle.isEmpty() ? main : main + u'\n' + subtitle;
}

} // namespace

CvrGridRow cvrGridRow(const CvrCostLine &line, CvrLineContext context, QString placeholder) {
    CvrGridRow row{line, std::move(context), std::move(placeholder), {}};
    // The figures are computed from the row's own members because the context parameter has
    // already been moved from at this point.
    row.figures = cvrLineFigures(row.line, row.context);
    return row;
}

// A callback in `edits` may be left empty, as each is tested before it is called. Without `line`,
// edits other than a rename are refused.
CvrGridModel::CvrGridModel(CvrGridEdits edits, const PellorinTheme &theme, QObject *parent)
    : KeyedTableModel(parent), m_edits(std::move(edits)), m_theme(theme) { }

QVariant CvrGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount) {
        return {};
    }
    // This comes before the size and weight roles, so the remove column has an empty title and no
    // other header data.
    if (section == remove) {
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == registerrole::lineSizes) {
        return QVariantList{12};
    }
    if (role == registerrole::lineWeights) {
        return QVariantList{int(QFont::ExtraBold)};
    }
    if (section == description) {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("DESCRIPTION");
        case registerheaderrole::symbol: return QStringLiteral("view_column");
        default: return {};
        }
    }
    const QList<CvrTableColumn> &table = cvrTableColumns();
    // The table's columns must stand in the same order as the enum from clientIncome on, as the
    // header is found by offset: clientIncome reads entry 0, the column after it entry 1. Only the
    // upper end is checked below, so a column placed before clientIncome needs a branch of its own
    // above.
    const int at = section - clientIncome;
    if (at >= table.size()) {
        return {};
    }
    const CvrTableColumn &column = table.at(at);
    switch (role) {
    case Qt::DisplayRole: return column.header;
    case registerheaderrole::help: {
        const std::optional<QString> help = cvrColumnHelp(column.header);
        return help ? QVariant(*help) : QVariant();
    }
    case registerheaderrole::group: return column.group;
    case registerheaderrole::groupTint: return cgmGroupTint(m_theme, column.group);
    default: return {};
    }
}

// The one rule for what can be typed into: flags() and setData() both ask it, and look() uses it
// to draw a figure as a field, so a change here moves all three together. On a provisional sum
// that is also labour-managed, only the notes remain editable.
bool CvrGridModel::isEditable(const CvrGridRow &r, int column) {
    const bool provisional = r.line.section == CvrSection::provisionalSums;
    switch (column) {
    case description: return !provisional;
    case clientIncome: return !provisional;
    case baselineBudget:
    case accrual: return !r.figures.labourManaged;
    case notes: return true;
    default: return false;
    }
}

// Client variations open on every line, while the other three do so only when the line is not
// labour-managed. toolTip() and symbol() follow the same condition for adjustments and cost to
// date, so keep them in step.
bool CvrGridModel::opensDialog(const CvrGridRow &r, int column) {
    switch (column) {
    case clientVariations: return true;
    case adjustments:
    case costToDate:
    case stillToPay: return !r.figures.labourManaged;
    default: return false;
    }
}

Qt::ItemFlags CvrGridModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isEditable(record(index.row()), index.column()) ? base | Qt::ItemIsEditable : base;
}

bool CvrGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isEditable(record(index.row()), index.column())) {
        return false;
    }
    const CvrGridRow &row = record(index.row());
    const QString text = value.toString();
    // A rename goes by id through its own callback and returns here, so it neither looks up the
    // line nor calls changed().
    if (index.column() == description) {
        if (m_edits.rename) {
            m_edits.rename(row.line.id, text);
        }
        return true;
    }
    // The line to change is looked up by id, as the row here is only read. When none is found the
    // edit is refused and changed() is not called.
    CvrCostLine *line = m_edits.line ? m_edits.line(row.line.id) : nullptr;
    if (!line) {
        return false;
    }
    switch (index.column()) {
    case clientIncome: line->clientValue = cvrParse(text); break;
    case baselineBudget: applyCvrBaselineBudget(*line, cvrParse(text), row.context.progress); break;
    case accrual: applyCvrManualAccrual(*line, cvrParse(text)); break;
    case notes: line->notes = text; break;
    // A column newly allowed by isEditable also needs a case above, otherwise its edit ends here
    // and is refused.
    default: return false;
    }
    // Called after the write, so that a listener reading the line finds the new value.
    if (m_edits.changed) {
        m_edits.changed();
    }
    return true;
}

bool CvrGridModel::restoreAccrual(int row) {
    const CvrGridRow &r = record(row);
    // The same condition under which cell() offers the accrual action. It also guards the
    // dereference of the progress below.
    if (r.figures.labourManaged || !r.context.progress) {
        return false;
    }
    CvrCostLine *line = m_edits.line ? m_edits.line(r.line.id) : nullptr;
    if (!line) {
        return false;
    }
    restoreCvrAutomaticAccrual(*line, *r.context.progress);
    if (m_edits.changed) {
        m_edits.changed();
    }
    return true;
}

QList<int> CvrGridModel::comparedRoles() const {
    return {Qt::DisplayRole,        Qt::EditRole,          Qt::ToolTipRole, Qt::ForegroundRole,
            registerrole::tileFill, registerrole::actions, toneRole};
}

QVariant CvrGridModel::display(const CvrGridRow &row, int column) const {
    const CvrCostLine &line = row.line;
    const CvrLineFigures &f = row.figures;
    switch (column) {
    case description:
        // An empty description and one equal to the placeholder look the same: both show the
        // placeholder, which look() then mutes.
        return line.description == row.placeholder || line.description.isEmpty() ? row.placeholder : line.description;
    case remove: return QString();
    case clientIncome:
        // A provisional sum can't be edited and is shown as plain money. Otherwise the text is the
        // one the editor opens with, with the pound sign put in front.
        return f.provisionalSum ? cvrMoney(line.clientValue)
                                : QStringLiteral("£ ") + cvrClientIncomeText(line.clientValue);
    // Linked and manual variations are added up in both lines: 150000 and 25000 pence give 175000,
    // shown as 1750 pounds, and two credited variations with one manual entry are counted as 3.
    case clientVariations:
        return cgmLines(
            cgmPence(f.linkedPence + f.manualPence),
            cvrClientVariationCountText(int(row.context.credited.size() + line.clientVariationEntries.size())));
    case currentValue: return cgmLines(cgmPence(f.currentClientValuePence), f.incomeTransferDetail.value_or(QString()));
    case baselineBudget:
        return f.labourManaged ? cvrMoney(line.originalBudget)
                               : QStringLiteral("£ ") + formatDecimal(line.originalBudget, 2);
    case adjustments:
        return f.labourManaged
                   ? cvrMoney(line.approvedChanges)
                   : cgmLines(cvrMoney(line.approvedChanges),
                              cvrChangeHistorySubtitle(int(line.approvedChangeEntries.size()), int(f.uncosted.size())));
    case revisedBudget: return cgmLines(cgmPence(f.revisedBudgetPence), f.budgetTransferDetail.value_or(QString()));
    case costToDate:
        return f.labourManaged
                   ? cvrMoney(line.actualCost)
                   : cgmLines(cvrMoney(line.actualCost), cvrCostEntryCountText(int(line.costEntries.size())));
    case workCompleted: return f.workCompletedText;
    case accrual:
        if (f.labourManaged) {
            return cvrMoney(line.accruedCost);
        }
        // The minus stands before the pound sign, and only an automatic accrual below 0 gets it
        // here. The number itself comes from the same call that fills the editor.
        return (f.accrualAutomatic && f.accrualValue < 0 ? QStringLiteral("\u2212£ ") : QStringLiteral("£ ")) +
               CvrAutomatedAccrualCellState::displayValue(f.accrualValue, f.accrualAutomatic);
    case stillToPay: return cgmLines(cgmPence(f.stillToPayPence), f.stillToPaySubtitle);
    case costVariance: return cgmPence(f.costVariancePence);
    case forecastProfit: return cgmPence(f.forecastProfitPence);
    case margin: return f.marginText;
    case notes: return line.notes;
    default: return {};
    }
}

QVariant CvrGridModel::toolTip(const CvrGridRow &row, int column) const {
    const CvrLineFigures &f = row.figures;
    switch (column) {
    case description:
        return row.line.description.isEmpty() || row.line.description == row.placeholder ? QString()
                                                                                         : cgmTip(row.line.description);
    case clientIncome:
        return f.provisionalSum ? QString()
                                : cgmTip(QStringLiteral("Enter the baseline amount payable by the client for this "
                                                        "package. Approved client variations are shown separately."));
    case clientVariations:
        return cgmTip(QStringLiteral("Open Financial Statement-linked and manually entered client variations."));
    case currentValue: return cgmTip(f.currentValueHover);
    case adjustments:
        // A labour-managed line has no dialog to open from this cell, so there is no hint inviting
        // the user to add adjustments.
        if (f.labourManaged) {
            return QString();
        }
        return cgmTip(f.uncosted.isEmpty() ? QStringLiteral("Add or view budget adjustments")
                                           : cvrUncostedVariationsHover(int(f.uncosted.size()), f.uncostedTotal));
    case revisedBudget: return cgmTip(f.revisedBudgetHover);
    case costToDate: return f.labourManaged ? QString() : cgmTip(QStringLiteral("Add or view dated cost entries"));
    case stillToPay: return cgmTip(f.stillToPayHover);
    case costVariance:
        return cgmTip(PellorinCalculationTooltip::tooltipText(QStringLiteral("Cost variance"), f.costVarianceFormula,
                                                              f.costVarianceSource));
    case forecastProfit:
        return cgmTip(PellorinCalculationTooltip::tooltipText(QStringLiteral("Forecast profit"),
                                                              f.forecastProfitFormula, f.forecastProfitSource));
    case margin:
        return cgmTip(PellorinCalculationTooltip::tooltipText(QStringLiteral("Forecast margin"), f.marginFormula,
                                                              f.marginSource));
    default: return QString();
    }
}

// The tone is returned as an int so that it fits in a QVariant, and look() casts it back. A single
// uncosted variation is enough to turn the adjustments from linked to warning.
int CvrGridModel::tone(const CvrGridRow &row, int column) const {
    const CvrLineFigures &f = row.figures;
    switch (column) {
    case clientVariations: return int(Tone::linked);
    case adjustments: return int(f.labourManaged ? Tone::plain : (f.uncosted.isEmpty() ? Tone::linked : Tone::warning));
    case costToDate: return int(f.labourManaged ? Tone::plain : Tone::entries);
    case costVariance: return int(cgmSigned(f.costVariancePence));
    case forecastProfit: return int(cgmSigned(f.forecastProfitPence));
    default: return int(Tone::plain);
    }
}

// The conditions mirror those in tone(), so that the warning symbol and the warning colours appear
// together. Having a symbol at all also changes the font that look() picks.
QString CvrGridModel::symbol(const CvrGridRow &row, int column) const {
    const CvrLineFigures &f = row.figures;
    switch (column) {
    case clientVariations: return QStringLiteral("verified_user");
    case adjustments:
        return f.labourManaged ? QString()
                               : (f.uncosted.isEmpty() ? QStringLiteral("checklist") : QStringLiteral("warning"));
    case costToDate: return f.labourManaged ? QString() : QStringLiteral("payments");
    default: return QString();
    }
}

QVariant CvrGridModel::cell(const CvrGridRow &row, int column, int role) const {
    const CvrLineFigures &f = row.figures;
    switch (role) {
    case Qt::DisplayRole: return display(row, column);
    case Qt::EditRole: {
        if (column == description) {
            // The editor opens empty over a placeholder, so the user needn't delete it before
            // typing a name.
            return row.line.description == row.placeholder ? QString() : row.line.description;
        }
        switch (column) {
        // Fields that can be edited hand the editor the bare number, without the pound sign that
        // display() adds. Locked ones fall back to the displayed text.
        case clientIncome: return f.provisionalSum ? display(row, column) : cvrClientIncomeText(row.line.clientValue);
        case baselineBudget:
            return f.labourManaged ? display(row, column) : QVariant(formatDecimal(row.line.originalBudget, 2));
        case accrual:
            return f.labourManaged
                       ? display(row, column)
                       : QVariant(CvrAutomatedAccrualCellState::displayValue(f.accrualValue, f.accrualAutomatic));
        default: return display(row, column);
        }
    }
    case Qt::ToolTipRole: return toolTip(row, column);
    case Qt::AccessibleTextRole:
        if (column == remove) {
            return QString();
        }
        // The line break between figure and subtitle becomes ", ", so both are read out as one
        // phrase.
        return display(row, column).toString().replace(u'\n', QStringLiteral(", "));
    case toneRole: return tone(row, column);
    case Qt::ForegroundRole:
    case registerrole::tileFill:
    case registerrole::tileBorder:
    case registerrole::tileBorderWidth:
    case registerrole::symbol:
    case registerrole::lineColours:
    case registerrole::lineSizes:
    case registerrole::lineWeights: return look(row, column, role);
    case registerrole::opens: return opensDialog(row, column);
    case registerrole::actions:
        if (column == remove) {
            return QVariantList{
                QVariantMap{{QStringLiteral("name"), row.line.sourceManaged
                                                         ? QStringLiteral("Remove this linked line from this CVR")
                                                         : QStringLiteral("Delete this cost line")},
                            {QStringLiteral("symbol"), QStringLiteral("delete")}}};
        }
        // Without progress there is nothing to compute an automatic accrual from, so the button is
        // left out. The symbol shows the state: a tick while the accrual is automatic, a refresh
        // arrow once it has been set by hand.
        if (column == accrual && !f.labourManaged && row.context.progress) {
            return QVariantList{QVariantMap{
                {QStringLiteral("name"), cvrAccrualHover(f.accrualAutomatic, f.accrualSuggested, f.accrualExplanation)},
                {QStringLiteral("symbol"),
                 f.accrualAutomatic ? QStringLiteral("task_alt") : QStringLiteral("refresh")}}};
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == description || column == notes || column == remove) {
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant CvrGridModel::look(const CvrGridRow &row, int column, int role) const {
    const CvrLineFigures &f = row.figures;
    // These columns hold text, not figures, and must be handled first: description and notes would
    // otherwise be drawn as number fields, and the locked description of a provisional sum as a
    // figure tile.
    if (column == description || column == notes || column == remove) {
        if (role == Qt::ForegroundRole) {
            const bool placeholder =
                column == description && (row.line.description.isEmpty() || row.line.description == row.placeholder);
            return placeholder ? m_theme.mutedText : m_theme.onSurface;
        }
        if (role == registerrole::tileFill && column != remove) {
            return m_theme.surface;
        }
        if (role == registerrole::tileBorder && column != remove) {
            return m_theme.tone(QStringLiteral("neutral")).ink;
        }
        return {};
    }
    const bool field = isEditable(row, column);
    if (field) {
        // An edited figure: a field on the surface; an automatic accrual on the neutral fill, in red below 0.
        const bool automatic = column == accrual && f.accrualAutomatic;
        // An automatic accrual of -40 is red on the neutral fill. At 0 it has the normal text
        // colour, as has a manual accrual of any amount.
        const bool red = automatic && f.accrualValue < 0;
        switch (role) {
        case Qt::ForegroundRole: return red ? m_theme.tone(QStringLiteral("danger")).ink : m_theme.onSurface;
        case registerrole::tileFill: return automatic ? m_theme.tone(QStringLiteral("neutral")).fill : m_theme.surface;
        case registerrole::tileBorder: return m_theme.tone(QStringLiteral("neutral")).ink;
        case registerrole::lineWeights: return QVariantList{int(QFont::Bold)};
        case registerrole::lineSizes: return QVariantList{13};
        default: return {};
        }
    }
    // What is left are figures that can't be typed into, among them the baseline budget and
    // accrual of a labour-managed line, which tone() makes plain.
    const auto figureTone = Tone(tone(row, column));
    const CvrFigureLook tile = cvrFigureLook(m_theme, figureTone);
    const bool symbolled = !symbol(row, column).isEmpty();
    switch (role) {
    case Qt::ForegroundRole: return tile.ink;
    case registerrole::tileFill: return tile.fill;
    case registerrole::tileBorder: return tile.border;
    case registerrole::tileBorderWidth: return figureTone == Tone::warning ? 2 : 1;
    case registerrole::symbol: return symbol(row, column);
    case registerrole::lineColours:
        // One entry for each text line: the subtitle is muted, except on a warning, where it keeps
        // the ink of the main text.
        return QVariantList{tile.ink, figureTone == Tone::warning ? tile.ink : m_theme.mutedText};
    // These sizes and weights match CvrFigureCell::paintEvent: 13 bold without a symbol, 12 black
    // with one, and 9 bold for the subtitle. Change them in both places.
    case registerrole::lineSizes: return QVariantList{symbolled ? 12 : 13, 9};
    case registerrole::lineWeights: return QVariantList{int(symbolled ? QFont::Black : QFont::Bold), int(QFont::Bold)};
    default: return {};
    }
}

} // namespace pellorin::cvr
