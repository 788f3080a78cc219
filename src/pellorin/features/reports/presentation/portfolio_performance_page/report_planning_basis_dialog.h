#pragma once

#include "features/reports/domain/portfolio_figures.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace pellorin {
class Pill;
} // namespace pellorin

namespace pellorin::reports {

// The twelve month fields of the phasing, three to a row below 620 pixels of width and four from it.
class PhasingMonthGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int fourAcrossFrom = 620;
    explicit PhasingMonthGrid(QList<QWidget *> fields, QWidget *parent = nullptr);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);
    QList<QWidget *> m_fields;
    QGridLayout *m_grid;
    int m_columns = 0;
};

// The company targets behind the review's planning figures: the annual turnover target, the target
// gross margin and the twelve monthly weights of the period. "Apply settings" checks them and closes
// only when they hold; "Cancel" changes nothing.
class ReportPlanningBasisDialog : public DialogFrame {
    Q_OBJECT

public:
    ReportPlanningBasisDialog(QWidget *parent, const ReportPeriod &period, const PlanningTargets &targets);

    // The checked targets once the dialog was applied.
    std::optional<PlanningTargets> applied() const { return m_applied; }

    // What the dialog shows (tests).
    QLineEdit *turnoverField() const { return m_turnover; }
    QLineEdit *marginField() const { return m_margin; }
    QList<QLineEdit *> monthFields() const { return m_months; }
    QString allocatedText() const;
    // Empty while no error is shown.
    QString errorText() const;
    PhasingMonthGrid *monthGrid() const { return m_grid; }
    PellorinButton *applyButton() const { return m_apply; }
    PellorinButton *cancelButton() const { return m_cancel; }

private:
    void apply();
    void updateTotal();

    QLineEdit *m_turnover = nullptr;
    QLineEdit *m_margin = nullptr;
    QList<QLineEdit *> m_months;
    Pill *m_total = nullptr;
    QWidget *m_errorBanner = nullptr;
    QLabel *m_error = nullptr;
    PhasingMonthGrid *m_grid = nullptr;
    PellorinButton *m_apply = nullptr;
    PellorinButton *m_cancel = nullptr;
    std::optional<PlanningTargets> m_applied;
};

// Shows the dialog over `parent` from the current period and targets; the new targets when it was
// applied, none when it was closed any other way.
QCoro::Task<std::optional<PlanningTargets>> showReportPlanningBasisDialog(QWidget *parent, ReportPeriod period,
                                                                          PlanningTargets targets);

} // namespace pellorin::reports
