#pragma once

#include "core/theme/document_palette.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// One provisional-sum or variation line as the client sees it in the workbook.
struct CommercialXlsxLine {
    QString id;
    QString item;
    QString description;
    QString bqRef;
    double quantity = 0;
    QString unit;
    double rate = 0;
    double omit = 0;
    double add = 0;
    QString status;
    QString contractorComments;
    // One of the six listed statuses; "Pending" when none of the others applies.
    QString clientApprovalStatus;
    QString clientResponseDate; // dd/MM/yyyy or empty
    QString clientComments;
};

struct CommercialXlsxValuation {
    QString description;
    QString date;
    double netValue = 0;
};

// One financial statement (or the combined view, statement id "combined-project") as the caller
// gathered it from the commercial document.
struct CommercialFinancialXlsxData {
    QString projectId;
    QString statementId;
    QString companyName;
    QString projectName;
    QString statementName;
    QString clientName;
    QString jobNumber;
    QString issueDate;
    double contractSum = 0;
    double vatRate = 0; // percent
    QList<CommercialXlsxLine> provisionalSums;
    QList<CommercialXlsxLine> variations;
    QList<CommercialXlsxValuation> valuations;
    quint32 accentColour = docpalette::workbookAccent; // no part of this workbook depends on it
    std::optional<QByteArray> logoBytes;
};

inline constexpr auto commercialWorkbookContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The one-sheet workbook sent to the client: contract sum, provisional sums and variations, valuations
// and an account reconciliation of live formulas with the app's own figures cached beside them; the
// client answers per line in columns L to N, and the hidden column O carries the ids the answers are
// read back by. Throws archive::ArchiveError only when the archive cannot be written.
QByteArray buildCommercialFinancialStatementXlsx(const CommercialFinancialXlsxData &data,
                                                 const QDateTime &createdAt = QDateTime::currentDateTimeUtc());

// The sheet part alone (what the workbook holds as xl/worksheets/sheet1.xml).
QString commercialFinancialStatementSheetXml(const CommercialFinancialXlsxData &data, bool hasLogo);

// The styles part of the financial statement workbook.
QString commercialFinancialStatementStylesXml();

// "<project>-<statement>-financial-statement.xlsx", each name lower-cased with every run of other
// characters than a-z and 0-9 made one "-" ("pellorin" when nothing is left).
QString commercialFinancialStatementFileName(const QString &projectName, const QString &statementName);

} // namespace pellorin::commercial
