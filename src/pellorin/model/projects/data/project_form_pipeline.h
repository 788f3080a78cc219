#pragma once

#include "model/projects/domain/pipeline_entry.h"
#include "core/ports/port.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>

namespace pellorin {

// The preconstruction calls of a pipeline save.
struct ProjectFormPipeline {
    std::function<QCoro::Task<PipelineLead>(ManualLeadInput)> createLead;
    std::function<QCoro::Task<PipelineTender>(LeadTenderInput)> receiveTender; // reusing the lead's tender
    std::function<QCoro::Task<>(QString tenderId, QJsonObject fields)> updateTender;
    std::function<QCoro::Task<>(bool contacted, std::optional<QDateTime> followUp, QString leadId, QString summary,
                                QString workspaceId, std::optional<QString> contactName,
                                std::optional<QDateTime> completedAt)>
        addJournalEntry;
};

// Where a pipeline save goes: preconstruction's store, bound in the composition root.
inline const Port<ProjectFormPipeline> projectFormPipelinePort =
    declarePort<ProjectFormPipeline>("projectFormPipelinePort");

} // namespace pellorin
