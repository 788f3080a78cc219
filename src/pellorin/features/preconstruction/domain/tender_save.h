#pragma once

#include "features/preconstruction/domain/tender_record.h"
#include "model/preconstruction/domain/tender_workflow_patch.h"

#include <QJsonObject>

#include <optional>

// How a changed tender goes to the records layer: the changed columns as the caller named them,
// except that a changed workflow map travels as the entries set and removed against the map the
// page held (so a step status another member stored meanwhile survives), and that a margin the
// member cannot see is never sent back.
namespace pellorin::preconstruction {

struct TenderSave {
    QJsonObject fields;
    std::optional<TenderWorkflowPatch> workflow;
};

TenderSave tenderSave(const TenderRecord &held, const TenderRecord &changed, const QJsonObject &columns);

} // namespace pellorin::preconstruction
