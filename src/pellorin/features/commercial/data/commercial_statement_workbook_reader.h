#pragma once

#include "core/errors/app_error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin::commercial {

// A returned workbook that cannot be read as a financial statement; the message says why.
class CommercialWorkbookFormatError : public AppError {
public:
    using AppError::AppError;
};

namespace workbook_reader {
inline const QString noFinancialSheet = QStringLiteral("The Excel workbook has no financial sheet.");
inline const QString notClientResponse = QStringLiteral("This is not a Pellorin client-response workbook.");
inline const QString tooLarge = QStringLiteral("The workbook is too large to read.");
inline const QString unreadable = QStringLiteral("The Excel workbook could not be read.");
} // namespace workbook_reader

struct CommercialXlsxClientResponse {
    QString lineId;
    QString section; // "provisional", "variation" or empty
    QString clientApprovalStatus;
    QString clientResponseDate; // a UTC midnight in ISO 8601, or empty
    QString clientComments;
    bool operator==(const CommercialXlsxClientResponse &) const = default;
};

struct CommercialFinancialXlsxImport {
    QString projectId;
    QString statementId;
    QList<CommercialXlsxClientResponse> responses;
};

// Reads the client's answers from a financial statement workbook that came back: the ids in the
// hidden column (O, or N in the older layout without a date column) and, per line row, the status,
// date and comments. Accepts what spreadsheet programs make of the file (shared strings, serial
// dates, extra attributes). Throws CommercialWorkbookFormatError with one of the messages above.
CommercialFinancialXlsxImport parseCommercialFinancialStatementXlsx(const QByteArray &bytes);

namespace workbook_reader::detail {

// Cell texts by reference ("O12"), in the order the cells first appear; a repeated reference
// replaces the text and keeps its first place.
struct WorkbookCells {
    QStringList order;
    QHash<QString, QString> text;
    QString value(const QString &reference) const { return text.value(reference); }
    bool contains(const QString &reference) const { return text.contains(reference); }
};

// The parts as stored (UTF-8). Throw CommercialWorkbookFormatError (unreadable) when a part is not
// well-formed or not UTF-8.
WorkbookCells readWorksheetCells(const QByteArray &sheet, const QStringList &sharedStrings);
QStringList readSharedStrings(const QByteArray &text);

} // namespace workbook_reader::detail

} // namespace pellorin::commercial
