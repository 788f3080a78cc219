#pragma once

#include "core/ports/port.h"
#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_report_options.h"
#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/data/report_export_log.h"
#include "model/labour/domain/project_labour_model.h"
#include "features/reports/domain/delay_log.h"
#include "features/reports/domain/evidence_report_data.h"
#include "features/reports/domain/lessons_analysis.h"
#include "features/reports/domain/progress_report_content.h"
#include "features/reports/domain/project_event_record.h"
#include "features/reports/domain/project_weather_day.h"
#include "state/container.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::reports {

// What a project's reports page reads and issues through, each call for one project: the app binds
// them to its providers and stores (ProjectReportSources::of), tests put fakes in their place.
struct ProjectReportSources {
    template<typename T>
    using Read = std::function<QCoro::Task<T>(QString projectId)>;

    // The project read anew from the store, past any cached copy; a failure reaches the caller.
    Read<Project> rereadProject;
    // The active workspace's title-block defaults, loaded first.
    std::function<QCoro::Task<ProgrammeTitleDefaults>()> loadTitleDefaults;
    Read<std::optional<QString>> loadProgrammeStateJson;
    Read<QList<ProgrammeTask>> programmeTasks; // the backend's task rows
    Read<QList<ProgressUpdate>> progressUpdates;
    Read<QList<SiteVisit>> siteVisits;
    Read<QList<DelayLog>> delayLogs;
    Read<std::optional<VariationFinancialSummary>> variationSummary;
    Read<QList<VariationLog>> variationLogs;
    Read<std::optional<QString>> loadCommercialStatementJson;
    Read<QList<ProjectWeatherDay>> weatherDays;
    Read<QList<ProjectActionItem>> records;
    Read<ProjectContractSettings> contractSettings;
    Read<std::optional<QString>> loadDelayStateJson;
    Read<QList<ReportExportLogEntry>> loadReportExportLog;
    std::function<QCoro::Task<>(PdfReportExport)> recordPdfReportExport;
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults, ProjectActionItem, Project)>
        buildPotentialEventRecord;
    std::function<QCoro::Task<QByteArray>(ProgrammeTitleDefaults, Project, ProjectFormalSubmissionRecord)>
        buildFormalSubmissionRecord;
    Read<ProjectLabourModel> loadProjectLabourModel;
    // The close-out review's PDF.
    std::function<QCoro::Task<QByteArray>(LessonsLearnedInputs, ProgrammeTitleDefaults, Project)> buildCloseOutReview;
    // The evidence report's options sheet over `context`: the sections chosen, none when it was
    // closed without choosing.
    std::function<QCoro::Task<std::optional<AdjudicationReportOptions>>(QWidget *context, EvidenceReviewInputs)>
        reviewEvidenceReport;
    // The evidence report's PDF.
    std::function<QCoro::Task<QByteArray>(EvidenceReportInputs)> buildEvidenceReport;
    // Shows the bytes in the PDF preview and completes when it closes.
    std::function<QCoro::Task<>(QByteArray)> previewPdf;
    // Builds a programme PDF, shows it in the preview and answers its bytes.
    std::function<QCoro::Task<QByteArray>(ProgrammeReportOptions, ProgrammePageOrientation, ProgrammePageSize, Project,
                                          QList<ProgrammeTask>)>
        previewProgramme;
    // Deletes the one record with that id in that project (the records' readers are told).
    std::function<QCoro::Task<>(QString id, QString projectId)> deleteRecordForProject;
    // The project's records read again (a retry after a failed read).
    std::function<void(QString projectId)> reloadRecords;

    // A logged PDF reopened: the entry's copy when it matches its fingerprint (kept here, else the
    // uploaded one), none otherwise; and bytes kept as the entry's copy on this computer.
    std::function<QCoro::Task<std::optional<QByteArray>>(ReportExportLogEntry)> loadPdfCopy;
    std::function<QCoro::Task<>(ReportExportLogEntry, QByteArray)> savePdfCopy;
    // The record PDFs a logged issue without a copy can be rebuilt as.
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project project,
                                          QList<ProjectActionItem> surveys, QString title)>
        buildSiteSurveyPdf;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> allRecords, ProgrammeTitleDefaults defaults,
                                          Project project, QList<ProjectActionItem> photoRecords)>
        buildPhotoLogPdf;

    // The defects and hand-over workflow document, whose hand-over documents the Commercial tab
    // lists, and the correspondence bucket their PDFs are kept in (paths checked against the
    // project). The bucket lives above this feature: the composition root fills those three.
    Read<std::optional<QString>> loadDefectsWorkflowJson;
    std::function<QCoro::Task<>(QString projectId, QString json)> saveDefectsWorkflowJson;
    std::function<QCoro::Task<QString>(QByteArray bytes, QString folder, QString fileName, QString projectId)>
        uploadCorrespondencePdf;
    std::function<QCoro::Task<QByteArray>(QString storagePath, QString projectId)> downloadCorrespondencePdf;
    std::function<QCoro::Task<>(QStringList storagePaths, QString projectId)> deleteCorrespondenceFiles;

    // The reads of `container`'s providers and stores. The delay documents live above this feature:
    // the composition root fills delayLogs and loadDelayStateJson.
    static ProjectReportSources of(state::ProviderContainer &container);
};

inline const Port<ProjectReportSources> projectReportSourcesPort =
    declarePort<ProjectReportSources>("projectReportSourcesPort");

// What the progress report options sheet is handed; it builds, issues, logs and previews the report.
using ProgressReportSheetInputs = ProgressReportInputs;
using ProgressReportOptionsSheet = std::function<QCoro::Task<>(QWidget *context, ProgressReportSheetInputs inputs)>;

// What the weather report sheet is handed. It answers true once it has issued, logged and previewed
// a report.
struct WeatherReportSheetInputs {
    Project project;
    ProgrammeTitleDefaults titleDefaults;
    ProgrammeWorkingCalendar workingCalendar;
    double rainfallThresholdMm = ProjectContractSettings::defaultRainfallThresholdMm;
    double windThresholdMph = ProjectContractSettings::defaultWindThresholdMph;
    double coldThresholdC = ProjectContractSettings::defaultColdThresholdC;
};
using WeatherReportSheet =
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context, WeatherReportSheetInputs inputs)>;

// The report option sheets, which live with the other report options.
inline const Port<ProgressReportOptionsSheet> progressReportOptionsSheetPort =
    declarePort<ProgressReportOptionsSheet>("progressReportOptionsSheetPort");
inline const Port<WeatherReportSheet> weatherReportSheetPort =
    declarePort<WeatherReportSheet>("weatherReportSheetPort");

// A PDF the user chose for the hand-over document log, with its whole contents; none when the
// choice was dismissed. The platform's file picker, bound where the app is put together.
struct PickedHandoverPdf {
    QString fileName;
    QByteArray bytes;
};
using HandoverPdfPicker = std::function<QCoro::Task<std::optional<PickedHandoverPdf>>()>;
inline const Port<HandoverPdfPicker> handoverPdfPickerPort = declarePort<HandoverPdfPicker>("handoverPdfPickerPort");

} // namespace pellorin::reports
