#include "features/project_events/presentation/delay_log_exports.h"

#include "core/errors/app_error.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/domain/delay_log_csv.h"
#include "features/project_events/domain/early_warning_notices.h"
#include "features/project_events/domain/project_event_register.h"

#include <algorithm>

namespace pellorin::delayexports {

namespace {

constexpr auto dleRegisterType = "Project Event Register";
constexpr auto dleSubmissionRecordType = "Formal Submission Record";
constexpr auto dlePotentialRecordType = "Potential Event Record";

template<typename F>
const F &dleRequired(const F &function) {
    if (!function) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return function;
}

ReportExportLog &dleLog(const DelayLogServices &services) {
    if (!services.reportLog) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *services.reportLog;
}

PdfReportExport dleEntry(QByteArray bytes, QString fileName, QString issuedTo, const Project &project,
                         QString reference, const char *reportType, QString title) {
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = std::move(fileName);
    pdf.issuedTo = std::move(issuedTo);
    pdf.projectId = project.id;
    pdf.reference = std::move(reference);
    pdf.reportType = QString::fromUtf8(reportType);
    pdf.title = std::move(title);
    pdf.workspaceId = project.workspaceId;
    return pdf;
}

QCoro::Task<ProgrammeTitleDefaults> dleDefaults(DelayLogServices services, std::optional<QString> workspaceId) {
    if (!services.loadTitleDefaults) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    try {
        co_return co_await services.loadTitleDefaults(workspaceId.value_or(QString()));
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading the title defaults failed:" << failureMessage(error);
    }
    co_return ProgrammeTitleDefaults::builtIn();
}

// The potential events of the register: the early-warning candidates, newest raised first.
QList<ProjectActionItem> dleRegisterRecords(QList<ProjectActionItem> records) {
    records.removeIf(
        [](const ProjectActionItem &record) { return !delaylogs::isEarlyWarningCandidateActionItem(record); });
    std::stable_sort(records.begin(), records.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt > b.raisedAt; });
    return records;
}

} // namespace

QCoro::Task<Project> latestProjectOr(DelayLogServices services, Project fallback) {
    if (!services.latestProject) {
        co_return fallback;
    }
    try {
        co_return co_await services.latestProject(fallback.id);
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading the project again failed:" << failureMessage(error);
    }
    co_return fallback;
}

QCoro::Task<> exportCsv(QPointer<DelayLogPageState> state, Project project) {
    if (!state) {
        co_return;
    }
    const DelayLogServices services = state->services();
    const QString text =
        delaylogs::delayLogCsv(state->document().events, state->linkedItems(), state->visibleSignals());
    const QString fileName = delaylogs::delayLogCsvFileName(project.projectName);
    try {
        co_await dleRequired(services.saveText)(text, fileName);
    } catch (const std::exception &error) {
        if (state) {
            state->reportFailure(delay_log_messages::csvFailed + failureMessage(error));
        }
    }
}

QCoro::Task<> exportProjectEventRegister(QPointer<DelayLogPageState> state, Project project) {
    if (!state || !state->beginRegisterPdf()) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        co_await state->saveNow();
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await dleDefaults(services, latest.workspaceId);
        const QList<ProjectActionItem> listed = co_await dleRequired(services.listRecords)(latest.id);
        if (!state) {
            co_return;
        }
        ProjectEventRegisterInput input;
        input.defaults = defaults;
        input.records = dleRegisterRecords(listed);
        input.project = latest;
        input.events = state->document().events;
        input.generated = services.localNow();
        const QDateTime generated = input.generated;
        const QByteArray bytes = co_await dleRequired(services.buildRegister)(input);
        const QString fileName = delaylogs::projectEventRegisterFileName(latest);
        // Logged only once the user has the file: a cancelled panel issued nothing.
        const bool written =
            co_await dleRequired(services.saveFile)(bytes, fileName, QStringLiteral("application/pdf"));
        if (written) {
            const QString title = QString::fromUtf8(dleRegisterType);
            co_await dleLog(services).record(dleEntry(bytes, fileName, QStringLiteral("Project team"), latest,
                                                      delaylogs::projectEventRegisterReference(generated),
                                                      dleRegisterType, title));
        }
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!state) {
        co_return;
    }
    state->endRegisterPdf();
    if (failure) {
        state->reportFailure(delay_log_messages::registerFailed + *failure);
    }
}

QCoro::Task<> exportFormalSubmissionRecord(QPointer<DelayLogPageState> state, Project project, QString eventId) {
    if (!state) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        co_await state->saveNow();
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await dleDefaults(services, latest.workspaceId);
        if (!state) {
            co_return;
        }
        std::optional<DelayEotEvent> found;
        for (const DelayEotEvent &event : state->document().events) {
            if (event.id == eventId) {
                found = event;
            }
        }
        if (!found) {
            throw AppError(QStringLiteral("The submission is no longer in the register."));
        }
        const DelayEotEvent event = *found;
        const ProjectFormalSubmissionRecord record =
            ProjectFormalSubmissionRecord::fromJson(event.toJson().toJsonObject());
        const QByteArray bytes = co_await dleRequired(services.buildFormalSubmissionRecord)(defaults, latest, record);
        const QString fileName = delaylogs::formalSubmissionRecordFileName(latest, event.reference);
        co_await dleLog(services).record(dleEntry(bytes, fileName, event.letterRecipient, latest, event.reference,
                                                  dleSubmissionRecordType,
                                                  event.reference + QStringLiteral(" - ") + event.title));
        co_await dleRequired(services.previewPdf)(bytes, fileName);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (state && failure) {
        state->reportFailure(delay_log_messages::submissionRecordFailed + *failure);
    }
}

QCoro::Task<> reprintPotentialEventRecord(QPointer<DelayLogPageState> state, Project project,
                                          ProjectActionItem record) {
    if (!state || !state->beginReprint(record.id)) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await dleDefaults(services, latest.workspaceId);
        const QByteArray bytes = co_await dleRequired(services.buildPotentialEventRecord)(defaults, record, latest);
        const QString reference = record.displayReference();
        const QString fileName = delaylogs::potentialEventRecordFileName(latest, reference);
        co_await dleLog(services).record(dleEntry(bytes, fileName, delaylogs::earlyWarningRecipient(record), latest,
                                                  reference, dlePotentialRecordType,
                                                  reference + QStringLiteral(" - ") + record.title));
        co_await dleRequired(services.previewPdf)(bytes, fileName);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (!state) {
        co_return;
    }
    state->endReprint();
    if (failure) {
        state->reportFailure(delay_log_messages::potentialRecordFailed + *failure);
    }
}

QCoro::Task<ProgrammeTitleDefaults> titleDefaultsOr(DelayLogServices services, std::optional<QString> workspaceId) {
    co_return co_await dleDefaults(std::move(services), std::move(workspaceId));
}

} // namespace pellorin::delayexports
