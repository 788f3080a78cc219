#pragma once

#include "features/commercial/data/commercial_workbook_exchange.h"
#include "features/commercial/presentation/commercial_page_state.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// "Choose financial statement": the combined project (with the number of statements and the sum of
// their authorised values) or one statement; none when cancelled.
QCoro::Task<std::optional<CommercialExcelSelection>>
showChooseFinancialStatementForExcelDialog(QWidget *parent, QList<ProjectFinancialStatement> statements);

// "Select the financial statement": one button per statement, the first whose id is the workbook's
// marked " · workbook match"; none when cancelled.
QCoro::Task<std::optional<ProjectFinancialStatement>>
showChooseFinancialStatementForImportDialog(QWidget *parent, QList<ProjectFinancialStatement> statements,
                                            QString workbookStatementId);

// "Import client Excel response?": asks when the client decided (a date, and a time if wanted)
// before `changed` of the `matched` lines of `statementName` are updated; none when cancelled.
QCoro::Task<std::optional<CommercialExcelImportTiming>>
showImportDecisionTimeDialog(QWidget *parent, QString statementName, int matched, int changed);

// The largest client workbook an import reads.
inline constexpr qint64 clientWorkbookSizeLimit = 64 * 1024 * 1024;
// The platform's file picker for one ".xlsx" workbook, with its name and bytes; none when cancelled.
// A file that cannot be read, or is larger than the limit, comes back empty (the import says so).
QCoro::Task<std::optional<PickedFile>> pickClientWorkbook();

} // namespace pellorin::commercial
