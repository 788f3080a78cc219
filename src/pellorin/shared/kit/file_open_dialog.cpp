#include "shared/kit/file_open_dialog.h"

#include "shared/kit/dialog_result.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStyle>

namespace pellorin {

QCoro::Task<std::optional<QString>> chooseFileToOpen(QString title, QString startFolder, QString nameFilter) {
    QWidget *over = QApplication::activeWindow();
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setPalette(QApplication::style()->standardPalette());
    dialog->resize(880, 560);
    if (over) {
        dialog->move(over->geometry().center() - dialog->rect().center());
    }
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter);
    DialogResult finished(dialog);
    dialog->show(); // not open(): that would make it modal to no window at all
    const int result = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return files.first();
}

} // namespace pellorin
