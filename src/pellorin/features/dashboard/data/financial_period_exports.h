#pragma once

#include "core/platform/file_download.h"
#include "features/dashboard/data/financial_period_workbook.h"
#include "features/dashboard/domain/financial_period.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::dashboard {

// Where the financial period exports read what they need (the composition root binds the app's, see
// financialPeriodExportSourcesPort).
struct FinancialPeriodExportSources {
    // The workspace's stored title-defaults JSON; none when nothing is stored.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> workspaceId)> storedDefaults;
    // Project id to the account-manager names of the workspace's projects.
    std::function<QCoro::Task<QMap<QString, QString>>(QString workspaceId)> accountManagers;
    std::function<QCoro::Task<QByteArray>(DashboardFinancialPeriodXlsxData data)> buildWorkbook;
    // Where the workbook is saved.
    SaveLocationChooser saveLocation;

    // The sources of the container, building the workbook on a worker thread and saving it where the
    // container's downloads go (downloadSaveLocationPort).
    static FinancialPeriodExportSources of(state::ProviderContainer &container);
};

// The report defaults of the financial period exports: the workspace's stored title defaults, or the
// built-in ones when nothing readable is stored. Never fails.
QCoro::Task<ProgrammeTitleDefaults> loadDashboardReportDefaults(FinancialPeriodExportSources sources,
                                                                std::optional<QString> workspaceId);

// The account-manager names of the workspace; an empty map without one.
QCoro::Task<QMap<QString, QString>> financialPeriodAccountManagers(FinancialPeriodExportSources sources,
                                                                   std::optional<QString> workspaceId);

// Builds the workbook and offers it for saving. Answers whether a file was written; a dismissed save
// panel writes nothing and is no error. Failures reach the caller.
QCoro::Task<bool> downloadFinancialPeriodExcel(FinancialPeriodExportSources sources, QMap<QString, QString> names,
                                               DashboardReportingPeriod period, QList<PeriodCommercialRow> rows,
                                               std::optional<QString> workspaceId);

// Builds the PDF and hands it to the PDF output service. Failures reach the caller.
QCoro::Task<> previewFinancialPeriodPdf(FinancialPeriodExportSources sources, DashboardReportingPeriod period,
                                        QList<PeriodCommercialRow> rows, std::optional<QString> workspaceId);

} // namespace pellorin::dashboard
