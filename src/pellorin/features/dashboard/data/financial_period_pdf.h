#pragma once

#include "features/dashboard/domain/financial_period.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>

namespace pellorin::pdfkit {
struct Document;
} // namespace pellorin::pdfkit

namespace pellorin::dashboard {

// The branded financial period report: A3 landscape, the panel's income, outgoings and profit
// figures and a table of the projects by start date.
struct FinancialPeriodPdfRequest {
    ProgrammeTitleDefaults defaults;
    DashboardReportingPeriod period;
    QList<PeriodCommercialRow> rows; // in the screen's order
    // Drawn when the defaults carry no logo, or one that does not decode.
    QByteArray fallbackLogo;
    QDateTime generatedAt = QDateTime::currentDateTime();
};

namespace period_pdf {

// "GBP 1,234.50"; a negative amount "GBP -1,234.50".
QString amount(double value);

// The document, laid out by pdfkit::renderPdf on the calling thread.
pdfkit::Document document(const FinancialPeriodPdfRequest &request);

// Loads the app's PDF fonts and builds the document on a worker thread.
QCoro::Task<QByteArray> build(FinancialPeriodPdfRequest request);

} // namespace period_pdf
} // namespace pellorin::dashboard
