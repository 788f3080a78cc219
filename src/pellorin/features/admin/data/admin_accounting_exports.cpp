/*
 * Turns an accounting report into two downloads, an XLSX workbook and a PDF, from the same list of
 * sheets given by accountingSheets(). The workbook side writes the XML parts by hand, with
 * worksheetXml() for each sheet and one shared style table, then zips them with the relationships
 * that tie them together. The PDF side narrows each sheet to its printed columns, splits long
 * texts over several rows and puts the table in a section of its own. Sheet names and header texts
 * choose widths, formats and columns on both sides, so they must match the spelling used where the
 * sheets are made.
 */
#include "features/admin/data/admin_accounting_exports.h"

#include "features/admin/domain/accounting_sheets.h"

#include "archive/zip_archive.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "pdfkit/table.h"
#include "shared/workbook/xlsx_part_writer.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pellorin::admin {

namespace {

constexpr auto mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr auto relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr auto packageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Each value is the position of an xf entry in the cellXfs list of accountingStylesXml(). Adding
// or moving an entry there without changing this enum gives cells the wrong look.
enum WorkbookStyle {
    textStyle = 0,
    headingStyle = 1,
    amountStyle = 2,
    redStyle = 3,
    amberStyle = 4,
    greenStyle = 5,
    dateStyle = 6,
    wholeStyle = 7
};

// Hyphens and dashes from U+2010 to U+2015 read as "-". Most texts have none and are handed back
// as they are.
QString plainDashes(const QString &text) {
    const auto isDash = [](QChar c) { return c.unicode() >= 0x2010 && c.unicode() <= 0x2015; };
    if (std::none_of(text.cbegin(), text.cend(), isDash)) {
        return text;
    }
    QString out = text;
    // Each of these dashes is a single UTF-16 unit, so replacing in place keeps the length. The
    // minus sign U+2212 lies outside the range and stays.
    for (QChar &c : out) {
        if (isDash(c)) {
            c = QLatin1Char('-');
        }
    }
    return out;
}

// QString::number ignores the user's locale, so the XML gets a point as decimal separator on any
// system: 53 becomes "53.0".
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// The match is exact, including case. A date column whose header is renamed and not listed here is
// written as plain text, with no error.
bool isDateHeader(const QString &header) {
    static const QSet<QString> headers{QStringLiteral("Issued"),       QStringLiteral("Paid"),
                                       QStringLiteral("Date"),         QStringLiteral("Due"),
                                       QStringLiteral("Due date"),     QStringLiteral("Invoice date"),
                                       QStringLiteral("Payment date"), QStringLiteral("Accountant reviewed date"),
                                       QStringLiteral("Paid date"),    QStringLiteral("Created"),
                                       QStringLiteral("Available"),    QStringLiteral("Expected arrival")};
    return headers.contains(header);
}

// A "yyyy-MM-dd" text of a real calendar day.
std::optional<QDate> workbookDay(const QString &text) {
    // The length test comes first, so the fixed positions read here and below exist.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')) {
        return std::nullopt;
    }
    // isDigit() also accepts the digits of other scripts; the upper bound leaves just 0 to 9.
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9') {
            return std::nullopt;
        }
    }
    // The form alone is not enough: the 31st of April passes the checks above and is refused here
    // as an invalid date.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Widths are in the workbook's character units. The Summary sheet goes by position, its first
// column 53 and the others 70; other sheets go by header text, with 23 for a header not named
// here.
double columnWidth(const AccountingSheet &sheet, int index) {
    if (sheet.name == QLatin1String("Summary")) {
        return index == 0 ? 53 : 70;
    }
    const QString &header = sheet.headers.at(index);
    if (header == QLatin1String("RAG")) {
        return 10;
    }
    if (header == QLatin1String("Customer") || header == QLatin1String("Reason") ||
        header == QLatin1String("Failure detail") || header == QLatin1String("Description")) {
        return 45;
    }
    if (header == QLatin1String("Email")) {
        return 38;
    }
    if (header == QLatin1String("Currency")) {
        return 11;
    }
    if (header == QLatin1String("Days overdue")) {
        return 16;
    }
    return 23;
}

// The number of a cell's text as the writers size rows: whole numbers plain, amounts in their
// shortest decimal form.
QString cellSizingText(const AccountingCell &cell) {
    if (cell.kind == AccountingCell::Kind::amount) {
        return XlsxNumber(cell.amount).text();
    }
    return plainDashes(cell.displayText());
}

QString workbookRow(int number, double height, const QString &cells) {
    // The cells are joined on after the arg() calls, not passed through them, so a cell text that
    // contains "%2" is not taken for a placeholder.
    return QStringLiteral(R"(<row r="%1" ht="%2" customHeight="1">)").arg(number).arg(oneDecimal(height)) + cells +
           QLatin1String("</row>");
}

