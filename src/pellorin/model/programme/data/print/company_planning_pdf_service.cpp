/*
 * Turns planning records into PDF bytes and passes them on for saving or review. Each build
 * coroutine loads the theme, lets the matching document method lay out the pages, and awaits
 * pdfkit for the bytes; each preview runs its build to the end first and then gives the finished
 * bytes to PdfOutput. The coroutines work on a local copy of the service, so the object they were
 * called on may go away while they are suspended.
 */
#include "model/programme/data/print/company_planning_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "model/programme/data/print/master_programme_pdf_frame.h"
#include "pdfkit/document.h"

#include <functional>

namespace pellorin {

namespace {

// The review's builder for a document already finished: it hands the bytes back whatever the format.
QCoro::Task<QByteArray> mpdfFinishedBytes(QByteArray bytes, pdfkit::PageFormat) { co_return bytes; }

} // namespace

MasterProgrammePdfService::MasterProgrammePdfService(QDate today) : m_today(today) { }

// An invalid m_today means that no date was given. The clock is then read at each call, so a
// service kept past midnight prints the new day.
QDate MasterProgrammePdfService::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

QString MasterProgrammePdfService::masterProgrammeFileName(const QDate &windowStart) {
    return QStringLiteral("master-programme-") + windowStart.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

QString MasterProgrammePdfService::teamSheetFileName(const QDate &weekStart) {
    return QStringLiteral("team-plan-") + weekStart.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
}

QCoro::Task<QByteArray> MasterProgrammePdfService::buildMasterProgramme(std::optional<QByteArray> logoBytes,
                                                                        QString companyName,
                                                                        QStringList resourceColumns,
                                                                        QList<MasterProgrammePdfRow> rows,
                                                                        QDate windowStart) const {
    // Copied before the first suspension; after it, `this` may no longer exist. The copy costs one
    // date.
    const MasterProgrammePdfService service = *this;
    // Must come before the document is composed, because the document methods need the fonts
    // loaded.
    co_await pellorinPdfTheme();
    // mpdf::logoBytes runs first and throws on an unreadable logo, so no page is laid out with it.
    pdfkit::Document doc =
        service.masterProgrammeDocument(mpdf::logoBytes(logoBytes), companyName, resourceColumns, rows, windowStart);
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

QCoro::Task<QByteArray>
MasterProgrammePdfService::previewMasterProgramme(SaveLocationChooser choose, std::optional<QByteArray> logoBytes,
                                                  QString companyName, QStringList resourceColumns,
                                                  QList<MasterProgrammePdfRow> rows, QDate windowStart) const {
    const MasterProgrammePdfService service = *this;
    const QByteArray bytes = co_await service.buildMasterProgramme(
        std::move(logoBytes), std::move(companyName), std::move(resourceColumns), std::move(rows), windowStart);
    // The result of the save is not looked at here: the bytes are returned whether or not a file
    // was written, unlike in previewTeamSheet.
    co_await PdfOutput::sharePdf(std::move(choose), bytes, masterProgrammeFileName(windowStart));
    co_return bytes;
}

QCoro::Task<QByteArray> MasterProgrammePdfService::buildWeeklyResourcePlan(std::optional<QByteArray> logoBytes,
                                                                           QString companyName, QString roleLabel,
                                                                           QList<ResourcePlanPdfRow> rows,
                                                                           QList<QDate> weeks) const {
    const MasterProgrammePdfService service = *this;
    co_await pellorinPdfTheme();
    pdfkit::Document doc =
        service.resourcePlanDocument(mpdf::logoBytes(logoBytes), companyName, roleLabel, rows, weeks);
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

QCoro::Task<QByteArray> MasterProgrammePdfService::previewWeeklyResourcePlan(std::optional<QByteArray> logoBytes,
                                                                             QString companyName, QString roleLabel,
                                                                             QList<ResourcePlanPdfRow> rows,
                                                                             QList<QDate> weeks) const {
    const MasterProgrammePdfService service = *this;
    // Finished before the review opens, so the output service only checks and shows it.
    const QByteArray bytes = co_await service.buildWeeklyResourcePlan(
        std::move(logoBytes), std::move(companyName), std::move(roleLabel), std::move(rows), std::move(weeks));
    // bind_front stores its own reference to the shared bytes and leaves the page format as the
    // one argument still open, which gives the builder the shape layoutPdf calls.
    co_await PdfOutput::layoutPdf(std::bind_front(mpdfFinishedBytes, bytes));
    co_return bytes;
}

QCoro::Task<QByteArray> MasterProgrammePdfService::buildTeamSheet(TeamSheetPdfDocument document) const {
    const MasterProgrammePdfService service = *this;
    co_await pellorinPdfTheme();
    // The logo is passed separately because it may be the app's own, when the document carries
    // none.
    pdfkit::Document doc = service.teamSheetDocument(mpdf::logoBytes(document.logoBytes), document);
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

QCoro::Task<std::optional<QByteArray>>
MasterProgrammePdfService::previewTeamSheet(SaveLocationChooser choose, TeamSheetPdfDocument document) const {
    const MasterProgrammePdfService service = *this;
    // Taken before the document is moved into the build on the next line; afterwards weekStart
    // could not be relied on.
    const QString fileName = teamSheetFileName(document.weekStart);
    const QByteArray bytes = co_await service.buildTeamSheet(std::move(document));
    const bool written = co_await PdfOutput::sharePdf(std::move(choose), bytes, fileName);
    if (!written) {
        co_return std::nullopt;
    }
    co_return bytes;
}

} // namespace pellorin
