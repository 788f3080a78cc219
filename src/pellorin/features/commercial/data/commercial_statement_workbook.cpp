/*
 * Builds the commercial financial statement workbook as SpreadsheetML text and hands its parts to
 * XlsxPartWriter for packaging. A builder walks down one sheet from row 1, appending finished rows
 * while it collects merged ranges and the cells where the client answers. Each section reports the
 * rows it took, and the reconciliation at the bottom turns those numbers into formulas, so
 * sections must be written before anything that refers to them. Next to each formula goes a figure
 * worked out here from the same data, and the two must be changed together. The styles part is
 * tied to the sheet only by position, through the style numbers.
 */
#include "features/commercial/data/commercial_statement_workbook.h"

#include "model/commercial/domain/commercial_line_status.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "shared/workbook/xlsx_part_writer.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace pellorin::commercial {

namespace {

using X = XlsxPartWriter;

// Style numbers of the styles part below.
enum StatementStyle {
    // Index 0 is also what a cell with no style of its own falls back to, so this entry has to
    // stay plain.
    idStyle = 0,
    titleStyle = 1,
    subtitleStyle = 2,
    sectionStyle = 3,
    headerStyle = 4,
    // The input styles share the blue font and the formula style keeps the dark default one, which
    // is what the note in row 5 tells the reader.
    moneyInputStyle = 5,
    moneyFormulaStyle = 6,
    textStyle = 7,
    totalLabelStyle = 8,
    totalValueStyle = 9,
    // Used for the label as well as the amount of the gross row; the money format changes only how
    // numbers look, so the label text is unaffected.
    grossStyle = 10,
    // Shows a fraction as a percentage, so the cell must hold 0.2 for a rate of 20.
    vatRateStyle = 11,
    responseDateStyle = 12,
    quantityStyle = 13,
    longTextStyle = 14,
    projectLineStyle = 15,
    fieldLabelStyle = 16,
    noteStyle = 17,
    clientAnswerStyle = 18,
};

// Where one line table landed on the sheet. Later formulas are put together from these row
// numbers, because the tables move down as the ones above them grow.
struct LineSectionPosition {
    int headerRow = 0;
    int firstLineRow = 0;
    // Empty when the section has no lines. Formula code tests this rather than comparing rows,
    // since the placeholder row also takes up firstLineRow.
    std::optional<int> lastLineRow;
    int totalRow = 0;
};

// The sheet sums a line's value into the approved or the pending movement with SUMIF over its status
// column, one criterion per status word of the line-status parser, so a spreadsheet recomputes them
// from the statuses the user sees. SUMIF matches a criterion without wildcards as the whole cell, in any
// case, as the parser reads a status; the status cell is written trimmed, so the figures cached beside
// each formula, worked out by the parser, are the ones the spreadsheet recomputes.
QStringList sumifCriteria(bool (*holds)(CommercialLineStatus)) { return commercialLineStatusWords(holds); }

// Points at column I, where the reconciliation block puts its values; the line tables use that
// column for the status text instead.
QString cellRef(int row) { return QStringLiteral("I%1").arg(row); }

// One workbook's sheet, built row by row.
class StatementSheetBuilder {
public:
    // Keeps a reference to the data, not a copy, so the data has to outlive the builder.
    StatementSheetBuilder(const CommercialFinancialXlsxData &data, bool hasLogo) : m_data(data), m_hasLogo(hasLogo) { }

    // Meant to run once per builder, since the row counter and the collected text are not reset.
    // The blocks run from top to bottom because each starts at the row the one before it left. The
    // worksheet text is put together last, when the last row, the merged ranges and the answer
    // cells are all known.
    QString build() {
        titleBlock();
        contractBlock();
        const LineSectionPosition provisional = lineSection(QStringLiteral("PROVISIONAL SUMS"), m_data.provisionalSums);
        const LineSectionPosition variations = lineSection(QStringLiteral("VARIATIONS"), m_data.variations);
        const int valuationTotal = valuationSection();
        totalsBlock({provisional, variations}, valuationTotal);
        return worksheet(provisional);
    }

private:
    // The cells already carry their row number, so a caller reads m_next before making them and
    // must add nothing in between. Rows are appended in rising order, as the sheet format expects.
    void addRow(const QString &cells, std::optional<int> height = std::nullopt) {
        m_rows += X::row(m_next, cells, height);
        ++m_next;
    }
    // Leaves a blank spacer line by moving the counter on; no row is written for it.
    void skipRow() { ++m_next; }
    // Merges cells within a single row: "A", "B" and row 3 give A3:B3. The first arg call fills %1
    // and %2 together, so the second one fills both places of %3.
    void merge(const QString &from, const QString &to, int row) {
        m_merges.append(QStringLiteral("%1%3:%2%3").arg(from, to).arg(row));
    }

