#pragma once

// Reading a built PDF back in tests: the text of each page (poppler) and qpdf's structural check.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <poppler-qt6.h>

#include <memory>

namespace pellorin::testing {

// One simplified text per page; empty when the bytes are not a PDF.
inline QStringList pdfPageTexts(const QByteArray &bytes) {
    QStringList texts;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document) {
        return texts;
    }
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page(document->page(i));
        texts << page->text(QRectF()).simplified();
    }
    return texts;
}

// True when qpdf finds no damage (or is not installed).
inline bool qpdfAccepts(const QByteArray &bytes) {
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty()) {
        return true;
    }
    QTemporaryFile file;
    if (!file.open()) {
        return false;
    }
    file.write(bytes);
    file.flush();
    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), file.fileName()});
    return check.waitForFinished(30000) && check.exitCode() == 0;
}

} // namespace pellorin::testing
