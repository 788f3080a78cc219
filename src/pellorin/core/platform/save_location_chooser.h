#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace pellorin {

// What the save panel asks: its title, the suggested file (a bare name, which the panel offers in the
// user's documents folder, or a path whose folder the panel opens in) and a type filter such as
// "PDF files (*.pdf)"; without one the panel offers the suggested file's own type.
struct SaveLocationRequest {
    QString title;
    QString suggestedPath;
    QString nameFilter;
};

// The app's one save panel: the platform's own where it has one, opened without blocking over
// `parent` (the active window when none) and awaited without an event loop of its own, so nothing
// else runs on the caller's stack while it is open. The chosen path; none when the user cancels or
// the parent goes while the panel is open (the panel goes with it).
QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveLocationRequest request, QWidget *parent = nullptr);

// Where the panel opens for a suggested file: an absolute path in a folder on disk as given; a bare
// name, or the name of a path whose folder is not on disk, in the user's documents folder (the home
// folder where there is none); no suggestion at all, the documents folder itself.
QString saveStartPath(const QString &suggestedPath);
// The type filter of a file name's extension, "CSV files (*.csv)" for "register.csv"; empty without one.
QString saveNameFilter(const QString &fileName);

} // namespace pellorin
