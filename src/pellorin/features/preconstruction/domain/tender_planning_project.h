#pragma once

#include "features/preconstruction/domain/tender_record.h"
#include "model/projects/domain/project.h"

#include <QString>

// The project of the delivery system a tender is planned in, as the pages opened from the tender's
// planning dashboard are handed it.
namespace pellorin::preconstruction {

// The planning project id a tender without one is known by: a fixed UUID (version and variant bits
// of a name-based one) derived from the tender id, the same on every call.
QString tenderWorkspaceProjectId(const QString &tenderId);

// The tender's planning project built in memory (never saved from here): its id (or the derived
// one), workspace (else `pageWorkspaceId`), names, contacts, dates and value, on an unconfirmed
// route without contractor design.
Project tenderPlanningProject(const TenderRecord &tender, const std::optional<QString> &pageWorkspaceId);

} // namespace pellorin::preconstruction
