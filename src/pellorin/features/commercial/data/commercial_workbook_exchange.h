#pragma once

// What the statement screen writes into the client workbook and how it reads the client's answers
// back: the workbook input of one financial statement (or the combined project), and the matching
// and difference rules of the import. Pure: no dialogs, no files.

#include "features/commercial/data/commercial_statement_workbook.h"
#include "features/commercial/data/commercial_statement_workbook_reader.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <optional>

namespace pellorin::commercial {

// The statement the user exports: one financial statement, or the combined project.
struct CommercialExcelSelection {
    std::optional<ProjectFinancialStatement> statement;
    bool combined = false;
};

// When the client decided, as the user enters it on import.
struct CommercialExcelImportTiming {
    QDate date;
    std::optional<QTime> time;
    // "yyyy-MM-dd" without a time; else the local "yyyy-MM-dd'T'HH:mm:ss" (seconds 00, no zone).
    QString storedValue() const;
};

namespace workbook_exchange {

inline const QString combinedStatementId = QStringLiteral("combined-project");
inline const QString combinedStatementName = QStringLiteral("Combined project");

// From the line's effective status, lower-cased, first match: "approved"/"agreed" -> "Approved",
// "rejected"/"withdrawn" -> "Rejected", "disputed", "clarification" -> "Needs clarification",
// "breakdown" -> "Breakdown requested", else "Pending".
QString excelClientApprovalStatus(const CommercialLine &line);
// "dd/MM/yyyy" of the time in local time; empty when it does not read.
QString excelClientResponseDate(const QString &text);
// One workbook line; a non-blank statement name prefixes the item as "[name] ".
CommercialXlsxLine commercialXlsxLine(const CommercialLine &line, const std::optional<QString> &statementName);
// The whole workbook input of the selection over the page's document (the combined project reads the
// whole document, a statement its view).
CommercialFinancialXlsxData workbookData(const CommercialExcelSelection &selection, const CommercialDocument &document,
                                         const Project &project, const ProgrammeTitleDefaults &defaults,
                                         const QDate &today);

// Of the trimmed, lower-cased text, first match: equal to "approved"/"agreed" -> "Approved", equal to
// "rejected"/"withdrawn" -> "Rejected", equal to "disputed", containing "clarification" or
// "breakdown", else (empty included) "Pending".
QString normaliseImportedExcelStatus(const QString &text);

// Where a returned row points in the view: its section and line.
struct LineAddress {
    bool provisional = false;
    qsizetype index = 0; // in the view's provisional sums or variations
};
// "provisional:<id>" and "variation:<id>" for every line of the view, and the bare id for a line
// whose id no other line of the view shares.
QHash<QString, LineAddress> lineLookup(const CommercialDocument &view);
// The section, ":" and the line key; the line key alone without a section.
QString responseKey(const CommercialXlsxClientResponse &response);
// Whether the returned answer differs from the line (status, trimmed comment, then the calendar day
// of the response date against the line's response time, each as written).
bool responseDiffers(const CommercialXlsxClientResponse &response, const CommercialLine &line);

} // namespace workbook_exchange
} // namespace pellorin::commercial