// A time with a known zone is converted to UTC and marked with Z. Without one it is written as it
// stands and unmarked, since adding Z would claim a zone that the report does not have.
QString generatedText(const AdminAccountingReport &report) {
    if (report.generatedAtHasZone) {
        return report.generatedAt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    }
    return report.generatedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Writes one sheet, where number is its position counted from 1. Rows 1 to 4 are the title block,
// row 5 holds the headers and the data starts at row 6. The frozen pane, the filter range and the
// merged cells below all repeat these positions, so adding a title row means changing each of
// them. The elements must also stay in this order, which the SpreadsheetML schema fixes.
QString worksheetXml(const AccountingSheet &sheet, int number, const AdminAccountingReport &report) {
    const int columns = int(sheet.headers.size());
    const int rows = int(sheet.rows.size());
    const QString last = XlsxPartWriter::column(columns);
    QString xml =
        QStringLiteral(R"(<worksheet xmlns="%1" xmlns:r="%2">)").arg(QLatin1String(mainNs), QLatin1String(relNs));
    // Freezes the first five rows, so the headers stay in sight while the data scrolls.
    xml += QLatin1String(R"(<sheetViews><sheetView workbookViewId="0" showGridLines="0">)"
                         R"(<pane ySplit="5" topLeftCell="A6" activePane="bottomLeft" state="frozen"/>)"
                         R"(</sheetView></sheetViews><sheetFormatPr defaultRowHeight="20"/><cols>)");
    for (int i = 0; i < columns; ++i) {
        xml += QStringLiteral(R"(<col min="%1" max="%1" width="%2" customWidth="1"/>)")
                   .arg(i + 1)
                   .arg(oneDecimal(columnWidth(sheet, i)));
    }
    xml += QLatin1String("</cols><sheetData>");

    QString cells;
    for (int i = 0; i < columns; ++i) {
        // The first sheet leaves its first cell empty because the logo is drawn there; the others
        // carry the name as text. The loop still writes a cell for each column, so the heading
        // fill covers the full width of the table.
        const QString text = number > 1 && i == 0 ? QStringLiteral("Pellorin") : QString();
        cells += XlsxPartWriter::textCell(XlsxPartWriter::column(i + 1), 1, text, headingStyle);
    }
    xml += workbookRow(1, 36, cells);
    // Figures from a QA fixture are marked in the title of each sheet, so a single sheet printed
    // alone still shows that they are fictional.
    const QString title = (report.qaFixture ? QStringLiteral("QA ONLY - FICTIONAL FIGURES - ") : QString()) +
                          QStringLiteral("PELLORIN - ") + sheet.name;
    xml += workbookRow(2, 28, XlsxPartWriter::textCell(QStringLiteral("A"), 2, plainDashes(title), headingStyle));
    const QString period = QStringLiteral("Period: ") + report.from + QStringLiteral(" to ") + report.to +
                           QStringLiteral(" inclusive | Live Stripe | Generated ") + generatedText(report);
    xml += workbookRow(3, 30, XlsxPartWriter::textCell(QStringLiteral("A"), 3, period, textStyle));
    xml += workbookRow(
        4, 30,
        XlsxPartWriter::textCell(QStringLiteral("A"), 4,
                                 QStringLiteral("GBP summary only. Review Summary notes for accounting basis and other "
                                                "currencies."),
                                 textStyle));
    cells.clear();
    for (int i = 0; i < columns; ++i) {
        cells +=
            XlsxPartWriter::textCell(XlsxPartWriter::column(i + 1), 5, plainDashes(sheet.headers.at(i)), headingStyle);
    }
    xml += workbookRow(5, 32, cells);

    const bool summary = sheet.name == QLatin1String("Summary");
    QStringList letters;
    QList<bool> dateColumns;
    // Column letters and the date test depend on the column alone, so they are worked out once
    // here and not again for each cell.
    for (int i = 0; i < columns; ++i) {
        letters.append(XlsxPartWriter::column(i + 1));
        dateColumns.append(isDateHeader(sheet.headers.at(i)));
    }
    // A rough guess of 64 characters a cell, which saves repeated growth of the string on large
    // sheets. It is no limit.
    xml.reserve(xml.size() + qsizetype(rows) * columns * 64);
    for (int r = 0; r < rows; ++r) {
        // The first data row, r = 0, lands on sheet row 6, just below the headers.
        const int rowNumber = r + 6;
        const QList<AccountingCell> &values = sheet.rows.at(r);
        qsizetype lines = 1;
        cells.clear();
        for (int i = 0; i < columns; ++i) {
            static const AccountingCell blank;
            // A row shorter than the headers is filled up with blank cells, and values beyond the
            // last header are not written.
            const AccountingCell &cell = i < values.size() ? values.at(i) : blank;
            // Estimated characters that fit on one line: 36 in the first column, 95 in the other
            // columns of the Summary and 21 elsewhere.
            const int perLine = i == 0 ? 36 : (summary ? 95 : 21);
            const qsizetype length = cellSizingText(cell).size();
            // Rounds up, and the tallest cell sets the row. A text of 50 in the first column gives
            // (50 + 35) / 36 = 2 lines, so the row is 14 * 2 + 10 = 38 high. An empty cell gives
            // 0, and the starting value of 1 keeps the row at 24.
            lines = std::max(lines, (length + perLine - 1) / perLine);
            const QString &column = letters.at(i);
            const bool textual = !cell.isNumber();
            // Just text cells are tried as dates; a number in a date column keeps its number
            // format.
            if (textual && dateColumns.at(i)) {
                if (const std::optional<QDate> day = workbookDay(cell.text)) {
                    // Written as a serial number with a date format, so a spreadsheet can sort and
                    // filter it as a date. A text that is not a full calendar day falls through
                    // and is written as text.
                    cells += XlsxPartWriter::numberCell(column, rowNumber, XlsxNumber(XlsxPartWriter::dateSerial(*day)),
                                                        dateStyle);
                    continue;
                }
            }
            if (cell.kind == AccountingCell::Kind::amount) {
                cells += XlsxPartWriter::numberCell(column, rowNumber, XlsxNumber(cell.amount), amountStyle);
            } else if (cell.kind == AccountingCell::Kind::whole) {
                cells += XlsxPartWriter::numberCell(column, rowNumber, XlsxNumber(cell.whole), wholeStyle);
            } else {
                const QString text = plainDashes(cell.text);
                // The colour goes by the whole text of the cell, in any column: "Red" is coloured,
                // "Red flag" is not.
                const int style = text == QLatin1String("Red")     ? redStyle
                                  : text == QLatin1String("Amber") ? amberStyle
                                  : text == QLatin1String("Green") ? greenStyle
                                                                   : textStyle;
                cells += XlsxPartWriter::textCell(column, rowNumber, text, style);
            }
        }
        xml += workbookRow(rowNumber, 14.0 * double(lines) + 10.0, cells);
    }
    xml += QLatin1String("</sheetData>");
    // The filter runs from the header row to the last data row: 3 columns and 10 rows give A5:C15.
    // With no rows it covers the headers alone.
    xml += QStringLiteral(R"(<autoFilter ref="A5:%1%2"/>)").arg(last).arg(rows + 5);
    // The title rows are merged over at most eight columns: a sheet of 12 columns merges A to H,
    // one of 2 columns A to B.
    const QString mergedTo = XlsxPartWriter::column(std::min(columns, 8));
    xml += QLatin1String(R"(<mergeCells count="4">)");
    for (int row = 1; row <= 4; ++row) {
        xml += QStringLiteral(R"(<mergeCell ref="A%1:%2%1"/>)").arg(QString::number(row), mergedTo);
    }
    xml += QLatin1String(R"(</mergeCells><pageMargins left="0.3" right="0.3" top="0.5" bottom="0.5" header="0.2" )"
                         R"(footer="0.2"/><pageSetup orientation="landscape" fitToWidth="1" fitToHeight="0"/>)");
    // The first sheet alone has the relationship with this id, added in buildAccountingWorkbook();
    // the id in any other sheet would point at nothing.
    if (number == 1) {
        xml += QLatin1String(R"(<drawing r:id="rIdLogo"/>)");
    }
    xml += QLatin1String("</worksheet>");
    return xml;
}

// The single style table shared by the sheets. Fonts, fills and formats are referred to by
// position, and each list also states its length in a count attribute, so a new entry means
// updating the count and the positions after it.
QString accountingStylesXml() {
    namespace palette = docpalette::accounting;
    // A colour as the workbook writes it: ARGB in hexadecimal capitals.
    const auto rgb = [](QRgb colour) { return QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper(); };
    const auto solid = [&rgb](QRgb colour) {
        return QStringLiteral(R"(<fill><patternFill patternType="solid"><fgColor rgb="%1"/></patternFill></fill>)")
            .arg(rgb(colour));
    };
    // The first two fills, none and gray125, are reserved by the format, so the solid ones start
    // at 2: heading 2, red 3, amber 4, green 5. Font 1 is the bold heading font. Number format 165
    // is defined here, while 3 and 4 are built-in formats for whole numbers and two decimals.
    return QStringLiteral(R"(<styleSheet xmlns="%1">)").arg(QLatin1String(mainNs)) +
           QLatin1String(R"(<numFmts count="1"><numFmt numFmtId="165" formatCode="dd mmm yyyy"/></numFmts>)") +
           QStringLiteral(R"(<fonts count="2"><font><sz val="11"/><color rgb="%1"/><name val="Arial"/></font>)"
                          R"(<font><b/><sz val="11"/><color rgb="%2"/><name val="Arial"/></font></fonts>)")
               .arg(rgb(palette::ink), rgb(docpalette::reverseInk)) +
           QLatin1String(R"(<fills count="6"><fill><patternFill patternType="none"/></fill>)"
                         R"(<fill><patternFill patternType="gray125"/></fill>)") +
           solid(palette::headingFill) + solid(palette::redFill) + solid(palette::amberFill) +
           solid(palette::greenFill) + QLatin1String("</fills>") +
           QLatin1String(
               R"(<borders count="1"><border/></borders>)"
               R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
               R"(<cellXfs count="8">)"
               R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">)"
               R"(<alignment vertical="center" horizontal="left" indent="1" wrapText="1"/></xf>)"
               R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFill="1" applyAlignment="1">)"
               R"(<alignment vertical="center" wrapText="1"/></xf>)"
               R"(<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" )"
               R"(applyAlignment="1"><alignment vertical="center" horizontal="right" indent="1"/></xf>)"
               R"(<xf numFmtId="0" fontId="0" fillId="3" borderId="0" xfId="0" applyFill="1" applyAlignment="1">)"
               R"(<alignment vertical="center" horizontal="center"/></xf>)"
               R"(<xf numFmtId="0" fontId="0" fillId="4" borderId="0" xfId="0" applyFill="1" applyAlignment="1">)"
               R"(<alignment vertical="center" horizontal="center"/></xf>)"
               R"(<xf numFmtId="0" fontId="0" fillId="5" borderId="0" xfId="0" applyFill="1" applyAlignment="1">)"
               R"(<alignment vertical="center" horizontal="center"/></xf>)"
               R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" )"
               R"(applyAlignment="1"><alignment vertical="center" horizontal="left" indent="1"/></xf>)"
               R"(<xf numFmtId="3" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">)"
               R"(<alignment vertical="center" horizontal="right" indent="1"/></xf>)"
               R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
               R"(</styleSheet>)");
}