    // Takes rows 1 to 5 and leaves row 6 blank, so the contract heading falls on row 7 and the
    // contract sum on row 8. Adding or removing a row here would shift the sum away from the fixed
    // I8 reference and the heading out of the frozen pane.
    void titleBlock() {
        const int r1 = m_next;
        // The project id goes into O1 and the statement id into O2. Column O is hidden, so the ids
        // travel with the workbook without the client seeing them.
        addRow(X::textCell("A", r1, QString(), titleStyle) + X::textCell("C", r1, m_data.companyName, titleStyle) +
                   X::textCell("O", r1, m_data.projectId, idStyle),
               29);
        merge("A", "B", r1);
        merge("C", "N", r1);
        const int r2 = m_next;
        addRow(X::textCell("A", r2, QString(), subtitleStyle) +
                   X::textCell("C", r2, QStringLiteral("COMMERCIAL FINANCIAL STATEMENT"), subtitleStyle) +
                   X::textCell("O", r2, m_data.statementId, idStyle),
               23);
        merge("A", "B", r2);
        merge("C", "N", r2);
        fieldRow(m_data.projectName + QStringLiteral(" \u2014 ") + m_data.statementName, projectLineStyle,
                 QStringLiteral("Issue date"), m_data.issueDate);
        fieldRow(QStringLiteral("Client: ") + m_data.clientName, textStyle, QStringLiteral("Job number"),
                 m_data.jobNumber);
        const int r5 = m_next;
        addRow(X::textCell("A", r5, QString(), subtitleStyle) +
               X::textCell("C", r5,
                           QStringLiteral("Blue figures are source inputs. Black figures are live Excel formulas."),
                           noteStyle));
        merge("A", "B", r5);
        merge("C", "N", r5);
        skipRow();
    }

    // A title block row: a text over C to G and a labelled field over I to N.
    void fieldRow(const QString &text, int textCellStyle, const QString &label, const QString &value) {
        const int r = m_next;
        addRow(X::textCell("A", r, QString(), subtitleStyle) + X::textCell("C", r, text, textCellStyle) +
               X::textCell("H", r, label, fieldLabelStyle) + X::textCell("I", r, value, textStyle));
        merge("A", "B", r);
        merge("C", "G", r);
        merge("I", "N", r);
    }

    void sectionTitle(const QString &title) {
        const int row = m_next;
        addRow(X::textCell("A", row, title, sectionStyle), 24);
        merge("A", "N", row);
    }

    // Row 8 holds the contract sum; the reconciliation refers to I8 by that address.
    void contractBlock() {
        sectionTitle(QStringLiteral("CONTRACT SUM"));
        const int row = m_next;
        addRow(X::textCell("A", row, QStringLiteral("Original contract sum net excl. VAT"), totalLabelStyle) +
                   X::numberCell("I", row, m_data.contractSum, moneyInputStyle),
               24);
        merge("A", "H", row);
        merge("I", "N", row);
        skipRow();
    }

