#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace pellorin {

// What the save panel asks: its title, the suggested file (a bare name, or a path whose folder the
// panel opens in) and, when given, a type filter such as "PDF documents (*.pdf)".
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

} // namespace pellorin
