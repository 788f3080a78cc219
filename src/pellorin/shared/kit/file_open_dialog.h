#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// Asks for one existing file in the platform's own dialog where there is one, else Qt's: in the
// app's light look (the one file-dialog look of the app), blocking the app while open and centred
// over the active window. The chosen file's path, or none when cancelled.
QCoro::Task<std::optional<QString>> chooseFileToOpen(QString title, QString startFolder, QString nameFilter);
// The same for several files at once: the chosen paths in the dialog's order, empty when cancelled.
QCoro::Task<QStringList> chooseFilesToOpen(QString title, QString startFolder, QString nameFilter);

} // namespace pellorin
