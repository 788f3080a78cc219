#pragma once

#include "features/dashboard/presentation/breakdown_pieces.h"

#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/presentation/capped_dialog_frame.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"

#include <QList>
#include <QStringList>

#include <functional>

class QLabel;

namespace pellorin::dashboard {

class FinancialBridgePainter;

class ElidingLabel;

// "Commercial value bridge": the painted bridge and, under it, the contract, the two movements
// with their impact and the potential final.
class FinancialBridgeChart : public QWidget {
    Q_OBJECT

public:
    FinancialBridgeChart(double contract, double approved, double pending, QWidget *parent = nullptr);
    void setFigures(double contract, double approved, double pending);
    FinancialBridgePainter *painter() const { return m_painter; }
    // Each column's label, value and impact ("" where it has none), left to right.
    QList<QStringList> columnTexts() const;
    // The colour of each column's marker.
    QList<QColor> markerColours() const;

private:
    struct Column {
        QWidget *marker = nullptr;
        QLabel *label = nullptr;
        QLabel *value = nullptr;
        QLabel *impact = nullptr;
        QColor colour;
    };
    void setColumn(Column &column, const QColor &colour, const QString &value, const QString &impact);

    FinancialBridgePainter *m_painter;
    QList<Column> m_columns;
};

// A label with its amount and, under it, a bar filled to the amount's share of the scale.
class FinancialBarLine : public QWidget {
    Q_OBJECT

public:
    FinancialBarLine(const QString &label, double value, double scale, const QColor &colour, QWidget *parent = nullptr);
    void setLine(const QString &label, double value, double scale);
    QString label() const;
    QString valueText() const;
    double fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    double m_fill = 0;
    QLabel *m_label;
    QLabel *m_value;
};

// The live projects' contract, movements and invoicing as a card; a tap opens the project
// commercial breakdown with the card's summaries.
class FinancialStatementSnapshot : public DashboardLinkRow {
    Q_OBJECT

public:
    // What a tap opens; the commercial breakdown unless a test puts another in.
    using OpenBreakdown = std::function<void(QWidget *context, QList<CommercialStatementSummary> summaries)>;
    explicit FinancialStatementSnapshot(OpenBreakdown open = {}, QWidget *parent = nullptr);
    void setInputs(const QList<CommercialStatementSummary> &summaries, double contract, double approved, double pending,
                   bool live);

    const SnapshotFigures &figures() const { return m_figures; }
    QString stateText() const;
    QString note() const;
    FinancialBridgeChart *bridge() const { return m_bridge; }
    FinancialBarLine *invoiced() const { return m_invoiced; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OpenBreakdown m_open;
    QList<CommercialStatementSummary> m_summaries;
    SnapshotFigures m_figures;
    QLabel *m_state;
    QLabel *m_note;
    FinancialBridgeChart *m_bridge;
    FinancialBarLine *m_invoiced;
};

// "Project commercial breakdown": the summaries by status and project name, each row leading to the
// project's commercial screen.
class FinancialBreakdownDialog : public CappedDialogFrame {
    Q_OBJECT

public:
    static constexpr int sourceWidth = 86;
    FinancialBreakdownDialog(QWidget *parent, QList<CommercialStatementSummary> summaries);
    // "Contract: GBP …" and the others, in order.
    QStringList totalTexts() const;
    // The rows built so far (they are built as they scroll into view).
    QList<DashboardLinkRow *> rows() const { return m_rows; }
    BatchedRows *batches() const { return m_batches; } // none without summaries
    // The cell texts of a row: project, contract, approved, pending, potential, source.
    static QStringList rowTexts(const DashboardLinkRow *row);

private:
    QList<QLabel *> m_totals;
    QList<DashboardLinkRow *> m_rows;
    BatchedRows *m_batches = nullptr;
};

// Opens the breakdown over `context` and returns at once.
void showFinancialBreakdownDialog(QWidget *context, QList<CommercialStatementSummary> summaries);

} // namespace pellorin::dashboard
