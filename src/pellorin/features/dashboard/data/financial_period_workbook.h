#pragma once

#include "features/dashboard/domain/financial_period.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QRgb>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// One project of the financial period workbook, its texts ready for the sheet.
struct DashboardFinancialPeriodXlsxRow {
    QString projectName;
    QString jobNumber;
    QString accountManager;
    QString projectManager;
    QString quantitySurveyor;
    QString status;
    QString projectStart;
    QString projectEnd;
    std::optional<qint64> liveDays;
    std::optional<qint64> totalDays;
    double contractSum = 0;
    double agreedVariations = 0;
    double pendingVariations = 0;
    bool hasCvr = false;
    double paidOutgoings = 0;
    double pendingOutgoings = 0;
    double forecastOutgoings = 0;
};

// One CVR summary line of the outgoings block.
struct DashboardFinancialPeriodXlsxSection {
    QString label;
    double paid = 0;
    double pending = 0;
    double forecast = 0;
};

// Everything the workbook is built from; a copy of the screen's data, safe to hand to a worker.
struct DashboardFinancialPeriodXlsxData {
    QString companyName;
    QString periodStart; // dd/MM/yyyy
    QString periodEnd;   // dd/MM/yyyy
    QString generated;   // dd/MM/yyyy HH:mm
    QList<DashboardFinancialPeriodXlsxRow> rows;
    QList<DashboardFinancialPeriodXlsxSection> sections;
    QRgb accentColour = ProgrammeTitleDefaults::defaultAccentColour;
    QByteArray logo; // drawn only when it is a PNG or a JPEG
};

// The sheet's cached figures, worked out from the rows each time.
struct DashboardFinancialPeriodTotals {
    double contractSum = 0;
    double agreedVariations = 0;
    double pendingVariations = 0;
    double approvedIncome = 0;
    qint64 cvrProjects = 0;
    double paidOutgoings = 0;     // rows with a CVR
    double pendingOutgoings = 0;  // rows with a CVR
    double forecastOutgoings = 0; // rows with a CVR
    double forecastProfit = 0;    // CVR rows' income less their forecast outgoings
    double forecastMargin = 0;    // a fraction; 0 without CVR income

    static DashboardFinancialPeriodTotals of(const QList<DashboardFinancialPeriodXlsxRow> &rows);
};

namespace period_workbook {

inline constexpr auto sheetName = "Financial Period";
inline constexpr auto mimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The data of the screen's rows: projects by start date (undated last, then by name), the CVR
// summary lines in the screen's order, names by project id from `accountManagers`.
DashboardFinancialPeriodXlsxData workbookData(const QMap<QString, QString> &accountManagers,
                                              const DashboardReportingPeriod &period,
                                              const QList<PeriodCommercialRow> &rows,
                                              const ProgrammeTitleDefaults &defaults, QByteArray logo,
                                              const QDateTime &generatedAt);

// "pellorin-financial-period-2026-03-01-to-2026-03-31.xlsx".
QString fileName(const DashboardReportingPeriod &period);

// The row of the table header: below the title, income, outgoings (one row per section) and profit
// blocks.
int headerRow(const DashboardFinancialPeriodXlsxData &data);

} // namespace period_workbook

// The workbook's bytes, written on the calling thread into a temporary folder. Throws AppError when
// the writer fails.
QByteArray buildDashboardFinancialPeriodXlsx(const DashboardFinancialPeriodXlsxData &data);
// The same on a worker thread.
QCoro::Task<QByteArray> buildDashboardFinancialPeriodXlsxInBackground(DashboardFinancialPeriodXlsxData data);

} // namespace pellorin::dashboard
