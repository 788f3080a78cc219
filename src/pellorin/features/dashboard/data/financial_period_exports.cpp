/*
 * Gathers what the dashboard's financial period exports need, then saves the period as a workbook
 * or hands it to the PDF output. The container is turned once into a bundle of callable sources,
 * and the export coroutines work from that bundle alone, so other callables can stand in for the
 * app's own. Both exports first load the workspace's report defaults, then build the complete
 * document in memory, and only then pass it on.
 */
#include "features/dashboard/data/financial_period_exports.h"

#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "features/dashboard/data/dashboard_sources.h"
#include "features/dashboard/data/financial_period_pdf.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/records/domain/site_reports.h"
#include "shared/kit/kit_views.h"
#include "state/container.h"

#include <QPointer>

namespace pellorin::dashboard {

namespace {

QCoro::Task<std::optional<QString>> containerStoredDefaults(QPointer<state::ProviderContainer> scope,
                                                            std::optional<QString> workspaceId) {
    // The shared pointer keeps the storage alive across the await below, even if the container is
    // destroyed meanwhile.
    const std::shared_ptr<ProgrammeDefaultsStorage> storage =
        scope ? scope->read(programmeDefaultsStorageProvider) : nullptr;
    if (!storage) {
        co_return std::nullopt;
    }
    // A missing workspace id is looked up as an empty string, not skipped.
    co_return co_await storage->loadProgrammeDefaultsJson(workspaceId.value_or(QString()));
}

QCoro::Task<QMap<QString, QString>> containerAccountManagers(QPointer<state::ProviderContainer> scope,
                                                             QString workspaceId) {
    if (!scope) {
        co_return QMap<QString, QString>();
    }
    co_return co_await scope->future(dashboardAccountManagerNamesRemoteProvider(workspaceId));
}

} // namespace

// The two loaders reach into the container on each call, while the save location is read here once
// and keeps that value for the life of the bundle.
FinancialPeriodExportSources FinancialPeriodExportSources::of(state::ProviderContainer &container) {
    FinancialPeriodExportSources sources;
    // QPointer turns null when the container is destroyed, so a loader called after that answers
    // with nothing stored or an empty map.
    QPointer<state::ProviderContainer> scope(&container);
    // The lambda is not itself a coroutine: it passes its capture by value into one, so the
    // running task does not depend on the lambda still existing.
    sources.storedDefaults = [scope](std::optional<QString> workspaceId) {
        return containerStoredDefaults(scope, std::move(workspaceId));
    };
    sources.accountManagers = [scope](QString workspaceId) {
        return containerAccountManagers(scope, std::move(workspaceId));
    };
    sources.buildWorkbook = buildDashboardFinancialPeriodXlsxInBackground;
    sources.saveLocation = container.read(downloadSaveLocationPort);
    return sources;
}

QCoro::Task<ProgrammeTitleDefaults> loadDashboardReportDefaults(FinancialPeriodExportSources sources,
                                                                std::optional<QString> workspaceId) {
    std::optional<QString> stored;
    // An unset source leaves the text empty, and the defaults are still made from that.
    if (sources.storedDefaults) {
        stored = co_await sources.storedDefaults(workspaceId);
    }
    co_return ProgrammeTitleDefaults::fromStoredText(stored);
}

QCoro::Task<QMap<QString, QString>> financialPeriodAccountManagers(FinancialPeriodExportSources sources,
                                                                   std::optional<QString> workspaceId) {
    if (!workspaceId || !sources.accountManagers) {
        co_return QMap<QString, QString>();
    }
    co_return co_await sources.accountManagers(*workspaceId);
}

namespace {

// The workspace's logo when it has one, else the app's own report logo.
QByteArray financialPeriodLogo(const ProgrammeTitleDefaults &defaults) {
    // A logo stored with zero bytes counts as none.
    const std::optional<QByteArray> stored = defaults.companyLogoBytes();
    return stored && !stored->isEmpty() ? *stored : PellorinLogo::reportPng();
}

// The document is built before the output service asks for it.
QCoro::Task<QByteArray> builtPdf(QByteArray bytes) { co_return bytes; }

} // namespace

QCoro::Task<bool> downloadFinancialPeriodExcel(FinancialPeriodExportSources sources, QMap<QString, QString> names,
                                               DashboardReportingPeriod period, QList<PeriodCommercialRow> rows,
                                               std::optional<QString> workspaceId) {
    const ProgrammeTitleDefaults defaults = co_await loadDashboardReportDefaults(sources, workspaceId);
    DashboardFinancialPeriodXlsxData data = period_workbook::workbookData(
        names, period, rows, defaults, financialPeriodLogo(defaults), QDateTime::currentDateTime());
    // An unset builder falls back to the standard one, whereas an unset save location below has no
    // fallback and throws to the awaiting caller.
    const auto build = sources.buildWorkbook ? sources.buildWorkbook : buildDashboardFinancialPeriodXlsxInBackground;
    QByteArray bytes = co_await build(std::move(data));
    if (!sources.saveLocation) {
        throw UnboundPortError(downloadSaveLocationPort.name());
    }
    // The result is the download's own answer.
    co_return co_await downloadBinaryFile(sources.saveLocation, std::move(bytes), period_workbook::fileName(period),
                                          QString::fromLatin1(period_workbook::mimeType));
}

QCoro::Task<> previewFinancialPeriodPdf(FinancialPeriodExportSources sources, DashboardReportingPeriod period,
                                        QList<PeriodCommercialRow> rows, std::optional<QString> workspaceId) {
    FinancialPeriodPdfRequest request;
    request.defaults = co_await loadDashboardReportDefaults(sources, workspaceId);
    request.period = period;
    request.rows = std::move(rows);
    request.fallbackLogo = PellorinLogo::reportPng();
    const QByteArray bytes = co_await period_pdf::build(std::move(request));
    // The requested page format is ignored: each layout call gets the same finished bytes, which
    // the lambda holds by value.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return builtPdf(bytes); };
    co_await PdfOutput::layoutPdf(layout);
}

} // namespace pellorin::dashboard
