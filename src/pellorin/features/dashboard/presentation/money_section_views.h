#pragma once

#include "features/dashboard/domain/reporting_period_rows.h"
#include "core/theme/dashboard_palette.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;

// The small views the dashboard's money sections are composed of: a section heading, a row of
// figure tiles, the CVR outgoings table and the money cell of the breakdown tables.
namespace pellorin::dashboard {

class DashboardCardGrid;

// The accent of a headline tile: violet when its label speaks of profit or margin, else teal.
inline constexpr QRgb profitAccent = dashboardpalette::profit;
inline constexpr QRgb incomeAccent = dashboardpalette::income;
QColor headlineAccent(const QString &label);

// How many tiles stand in a row of figures at `width`: up to six from 1100 pixels, three from 850,
// else two; fewer items share the whole width between them.
int flowColumns(int width, qsizetype items);
inline constexpr int flowSpacing = 10;

// The text of an outgoings amount cell: "Not set" for nothing, else the exact amount.
QString outgoingsCellText(double amount);

// A breakdown money cell's text: signed ("+GBP 5.00", "GBP 0.00") or plain ("Not set" for 0).
QString breakdownMoneyText(double amount, bool signedAmount);

// The name column of the outgoings table is this many times as wide as each amount column (tenths).
inline constexpr int outgoingsNameStretch = 22;
inline constexpr int outgoingsAmountStretch = 10;

// One figure of a row of tiles: its label, the value as shown and a material symbol.
struct FinancialFlowItem {
    QString label;
    QString value;
    QString symbol;
};

// A section heading: a short bar in the section's colour beside the title and, under it, the
// subtitle.
class FinancialFlowHeading : public QWidget {
    Q_OBJECT

public:
    FinancialFlowHeading(const QString &title, const QString &subtitle, const QColor &colour,
                         QWidget *parent = nullptr);
    QString title() const;
    QString subtitle() const;
    QColor colour() const { return m_colour; }

private:
    QColor m_colour;
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A headline figure: the label above the value (one line, cut with an ellipsis) beside its icon in
// an icon tile of the label's accent.
class FinancialHeadlineTile : public QWidget {
    Q_OBJECT

public:
    FinancialHeadlineTile(const QString &label, const QString &value, const QString &symbol, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;
    // A new value in the same tile; the same value leaves the tile untouched.
    void setValue(const QString &value);
    QColor accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    ElidingLabel *m_label;
    ElidingLabel *m_value;
};

// A period figure in the light look whatever the app's theme: the icon in a teal tile, the label
// and the value (one line, cut with an ellipsis).
class PeriodMetricTile : public QWidget {
    Q_OBJECT

public:
    PeriodMetricTile(const QString &label, const QString &value, const QString &symbol, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;
    // A new value in the same tile; the same value leaves the tile untouched.
    void setValue(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidingLabel *m_label;
    ElidingLabel *m_value;
};

// A row of equal tiles ten pixels apart; headline tiles or period tiles.
class FinancialFlowMetrics : public QWidget {
    Q_OBJECT

public:
    FinancialFlowMetrics(bool headline, const QList<FinancialFlowItem> &items, QWidget *parent = nullptr);
    bool headline() const { return m_headline; }
    DashboardCardGrid *grid() const { return m_grid; }
    // The tiles in item order (FinancialHeadlineTile or PeriodMetricTile).
    QList<QWidget *> tiles() const { return m_tiles; }
    // New values for the tiles, in item order; the tiles stay and only changed values are set.
    void setValues(const QStringList &values);

private:
    bool m_headline;
    DashboardCardGrid *m_grid;
    QList<QWidget *> m_tiles;
};

// A heading cell of the outgoings table: white bold text on the table's dark header row.
class FinancialTableHeader : public QLabel {
    Q_OBJECT

public:
    FinancialTableHeader(const QString &text, bool alignRight, QWidget *parent = nullptr);
};

// The CVR outgoings of a period: one row per section with its paid, pending and forecast amounts and
// a closing total row; a note instead when there are no sections.
class FinancialOutgoingsTable : public QWidget {
    Q_OBJECT

public:
    explicit FinancialOutgoingsTable(const QList<PeriodCvrSectionTotal> &sections, QWidget *parent = nullptr);
    // New sections for the same table: the cells of rows it already has take the new texts (only
    // those that differ are set); rows are added or removed only when the number of sections changes.
    void setSections(const QList<PeriodCvrSectionTotal> &sections);
    // The texts of each row as shown, header first and the totals last (empty without sections).
    QList<QStringList> rowTexts() const { return m_rows; }
    bool empty() const { return m_rows.isEmpty(); }

private:
    static QStringList outgoingsHeadings();
    void makeHeaderAndBody();
    void setRowCount(qsizetype sections);

    QList<QStringList> m_rows;
    QLabel *m_none;
    QWidget *m_header = nullptr; // with m_body and m_grid, made with the first sections
    QWidget *m_body = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QList<ElidingLabel *>> m_cells; // one list of four per section, then the totals
};

// A money cell of a breakdown row: signed or plain, one line cut with an ellipsis.
class BreakdownMoneyCell : public ElidingLabel {
    Q_OBJECT

public:
    BreakdownMoneyCell(double amount, bool signedAmount, QWidget *parent = nullptr);
};

} // namespace pellorin::dashboard
