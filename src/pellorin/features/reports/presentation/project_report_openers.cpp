// The page's openers and reprints. Each runs under its own busy flag: a second start while the flag
// is set does nothing; the flag is cleared when the work ends, whatever the outcome, unless the page
// has gone. The page may go at any await, so nothing of it is touched after one before the guard
// says it is still there.

#include "features/reports/presentation/project_reports_page.h"

#include "core/errors/app_error.h"
#include "core/ports/port.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/programme/domain/programme_movement.h"
#include "features/reports/data/report_programme_rows.h"
#include "features/reports/data/report_record_exports.h"
#include "features/reports/presentation/report_gathering.h"
#include "core/values/tolerant_json.h"

namespace pellorin::reports {

namespace {

using Page = QPointer<ProjectReportsPage>;
using namespace report_gathering;

// Everything the progress report sheet is handed, read one source after another; none when the page
// went away meanwhile.
QCoro::Task<std::optional<ProgressReportSheetInputs>>
gatherProgressReport(Page page, ProjectReportSources sources, Project given, std::optional<QDate> endDate) {
    // Starts from the project the caller handed over, which stays in use if the page has gone
    // before the first read.
    Project project = given;
    if (page) {
        // latestProject is a member of the page, so it is called behind the guard; the reads below
        // go through the copied sources and need no page.
        project = co_await page->latestProject(given);
    }
    ProgressReportSheetInputs inputs;
    inputs.titleDefaults = co_await sources.loadTitleDefaults();
    inputs.programmeTasks = co_await loadProgrammeTasksForReport(sources, project);
    // One read of the programme state feeds both the movements and the working calendar, so the
    // two come from the same saved state.
    const std::optional<QString> state = co_await sources.loadProgrammeStateJson(project.id);
    inputs.movements = programmeMovementsFromStateJson(state);
    inputs.workingCalendar = ProgrammeWorkingCalendar::fromStateJson(state);
    inputs.progressUpdates = co_await safeList(sources.progressUpdates, project.id);
    inputs.siteVisits = co_await safeList(sources.siteVisits, project.id);
    inputs.delayLogs = co_await safeList(sources.delayLogs, project.id);
    const std::optional<VariationFinancialSummary> registerSummary =
        co_await safeValue(sources.variationSummary, project.id);
    const QList<VariationLog> registerLogs = co_await safeList(sources.variationLogs, project.id);
    const std::optional<QString> commercialText = co_await sources.loadCommercialStatementJson(project.id);
    // The stored statement becomes an optional document; whether there is one is passed on below,
    // where the variations are chosen.
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(commercialText);
    inputs.weatherDays = co_await safeList(sources.weatherDays, project.id);
    inputs.records = co_await safeList(sources.records, project.id);
    const ProjectContractSettings settings = co_await sources.contractSettings(project.id);
    // Placed after the last await: nothing below suspends, so a page found here is still there
    // when the inputs are returned. The reads above run to their end even if the page goes
    // meanwhile.
    if (!page) {
        co_return std::nullopt;
    }
    inputs.rainfallThresholdMm = settings.rainfallThresholdMm();
    inputs.windThresholdMph = settings.windThresholdMph();
    inputs.coldThresholdC = settings.coldThresholdC();
    // The register and the commercial document can both hold variations. The rule gets both sides,
    // and whether a document exists at all, and returns logs and summary together, so the report
    // does not take its list from one choice and its totals from another.
    const project_reports_rules::ReportVariations variations = project_reports_rules::chooseReportVariations(
        registerLogs, registerSummary, document.has_value(), commercialVariationLogsOf(project, document),
        commercialVariationSummaryOf(project, document));
    inputs.variationLogs = variations.logs;
    inputs.variationSummary = variations.summary;
    inputs.project = project;
    inputs.projectStartDate = project.projectStartDate;
    inputs.revisionReference = inputs.titleDefaults.revisionReference;
    // Passed on as given; an empty date stays empty for the sheet to deal with.
    inputs.initialReportEndDate = endDate;
    co_return inputs;
}

// The smaller counterpart for the weather sheet: title defaults, contract settings and the working
// calendar. It keeps the same pattern, reading through the copied sources and returning none if
// the page has gone by the end of the reads.
QCoro::Task<std::optional<WeatherReportSheetInputs>> gatherWeatherReport(Page page, ProjectReportSources sources,
                                                                         Project given) {
    Project project = given;
    if (page) {
        project = co_await page->latestProject(given);
    }
    WeatherReportSheetInputs inputs;
    inputs.titleDefaults = co_await sources.loadTitleDefaults();
    const ProjectContractSettings settings = co_await sources.contractSettings(project.id);
    const std::optional<QString> state = co_await sources.loadProgrammeStateJson(project.id);
    // The awaits all lie above this check; the rest is plain copying into the inputs.
    if (!page) {
        co_return std::nullopt;
    }
    inputs.workingCalendar = ProgrammeWorkingCalendar::fromStateJson(state);
    inputs.project = project;
    inputs.rainfallThresholdMm = settings.rainfallThresholdMm();
    inputs.windThresholdMph = settings.windThresholdMph();
    inputs.coldThresholdC = settings.coldThresholdC();
    co_return inputs;
}

} // namespace

// Reads the project again so that a report does not start from the copy captured when the frame
// was built. With no reader, no result or a std::exception from the read, the caller gets back the
// project it passed in, so stale details do not stop a report; an exception of another type goes
// on to the caller.
QCoro::Task<Project> ProjectReportsPage::latestProject(Project project) {
    // Copied out of the member before the await, because the page may be gone when the read
    // returns; after it only locals and the parameter are used.
    const ProjectReportSources::Read<Project> reread = m_sources.rereadProject;
    std::optional<Project> fresh;
    try {
        if (reread) {
            fresh = co_await reread(project.id);
        }
    } catch (const std::exception &) {
        fresh.reset();
    }
    co_return fresh.value_or(project);
}

// Gathers the inputs, hands them to the sheet and waits until the sheet is done, so the card stays
// busy for as long as the sheet is open.
QCoro::Task<> ProjectReportsPage::openProgressReport(Project project, std::optional<QDate> initialReportEndDate) {
    // A QCoro task runs at once up to its first suspension, so the test here and the set below
    // happen in one go and two quick clicks cannot both get through.
    if (m_flags.openingProgressReport) {
        co_return;
    }
    const Page self(this);
    setFlag(&ReportsBusyFlags::openingProgressReport, true);
    // The exception is kept and handled after the try block, so that success and failure share one
    // place where the guard is checked and the flag cleared.
    std::exception_ptr failure;
    try {
        std::optional<ProgressReportSheetInputs> inputs =
            co_await gatherProgressReport(self, m_sources, std::move(project), initialReportEndDate);
        // Inputs are empty when the page went during gathering; then there is nothing to parent a
        // sheet to and the sheet is skipped.
        if (inputs && self) {
            const ProgressReportOptionsSheet sheet = portOf(self.data(), progressReportOptionsSheetPort);
            co_await sheet(self.data(), std::move(*inputs));
            // The sheet may have been open for long, so the guard is asked again. It returns no
            // result to go by, so the log is read again after each sheet that ends without
            // throwing.
            if (self) {
                self->refreshReportExportLog();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // With the page gone there is no flag to clear and no window for a message, so a failure ends
    // here unreported.
    if (!self) {
        co_return;
    }
    // Cleared before the message is shown, so the card can be used again by the time the user
    // reads why it failed.
    setFlag(&ReportsBusyFlags::openingProgressReport, false);
    if (failure) {
        report(QStringLiteral("Progress report could not be opened. "), openerFailure(failure));
    }
}

// Follows the same course as the progress report, except that the weather sheet says whether a
// report was issued.
QCoro::Task<> ProjectReportsPage::openWeatherReport(Project project) {
    if (m_flags.openingWeatherReport) {
        co_return;
    }
    const Page self(this);
    setFlag(&ReportsBusyFlags::openingWeatherReport, true);
    std::exception_ptr failure;
    try {
        std::optional<WeatherReportSheetInputs> inputs =
            co_await gatherWeatherReport(self, m_sources, std::move(project));
        if (inputs && self) {
            const WeatherReportSheet sheet = portOf(self.data(), weatherReportSheetPort);
            const std::optional<bool> issued = co_await sheet(self.data(), std::move(*inputs));
            // An empty answer counts as not issued, and the log is read again only for a plain
            // true; a sheet closed without issuing leaves the log as it is.
            if (issued.value_or(false) && self) {
                self->refreshReportExportLog();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::openingWeatherReport, false);
    if (failure) {
        report(QStringLiteral("Weather report could not be opened. "), openerFailure(failure));
    }
}

// Rebuilds the record's PDF from the latest project and title defaults, logs it, previews it and
// then reads the log again. The record is used as the list handed it over; only the project is
// re-read.
QCoro::Task<> ProjectReportsPage::reprintEarlyWarningNotice(Project project, ProjectActionItem record) {
    if (m_flags.reprintingEarlyWarningNotice) {
        co_return;
    }
    const Page self(this);
    // A copy of the sources lets the build, the logging and the preview finish even if the page
    // goes halfway.
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::reprintingEarlyWarningNotice, true);
    std::exception_ptr failure;
    try {
        // The first await of the method, so the page is still there for this member call; the
        // steps after it use the copied sources and locals.
        const Project latest = co_await latestProject(std::move(project));
        const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
        const QByteArray bytes = co_await sources.buildPotentialEventRecord(defaults, record, latest);
        // Logged before the preview: a failed upload is reported and the preview stays shut.
        co_await sources.recordPdfReportExport(
            report_record_exports::potentialEventRecordExport(latest, record, defaults, bytes));
        // Shows the same bytes that were just logged, so the log entry and the preview cannot
        // differ.
        co_await sources.previewPdf(bytes);
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::reprintingEarlyWarningNotice, false);
    if (failure) {
        report(QStringLiteral("Potential event record PDF could not open. "), openerFailure(failure));
    }
}

// Same order as for the event record: latest project, defaults, build, log, preview. The
// submission itself comes from the caller and is not read again.
QCoro::Task<> ProjectReportsPage::reprintFormalSubmission(Project project, ProjectFormalSubmissionRecord submission) {
    if (m_flags.reprintingFormalSubmission) {
        co_return;
    }
    const Page self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::reprintingFormalSubmission, true);
    std::exception_ptr failure;
    try {
        const Project latest = co_await latestProject(std::move(project));
        const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
        const QByteArray bytes = co_await sources.buildFormalSubmissionRecord(defaults, latest, submission);
        // Comes before the preview here too: if logging throws, control jumps to the catch and no
        // PDF opens without an entry in the log.
        co_await sources.recordPdfReportExport(
            report_record_exports::formalSubmissionRecordExport(latest, submission, defaults, bytes));
        co_await sources.previewPdf(bytes);
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed before setFlag and report, both of which work on the page.
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::reprintingFormalSubmission, false);
    if (failure) {
        report(QStringLiteral("Formal submission record PDF could not open. "), openerFailure(failure));
    }
}

} // namespace pellorin::reports
