/*
 * Brings a CVR record into step with the programme, the commercial document and the labour model,
 * then works out each line's accrual and forecast to complete. The functions hold no state: they
 * read the sources passed in and write to the record passed in. Trades from different sources meet
 * through one normalised key, which both merges their spellings and finds a line's progress. The
 * accruals come last in the full sync, because they loop over the lines as the two source syncs
 * leave them.
 */
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"

#include "core/values/money.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "features/cvr/domain/cvr_postings.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/commercial/domain/cvr_sync.h"
#include "model/labour/domain/labour_cvr_sources.h"

#include <QHash>

#include <algorithm>

namespace pellorin::cvr {

QStringList cvrSourceTrades(const std::optional<QString> &programmeStateJson, const StoredCommercialDocument &document,
                            const QString &statementId) {
    QHash<QString, QString> byKey;
    for (const QString &trade : programmeTradesFromState(programmeStateJson)) {
        byKey.insert(normaliseCvrTrade(trade), trade);
    }
    for (const CvrApprovedVariationSource &source : document.approvedVariationSources(statementId)) {
        const QString key = normaliseCvrTrade(source.trade);
        // A programme spelling wins over a variation's: with the same key already present, the
        // variation's text is dropped.
        if (!byKey.contains(key)) {
            byKey.insert(key, source.trade);
        }
    }
    // A hash gives its values in no fixed order, so the sort is what makes the result repeatable;
    // texts that differ only in case are ordered by their exact text.
    QStringList trades = byKey.values();
    std::stable_sort(trades.begin(), trades.end(), [](const QString &a, const QString &b) {
        const QString lowerA = a.toLower();
        const QString lowerB = b.toLower();
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
    return trades;
}

std::optional<double> cvrProgrammeProgressForLine(const CvrCostLine &line,
                                                  const QMap<QString, double> &progressByTrade) {
    if (line.section != CvrSection::subcontractors) {
        return std::nullopt;
    }
    const QString tradePrefix = QStringLiteral("trade:");
    // A source key "trade:roofing" looks up "roofing" whatever the description now says.
    const QString key = line.sourceKey && line.sourceKey->startsWith(tradePrefix)
                            ? line.sourceKey->mid(tradePrefix.size())
                            : normaliseCvrTrade(line.description);
    const auto found = progressByTrade.constFind(key);
    return found == progressByTrade.constEnd() ? std::nullopt : std::optional<double>(*found);
}

// The accrual is settled first, so the forecast is suggested from the line with its new accrual.
// Without a progress the accrual and its override flag stay as they are.
void applyCvrWorkCompletedForecast(CvrCostLine &line, std::optional<double> progress) {
    if (progress) {
        const double suggestion = suggestedCvrAccrual(line, *progress);
        if (!line.accrualManualOverride) {
            line.accruedCost = suggestion;
        } else if (line.accruedCostPence() == 0 && penceOf(suggestion) != 0) {
            // With an override of 0 and a suggestion of 250.00, the line takes 250.00 and is
            // automatic again; an override of 100.00 would stay.
            line.accruedCost = suggestion;
            line.accrualManualOverride = false;
        }
    }
    const double forecast = suggestedCvrForecastToComplete(line);
    if (!line.forecastManualOverride) {
        line.forecastToComplete = forecast;
    } else if (line.forecastToCompletePence() == 0 && penceOf(forecast) >= 1) {
        // Here the suggestion must be at least one penny, so a negative forecast does not displace
        // a typed zero, whereas a negative accrual does.
        line.forecastToComplete = forecast;
        line.forecastManualOverride = false;
    }
}

void applyAutomaticCvrAccruals(CvrRecord &record, const QMap<QString, double> &progressByTrade) {
    for (CvrCostLine &line : record.lines) {
        // A line with no progress is still passed on, as its forecast is refreshed all the same.
        applyCvrWorkCompletedForecast(line, cvrProgrammeProgressForLine(line, progressByTrade));
    }
}

void syncCvrCommercialSources(CvrRecord &record, const QString &statementId,
                              const std::optional<QString> &programmeStateJson,
                              const StoredCommercialDocument &document) {
    CvrSourceSyncOptions options;
    options.subcontractorOrderValues = document.procurementOrderValues();
    options.procurementScheduleTrades = document.procurementTradeKeys();
    options.excludedProcurementTrades = document.procurementExcludedTrades();
    syncCvrSources(cvrSourceTrades(programmeStateJson, document, statementId), document.provisionalSources(statementId),
                   record, options);
}

void syncCvrRecordFully(CvrRecord &record, const QString &statementId, const std::optional<QString> &programmeStateJson,
                        const StoredCommercialDocument &document, const ProjectLabourModel &labour,
                        const QList<QDate> &weeks, const QDate &today) {
    syncCvrCommercialSources(record, statementId, programmeStateJson, document);
    syncCvrLabourSources(labourCvrSources(labour, statementId, weeks, today), record);
    applyAutomaticCvrAccruals(record, programmeTradeProgressFromState(programmeStateJson));
}

} // namespace pellorin::cvr
