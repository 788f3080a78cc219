/*
 * Turns a choice in the file dialog into files held in memory. Both pickers wait for the dialog in
 * a coroutine and then pass each path to readPickedFile, which reads at once and reports a failure
 * in its result. The several-file picker sets no limit, so its files are loaded whole.
 */
#include "shared/kit/file_contents_picker.h"

#include "shared/kit/file_open_dialog.h"

#include <QFile>
#include <QFileInfo>

namespace pellorin {

QString fileDialogFilter(const QString &label, const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        // Both cases are listed because some platforms match names by case: "pdf" gives *.pdf and
        // *.PDF.
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

PickedFile readPickedFile(const QString &path, qint64 sizeLimit) {
    const QFileInfo info(path);
    PickedFile picked{info.fileName(), {}, false, info.size()};
    // A file of exactly the limit is still read. A folder or a missing path skips both branches
    // and stays unreadable.
    if (info.isFile() && picked.size > sizeLimit) {
        picked.readable = true; // there, and too large to load: the caller says so by its size
        return picked;
    }
    QFile file(path);
    if (info.isFile() && file.open(QIODevice::ReadOnly)) {
        picked.bytes = file.readAll();
        // readAll returns whatever it got before a failure, so only error() tells a broken read
        // from a complete one.
        picked.readable = file.error() == QFileDevice::NoError;
        if (!picked.readable) {
            picked.bytes.clear();
        }
    }
    return picked;
}

QCoro::Task<QList<PickedFile>> pickFilesWithContents(QString title, QString filterLabel, QStringList extensions) {
    const QStringList paths = co_await chooseFilesToOpen(title, QString(), fileDialogFilter(filterLabel, extensions));
    QList<PickedFile> files;
    for (const QString &path : paths) {
        files.append(readPickedFile(path));
    }
    co_return files;
}

QCoro::Task<std::optional<PickedFile>> pickFileWithContents(QString title, QString folder, QString filter,
                                                            qint64 sizeLimit) {
    const std::optional<QString> path = co_await chooseFileToOpen(title, folder, filter);
    if (!path) {
        co_return std::nullopt;
    }
    co_return readPickedFile(*path, sizeLimit);
}

} // namespace pellorin
