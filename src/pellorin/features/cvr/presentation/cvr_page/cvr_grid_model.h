#pragma once

#include "core/theme/pellorin_theme.h"
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"
#include "model/commercial/domain/cvr_record.h"
#include "shared/register/keyed_table_model.h"

#include <QString>

#include <functional>

namespace pellorin::cvr {

// One line of a CVR summary as its grid shows it: the line, what else of the record it shows, the
// description's placeholder, and the figures worked out from them once when the row is made. Two
// rows with the same line, context and placeholder show the same cells.
struct CvrGridRow {
    CvrCostLine line;
    CvrLineContext context;
    QString placeholder;
    CvrLineFigures figures;
    bool operator==(const CvrGridRow &other) const {
        return line == other.line && context == other.context && placeholder == other.placeholder;
    }
};
CvrGridRow cvrGridRow(const CvrCostLine &line, CvrLineContext context, QString placeholder);

// How the grid's edits reach the page: `line` answers the working line by id (null once it has
// gone), `changed` tells the page a line changed in place, `rename` renames a line.
struct CvrGridEdits {
    std::function<CvrCostLine *(const QString &lineId)> line;
    std::function<void()> changed;
    std::function<void(const QString &lineId, const QString &text)> rename;
};

// The lines of one CVR summary, keyed by line id: the description, its remove button (a column of
// its own, so that Enter on the description edits it and never removes the line), then the thirteen
// figures and the notes. An accrual that follows programme progress carries its restore button:
// Enter or Space presses it, F2 or typing edits the amount. The description (not for a provisional sum),
// client income (not for a provisional sum), baseline budget and accrual (not for a labour-managed
// line) and notes are edited in the cell; client variations, budget adjustments, cost to date and
// still to pay (the last three not for a labour-managed line) open the line's dialogs. A figure's
// tile (registerrole::tileFill, tileBorder) says what it is (`toneRole`), with a leading symbol on the
// opening totals and a muted second line under the amount; an edited money cell reads "£ " before
// its amount, which its editor holds alone. A refresh signals only the cells whose texts, tones or tips changed.
// Its header data gives each figure column its group and the group's tint, the column guide's help for
// the columns it explains, and the description's mark (see registerheaderrole).
class CvrGridModel : public KeyedTableModel<CvrGridRow, QString> {
public:
    enum Column {
        description,
        remove,
        clientIncome,
        clientVariations,
        currentValue,
        baselineBudget,
        adjustments,
        revisedBudget,
        costToDate,
        workCompleted,
        accrual,
        stillToPay,
        costVariance,
        forecastProfit,
        margin,
        notes,
        columnCount
    };
    // The figure's kind, a CvrFigureCell::Tone: what its tile's colours say.
    static constexpr int toneRole = Qt::UserRole + 1;

    // `theme` gives the tiles' colours.
    CvrGridModel(CvrGridEdits edits, const PellorinTheme &theme, QObject *parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Whether the cell `column` of `row` opens the line's dialog (which: the column says), or is edited.
    static bool opensDialog(const CvrGridRow &row, int column);
    static bool isEditable(const CvrGridRow &row, int column);
    // Puts the automatic accrual back on the line of `row`; false when it has no progress to follow.
    bool restoreAccrual(int row);

protected:
    QString keyOf(const CvrGridRow &row) const override { return row.line.id; }
    int columns() const override { return columnCount; }
    QVariant cell(const CvrGridRow &row, int column, int role) const override;
    QList<int> comparedRoles() const override;

private:
    QVariant display(const CvrGridRow &row, int column) const;
    QVariant toolTip(const CvrGridRow &row, int column) const;
    int tone(const CvrGridRow &row, int column) const;
    QString symbol(const CvrGridRow &row, int column) const;
    QVariant look(const CvrGridRow &row, int column, int role) const;

    CvrGridEdits m_edits;
    PellorinTheme m_theme;
};

} // namespace pellorin::cvr