    // Writes one table: heading, column headers, a row per line or a single placeholder row, then
    // the total row and a blank one. Used for provisional sums and for variations, so both have
    // the same columns and one formula shape serves both.
    LineSectionPosition lineSection(const QString &title, const QList<CommercialXlsxLine> &lines) {
        LineSectionPosition position;
        sectionTitle(title);
        position.headerRow = m_next;
        // A header's place in this list decides its column, so the order must match the cells
        // written for each line below. The fourteen names fill A to N; the hidden id column O gets
        // no header.
        static const QStringList headers{"Item",
                                         "Description",
                                         "B/Q Ref",
                                         "Qty",
                                         "Unit",
                                         "Rate",
                                         "Omit",
                                         "Add",
                                         "Status",
                                         "Net movement",
                                         "Contractor comments",
                                         "Client approval status",
                                         "Client response date",
                                         "Client comments"};
        QString headerCells;
        for (int i = 0; i < headers.size(); ++i) {
            headerCells += X::textCell(X::column(i + 1), position.headerRow, headers.at(i), headerStyle);
        }
        addRow(headerCells, 28);

        position.firstLineRow = m_next;
        double omits = 0;
        double adds = 0;
        for (const CommercialXlsxLine &line : lines) {
            const int r = m_next;
            addRow(
                X::textCell("A", r, line.item, textStyle) + X::textCell("B", r, line.description, longTextStyle) +
                    X::textCell("C", r, line.bqRef, textStyle) + X::numberCell("D", r, line.quantity, quantityStyle) +
                    X::textCell("E", r, line.unit, textStyle) + X::numberCell("F", r, line.rate, moneyInputStyle) +
                    X::numberCell("G", r, line.omit, moneyInputStyle) +
                    X::numberCell("H", r, line.add, moneyInputStyle) + X::textCell("I", r, line.status, textStyle) +
                    X::formulaCell("J", r, QStringLiteral("H%1-G%1").arg(r), line.add - line.omit, moneyFormulaStyle) +
                    X::textCell("K", r, line.contractorComments, longTextStyle) +
                    X::textCell("L", r, line.clientApprovalStatus.trimmed(), clientAnswerStyle) +
                    X::dateCell("M", r, line.clientResponseDate, responseDateStyle) +
                    X::textCell("N", r, line.clientComments, clientAnswerStyle) + X::textCell("O", r, line.id, idStyle),
                32);
            // Collected over both line tables, so a single set of colour rules and dropdowns later
            // covers all the answer cells.
            m_statusCells.append(QStringLiteral("L%1").arg(r));
            m_dateCells.append(QStringLiteral("M%1").arg(r));
            omits += line.omit;
            adds += line.add;
            position.lastLineRow = r;
        }
        // The placeholder gives an empty table a visible row but leaves lastLineRow unset, which
        // makes the total a plain 0.
        if (lines.isEmpty()) {
            const int r = m_next;
            addRow(X::textCell("A", r, QStringLiteral("No items recorded"), noteStyle));
            merge("A", "N", r);
        }

        position.totalRow = m_next;
        const int t = position.totalRow;
        // Reads lastLineRow by reference, so it may only be called after the line loop. With lines
        // in rows 12 to 14, column G gets SUM(G12:G14); without lines the formula is 0, as there
        // are no figures to add up.
        auto sum = [&](const QString &column, double cached) {
            if (!position.lastLineRow) {
                return X::formulaCell(column, t, QStringLiteral("0"), 0, totalValueStyle);
            }
            return X::formulaCell(
                column, t,
                QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(position.firstLineRow).arg(*position.lastLineRow),
                cached, totalValueStyle);
        };
        addRow(X::textCell("A", t, title + QStringLiteral(" TOTAL"), totalLabelStyle) + sum("G", omits) +
                   sum("H", adds) + sum("J", adds - omits),
               23);
        merge("A", "F", t);
        skipRow();
        return position;
    }

    // Returns the row of the total so that the reconciliation can point at it. Unlike the line
    // tables, the amounts stand in column I, merged across to N, and dates are written as the text
    // they came in.
    int valuationSection() {
        sectionTitle(QStringLiteral("APPLICATIONS, VALUATIONS & INVOICES"));
        const int header = m_next;
        addRow(X::textCell("A", header, QStringLiteral("Description"), headerStyle) +
                   X::textCell("F", header, QStringLiteral("Date"), headerStyle) +
                   X::textCell("I", header, QStringLiteral("Net value"), headerStyle),
               26);
        merge("A", "E", header);
        merge("F", "H", header);
        merge("I", "N", header);
        const int first = m_next;
        double total = 0;
        for (const CommercialXlsxValuation &valuation : m_data.valuations) {
            const int r = m_next;
            addRow(X::textCell("A", r, valuation.description, textStyle) +
                   X::textCell("F", r, valuation.date, textStyle) +
                   X::numberCell("I", r, valuation.netValue, moneyInputStyle));
            merge("A", "E", r);
            merge("F", "H", r);
            merge("I", "N", r);
            total += valuation.netValue;
        }
        if (m_data.valuations.isEmpty()) {
            const int r = m_next;
            addRow(X::textCell("A", r, QStringLiteral("No valuations or invoices recorded"), noteStyle));
            merge("A", "N", r);
        }
        const int t = m_next;
        // Relies on each valuation taking exactly one row, with none between: three valuations
        // starting in row 30 give SUM(I30:I32). An empty list gives the formula 0, since the row
        // at first then holds the placeholder text.
        const QString formula =
            m_data.valuations.isEmpty()
                ? QStringLiteral("0")
                : QStringLiteral("SUM(I%1:I%2)").arg(first).arg(first + m_data.valuations.size() - 1);
        addRow(X::textCell("A", t, QStringLiteral("VALUED / NET INVOICED"), totalLabelStyle) +
                   (m_data.valuations.isEmpty() ? X::formulaCell("I", t, formula, 0, totalValueStyle)
                                                : X::formulaCell("I", t, formula, total, totalValueStyle)),
               23);
        merge("A", "H", t);
        merge("I", "N", t);
        skipRow();
        return t;
    }