// The type is given without the common start of the address, which is the same for the
// relationships used here. Passing the three values to one arg() call replaces them in a single
// pass, so a percent sign in one of them is not read as a placeholder.
QString relationship(const QString &id, const QString &type, const QString &target) {
    return QStringLiteral(R"(<Relationship Id="%1" Type="http://schemas.openxmlformats.org/%2" Target="%3"/>)")
        .arg(id, type, target);
}

QString relationships(const QString &inner) {
    return QStringLiteral(R"(<Relationships xmlns="%1">)").arg(QLatin1String(packageRelNs)) + inner +
           QLatin1String("</Relationships>");
}

// The PDF takes its colours from the same palette as the workbook styles, so a change there
// reaches both exports.
const QColor pdfInk = QColor::fromRgba(docpalette::accounting::ink);
const QColor pdfViolet = QColor::fromRgba(docpalette::accounting::headingFill);
const QColor pdfGrid = QColor::fromRgba(docpalette::accounting::grid);
const QColor pdfShade = QColor::fromRgba(docpalette::accounting::shade);
const QColor pdfPlainRow = QColor::fromRgba(docpalette::accounting::plainRow);
const QColor pdfHeadingInk = QColor::fromRgba(docpalette::accounting::headingInk);

// Cuts `text` into pieces of at most `limit` code points, keeping each surrogate pair whole.
QStringList codePointPieces(const QString &text, int limit) {
    QStringList pieces;
    QString piece;
    int count = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate without its partner counts as one unit, so the loop moves on even through
        // malformed text.
        const qsizetype width =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        // The full piece is closed when the next code point arrives, not when the limit is
        // reached, so a text of exactly the limit gives no empty piece at the end. With a limit of
        // 3, "abcdefg" becomes "abc", "def" and "g".
        if (count == limit) {
            pieces.append(piece);
            piece.clear();
            count = 0;
        }
        piece += QStringView(text).mid(i, width);
        ++count;
        i += width;
    }
    // Runs for empty text too, so the result holds at least one piece.
    pieces.append(piece);
    return pieces;
}

