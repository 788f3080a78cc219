#pragma once

#include "core/errors/app_error.h"
#include "model/projects/data/project_form_pipeline.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/pipeline_entry.h"
#include "model/projects/domain/project_update.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
class ProjectsRepository;
} // namespace pellorin

namespace pellorin::projects {

// What a pipeline save has made so far. A save that failed part-way hands them back, and a retry
// passes them in, so that nothing is made twice.
struct PipelineEntryIds {
    std::optional<QString> leadId;
    std::optional<QString> tenderId;
    std::optional<QString> planningProjectId;

    bool operator==(const PipelineEntryIds &) const = default;
};

// One lead journal entry written by a pipeline save.
struct PipelineJournalEntry {
    bool contacted = false;
    std::optional<QDateTime> followUp;
    QString summary;
    std::optional<QString> contactName;
    std::optional<QDateTime> completedAt; // a contact made earlier; none while still to do
};

// A project entered at a pipeline stage: its lead, at a tender stage its received tender with the
// planning project's details, and the journal entries of its next action and last contact.
struct PipelineEntrySave {
    QString workspaceId;
    ManualLeadInput lead;
    std::optional<LeadTenderInput> tender; // a tender stage; the lead id is filled in by the save
    bool submitted = false;                // "Tender Submitted": the tender is marked submitted
    ProjectUpdate planningUpdate;
    ProjectContractSettings planningSettings;
    QList<PipelineJournalEntry> journal;
    PipelineEntryIds made; // from an earlier attempt
};

// The steps of a pipeline save, in order.
enum class PipelineSaveStep { lead, tender, planningProject, planningSettings, submission, journal };

// A pipeline save that stopped at `step`: what was made before it stays made (`made`), and the
// message says which step failed and why.
class PipelineSaveError : public AppError {
public:
    PipelineSaveError(PipelineSaveStep step, const QString &cause, PipelineEntryIds made);
    PipelineSaveStep step() const { return m_step; }
    PipelineEntryIds made() const { return m_made; }

private:
    PipelineSaveStep m_step;
    PipelineEntryIds m_made;
};

// What a pipeline save writes through.
struct PipelineSaveServices {
    ProjectFormPipeline pipeline;
    std::shared_ptr<ProjectsRepository> projects; // none: the planning project's details are not kept
    std::function<QCoro::Task<>(QString projectId, ProjectContractSettings settings)> saveContractSettings;
};

// Saves a pipeline entry from its first step to its last. Every input is held by the save itself,
// so it runs to its end whatever happens to the form that started it. Answers what it made; a failing
// step throws PipelineSaveError.
QCoro::Task<PipelineEntryIds> savePipelineEntry(PipelineSaveServices services, PipelineEntrySave entry);

} // namespace pellorin::projects
