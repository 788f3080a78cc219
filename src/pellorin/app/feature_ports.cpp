/*
 * Fills two providers of the given container with concrete implementations: a pipeline whose
 * functions forward to the preconstruction repository, and the photo log PDF builder. Both are
 * registered with the KeepAlive lifetime. A missing repository does not stop the pipeline from
 * being built; it shows only when one of the pipeline's functions is used.
 */
#include "app/feature_ports.h"

#include "core/errors/app_error.h"
#include "features/preconstruction/data/preconstruction_providers.h"
#include "features/projects/data/project_form_pipeline.h"
#include "features/records/data/pdf/record_pdf_builders.h"
#include "features/site/data/photo_log_pdf.h"
#include "state/container.h"

namespace pellorin {

namespace {

ProjectFormPipeline preconstructionPipeline(state::Ref &ref) {
    const std::shared_ptr<PreconstructionRepository> precon = ref.watch(preconstructionRepositoryProvider);
    // The repository can be null, so each call tests it and throws an AppError if there is none.
    // The pointer is captured by value, which gives the pipeline's functions a share in its
    // ownership.
    const auto requirePrecon = [precon] {
        if (!precon) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return precon;
    };
    ProjectFormPipeline pipeline;
    pipeline.createLead = [requirePrecon](ManualLeadInput lead) { return requirePrecon()->createManualLead(lead); };
    pipeline.receiveTender = [requirePrecon](LeadTenderInput tender) {
        return requirePrecon()->receiveTenderFromLead(tender, true);
    };
    pipeline.updateTender = [requirePrecon](QString tenderId, QJsonObject fields) {
        return requirePrecon()->updateTender(tenderId, fields);
    };
    // Unlike the three functions above, this one is a coroutine: a missing repository does not
    // throw at the call but fails the returned task, and the caller sees it on awaiting.
    pipeline.addJournalEntry = [requirePrecon](bool contacted, std::optional<QDateTime> followUp, QString leadId,
                                               QString summary, QString workspaceId,
                                               std::optional<QString> contactName,
                                               std::optional<QDateTime> recordedAt) -> QCoro::Task<> {
        // The local copy lives in the coroutine frame and keeps the repository alive across the
        // wait, even if the pipeline holding this lambda is destroyed meanwhile.
        auto repository = requirePrecon();
        co_await repository->addLeadActionJournalEntry(contacted, followUp, leadId, summary, workspaceId, contactName,
                                                       recordedAt);
    };
    return pipeline;
}

} // namespace

void bindFeaturePorts(state::ProviderContainer &container) {
    container.overrideProvider(projectFormPipelineProvider,
                               state::Provider<ProjectFormPipeline>(preconstructionPipeline, state::Lifetime::KeepAlive,
                                                                    QStringLiteral("projectFormPipelineProvider")));
    container.overrideProvider(photoLogPdfBuilderProvider,
                               state::Provider<PhotoLogPdfBuilder>([](state::Ref &) -> PhotoLogPdfBuilder {
                                   // Hands out the function itself; no document is built until
                                   // someone calls it.
                                   return buildSharedPhotoLogPdf;
                               }, state::Lifetime::KeepAlive, QStringLiteral("photoLogPdfBuilderProvider")));
}

} // namespace pellorin
