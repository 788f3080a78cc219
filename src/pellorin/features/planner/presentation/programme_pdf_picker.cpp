/*
 * Asks the user for one PDF and copies the picked file's name, size and bytes into the import's
 * own struct. Whether the file is acceptable is a separate call, which turns a file that is too
 * large or empty into the message to show.
 */
#include "features/planner/presentation/programme_pdf_picker.h"

#include "features/planner/data/programme_pdf_import.h"
#include "shared/kit/file_contents_picker.h"

#include <QDir>
#include <QStandardPaths>

namespace pellorin::planner {

namespace {

// The user's documents folder when there is one, else their home folder.
QString programmePdfStartFolder() {
    // The platform may report no documents folder, or one that does not exist on disk; both cases
    // fall back to home.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QCoro::Task<std::optional<PickedProgrammePdf>> pickProgrammePdf() {
    // Only a file the import will read is loaded into memory.
    const std::optional<PickedFile> chosen =
        co_await pickFileWithContents(QStringLiteral("Choose programme PDF"), programmePdfStartFolder(),
                                      QStringLiteral("PDF files (*.pdf *.PDF)"), programmePdfSizeLimit);
    if (!chosen) {
        co_return std::nullopt;
    }
    PickedProgrammePdf picked;
    picked.name = chosen->name;
    picked.size = chosen->size;
    picked.bytes = chosen->bytes;
    co_return picked;
}

std::optional<QString> programmePdfRefusal(const PickedProgrammePdf &file) {
    // Size is tested before emptiness because an oversized file also has no bytes and would
    // otherwise be called unreadable. A file exactly at the limit passes.
    if (file.size > programmePdfSizeLimit || file.bytes.size() > programmePdfSizeLimit) {
        return QString::fromUtf8(programmePdfTooLargeMessage);
    }
    if (file.bytes.isEmpty()) {
        return QString::fromUtf8(programmePdfUnreadableMessage);
    }
    return std::nullopt;
}

} // namespace pellorin::planner
