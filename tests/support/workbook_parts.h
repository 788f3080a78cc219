#pragma once

// Helpers for checking written workbooks: the parts of a package and whether a part is well-formed.

#include "archive/zip_archive.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace pellorin::testing {

// Empty when the text is well-formed XML, else the parser's complaint.
inline QString xmlProblem(const QByteArray &text) {
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        reader.readNext();
    }
    return reader.hasError() ? reader.errorString() + QStringLiteral(" at line %1").arg(reader.lineNumber())
                             : QString();
}

inline QString workbookPart(const QByteArray &workbook, const QString &name) {
    const archive::ZipReader reader(workbook);
    return QString::fromUtf8(reader.read(name, 64 << 20).value_or(QByteArray()));
}

// The texts of a shared strings part, by index (rich runs joined).
inline QStringList workbookSharedStrings(const QString &xml) {
    QStringList strings;
    QXmlStreamReader reader(xml);
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            strings.append(QString());
            inItem = true;
        } else if (reader.isEndElement() && reader.name() == u"si") {
            inItem = false;
        } else if (inItem && reader.isStartElement() && reader.name() == u"t") {
            strings.last() += reader.readElementText();
        }
    }
    return strings;
}

struct WorkbookCell {
    int style = -1;
    QString type;    // "inlineStr", "s", "str" or empty for numbers
    QString formula; // empty when the cell holds no formula
    QString value;   // the number's text, the (inline or shared) text or the cached result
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

// `sharedStrings` resolves the cells of type "s" (their value is an index into it).
inline WorkbookSheetView readWorkbookSheet(const QString &xml, const QStringList &sharedStrings = {}) {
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
            WorkbookCell &cell = view.cells[current];
            cell.value = reader.readElementText();
            if (cell.type == u"s" && name == u"v") {
                cell.value = sharedStrings.value(cell.value.toInt());
            }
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

// A CSV export of a recalculated sheet (ssconvert, raw values, quoted when needed): rows of fields.
using RecalcTable = QList<QStringList>;

inline RecalcTable recalcCsv(const QString &text) {
    RecalcTable rows(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            rows.last().append(field);
            field.clear();
        } else if (ch == u'\n') {
            rows.last().append(field);
            field.clear();
            rows.append(QStringList());
        } else if (ch != u'\r') {
            field += ch;
        }
    }
    if (!field.isEmpty() || !rows.last().isEmpty()) {
        rows.last().append(field);
    }
    return rows;
}

// 0-based column and row of a cell reference ("C12": 2 and 11).
inline int recalcColumnIndex(const QString &ref) {
    int column = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter()) {
            break;
        }
        column = column * 26 + (ch.unicode() - u'A' + 1);
    }
    return column - 1;
}

inline int recalcRowIndex(const QString &ref) {
    qsizetype at = 0;
    while (at < ref.size() && ref.at(at).isLetter()) {
        ++at;
    }
    return ref.mid(at).toInt() - 1;
}

} // namespace pellorin::testing
