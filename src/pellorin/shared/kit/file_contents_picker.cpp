#include "shared/kit/file_contents_picker.h"

#include "shared/kit/file_open_dialog.h"

#include <QFile>
#include <QFileInfo>

namespace pellorin {

QString fileDialogFilter(const QString &label, const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

QCoro::Task<QList<PickedFile>> pickFilesWithContents(QString title, QString filterLabel, QStringList extensions) {
    const QStringList paths = co_await chooseFilesToOpen(title, QString(), fileDialogFilter(filterLabel, extensions));
    QList<PickedFile> files;
    for (const QString &path : paths) {
        PickedFile picked{QFileInfo(path).fileName(), {}, false};
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            picked.bytes = file.readAll();
            picked.readable = file.error() == QFileDevice::NoError;
        }
        files.append(picked);
    }
    co_return files;
}

} // namespace pellorin