    // One labelled line of the reconciliation. The returned row is what lets later formulas refer
    // to this value, so a row must be written before those that use it.
    int totalRow(const QString &label, const QString &formula, double cached) {
        const int r = m_next;
        addRow(X::textCell("A", r, label, totalLabelStyle) + X::formulaCell("I", r, formula, cached, totalValueStyle),
               22);
        merge("A", "H", r);
        merge("I", "N", r);
        return r;
    }

    // SUMIF terms of every non-empty section for each pattern; "0" when there is none.
    static QString statusFormula(const QList<LineSectionPosition> &sections, const QStringList &patterns) {
        QStringList terms;
        for (const LineSectionPosition &section : sections) {
            // An empty section has no last row to end a range with, so it adds no term.
            if (!section.lastLineRow) {
                continue;
            }
            for (const QString &pattern : patterns) {
                // A section in rows 12 to 14 and the word Approved give
                // SUMIF(L12:L14,"Approved",J12:J14). Two sections and two words give four such
                // terms joined by plus signs. The words must be distinct when case is ignored, or
                // a line matching two of them would be added twice.
                terms.append(QStringLiteral("SUMIF(L%1:L%2,\"%3\",J%1:J%2)")
                                 .arg(section.firstLineRow)
                                 .arg(*section.lastLineRow)
                                 .arg(pattern));
            }
        }
        return terms.isEmpty() ? QStringLiteral("0") : terms.join(u'+');
    }

    // Expects the provisional sums first and the variations second, as the section totals are
    // picked by position. The figures are worked out first, then the rows are written in an order
    // where each formula refers only to rows above it.
    void totalsBlock(const QList<LineSectionPosition> &sections, int valuationTotal) {
        const LineSectionPosition &provisional = sections.at(0);
        const LineSectionPosition &variations = sections.at(1);
        double omits = 0, adds = 0, approved = 0, pending = 0, valued = 0;
        for (const QList<CommercialXlsxLine> *lines : {&m_data.provisionalSums, &m_data.variations}) {
            for (const CommercialXlsxLine &line : *lines) {
                omits += line.omit;
                adds += line.add;
                // A line that counts as neither approved nor pending still enters total omits and
                // total adds. The contract sum plus adds less omits can therefore differ from the
                // potential final account.
                const CommercialLineStatus status = parseCommercialLineStatus(line.clientApprovalStatus);
                if (countsAsApproved(status)) {
                    approved += line.add - line.omit;
                }
                if (countsAsPending(status)) {
                    pending += line.add - line.omit;
                }
            }
        }
        for (const CommercialXlsxValuation &valuation : m_data.valuations) {
            valued += valuation.netValue;
        }
        // With a contract sum of 100000, approved movement of 5000 and pending movement of 2000,
        // the approved final account is 105000 and the potential one 107000.
        const double approvedFinal = m_data.contractSum + approved;
        const double potential = approvedFinal + pending;

        sectionTitle(QStringLiteral("ACCOUNT RECONCILIATION"));
        // Adds up the two section totals, not the lines. This also works for an empty section,
        // because its total row is still written and holds 0.
        const int omitsRow =
            totalRow(QStringLiteral("Total omits"),
                     QStringLiteral("G%1+G%2").arg(provisional.totalRow).arg(variations.totalRow), omits);
        const int addsRow =
            totalRow(QStringLiteral("Total adds"),
                     QStringLiteral("H%1+H%2").arg(provisional.totalRow).arg(variations.totalRow), adds);
        const int approvedRow = totalRow(QStringLiteral("Approved movement"),
                                         statusFormula(sections, sumifCriteria(countsAsApproved)), approved);
        const int pendingRow = totalRow(QStringLiteral("Pending review value"),
                                        statusFormula(sections, sumifCriteria(countsAsPending)), pending);
        // I8 is the contract sum's fixed address; the other rows are passed in because they depend
        // on how many lines there are.
        const int finalRow = totalRow(QStringLiteral("Approved final account excl. VAT"),
                                      QStringLiteral("I8+I%1").arg(approvedRow), approvedFinal);
        const int valuationRow = totalRow(QStringLiteral("Current valuation / net invoiced"),
                                          QStringLiteral("I%1").arg(valuationTotal), valued);
        // Never goes below zero, in the formula and in the cached figure alike: 105000 approved
        // against 60000 valued leaves 45000, while 110000 valued gives 0 and not -5000.
        totalRow(QStringLiteral("Agreed outstanding excl. VAT"),
                 QStringLiteral("MAX(0,I%1-I%2)").arg(finalRow).arg(valuationRow),
                 std::max(0.0, approvedFinal - valued));
        const int potentialRow = totalRow(QStringLiteral("Potential final account excl. VAT"),
                                          QStringLiteral("I%1+I%2").arg(finalRow).arg(pendingRow), potential);

        const int vatRow = m_next;
        // Written apart from totalRow because it is an input, not a formula. The rate arrives in
        // percent and is stored as a fraction, 20 becoming 0.2, so the next formula can multiply
        // by it directly.
        addRow(X::textCell("A", vatRow, QStringLiteral("VAT rate"), totalLabelStyle) +
                   X::numberCell("I", vatRow, m_data.vatRate / 100, vatRateStyle),
               22);
        merge("A", "H", vatRow);
        merge("I", "N", vatRow);
        // VAT is charged on the potential account, pending value included, not on the approved
        // one: 107000 at 20 percent gives 21400, and the gross below comes to 128400.
        const int vatTotalRow =
            totalRow(QStringLiteral("VAT total"), QStringLiteral("I%1*I%2").arg(potentialRow).arg(vatRow),
                     potential * m_data.vatRate / 100);
        const int grossRow = m_next;
        addRow(X::textCell("A", grossRow, QStringLiteral("POTENTIAL GROSS INCL. VAT"), grossStyle) +
                   X::formulaCell("I", grossRow, QStringLiteral("I%1+I%2").arg(potentialRow).arg(vatTotalRow),
                                  potential * (1 + m_data.vatRate / 100), grossStyle),
               28);
        merge("A", "H", grossRow);
        merge("I", "N", grossRow);
        skipRow();

        // Names the cells by address, so the text follows the rows when the tables above grow.
        const int checkRow = m_next;
        addRow(X::textCell("A", checkRow,
                           QStringLiteral("Control check: total adds ") + cellRef(addsRow) +
                               QStringLiteral(" less total omits ") + cellRef(omitsRow) +
                               QStringLiteral(". Approved figures exclude pending, disputed and rejected items."),
                           noteStyle));
        merge("A", "N", checkRow);
        const int generatedRow = m_next;
        addRow(X::textCell(
            "A", generatedRow,
            QStringLiteral(
                "Generated by Pellorin. Formula cells recalculate automatically when the workbook opens in Excel."),
            noteStyle));
        merge("A", "N", generatedRow);
    }

