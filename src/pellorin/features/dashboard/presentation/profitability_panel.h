#pragma once

#include "features/dashboard/presentation/breakdown_pieces.h"

#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/presentation/capped_dialog_frame.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"

#include <QColor>
#include <QList>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

class DashboardCardGrid;
class DashboardLinkRow;

class PortfolioSummaryMetric;

// "CVR profitability": the agreed value, forecast final cost, profit and margin of the shown
// projects that have a CVR, from their full-project summaries (the reporting period chooses which
// projects count, never how much of them).
class DashboardProfitabilityPanel : public DashboardSlotPanel {
    Q_OBJECT

public:
    static constexpr int fiveTileWidth = 1200;
    // What "Project breakdown" opens; the profitability dialog unless a test puts another in.
    using OpenBreakdown = std::function<void(QWidget *context, QList<PeriodCommercialRow> reportingRows)>;
    explicit DashboardProfitabilityPanel(OpenBreakdown open = {}, QWidget *parent = nullptr);

    void setInputs(const DashboardPanelInputs &inputs) override;
    void setRows(const QList<PeriodCommercialRow> &rows);

    PellorinButton *breakdownButton() const { return m_button; }
    DashboardCardGrid *tiles() const { return m_tiles; }
    QList<PortfolioSummaryMetric *> metrics() const { return m_metrics; }
    QLabel *emptyNote() const { return m_empty; }

private:
    OpenBreakdown m_open;
    QList<PeriodCommercialRow> m_reporting;
    PellorinButton *m_button;
    DashboardCardGrid *m_tiles;
    QList<PortfolioSummaryMetric *> m_metrics;
    QColor m_marginColour; // that of the tiles in m_metrics
    QLabel *m_empty;
};

// "Project profitability breakdown": one line per reporting project, each leading to its CVR.
class CvrPortfolioDialog : public CappedDialogFrame {
    Q_OBJECT

public:
    CvrPortfolioDialog(QWidget *parent, const QList<PeriodCommercialRow> &reportingRows);
    // The lines built so far (they are built as they scroll into view).
    QList<DashboardLinkRow *> lines() const { return m_lines; }
    BatchedRows *batches() const { return m_batches; }

private:
    QList<DashboardLinkRow *> m_lines;
    BatchedRows *m_batches = nullptr;
};

// Opens the dialog over `context` and returns at once.
void showCvrPortfolioDialog(QWidget *context, const QList<PeriodCommercialRow> &reportingRows);

} // namespace pellorin::dashboard
