#pragma once

// The pieces the CVR workbook is made of: the worksheet being built, its cell forms, the title
// blocks and the seven sheet builders. Internal to the workbook; tests reach the sheets here.

#include "features/cvr/data/cvr_xlsx.h"
#include "shared/workbook/xlsx_part_writer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::cvr::detail {

// One worksheet under construction.
class CvrSheet {
public:
    CvrSheet(QString name, QList<int> widths, int freezeRows = 0, int freezeColumns = 0);

    QString name;
    QList<int> widths; // character units from column A; their count is the last column
    int freezeRows = 0;
    int freezeColumns = 0;
    QStringList rows; // finished row elements
    QStringList merges;
    int nextRow = 1;
    std::optional<QString> autoFilter;
    std::optional<QString> footer;

    // Appends a row element holding the cells at `nextRow` and moves on one row.
    void row(const QString &cells, std::optional<int> height = std::nullopt);
    void merge(const QString &range) { merges.append(range); }
    // A banner row: the title in column A (style 3, height 24), merged to `lastColumn`.
    void section(const QString &title, int lastColumn);
    QString lastColumn() const { return XlsxPartWriter::column(int(widths.size())); }
    // The worksheet part; with `withDrawing` it refers to the logo drawing.
    QString xml(bool withDrawing) const;
};

// Cell forms. Every text and formula is escaped; a number that is not finite is written as 0.
QString cvrT(const QString &column, int row, const QString &text, int style);
QString cvrN(const QString &column, int row, XlsxNumber value, int style);
QString cvrF(const QString &column, int row, const QString &formula, XlsxNumber cached, int style);
// A formula with a text result, always style 26.
QString cvrFText(const QString &column, int row, const QString &formula, const QString &cached);
// The calendar day as a date serial in style 12; an empty date cell for no date.
QString cvrDate(const QString &column, int row, const std::optional<QDate> &date);
// Pence as pounds with exactly two decimals and no separators ("-150.00").
QString cvrPenceText(qint64 pence);

// Title rows 1 to 5 of CVR Summary, CVR Detail and Labour Model.
void cvrDetailTitle(CvrSheet &sheet, const CvrXlsxData &data, const QString &title, int lastColumn,
                    bool reserveRightForLogo = false);
// A ledger sheet (five frozen rows) and its title rows 1 to 3 (row 4 left blank).
CvrSheet cvrLedgerSheet(const QString &name, const QList<int> &widths);
void cvrLedgerTitle(CvrSheet &sheet, const CvrXlsxData &data, const QString &title);
// The ledger's auto-filter (only with data rows below the headings) and its footer.
void cvrFinishLedger(CvrSheet &sheet, int headerRow, int columnCount);

struct CvrDetailBuild {
    CvrSheet sheet;
    int firstLineRow = 8;
    int lastLineRow = 7;
    int totalRow = 8;
};

struct CvrLabourBuild {
    CvrSheet sheet;
    QHash<QString, int> rowBySourceKey; // live labour position row of each labour source key
};

CvrLabourBuild buildCvrLabourSheet(const CvrXlsxData &data);
CvrDetailBuild buildCvrDetailSheet(const CvrXlsxData &data, const QHash<QString, int> &rowBySourceKey);
CvrSheet buildCvrSummarySheet(const CvrXlsxData &data, const CvrDetailBuild &detail);
CvrSheet buildCvrCostHistorySheet(const CvrXlsxData &data);
CvrSheet buildCvrChangeHistorySheet(const CvrXlsxData &data);
CvrSheet buildCvrTransfersSheet(const CvrXlsxData &data);
CvrSheet buildCvrChecksSheet(const CvrXlsxData &data, const CvrDetailBuild &detail);

// The audit note of a line: every transfer and contra-charge that touches it.
QString cvrLineTransferAuditNote(const CvrRecord &record, const CvrCostLine &line);
// The sum of `sumRange` over the rows whose `matchRange` cell equals `criterion` (a cell or a quoted
// text) as text comparison does, ignoring case only: unlike SUMIF, a "*", "?" or "~" or a leading
// "<", ">" or "=" in a trade or section name is taken as it stands. (An EXACT inside SUMPRODUCT would
// also keep case apart, but spreadsheet programs other than Excel do not evaluate it over a range.)
QString cvrExactSum(const QString &matchRange, const QString &criterion, const QString &sumRange);
// A text as a formula's quoted string ("" for each ").
QString cvrQuoted(const QString &text);

QString cvrXlsxStylesXml();
// The logo drawing: fitted into 230 x 44 pixels at the top right of the summary.
QString cvrXlsxDrawingXml(const QByteArray &logoBytes);

} // namespace pellorin::cvr::detail
