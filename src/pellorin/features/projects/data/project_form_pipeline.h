#pragma once

#include "features/projects/domain/pipeline_entry.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>
#include <stdexcept>

namespace pellorin {

// The preconstruction calls of a pipeline save.
struct ProjectFormPipeline {
    std::function<QCoro::Task<QJsonObject>(ManualLeadInput)> createLead;
    std::function<QCoro::Task<QJsonObject>(LeadTenderInput)> receiveTender; // reusing the lead's tender
    std::function<QCoro::Task<>(QString tenderId, QJsonObject fields)> updateTender;
    std::function<QCoro::Task<>(bool contacted, std::optional<QDateTime> followUp, QString leadId, QString summary,
                                QString workspaceId, std::optional<QString> contactName,
                                std::optional<QDateTime> recordedAt)>
        addJournalEntry;
};

// Where a pipeline save goes: preconstruction's store, bound where the app is put together. Read
// unbound it is a fault of the program, not of the user.
inline const state::Provider<ProjectFormPipeline> projectFormPipelineProvider{
    [](state::Ref &) -> ProjectFormPipeline {
        throw std::logic_error("projectFormPipelineProvider is not bound");
    },
    state::Lifetime::KeepAlive, QStringLiteral("projectFormPipelineProvider")};

} // namespace pellorin
