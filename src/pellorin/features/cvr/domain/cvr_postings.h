#pragma once

#include "model/commercial/domain/cvr_record.h"

namespace pellorin::cvr {

// Postings that move money between two lines of a record and log it. Each answers true when applied
// and false when rejected; a rejected posting changes nothing. Every movement is worked in whole
// pence, so the two sides of a posting always cancel. Log entries are named by id.

bool postCvrBudgetTransfer(CvrRecord &record, const QString &fromLineId, const QString &toLineId, double amount,
                           const QString &note);
bool updateCvrBudgetTransfer(CvrRecord &record, const QString &transferId, const QString &fromLineId,
                             const QString &toLineId, double amount, const QString &note);
bool removeCvrBudgetTransfer(CvrRecord &record, const QString &transferId);

bool postCvrIncomeTransfer(CvrRecord &record, const QString &fromLineId, const QString &toLineId, double amount,
                           const QString &note);
bool updateCvrIncomeTransfer(CvrRecord &record, const QString &transferId, const QString &fromLineId,
                             const QString &toLineId, double amount, const QString &note);
bool removeCvrIncomeTransfer(CvrRecord &record, const QString &transferId);

bool postCvrContraCharge(CvrRecord &record, const QString &responsibleLineId, const QString &affectedLineId,
                         CvrContraChargeStatus status, double amount, const QString &note);
bool updateCvrContraCharge(CvrRecord &record, const QString &chargeId, const QString &responsibleLineId,
                           const QString &affectedLineId, CvrContraChargeStatus status, double amount,
                           const QString &note);
bool agreeCvrContraCharge(CvrRecord &record, const QString &chargeId);
bool removeCvrContraCharge(CvrRecord &record, const QString &chargeId);

// Removes the line with its transfers and contra-charges (reversed on the other lines); a source
// line's source, and a subcontract source line's trade, are kept out of later synchronisation.
void removeCvrLine(CvrRecord &record, const QString &lineId);
// Renames a line; a subcontract source line becomes a manual line and its trade is not added again.
void renameCvrLine(CvrRecord &record, const QString &lineId, const QString &description);

// The value of the work done at `percentComplete` less the cost to date, pounds (may be negative).
double suggestedCvrAccrual(const CvrCostLine &line, double percentComplete);
// The revised budget not yet spent or accrued, pounds; never below 0.
double suggestedCvrForecastToComplete(const CvrCostLine &line);

} // namespace pellorin::cvr
