// The two look-back reports of the page: the Project Close-Out Review and the Project Evidence
// Report. Each gathers the project's data one source after another, builds the PDF, previews it and
// logs it, under its own busy flag.

#include "features/reports/presentation/project_reports_page.h"

#include "model/commercial/domain/stored_commercial_document.h"
#include "model/programme/domain/programme_movement.h"
#include "features/reports/data/report_record_exports.h"
#include "features/reports/domain/close_out_figures.h"
#include "features/reports/presentation/report_gathering.h"
#include "model/projects/domain/defects_workflow.h"

#include <QDateTime>

namespace pellorin::reports {

namespace {

using ReviewPage = QPointer<ProjectReportsPage>;

// What the close-out review is built from, and the project and defaults it is built for.
struct CloseOutGathered {
    // The project as the page last knew it, or the one given if the page had already gone.
    Project project;
    ProgrammeTitleDefaults defaults;
    LessonsLearnedInputs inputs;
};

// Reads the review's sources in order. It carries on when the page goes: the review, once asked
// for, is still shown and logged.
QCoro::Task<CloseOutGathered> gatherCloseOutReview(ReviewPage page, ProjectReportSources sources, Project given) {
    using namespace report_gathering;
    // The parameters are taken by value on purpose: the coroutine keeps its own copies across each
    // co_await, during which the page and its members may be destroyed.
    CloseOutGathered gathered;
    gathered.project = given;
    if (page) {
        gathered.project = co_await page->latestProject(given);
    }
    // Refers into gathered, which lives in the coroutine's frame, so it stays valid across the
    // awaits below.
    const Project &project = gathered.project;
    gathered.defaults = co_await sources.loadTitleDefaults();
    LessonsLearnedInputs &inputs = gathered.inputs;
    inputs.programmeRows = co_await loadProgrammeTasksForReport(sources, project);
    const std::optional<QString> state = co_await sources.loadProgrammeStateJson(project.id);
    inputs.movements = programmeMovementsFromStateJson(state);
    inputs.progressUpdates = co_await safeList(sources.progressUpdates, project.id);
    inputs.siteVisits = co_await safeList(sources.siteVisits, project.id);
    inputs.delays = co_await safeList(sources.delayLogs, project.id);
    inputs.variations = co_await safeList(sources.variationLogs, project.id);
    inputs.records = co_await safeList(sources.records, project.id);
    const std::optional<QString> commercialText = co_await sources.loadCommercialStatementJson(project.id);
    const QList<VariationLog> documentLogs =
        commercialVariationLogsOf(project, StoredCommercialDocument::read(commercialText));
    // Logs from the commercial document replace the stored ones and are not merged with them: with
    // 3 stored and 2 in the document, the review gets 2. An empty list from the document leaves
    // the stored ones.
    if (!documentLogs.isEmpty()) {
        inputs.variations = documentLogs;
    }
    const ProjectLabourModel labour = co_await sources.loadProjectLabourModel(project.id);
    // Uses the same text as the variations above, so both come from one read of the statement.
    inputs.financialPosition = close_out_figures::financialPosition(project, commercialText);
    inputs.labour = close_out_figures::labourComparison(labour);
    co_return gathered;
}

// The evidence report's data up to the options sheet, read in order; none when the page went
// meanwhile, which ends the run without a word.
QCoro::Task<std::optional<EvidenceReportInputs>> gatherEvidenceReport(ReviewPage page, ProjectReportSources sources,
                                                                      Project given) {
    using namespace report_gathering;
    Project project = given;
    if (page) {
        project = co_await page->latestProject(given);
    }
    EvidenceReportInputs inputs;
    inputs.titleDefaults = co_await sources.loadTitleDefaults();
    inputs.programmeTasks = co_await loadProgrammeTasksForReport(sources, project);
    const std::optional<QString> state = co_await sources.loadProgrammeStateJson(project.id);
    inputs.programmeMovements = programmeMovementsFromStateJson(state);
    // Movements and calendar are taken from one read of the programme state, so they belong to the
    // same version of it.
    inputs.workingCalendar = ProgrammeWorkingCalendar::fromStateJson(state);
    inputs.progressUpdates = co_await safeList(sources.progressUpdates, project.id);
    inputs.siteVisits = co_await safeList(sources.siteVisits, project.id);
    inputs.delayLogs = co_await safeList(sources.delayLogs, project.id);
    inputs.variationSummary = co_await safeValue(sources.variationSummary, project.id);
    inputs.variationLogs = co_await safeList(sources.variationLogs, project.id);
    inputs.weatherDays = co_await safeList(sources.weatherDays, project.id);
    inputs.records = co_await safeList(sources.records, project.id);
    inputs.reportExportLog = co_await sources.loadReportExportLog(project.id);
    const std::optional<QString> workflow = co_await sources.loadDefectsWorkflowJson(project.id);
    inputs.handoverDocuments = defectsWorkflowStateFromJson(workflow).handoverDocuments;
    const std::optional<QString> commercialText = co_await sources.loadCommercialStatementJson(project.id);
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(commercialText);
    const QList<VariationLog> documentLogs = commercialVariationLogsOf(project, document);
    if (!documentLogs.isEmpty()) {
        inputs.variationLogs = documentLogs;
    }
    // Decided apart from the logs above: the summary can come from the document while the logs
    // stay the stored ones, or the other way round.
    if (std::optional<VariationFinancialSummary> summary = commercialVariationSummaryOf(project, document)) {
        inputs.variationSummary = std::move(summary);
    }
    inputs.commercialIssueLog = evidence_report_data::commercialIssueLogFromJson(commercialText);
    inputs.variationEvidence = evidence_report_data::variationEvidenceFromJson(commercialText);
    const ProjectContractSettings settings = co_await sources.contractSettings(project.id);
    inputs.rainfallThresholdMm = settings.rainfallThresholdMm();
    inputs.windThresholdMph = settings.windThresholdMph();
    inputs.coldThresholdC = settings.coldThresholdC();
    inputs.project = project;
    // Tested only after the last read, so a page that goes midway does not cut the reading short;
    // the result is dropped here.
    if (!page) {
        co_return std::nullopt;
    }
    co_return inputs;
}

// Copies the part of the report's data that the options sheet is given. The list is kept by hand,
// so a field added to both types reaches the sheet only when it is added here too. The calendar,
// handover documents and variation summary, among others, are not passed on.
EvidenceReviewInputs reviewInputsOf(const EvidenceReportInputs &inputs) {
    EvidenceReviewInputs review;
    review.project = inputs.project;
    review.programmeTasks = inputs.programmeTasks;
    review.programmeMovements = inputs.programmeMovements;
    review.progressUpdates = inputs.progressUpdates;
    review.siteVisits = inputs.siteVisits;
    review.delayLogs = inputs.delayLogs;
    review.variationLogs = inputs.variationLogs;
    review.weatherDays = inputs.weatherDays;
    review.records = inputs.records;
    review.reportExportLog = inputs.reportExportLog;
    review.rainfallThresholdMm = inputs.rainfallThresholdMm;
    review.windThresholdMph = inputs.windThresholdMph;
    review.coldThresholdC = inputs.coldThresholdC;
    return review;
}

} // namespace

QCoro::Task<> ProjectReportsPage::openLessonsLearnedReport(Project project) {
    // The flag is tested and set with no co_await in between, so a second call on the same thread
    // returns here while the first is under way.
    if (m_flags.openingLessonsLearned) {
        co_return;
    }
    // The page can be destroyed during any co_await below. After one, members may be used only
    // once self has been found set, and the sources are copied for the same reason.
    const ReviewPage self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::openingLessonsLearned, true);
    // Keeps the exception until after the try block, so success and failure share one path that
    // checks the page and clears the flag.
    std::exception_ptr failure;
    try {
        CloseOutGathered gathered = co_await gatherCloseOutReview(self, sources, std::move(project));
        const QByteArray bytes =
            co_await sources.buildCloseOutReview(gathered.inputs, gathered.defaults, gathered.project);
        // The preview comes before the log entry: if it throws, nothing is recorded. If the
        // recording throws, the PDF has been previewed and the failure message still appears.
        co_await sources.previewPdf(bytes);
        const PdfReportExport pdf = report_record_exports::closeOutReviewExport(gathered.project, gathered.defaults,
                                                                                bytes, QDateTime::currentDateTime());
        co_await sources.recordPdfReportExport(pdf);
        // The export is recorded whether or not the page still exists; only the refresh of its log
        // needs it.
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to come before setFlag and report, which both use the page.
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::openingLessonsLearned, false);
    if (failure) {
        report(QStringLiteral("Project Close-Out Review could not open. "), report_gathering::openerFailure(failure));
    }
}

} // namespace pellorin::reports

