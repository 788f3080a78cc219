#pragma once

#include "model/records/domain/design_record.h"
#include "model/projects/domain/procurement_route.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// Whether design management applies to a lead, tender or project: a design and build route, or a
// route whose contractor-design flag is set.
bool designApplies(ProcurementRoute route, bool contractorDesign);

// The lifecycle phase the health check opens at: 1 for a lead; for a tender 3 once submitted, 4 once
// won, else 2.
int healthCheckPhase(bool isLead, const QString &tenderStatus);

// The design kinds that have a step row in a tender's workflow checklist, in order.
QList<DesignRecordKind> tenderDesignStepKinds();

// The workflow step key of a kind's row: "design:" and the kind's name.
QString tenderDesignStepKey(DesignRecordKind kind);

// What a kind's step is about, before any progress is added.
QString tenderDesignStepBaseText(DesignRecordKind kind);

// The step's description with the planning project's progress: the base text alone while the
// records are not available, " · Not started" without records, else the number of records and of
// those still open, in review or being revised.
QString tenderDesignStepDescription(DesignRecordKind kind, const std::optional<QList<DesignRecord>> &records);

// The step's own status text until a stored status overrides it: "Unavailable" without records to
// count, "View records" when the register has any, "To complete" when it is empty.
QString tenderDesignStepStatusText(const std::optional<QList<DesignRecord>> &records);

} // namespace pellorin