    // Colours the status cells by the words they contain. Call it only when there is at least one
    // status cell, since first() needs one. The formula names just that first cell; the
    // spreadsheet shifts the reference for the other cells of the range.
    QString conditionalFormatting() const {
        struct Rule {
            const char *text;
            int dxf;
        };
        // Each dxf number is a position in the dxfs list of the styles part: 0 for approved, 1 for
        // answers still open, 2 for refusals. Fragments are enough because the rule looks for
        // contained text, so "clarification" matches "Needs clarification". The words go into the
        // XML as they stand and must therefore need no escaping.
        static const Rule rules[] = {{"Approved", 0},  {"Pending", 1},  {"clarification", 1},
                                     {"Breakdown", 1}, {"Disputed", 2}, {"Rejected", 2}};
        QString text = QStringLiteral(R"(<conditionalFormatting sqref="%1">)").arg(m_statusCells.join(u' '));
        // Priorities must differ within the sheet and a lower number wins, so the order of the
        // table settles which colour applies if a cell contains two of the words.
        int priority = 1;
        for (const Rule &rule : rules) {
            const QString word = QString::fromLatin1(rule.text);
            text += QStringLiteral(
                        R"(<cfRule type="containsText" dxfId="%1" priority="%2" operator="containsText" text="%3">)")
                        .arg(rule.dxf)
                        .arg(priority++)
                        .arg(word) +
                    QStringLiteral("<formula>NOT(ISERROR(SEARCH(&quot;%1&quot;,%2)))</formula></cfRule>")
                        .arg(word, m_statusCells.first());
        }
        return text + QStringLiteral("</conditionalFormatting>");
    }