namespace pellorin::reports {

QCoro::Task<> ProjectReportsPage::openAdjudicationReport(Project project) {
    static const QString failurePrefix = QStringLiteral("Project Evidence Report could not open. ");
    if (m_flags.openingAdjudicationReport) {
        co_return;
    }
    const ProjectReportSources sources = m_sources;
    const ReviewPage self(this);
    setFlag(&ReportsBusyFlags::openingAdjudicationReport, true);
    std::exception_ptr failure;
    try {
        std::optional<EvidenceReportInputs> inputs = co_await gatherEvidenceReport(self, sources, std::move(project));
        // Stays empty when gathering gave nothing, the page went or the sheet returned no choice.
        // Each of these skips the build and ends without a message.
        std::optional<AdjudicationReportOptions> options;
        if (inputs && self) {
            // The modal sheet keeps the page from being used meanwhile: the flag is not held.
            self->setFlag(&ReportsBusyFlags::openingAdjudicationReport, false);
            const EvidenceReviewInputs review = reviewInputsOf(*inputs);
            options = co_await sources.reviewEvidenceReport(self.data(), review);
        }
        // The page is tested again because it may have gone while the sheet was open; unlike the
        // close-out review, this report is then not built. Once building has begun, losing the
        // page no longer stops the preview or the recording.
        if (options && self) {
            self->setFlag(&ReportsBusyFlags::openingAdjudicationReport, true);
            // The inputs gathered before the sheet opened are used as they are, with only the
            // options added; nothing is read again.
            inputs->options = *options;
            const QByteArray bytes = co_await sources.buildEvidenceReport(*inputs);
            co_await sources.previewPdf(bytes);
            const PdfReportExport pdf = report_record_exports::evidenceReportExport(
                inputs->project, inputs->titleDefaults, bytes, QDateTime::currentDateTime());
            co_await sources.recordPdfReportExport(pdf);
            if (self) {
                self->refreshReportExportLog();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Also reached when the sheet was dismissed and the flag is already false; setting it again
    // keeps a single exit for all outcomes.
    setFlag(&ReportsBusyFlags::openingAdjudicationReport, false);
    if (failure) {
        report(failurePrefix, report_gathering::openerFailure(failure));
    }
}

} // namespace pellorin::reports
