/*
 * Works out two independent sets of figures for a project review. labourComparison folds planned
 * roles first and recorded entries second into one list of LabourTotals, found through totalsOf,
 * then converts, filters and sorts it. financialPosition reads the commercial text, sums its
 * chosen CVR records and sets them against the contract summary. Both add money as whole pence and
 * change to pounds only when filling the result, so the sums gather no floating-point error.
 */
#include "features/reports/domain/close_out_figures.h"

#include "core/values/money.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <algorithm>

namespace pellorin::reports::close_out_figures {

namespace {

constexpr double defaultHoursPerDay = 8;

// A labour type's running totals; money in pence.
struct LabourTotals {
    QString label;
    qint64 plannedDays = 0;
    double actualDays = 0;
    double plannedHours = 0;
    double actualHours = 0;
    qint64 plannedCostPence = 0;
    qint64 actualCostPence = 0;
};

// Blank names share one row, so their labour still counts.
QString labourLabel(const QString &name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Other labour") : trimmed;
}

// The totals of the label's labour type, made with this label when its type is first met.
LabourTotals &totalsOf(QList<LabourTotals> &totals, QHash<QString, qsizetype> &index, const QString &label) {
    const QString key = normaliseLabourTrade(label);
    const auto found = index.constFind(key);
    if (found != index.constEnd()) {
        return totals[*found];
    }
    // Taken before the append, the size is the new row's index. A position is stored, not a
    // pointer, because append may move the rows; for the same reason a returned reference holds
    // only until the next call.
    index.insert(key, totals.size());
    totals.append(LabourTotals{label});
    return totals.last();
}

double pounds(qint64 pence) { return double(pence) / 100; }

} // namespace

QList<LessonsLabourComparison> labourComparison(const ProjectLabourModel &model) {
    QList<LabourTotals> totals;
    QHash<QString, qsizetype> index;
    for (const LabourRolePlan &role : model.roles) {
        LabourTotals &row = totalsOf(totals, index, labourLabel(role.name));
        const int operativeDays = role.totalOperativeDays();
        row.plannedDays += operativeDays;
        // Without costings there is no rate, so the role adds hours but no cost: 10 operative days
        // give 80 hours.
        if (role.costings.isEmpty()) {
            row.plannedHours += operativeDays * defaultHoursPerDay;
            continue;
        }
        for (auto costing = role.costings.constBegin(); costing != role.costings.constEnd(); ++costing) {
            row.plannedHours += role.commercialOperativeDays(costing.key()) * costing->hoursPerDay;
            row.plannedCostPence += penceOf(role.totalHours(costing.key()) * costing->hourlyRate);
        }
    }
    for (const LabourActualEntry &entry : model.actualEntries) {
        // A sourceRoleId the model does not know gives null, and the entry then falls back to its
        // own trade name and 8 hours a day.
        const LabourRolePlan *role = entry.sourceRoleId ? model.roleById(*entry.sourceRoleId) : nullptr;
        LabourTotals &row = totalsOf(totals, index, labourLabel(role ? role->name : entry.tradeName));
        const double hoursPerDay = role ? role->costing(entry.statementId).hoursPerDay : defaultHoursPerDay;
        // Guards the division; 20 hours at 8 a day add 2.5 days. The hours and cost below are
        // counted either way.
        if (hoursPerDay > 0) {
            row.actualDays += entry.hours / hoursPerDay;
        }
        row.actualHours += entry.hours;
        row.actualCostPence += penceOf(entry.hours * entry.hourlyRate);
    }
    QList<LessonsLabourComparison> rows;
    for (const LabourTotals &row : totals) {
        // A row can exist with all zeros, because totalsOf creates it before anything is added.
        if (row.plannedDays == 0 && row.plannedHours == 0 && row.actualHours == 0 && row.plannedCostPence == 0 &&
            row.actualCostPence == 0) {
            continue;
        }
        LessonsLabourComparison comparison;
        comparison.labourType = row.label;
        comparison.originalDays = int(row.plannedDays);
        comparison.actualDays = row.actualDays;
        comparison.originalHours = row.plannedHours;
        comparison.actualHours = row.actualHours;
        comparison.originalCost = pounds(row.plannedCostPence);
        comparison.costToDate = pounds(row.actualCostPence);
        rows << comparison;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LessonsLabourComparison &a, const LessonsLabourComparison &b) {
        return QString::compare(a.labourType, b.labourType, Qt::CaseSensitive) < 0;
    });
    return rows;
}

std::optional<LessonsFinancialPosition> financialPosition(const Project &project,
                                                          const std::optional<QString> &commercialText) {
    try {
        const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(commercialText);
        if (!document) {
            return std::nullopt;
        }
        const QList<CvrRecord> chosen = document->authoritativeCvrRecords();
        // Summing no records would show zero budgets and costs as if they were real figures.
        if (chosen.isEmpty()) {
            return std::nullopt;
        }
        qint64 originalBudget = 0;
        qint64 currentBudget = 0;
        qint64 costToDate = 0;
        qint64 accruals = 0;
        qint64 forecastFinalCost = 0;
        for (const CvrRecord &record : chosen) {
            originalBudget += record.originalBudgetPence();
            currentBudget += record.revisedBudgetPence();
            costToDate += record.actualCostPence();
            accruals += record.accruedCostPence();
            forecastFinalCost += record.forecastFinalCostPence();
        }
        const CommercialStatementSummary summary = document->summary(project);
        const qint64 contractSum = penceOf(summary.contractSum);
        // Only approved movement enters the current contract, and so profit and margin; pending
        // movement is reported separately.
        const qint64 currentContract = contractSum + penceOf(summary.approvedMovement);
        const qint64 profit = currentContract - forecastFinalCost;
        LessonsFinancialPosition position;
        position.originalContractValue = pounds(contractSum);
        position.currentContractValue = pounds(currentContract);
        position.pendingClientValue = pounds(penceOf(summary.pendingMovement));
        position.originalBudget = pounds(originalBudget);
        position.currentBudget = pounds(currentBudget);
        position.costToDate = pounds(costToDate);
        position.accruals = pounds(accruals);
        position.forecastFinalCost = pounds(forecastFinalCost);
        // Positive when the forecast is under budget: 90,000 against 95,000 gives 5,000.
        position.forecastVariance = pounds(currentBudget - forecastFinalCost);
        position.forecastProfit = pounds(profit);
        // A zero contract cannot be divided by, so its margin is 0. With 100,000 plus 5,000
        // approved and a forecast cost of 94,500, profit is 10,500 and margin 10 percent.
        position.forecastMargin = currentContract == 0 ? 0 : double(profit) / double(currentContract) * 100;
        position.currentValuation = project.currentValuation;
        position.retentionPercentage = project.retentionPercentage;
        position.certifiedPercentage = project.certifiedPercentage;
        return position;
    } catch (const std::exception &) {
        // A document that cannot be read gives no position; the review prints without one.
        return std::nullopt;
    }
}

} // namespace pellorin::reports::close_out_figures
