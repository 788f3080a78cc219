/*
 * Builds the CVR workbook as xlsx bytes. The sheet builders fill `CvrSheet` objects row by row
 * with ready-made cell XML from the small cell helpers, `CvrSheet::xml` wraps those rows into a
 * worksheet, and `buildCvrXlsx` hands the sheets, styles and optional logo to `XlsxPartWriter` for
 * packaging. Cells refer to styles by position, so the format, font and fill tables and the style
 * numbers used in the code must change together. `cvrXlsxVariationsByLine` and
 * `cvrXlsxClosedPeriodInputs` work on the input data rather than on the workbook.
 */
#include "features/cvr/data/cvr_xlsx.h"

#include "archive/zip_archive.h"
#include "features/cvr/data/cvr_xlsx_sheets.h"
#include "core/values/money.h"
#include "model/records/domain/record_text.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

namespace pellorin::cvr {

namespace detail {

namespace {

const QString cvrMainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString cvrRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// `font`, `fill` and `border` are positions in the lists that `cvrXlsxStylesXml` writes. Fills are
// shifted by two, because two pattern fills come before `cvrSolidFills`: fill 11 is
// `cvrSolidFills[9]`, the dark title band. `alignment` goes into the XML as it stands, so it must
// be valid attribute text.
struct CvrCellFormat {
    int numberFormat;
    int font;
    int fill;
    int border;
    const char *alignment; // attributes of the alignment element, or empty
};

// The 28 cell formats the sheets refer to by index.
constexpr CvrCellFormat cvrCellFormats[] = {
    {0, 0, 0, 0, ""},
    {0, 11, 11, 0, R"(vertical="center")"},
    {0, 12, 11, 0, R"(vertical="center")"},
    {0, 2, 3, 0, R"(vertical="center")"},
    {0, 3, 4, 1, R"(horizontal="center" vertical="center" wrapText="1")"},
    {164, 4, 2, 1, R"(horizontal="right" vertical="center")"},
    {164, 0, 5, 1, R"(horizontal="right" vertical="center")"},
    {0, 0, 2, 1, R"(vertical="center" wrapText="1")"},
    {0, 4, 2, 1, R"(vertical="center" wrapText="1")"},
    {164, 5, 2, 1, R"(horizontal="right" vertical="center")"},
    {0, 6, 5, 2, ""},
    {164, 6, 5, 2, R"(horizontal="right")"},
    {166, 4, 2, 1, R"(horizontal="center")"},
    {165, 0, 5, 1, R"(horizontal="right")"},
    {165, 5, 2, 1, R"(horizontal="right")"},
    {165, 6, 5, 2, R"(horizontal="right")"},
    {0, 6, 2, 0, ""},
    {0, 6, 6, 1, ""},
    {0, 9, 2, 0, R"(wrapText="1")"},
    {0, 6, 6, 1, R"(horizontal="center" wrapText="1")"},
    {164, 6, 9, 1, R"(horizontal="right")"},
    {165, 6, 9, 1, R"(horizontal="right")"},
    {0, 7, 7, 1, R"(horizontal="center")"},
    {0, 8, 8, 1, R"(horizontal="center")"},
    {164, 7, 7, 1, R"(horizontal="right")"},
    {164, 8, 8, 1, R"(horizontal="right")"},
    {0, 6, 8, 1, R"(horizontal="center")"},
    {0, 10, 10, 1, R"(horizontal="center" vertical="center")"},
};

struct CvrFont {
    bool bold;
    int size;
    const char *name;
    const char *colour;
};

// A font's position is its id in `cvrCellFormats`, so inserting one in the middle shifts the font
// of every format that names a later one. Font 4 is the blue of editable inputs and font 5 the
// green of linked records.
constexpr CvrFont cvrFonts[] = {
    {false, 11, "Aptos", "FF111827"}, {true, 20, "Aptos Display", "FF111827"}, {true, 12, "Aptos", "FF374151"},
    {true, 10, "Aptos", "FFFFFFFF"},  {false, 11, "Aptos", "FF0000FF"},        {false, 11, "Aptos", "FF008000"},
    {true, 11, "Aptos", "FF111827"},  {true, 11, "Aptos", "FF9C0006"},         {true, 11, "Aptos", "FF006100"},
    {false, 10, "Aptos", "FF64748B"}, {true, 11, "Aptos", "FF9C5700"},         {true, 20, "Aptos Display", "FFFFFFFF"},
    {true, 12, "Aptos", "FFFFFFFF"},
};

// Append new colours at the end; the fill id a format uses is the position here plus two.
constexpr const char *cvrSolidFills[] = {"FFFFFFFF", "FFD1D5DB", "FF4B5563", "FFF8FAFC", "FFE5E7EB",
                                         "FFFFEBEE", "FFE8F5E9", "FFDCEFFC", "FFFFF2CC", "FF0B1635"};

QString cvrRange(const QString &from, int fromRow, const QString &to, int toRow) {
    return from + QString::number(fromRow) + u':' + to + QString::number(toRow);
}

// Day serial of a calendar day; none for no day.
QString cvrDateCell(const QString &column, int row, const std::optional<QDate> &date) {
    // A missing day still yields a cell in style 12, so the grid keeps its border and a date typed
    // there later shows as dd/mm/yyyy.
    if (!date || !date->isValid()) {
        return XlsxPartWriter::textCell(column, row, QString(), 12);
    }
    return XlsxPartWriter::numberCell(column, row, XlsxPartWriter::dateSerial(*date), 12);
}

// The CVR workbook's parts around the sheets differ from the app's other workbooks only in how
// it asks to be recalculated and in listing its sheets.
const QString cvrCalcPr =
    QStringLiteral(R"(<calcPr calcId="191029" calcMode="auto" calcOnSave="1" fullCalcOnLoad="1" forceFullCalc="1"/>)");

} // namespace

CvrSheet::CvrSheet(QString sheetName, QList<int> columnWidths, int frozenRows, int frozenColumns)
    : name(std::move(sheetName)), widths(std::move(columnWidths)), freezeRows(frozenRows),
      freezeColumns(frozenColumns) { }

// The cell texts already carry their own row number, so callers must build them for `nextRow` as
// it stands before this call.
void CvrSheet::row(const QString &cells, std::optional<int> height) {
    rows.append(XlsxPartWriter::row(nextRow, cells, height));
    ++nextRow;
}

void CvrSheet::section(const QString &title, int lastColumnNumber) {
    // Kept before `row` advances `nextRow`, so that the merge covers the title's own row and not
    // the one below.
    const int at = nextRow;
    row(cvrT(QStringLiteral("A"), at, title, 3), 24);
    merge(cvrRange(QStringLiteral("A"), at, XlsxPartWriter::column(lastColumnNumber), at));
}

// The worksheet schema fixes the order of these elements: views, columns, sheet data, filter,
// merges, margins, page setup, footer, drawing. Spreadsheet programs may report the file as
// damaged if a block is moved.
QString CvrSheet::xml(bool withDrawing) const {
    QString out;
    // Only an estimate for the reservation below: the row texts plus some room for the fixed
    // markup, which saves repeated regrowth on long sheets.
    qsizetype size = 2048;
    for (const QString &text : rows) {
        size += text.size();
    }
    out.reserve(size);
    out += QLatin1String(XlsxPartWriter::declaration);
    out += QStringLiteral(R"(<worksheet xmlns="%1" xmlns:r="%2">)").arg(cvrMainNamespace, cvrRelationshipsNamespace);
    // `nextRow` is the next free row, so the last row in use is one less.
    out += QStringLiteral(R"(<dimension ref="A1:%1%2"/>)").arg(lastColumn()).arg(nextRow - 1);
    out += QStringLiteral(R"(<sheetViews><sheetView workbookViewId="0" showGridLines="0">)");
    // The top left cell is the first one that scrolls: 5 frozen rows and no frozen columns give
    // A6.
    if (freezeRows > 0 || freezeColumns > 0) {
        out += QStringLiteral(
                   R"(<pane xSplit="%1" ySplit="%2" topLeftCell="%3%4" activePane="bottomRight" state="frozen"/>)")
                   .arg(freezeColumns)
                   .arg(freezeRows)
                   .arg(XlsxPartWriter::column(freezeColumns + 1))
                   .arg(freezeRows + 1);
    }
    out += QStringLiteral(R"(</sheetView></sheetViews><sheetFormatPr defaultRowHeight="18"/><cols>)");
    for (int i = 0; i < widths.size(); ++i) {
        // A width of 0 is a column kept for formulas only, hidden from the reader.
        out += widths.at(i) == 0
                   ? QStringLiteral(R"(<col min="%1" max="%1" width="0.0" hidden="1" customWidth="1"/>)").arg(i + 1)
                   : QStringLiteral(R"(<col min="%1" max="%1" width="%2.0" customWidth="1"/>)")
                         .arg(i + 1)
                         .arg(widths.at(i));
    }
    out += QStringLiteral("</cols><sheetData>");
    // Each text is a complete row element, and rows must appear in ascending order, which holds
    // because `row` only appends.
    for (const QString &text : rows) {
        out += text;
    }
    out += QStringLiteral("</sheetData>");
    if (autoFilter) {
        out += QStringLiteral(R"(<autoFilter ref="%1"/>)").arg(*autoFilter);
    }
    // The schema requires at least one entry in this element, so it is left out altogether when
    // nothing is merged.
    if (!merges.isEmpty()) {
        out += QStringLiteral(R"(<mergeCells count="%1">)").arg(merges.size());
        for (const QString &range : merges) {
            out += QStringLiteral(R"(<mergeCell ref="%1"/>)").arg(range);
        }
        out += QStringLiteral("</mergeCells>");
    }
    out +=
        QStringLiteral(R"(<pageMargins left="0.25" right="0.25" top="0.45" bottom="0.45" header="0.2" footer="0.2"/>)"
                       R"(<pageSetup orientation="landscape" paperSize="9" fitToWidth="1" fitToHeight="0"/>)");
    // In footer codes, L and R start the left and right parts, while P and N are replaced by the
    // page number and the page count when printing.
    if (footer) {
        out += QStringLiteral("<headerFooter><oddFooter>&amp;L") + XlsxPartWriter::xml(*footer) +
               QStringLiteral("&amp;RPage &amp;P of &amp;N</oddFooter></headerFooter>");
    }
    // The id has to match the drawing relationship packaged with this sheet, so the flag may only
    // be set for the sheet that carries the logo.
    if (withDrawing) {
        out += QStringLiteral(R"(<drawing r:id="rId1"/>)");
    }
    out += QStringLiteral("</worksheet>");
    return out;
}

QString cvrT(const QString &column, int row, const QString &text, int style) {
    return XlsxPartWriter::textCell(column, row, text, style);
}

QString cvrN(const QString &column, int row, XlsxNumber value, int style) {
    return XlsxPartWriter::numberCell(column, row, value, style);
}

// `cached` is the result shown by readers that do not calculate; Excel replaces it on opening,
// because the workbook asks for a full recalculation on load.
QString cvrF(const QString &column, int row, const QString &formula, XlsxNumber cached, int style) {
    return XlsxPartWriter::formulaCell(column, row, formula, cached, style);
}

// A formula with a text result needs the "str" cell type, or its cached value would be read as a
// number. The formula and the text are joined on rather than passed through `arg`, so a percent
// sign followed by a digit in them is not taken for a placeholder.
QString cvrFText(const QString &column, int row, const QString &formula, const QString &cached) {
    return QStringLiteral(R"(<c r="%1%2" s="26" t="str"><f>)").arg(column).arg(row) + XlsxPartWriter::xml(formula) +
           QStringLiteral("</f><v>") + XlsxPartWriter::xml(cached) + QStringLiteral("</v></c>");
}

QString cvrDate(const QString &column, int row, const std::optional<QDate> &date) {
    return cvrDateCell(column, row, date);
}

// Compares with plain equality, where SUMIF would treat * and ? in the criterion as wildcards and
// a leading > or < as an operator. Both ranges must have the same size, and `criterion` is formula
// text: a cell reference, or a literal made by `cvrQuoted`.
QString cvrExactSum(const QString &matchRange, const QString &criterion, const QString &sumRange) {
    return QStringLiteral("SUMPRODUCT((%1=%2)*%3)").arg(matchRange, criterion, sumRange);
}

// Makes a formula string literal, in which an inner quote is written twice: 5" pipe becomes "5""
// pipe".
QString cvrQuoted(const QString &text) {
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Formats whole pence without passing through floating point: 123456 gives 1234.56 and -5 gives
// -0.05. The sign is written separately, since -5 / 100 is 0 and would lose it. The unsigned
// subtraction also handles the lowest `qint64`, whose negation would overflow.
QString cvrPenceText(qint64 pence) {
    const bool negative = pence < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(pence) : quint64(pence);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Writes rows 1 to 5 with fixed row numbers, so it must be the first thing put on a new sheet.
// `lastColumn` must reach beyond the fixed columns used here: I, or J when room is kept for the
// logo.
void cvrDetailTitle(CvrSheet &sheet, const CvrXlsxData &data, const QString &title, int lastColumn,
                    bool reserveRightForLogo) {
    const QString A = QStringLiteral("A");
    const QString last = XlsxPartWriter::column(lastColumn);
    // With a logo, the two title rows are merged only up to I, and J to the last column becomes a
    // merged block of its own for the image.
    const QString top = reserveRightForLogo ? QStringLiteral("I") : last;
    const QString J = QStringLiteral("J");

    QString cells = cvrT(A, 1, data.companyName, 1);
    // The empty cell carries the title style, so the coloured band continues behind the logo.
    if (reserveRightForLogo) {
        cells += cvrT(J, 1, QString(), 1);
    }
    sheet.row(cells, 30);
    sheet.merge(cvrRange(A, 1, top, 1));
    if (reserveRightForLogo) {
        sheet.merge(cvrRange(J, 1, last, 1));
    }

    cells = cvrT(A, 2, title, 2);
    if (reserveRightForLogo) {
        cells += cvrT(J, 2, QString(), 2);
    }
    sheet.row(cells, 23);
    sheet.merge(cvrRange(A, 2, top, 2));
    if (reserveRightForLogo) {
        sheet.merge(cvrRange(J, 2, last, 2));
    }

    sheet.row(cvrT(A, 3, data.projectName + QStringLiteral(" — ") + data.statementName, 16) +
              cvrT(QStringLiteral("H"), 3, QStringLiteral("Period ending"), 17) +
              cvrDate(QStringLiteral("I"), 3, data.record.periodEnding));
    sheet.merge(QStringLiteral("A3:G3"));
    sheet.merge(cvrRange(QStringLiteral("I"), 3, last, 3));

    sheet.row(cvrT(A, 4, QStringLiteral("Client: ") + data.clientName, 16) +
              cvrT(QStringLiteral("H"), 4, QStringLiteral("Job number"), 17) +
              cvrT(QStringLiteral("I"), 4, data.jobNumber, 16));
    sheet.merge(QStringLiteral("A4:G4"));
    sheet.merge(cvrRange(QStringLiteral("I"), 4, last, 4));

    // This colour key describes the fonts and fills in the tables above, so recolouring those
    // means changing this text too.
    sheet.row(cvrT(A, 5,
                   QStringLiteral("Generated ") + data.generatedAt +
                       QStringLiteral(" · Blue editable inputs · Green linked records · Grey calculated values"),
                   18));
    sheet.merge(cvrRange(A, 5, last, 5));
}

CvrSheet cvrLedgerSheet(const QString &name, const QList<int> &widths) { return CvrSheet(name, widths, 5); }

// Like `cvrDetailTitle`, expects an empty sheet. It fills rows 1 to 3 and skips row 4, so the next
// row written is row 5, the last of the five that `cvrLedgerSheet` freezes.
void cvrLedgerTitle(CvrSheet &sheet, const CvrXlsxData &data, const QString &title) {
    const QString A = QStringLiteral("A");
    const QString last = sheet.lastColumn();
    sheet.row(cvrT(A, 1, data.companyName, 1), 30);
    sheet.merge(cvrRange(A, 1, last, 1));
    sheet.row(cvrT(A, 2, title, 2), 23);
    sheet.merge(cvrRange(A, 2, last, 2));
    sheet.row(cvrT(A, 3, data.projectName + QStringLiteral(" — ") + data.statementName, 16), 22);
    sheet.merge(cvrRange(A, 3, last, 3));
    ++sheet.nextRow; // row 4 stays blank
}

// Call after the last data row, as the filter range ends at the row before `nextRow`. A header in
// row 5 with three data rows and 7 columns gives A5:G8; with no data rows there is no filter.
void cvrFinishLedger(CvrSheet &sheet, int headerRow, int columnCount) {
    const int lastRow = sheet.nextRow - 1;
    if (lastRow > headerRow) {
        sheet.autoFilter = cvrRange(QStringLiteral("A"), headerRow, XlsxPartWriter::column(columnCount), lastRow);
    }
    sheet.footer = QStringLiteral("Generated by Pellorin. Values retain their full dated audit history.");
}

// The ids in this part are implied by position, so each table is written in its own order, and the
// counts come from the array sizes to stay in step with them.
QString cvrXlsxStylesXml() {
    QString out = QLatin1String(XlsxPartWriter::declaration);
    out += QStringLiteral(R"(<styleSheet xmlns="%1">)").arg(cvrMainNamespace);
    // Custom number formats start at 164, as lower ids are kept for built-in ones. The three
    // sections cover positive, negative and zero: under 165, 0.125 shows as 12.5%, -0.125 as
    // (12.5%) in red, and 0 as a dash.
    out += QStringLiteral(
        R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="&quot;£&quot;#,##0.00;[Red](&quot;£&quot;#,##0.00);-"/>)"
        R"(<numFmt numFmtId="165" formatCode="0.0%;[Red](0.0%);-"/><numFmt numFmtId="166" formatCode="dd/mm/yyyy"/></numFmts>)");
    out += QStringLiteral(R"(<fonts count="%1">)").arg(std::size(cvrFonts));
    for (const CvrFont &font : cvrFonts) {
        out += QStringLiteral(R"(<font>%1<sz val="%2"/><color rgb="%3"/><name val="%4"/></font>)")
                   .arg(font.bold ? QStringLiteral("<b/>") : QString())
                   .arg(font.size)
                   .arg(QLatin1String(font.colour), QLatin1String(font.name));
    }
    // Excel reserves the first two fills for none and gray125, so they are written ahead of the
    // solid ones and counted by the + 2.
    out += QStringLiteral(R"(</fonts><fills count="%1"><fill><patternFill patternType="none"/></fill>)"
                          R"(<fill><patternFill patternType="gray125"/></fill>)")
               .arg(std::size(cvrSolidFills) + 2);
    for (const char *colour : cvrSolidFills) {
        out += QStringLiteral(R"(<fill><patternFill patternType="solid"><fgColor rgb="%1"/><bgColor indexed="64"/>)"
                              R"(</patternFill></fill>)")
                   .arg(QLatin1String(colour));
    }
    // Border 0 is empty, 1 is the thin grid around ordinary cells, and 2 has a thin top and a
    // double bottom line for totals.
    out += QStringLiteral(
        R"(</fills><borders count="3"><border><left/><right/><top/><bottom/><diagonal/></border>)"
        R"(<border><left style="thin"><color rgb="FFD7DEE9"/></left><right style="thin"><color rgb="FFD7DEE9"/></right>)"
        R"(<top style="thin"><color rgb="FFD7DEE9"/></top><bottom style="thin"><color rgb="FFD7DEE9"/></bottom><diagonal/></border>)"
        R"(<border><left/><right/><top style="thin"><color rgb="FF64748B"/></top>)"
        R"(<bottom style="double"><color rgb="FF64748B"/></bottom><diagonal/></border></borders>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)");
    out += QStringLiteral(R"(<cellXfs count="%1">)").arg(std::size(cvrCellFormats));
    for (const CvrCellFormat &format : cvrCellFormats) {
        const QString alignment = QLatin1String(format.alignment);
        out += QStringLiteral(R"(<xf numFmtId="%1" fontId="%2" fillId="%3" borderId="%4" xfId="0")")
                   .arg(format.numberFormat)
                   .arg(format.font)
                   .arg(format.fill)
                   .arg(format.border);
        // Format 0 is the general format, so only the cells with a custom format need the flag.
        if (format.numberFormat != 0) {
            out += QStringLiteral(R"( applyNumberFormat="1")");
        }
        if (alignment.isEmpty()) {
            out += QStringLiteral("/>");
        } else {
            out += QStringLiteral(R"( applyAlignment="1"><alignment %1/></xf>)").arg(alignment);
        }
    }
    out += QStringLiteral(R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/>)"
                          R"(</cellStyles></styleSheet>)");
    return out;
}

QString cvrXlsxDrawingXml(const QByteArray &logoBytes) {
    XlsxLogoAnchor anchor;
    // Columns and rows count from zero here, so 10 and 0 mean cell K1. Offsets are in EMU, 9525 to
    // a pixel, which makes the row offset 3 pixels.
    anchor.column = 10;
    anchor.row = 0;
    anchor.rowOffset = 28575;
    anchor.boxWidth = 230;
    anchor.boxHeight = 44;
    // The logo sits right-aligned in the space reserved above column K, 12 pixels from its edge.
    const XlsxImageSize extent = XlsxPartWriter::logoExtent(logoBytes, anchor);
    // Back from EMU to pixels. A logo drawn 200 pixels wide starts at 262 - 200 - 12 = 50 pixels,
    // written as 476250 EMU; a start of less than 6 pixels is raised to 6.
    const double drawnWidth = double(extent.width) / 9525;
    const double offset = std::clamp(262 - drawnWidth - 12, 6.0, 262.0);
    anchor.columnOffset = std::llround(offset * 9525);
    return XlsxPartWriter::drawingXml(logoBytes, anchor);
}

} // namespace detail

QByteArray buildCvrXlsx(const CvrXlsxData &data) {
    using namespace detail;
    // Absent and empty logo bytes are treated alike: the workbook gets no image and no drawing
    // part.
    const std::optional<XlsxLogo> logo =
        data.logoBytes && !data.logoBytes->isEmpty() ? XlsxPartWriter::logoOf(data.logoBytes) : std::nullopt;

    // The labour sheet is built first, because the detail sheet needs to know in which row each
    // labour source landed. The summary and checks sheets in turn need the finished detail build.
    const CvrLabourBuild labour = buildCvrLabourSheet(data);
    const CvrDetailBuild detail = buildCvrDetailSheet(data, labour.rowBySourceKey);
    // This is the order of the tabs, not of building. The summary must stay first, as the loop
    // below gives the drawing to sheet 0.
    const QList<CvrSheet> sheets{buildCvrSummarySheet(data, detail),
                                 detail.sheet,
                                 labour.sheet,
                                 buildCvrCostHistorySheet(data),
                                 buildCvrChangeHistorySheet(data),
                                 buildCvrTransfersSheet(data),
                                 buildCvrChecksSheet(data, detail)};

    XlsxWorkbookContent content;
    content.title = data.projectName + QStringLiteral(" — ") + data.statementName + QStringLiteral(" CVR");
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        content.sheets.append({sheets.at(i).name, sheets.at(i).xml(i == 0 && logo)});
        content.titlesOfParts.append(sheets.at(i).name);
    }
    content.stylesXml = cvrXlsxStylesXml();
    content.logo = logo;
    if (logo) {
        content.drawingXml = cvrXlsxDrawingXml(logo->bytes);
    }
    content.calcPrXml = cvrCalcPr;
    content.createdAt = data.createdAt;
    return XlsxPartWriter::package(content);
}

