#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::cvr {

// How a live CVR record is kept in step with its sources and its lines' automatic figures. Each
// function changes the record in place and never schedules a save: the results are stored with
// the next save.

// The trades a record is offered: the programme's (a later spelling of the same key replaces an
// earlier), then the approved variations' trades not met yet; sorted by their lower-case text.
QStringList cvrSourceTrades(const std::optional<QString> &programmeStateJson, const StoredCommercialDocument &document,
                            const QString &statementId);
// The percent complete the programme records for a subcontractor line: by the trade key of a
// "trade:" source key (never by description then), else by its normalised description.
std::optional<double> cvrProgrammeProgressForLine(const CvrCostLine &line,
                                                  const QMap<QString, double> &progressByTrade);
// Refreshes the automatic accrual (only with a progress) and forecast to complete. An override
// typed as zero gives way as soon as an automatic value exists; any other override stays.
void applyCvrWorkCompletedForecast(CvrCostLine &line, std::optional<double> progress);
// The above on every line, each with its own programme progress.
void applyAutomaticCvrAccruals(CvrRecord &record, const QMap<QString, double> &progressByTrade);

// The commercial and programme sources: provisional sums, subcontract trades with their placed
// orders and the procurement exclusions.
void syncCvrCommercialSources(CvrRecord &record, const QString &statementId,
                              const std::optional<QString> &programmeStateJson,
                              const StoredCommercialDocument &document);
// All three levels in order: commercial and programme sources, labour sources over `weeks`, then
// the automatic accruals.
void syncCvrRecordFully(CvrRecord &record, const QString &statementId, const std::optional<QString> &programmeStateJson,
                        const StoredCommercialDocument &document, const ProjectLabourModel &labour,
                        const QList<QDate> &weeks, const QDate &today);

} // namespace pellorin::cvr
