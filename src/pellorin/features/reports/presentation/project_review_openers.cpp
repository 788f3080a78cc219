// The two look-back reports of the page: the Project Close-Out Review and the Project Evidence
// Report. Each gathers the project's data one source after another, builds the PDF, previews it and
// logs it, under its own busy flag.

#include "features/reports/presentation/project_reports_page.h"

#include "features/commercial/domain/commercial_variation_logs.h"
#include "features/programme/domain/programme_movement.h"
#include "features/reports/data/report_record_exports.h"
#include "features/reports/domain/close_out_figures.h"
#include "features/reports/presentation/report_gathering.h"

#include <QDateTime>

namespace pellorin {

namespace {

using ReviewPage = QPointer<ProjectReportsPage>;

// What the close-out review is built from, and the project and defaults it is built for.
struct CloseOutGathered {
    Project project;
    ProgrammeTitleDefaults defaults;
    LessonsLearnedInputs inputs;
};

// Reads the review's sources in order. It carries on when the page goes: the review, once asked
// for, is still shown and logged.
QCoro::Task<CloseOutGathered> gatherCloseOutReview(ReviewPage page, ProjectReportSources sources, Project given) {
    using namespace reportgathering;
    CloseOutGathered gathered;
    gathered.project = given;
    if (page) {
        gathered.project = co_await page->latestProject(given);
    }
    const Project &project = gathered.project;
    gathered.defaults = co_await required(sources.loadTitleDefaults)();
    LessonsLearnedInputs &inputs = gathered.inputs;
    inputs.programmeRows = co_await loadProgrammeTasksForReport(sources, project);
    const std::optional<QString> state = co_await required(sources.loadProgrammeStateJson)(project.id);
    inputs.movements = programmeMovementsFromStateJson(state);
    inputs.progressUpdates = co_await safeList(sources.progressUpdates, project.id);
    inputs.siteVisits = co_await safeList(sources.siteVisits, project.id);
    inputs.delays = co_await safeList(sources.delayLogs, project.id);
    inputs.variations = co_await safeList(sources.variationLogs, project.id);
    inputs.records = co_await safeList(sources.records, project.id);
    const std::optional<QString> commercialText = co_await required(sources.loadCommercialStatementJson)(project.id);
    const QList<VariationLog> documentLogs = commercialVariationLogs(project, commercialJson(commercialText));
    if (!documentLogs.isEmpty()) {
        inputs.variations = documentLogs;
    }
    const ProjectLabourModel labour = co_await required(sources.loadProjectLabourModel)(project.id);
    inputs.financialPosition = closeoutfigures::financialPosition(project, commercialText);
    inputs.labour = closeoutfigures::labourComparison(labour);
    co_return gathered;
}

} // namespace

QCoro::Task<> ProjectReportsPage::openLessonsLearnedReport(Project project) {
    if (m_flags.openingLessonsLearned) {
        co_return;
    }
    const ReviewPage self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::openingLessonsLearned, true);
    std::exception_ptr failure;
    try {
        CloseOutGathered gathered = co_await gatherCloseOutReview(self, sources, std::move(project));
        const QByteArray bytes = co_await reportgathering::required(sources.buildCloseOutReview)(
            gathered.inputs, gathered.defaults, gathered.project);
        co_await reportgathering::required(sources.previewPdf)(bytes);
        const PdfReportExport pdf = projectreports::closeOutReviewExport(gathered.project, gathered.defaults, bytes,
                                                                         QDateTime::currentDateTime());
        co_await reportgathering::required(sources.recordPdfReportExport)(pdf);
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::openingLessonsLearned, false);
    if (failure) {
        report(QStringLiteral("Project Close-Out Review could not open. "), reportgathering::openerFailure(failure));
    }
}

} // namespace pellorin