// Runs `buildCvrXlsx` on a pool thread. The data is taken by value and moved into the worker, so
// nothing the caller holds has to outlive the call.
QCoro::Task<QByteArray> buildCvrXlsxInBackground(CvrXlsxData data) {
    using Outcome = std::variant<QByteArray, std::exception_ptr>;
    // `QFuture` does not carry arbitrary exception types across threads intact, so a failure
    // travels as a value and is thrown again, with its original type, in the awaiting coroutine.
    QFuture<Outcome> building = QtConcurrent::run([data = std::move(data)]() -> Outcome {
        try {
            return buildCvrXlsx(data);
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await building;
    if (auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*failure);
    }
    co_return std::get<QByteArray>(std::move(outcome));
}

// The closed or live ending keeps an export made before a period's close apart from one made after
// it.
QString cvrXlsxFileName(const QString &projectName, const QString &statementName, const CvrRecord &record) {
    return records::slug(projectName.trimmed()) + u'-' + records::slug(statementName.trimmed()) + u'-' +
           cvr::dateText(record.periodEnding) + u'-' +
           (record.isClosed() ? QStringLiteral("closed") : QStringLiteral("live")) + QStringLiteral("-cvr.xlsx");
}

// A source that names a line goes to that line alone, without a check that the record has it. One
// without a line id is matched by trade and added to every subcontractor line whose normalised
// description equals it; when none does, it appears in no list.
QMap<QString, QList<CvrApprovedVariationSource>>
cvrXlsxVariationsByLine(const CvrRecord &record, const QList<CvrApprovedVariationSource> &sources) {
    QMap<QString, QList<CvrApprovedVariationSource>> out;
    for (const CvrApprovedVariationSource &source : sources) {
        if (source.cvrLineId) {
            out[*source.cvrLineId].append(source);
            continue;
        }
        const QString trade = normaliseCvrTrade(source.trade);
        for (const CvrCostLine &line : record.lines) {
            if (line.section == CvrSection::subcontractors && normaliseCvrTrade(line.description) == trade) {
                out[line.id].append(source);
            }
        }
    }
    return out;
}

// Swaps the live inputs of a closed period for the figures frozen at its close, and leaves an open
// one untouched. It has to run before the workbook is built from `data`. `record` refers into
// `data`, so `data.record` itself must not be changed here.
void cvrXlsxClosedPeriodInputs(CvrXlsxData &data) {
    const CvrRecord &record = data.record;
    if (!record.isClosed()) {
        return;
    }
    // A closed record without one of these frozen values falls back to the live one already in
    // `data`.
    data.statementName = record.snapshotStatementName.value_or(data.statementName);
    data.position.statementName = data.statementName;
    data.position.currentAgreedValue = record.snapshotCurrentAgreedValue.value_or(data.position.currentAgreedValue);
    data.position.pendingMovement = record.snapshotPendingMovement.value_or(data.position.pendingMovement);
    data.progressByLineId = record.snapshotProgrammeProgressByLineId;
    // Live variations are dropped entirely, so one approved after the close cannot enter the
    // closed period's figures.
    data.approvedVariationsByLineId.clear();
    for (auto it = record.snapshotApprovedClientVariationsByLineId.begin();
         it != record.snapshotApprovedClientVariationsByLineId.end(); ++it) {
        CvrApprovedVariationSource source;
        // The line id at the end keeps the keys distinct, since there is one entry per line. The
        // snapshot holds only a total for each line, so the single variations behind it are not
        // listed.
        source.sourceKey = QStringLiteral("closed:") + cvr::dateText(record.periodEnding) +
                           QStringLiteral("T00:00:00.000:") + it.key();
        source.description = QStringLiteral("Approved variations at period close");
        source.bqRef = QStringLiteral("CLOSED PERIOD");
        // Relies on the early return above, which lets only closed records get this far.
        source.date = record.closedAt->toDateTime();
        source.amount = it.value();
        source.cvrLineId = it.key();
        source.costed = true;
        data.approvedVariationsByLineId[it.key()].append(source);
    }
    // An empty snapshot means no labour model was frozen, so the one already in `data` stays.
    if (!record.snapshotLabourModel.isEmpty()) {
        data.labourModel = ProjectLabourModel::fromJson(record.snapshotLabourModel);
    }
}

} // namespace pellorin::cvr
