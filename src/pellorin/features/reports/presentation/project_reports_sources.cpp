/*
 * Binds the functions a project's reports page reads and issues through to one provider container,
 * so the page never touches the container itself. The factory at the end wraps free coroutines and
 * provider-family reads in plain lambdas, and these share a guarded pointer to the container
 * instead of owning it. Calls that need a provider check that pointer when they run and fail with
 * an AppError once the container is gone, while the PDF builders that need no provider are bound
 * without it. Data flows from a store or provider through the awaited task to the caller, and
 * nothing is kept here between calls.
 */
#include "features/reports/presentation/project_reports_sources.h"

#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "model/programme/data/print/programme_pdf_service.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_log_providers.h"
#include "features/reports/data/evidence_report_pdf_service.h"
#include "features/reports/data/lessons_learned_pdf_service.h"
#include "features/reports/data/project_event_record_pdf_service.h"
#include "features/reports/data/project_weather_providers.h"
#include "features/reports/presentation/evidence_report_review_sheet.h"

#include <QPointer>

namespace pellorin::reports {

namespace {

using Scope = QPointer<state::ProviderContainer>;

// Turns the guarded pointer into a reference, or throws. The reference is good only until the next
// suspension, since the container may be destroyed while a task waits, so callers use it within
// one expression and ask again after a co_await.
state::ProviderContainer &requireScope(const Scope &scope) {
    if (!scope) {
        throw AppError(QStringLiteral("The app is closing."));
    }
    return *scope;
}

// Straight from the store: the report wants the project as it stands now, and the cached read
// belongs to the screens that watch it.
QCoro::Task<Project> rereadProjectOf(Scope scope, QString projectId) {
    // The local shared_ptr lives in the coroutine frame, so the repository outlasts the await even
    // if the container is destroyed meanwhile. The storage reads below hold their stores the same
    // way.
    const std::shared_ptr<ProjectsRepository> projects = requireScope(scope).read(projectsRepositoryProvider);
    // The repository provider can yield null, which becomes an error the page can show instead of
    // a null dereference.
    if (!projects) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await projects->getProject(projectId);
}

QCoro::Task<ProgrammeTitleDefaults> titleDefaultsOf(Scope scope) {
    // The load must finish before the provider is read: the read takes whatever value the provider
    // holds at that moment, so reading first could return defaults from before the load.
    auto loading = state::notifierOf(requireScope(scope), programmeTitleDefaultsProvider).load();
    co_await std::move(loading);
    // The scope is checked a second time because the container may have gone while the load was
    // awaited.
    co_return requireScope(scope).read(programmeTitleDefaultsProvider);
}

QCoro::Task<std::optional<QString>> programmeStateOf(Scope scope, QString projectId) {
    const std::shared_ptr<ProgrammeStateStorage> storage = requireScope(scope).read(programmeStateStorageProvider);
    co_return co_await storage->loadProgrammeStateJson(projectId);
}

QCoro::Task<std::optional<QString>> commercialStatementOf(Scope scope, QString projectId) {
    const std::shared_ptr<CommercialStatementStorage> storage =
        requireScope(scope).read(commercialStatementStorageProvider);
    co_return co_await storage->loadCommercialStatementJson(projectId);
}

QCoro::Task<ProjectContractSettings> contractSettingsOf(Scope scope, QString projectId) {
    const std::shared_ptr<ContractSettingsStorage> storage = requireScope(scope).read(contractSettingsStorageProvider);
    co_return co_await storage->load(projectId);
}

QCoro::Task<ProjectLabourModel> labourModelOf(Scope scope, QString projectId) {
    const std::shared_ptr<ProjectLabourModelStorage> storage =
        requireScope(scope).read(projectLabourModelStorageProvider);
    co_return co_await storage->loadProjectLabourModel(projectId);
}

QCoro::Task<QList<ReportExportLogEntry>> reportExportLogOf(Scope scope, QString projectId) {
    // Hands over the raw pointer without requireScope, so with the container gone
    // reportExportRemoteOf receives null and no AppError is thrown here. Recording an export and
    // loading a PDF copy do the same.
    co_return co_await loadReportExportLog(reportExportRemoteOf(scope.data()), projectId);
}

QCoro::Task<> recordExportOf(Scope scope, PdfReportExport pdf) {
    co_await recordPdfReportExport(reportExportRemoteOf(scope.data()), std::move(pdf));
}

QCoro::Task<std::optional<QByteArray>> pdfCopyOf(Scope scope, ReportExportLogEntry entry) {
    co_return co_await loadPdfCopyForReportExportEntry(reportExportRemoteOf(scope.data()), std::move(entry));
}

QCoro::Task<QByteArray> siteSurveyPdfOf(Scope scope, QList<ProjectActionItem> drawings, Project project,
                                        QList<ProjectActionItem> surveys, QString title) {
    const RecordPdfDefaultsLoader loader = requireScope(scope).read(recordPdfDefaultsLoaderPort);
    co_return co_await buildSiteSurveyPdf(loader, std::move(drawings), std::move(project), std::move(surveys),
                                          std::move(title));
}

QCoro::Task<std::optional<QString>> defectsWorkflowOf(Scope scope, QString projectId) {
    const std::shared_ptr<DefectsWorkflowStorage> storage = requireScope(scope).read(defectsWorkflowStorageProvider);
    co_return co_await storage->loadDefectsWorkflowJson(projectId);
}

QCoro::Task<> saveDefectsWorkflowOf(Scope scope, QString projectId, QString json) {
    const std::shared_ptr<DefectsWorkflowStorage> storage = requireScope(scope).read(defectsWorkflowStorageProvider);
    co_await storage->saveDefectsWorkflowJson(projectId, json);
}

QCoro::Task<> deleteRecordOf(Scope scope, QString id, QString projectId) {
    const std::shared_ptr<ProjectActionItemsRepository> repository =
        requireScope(scope).read(projectActionItemsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // Passes the project id along with the record id, so the deletion is asked for within that
    // project and not by record id alone.
    co_await repository->deleteForProject(std::move(id), std::move(projectId));
}

QCoro::Task<QByteArray> previewProgrammeOf(ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                                           ProgrammePageSize pageSize, Project project, QList<ProgrammeTask> tasks) {
    // The service sits in this coroutine's frame until the preview has completed. A plain function
    // returning the service's task directly would destroy the service while that task was still
    // running.
    const ProgrammePdfService service;
    co_return co_await service.previewProgramme(std::move(options), orientation, pageSize, std::move(project),
                                                std::move(tasks));
}

// Takes the bytes by value so the task owns its own copy and does not depend on the lambda that
// called it.
QCoro::Task<QByteArray> givenBytes(QByteArray bytes) { co_return bytes; }

QCoro::Task<> previewOf(QByteArray bytes) {
    // The requested page format is ignored: the PDF is already built, so whatever format is asked
    // for gets the same bytes.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return givenBytes(bytes); };
    co_await PdfOutput::layoutPdf(layout);
}

// A provider family's entry of the project, awaited.
template<typename T, typename Family>
ProjectReportSources::Read<T> familyRead(Scope scope, const Family &family) {
    // This lambda is not a coroutine; it only passes on the provider's future. A missing container
    // therefore throws at the call itself, whereas the coroutines above store the exception in
    // their task and raise it when awaited.
    return [scope, family](QString projectId) -> QCoro::Task<T> {
        return requireScope(scope).future(family(std::move(projectId)));
    };
}

} // namespace

ProjectReportSources ProjectReportSources::of(state::ProviderContainer &container) {
    const Scope scope(&container);
    ProjectReportSources sources;
    // The lambda forwards to a free coroutine that takes the scope by value. Were the lambda
    // itself a coroutine, its captures would live in the std::function, and destroying that during
    // an await would leave them dangling.
    sources.rereadProject = [scope](QString projectId) { return rereadProjectOf(scope, std::move(projectId)); };
    sources.loadTitleDefaults = [scope] { return titleDefaultsOf(scope); };
    sources.loadProgrammeStateJson = [scope](QString projectId) {
        return programmeStateOf(scope, std::move(projectId));
    };
    sources.programmeTasks = familyRead<QList<ProgrammeTask>>(scope, programmeTasksProvider);
    sources.progressUpdates = familyRead<QList<ProgressUpdate>>(scope, progressUpdatesProvider);
    sources.siteVisits = familyRead<QList<SiteVisit>>(scope, siteVisitsProvider);
    sources.variationSummary =
        familyRead<std::optional<VariationFinancialSummary>>(scope, variationFinancialSummaryProvider);
    sources.variationLogs = familyRead<QList<VariationLog>>(scope, variationLogsProvider);
    sources.loadCommercialStatementJson = [scope](QString projectId) {
        return commercialStatementOf(scope, std::move(projectId));
    };
    sources.weatherDays = familyRead<QList<ProjectWeatherDay>>(scope, projectWeatherDaysProvider);
    sources.records = familyRead<QList<ProjectActionItem>>(scope, projectActionItemsProvider);
    sources.contractSettings = [scope](QString projectId) { return contractSettingsOf(scope, std::move(projectId)); };
    sources.loadReportExportLog = [scope](QString projectId) { return reportExportLogOf(scope, std::move(projectId)); };
    sources.recordPdfReportExport = [scope](PdfReportExport pdf) { return recordExportOf(scope, std::move(pdf)); };
    sources.buildPotentialEventRecord = [](ProgrammeTitleDefaults defaults, ProjectActionItem item, Project project) {
        return ProjectEventRecordPdfService::buildPotentialEventRecord(std::move(defaults), std::move(item),
                                                                       std::move(project));
    };
    sources.buildFormalSubmissionRecord = [](ProgrammeTitleDefaults defaults, Project project,
                                             ProjectFormalSubmissionRecord submission) {
        return ProjectEventRecordPdfService::buildFormalSubmissionRecord(std::move(defaults), std::move(project),
                                                                         std::move(submission));
    };
    sources.loadProjectLabourModel = [scope](QString projectId) { return labourModelOf(scope, std::move(projectId)); };
    sources.buildCloseOutReview = [](LessonsLearnedInputs inputs, ProgrammeTitleDefaults defaults, Project project) {
        return LessonsLearnedPdfService::build(std::move(inputs), std::move(defaults), std::move(project));
    };
    sources.reviewEvidenceReport = [](QWidget *context, EvidenceReviewInputs inputs) {
        return showAdjudicationReportReviewSheet(context, std::move(inputs));
    };
    sources.buildEvidenceReport = [](EvidenceReportInputs inputs) {
        return EvidenceReportPdfService::build(std::move(inputs));
    };
    sources.previewPdf = [](QByteArray bytes) { return previewOf(std::move(bytes)); };
    // Needs no container, so the function is bound directly.
    sources.previewProgramme = previewProgrammeOf;
    sources.deleteRecordForProject = [scope](QString id, QString projectId) {
        return deleteRecordOf(scope, std::move(id), std::move(projectId));
    };
    sources.reloadRecords = [scope](QString projectId) {
        // With the container gone there is nothing to refresh, so this returns quietly where the
        // reads would throw.
        if (scope) {
            // Drops the cached result of the same provider entry that the records read above uses,
            // so a later read fetches again.
            scope->invalidate(projectActionItemsProvider(projectId));
        }
    };
    sources.loadPdfCopy = [scope](ReportExportLogEntry entry) { return pdfCopyOf(scope, std::move(entry)); };
    sources.savePdfCopy = [](ReportExportLogEntry entry, QByteArray bytes) {
        return savePdfCopyForReportExportEntry(std::move(entry), std::move(bytes));
    };
    sources.buildSiteSurveyPdf = [scope](QList<ProjectActionItem> drawings, Project project,
                                         QList<ProjectActionItem> surveys, QString title) {
        return siteSurveyPdfOf(scope, std::move(drawings), std::move(project), std::move(surveys), std::move(title));
    };
    sources.buildPhotoLogPdf = buildSharedPhotoLogPdf;
    sources.loadDefectsWorkflowJson = [scope](QString projectId) {
        return defectsWorkflowOf(scope, std::move(projectId));
    };
    sources.saveDefectsWorkflowJson = [scope](QString projectId, QString json) {
        return saveDefectsWorkflowOf(scope, std::move(projectId), std::move(json));
    };
    // Five members are still empty here: delayLogs, loadDelayStateJson and the three
    // correspondence file functions. Calling one before it is filled throws
    // std::bad_function_call.
    return sources;
}

} // namespace pellorin::reports