// Counts a surrogate pair as one, where size() would count two. This has to agree with how
// codePointPieces() counts, or the number of rows and the number of pieces would differ.
qsizetype codePoints(const QString &text) { return text.toUcs4().size(); }

// The share of the page width a column gets against the others in its table, not a length: in a
// table with weights 3 and 7 the first column takes three tenths.
double pdfWeight(const QString &sheet, const QString &header, int index) {
    if (sheet == QLatin1String("Summary")) {
        return index == 0 ? 3 : 7;
    }
    static const QHash<QString, double> weights{{QStringLiteral("RAG"), 0.8},
                                                {QStringLiteral("Customer"), 3.8},
                                                {QStringLiteral("Supplier"), 2.5},
                                                {QStringLiteral("Invoice"), 1.5},
                                                {QStringLiteral("Reference"), 1.6},
                                                {QStringLiteral("Currency"), 1.0},
                                                {QStringLiteral("Due date"), 1.6},
                                                {QStringLiteral("Invoice date"), 1.6},
                                                {QStringLiteral("Payment date"), 1.6},
                                                {QStringLiteral("Date"), 1.6},
                                                {QStringLiteral("Issued"), 1.6},
                                                {QStringLiteral("Description"), 3.0},
                                                {QStringLiteral("Notes"), 4.0},
                                                {QStringLiteral("Reason"), 3.0},
                                                {QStringLiteral("Basis / assumptions"), 4.0},
                                                {QStringLiteral("Receipt filename"), 2.2},
                                                {QStringLiteral("Pot"), 2.2},
                                                {QStringLiteral("Scope"), 1.2}};
    // A header without an entry gets 1.5, so a new column is printed without a change here.
    return weights.value(header, 1.5);
}

