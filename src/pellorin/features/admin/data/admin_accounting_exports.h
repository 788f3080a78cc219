#pragma once

#include "features/admin/domain/accounting_report.h"

#include "features/admin/domain/accounting_sheets.h"

#include "pdfkit/document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace pellorin::admin {

// The accountant workbook of one report: the twelve accountant sheets, each a formatted table under a
// four-row title block (frozen headings, filters, widths, wrapped text, heights sized to the text,
// RAG colours, money and date formats), the logo on the first sheet. Pure; throws AppError when a
// sheet cannot be built (an amount that is not a number).
QByteArray buildAccountingWorkbook(const AdminAccountingReport &report, int totalWorkspaces, const QByteArray &logoPng);

// The accountant PDF's document: each sheet a section of A4 landscape pages under the branded header
// and the confidentiality footer, the two wide sheets narrowed to the columns read on paper and long
// texts cut into continuation rows. Throws AppError when a sheet cannot be built or a period day is
// not a date.
pdfkit::Document accountingPdfDocument(const AdminAccountingReport &report, int totalWorkspaces,
                                       const QByteArray &logoPng);
// The same written on a worker thread, once the PDF theme is loaded.
QCoro::Task<QByteArray> buildAccountingPdf(AdminAccountingReport report, int totalWorkspaces, QByteArray logoPng);

// A sheet's rows with every text over `limit` code points cut into rows of its own, in order: the
// later rows keep the first two columns' short texts followed by " (continued)" and leave the other
// short cells empty. A surrogate pair is never cut.
QList<QList<AccountingCell>> splitLongAccountingTexts(const QList<QList<AccountingCell>> &rows, int limit = 500);

// "Pellorin-Accountant-<from>-to-<to>" and the extension.
QString accountingExportName(const AdminAccountingReport &report, const QString &extension);

inline constexpr auto accountingWorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

} // namespace pellorin::admin
