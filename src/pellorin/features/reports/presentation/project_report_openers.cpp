// The page's openers and reprints. Each runs under its own busy flag: a second start while the flag
// is set does nothing; the flag is cleared when the work ends, whatever the outcome, unless the page
// has gone. The page may go at any await, so nothing of it is touched after one before the guard
// says it is still there.

#include "features/reports/presentation/project_reports_page.h"

#include "core/errors/app_error.h"
#include "core/ports/port.h"
#include "features/commercial/domain/commercial_variation_logs.h"
#include "features/programme/domain/programme_movement.h"
#include "features/reports/data/report_programme_rows.h"
#include "features/reports/data/report_record_exports.h"
#include "core/values/tolerant_json.h"

namespace pellorin {

namespace {

using Page = QPointer<ProjectReportsPage>;

// A source whose failure leaves the report without it: an empty list.
template<typename T>
QCoro::Task<QList<T>> safeList(ProjectReportSources::Read<QList<T>> read, QString projectId) {
    bool failed = false;
    QList<T> list;
    try {
        if (read) {
            list = co_await read(projectId);
        }
    } catch (const std::exception &error) {
        failed = true;
        Q_UNUSED(error);
    }
    if (failed) {
        co_return QList<T>();
    }
    co_return list;
}

// The same for a single value: none.
template<typename T>
QCoro::Task<std::optional<T>> safeValue(ProjectReportSources::Read<std::optional<T>> read, QString projectId) {
    std::optional<T> value;
    try {
        if (read) {
            value = co_await read(projectId);
        }
    } catch (const std::exception &) {
        value.reset();
    }
    co_return value;
}

template<typename F>
const F &required(const F &function) {
    if (!function) {
        throw AppError(QString::fromUtf8(portNotSetUpMessage));
    }
    return function;
}

// The text of a failure as the user reads it; an option sheet still to come says so plainly.
QString openerFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UnboundPortError &) {
        return QString::fromUtf8(portNotSetUpMessage);
    } catch (const std::exception &error) {
        return failureMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// The commercial document as a map; none for no, blank or undecodable text or one that is not an
// object.
std::optional<QJsonObject> commercialJson(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return parseJsonObject(*text);
}

// The report's programme rows: the saved programme's when it gives any, else the backend's.
QCoro::Task<QList<ProgrammeTask>> loadProgrammeTasksForReport(ProjectReportSources sources, Project project) {
    const std::optional<QString> state = co_await required(sources.loadProgrammeStateJson)(project.id);
    QList<ProgrammeTask> tasks = reportprogramme::tasksFromSavedState(project, state);
    if (!tasks.isEmpty()) {
        co_return tasks;
    }
    co_return co_await safeList(sources.programmeTasks, project.id);
}

// Everything the progress report sheet is handed, read one source after another; none when the page
// went away meanwhile.
QCoro::Task<std::optional<ProgressReportSheetInputs>>
gatherProgressReport(Page page, ProjectReportSources sources, Project given, std::optional<QDate> endDate) {
    Project project = given;
    if (page) {
        project = co_await page->latestProject(given);
    }
    ProgressReportSheetInputs inputs;
    inputs.titleDefaults = co_await required(sources.loadTitleDefaults)();
    inputs.programmeTasks = co_await loadProgrammeTasksForReport(sources, project);
    const std::optional<QString> state = co_await required(sources.loadProgrammeStateJson)(project.id);
    inputs.movements = programmeMovementsFromStateJson(state);
    inputs.workingCalendar = ProgrammeWorkingCalendar::fromStateJson(state);
    inputs.progressUpdates = co_await safeList(sources.progressUpdates, project.id);
    inputs.siteVisits = co_await safeList(sources.siteVisits, project.id);
    inputs.delayLogs = co_await safeList(sources.delayLogs, project.id);
    const std::optional<VariationFinancialSummary> registerSummary =
        co_await safeValue(sources.variationSummary, project.id);
    const QList<VariationLog> registerLogs = co_await safeList(sources.variationLogs, project.id);
    const std::optional<QString> commercialText = co_await required(sources.loadCommercialStatementJson)(project.id);
    const std::optional<QJsonObject> document = commercialJson(commercialText);
    inputs.weatherDays = co_await safeList(sources.weatherDays, project.id);
    inputs.records = co_await safeList(sources.records, project.id);
    const ProjectContractSettings settings = co_await required(sources.contractSettings)(project.id);
    if (!page) {
        co_return std::nullopt;
    }
    inputs.rainfallThresholdMm = settings.rainfallThresholdMm();
    inputs.windThresholdMph = settings.windThresholdMph();
    inputs.coldThresholdC = settings.coldThresholdC();
    const projectreports::ReportVariations variations = projectreports::chooseReportVariations(
        registerLogs, registerSummary, document.has_value(), commercialVariationLogs(project, document),
        commercialVariationFinancialSummary(project, document));
    inputs.variationLogs = variations.logs;
    inputs.variationSummary = variations.summary;
    inputs.project = project;
    inputs.projectStartDate = project.projectStartDate;
    inputs.revisionReference = inputs.titleDefaults.revisionReference;
    inputs.initialReportEndDate = endDate;
    co_return inputs;
}

QCoro::Task<std::optional<WeatherReportSheetInputs>> gatherWeatherReport(Page page, ProjectReportSources sources,
                                                                         Project given) {
    Project project = given;
    if (page) {
        project = co_await page->latestProject(given);
    }
    WeatherReportSheetInputs inputs;
    inputs.titleDefaults = co_await required(sources.loadTitleDefaults)();
    const ProjectContractSettings settings = co_await required(sources.contractSettings)(project.id);
    const std::optional<QString> state = co_await required(sources.loadProgrammeStateJson)(project.id);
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

QCoro::Task<Project> ProjectReportsPage::latestProject(Project project) {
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

QCoro::Task<> ProjectReportsPage::openProgressReport(Project project, std::optional<QDate> initialReportEndDate) {
    if (m_flags.openingProgressReport) {
        co_return;
    }
    const Page self(this);
    setFlag(&ReportsBusyFlags::openingProgressReport, true);
    std::exception_ptr failure;
    try {
        std::optional<ProgressReportSheetInputs> inputs =
            co_await gatherProgressReport(self, m_sources, std::move(project), initialReportEndDate);
        if (inputs && self) {
            const ProgressReportOptionsSheet sheet = portOf(self.data(), progressReportOptionsSheetPort);
            co_await sheet(self.data(), std::move(*inputs));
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
    setFlag(&ReportsBusyFlags::openingProgressReport, false);
    if (failure) {
        report(QStringLiteral("Progress report could not be opened. "), openerFailure(failure));
    }
}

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

QCoro::Task<> ProjectReportsPage::reprintEarlyWarningNotice(Project project, ProjectActionItem record) {
    if (m_flags.reprintingEarlyWarningNotice) {
        co_return;
    }
    const Page self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::reprintingEarlyWarningNotice, true);
    std::exception_ptr failure;
    try {
        const Project latest = co_await latestProject(std::move(project));
        const ProgrammeTitleDefaults defaults = co_await required(sources.loadTitleDefaults)();
        const QByteArray bytes = co_await required(sources.buildPotentialEventRecord)(defaults, record, latest);
        // Logged before the preview: a failed upload is reported and the preview stays shut.
        co_await required(sources.recordPdfReportExport)(
            projectreports::potentialEventRecordExport(latest, record, defaults, bytes));
        co_await required(sources.previewPdf)(bytes);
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
        const ProgrammeTitleDefaults defaults = co_await required(sources.loadTitleDefaults)();
        const QByteArray bytes = co_await required(sources.buildFormalSubmissionRecord)(defaults, latest, submission);
        co_await required(sources.recordPdfReportExport)(
            projectreports::formalSubmissionRecordExport(latest, submission, defaults, bytes));
        co_await required(sources.previewPdf)(bytes);
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::reprintingFormalSubmission, false);
    if (failure) {
        report(QStringLiteral("Formal submission record PDF could not open. "), openerFailure(failure));
    }
}

} // namespace pellorin
