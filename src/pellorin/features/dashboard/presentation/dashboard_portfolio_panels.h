#pragma once

#include "features/dashboard/domain/dashboard_page_rules.h"

#include <QDate>
#include <QFrame>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

class DashboardCardGrid;

class PanelHeader;
class PortfolioSummaryMetric;

// A focusable row that runs its action on a click, Enter or Space.
class DashboardLinkRow : public QFrame {
    Q_OBJECT

public:
    explicit DashboardLinkRow(std::function<void()> action, QWidget *parent = nullptr);
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_action;
};

// One pill of the status bar: a dot in its colour, the label and the count.
class DashboardStatusChip : public QWidget {
    Q_OBJECT

public:
    DashboardStatusChip(const DashboardStatusChipModel &model, std::function<void()> tap, QWidget *parent = nullptr);
    const DashboardStatusChipModel &model() const { return m_model; }
    QString text() const;
    QSize sizeHint() const override;
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DashboardStatusChipModel m_model;
    std::function<void()> m_tap;
};

// The status filter bar above the project list: the headline and one chip per status (and pipeline
// key when shown). Under 860 pixels the headline stands above a scrolling row of chips.
class DashboardStatusFilterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int besideWidth = 860;
    explicit DashboardStatusFilterBar(QWidget *parent = nullptr);
    // `tap` receives the chip that was tapped.
    void setChips(const QList<DashboardStatusChipModel> &chips, const QString &headline,
                  std::function<void(const DashboardStatusChipModel &)> tap);
    QString headline() const;
    QList<DashboardStatusChip *> chips() const;
    bool headlineBeside() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
    QLabel *m_headline;
    QWidget *m_row;
    QList<DashboardStatusChip *> m_chips;
    std::function<void(const DashboardStatusChipModel &)> m_tap; // the latest, for every chip
};

// The card of live tender returns due in the next fourteen days, placed by the hero.
class TenderReturnsPortfolioCard : public QWidget {
    Q_OBJECT

public:
    TenderReturnsPortfolioCard(const QList<PreconstructionTenderSummary> &tenders, bool expanded,
                               std::function<void()> toggle, QWidget *parent = nullptr);
};

struct PortfolioHeroInputs {
    QList<Project> visibleProjects;
    bool maySeePreconstruction = false;
    QList<PreconstructionTenderSummary> tenders;
    std::optional<DashboardReportingPeriod> period;
    QList<PeriodCommercialRow> periodRows;
    bool showFinancialOverview = true;
};

// "Today's Portfolio": the financial overview for the reporting period and what falls due in the
// next fourteen days. Its expansion flags outlive new inputs.
class PortfolioHero : public QWidget {
    Q_OBJECT

public:
    enum class List { tenderReturns, starts, handovers, retentionReleases };
    static constexpr int twoColumnWidth = 700;
    static constexpr int oneRowWidth = 1180;

    PortfolioHero(std::function<void()> clearPeriod, std::function<void()> pickPeriod, QWidget *parent = nullptr);
    void setInputs(const PortfolioHeroInputs &inputs);
    bool expanded(List list) const;
    void toggle(List list);
    PanelHeader *header() const { return m_header; }
    DashboardCardGrid *cards() const { return m_cards; }

private:
    // A card kept across rebuilds: made again only when what it shows changes.
    struct KeptCard {
        QWidget *widget = nullptr;
        QStringList shown;
    };

    void rebuild();
    QWidget *financialCard(const QStringList &shown);
    QWidget *datePanel(List list, const QList<PortfolioDueProject> &due);
    void openDueProject(const QString &id) const;

    std::function<void()> m_clearPeriod;
    std::function<void()> m_pickPeriod;
    PortfolioHeroInputs m_inputs;
    bool m_expanded[4] = {false, false, false, false};
    QVBoxLayout *m_layout;
    PanelHeader *m_header = nullptr;
    DashboardCardGrid *m_cards;
    // Whether the overview card, sharing one row with the others at `width`, shows its figures whole.
    bool financialFitsOneRow(int width) const;
    KeptCard m_financial;
    KeptCard m_lists[4];
    QList<QWidget *> m_shownCards;
};

// The bid team's view of the tender position: pipeline, returns due, bid performance and controls,
// the overdue strip and the win-rate breakdowns. Keeps `showAllDue` across new tender lists.
class PreconstructionOverviewPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideWidth = 1180;
    explicit PreconstructionOverviewPanel(QWidget *parent = nullptr);
    void setTenders(const QList<PreconstructionTenderSummary> &tenders);
    bool showAllDue() const { return m_showAllDue; }
    void toggleShowAllDue();
    DashboardCardGrid *cards() const { return m_cards; }

private:
    void rebuild();

    QList<PreconstructionTenderSummary> m_tenders;
    QDate m_built; // the day the figures were made for
    bool m_showAllDue = false;
    DashboardCardGrid *m_cards;
    QWidget *m_extras;
    QVBoxLayout *m_extrasLayout;
};

// What company administrators see of the tender portfolio: value tendered and secured in the
// period, forecast profit of the projects in view and overdue returns.
class AdminPortfolioPerformanceSummary : public QWidget {
    Q_OBJECT

public:
    static constexpr int buttonBesideWidth = 850;
    static constexpr int fourTileWidth = 900;
    explicit AdminPortfolioPerformanceSummary(QWidget *parent = nullptr);
    void setInputs(const QList<PreconstructionTenderSummary> &tenders,
                   const QList<CommercialStatementSummary> &summaries,
                   const std::optional<DashboardReportingPeriod> &period);
    QString periodLine() const;
    bool buttonBeside() const;
    DashboardCardGrid *tiles() const { return m_tiles; }
    PellorinButton *openButton() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_period;
    PellorinButton *m_open;
    QBoxLayout *m_headerRow;
    DashboardCardGrid *m_tiles;
    QList<PortfolioSummaryMetric *> m_metrics; // the tiles in m_tiles, in figure order
    QList<std::pair<QColor, QString>> m_looks; // each tile's colour and symbol
};

} // namespace pellorin::dashboard