// The columns a sheet keeps on paper, by index.
QList<int> pdfColumns(const AccountingSheet &sheet) {
    // These are positions in the sheet's headers, and the workbook still has the full set of
    // columns. They need at least 10 headers for Invoices and 13 for Expenses, and a column added
    // or moved in the sheet means adjusting them.
    if (sheet.name == QLatin1String("Invoices")) {
        return {0, 2, 3, 5, 6, 7, 8, 9};
    }
    if (sheet.name == QLatin1String("Expenses")) {
        return {0, 1, 2, 4, 6, 7, 8, 10, 11, 12};
    }
    QList<int> all;
    for (int i = 0; i < sheet.headers.size(); ++i) {
        all.append(i);
    }
    return all;
}

QString pdfCellText(const AccountingCell &cell) {
    if (cell.kind == AccountingCell::Kind::amount) {
        // The British format is fixed, whatever the machine's locale: 1234.5 prints as "1,234.50".
        static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        return english.toString(cell.amount, 'f', 2);
    }
    return plainDashes(cell.displayText());
}

// The printed period is reformatted, so both ends must be real dates and anything else stops the
// PDF with an error. The workbook title copies the same strings as they are.
QDate pdfPeriodDay(const QString &text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        throw AppError(QStringLiteral("The accounting report's period is not a pair of dates."));
    }
    return day;
}

// Builds the printed table in three steps: keep the chosen columns, split long texts into extra
// rows, then style the cells. Splitting comes second so that a long text in a column that is not
// printed adds no rows.
pdfkit::Block accountingSheetTable(const AccountingSheet &sheet) {
    const QList<int> chosen = pdfColumns(sheet);
    QList<QList<AccountingCell>> narrowed;
    narrowed.reserve(sheet.rows.size());
    for (const QList<AccountingCell> &row : sheet.rows) {
        QList<AccountingCell> cells;
        for (int index : chosen) {
            // Fills short rows up to the full number of columns, since the loops below read each
            // row at each chosen position.
            cells.append(index < row.size() ? row.at(index) : AccountingCell::ofText(QString()));
        }
        narrowed.append(std::move(cells));
    }
    const QList<QList<AccountingCell>> rows = splitLongAccountingTexts(narrowed);
    pdfkit::Table table;
    QList<pdfkit::TableCell> heading;
    for (int c = 0; c < chosen.size(); ++c) {
        // One number is enough to align the whole column to the right. It cannot be a test of all
        // rows, because splitting leaves empty texts below a number in the continuation rows.
        bool numeric = false;
        for (const QList<AccountingCell> &row : rows) {
            numeric = numeric || row.at(c).isNumber();
        }
        const QString &header = sheet.headers.at(chosen.at(c));
        // Here c is the position on paper, while chosen.at(c) is the position in the sheet; the
        // weight and the header are looked up by the latter.
        table.columns.append(pdfkit::TableColumn::flex(pdfWeight(sheet.name, header, chosen.at(c)),
                                                       numeric ? pdfkit::TextAlign::Right : pdfkit::TextAlign::Left));
        heading.append(pdfkit::TableCell(
            plainDashes(header),
            pdfkit::TextStyle{8, true, pdfHeadingInk, numeric ? pdfkit::TextAlign::Right : pdfkit::TextAlign::Left}));
    }
    table.headerRows.append(pdfkit::TableRow(heading));
    for (const QList<AccountingCell> &row : rows) {
        QList<pdfkit::TableCell> cells;
        for (const AccountingCell &cell : row) {
            pdfkit::TableCell out(pdfCellText(cell));
            // The same three whole words as in the workbook choose the fill, so the two exports
            // show a status alike.
            if (cell.text == QLatin1String("Red")) {
                out = out.withBackground(QColor::fromRgba(docpalette::accounting::redFill));
            } else if (cell.text == QLatin1String("Amber")) {
                out = out.withBackground(QColor::fromRgba(docpalette::accounting::amberFill));
            } else if (cell.text == QLatin1String("Green")) {
                out = out.withBackground(QColor::fromRgba(docpalette::accounting::greenFill));
            }
            cells.append(out);
        }
        table.rows.append(pdfkit::TableRow(cells));
    }
    table.style = pdfkit::TableStyle::ruled(0.4, pdfGrid);
    table.style.text = pdfkit::TextStyle{8, false, pdfInk};
    table.style.headerText = pdfkit::TextStyle{8, true, pdfHeadingInk};
    table.style.headerBackground = pdfInk;
    table.style.cellPadding = QMarginsF(5, 5, 5, 5);
    table.style.verticalAlign = pdfkit::VerticalAlign::Middle;
    table.style.zebra = {pdfPlainRow, pdfShade};
    return pdfkit::table(std::move(table));
}

} // namespace

