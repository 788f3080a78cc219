// The PDF issue log's page operations: reopening a logged PDF (its verified copy, or one rebuilt
// from current data where nothing else is left) and the client issue register. Each runs under its
// busy flag; the page may go at any await, so nothing of it is touched after one before the guard
// says it is still there.

#include "features/reports/presentation/project_reports_page.h"

#include "core/errors/app_error.h"
#include "core/ports/port.h"
#include "features/reports/data/client_issue_register_pdf.h"
#include "features/reports/domain/client_issue_register.h"
#include "features/reports/domain/report_recreation.h"
#include "shared/kit/transient_message.h"

#include <QDateTime>

namespace pellorin::reports {

namespace project_report_reprints {
namespace {

using ReprintPage = QPointer<ProjectReportsPage>;

// Shown when an entry has a fingerprint but no copy of its PDF could be fetched.
constexpr auto fingerprintedMessage =
    "The verified original could not be retrieved, so no recreated or altered PDF was opened.";
// Shown when no copy was fetched and rebuilding gave nothing either.
constexpr auto unavailableMessage =
    "The original PDF is not available from this device or secure storage and cannot be recreated "
    "automatically. Open its report section and create it again once.";

// Gets at the exception by throwing it again and catching it by type; the last handler covers a
// thrown value that is not a std::exception. The pointer must not be null, which holds for the
// callers here because they test it first.
QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// A list whose read failed counts as empty.
template<typename T>
QCoro::Task<QList<T>> listOrEmpty(ProjectReportSources::Read<QList<T>> read, QString projectId) {
    // A missing reader leaves the list empty as well. Exceptions that are not std::exception pass
    // through to the caller.
    QList<T> list;
    try {
        if (read) {
            list = co_await read(projectId);
        }
    } catch (const std::exception &) {
        list.clear();
    }
    co_return list;
}

// Submissions live inside the delay state, so they are parsed out of it. Unlike listOrEmpty, a
// failed read is passed on, and the user sees that failure instead of being told that the PDF
// cannot be recreated.
QCoro::Task<QList<ProjectFormalSubmissionRecord>> submissionsOf(ProjectReportSources sources, QString projectId) {
    const std::optional<QString> state = co_await sources.loadDelayStateJson(projectId);
    co_return project_reports_rules::formalSubmissionsFromDelayState(state);
}

// Builds the PDF for the kind already decided. The record must be set for a potential event and
// the submission for a formal submission, since both are dereferenced without a test. Parameters
// are taken by value so that they live in the coroutine across its awaits.
QCoro::Task<QByteArray> rebuilt(ProjectReportSources sources, report_recreation::ReportRecreation recreation,
                                ReportExportLogEntry entry, Project project, QList<ProjectActionItem> records) {
    using report_recreation::RecreationKind;
    const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
    switch (recreation.kind) {
    case RecreationKind::potentialEvent:
        co_return co_await sources.buildPotentialEventRecord(defaults, *recreation.record, project);
    case RecreationKind::formalSubmission:
        co_return co_await sources.buildFormalSubmissionRecord(defaults, project, *recreation.submission);
    case RecreationKind::siteSurvey:
        co_return co_await sources.buildSiteSurveyPdf(recreation.drawings, project, recreation.surveys, entry.title);
    case RecreationKind::photoLog:
        co_return co_await sources.buildPhotoLogPdf(records, defaults, project, recreation.photoRecords);
    case RecreationKind::none: break;
    }
    // Reached for the kind none; the caller turns empty bytes into no result.
    co_return QByteArray();
}

} // namespace
} // namespace project_report_reprints

using namespace project_report_reprints;

// Rebuilds a logged PDF from current data, or returns none when the entry matches nothing that can
// be rebuilt. The result reflects today's project and records, which is why fingerprinted entries
// are turned away before this is called from reprintReportExport.
QCoro::Task<std::optional<QByteArray>> ProjectReportsPage::recreateReportExport(Project project,
                                                                                ReportExportLogEntry entry) {
    const ProjectReportSources sources = m_sources;
    const Project latest = co_await latestProject(std::move(project));
    const QList<ProjectActionItem> records = co_await listOrEmpty(sources.records, latest.id);
    QList<ProjectFormalSubmissionRecord> submissions;
    // The delay state is read only for entries that need it, so a failure to read it cannot hold
    // up the other kinds.
    if (report_recreation::recreatesFromSubmissions(entry)) {
        submissions = co_await submissionsOf(sources, latest.id);
    }
    report_recreation::ReportRecreation recreation = report_recreation::reportRecreation(entry, records, submissions);
    if (recreation.kind == report_recreation::RecreationKind::none) {
        co_return std::nullopt;
    }
    QByteArray bytes = co_await rebuilt(sources, std::move(recreation), entry, latest, records);
    // An empty PDF is reported as none, so the caller has one meaning for nothing to open.
    if (bytes.isEmpty()) {
        co_return std::nullopt;
    }
    co_return bytes;
}

// Tries the stored copy first and falls back to rebuilding. It ends in one of three ways: a
// preview, a notice that nothing can be opened, or a reported failure.
QCoro::Task<> ProjectReportsPage::reprintReportExport(Project project, ReportExportLogEntry entry) {
    if (m_flags.reprintingReportExport) {
        co_return;
    }
    const ReprintPage self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::reprintingReportExport, true);
    std::exception_ptr failure;
    std::optional<QString> notice;
    try {
        std::optional<QByteArray> bytes = co_await sources.loadPdfCopy(entry);
        // A copy that arrives with no bytes counts as not fetched. For a fingerprinted entry that
        // leads to the notice below, for another entry to a rebuild.
        const bool fetched = bytes.has_value() && !bytes->isEmpty();
        if (!fetched && entry.hasIntegrityFingerprint()) {
            // A fingerprinted issue is never rebuilt: what opens is what was issued, or nothing.
            notice = QString::fromUtf8(fingerprintedMessage);
        } else {
            if (!fetched) {
                bytes = co_await recreateReportExport(project, entry);
            }
            if (!bytes || bytes->isEmpty()) {
                notice = QString::fromUtf8(unavailableMessage);
            } else {
                // An entry without a stored copy gets one from the bytes about to be shown,
                // whether fetched or rebuilt. This comes before the preview, so if saving throws,
                // the PDF does not open and the failure is reported.
                if (!entry.hasPdfCopy()) {
                    co_await sources.savePdfCopy(entry, *bytes);
                }
                co_await sources.previewPdf(*bytes);
                if (self) {
                    self->refreshReportExportLog();
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::reprintingReportExport, false);
    // A notice is an expected ending and is shown without the failure prefix. Setting it is the
    // last step of its branch, so a notice and a failure do not occur together.
    if (notice) {
        showTransientMessage(this, *notice);
    } else if (failure) {
        report(QStringLiteral("PDF could not be reopened. "), failureText(failure));
    }
}

// Builds the client issue register from the log, previews it and then adds the register itself to
// the log.
QCoro::Task<> ProjectReportsPage::exportIssueRegister(Project project) {
    if (m_flags.exportingIssueRegister) {
        co_return;
    }
    const ReprintPage self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::exportingIssueRegister, true);
    std::exception_ptr failure;
    try {
        const Project latest = co_await latestProject(std::move(project));
        const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
        // Reads the log afresh instead of using the list on the page, which may be loading or out
        // of date. A failed read ends the export, so a register is not built from an empty list by
        // mistake.
        const QList<ReportExportLogEntry> log = co_await sources.loadReportExportLog(latest.id);
        // The same filtered entries go into the PDF and into its log record, so the two describe
        // the same set.
        const QList<ReportExportLogEntry> entries = client_issue_register::registerEntries(log);
        const QByteArray bytes =
            co_await client_issue_register_pdf::buildClientIssueRegisterPdf(defaults, entries, latest);
        co_await sources.previewPdf(bytes);
        // Logged only once the preview has shown it: a register that never opened is not an issue.
        const PdfReportExport logged =
            client_issue_register_pdf::registerExport(latest, defaults, entries, bytes, QDateTime::currentDateTime());
        co_await sources.recordPdfReportExport(logged);
        // The register has just become an entry of the log, so the list on the page is read again
        // to show it.
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::exportingIssueRegister, false);
    if (failure) {
        report(QStringLiteral("Client Issue Register could not open. "), failureText(failure));
    }
}

} // namespace pellorin::reports
