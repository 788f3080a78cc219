#pragma once

// qpdf's structural check of a PDF the app wrote (cross-reference table, objects, streams).

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace pellorin::testing {

// True when qpdf accepts the document, or when qpdf is not installed (scripts/install-deps adds it).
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