// Breaks a row with a long text into several rows, so that no text cell cut here holds more than
// limit code points. The pieces of a long text run down its column and the other cells are not
// repeated in full. The limit must be above zero, as it is divided by.
QList<QList<AccountingCell>> splitLongAccountingTexts(const QList<QList<AccountingCell>> &rows, int limit) {
    QList<QList<AccountingCell>> out;
    out.reserve(rows.size());
    for (const QList<AccountingCell> &row : rows) {
        qsizetype pieces = 1;
        for (const AccountingCell &cell : row) {
            if (!cell.isNumber()) {
                // Rounded up, and the longest text in the row decides: with a limit of 100, a text
                // of 250 code points gives (250 + 99) / 100 = 3 rows. Numbers are never split.
                pieces = std::max(pieces, (codePoints(cell.text) + limit - 1) / limit);
            }
        }
        // No text is over the limit, so the row is passed on unchanged.
        if (pieces == 1) {
            out.append(row);
            continue;
        }
        for (qsizetype k = 0; k < pieces; ++k) {
            QList<AccountingCell> cells;
            cells.reserve(row.size());
            for (qsizetype c = 0; c < row.size(); ++c) {
                const AccountingCell &cell = row.at(c);
                if (!cell.isNumber() && codePoints(cell.text) > limit) {
                    const QStringList parts = codePointPieces(cell.text, limit);
                    // A text with fewer pieces than the longest one in its row leaves its
                    // remaining rows empty.
                    cells.append(AccountingCell::ofText(k < parts.size() ? parts.at(k) : QString()));
                } else if (k == 0) {
                    // Short texts and numbers appear in full in the first row. A number is not
                    // written again below, where it would read as a second amount.
                    cells.append(cell);
                } else if (c < 2 && !cell.isNumber()) {
                    // The first two columns repeat their text with a mark, so a reader can tell
                    // which record a continuation row belongs to, also after a page break.
                    cells.append(AccountingCell::ofText(cell.text + QStringLiteral(" (continued)")));
                } else {
                    cells.append(AccountingCell::ofText(QString()));
                }
            }
            out.append(std::move(cells));
        }
    }
    return out;
}

