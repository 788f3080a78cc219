#include "features/report_options/data/logo_file_picker_native.h"

#include "shared/kit/dialog_result.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyle>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace pellorin {

namespace {

LogoFileDialog &dialogOverride() {
    static LogoFileDialog dialog;
    return dialog;
}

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

namespace detail {

void setLogoFileDialog(LogoFileDialog dialog) { dialogOverride() = std::move(dialog); }

QCoro::Task<std::optional<PickedLogoFile>> openLogoFileDialog(QStringList extensions) {
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension;
    }
    // The platform's own dialog where there is one, else Qt's: in the platform's plain look, not the
    // app's (it has no parent, so the app's look never reaches it), blocking the app while open and
    // starting in the user's pictures.
    QWidget *over = QApplication::activeWindow();
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QStringLiteral("Choose logo"), startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setPalette(QApplication::style()->standardPalette());
    dialog->resize(880, 560);
    if (over) {
        dialog->move(over->geometry().center() - dialog->rect().center());
    }
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    DialogResult finished(dialog);
    dialog->show(); // not open(): that would make it modal to no window at all
    const int result = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList files = dialog->selectedFiles();
    const bool accepted = result == QDialog::Accepted;
    dialog->deleteLater();
    if (!accepted || files.isEmpty()) {
        co_return std::nullopt;
    }
    PickedLogoFile picked;
    picked.name = files.first();
    QFile file(picked.name);
    if (file.open(QIODevice::ReadOnly)) {
        picked.content = file.readAll();
    }
    co_return picked;
}

} // namespace detail

QCoro::Task<std::optional<QByteArray>> pickLogoBytes() {
    LogoFileDialog dialog = dialogOverride() ? dialogOverride() : LogoFileDialog(detail::openLogoFileDialog);
    QStringList extensions = logoExtensions;
    const std::optional<PickedLogoFile> picked = co_await dialog(extensions);
    if (!picked) {
        co_return std::nullopt;
    }
    // The dialog offers only these types; a name typed past its filter is held to them as well.
    const QString suffix = QFileInfo(picked->name).suffix().toLower();
    if (!logoExtensions.contains(suffix) || !picked->content || picked->content->isEmpty()) {
        throw LogoFileError();
    }
    co_return *picked->content;
}

} // namespace pellorin
