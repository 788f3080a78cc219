#pragma once

#include "features/cvr/domain/cvr_financial_position.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_line_figures.h"
#include "model/projects/domain/project.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::cvr {

// The profit status of the forecast profit figures.
enum class CvrRag { green, amber, red };
// Forecast profit plus opportunities less risks: above 0 green, exactly 0 amber, else (also not a
// number) red.
CvrRag cvrRagOf(double forecastProfit, double riskOpportunityAdjustment);

// Whether the CVR rows' client income meets the agreed value (within half a penny).
enum class CvrIncomeMatch { matched, stillToAllocate, exceeded };
// Agreed value less client income: matched below half a penny either way.
CvrIncomeMatch cvrIncomeMatchOf(double incomeDifference);

// What the page reads from the commercial document for one statement: read once per document
// delivered, not on every edit of the record.
struct CvrDocumentFigures {
    QString statementId;
    // The statement's approved variations: those allocated to a line by line id, the rest by
    // normalised trade.
    QMap<QString, QList<CvrApprovedVariationSource>> allocatedByLine;
    QHash<QString, QList<CvrApprovedVariationSource>> byTrade;
    CvrFinancialPosition position;
    double approvedVariationMovement = 0;
    double pendingVariationMovement = 0;
};
CvrDocumentFigures cvrDocumentFigures(const StoredCommercialDocument &document, const QString &statementId,
                                      const Project &project);

// Everything the page shows that follows from the working record, the commercial document and the
// programme: worked out once per refresh, before the views update, never while painting.
struct CvrDerivedFigures {
    QMap<QString, double> progressByTrade;
    // CVR line id -> the approved variations it carries.
    QMap<QString, QList<CvrApprovedVariationSource>> approvedVariationsByLine;
    CvrFinancialPosition position;
    double forecastProfit = 0;
    double forecastMargin = 0; // percent
    double clientIncomeTotal = 0;
    double approvedVariationTotal = 0;
    double pendingVariationTotal = 0;
    double forecastFinalCost = 0;
    double incomeDifference = 0; // agreed value less client income
    CvrIncomeMatch incomeMatch = CvrIncomeMatch::matched;
    CvrRag rag = CvrRag::red;
    QStringList costedVariationSourceKeys;
    // The postings that touch each line (a line none touches is absent).
    QHash<QString, CvrLinePostings> postingsByLine;

    // Line id -> the sum of its approved variations, as a period close freezes it.
    QMap<QString, double> approvedVariationTotalsByLine() const;
};

// For an open record the automatic accruals and forecasts of every line are refreshed first (in
// place); a closed record is read as stored, with its snapshot figures in place of the live ones.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const StoredCommercialDocument &document,
                                   const std::optional<QString> &programmeStateJson, const Project &project);
// The same with the programme's progress by trade already read from its state.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const StoredCommercialDocument &document,
                                   const QMap<QString, double> &progressByTrade, const Project &project);
// The same with the document already read for the record's statement.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const CvrDocumentFigures &document,
                                   const QMap<QString, double> &progressByTrade);

// What the row of `line` shows besides the line itself: a subcontractor line's programme progress,
// the approved variations credited to it and the postings that touch it.
CvrLineContext cvrLineContextOf(const CvrCostLine &line, const CvrDerivedFigures &figures);
// Whether every line reads the same context from `a` as from `b`: the same progress by trade, the
// same variations by line, costed keys and postings.
bool sameCvrLineContexts(const CvrDerivedFigures &a, const CvrDerivedFigures &b);

// One headline figure of the page.
struct CvrMetric {
    QString label;
    QString value;
    QString caption;
    QString icon; // the material symbol the tile shows beside the figure
    enum class Accent { fixed, good, caution, bad } accent = Accent::fixed;
    bool showsRagDot = false;
};
QList<CvrMetric> cvrMetrics(const CvrDerivedFigures &figures);

inline const QString cvrProposedMarginHint = QStringLiteral("Enter a percentage from -100 to 100");
// The proposed margin a typed text stands for: a finite number from -100 to 100, else none.
std::optional<double> readCvrProposedMargin(const QString &text);
// "0.##": up to two decimals, no grouping.
QString cvrProposedMarginText(double percent);
// "Forecast margin: " and the margin with one decimal and "%".
QString cvrForecastMarginText(double margin);
// "2.7 percentage points below proposed"; `ahead` tells the colour.
struct CvrMarginGap {
    QString text;
    bool ahead = false;
};
CvrMarginGap cvrMarginGap(double margin, double proposedMargin);

} // namespace pellorin::cvr
