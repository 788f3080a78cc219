#pragma once

#include "features/dashboard/data/financial_period_exports.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class FlowLayout;
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

class FinancialFlowMetrics;
class FinancialOutgoingsTable;

// Where the financial period exports read and save (FinancialPeriodExportSources::of the app's
// container in the composition root).
inline const Port<FinancialPeriodExportSources> financialPeriodExportSourcesPort =
    declarePort<FinancialPeriodExportSources>("financialPeriodExportSourcesPort");

// The dashboard's commercial summary of the shown projects for the reporting period (company
// administrators): income, CVR outgoings and the forecast profit of the projects with a saved CVR,
// with the period controls, the project breakdown and the PDF and Excel exports.
class FinancialPeriodPanel : public DashboardSlotPanel {
    Q_OBJECT

public:
    // From this width the actions stand to the right of the heading.
    static constexpr int wideWidth = 1100;

    explicit FinancialPeriodPanel(QWidget *parent = nullptr);

    void setInputs(const DashboardPanelInputs &inputs) override;
    void setPeriod(std::optional<DashboardReportingPeriod> period, QList<PeriodCommercialRow> rows,
                   std::optional<QString> workspaceId, std::function<void()> pick, std::function<void()> clear);

    QCoro::Task<> exportExcel();
    QCoro::Task<> exportPdf();

    QString periodLine() const;
    QString coverageLine() const;
    bool noteShown() const;
    PellorinButton *breakdownButton() const { return m_breakdown; }
    PellorinButton *pdfButton() const { return m_pdf; }
    PellorinButton *excelButton() const { return m_excel; }
    PellorinButton *clearButton() const { return m_period ? m_clear : nullptr; } // null without a period
    PellorinButton *pickButton() const { return m_pick; }
    QWidget *actions() const { return m_actions; }
    bool actionsBeside() const { return m_beside; }
    QWidget *body() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The panel's widgets, made once; showFigures() gives them the texts of the present inputs.
    void build();
    void showFigures();
    void placeActions();
    FinancialPeriodExportSources exportSources();

    std::optional<DashboardReportingPeriod> m_period;
    QList<PeriodCommercialRow> m_rows;
    std::optional<QString> m_workspaceId;
    std::function<void()> m_pickAction;
    std::function<void()> m_clearAction;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    QBoxLayout *m_top = nullptr;
    QWidget *m_actions = nullptr;
    QLabel *m_periodLine = nullptr;
    QLabel *m_coverage = nullptr;
    QLabel *m_note = nullptr;
    FinancialFlowMetrics *m_headline = nullptr;
    FinancialFlowMetrics *m_income = nullptr;
    FinancialOutgoingsTable *m_outgoings = nullptr;
    PellorinButton *m_breakdown = nullptr;
    PellorinButton *m_pdf = nullptr;
    PellorinButton *m_excel = nullptr;
    PellorinButton *m_clear = nullptr;
    PellorinButton *m_pick = nullptr;
    bool m_beside = true;
};

} // namespace pellorin::dashboard
