/*
 * Turns a CVR record, the commercial document and the programme's progress into the figures and
 * tiles the page shows. The first two deriveCvrFigures overloads read the programme state and the
 * document and pass inward to the last one, which does the work. There an open record gets live
 * variations and refreshed accruals, while a closed one is read with its snapshot values. Totals
 * are added in whole pence and divided by 100 at the end. The result feeds cvrLineContextOf for
 * the rows and cvrMetrics for the tiles; the margin helpers work on plain numbers and text.
 */
#include "features/cvr/presentation/cvr_page/cvr_derived_figures.h"

#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include <QHash>

#include <cmath>

namespace pellorin::cvr {

namespace {

// Starts from the variations allocated by line id and adds, for subcontractor lines, the
// unallocated ones filed under the trade that the line's description normalises to. A line with
// two allocated variations and a trade group of three ends with five. The document's own map stays
// as it was, because byLine is an implicitly shared copy that detaches on the first write.
QMap<QString, QList<CvrApprovedVariationSource>> liveApprovedByLine(const CvrRecord &record,
                                                                    const CvrDocumentFigures &document) {
    QMap<QString, QList<CvrApprovedVariationSource>> byLine = document.allocatedByLine;
    for (const CvrCostLine &line : record.lines) {
        if (line.section != CvrSection::subcontractors) {
            continue;
        }
        const auto group = document.byTrade.constFind(normaliseCvrTrade(line.description));
        if (group == document.byTrade.constEnd() || group->isEmpty()) {
            continue;
        }
        // A line with nothing allocated shares its trade's list, so that a refresh builds no copies
        // and the next refresh finds it unchanged at a glance.
        const auto allocated = byLine.find(line.id);
        if (allocated == byLine.end()) {
            byLine.insert(line.id, *group);
        } else {
            allocated->append(*group);
        }
    }
    return byLine;
}

// A closed record keeps one amount per line, so each becomes a single source whose key joins the
// period ending and the line id. Code that walks approvedVariationsByLine can then treat open and
// closed records alike.
QMap<QString, QList<CvrApprovedVariationSource>> snapshotApprovedByLine(const CvrRecord &record) {
    QMap<QString, QList<CvrApprovedVariationSource>> byLine;
    const QString ending = record.periodEnding.toString(Qt::ISODate);
    for (auto it = record.snapshotApprovedClientVariationsByLineId.constBegin();
         it != record.snapshotApprovedClientVariationsByLineId.constEnd(); ++it) {
        CvrApprovedVariationSource source;
        source.sourceKey = QStringLiteral("closed:") + ending + QLatin1Char(':') + it.key();
        source.description = QStringLiteral("Approved variations at period close");
        source.bqRef = QStringLiteral("CLOSED PERIOD");
        // Without a valid closing time the source keeps its default date; its amount still counts.
        if (record.closedAt && record.closedAt->isValid()) {
            source.date = record.closedAt->toDateTime();
        }
        source.amount = it.value();
        source.cvrLineId = it.key();
        source.costed = true;
        byLine[it.key()].append(source);
    }
    return byLine;
}

} // namespace

// The sign of the adjusted profit decides, with no tolerance: 5,000 with an adjustment of -5,000
// is amber, and a penny either side of that is green or red.
CvrRag cvrRagOf(double forecastProfit, double riskOpportunityAdjustment) {
    const double status = forecastProfit + riskOpportunityAdjustment;
    if (std::isnan(status)) {
        return CvrRag::red;
    }
    if (status > 0) {
        return CvrRag::green;
    }
    return status == 0 ? CvrRag::amber : CvrRag::red;
}

// A difference of 0.004 is matched, 0.005 is still to allocate and -12.50 is exceeded. The
// tolerance absorbs floating-point residue that is too small to show as a penny.
CvrIncomeMatch cvrIncomeMatchOf(double incomeDifference) {
    if (std::abs(incomeDifference) < 0.005) {
        return CvrIncomeMatch::matched;
    }
    return incomeDifference > 0 ? CvrIncomeMatch::stillToAllocate : CvrIncomeMatch::exceeded;
}

// Amounts become pence one by one before they are added, so 0.10 and 0.20 make 10 + 20 = 30 pence
// and none of the drift of adding doubles builds up. A line whose list is empty still appears in
// the result, with 0.
QMap<QString, double> CvrDerivedFigures::approvedVariationTotalsByLine() const {
    QMap<QString, double> totals;
    for (auto it = approvedVariationsByLine.constBegin(); it != approvedVariationsByLine.constEnd(); ++it) {
        qint64 pence = 0;
        for (const CvrApprovedVariationSource &source : it.value()) {
            pence += penceOf(source.amount);
        }
        totals.insert(it.key(), double(pence) / 100);
    }
    return totals;
}

CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const StoredCommercialDocument &document,
                                   const std::optional<QString> &programmeStateJson, const Project &project) {
    return deriveCvrFigures(record, document, programmeTradeProgressFromState(programmeStateJson), project);
}

