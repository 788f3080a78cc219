/*
 * Turns bytes or text into a file at a place the user picks. The downloadBinaryFile overloads and
 * downloadTextFile all lead to saveBytesToChosenFile, which awaits the chooser, writes the file
 * and then announces its path through the shared SavedFiles object. A cancelled choice ends as
 * false and a failed write as AppError, and neither is announced.
 */
#include "core/platform/file_download.h"

#include "core/errors/app_error.h"
#include "core/platform/save_location_chooser.h"
#include "core/platform/saved_files.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace pellorin {

QCoro::Task<std::optional<QString>> choosePlatformSaveLocation(QString title, QString fileName) {
    // The suggested name alone: the panel offers it in the documents folder, with its own type.
    SaveLocationRequest request{std::move(title), std::move(fileName), {}};
    // The task sits in a named local, so no temporary task lives inside the co_await expression.
    QCoro::Task<std::optional<QString>> choosing = chooseSaveLocation(std::move(request));
    co_return co_await std::move(choosing);
}

SavedFiles &SavedFiles::instance() {
    static SavedFiles announcer;
    return announcer;
}

QString downloadSuggestedName(const QString &fileName) {
    // lastIndexOf gives -1 for an absent separator, so the larger index is the last separator of
    // either kind: for "a/b\c.pdf" the two are 1 and 3, and "c.pdf" is left.
    const qsizetype cut = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    return cut >= 0 ? fileName.mid(cut + 1) : fileName;
}

QString downloadPanelTitle(const QString &contentType) {
    return contentType == QLatin1String("application/pdf") ? QStringLiteral("Save PDF") : QStringLiteral("Save file");
}

QCoro::Task<bool> saveBytesToChosenFile(SaveLocationChooser choose, QByteArray bytes, QString fileName, QString title) {
    const std::optional<QString> chosen = co_await choose(title, downloadSuggestedName(fileName));
    if (!chosen || chosen->isEmpty()) {
        co_return false;
    }
    QSaveFile file(*chosen);
    // The checks stop at the first failure. The commit comes last because it puts the new file in
    // place; without it QSaveFile drops what was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(QStringLiteral("The file could not be saved to %1.").arg(QFileInfo(*chosen).fileName()));
    }
    Q_EMIT SavedFiles::instance().saved(*chosen);
    co_return true;
}

QCoro::Task<bool> downloadBinaryFile(SaveLocationChooser choose, QByteArray bytes, QString fileName,
                                     QString contentType) {
    co_return co_await saveBytesToChosenFile(std::move(choose), std::move(bytes), std::move(fileName),
                                             downloadPanelTitle(contentType));
}

QCoro::Task<bool> downloadBinaryFile(const QObject *context, QByteArray bytes, QString fileName, QString contentType) {
    // Read before the first suspension: the context may go while the panel is open.
    SaveLocationChooser choose = portOf(context, downloadSaveLocationPort);
    co_return co_await downloadBinaryFile(std::move(choose), std::move(bytes), std::move(fileName),
                                          std::move(contentType));
}

QCoro::Task<bool> downloadTextFile(const QObject *context, QString text, QString fileName) {
    SaveLocationChooser choose = portOf(context, downloadSaveLocationPort);
    // Not the PDF type, so the panel is titled "Save file".
    co_return co_await downloadBinaryFile(std::move(choose), text.toUtf8(), std::move(fileName),
                                          QStringLiteral("text/csv;charset=utf-8"));
}

} // namespace pellorin
