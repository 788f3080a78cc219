#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/projects/domain/project.h"

#include <QString>

#include <optional>

namespace pellorin::cvr {

// The value agreed with the client for the statement a CVR record belongs to, against which its
// forecast profit and margin are measured.
struct CvrFinancialPosition {
    QString statementName;
    double currentAgreedValue = 0; // pounds
    double pendingMovement = 0;    // pounds

    // Never fails: an unknown statement gets the statement list's fallback name and zero values.
    static CvrFinancialPosition fromCommercial(const std::optional<StoredCommercialDocument> &document,
                                               const QString &statementId, const Project &project);

    qint64 currentAgreedValuePence() const;
    double forecastProfit(const CvrRecord &record) const;
    // The same for the record's forecast final cost already summed, pence.
    double forecastProfit(qint64 forecastFinalCostPence) const;
    // Percent of the agreed value, unrounded; 0 when the agreed value is 0 pence.
    double forecastMargin(const CvrRecord &record) const;
    double forecastMargin(qint64 forecastFinalCostPence) const;
};

} // namespace pellorin::cvr
