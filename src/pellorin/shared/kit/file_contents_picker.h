#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace pellorin {

// One file the user picked, with what it holds; empty when it could not be read.
struct PickedFile {
    QString name;
    QByteArray bytes;
    // False when the file could not be opened or read: its bytes are then empty, as an empty file's are.
    bool readable = true;
};

// Asks for several files at once (the app's file dialog) among those whose extension is one of
// `extensions` (lower case, without the dot; upper-case names match too) and reads each. The files
// in the dialog's order, none when cancelled.
QCoro::Task<QList<PickedFile>> pickFilesWithContents(QString title, QString filterLabel, QStringList extensions);

// A picker as the screens take it, so tests can hand over files or a cancel.
using FilesPicker = std::function<QCoro::Task<QList<PickedFile>>(QWidget *parent)>;

// The name filter of the file dialog for `extensions`: "<label> (*.pdf *.PDF ...)".
QString fileDialogFilter(const QString &label, const QStringList &extensions);

} // namespace pellorin
