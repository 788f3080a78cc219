/*
 * Builds sample statement data for the workbook writer and turns a written sheet's XML into a
 * lookup by cell reference. twoSumsAndAVariation() composes its lines through statementLine(), and
 * sheetCellsOf() takes the resulting sheet text, so a test can compare single cells with the
 * figures that went in.
 */
#pragma once

// Statements to write, and what tests need to look into a written sheet: its cells by reference.

#include "features/commercial/data/commercial_statement_workbook.h"

#include <QHash>
#include <QXmlStreamReader>

namespace pellorin::testing {

// Holds raw attribute and element text. A missing attribute or element leaves an empty string.
struct SheetCell {
    QString style;
    QString type;
    QString text;    // inline text runs
    QString formula; // the f element
    QString value;   // the v element
};

// The cells of a sheet part by reference, read here without the app's own reader.
inline QHash<QString, SheetCell> sheetCellsOf(const QString &sheet) {
    QHash<QString, SheetCell> cells;
    QXmlStreamReader reader(sheet);
    QString current;
    // atEnd() also turns true on malformed XML, so a broken sheet ends the loop and yields the
    // cells read up to there.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == QLatin1String("c")) {
            current = reader.attributes().value("r").toString();
            // Creates the entry even for a cell with no content, so styled blanks can be looked up
            // too.
            cells[current].style = reader.attributes().value("s").toString();
            cells[current].type = reader.attributes().value("t").toString();
        } else if (reader.name() == QLatin1String("t")) {
            // Appends because rich text splits one cell into several t elements: "Har" and "bour"
            // come out as "Harbour".
            cells[current].text += reader.readElementText();
        } else if (reader.name() == QLatin1String("f")) {
            cells[current].formula = reader.readElementText();
        } else if (reader.name() == QLatin1String("v")) {
            cells[current].value = reader.readElementText();
        }
    }
    return cells;
}

inline CommercialXlsxLine statementLine(const QString &id, const QString &item, double omit, double add,
                                        const QString &clientStatus, const QString &date = {},
                                        const QString &comments = {}) {
    CommercialXlsxLine line;
    line.id = id;
    line.item = item;
    line.description = item + " works";
    line.bqRef = "BQ-" + id;
    line.quantity = 2;
    line.unit = "nr";
    // With quantity fixed at 2, the rate is half the addition, so quantity times rate equals add:
    // 6000 gives 2 x 3000.
    line.rate = add / 2;
    line.omit = omit;
    line.add = add;
    line.status = "Submitted";
    line.contractorComments = "Priced from the subcontractor's quote";
    line.clientApprovalStatus = clientStatus;
    line.clientResponseDate = date;
    line.clientComments = comments;
    return line;
}

// Two provisional sums and one variation, a valuation, VAT 20%.
inline CommercialFinancialXlsxData twoSumsAndAVariation() {
    CommercialFinancialXlsxData data;
    data.projectId = "8c1b6a3e-0f55-4f0b-9a43-2f2b5e9d7c10";
    data.statementId = "main-works";
    data.companyName = "Quillmoor Build Ltd";
    data.projectName = "Harbour View";
    data.statementName = "Main works";
    data.clientName = "Harbour Estates";
    data.jobNumber = "HV-204";
    data.issueDate = "31/03/2025";
    data.contractSum = 100000;
    data.vatRate = 20;
    // The sums add 8500 and omit 1000; with the variation's 4000 and 500, the net change is 11000.
    // PS2 has neither date nor comments, and V1's date is in ISO form while PS1's is day first.
    data.provisionalSums = {statementLine("101", "PS1", 1000, 6000, "Agreed", "31/03/2025", "Fine"),
                            statementLine("102", "PS2", 0, 2500, "Needs clarification")};
    data.variations = {statementLine("201", "V1", 500, 4000, "Disputed", "2025-04-02", "Too high")};
    data.valuations = {{"Valuation 1", "28/02/2025", 40000}};
    return data;
}

} // namespace pellorin::testing
