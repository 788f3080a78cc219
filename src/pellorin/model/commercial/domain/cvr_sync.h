#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/labour/domain/labour_cvr_sources.h"

#include <QMap>
#include <QStringList>

namespace pellorin {

struct CvrSourceSyncOptions {
    QStringList excludedProcurementTrades;          // trade keys
    QStringList procurementScheduleTrades;          // trade keys
    QMap<QString, double> subcontractorOrderValues; // trade key -> placed order value, pounds
};

// Keeps the record's provisional-sum and subcontract trade lines in step with their sources: adds
// lines for new sources, refreshes the figures of existing ones and drops lines whose source has
// gone, unless the user entered something on them (entries, notes, or a transfer or contra-charge
// names them): those stay under their key with their source-fed figure at 0. Sources the user
// removed stay out. Changes the record in place.
void syncCvrSources(const QStringList &trades, const QList<CvrProvisionalSource> &provisionalSources, CvrRecord &record,
                    const CvrSourceSyncOptions &options = {});
// Drops untouched subcontract source lines whose trade is excluded from procurement.
void applyProcurementTradeExclusions(CvrRecord &record, const QStringList &excludedTrades);
// The same for labour lines and the labour model's sources.
void syncCvrLabourSources(const QList<LabourCvrSource> &sources, CvrRecord &record);
// Orders lines by their section's position (unknown sections last), subcontractor lines of one
// section by description; otherwise the user's order is kept.
void sortCvrSourceSections(CvrRecord &record);
// A new open record from another project's: its manual lines without money, its sections and
// margins, then synchronised with this project's trades and provisional sums.
CvrRecord duplicateCvrForProject(const CvrRecord &record, const QString &statementId, const QStringList &trades,
                                 const QList<CvrProvisionalSource> &provisionalSources);
// Copies the preliminaries heading and its manual lines (without money) from `source` into `target`.
void copyCvrPrelimsStructure(const CvrRecord &source, CvrRecord &target);

} // namespace pellorin