    // Limits what the client can enter: a listed status in column L and a real date in column M.
    // The status choices are one quoted list separated by commas, so no choice may contain a
    // comma, and each should be a word the status parser knows, or the movement formulas will not
    // count it. The count of 2 must follow the number of rules written here.
    QString dataValidations() const {
        return QStringLiteral(R"(<dataValidations count="2">)") +
               QStringLiteral(
                   R"(<dataValidation type="list" allowBlank="1" showErrorMessage="1" )"
                   R"(errorTitle="Choose a listed status" error="Select a status from the dropdown." sqref="%1">)"
                   R"(<formula1>&quot;Pending,Approved,Disputed,Rejected,Needs clarification,Breakdown requested&quot;</formula1>)"
                   R"(</dataValidation>)")
                   .arg(m_statusCells.join(u' ')) +
               QStringLiteral(R"(<dataValidation type="date" operator="between" allowBlank="1" showInputMessage="1" )"
                              R"(promptTitle="Client response date" prompt="Enter the date as DD/MM/YYYY." )"
                              R"(showErrorMessage="1" errorStyle="stop" errorTitle="Invalid response date" )"
                              R"(error="Enter a valid date in DD/MM/YYYY format." sqref="%1">)"
                              R"(<formula1>1</formula1><formula2>2958465</formula2></dataValidation>)")
                   .arg(m_dateCells.join(u' ')) +
               QStringLiteral("</dataValidations>");
    }

