// The site visit history's operations on the reports page: a visit's PDFs, which share one flag for
// the whole page (no other visit PDF starts and no report pack opens while one is being prepared),
// and the deletion of a visit's report record, of which several may run at once.

#include "features/reports/presentation/project_reports_page.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/platform/dialog_result.h"
#include "features/reports/data/reports_logging.h"
#include "features/reports/data/site_visit_notes_pdf.h"
#include "features/reports/domain/site_visit_selection.h"
#include "features/reports/presentation/site_visit_history.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "core/config/app_config.h"
#include "core/platform/file_download.h"
#include "features/reports/data/progress_report_pdf_service.h"
#include "shared/kit/review_link_share.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "core/theme/metrics.h"

#include <QVBoxLayout>

namespace pellorin::reports {

namespace {

using VisitPage = QPointer<ProjectReportsPage>;

// Rethrows the stored exception so that its type can be told apart. The pointer must not be null,
// so callers test it first.
QString visitFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return failureMessage(error);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

// "Delete site visit report?": true only for "Delete report".
QCoro::Task<bool> confirmVisitReportDelete(QWidget *context, QString title) {
    // The guarded pointer notices if the dialog is destroyed while the coroutine waits, for
    // instance together with the window it belongs to.
    QPointer<DialogFrame> dialog = new DialogFrame(context, QStringLiteral("Delete site visit report?"), 460);
    dialog->setObjectName(QStringLiteral("deleteSiteVisitReport"));
    auto *text = wrappedLabel(QStringLiteral("This will remove \"") + title +
                              QStringLiteral("\" from the report history. Linked site notes and photos will remain "
                                             "in the project records. This cannot be undone."));
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("dialogText"));
    dialog->content()->addWidget(text);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete report"),
                            QStringLiteral("delete"));
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the waiting happens in the co_await below and the event loop
    // keeps running.
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    // Any result other than acceptance, such as Cancel, counts as a refusal.
    co_return result == QDialog::Accepted;
}

// Takes its arguments by value, so the coroutine's frame holds them until the save ends. Gives
// false when the page has already gone.
QCoro::Task<bool> saveVisitZip(QPointer<QWidget> context, QByteArray bytes, QString fileName) {
    if (!context) {
        co_return false;
    }
    co_return co_await downloadBinaryFile(context.data(), std::move(bytes), std::move(fileName),
                                          QStringLiteral("application/zip"));
}

QCoro::Task<> shareVisitLink(QWidget *context, QString subject, QString text) {
    co_await shareExternalReviewLink(context, std::move(subject), std::move(text));
}

} // namespace

// Gathers what the pack builder needs and hands it over. It gives up while a visit PDF is being
// prepared, but it only reads that flag and does not set it.
QCoro::Task<> ProjectReportsPage::openVisitReportPack(Project project, ProjectActionItem visit,
                                                      QList<ProjectActionItem> records) {
    if (m_flags.openingVisitReport) {
        co_return;
    }
    // The builder's callbacks below may run after the page has closed, so they hold this guarded
    // pointer instead of a bare this.
    const VisitPage self(this);
    const ProjectReportSources sources = m_sources;
    VisitPackServices services;
    // Not a coroutine itself: it returns the task of one. With the page gone, it returns a task
    // that gives back the same project. That project goes in as a parameter because a coroutine's
    // frame keeps its parameters, while a capture would end with the temporary lambda.
    services.builders.latestProject = [self](Project given) -> QCoro::Task<Project> {
        if (!self) {
            return [](Project kept) -> QCoro::Task<Project> { co_return kept; }(std::move(given));
        }
        return self->latestProject(std::move(given));
    };
    services.builders.loadTitleDefaults = sources.loadTitleDefaults;
    services.builders.previewProgramme = sources.previewProgramme;
    services.builders.buildPhotoLogPdf = sources.buildPhotoLogPdf;
    services.builders.buildProgressPdf = ProgressReportPdfService::buildProgressReportPdf;
    try {
        services.store = portOf(this, visitReportPackStorePort);
    } catch (const UnboundPortError &) {
        // No store: the builder offers the ZIP alone.
    }
    services.record = sources.recordPdfReportExport;
    const QPointer<QWidget> context(this);
    // Passes the guarded context on as an argument, so the running save has its own copy and does
    // not depend on this lambda staying alive.
    services.saveZip = [context](QByteArray bytes, QString fileName) {
        return saveVisitZip(context, std::move(bytes), std::move(fileName));
    };
    services.shareLink = shareVisitLink;
    services.refreshLog = [self] {
        if (self) {
            self->refreshReportExportLog();
        }
    };
    services.backendAddress = QUrl(AppConfig::built().backendUrl);
    co_await showDesktopVisitReportPackBuilder(this, std::move(services), std::move(project), std::move(visit),
                                               std::move(records));
}