CvrDocumentFigures cvrDocumentFigures(const StoredCommercialDocument &document, const QString &statementId,
                                      const Project &project) {
    CvrDocumentFigures out;
    out.statementId = statementId;
    for (const CvrApprovedVariationSource &source : document.approvedVariationSources(statementId)) {
        // A line id that is present but empty counts as unallocated; otherwise the variation would
        // be filed under an empty id instead of its trade.
        if (source.cvrLineId && !source.cvrLineId->isEmpty()) {
            out.allocatedByLine[*source.cvrLineId].append(source);
        } else {
            out.byTrade[normaliseCvrTrade(source.trade)].append(source);
        }
    }
    out.position = CvrFinancialPosition::fromCommercial(document, statementId, project);
    out.approvedVariationMovement = document.approvedVariationMovement(statementId);
    out.pendingVariationMovement = document.pendingVariationMovement(statementId);
    return out;
}

CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const StoredCommercialDocument &document,
                                   const QMap<QString, double> &progressByTrade, const Project &project) {
    return deriveCvrFigures(record, cvrDocumentFigures(document, record.financialStatementId, project),
                            progressByTrade);
}

// The document figures must have been read for record.financialStatementId, as the overload above
// does; the two ids are not compared here.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const CvrDocumentFigures &document,
                                   const QMap<QString, double> &progressByTrade) {
    CvrDerivedFigures out;
    const bool open = !record.isClosed();
    out.progressByTrade = progressByTrade;
    out.approvedVariationsByLine = open ? liveApprovedByLine(record, document) : snapshotApprovedByLine(record);
    // This step writes to the record and has to come before the cost loop, which adds up the
    // refreshed costs. A closed record is skipped, so its stored costs stay as they were.
    if (open) {
        applyAutomaticCvrAccruals(record, out.progressByTrade);
    }
    out.position = document.position;
    // Snapshot values replace the live ones before the position is asked for profit and margin, so
    // both are worked out from the closed period's position. A value that the snapshot lacks falls
    // back to the live document's.
    if (!open) {
        out.position.statementName = record.snapshotStatementName.value_or(out.position.statementName);
        out.position.currentAgreedValue = record.snapshotCurrentAgreedValue.value_or(out.position.currentAgreedValue);
        out.position.pendingMovement = record.snapshotPendingMovement.value_or(out.position.pendingMovement);
    }
    qint64 incomePence = 0;
    qint64 finalCostPence = 0;
    for (const CvrCostLine *line : record.activeLines()) {
        // Income is client value, manual variations, transfers and credited variations. With
        // 1,000.00, 50.00, -20.00 and one approved variation of 25.00, that is 100000 + 5000 -
        // 2000 + 2500 = 105500 pence, or 1,055.00.
        incomePence += line->clientValuePence() + line->manualClientVariationsPence() + line->incomeTransferPence();
        // Read in place: a copy of the list walked for writing would be copied whole first.
        if (const auto credited = out.approvedVariationsByLine.constFind(line->id);
            credited != out.approvedVariationsByLine.constEnd()) {
            for (const CvrApprovedVariationSource &source : *credited) {
                incomePence += penceOf(source.amount);
            }
        }
        finalCostPence += line->forecastFinalCostPence();
    }
    out.clientIncomeTotal = double(incomePence) / 100;
    out.forecastFinalCost = double(finalCostPence) / 100;
    out.forecastProfit = out.position.forecastProfit(finalCostPence);
    out.forecastMargin = out.position.forecastMargin(finalCostPence);
    // For a closed record, a missing approved total reads as 0, whereas a missing pending total
    // falls back to the position's figure.
    out.approvedVariationTotal =
        open ? document.approvedVariationMovement : record.snapshotApprovedVariationTotal.value_or(0);
    out.pendingVariationTotal = open ? document.pendingVariationMovement
                                     : record.snapshotPendingMovement.value_or(out.position.pendingMovement);
    // The sign matters to cvrIncomeMatchOf: 1,200.00 agreed less 1,055.00 of income leaves 145.00
    // still to allocate, and a negative result means that the rows hold more than was agreed.
    out.incomeDifference = out.position.currentAgreedValue - out.clientIncomeTotal;
    out.incomeMatch = cvrIncomeMatchOf(out.incomeDifference);
    // The adjustment for risks and opportunities enters the status but not the profit itself, so a
    // forecast profit of 2,000 with an adjustment of -3,000 shows as a positive figure in red.
    out.rag = cvrRagOf(out.forecastProfit, record.riskOpportunityAdjustment());
    out.costedVariationSourceKeys = cvrCostedVariationSourceKeys(record);
    out.postingsByLine = cvrLinePostings(record);
    return out;
}

