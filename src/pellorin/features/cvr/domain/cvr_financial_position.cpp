/*
 * Finds the value agreed for one statement, or for the whole project, and measures a forecast
 * final cost against it. fromCommercial fills the struct from the commercial summary, and the
 * profit and margin methods work from that stored value. The CvrRecord overloads take the record's
 * cost in pence and hand it to the pence overloads, which do the arithmetic.
 */
#include "features/cvr/domain/cvr_financial_position.h"

#include "core/values/money.h"

namespace pellorin::cvr {

CvrFinancialPosition CvrFinancialPosition::fromCommercial(const std::optional<StoredCommercialDocument> &document,
                                                          const QString &statementId, const Project &project) {
    const CommercialStatementSummary summary = commercialSummaryOf(project, document);
    if (statementId == cvrCombinedStatementId) {
        return {QStringLiteral("Combined project"), summary.contractSum + summary.approvedMovement,
                summary.pendingMovement};
    }
    for (const CommercialNamedStatementSummary &statement : summary.statements) {
        if (statement.id == statementId) {
            return {statement.name, statement.approvedFinalAccount(), statement.pendingMovement};
        }
    }
    // Reached when no summary entry has this id. An absent document is read as a
    // default-constructed one, so a name can still be looked up.
    const QList<ProjectFinancialStatement> statements =
        document.value_or(StoredCommercialDocument()).financialStatements(project);
    return {financialStatementName(statements, statementId), 0, 0};
}

qint64 CvrFinancialPosition::currentAgreedValuePence() const { return penceOf(currentAgreedValue); }

double CvrFinancialPosition::forecastProfit(const CvrRecord &record) const {
    return forecastProfit(record.forecastFinalCostPence());
}

double CvrFinancialPosition::forecastProfit(qint64 forecastFinalCostPence) const {
    return double(currentAgreedValuePence() - forecastFinalCostPence) / 100;
}

double CvrFinancialPosition::forecastMargin(const CvrRecord &record) const {
    return forecastMargin(record.forecastFinalCostPence());
}

double CvrFinancialPosition::forecastMargin(qint64 forecastFinalCostPence) const {
    const qint64 agreed = currentAgreedValuePence();
    if (agreed == 0) {
        return 0;
    }
    // With 200000 pence agreed and 150000 forecast this is 50000 / 200000 * 100 = 25; a cost above
    // a positive agreed value gives a negative margin.
    return double(agreed - forecastFinalCostPence) / double(agreed) * 100;
}

} // namespace pellorin::cvr
