#include "features/programme/presentation/programme_pdf_picker.h"

#include "features/programme/data/programme_pdf_import.h"
#include "shared/kit/dialog_result.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>

namespace pellorin {

namespace {

// The user's documents folder when there is one, else their home folder.
QString programmePdfStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QCoro::Task<std::optional<PickedProgrammePdf>> pickProgrammePdf() {
    // In the platform's plain look (no parent, so the app's style never reaches it), blocking the app
    // while open.
    QWidget *over = QApplication::activeWindow();
    QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, QStringLiteral("Choose programme PDF"), programmePdfStartFolder());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setPalette(QApplication::style()->standardPalette());
    dialog->resize(880, 560);
    if (over) {
        dialog->move(over->geometry().center() - dialog->rect().center());
    }
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("PDF files (*.pdf *.PDF)"));
    DialogResult finished(dialog);
    dialog->show();
    const int result = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) {
        co_return std::nullopt;
    }
    const QFileInfo info(files.first());
    PickedProgrammePdf picked;
    picked.name = info.fileName();
    picked.size = info.size();
    // Only a file the import will read is loaded into memory.
    if (picked.size <= programmePdfSizeLimit) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            picked.bytes = file.readAll();
        }
    }
    co_return picked;
}

std::optional<QString> programmePdfRefusal(const PickedProgrammePdf &file) {
    if (file.size > programmePdfSizeLimit || file.bytes.size() > programmePdfSizeLimit) {
        return QString::fromUtf8(programmePdfTooLargeMessage);
    }
    if (file.bytes.isEmpty()) {
        return QString::fromUtf8(programmePdfUnreadableMessage);
    }
    return std::nullopt;
}

} // namespace pellorin
