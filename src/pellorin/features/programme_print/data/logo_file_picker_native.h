#pragma once

#include "core/ports/port.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace pellorin::programme_print {

inline constexpr const char *unreadableLogoMessage = "The selected logo could not be read. Choose a PNG or JPEG image.";

// Thrown when a chosen logo file has no content that could be loaded.
class LogoFileError : public std::runtime_error {
public:
    LogoFileError() : std::runtime_error(unreadableLogoMessage) { }
};

// What the file dialog hands back: the chosen file's name and its loaded content (none when it
// could not be loaded).
struct PickedLogoFile {
    QString name;
    std::optional<QByteArray> content;
};
// Opens the dialog for one file of the given extensions; none when cancelled.
using LogoFileDialog = std::function<QCoro::Task<std::optional<PickedLogoFile>>(QStringList extensions)>;
// The dialog logos are chosen with (the composition root binds the platform's, openLogoFileDialog).
inline const Port<LogoFileDialog> logoFileDialogPort = declarePort<LogoFileDialog>("logoFileDialogPort");
// The platform's file dialog.
QCoro::Task<std::optional<PickedLogoFile>> openLogoFileDialog(QStringList extensions);

// Lets the user choose one PNG or JPEG file through `dialog` and answers its bytes exactly as stored
// on disk (not decoded or converted), or none when the user cancels. Throws LogoFileError when the
// chosen file is empty or cannot be read. Shows nothing itself.
QCoro::Task<std::optional<QByteArray>> pickLogoBytes(LogoFileDialog dialog);

} // namespace pellorin::programme_print