// Lookups by line id answer an empty value for a line that has no entry, so a line without
// variations or postings needs no special case. Progress is left unset outside the subcontractors
// section.
CvrLineContext cvrLineContextOf(const CvrCostLine &line, const CvrDerivedFigures &figures) {
    CvrLineContext context;
    if (line.section == CvrSection::subcontractors) {
        context.progress = cvrProgrammeProgressForLine(line, figures.progressByTrade);
    }
    context.credited = figures.approvedVariationsByLine.value(line.id);
    if (!context.credited.isEmpty()) {
        context.uncosted = uncostedApprovedVariations(context.credited, figures.costedVariationSourceKeys);
    }
    context.postings = figures.postingsByLine.value(line.id);
    return context;
}

// These are the four members that cvrLineContextOf reads. If a context comes to depend on another
// figure, that figure has to be compared here too, or a change in it would go unnoticed.
bool sameCvrLineContexts(const CvrDerivedFigures &a, const CvrDerivedFigures &b) {
    return a.progressByTrade == b.progressByTrade && a.approvedVariationsByLine == b.approvedVariationsByLine &&
           a.costedVariationSourceKeys == b.costedVariationSourceKeys && a.postingsByLine == b.postingsByLine;
}

// The order of the tiles carries meaning: CvrMetricGrid colours a tile with the fixed accent by
// its place in this list, so moving or inserting one changes those colours. The difference and the
// two profit tiles bring an accent of their own, and the last one also asks for the status dot.
QList<CvrMetric> cvrMetrics(const CvrDerivedFigures &f) {
    using Accent = CvrMetric::Accent;
    const Accent status = f.rag == CvrRag::green   ? Accent::good
                          : f.rag == CvrRag::amber ? Accent::caution
                                                   : Accent::bad;
    const QString margin = formatDecimal(f.forecastMargin, 1, false);
    CvrMetric difference{QStringLiteral("Income difference"),
                         cvrMoney(f.incomeDifference),
                         {},
                         QStringLiteral("compare_arrows"),
                         Accent::good};
    switch (f.incomeMatch) {
    case CvrIncomeMatch::matched: difference.caption = QStringLiteral("CVR income matches the agreed value"); break;
    case CvrIncomeMatch::stillToAllocate:
        difference.caption = QStringLiteral("Still to allocate to CVR rows");
        difference.accent = Accent::caution;
        break;
    case CvrIncomeMatch::exceeded:
        difference.caption = QStringLiteral("CVR rows exceed the agreed value");
        difference.accent = Accent::bad;
        break;
    }
    return {
        {QStringLiteral("Current agreed value"), cvrMoney(f.position.currentAgreedValue),
         QStringLiteral("Approved income only"), QStringLiteral("account_balance")},
        {QStringLiteral("CVR client income"), cvrMoney(f.clientIncomeTotal),
         QStringLiteral("Total allocated across active CVR rows"), QStringLiteral("payments")},
        difference,
        {QStringLiteral("Approved variations"), cvrMoney(f.approvedVariationTotal),
         QStringLiteral("All approved client variations in the selected Financial Statement"),
         QStringLiteral("task_alt")},
        {QStringLiteral("Pending variations"), cvrMoney(f.pendingVariationTotal),
         QStringLiteral("Excluded from reported profit"), QStringLiteral("hourglass_empty")},
        {QStringLiteral("Forecast final cost"), cvrMoney(f.forecastFinalCost),
         QStringLiteral("Costs to date, accruals and remaining forecast"), QStringLiteral("request_quote")},
        {QStringLiteral("Forecast profit"), cvrMoney(f.forecastProfit),
         QStringLiteral("Margin ") + margin + QStringLiteral("% · before risks and opportunities"),
         QStringLiteral("trending_up"), status},
        {QStringLiteral("Overall profit %"), margin + QLatin1Char('%'),
         QStringLiteral("Forecast profit divided by the current agreed contract value"), QStringLiteral("insights"),
         status, true},
    };
}

std::optional<double> readCvrProposedMargin(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < -100 || value > 100) {
        return std::nullopt;
    }
    return value;
}

// Zeros are trimmed only behind a decimal point, so "12.50" becomes "12.5" and "10.00" becomes
// "10", while a text of "100" would keep its zeros. A tiny negative that ends up as "-0" is shown
// as "0".
QString cvrProposedMarginText(double percent) {
    QString text = formatDecimal(percent, 2, false);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString cvrForecastMarginText(double margin) {
    return QStringLiteral("Forecast margin: ") + formatDecimal(margin, 1, false) + QLatin1Char('%');
}

// Equal margins count as ahead. The side is decided on the unrounded values, so 9.96 against 10
// reads as 0.0 percentage points below.
CvrMarginGap cvrMarginGap(double margin, double proposedMargin) {
    const bool ahead = margin >= proposedMargin;
    return {formatDecimal(std::abs(margin - proposedMargin), 1, false) + QStringLiteral(" percentage points ") +
                (ahead ? QStringLiteral("ahead of") : QStringLiteral("below")) + QStringLiteral(" proposed"),
            ahead};
}

} // namespace pellorin::cvr
