/*
 * Works out, from a CVR record, the texts, amounts and colours that the risk panel and the cost
 * reconciliation panel show. Nothing is kept between calls, so a changed record means calling
 * again. The risk figures go through two steps: cvrRiskTotals gathers them and cvrRiskTotalBoxes
 * turns them into labelled boxes. The posting histories share one row type and look line names up
 * in the record as it stands now.
 */
#include "features/cvr/presentation/cvr_page/cvr_panel_rules.h"

#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include <QDateTime>

#include <cmath>

namespace pellorin::cvr {

namespace {

// The sign is put in front of the formatted magnitude, so -250 becomes "-" followed by
// cvrMoney(250). Zero takes the plus sign.
QString cvrSignedMoney(double pounds) {
    return (pounds >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + cvrMoney(std::abs(pounds));
}

// The day is the one on this computer's clock: with the clock an hour ahead of UTC, an entry made
// at 23:30 UTC is posted on the next day. An invalid instant gives a null date.
QDate cvrPostedDay(const Instant &created) {
    return created.isValid() ? created.toDateTime().toLocalTime().date() : QDate();
}

// "from → to", then " · note" when there is one.
QString cvrTransferText(const CvrRecord &record, const CvrTransfer &transfer) {
    QString text = cvrPostingLineName(record, transfer.fromLineId) + QStringLiteral(" → ") +
                   cvrPostingLineName(record, transfer.toLineId);
    if (!transfer.note.isEmpty()) {
        text += QStringLiteral(" · ") + transfer.note;
    }
    return text;
}

QList<CvrPostingRow> cvrTransferHistory(const CvrRecord &record, const QList<CvrTransfer> &transfers,
                                        CvrPostingRow::Kind kind) {
    QList<CvrPostingRow> rows;
    // The end of the list is taken as the newest entry, so eight transfers give rows for indexes 7
    // down to 2. The index is signed: an empty list starts at -1 and the loop never runs.
    for (qsizetype i = transfers.size() - 1; i >= 0 && rows.size() < cvrPostingHistoryLength; --i) {
        const CvrTransfer &transfer = transfers.at(i);
        rows.append(CvrPostingRow{kind, transfer.id, cvrTransferText(record, transfer), transfer.amount,
                                  cvrPostedDay(transfer.createdAt), false});
    }
    return rows;
}

} // namespace

// With a forecast profit of 10,000, a net difference of -2,000 and an agreed value of 100,000, the
// potential profit is 8,000 and the potential margin 8 percent.
CvrRiskTotals cvrRiskTotals(const CvrRecord &record, double forecastProfit, double currentAgreedValue) {
    CvrRiskTotals totals;
    totals.forecastProfit = forecastProfit;
    totals.risks = record.riskValue();
    totals.opportunities = record.opportunityValue();
    totals.netDifference = record.riskOpportunityAdjustment();
    totals.potentialProfit = forecastProfit + totals.netDifference;
    totals.potentialMargin = currentAgreedValue == 0 ? 0 : totals.potentialProfit / currentAgreedValue * 100;
    return totals;
}

QString cvrRiskSummaryLine(const CvrRecord &record) {
    const qsizetype count = record.risksAndOpportunities.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" · risk ") + cvrMoney(record.riskValue()) + QStringLiteral(" · opportunity ") +
           cvrMoney(record.opportunityValue());
}

QList<CvrTotalBox> cvrRiskTotalBoxes(const CvrRiskTotals &totals) {
    using Colour = CvrTotalBox::Colour;
    // Zero counts as good, both here and for the potential profit.
    const Colour net = totals.netDifference >= 0 ? Colour::good : Colour::bad;
    const Colour potential = totals.potentialProfit >= 0 ? Colour::good : Colour::bad;
    // The minus and plus before risks and opportunities are fixed text, so they show even when the
    // total is zero. Only the net difference takes its sign from its value.
    return {
        {QStringLiteral("Forecast profit"), cvrMoney(totals.forecastProfit), Colour::blue, false},
        {QStringLiteral("Less risks"), QStringLiteral("-") + cvrMoney(totals.risks), Colour::bad, false},
        {QStringLiteral("Add opportunities"), QStringLiteral("+") + cvrMoney(totals.opportunities), Colour::good,
         false},
        {QStringLiteral("Net difference"), cvrSignedMoney(totals.netDifference), net, false},
        {QStringLiteral("Potential profit"), cvrMoney(totals.potentialProfit), potential, true},
        {QStringLiteral("Potential margin"), QString::number(totals.potentialMargin, 'f', 1) + QStringLiteral("%"),
         potential, true},
    };
}

QString cvrCostSummaryLine(const CvrRecord &record) {
    // Each total is one pass over the lines: the variance reuses the two it is made of.
    const qint64 budget = record.revisedBudgetPence();
    const qint64 forecast = record.forecastFinalCostPence();
    // The variance is subtracted in whole pence and turned into pounds last: 1,250,000 less
    // 1,300,000 is -50,000 pence, shown as minus 500 pounds. A forecast above the budget is
    // therefore negative.
    return QStringLiteral("Budget ") + cvrMoney(double(budget) / 100) + QStringLiteral(" · costs ") +
           cvrMoney(record.actualCost()) + QStringLiteral(" · forecast ") + cvrMoney(double(forecast) / 100) +
           QStringLiteral(" · variance ") + cvrMoney(double(budget - forecast) / 100);
}

QList<CvrCostTile> cvrCostTiles(const CvrRecord &record) {
    using Accent = CvrCostTile::Accent;
    // The variance tile picks its accent from the pence figure, not the pounds shown, so rounding
    // in a double cannot tip the sign. A variance of exactly zero is good.
    return {
        {QStringLiteral("Baseline cost budget"), record.originalBudget(), Accent::violet},
        {QStringLiteral("Revised cost budget"), record.revisedBudget(), Accent::blue},
        {QStringLiteral("Costs entered"), record.actualCost(), Accent::rose},
        {QStringLiteral("Accruals"), record.accruedCost(), Accent::orange},
        {QStringLiteral("Cost to complete"), record.forecastToComplete(), Accent::sky},
        {QStringLiteral("Cost variance"), record.costVariance(),
         record.costVariancePence() >= 0 ? Accent::good : Accent::bad},
    };
}

// The widest limit is tested first and each limit belongs to the larger count: 1450 gives six
// tiles, 1449 gives four.
int cvrCostTilesPerRow(int width) {
    if (width >= 1450) {
        return 6;
    }
    if (width >= 900) {
        return 4;
    }
    if (width >= 700) {
        return 3;
    }
    return 1;
}

double cvrCostTileWidth(int width) {
    const int perRow = cvrCostTilesPerRow(width);
    // A row has one gap fewer than it has tiles. At a width of 930 there are four tiles and three
    // gaps of 10, which leaves 900 and makes each tile 225 wide. The result is a double so that an
    // uneven split keeps its fraction.
    return double(width - (perRow - 1) * cvrCostTileGap) / perRow;
}

QList<CvrPostingRow> cvrBudgetTransferHistory(const CvrRecord &record) {
    return cvrTransferHistory(record, record.transfers, CvrPostingRow::Kind::budgetTransfer);
}

QList<CvrPostingRow> cvrIncomeTransferHistory(const CvrRecord &record) {
    return cvrTransferHistory(record, record.incomeTransfers, CvrPostingRow::Kind::incomeTransfer);
}

QList<CvrPostingRow> cvrContraChargeHistory(const CvrRecord &record) {
    QList<CvrPostingRow> rows;
    const QList<CvrContraCharge> &charges = record.contraCharges;
    // The same walk from the end as for transfers, with the same limit on rows.
    for (qsizetype i = charges.size() - 1; i >= 0 && rows.size() < cvrPostingHistoryLength; --i) {
        const CvrContraCharge &charge = charges.at(i);
        // The flag sets both the word in the text and the row's pending field. Any status other
        // than pending reads "agreed".
        const bool pending = charge.status == CvrContraChargeStatus::pending;
        QString text = cvrPostingLineName(record, charge.responsibleLineId) + QStringLiteral(" pays ") +
                       cvrPostingLineName(record, charge.affectedLineId) + QStringLiteral(" · ") +
                       (pending ? QStringLiteral("pending") : QStringLiteral("agreed"));
        if (!charge.note.isEmpty()) {
            text += QStringLiteral(" · ") + charge.note;
        }
        rows.append(CvrPostingRow{CvrPostingRow::Kind::contraCharge, charge.id, text, charge.amount,
                                  cvrPostedDay(charge.createdAt), pending});
    }
    return rows;
}

// History entries hold only line ids, so an entry can outlast its line. The fallback text keeps
// such a row in the history with its amount and date.
QString cvrPostingLineName(const CvrRecord &record, const QString &lineId) {
    for (const CvrCostLine &line : record.lines) {
        if (line.id == lineId) {
            return line.description;
        }
    }
    return QStringLiteral("Removed line");
}

} // namespace pellorin::cvr
