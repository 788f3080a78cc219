/*
 * Lets the user pick a logo file and returns its bytes. openLogoFileDialog() shows the dialog and
 * reads the file, while pickLogoBytes() takes any dialog of that shape and decides whether the
 * result is acceptable, turning an unacceptable one into LogoFileError.
 */
#include "features/programme_print/data/logo_file_picker_native.h"

#include "shared/kit/file_contents_picker.h"
#include "shared/kit/file_open_dialog.h"

#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>

namespace pellorin::programme_print {

namespace {

// The user's pictures folder when there is one, else their home folder.
QString startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) {
        return pictures;
    }
    return QDir::homePath();
}

const QStringList logoExtensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};

} // namespace

QCoro::Task<std::optional<PickedLogoFile>> openLogoFileDialog(QStringList extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        // For png, jpg and jpeg the filter reads "Images (*.png *.jpg *.jpeg)".
        patterns << QStringLiteral("*.") + extension;
    }
    const std::optional<QString> chosen =
        co_await chooseFileToOpen(QStringLiteral("Choose logo"), startFolder(),
                                  QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    if (!chosen) {
        co_return std::nullopt;
    }
    const PickedFile file = readPickedFile(*chosen);
    PickedLogoFile picked;
    picked.name = *chosen;
    // Content stays unset for an unreadable file, which keeps that case apart from a cancelled
    // dialog, where the whole result is none.
    if (file.readable) {
        picked.content = file.bytes;
    }
    co_return picked;
}

QCoro::Task<std::optional<QByteArray>> pickLogoBytes(LogoFileDialog dialog) {
    QStringList extensions = logoExtensions;
    const std::optional<PickedLogoFile> picked = co_await dialog(extensions);
    if (!picked) {
        co_return std::nullopt;
    }
    // The dialog offers only these types; a name typed past its filter is held to them as well.
    const QString suffix = QFileInfo(picked->name).suffix().toLower();
    // The suffix was lowered first, so "logo.PNG" passes, while "logo.png.txt" has the suffix
    // "txt" and throws.
    if (!logoExtensions.contains(suffix) || !picked->content || picked->content->isEmpty()) {
        throw LogoFileError();
    }
    co_return *picked->content;
}

} // namespace pellorin::programme_print