// Describes the whole PDF without rendering it; buildAccountingPdf() does that afterwards. An
// invalid period throws here.
pdfkit::Document accountingPdfDocument(const AdminAccountingReport &report, int totalWorkspaces,
                                       const QByteArray &logoPng) {
    const QList<AccountingSheet> sheets = accountingSheets(report, totalWorkspaces);
    const QString period = formatDatePattern(pdfPeriodDay(report.from), u"dd MMM yyyy") + QStringLiteral(" to ") +
                           formatDatePattern(pdfPeriodDay(report.to), u"dd MMM yyyy");
    const QString heading =
        report.qaFixture ? QStringLiteral("QA ONLY - FICTIONAL FIGURES") : QStringLiteral("ACCOUNTANT REPORT");
    // Shown in the local time of the machine that makes the PDF, whereas the workbook gives UTC
    // when the zone is known.
    const QString generated = formatDateTimePattern(report.generatedAt.toLocalTime(), u"dd MMM yyyy HH:mm");
    // The header and footer functions are kept in the returned document and outlive this call, so
    // they hold copies of what they need and no references to local variables.
    pdfkit::PageDecoration header = [logoPng, heading, period](const pdfkit::PageInfo &) {
        pdfkit::ImageOptions fit;
        fit.width = 150;
        fit.height = 20;
        // The padding of 10 on each side leaves exactly the image size: 170 - 20 = 150 wide and 40
        // - 20 = 20 high. Changing one of these numbers means changing the others.
        const pdfkit::Block logo =
            pdfkit::box(pdfkit::image(logoPng, fit),
                        pdfkit::BoxStyle{}.withBackground(pdfInk).withPadding(10).withWidth(170).withHeight(40));
        const pdfkit::Block titles =
            pdfkit::column({pdfkit::text(heading, pdfkit::TextStyle{15, true, pdfInk, pdfkit::TextAlign::Right}),
                            pdfkit::text(period, pdfkit::TextStyle{10, false, pdfInk, pdfkit::TextAlign::Right})},
                           pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 0});
        return pdfkit::column({pdfkit::row({logo, titles}, pdfkit::FlexOptions{pdfkit::MainAlign::SpaceBetween,
                                                                               pdfkit::CrossAlign::Center, 0}),
                               pdfkit::vspace(10), pdfkit::divider(2, pdfViolet)});
    };
    // The page number and count come from the page info passed in at rendering, as they are not
    // known while the document is being described.
    pdfkit::PageDecoration footer = [generated](const pdfkit::PageInfo &page) {
        const pdfkit::TextStyle small{7, false, pdfInk};
        return pdfkit::row(
            {pdfkit::text(QStringLiteral("CONFIDENTIAL - Pellorin | Generated ") + generated, small),
             pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), small)},
            pdfkit::FlexOptions{pdfkit::MainAlign::SpaceBetween, pdfkit::CrossAlign::Center, 0});
    };

    pdfkit::Document document;
    document.title = QStringLiteral("Pellorin accountant report");
    document.author = QStringLiteral("Pellorin");
    document.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape, 28);
    // Each sheet gets its own section with the same page format, header and footer, in the order
    // in which the workbook lists them.
    for (const AccountingSheet &sheet : sheets) {
        pdfkit::DocumentSection section;
        section.format = document.format;
        section.header = header;
        section.footer = footer;
        section.body.append(pdfkit::vspace(12));
        section.body.append(pdfkit::text(sheet.name, pdfkit::TextStyle{18, true, pdfInk}));
        section.body.append(pdfkit::vspace(8));
        // The registration note is printed once, on the Summary, above its table.
        if (sheet.name == QLatin1String("Summary")) {
            section.body.append(
                pdfkit::text(plainDashes(report.registrationDescription()), pdfkit::TextStyle{9, false, pdfInk}));
            section.body.append(pdfkit::vspace(8));
        }
        if (sheet.name == QLatin1String("Payment actions")) {
            section.body.append(pdfkit::text(
                QStringLiteral("Current invoice status at generation: Red = overdue, failed collection or "
                               "uncollectible; Amber = outstanding but not established overdue; Green = settled."),
                pdfkit::TextStyle{9, false, pdfInk}));
            section.body.append(pdfkit::vspace(8));
        }
        // An empty sheet still gets its section, with a sentence in place of a table, so a reader
        // can tell that nothing matched from a sheet that was left out.
        if (sheet.rows.isEmpty()) {
            section.body.append(pdfkit::text(QStringLiteral("No matching live records in this period."),
                                             pdfkit::TextStyle{10, false, pdfInk}));
        } else {
            section.body.append(accountingSheetTable(sheet));
        }
        document.sections.append(std::move(section));
    }
    return document;
}

// The report and the logo are taken by value, because the coroutine can suspend at its first await
// and the caller's objects may be gone when it resumes.
QCoro::Task<QByteArray> buildAccountingPdf(AdminAccountingReport report, int totalWorkspaces, QByteArray logoPng) {
    // The theme is awaited before the document is described and built.
    co_await pellorinPdfTheme();
    pdfkit::Document document = accountingPdfDocument(report, totalWorkspaces, logoPng);
    co_return co_await pdfkit::buildPdf(std::move(document));
}

// The extension is passed without its dot. The period goes in as the report's own text, with no
// check.
QString accountingExportName(const AdminAccountingReport &report, const QString &extension) {
    return QStringLiteral("Pellorin-Accountant-") + report.from + QStringLiteral("-to-") + report.to +
           QLatin1Char('.') + extension;
}

