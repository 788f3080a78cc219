#pragma once

#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/presentation/capped_dialog_frame.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin::dashboard {

class DashboardCardGrid;
class DonutChartPainter;

// One legend line of a ring: a dot in the slice colour, the label and the value.
class DonutLegendLine : public QWidget {
    Q_OBJECT

public:
    using Formatter = std::function<QString(double)>;
    DonutLegendLine(const DonutSegment &segment, const Formatter &formatter, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel *m_label;
    QLabel *m_value;
};

// A ring of slices with its centre value and unit, the title, the legend (or the empty text) and an
// optional caption. The ring itself repaints only when its slices change.
class DonutChartBlock : public QWidget {
    Q_OBJECT

public:
    static constexpr int ringSize = 116;
    static constexpr int smallCentreFrom = 7; // characters
    DonutChartBlock(const QString &title, const QString &unit, const DonutLegendLine::Formatter &formatter,
                    QWidget *parent = nullptr);
    void setData(const QString &centreValue, const QList<DonutSegment> &segments,
                 const std::optional<QString> &caption);

    QString title() const { return m_title; }
    QColor accent() const { return m_accent; }
    QString centreValue() const;
    bool smallCentre() const;
    bool empty() const;
    DonutChartPainter *ring() const { return m_ring; }
    QList<DonutLegendLine *> legend() const { return m_legend; }
    QString emptyText() const; // "" when the ring has slices
    QString caption() const;   // "" when none is shown

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_accent;
    DonutLegendLine::Formatter m_formatter;
    DonutChartPainter *m_ring;
    QLabel *m_centre;
    QLabel *m_unit;
    QVBoxLayout *m_legendLayout;
    QList<DonutLegendLine *> m_legend;
    QLabel *m_empty;
    QLabel *m_caption;
};

// "Client concentration": the number of clients, the first five client slices as bars and the way
// into the client breakdown (only when there are projects).
class ClientConcentrationBlock : public DashboardLinkRow {
    Q_OBJECT

public:
    using OpenBreakdown = std::function<void(QWidget *context, QList<Project> projects)>;
    explicit ClientConcentrationBlock(OpenBreakdown open = {}, QWidget *parent = nullptr);
    void setData(const QList<Project> &projects, qsizetype clients, const QList<DonutSegment> &segments);

    QString pillText() const;
    QString lineText() const;
    // Each bar's label and count text, in order.
    QList<QStringList> barTexts() const;
    QString emptyText() const; // "" when there are bars
    bool offersBreakdown() const { return !m_projects.isEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OpenBreakdown m_open;
    QList<Project> m_projects;
    QLabel *m_pill;
    QLabel *m_line;
    QVBoxLayout *m_bars;
    QList<QStringList> m_barTexts;
    QLabel *m_empty;
    QWidget *m_link;
};

// "Client breakdown": every client with its projects in expandable cards, grouped once when it
// opens. A project line closes the dialog and goes to the project.
class ClientBreakdownDialog : public CappedDialogFrame {
    Q_OBJECT

public:
    ClientBreakdownDialog(QWidget *parent, const QList<Project> &projects);
    QStringList summaryPills() const;
    QStringList clients() const;
    // Expands or collapses a client's card.
    void setExpanded(qsizetype client, bool expanded);
    bool expanded(qsizetype client) const;
    // The project lines of an expanded card (empty while collapsed): name and "Job no. …" line.
    QList<QStringList> projectLines(qsizetype client) const;
    QList<DashboardLinkRow *> projectRows(qsizetype client) const;

private:
    struct Card {
        ClientProjectBucket bucket;
        QWidget *body = nullptr;
        QLabel *arrow = nullptr;
        bool built = false;
    };
    void buildBody(Card &card);

    QList<QLabel *> m_pills;
    QList<Card> m_cards;
};

// Opens the client breakdown over `context`; completes when it is closed.
QCoro::Task<> showClientBreakdownDialog(QWidget *context, QList<Project> projects);

// "Portfolio Performance": the status and authorised value rings, client concentration and the
// financial statement snapshot, three columns from 1320 pixels, two from 760, else one.
class PortfolioInsightPanel : public DashboardSlotPanel {
    Q_OBJECT

public:
    static constexpr int threeColumnWidth = 1320;
    static constexpr int twoColumnWidth = 760;
    static int blockColumns(int width);

    explicit PortfolioInsightPanel(ClientConcentrationBlock::OpenBreakdown openClients = {},
                                   FinancialStatementSnapshot::OpenBreakdown openCommercial = {},
                                   QWidget *parent = nullptr);
    void setInputs(const DashboardPanelInputs &inputs) override;
    void setFigures(const QList<Project> &projects, const CommercialPortfolioSummary &periodSummary, bool loading);

    DonutChartBlock *statusRing() const { return m_status; }
    DonutChartBlock *valueRing() const { return m_value; }
    ClientConcentrationBlock *clientBlock() const { return m_clients; }
    FinancialStatementSnapshot *snapshot() const { return m_snapshot; }
    DashboardCardGrid *blocks() const { return m_blocks; }

private:
    DonutChartBlock *m_status;
    DonutChartBlock *m_value;
    ClientConcentrationBlock *m_clients;
    FinancialStatementSnapshot *m_snapshot;
    DashboardCardGrid *m_blocks;
};

} // namespace pellorin::dashboard
