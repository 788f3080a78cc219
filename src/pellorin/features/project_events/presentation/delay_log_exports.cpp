/*
 * Turns what the delay log page holds into a CSV text or a PDF and hands it to the save, preview
 * and logging services. The PDF exports follow one path: read the project again, read the title
 * defaults, build the bytes, then log and deliver them. They are coroutines that may outlive the
 * page, so each works from its own copy of the services and tests the state pointer before using
 * it after a wait. Exceptions are caught inside each export and reach the user through the state's
 * failure report.
 */
#include "features/project_events/presentation/delay_log_exports.h"

#include "core/errors/app_error.h"
#include "features/project_events/data/project_events_logging.h"
#include "features/project_events/domain/delay_log_csv.h"
#include "features/project_events/domain/early_warning_notices.h"
#include "features/project_events/domain/project_event_register.h"

#include <algorithm>

namespace pellorin::project_events {

namespace log_exports {
namespace {

constexpr auto registerType = "Project Event Register";
constexpr auto submissionRecordType = "Formal Submission Record";
constexpr auto potentialRecordType = "Potential Event Record";

// Turns an absent service into an exception, so that it is reported like any other failure of the
// export. The result refers into the caller's services; the exports keep those in a local copy,
// which stays in the coroutine frame while the call is awaited.
template<typename F>
const F &required(const F &function) {
    if (!function) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return function;
}

// The same check for the export log, which is held by pointer rather than as a function.
ReportExportLog &log(const DelayLogServices &services) {
    if (!services.reportLog) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *services.reportLog;
}

// Project and workspace ids come from the project passed in, which for these exports is the
// freshly read copy, or the page's own where that read failed.
PdfReportExport entry(QByteArray bytes, QString fileName, QString issuedTo, const Project &project, QString reference,
                      const char *reportType, QString title) {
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

// The arguments are taken by value because the coroutine suspends and references to a caller's
// temporaries could dangle. Titles are not worth failing an export for, so a failed read is logged
// and the built-in ones are used.
QCoro::Task<ProgrammeTitleDefaults> defaults(DelayLogServices services, std::optional<QString> workspaceId) {
    if (!services.loadTitleDefaults) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    try {
        // An absent workspace id is passed on as an empty string.
        co_return co_await services.loadTitleDefaults(workspaceId.value_or(QString()));
    } catch (const std::exception &error) {
        qCWarning(lcProjectEvents) << "Reading the title defaults failed:" << failureMessage(error);
    }
    co_return ProgrammeTitleDefaults::builtIn();
}

// The potential events of the register: the early-warning candidates, newest raised first.
QList<ProjectActionItem> registerRecords(QList<ProjectActionItem> records) {
    records.removeIf([](const ProjectActionItem &record) { return !isEarlyWarningCandidateActionItem(record); });
    // The stable sort keeps records raised at the same moment in the order the service listed
    // them.
    std::stable_sort(records.begin(), records.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt > b.raisedAt; });
    return records;
}

} // namespace
} // namespace log_exports

// Without a service, or after a failed read, the export goes on with `fallback`; the failure is
// only logged.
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

// Unlike the PDF exports, this one neither saves nor reads the project again, and no busy flag
// keeps a second one from starting.
QCoro::Task<> exportCsv(QPointer<DelayLogPageState> state, Project project) {
    if (!state) {
        co_return;
    }
    const DelayLogServices services = state->services();
    // The whole text is made before the first wait, so later edits on the page, or its closing,
    // cannot change what is written.
    const QString text = delayLogCsv(state->document().events, state->linkedItems(), state->visibleSignals());
    const QString fileName = delayLogCsvFileName(project.projectName);
    try {
        co_await log_exports::required(services.saveText)(text, fileName);
    } catch (const std::exception &error) {
        if (state) {
            state->reportFailure(delay_log_messages::csvFailed + failureMessage(error));
        }
    }
}

// Once `beginRegisterPdf` has answered true, the busy flag stays set until `endRegisterPdf`. Any
// new way out of this function must reach that call while the state is alive, or the register
// could not be exported again from this page.
QCoro::Task<> exportProjectEventRegister(QPointer<DelayLogPageState> state, Project project) {
    if (!state || !state->beginRegisterPdf()) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        // A save that throws ends the export here, before anything has been built.
        co_await state->saveNow();
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await log_exports::defaults(services, latest.workspaceId);
        const QList<ProjectActionItem> listed = co_await log_exports::required(services.listRecords)(latest.id);
        // The steps above can take a while and use only local copies. The document is read from
        // the state next, so the state must still exist. If it is gone, there is no busy flag left
        // to clear either.
        if (!state) {
            co_return;
        }
        ProjectEventRegisterInput input;
        input.defaults = defaults;
        input.records = log_exports::registerRecords(listed);
        input.project = latest;
        input.events = state->document().events;
        input.generated = services.localNow();
        // One time serves both the printed register and the reference in the log, so the two
        // agree.
        const QDateTime generated = input.generated;
        const QByteArray bytes = co_await log_exports::required(services.buildRegister)(input);
        const QString fileName = projectEventRegisterFileName(latest);
        // Logged only once the user has the file: a cancelled panel issued nothing.
        const bool written =
            co_await log_exports::required(services.saveFile)(bytes, fileName, QStringLiteral("application/pdf"));
        if (written) {
            const QString title = QString::fromUtf8(log_exports::registerType);
            co_await log_exports::log(services).record(
                log_exports::entry(bytes, fileName, QStringLiteral("Project team"), latest,
                                   projectEventRegisterReference(generated), log_exports::registerType, title));
        }
    } catch (const std::exception &error) {
        // The failure is kept rather than reported at once, so that the busy flag is cleared first
        // on success and failure alike.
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

// No busy flag is taken here, so there is nothing to release on the early returns.
QCoro::Task<> exportFormalSubmissionRecord(QPointer<DelayLogPageState> state, Project project, QString eventId) {
    if (!state) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        co_await state->saveNow();
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await log_exports::defaults(services, latest.workspaceId);
        if (!state) {
            co_return;
        }
        // The submission is looked up by id after the waits, because the document may have changed
        // meanwhile. It is copied out, so later edits do not reach the record being built.
        std::optional<DelayEotEvent> found;
        for (const DelayEotEvent &event : state->document().events) {
            if (event.id == eventId) {
                found = event;
            }
        }
        if (!found) {
            // Reached when the submission was deleted while the save or the reads were running;
            // the catch below shows this text to the user.
            throw AppError(QStringLiteral("The submission is no longer in the register."));
        }
        const DelayEotEvent event = *found;
        // The report has its own record type, which is filled from the event's JSON form. The
        // fields of the record thus depend on the names used in that JSON.
        const reports::ProjectFormalSubmissionRecord record =
            reports::ProjectFormalSubmissionRecord::fromJson(event.toJson().toJsonObject());
        const QByteArray bytes =
            co_await log_exports::required(services.buildFormalSubmissionRecord)(defaults, latest, record);
        const QString fileName = formalSubmissionRecordFileName(latest, event.reference);
        // Logging comes before the preview, so if it fails the catch is reached and no preview
        // opens.
        co_await log_exports::log(services).record(log_exports::entry(
            bytes, fileName, event.letterRecipient, latest, event.reference, log_exports::submissionRecordType,
            event.reference + QStringLiteral(" - ") + event.title));
        co_await log_exports::required(services.previewPdf)(bytes, fileName);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    if (state && failure) {
        state->reportFailure(delay_log_messages::submissionRecordFailed + *failure);
    }
}

QCoro::Task<> reprintPotentialEventRecord(QPointer<DelayLogPageState> state, Project project,
                                          ProjectActionItem record) {
    // Answers false while another record is being reprinted, whichever record that is. After a
    // true answer, `endReprint` must follow as long as the state lives.
    if (!state || !state->beginReprint(record.id)) {
        co_return;
    }
    const DelayLogServices services = state->services();
    std::optional<QString> failure;
    try {
        // No save comes first, since the record was passed in and nothing is read from the page's
        // document.
        const Project latest = co_await latestProjectOr(services, project);
        const ProgrammeTitleDefaults defaults = co_await log_exports::defaults(services, latest.workspaceId);
        const QByteArray bytes =
            co_await log_exports::required(services.buildPotentialEventRecord)(defaults, record, latest);
        const QString reference = record.displayReference();
        const QString fileName = potentialEventRecordFileName(latest, reference);
        co_await log_exports::log(services).record(
            log_exports::entry(bytes, fileName, earlyWarningRecipient(record), latest, reference,
                               log_exports::potentialRecordType, reference + QStringLiteral(" - ") + record.title));
        co_await log_exports::required(services.previewPdf)(bytes, fileName);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // If the page has gone, the failure is dropped, as there is nobody to show it to.
    if (!state) {
        co_return;
    }
    state->endReprint();
    if (failure) {
        state->reportFailure(delay_log_messages::potentialRecordFailed + *failure);
    }
}

// Gives callers outside this unit the same read with the same fallback as the exports use.
QCoro::Task<ProgrammeTitleDefaults> titleDefaultsOr(DelayLogServices services, std::optional<QString> workspaceId) {
    co_return co_await log_exports::defaults(std::move(services), std::move(workspaceId));
}

} // namespace pellorin::project_events
