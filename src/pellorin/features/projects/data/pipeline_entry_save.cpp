/*
 * Saves a pipeline entry as a chain of remote calls: the lead, its tender, the planning project's
 * details and settings, the submission and the journal. There is no transaction around them, so
 * what earlier steps made remains when a later one fails. The error thrown then carries the failed
 * step, a message for the user and the ids made so far; a caller that passes those ids back in the
 * entry does not create the lead or tender twice.
 */
#include "features/projects/data/pipeline_entry_save.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "model/projects/data/projects_logging.h"
#include "model/projects/data/projects_repository.h"

#include <exception>

namespace pellorin::projects {

namespace {

// Each message also says what was kept, so its wording depends on the order of the steps in
// savePipelineEntry.
QString stepFailure(PipelineSaveStep step) {
    switch (step) {
    case PipelineSaveStep::lead: return QStringLiteral("The lead could not be saved.");
    case PipelineSaveStep::tender: return QStringLiteral("The lead was saved, but its tender could not be received.");
    case PipelineSaveStep::planningProject:
        return QStringLiteral("The tender was received, but its planning project's details could not be saved.");
    case PipelineSaveStep::planningSettings:
        return QStringLiteral("The tender was received, but its planning project's settings could not be saved.");
    case PipelineSaveStep::submission:
        return QStringLiteral("The tender was received, but it could not be marked as submitted.");
    case PipelineSaveStep::journal:
        return QStringLiteral("The entry was saved, but its next action or last contact could not be added to the "
                              "lead's journal.");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

// Why a step failed, in the user's terms: by the error's type and code.
QString causeOf(const std::exception &error) {
    // A timeout and two refusal codes have wording of their own; every other error, including
    // other refusals, goes to failureMessage.
    if (dynamic_cast<const async::TimeoutError *>(&error)) {
        return QStringLiteral("The connection took too long.");
    }
    if (const auto *refusal = dynamic_cast<const backend::PostgrestError *>(&error)) {
        if (refusal->code() == QLatin1String("42501")) {
            return QStringLiteral("Your account cannot work on this company's leads and tenders.");
        }
        if (refusal->code() == QLatin1String("55000")) {
            return QStringLiteral("This lead's tender has been won already.");
        }
    }
    return failureMessage(error);
}

// Joins step, cause and advice. A tender that timed out reads "The lead was saved, but its tender
// could not be received. The connection took too long. Your entries are still here. Try again."
QString messageFor(PipelineSaveStep step, const std::exception &error) {
    return stepFailure(step) + QLatin1Char(' ') + causeOf(error) +
           QStringLiteral(" Your entries are still here. Try again.");
}

} // namespace

PipelineSaveError::PipelineSaveError(PipelineSaveStep step, const QString &cause, PipelineEntryIds made)
    : AppError(cause), m_step(step), m_made(std::move(made)) { }

QCoro::Task<PipelineEntryIds> savePipelineEntry(PipelineSaveServices services, PipelineEntrySave entry) {
    // Starts from the ids of an earlier attempt. If that one made lead 7 and failed on the tender,
    // leadId is already set, createLead is skipped and the tender is received for lead 7.
    PipelineEntryIds made = entry.made;
    // Must be moved on before each step's first call, because the catch below reports whatever it
    // holds.
    PipelineSaveStep step = PipelineSaveStep::lead;
    try {
        if (!made.leadId) {
            const PipelineLead lead = co_await services.pipeline.createLead(entry.lead);
            made.leadId = lead.id;
        }
        if (entry.tender) {
            step = PipelineSaveStep::tender;
            if (!made.tenderId) {
                // The tender is completed on a copy, as its lead's id may not have existed until
                // the step above.
                LeadTenderInput tender = *entry.tender;
                tender.workspaceId = entry.workspaceId;
                tender.leadId = *made.leadId;
                const PipelineTender received = co_await services.pipeline.receiveTender(tender);
                made.tenderId = received.id;
                made.planningProjectId = received.planningProjectId;
            }
            // These updates leave no mark in the ids, so a retry runs them again on the same
            // planning project. Without a planning project or a projects repository both are
            // skipped.
            if (made.planningProjectId && services.projects) {
                step = PipelineSaveStep::planningProject;
                const std::shared_ptr<ProjectsRepository> projects = services.projects;
                const Project planning = co_await projects->getProject(*made.planningProjectId);
                co_await projects->updateProject(planning, entry.planningUpdate);
                if (services.saveContractSettings) {
                    step = PipelineSaveStep::planningSettings;
                    co_await services.saveContractSettings(*made.planningProjectId, entry.planningSettings);
                }
            }
            if (entry.submitted) {
                step = PipelineSaveStep::submission;
                const QJsonObject fields{{QStringLiteral("status"), QStringLiteral("submitted")},
                                         {QStringLiteral("progress"), 1.0}};
                // The tender id is set by now, either from an earlier attempt or by receiveTender
                // above.
                co_await services.pipeline.updateTender(*made.tenderId, fields);
            }
        }
        // The journal is written with or without a tender, and the lead id is known by here in
        // both cases.
        step = PipelineSaveStep::journal;
        for (const PipelineJournalEntry &journal : entry.journal) {
            co_await services.pipeline.addJournalEntry(journal.contacted, journal.followUp, *made.leadId,
                                                       journal.summary, entry.workspaceId, journal.contactName,
                                                       journal.completedAt);
        }
    } catch (const std::exception &error) {
        qCWarning(lcProjects) << "pipeline save stopped:" << error.what();
        // The ids leave with the error, since the caller gets no return value to take them from.
        throw PipelineSaveError(step, messageFor(step, error), made);
    }
    co_return made;
}

} // namespace pellorin::projects