// Puts together the parts of an XLSX package and returns the zipped bytes. A part must be listed
// under a fitting content type, reached through a relationship and stored under the same path; the
// three are written separately here, so a renamed part has to change in each place.
QByteArray buildAccountingWorkbook(const AdminAccountingReport &report, int totalWorkspaces,
                                   const QByteArray &logoPng) {
    const QList<AccountingSheet> sheets = accountingSheets(report, totalWorkspaces);
    const int count = int(sheets.size());
    // The Default entries cover parts by file extension, and an Override names the parts that need
    // a more exact type than plain XML. Only this part has an XML declaration; the others rely on
    // UTF-8 being the XML default, which is why they are encoded with toUtf8().
    QString types = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Default Extension="png" ContentType="image/png"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>)");
    QString workbook = QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)")
                           .arg(QLatin1String(mainNs), QLatin1String(relNs));
    QString workbookRels;
    // One pass writes the content type, the workbook entry and the relationship of each sheet, so
    // the number n ties them together: sheet 2 is sheetId 2, rId2 and sheet2.xml.
    for (int n = 1; n <= count; ++n) {
        types +=
            QStringLiteral(
                R"(<Override PartName="/xl/worksheets/sheet%1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)")
                .arg(n);
        // The name goes into an attribute, so it is escaped first.
        workbook += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)")
                        .arg(XlsxPartWriter::xml(sheets.at(n - 1).name))
                        .arg(n);
        // Targets are relative to the folder of the part that owns the relationships, here xl, so
        // the folder name is left out.
        workbookRels +=
            relationship(QStringLiteral("rId%1").arg(n), QStringLiteral("officeDocument/2006/relationships/worksheet"),
                         QStringLiteral("worksheets/sheet%1.xml").arg(n));
    }
    types += QLatin1String("</Types>");
    workbook += QLatin1String("</sheets></workbook>");
    // An id made of a word cannot clash with the numbered ids of the sheets, however many there
    // are.
    workbookRels += relationship(QStringLiteral("styles"), QStringLiteral("officeDocument/2006/relationships/styles"),
                                 QStringLiteral("styles.xml"));

    QList<archive::ZipEntry> entries;
    entries.append({QStringLiteral("[Content_Types].xml"), types.toUtf8()});
    // The entry point of the package: a reader starts here to find the workbook part.
    entries.append({QStringLiteral("_rels/.rels"),
                    relationships(relationship(QStringLiteral("rId1"),
                                               QStringLiteral("officeDocument/2006/relationships/officeDocument"),
                                               QStringLiteral("xl/workbook.xml")))
                        .toUtf8()});
    entries.append({QStringLiteral("xl/workbook.xml"), workbook.toUtf8()});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), relationships(workbookRels).toUtf8()});
    entries.append({QStringLiteral("xl/styles.xml"), accountingStylesXml().toUtf8()});
    for (int n = 1; n <= count; ++n) {
        entries.append(
            {QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), worksheetXml(sheets.at(n - 1), n, report).toUtf8()});
    }
    // Belongs to the first sheet by its file name and defines the rIdLogo that worksheetXml()
    // refers to. It is written regardless of the number of sheets, so the report is expected to
    // give at least one.
    entries.append({QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
                    relationships(relationship(QStringLiteral("rIdLogo"),
                                               QStringLiteral("officeDocument/2006/relationships/drawing"),
                                               QStringLiteral("../drawings/drawing1.xml")))
                        .toUtf8()});
    // Anchors the logo at the top left cell with a fixed size, so changing column widths does not
    // stretch it. Sizes are in EMU, 12700 to a point: the height of 310800 is about 24.5 points
    // and the offset of 40000 about 3, which fits in the first row's height of 36.
    entries.append(
        {QStringLiteral("xl/drawings/drawing1.xml"),
         QByteArrayLiteral(
             R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
             R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:oneCellAnchor>)"
             R"(<xdr:from><xdr:col>0</xdr:col><xdr:colOff>40000</xdr:colOff><xdr:row>0</xdr:row>)"
             R"(<xdr:rowOff>40000</xdr:rowOff></xdr:from><xdr:ext cx="2200000" cy="310800"/><xdr:pic>)"
             R"(<xdr:nvPicPr><xdr:cNvPr id="1" name="Pellorin logo"/><xdr:cNvPicPr><a:picLocks noChangeAspect="1"/>)"
             R"(</xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill>)"
             R"(<a:blip xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:embed="rId1"/>)"
             R"(<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"><a:avLst/>)"
             R"(</a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>)")});
    // Joins the drawing to its image; rId1 here is the id in the drawing's embed attribute and is
    // separate from the rId1 of the workbook, since ids count within one part.
    entries.append(
        {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
         relationships(relationship(QStringLiteral("rId1"), QStringLiteral("officeDocument/2006/relationships/image"),
                                    QStringLiteral("../media/pellorin-logo.png")))
             .toUtf8()});
    // The bytes are stored as given, under the name that the relationship above points to. The
    // content type list declares them as PNG by the extension, so another image format would not
    // match.
    entries.append({QStringLiteral("xl/media/pellorin-logo.png"), logoPng});
    return archive::writeZip(entries);
}

} // namespace pellorin::admin
