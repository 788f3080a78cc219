#pragma once

#include "core/ports/port.h"
#include "model/labour/domain/project_labour_model.h"

#include <QCoroTask>

#include <functional>

namespace pellorin {

// Brings the labour lines of the open CVR records in the project's commercial document in line with
// a saved labour model, saving the document when something changed. The CVR records are read and
// written by the CVR feature, which the composition root binds here. Whatever fails is raised.
struct LabourCvrSync {
    std::function<QCoro::Task<>(ProjectLabourModel model)> syncSavedLabourCvrs;
};

inline const Port<LabourCvrSync> labourCvrSyncPort = declarePort<LabourCvrSync>("labourCvrSyncPort");

} // namespace pellorin
