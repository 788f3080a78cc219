#pragma once

#include "features/cvr/domain/cvr_financial_position.h"
#include "features/cvr/domain/cvr_record.h"
#include "features/cvr/domain/cvr_sources.h"
#include "features/projects/domain/project.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// The profit status of the forecast profit figures.
enum class CvrRag { green, amber, red };
// Forecast profit plus opportunities less risks: above 0 green, exactly 0 amber, else (also not a
// number) red.
CvrRag cvrRagOf(double forecastProfit, double riskOpportunityAdjustment);

// Whether the CVR rows' client income meets the agreed value (within half a penny).
enum class CvrIncomeMatch { matched, stillToAllocate, exceeded };
// Agreed value less client income: matched below half a penny either way.
CvrIncomeMatch cvrIncomeMatchOf(double incomeDifference);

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

    // Line id -> the sum of its approved variations, as a period close freezes it.
    QMap<QString, double> approvedVariationTotalsByLine() const;
};

// For an open record the automatic accruals and forecasts of every line are refreshed first (in
// place); a closed record is read as stored, with its snapshot figures in place of the live ones.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const QJsonObject &document,
                                   const std::optional<QString> &programmeStateJson, const Project &project);
// The same with the programme's progress by trade already read from its state.
CvrDerivedFigures deriveCvrFigures(CvrRecord &record, const QJsonObject &document,
                                   const QMap<QString, double> &progressByTrade, const Project &project);

// One headline figure of the page.
struct CvrMetric {
    QString label;
    QString value;
    QString caption;
    enum class Accent { fixed, good, caution, bad } accent = Accent::fixed;
    bool showsRagDot = false;
};
QList<CvrMetric> cvrMetrics(const CvrDerivedFigures &figures);

inline const QString cvrProposedMarginHint = QStringLiteral("Enter a percentage from -100 to 100");
// The proposed margin a typed text stands for: a finite number from -100 to 100, else none.
std::optional<double> readCvrProposedMargin(const QString &text);
// "0.##": up to two decimals, no grouping.
QString cvrProposedMarginText(double percent);
// "2.7 percentage points below proposed"; `ahead` tells the colour.
struct CvrMarginGap {
    QString text;
    bool ahead = false;
};
CvrMarginGap cvrMarginGap(double margin, double proposedMargin);

} // namespace pellorin