// Builds the history list and connects its signals to the page's operations. The project is
// captured as it was when the panel was built, which is why openVisitReport asks for the latest
// one first.
QWidget *ProjectReportsPage::visitHistoryPanel(const Project &project) {
    m_visitHistory = new SiteVisitHistory(project);
    // Gives the list the current records at once, so that it need not wait for the next change.
    m_visitHistory->setRecords(m_records);
    connect(m_visitHistory, &SiteVisitHistory::openRequested, this,
            [this, project](const ProjectActionItem &visit, site_visit_exports::VisitReportType type) {
                // Read at the click, not when the panel was built, and passed on by value, so a
                // reload during the work does not alter the report. Without a value the list is
                // empty.
                const QList<ProjectActionItem> records =
                    m_records.hasValue() ? m_records.value() : QList<ProjectActionItem>();
                // A signal handler cannot await, so the task is detached here with the page as its
                // context.
                async::detach(openVisitReport(project, visit, records, type), this, lcReports);
            });
    connect(m_visitHistory, &SiteVisitHistory::packRequested, this, [this, project](const ProjectActionItem &visit) {
        const QList<ProjectActionItem> records = m_records.hasValue() ? m_records.value() : QList<ProjectActionItem>();
        async::detach(openVisitReportPack(project, visit, records), this, lcReports);
    });
    connect(m_visitHistory, &SiteVisitHistory::deleteRequested, this,
            [this](const ProjectActionItem &visit) { async::detach(deleteVisitReport(visit), this, lcReports); });
    connect(m_visitHistory, &SiteVisitHistory::retryRequested, this, [this] {
        // The reload source is optional; without it the retry does nothing.
        if (m_sources.reloadRecords) {
            m_sources.reloadRecords(m_options.projectId);
        }
    });
    return new PortalPanel(m_visitHistory, insets::flush, true);
}

