#pragma once

#include "core/ports/port.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin {

// Asks the user where to save a file, suggesting `fileName`; none when the user cancels.
using SaveLocationChooser = std::function<QCoro::Task<std::optional<QString>>(QString title, QString fileName)>;

// Where downloads ask for a place (the composition root binds the platform's save panel).
inline const Port<SaveLocationChooser> downloadSaveLocationPort =
    declarePort<SaveLocationChooser>("downloadSaveLocationPort");
// The platform's save panel over the active window, offering the name in the documents folder.
QCoro::Task<std::optional<QString>> choosePlatformSaveLocation(QString title, QString fileName);

// The last segment of a name given as a path, split at "/" and "\".
QString downloadSuggestedName(const QString &fileName);
// "Save PDF" for exactly "application/pdf", "Save file" for every other content type.
QString downloadPanelTitle(const QString &contentType);

// The one way a generated file reaches the user: asks `choose` where to save it and writes the bytes
// there. Answers whether a file was written; a cancelled panel writes nothing and is no error. A file
// that cannot be written throws AppError, and whatever was at the chosen path before stays as it was.
QCoro::Task<bool> downloadBinaryFile(SaveLocationChooser choose, QByteArray bytes, QString fileName,
                                     QString contentType);
// The same through the download place of `context`'s provider container (downloadSaveLocationPort).
QCoro::Task<bool> downloadBinaryFile(const QObject *context, QByteArray bytes, QString fileName, QString contentType);
// The text as UTF-8 without a byte order mark, as "text/csv;charset=utf-8".
QCoro::Task<bool> downloadTextFile(const QObject *context, QString text, QString fileName);

// Asks `choose` for a place and writes the bytes there whole (to a temporary file beside it, flushed
// and renamed over the old one) or not at all. Answers whether a file was written.
QCoro::Task<bool> saveBytesToChosenFile(SaveLocationChooser choose, QByteArray bytes, QString fileName, QString title);

} // namespace pellorin
