#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_cell_states.h"
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace pellorin {

class CvrFigureCell;
class CvrFollowingField;

// What a line row changes and opens: each bound to its line by the section panel. `line` answers
// the working line, or null once it has gone.
struct CvrLineRowActions {
    std::function<CvrCostLine *()> line;
    std::function<void()> changed;
    std::function<void()> openCostHistory;
    std::function<void()> openBudgetAdjustments;
    std::function<void()> openClientVariations;
};

// What a row shows on one refresh: its line, what else it shows of the record, and its column width.
struct CvrLineRowInputs {
    const CvrCostLine *line = nullptr;
    double columnWidth = 180;
    CvrLineContext context;
};

// The figures of one cost line in the scrolling part of a summary's table: fourteen cells made once
// and brought up to date in place, so that a field keeps its text, focus and caret while the page
// refreshes after each keystroke. A refresh with the inputs the row already shows (the same line,
// context and width) does nothing, so that one edit reworks only the rows it changes; a row holding
// the focus is always brought up to date. Its kind (labour-managed, provisional sum) is fixed; a
// line that changes kind gets a new row.
class CvrLineRow : public QWidget {
    Q_OBJECT

public:
    CvrLineRow(const CvrCostLine &line, int rowHeight, CvrLineRowActions actions, QWidget *parent = nullptr);

    static QString kindOf(const CvrCostLine &line);
    const QString &kind() const { return m_kind; }
    void refresh(const CvrLineRowInputs &inputs);
    const CvrLineFigures &figures() const { return m_figures; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The inputs of the last refresh that left every field up to date.
    struct Shown {
        CvrCostLine line;
        CvrLineContext context;
        int columnWidth = 0;
        bool operator==(const Shown &) const = default;
    };
    void setColumnWidth(double width);
    void editClientIncome(const QString &text);
    void editBudget(const QString &text);
    void editAccrual(const QString &text);
    void restoreAccrual();
    void editNotes(const QString &text);
    void refreshAccrual(const CvrCostLine &line);
    void placeAccrualRestore();

    CvrLineRowActions m_actions;
    QString m_lineId;
    QString m_kind;
    bool m_labourManaged = false;
    bool m_provisionalSum = false;
    std::optional<double> m_progress;
    CvrLineFigures m_figures;
    std::optional<Shown> m_shown;
    double m_columnWidth = 0;
    bool m_refreshing = false;

    QList<QWidget *> m_figureColumns; // the 13 cells of figure width, in order
    QPointer<CvrFollowingField> m_clientIncome;
    QPointer<CvrFigureCell> m_clientIncomeRead;
    CvrFigureCell *m_clientVariations = nullptr;
    CvrFigureCell *m_currentValue = nullptr;
    QPointer<QLineEdit> m_budget;
    std::optional<CvrMoneyCellState> m_budgetState;
    QPointer<CvrFigureCell> m_budgetRead;
    CvrFigureCell *m_adjustments = nullptr;
    CvrFigureCell *m_revisedBudget = nullptr;
    CvrFigureCell *m_costToDate = nullptr;
    CvrFigureCell *m_workCompleted = nullptr;
    QPointer<QLineEdit> m_accrual;
    QPointer<QLabel> m_accrualPrefix;
    QPointer<QToolButton> m_accrualRestore;
    std::optional<CvrAutomatedAccrualCellState> m_accrualState;
    QPointer<CvrFigureCell> m_accrualRead;
    CvrFigureCell *m_stillToPay = nullptr;
    CvrFigureCell *m_costVariance = nullptr;
    CvrFigureCell *m_forecastProfit = nullptr;
    CvrFigureCell *m_margin = nullptr;
    CvrFollowingField *m_notes = nullptr;
};

} // namespace pellorin
