#pragma once

// Helpers for checking written workbooks: the parts of a package and whether a part is well-formed.

#include "archive/zip_archive.h"

#include <QByteArray>
#include <QString>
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

} // namespace pellorin::testing
