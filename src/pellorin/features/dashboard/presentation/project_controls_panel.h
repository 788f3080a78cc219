#pragma once

#include "features/dashboard/domain/project_controls.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"

#include <QList>

#include <functional>

class QLabel;

namespace pellorin::dashboard {

class DashboardCardGrid;

class ElidingLabel;

// One card of the project controls: its title beside the tinted icon, the headline with its
// caption, and four lines behind dots of the accent. The whole card opens its breakdown.
class FeatureSummaryCard : public DashboardLinkRow {
    Q_OBJECT

public:
    FeatureSummaryCard(const FeatureCard &card, std::function<void()> open, QWidget *parent = nullptr);
    // New texts for the same kind of card.
    void setCard(const FeatureCard &card);

    QString headline() const;
    QString caption() const;
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QLabel *m_value;
    QLabel *m_caption;
    QList<ElidingLabel *> m_lines;
};

// The "Project Controls" panel at the foot of the dashboard: six cards of the project-control
// totals, in three, two or one columns by width.
class ProjectControlsPanel : public DashboardSlotPanel {
    Q_OBJECT

public:
    // What a card opens; the dashboard's breakdown dialog unless a test puts another in.
    using OpenBreakdown =
        std::function<void(QWidget *context, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind)>;
    explicit ProjectControlsPanel(OpenBreakdown open = {}, QWidget *parent = nullptr);

    void setInputs(const DashboardPanelInputs &inputs) override;
    // The filtered rows, whether the figures are loading, and the stored totals of the workspace.
    void setFigures(DashboardFeatureSummary summary, bool loading, std::optional<DashboardFeatureTotals> cached);

    QList<FeatureSummaryCard *> cards() const { return m_cards; }
    DashboardCardGrid *grid() const { return m_grid; }

private:
    OpenBreakdown m_open;
    DashboardFeatureSummary m_summary;
    DashboardCardGrid *m_grid;
    QList<FeatureSummaryCard *> m_cards;
};

} // namespace pellorin::dashboard
