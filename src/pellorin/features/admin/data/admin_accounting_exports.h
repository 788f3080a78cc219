#pragma once

#include "features/admin/domain/accounting_report.h"

#include <QByteArray>
#include <QString>

namespace pellorin {

// The accountant workbook of one report: the twelve accountant sheets, each a formatted table under a
// four-row title block (frozen headings, filters, widths, wrapped text, heights sized to the text,
// RAG colours, money and date formats), the logo on the first sheet. Pure; throws AppError when a
// sheet cannot be built (an amount that is not a number).
QByteArray buildAccountingWorkbook(const AdminAccountingReport &report, int totalWorkspaces, const QByteArray &logoPng);

// "Pellorin-Accountant-<from>-to-<to>" and the extension.
QString accountingExportName(const AdminAccountingReport &report, const QString &extension);

inline constexpr auto accountingWorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

} // namespace pellorin
