#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

class QWidget;

namespace pellorin {

// One file the user picked, with what it holds; empty when it could not be read.
struct PickedFile {
    QString name;
    QByteArray bytes;
    // False when the file could not be opened or read: its bytes are then empty, as an empty file's are.
    bool readable = true;
    // Its size on disk; a file larger than its picker's limit is left unread, its bytes empty.
    qint64 size = 0;
};

inline constexpr qint64 noFileSizeLimit = std::numeric_limits<qint64>::max();

// The file at `path` as a picker hands it over: its name (without the folder), its size, and its
// bytes read whole when it is at most `sizeLimit` bytes. A failed open or read is told apart from an
// empty file by `readable`, never handed over as a file that holds nothing.
PickedFile readPickedFile(const QString &path, qint64 sizeLimit = noFileSizeLimit);

// Asks for one file (the app's file dialog, opening in `folder`, offering `filter`) and reads it as
// readPickedFile does. None when cancelled.
QCoro::Task<std::optional<PickedFile>> pickFileWithContents(QString title, QString folder, QString filter,
                                                            qint64 sizeLimit = noFileSizeLimit);

// Asks for several files at once (the app's file dialog) among those whose extension is one of
// `extensions` (lower case, without the dot; upper-case names match too) and reads each. The files
// in the dialog's order, none when cancelled.
QCoro::Task<QList<PickedFile>> pickFilesWithContents(QString title, QString filterLabel, QStringList extensions);

// A picker as the screens take it, so tests can hand over files or a cancel.
using FilesPicker = std::function<QCoro::Task<QList<PickedFile>>(QWidget *parent)>;

// The name filter of the file dialog for `extensions`: "<label> (*.pdf *.PDF ...)".
QString fileDialogFilter(const QString &label, const QStringList &extensions);

} // namespace pellorin