// Refreshes the project and then branches by type. The progress summary and the programme have
// methods of their own, while site notes and the photo log are built, previewed and recorded here.
QCoro::Task<> ProjectReportsPage::openVisitReport(Project project, ProjectActionItem visit,
                                                  QList<ProjectActionItem> records,
                                                  site_visit_exports::VisitReportType type) {
    const VisitPage self(this);
    const Project latest = co_await latestProject(std::move(project));
    // The page may have closed during the wait, so this check has to come before any member is
    // used.
    if (!self) {
        co_return;
    }
    if (type == site_visit_exports::VisitReportType::progressSummary) {
        co_await openProgressReport(latest, site_visit_selection::localDay(visit.raisedAt));
        co_return;
    }
    // This branch comes before the flag is set, because openVisitProgrammeReport tests and sets
    // the same flag and would return at once if it were already on.
    if (type == site_visit_exports::VisitReportType::programme) {
        co_await openVisitProgrammeReport(latest, std::move(visit), std::move(records));
        co_return;
    }
    // Tested after the wait above, since another PDF may have started meanwhile. No co_await lies
    // between this test and setting the flag, so two clicks cannot both get through.
    if (m_flags.openingVisitReport) {
        co_return;
    }
    // A local copy, because the steps below go on using the sources even if the page closes in
    // between.
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::openingVisitReport, true);
    // Held until the flag has been cleared, so that success and failure share the same ending.
    std::exception_ptr failure;
    try {
        const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
        QByteArray bytes;
        if (type == site_visit_exports::VisitReportType::siteNotes) {
            bytes = co_await buildSharedSiteVisitNotesPdf(site_visit_selection::carriedForwardItems(records, visit),
                                                          defaults, site_visit_selection::visitItems(records, visit),
                                                          latest, visit);
        } else {
            // Narrows in steps: the photo entries of all records, then those of this visit, then
            // the record lists. The builder receives both the full list and the printed one.
            const QList<DesktopPhotoLogEntry> entries =
                site_visit_selection::photoEntriesForVisit(visit, desktop_photo_log::entries(records), records);
            const site_visit_selection::VisitPhotoLogRecords photoLog =
                site_visit_selection::photoLogRecordsForVisit(visit, entries);
            bytes = co_await sources.buildPhotoLogPdf(photoLog.all, defaults, latest, photoLog.printed);
        }
        // Preview comes before recording, so a PDF whose preview throws is not entered in the
        // export log. Both steps still run if the page has closed.
        co_await sources.previewPdf(bytes);
        co_await sources.recordPdfReportExport(site_visit_exports::historyExport(bytes, latest, visit, type));
        if (self) {
            self->refreshReportExportLog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The flag belongs to the page, so with the page gone there is nothing to clear or report to.
    if (!self) {
        co_return;
    }
    setFlag(&ReportsBusyFlags::openingVisitReport, false);
    if (failure) {
        report(site_visit_exports::historyPdfName(type) + QStringLiteral(" could not open. "), visitFailure(failure));
    }
}

// Prints the programme as saved with the visit, not as it stands now. It follows the same flag,
// guard and failure steps as openVisitReport.
QCoro::Task<> ProjectReportsPage::openVisitProgrammeReport(Project project, ProjectActionItem visit,
                                                           QList<ProjectActionItem> records) {
    if (m_flags.openingVisitReport) {
        co_return;
    }
    const VisitPage self(this);
    const ProjectReportSources sources = m_sources;
    setFlag(&ReportsBusyFlags::openingVisitReport, true);
    std::exception_ptr failure;
    bool noRows = false;
    try {
        const ProgrammeTitleDefaults defaults = co_await sources.loadTitleDefaults();
        const QList<ProgrammeTask> rows = site_visit_selection::programmeTasksFromSnapshot(
            project, site_visit_selection::programmeSnapshotSource(visit, records));
        // Having no rows is an expected outcome, not an exception: nothing is previewed or
        // recorded, and the user gets an explanation once the flag is cleared.
        if (rows.isEmpty()) {
            noRows = true;
        } else {
            // This call returns the PDF's bytes, which the export record needs, so no separate
            // previewPdf call follows.
            const QByteArray bytes = co_await sources.previewProgramme(
                site_visit_exports::visitProgrammeOptions(project, defaults, visit),
                site_visit_exports::programmeOrientation(defaults.orientation),
                site_visit_exports::programmePageSize(defaults.pageSize), project, rows);
            co_await sources.recordPdfReportExport(site_visit_exports::historyExport(
                bytes, project, visit, site_visit_exports::VisitReportType::programme));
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
    setFlag(&ReportsBusyFlags::openingVisitReport, false);
    if (noRows) {
        report(QStringLiteral("No saved programme snapshot exists for this visit yet. Save the visit after programme "
                              "progress is updated to freeze that week."),
               QString());
    } else if (failure) {
        report(QStringLiteral("Programme snapshot could not open. "), visitFailure(failure));
    }
}

// Asks for confirmation, marks the visit as being deleted, deletes its record and reports the
// result. A visit from another project is turned away before the question is asked.
QCoro::Task<> ProjectReportsPage::deleteVisitReport(ProjectActionItem visit) {
    const VisitPage self(this);
    if (visit.projectId != m_options.projectId) {
        report(QStringLiteral("This report belongs to a different project and was not deleted."), QString());
        co_return;
    }
    const bool confirmed = co_await confirmVisitReportDelete(this, visit.title);
    // Checked after the dialog, since the page may have closed while the question was open.
    if (!confirmed || !self) {
        co_return;
    }
    const ProjectReportSources sources = m_sources;
    const QString id = visit.id;
    const QString projectId = m_options.projectId;
    // A set of ids lets deletions overlap: with A and B both running, the end of A removes only A
    // and B stays marked.
    m_flags.deletingVisitReportIds.insert(id);
    applyFlags();
    Q_EMIT stateChanged();
    std::exception_ptr failure;
    try {
        // The project id goes along with the record id, so the request names both.
        co_await sources.deleteRecordForProject(id, projectId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // Removed after success and failure alike, so a failed deletion can be tried again.
    m_flags.deletingVisitReportIds.remove(id);
    applyFlags();
    Q_EMIT stateChanged();
    if (failure) {
        report(QStringLiteral("Site visit report could not be deleted. "), visitFailure(failure));
    } else {
        // Nothing here takes the row away; the list redraws when changed records reach its
        // setRecords.
        report(QStringLiteral("Site visit report deleted."), QString());
    }
}

} // namespace pellorin::reports