    // Wraps the collected rows into the full sheet part. The format fixes the order of the
    // elements: columns, rows, filter, merged cells, colour rules, validations, page setup and
    // then the drawing. Excel may refuse or repair a file where they are swapped.
    QString worksheet(const LineSectionPosition &provisional) const {
        // The counter stands one past the last written row, because the totals block ends with a
        // row and not with a spacer.
        const int lastRow = m_next - 1;
        // The pane freezes the first seven rows, so the title block and the contract heading stay
        // in view while scrolling starts at the contract sum in row 8.
        QString text =
            X::declaration +
            QStringLiteral(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
            QStringLiteral(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)") +
            QStringLiteral(R"(<dimension ref="A1:O%1"/>)").arg(lastRow) +
            QStringLiteral(R"(<sheetViews><sheetView showGridLines="0" workbookViewId="0">)"
                           R"(<pane ySplit="7" topLeftCell="A8" activePane="bottomLeft" state="frozen"/>)"
                           R"(</sheetView></sheetViews>)") +
            QStringLiteral(R"(<sheetFormatPr defaultRowHeight="18"/>)");
        // The first two numbers are the first and last column of a span, counted from 1 for A; {6,
        // 8, 16} gives F, G and H a width of 16 each.
        struct Width {
            int min, max, width;
        };
        static const Width widths[] = {{1, 1, 10},   {2, 2, 38},   {3, 3, 15},   {4, 4, 11},
                                       {5, 5, 11},   {6, 8, 16},   {9, 9, 17},   {10, 10, 17},
                                       {11, 11, 34}, {12, 12, 22}, {13, 13, 18}, {14, 14, 38}};
        text += QStringLiteral("<cols>");
        for (const Width &w : widths) {
            text += QStringLiteral(R"(<col min="%1" max="%2" width="%3" customWidth="1"/>)")
                        .arg(w.min)
                        .arg(w.max)
                        .arg(w.width);
        }
        // Column O holds the project, statement and line ids. Hiding it keeps them out of sight
        // but still in the file, where they can be read back.
        text += QStringLiteral(R"(<col min="15" max="15" width="2" customWidth="1" hidden="1"/></cols>)");
        text += QStringLiteral("<sheetData>") + m_rows + QStringLiteral("</sheetData>");
        // A sheet can carry only one filter of this kind, so it goes to the provisional sums
        // table; that is why build passes that section's position in.
        text += QStringLiteral(R"(<autoFilter ref="A%1:N%2"/>)").arg(provisional.headerRow).arg(provisional.totalRow);
        if (!m_merges.isEmpty()) {
            text += QStringLiteral(R"(<mergeCells count="%1">)").arg(m_merges.size());
            for (const QString &range : m_merges) {
                text += QStringLiteral(R"(<mergeCell ref="%1"/>)").arg(range);
            }
            text += QStringLiteral("</mergeCells>");
        }
        // Without any lines there are no answer cells, and both parts would be written for an
        // empty range.
        if (!m_statusCells.isEmpty()) {
            text += conditionalFormatting() + dataValidations();
        }
        // One page wide and, through the height of 0, as many pages long as needed. These settings
        // take effect because fitToPage is switched on in the sheet properties above.
        text +=
            QStringLiteral(R"(<pageMargins left="0.3" right="0.3" top="0.5" bottom="0.5" header="0.2" footer="0.2"/>)"
                           R"(<pageSetup orientation="landscape" paperSize="9" fitToWidth="1" fitToHeight="0"/>)");
        // The id refers to a relationship of this sheet, so the element may appear only when the
        // package also gets a drawing part.
        if (m_hasLogo) {
            text += QStringLiteral(R"(<drawing r:id="rId1"/>)");
        }
        return text + QStringLiteral("</worksheet>");
    }

    // Borrowed from the caller for the builder's lifetime.
    const CommercialFinancialXlsxData &m_data;
    bool m_hasLogo;
    QString m_rows;
    QStringList m_merges;
    QStringList m_statusCells;
    QStringList m_dateCells;
    // The row the next addRow will write, counted from 1 as in the sheet.
    int m_next = 1;
};

} // namespace

// Produces the lists of fonts, fills, borders and formats that the sheet's style numbers lead
// into. Everything here refers to everything else by position, so a new entry belongs at the end
// of its list, with the count beside it raised.
QString commercialFinancialStatementStylesXml() {
    struct Xf {
        int numFmt, font, fill, border;
        const char *alignment;
    };
    // The position in this table is the style number, so its order must match the StatementStyle
    // values. Row 5, for instance, is moneyInputStyle: money format 164, the blue font 4, no fill
    // and the thin border 1.
    static const Xf xfs[] = {
        {0, 0, 0, 0, nullptr},
        {0, 1, 2, 0, R"(vertical="center")"},
        {0, 2, 2, 0, R"(vertical="center")"},
        {0, 2, 3, 0, R"(vertical="center")"},
        {0, 3, 6, 1, R"(horizontal="center" vertical="center" wrapText="1")"},
        {164, 4, 0, 1, R"(horizontal="right" vertical="center")"},
        {164, 0, 0, 1, R"(horizontal="right" vertical="center")"},
        {0, 0, 0, 1, R"(vertical="center" wrapText="1")"},
        {0, 5, 4, 2, R"(vertical="center")"},
        {164, 5, 4, 2, R"(horizontal="right" vertical="center")"},
        {164, 6, 5, 0, R"(horizontal="right" vertical="center")"},
        {10, 4, 0, 1, R"(horizontal="right" vertical="center")"},
        {166, 4, 0, 1, nullptr},
        {165, 4, 0, 1, R"(horizontal="right" vertical="center")"},
        {0, 0, 0, 1, R"(vertical="top" wrapText="1")"},
        {0, 5, 0, 0, nullptr},
        {0, 5, 5, 1, nullptr},
        {0, 0, 0, 0, R"(vertical="center" wrapText="1")"},
        {0, 4, 5, 1, R"(vertical="top" wrapText="1")"},
    };
    // The count is written out by hand and must equal the number of rows in the table above.
    QString cellXfs = QStringLiteral(R"(<cellXfs count="19">)");
    for (const Xf &xf : xfs) {
        cellXfs += QStringLiteral(R"(<xf numFmtId="%1" fontId="%2" fillId="%3" borderId="%4" xfId="0")")
                       .arg(xf.numFmt)
                       .arg(xf.font)
                       .arg(xf.fill)
                       .arg(xf.border);
        // Format 0 is the general one and needs no flag. The table also uses the built-in
        // percentage format 10 and the formats 164 to 166 defined below; custom formats start at
        // 164 because lower numbers are reserved.
        if (xf.numFmt != 0) {
            cellXfs += QStringLiteral(R"( applyNumberFormat="1")");
        }
        if (xf.alignment) {
            cellXfs += QStringLiteral(R"( applyAlignment="1"><alignment %1/></xf>)").arg(QLatin1String(xf.alignment));
        } else {
            cellXfs += QStringLiteral("/>");
        }
    }
    cellXfs += QStringLiteral("</cellXfs>");

    // In a solid cell fill the foreground colour is the one that shows, hence fgColor carries the
    // wanted colour.
    auto solid = [](const char *argb) {
        return QStringLiteral(
                   R"(<fill><patternFill patternType="solid"><fgColor rgb="%1"/><bgColor indexed="64"/></patternFill></fill>)")
            .arg(QLatin1String(argb));
    };
    auto thin = [](const char *side, const char *argb) {
        return QStringLiteral(R"(<%1 style="thin"><color rgb="%2"/></%1>)")
            .arg(QLatin1String(side), QLatin1String(argb));
    };
    // Here the visible colour goes into bgColor, the reverse of a cell fill, because conditional
    // formats read a solid fill that way.
    auto dxf = [](const char *font, const char *fill) {
        return QStringLiteral(
                   R"(<dxf><font><b/><color rgb="%1"/></font><fill><patternFill><bgColor rgb="%2"/></patternFill></fill></dxf>)")
            .arg(QLatin1String(font), QLatin1String(fill));
    };
    // The element order is fixed by the format. The fills start with none and gray125, which Excel
    // reserves for positions 0 and 1, so the first solid fill is number 2. The money format has
    // three parts: 250 shows as GBP 250.00, -250 as (GBP 250.00) in red and 0 as a dash.
    return X::declaration +
           QStringLiteral(R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)") +
           QStringLiteral(
               R"(<numFmts count="3">)"
               R"(<numFmt numFmtId="164" formatCode="&quot;GBP &quot;#,##0.00;[Red](&quot;GBP &quot;#,##0.00);-"/>)"
               R"(<numFmt numFmtId="165" formatCode="0.00"/><numFmt numFmtId="166" formatCode="dd/mm/yyyy"/>)"
               R"(</numFmts>)") +
           QStringLiteral(R"(<fonts count="7">)"
                          R"(<font><sz val="11"/><color rgb="FF111827"/><name val="Aptos"/><family val="2"/></font>)"
                          R"(<font><b/><sz val="20"/><color rgb="FF111827"/><name val="Aptos Display"/></font>)"
                          R"(<font><b/><sz val="12"/><color rgb="FF374151"/><name val="Aptos"/></font>)"
                          R"(<font><b/><sz val="10"/><color rgb="FFFFFFFF"/><name val="Aptos"/></font>)"
                          R"(<font><sz val="11"/><color rgb="FF0000FF"/><name val="Aptos"/></font>)"
                          R"(<font><b/><sz val="11"/><color rgb="FF111827"/><name val="Aptos"/></font>)"
                          R"(<font><b/><sz val="12"/><color rgb="FF111827"/><name val="Aptos"/></font>)"
                          R"(</fonts>)") +
           QStringLiteral(R"(<fills count="7"><fill><patternFill patternType="none"/></fill>)"
                          R"(<fill><patternFill patternType="gray125"/></fill>)") +
           solid("FFFFFFFF") + solid("FFD1D5DB") + solid("FFF8FAFC") + solid("FFE5E7EB") + solid("FF4B5563") +
           QStringLiteral("</fills>") +
           QStringLiteral(R"(<borders count="3"><border><left/><right/><top/><bottom/><diagonal/></border><border>)") +
           thin("left", "FFD7DEE9") + thin("right", "FFD7DEE9") + thin("top", "FFD7DEE9") + thin("bottom", "FFD7DEE9") +
           QStringLiteral("<diagonal/></border><border><left/><right/>") + thin("top", "FF64748B") +
           QStringLiteral(R"(<bottom style="double"><color rgb="FF64748B"/></bottom><diagonal/></border></borders>)") +
           QStringLiteral(
               R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)") +
           cellXfs +
           QStringLiteral(R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)") +
           QStringLiteral(R"(<dxfs count="3">)") + dxf("FF006100", "FFC6EFCE") + dxf("FF9C5700", "FFFFEB9C") +
           dxf("FF9C0006", "FFFFC7CE") + QStringLiteral("</dxfs></styleSheet>");
}

// The builder lives only for this expression, so its reference to the data cannot outlast the
// argument.
QString commercialFinancialStatementSheetXml(const CommercialFinancialXlsxData &data, bool hasLogo) {
    return StatementSheetBuilder(data, hasLogo).build();
}

// Gathers the parts and leaves the packaging to XlsxPartWriter. The logo is worked out first
// because the sheet has to know whether to point at a drawing.
QByteArray buildCommercialFinancialStatementXlsx(const CommercialFinancialXlsxData &data, const QDateTime &createdAt) {
    XlsxWorkbookContent content;
    content.logo = X::logoOf(data.logoBytes);
    content.title = data.projectName + QStringLiteral(" \u2014 ") + data.statementName +
                    QStringLiteral(" Commercial Financial Statement");
    // The flag comes from the result of logoOf and not from the raw bytes, so the sheet's drawing
    // element and the drawing part below depend on the same condition.
    content.sheets = {
        {QStringLiteral("Financial Statement"), commercialFinancialStatementSheetXml(data, content.logo.has_value())}};
    content.stylesXml = commercialFinancialStatementStylesXml();
    if (content.logo) {
        content.drawingXml = X::drawingXml(content.logo->bytes);
    }
    content.createdAt = createdAt;
    return X::package(content);
}

// The names are cleaned one at a time, so the dash between them and the dot of the extension are
// added untouched afterwards.
QString commercialFinancialStatementFileName(const QString &projectName, const QString &statementName) {
    return commercial::fileSafe(projectName) + u'-' + commercial::fileSafe(statementName) +
           QStringLiteral("-financial-statement.xlsx");
}

} // namespace pellorin::commercial
