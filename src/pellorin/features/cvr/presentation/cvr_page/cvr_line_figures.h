#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::cvr {

// What a line row of the CVR grid shows, worked out in whole pence from the line, the record and
// the line's programme progress: the derived figures, the texts that explain each calculation, the
// inputs of the accrual cell and the texts of the cells that open a line's histories. Pure; the
// row widget only puts these on screen.

// Labour lines fed from the labour model (source key "labour:" or "labour-trade:"): their budget,
// adjustments, cost to date and accrual are shown read-only.
bool isCvrLabourManaged(const CvrCostLine &line);

struct CvrLineFigures {
    bool labourManaged = false;
    bool provisionalSum = false;
    qint64 linkedPence = 0; // approved statement variations credited to the line
    qint64 manualPence = 0; // the line's own client variation entries
    qint64 currentClientValuePence = 0;
    qint64 revisedBudgetPence = 0;
    qint64 forecastFinalPence = 0;
    qint64 stillToPayPence = 0; // never below 0
    qint64 costVariancePence = 0;
    qint64 forecastProfitPence = 0;
    std::optional<double> marginPercent; // none while the current client value is 0
    QList<CvrApprovedVariationSource> uncosted;
    double uncostedTotal = 0;

    QString workCompletedText;  // "Not linked" or "62.5%"
    QString marginText;         // "12.3%" or "—"
    QString currentValueHover;  // A
    QString revisedBudgetHover; // C
    QString stillToPayHover;    // G
    QString stillToPaySubtitle;
    std::optional<QString> incomeTransferDetail;
    std::optional<QString> budgetTransferDetail;
    std::optional<QString> contraChargeDetail;
    // The calculation tooltips: cost variance (H), forecast profit (I), margin (J).
    QString costVarianceFormula, costVarianceSource;
    QString forecastProfitFormula, forecastProfitSource;
    QString marginFormula, marginSource;

    // The accrual cell (not for a labour-managed line).
    double accrualValue = 0;
    bool accrualAutomatic = false;
    std::optional<double> accrualSuggested;
    std::optional<QString> accrualExplanation;
};

// The last posting of one kind that touches a line, and how many of that kind do: all its detail
// line needs. `count` 0: none touches it.
struct CvrPostingTouch {
    int count = 0;
    bool outgoing = false; // the line gives: the transfer's source, the contra-charge's responsible line
    double amount = 0;
    QString otherLine;    // the other line's description, "removed row" once it has gone
    bool pending = false; // a contra-charge still pending
    bool operator==(const CvrPostingTouch &) const = default;
};
struct CvrLinePostings {
    CvrPostingTouch budgetTransfers;
    CvrPostingTouch incomeTransfers;
    CvrPostingTouch contraCharges;
    bool operator==(const CvrLinePostings &) const = default;
};
// The postings touching each line, by line id, in one pass over the record's postings; a line no
// posting touches is absent.
QHash<QString, CvrLinePostings> cvrLinePostings(const CvrRecord &record);

// Everything besides the line itself that its row shows: its programme progress, the approved
// variations credited to it, those of them still without a costed budget change, and the postings
// that touch it. Two equal contexts of equal lines show the same row.
struct CvrLineContext {
    std::optional<double> progress;
    QList<CvrApprovedVariationSource> credited;
    QList<CvrApprovedVariationSource> uncosted;
    CvrLinePostings postings;
    bool operator==(const CvrLineContext &) const = default;
};

CvrLineFigures cvrLineFigures(const CvrCostLine &line, const CvrLineContext &context);
// The same, with the context worked out from the record for this one line.
CvrLineFigures cvrLineFigures(const CvrRecord &record, const CvrCostLine &line, std::optional<double> progress,
                              const QList<CvrApprovedVariationSource> &credited, const QStringList &costedKeys);

// The detail lines of the transfers and contra-charges that touch a line; none when none does.
std::optional<QString> cvrTransferDetail(const CvrPostingTouch &touch);
std::optional<QString> cvrContraChargeDetail(const CvrPostingTouch &touch);
std::optional<QString> cvrBudgetTransferDetail(const CvrRecord &record, const QString &lineId);
std::optional<QString> cvrIncomeTransferDetail(const CvrRecord &record, const QString &lineId);
std::optional<QString> cvrContraChargeDetail(const CvrRecord &record, const QString &lineId);

// The edits a row makes to its line in place. A typed baseline budget moves an automatic accrual
// (with progress) and a forecast that is not overridden; a typed accrual becomes an override and
// moves only the forecast; restoring puts the automatic accrual back.
void applyCvrBaselineBudget(CvrCostLine &line, double pounds, std::optional<double> progress);
void applyCvrManualAccrual(CvrCostLine &line, double pounds);
void restoreCvrAutomaticAccrual(CvrCostLine &line, double progress);

// Texts of the grid's cells.
QString cvrClientIncomeText(double pounds); // "1234.50": two decimals, no grouping
QString cvrClientVariationCountText(int count);
QString cvrCostEntryCountText(int count);
QString cvrChangeHistorySubtitle(int entryCount, int uncostedCount);
QString cvrUncostedVariationsHover(int uncostedCount, double uncostedTotal);
// The accrual cell's restore control's hover text.
QString cvrAccrualHover(bool automatic, std::optional<double> suggested, const std::optional<QString> &explanation);

// The texts of one history row: date, the main text, reference, detail and amount.
struct CvrHistoryRowTexts {
    QString date;
    QString main;
    QString reference;
    QString detail;
    QString amount;
};
CvrHistoryRowTexts cvrCostHistoryRowTexts(const std::optional<QDate> &date, const QString &supplier,
                                          const QString &reference, const QString &notes, double amount);
CvrHistoryRowTexts cvrApprovedChangeRowTexts(const std::optional<QDate> &date, const QString &description,
                                             const QString &reference, const QString &notes, double amount,
                                             std::optional<double> clientValue);

} // namespace pellorin::cvr
