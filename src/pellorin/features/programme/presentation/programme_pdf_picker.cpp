/*
 * Lets the user pick a PDF, then judges whether the pick can be imported. pickProgrammePdf always
 * returns the name and size of a chosen file but fills the bytes only when it could read them, so
 * its result should go through programmePdfRefusal before use.
 */
#include "features/programme/presentation/programme_pdf_picker.h"

#include "features/programme/data/programme_pdf_import.h"
#include "shared/kit/file_open_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pellorin {

namespace {

// The user's documents folder when there is one, else their home folder.
QString programmePdfStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QCoro::Task<std::optional<PickedProgrammePdf>> pickProgrammePdf() {
    const std::optional<QString> chosen = co_await chooseFileToOpen(
        QStringLiteral("Choose programme PDF"), programmePdfStartFolder(), QStringLiteral("PDF files (*.pdf *.PDF)"));
    // A cancelled dialog gives nullopt, which callers can tell from a file that was picked but not
    // read.
    if (!chosen) {
        co_return std::nullopt;
    }
    const QFileInfo info(*chosen);
    PickedProgrammePdf picked;
    picked.name = info.fileName();
    picked.size = info.size();
    // Only a file the import will read is loaded into memory.
    if (picked.size <= programmePdfSizeLimit) {
        QFile file(info.filePath());
        // A failed open leaves bytes empty, which programmePdfRefusal reports as unreadable.
        if (file.open(QIODevice::ReadOnly)) {
            picked.bytes = file.readAll();
        }
    }
    co_return picked;
}

std::optional<QString> programmePdfRefusal(const PickedProgrammePdf &file) {
    // Size is tested first because an oversized file also arrives with empty bytes and would
    // otherwise be called unreadable.
    if (file.size > programmePdfSizeLimit || file.bytes.size() > programmePdfSizeLimit) {
        return QString::fromUtf8(programmePdfTooLargeMessage);
    }
    if (file.bytes.isEmpty()) {
        return QString::fromUtf8(programmePdfUnreadableMessage);
    }
    return std::nullopt;
}

} // namespace pellorin
