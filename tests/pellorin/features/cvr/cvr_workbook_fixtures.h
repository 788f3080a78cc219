#pragma once

// Reading back the CVR workbook's worksheets cell by cell, and the small CVR periods its tests build.

#include "features/cvr/data/cvr_xlsx.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace pellorin::testing {

struct WorkbookCell {
    int style = -1;
    QString type;    // "inlineStr", "str" or empty for numbers
    QString formula; // empty when the cell holds no formula
    QString value;   // the number's text, the inline text or the cached result
};

struct WorkbookSheetView {
    QMap<QString, WorkbookCell> cells; // by reference, "A1"
    QMap<int, QString> heights;        // row number -> ht, for rows that set one
    QList<int> rowNumbers;             // every row element, in order
    QStringList merges;
    QString autoFilter;
    QString paneTopLeft;
    QString footer;
    QString dimension;
    bool hasDrawing = false;

    WorkbookCell cell(const QString &ref) const { return cells.value(ref); }
    QString text(const QString &ref) const { return cells.value(ref).value; }
    double number(const QString &ref) const { return cells.value(ref).value.toDouble(); }
};

inline WorkbookSheetView readWorkbookSheet(const QString &xml) {
    WorkbookSheetView view;
    QXmlStreamReader reader(xml);
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == u"dimension") {
            view.dimension = attributes.value("ref").toString();
        } else if (name == u"pane") {
            view.paneTopLeft = attributes.value("topLeftCell").toString();
        } else if (name == u"row") {
            const int number = attributes.value("r").toInt();
            view.rowNumbers.append(number);
            if (attributes.hasAttribute("ht")) {
                view.heights.insert(number, attributes.value("ht").toString());
            }
        } else if (name == u"c") {
            current = attributes.value("r").toString();
            WorkbookCell &cell = view.cells[current];
            cell.style = attributes.value("s").toInt();
            cell.type = attributes.value("t").toString();
        } else if (name == u"f") {
            view.cells[current].formula = reader.readElementText();
        } else if (name == u"v" || name == u"t") {
            view.cells[current].value = reader.readElementText();
        } else if (name == u"mergeCell") {
            view.merges.append(attributes.value("ref").toString());
        } else if (name == u"autoFilter") {
            view.autoFilter = attributes.value("ref").toString();
        } else if (name == u"oddFooter") {
            view.footer = reader.readElementText();
        } else if (name == u"drawing") {
            view.hasDrawing = true;
        }
    }
    return view;
}

inline CvrCostLine workbookLine(const QString &id, CvrSection section, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = description;
    return line;
}

// An empty period ending on 1 January 2025 of the main works, with the title texts filled in.
inline CvrXlsxData workbookData() {
    CvrXlsxData data;
    data.companyName = QStringLiteral("Quillmoor Build Ltd");
    data.projectName = QStringLiteral("Harbour View");
    data.statementName = QStringLiteral("Main works");
    data.clientName = QStringLiteral("Harbour Estates");
    data.jobNumber = QStringLiteral("HV-204");
    data.generatedAt = QStringLiteral("05/01/2025 09:30");
    data.record = CvrRecord::blank(QStringLiteral("main-works"));
    data.record.periodEnding = QDate(2025, 1, 1);
    data.position.statementName = data.statementName;
    data.labourModel = ProjectLabourModel::blank(QStringLiteral("p1"));
    data.today = QDate(2025, 1, 8);
    data.createdAt = QDateTime(QDate(2025, 1, 5), QTime(9, 30), Qt::UTC);
    return data;
}

} // namespace pellorin::testing
