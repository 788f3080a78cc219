#pragma once

#include "model/commercial/domain/cvr_record.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::cvr {

// What the risks and opportunities panel and the cost reconciliation panel show, worked out from
// the working record alone. Pure: the panels paint these and change nothing.

// The risk and opportunity totals against the forecast, pounds; the margin in percent.
struct CvrRiskTotals {
    double forecastProfit = 0;
    double risks = 0;
    double opportunities = 0;
    double netDifference = 0;
    double potentialProfit = 0;
    // 0 when the agreed value is 0.
    double potentialMargin = 0;
};
CvrRiskTotals cvrRiskTotals(const CvrRecord &record, double forecastProfit, double currentAgreedValue);

// "2 items · risk £3,000.00 · opportunity £1,000.00".
QString cvrRiskSummaryLine(const CvrRecord &record);

// One box of the totals bar. A plain box shows its colour in its border only; an emphasised one
// also in its fill and value.
struct CvrTotalBox {
    enum class Colour { blue, good, bad };
    QString label;
    QString text;
    Colour colour = Colour::blue;
    bool emphasised = false;
};
QList<CvrTotalBox> cvrRiskTotalBoxes(const CvrRiskTotals &totals);
inline constexpr int cvrPlainTotalBoxWidth = 145;
inline constexpr int cvrEmphasisedTotalBoxWidth = 165;

// "Budget £… · costs £… · forecast £… · variance £…".
QString cvrCostSummaryLine(const CvrRecord &record);

// One cost figure tile, in the panel's order.
struct CvrCostTile {
    enum class Accent { violet, blue, rose, orange, sky, good, bad };
    QString label;
    double amount = 0;
    Accent accent = Accent::violet;
};
QList<CvrCostTile> cvrCostTiles(const CvrRecord &record);
// Tiles per row at an available width: six from 1450, four from 900, three from 700, else one.
int cvrCostTilesPerRow(int width);
// The width of one tile so that a row fills `width` with the tiles 10 apart.
double cvrCostTileWidth(int width);
inline constexpr int cvrCostTileGap = 10;

// One row of a posting history: the newest six of a list, newest first.
struct CvrPostingRow {
    enum class Kind { budgetTransfer, incomeTransfer, contraCharge };
    Kind kind = Kind::budgetTransfer;
    QString entryId;
    QString text;
    double amount = 0;
    QDate posted;
    // Contra-charges only: pending rows carry "Mark agreed".
    bool pending = false;
};
inline constexpr int cvrPostingHistoryLength = 6;
QList<CvrPostingRow> cvrBudgetTransferHistory(const CvrRecord &record);
QList<CvrPostingRow> cvrIncomeTransferHistory(const CvrRecord &record);
QList<CvrPostingRow> cvrContraChargeHistory(const CvrRecord &record);
// The description of the record's first line with that id, else "Removed line".
QString cvrPostingLineName(const CvrRecord &record, const QString &lineId);

} // namespace pellorin::cvr
